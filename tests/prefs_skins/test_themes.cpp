// The toolbar-theme core (colour operations, canvas rules, registry) and the
// theme "MirandaOV", with the system colours pinned.

#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/ThemeColors.h"

#include <QApplication>
#include <QPalette>
#include <QSet>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace ThemeColors;

namespace {

// Pinned system colours: the classic desktop scheme.
class PinnedColors : public ::testing::Test {
protected:
    // Swaps the process-wide colour lookup for the fixed table and keeps the old resolver for
    // TearDown. Classes that override this must call it first, before they build anything that
    // reads system colours.
    void SetUp() override {
        FPrevious = SetSystemColorResolver([](int index) {
            // The table is built once, on the first lookup, and shared by every later test.
            // Indexes 9 and 19 differ from their look-alikes 14 and 15 by one in blue (254 against
            // 255, 201 against 200), so a lookup under the wrong index gives a different colour.
            static const std::map<int, TColor> colors = {
                {5, RGB(255, 255, 255)},  {6, RGB(0, 0, 0)},        {7, RGB(0, 0, 0)},
                {8, RGB(0, 0, 0)},        {13, RGB(10, 36, 106)},   {14, RGB(255, 255, 255)},
                {15, RGB(212, 208, 200)}, {16, RGB(128, 128, 128)}, {17, RGB(128, 128, 128)},
                {18, RGB(0, 0, 0)},       {20, RGB(255, 255, 255)}, {21, RGB(64, 64, 64)},
                {2, RGB(10, 36, 106)},    {3, RGB(128, 128, 128)},  {9, RGB(255, 255, 254)},
                {19, RGB(212, 208, 201)}, {22, RGB(223, 223, 223)}, {27, RGB(166, 202, 240)},
                {28, RGB(192, 192, 192)}};
            const auto it = colors.find(index);
            // An index outside the table gives a colour no expectation uses, so a lookup that was
            // not planned for shows up as a mismatch.
            return it == colors.end() ? RGB(1, 2, 3) : it->second;
        });
    }
    // The resolver outlives the test, so it has to be put back here or the pinned colours would
    // carry over into tests outside this fixture.
    void TearDown() override { SetSystemColorResolver(FPrevious); }

    // Makes the bitmap a canvas paints on. The fill defaults to black; tests that check for
    // untouched pixels pass an unusual grey instead, so that "not painted" can be told from
    // "painted black".
    QImage Image(int w, int h, TColor fill = RGB(0, 0, 0)) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
        return image;
    }

private:
    // Holds a value only after SetUp has run; TearDown installs it again as it stands.
    TSystemColorResolver FPrevious;
};

using ColourOperations = PinnedColors;

// Each row computes its result while the array is built, with the pinned resolver already in
// force, and the loop then compares it and reports the row by its name.
TEST_F(ColourOperations, Table) {
    struct Case {
        const char* Name;
        TColor Got, Want;
    };
    // Blend weighs the first colour: 100 * 60% = 60 and 100 * 40% = 40. A half rounds up, so 1 at
    // 50 stays 1, and a weight of 500 counts out of 1000, so 200 becomes 100. Shadow over window
    // at 90 is 128 * 0.9 + 255 * 0.1 = 140.7, hence 141. Mix drops fractions, so 128 mixed with
    // 128 gives 127. Lighten clamps each channel by itself: 250 + 12 stops at 255 and 5 - 12 at 0.
    const Case cases[] = {
        {"blend 60", Blend(RGB(100, 0, 200), RGB(0, 100, 0), 60), RGB(60, 40, 120)},
        {"blend rounds", Blend(RGB(1, 1, 1), RGB(0, 0, 0), 50), RGB(1, 1, 1)},
        {"blend per mille", Blend(RGB(200, 0, 0), RGB(0, 0, 0), 500), RGB(100, 0, 0)},
        {"blend of system colours", Blend(clBtnShadow, clWindow, 90), RGB(141, 141, 141)},
        {"mix", Mix(RGB(255, 0, 128), RGB(0, 255, 128), 128), RGB(127, 126, 127)},
        {"lighten clamps", Lighten(RGB(250, 5, 100), 12), RGB(255, 17, 112)},
        {"darken clamps", Lighten(RGB(250, 5, 100), -12), RGB(238, 0, 88)},
        {"nearest resolves", Nearest(clBtnFace), RGB(212, 208, 200)},
        {"nearest keeps none", Nearest(clNone), clNone},
        {"far colours keep", Contrast(RGB(0, 0, 0), RGB(255, 255, 255), 180), RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Got, c.Want) << c.Name;
    EXPECT_EQ(Intensity(RGB(255, 255, 255)), 255);
    // The channels do not weigh the same: an equal share of a red of 100 would be 33, not 29.
    EXPECT_EQ(Intensity(RGB(100, 0, 0)), 29);
}

TEST_F(ColourOperations, ContrastMovesCloseColoursAway) {
    // Grey text on a button face: moved towards black until 180 away.
    const TColor moved = Contrast(RGB(200, 200, 200), RGB(212, 208, 200), 180);
    EXPECT_LT(GetRValue(moved), 200);
    // The weighted distance the threshold is measured in, green counting most. The starting grey
    // is (12, 8, 0) from the face, which gives about 15, far below 180. Black against white gives
    // about 441, which is why the table's last row comes back unchanged.
    const auto d = [](TColor a, TColor b) {
        const double r = (GetRValue(a) - GetRValue(b)) * 0.764706,
                     g = (GetGValue(a) - GetGValue(b)) * 1.52941,
                     bl = (GetBValue(a) - GetBValue(b)) * 0.254902;
        return std::sqrt(r * r + g * g + bl * bl);
    };
    // Channels are whole numbers, so 180 cannot be met exactly: one level in all three channels
    // moves the distance by about 1.73, and the tolerance leaves room for such a step.
    EXPECT_NEAR(d(moved, RGB(212, 208, 200)), 180, 2.5);
    // On a dark background the text moves towards white.
    const TColor light = Contrast(RGB(20, 20, 20), RGB(0, 0, 0), 100);
    // 20 against black is a distance of about 35, below the 100 asked for. Going darker could not
    // gain enough, so the channel has to rise.
    EXPECT_GT(GetRValue(light), 20);
}

using ThemeCanvasRules = PinnedColors;

TEST_F(ThemeCanvasRules, WindowsPixelRules) {
    QImage image = Image(10, 10);
    TThemeCanvas canvas(image);
    // The rectangle is left, top, right, bottom, with right and bottom exclusive: {1, 1, 4, 3}
    // covers x 1 to 3 and y 1 to 2, so (3, 2) is its last painted pixel.
    canvas.Fill({1, 1, 4, 3}, RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(4, 2), RGB(0, 0, 0)) << "right edge excluded";
    EXPECT_EQ(canvas.Pixel(3, 3), RGB(0, 0, 0)) << "bottom edge excluded";
    canvas.Fill({0, 0, 10, 10}, clNone);
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 0, 0)) << "none paints nothing";

    // From (0, 5) to (5, 5) sets x 0 to 4. Lines that are to meet at a corner must therefore allow
    // for the open end of the first one.
    canvas.Line({0, 5}, {5, 5}, RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(4, 5), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(5, 5), RGB(0, 0, 0)) << "last point left out";

    // 0xA0 is 10100000 in binary, so the pixels at x = 0 and x = 2 are set and the one between
    // them keeps its colour.
    canvas.Pattern(0, 7, 8, {0xA0}, RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(0, 7), RGB(0, 0, 255)) << "most significant bit leftmost";
    EXPECT_EQ(canvas.Pixel(1, 7), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(2, 7), RGB(0, 0, 255));
    // Reading outside the image is allowed and gives black.
    EXPECT_EQ(canvas.Pixel(-1, 0), RGB(0, 0, 0));
}

using Helpers = PinnedColors;

TEST_F(Helpers, GradientBandsKeepTheirEndColours) {
    QImage image = Image(4, 4);
    TThemeCanvas canvas(image);
    // Four rows make four bands, and band i, counted from 1, is from + (to - from) * i / 4. The
    // first is 100 / 4, 200 / 4, 40 / 4 = (25, 50, 10) and the last is exactly the end colour; the
    // start colour itself is not painted.
    MirandaDraw::GradientFill(canvas, {0, 0, 4, 4}, RGB(0, 0, 0), RGB(100, 200, 40), true);
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(25, 50, 10));
    EXPECT_EQ(canvas.Pixel(3, 3), RGB(100, 200, 40));
    QImage empty = Image(4, 4, RGB(9, 9, 9));
    TThemeCanvas other(empty);
    // Top equals bottom here, so there are no rows to grade: the call must return with the image
    // untouched.
    MirandaDraw::GradientFill(other, {0, 0, 4, 0}, RGB(0, 0, 0), RGB(100, 200, 40), true);
    EXPECT_EQ(other.Pixel(0, 0), RGB(9, 9, 9));
}

TEST_F(Helpers, RoundFrameSmoothsItsCorners) {
    QImage image = Image(10, 10, RGB(200, 200, 200));
    TThemeCanvas canvas(image);
    // With clNone as the fill only the outline is drawn. The corner pixel is mixed with what is
    // already on the canvas, 200 * 60% + 0 * 40% = 120, so the background has to be painted before
    // the frame.
    MirandaDraw::RoundFrame(canvas, {0, 0, 10, 10}, 2, 2, RGB(0, 0, 0), clNone);
    EXPECT_EQ(canvas.Pixel(2, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(0, 2), RGB(0, 0, 0));
    // The corner between them: Blend(background, frame, 60).
    EXPECT_EQ(canvas.Pixel(1, 0), RGB(120, 120, 120));
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(200, 200, 200));
}

TEST_F(Helpers, RoundGradientBoxRows) {
    QImage image = Image(13, 11);
    TThemeCanvas canvas(image);
    MirandaDraw::RoundGradientBox(canvas, {0, 0, 13, 11}, RGB(0, 0, 0), RGB(100, 100, 100), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 10), RGB(0, 0, 0)) << "bottom row from its inset 3";
    EXPECT_EQ(canvas.Pixel(2, 10), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 0), RGB(255, 0, 0)) << "top row in its own colour";
    // The middle rows reach the left edge, unlike the inset top and bottom rows. The integer
    // arithmetic runs from left to right: 100 * 5 / 9 is 500 / 9 = 55.
    EXPECT_EQ(canvas.Pixel(0, 5), RGB(100 * 5 / 9, 100 * 5 / 9, 100 * 5 / 9));
}

TEST(ThemeRegistry, RefusalsAndCountedInstances) {
    TThemeRegistry registry;
    const auto factory = [](const QString& name) { return std::make_unique<TTBXMirandaOVTheme>(name); };
    // Three registrations must be refused by exception: an empty name, a null factory, and the
    // name "Default", which the registry uses for its own theme.
    EXPECT_THROW(registry.RegisterTheme(QString(), factory), std::invalid_argument);
    EXPECT_THROW(registry.RegisterTheme(u"X"_s, nullptr), std::invalid_argument);
    EXPECT_THROW(registry.RegisterTheme(u"Default"_s, factory), std::invalid_argument);
    registry.RegisterTheme(u"MirandaOV"_s, factory);
    // Registering a theme does not select it; the current theme stays "Default".
    EXPECT_EQ(registry.CurrentTheme().Name(), u"Default"_s);
    // The instance count covers the whole class, not this registry, so the checks compare with the
    // value found here instead of with zero.
    const int before = TTBXMirandaOVTheme::InstanceCount();
    // The first request builds the theme through the factory and the second hands out the same
    // object with a use count of 2. Every GetTheme needs its own ReleaseTheme: the object survives
    // the first release and is destroyed by the second, after which both pointers dangle.
    TTBXTheme* a = registry.GetTheme(u"MirandaOV"_s);
    TTBXTheme* b = registry.GetTheme(u"MirandaOV"_s);
    EXPECT_EQ(a, b);
    EXPECT_EQ(registry.UseCount(u"MirandaOV"_s), 2);
    EXPECT_EQ(TTBXMirandaOVTheme::InstanceCount(), before + 1);
    registry.ReleaseTheme(a);
    EXPECT_EQ(TTBXMirandaOVTheme::InstanceCount(), before + 1);
    registry.ReleaseTheme(b);
    EXPECT_EQ(TTBXMirandaOVTheme::InstanceCount(), before);
    // An unknown name gives a null pointer and no exception, so callers have to check the result.
    EXPECT_EQ(registry.GetTheme(u"Nothing"_s), nullptr);
    // The test registers only into its local registry, so here the name must already be known to
    // the registry that ThemeRegistry() returns.
    EXPECT_TRUE(ThemeRegistry().IsRegistered(u"MirandaOV"_s));
}

class MirandaOV : public PinnedColors {
protected:
    // The last band of a 7-wide shadow-to-face grip bar (x = 8 of 2..9).
    static TColor Step7() {
        // At step 7 of 7 the whole difference is added: 128 + 84 * 7 / 7 = 212. The last band
        // therefore equals the face colour (212, 208, 200).
        const auto ch = [](int p, int k) { return p + (k - p) * 7 / 7; };
        return RGB(ch(128, 212), ch(128, 208), ch(128, 200));
    }
    void SetUp() override {
        // The colours have to be pinned before the theme is built, because the theme works out its
        // colour set then and keeps it until SystemChanged is called.
        PinnedColors::SetUp();
        Theme = std::make_unique<TTBXMirandaOVTheme>(u"MirandaOV"_s);
    }
    // Rebuilt for each test and destroyed with the fixture object, which happens after TearDown
    // has put the previous resolver back.
    std::unique_ptr<TTBXMirandaOVTheme> Theme;
};

TEST_F(MirandaOV, ColourSet) {
    EXPECT_EQ(Theme->ToolbarColor, RGB(212, 208, 200));
    EXPECT_EQ(Theme->PopupColor, RGB(255, 255, 255));
    EXPECT_EQ(Theme->DockPanelColor, RGB(255, 255, 255));
    // Not snapped: kept as computed.
    EXPECT_EQ(Theme->EditFrameColor, clBtnShadow);
    // This is the shadow blended with the window colour at 90, 140.7 rounded to 141, the same case
    // as in the Blend table.
    EXPECT_EQ(Theme->DisabledColor, RGB(141, 141, 141));
    EXPECT_EQ(Theme->ButtonColors[TTBXMirandaOVTheme::bPushed].Body,
              Blend(RGB(10, 36, 106), RGB(255, 255, 255), 50));
    EXPECT_EQ(Theme->MenuItemColors[TTBXMirandaOVTheme::mHot].Body, RGB(10, 36, 106));
}

TEST_F(MirandaOV, RowsAndTextColours) {
    using T = TTBXMirandaOVTheme;
    struct Case {
        bool Enabled, Pushed, Selected, PopupParent;
        THoverKind Hover;
        T::TButtonRow Row;
    };
    // The rows show which state wins. Disabled comes first and becomes the hot variant only under
    // keyboard hover, not under the mouse. An open popup parent beats pushed, pushed beats
    // selected, and only then does hover decide between the plain and hot rows, where either kind
    // of hover counts.
    for (const Case c : {Case{false, false, false, false, hkKeyboard, T::bDisabledHot},
                         Case{false, false, false, false, hkMouse, T::bDisabled},
                         Case{true, true, false, true, hkNone, T::bPopupParent},
                         Case{true, true, true, false, hkNone, T::bPushed},
                         Case{true, false, true, false, hkMouse, T::bSelectedHot},
                         Case{true, false, true, false, hkNone, T::bSelected},
                         Case{true, false, false, false, hkKeyboard, T::bHot},
                         Case{true, false, false, false, hkNone, T::bNormal}}) {
        TThemeItemInfo item;
        item.Enabled = c.Enabled;
        item.Pushed = c.Pushed;
        item.Selected = c.Selected;
        item.IsPopupParent = c.PopupParent;
        item.HoverKind = c.Hover;
        EXPECT_EQ(T::ButtonRow(item), c.Row);
    }

    // The same item is changed step by step, so each check builds on the one before. Toolbar style
    // alone gives grey text on a menu bar, the MenuBarText flag turns it into the menu colour, and
    // hover overrides both with the highlight text colour.
    TThemeItemInfo bar;
    bar.ViewType = ViewKind::MenuBar;
    bar.ItemOptions = ItemOptions::ToolbarStyle;
    EXPECT_EQ(Theme->GetItemTextColor(bar), clGrayText);
    bar.ItemOptions |= ItemOptions::MenuBarText;
    EXPECT_EQ(Theme->GetItemTextColor(bar), clMenuText);
    bar.HoverKind = hkMouse;
    EXPECT_EQ(Theme->GetItemTextColor(bar), clHighlightText);

    TThemeItemInfo menu;
    menu.ViewType = ViewKind::PopupMenu;
    menu.Enabled = false;
    menu.HoverKind = hkKeyboard;
    // A disabled entry reached by keyboard sits on the highlight, so it takes the plain shadow
    // colour; without hover it uses the paler computed DisabledColor.
    EXPECT_EQ(Theme->GetItemTextColor(menu), clBtnShadow);
    menu.HoverKind = hkNone;
    EXPECT_EQ(Theme->GetItemTextColor(menu), Theme->DisabledColor);
}

TEST_F(MirandaOV, MetricsAndViews) {
    // Indexes the theme does not know, here 0 and 99, give -1, so callers must not use the result
    // as a size without checking it.
    const std::pair<int, int> metrics[] = {{10, 12}, {20, 8},  {21, 3}, {35, 5}, {50, 5}, {36, 2},
                                           {60, 1},  {65, 14}, {66, 1}, {0, -1}, {99, -1}};
    for (const auto& [index, value] : metrics)
        EXPECT_EQ(Theme->GetIntegerMetric(index), value) << index;
    EXPECT_TRUE(Theme->GetBooleanMetric(6));
    EXPECT_FALSE(Theme->GetBooleanMetric(8));
    // The view type is a set of bits, and the border depends on the combination: a floating
    // toolbar gets 2, a floating, resizable dock panel 3. A kind the theme does not know, such as
    // 0x10000, gets no border and the face colour.
    EXPECT_EQ(Theme->GetViewBorder(ViewKind::Toolbar | ViewKind::Floating), QPoint(2, 2));
    EXPECT_EQ(Theme->GetViewBorder(ViewKind::DockPanel | ViewKind::Floating | ViewKind::Resizable),
              QPoint(3, 3));
    EXPECT_EQ(Theme->GetViewBorder(ViewKind::PopupMenu), QPoint(2, 2));
    EXPECT_EQ(Theme->GetViewBorder(0x10000), QPoint(0, 0));
    EXPECT_EQ(Theme->GetViewColor(ViewKind::List), clWindow);
    EXPECT_EQ(Theme->GetViewColor(0x10000), clBtnFace);
    EXPECT_EQ(Theme->GetMargins(3).Left, 3);
    EXPECT_EQ(Theme->GetPopupShadowType(), 3);
}

TEST_F(MirandaOV, EmbeddedButtonsThatAreNotHot) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::Toolbar | ViewKind::Embedded;
    item.ItemOptions = ItemOptions::ToolbarStyle;
    QImage image = Image(20, 20, RGB(9, 9, 9));
    TThemeCanvas canvas(image);
    // An idle embedded button is still drawn, with a face-coloured body inside a shadow frame,
    // although nothing hovers over it.
    Theme->PaintButton(canvas, {0, 0, 20, 20}, item);
    EXPECT_EQ(canvas.Pixel(10, 10), RGB(212, 208, 200));
    EXPECT_EQ(canvas.Pixel(10, 0), RGB(128, 128, 128));

    item.Enabled = false;
    image = Image(20, 20, RGB(9, 9, 9));
    TThemeCanvas other(image);
    Theme->PaintButton(other, {0, 0, 20, 20}, item);
    // Disabled, the body is left out and the background shows through; only a frame in the face
    // colour is drawn.
    EXPECT_EQ(other.Pixel(10, 10), RGB(9, 9, 9));
    EXPECT_EQ(other.Pixel(10, 0), RGB(212, 208, 200));
}

TEST_F(MirandaOV, HotMenuBarItemIsAPlainHighlight) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::MenuBar;
    item.ItemOptions = ItemOptions::ToolbarStyle;
    item.HoverKind = hkMouse;
    // The split part is set on purpose: a hot menu bar item must ignore it and draw no dividing
    // line.
    item.ComboPart = cpSplitRight;
    QImage image = Image(20, 20, RGB(9, 9, 9));
    TThemeCanvas canvas(image);
    Theme->PaintButton(canvas, {0, 0, 20, 20}, item);
    // Two opposite corners, the middle and the pixel above it all have the highlight colour, which
    // rules out a frame, rounded corners and a gradient at these points.
    for (const QPoint p : {QPoint(0, 0), QPoint(10, 10), QPoint(19, 19), QPoint(10, 9)})
        EXPECT_EQ(canvas.Pixel(p.x(), p.y()), RGB(10, 36, 106));
}

TEST_F(MirandaOV, DisabledMenuItemUnderKeyboardHover) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::PopupMenu;
    item.Enabled = false;
    item.HoverKind = hkKeyboard;
    QImage image = Image(20, 10);
    TThemeCanvas canvas(image);
    Theme->PaintMenuItemFrame(canvas, {0, 0, 20, 10}, item);
    // Keyboard selection has to stay visible on entries that cannot be chosen, so the highlight is
    // painted even though the item is disabled.
    EXPECT_EQ(canvas.Pixel(5, 5), RGB(10, 36, 106));
}

TEST_F(MirandaOV, MarksSeparatorsAndChevrons) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::PopupMenu;
    QImage image = Image(40, 40, RGB(255, 255, 255));
    TThemeCanvas canvas(image);
    Theme->PaintCheckMark(canvas, {0, 0, 16, 16}, item);
    // X = 6, Y = 9: the polyline starts at (4, 7).
    EXPECT_EQ(canvas.Pixel(4, 7), RGB(0, 0, 0));

    Theme->PaintSeparator(canvas, {0, 20, 40, 30}, item, true);
    // The dots start at x = 14 and come every third pixel: 14 and 17 are set, 15 is not. The next
    // multiple after 23 is 26, which equals 40 - 14 and is excluded, so that is the pixel checked
    // for the end.
    EXPECT_EQ(canvas.Pixel(14, 15), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(15, 15), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(17, 15), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(26, 15), RGB(255, 255, 255)) << "stops 14 before the right edge";
    item.Enabled = false;
    QImage blank = Image(40, 40, RGB(255, 255, 255));
    TThemeCanvas other(blank);
    Theme->PaintSeparator(other, {0, 20, 40, 30}, item, true);
    EXPECT_EQ(other.Pixel(14, 15), RGB(255, 255, 255));

    // Starts again from the defaults; otherwise the disabled flag set for the separator would
    // carry over to the chevron.
    item = TThemeItemInfo{};
    item.ViewType = ViewKind::Toolbar;
    item.ItemOptions = ItemOptions::ToolbarStyle;
    QImage chevron = Image(40, 40, RGB(255, 255, 255));
    TThemeCanvas third(chevron);
    Theme->PaintChevron(third, {10, 20, 30, 40}, item);
    EXPECT_EQ(third.Pixel(12, 4), RGB(0, 0, 0)) << "y = 4 whatever the top";
    EXPECT_EQ(third.Pixel(14, 4), RGB(255, 255, 255));
}

TEST_F(MirandaOV, ToolbarBorderAndGrip) {
    TTBXMirandaOVTheme::TToolbarInfo info;
    info.ViewType = ViewKind::Toolbar | 0x0001;
    info.GripSize = 8;
    QImage image = Image(60, 24, RGB(9, 9, 9));
    TThemeCanvas canvas(image);
    Theme->PaintToolbarNCArea(canvas, {0, 0, 60, 24}, info);
    EXPECT_EQ(canvas.Pixel(10, 0), RGB(255, 255, 255)) << "highlight along the top";
    EXPECT_EQ(canvas.Pixel(10, 23), RGB(128, 128, 128)) << "shadow along the bottom";
    // Grip bar from (2, 4): a highlight-blend line, then shadow-to-face bands.
    EXPECT_EQ(canvas.Pixel(2, 5), Blend(clBtnFace, clBtnHighlight, 50));
    EXPECT_EQ(canvas.Pixel(8, 10), Step7());

    // Another border style: filled, no border lines, the grip still drawn.
    info.BorderStyle = 0;
    QImage plain = Image(60, 24, RGB(9, 9, 9));
    TThemeCanvas other(plain);
    Theme->PaintToolbarNCArea(other, {0, 0, 60, 24}, info);
    EXPECT_EQ(other.Pixel(10, 0), RGB(212, 208, 200));
    // Without the border the grip moves to the edge: its light line is at x = 0 here instead of x
    // = 2.
    EXPECT_EQ(other.Pixel(0, 3), Blend(clBtnFace, clBtnHighlight, 50));
}

TEST_F(MirandaOV, EditFrameWithItsDropDownButton) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::Toolbar;
    item.ItemOptions = ItemOptions::ToolbarStyle;
    TTBXMirandaOVTheme::TEditInfo edit;
    // The button's width comes off the right end of the frame: 60 - 12 = 48, so it covers x 48 to
    // 59 and the window fill ends before it.
    edit.RightBtnWidth = 12;
    QImage image = Image(60, 20, RGB(9, 9, 9));
    TThemeCanvas canvas(image);
    Theme->PaintEditFrame(canvas, {0, 0, 60, 20}, item, edit);
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(9, 9, 9)) << "an idle item has no outer frame";
    EXPECT_EQ(canvas.Pixel(10, 1), RGB(128, 128, 128)) << "edit frame";
    EXPECT_EQ(canvas.Pixel(10, 10), RGB(255, 255, 255)) << "window fill";
    // The button: Rb from x = 48; its separator at x = 48; a pair of arrows.
    EXPECT_EQ(canvas.Pixel(48, 10), RGB(128, 128, 128));
    EXPECT_EQ(canvas.Pixel(53, 11), RGB(0, 0, 0));
}

TEST_F(MirandaOV, MDIButtonsAndDockPanelCaption) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::MenuBar;
    item.ItemOptions = ItemOptions::ToolbarStyle;
    QImage image = Image(16, 16, RGB(9, 9, 9));
    TThemeCanvas canvas(image);
    Theme->PaintMDIButton(canvas, {0, 0, 16, 16}, item, 0);
    // The expected colour is read from the theme, so this checks where the cross is, not which
    // colour it has. The corner below stays untouched because an idle button has no body.
    EXPECT_EQ(canvas.Pixel(4, 4), Theme->PartColors(item).Text) << "close cross";
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(9, 9, 9));
    QImage none = Image(16, 16, RGB(9, 9, 9));
    TThemeCanvas other(none);
    Theme->PaintMDIButton(other, {0, 0, 16, 16}, item, 2);
    EXPECT_EQ(other.Pixel(4, 4), RGB(9, 9, 9)) << "maximise has no glyph";

    TTBXMirandaOVTheme::TDockPanelInfo panel;
    panel.CloseButtonState = 1;
    QImage dock = Image(100, 60, RGB(9, 9, 9));
    TThemeCanvas third(dock);
    Theme->PaintDockPanelNCArea(third, {0, 0, 100, 60}, panel);
    // The four checks walk down the column x = 50, from the outer frame through the raised edge
    // and the caption to the client frame.
    EXPECT_EQ(third.Pixel(50, 0), RGB(212, 208, 200)) << "frame in the toolbar colour";
    EXPECT_EQ(third.Pixel(50, 1), RGB(255, 255, 255)) << "raised inner edge";
    EXPECT_EQ(third.Pixel(50, 8), RGB(212, 208, 200)) << "caption background";
    EXPECT_EQ(third.Pixel(50, 18), RGB(255, 255, 255)) << "client frame in the window colour";
}

TEST_F(MirandaOV, ImageOffset) {
    TThemeItemInfo item;
    item.HoverKind = hkMouse;
    // A hot image is lifted one pixel up and to the left. The second argument, when true, cancels
    // the lift, and so does pressing the item.
    EXPECT_EQ(Theme->GetImageOffset(item, false), QPoint(-1, -1));
    EXPECT_EQ(Theme->GetImageOffset(item, true), QPoint(0, 0));
    item.Pushed = true;
    EXPECT_EQ(Theme->GetImageOffset(item, false), QPoint(0, 0));
    item.IsPopupParent = true;
    // Still pushed, but now the parent of an open popup, and the lift returns. This matches
    // ButtonRow, where popup parent also wins over pushed.
    EXPECT_EQ(Theme->GetImageOffset(item, false), QPoint(-1, -1));
}

TEST_F(MirandaOV, StatusBarGripSpacing) {
    struct Case {
        int Size, SecondHighlightAt;
    };
    // The second highlight line starts k to the left: k = 4, 5 and 6.
    for (const Case c : {Case{8, 4}, Case{10, 5}, Case{14, 6}}) {
        QImage image = Image(c.Size, c.Size, RGB(9, 9, 9));
        TThemeCanvas canvas(image);
        Theme->PaintStatusBar(canvas, {0, 0, c.Size, c.Size}, 3);
        const TColor hl = Mix(clBtnFace, clBtnHighlight, 64);
        // Both highlight lines are looked for in the bottom row. At size 8 they are at x = 8 - 1 -
        // 2 = 5 and x = 8 - 1 - 4 = 3. The spacing grows with the size, but not in proportion. The
        // colour comes from Mix itself, so only the positions are pinned.
        EXPECT_EQ(canvas.Pixel(c.Size - 1 - 2, c.Size - 1), hl) << c.Size;
        EXPECT_EQ(canvas.Pixel(c.Size - 1 - c.SecondHighlightAt, c.Size - 1), hl) << c.Size;
    }
}

// The box around the pixels that differ from the background.
QRect Painted(const QImage& image, QRgb background) {
    // Starts as a null rectangle, and uniting with a null rectangle gives the other operand, so
    // the first differing pixel needs no special case. If nothing was painted the result stays
    // null, which callers can test with isEmpty().
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The colours painted over the background.
QSet<QRgb> Colours(const QImage& image, QRgb background) {
    // Pixels of an RGB32 image read back with full alpha, as qRgb makes them, so both the
    // background test and comparisons with qRgb values work directly.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                colours.insert(image.pixel(x, y));
    return colours;
}

TEST_F(MirandaOV, CaptionShiftsWhenPressedOrChecked) {
    struct Case {
        const char* Name;
        int ViewType;
        bool Pushed, Selected, Enabled, FlatMenus;
        QPoint Shift;
    };
    // Pressed and checked captions both move by (1, 1). Being disabled cancels the move, and on a
    // menu bar so do flat menus. The idle case has to stay first, because the others are measured
    // against its box.
    const Case cases[] = {
        {"idle", ViewKind::Toolbar, false, false, true, false, {0, 0}},
        {"pressed", ViewKind::Toolbar, true, false, true, false, {1, 1}},
        {"checked", ViewKind::Toolbar, false, true, true, false, {1, 1}},
        {"disabled and pressed", ViewKind::Toolbar, true, false, false, false, {0, 0}},
        {"menu bar, classic menus", ViewKind::MenuBar, true, false, true, false, {1, 1}},
        {"menu bar, flat menus", ViewKind::MenuBar, true, false, true, true, {0, 0}},
    };
    // The flag belongs to the shared environment and the loop overwrites it for each case, so the
    // value found here is put back after the loop.
    const bool flat = ThemeEnvironment().FlatMenus;
    QFont font;
    font.setPixelSize(14);
    // Antialiased glyphs would have edge pixels between the text and background colours, and the
    // check for exactly one painted colour would fail. The pixel size keeps the glyphs independent
    // of the screen resolution.
    font.setStyleStrategy(QFont::NoAntialias);
    QRect idle;
    for (const Case& c : cases) {
        ThemeEnvironment().FlatMenus = c.FlatMenus;
        QImage image = Image(40, 24, RGB(9, 9, 9));
        TThemeCanvas canvas(image);
        TThemeItemInfo item;
        item.ViewType = c.ViewType;
        item.ItemOptions = ItemOptions::ToolbarStyle;
        item.Pushed = c.Pushed;
        item.Selected = c.Selected;
        item.Enabled = c.Enabled;
        // The clNone before the font means that no font colour is set, so the theme picks the
        // item's text colour; the call after the loop passes a real colour there.
        Theme->PaintCaption(canvas, {4, 2, 36, 22}, item, u"HI"_s, Qt::AlignCenter, false, clNone, font);
        const QRect box = Painted(image, qRgb(9, 9, 9));
        ASSERT_FALSE(box.isEmpty()) << c.Name;
        if (idle.isNull())
            idle = box;
        // Text and font are the same in each case, so the distance between the top left corners of
        // the boxes is the shift itself.
        EXPECT_EQ(box.topLeft() - idle.topLeft(), c.Shift) << c.Name;
        // One colour, the item's text colour: disabled text is never embossed.
        const TColor want = ColorToRGB(Theme->GetItemTextColor(item));
        EXPECT_EQ(Colours(image, qRgb(9, 9, 9)),
                  QSet<QRgb>{qRgb(GetRValue(want), GetGValue(want), GetBValue(want))})
            << c.Name;
    }
    ThemeEnvironment().FlatMenus = flat;

    // The canvas font colour wins over the item's.
    QImage image = Image(40, 24, RGB(9, 9, 9));
    TThemeCanvas canvas(image);
    Theme->PaintCaption(canvas, {0, 0, 40, 24}, TThemeItemInfo{}, u"HI"_s, Qt::AlignCenter, false,
                        RGB(0, 200, 0), font);
    EXPECT_EQ(Colours(image, qRgb(9, 9, 9)), QSet<QRgb>{qRgb(0, 200, 0)});
}

TEST_F(MirandaOV, FloatingFrameWithoutVisualStyles) {
    QImage image = Image(80, 60, RGB(9, 9, 9));
    TThemeCanvas canvas(image);
    TThemeWindowInfo info;
    info.BorderSize = {3, 3};
    info.ClientHeight = 30;
    info.Caption = u"Tools"_s;
    // The caption height comes from the environment and not from the test, so the positions below
    // are worked out from it instead of being written as fixed numbers.
    const int ch = ThemeEnvironment().SmallCaptionHeight;
    Theme->PaintFloatingBorder(canvas, {0, 0, 80, 60}, info);
    // The raised edge: light and dark shadow outside, highlight and shadow inside.
    EXPECT_EQ(canvas.Pixel(10, 0), RGB(223, 223, 223));
    EXPECT_EQ(canvas.Pixel(10, 59), RGB(64, 64, 64));
    EXPECT_EQ(canvas.Pixel(10, 1), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(78, 30), RGB(128, 128, 128));
    EXPECT_EQ(canvas.Pixel(2, 40), RGB(212, 208, 200)) << "the edge's middle in the face colour";
    EXPECT_EQ(canvas.Pixel(40, 45), RGB(9, 9, 9)) << "the client area is left alone";
    // The active caption graded from its colour to its gradient colour, the
    // face line under it, the close button at its right end.
    const TThemeRect close{77 - (ch - 1), 3, 77, 3 + ch - 1};
    // The caption runs from x = 3, inside the border, up to the close button, so n is its width in
    // pixels. With a height of 18, for example, close.Left would be 77 - 17 = 60 and n = 57.
    const int n = close.Left - 3;
    const auto band = [n](TColor a, TColor b) {
        // One step of n from p towards k, which is the first band. With n = 57 the red goes from
        // 10 to 10 + 156 / 57 = 12. Inside this lambda ch is this helper and hides the caption
        // height of the same name.
        const auto ch = [n](int p, int k) { return p + (k - p) / n; };
        return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)),
                   ch(GetBValue(a), GetBValue(b)));
    };
    EXPECT_EQ(canvas.Pixel(3, 4), band(RGB(10, 36, 106), RGB(166, 202, 240)));
    EXPECT_EQ(canvas.Pixel(40, 3 + ch - 1), RGB(212, 208, 200));
    EXPECT_EQ(canvas.Pixel(close.Left, close.Top), RGB(166, 202, 240)) << "caption colour behind the button";
    EXPECT_EQ(canvas.Pixel(close.Left + 2, close.Top + 2), RGB(223, 223, 223)) << "raised close button";

    // Inactive, the close button pressed and only it and the caption redrawn.
    QImage second = Image(80, 60, RGB(9, 9, 9));
    TThemeCanvas other(second);
    info.Active = false;
    info.CloseButtonState = 4;
    // The parts are bits. The border's bit is left out, so row 0 must keep the background colour
    // while the caption and the button are painted again.
    info.RedrawPart = 2 | 4;
    Theme->PaintFloatingBorder(other, {0, 0, 80, 60}, info);
    EXPECT_EQ(other.Pixel(10, 0), RGB(9, 9, 9)) << "border not redrawn";
    EXPECT_EQ(other.Pixel(3, 4), band(RGB(128, 128, 128), RGB(192, 192, 192))) << "inactive caption";
    EXPECT_EQ(other.Pixel(close.Left + 2, close.Top + 2), RGB(64, 64, 64)) << "sunken close button";
}

TEST_F(MirandaOV, Images) {
    // A 4 × 1 icon: black, white, a transparent pixel and mid grey.
    QImage icon(4, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(255, 255, 255, 255));
    icon.setPixel(2, 0, qRgba(0, 0, 0, 0));
    icon.setPixel(3, 0, qRgba(100, 100, 100, 255));
    TThemeImageList list;
    list.Images = {icon};
    // Paints the icon over a fresh background and returns its four pixels from left to right, so
    // one comparison covers black, white, transparent and grey. The item is passed in, so each
    // call sees its state at that moment.
    const auto paint = [&](const TThemeItemInfo& item, TColor background) {
        QImage image = Image(4, 1, background);
        TThemeCanvas canvas(image);
        Theme->PaintImage(canvas, {0, 0, 4, 1}, item, list, 0);
        return std::vector<TColor>{canvas.Pixel(0, 0), canvas.Pixel(1, 0), canvas.Pixel(2, 0),
                                   canvas.Pixel(3, 0)};
    };
    const TColor bg = RGB(200, 200, 200);
    TThemeItemInfo item;
    item.ViewType = ViewKind::Toolbar;
    item.ItemOptions = ItemOptions::ToolbarStyle;
    // Idle on a light face: mixed with the window colour at 255/256.
    EXPECT_EQ(paint(item, bg), (std::vector<TColor>{RGB(0, 0, 0), RGB(254, 254, 254), bg, RGB(99, 99, 99)}));
    // Hot: the icon itself.
    item.HoverKind = hkMouse;
    // Hover skips the mixing: white stays 255 and grey 100, where the idle icon gave 254 and 99.
    EXPECT_EQ(paint(item, bg),
              (std::vector<TColor>{RGB(0, 0, 0), RGB(255, 255, 255), bg, RGB(100, 100, 100)}));
    // Disabled on a light face: the icon's shadow (density 0), the
    // background darkened under each pixel by its darkness.
    item.HoverKind = hkNone;
    item.Enabled = false;
    // Black lowers the background from 200 to 125 and the grey pixel lowers it to 153, while white
    // and the transparent pixel leave it alone. The icon's own colours do not appear.
    EXPECT_EQ(paint(item, bg), (std::vector<TColor>{RGB(125, 125, 125), bg, bg, RGB(153, 153, 153)}));

    // On a dark face a disabled icon is a silhouette of its dark pixels.
    const TSystemColorResolver light = SetSystemColorResolver([](int index) {
        // Only the face (index 15) and the shadow (index 16) are given colours of their own;
        // everything else, the window colour included, is white.
        return index == 15 ? RGB(40, 40, 40) : index == 16 ? RGB(128, 128, 128) : RGB(255, 255, 255);
    });
    // Changing the resolver does not reach a theme that already exists; it goes on using the
    // colours it computed earlier until it is told to rebuild them.
    Theme->SystemChanged();
    const TColor dark = RGB(40, 40, 40);
    // The item is still disabled. Black and the mid grey both count as dark and take the shadow
    // colour 128; white and the transparent pixel let the face through.
    EXPECT_EQ(paint(item, dark), (std::vector<TColor>{RGB(128, 128, 128), dark, dark, RGB(128, 128, 128)}));
    // And an idle one in the high-contrast form: near black in the window colour.
    item.Enabled = true;
    // Only the black pixel changes, to the window's white, so that it does not vanish into the
    // dark face; white and grey 100 keep their values.
    EXPECT_EQ(paint(item, dark),
              (std::vector<TColor>{RGB(255, 255, 255), RGB(255, 255, 255), dark, RGB(100, 100, 100)}));
    // The order matters: the pinned resolver must be back before SystemChanged, or the theme would
    // rebuild itself from the dark colours again.
    SetSystemColorResolver(light);
    Theme->SystemChanged();

    // A list that draws its own states gets the item's flags at R's corner.
    QString drawn;
    // Records the call instead of painting. While this callback is set the list is not asked for
    // an image, so index 7 is passed on as it is although Images holds a single entry.
    list.DrawState = [&](TThemeCanvas&, QPoint at, int index, bool enabled, bool hot, bool selected) {
        drawn = u"%1,%2 #%3 %4%5%6"_s.arg(at.x()).arg(at.y()).arg(index).arg(enabled).arg(hot).arg(selected);
    };
    QImage image = Image(20, 20);
    TThemeCanvas canvas(image);
    item.HoverKind = hkKeyboard;
    item.Selected = true;
    Theme->PaintImage(canvas, {3, 4, 19, 20}, item, list, 7);
    // The position is the left and top of the rectangle, unchanged. The three digits are enabled,
    // hot and selected, and keyboard hover counts as hot.
    EXPECT_EQ(drawn, u"3,4 #7 111"_s);
}

TEST_F(MirandaOV, PageScrollButtons) {
    struct Case {
        int Direction;
        bool Hot;
        // Arrow is a pixel the glyph must cover and Empty one it must leave in the face colour;
        // together they fix which way it points. Direction 1 covers (7, 9) and leaves (7, 4) free,
        // so its tip is at the top.
        QPoint Arrow, Empty;
    };
    // A 16-square: the arrow's broad side towards where it does not point.
    const Case cases[] = {{1, false, {7, 9}, {7, 4}},
                          {2, false, {7, 5}, {7, 10}},
                          {3, true, {9, 7}, {4, 7}},
                          {4, true, {5, 7}, {10, 7}}};
    for (const Case& c : cases) {
        QImage image = Image(16, 16, RGB(9, 9, 9));
        TThemeCanvas canvas(image);
        Theme->PaintPageScrollButton(canvas, {0, 0, 16, 16}, c.Direction, c.Hot);
        EXPECT_EQ(canvas.Pixel(c.Arrow.x(), c.Arrow.y()), RGB(0, 0, 0)) << c.Direction;
        EXPECT_EQ(canvas.Pixel(c.Empty.x(), c.Empty.y()), RGB(212, 208, 200)) << c.Direction;
        // Raised edge, or a flat shadow frame when hot.
        EXPECT_EQ(canvas.Pixel(8, 0), c.Hot ? RGB(128, 128, 128) : RGB(223, 223, 223)) << c.Direction;
        // The second line tells the edges apart: a raised edge has a highlight there, while the
        // hot frame is one pixel thick and already shows the face.
        EXPECT_EQ(canvas.Pixel(8, 1), c.Hot ? RGB(212, 208, 200) : RGB(255, 255, 255)) << c.Direction;
    }
}

// Counts the system changes it gets.
class TCountingTheme : public TTBXTheme {
public:
    using TTBXTheme::TTBXTheme;
    // Only counts and does not rebuild anything, so the number is exactly the number of notices
    // that reached this theme.
    void SystemChanged() override { ++Changes; }
    int Changes = 0;
};

TEST(ThemeRegistry, APaletteChangeIsTheSystemChange) {
    TThemeRegistry registry;
    registry.RegisterTheme(u"Counting"_s,
                           [](const QString& name) { return std::make_unique<TCountingTheme>(name); });
    // The cast relies on the factory registered above, which builds nothing but TCountingTheme.
    // The theme has to be in use before the palette changes, since the notice goes to an existing
    // instance.
    auto* theme = static_cast<TCountingTheme*>(registry.GetTheme(u"Counting"_s));
    registry.WatchPalette();
    registry.WatchPalette();
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    // No event loop runs between the palette change and this check, so the notice has to arrive
    // within the setPalette call.
    EXPECT_EQ(theme->Changes, 1) << "one notice, however often watched";
    // Other objects' palette notices do not count.
    QWidget widget;
    QPalette own = widget.palette();
    own.setColor(QPalette::Window, QColor(4, 5, 6));
    // This sends a palette change event to the widget alone, so a watcher that reacted to such
    // events from any object would count it as well.
    widget.setPalette(own);
    EXPECT_EQ(theme->Changes, 1);
    QApplication::setPalette(before);
    // Putting the old palette back cleans up after the test and is itself a second change of the
    // application palette.
    EXPECT_EQ(theme->Changes, 2);
    registry.ReleaseTheme(theme);
}

TEST_F(MirandaOV, RebuildsFromTheChangedPalette) {
    // The widget layer's resolver reads the palette; a palette change rebuilds.
    const TSystemColorResolver pinned = SetSystemColorResolver([](int index) {
        // The palette is read afresh on each lookup and not captured, so a rebuild set off by a
        // palette change already sees the new colours.
        const QPalette palette = QApplication::palette();
        return index == 15
                   ? RGB(palette.color(QPalette::Button).red(), palette.color(QPalette::Button).green(),
                         palette.color(QPalette::Button).blue())
                   : RGB(255, 255, 255);
    });
    TThemeRegistry registry;
    registry.RegisterTheme(u"MirandaOV"_s,
                           [](const QString& name) { return std::make_unique<TTBXMirandaOVTheme>(name); });
    // Built while the old palette is in force, so the toolbar colour checked below can only come
    // from a rebuild and not from the construction.
    auto* theme = static_cast<TTBXMirandaOVTheme*>(registry.GetTheme(u"MirandaOV"_s));
    registry.WatchPalette();
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    EXPECT_EQ(theme->ToolbarColor, RGB(10, 20, 30));
    QApplication::setPalette(before);
    registry.ReleaseTheme(theme);
    // Goes back to the pinned resolver and not to the one from before the fixture, which TearDown
    // puts back afterwards.
    SetSystemColorResolver(pinned);
}

} // namespace
