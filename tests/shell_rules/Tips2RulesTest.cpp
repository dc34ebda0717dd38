#include "shell/rules/Tips2Rules.h"

#include "foundation/text/MarkupEscapes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Tips2Rules;
using GlobalUtils::ColorWithLuminance;
using GlobalUtils::IsDarkColor;

namespace {

// A 1920 x 1040 work area at the origin (a panel below it).
const TEdges Screen{0, 0, 1920, 1040};

TPlaceInput Input(QPoint cursor, int contentWidth, int documentHeight) {
    TPlaceInput in;
    in.Cursor = cursor;
    in.ContentWidth = contentWidth;
    in.DocumentHeight = documentHeight;
    in.LabelHeight = 20;
    in.WorkArea = Screen;
    return in;
}

} // namespace

TEST(Tips2Placement, WidthLimitAndItsFloor) {
    struct Case {
        int setting, content, width;
    } cases[] = {
        {450, 1000, 450}, // content wider than the limit
        {450, 300, 300},  // narrower content keeps its width
        {120, 1000, 200}, // below 150 counts as 200
        {150, 1000, 150}, // 150 itself stands
        {800, 1000, 800},
    };
    for (const Case& c : cases) {
        TPlaceInput in = Input({100, 100}, c.content, 100);
        in.WidthSetting = c.setting;
        EXPECT_EQ(Place(in).Bounds.Width(), c.width) << c.setting << " " << c.content;
    }
    EXPECT_EQ(ReaderWidth(450, Screen), 450);
    EXPECT_EQ(ReaderWidth(120, Screen), 200);
    EXPECT_EQ(ReaderWidth(4000, Screen), 1920);
}

TEST(Tips2Placement, BelowRightOfTheCursorAndFlippedAtTheEdges) {
    struct Case {
        const char* name;
        QPoint cursor;
        TEdges bounds;
    } cases[] = {
        // x 110 and y 210 snap to 115 and 215; the top moves up 15 and the
        // height (100 + 20 label) grows by 15.
        {"room below right", {100, 200}, {115, 200, 415, 335}},
        // 1800 + 10 + 300 passes 1920: 1810 - 300 - 40 = 1470 -> 1475.
        {"right edge", {1800, 200}, {1475, 200, 1775, 335}},
        // 1000 + 10 + 120 passes 1040: 1010 - 120 - 40 = 850 -> 855.
        {"bottom edge", {100, 1000}, {115, 840, 415, 975}},
    };
    for (const Case& c : cases) {
        const TPlacement p = Place(Input(c.cursor, 300, 100));
        EXPECT_EQ(p.Bounds, c.bounds) << c.name << ": " << p.Bounds.Left << "," << p.Bounds.Top << ","
                                      << p.Bounds.Right << "," << p.Bounds.Bottom;
        EXPECT_FALSE(p.ScrollBar) << c.name;
    }
}

TEST(Tips2Placement, FlipStopsAtZeroAndWideContentTakesTheNearerEdge) {
    // In a 400 wide area the flip from x 160 would pass 0: it stops there
    // (snapped to 5).
    TPlaceInput in = Input({150, 100}, 300, 100);
    in.WorkArea = {0, 0, 400, 1040};
    EXPECT_EQ(Place(in).Bounds.Left, 5);
    // 300 wide in a 250 wide area: the cursor (230) is nearer the left
    // edge (230) than the right one (230 + 300 - 250 = 280).
    in = Input({230, 100}, 300, 100);
    in.WorkArea = {0, 0, 250, 1040};
    EXPECT_EQ(Place(in).Bounds.Left, 5);
    // On a second monitor to the right the pop-up is brought into it.
    in = Input({1930, 100}, 300, 100);
    in.WorkArea = {1920, 0, 3840, 1040};
    const TPlacement p = Place(in);
    EXPECT_GE(p.Bounds.Left, 1920);
    EXPECT_LE(p.Bounds.Right, 3840 + 5);
}

TEST(Tips2Placement, ContentTallerThanTheWorkArea) {
    struct Case {
        int cursorY, height, top;
    } cases[] = {
        // Less room above (300) than below (740): 740 high, ending 5 above
        // the bottom: 1040 - 740 - 5 = 295, snapped 300, less 15.
        {300, 740, 285},
        // More room above (800): 800 high from 1040 - 805 = 235 -> 240.
        {800, 800, 225},
    };
    for (const Case& c : cases) {
        const TPlacement p = Place(Input({100, c.cursorY}, 300, 5000));
        EXPECT_TRUE(p.ScrollBar);
        EXPECT_EQ(p.Bounds.Height(), c.height + 15) << c.cursorY;
        EXPECT_EQ(p.Bounds.Top, c.top) << c.cursorY;
    }
}

TEST(Tips2Placement, NeverAboveTheTopOfTheWorkArea) {
    struct Case {
        const char* name;
        QPoint cursor;
        int documentHeight;
        TEdges area;
        TEdges bounds;
    } cases[] = {
        // Flipped above the cursor past the top: held at y 5, less 15 would
        // be -10; the pop-up keeps its height from the top.
        {"flipped past the top", {100, 1000}, 990, Screen, {115, 0, 415, 1025}},
        // The cursor at the very top of a work area below a panel.
        {"cursor at the top", {100, 30}, 100, {0, 30, 1920, 1040}, {115, 30, 415, 165}},
    };
    for (const Case& c : cases) {
        TPlaceInput in = Input(c.cursor, 300, c.documentHeight);
        in.WorkArea = c.area;
        const TPlacement p = Place(in);
        EXPECT_EQ(p.Bounds, c.bounds) << c.name << ": " << p.Bounds.Left << "," << p.Bounds.Top << ","
                                      << p.Bounds.Right << "," << p.Bounds.Bottom;
    }
}

TEST(Tips2Placement, PositionsSnapToMultiplesOfFive) {
    struct Case {
        int cursorX, left;
    } cases[] = {{2, 15}, {3, 20}, {5, 20}, {7, 20}, {8, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(Place(Input({c.cursorX, 100}, 200, 50)).Bounds.Left, c.left) << "x " << c.cursorX + 10;
}

TEST(Tips2Placement, MovesOutOfTheCursorsWay) {
    // The cursor at x 1600, y 600 with a popup taller than the room below
    // and above: it is placed over the cursor and then moved away.
    struct Case {
        const char* name;
        QPoint cursor;
        int contentWidth, documentHeight;
        TEdges area;
        TEdges bounds;
    } cases[] = {
        // Too tall for the 1000 high area: 500 high from y 495 -> 500, top
        // 485; in a 300 wide area the flip puts x at 0 -> 5, over the cursor,
        // which lies 15 below the top: the top moves 15 past it, the bottom
        // follows.
        {"top edge", {100, 500}, 250, 1000, {0, 0, 300, 1000}, {5, 515, 255, 1000}},
        // 310 wide in 300: left edge 5, right 315, 700 high from 285; the
        // cursor at x 290 is nearest the right edge, which moves to 275.
        {"right edge", {290, 700}, 310, 1000, {0, 0, 300, 1000}, {5, 285, 275, 985}},
    };
    for (const Case& c : cases) {
        TPlaceInput in = Input(c.cursor, c.contentWidth, c.documentHeight);
        in.WorkArea = c.area;
        const TPlacement p = Place(in);
        EXPECT_FALSE(p.Bounds.Contains(c.cursor)) << c.name;
        EXPECT_EQ(p.Bounds, c.bounds) << c.name << ": " << p.Bounds.Left << "," << p.Bounds.Top << ","
                                      << p.Bounds.Right << "," << p.Bounds.Bottom;
    }
}

TEST(Tips2Placement, RestrictedToTheMainWindow) {
    // The main window at (400, 300) 800 x 600; the cursor above its top.
    // The right-edge test compares x with the window's width (1160 + 300 >
    // 800), so the pop-up flips left of the cursor.
    TPlaceInput in = Input({1150, 250}, 300, 100);
    in.WorkArea = {400, 300, 1200, 900};
    in.RestrictToApp = true;
    const TPlacement p = Place(in);
    // y 260 is above the window's top: it becomes 300, snapped 305, less 15
    // would be 290, above the area: the pop-up starts at its top.
    EXPECT_EQ(p.Bounds.Top, 300);
    EXPECT_EQ(p.Bounds.Left, 825);
    // Unrestricted, the cursor's place above the area is not taken either.
    in.RestrictToApp = false;
    EXPECT_EQ(Place(in).Bounds.Top, 300);
}

// ---------------------------------------------------------------------------
// Timing on a fake clock

namespace {

class Tips2Timing : public ::testing::Test {
protected:
    std::uint32_t now = 100000;
    TTiming timing{[this] { return now; }};
    int controlA = 0, controlB = 0;
};

} // namespace

TEST_F(Tips2Timing, FirstAndFollowUpDelays) {
    EXPECT_EQ(timing.ShowDelay(false), FirstShowDelay);
    // A visible pop-up is hidden and followed quickly.
    EXPECT_EQ(timing.ShowDelay(true), NextShowDelay);
    ASSERT_TRUE(timing.Hiding(0, true, false));
    now += 499;
    EXPECT_EQ(timing.ShowDelay(false), NextShowDelay);
    now += 1;
    EXPECT_EQ(timing.ShowDelay(false), FirstShowDelay);
}

TEST_F(Tips2Timing, RepeatsNearTheSameSpotAreIgnored) {
    ASSERT_TRUE(timing.MaySchedule(&controlA, {100, 100}));
    timing.Scheduled(&controlA, {100, 100});
    EXPECT_FALSE(timing.MaySchedule(&controlA, {102, 98}));
    EXPECT_TRUE(timing.MaySchedule(&controlA, {103, 100}));
    EXPECT_TRUE(timing.MaySchedule(&controlA, {100, 97}));
    EXPECT_TRUE(timing.MaySchedule(&controlB, {100, 100}));
}

TEST_F(Tips2Timing, PauseAfterAPick) {
    ASSERT_TRUE(timing.Hiding(300, true, false));
    for (const std::uint32_t later : {0u, 150u, 299u}) {
        SCOPED_TRACE(later);
        now = 100000 + later;
        EXPECT_FALSE(timing.MaySchedule(&controlA, {10, 10}));
    }
    now = 100300;
    EXPECT_TRUE(timing.MaySchedule(&controlA, {10, 10}));
    // A hide that does not happen (nothing shown) sets no pause.
    EXPECT_FALSE(timing.Hiding(5000, false, false));
    EXPECT_TRUE(timing.MaySchedule(&controlA, {10, 10}));
}

TEST_F(Tips2Timing, FailedShowWaitsTheLongDelayNextTime) {
    struct Case {
        const char* name;
        std::uint32_t hiddenAgo; // 0: nothing hidden before
        int delay;
    } cases[] = {
        {"hidden 10 ms before the failure", 10, NextShowDelay},
        {"hidden 48 ms before", 48, NextShowDelay},
        {"hidden 49 ms before", 49, FirstShowDelay},
        {"hidden 300 ms before", 300, FirstShowDelay},
    };
    for (const Case& c : cases) {
        TTiming t([this] { return now; });
        now = 200000;
        ASSERT_TRUE(t.Hiding(0, true, false));
        now += c.hiddenAgo;
        t.ShowFailed();
        EXPECT_EQ(t.ShowDelay(false), c.delay) << c.name;
    }
    // Early in the tick count the hide time goes to 0.
    now = 300;
    TTiming early([this] { return now; });
    ASSERT_TRUE(early.Hiding(0, true, false));
    early.ShowFailed();
    EXPECT_EQ(early.HiddenAt(), 0u);
}

TEST_F(Tips2Timing, ShiftHeldKeepsTheWindow) {
    EXPECT_FALSE(timing.Hiding(0, true, true));
    EXPECT_FALSE(timing.Hiding(300, true, true));
    // No pause was set.
    EXPECT_TRUE(timing.MaySchedule(&controlA, {1, 1}));
    THideCheckInput in;
    in.Visible = true;
    in.Held = true;
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
}

TEST_F(Tips2Timing, HideCheckOfAShownPopup) {
    THideCheckInput in;
    in.Visible = true;
    in.Window = {100, 100, 400, 300};
    in.OnControl = true;
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    in.OnControl = false;
    EXPECT_EQ(timing.HideCheck(in), THideStep::Hide);
    in.LeftButtonDown = true;
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    in.LeftButtonDown = false;
    in.Visible = false;
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
}

TEST_F(Tips2Timing, ActivatedPopupStaysUntilLeftOnceEntered) {
    timing.Activate();
    THideCheckInput in;
    in.Visible = true;
    in.Window = {100, 100, 400, 300};
    // Far outside and never inside: it stays.
    in.Cursor = {900, 900};
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    in.Cursor = {200, 200};
    EXPECT_EQ(timing.HideCheck(in), THideStep::Entered);
    EXPECT_TRUE(timing.EnteredOnce());
    // Within 20 pixels of the window it stays; 21 away it goes.
    in.Cursor = {419, 200};
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    in.Cursor = {80, 80};
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    in.Cursor = {79, 200};
    EXPECT_EQ(timing.HideCheck(in), THideStep::Hide);
    // Not while the menu is open, a button is down or Shift is held.
    timing.SetMenuOpen(true);
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    timing.SetMenuOpen(false);
    in.LeftButtonDown = true;
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    in.LeftButtonDown = false;
    in.Held = true;
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    in.Held = false;
    // Closing the menu starts the rule anew: outside, it stays.
    timing.MenuClosed();
    EXPECT_EQ(timing.HideCheck(in), THideStep::Nothing);
    // A fresh activation forgets the entering too.
    in.Cursor = {200, 200};
    EXPECT_EQ(timing.HideCheck(in), THideStep::Entered);
    timing.Activate();
    EXPECT_FALSE(timing.EnteredOnce());
}

TEST(Tips2Cursor, StillOnTheControl) {
    const TEdges control{0, 0, 500, 500};
    const TEdges popup{300, 300, 450, 450};
    const QPoint shown(100, 100);
    struct Case {
        QPoint cursor;
        bool visible;
        bool on;
    } cases[] = {
        {{100, 100}, false, true},  {{124, 110}, false, true},  {{125, 100}, false, false},
        {{100, 111}, false, false}, {{76, 90}, false, true},    {{100, 100}, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorOnControl(c.cursor, shown, control, c.visible, popup), c.on)
            << c.cursor.x() << "," << c.cursor.y();
    // Over the visible pop-up, or off the control, it left.
    EXPECT_FALSE(CursorOnControl({310, 310}, {300, 310}, control, true, popup));
    EXPECT_TRUE(CursorOnControl({310, 310}, {300, 310}, control, false, popup));
    EXPECT_FALSE(CursorOnControl({510, 100}, {500, 100}, control, false, popup));
}

// ---------------------------------------------------------------------------

TEST(Tips2Zoom, StepsStopAtTheLimits) {
    struct Case {
        int ppi;
        bool up;
        int next;
    } cases[] = {
        {96, true, 102},  {96, false, 90},  {0, true, 102},   {16, false, 10}, {10, false, 10},
        {11, false, 5},   {996, true, 1002}, {1000, true, 1000}, {999, true, 1005},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoomStep(c.ppi, c.up), c.next) << c.ppi << (c.up ? " up" : " down");
}

TEST(Tips2Zoom, AStoredSizeNoStepReachesCountsAsTheDefault) {
    for (const auto& [stored, taken] : std::vector<std::pair<int, int>>{
             {96, 96}, {5, 5}, {1005, 1005}, {0, 96}, {-40, 96}, {1006, 96}, {100000, 96}})
        EXPECT_EQ(StoredPpi(stored), taken) << stored;
}

TEST(Tips2Zoom, WheelStepRoundsHalvesToEven) {
    EXPECT_EQ(WheelFontSize(96), 3);   // 3.33
    EXPECT_EQ(WheelFontSize(144), 5);  // 5.0
    EXPECT_EQ(WheelFontSize(432), 15); // 15.0
    EXPECT_EQ(WheelFontSize(72), 2);   // 2.5 -> 2
    EXPECT_EQ(WheelStep(13), 20);      // 19.5 -> 20
    EXPECT_EQ(WheelStep(15), 22);      // 22.5 -> 22
    EXPECT_EQ(WheelStep(10), 15);
}

TEST(Tips2Window, ResizeZonesAndTrackingSizes) {
    struct Case {
        QPoint at;
        unsigned zone;
    } cases[] = {
        {{0, 0}, EdgeLeft | EdgeTop},     {{8, 8}, EdgeLeft | EdgeTop},     {{299, 0}, EdgeRight | EdgeTop},  {{0, 199}, EdgeLeft | EdgeBottom},
        {{299, 199}, EdgeRight | EdgeBottom}, {{150, 0}, EdgeTop},      {{150, 190}, EdgeBottom},
        {{150, 189}, 0u},                 {{290, 100}, EdgeRight},          {{289, 100}, 0u},
        {{150, 100}, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizeZone(300, 200, c.at), c.zone) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(MaxTrackSize({0, 0, 1000, 700}), QPoint(666, 700));
}

TEST(Tips2Colours, BackgroundsAndLabels) {
    const TColor caption = RGB(0, 120, 215);
    const TColor toolbar = RGB(240, 240, 240);
    // White or none: from the caption (active) or toolbar colour.
    for (const TColor c : {clNone, RGB(255, 255, 255)}) {
        const TGradient active = BackgroundGradient(c, true, caption, toolbar);
        EXPECT_EQ(active.Top, ColorWithLuminance(caption, 245));
        EXPECT_EQ(active.Bottom, ColorWithLuminance(caption, 215));
        EXPECT_EQ(BackgroundGradient(c, false, caption, toolbar).Top, ColorWithLuminance(toolbar, 245));
    }
    // A light colour darkens by 30 per channel, clamped; a dark one lightens.
    const TGradient light = BackgroundGradient(RGB(250, 240, 20), false, caption, toolbar);
    EXPECT_EQ(light.Top, RGB(250, 240, 20));
    EXPECT_EQ(light.Bottom, RGB(220, 210, 0));
    const TGradient lightActive = BackgroundGradient(RGB(250, 240, 20), true, caption, toolbar);
    EXPECT_EQ(lightActive.Top, RGB(220, 210, 0));
    EXPECT_EQ(lightActive.Bottom, RGB(190, 180, 0));
    EXPECT_EQ(BackgroundGradient(RGB(10, 20, 240), false, caption, toolbar).Bottom, RGB(40, 50, 255));
    EXPECT_EQ(BackgroundKey(300, 200, true, 0xFFFFFF), QStringLiteral("300X200X1X16777215"));

    const TLabelColors drag = DragLabelColors(caption);
    EXPECT_EQ(drag.Back, ColorWithLuminance(caption, 215));
    EXPECT_EQ(drag.Text, ColorWithLuminance(caption, 90));
    const TLabelColors onWhite = HintLabelColors(RGB(255, 255, 255), toolbar);
    EXPECT_EQ(onWhite.Back, ColorWithLuminance(toolbar, 215));
    EXPECT_EQ(onWhite.Text, ColorWithLuminance(onWhite.Back, 30));
    const TLabelColors onDark = HintLabelColors(RGB(20, 20, 40), toolbar);
    EXPECT_EQ(onDark.Back, RGB(20, 20, 40));
    EXPECT_EQ(onDark.Text, ColorWithLuminance(RGB(20, 20, 40), 150));
}
