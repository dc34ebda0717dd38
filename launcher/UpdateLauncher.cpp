/*
 * Polls until a window is gone, then starts a command line. The two-parameter form of the wait
 * supplies the window check, and the one-parameter form builds it on TopLevelWindows, whose single
 * X connection serves every poll. Each check asks the server afresh, so no window state is kept
 * between polls.
 */
#include "launcher/UpdateLauncher.h"

#include "launcher/CommandLine.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace Launcher {

namespace {

template <typename T>
struct FreeReply {
    void operator()(T* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// An empty variable counts as unset.
bool InWaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display;
}

} // namespace

struct TopLevelWindows::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_atom_t clientList = XCB_ATOM_NONE;

    Connection() {
        xcb = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(xcb))
            return;
        static constexpr char name[] = "_NET_CLIENT_LIST";
        // The atom is asked for only if it already exists. When no client has created it,
        // clientList stays XCB_ATOM_NONE and Listed finds nothing.
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 1, sizeof name - 1, name), nullptr));
        if (atom)
            clientList = atom->atom;
    }
    ~Connection() { xcb_disconnect(xcb); }  // also frees a connection that failed

    bool Usable() const { return !xcb_connection_has_error(xcb); }

    bool Listed(xcb_window_t root, xcb_window_t window) const {
        if (clientList == XCB_ATOM_NONE)
            return false;
        // The length is in 4-byte units, so up to 1,048,576 window ids are read.
        Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1u << 20), nullptr));
        if (!property || property->format != 32)
            return false;
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
        // The value length is in bytes: 12 bytes hold 3 ids.
        const int count = xcb_get_property_value_length(property.get()) / 4;
        for (int i = 0; i < count; ++i)
            if (ids[i] == window)
                return true;
        return false;
    }
};

// In a Wayland session fConnection stays null, so Exists returns false and a wait ends after its
// first check.
TopLevelWindows::TopLevelWindows() {
    if (!InWaylandSession())
        fConnection = std::make_unique<Connection>();
}

TopLevelWindows::~TopLevelWindows() = default;

bool TopLevelWindows::Exists(int32_t handle) {
    // No window has the id 0 (None).
    if (handle <= 0 || !fConnection || !fConnection->Usable())
        return false;
    xcb_connection_t* xcb = fConnection->xcb;
    const auto window = static_cast<xcb_window_t>(handle);
    // Taking the error here keeps it out of the event queue, and makes this function responsible
    // for freeing it.
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(xcb, xcb_query_tree(xcb, window), &error));
    std::free(error);
    if (!tree)
        return false;  // no such window (or the server went away)
    // The cheap parent test comes first; the client list is fetched only for a window inside
    // another one, such as a frame.
    return tree->parent == tree->root || fConnection->Listed(tree->root, window);
}

int WaitForWindowThenRun(const std::vector<std::string>& params) {
    if (params.size() != 2)
        return 0;  // before connecting to the X server
    TopLevelWindows windows;
    return WaitForWindowThenRun(params, [&windows](int32_t handle) { return windows.Exists(handle); });
}

int WaitForWindowThenRun(const std::vector<std::string>& params,
                         const std::function<bool(int32_t)>& windowExists) {
    if (params.size() != 2)
        return 0;
    const std::string& command = params[1];
    bool found;
    // The pause follows each check, even the last, so the command starts at least 100 ms after the
    // window is found missing.
    do {
        found = windowExists(DecimalToInt(params[0]));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (found);
    RunCommandLine(command);
    return 0;
}

} // namespace Launcher
