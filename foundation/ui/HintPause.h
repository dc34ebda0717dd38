#pragma once
// How long the program's tips stay: every tip, the ones Qt shows for a
// widget and for the parts of one (a menu's items, an item view's cells, a
// tab bar's tabs) and the ones the program shows itself, stays the hint
// pause unless the pointer leaves it first.

#include <QRect>

class QPoint;
class QString;
class QWidget;

// The hint pause, in milliseconds.
inline constexpr int HintHidePause = 30000;

// Shows the tip as QToolTip::showText does (the rectangle, in the widget's
// coordinates, is where the tip stays while the pointer moves; empty: the
// whole widget), staying the hint pause. Empty text hides the tip.
void ShowHint(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect = QRect());

// Installs on the application, once, the filter by which every tip stays
// the hint pause: a widget's own tip takes it as its duration, and a tip Qt
// shows for a part of a widget without a duration is shown again through
// ShowHint. GUI thread only.
void InstallHintHidePause();
