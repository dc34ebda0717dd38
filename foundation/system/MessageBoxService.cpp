#include "foundation/system/MessageBoxService.h"

#include "foundation/text/TextUtils.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

QString TerminalText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (c == u'\n' || c == u'\t' || c.category() != QChar::Other_Control)
            out += c;
        else
            out += u'?';
    }
    return out;
}

namespace {

int LogToStderr(const TMessageBoxRequest& request) {
    const std::string caption = WideToUTF8(TerminalText(request.caption));
    const std::string text = WideToUTF8(TerminalText(request.text));
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return DefaultMessageBoxAnswer(request.flags);
}

// Installed at start-up and in tests; guarded because boxes may be asked
// for while another thread installs a handler in a test.
std::mutex HandlerLock;

struct THandlerSlot {
    TMessageBoxHandler handler = LogToStderr;
    bool installed = false; // the default is safe on any thread
    // Boxes of the start-up, kept for the handler to come.
    bool keeping = false;
    std::vector<TMessageBoxRequest> kept;
};

// A start-up says a few things; a flood (a loop gone wrong) is not kept.
constexpr size_t MaxKeptBoxes = 32;

THandlerSlot& Handler() {
    static THandlerSlot slot;
    return slot;
}

// How long a box asked for on another thread waits for the application's
// thread to take it up. That thread may be busy for a while, but one that
// stays away this long is most likely waiting for the asking thread. Read
// on the asking threads while a test may set it.
std::atomic<std::chrono::milliseconds> HandOffWait{std::chrono::seconds(5)};

// A box handed from another thread to the application's thread. Whichever
// side changes the stage first decides: the application's thread takes the
// box up, or the asking thread withdraws it.
struct THandOff {
    enum class TStage { Waiting, Taken, Answered, Withdrawn };
    std::mutex lock;
    std::condition_variable changed;
    TStage stage = TStage::Waiting;
    int answer = 0;
    std::exception_ptr error;
};

int AskOnApplicationThread(QCoreApplication* app, const TMessageBoxHandler& handler,
                           const TMessageBoxRequest& request) {
    auto handOff = std::make_shared<THandOff>();
    QMetaObject::invokeMethod(
        app,
        [handOff, handler, request] {
            {
                std::lock_guard guard(handOff->lock);
                if (handOff->stage != THandOff::TStage::Waiting)
                    return;
                handOff->stage = THandOff::TStage::Taken;
            }
            int answer = 0;
            std::exception_ptr error;
            try {
                answer = handler(request);
            } catch (...) {
                error = std::current_exception(); // thrown again on the asking thread
            }
            {
                std::lock_guard guard(handOff->lock);
                handOff->answer = answer;
                handOff->error = error;
                handOff->stage = THandOff::TStage::Answered;
            }
            handOff->changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock guard(handOff->lock);
    if (!handOff->changed.wait_for(guard, HandOffWait.load(),
                                   [&] { return handOff->stage != THandOff::TStage::Waiting; })) {
        handOff->stage = THandOff::TStage::Withdrawn;
        guard.unlock();
        return LogToStderr(request);
    }
    // Taken up: the user is answering, however long that takes.
    handOff->changed.wait(guard, [&] { return handOff->stage == THandOff::TStage::Answered; });
    if (handOff->error)
        std::rethrow_exception(handOff->error);
    return handOff->answer;
}

constexpr int OkButtons[] = {IDOK};
constexpr int OkCancelButtons[] = {IDOK, IDCANCEL};
constexpr int AbortRetryIgnoreButtons[] = {IDABORT, IDRETRY, IDIGNORE};
constexpr int YesNoCancelButtons[] = {IDYES, IDNO, IDCANCEL};
constexpr int YesNoButtons[] = {IDYES, IDNO};
constexpr int RetryCancelButtons[] = {IDRETRY, IDCANCEL};
constexpr int YesNoYesToAllButtons[] = {IDYES, IDNO, IDYESTOALL};

} // namespace

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    std::lock_guard lock(HandlerLock);
    THandlerSlot& slot = Handler();
    if (!handler)
        handler = LogToStderr;
    // The default may come back as the previous handler a test restores.
    using TFunction = int (*)(const TMessageBoxRequest&);
    const TFunction* function = handler.target<TFunction>();
    slot.installed = !function || *function != LogToStderr;
    return std::exchange(slot.handler, std::move(handler));
}

std::chrono::milliseconds SetMessageBoxHandOffWait(std::chrono::milliseconds wait) {
    return HandOffWait.exchange(std::max(wait, std::chrono::milliseconds::zero()));
}

int ShowMessageBox(const TMessageBoxRequest& request) {
    TMessageBoxHandler handler;
    bool installed = false;
    {
        std::lock_guard lock(HandlerLock);
        handler = Handler().handler;
        installed = Handler().installed;
    }
    // Widgets live on the application's thread only.
    QCoreApplication* app = QCoreApplication::instance();
    if (!installed && (request.flags & 0x0F) == MB_OK) {
        std::lock_guard lock(HandlerLock);
        THandlerSlot& slot = Handler();
        if (slot.keeping && slot.kept.size() < MaxKeptBoxes) {
            TMessageBoxRequest kept = request;
            kept.owner = nullptr; // may be gone by the time it shows
            slot.kept.push_back(std::move(kept));
        }
    }
    if (!installed || !app || QThread::currentThread() == app->thread())
        return handler(request);
    if (QCoreApplication::closingDown())
        return LogToStderr(request);
    return AskOnApplicationThread(app, handler, request);
}

void KeepMessageBoxes() {
    std::lock_guard lock(HandlerLock);
    Handler().keeping = true;
}

void ShowKeptMessageBoxes() {
    std::vector<TMessageBoxRequest> kept;
    bool installed = false;
    {
        std::lock_guard lock(HandlerLock);
        THandlerSlot& slot = Handler();
        slot.keeping = false;
        kept = std::exchange(slot.kept, {});
        installed = slot.installed;
    }
    if (!installed)
        return;
    for (const TMessageBoxRequest& request : kept)
        ShowMessageBox(request);
}

int ShowMessageBox(const QString& text, int flags) {
    TMessageBoxRequest request;
    request.text = text;
    request.flags = flags;
    return ShowMessageBox(request);
}

std::span<const int> MessageBoxButtons(int flags) {
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return OkCancelButtons;
    case MB_ABORTRETRYIGNORE:
        return AbortRetryIgnoreButtons;
    case MB_YESNOCANCEL:
        return YesNoCancelButtons;
    case MB_YESNO:
        return YesNoButtons;
    case MB_RETRYCANCEL:
        return RetryCancelButtons;
    case MB_YESNOYESTOALL:
        return YesNoYesToAllButtons;
    default:
        return OkButtons;
    }
}

int DefaultMessageBoxAnswer(int flags) {
    const std::span<const int> buttons = MessageBoxButtons(flags);
    const size_t defaultIndex = size_t((flags >> 8) & 0x0F); // 0 first, 1 second, 2 third
    return buttons[defaultIndex < buttons.size() ? defaultIndex : 0];
}
