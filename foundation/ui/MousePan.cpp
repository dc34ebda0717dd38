/*
 * Turns the pointer's distance from a marker into repeated scroll bar steps. StartMousePanning
 * makes a pop-up TPanningWindow, whose StartPanning fixes the origin and the allowed directions
 * and starts a timer. On each tick DoPan passes the offset through PanMotion, which gives cursor
 * flags and a speed, and through PanLineSteps, which gives the steps to trigger. Pointer moves
 * between ticks refresh only the cursor. A button, wheel, key, hide or focus loss leads to Stop,
 * where FPanning lets the ending run once per start.
 */
#include "foundation/ui/MousePan.h"

#include "foundation/ui/ScreenCursors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int DeadZone = 8;
constexpr int MinSpeed = 5;
constexpr int VerticalStep = 5;
// Sets the scrolling rate together with the step divisors: a pointer 40 pixels below the marker
// has speed 20, so 4 lines a tick, about 33 lines a second.
constexpr int TickMs = 120;
constexpr int MarkerSize = 30;
constexpr int CursorSize = 32;

// Arrows by compass angle in degrees, 0 pointing up, clockwise.
void DrawArrows(QPainter& p, int size, std::initializer_list<int> angles) {
    const double c = size / 2.0;
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow; // pointing up from the centre
    arrow.moveTo(c, 1.5);
    arrow.lineTo(c + size * 0.2, size * 0.26);
    arrow.lineTo(c - size * 0.2, size * 0.26);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::black);
    for (int angle : angles) {
        QTransform t;
        // Qt applies the last of these calls to a point first, so the arrow turns about the centre
        // of the image; the rotation alone would turn it about the top left corner.
        t.translate(c, c);
        t.rotate(angle);
        t.translate(-c, -c);
        p.drawPath(t.map(arrow));
    }
    p.drawEllipse(QPointF(c, c), size * 0.08, size * 0.08);
}

QPixmap PanImage(int size, std::initializer_list<int> angles) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DrawArrows(p, size, angles);
    return pixmap;
}

// The hot spot is the middle of the image, so the arrows surround the pointer's place.
QCursor PanCursor(std::initializer_list<int> angles) {
    return QCursor(PanImage(CursorSize, angles), CursorSize / 2, CursorSize / 2);
}

QScrollBar* BarOf(QAbstractScrollArea* area, Qt::Orientation orientation) {
    return orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
}

// Under the as-needed policy the bar's range decides, not whether it is visible; an always-on bar
// counts even with nothing to scroll.
bool HasScrollBar(QAbstractScrollArea* area, Qt::Orientation orientation) {
    const Qt::ScrollBarPolicy policy =
        orientation == Qt::Vertical ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy();
    if (policy == Qt::ScrollBarAlwaysOff)
        return false;
    const QScrollBar* bar = BarOf(area, orientation);
    return policy == Qt::ScrollBarAlwaysOn || bar->maximum() > bar->minimum();
}

} // namespace

int PanStartFlags(int directions) {
    int flags = 0;
    if (directions & pdVertical)
        flags |= pfUp | pfDown;
    if (directions & pdHorizontal)
        flags |= pfLeft | pfRight;
    return flags;
}

// For example, offset (3, 41) with both directions allowed gives pfDown alone and speed (0, 20): x
// halves to 1, which is below MinSpeed. An offset of 9 already sets a flag but halves to 4, so the
// speed stays 0 until 10. At exactly 8 neither branch sets a flag for that axis.
TPanMotion PanMotion(QPoint offset, int directions) {
    if (!(directions & pdVertical))
        offset.setY(0);
    if (!(directions & pdHorizontal))
        offset.setX(0);
    TPanMotion motion;
    if (std::abs(offset.x()) < DeadZone && std::abs(offset.y()) < DeadZone) {
        motion.Flags = PanStartFlags(directions);
    } else {
        if (directions & pdHorizontal) {
            if (offset.x() < -DeadZone)
                motion.Flags |= pfLeft;
            else if (offset.x() > DeadZone)
                motion.Flags |= pfRight;
        }
        if (directions & pdVertical) {
            if (offset.y() < -DeadZone)
                motion.Flags |= pfUp;
            else if (offset.y() > DeadZone)
                motion.Flags |= pfDown;
        }
    }
    int x = offset.x() / 2, y = offset.y() / 2; // C++ division truncates toward zero
    if (std::abs(x) < MinSpeed)
        x = 0;
    if (std::abs(y) < MinSpeed)
        y = 0;
    motion.Speed = QPoint(x, y);
    return motion;
}

// Divides the absolute value and puts the sign back. With a threshold of 10, speed (-25, 12) gives
// steps (-2, 2). The threshold is raised to at least 1 to keep the division from failing on 0.
QPoint PanLineSteps(QPoint speed, int directions, int dragThreshold) {
    if (dragThreshold < 1)
        dragThreshold = 1;
    QPoint steps;
    if ((directions & pdHorizontal) && speed.x() != 0)
        steps.setX((speed.x() > 0 ? 1 : -1) * (std::abs(speed.x()) / dragThreshold));
    if ((directions & pdVertical) && speed.y() != 0)
        steps.setY((speed.y() > 0 ? 1 : -1) * (std::abs(speed.y()) / VerticalStep));
    return steps;
}

// The order matters: all four flags are tested first, and pairs before the single flags they
// contain, or a diagonal would come out as a plain left or right.
int PanCursorIndex(int f) {
    const bool up = f & pfUp, down = f & pfDown, left = f & pfLeft, right = f & pfRight;
    if (right && up && down && left)
        return crPanAll;
    if (right && up)
        return crPanUpRight;
    if (right && down)
        return crPanDownRight;
    if (right && left)
        return crPanLeftRight;
    if (right)
        return crPanRight;
    if (left && up)
        return crPanUpLeft;
    if (left && down)
        return crPanDownLeft;
    if (left)
        return crPanLeft;
    if (up && down)
        return crPanUpDown;
    if (up)
        return crPanUp;
    if (down)
        return crPanDown;
    return 0;
}

void RegisterPanningCursors() {
    // The first cursor registered stands for the whole set, so later calls return here without
    // drawing the images again.
    if (HasScreenCursor(crPanAll))
        return;
    RegisterScreenCursor(crPanAll, PanCursor({0, 90, 180, 270}));
    RegisterScreenCursor(crPanDown, PanCursor({180}));
    RegisterScreenCursor(crPanDownLeft, PanCursor({225}));
    RegisterScreenCursor(crPanDownRight, PanCursor({135}));
    RegisterScreenCursor(crPanLeft, PanCursor({270}));
    RegisterScreenCursor(crPanLeftRight, PanCursor({90, 270}));
    RegisterScreenCursor(crPanRight, PanCursor({90}));
    RegisterScreenCursor(crPanUp, PanCursor({0}));
    RegisterScreenCursor(crPanUpDown, PanCursor({0, 180}));
    RegisterScreenCursor(crPanUpLeft, PanCursor({315}));
    RegisterScreenCursor(crPanUpRight, PanCursor({45}));
}

TPanningWindow::TPanningWindow(QWidget* owner)
    : TCustomPanningWindow(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      FTimer(new QTimer(this)) {
    // The click that ends panning belongs to the marker, not to the view.
    setAttribute(Qt::WA_NoMouseReplay);
    // Panning goes on with no button held, and without tracking Qt would then send no move events.
    setMouseTracking(true);
    setGeometry(0, 0, 1, 1);
    FTimer->setInterval(TickMs);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] {
        QPoint offset = CursorOffset();
        DoPan(offset);
    });
}

TPanningWindow::~TPanningWindow() {
    // Reached while panning only when the owning control goes: nobody is
    // left to be told.
    Stop(false);
}

// Null once the target is destroyed, as FTarget is a guarded pointer; callers that may run later
// have to check.
QWidget* TPanningWindow::ClientOf() const {
    return FTarget ? FTarget->viewport() : nullptr;
}

int TPanningWindow::GetDirections() const {
    if (!FTarget)
        return 0;
    int directions = 0;
    if (HasScrollBar(FTarget, Qt::Vertical))
        directions |= pdVertical;
    if (HasScrollBar(FTarget, Qt::Horizontal))
        directions |= pdHorizontal;
    return directions;
}

// A target that is not a scroll area becomes null in the cast, has no directions and so gives
// false. That return comes before the timer, cursor and window are touched, so there is nothing to
// undo. The directions are read here once and hold for the whole run.
bool TPanningWindow::StartPanning(QWidget* target, QWidget* control) {
    FTarget = qobject_cast<QAbstractScrollArea*>(target);
    FControl = control;
    FDirections = GetDirections();
    if (FDirections == 0)
        return false;
    RegisterPanningCursors();
    FOrigin = ClientOf()->mapFromGlobal(QCursor::pos());
    FTimer->start();
    // Cleared so that SetCursorFlags below sees a change and sets the cursor, even if an earlier
    // run ended with the same flags.
    FCursorFlags = 0;
    const int start = PanStartFlags(FDirections);
    FMarkerName = start == (pfLeft | pfRight)   ? QStringLiteral("PAN_EW")
                  : start == (pfUp | pfDown)    ? QStringLiteral("PAN_NS")
                                                : QStringLiteral("PAN_NESW");
    FIcon = start == (pfLeft | pfRight) ? PanImage(MarkerSize, {90, 270})
            : start == (pfUp | pfDown)  ? PanImage(MarkerSize, {0, 180})
                                        : PanImage(MarkerSize, {0, 90, 180, 270});
    const int w = FIcon.width(), h = FIcon.height();
    const QPoint topLeft = ClientOf()->mapToGlobal(FOrigin - QPoint(w / 2, h / 2));
    // Centres the marker on the origin: with a 30 pixel image, origin (100, 80) puts the corner at
    // (85, 65) in the viewport. Halving and doubling keeps the size even.
    setGeometry(QRect(topLeft, QSize(w / 2 * 2, h / 2 * 2)));
    setMask(QRegion(QRect(2, 2, w - 3, h - 3), QRegion::Ellipse));
    SetCursorFlags(start);
    // Set before show, because Stop ignores a hide or focus loss while this is false.
    FPanning = true;
    show();
    return true;
}

void TPanningWindow::Stop(bool notify) {
    if (!FPanning)
        return;
    // Cleared first, since hide below brings hideEvent, which calls Stop again; that inner call
    // must return at once, or the control would be told twice.
    FPanning = false;
    FTimer->stop();
    if (FCursorSet) {
        QGuiApplication::restoreOverrideCursor();
        FCursorSet = false;
    }
    hide();
    if (notify && FControl) {
        QEvent ended(PanningEndedEvent);
        QCoreApplication::sendEvent(FControl, &ended);
    }
    // Deferred, because Stop usually runs inside one of this window's own event handlers, which
    // still use the object after it returns.
    if (notify && testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void TPanningWindow::StopPanning() {
    Stop(true);
}

// Flags of 0 are remembered but leave the last cursor showing. Qt keeps override cursors on a
// stack, so the first call pushes one and later calls replace it; the single restore in Stop then
// balances them.
void TPanningWindow::SetCursorFlags(int flags) {
    if (flags == FCursorFlags)
        return;
    FCursorFlags = flags;
    if (flags == 0)
        return;
    const QCursor cursor = ScreenCursor(PanCursorIndex(flags));
    if (FCursorSet) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        FCursorSet = true;
    }
}

// Without a viewport the offset is zero, which PanMotion turns into no speed.
QPoint TPanningWindow::CursorOffset() const {
    QWidget* client = ClientOf();
    return client ? client->mapFromGlobal(QCursor::pos()) - FOrigin : QPoint();
}

// The offset comes in as pixels from the origin and goes out as the speed.
void TPanningWindow::UpdateDirection(QPoint& offset) {
    const TPanMotion motion = PanMotion(offset, FDirections);
    offset = motion.Speed;
    SetCursorFlags(motion.Flags);
}

// With the pointer 60 right and 41 below and a drag distance of 10, the speed is (30, 20) and the
// steps are 3 right and 4 down. Single-step actions leave the step size and the end limits to each
// scroll bar.
void TPanningWindow::DoPan(QPoint& offset) {
    UpdateDirection(offset);
    if (!FTarget)
        return;
    const QPoint steps = PanLineSteps(offset, FDirections, QApplication::startDragDistance());
    QScrollBar* horizontal = FTarget->horizontalScrollBar();
    for (int i = 0; i < std::abs(steps.x()); ++i)
        horizontal->triggerAction(steps.x() > 0 ? QAbstractSlider::SliderSingleStepAdd
                                                : QAbstractSlider::SliderSingleStepSub);
    QScrollBar* vertical = FTarget->verticalScrollBar();
    for (int i = 0; i < std::abs(steps.y()); ++i)
        vertical->triggerAction(steps.y() > 0 ? QAbstractSlider::SliderSingleStepAdd
                                              : QAbstractSlider::SliderSingleStepSub);
}

void TPanningWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette().base());
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(rect().adjusted(2, 2, -3, -3));
    p.drawPixmap(0, 0, FIcon);
}

void TPanningWindow::mouseMoveEvent(QMouseEvent*) {
    if (!FPanning)
        return;
    QPoint offset = CursorOffset();
    // The speed is dropped here: scrolling is left to the timer, so its rate does not depend on
    // how many move events arrive.
    UpdateDirection(offset);
}

void TPanningWindow::mousePressEvent(QMouseEvent*) {
    StopPanning();
}

void TPanningWindow::wheelEvent(QWheelEvent*) {
    StopPanning();
}

void TPanningWindow::keyPressEvent(QKeyEvent*) {
    // The pop-up holds the keyboard while it is open: a key ends panning
    // rather than being lost.
    StopPanning();
}

// Also reached from the hide in Stop, where FPanning is already false and the call does nothing.
void TPanningWindow::hideEvent(QHideEvent* event) {
    // A pop-up is closed by the system when the application loses the
    // activation or another pop-up opens.
    StopPanning();
    TCustomPanningWindow::hideEvent(event);
}

void TPanningWindow::focusOutEvent(QFocusEvent* event) {
    StopPanning();
    TCustomPanningWindow::focusOutEvent(event);
}

bool StartMousePanning(QWidget* target, QWidget* control) {
    auto* window = new TPanningWindow(control);
    if (!window->StartPanning(target, control)) {
        delete window;
        return false;
    }
    // Tells Stop to free the window; without it each finished marker would remain a child of the
    // control until the control goes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return true;
}
