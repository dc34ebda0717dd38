/*
 * Paints tool bars, menus, docks, edit boxes, check boxes and floating windows in shades derived
 * from the system colours. SetupColorCache fills two tables of body, text and frame colours when
 * the theme is made. A paint method turns an item's state into a table row through ButtonRow or
 * MenuRow, lets PartColors or ButtonColorsOf fill in what the row leaves open, and draws with the
 * shape helpers of MirandaDraw. Rectangles exclude their Right and Bottom, so the last pixel lies
 * at Right - 1 and Bottom - 1. Within a method the order of drawing matters, as later strokes
 * cover earlier fills.
 */
#include "prefs/skins/MirandaOVTheme.h"

#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeDraw.h"

#include <QPainter>
#include <algorithm>
#include <functional>

using namespace ThemeColors;

namespace {

// Raised by the constructor and lowered by the destructor; InstanceCount reads it.
int LiveInstances = 0;

constexpr TColor cl3DDkShadow = SystemColor(21);

// True when all the given bits are set, whereas a plain & test is true for any one of them. For
// flags 5, a value of 4 fails and 7 passes. The view kinds made of several bits need this test.
bool HasFlags(int value, int flags) {
    return (value & flags) == flags;
}

bool IsEmbedded(int viewType) {
    return HasFlags(viewType, ViewKind::Toolbar | ViewKind::Embedded);
}

bool IsMenuBar(int viewType) {
    return HasFlags(viewType, ViewKind::MenuBar);
}

// Hover by keyboard counts as well as by mouse. Callers that treat a disabled item differently
// test for hkKeyboard themselves.
bool Hovered(const TThemeItemInfo& item) {
    return item.HoverKind != hkNone;
}

// Channel P + (K − P)·i div n.
TColor Step(TColor p, TColor k, int i, int n) {
    // System colours are resolved to real channels first, as their codes cannot be mixed. From 200
    // to 100 with n 4, steps 1 to 4 give 175, 150, 125 and 100; step 0 gives the first colour
    // unchanged. n must not be 0.
    const TColor a = ColorToRGB(p), b = ColorToRGB(k);
    const auto ch = [&](int x, int y) { return x + (y - x) * i / n; };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)),
               ch(GetBValue(a), GetBValue(b)));
}

// How far each row of the round box is drawn in on both sides, counted from the bottom row up.
// RoundGradientBox paints at most these eleven rows.
constexpr int RoundBoxInsets[11] = {3, 1, 1, 0, 0, 0, 0, 0, 1, 1, 3};

} // namespace

namespace MirandaDraw {

// Draws an outline whose left corners are cut by p pixels and right corners by c, then softens the
// cuts. For a rectangle from (0, 0) to (20, 10) with both cuts 2, the top edge runs from (2, 0) to
// (17, 0), and the right edge lies at x 19.
void RoundFrame(TThemeCanvas& canvas, const TThemeRect& q, int p, int c, TColor main, TColor second) {
    const int l = q.Left, t = q.Top, r = q.Right - 1, b = q.Bottom - 1;
    canvas.Polyline({{l + p, t},
                     {r - c, t},
                     {r, t + c},
                     {r, b - c},
                     {r - c, b},
                     {l + p, b},
                     {l, b - p},
                     {l, t + p},
                     {l + p, t}},
                    main);
    // The second colour goes over the right and bottom edges, which gives the frame a lit and a
    // shaded side.
    if (second != clNone)
        canvas.Polyline({{r, t + c}, {r, b - c}, {r - c, b}, {l + p - 1, b}}, second);
    // Without a main colour there is nothing to blend into the corners.
    if (main == clNone)
        return;
    // The corner pixel lies outside a cut outline, so it still shows the background. The blend of
    // the two is drawn one pixel outside the cut and smooths the step between them. The background
    // therefore has to be painted before the frame.
    TColor pen = Blend(canvas.Pixel(l, t), main, 60);
    if (p > 0) {
        canvas.Line({l - 1 + p, t}, {l - 1, t + p}, pen);
        canvas.Line({l - 1 + p, b}, {l - 1, b - p}, pen);
    }
    // The right corners blend with the second colour where there is one; otherwise they reuse the
    // pen of the left corners.
    if (second != clNone)
        pen = Blend(canvas.Pixel(r, b), second, 60);
    if (c > 0) {
        canvas.Line({r + 1 - c, t}, {r + 1, t + c}, pen);
        canvas.Line({r + 1 - c, b}, {r + 1, b - c}, pen);
    }
}

// The same outline as RoundFrame without the softened corners. Cuts of 0 give a plain rectangle,
// as the check box uses.
void CutCornerOutline(TThemeCanvas& canvas, const TThemeRect& q, int p, int c, TColor color) {
    const int l = q.Left, t = q.Top, r = q.Right - 1, b = q.Bottom - 1;
    canvas.Polyline({{l + p, t},
                     {r - c, t},
                     {r, t + c},
                     {r, b - c},
                     {r - c, b},
                     {l + p, b},
                     {l, b - p},
                     {l, t + p},
                     {l + p, t}},
                    color);
}

// Paints one strip a pixel wide for each step. Counting starts at 1, so the last strip has exactly
// the last colour and the first is already one step on: four rows from 0 to 200 get 50, 100, 150
// and 200. An empty rectangle paints nothing.
void GradientFill(TThemeCanvas& canvas, const TThemeRect& q, TColor first, TColor last, bool vertical) {
    const int n = vertical ? q.Height() : q.Width();
    if (n < 1)
        return;
    for (int i = 1; i <= n; ++i) {
        const TColor color = Step(first, last, i, n);
        if (vertical)
            canvas.Fill({q.Left, q.Top + i - 1, q.Right, q.Top + i}, color);
        else
            canvas.Fill({q.Left + i - 1, q.Top, q.Left + i, q.Bottom}, color);
    }
}

// Fills from the bottom row up, each row drawn in by RoundBoxInsets, so the corners come out
// round. It is meant for boxes up to eleven rows high; in a higher one the rows above stay
// unpainted. A box of fewer than two rows is left alone.
void RoundGradientBox(TThemeCanvas& canvas, const TThemeRect& q, TColor bottom, TColor top, TColor topRow) {
    const int h = q.Height() - 1;
    if (h < 1)
        return;
    // A given topRow takes the uppermost row out of the gradient. At a height of 11, h is 10:
    // without topRow the gradient ends at row 10; with it the gradient ends at row 9 and row 10
    // gets topRow.
    const int last = topRow != clNone ? h - 1 : h;
    for (int i = 0; i <= std::min(h, 10); ++i) {
        const int y = q.Bottom - 1 - i;
        const int k = RoundBoxInsets[i];
        // In a box two rows high with a topRow, last is 0, so the divisor 1 stands in for it.
        const TColor color = i > last ? topRow : Step(bottom, top, i, last > 0 ? last : 1);
        canvas.Fill({q.Left + k, y, q.Right - k, y + 1}, color);
    }
}

} // namespace MirandaDraw

TTBXMirandaOVTheme::TTBXMirandaOVTheme(const QString& name) : TTBXTheme(name) {
    ++LiveInstances;
    // The paint methods read the tables without checking them, so they are filled before the theme
    // can be used.
    SetupColorCache();
}

TTBXMirandaOVTheme::~TTBXMirandaOVTheme() {
    --LiveInstances;
}

int TTBXMirandaOVTheme::InstanceCount() {
    return LiveInstances;
}

// The order matters. The view colours come first because the contrasts below are measured against
// ToolbarColor and PopupColor, the hot menu row borrows the frame of the hot button row, and the
// snapping comes last, over the finished tables.
void TTBXMirandaOVTheme::SetupColorCache() {
    MenubarColor = clBtnFace;
    ToolbarColor = clBtnFace;
    PopupColor = clWindow;
    DockPanelColor = PopupColor;
    PopupFrameColor = clBtnShadow;
    EditFrameColor = clBtnShadow;
    EditFrameHotColor = Blend(clBtnFace, clWindow, 75);
    DisabledColor = Blend(clBtnShadow, clWindow, 90);

    const TColor normalText = Contrast(clBtnText, ToolbarColor, 180);
    // Each row holds body, text and frame. clNone marks a part the row leaves open: PartColors
    // fills it for embedded items, and GetItemColor falls back to the view's colour.
    ButtonColors[bNormal] = {clNone, normalText, clNone};
    ButtonColors[bDisabled] = {clNone, Contrast(Blend(clGrayText, clWindow, 70), ToolbarColor, 80),
                               Blend(clBtnFace, clWindow, 50)};
    ButtonColors[bSelected] = {clNone, normalText, clBtnShadow};
    ButtonColors[bPushed] = {Blend(clHighlight, clWhite, 50), clBtnText, clHighlight};
    ButtonColors[bHot] = {Blend(clHighlight, clWindow, 20), clBtnText, clBtnShadow};
    ButtonColors[bDisabledHot] = {clBtnHighlight, DisabledColor, clNone};
    ButtonColors[bSelectedHot] = {Contrast(Blend(clHighlight, clWhite, 25), ToolbarColor, 30), clBtnText,
                                  clBtnShadow};
    ButtonColors[bPopupParent] = {Blend(clHighlight, clWhite, 80), clBtnText, clBtnShadow};

    MenuItemColors[mNormal] = {clNone, Contrast(clBtnText, PopupColor, 180), clNone};
    MenuItemColors[mDisabled] = {clNone, Contrast(Blend(clGrayText, clWindow, 70), PopupColor, 80), clNone};
    MenuItemColors[mHot] = {clHighlight, clHighlightText, ButtonColors[bHot].Frame};
    MenuItemColors[mDisabledHot] = {PopupColor, Blend(clGrayText, clWindow, 50), clNone};

    // Every colour but the edit frames and S is snapped to the screen's.
    for (TColor* c : {&MenubarColor, &ToolbarColor, &PopupColor, &DockPanelColor, &PopupFrameColor})
        *c = Nearest(*c);
    // The methods below compare these entries with clNone, so Nearest has to hand clNone back
    // unchanged.
    for (TPartColors& row : ButtonColors)
        row = {Nearest(row.Body), Nearest(row.Text), Nearest(row.Frame)};
    for (TPartColors& row : MenuItemColors)
        row = {Nearest(row.Body), Nearest(row.Text), Nearest(row.Frame)};
}

// The first state that applies wins: disabled, then parent of an open popup, pushed, selected,
// hovered. An item both pushed and selected gets bPushed. A disabled item reacts to keyboard hover
// but not to the mouse.
TTBXMirandaOVTheme::TButtonRow TTBXMirandaOVTheme::ButtonRow(const TThemeItemInfo& item) {
    if (!item.Enabled)
        return item.HoverKind == hkKeyboard ? bDisabledHot : bDisabled;
    if (item.IsPopupParent)
        return bPopupParent;
    if (item.Pushed)
        return bPushed;
    if (item.Selected)
        return Hovered(item) ? bSelectedHot : bSelected;
    return Hovered(item) ? bHot : bNormal;
}

// Pushed and selected do not matter in a menu row; PaintMenuItem shows the selection by a button
// behind the image.
TTBXMirandaOVTheme::TMenuRow TTBXMirandaOVTheme::MenuRow(const TThemeItemInfo& item) {
    if (!item.Enabled)
        return item.HoverKind == hkKeyboard ? mDisabledHot : mDisabled;
    return Hovered(item) ? mHot : mNormal;
}

// An item in a popup menu that has the toolbar style, or is part of a combo, takes its colours
// from the button table instead.
bool TTBXMirandaOVTheme::IsMenuItem(const TThemeItemInfo& item) {
    return HasFlags(item.ViewType, ViewKind::PopupMenu) && !(item.ItemOptions & ItemOptions::ToolbarStyle) &&
           item.ComboPart == cpNone;
}

// Works on a copy of the row, so filling in the open parts for an embedded item does not change
// the table.
TTBXMirandaOVTheme::TPartColors TTBXMirandaOVTheme::PartColors(const TThemeItemInfo& item) const {
    TPartColors colors = IsMenuItem(item) ? MenuItemColors[MenuRow(item)] : ButtonColors[ButtonRow(item)];
    if (IsEmbedded(item.ViewType)) {
        if (colors.Body == clNone)
            colors.Body = ToolbarColor;
        if (colors.Frame == clNone)
            colors.Frame = clBtnShadow;
    }
    return colors;
}

// Uses the button row even for a menu item, because it serves the button drawn around an image and
// the background behind that image. Unlike PartColors it gives a selected embedded item the window
// frame colour, whatever the row says.
TTBXMirandaOVTheme::TPartColors TTBXMirandaOVTheme::ButtonColorsOf(const TThemeItemInfo& item) const {
    TPartColors colors = ButtonColors[ButtonRow(item)];
    if (IsEmbedded(item.ViewType)) {
        if (colors.Body == clNone)
            colors.Body = ToolbarColor;
        if (item.Selected)
            colors.Frame = clWindowFrame;
        else if (colors.Frame == clNone)
            colors.Frame = clBtnShadow;
    }
    return colors;
}

TColor TTBXMirandaOVTheme::GetItemColor(const TThemeItemInfo& item) {
    const TColor body = PartColors(item).Body;
    return body != clNone ? body : GetViewColor(item.ViewType);
}

// The tests run from the special to the general. In a menu or menu bar, a disabled item under
// keyboard hover gets the shadow colour and other disabled items get DisabledColor. An enabled one
// shows highlight text when hovered, which comes before the grey of a menu bar item without the
// MenuBarText option.
TColor TTBXMirandaOVTheme::GetItemTextColor(const TThemeItemInfo& item) {
    const bool toolbarStyle = item.ItemOptions & ItemOptions::ToolbarStyle;
    const bool menuBar = IsMenuBar(item.ViewType);
    if (!toolbarStyle && !item.Enabled && item.HoverKind == hkKeyboard)
        return clBtnShadow;
    if (!item.Enabled)
        return DisabledColor;
    if (!toolbarStyle || menuBar) {
        if (Hovered(item))
            return clHighlightText;
        if (menuBar && !(item.ItemOptions & ItemOptions::MenuBarText))
            return clGrayText;
        return clMenuText;
    }
    return clBtnText;
}

TColor TTBXMirandaOVTheme::GetItemImageBackground(const TThemeItemInfo& item) {
    const TColor body = ButtonColorsOf(item).Body;
    return body != clNone ? body : GetViewColor(item.ViewType);
}

// The kinds are tested in a fixed order, and the first bit found decides: a view with both the
// toolbar and the popup bit gets a toolbar colour. Views of no known kind get the button face.
TColor TTBXMirandaOVTheme::GetViewColor(int viewType) {
    if (viewType & ViewKind::Toolbar)
        return IsMenuBar(viewType) ? MenubarColor : ToolbarColor;
    if (viewType & ViewKind::Popup)
        return HasFlags(viewType, ViewKind::List) ? clWindow : PopupColor;
    if (viewType & ViewKind::DockPanel)
        return DockPanelColor;
    return clBtnFace;
}

// A floating bar or panel takes the system's window frame less one pixel, so a sizing frame of 4
// gives a border of 3. Docked ones and popups have 2.
QPoint TTBXMirandaOVTheme::GetViewBorder(int viewType) {
    const TThemeEnvironment& env = ThemeEnvironment();
    const bool toolbarOrPanel = viewType & (ViewKind::Toolbar | ViewKind::DockPanel);
    if (toolbarOrPanel && (viewType & ViewKind::Floating)) {
        if (viewType & ViewKind::Resizable)
            return {env.SizeFrameX - 1, env.SizeFrameY - 1};
        return {env.FixedFrameX - 1, env.FixedFrameY - 1};
    }
    if (toolbarOrPanel || (viewType & ViewKind::Popup))
        return {2, 2};
    return {0, 0};
}

// Sizes asked for by number; -1 answers a number this theme does not set. The theme uses two of
// them itself: 32 is the gap after a menu image in PaintMenuItem, and 60 is the border around an
// edit box in PaintEditFrame.
int TTBXMirandaOVTheme::GetIntegerMetric(int index) {
    switch (index) {
    case 10:
        return 12;
    case 20:
        return 8;
    case 21:
    case 32:
    case 33:
    case 34:
        return 3;
    case 35:
    case 50:
        return 5;
    case 36:
    case 37:
    case 61:
    case 62:
        return 2;
    case 60:
    case 66:
        return 1;
    case 65:
        return 14;
    default:
        return -1;
    }
}

bool TTBXMirandaOVTheme::GetBooleanMetric(int index) {
    return index == 5 || index == 6 || index == 7;
}

TThemeRect TTBXMirandaOVTheme::GetMargins(int kind) {
    switch (kind) {
    case 1:
        return {2, 2, 2, 2};
    case 2:
        return {0, 2, 0, 2};
    case 3:
        return {3, 1, 3, 1};
    default:
        return {};
    }
}

// Draws the button in layers: a base for embedded items, then the look of the strongest state,
// then the arrow of a split button's right half. An enabled item on a plain tool bar that is
// neither pushed, selected nor hovered gets no fill or frame, unless it is being designed.
void TTBXMirandaOVTheme::PaintButton(TThemeCanvas& canvas, const TThemeRect& handed,
                                     const TThemeItemInfo& item) {
    using namespace MirandaDraw;
    TThemeRect r = handed;
    const bool hot = (item.Enabled && Hovered(item)) || (!item.Enabled && item.HoverKind == hkKeyboard);
    // The corner cuts on the left and right. The halves of a split button have a cut of 1 where
    // they meet, and the right half starts one pixel earlier, so that the two borders share a
    // column. Items without the toolbar style have cuts of 1 on both sides.
    int p = 2, q = 2;
    if (item.ComboPart == cpSplitRight) {
        r.Left -= 1;
        p = 1;
    } else if (item.ComboPart == cpSplitLeft) {
        q = 1;
    }
    if (!(item.ItemOptions & ItemOptions::ToolbarStyle))
        p = q = 1;
    const TThemeRect inner = r.Inflated(-1);
    if (IsEmbedded(item.ViewType) && !hot) {
        if (item.Enabled) {
            canvas.Fill(inner, ToolbarColor);
            RoundFrame(canvas, r, p, q, clBtnShadow, clNone);
        } else {
            RoundFrame(canvas, r, p, q, clBtnFace, clNone);
        }
    }
    // Menu bar items are flat: the whole rectangle gets the hot menu colour, or nothing is drawn.
    // Returning here keeps the gradients and the split arrow away from them.
    if (IsMenuBar(item.ViewType)) {
        if ((item.Enabled && (item.Pushed || item.Selected)) || hot)
            canvas.Fill(handed, MenuItemColors[mHot].Body);
        return;
    }
    const int l = r.Left, t = r.Top;
    // Pushed goes from dark at the top to light at the bottom, with a darker line under the top
    // edge, which makes the button look sunken. The frame comes after the gradient, since its
    // corners blend with the pixels already there.
    if (item.Enabled && item.Pushed) {
        GradientFill(canvas, inner, Blend(clBtnFace, clBtnShadow, 60), Blend(clBtnHighlight, clBtnFace, 60),
                     true);
        RoundFrame(canvas, r, p, q, clBtnShadow, Blend(clBtnShadow, clBtnFace, 50));
        canvas.Line({l + p, t + 1}, {r.Right - q, t + 1}, Blend(clBtnFace, clBtnShadow, 45));
    } else if (item.Enabled && item.Selected && !Hovered(item)) {
        // Selected without hover also runs from dark to light; the hot look below runs the other
        // way and so seems raised. A selected item under the mouse takes the raised look.
        GradientFill(canvas, inner, clBtnFace, clBtnHighlight, true);
        RoundFrame(canvas, r, p, q, clBtnShadow, Blend(clBtnShadow, clBtnFace, 50));
        canvas.Line({l + p, t + 1}, {r.Right - q, t + 1}, Blend(clBtnShadow, clBtnFace, 25));
    } else if ((item.Enabled && item.Selected && Hovered(item)) || hot ||
               (item.ItemOptions & ItemOptions::Designing)) {
        GradientFill(canvas, inner, clBtnHighlight, clBtnFace, true);
        RoundFrame(canvas, r, p, q, ButtonColorsOf(item).Frame, clNone);
    }
    if (item.ComboPart == cpSplitRight)
        PaintDropDownArrow(canvas, r, item);
}

void TTBXMirandaOVTheme::PaintMenuItemFrame(TThemeCanvas& canvas, const TThemeRect& r,
                                            const TThemeItemInfo& item) {
    // The same test as hot in PaintButton: a disabled item is marked under keyboard hover, so that
    // the arrow keys show where they stand.
    if ((item.Enabled && Hovered(item)) || (!item.Enabled && item.HoverKind == hkKeyboard))
        canvas.Fill(r, MenuItemColors[mHot].Body);
}

void TTBXMirandaOVTheme::PaintCheckMark(TThemeCanvas& canvas, const TThemeRect& r,
                                        const TThemeItemInfo& item) {
    // The points form a closed tick around a spot just left of and below the middle. In a box from
    // 0 to 16, x is 6 and y is 9: the outline goes from (4, 7) down to (6, 9), up to (10, 5), and
    // back one pixel lower.
    const int x = (r.Left + r.Right) / 2 - 2, y = (r.Top + r.Bottom) / 2 + 1;
    const TColor color = item.Enabled ? clBlack : MenuItemColors[mDisabled].Text;
    canvas.Polyline(
        {{x - 2, y - 2}, {x, y}, {x + 4, y - 4}, {x + 4, y - 3}, {x, y + 1}, {x - 2, y - 1}, {x - 2, y - 2}},
        color);
}

void TTBXMirandaOVTheme::PaintChevron(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) {
    // The button goes first, as its gradient would cover the pattern.
    PaintButton(canvas, r, item);
    const TColor color = PartColors(item).Text;
    if (!item.IsVertical)
        canvas.Pattern(r.Left + 2, 4, 8, {0xCC, 0x66, 0x33, 0x66, 0xCC}, color);
    else
        canvas.Pattern(r.Right - 9, r.Top + 2, 5, {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20}, color);
}

void TTBXMirandaOVTheme::PaintDropDownArrow(TThemeCanvas& canvas, const TThemeRect& r,
                                            const TThemeItemInfo& item) {
    const TColor color = !item.Enabled
                             ? DisabledColor
                             : ((item.ItemOptions & ItemOptions::ToolbarStyle) ? clBtnText : clMenuText);
    // A pushed or selected button moves its arrow one pixel right and down, as PaintCaption does
    // with text.
    const int o = (item.Pushed || item.Selected) ? 1 : 0;
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // Split halves get one arrow, other items a pair pointing apart. In a rectangle of 10 by 20,
    // the single arrow has its base at y 9 and its tip at y 11; the pair has bases at 11 and 8 and
    // tips at 13 and 6. Vertical items get the same shapes turned sideways.
    if (item.ComboPart == cpSplitLeft || item.ComboPart == cpSplitRight) {
        const int x = cx + o, y = cy - 1 + o;
        if (item.IsVertical)
            canvas.Polygon({{x, y + 2}, {x, y - 2}, {x - 2, y}}, color);
        else
            canvas.Polygon({{x - 2, y}, {x + 2, y}, {x, y + 2}}, color);
        return;
    }
    if (!item.IsVertical) {
        const int x = cx + o;
        int y = cy + 1 + o;
        canvas.Polygon({{x - 2, y}, {x + 2, y}, {x, y + 2}}, color);
        y = cy - 2 + o;
        canvas.Polygon({{x - 2, y}, {x + 2, y}, {x, y - 2}}, color);
    } else {
        const int y = cy + o;
        int x = cx - 1 + o;
        canvas.Polygon({{x, y + 2}, {x, y - 2}, {x - 2, y}}, color);
        x = cx + 2 + o;
        canvas.Polygon({{x, y + 2}, {x, y - 2}, {x + 2, y}}, color);
    }
}

void TTBXMirandaOVTheme::PaintSeparator(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                        bool horizontal) {
    if (!item.Enabled)
        return;
    if (!horizontal) {
        // The middle is taken from Right and Bottom alone, here and below, so the rectangle has to
        // start at 0.
        canvas.Line({r.Right / 2, r.Top + 2}, {r.Right / 2, r.Bottom - 2}, DisabledColor);
        return;
    }
    const int y = r.Bottom / 2;
    if (item.ViewType & ViewKind::Toolbar) {
        int l = r.Left;
        // Outside tool boxes, an item without the toolbar style starts its line after the image
        // column, PopupMargin plus 9 pixels in.
        if (!(item.ItemOptions & ItemOptions::ToolbarStyle) && !HasFlags(item.ViewType, ViewKind::ToolBox))
            l += item.PopupMargin + 9;
        canvas.Line({l + 2, y}, {r.Right - 2, y}, DisabledColor);
        return;
    }
    // Outside tool bars the line is dotted, every third pixel, with 14 pixels left free at each
    // end. A Right of 40 gives dots at 14, 17, 20 and 23.
    for (int x = 14; x < r.Right - 14; x += 3)
        canvas.SetPixel(x, y, clBtnText);
}

void TTBXMirandaOVTheme::PaintFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) {
    // A disabled item without keyboard focus gets a plain frame in the bar's own colour, so no
    // edge stands out against the bar.
    if (!item.Enabled && item.HoverKind != hkKeyboard) {
        canvas.Frame(r.Inflated(-1), ToolbarColor);
        return;
    }
    // A pushed item borrows the frame of the selected row instead of the highlight colour of its
    // own row. An item in none of these states gets no frame.
    if (item.Pushed || item.Selected || Hovered(item) || (item.ItemOptions & ItemOptions::Designing))
        MirandaDraw::RoundFrame(canvas, r, 1, 1,
                                item.Pushed ? ButtonColors[bSelected].Frame : PartColors(item).Frame, clNone);
}

// Draws border and fill, then opens the border where the popup touches the item that opened it, so
// the two look joined. Without a parent item the border stays closed.
void TTBXMirandaOVTheme::PaintPopupNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                          const TThemePopupInfo& popup) {
    const TThemeRect& parent = popup.ParentItem;
    canvas.Frame(handed, PopupFrameColor);
    const TThemeRect r = handed.Inflated(-1);
    canvas.Fill(r, PopupColor);
    if (parent.IsEmpty())
        return;
    TThemeRect p = parent;
    // A parent wider than the popup is cut back to the border. If the inside starts at 1 and the
    // parent at -5, Left becomes 0 and the opening starts at 1, so the popup's corner stays drawn.
    const auto clampX = [&] {
        if (p.Left <= r.Left)
            p.Left = r.Left - 1;
        if (p.Right >= r.Right)
            p.Right = r.Right + 1;
    };
    const auto clampY = [&] {
        if (p.Top <= r.Top)
            p.Top = r.Top - 1;
        if (p.Bottom >= r.Bottom)
            p.Bottom = r.Bottom + 1;
    };
    // Touching means that the parent overlaps the border by one pixel. With the popup's top at 20,
    // the inside starts at 21; a parent whose Bottom is 21 has its last row at 20, and this is the
    // border row painted over.
    if (p.Bottom == r.Top) {
        clampX();
        canvas.Line({p.Left + 1, p.Bottom - 1}, {p.Right - 1, p.Bottom - 1}, ToolbarColor);
    } else if (p.Top == r.Bottom) {
        clampX();
        canvas.Line({p.Left + 1, p.Top}, {p.Right - 1, p.Top}, ToolbarColor);
    }
    // The parent is taken afresh, because the clamping above may have moved its sides.
    p = parent;
    if (p.Right == r.Left) {
        clampY();
        canvas.Line({p.Right - 1, p.Top + 1}, {p.Right - 1, p.Bottom - 1}, ToolbarColor);
    } else if (p.Left == r.Right) {
        clampY();
        canvas.Line({p.Left, p.Top + 1}, {p.Left, p.Bottom - 1}, ToolbarColor);
    }
}

void TTBXMirandaOVTheme::PaintDock(TThemeCanvas& canvas, const TThemeRect&, const TThemeRect& dock, int) {
    // The grown rectangle's outline is the canvas pen's; its fill clBtnFace.
    canvas.Fill(dock, clBtnFace);
}

// Part 0 is the bar's background, 1 and 2 the dividing line of a panel, and 3 the size grip. Other
// parts draw nothing.
void TTBXMirandaOVTheme::PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& handed, int part) {
    TThemeRect r = handed;
    switch (part) {
    case 0: {
        canvas.Fill(r, clBtnFace);
        const auto line = [&](int y, TColor c) { canvas.Line({r.Left, y}, {r.Right, y}, c); };
        line(r.Top, Blend(clBtnShadow, cl3DDkShadow, 70));
        // The shadow fades over four rows below the top line and grows again over the last three
        // rows, which rounds the bar.
        const int top[] = {128, 64, 32, 12};
        for (int i = 0; i < 4; ++i)
            line(r.Top + 1 + i, Nearest(Mix(clBtnShadow, clBtnFace, top[i])));
        const int bottom[] = {8, 16, 24};
        for (int i = 0; i < 3; ++i)
            line(r.Bottom - 3 + i, Nearest(Mix(clBtnShadow, clBtnFace, bottom[i])));
        break;
    }
    case 1:
    case 2:
        if (part == 1)
            r.Right -= 3;
        canvas.Line({r.Right, r.Top + 4}, {r.Right, r.Bottom - 3}, DisabledColor);
        break;
    case 3: {
        const int n = std::min(r.Width(), r.Height());
        const TColor hl = Nearest(Mix(clBtnFace, clBtnHighlight, 64));
        const TColor sh = Nearest(Mix(clBtnFace, clBtnShadow, 64));
        // k is the distance of the next stripe from the corner, and grip moves it on by one. The
        // extra steps below spread the six stripes by the space there is: at 2 to 7 under 9
        // pixels, at 2, 3, 5, 6, 8 and 9 up to 12, and at 2, 4, 6, 8, 10 and 12 above that.
        int k = 2;
        const auto grip = [&](TColor c) {
            canvas.Line({r.Right - 1 - k, r.Bottom - 1}, {r.Right, r.Bottom - k - 2}, c);
            ++k;
        };
        for (int i = 0; i < 3; ++i) {
            if (n < 9) {
                grip(hl);
                grip(sh);
            } else if (n <= 12) {
                grip(hl);
                grip(sh);
                ++k;
            } else {
                grip(hl);
                ++k;
                grip(sh);
                ++k;
            }
        }
        break;
    }
    default:
        break;
    }
}

void TTBXMirandaOVTheme::PaintFrameControl(TThemeCanvas& canvas, const TThemeRect& r, int kind, int state) {
    using namespace MirandaDraw;
    // The state is a sum of bits: 1 checked, 2 mixed, 4 disabled, 8 hot, 16 pushed. A state of 9
    // is checked and hot; 25 is pushed as well.
    const bool checked = state & 1, mixed = state & 2, disabled = state & 4, hot = state & 8,
               pushed = state & 16;
    // The first match wins, so a disabled mark stays pale even while hot, and a mixed one is
    // shadow grey whether or not it is checked too.
    const TColor mark = disabled ? ButtonColors[bDisabled].Text
                        : pushed ? ButtonColors[bPushed].Text
                        : mixed  ? clBtnShadow
                        : hot    ? ButtonColors[bHot].Text
                                 : ButtonColors[bNormal].Text;
    const TThemeRect inner = r.Inflated(-1);
    TColor outline = clBtnShadow;
    // Kind 1 is the square check box. The pushed look shows only together with hot, so it goes
    // when the mouse is dragged off the box. The outline is drawn after the fill.
    if (kind == 1) {
        if (hot) {
            if (pushed) {
                GradientFill(canvas, inner, Blend(clBtnFace, clBtnShadow, 60),
                             Blend(clBtnHighlight, clBtnFace, 60), true);
                canvas.Line({inner.Left, inner.Top}, {inner.Right, inner.Top},
                            Blend(clBtnShadow, clBtnFace, 25));
            } else {
                GradientFill(canvas, inner, clBtnHighlight, clBtnFace, true);
                outline = ButtonColors[bHot].Frame;
            }
        } else if (checked || mixed) {
            GradientFill(canvas, inner, clBtnFace, clBtnHighlight, true);
            canvas.Line({inner.Left, inner.Top}, {inner.Right, inner.Top}, Blend(clBtnShadow, clBtnFace, 25));
        }
        CutCornerOutline(canvas, r, 0, 0, outline);
        if (checked || mixed) {
            // Mixed and checked have the same tick and differ by its colour. The seven points
            // close the shape by returning to the first.
            const int x = (r.Left + r.Right) / 2 - 1, y = (r.Top + r.Bottom) / 2 + 1;
            canvas.Polygon(
                {{x - 2, y}, {x, y + 2}, {x + 4, y - 2}, {x + 4, y - 4}, {x, y}, {x - 2, y - 2}, {x - 2, y}},
                mark);
        }
    } else if (kind == 2) {
        // Kind 2 is the round button. RoundGradientBox takes the bottom colour first, so the
        // colours are handed over in the reverse order of the square box.
        if (hot) {
            if (pushed) {
                RoundGradientBox(canvas, inner, Blend(clBtnHighlight, clBtnFace, 60),
                                 Blend(clBtnFace, clBtnShadow, 60), Blend(clBtnShadow, clBtnFace, 25));
            } else {
                RoundGradientBox(canvas, inner, clBtnFace, clBtnHighlight, clNone);
                outline = ButtonColors[bHot].Frame;
            }
        } else if (checked || mixed) {
            RoundGradientBox(canvas, inner, clBtnHighlight, clBtnFace, Blend(clBtnShadow, clBtnFace, 25));
        }
        // The circle's points for a box of 13 by 13, counted from its top left corner. They are
        // not scaled, so a box of another size would not match its outline.
        static const QPoint outlinePoints[] = {{0, 8},  {0, 4},  {1, 3},  {1, 2},   {2, 1},   {3, 1},
                                               {4, 0},  {8, 0},  {9, 1},  {10, 1},  {11, 2},  {11, 3},
                                               {12, 4}, {12, 8}, {11, 9}, {11, 10}, {10, 11}, {9, 11},
                                               {8, 12}, {4, 12}, {3, 11}, {2, 11},  {1, 10},  {1, 9}};
        std::vector<QPoint> points;
        for (const QPoint& pt : outlinePoints)
            points.push_back(pt + QPoint(r.Left, r.Top));
        // The first point is repeated to close the circle.
        points.push_back(points.front());
        canvas.Polyline(points, outline);
        // A mixed round button gets the fill but no dot.
        if (checked) {
            const TThemeRect e = r.Inflated(-4);
            const TColor c = ColorToRGB(mark);
            QPainter painter(&canvas.Image());
            const QColor qc(GetRValue(c), GetGValue(c), GetBValue(c));
            painter.setPen(QPen(qc, 0));
            painter.setBrush(qc);
            // One less in each direction, because the one-pixel pen adds its own width: a box of
            // 13 leaves 5 after the inset, and a 4 by 4 ellipse with its pen covers 5 by 5.
            painter.drawEllipse(QRect(e.Left, e.Top, e.Width() - 1, e.Height() - 1));
        }
    }
}

void TTBXMirandaOVTheme::PaintMenuItem(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                       int checkWidth) {
    const int w = checkWidth;
    // A selected item needs the image column even without an image, as PaintButton draws its state
    // there.
    const bool showsImage = item.ImageWidth > 0 || item.Selected;
    TThemeRect f = r;
    if (showsImage)
        f.Left += GetIntegerMetric(32) + item.PopupMargin;
    const bool combo = item.ItemOptions & ItemOptions::ComboItem;
    // An enabled combo item keeps its highlight off the arrow box and one column before it. For an
    // item from 0 to 200 with a checkWidth of 18, the highlight ends at 181, the dividing line
    // stands at 181 and the box runs from 182 to 200.
    if (combo && item.Enabled)
        f.Right -= w + 1;
    PaintMenuItemFrame(canvas, f, item);
    if (combo) {
        if (item.Enabled && Hovered(item))
            canvas.Fill({r.Right - w, r.Top, r.Right, r.Bottom}, MenuItemColors[mHot].Body);
        else
            canvas.Line({r.Right - w - 1, r.Top}, {r.Right - w - 1, r.Bottom}, DisabledColor);
    }
    if (item.ItemOptions & ItemOptions::HasSubmenu) {
        // The arrow stands two thirds of checkWidth from the right edge; with 18 that is 12
        // pixels.
        const int x = r.Right - (w * 2) / 3, y = r.Bottom / 2;
        const TColor color = !item.Enabled   ? (item.HoverKind == hkKeyboard ? clBtnShadow : DisabledColor)
                             : Hovered(item) ? clHighlightText
                                             : clMenuText;
        canvas.Polygon({{x, y - 3}, {x, y + 3}, {x + 3, y}}, color);
    }
    // The button comes after the highlight and covers only the image's square, PopupMargin wide.
    if (showsImage && (Hovered(item) || item.Selected))
        PaintButton(canvas, {r.Left, r.Top, r.Left + item.PopupMargin, r.Bottom}, item);
}

QPoint TTBXMirandaOVTheme::GetImageOffset(const TThemeItemInfo& item, bool stateDrawingList) const {
    // A hovered image is lifted by one pixel up and left. Selected and pushed ones stay down,
    // except when the push comes from an open popup, and an image list that draws its own states
    // is not moved.
    if (!stateDrawingList && item.Enabled && Hovered(item) && !item.Selected &&
        (!item.Pushed || item.IsPopupParent))
        return {-1, -1};
    return {0, 0};
}

void TTBXMirandaOVTheme::PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                            const TToolbarInfo& info) {
    const int g = info.GripSize;
    TThemeRect r = handed;
    const bool menuBar = IsMenuBar(info.ViewType);
    // Border style 1 paints the background and, for the kinds listed, a raised edge; the light
    // lines come first and the shadow lines then close the right and bottom. The rectangle shrinks
    // by 2, so the grip is placed inside the edge.
    if (info.BorderStyle == 1) {
        const int d = info.IsVertical ? 1 : -1;
        PaintBackground(canvas, {r.Left, r.Top + d, r.Right, r.Bottom},
                        {r.Left, r.Top + d, r.Right, r.Bottom}, menuBar ? MenubarColor : ToolbarColor, false,
                        info.ViewType);
        const bool bordered = HasFlags(info.ViewType, ViewKind::Toolbar | 0x0001) || menuBar ||
                              HasFlags(info.ViewType, ViewKind::Toolbar | 0x0004);
        if (bordered) {
            canvas.Line({r.Left, r.Top}, {r.Right - 1, r.Top}, clBtnHighlight);
            canvas.Line({r.Left, r.Top}, {r.Left, r.Bottom - 1}, clBtnHighlight);
            canvas.Line({menuBar ? r.Left : r.Left + 1, r.Bottom - 1}, {r.Right, r.Bottom - 1}, clBtnShadow);
            canvas.Line({r.Right - 1, r.Top + 1}, {r.Right - 1, r.Bottom - 1}, clBtnShadow);
            r = r.Inflated(-2);
        }
    } else if (!info.BrushClear) {
        // The canvas's current brush.
        canvas.Fill(r, info.Brush);
    }
    // A bar that cannot be dragged has neither a grip nor a close button.
    if (!info.AllowDrag)
        return;
    const bool closeShown = info.CloseButtonState & 1;
    if (info.GripStyle != 1) {
        // The grip is a strip of GripSize at the left, or at the top of a vertical bar. With a
        // size of 12 and a bar starting at (2, 2), it spans x 2 to 13 from y 4 on; with a close
        // button it shrinks to x 6 to 9 and starts at y 14, below the button.
        TThemeRect v = info.IsVertical ? TThemeRect{r.Left, r.Top, r.Right, r.Top + g}
                                       : TThemeRect{r.Left, r.Top, r.Left + g, r.Bottom};
        const TColor line = Blend(clBtnFace, clBtnHighlight, 50);
        if (!info.IsVertical) {
            v.Top += 2;
            v.Bottom -= 2;
            v.Right -= 1;
            if (closeShown) {
                v.Top += g - 2;
                v.Left += 4;
                v.Right -= 4;
            }
            MirandaDraw::GradientFill(canvas, v, clBtnShadow, clBtnFace, false);
            canvas.Line({v.Left, v.Top + 1}, {v.Left, v.Bottom - 1}, line);
        } else {
            v.Left += 2;
            v.Right -= 2;
            if (closeShown) {
                v.Right -= g - 2;
                v.Top += 4;
                v.Bottom -= 4;
            }
            v.Bottom -= 1;
            MirandaDraw::GradientFill(canvas, v, clBtnShadow, clBtnFace, true);
            canvas.Line({v.Left + 1, v.Top}, {v.Right - 1, v.Top}, line);
        }
    }
    if (closeShown) {
        TThemeRect q = info.CloseButton;
        q.Bottom -= 2;
        if (info.IsVertical)
            q.Left += 2;
        else
            q.Right -= 2;
        // Bit 4 is pressed and bit 2 is hot; pressed wins when both are set. The pressed button's
        // cross moves one pixel right and down with the sunken edge.
        if (info.CloseButtonState & 4) {
            ThemeDraw::SunkenOuter(canvas, q);
            q = {q.Left + 1, q.Top + 1, q.Right + 1, q.Bottom + 1};
        } else if (info.CloseButtonState & 2) {
            ThemeDraw::RaisedInner(canvas, q);
        }
        canvas.Pattern((q.Left + q.Right - 7) / 2, (q.Top + q.Bottom - 7) / 2, 7,
                       {0x00, 0xCC, 0x78, 0x30, 0x78, 0xCC, 0x00}, clBtnText);
    }
}

void TTBXMirandaOVTheme::PaintEditFrame(TThemeCanvas& canvas, const TThemeRect& handed,
                                        const TThemeItemInfo& item, const TEditInfo& edit) {
    PaintFrame(canvas, handed, item);
    const int width = GetIntegerMetric(60);
    TThemeRect r = handed.Inflated(-width);
    // The button overlaps the box so that they share an edge. With 100 by 20 pixels and a button
    // of 14, the box covers x 1 to 86 and the button area starts at 85; PaintEditButton draws from
    // one column later, 86, on top of the box's right edge.
    if (edit.RightBtnWidth > 0)
        r.Right -= edit.RightBtnWidth - 2;
    const TColor frame = item.Enabled ? (Hovered(item) ? EditFrameHotColor : EditFrameColor)
                                      : (Hovered(item) ? clWindow : ButtonColors[bDisabled].Frame);
    canvas.Frame(r, frame);
    r = r.Inflated(-1);
    // A disabled box is not filled, so what lies behind it shows through.
    if (item.Enabled)
        canvas.Fill(r, clWindow);
    if (edit.RightBtnWidth > 0) {
        TThemeRect b = handed.Inflated(-width);
        b.Left = b.Right - edit.RightBtnWidth;
        PaintEditButton(canvas, b, item, edit.RightBtnInfo);
    }
}

// Type 1 is a drop-down button, type 2 a pair of spin buttons, and others draw nothing. In
// ButtonState, 1 is disabled, 2 hot, 4 pressed (the upper half of a spin pair) and 8 the lower
// half pressed.
void TTBXMirandaOVTheme::PaintEditButton(TThemeCanvas& canvas, const TThemeRect& r,
                                         const TThemeItemInfo& handed, const TEditButtonInfo& button) {
    // The pushed flag changes for each spin half.
    TThemeItemInfo item = handed;
    using namespace MirandaDraw;
    const bool embedded = IsEmbedded(item.ViewType);
    const auto pressedLook = [&](TThemeRect q) {
        GradientFill(canvas, q, Blend(clBtnFace, clBtnShadow, 60), Blend(clBtnHighlight, clBtnFace, 60),
                     true);
        // The rectangle is a copy and grows by one before the line is placed, so the dark line
        // falls on the top row of the gradient.
        q = q.Inflated(1);
        canvas.Line({q.Left + 1, q.Top + 1}, {q.Right - 1, q.Top + 1}, Blend(clBtnFace, clBtnShadow, 45));
    };
    const auto hotLook = [&](const TThemeRect& q) {
        GradientFill(canvas, q, clBtnHighlight, clBtnFace, true);
    };
    const auto plainLook = [&](const TThemeRect& q) {
        if (embedded)
            canvas.Fill(q, ToolbarColor);
        canvas.Frame(q, EditFrameColor);
    };
    const TThemeRect rb{r.Left + 1, r.Top, r.Right, r.Bottom};
    const bool disabled = button.ButtonState & 1, hot = button.ButtonState & 2;
    if (button.ButtonType == 1) {
        if (!disabled) {
            if (button.ButtonState & 4)
                pressedLook(rb);
            else if (hot)
                hotLook(rb);
            else
                plainLook(rb);
            canvas.Line({rb.Left, rb.Top}, {rb.Left, rb.Bottom}, clBtnShadow);
        } else {
            canvas.Frame(rb, ButtonColors[bDisabled].Frame);
        }
        PaintDropDownArrow(canvas, rb, item);
        return;
    }
    if (button.ButtonType != 2)
        return;
    const bool savedPushed = item.Pushed;
    const TColor arrow =
        disabled ? DisabledColor : ((item.ItemOptions & ItemOptions::ToolbarStyle) ? clBtnText : clMenuText);
    const bool upPressed = button.ButtonState & 4, downPressed = button.ButtonState & 8;
    // The halves meet in the middle. From 1 to 19 both use 10; from 1 to 20 the upper half ends at
    // 11 and the lower starts at 10, so an odd height gives one shared row instead of a gap.
    TThemeRect u{rb.Left, rb.Top, rb.Right, (rb.Top + rb.Bottom + 1) / 2};
    item.Pushed = upPressed;
    if (!disabled) {
        plainLook(u);
        if (upPressed || hot || embedded) {
            // The bottom row is left out while the look is painted, so the edge drawn by plainLook
            // stays visible there.
            u.Bottom -= 1;
            if (upPressed)
                pressedLook(u);
            else if (hot)
                hotLook(u);
            u.Bottom += 1;
        }
        canvas.Line({u.Left, u.Top}, {u.Left, u.Bottom}, clBtnShadow);
    }
    int o = (item.Pushed || item.Selected) ? 1 : 0;
    int x = (u.Left + u.Right) / 2 + o, y = (u.Top + u.Bottom - 1) / 2 + o;
    canvas.Polygon({{x - 2, y + 1}, {x + 2, y + 1}, {x, y - 1}}, arrow);

    TThemeRect d{rb.Left, (rb.Top + rb.Bottom) / 2, rb.Right, rb.Bottom};
    // A hot or pressed lower half starts one row further down, clear of the upper half's bottom
    // edge.
    if (hot || downPressed)
        d.Top += 1;
    // The flag is set for each half in turn, so that only the pressed half's arrow moves by a
    // pixel.
    item.Pushed = downPressed;
    if (!disabled) {
        plainLook(d);
        if (downPressed || hot || embedded) {
            if (downPressed)
                pressedLook(d);
            else if (hot)
                hotLook(d);
        }
        canvas.Polyline({{d.Left, d.Bottom - 1}, {d.Left, d.Top}, {d.Right, d.Top}}, clBtnShadow);
    }
    o = (item.Pushed || item.Selected) ? 1 : 0;
    x = (d.Left + d.Right) / 2 + o;
    y = (d.Top + d.Bottom) / 2 + o;
    canvas.Polygon({{x - 2, y - 1}, {x + 2, y - 1}, {x, y + 1}}, arrow);
    item.Pushed = savedPushed;
}

namespace {

// The cells below hold sixteen rows of sixteen one-bit pixels, the top row first and the highest
// bit leftmost, as PaintMDIButton reads them.
constexpr std::array<uint16_t, 16> CloseCell = {0,      0,      0,      0, 0x0C30, 0x0660, 0x03C0, 0x0180,
                                                0x03C0, 0x0660, 0x0C30, 0, 0,      0,      0,      0};
constexpr std::array<uint16_t, 16> MaximiseCell = {
    0, 0, 0, 0x1FF8, 0x1FF8, 0x1008, 0x1008, 0x1008, 0x1008, 0x1008, 0x1008, 0x1FF8, 0, 0, 0, 0};
constexpr std::array<uint16_t, 16> MinimiseCell = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0FC0, 0x0FC0, 0, 0, 0, 0};
constexpr std::array<uint16_t, 16> RestoreCell = {
    0, 0, 0, 0x03F0, 0x03F0, 0x0210, 0x0FD0, 0x0FD0, 0x0870, 0x0840, 0x0840, 0x0FC0, 0, 0, 0, 0};

} // namespace

// Returns a pointer to constant data that the caller does not own, or null for an unknown cell.
const std::array<uint16_t, 16>* TTBXMirandaOVTheme::GlyphCell(int cell) {
    switch (cell) {
    case 0:
        return &CloseCell;
    case 1:
        return &MaximiseCell;
    case 2:
        return &MinimiseCell;
    case 3:
        return &RestoreCell;
    default:
        return nullptr;
    }
}

void TTBXMirandaOVTheme::PaintMDIButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                        int kind) {
    PaintButton(canvas, r, item);
    // The button kinds are numbered differently from the cells: kind 1 takes cell 2, while 0 and 3
    // keep their numbers. Any other kind maps to -1, so the button is drawn without a glyph.
    const int cell = kind == 0 ? 0 : kind == 1 ? 2 : kind == 3 ? 3 : -1;
    const std::array<uint16_t, 16>* glyph = GlyphCell(cell);
    if (!glyph)
        return;
    const int x = (r.Left + r.Right - 16) / 2, y = (r.Top + r.Bottom - 16) / 2;
    const TColor color = PartColors(item).Text;
    // The mask starts at the highest bit for column 0 and reaches the lowest at column 15. Clear
    // bits leave the button's gradient visible.
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            if ((*glyph)[size_t(row)] & (0x8000 >> col))
                canvas.SetPixel(x + col, y + row, color);
}

void TTBXMirandaOVTheme::PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                              const TDockPanelInfo& info) {
    const TColor own = info.Color;
    // A panel without a colour of its own, or one that is black or the window text colour, uses
    // the bar's colour, since the caption text is drawn in the button text colour on top of it.
    const TColor c =
        (own != clNone && own != clWindowText && ColorToRGB(own) != clBlack) ? own : ToolbarColor;
    const int ch = ThemeEnvironment().SmallCaptionHeight;
    const bool styles = ThemeEnvironment().VisualStyles;
    TThemeRect r = handed;
    canvas.Frame(r, ToolbarColor);
    r = r.Inflated(-1);
    TThemeRect client = r;
    if (info.ShowCaption) {
        // A vertical panel has its caption across the top, another one down its left side. With a
        // caption height of 17 and a panel starting at 0, the client frame begins at 18, after the
        // one-pixel outer frame.
        if (info.IsVertical)
            client.Top += ch;
        else
            client.Left += ch;
    }
    canvas.Frame(client, clWindow);
    if (!info.ShowCaption)
        return;
    TThemeRect a = info.IsVertical ? TThemeRect{r.Left, r.Top, r.Right, r.Top + ch}
                                   : TThemeRect{r.Left, r.Top, r.Left + ch, r.Bottom};
    ThemeDraw::RaisedInner(canvas, a);
    a = a.Inflated(-1);
    const auto background = [&](const TThemeRect& q) {
        if (styles)
            MirandaDraw::GradientFill(canvas, q, Lighten(c, 12), Lighten(c, -12), info.IsVertical);
        else
            canvas.Fill(q, c);
    };
    if (info.CloseButtonState & 1) {
        TThemeRect q;
        // The close button takes a square from the end of the caption strip: the right end across
        // the top, the bottom end down the side. The strip is shortened to match, so that the
        // caption text cannot run under the button.
        if (info.IsVertical) {
            q = {a.Right - ch, a.Top, a.Right, a.Bottom};
            a.Right = q.Left;
        } else {
            q = {a.Left, a.Bottom - ch, a.Right, a.Bottom};
            a.Bottom = q.Top;
        }
        // Painted before the edges and the cross, which lie on top of it.
        background(q);
        q = q.Inflated(-1);
        if (info.IsVertical)
            q.Left += 1;
        else
            q.Bottom -= 1;
        if (info.CloseButtonState & 4) {
            ThemeDraw::SunkenOuter(canvas, q);
            q = {q.Left + 1, q.Top + 1, q.Right + 1, q.Bottom + 1};
        } else if (info.CloseButtonState & 2) {
            ThemeDraw::RaisedInner(canvas, q);
        }
        q = q.Inflated(-2);
        canvas.Pattern((q.Left + q.Right - 7) / 2, (q.Top + q.Bottom - 7) / 2, 8,
                       {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3}, clBtnText);
    }
    background(a);
    if (info.IsVertical) {
        a.Left += 2;
        a.Right -= 2;
    } else {
        a.Top += 2;
        a.Bottom -= 2;
    }
    // There is no text to draw, or the close button and the margins have used up the strip.
    if (info.Caption.isEmpty() || a.IsEmpty())
        return;
    ThemeDraw::Text(canvas, a, info.Caption, clBtnText,
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | ThemeDraw::EndEllipsis,
                    ThemeDraw::PlainCaptionFont(ThemeDraw::SmallCaptionFont()), !info.IsVertical);
}

void TTBXMirandaOVTheme::PaintCaption(TThemeCanvas& canvas, const TThemeRect& handed,
                                      const TThemeItemInfo& item, const QString& text, int format,
                                      bool rotated, TColor fontColor, const QFont& font) {
    // clNone asks for the colour of the item's state; any other colour is used as given.
    const TColor color = fontColor != clNone ? fontColor : GetItemTextColor(item);
    TThemeRect r = handed;
    // The text of a pressed or selected tool button moves with the sunken look. Menu bar items
    // stay in place when the system uses flat menus.
    const bool shifted = item.Enabled && (item.ItemOptions & ItemOptions::ToolbarStyle) &&
                         (item.Pushed || item.Selected) &&
                         !(IsMenuBar(item.ViewType) && ThemeEnvironment().FlatMenus);
    if (shifted)
        r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    ThemeDraw::Text(canvas, r, text, color, format, font, rotated);
}

void TTBXMirandaOVTheme::PaintFloatingBorder(TThemeCanvas& canvas, const TThemeRect& r,
                                             const TThemeWindowInfo& info) {
    // Gradient captions, as the desktop shows them.
    constexpr bool gradient = true;
    const int bx = info.BorderSize.x(), by = info.BorderSize.y();
    const int ch = ThemeEnvironment().SmallCaptionHeight;
    // RedrawPart names what to draw: 1 the border, 2 the caption, 4 the close button. The excluded
    // rectangle lasts until the end of this block, so the caption below is drawn without it.
    if (info.RedrawPart & 1) {
        // The raised edge with its middle, the client area left alone.
        const ThemeDraw::TExcludedRect client(
            canvas, {r.Left + bx, r.Bottom - by - info.ClientHeight, r.Right - bx, r.Bottom - by});
        ThemeDraw::RaisedEdge(canvas, r, true);
    }
    if (!info.ShowCaption)
        return;
    // The caption is one row shorter than the system's height, and the line drawn at its Bottom
    // fills that row. The close button's place is a square at its right end, as wide as the
    // caption is high.
    const TThemeRect caption{r.Left + bx, r.Top + by, r.Right - bx, r.Top + by + ch - 1};
    const TThemeRect close{caption.Right - caption.Height(), caption.Top, caption.Right, caption.Bottom};
    if (info.RedrawPart & 2) {
        TThemeRect bar = caption;
        if (info.ShowCloseButton)
            bar.Right = close.Left;
        ThemeDraw::SystemCaption(canvas, bar, info.Caption, info.Active, gradient);
        canvas.Line({caption.Left, caption.Bottom}, {caption.Right, caption.Bottom}, clBtnFace);
        // The bar stops short of the button, so the button's square is filled separately.
        if (info.ShowCloseButton)
            canvas.Fill(close, ThemeDraw::SystemCaptionColor(info.Active, gradient));
    }
    if (info.ShowCloseButton && (info.RedrawPart & 4))
        ThemeDraw::CaptionCloseControl(canvas, close.Inflated(-2), info.CloseButtonState & 4);
}

void TTBXMirandaOVTheme::PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                    const TThemeImageList& images, int index) {
    const QPoint at{r.Left, r.Top};
    // A list that draws its own states is given the state and does all the work; the index test
    // below applies to plain images.
    if (images.DrawsStates()) {
        images.DrawState(canvas, at, index, item.Enabled, Hovered(item), item.Selected);
        return;
    }
    if (index < 0 || size_t(index) >= images.Images.size())
        return;
    const QImage& icon = images.Images[size_t(index)];
    // On a dark background the idle icon is drawn for high contrast and a disabled one as a
    // silhouette in the shadow colour instead of a shadow.
    const bool dark = Intensity(GetItemImageBackground(item)) < 80;
    const TThemeEnvironment& env = ThemeEnvironment();
    if (!item.Enabled) {
        if (dark)
            ThemeDraw::IconSilhouette(canvas, at, icon, clBtnShadow, true);
        else
            ThemeDraw::IconShadow(canvas, at, icon, 0);
    } else if (item.Selected || item.Pushed || Hovered(item)) {
        // An item in use shows its icon in full. An idle one on a light background is mixed with
        // the window colour instead, so hovering makes it stand out.
        ThemeDraw::Icon(canvas, at, icon);
    } else if (dark || env.HighContrast || env.LowColor) {
        if (dark)
            ThemeDraw::HighContrastIcon(canvas, at, icon);
        else
            ThemeDraw::Icon(canvas, at, icon);
    } else {
        ThemeDraw::MixedIcon(canvas, at, icon, clWindow, 255);
    }
}

void TTBXMirandaOVTheme::PaintPageScrollButton(TThemeCanvas& canvas, const TThemeRect& r, int direction,
                                               bool hot) {
    // The desktop's scroll button: raised, or a flat shadow frame when hot,
    // with a black arrow in the middle.
    if (hot) {
        canvas.Frame(r, clBtnShadow);
        canvas.Fill(r.Inflated(-1), clBtnFace);
    } else {
        ThemeDraw::RaisedEdge(canvas, r, true);
    }
    // The arrow's size is a quarter of the shorter side and at least 1, and h shifts it so that it
    // sits around the middle. In a box of 16 by 16, k is 4, h is 2 and the centre is (7, 7):
    // direction 1 has its base from (3, 9) to (11, 9) and its tip at (7, 5).
    const int k = std::max(1, std::min(r.Width(), r.Height()) / 4);
    const int cx = (r.Left + r.Right - 1) / 2, cy = (r.Top + r.Bottom - 1) / 2;
    const int h = k / 2;
    std::vector<QPoint> triangle;
    // The directions are 1 up, 2 down, 3 left and 4 right; any other leaves the button without an
    // arrow.
    switch (direction) {
    case 1:
        triangle = {{cx - k, cy + h}, {cx + k, cy + h}, {cx, cy + h - k}};
        break;
    case 2:
        triangle = {{cx - k, cy - h}, {cx + k, cy - h}, {cx, cy - h + k}};
        break;
    case 3:
        triangle = {{cx + h, cy - k}, {cx + h, cy + k}, {cx + h - k, cy}};
        break;
    case 4:
        triangle = {{cx - h, cy - k}, {cx - h, cy + k}, {cx - h + k, cy}};
        break;
    default:
        return;
    }
    canvas.Polygon(triangle, clBtnText);
}
