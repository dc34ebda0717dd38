#pragma once
// The settings of the widget layer: a window's placement in its settings
// section ("%1"), and the position values of toolbars and dockable panels.

#include "foundation/program/Settings.h"

namespace UiSettings {

// 2 maximised, 0 normal; none yet: -1 (a window placed the first time).
inline const Config::TIntPattern kFormWindowState{"%1", "pos.ws", -1};
// Position and size in pixels; the window's own when missing (given at the read).
inline const Config::TIntPattern kFormLeft{"%1", "pos.Left", 0};
inline const Config::TIntPattern kFormTop{"%1", "pos.Top", 0};
inline const Config::TIntPattern kFormWidth{"%1", "pos.Width", 0};
inline const Config::TIntPattern kFormHeight{"%1", "pos.Height", 0};

// A position value of a toolbar or panel, kept one of two ways: in a section
// of its own ("<prefix><name>", key "<value>") or in one section for all
// ("<prefix>", key "<name>.<value>"). The readers give the current state as
// the default.
template <typename T>
struct TPositionValue {
    TPositionValue(const char* value, const T& defaultValue)
        : Own("%1", value, defaultValue),
          Shared("%1", QString(QStringLiteral("%2.") + QLatin1String(value)), defaultValue) {}
    Config::TPattern<T> Own;
    Config::TPattern<T> Shared;
};

inline const TPositionValue<int> kPositionVisible{"Visible", 1};
// "Top", "Bottom", "Left", "Right" for a toolbar; the dock's name for a panel.
inline const TPositionValue<QString> kPositionDockedTo{"DockedTo", QString()};
inline const TPositionValue<int> kPositionDockRow{"DockRow", 0};
inline const TPositionValue<int> kPositionDockPos{"DockPos", 0};
inline const TPositionValue<int> kPositionFloating{"Floating", 0};
inline const TPositionValue<int> kPositionFloatLeft{"FloatLeft", 0};
inline const TPositionValue<int> kPositionFloatTop{"FloatTop", 0};
inline const TPositionValue<int> kPositionFloatWidth{"FloatWidth", 0};
inline const TPositionValue<int> kPositionFloatHeight{"FloatHeight", 0};

} // namespace UiSettings
