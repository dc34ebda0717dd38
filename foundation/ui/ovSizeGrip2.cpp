/*
 * Draws a size grip in the bottom-right corner of a target widget and lets the user resize the
 * window with it. Attach puts a small child widget over the corner and an event filter on the
 * target; Detach undoes both. Changes of target or enabled state run through this pair, while the
 * filter moves the child when the target resizes and keeps it above its siblings. The child paints
 * through the grip's PaintGrip, so the style and colours are decided in one place.
 */
#include "foundation/ui/ovSizeGrip2.h"

#include "foundation/ui/SystemColors.h"

#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace {

// The child over the grip's square: paints the grip on top of the target
// and resizes the window from its bottom-right corner when dragged.
class TSizeGripArea : public QWidget {
public:
    // The target is the parent, so the area goes with it. The reference to the grip holds because
    // the grip's destructor deletes the area through Detach.
    TSizeGripArea(const TSizeGrip2& grip, QWidget* target) : QWidget(target), FGrip(grip) {
        setCursor(Qt::SizeFDiagCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // PaintGrip works in the target's coordinates; the shift maps them to this widget, whose
        // own origin is the grip's corner.
        painter.translate(-pos());
        FGrip.PaintGrip(painter, FGrip.GripRect());
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(e);
        QWidget* top = window();
        // When the window system takes over the resize, FDragging stays false and the move handler
        // below leaves the window alone.
        if (QWindow* handle = top->windowHandle(); handle && handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge))
            return;
        // Without a window system that resizes on request, the drag resizes
        // the window here.
        FDragStart = e->globalPosition().toPoint();
        FStartSize = top->size();
        FDragging = true;
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!FDragging)
            return QWidget::mouseMoveEvent(e);
        // Measured in global coordinates from the start of the drag, because the area itself moves
        // along with the corner while the window is resized.
        const QPoint delta = e->globalPosition().toPoint() - FDragStart;
        window()->resize(FStartSize + QSize(delta.x(), delta.y()));
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            FDragging = false;
        QWidget::mouseReleaseEvent(e);
    }

private:
    const TSizeGrip2& FGrip;
    QPoint FDragStart;
    QSize FStartSize;
    bool FDragging = false;
};

void SetPixel(QPainter& canvas, int x, int y, const QColor& color) {
    canvas.fillRect(x, y, 1, 1, color);
}

} // namespace

TSizeGrip2::TSizeGrip2(QObject* owner) : QObject(owner) {
    if (auto* widget = qobject_cast<QWidget*>(owner))
        SetTargetControl(widget);
}

// The flag keeps Attach from putting up a new area while the grip goes away.
TSizeGrip2::~TSizeGrip2() {
    FDestroying = true;
    SetTargetControl(nullptr);
}

void TSizeGrip2::SetTargetControl(QWidget* target) {
    if (target == FTarget)
        return;
    // The old target's signal is cut first; otherwise its later destruction would make the grip
    // forget the new target.
    disconnect(FDestroyedConnection);
    Detach();
    FTarget = target;
    Attach();
    if (target)
        FDestroyedConnection = connect(target, &QObject::destroyed, this, [this] { TargetDestroyed(); });
}

void TSizeGrip2::SetEnabled(bool enabled) {
    if (enabled == FEnabled)
        return;
    // Detach runs before the flag changes and Attach after it, so Attach sees the new value and
    // does nothing when the grip is now disabled.
    Detach();
    FEnabled = enabled;
    Attach();
}

void TSizeGrip2::SetStyle(TSizeGripStyle style) {
    if (style == FStyle)
        return;
    FStyle = style;
    InvalidateGrip();
}

QRect TSizeGrip2::GetGripRect() const {
    if (!FTarget)
        return {};
    const QRect client = FTarget->rect();
    // QRect's right() and bottom() are the last pixels inside, so the square is 15 by 15: in a 200
    // by 100 target it runs from (185, 85) to (199, 99).
    return QRect(QPoint(client.right() - 14, client.bottom() - 14), client.bottomRight());
}

void TSizeGrip2::PaintGrip(QPainter& canvas, const QRect& r) const {
    const QColor hi = ToQColor(clBtnHighlight);
    const QColor sh = ToQColor(clBtnShadow);
    const QColor back = FTarget ? FTarget->palette().color(FTarget->backgroundRole()) : ToQColor(clBtnFace);
    // Halfway between background and shadow, channel by channel, to soften the step between the
    // two.
    const QColor mid((back.red() + sh.red()) / 2, (back.green() + sh.green()) / 2, (back.blue() + sh.blue()) / 2);
    // The rectangle's right and bottom edges, just outside it.
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    if (FStyle == sgsClassic) {
        const struct {
            int a;
            const QColor& color;
        } groups[] = {{2, sh}, {3, mid}, {4, hi}};
        // Lines rising to the right from the bottom edge to the right edge.
        for (const auto& g : groups)
            for (int d = g.a; d <= g.a + 8; d += 4)
                for (int k = 0; k < d; ++k)
                    SetPixel(canvas, right - d + k, bottom - 1 - k, g.color);
        return;
    }
    // Six dots form a triangle, one above two above three, at steps of 4. Each is a 2 by 2 shadow
    // with one mid pixel and a highlight to its lower right, so it reaches 2 pixels beyond its
    // origin.
    const QPoint dots[] = {{right - 4, bottom - 12}, {right - 8, bottom - 8}, {right - 4, bottom - 8},
                           {right - 12, bottom - 4}, {right - 8, bottom - 4}, {right - 4, bottom - 4}};
    for (const QPoint& p : dots) {
        const int x = p.x();
        const int y = p.y();
        SetPixel(canvas, x, y, sh);
        SetPixel(canvas, x + 1, y, sh);
        SetPixel(canvas, x, y + 1, sh);
        SetPixel(canvas, x + 1, y + 1, mid);
        SetPixel(canvas, x + 2, y + 1, hi);
        SetPixel(canvas, x + 1, y + 2, hi);
        SetPixel(canvas, x + 2, y + 2, hi);
    }
}

// Returns false throughout, so the target still handles its events itself.
bool TSizeGrip2::eventFilter(QObject* watched, QEvent* e) {
    if (watched != FTarget || !FAttached)
        return false;
    switch (e->type()) {
    case QEvent::Resize:
        // The old square is invalidated before FGripRect changes and the new one after it; without
        // the first call the old grip could stay visible.
        InvalidateGrip();
        FGripRect = GetGripRect();
        PlaceGripArea();
        InvalidateGrip();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        // Controls added to the target later stay below the grip.
        if (FArea && static_cast<QChildEvent*>(e)->child() != FArea)
            FArea->raise();
        break;
    default:
        break;
    }
    return false;
}

void TSizeGrip2::Attach() {
    if (FAttached || FDestroying || !FTarget || !FEnabled)
        return;
    // FAttached is still false while the area is created, so the filter ignores the ChildAdded
    // event that this causes.
    FTarget->installEventFilter(this);
    FGripRect = GetGripRect();
    FArea = new TSizeGripArea(*this, FTarget);
    FAttached = true;
    PlaceGripArea();
    FArea->show();
    FArea->raise();
    InvalidateGrip();
}

void TSizeGrip2::Detach() {
    if (!FAttached)
        return;
    if (FTarget)
        FTarget->removeEventFilter(this);
    // Needs FGripRect, so it comes before the rectangle is cleared.
    InvalidateGrip();
    delete FArea.data();
    FGripRect = QRect();
    FAttached = false;
}

void TSizeGrip2::InvalidateGrip() {
    if (FTarget && !FGripRect.isEmpty())
        FTarget->update(FGripRect);
}

void TSizeGrip2::PlaceGripArea() {
    if (FArea)
        FArea->setGeometry(FGripRect);
}

// The target is already being torn down, so it is only forgotten here: unlike Detach, this neither
// repaints it nor removes the filter. With FAttached cleared, a new target can be attached later.
void TSizeGrip2::TargetDestroyed() {
    // The target's children (the grip's area among them) go with it.
    FAttached = false;
    FGripRect = QRect();
    FTarget = nullptr;
}

// The base constructor may have attached the grip already; SetStyle then just has it repainted.
TSizeGripXP::TSizeGripXP(QObject* owner) : TSizeGrip2(owner) {
    SetStyle(sgsWinXP);
}
