#pragma once
// The settings of the widget layer: a window's placement in its settings
// section ("%1").

#include "foundation/program/Settings.h"

namespace UiSettings {

// 2 maximised, 0 normal; none yet: -1 (a window placed the first time).
inline const Config::TIntPattern kFormWindowState{"%1", "pos.ws", -1};
// Position and size in pixels; the window's own when missing (given at the read).
inline const Config::TIntPattern kFormLeft{"%1", "pos.Left", 0};
inline const Config::TIntPattern kFormTop{"%1", "pos.Top", 0};
inline const Config::TIntPattern kFormWidth{"%1", "pos.Width", 0};
inline const Config::TIntPattern kFormHeight{"%1", "pos.Height", 0};

} // namespace UiSettings
