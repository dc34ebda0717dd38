/*
 * Carries numbered messages to the one table registered in GTable, an atomic pointer read by posts
 * and sends on whichever thread they run. A post leaves a heap event to the event queue, which
 * hands it to the table's event(); a send calls Dispatch directly or through a blocking call into
 * the table's thread. Both paths end in Dispatch, which finds the handler by number.
 */
#include "shell/api/MainMessages.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace {

constexpr int MainNumbers[] = {
    WM_OV_STATUSTEXT,          WM_OV_UPDATECHECKRESULT, WM_OV_ORGANIZEXREFS,     WM_OV_REFRESHVERSELISTS,
    WM_OV_BINDBOOKVIEWACTIONS, WM_OV_RELEASEMODULE,     WM_OV_NEWMODULESREPORT,  WM_OV_FAILEDMODULESREPORT,
    WM_OV_POSTSTARTUP,         WM_OV_REFRESHBIBLEVIEWS, WM_OV_UPDATECHECKED,     WM_OV_RESTARTLIVESPELLING,
    WM_OV_FIRSTRUN,            WM_OV_READINGDONE,       WM_OV_NEWREADINGPLAN,    WM_OV_GETVIEWINFOS,
};

// Book view: after drop, search-match navigation, reference detection at the
// caret, select tab, reformat, fit calendar, paste; Bible search view: fit
// input; the views and the hover popup: clipboard copied.
constexpr int OtherNumbers[] = {1025, 1152, 1153, 1161, 1265, 1267, 1270, 1274, 1277};

std::atomic<TMainMessageTable*> GTable{nullptr};

} // namespace

std::span<const int> MainWindowMessages() { return MainNumbers; }
std::span<const int> OtherWindowsMessages() { return OtherNumbers; }

// The event type follows from the number: 1145 gives QEvent::User (1000) + 1145 = 2145.
TMainMessageEvent::TMainMessageEvent(int message, intptr_t wParam, intptr_t lParam, QVariant data)
    : QEvent(MainMessageEventType(message)), FMessage(message), FWParam(wParam), FLParam(lParam),
      FData(std::move(data)) {}

TMainMessageTable::TMainMessageTable(QObject* parent) : QObject(parent) {}

TMainMessageTable::~TMainMessageTable() {
    TMainMessageTable* self = this;
    // Clears the slot only while it still holds this table, so freeing an old table leaves a newer
    // registration in place. A failed exchange overwrites its first argument, hence the local copy
    // of this.
    GTable.compare_exchange_strong(self, nullptr);
}

// An empty handler removes the entry, so the map holds no empty function that Dispatch could call.
void TMainMessageTable::SetHandler(int message, THandler handler) {
    if (handler)
        FHandlers[message] = std::move(handler);
    else
        FHandlers.erase(message);
}

bool TMainMessageTable::HasHandler(int message) const {
    return FHandlers.count(message) > 0;
}

intptr_t TMainMessageTable::Dispatch(const TMainMessageEvent& message) {
    const auto found = FHandlers.find(message.Message());
    if (found == FHandlers.end())
        return 0;
    // A copy: the handler may replace itself.
    const THandler handler = found->second;
    return handler(message);
}

bool TMainMessageTable::event(QEvent* event) {
    // The class is tested, not the type number, so one branch serves all the messages. The
    // handler's result is dropped here.
    if (auto* message = dynamic_cast<TMainMessageEvent*>(event)) {
        Dispatch(*message);
        return true;
    }
    return QObject::event(event);
}

TMainMessageTable* SetMainMessageTable(TMainMessageTable* table) {
    return GTable.exchange(table);
}

TMainMessageTable* MainMessageTable() {
    return GTable.load();
}

void PostMainMessage(int message, intptr_t wParam, intptr_t lParam, QVariant data) {
    // The event queue owns the event and deletes it after delivery.
    if (TMainMessageTable* table = GTable.load())
        QCoreApplication::postEvent(table, new TMainMessageEvent(message, wParam, lParam, std::move(data)));
}

intptr_t SendMainMessage(int message, intptr_t wParam, intptr_t lParam, QVariant data) {
    TMainMessageTable* table = GTable.load();
    if (!table)
        return 0;
    const TMainMessageEvent event(message, wParam, lParam, std::move(data));
    // A blocking queued call to the current thread would deadlock, so the handler is called
    // directly here.
    if (table->thread() == QThread::currentThread())
        return table->Dispatch(event);
    intptr_t result = 0;
    // The lambda may hold the local event by reference because this call returns only after the
    // lambda has run.
    QMetaObject::invokeMethod(
        table, [table, &event] { return table->Dispatch(event); }, Qt::BlockingQueuedConnection, &result);
    return result;
}
