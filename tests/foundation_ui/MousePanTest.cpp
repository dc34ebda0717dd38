/*
 * Checks panning with the mouse, first as plain arithmetic and then through a real panning window
 * over a scroll area. An offset from the starting point becomes direction flags and a speed; the
 * flags choose the cursor and the speed becomes line steps for the scroll bars. TPanningWindow
 * joins these parts: StartPanning sets an override cursor for the whole application, DoPan
 * scrolls, and StopPanning removes the cursor and notifies the control. The fixture supplies a
 * view that can scroll vertically, and tests change its ranges to get the other cases.
 */
#include "foundation/ui/MousePan.h"
#include "foundation/ui/ScreenCursors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

constexpr int V = pdVertical, H = pdHorizontal, Both = pdVertical | pdHorizontal;

// Up to 7 pixels on the allowed axes is the dead zone, which reports every allowed direction at
// once. At 8 there is no direction yet, and from 9 there is one. Speed is half the offset, cut
// toward zero, and anything under 5 counts as 0: 9 gives 4 and so 0, 10 gives 5, and -31 gives
// -15. An axis that is not allowed is ignored, so (40, 0) with vertical only still lies in the
// dead zone.
TEST(MousePan, DirectionAndSpeedOfAnOffset) {
    struct Case {
        const char* what;
        QPoint offset;
        int directions;
        int flags;
        QPoint speed;
    } cases[] = {
        {"dead zone, vertical", {7, 7}, V, pfUp | pfDown, {0, 0}},
        {"dead zone, both", {-7, 7}, Both, pfUp | pfDown | pfLeft | pfRight, {0, 0}},
        {"dead zone, horizontal", {3, -2}, H, pfLeft | pfRight, {0, 0}},
        {"8 pixels: outside, no direction", {0, 8}, V, 0, {0, 0}},
        {"9 pixels: down, too slow", {0, 9}, V, pfDown, {0, 0}},
        {"10 pixels: speed 5", {0, 10}, V, pfDown, {0, 5}},
        {"30 pixels down", {0, 30}, V, pfDown, {0, 15}},
        {"up", {0, -31}, V, pfUp, {0, -15}},
        {"sideways with vertical only", {40, 0}, V, pfUp | pfDown, {0, 0}},
        {"sideways ignored, down counts", {40, 20}, V, pfDown, {0, 10}},
        {"left and down", {-12, 21}, Both, pfLeft | pfDown, {-6, 10}},
        {"right, vertical too small", {25, 3}, Both, pfRight, {12, 0}},
    };
    for (const auto& c : cases) {
        const TPanMotion m = PanMotion(c.offset, c.directions);
        EXPECT_EQ(m.Flags, c.flags) << c.what;
        EXPECT_EQ(m.Speed, c.speed) << c.what;
    }
}

// Vertical speed is divided by 5 and horizontal speed by the threshold passed last, here 10, both
// cut toward zero: 15 gives 3 lines and -9 gives -1, while -9 sideways gives 0.
TEST(MousePan, LineStepsPerTick) {
    struct Case {
        QPoint speed;
        int directions;
        QPoint steps;
    } cases[] = {
        {{0, 15}, V, {0, 3}},    // 30 pixels below the marker
        {{0, -9}, V, {0, -1}},
        {{0, 5}, V, {0, 1}},
        {{25, 0}, H, {2, 0}},    // the drag threshold divides sideways
        {{-9, 0}, H, {0, 0}},
        {{-30, -30}, Both, {-3, -6}},
        {{30, 30}, V, {0, 6}},   // not allowed: nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanLineSteps(c.speed, c.directions, 10), c.steps) << c.speed.x() << "," << c.speed.y();
}

// Opposite flags together mean that panning has not chosen a way yet and give a two-way or
// four-way cursor; neighbouring flags give a diagonal. No flags give 0, which is none of the pan
// cursors.
TEST(MousePan, CursorOfTheDirectionFlags) {
    struct Case {
        int flags;
        int cursor;
    } cases[] = {
        {pfUp | pfDown | pfLeft | pfRight, crPanAll},
        {pfUp | pfRight, crPanUpRight},
        {pfDown | pfRight, crPanDownRight},
        {pfLeft | pfRight, crPanLeftRight},
        {pfRight, crPanRight},
        {pfUp | pfLeft, crPanUpLeft},
        {pfDown | pfLeft, crPanDownLeft},
        {pfLeft, crPanLeft},
        {pfUp | pfDown, crPanUpDown},
        {pfUp, crPanUp},
        {pfDown, crPanDown},
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanCursorIndex(c.flags), c.cursor) << c.flags;
}

// A view with scroll bars as its policies and ranges say, and a control
// that counts the end-of-panning notices.
class Control : public QWidget {
public:
    // Should be exactly 1 after a panning that ran, and stay 0 after one that never started.
    int ended = 0;

protected:
    // The notice is a custom event type without a handler of its own in QWidget, so it is caught
    // here. The event is still passed on, which keeps normal widget behaviour intact.
    bool event(QEvent* e) override {
        if (e->type() == PanningEndedEvent)
            ++ended;
        return QWidget::event(e);
    }
};

class Panning : public ::testing::Test {
protected:
    // An empty horizontal range makes vertical the one direction to pan in. A single step of 1
    // lets the scroll bar's value be read directly as a number of lines, and the mouse is put at
    // (100, 100) because panning takes its origin from there.
    void SetUp() override {
        view.resize(300, 200);
        view.verticalScrollBar()->setRange(0, 1000);
        view.verticalScrollBar()->setSingleStep(1);
        view.horizontalScrollBar()->setRange(0, 0);
        QCursor::setPos(view.viewport()->mapToGlobal(QPoint(100, 100)));
    }

    // Identifies the current cursor by its pixmap's cache key, which copies of one pixmap share,
    // so it can be compared with the cursor from ScreenCursor. Returns 0 when no override cursor
    // is set.
    static qint64 OverrideCursorKey() {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->pixmap().cacheKey() : 0;
    }

    // Must stay declared before the view, which is its child. Members are destroyed in reverse
    // order, so the view goes first and unregisters itself; the other way round, the control would
    // try to delete a member object.
    Control control;
    QAbstractScrollArea view{&control};
};

TEST_F(Panning, NoScrollBarNoPanning) {
    view.verticalScrollBar()->setRange(0, 0);
    TPanningWindow window(&control);
    // A refused start must leave nothing behind: no window, no override cursor and no notice of an
    // end.
    EXPECT_FALSE(window.StartPanning(&view, &control));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(StartMousePanning(&view, &control));
    EXPECT_EQ(control.ended, 0);
}

TEST_F(Panning, VerticalOnlyScrollsUpAndDown) {
    TPanningWindow window(&control);
    ASSERT_TRUE(window.StartPanning(&view, &control));
    EXPECT_EQ(window.MarkerName(), QStringLiteral("PAN_NS"));
    EXPECT_EQ(window.CursorFlags(), pfUp | pfDown);
    EXPECT_EQ(OverrideCursorKey(), ScreenCursor(crPanUpDown).pixmap().cacheKey());

    // A named variable is needed because DoPan writes the resulting speed back into its argument.
    QPoint sideways(60, 0);
    window.DoPan(sideways);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    EXPECT_EQ(window.CursorFlags(), pfUp | pfDown);

    QPoint below(0, 30);
    // 30 pixels below give a speed of 15 and so 15 / 5 = 3 lines.
    window.DoPan(below);
    EXPECT_EQ(below, QPoint(0, 15));
    EXPECT_EQ(view.verticalScrollBar()->value(), 3);
    EXPECT_EQ(OverrideCursorKey(), ScreenCursor(crPanDown).pixmap().cacheKey());

    QPoint above(0, -60);
    // 60 pixels above give a speed of -30 and so -6 lines; from 3 that would be -3, and the scroll
    // bar stops at its minimum of 0.
    window.DoPan(above);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    window.StopPanning();
    // The second call must do nothing. Otherwise the control would get two notices, and one
    // override cursor too many would be taken off.
    window.StopPanning();
    EXPECT_FALSE(window.GetIsPanning());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(control.ended, 1);
}

TEST_F(Panning, BothDirectionsShowTheFourWayMarker) {
    view.horizontalScrollBar()->setRange(0, 500);
    TPanningWindow window(&control);
    ASSERT_TRUE(window.StartPanning(&view, &control));
    EXPECT_EQ(window.MarkerName(), QStringLiteral("PAN_NESW"));
    EXPECT_EQ(OverrideCursorKey(), ScreenCursor(crPanAll).pixmap().cacheKey());
    EXPECT_EQ(window.Origin(), QPoint(100, 100));
    // The marker is 30 x 30 and centred on the origin, so its corner lies at 100 - 15 = 85 in the
    // view.
    EXPECT_EQ(window.geometry(), QRect(view.viewport()->mapToGlobal(QPoint(85, 85)), QSize(30, 30)));
}

TEST_F(Panning, WheelOrButtonEndsIt) {
    struct Case {
        const char* what;
        std::function<void(QWidget&)> send;
    } cases[] = {
        {"wheel",
         [](QWidget& w) {
             QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
             QApplication::sendEvent(&w, &e);
         }},
        {"left button",
         [](QWidget& w) {
             QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
             QApplication::sendEvent(&w, &e);
         }},
    };
    for (const auto& c : cases) {
        // The control outlives the loop's passes, so its count is cleared before each; the window
        // is made anew every time.
        control.ended = 0;
        TPanningWindow window(&control);
        ASSERT_TRUE(window.StartPanning(&view, &control));
        c.send(window);
        EXPECT_FALSE(window.GetIsPanning()) << c.what;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
        EXPECT_EQ(control.ended, 1) << c.what;
    }
}

TEST_F(Panning, StartedWindowGoesWhenPanningEnds) {
    ASSERT_TRUE(StartMousePanning(&view, &control));
    auto* window = control.findChild<TPanningWindow*>();
    ASSERT_NE(window, nullptr);
    window->StopPanning();
    // The window is removed by a deferred delete, which normally waits for the event loop. No loop
    // runs here, so the event is delivered by hand, and the old pointer must not be used after
    // this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(control.findChild<TPanningWindow*>(), nullptr);
    EXPECT_EQ(control.ended, 1);
}

} // namespace
