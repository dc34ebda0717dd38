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

TMessageBoxHandler& Handler() {
    static TMessageBoxHandler handler = LogToStderr;
    return handler;
}

} // namespace

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    std::lock_guard lock(HandlerLock);
    return std::exchange(Handler(), handler ? std::move(handler) : TMessageBoxHandler(LogToStderr));
}

int ShowMessageBox(const TMessageBoxRequest& request) {
    TMessageBoxHandler handler;
    {
        std::lock_guard lock(HandlerLock);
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

int DefaultMessageBoxAnswer(int flags) {
    const int buttons = flags & 0x0F;
    const int defaultButton = (flags >> 8) & 0x0F; // 0 first, 1 second, 2 third
    switch (buttons) {
    case MB_OKCANCEL:
        return defaultButton == 1 ? IDCANCEL : IDOK;
    case MB_YESNOCANCEL:
        return defaultButton == 1 ? IDNO : (defaultButton == 2 ? IDCANCEL : IDYES);
    case MB_YESNO:
        return defaultButton == 1 ? IDNO : IDYES;
    default:
        return IDOK;
    }
}
