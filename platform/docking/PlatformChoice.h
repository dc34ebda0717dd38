#pragma once
// Floating panels, the dock guide and the hover popups are placed by the
// program at exact screen positions, and move under the program's own
// control; X11 allows that, Wayland does not let a program place its
// windows. So a desktop program of ours runs on the X11 (xcb) platform
// plugin, through XWayland on a Wayland desktop, unless its user chose a
// platform.

// Chooses "xcb" when neither QT_QPA_PLATFORM nor a "-platform" argument
// names a platform and an X display is at hand (DISPLAY is set). Call it
// before the application object is made; answers whether it chose xcb.
bool PreferXcbPlatform(int argc, char** argv);
