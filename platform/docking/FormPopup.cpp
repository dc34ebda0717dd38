/*
 * Shows a form in a pop-up window, sizes and places it on the screen, and reports when it closes.
 * Popup lets OnBeforePopup adjust the size, fits the result to the work area, then shows the
 * window and hands over the focus. Escape and ClosePopup both lead to hideEvent, where FShowing
 * makes OnClosePopup run once per showing. A grip kept above the form in the corner resizes the
 * pop-up directly.
 */
#include "platform/docking/FormPopup.h"

#include "foundation/ui/FormUtils.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The grip in the pop-up's bottom-right corner. It resizes the pop-up
// itself: a pop-up is no window the window manager resizes (on X11 it
// bypasses the manager altogether).
class TPopupGrip final : public QWidget {
public:
    explicit TPopupGrip(QWidget* popup) : QWidget(popup) {
        setCursor(Qt::SizeFDiagCursor);
        resize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Global coordinates, because the grip moves with the corner it drags and its own
        // coordinates would shift under the pointer.
        FPressed = event->globalPosition().toPoint();
        FStartSize = parentWidget()->size();
        FDragging = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!FDragging)
            return;
        QWidget* popup = parentWidget();
        const QPoint delta = event->globalPosition().toPoint() - FPressed;
        // A drag cannot go below the larger of the layout's minimum and any explicitly set one:
        // from 300 wide, a pull of -250 with a least width of 120 gives 120, not 50.
        const QSize least = popup->minimumSizeHint().expandedTo(popup->minimumSize());
        popup->resize(std::max(least.width(), FStartSize.width() + delta.x()),
                      std::max(least.height(), FStartSize.height() + delta.y()));
    }
    void mouseReleaseEvent(QMouseEvent*) override { FDragging = false; }

private:
    QPoint FPressed;
    QSize FStartSize;
    bool FDragging = false;
};

} // namespace

TFormPopup::TFormPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), FLayout(new QVBoxLayout(this)),
      FGrip(new TPopupGrip(this)) {
    setObjectName(QStringLiteral("formPopup"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    FLayout->setContentsMargins(1, 1, 1, 1);
    FGrip->setObjectName(QStringLiteral("grip"));
    PlaceGrip();
}

TFormPopup::~TFormPopup() = default;

void TFormPopup::SetPopupForm(QWidget* form) {
    if (form == FForm)
        return;
    // The old form only leaves the layout; it remains a child of the pop-up.
    if (FForm)
        FLayout->removeWidget(FForm);
    FForm = form;
    if (form) {
        FLayout->addWidget(form);
        form->show();
    }
    // A newly added child lies on top of its siblings and would cover the grip.
    FGrip->raise();
}

void TFormPopup::Popup(const QPoint& topLeft, int bottomGap) {
    // The form's own size, before the layout fits it to the pop-up.
    QSize size = FForm ? FForm->size() + QSize(2, 2) : this->size();
    if (OnBeforePopup)
        OnBeforePopup(*this, size);
    // The callback may have changed the form's contents, so the layout is brought up to date
    // before its minimum is read. The resize must precede the move, which places the window by its
    // actual size.
    FLayout->activate();
    resize(size.expandedTo(minimumSizeHint()));
    const QRect workArea = WorkAreaNearestTo(topLeft);
    move(workArea.isEmpty() ? topLeft : PlaceInWorkArea(topLeft, this->size(), workArea, bottomGap));
    // Set before show(), so that a hide from here on is reported.
    FShowing = true;
    show();
    activateWindow();
    if (FForm) {
        // The form's first control that takes the focus, else the form.
        QWidget* target = FForm->nextInFocusChain();
        if (!target || !FForm->isAncestorOf(target))
            target = FForm;
        target->setFocus(Qt::PopupFocusReason);
    }
}

void TFormPopup::ClosePopup() {
    if (isVisible())
        close();
}

// With a work area 1920 by 1080 at the origin and a gap of 40, a 300 by 200 pop-up asked for at
// (1800, 900) opens at (1620, 840).
QPoint TFormPopup::PlaceInWorkArea(const QPoint& point, const QSize& size, const QRect& workArea, int bottomGap) {
    QPoint place = point;
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height() - bottomGap;
    if (place.x() + size.width() > right)
        place.setX(right - size.width());
    if (place.y() + size.height() > bottom)
        place.setY(bottom - size.height());
    return place;
}

void TFormPopup::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (!FShowing)
        return;
    // Cleared before the callback, so IsPoppedUp is already false there and a new showing started
    // by the callback keeps its own flag.
    FShowing = false;
    if (OnClosePopup)
        OnClosePopup(*this);
}

void TFormPopup::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlaceGrip();
}

void TFormPopup::PlaceGrip() {
    // One pixel stays free for the frame: in a 300 by 200 pop-up the 14-pixel grip stands at (285,
    // 185).
    FGrip->move(width() - FGrip->width() - 1, height() - FGrip->height() - 1);
    FGrip->raise();
}

void TFormPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        ClosePopup();
        return;
    }
    QFrame::keyPressEvent(event);
}
