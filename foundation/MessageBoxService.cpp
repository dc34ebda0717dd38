/*
 * Routes message boxes to a replaceable handler and works out which buttons a box has. Both
 * ShowMessageBox forms end in the installed handler, whose result is the button pressed. Until one
 * is installed, the text goes to stderr and the box's default button is the answer, so code that
 * asks still gets a valid reply without a user interface.
 */
#include "foundation/MessageBoxService.h"

#include "foundation/TextUtils.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

int LogToStderr(const TMessageBoxRequest& request) {
    const std::string caption = WideToUTF8(request.caption);
    const std::string text = WideToUTF8(request.text);
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return DefaultMessageBoxAnswer(request.flags);
}

// Installed at start-up and in tests; guarded because boxes may be asked
// for while another thread installs a handler in a test.
std::mutex HandlerLock;

// Call with HandlerLock held: the reference leads straight to the shared handler.
TMessageBoxHandler& Handler() {
    static TMessageBoxHandler handler = LogToStderr;
    return handler;
}

constexpr int OkButtons[] = {IDOK};
constexpr int OkCancelButtons[] = {IDOK, IDCANCEL};
constexpr int AbortRetryIgnoreButtons[] = {IDABORT, IDRETRY, IDIGNORE};
constexpr int YesNoCancelButtons[] = {IDYES, IDNO, IDCANCEL};
constexpr int YesNoButtons[] = {IDYES, IDNO};
constexpr int RetryCancelButtons[] = {IDRETRY, IDCANCEL};

} // namespace

// Returns the previous handler so that the caller can put it back; an empty one restores the
// stderr handler, so the stored handler stays callable.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    std::lock_guard lock(HandlerLock);
    return std::exchange(Handler(), handler ? std::move(handler) : TMessageBoxHandler(LogToStderr));
}

int ShowMessageBox(const TMessageBoxRequest& request) {
    TMessageBoxHandler handler;
    {
        std::lock_guard lock(HandlerLock);
        // Copied so that the call runs without the lock: a handler may show another box or install
        // a handler without deadlock, and a box left open does not block other threads.
        handler = Handler();
    }
    return handler(request);
}

int ShowMessageBox(const QString& text, int flags) {
    TMessageBoxRequest request;
    request.text = text;
    request.flags = flags;
    return ShowMessageBox(request);
}

std::span<const int> MessageBoxButtons(int flags) {
    // The low four bits choose the button set; an unknown value gets OK alone.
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
    default:
        return OkButtons;
    }
}

int DefaultMessageBoxAnswer(int flags) {
    const std::span<const int> buttons = MessageBoxButtons(flags);
    const size_t defaultIndex = size_t((flags >> 8) & 0x0F); // 0 first, 1 second, 2 third
    // MB_YESNO with 0x100 gives index 1, IDNO; with 0x200 the index 2 is past the two buttons and
    // falls back to IDYES.
    return buttons[defaultIndex < buttons.size() ? defaultIndex : 0];
}
