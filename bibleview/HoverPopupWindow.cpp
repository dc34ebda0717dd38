#include "bibleview/HoverPopupWindow.h"

#include <QTimer>

THoverPopupWindow::THoverPopupWindow(QWidget* parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setFrameShape(QFrame::Box);
}

void THoverPopupWindow::HidePopup(int delay) {
    if (delay <= 0)
        hide();
    else
        QTimer::singleShot(delay, this, &QWidget::hide);
}

void THoverPopupWindow::ActivatePopup() {
    // A tool tip window takes no focus: it becomes a tool window.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    show();
    raise();
    activateWindow();
}
