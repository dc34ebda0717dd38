/*
 * Shows a reader in a frameless window near the pointer. A caller clears and styles the reader
 * with PrepareContent, fills it and the shared FContent, then calls PopupAtCursor, which reads the
 * anchor from there. HidePopup empties FContent, so it has to be filled again before the next
 * showing.
 */
#include "bibleview/HoverPopupWindow.h"

#include "markup/document/uDataMod.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

THoverPopupWindow::THoverPopupWindow(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint),
      FStyle(std::make_unique<TRVStyle>(MakeBookDefStyle())) {
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    FReader = new TRichView(this);
    FReader->setObjectName(QStringLiteral("popupReader"));
    FReader->SetStyle(FStyle.get());
    FReader->SetOnJump([this](TRichView* sender, int id) {
        // FLinkHandler is looked up at each click, so SetLinkHandler can replace it at any time.
        if (FLinkHandler)
            FLinkHandler(sender, id);
    });
    layout->addWidget(FReader);
    resize(420, 220);
}

THoverPopupWindow::~THoverPopupWindow() {
    // The reader goes before the style sheet it paints with.
    delete FReader;
}

void THoverPopupWindow::HidePopup(int delay) {
    // The content is reset at once, even when the window itself stays up for the delay.
    FContent = {};
    if (delay <= 0)
        hide();
    else
        QTimer::singleShot(delay, this, &QWidget::hide);
}

void THoverPopupWindow::ActivatePopup() {
    // A tool tip window takes no focus: it becomes a tool window.
    FActivated = true;
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Changing the window flags hides a visible widget, so it must be shown again.
    show();
    raise();
    activateWindow();
}

bool THoverPopupWindow::CanShow() const {
    if (FActivated && isVisible())
        return false;
    // Asks for the keys held right now, not those of the last event; Shift or the left button
    // keeps a visible pop-up as it is.
    const bool held = (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ||
                      (QApplication::mouseButtons() & Qt::LeftButton);
    return !(isVisible() && held);
}

TRichView* THoverPopupWindow::PrepareContent(THoverContentKind kind) {
    FReader->Clear();
    *FStyle = kind == THoverContentKind::Bible ? MakeBibleDefStyle() : MakeBookDefStyle();
    FReader->SetStyle(FStyle.get());
    return FReader;
}

void THoverPopupWindow::SetLinkHandler(std::function<void(TRichView*, int)> handler) {
    FLinkHandler = std::move(handler);
}

void THoverPopupWindow::PopupAtCursor(QWidget* control) {
    (void)control;
    QPoint at = QCursor::pos() + QPoint(12, 16);
    if (const QScreen* screen = QApplication::screenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        // With a right edge of 1919 and a width of 420, a pointer at x 1800 gives min(1812, 1499),
        // so the window starts at 1499.
        at.setX(std::min(at.x(), area.right() - width()));
        at.setY(std::min(at.y(), area.bottom() - height()));
    }
    move(at);
    show();
    raise();
    if (!FContent.Anchor.isEmpty())
        FReader->ScrollToCheckpoint(FContent.Anchor);
}
