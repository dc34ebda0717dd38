#pragma once
// The main window's private messages. Other windows, worker threads and the
// window itself talk to the main window through numbered messages with two
// integer parameters (and, in this program, an optional payload instead of
// pointers into another thread's memory). Each number n is the event type
// QEvent::User + n, delivered to the message table the main window
// registers: posted messages wait in the event queue, sent ones run at once
// and answer a result. A worker thread's send waits until the GUI thread has
// run the handler.
//
// Other windows post numbers of their own to themselves (the book view, the
// Bible search view, the hover popup); those are listed in
// OtherWindowsMessages and never reach the main window.

#include <QEvent>
#include <QObject>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

enum TMainMessage : int {
    WM_OV_STATUSTEXT = 1145,          // w 1: show Data (text); 2: nothing; other: normal status text
    WM_OV_UPDATECHECKRESULT = 1147,   // w low byte 1: a reply came; l low byte 1: the user asked
    WM_OV_ORGANIZEXREFS = 1149,
    WM_OV_REFRESHVERSELISTS = 1154,
    WM_OV_BINDBOOKVIEWACTIONS = 1155, // w 1: a book view became active; 0: a Bible view
    WM_OV_RELEASEMODULE = 1156,       // w: the module (0: nothing to do)
    WM_OV_NEWMODULESREPORT = 1157,
    WM_OV_FAILEDMODULESREPORT = 1162,
    WM_OV_POSTSTARTUP = 1163,
    WM_OV_REFRESHBIBLEVIEWS = 1259,
    WM_OV_UPDATECHECKED = 1263,
    WM_OV_RESTARTLIVESPELLING = 1268,
    WM_OV_FIRSTRUN = 1269,
    WM_OV_READINGDONE = 1271,         // w: the reading session; l: the sending view
    WM_OV_NEWREADINGPLAN = 1272,
    WM_OV_GETVIEWINFOS = 1276,        // w: kind 0..2; l: 0 = the count, else the array to fill
};

// The main window's numbers in the order above.
std::span<const int> MainWindowMessages();
// Numbers that other windows use for messages to themselves.
std::span<const int> OtherWindowsMessages();

constexpr QEvent::Type MainMessageEventType(int message) { return QEvent::Type(QEvent::User + message); }

class TMainMessageEvent final : public QEvent {
public:
    TMainMessageEvent(int message, intptr_t wParam, intptr_t lParam, QVariant data = {});
    int Message() const { return FMessage; }
    intptr_t WParam() const { return FWParam; }
    intptr_t LParam() const { return FLParam; }
    const QVariant& Data() const { return FData; }

private:
    int FMessage;
    intptr_t FWParam;
    intptr_t FLParam;
    QVariant FData;
};

// The handlers of the main window's messages; a number without a handler
// is ignored (its result is 0).
class TMainMessageTable final : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<intptr_t(const TMainMessageEvent& message)>;

    explicit TMainMessageTable(QObject* parent = nullptr);
    ~TMainMessageTable() override;

    void SetHandler(int message, THandler handler);
    bool HasHandler(int message) const;
    // Runs the handler on this thread (the table's).
    intptr_t Dispatch(const TMainMessageEvent& message);

protected:
    bool event(QEvent* event) override;

private:
    std::map<int, THandler> FHandlers;
};

// The table the main window registers (none: posts and sends do nothing).
// Returns the previous one; a table unregisters itself when it is freed.
TMainMessageTable* SetMainMessageTable(TMainMessageTable* table);
TMainMessageTable* MainMessageTable();

// Queues the message for the main window; safe from any thread.
void PostMainMessage(int message, intptr_t wParam = 0, intptr_t lParam = 0, QVariant data = {});
// Runs the handler now and answers its result (0 without a table or a
// handler). From another thread the call waits until the GUI thread has run
// it.
intptr_t SendMainMessage(int message, intptr_t wParam = 0, intptr_t lParam = 0, QVariant data = {});
