/*
 * Holds a floating panel inside a frameless window and turns presses near its edges into resizing.
 * A press stores the edges, the pointer's position and the geometry; each move then computes a new
 * rectangle from those stored values until the left button is released. Resizing and MoveTo both
 * end in SetGeometryConstrained, so a subclass's ConstrainGeometry has the last word on the
 * rectangle. TakePanel sets the panel pointer, ReleasePanel and the destructor clear it; while it
 * is null no edge resizes and a close request does nothing.
 */
#include "platform/docking/FloatingWindow.h"

#include "platform/docking/DockablePanel.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// How far from the edge a press still resizes.
constexpr int GripZone = TFloatingWindowParent::ResizeBorder + 2;
const QSize MinFloatingSize(60, 40);

} // namespace

TFloatingWindowParent::TFloatingWindowParent(QWidget* ownerForm)
    : QWidget(ownerForm, Qt::Tool | Qt::FramelessWindowHint) {
    auto* layout = new QVBoxLayout(this);
    const int b = ResizeBorder;
    layout->setContentsMargins(b, b, b, b);
    layout->setSpacing(0);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // as the pointer nears an edge.
    setMouseTracking(true);
}

TFloatingWindowParent::~TFloatingWindowParent() {
    // The panel goes with the window's children; it must not hand itself
    // back to a window that is half gone.
    if (FPanel)
        FPanel->FloatingWindowGone();
    FPanel = nullptr;
}

void TFloatingWindowParent::MoveTo(const QPoint& topLeft) {
    SetGeometryConstrained(QRect(topLeft, size()));
}

void TFloatingWindowParent::SetGeometryConstrained(const QRect& rect) {
    setGeometry(ConstrainGeometry(rect));
}

QRect TFloatingWindowParent::ConstrainGeometry(const QRect& proposed) const {
    return proposed;
}

// Two edges at once mean a corner. With a grip zone of 6 and a width of 200, x from 0 to 5 is the
// left edge and 194 to 199 the right.
Qt::Edges TFloatingWindowParent::EdgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    if (!FPanel || !FPanel->Resizable() || !rect().contains(pos))
        return edges;
    if (pos.x() < GripZone)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - GripZone)
        edges |= Qt::RightEdge;
    if (pos.y() < GripZone)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - GripZone)
        edges |= Qt::BottomEdge;
    return edges;
}

void TFloatingWindowParent::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !edges) {
        QWidget::mousePressEvent(event);
        return;
    }
    FResizeEdges = edges;
    FPressPos = event->globalPosition().toPoint();
    FPressGeometry = geometry();
}

void TFloatingWindowParent::mouseMoveEvent(QMouseEvent* event) {
    if (!FResizeEdges) {
        UpdateCursor(event->position().toPoint());
        return;
    }
    // Measured in global coordinates from the press, not from the last move: the window's own
    // coordinates shift when its left or top edge moves, and after a stop at the least size the
    // edge meets the pointer again.
    const QPoint delta = event->globalPosition().toPoint() - FPressPos;
    const QSize least = minimumSizeHint().expandedTo(MinFloatingSize);
    QRect r = FPressGeometry;
    // The dragged edge stops at the least size while the opposite edge stays put. QRect's right()
    // is left + width - 1, hence the ones: with left 100, right 299 and a least width of 60, the
    // left edge stops at 240.
    if (FResizeEdges & Qt::LeftEdge)
        r.setLeft(std::min(r.left() + delta.x(), r.right() + 1 - least.width()));
    if (FResizeEdges & Qt::RightEdge)
        r.setRight(std::max(r.right() + delta.x(), r.left() - 1 + least.width()));
    if (FResizeEdges & Qt::TopEdge)
        r.setTop(std::min(r.top() + delta.y(), r.bottom() + 1 - least.height()));
    if (FResizeEdges & Qt::BottomEdge)
        r.setBottom(std::max(r.bottom() + delta.y(), r.top() - 1 + least.height()));
    SetGeometryConstrained(r);
}

void TFloatingWindowParent::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FResizeEdges = {};
    QWidget::mouseReleaseEvent(event);
}

void TFloatingWindowParent::leaveEvent(QEvent* event) {
    // During a resize the pointer may run ahead of the window; the resize cursor stays until the
    // drag ends.
    if (!FResizeEdges)
        unsetCursor();
    QWidget::leaveEvent(event);
}

void TFloatingWindowParent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (style()->styleHint(SH_PaintsDockPanels, nullptr, this)) {
        QStyleOptionFrame option;
        option.initFrom(this);
        option.rect = rect();
        option.lineWidth = ResizeBorder;
        style()->drawPrimitive(QStyle::PE_FrameDockWidget, &option, &painter, this);
        return;
    }
    painter.setPen(palette().color(QPalette::Dark));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, so both shrink by one to keep it inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFloatingWindowParent::closeEvent(QCloseEvent* event) {
    // The window system's close is the panel's close, query included.
    event->ignore();
    if (FPanel)
        FPanel->close();
}

// Adding the panel to the layout makes it this window's child. The title is read once, here.
void TFloatingWindowParent::TakePanel(TDockablePanel* panel) {
    FPanel = panel;
    layout()->addWidget(panel);
    setWindowTitle(panel->Caption());
}

// Only forgets the panel and hides; the panel stays a child widget until it gets another parent.
void TFloatingWindowParent::ReleasePanel() {
    FPanel = nullptr;
    hide();
}

void TFloatingWindowParent::UpdateCursor(const QPoint& pos) {
    const Qt::Edges edges = EdgesAt(pos);
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
}
