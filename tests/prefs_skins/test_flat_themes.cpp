// The flat toolbar themes "NewOfficeXPOV" and "OfficeXPOV" on a QImage,
// with the system colours pinned to the classic desktop scheme.

#include "prefs/skins/NewOfficeXPOVTheme.h"
#include "prefs/skins/OfficeXPOVTheme.h"
#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeDraw.h"
#include "tests/prefs_skins/ThemeTestSupport.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ThemeColors;

namespace {

using namespace ThemeTest;

// Holds one instance of each flat theme, built anew for each test on the pinned scheme. The themes
// keep the colours they worked out, so a test that edits Scheme() or wants other flags has to call
// Rebuild(), SetupColorCache() or SystemChanged() before it looks at colours or paints.
class FlatThemes : public PinnedScheme {
protected:
    void SetUp() override {
        // The scheme is pinned first because the themes take their colours while being
        // constructed: several tests read colours without a Rebuild(), and those would otherwise
        // come from the real desktop.
        PinnedScheme::SetUp();
        New = std::make_unique<TTBXNewOfficeXPOVTheme>(TTBXNewOfficeXPOVTheme::RegisteredName);
        Old = std::make_unique<TTBXOfficeXPOVTheme>(TTBXOfficeXPOVTheme::RegisteredName);
    }
    void TearDown() override {
        // The reverse of SetUp(): the themes go while the pinned resolver and the test's
        // environment are still in place.
        New.reset();
        Old.reset();
        PinnedScheme::TearDown();
    }

    // Both themes rebuilt after a change of the pinned colours or flags.
    void Rebuild(const TThemeEnvironment& env = {}) {
        // The flags travel as an argument here; the path through the shared ThemeEnvironment() has
        // its own test with SystemChanged(). Calling without an argument brings back the default
        // flags.
        New->SetupColorCache(env);
        Old->SetupColorCache(env);
    }

    std::unique_ptr<TTBXNewOfficeXPOVTheme> New;
    std::unique_ptr<TTBXOfficeXPOVTheme> Old;
};

// A reference to a system colour is negative as a signed TColor, while a plain RGB value is zero
// or more. clNone is tested by name, so its own sign doesn't matter.
bool IsSystemOrNone(TColor c) {
    return c == clNone || c < 0;
}

// Gathers the colours that both themes must treat alike. The status-bar colour is left out on
// purpose: NewOfficeXPOV keeps it as a system reference even in normal mode, which would fail the
// check for plain RGB values.
std::vector<TColor> SharedColours(const TTBXOfficeXPBaseTheme& t) {
    std::vector<TColor> all = {t.MenubarColor,       t.ToolbarColor,    t.PopupColor,
                               t.DockPanelColor,     t.PopupFrameColor, t.ToolbarSeparatorColor,
                               t.PopupSeparatorColor};
    for (const auto& row : t.ButtonColors)
        all.insert(all.end(), {row.Body, row.Text, row.Frame});
    for (const auto& row : t.MenuItemColors)
        all.insert(all.end(), {row.Body, row.Text, row.Frame});
    return all;
}

} // namespace

TEST_F(FlatThemes, ColourSetsInBothColumns) {
    TThemeEnvironment low;
    // Low colour comes first: here the themes must hold references such as clBtnFace themselves,
    // so the comparisons below use the constants and not the RGB values behind them.
    low.LowColor = true;
    Rebuild(low);
    for (TTBXOfficeXPBaseTheme* theme :
         {static_cast<TTBXOfficeXPBaseTheme*>(New.get()), static_cast<TTBXOfficeXPBaseTheme*>(Old.get())}) {
        for (const TColor c : SharedColours(*theme))
            EXPECT_TRUE(IsSystemOrNone(c)) << theme->Name().toStdString() << " " << c;
        EXPECT_EQ(theme->ToolbarColor, clBtnFace);
        EXPECT_EQ(theme->PopupColor, clWindow);
        EXPECT_EQ(theme->ButtonColors[TTBXOfficeXPBaseTheme::bPopupParent].Frame, clBtnText);
    }
    EXPECT_EQ(New->StatusBarColor, clBtnFace);
    for (const auto& rows : {Old->WindowFrameColors, Old->PanelFrameColors})
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(IsSystemOrNone(rows[i].Border) && IsSystemOrNone(rows[i].Caption) &&
                        IsSystemOrNone(rows[i].Text));
    EXPECT_EQ(Old->GripColor, clBtnText);
    EXPECT_EQ(Old->IconShadowColor, clBtnFace);

    // The same objects are rebuilt, so a colour that normal mode forgot to replace would still be
    // a negative system reference and fail the loop below.
    Rebuild();
    // Normal mode snaps every colour to the screen's, but NewOfficeXPOV's
    // status-bar colour.
    for (TTBXOfficeXPBaseTheme* theme :
         {static_cast<TTBXOfficeXPBaseTheme*>(New.get()), static_cast<TTBXOfficeXPBaseTheme*>(Old.get())})
        for (const TColor c : SharedColours(*theme))
            EXPECT_TRUE(c == clNone || c >= 0) << theme->Name().toStdString() << " " << c;
    // The same button face seen two ways: NewOfficeXPOV holds the reference clBtnFace, OfficeXPOV
    // the resolved value (212, 208, 200).
    EXPECT_EQ(New->StatusBarColor, clBtnFace);
    EXPECT_EQ(Old->StatusBarColor, Face);
    EXPECT_EQ(New->ToolbarColor, Face);
    // The expected values go through Blend() as well, so these lines pin down which two colours
    // are mixed and with what weight, not the arithmetic of Blend().
    EXPECT_EQ(Old->ToolbarColor, Blend(White, Face, 165));
    EXPECT_EQ(New->PopupColor, Blend(Face, White, 143));
    EXPECT_EQ(New->ButtonColors[TTBXOfficeXPBaseTheme::bPushed].Body, Blend(Highlight, White, 50));
    // Both take the hot tint against the same 16.5 % tint of the face.
    EXPECT_EQ(New->HotColor, Old->HotColor);
    EXPECT_EQ(Old->IconShadowColor, Blend(Black, Old->HotColor, 25));
    EXPECT_EQ(Old->WindowFrameColors[1].Caption, Shadow);
    EXPECT_EQ(Old->PanelFrameColors[0].Caption, Face);
}

TEST_F(FlatThemes, ContrastKeepsTheSideOfTheBackground) {
    // A colour brighter than a mid-grey background moves towards white, one
    // darker towards black, each to the threshold distance: the grey lies
    // 173 from black, so the threshold is 100 · (2 − 173/220) = 121, 70 grey
    // steps of weight 1.729.
    EXPECT_EQ(Contrast(RGB(150, 150, 150), RGB(100, 100, 100), 100), RGB(170, 170, 170));
    // 60 lies 40 grey steps below the background, 40 · 1.729 = 69, which is short of 121. It is
    // moved out to 70 steps, 100 − 70 = 30. In the line above, 150 is 50 steps away (86) and moves
    // to 100 + 70 = 170.
    EXPECT_EQ(Contrast(RGB(60, 60, 60), RGB(100, 100, 100), 100), RGB(30, 30, 30));
    // Against a very bright background even a brighter colour goes dark.
    EXPECT_LT(GetRValue(Contrast(RGB(250, 250, 250), RGB(240, 240, 240), 100)), 240);
}

TEST_F(FlatThemes, SystemChangeRebuildsFromTheDesktop) {
    // SystemChanged() takes no flags, so they have to be set in the shared environment. TearDown()
    // puts that back.
    ThemeEnvironment().LowColor = true;
    New->SystemChanged();
    EXPECT_EQ(New->PopupColor, clWindow);
    ThemeEnvironment().LowColor = false;
    // Index 15 is the button face. The resolver looks the map up on each call, so the edit counts
    // as soon as the theme asks again, but the colours it already holds stay until
    // SystemChanged().
    Scheme()[15] = RGB(200, 200, 200);
    New->SystemChanged();
    EXPECT_EQ(New->ToolbarColor, RGB(200, 200, 200));
}

TEST_F(FlatThemes, RowsViewsAndMetrics) {
    using T = TTBXOfficeXPBaseTheme;
    // The columns follow the order of the braces below: enabled, pushed, selected, popup parent,
    // then the hover kind and the expected row.
    struct Case {
        bool Enabled, Pushed, Selected, PopupParent;
        THoverKind Hover;
        T::TButtonRow Row;
    };
    // The cases fix the precedence. Disabled comes first, and just keyboard hover gives it the hot
    // variant. A pushed popup parent beats plain pushed, pushed beats selected, and selected beats
    // hover, which then only picks between bSelectedHot and bSelected.
    for (const Case c : {Case{false, false, false, false, hkKeyboard, T::bDisabledHot},
                         Case{false, false, false, false, hkMouse, T::bDisabled},
                         Case{true, true, false, true, hkNone, T::bPopupParent},
                         Case{true, true, true, false, hkNone, T::bPushed},
                         Case{true, false, true, false, hkKeyboard, T::bSelectedHot},
                         Case{true, false, true, false, hkNone, T::bSelected},
                         Case{true, false, false, false, hkMouse, T::bHot},
                         Case{true, false, false, false, hkNone, T::bNormal}}) {
        TThemeItemInfo item;
        item.Enabled = c.Enabled;
        item.Pushed = c.Pushed;
        item.Selected = c.Selected;
        item.IsPopupParent = c.PopupParent;
        item.HoverKind = c.Hover;
        EXPECT_EQ(T::ButtonRow(item), c.Row);
    }
    // In normal mode too, NewOfficeXPOV answers with the unresolved constant. Code that needs
    // channel values must pass it through ColorToRGB().
    EXPECT_EQ(New->GetViewColor(ViewKind::StatusBar), clBtnFace);
    EXPECT_EQ(Old->GetViewColor(ViewKind::StatusBar), Face);
    EXPECT_EQ(New->GetViewColor(ViewKind::List), clWindow);
    EXPECT_EQ(Old->GetViewColor(ViewKind::DockPanel), Old->PopupColor);
    // View kinds are flags joined with |, and the border depends on the combination: a floating
    // tool bar gets 2 pixels a side, a floating resizable dock panel 3.
    EXPECT_EQ(New->GetViewBorder(ViewKind::Toolbar | ViewKind::Floating), QPoint(2, 2));
    EXPECT_EQ(New->GetViewBorder(ViewKind::DockPanel | ViewKind::Floating | ViewKind::Resizable),
              QPoint(3, 3));
    EXPECT_EQ(New->GetViewBorder(ViewKind::PopupMenu), QPoint(1, 2));
    EXPECT_EQ(New->GetViewBorder(ViewKind::List), QPoint(2, 2));
    const std::pair<int, int> metrics[] = {{10, 12}, {20, 8}, {21, 3}, {32, 5},  {35, 3}, {37, 2},
                                           {50, 6},  {60, 1}, {62, 2}, {65, 14}, {66, 1}, {99, -1}};
    for (const auto& [index, value] : metrics)
        EXPECT_EQ(Old->GetIntegerMetric(index), value) << index;
    EXPECT_EQ(New->GetMargins(2).Top, 3);
    EXPECT_EQ(New->GetMargins(3).Right, 3);
    EXPECT_EQ(New->GetPopupShadowType(), 2);
    EXPECT_TRUE(Old->GetBooleanMetric(7));
    EXPECT_FALSE(New->GetBooleanMetric(7));
    EXPECT_FALSE(New->GetBooleanMetric(5));
    TThemeEnvironment styles;
    styles.VisualStyles = true;
    // Boolean metric 5 follows the visual-styles flag in NewOfficeXPOV and stays false in
    // OfficeXPOV. The flag remains on for the image offsets checked below.
    Rebuild(styles);
    EXPECT_TRUE(New->GetBooleanMetric(5));
    EXPECT_FALSE(Old->GetBooleanMetric(5));

    TThemeItemInfo hot = ToolbarItem();
    hot.HoverKind = hkMouse;
    EXPECT_EQ(New->GetImageOffset(hot, false), QPoint(-1, -1));
    EXPECT_EQ(New->GetImageOffset(hot, true), QPoint(0, 0));
    // The same item gathers states from here on, so the order counts: hover lifts the image by
    // (−1, −1), pushing cancels that, and being a popup parent as well brings the lift back.
    hot.Pushed = true;
    EXPECT_EQ(New->GetImageOffset(hot, false), QPoint(0, 0));
    hot.IsPopupParent = true;
    EXPECT_EQ(Old->GetImageOffset(hot, false), QPoint(-1, -1));
}

TEST_F(FlatThemes, EmptyRowsOnEmbeddedToolbars) {
    struct Case {
        int ViewType;
        bool Selected;
        TColor Body, Frame;
    };
    // The embedded flag is what makes an idle button paint at all: without it the normal row
    // leaves the background untouched, with it the button gets the tool-bar colour and a shadow
    // frame.
    const int embedded = ViewKind::Toolbar | ViewKind::Embedded;
    for (TTBXOfficeXPBaseTheme* theme :
         {static_cast<TTBXOfficeXPBaseTheme*>(New.get()), static_cast<TTBXOfficeXPBaseTheme*>(Old.get())}) {
        for (const Case c :
             {Case{ViewKind::Toolbar, false, Paper, Paper},
              Case{embedded, false, theme->ToolbarColor, Shadow},
              Case{embedded, true, theme->ButtonColors[TTBXOfficeXPBaseTheme::bSelected].Body, Black}}) {
            // A new image for each case, filled with Paper, a colour outside the pinned scheme. A
            // pixel that still reads Paper was therefore not painted.
            QImage image = Image(20, 20);
            TThemeCanvas canvas(image);
            TThemeItemInfo item = ToolbarItem();
            item.ViewType = c.ViewType;
            item.Selected = c.Selected;
            theme->PaintButton(canvas, {0, 0, 20, 20}, item);
            EXPECT_EQ(canvas.Pixel(10, 10), c.Body) << theme->Name().toStdString() << c.ViewType;
            // x = 0 is the left edge and so the frame, while (10, 10) above is the middle of the
            // 20 by 20 button and so the body.
            EXPECT_EQ(canvas.Pixel(0, 10), c.Frame) << theme->Name().toStdString() << c.ViewType;
        }
    }
}

TEST_F(FlatThemes, DisabledPopupItemUnderKeyboardHover) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::PopupMenu;
    item.Enabled = false;
    item.HoverKind = hkKeyboard;
    // The image column lies at the left end, so x = 60 is well inside the text part. The frame
    // begins at x = 1 and leaves column 0 in the tool-bar colour.
    item.PopupMargin = 20;
    for (TTBXOfficeXPBaseTheme* theme :
         {static_cast<TTBXOfficeXPBaseTheme*>(New.get()), static_cast<TTBXOfficeXPBaseTheme*>(Old.get())}) {
        QImage image = Image(120, 20);
        TThemeCanvas canvas(image);
        theme->PaintMenuItem(canvas, {0, 0, 120, 20}, item);
        EXPECT_EQ(canvas.Pixel(0, 10), theme->ToolbarColor) << "image column, left of the frame";
        EXPECT_EQ(canvas.Pixel(60, 10), theme->PopupColor) << "popup-coloured body";
        EXPECT_EQ(canvas.Pixel(60, 0), Highlight) << "clHighlight frame";
        EXPECT_EQ(canvas.Pixel(1, 10), Highlight);
        EXPECT_EQ(theme->GetItemTextColor(item), Blend(RGB(128, 128, 128), White, 70));
    }
    // The greyed text plainly, where a disabled item without keyboard hover is embossed.
    const auto caption = [&](const TThemeItemInfo& i) {
        // The image starts in PopupColor, a blend that isn't pure white, so white pixels counted
        // afterwards can only come from the embossing.
        QImage image = Image(80, 20, New->PopupColor);
        TThemeCanvas canvas(image);
        // clNone as the text colour leaves the choice to the theme, which is why the result is
        // searched for GetItemTextColor(). The font has no smoothing, so glyph pixels match that
        // colour exactly.
        New->PaintCaption(canvas, {0, 0, 80, 20}, i, u"Open"_s, Qt::AlignLeft | Qt::AlignVCenter, false,
                          clNone, SharpFont());
        return image;
    };
    const QImage plain = caption(item);
    EXPECT_GT(Count(plain, New->GetItemTextColor(item)), 0);
    EXPECT_EQ(Count(plain, clBtnHighlight), 0);
    TThemeItemInfo idle = item;
    // Only the hover differs from the item above, so it alone decides between greyed and embossed
    // text. Embossing needs both of its colours, hence the two counts.
    idle.HoverKind = hkNone;
    const QImage embossed = caption(idle);
    EXPECT_GT(Count(embossed, clBtnHighlight), 0);
    EXPECT_GT(Count(embossed, clBtnShadow), 0);
}

TEST_F(FlatThemes, CaptionShifts) {
    const auto box = [&](TTBXOfficeXPBaseTheme& theme, const TThemeItemInfo& item) {
        QImage image = Image(60, 20);
        TThemeCanvas canvas(image);
        // PaintCaption() is called on the concrete class, so the lambda first finds out which
        // theme it was given. The static_cast in the other branch holds as long as it is called
        // with just these two themes.
        if (auto* n = dynamic_cast<TTBXNewOfficeXPOVTheme*>(&theme))
            n->PaintCaption(canvas, {0, 0, 60, 20}, item, u"Go"_s, Qt::AlignCenter, false, Black,
                            SharpFont());
        else
            static_cast<TTBXOfficeXPOVTheme&>(theme).PaintCaption(canvas, {0, 0, 60, 20}, item, u"Go"_s,
                                                                  Qt::AlignCenter, false, Black, SharpFont());
        // The result is the bounding box of the text, so the comparisons detect a shift in
        // position without depending on glyph shapes.
        return Painted(image);
    };
    const QRect still = box(*New, ToolbarItem());
    // With nothing drawn, the checks that a caption stays in place would compare two empty boxes
    // and pass.
    ASSERT_FALSE(still.isEmpty());
    TThemeItemInfo pushed = ToolbarItem();
    pushed.Pushed = true;
    EXPECT_EQ(box(*New, pushed), still.translated(1, 1));
    TThemeItemInfo checked = ToolbarItem();
    checked.Selected = true;
    EXPECT_EQ(box(*New, checked), still.translated(1, 1));
    // The reference box came from NewOfficeXPOV, so this also shows that both themes put an
    // unshifted caption in the same spot.
    EXPECT_EQ(box(*Old, pushed), still) << "OfficeXPOV never moves its captions";

    // Still pushed, just moved to a menu bar. It shifts like a tool-bar item until FlatMenus is
    // set and the colours are rebuilt.
    TThemeItemInfo bar = pushed;
    bar.ViewType = ViewKind::MenuBar;
    EXPECT_EQ(box(*New, bar), still.translated(1, 1));
    TThemeEnvironment flat;
    flat.FlatMenus = true;
    Rebuild(flat);
    EXPECT_EQ(box(*New, bar), still) << "flat menus keep menu-bar captions in place";

    // A disabled caption is embossed only without visual styles.
    TThemeItemInfo disabled = ToolbarItem();
    disabled.Enabled = false;
    QImage image = Image(60, 20);
    TThemeCanvas canvas(image);
    New->PaintCaption(canvas, {0, 0, 60, 20}, disabled, u"Go"_s, Qt::AlignCenter, false, clNone, SharpFont());
    EXPECT_GT(Count(image, clBtnHighlight), 0);
    TThemeEnvironment styles;
    styles.VisualStyles = true;
    // The new environment replaces the flat-menu one completely, so visual styles are the only
    // flag on for this last painting.
    Rebuild(styles);
    // A second image is needed: the first already holds the white pixels of the embossed caption.
    QImage plain = Image(60, 20);
    TThemeCanvas plainCanvas(plain);
    New->PaintCaption(plainCanvas, {0, 0, 60, 20}, disabled, u"Go"_s, Qt::AlignCenter, false, clNone,
                      SharpFont());
    EXPECT_EQ(Count(plain, clBtnHighlight), 0);
}

TEST_F(FlatThemes, SplitButtons) {
    TThemeItemInfo item = ToolbarItem();
    item.HoverKind = hkMouse;
    const TColor body = New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Body;
    const TColor frame = New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Frame;
    // The three paintings share this image. The right part covers x = 20 to 31 and the left part x
    // = 0 to 19, so column 19 is where the left part's right frame shows or disappears.
    QImage image = Image(40, 20);
    TThemeCanvas canvas(image);
    item.ComboPart = cpSplitRight;
    New->PaintButton(canvas, {20, 0, 32, 20}, item);
    EXPECT_EQ(canvas.Pixel(20, 0), frame);
    EXPECT_EQ(canvas.Pixel(20, 5), body) << "the right part's body covers the frame it shares";
    EXPECT_EQ(canvas.Pixel(31, 5), frame);
    item.ComboPart = cpSplitLeft;
    New->PaintButton(canvas, {0, 0, 20, 20}, item);
    EXPECT_EQ(canvas.Pixel(19, 5), frame) << "closed: the left part keeps its right frame";
    // An open drop-down moves the left part to the bPopupParent row and widens it by one pixel.
    // Its right frame then lies on column 20, and column 19, a frame pixel a moment ago, becomes
    // body.
    item.IsPopupParent = true;
    item.Pushed = true;
    New->PaintButton(canvas, {0, 0, 20, 20}, item);
    EXPECT_EQ(canvas.Pixel(19, 5), New->ButtonColors[TTBXOfficeXPBaseTheme::bPopupParent].Body)
        << "open: one pixel wider";
}

TEST_F(FlatThemes, ToolbarBorderColourUnderVisualStyles) {
    struct Case {
        TColor Face, Want;
    };
    // Mix(face, black, 235) less 0, 3 and 9 per channel.
    for (const Case c :
         {Case{RGB(236, 233, 216), RGB(216, 210, 189)}, Case{RGB(224, 223, 227), RGB(205, 201, 199)},
          Case{Face, Shadow}, Case{RGB(0, 2, 8), Shadow}, Case{RGB(40, 40, 9), Shadow}}) {
        // Traced for (236, 233, 216): 236 · 235 div 256 = 216, 233 gives 213 − 3 = 210, and 216
        // gives 198 − 9 = 189. For (40, 40, 9) the last channel would be 8 − 9 = −1, and the
        // shadow colour is used. The classic face takes the shadow colour too, though its channels
        // stay positive.
        Scheme()[15] = c.Face;
        TThemeEnvironment styles;
        styles.VisualStyles = true;
        New->SetupColorCache(styles);
        EXPECT_EQ(ColorToRGB(TTBXNewOfficeXPOVTheme::ToolbarBorderColor()), c.Want);
        QImage image = Image(40, 20);
        TThemeCanvas canvas(image);
        TThemeToolbarInfo info;
        // Without dragging there is no grip, so the pixels read below belong to the border alone:
        // right and bottom in the computed colour, top in white.
        info.AllowDrag = false;
        New->PaintToolbarNCArea(canvas, {0, 0, 40, 20}, info);
        EXPECT_EQ(canvas.Pixel(39, 10), c.Want);
        EXPECT_EQ(canvas.Pixel(10, 19), c.Want);
        EXPECT_EQ(canvas.Pixel(10, 0), White);
    }
}

TEST_F(FlatThemes, ClassicToolbarGripAndCloseButton) {
    QImage image = Image(60, 30);
    TThemeCanvas canvas(image);
    TThemeToolbarInfo info;
    info.GripSize = 10;
    info.GripStyle = 0;
    New->PaintToolbarNCArea(canvas, {0, 0, 60, 30}, info);
    // Raised inner border, then two raised bars from x = 1 + 2 and 1 + 5.
    EXPECT_EQ(canvas.Pixel(0, 10), White);
    EXPECT_EQ(canvas.Pixel(59, 10), Shadow);
    EXPECT_EQ(canvas.Pixel(3, 10), White);
    // Each bar is 3 pixels wide, white on its left and shadow on its right: x = 3 to 5 and x = 6
    // to 8. Column 9 is therefore background again.
    EXPECT_EQ(canvas.Pixel(5, 10), Shadow);
    EXPECT_EQ(canvas.Pixel(6, 10), White);
    EXPECT_EQ(canvas.Pixel(8, 10), Shadow);
    EXPECT_EQ(canvas.Pixel(3, 27), White) << "the highlight pixel at the bar's bottom left";
    EXPECT_EQ(canvas.Pixel(9, 10), Paper);

    QImage closing = Image(60, 30);
    TThemeCanvas closeCanvas(closing);
    // With these two bits set the button is painted from the hot row. For L = 1, T = 1 and R = 11
    // the rectangle is (2, 2, 12, 11), so (2, 2) is its corner and (6, 9) lies inside it.
    info.CloseButtonState = 1 | 2;
    New->PaintToolbarNCArea(closeCanvas, {0, 0, 60, 30}, info);
    // The close button (L + 1, T + 1, R + 1, T + R − L) of the grip area (1, 1, 11, 29).
    EXPECT_EQ(closeCanvas.Pixel(2, 2), New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Frame);
    EXPECT_EQ(closeCanvas.Pixel(6, 9), New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Body);
    EXPECT_EQ(closeCanvas.Pixel(3, 9), New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Text) << "the cross";
}

TEST_F(FlatThemes, OfficeXPToolbarBlockOrDitheredEdge) {
    TThemeToolbarInfo info;
    info.AllowDrag = false;
    info.Brush = Old->ToolbarColor;
    QImage block = Image(30, 20);
    TThemeCanvas canvas(block);
    Old->PaintToolbarNCArea(canvas, {0, 0, 30, 20}, info);
    EXPECT_EQ(canvas.Pixel(0, 0), Paper);
    EXPECT_EQ(canvas.Pixel(1, 1), Paper) << "cut corner";
    // The block is inset by one pixel on each side, x = 1 to 28, and its corner pixel (1, 1) is
    // left out, so the top row begins at x = 2.
    EXPECT_EQ(canvas.Pixel(2, 1), Old->ToolbarColor);
    EXPECT_EQ(canvas.Pixel(28, 10), Old->ToolbarColor);
    EXPECT_EQ(canvas.Pixel(29, 10), Paper);

    // A white face (intensity 255) gets the dithered edge.
    Scheme()[15] = White;
    Old->SetupColorCache({});
    // The brush is a copy of the theme's colour, so it has to be taken again after the rebuild.
    info.Brush = Old->ToolbarColor;
    QImage dither = Image(30, 20);
    TThemeCanvas ditherCanvas(dither);
    Old->PaintToolbarNCArea(ditherCanvas, {0, 0, 30, 20}, info);
    const TColor disabled = Old->ButtonColors[TTBXOfficeXPBaseTheme::bDisabled].Text;
    EXPECT_EQ(ditherCanvas.Pixel(0, 0), Paper) << "corners left out";
    EXPECT_EQ(ditherCanvas.Pixel(2, 0), ColorToRGB(Old->ToolbarColor));
    // On the edge the two colours alternate by pixel: x = 2 has the tool-bar colour, x = 3 the
    // disabled text colour. The corner is skipped, and (5, 5) shows that the inside is plain.
    EXPECT_EQ(ditherCanvas.Pixel(3, 0), disabled);
    EXPECT_EQ(ditherCanvas.Pixel(5, 5), ColorToRGB(Old->ToolbarColor));

    // A menu bar is always a block.
    info.ViewType = ViewKind::MenuBar;
    // The face is still white here, so the view kind alone turns the dither off. At (3, 0), a
    // dither pixel a moment ago, the block's one-pixel inset now leaves the background.
    QImage bar = Image(30, 20);
    TThemeCanvas barCanvas(bar);
    Old->PaintToolbarNCArea(barCanvas, {0, 0, 30, 20}, info);
    EXPECT_EQ(barCanvas.Pixel(3, 0), Paper);
    EXPECT_EQ(barCanvas.Pixel(3, 1), ColorToRGB(Old->ToolbarColor));
}

TEST_F(FlatThemes, OfficeXPGripLines) {
    QImage image = Image(20, 30);
    TThemeCanvas canvas(image);
    TThemeToolbarInfo info;
    info.AllowDrag = true;
    info.GripStyle = 2;
    info.GripSize = 8;
    // Border style 0 leaves the grip lines as the thing to look for; pixels between and beside
    // them still read Paper.
    info.BorderStyle = 0;
    info.Brush = Old->ToolbarColor;
    Old->PaintToolbarNCArea(canvas, {0, 0, 20, 30}, info);
    // R shrinks by 2: grip area (2, 2, 10, 28); single style offset 1: x 3..5;
    // lines at y = 5, 7, ... while y < 25.
    EXPECT_EQ(canvas.Pixel(3, 5), Old->GripColor);
    EXPECT_EQ(canvas.Pixel(5, 5), Old->GripColor);
    EXPECT_EQ(canvas.Pixel(6, 5), Paper);
    EXPECT_EQ(canvas.Pixel(3, 6), Paper);
    EXPECT_EQ(canvas.Pixel(3, 23), Old->GripColor);
    // 25 would be the next line, but y < 25 no longer holds. The last one is at 23, which makes
    // ten lines from y = 5 in steps of 2.
    EXPECT_EQ(canvas.Pixel(3, 25), Paper);
}

TEST_F(FlatThemes, StatusBarGripGroups) {
    const TColor hl = White, sh = Shadow, face = Face;
    struct Case {
        int N;
        std::vector<TColor> Group;
    };
    // The colour group depends on the grip's size N, and the cases sit at both ends of each range:
    // 8 gives two colours, 9 to 11 and 12 to 14 give two different sets of three, and 15 and more
    // gives four.
    const Case cases[] = {{8, {sh, hl}},           {9, {face, sh, hl}}, {11, {face, sh, hl}},
                          {12, {sh, sh, hl}},      {14, {sh, sh, hl}},  {15, {face, sh, sh, hl}},
                          {20, {face, sh, sh, hl}}};
    for (const Case& c : cases) {
        QImage neu = Image(30, 30), old = Image(30, 30);
        TThemeCanvas newCanvas(neu), oldCanvas(old);
        New->PaintStatusBar(newCanvas, {30 - c.N, 30 - c.N, 30, 30}, 3);
        Old->PaintStatusBar(oldCanvas, {30 - c.N, 30 - c.N, 30, 30}, 3);
        const size_t n = c.Group.size();
        // The group is drawn three times over, so a row read from right to left crosses 3 · n
        // diagonal lines: 6 pixels for N = 8, 12 for N = 15. k % n picks the colour inside the
        // group.
        for (size_t k = 0; k < 3 * n; ++k) {
            // Each line starts on the row above the bottom one (NewOfficeXPOV)
            // or on the bottom row (OfficeXPOV), k pixels further left.
            EXPECT_EQ(newCanvas.Pixel(28 - int(k), 28), ColorToRGB(c.Group[k % n])) << c.N << " " << k;
            EXPECT_EQ(oldCanvas.Pixel(29 - int(k), 29), ColorToRGB(c.Group[k % n])) << c.N << " " << k;
        }
        // The closing polyline of NewOfficeXPOV in the status-bar colour.
        EXPECT_EQ(newCanvas.Pixel(29, 29), Face);
        // The far end of that polyline on the bottom row. For N = 8 the group has 2 colours, so
        // the row runs from x = 29 to 29 − 6 = 23.
        EXPECT_EQ(newCanvas.Pixel(29 - int(3 * n), 29), Face);
    }
}

TEST_F(FlatThemes, StatusPanes) {
    QImage image = Image(40, 20);
    TThemeCanvas canvas(image);
    New->PaintStatusBar(canvas, {0, 0, 40, 20}, 1);
    EXPECT_EQ(canvas.Pixel(0, 5), Shadow);
    EXPECT_EQ(canvas.Pixel(37, 5), White) << "a pane ends 2 pixels early";
    // The pane's last column is 37 of 0 to 39, which leaves the two columns after it as
    // background.
    EXPECT_EQ(canvas.Pixel(39, 5), Paper);
    QImage flat = Image(40, 20);
    TThemeCanvas flatCanvas(flat);
    // OfficeXPOV draws its pane as a flat frame in one colour over the full width, so both outer
    // columns are checked for the same value.
    Old->PaintStatusBar(flatCanvas, {0, 0, 40, 20}, 2);
    EXPECT_EQ(flatCanvas.Pixel(0, 5), Old->StatusPaneFrameColor);
    EXPECT_EQ(flatCanvas.Pixel(39, 5), Old->StatusPaneFrameColor);
}

TEST_F(FlatThemes, OfficeXPIcons) {
    // An opaque single-colour square, so its silhouette is the full 4 by 4 area and one pixel
    // tells whether icon, shadow or background is on top there.
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(QColor(200, 40, 40));
    TThemeImageList images;
    images.Images = {icon};
    const TColor red = RGB(200, 40, 40);
    const auto paint = [&](const TThemeItemInfo& item) {
        QImage image = Image(10, 10, Face);
        TThemeCanvas canvas(image);
        // The target rectangle has exactly the icon's size, so an unshifted icon covers 3 to 6 in
        // both directions, and the pixels around it reveal a lift or a shadow.
        Old->PaintImage(canvas, {3, 3, 7, 7}, item, images, 0);
        return image;
    };
    // Idle: faded towards the window colour, weight 178.
    EXPECT_EQ(At(paint(ToolbarItem()), 4, 4), Mix(red, White, 178));
    // Hot: the full silhouette in the icon-shadow colour one pixel down and
    // right, the icon one pixel up and left.
    TThemeItemInfo hot = ToolbarItem();
    hot.HoverKind = hkMouse;
    const QImage lifted = paint(hot);
    // Lifted, the icon covers 2 to 5 and its shadow 4 to 7. So (2, 2) is icon, (7, 7) and (6, 7)
    // are shadow, and (3, 7) is just left of the shadow and keeps the background.
    EXPECT_EQ(At(lifted, 2, 2), red);
    EXPECT_EQ(At(lifted, 7, 7), Old->IconShadowColor);
    EXPECT_EQ(At(lifted, 6, 7), Old->IconShadowColor);
    EXPECT_EQ(At(lifted, 3, 7), Face);
    TThemeItemInfo parent = hot;
    parent.Pushed = true;
    parent.IsPopupParent = true;
    EXPECT_EQ(At(paint(parent), 7, 7), Old->IconShadowColor) << "a pushed popup parent is lifted too";
    TThemeItemInfo checked = hot;
    checked.Selected = true;
    const QImage flat = paint(checked);
    // The checked icon is back at 3 to 6 and in its full colour: selection takes away the lift and
    // the shadow, but hover still prevents the fading.
    EXPECT_EQ(At(flat, 3, 3), red);
    EXPECT_EQ(At(flat, 7, 7), Face) << "a selected icon has no shadow";
    // Not faded in high contrast, in low colour, or on a dark background.
    for (const bool highContrast : {true, false}) {
        TThemeEnvironment env;
        // Exactly one of the two flags is set on each pass, so each is shown to stop the fading by
        // itself.
        env.HighContrast = highContrast;
        env.LowColor = !highContrast;
        Old->SetupColorCache(env);
        EXPECT_EQ(At(paint(ToolbarItem()), 4, 4), red);
    }
    Old->SetupColorCache({});
    Scheme()[15] = RGB(20, 20, 20);
    // Index 5 is the window colour, which the item background can draw on, so it is darkened along
    // with the face. The rebuild that follows is needed before either edit shows.
    Scheme()[5] = RGB(0, 0, 40);
    Old->SetupColorCache({});
    // Checks the premise of the next line: the background really has to be dark, or the unfaded
    // icon would prove nothing.
    EXPECT_LT(Intensity(Old->GetItemImageBackground(ToolbarItem())), 64);
    EXPECT_EQ(At(paint(ToolbarItem()), 4, 4), red) << "dark background: drawn normally";
    // Disabled: the silhouette in the disabled text colour.
    TThemeItemInfo disabled = ToolbarItem();
    // The dark scheme is still in force, so the expected text colour is read from the theme and
    // not written out as a constant.
    disabled.Enabled = false;
    EXPECT_EQ(At(paint(disabled), 4, 4),
              ColorToRGB(Old->ButtonColors[TTBXOfficeXPBaseTheme::bDisabled].Text));
}

TEST_F(FlatThemes, NewOfficeXPIdleIconsKeepTheirColour) {
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(QColor(200, 40, 40));
    TThemeImageList images;
    images.Images = {icon};
    QImage image = Image(10, 10, Face);
    TThemeCanvas canvas(image);
    New->PaintImage(canvas, {3, 3, 7, 7}, ToolbarItem(), images, 0);
    // Mixed at weight 255: (p·255) div 256.
    EXPECT_EQ(canvas.Pixel(4, 4), Mix(RGB(200, 40, 40), White, 255));
    // An idle icon isn't lifted, so the pixel up and left of its rectangle keeps the background.
    EXPECT_EQ(canvas.Pixel(2, 2), Face);
    // A list that draws its own states gets the flags.
    bool enabled = false, hot = false, selected = true;
    TThemeImageList own;
    // The three locals start out opposite to the values expected below, so the test also fails if
    // the list's own drawing is never called. Keyboard hover has to arrive as the hot flag, just
    // as mouse hover would.
    own.DrawState = [&](TThemeCanvas&, QPoint, int, bool e, bool h, bool s) {
        enabled = e;
        hot = h;
        selected = s;
    };
    TThemeItemInfo item = ToolbarItem();
    item.HoverKind = hkKeyboard;
    New->PaintImage(canvas, {0, 0, 4, 4}, item, own, 0);
    EXPECT_TRUE(enabled && hot && !selected);
}

TEST_F(FlatThemes, OfficeXPDockPanelFrames) {
    struct Case {
        TColor Face;
        bool LowColor;
        TColor Second; // the dither's second colour, none for the plain frame
    };
    const TColor e = RGB(90, 120, 150);
    // The plain frame is for a face of middling brightness. Low colour, a very dark face and a
    // very bright face bring the dither, with white as the second colour on the dark face and the
    // shadow colour on the other two.
    for (const Case c : {Case{Face, false, clNone}, Case{Face, true, Shadow},
                         Case{RGB(20, 20, 20), false, White}, Case{RGB(252, 252, 252), false, Shadow}}) {
        Scheme()[15] = c.Face;
        TThemeEnvironment env;
        env.LowColor = c.LowColor;
        Old->SetupColorCache(env);
        QImage image = Image(40, 40);
        TThemeCanvas canvas(image);
        TThemeDockPanelInfo info;
        info.EffectiveColor = e;
        info.BorderSize = {3, 3};
        Old->PaintDockPanelNCArea(canvas, {0, 0, 40, 40}, info);
        if (c.Second == clNone) {
            // In the plain frame the outermost ring has the face colour and the ring inside it the
            // panel's own colour. Three of that ring's corners are not alike: both upper ones take
            // the face colour, the lower left one stays in the panel colour.
            EXPECT_EQ(canvas.Pixel(0, 20), c.Face);
            EXPECT_EQ(canvas.Pixel(1, 20), e);
            EXPECT_EQ(canvas.Pixel(1, 1), c.Face) << "corner";
            EXPECT_EQ(canvas.Pixel(38, 1), c.Face) << "top-right corner of a vertical panel";
            EXPECT_EQ(canvas.Pixel(1, 38), e);
        } else {
            EXPECT_EQ(canvas.Pixel(0, 20), e);
            // The checkerboard: e where x + y is even.
            EXPECT_EQ(canvas.Pixel(1, 21), e);
            // 1 + 20 = 21 is odd, so the second colour shows here, while 1 + 21 = 22 gives the
            // panel colour. The dither is one pixel wide: columns 0 and 2 on either side are
            // plain.
            EXPECT_EQ(canvas.Pixel(1, 20), c.Second);
            EXPECT_EQ(canvas.Pixel(1, 1), e) << "corner";
            EXPECT_EQ(canvas.Pixel(2, 20), e);
        }
    }
}

TEST_F(FlatThemes, FloatingWindows) {
    TThemeWindowInfo info;
    info.BorderSize = {2, 2};
    // The client plus both borders gives the window's width, 56 + 2 · 2 = 60, so the sizes here
    // have to change together with the image.
    info.ClientWidth = 56;
    info.ClientHeight = 20;
    info.Caption = u"Tools"_s;
    info.Brush = Old->ToolbarColor;
    // OfficeXPOV: a flat ring in the frame colour; the inactive close button
    // uses the disabled row.
    info.Active = false;
    QImage image = Image(60, 40);
    TThemeCanvas canvas(image);
    Old->PaintFloatingBorder(canvas, {0, 0, 60, 40}, info);
    EXPECT_EQ(canvas.Pixel(0, 30), Old->WindowFrameColors[0].Border);
    EXPECT_EQ(canvas.Pixel(1, 30), Old->ToolbarColor) << "the polyline just outside the client";
    EXPECT_EQ(canvas.Pixel(2, 30), Paper) << "client left alone";
    EXPECT_EQ(canvas.Pixel(5, 4), Old->WindowFrameColors[0].Caption);
    // The caption height comes from the environment and isn't fixed by this test. The line under
    // the caption is the last row of that height, counted from the 2-pixel border.
    const int ch = ThemeEnvironment().SmallCaptionHeight;
    EXPECT_EQ(canvas.Pixel(5, 2 + ch - 1), Old->ToolbarColor) << "a line under the caption";
    EXPECT_EQ(canvas.Pixel(57, 6), Old->WindowFrameColors[0].Caption)
        << "the disabled row has no frame: the caption colour stays";

    // NewOfficeXPOV without visual styles: the raised edge, a system caption,
    // a button-face line under it; the client left alone.
    QImage classic = Image(60, 40);
    TThemeCanvas classicCanvas(classic);
    // The same window, now active. What changes besides is the theme, so the classic edge below is
    // NewOfficeXPOV's own.
    info.Active = true;
    New->PaintFloatingBorder(classicCanvas, {0, 0, 60, 40}, info);
    EXPECT_EQ(classicCanvas.Pixel(0, 30), RGB(223, 223, 223));
    // The outer edge colours are those pinned for the system indexes 22 (light, on the left) and
    // 21 (dark, on the right), which is what makes the frame look raised.
    EXPECT_EQ(classicCanvas.Pixel(59, 30), RGB(64, 64, 64));
    EXPECT_EQ(classicCanvas.Pixel(30, 2 + ch - 1), Face);
    EXPECT_EQ(classicCanvas.Pixel(2, 30), Paper);
}

TEST_F(FlatThemes, VisualStyleBranchesWithTheFlagForcedOn) {
    // Without visual styles the dock paints nothing; with them the style's
    // tool-bar background fills it.
    QImage dock = Image(40, 20);
    TThemeCanvas dockCanvas(dock);
    New->PaintDock(dockCanvas, {0, 0, 40, 20}, {0, 0, 40, 20}, 1);
    EXPECT_TRUE(Painted(dock).isEmpty());
    TThemeEnvironment styles;
    styles.VisualStyles = true;
    New->SetupColorCache(styles);
    // The first painting left the image untouched, so it can be reused. The rectangle is 19 pixels
    // high, and the painted box must come out 20 high because the last argument, 3, names a side
    // dock.
    New->PaintDock(dockCanvas, {0, 0, 40, 19}, {0, 0, 40, 19}, 3);
    EXPECT_EQ(Painted(dock), QRect(0, 0, 40, 20)) << "left and right docks reach one pixel lower";

    // The grip: 6 pixels wide, centred in the grip area, its bottom one
    // pixel up for a tool bar lower than 25 pixels.
    QImage bar = Image(60, 24);
    TThemeCanvas barCanvas(bar);
    TThemeToolbarInfo info;
    info.BorderStyle = 0;
    info.GripSize = 10;
    New->PaintToolbarNCArea(barCanvas, {0, 0, 60, 24}, info);
    const QRect grip = Painted(bar);
    // Centring 6 pixels in a grip size of 10 gives x = (10 − 6) / 2 = 2, and the bar's 24 pixels
    // less one give the height 23. The test asks for containment, since the style decides which
    // pixels inside it draws.
    EXPECT_TRUE(QRect(2, 0, 6, 23).contains(grip)) << grip.x() << "," << grip.y() << " " << grip.width();
    EXPECT_FALSE(grip.isEmpty());

    // Status bar: the style's panel, item frames and size grip, each in its
    // rectangle.
    for (const int part : {0, 1, 2, 3}) {
        QImage status = Image(40, 40);
        TThemeCanvas statusCanvas(status);
        // The 20 by 20 rectangle sits in the middle of a 40 by 40 image, so a style that paints
        // past its rectangle shows up in the box.
        New->PaintStatusBar(statusCanvas, {10, 10, 30, 30}, part);
        const QRect painted = Painted(status);
        // Item frames may be nothing in a flat style.
        EXPECT_TRUE(painted.isEmpty() || QRect(10, 10, 20, 20).contains(painted)) << part;
        // Parts 0 and 3, the panel and the size grip, must leave something; parts 1 and 2 are the
        // item frames that may stay blank.
        if (part == 0 || part == 3) {
            EXPECT_FALSE(painted.isEmpty()) << part;
        }
    }

    // A floating frame: the style's frame and caption, the client left alone.
    QImage window = Image(60, 50);
    TThemeCanvas windowCanvas(window);
    TThemeWindowInfo frame;
    frame.BorderSize = {2, 2};
    frame.ClientHeight = 20;
    frame.Caption = u"Tools"_s;
    New->PaintFloatingBorder(windowCanvas, {0, 0, 60, 50}, frame);
    EXPECT_EQ(Painted(window).width(), 60);
    // The client is measured from the bottom: 50 − 2 − 20 = 28 is its first row and 48 the row
    // after its last. The caption and its surroundings take what lies above.
    for (int y = 28; y < 48; ++y)
        for (int x = 2; x < 58; ++x)
            ASSERT_EQ(windowCanvas.Pixel(x, y), Paper) << x << "," << y;

    // The dock-panel caption: a gradient from +12 to −12 of its colour.
    QImage panel = Image(60, 40);
    TThemeCanvas panelCanvas(panel);
    TThemeDockPanelInfo dockPanel;
    New->PaintDockPanelNCArea(panelCanvas, {0, 0, 60, 40}, dockPanel);
    EXPECT_NE(panelCanvas.Pixel(30, 2), panelCanvas.Pixel(30, 16));
    // Row 16 has the gradient's dark end, Lighten(Face, −12). The line above only needs the rows
    // to differ, which rules out a flat fill.
    EXPECT_EQ(panelCanvas.Pixel(30, 16), Lighten(Face, -12));
}

TEST_F(FlatThemes, PopupSeparatorsAndFrames) {
    TThemeItemInfo separator;
    separator.ViewType = ViewKind::PopupMenu;
    separator.PopupMargin = 20;
    for (const bool enabled : {true, false}) {
        // The flag decides about the line alone; the image column is filled either way.
        separator.Enabled = enabled;
        QImage image = Image(100, 8);
        TThemeCanvas canvas(image);
        New->PaintSeparator(canvas, {0, 0, 100, 8}, separator, true);
        EXPECT_EQ(canvas.Pixel(21, 2), New->ToolbarColor) << "the image column is filled";
        // The column is two pixels wider than the margin, 20 + 2 = 22, so x = 21 is its last
        // pixel. The line begins at x = 29 and runs to the right edge, with an untouched gap
        // between the two.
        EXPECT_EQ(canvas.Pixel(22, 2), Paper);
        EXPECT_EQ(canvas.Pixel(28, 4), Paper);
        EXPECT_EQ(canvas.Pixel(29, 4), enabled ? New->PopupSeparatorColor : Paper);
        EXPECT_EQ(canvas.Pixel(99, 4), enabled ? New->PopupSeparatorColor : Paper);
    }

    QImage image = Image(60, 60);
    TThemeCanvas canvas(image);
    Old->PaintPopupNCArea(canvas, {10, 20, 50, 50}, TThemePopupInfo{});
    EXPECT_EQ(canvas.Pixel(10, 20), Old->PopupFrameColor);
    EXPECT_EQ(canvas.Pixel(15, 20), Old->PopupFrameColor) << "no parent: no connecting line";
    EXPECT_EQ(canvas.Pixel(30, 30), Old->PopupColor);
    TThemePopupInfo below;
    // The item ends at y = 21, exclusive, so its last row is the popup's top row, y = 20. That
    // shared row is what lets the popup open its frame towards the item.
    below.ParentItem = {10, 0, 30, 21};
    Old->PaintPopupNCArea(canvas, {10, 20, 50, 50}, below);
    EXPECT_EQ(canvas.Pixel(10, 20), Old->PopupFrameColor);
    EXPECT_EQ(canvas.Pixel(11, 20), Old->ToolbarColor) << "joined to the item above";
    EXPECT_EQ(canvas.Pixel(28, 20), Old->ToolbarColor);
    // The item spans x = 10 to 29. The opening runs from 11 to 28, so the frame colour remains at
    // both ends and the outlines of item and popup meet.
    EXPECT_EQ(canvas.Pixel(29, 20), Old->PopupFrameColor);
}

TEST_F(FlatThemes, SpinButtonsShareTheHotBit) {
    TThemeItemInfo item;
    item.ViewType = ViewKind::Toolbar;
    item.HoverKind = hkMouse;
    const auto paint = [&](int state) {
        QImage image = Image(20, 22);
        TThemeCanvas canvas(image);
        // The item keeps its mouse hover throughout; the state bits decide which half looks hot or
        // pushed. The halves are read at y = 3 and y = 18, far from where they meet.
        New->PaintEditButton(canvas, {2, 1, 14, 21}, item, {2, state});
        return image;
    };
    const TColor hot = New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Body,
                 pushed = New->ButtonColors[TTBXOfficeXPBaseTheme::bPushed].Body;
    const QImage both = paint(2);
    EXPECT_EQ(At(both, 5, 3), hot);
    EXPECT_EQ(At(both, 5, 18), hot);
    // 2 heats both halves, and 4 pushes the upper one, which then takes precedence over its hot
    // look. The lower half stays hot.
    const QImage up = paint(2 | 4);
    EXPECT_EQ(At(up, 5, 3), pushed);
    EXPECT_EQ(At(up, 5, 18), hot);
    // 8 pushes the lower half. Without the hot bit the upper half gets just its frame, so its
    // inside still reads Paper. The line at x = 1 lies one pixel outside the rectangle, which
    // begins at 2.
    const QImage down = paint(8);
    EXPECT_EQ(At(down, 5, 1), White) << "not hot: the upper half framed in clWindow";
    EXPECT_EQ(At(down, 1, 5), White) << "with a clWindow line left of it";
    EXPECT_EQ(At(down, 5, 3), Paper);
    EXPECT_EQ(At(down, 5, 18), pushed);
}

TEST_F(FlatThemes, CheckBoxesAndRadios) {
    QImage image = Image(16, 16);
    TThemeCanvas canvas(image);
    // Control kind 1 is the check box, and state 2 gives the mixed look. The border is on column
    // 1, so the checkerboard starts at (2, 2).
    New->PaintFrameControl(canvas, {0, 0, 15, 15}, 1, 2);
    EXPECT_EQ(canvas.Pixel(1, 1), Shadow);
    // Mixed: a checkerboard of clWindow and clBtnFace and a clBtnShadow mark.
    EXPECT_EQ(canvas.Pixel(2, 2), White);
    EXPECT_EQ(canvas.Pixel(3, 2), Face);
    EXPECT_EQ(canvas.Pixel(5, 8), Shadow);
    QImage hot = Image(16, 16);
    TThemeCanvas hotCanvas(hot);
    // 8 adds the hot look to state 1, checked: frame, body and mark now all come from the bHot
    // row.
    New->PaintFrameControl(hotCanvas, {0, 0, 15, 15}, 1, 8 | 1);
    EXPECT_EQ(hotCanvas.Pixel(1, 1), New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Frame);
    EXPECT_EQ(hotCanvas.Pixel(2, 2), New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Body);
    EXPECT_EQ(hotCanvas.Pixel(5, 8), New->ButtonColors[TTBXOfficeXPBaseTheme::bHot].Text);
    QImage radio = Image(16, 16);
    TThemeCanvas radioCanvas(radio);
    New->PaintFrameControl(radioCanvas, {0, 0, 15, 15}, 2, 1);
    // The middle of the 15 by 15 circle is its dot. The corner (0, 0) lies outside the circle and
    // must stay unpainted.
    EXPECT_EQ(radioCanvas.Pixel(7, 7), New->ButtonColors[TTBXOfficeXPBaseTheme::bNormal].Text);
    EXPECT_EQ(radioCanvas.Pixel(0, 0), Paper);
}

TEST_F(FlatThemes, RegisteredAndNeverCurrent) {
    for (const QString& name : {u"NewOfficeXPOV"_s, u"OfficeXPOV"_s, u"StripesOV"_s, u"MirandaOV"_s})
        EXPECT_TRUE(ThemeRegistry().IsRegistered(name)) << name.toStdString();
    EXPECT_EQ(ThemeRegistry().CurrentTheme().Name(), u"Default"_s);
    // The fixture already holds an OfficeXPOV instance of its own, so the count is compared with
    // this starting value and not with zero.
    const int before = TTBXOfficeXPOVTheme::InstanceCount();
    TTBXTheme* a = ThemeRegistry().GetTheme(u"OfficeXPOV"_s);
    TTBXTheme* b = ThemeRegistry().GetTheme(u"OfficeXPOV"_s);
    // Asking twice yields one shared object, and the count rises by one, not two.
    EXPECT_EQ(a, b);
    EXPECT_NE(dynamic_cast<TTBXOfficeXPOVTheme*>(a), nullptr);
    EXPECT_EQ(TTBXOfficeXPOVTheme::InstanceCount(), before + 1);
    // Two GetTheme() calls need two releases, even though both returned the same pointer. After
    // the second one the shared instance is gone and neither pointer may be used.
    ThemeRegistry().ReleaseTheme(a);
    ThemeRegistry().ReleaseTheme(b);
    EXPECT_EQ(TTBXOfficeXPOVTheme::InstanceCount(), before);
}
