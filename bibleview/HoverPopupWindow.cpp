#include "bibleview/HoverPopupWindow.h"

#include "platform/richview/TRichView.h"

#include <QCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

THoverPopupWindow::THoverPopupWindow(QWidget* parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    FReader = new TRichView(this);
    layout->addWidget(FReader);
}

TRichView* THoverPopupWindow::PrepareContent(int) {
    FReader->Clear();
    return FReader;
}

void THoverPopupWindow::PopupAtCursor(QWidget*) {
    resize(420, 120);
    show();
    resize(420, std::clamp(FReader->DocumentHeight() + 14, 40, 320));
    move(QCursor::pos() + QPoint(12, 16));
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
