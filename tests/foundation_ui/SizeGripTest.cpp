/*
 * Checks two kinds of resize grip on live Qt widgets: one is a child widget in its parent's
 * corner, the other is an object that attaches itself to a target control. Most tests share a
 * fixture with a shown 400 by 300 window and a panel over its lowest 40 pixels, and probe the
 * panel with childAt to learn whether a grip's area is there. The last test leaves the screen out
 * and paints each style into a small image, comparing single pixels with the system colours.
 */
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovSizeGrip.h"
#include "foundation/ui/ovSizeGrip2.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <memory>

namespace {

// A shown window with a panel at its bottom, the grip's usual target.
class GripFixture : public ::testing::Test {
protected:
    // childAt passes over hidden widgets, so the panel is made before the window is shown and
    // becomes visible along with it.
    void SetUp() override {
        window.resize(400, 300);
        panel = new QWidget(&window);
        panel->setGeometry(0, 260, 400, 40);
        window.show();
    }

    // The child of the panel that takes the mouse at that point, if it is
    // not the panel itself.
    QWidget* GripAt(int x, int y) const { return panel->childAt(x, y); }

    QWidget window;
    // Owned by the window through its Qt parent. A test may delete it early, since a destroyed
    // widget takes itself off its parent's child list.
    QWidget* panel = nullptr;
};

// The colour expected between shadow and background: the average of each channel, rounded down, so
// 241 and 160 give 200.
QColor Mid(const QWidget& target) {
    const QColor back = target.palette().color(target.backgroundRole());
    const QColor sh = ToQColor(clBtnShadow);
    return QColor((back.red() + sh.red()) / 2, (back.green() + sh.green()) / 2, (back.blue() + sh.blue()) / 2);
}

} // namespace

TEST(SizeGrip, SitsInTheParentsCornerAndFollowsIt) {
    QWidget parent;
    parent.resize(300, 200);
    auto* other = new QWidget(&parent);
    auto* grip = new TSizeGrip(&parent);
    // 282 + 17 = 299 and 182 + 17 = 199, which leaves one pixel free at the right and at the
    // bottom.
    EXPECT_EQ(grip->geometry(), QRect(282, 182, 17, 17));
    // Qt keeps the child list in stacking order, lowest first. The grip was made after its
    // sibling, so it comes first only by being lowered.
    EXPECT_EQ(parent.children().first(), grip); // behind its siblings
    EXPECT_EQ(parent.children().last(), other);
    parent.show();
    parent.resize(500, 260);
    EXPECT_EQ(grip->geometry(), QRect(482, 242, 17, 17));
    EXPECT_EQ(grip->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(GripFixture, TheSquareInTheTargetsCornerIsTheGrip) {
    TSizeGripXP grip(panel);
    EXPECT_EQ(grip.TargetControl(), panel); // attached to its owner at once
    EXPECT_EQ(grip.Style(), sgsWinXP);
    // In the panel's own coordinates: 400 - 15 = 385 and 40 - 15 = 25.
    EXPECT_EQ(grip.GripRect(), QRect(385, 25, 15, 15));

    const struct {
        int x, y;
        bool onGrip;
    } points[] = {
        {399, 39, true}, {385, 25, true}, {392, 30, true},
        {384, 39, false}, {399, 24, false}, // 15 pixels left of or above the corner
        {200, 20, false},
    };
    for (const auto& p : points) {
        QWidget* hit = GripAt(p.x, p.y);
        EXPECT_EQ(hit != nullptr, p.onGrip) << p.x << "," << p.y;
        if (hit) {
            EXPECT_EQ(hit->cursor().shape(), Qt::SizeFDiagCursor);
        }
    }

    // The panel is in no layout, so it is widened by hand. The square must move to 500 - 15 = 485
    // and give up its old place, where x = 395 hits nothing again.
    window.resize(500, 300);
    panel->resize(500, 40);
    EXPECT_EQ(grip.GripRect(), QRect(485, 25, 15, 15));
    EXPECT_NE(GripAt(490, 30), nullptr);
    EXPECT_EQ(GripAt(395, 30), nullptr);

    // Controls added to the target later stay below the grip.
    auto* late = new QWidget(panel);
    // Covers the whole panel, so the probed point lies in this widget as well and the stacking
    // order alone decides which one is hit.
    late->setGeometry(0, 0, 500, 40);
    late->show();
    EXPECT_NE(GripAt(490, 30), late);
}

TEST_F(GripFixture, DisabledOrTargetlessGripsLeaveTheTargetAlone) {
    TSizeGrip2 grip(nullptr);
    EXPECT_EQ(grip.TargetControl(), nullptr);
    EXPECT_TRUE(grip.GetGripRect().isEmpty());
    grip.SetEnabled(false);
    // The target is set while the grip is disabled: nothing is attached, yet the target is
    // remembered, as enabling the grip below attaches it without naming the panel again.
    grip.SetTargetControl(panel);
    EXPECT_FALSE(grip.Attached());
    EXPECT_TRUE(grip.GripRect().isEmpty());
    EXPECT_EQ(GripAt(399, 39), nullptr);

    grip.SetEnabled(true);
    EXPECT_TRUE(grip.Attached());
    EXPECT_NE(GripAt(399, 39), nullptr);

    grip.SetTargetControl(nullptr);
    EXPECT_FALSE(grip.Attached());
    EXPECT_EQ(GripAt(399, 39), nullptr);
}

TEST_F(GripFixture, EitherTheTargetOrTheGripMayGoFirst) {
    auto grip = std::make_unique<TSizeGrip2>(nullptr);
    grip->SetTargetControl(panel);
    delete panel;
    // Keeps the fixture from holding a pointer to the deleted panel.
    panel = nullptr;
    EXPECT_EQ(grip->TargetControl(), nullptr);
    EXPECT_FALSE(grip->Attached());
    grip.reset();

    auto* target = new QWidget(&window);
    target->setGeometry(0, 0, 100, 100);
    auto* second = new TSizeGrip2(target);
    // A QPointer turns null when its widget is destroyed, so it can still be asked after the grip
    // is gone.
    QPointer<QWidget> area = target->childAt(99, 99);
    ASSERT_TRUE(area);
    delete second;
    EXPECT_TRUE(area.isNull());
    target->resize(120, 120); // no grip left to hear of it
    EXPECT_EQ(target->childAt(119, 119), nullptr);
}

TEST_F(GripFixture, PaintsEachStyleInTheSquare) {
    TSizeGrip2 grip(panel);
    const QColor sh = ToQColor(clBtnShadow);
    const QColor hi = ToQColor(clBtnHighlight);
    const QColor mid = Mid(*panel);
    const QColor blank(Qt::magenta);
    // Magenta marks the pixels that the grip leaves unpainted, which lets the tables below check
    // for gaps as well as for colours.
    const auto paint = [&](TSizeGripStyle style) {
        grip.SetStyle(style);
        QImage image(15, 15, QImage::Format_RGB32);
        image.fill(blank);
        QPainter painter(&image);
        grip.PaintGrip(painter, image.rect());
        return image;
    };

    const QImage classic = paint(sgsClassic);
    // The points come in pairs mirrored across the diagonal. Along the bottom row the shadow
    // recurs every four pixels, at 13, 9 and 5, and the highlight fits the same step, at 11 and 3.
    const struct {
        int x, y;
        QColor color;
    } classicPixels[] = {
        {13, 14, sh}, {14, 13, sh}, {9, 14, sh}, {14, 9, sh}, {5, 14, sh}, {14, 5, sh},
        {12, 14, mid}, {14, 12, mid}, {11, 14, hi}, {14, 11, hi}, {3, 14, hi}, {14, 3, hi},
        {14, 14, blank}, {0, 0, blank}, {2, 14, blank},
    };
    for (const auto& p : classicPixels)
        EXPECT_EQ(classic.pixelColor(p.x, p.y), p.color) << "classic " << p.x << "," << p.y;

    const QImage dots = paint(sgsWinXP);
    // A dot is a 2 by 2 shadow square and a 2 by 2 highlight square one pixel further right and
    // down. They overlap in one pixel, (12, 4) for the top dot, which takes the blended colour.
    const struct {
        int x, y;
        QColor color;
    } dotPixels[] = {
        // The top dot at (11, 3), then the bottom-left one at (3, 11).
        {11, 3, sh}, {12, 3, sh}, {11, 4, sh}, {12, 4, mid}, {13, 4, hi}, {12, 5, hi}, {13, 5, hi},
        {3, 11, sh}, {4, 12, mid}, {5, 13, hi},
        {13, 3, blank}, {14, 14, blank}, {3, 3, blank}, {10, 10, blank},
    };
    for (const auto& p : dotPixels)
        EXPECT_EQ(dots.pixelColor(p.x, p.y), p.color) << "dots " << p.x << "," << p.y;
}
