#pragma once
// The `update` program: waits until a top-level window has gone, then starts
// a command line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Launcher {

// Top-level windows of the X server named by $DISPLAY, over one connection
// kept for the object's life. A window handle is an X11 window id; a window
// is top-level when it is a child of the root window or a client window the
// window manager lists in _NET_CLIENT_LIST (reparenting managers put client
// windows inside frames). Without a reachable X server, or in a Wayland
// session, where other programs' windows cannot be seen, no window exists.
class TopLevelWindows {
public:
    TopLevelWindows();
    ~TopLevelWindows();
    TopLevelWindows(const TopLevelWindows&) = delete;
    TopLevelWindows& operator=(const TopLevelWindows&) = delete;

    // A negative handle (2,147,483,648 or more in decimal) never matches.
    bool Exists(int32_t handle);

private:
    struct Connection;
    std::unique_ptr<Connection> fConnection;
};

// The whole program. params are the arguments after the program's name:
// the window handle in decimal and the command line to start. With any other
// number of parameters nothing happens. Checks every 100 ms while the window
// exists, then starts the command line without waiting. Always returns 0.
int WaitForWindowThenRun(const std::vector<std::string>& params);
// The same with the window check given by the caller.
int WaitForWindowThenRun(const std::vector<std::string>& params,
                         const std::function<bool(int32_t)>& windowExists);

} // namespace Launcher
