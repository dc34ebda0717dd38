// The toolbar theme "StripesOV" and the Default theme's answers it keeps, on
// a QImage with the system colours pinned.

#include "prefs/skins/StripesOVTheme.h"
#include "prefs/skins/ThemeColors.h"
#include "tests/prefs_skins/ThemeTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ThemeColors;

namespace {

using namespace ThemeTest;

// The window colour apart from the button highlight, so checkerboards of
// the two show.
constexpr TColor Window = RGB(250, 250, 240);

// Runs the theme on the base fixture's pinned colours with one of them changed. The order matters:
// the base sets up the scheme, the window colour is replaced, and only then is the theme built,
// since the tests read its mixed colours without calling SetupColorCache first.
class StripesOV : public PinnedScheme {
protected:
    void SetUp() override {
        PinnedScheme::SetUp();
        // Entry 5 is the window colour. It has to be in place before the theme exists, because
        // mixes such as DockPanelColor are made from it.
        Scheme()[5] = Window;
        Theme = std::make_unique<TTBXStripesOVTheme>(TTBXStripesOVTheme::RegisteredName);
    }
    void TearDown() override {
        // Taken down in reverse, so the theme is gone before the scheme it was built on.
        Theme.reset();
        PinnedScheme::TearDown();
    }

    // Rows y of column x that hold the colour.
    static std::vector<int> RowsOf(const QImage& image, int x, TColor color) {
        // The rows come out in ascending order, so the result can be compared directly with a
        // written list.
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (At(image, x, y) == color)
                rows.push_back(y);
        return rows;
    }

    std::unique_ptr<TTBXStripesOVTheme> Theme;
};

} // namespace

TEST_F(StripesOV, ColourSetAndTintsInBothColumns) {
    EXPECT_EQ(Theme->ToolbarColor, clBtnFace);
    EXPECT_EQ(Theme->DockPanelColor, Mix(Face, Window, 64));
    EXPECT_EQ(Theme->SoftShadow, Mix(Shadow, Face, 210));
    EXPECT_EQ(Theme->PushedTint(), Mix(White, Face, 128));
    EXPECT_EQ(Theme->HotOutline(), Mix(Shadow, Face, 192));
    // The weight is 191 here and 192 for HotOutline just above. The two are separate values and
    // should not be merged.
    EXPECT_EQ(Theme->CloseOutline(true), Mix(Shadow, Face, 191));
    TThemeEnvironment low;
    low.LowColor = true;
    // In low colour most tints give way to plain system colours. The dock-panel colour, the
    // outline for false and the edge grey are still mixes, so a caller cannot assume that low
    // colour means unmixed.
    Theme->SetupColorCache(low);
    EXPECT_EQ(Theme->SoftShadow, clBtnShadow);
    EXPECT_EQ(Theme->DockPanelColor, Mix(Face, Window, 64));
    EXPECT_EQ(Theme->PushedTint(), clBtnHighlight);
    EXPECT_EQ(Theme->PressedTint(), clBtnHighlight);
    EXPECT_EQ(Theme->HotTint(), clBtnFace);
    EXPECT_EQ(Theme->HotOutline(), clBtnShadow);
    EXPECT_EQ(Theme->CloseOutline(true), clBtnShadow);
    // With false the answer is the mix that true gave before the switch to low colour; only the
    // true case falls back to clBtnShadow.
    EXPECT_EQ(Theme->CloseOutline(false), Mix(Shadow, Face, 191));
    EXPECT_EQ(Theme->EdgeGrey(), Mix(Shadow, Black, 127));
}

TEST_F(StripesOV, KeepsTheDefaultThemesAnswers) {
    TTBXTheme defaults(u"Default"_s);
    TThemeItemInfo item = ToolbarItem();
    for (const bool pushed : {false, true}) {
        item.Pushed = pushed;
        EXPECT_EQ(Theme->GetImageOffset(item, false), defaults.GetImageOffset(item, false));
    }
    // The loop leaves Pushed set, and this offset of one pixel right and down depends on it.
    EXPECT_EQ(Theme->GetImageOffset(item, false), QPoint(1, 1));
    EXPECT_EQ(Theme->GetItemImageBackground(item), clBtnFace);
    EXPECT_EQ(Theme->GetMargins(2).Top, 2);
    EXPECT_EQ(Theme->GetMargins(2).Bottom, 2);
    EXPECT_EQ(Theme->GetMargins(1).Left, 0);
    EXPECT_EQ(Theme->GetViewMargins(ViewKind::Toolbar).Left, 0);
    // Metric 32 has no written number: it is compared with whatever the Default theme answers, so
    // a change there is followed here.
    const std::pair<int, int> metrics[] = {{10, 12}, {36, 1}, {37, 2},  {60, 2},
                                           {61, 2},  {62, 1}, {65, 14}, {32, defaults.GetIntegerMetric(32)}};
    for (const auto& [index, value] : metrics)
        EXPECT_EQ(Theme->GetIntegerMetric(index), value) << index;
    for (const int index : {1, 3, 5, 7})
        EXPECT_FALSE(Theme->GetBooleanMetric(index));
    EXPECT_EQ(Theme->GetPopupShadowType(), 3);

    // The check mark and the chevron are the Default's, in the item's text
    // colour (clBtnText for a tool-bar item).
    QImage own = Image(20, 20), inherited = Image(20, 20);
    TThemeCanvas ownCanvas(own), inheritedCanvas(inherited);
    // Cleared because the loop above left it set; the marks are to be compared for an item at
    // rest.
    item.Pushed = false;
    Theme->PaintCheckMark(ownCanvas, {0, 0, 20, 20}, item);
    defaults.PaintCheckMark(inheritedCanvas, {0, 0, 20, 20}, item);
    EXPECT_EQ(At(own, 8, 11), Black);
    // The mark covers columns 6 to 12 and rows 7 to 12 of the 20 by 20 square, so the pixel tested
    // just above lies inside it.
    EXPECT_EQ(Painted(own), QRect(6, 7, 7, 6));
    EXPECT_EQ(At(inherited, 8, 11), Black) << "the Default's own text colour";
    QImage chevron = Image(20, 20);
    TThemeCanvas chevronCanvas(chevron);
    Theme->PaintChevron(chevronCanvas, {0, 0, 20, 20}, item);
    // The chevron takes columns 6 to 13 and rows 7 to 11, and its top left pixel is painted.
    EXPECT_EQ(Painted(chevron), QRect(6, 7, 8, 5));
    EXPECT_EQ(At(chevron, 6, 7), Black);
}

TEST_F(StripesOV, ViewsBordersAndItemColours) {
    struct Case {
        int ViewType;
        TColor Colour;
        QPoint Border;
    };
    // The border grows with the flags: 2 for a docked tool bar, 3 once it floats, 4 for a panel
    // that floats and can be resized. The status bar has none. View types are bit sets, so the
    // flags are combined with the kind.
    for (const Case c :
         {Case{ViewKind::Toolbar, clBtnFace, {2, 2}}, Case{ViewKind::MenuBar, clBtnFace, {2, 2}},
          Case{ViewKind::PopupMenu, SystemColor(4), {3, 3}}, Case{ViewKind::List, clWindow, {2, 2}},
          Case{ViewKind::ToolBox, clBtnFace, {3, 3}}, Case{ViewKind::ChevronMenu, SystemColor(4), {3, 3}},
          Case{ViewKind::DockPanel, Theme->DockPanelColor, {2, 2}},
          Case{ViewKind::Toolbar | ViewKind::Floating, clBtnFace, {3, 3}},
          Case{ViewKind::DockPanel | ViewKind::Floating | ViewKind::Resizable, Theme->DockPanelColor, {4, 4}},
          Case{ViewKind::StatusBar, clBtnFace, {0, 0}}}) {
        EXPECT_EQ(Theme->GetViewColor(c.ViewType), c.Colour) << c.ViewType;
        EXPECT_EQ(Theme->GetViewBorder(c.ViewType), c.Border) << c.ViewType;
    }

    TThemeItemInfo menu;
    menu.ViewType = ViewKind::PopupMenu;
    menu.HoverKind = hkMouse;
    EXPECT_EQ(Theme->GetItemColor(menu), clHighlight);
    EXPECT_EQ(Theme->GetItemTextColor(menu), clHighlightText);
    TThemeEnvironment styles;
    styles.VisualStyles = true;
    Theme->SetupColorCache(styles);
    // With visual styles the hovered item takes the colour that GetViewColor gives for the popup
    // menu itself, not clHighlight.
    EXPECT_EQ(Theme->GetItemColor(menu), SystemColor(4));
    // The environment stays in the theme until it is set again, so it is put back before the
    // remaining checks.
    Theme->SetupColorCache({});
    menu.Enabled = false;
    menu.HoverKind = hkKeyboard;
    // A disabled item still shows whether it is hovered: clBtnShadow under the keyboard selection
    // and the soft shadow otherwise.
    EXPECT_EQ(Theme->GetItemTextColor(menu), clBtnShadow);
    menu.HoverKind = hkNone;
    EXPECT_EQ(Theme->GetItemTextColor(menu), Theme->SoftShadow);
    TThemeItemInfo bar = ToolbarItem();
    bar.ViewType = ViewKind::MenuBar;
    // On a menu bar the text colour hangs on an option flag. Without MenuBarText the answer is
    // clGrayText, with it clMenuText, so whoever fills in the item must set the flag.
    EXPECT_EQ(Theme->GetItemTextColor(bar), clGrayText);
    bar.ItemOptions |= ItemOptions::MenuBarText;
    EXPECT_EQ(Theme->GetItemTextColor(bar), clMenuText);
    EXPECT_EQ(Theme->GetItemTextColor(ToolbarItem()), clBtnText);
}

TEST_F(StripesOV, StripesStayAlignedAcrossPartialRedraws) {
    // Lighten takes negative amounts too, which darken. Each period of five rows holds a dark
    // line, then a light one, then three rows of the plain colour.
    const TColor dark = Lighten(Face, -16), light = Lighten(Face, 16);
    QImage whole = Image(20, 30), part = Image(20, 30);
    TThemeCanvas wholeCanvas(whole), partCanvas(part);
    // The first rectangle is the whole area and the second the part to redraw. The stripes are
    // counted from the first. Counted from a clip that starts at row 7, the dark lines would fall
    // on 7, 12, 17 and 22, and a partial redraw would leave a visible break.
    Theme->PaintBackground(wholeCanvas, {0, 0, 20, 30}, {0, 0, 20, 30}, clBtnFace, false, ViewKind::Toolbar);
    EXPECT_EQ(RowsOf(whole, 5, dark), (std::vector<int>{0, 5, 10, 15, 20, 25}));
    EXPECT_EQ(RowsOf(whole, 5, light), (std::vector<int>{1, 6, 11, 16, 21, 26}));
    // A clip from row 7 to 23: the dark lines still at 10, 15 and 20.
    Theme->PaintBackground(partCanvas, {0, 0, 20, 30}, {2, 7, 18, 23}, clBtnFace, false, ViewKind::Toolbar);
    EXPECT_EQ(RowsOf(part, 5, dark), (std::vector<int>{10, 15, 20}));
    EXPECT_EQ(RowsOf(part, 5, light), (std::vector<int>{11, 16, 21}));
    EXPECT_EQ(Painted(part), QRect(2, 7, 16, 16)) << "nothing outside the clip";
    // The assertion ends the test at the first difference, so a shifted pattern is not reported
    // once for each of the 256 pixels in the clip.
    for (int y = 7; y < 23; ++y)
        for (int x = 2; x < 18; ++x)
            ASSERT_EQ(At(part, x, y), At(whole, x, y)) << x << "," << y;
}

TEST_F(StripesOV, LightLineFollowsIntensity) {
    struct Case {
        TColor Colour;
        int Light;
    };
    // Intensity 208 (the face) and 255: +16; 100: +21; 0: +26.
    for (const Case c : {Case{Face, 16}, Case{White, 16}, Case{RGB(100, 100, 100), 21}, Case{Black, 26}}) {
        // Five rows are exactly one period: dark in row 0, light in row 1 and the plain colour
        // from row 2 on.
        QImage image = Image(4, 5);
        TThemeCanvas canvas(image);
        Theme->PaintBackground(canvas, {0, 0, 4, 5}, {0, 0, 4, 5}, c.Colour, false, 0);
        EXPECT_EQ(At(image, 0, 1), Lighten(c.Colour, c.Light)) << c.Colour;
        // The dark line does not follow the intensity; it is 16 darker for each of the four
        // colours.
        EXPECT_EQ(At(image, 0, 0), Lighten(c.Colour, -16));
        EXPECT_EQ(At(image, 0, 2), c.Colour);
    }
}

TEST_F(StripesOV, PlainBackgrounds) {
    // These views get a plain fill. The flag counts as well as the kind: an embedded tool bar is
    // plain, while an ordinary one is striped.
    const int plain[] = {ViewKind::MenuBar, ViewKind::Toolbar | ViewKind::Embedded, ViewKind::PlainDockPanel};
    for (const int viewType : plain) {
        QImage image = Image(6, 12);
        TThemeCanvas canvas(image);
        Theme->PaintBackground(canvas, {0, 0, 6, 12}, {0, 0, 6, 12}, clBtnFace, false, viewType);
        // All 6 x 12 = 72 pixels have the face colour, so not one line was drawn.
        EXPECT_EQ(Count(image, Face), 72) << viewType;
    }
    QImage striped = Image(6, 12);
    TThemeCanvas stripedCanvas(striped);
    Theme->PaintBackground(stripedCanvas, {0, 0, 6, 12}, {0, 0, 6, 12}, clBtnFace, false,
                           ViewKind::DockPanel);
    EXPECT_LT(Count(striped, Face), 72) << "other dock-panel views are striped";
    TThemeEnvironment low;
    low.LowColor = true;
    Theme->SetupColorCache(low);
    QImage image = Image(6, 12);
    TThemeCanvas canvas(image);
    Theme->PaintBackground(canvas, {0, 0, 6, 12}, {0, 0, 6, 12}, clBtnFace, false, ViewKind::Toolbar);
    EXPECT_EQ(Count(image, Face), 72) << "nothing striped in low colour";
    // Transparent: the lines without the fill.
    Theme->SetupColorCache({});
    // The low-colour setting had to be lifted first, or there would be no lines to see.
    QImage clear = Image(6, 12);
    TThemeCanvas clearCanvas(clear);
    Theme->PaintBackground(clearCanvas, {0, 0, 6, 12}, {0, 0, 6, 12}, clBtnFace, true, ViewKind::Toolbar);
    EXPECT_EQ(At(clear, 0, 0), Lighten(Face, -16));
    // Row 2 lies between the lines. It keeps the colour of the untouched image, which shows that
    // the fill was left out.
    EXPECT_EQ(At(clear, 0, 2), Paper);
}

TEST_F(StripesOV, HotMenuItemsAreStripedHighlight) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::PopupMenu;
    item.HoverKind = hkMouse;
    // This flag divides the row into a main part and an arrow part at the right, with a gap
    // between them.
    item.ItemOptions = ItemOptions::ComboItem;
    QImage image = Image(100, 20);
    TThemeCanvas canvas(image);
    Theme->PaintMenuItem(canvas, {0, 0, 100, 20}, item);
    // The frame ends W + 1 left of the right edge; the arrow part is striped too.
    for (const int x : {10, 95}) {
        EXPECT_EQ(At(image, x, 0), Lighten(Highlight, -16)) << x;
        // Intensity 36: a light line of +24.
        EXPECT_EQ(At(image, x, 1), Lighten(Highlight, 24)) << x;
        EXPECT_EQ(At(image, x, 2), Highlight) << x;
    }
    // Column 86 is the gap between the two parts and stays unpainted while the item is hovered.
    EXPECT_EQ(At(image, 86, 2), Paper);
    // Not hovered: the soft-shadow line before the arrow part.
    item.HoverKind = hkNone;
    QImage idle = Image(100, 20);
    TThemeCanvas idleCanvas(idle);
    Theme->PaintMenuItem(idleCanvas, {0, 0, 100, 20}, item);
    // The column that was the gap now carries the dividing line, and the rest of the row is left
    // alone, so an idle item shows the menu's own background.
    EXPECT_EQ(At(idle, 86, 5), Theme->SoftShadow);
    EXPECT_EQ(At(idle, 10, 2), Paper);
}

TEST_F(StripesOV, ButtonCheckerboards) {
    // Paints on a fresh image for each call, so nothing from an earlier state shows through.
    const auto paint = [&](const TThemeItemInfo& item) {
        QImage image = Image(20, 20);
        TThemeCanvas canvas(image);
        Theme->PaintButton(canvas, {0, 0, 20, 20}, item);
        return image;
    };
    TThemeItemInfo checked = ToolbarItem();
    checked.Selected = true;
    const QImage idle = paint(checked);
    // Inside the one-pixel margin, the checkerboard starts at (1, 1): x + y even.
    EXPECT_EQ(At(idle, 2, 2), Window);
    // Here x + y is odd, which gives the other colour of the checkerboard.
    EXPECT_EQ(At(idle, 3, 2), White);
    EXPECT_EQ(At(idle, 1, 5), Face) << "the button-face polyline on the left";
    EXPECT_EQ(At(idle, 5, 1), Face) << "and along the top";
    EXPECT_EQ(At(idle, 5, 0), Shadow) << "the cut-corner outline";
    EXPECT_EQ(At(idle, 1, 0), Paper) << "cut corner";
    checked.HoverKind = hkMouse;
    const QImage hovered = paint(checked);
    // Under the pointer only the even cells change, from the window colour to the pushed tint. The
    // white ones stay.
    EXPECT_EQ(At(hovered, 2, 2), Theme->PushedTint());
    EXPECT_EQ(At(hovered, 3, 2), White);

    TThemeItemInfo hot = ToolbarItem();
    hot.HoverKind = hkMouse;
    const QImage hotImage = paint(hot);
    // A hot button that is not selected uses the same cells with another pair: face on the even
    // ones and the hot tint on the odd ones.
    EXPECT_EQ(At(hotImage, 2, 2), Face);
    EXPECT_EQ(At(hotImage, 3, 2), Theme->HotTint());
    EXPECT_EQ(At(hotImage, 5, 0), Theme->HotOutline());

    // On an embedded tool bar an idle button is filled and outlined.
    TThemeItemInfo embedded = ToolbarItem();
    embedded.ViewType = ViewKind::Toolbar | ViewKind::Embedded;
    const QImage plain = paint(embedded);
    EXPECT_EQ(At(plain, 10, 10), Theme->EmbeddedFill());
    EXPECT_EQ(At(plain, 10, 0), Theme->EmbeddedOutline());
    // On a menu bar a hot item is a highlight block.
    TThemeItemInfo bar = hot;
    bar.ViewType = ViewKind::MenuBar;
    // All 20 x 20 = 400 pixels are highlight, so neither an outline nor a cut corner is left on a
    // menu bar.
    EXPECT_EQ(Count(paint(bar), Highlight), 400);
}

TEST_F(StripesOV, SplitButtons) {
    TThemeItemInfo item = ToolbarItem();
    item.HoverKind = hkMouse;
    const TColor outline = Theme->HotOutline();
    QImage image = Image(40, 20);
    TThemeCanvas canvas(image);
    item.ComboPart = cpSplitLeft;
    Theme->PaintButton(canvas, {0, 0, 20, 20}, item);
    // The left part: a 2-pixel cut on its outer side, 1 on its inner side.
    EXPECT_EQ(At(image, 1, 0), Paper);
    EXPECT_EQ(At(image, 2, 0), outline);
    EXPECT_EQ(At(image, 18, 0), outline);
    // The inner side loses a single pixel, so the outline is already back at (19, 1).
    EXPECT_EQ(At(image, 19, 0), Paper);
    EXPECT_EQ(At(image, 19, 1), outline);
    item.ComboPart = cpSplitRight;
    QImage right = Image(40, 20);
    TThemeCanvas rightCanvas(right);
    // The rectangle starts at 20 but painting starts at 19, the last column of the left part. The
    // two halves thus share one outline column instead of showing a double line.
    Theme->PaintButton(rightCanvas, {20, 0, 32, 20}, item);
    // The right part starts one pixel to the left, its inner cut 1.
    EXPECT_EQ(At(right, 19, 0), Paper);
    EXPECT_EQ(At(right, 19, 1), outline);
    EXPECT_EQ(At(right, 20, 0), outline);
    // The outer side is cut by two pixels: with the right edge at 32, row 0 ends at column 29, and
    // the outline is down the side in column 31 from row 2 on.
    EXPECT_EQ(At(right, 30, 0), Paper);
    EXPECT_EQ(At(right, 29, 0), outline);
    EXPECT_EQ(At(right, 31, 2), outline);
    EXPECT_GT(Count(right, Black), 0) << "its drop-down arrow";
}

TEST_F(StripesOV, CaptionTextures) {
    // The dots are blends with the strip's own colour and differ from the plain face, so counting
    // these two exact colours is enough to find the texture.
    const TColor dotLight = Mix(Face, White, 32), dotDark = Mix(Face, Shadow, 64);
    struct Case {
        QString Caption;
        bool Textured, MiddlePlain;
    };
    // Long enough to leave no free room beside the text in 100 pixels; the dots are then dropped
    // altogether.
    const QString longText = u"A caption far too long for the panel's narrow strip"_s;
    // An empty caption is textured, a short one is textured only beside its text, and one that is
    // too long not at all.
    for (const Case& c :
         {Case{QString(), true, false}, Case{u"Hi"_s, true, true}, Case{longText, false, false}}) {
        QImage image = Image(100, 40, Face);
        TThemeCanvas canvas(image);
        TThemeDockPanelInfo info;
        info.Caption = c.Caption;
        Theme->PaintDockPanelNCArea(canvas, {0, 0, 100, 40}, info);
        // The caption strip: rows 2..17, the band from row 3.
        QImage strip = image.copy(0, 0, 100, 19);
        EXPECT_EQ(Count(strip, dotLight) > 0, c.Textured) << c.Caption.toStdString();
        EXPECT_EQ(Count(strip, dotDark) > 0, c.Textured) << c.Caption.toStdString();
        // Checked only for the short caption, since with an empty one there is no text for the
        // dots to keep clear of.
        if (c.MiddlePlain) {
            // No dots in the middle, behind the text.
            const QImage middle = image.copy(45, 3, 10, 14);
            EXPECT_EQ(Count(middle, dotLight), 0);
        }
    }
    // Floating windows: textured when active, plain when inactive.
    for (const bool active : {true, false}) {
        QImage image = Image(100, 40, Face);
        TThemeCanvas canvas(image);
        TThemeWindowInfo info;
        info.BorderSize = {3, 3};
        // The image is 100 wide, and a border of 3 on both sides leaves 94 for the client.
        info.ClientWidth = 94;
        info.Active = active;
        info.ShowCloseButton = false;
        Theme->PaintFloatingBorder(canvas, {0, 0, 100, 40}, info);
        // Looks only inside the border, in the 15 rows of the caption, so the frame's own colours
        // do not count.
        EXPECT_EQ(Count(image.copy(3, 3, 94, 15), dotLight) > 0, active);
    }
}

TEST_F(StripesOV, DotTexture) {
    QImage image = Image(20, 12);
    TThemeCanvas canvas(image);
    // With clNone the rectangle is not filled, and the dots take the plain highlight and shadow
    // colours instead of blends.
    TTBXStripesOVTheme::DotTexture(canvas, {0, 0, 20, 12}, 1, clNone);
    // Inside (1, 1, 19, 11) an area 4k + 2 wide and high, its left and top
    // at (L + R − w − 1) div 2: 18 × 10 from (0, 0). A pair in each 4 × 4 cell.
    EXPECT_EQ(At(image, 1, 1), White);
    EXPECT_EQ(At(image, 2, 2), Shadow);
    EXPECT_EQ(At(image, 5, 5), White);
    EXPECT_EQ(At(image, 6, 6), Shadow);
    EXPECT_EQ(At(image, 17, 9), White);
    // The last light dot is at (17, 9), the final column and row of the 18 x 10 area. Its shadow
    // would fall on (18, 10), outside, and is left out.
    EXPECT_EQ(Painted(image), QRect(1, 1, 17, 9)) << "no shadow dot past the area";
    QImage coloured = Image(22, 14);
    TThemeCanvas colouredCanvas(coloured);
    // Less the margin this is (1, 1, 21, 13). The area is again 18 x 10, but now starts at (1 + 21
    // - 18 - 1) div 2 = 1, and likewise at 1 from the top.
    TTBXStripesOVTheme::DotTexture(colouredCanvas, {0, 0, 22, 14}, 1, clBtnFace);
    // The rectangle filled; the pattern over (1, 1, 19, 11) from its corner.
    EXPECT_EQ(At(coloured, 0, 0), Face);
    // With a fill the first light dot sits on the area's corner. Without one, above, it sits one
    // pixel inside, at (1, 1) for an area from (0, 0).
    EXPECT_EQ(At(coloured, 1, 1), Mix(Face, White, 32));
    EXPECT_EQ(At(coloured, 5, 1), Mix(Face, White, 32));
    EXPECT_EQ(At(coloured, 1, 5), Mix(Face, White, 32));
    EXPECT_EQ(At(coloured, 2, 2), Mix(Face, Shadow, 64));
    EXPECT_EQ(At(coloured, 6, 6), Mix(Face, Shadow, 64));
    EXPECT_EQ(At(coloured, 3, 1), Face);
    EXPECT_EQ(At(coloured, 19, 11), Face);
}

TEST_F(StripesOV, SeparatorsAndPopupFrames) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::PopupMenu;
    for (const bool enabled : {true, false}) {
        item.Enabled = enabled;
        QImage image = Image(30, 8);
        TThemeCanvas canvas(image);
        Theme->PaintSeparator(canvas, {0, 0, 30, 8}, item, true);
        // The line leaves one pixel free at both ends, 30 - 2 = 28 wide, and runs in row 4 of 8. A
        // disabled separator in a popup paints nothing at all.
        EXPECT_EQ(Painted(image), enabled ? QRect(1, 4, 28, 1) : QRect());
    }
    struct Case {
        int ViewType;
        bool Flat;
        TColor Inside;
        TColor Ring;
    };
    for (const Case c :
         {Case{ViewKind::PopupMenu, false, Face, White}, Case{ViewKind::PopupMenu, true, Face, Face},
          Case{ViewKind::List, false, Window, Window}}) {
        TThemeEnvironment env;
        env.FlatMenus = c.Flat;
        // FlatMenus reaches the painting only through the colour cache, so the cache is set up
        // again for each case.
        Theme->SetupColorCache(env);
        QImage image = Image(30, 30);
        TThemeCanvas canvas(image);
        TThemePopupInfo popup;
        popup.ViewType = c.ViewType;
        Theme->PaintPopupNCArea(canvas, {0, 0, 30, 30}, popup);
        // Reads inward along row 10, away from the corners: the edge in column 0, the ring in
        // column 1 and the view's fill further in. Flat menus and lists have a ring in the fill's
        // colour, so it cannot be seen there.
        EXPECT_EQ(At(image, 0, 10), Theme->EdgeGrey());
        EXPECT_EQ(At(image, 1, 10), c.Ring) << c.ViewType << c.Flat;
        EXPECT_EQ(At(image, 10, 10), c.Inside);
    }
}

TEST_F(StripesOV, StatusBarGripGroups) {
    const TColor dark = Theme->GripDark(), light = Theme->GripLight();
    struct Case {
        int N;
        std::vector<TColor> Group; // Paper: a gap
    };
    // The size of the grip picks the pattern: two lines without a gap at 8, one gap after each
    // pair at 9 and 12, and gaps after both lines from 13 on. The sizes sit on both sides of each
    // change.
    const Case cases[] = {{8, {dark, light}},
                          {9, {dark, light, Paper}},
                          {12, {dark, light, Paper}},
                          {13, {dark, Paper, light, Paper}},
                          {20, {dark, Paper, light, Paper}}};
    for (const Case& c : cases) {
        QImage image = Image(30, 30);
        TThemeCanvas canvas(image);
        // The grip rectangle is the square of side N in the bottom right corner of the image.
        Theme->PaintStatusBar(canvas, {30 - c.N, 30 - c.N, 30, 30}, 3);
        const size_t n = c.Group.size();
        // Line k starts at (R − k − 2, B − 2), k from 2.
        for (size_t i = 0; i < 3 * n; ++i) {
            // The lines are counted leftwards from the corner: i = 0 gives k = 2 and column 26, i
            // = 1 gives column 25. Three whole groups are read in row 28.
            const int k = 2 + int(i);
            if (30 - k - 2 >= 0) {
                EXPECT_EQ(At(image, 30 - k - 2, 28), c.Group[i % n]) << c.N << " " << i;
            }
        }
    }
    QImage image = Image(40, 20);
    TThemeCanvas canvas(image);
    Theme->PaintStatusBar(canvas, {0, 0, 40, 20}, 0);
    EXPECT_EQ(At(image, 5, 2), Theme->LineGrey());
    EXPECT_EQ(At(image, 5, 3), Face);
    // Painted over the bar from the step before, without a new image. Only the soft-shadow line in
    // column 37 is looked for, which stops 4 rows below the top and 3 above the bottom.
    Theme->PaintStatusBar(canvas, {0, 0, 40, 20}, 1);
    EXPECT_EQ(RowsOf(image, 37, Theme->SoftShadow),
              (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(StripesOV, ToolbarGripAndCloseButton) {
    QImage image = Image(60, 30);
    TThemeCanvas canvas(image);
    TThemeToolbarInfo info;
    info.GripSize = 12;
    info.CloseButtonState = 1 | 2;
    info.CloseButton = {3, 3, 13, 13};
    Theme->PaintToolbarNCArea(canvas, {0, 0, 60, 30}, info);
    // The left side is light and the right side dark, which makes the bar look raised.
    EXPECT_EQ(At(image, 0, 10), White) << "raised inner border";
    EXPECT_EQ(At(image, 59, 10), Shadow);
    // Grip area (2, 2, 14, 28): the separator line at x = 12.
    EXPECT_EQ(At(image, 12, 20), Theme->LineGrey());
    // Searches the ten columns left of the separator line, from row 12 down, so the inside of the
    // close button is not counted.
    EXPECT_GT(Count(image.copy(2, 12, 10, 16), Mix(Face, White, 32)), 0) << "the dot texture";
    // The close button: (2, 3, 12, 13) shrunk by 1, hot dither, grown back and outlined.
    EXPECT_EQ(At(image, 5, 3), Theme->CloseOutline(false));
    // The shrunk button is (3, 4, 11, 12), and the checkerboard follows x + y as on other buttons:
    // (4, 4) is even and shows the face, (5, 4) is odd and shows the hot tint.
    EXPECT_EQ(At(image, 4, 4), Face);
    EXPECT_EQ(At(image, 5, 4), Theme->HotTint());
    // The area searched is exactly the inside of the outline, so only the glyph can supply the
    // black.
    EXPECT_GT(Count(image.copy(3, 4, 8, 8), Black), 0) << "the close glyph";
}

TEST_F(StripesOV, PageScrollButtonsStayInsideTheirRectangle) {
    QImage image = Image(30, 20);
    TThemeCanvas canvas(image);
    Theme->PaintPageScrollButton(canvas, {5, 5, 25, 15}, 2, false);
    // Theme rectangles exclude their right and bottom edges: from (5, 5) to (25, 15) is 20 x 10
    // pixels, and not one pixel may be painted beyond that.
    EXPECT_EQ(Painted(image), QRect(5, 5, 20, 10));
    // The last pixels are therefore at 24 and 14. The corners are filled with the face but carry
    // no outline, so the button looks slightly rounded.
    for (const QPoint corner : {QPoint(5, 5), QPoint(24, 5), QPoint(24, 14), QPoint(5, 14)})
        EXPECT_EQ(At(image, corner.x(), corner.y()), Face);
    EXPECT_EQ(At(image, 10, 5), Theme->EmbeddedOutline());
    EXPECT_GT(Count(image, Black), 0) << "the arrow";
}

TEST_F(StripesOV, EditButtonsAndCheckBoxes) {
    TThemeItemInfo item = ToolbarItem();
    QImage image = Image(20, 22);
    TThemeCanvas canvas(image);
    Theme->PaintEditButton(canvas, {0, 0, 14, 22}, item, {2, 2 | 4});
    // Hot: R shrinks by 1 from (1, 0, 14, 22); the upper half pressed.
    EXPECT_EQ(At(image, 3, 1), Theme->PressedTint());
    EXPECT_EQ(At(image, 2, 1), White);
    // The lower half is not pressed and keeps the hot pair, face on the even cells and hot tint on
    // the odd ones.
    EXPECT_EQ(At(image, 3, 19), Face);
    EXPECT_EQ(At(image, 2, 19), Theme->HotTint());
    // Column 1 is the left edge of the button, because its rectangle starts one pixel inside the
    // one passed in.
    EXPECT_EQ(At(image, 1, 5), Theme->SoftShadow);

    QImage box = Image(16, 16);
    TThemeCanvas boxCanvas(box);
    Theme->PaintFrameControl(boxCanvas, {0, 0, 15, 15}, 1, 16 | 8 | 1);
    EXPECT_EQ(At(box, 1, 1), Black) << "pushed: the pen in clBtnText";
    EXPECT_EQ(At(box, 2, 2), Theme->PressedTint());
    EXPECT_EQ(At(box, 3, 2), White);
    // This pixel belongs to the check mark and is looked at again for the disabled box.
    EXPECT_EQ(At(box, 5, 8), Black);
    QImage disabled = Image(16, 16);
    TThemeCanvas disabledCanvas(disabled);
    Theme->PaintFrameControl(disabledCanvas, {0, 0, 15, 15}, 1, 4 | 1);
    EXPECT_EQ(At(disabled, 1, 1), Shadow);
    // A disabled box is not filled, so the background shows through, while the pushed box above
    // had a checkerboard there.
    EXPECT_EQ(At(disabled, 2, 2), Paper);
    EXPECT_EQ(At(disabled, 5, 8), Face) << "disabled mark in clBtnFace";
}

TEST_F(StripesOV, Icons) {
    // One solid colour, so each pixel read below tells where the icon lies and how strongly it was
    // drawn.
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(QColor(200, 40, 40));
    TThemeImageList images;
    images.Images = {icon};
    const TColor red = RGB(200, 40, 40);
    const auto paint = [&](const TThemeItemInfo& item) {
        QImage image = Image(10, 10, Face);
        TThemeCanvas canvas(image);
        Theme->PaintImage(canvas, {3, 3, 7, 7}, item, images, 0);
        return image;
    };
    // Idle: over the background at 200 of 255.
    const auto blend = [](int p, int b) { return (p * 200 + b * 55) / 255; };
    EXPECT_EQ(At(paint(ToolbarItem()), 4, 4), RGB(blend(200, 212), blend(40, 208), blend(40, 200)));
    // Hovered: two shadows down and right, the icon in place.
    TThemeItemInfo hot = ToolbarItem();
    hot.HoverKind = hkMouse;
    const QImage hovered = paint(hot);
    // Under the pointer the icon has its full colour, not the blend of the idle state.
    EXPECT_EQ(At(hovered, 3, 3), red);
    // The icon ends at (6, 6), so two steps down and right bring the shadow to (8, 8). The
    // untouched pixel at (9, 9) shows that it goes no further.
    EXPECT_NE(At(hovered, 8, 8), Face);
    EXPECT_EQ(At(hovered, 9, 9), Face);
    // Pushed: offset by (1, 1).
    TThemeItemInfo pushed = ToolbarItem();
    pushed.Pushed = true;
    const QImage down = paint(pushed);
    EXPECT_EQ(At(down, 3, 3), Face);
    // The last icon pixel has moved from (6, 6) to (7, 7), in full colour.
    EXPECT_EQ(At(down, 7, 7), red);
    // High contrast: drawn plainly.
    TThemeEnvironment contrast;
    contrast.HighContrast = true;
    // The same idle item that was blended above must now show the icon's own red, so the choice
    // depends on the environment and not on the item.
    Theme->SetupColorCache(contrast);
    EXPECT_EQ(At(paint(ToolbarItem()), 4, 4), red);
}

TEST_F(StripesOV, CaptionsMoveWhenPushedOffTheMenuBar) {
    const auto box = [&](const TThemeItemInfo& item) {
        QImage image = Image(60, 20);
        TThemeCanvas canvas(image);
        Theme->PaintCaption(canvas, {0, 0, 60, 20}, item, u"Go"_s, Qt::AlignCenter, false, clNone,
                            SharpFont());
        // Only the bounding box of the painted pixels is compared, so the test does not depend on
        // the shapes of the letters.
        return Painted(image);
    };
    const QRect still = box(ToolbarItem());
    // If no text were drawn, the menu-bar comparison at the end would hold without proving
    // anything.
    ASSERT_FALSE(still.isEmpty());
    TThemeItemInfo checked = ToolbarItem();
    // Selected alone is enough for the shift; Pushed is not set here.
    checked.Selected = true;
    EXPECT_EQ(box(checked), still.translated(1, 1));
    TThemeItemInfo bar = checked;
    bar.ViewType = ViewKind::MenuBar;
    // The item is still selected, so it is the menu bar view alone that keeps the caption in
    // place.
    EXPECT_EQ(box(bar), still);
}
