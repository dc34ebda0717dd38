/*
 * Scrolls a tree in small timed steps while a drag or a drag-selection is near the left, top or
 * bottom edge of the viewport. Mouse and drag moves only start or stop the timer; each tick reads
 * the pointer's position anew, so scrolling goes on while the pointer rests at the edge. Leaving
 * the tree, dropping or releasing the button stops the timer, and so does a tick that finds no
 * edge near or no dragging state. An armed drag can also move the pointer once.
 */
#include "foundation/ui/ovVirtualStringTreeEx.h"

#include <QApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <cstdlib>

namespace {

constexpr int ScrollIntervalMs = 50;

} // namespace

TVirtualStringTreeEx::TVirtualStringTreeEx(QWidget* parent) : QTreeView(parent) {
    setAutoScroll(false);
}

TVirtualStringTreeEx::~TVirtualStringTreeEx() = default;

int TVirtualStringTreeEx::DetermineScrollDirections(const QPoint& viewportPos) const {
    const QRect area = viewport()->rect();
    const int margin = autoScrollMargin();
    int directions = 0;
    // Past the edge the distance is negative, so a pointer outside the viewport still counts as
    // near it. Left is tested first and wins where the two margins overlap.
    if (viewportPos.x() - area.left() < margin)
        directions |= sdLeft;
    else if (area.right() - viewportPos.x() < margin)
        directions |= sdRight;
    if (viewportPos.y() - area.top() < margin)
        directions |= sdUp;
    else if (area.bottom() - viewportPos.y() < margin)
        directions |= sdDown;
    return directions & ~sdRight;
}

void TVirtualStringTreeEx::ArmDragPointerJump() {
    FJumpArmed = true;
    FDragStart = viewport()->mapFromGlobal(QCursor::pos());
}

void TVirtualStringTreeEx::dragMoveEvent(QDragMoveEvent* e) {
    QTreeView::dragMoveEvent(e);
    if (FJumpArmed) {
        const QPoint now = e->position().toPoint();
        if (std::abs(now.x() - FDragStart.x()) > 2 || std::abs(now.y() - FDragStart.y()) > 2) {
            // Disarmed before the pointer is moved, so one arming gives at most one jump.
            FJumpArmed = false;
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                QCursor::setPos(viewport()->mapToGlobal(QPoint(10, now.y())));
        }
    }
    UpdateEdgeScroll(e->position().toPoint());
}

void TVirtualStringTreeEx::dragLeaveEvent(QDragLeaveEvent* e) {
    FScrollTimer.stop();
    QTreeView::dragLeaveEvent(e);
}

void TVirtualStringTreeEx::dropEvent(QDropEvent* e) {
    FScrollTimer.stop();
    QTreeView::dropEvent(e);
}

void TVirtualStringTreeEx::mouseMoveEvent(QMouseEvent* e) {
    QTreeView::mouseMoveEvent(e);
    // The base class may have entered this state in the call above, which therefore has to come
    // first.
    if (state() == DragSelectingState)
        UpdateEdgeScroll(e->position().toPoint());
}

void TVirtualStringTreeEx::mouseReleaseEvent(QMouseEvent* e) {
    FScrollTimer.stop();
    QTreeView::mouseReleaseEvent(e);
}

void TVirtualStringTreeEx::timerEvent(QTimerEvent* e) {
    if (e->timerId() == FScrollTimer.timerId())
        ScrollStep();
    else
        QTreeView::timerEvent(e);
}

// A running timer is left alone: restarting it at every move would put off the tick for as long as
// moves come faster than the interval.
void TVirtualStringTreeEx::UpdateEdgeScroll(const QPoint& viewportPos) {
    if (DetermineScrollDirections(viewportPos) == 0)
        FScrollTimer.stop();
    else if (!FScrollTimer.isActive())
        FScrollTimer.start(ScrollIntervalMs, this);
}

void TVirtualStringTreeEx::ScrollStep() {
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    const int directions = DetermineScrollDirections(pos);
    const bool dragging = state() == DraggingState || state() == DragSelectingState;
    if (directions == 0 || !dragging) {
        FScrollTimer.stop();
        return;
    }
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    if (directions & sdUp)
        vertical->setValue(vertical->value() - vertical->singleStep());
    else if (directions & sdDown)
        vertical->setValue(vertical->value() + vertical->singleStep());
    if (directions & sdLeft)
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
    if (state() == DragSelectingState) {
        // The selection follows the rows that scrolled under the mouse.
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(viewport()->mapToGlobal(pos)), Qt::NoButton,
                         QApplication::mouseButtons(), QApplication::keyboardModifiers());
        // Sent synchronously, so the event may live on the stack. It comes back through
        // mouseMoveEvent, where the base class extends the selection.
        QApplication::sendEvent(viewport(), &move);
    }
    viewport()->update();
}
