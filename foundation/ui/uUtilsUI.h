#pragma once
// The program utilities that work on widgets: the counted redraw lock, the
// hourglass while work runs and the drop-down width of a combo box. The rest of Utils is in
// foundation/program/uUtils.h.

class QComboBox;
class QWidget;

namespace Utils {

// One step of the counted redraw lock of a widget: the first lock stops its
// painting, the unlock that brings the count back to 0 lets it paint again
// and repaints it with its children. Callers pair every lock with an unlock;
// an unlock of a widget that is not locked does nothing. Nothing happens
// for no widget.
void LockRedraw(QWidget* control, bool lock);

// The hourglass cursor from construction to destruction, however the work
// in between ends.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Widens the drop-down list of the combo box to its widest item (text width
// plus 20, a scroll bar and two frames) when the box itself is narrower.
void FitComboDropDownWidth(QComboBox* comboBox);

} // namespace Utils
