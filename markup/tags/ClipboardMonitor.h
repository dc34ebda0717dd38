#pragma once
// The clipboard monitor's bracket around the program's own clipboard writes:
// Suspend before, ResumeLater after (the monitor reacts again after its
// delay), so that the monitor does not take the program's own copies for
// the user's. Every library that writes to the clipboard uses the one pair
// of hooks that the monitor installs.

#include <functional>

namespace Utils2 {

struct TClipboardMonitorHooks {
    std::function<void()> Suspend;
    std::function<void()> ResumeLater;
};
// Installs the monitor's hooks and returns the previous ones; empty hooks
// (the default) do nothing.
TClipboardMonitorHooks SetClipboardMonitorHooks(TClipboardMonitorHooks hooks);

// Suspends the monitor when active and resumes it when the scope ends,
// however the write ends; pending events (the clipboard's own change
// notice) are processed before the monitor listens again.
class TClipboardMonitorBracket {
public:
    explicit TClipboardMonitorBracket(bool active);
    ~TClipboardMonitorBracket();
    TClipboardMonitorBracket(const TClipboardMonitorBracket&) = delete;
    TClipboardMonitorBracket& operator=(const TClipboardMonitorBracket&) = delete;

private:
    bool FActive;
};

} // namespace Utils2
