/*
 * Supplies the colour tables, metrics and item painting that flat toolbar themes share. A derived
 * theme sets its bar colours, calls BuildSharedColors, adds its own colours and may finish with
 * SnapSharedColors. While painting, an item's state flags are turned into a row of ButtonColors or
 * MenuItemColors, and PartColors or ButtonColorsOf hand that row to the paint methods as body,
 * text and frame. The value clNone in a row means that the part has no colour of its own, and
 * several methods branch on it or replace it with a view colour.
 */
#include "prefs/skins/OfficeXPThemes.h"

#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeDraw.h"

#include <algorithm>

using namespace ThemeColors;

namespace {

// The close cross of the flat themes, 8 × 7.
constexpr std::initializer_list<uint8_t> CloseCross = {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3};

} // namespace

// ToolbarColor must be set by the caller beforehand, because the full-colour path measures
// contrast against it. MenubarColor and StatusBarColor are not touched here and stay the caller's
// job.
void TTBXOfficeXPBaseTheme::BuildSharedColors(const TThemeEnvironment& env) {
    // Kept for later: GetViewBorder reads the frame sizes from it, and painting code reads the
    // colour-depth flags.
    FEnv = env;
    // Low colour uses system colours without blends or contrast steps. HotColor and SoftShadow
    // become clNone, so nothing may blend with them afterwards.
    if (env.LowColor) {
        PopupColor = clWindow;
        DockPanelColor = clWindow;
        PopupFrameColor = clBtnText;
        HotColor = clNone;
        SoftShadow = clNone;
        ButtonColors[bNormal] = {clNone, clBtnText, clNone};
        ButtonColors[bDisabled] = {clNone, clBtnShadow, clNone};
        ButtonColors[bSelected] = {clWindow, clWindowText, clHighlight};
        ButtonColors[bPushed] = {clHighlight, clHighlightText, clHighlight};
        ButtonColors[bHot] = {clWindow, clWindowText, clHighlight};
        ButtonColors[bDisabledHot] = {clWindow, clBtnShadow, clHighlight};
        ButtonColors[bSelectedHot] = {clHighlight, clHighlightText, clHighlight};
        ButtonColors[bPopupParent] = {clBtnFace, clBtnText, PopupFrameColor};
        MenuItemColors[mNormal] = {clNone, clWindowText, clNone};
        MenuItemColors[mDisabled] = {clNone, clGrayText, clNone};
        MenuItemColors[mHot] = {clWindow, clWindowText, clHighlight};
        MenuItemColors[mDisabledHot] = {clWindow, clGrayText, clHighlight};
        ToolbarSeparatorColor = clBtnShadow;
        PopupSeparatorColor = clBtnShadow;
        return;
    }
    // The order matters from here on: PopupFrameColor and the menu texts are measured against
    // PopupColor, and the button rows reuse HotColor and SoftShadow.
    PopupColor = Blend(clBtnFace, clWindow, 143);
    DockPanelColor = PopupColor;
    PopupFrameColor = Contrast(Blend(clBtnText, clBtnShadow, 20), PopupColor, 100);
    // 16.5 % window colour over the button face: OfficeXPOV's tool bars.
    HotColor = Contrast(Blend(clHighlight, clWindow, 30), Blend(clWindow, clBtnFace, 165), 50);
    // Reused as the base of the disabled button text, and directly as the text of bDisabledHot.
    SoftShadow = Blend(clBtnShadow, clWindow, 90);

    const TColor normalText = Contrast(clBtnText, ToolbarColor, 180);
    ButtonColors[bNormal] = {clNone, normalText, clNone};
    ButtonColors[bDisabled] = {clNone, Contrast(SoftShadow, ToolbarColor, 80), clNone};
    ButtonColors[bSelected] = {
        Contrast(Blend(clHighlight, Blend(clBtnFace, clWindow, 50), 10), ToolbarColor, 5), normalText,
        clHighlight};
    ButtonColors[bPushed] = {Blend(clHighlight, clWindow, 50), clHighlightText, clHighlight};
    ButtonColors[bHot] = {HotColor, Contrast(clMenuText, HotColor, 180),
                          Contrast(clHighlight, ToolbarColor, 100)};
    ButtonColors[bDisabledHot] = {HotColor, SoftShadow, clHighlight};
    // Computed once and kept, since the row's text and frame are both measured against this body.
    const TColor selectedHot = Contrast(Blend(clHighlight, clWindow, 50), ToolbarColor, 30);
    ButtonColors[bSelectedHot] = {selectedHot, Contrast(clHighlightText, selectedHot, 180),
                                  Contrast(clHighlight, selectedHot, 100)};
    ButtonColors[bPopupParent] = {ToolbarColor, normalText, PopupFrameColor};

    const TColor grey = Blend(clGrayText, clWindow, 70);
    MenuItemColors[mNormal] = {clNone, Contrast(clWindowText, PopupColor, 180), clNone};
    MenuItemColors[mDisabled] = {clNone, Contrast(grey, PopupColor, 80), clNone};
    // Menus copy the finished hot button row, so a hot menu item and a hot button look the same; a
    // change to bHot changes both.
    MenuItemColors[mHot] = {ButtonColors[bHot].Body, ButtonColors[bHot].Text, ButtonColors[bHot].Frame};
    MenuItemColors[mDisabledHot] = {PopupColor, grey, clHighlight};

    ToolbarSeparatorColor = Contrast(Blend(clBtnShadow, clWindow, 70), ToolbarColor, 50);
    PopupSeparatorColor = ToolbarSeparatorColor;
}

// Has to run after the last colour is derived, or later blends would start from rounded values.
// StatusBarColor is not in the list, so a theme has to snap it itself. The rows pass through
// Nearest with their clNone entries, and the clNone tests while painting rely on those coming back
// unchanged.
void TTBXOfficeXPBaseTheme::SnapSharedColors() {
    for (TColor* c : {&MenubarColor, &ToolbarColor, &PopupColor, &DockPanelColor, &PopupFrameColor, &HotColor,
                      &SoftShadow, &ToolbarSeparatorColor, &PopupSeparatorColor})
        *c = Nearest(*c);
    for (TPartColors& row : ButtonColors)
        row = {Nearest(row.Body), Nearest(row.Text), Nearest(row.Frame)};
    for (TPartColors& row : MenuItemColors)
        row = {Nearest(row.Body), Nearest(row.Text), Nearest(row.Frame)};
}

// The first matching state wins: disabled, popup parent, pushed, selected, then hover. An item
// that is both pushed and selected gets bPushed, and an open popup parent keeps bPopupParent even
// while pushed.
TTBXOfficeXPBaseTheme::TButtonRow TTBXOfficeXPBaseTheme::ButtonRow(const TThemeItemInfo& item) {
    // A disabled item is highlighted for keyboard focus but not for the mouse, so it can still be
    // found with the arrow keys.
    if (!item.Enabled)
        return item.HoverKind == hkKeyboard ? bDisabledHot : bDisabled;
    if (item.IsPopupParent)
        return bPopupParent;
    if (item.Pushed)
        return bPushed;
    if (item.Selected)
        return ThemeViews::IsHovered(item) ? bSelectedHot : bSelected;
    return ThemeViews::IsHovered(item) ? bHot : bNormal;
}

// Menus have no pushed or selected row. PaintMenuItem shows a selected item by a box in the image
// column instead.
TTBXOfficeXPBaseTheme::TMenuRow TTBXOfficeXPBaseTheme::MenuRow(const TThemeItemInfo& item) {
    if (!item.Enabled)
        return item.HoverKind == hkKeyboard ? mDisabledHot : mDisabled;
    return ThemeViews::IsHovered(item) ? mHot : mNormal;
}

// An item in a popup menu that carries ToolbarStyle counts as a button and takes its colours from
// ButtonColors.
bool TTBXOfficeXPBaseTheme::IsMenuItem(const TThemeItemInfo& item) {
    return ThemeViews::HasFlags(item.ViewType, ViewKind::PopupMenu) &&
           !(item.ItemOptions & ItemOptions::ToolbarStyle);
}

// Picks the menu or button table for the item. An embedded item gets real colours in place of
// clNone, so it has a visible body and frame even when idle.
TTBXOfficeXPBaseTheme::TPartColors TTBXOfficeXPBaseTheme::PartColors(const TThemeItemInfo& item) const {
    TPartColors colors = IsMenuItem(item) ? MenuItemColors[MenuRow(item)] : ButtonColors[ButtonRow(item)];
    if (ThemeViews::IsEmbedded(item.ViewType)) {
        if (colors.Body == clNone)
            colors.Body = ToolbarColor;
        if (colors.Frame == clNone)
            colors.Frame = clBtnShadow;
    }
    return colors;
}

// Uses the button table even for menu items, which is what the image box, the check mark and the
// icon background need. It also differs from PartColors in giving a selected embedded item the
// window frame colour, whatever frame its row holds.
TTBXOfficeXPBaseTheme::TPartColors TTBXOfficeXPBaseTheme::ButtonColorsOf(const TThemeItemInfo& item) const {
    TPartColors colors = ButtonColors[ButtonRow(item)];
    if (ThemeViews::IsEmbedded(item.ViewType)) {
        if (colors.Body == clNone)
            colors.Body = ToolbarColor;
        if (item.Selected)
            colors.Frame = clWindowFrame;
        else if (colors.Frame == clNone)
            colors.Frame = clBtnShadow;
    }
    return colors;
}

// A row without a body lets the view show through, so the view's colour is the answer.
TColor TTBXOfficeXPBaseTheme::GetItemColor(const TThemeItemInfo& item) {
    const TColor body = PartColors(item).Body;
    return body != clNone ? body : GetViewColor(item.ViewType);
}

TColor TTBXOfficeXPBaseTheme::GetItemTextColor(const TThemeItemInfo& item) {
    return PartColors(item).Text;
}

// Asks for the button row, not the menu row, because a selected menu item's icon sits on a box
// painted in button colours.
TColor TTBXOfficeXPBaseTheme::GetItemImageBackground(const TThemeItemInfo& item) {
    const TColor body = ButtonColorsOf(item).Body;
    return body != clNone ? body : GetViewColor(item.ViewType);
}

// The tests run in a fixed order, so a view type with several of these bits takes the first match.
// Inside the toolbar and popup groups the narrower kinds, menu bar and list, are singled out.
TColor TTBXOfficeXPBaseTheme::GetViewColor(int viewType) {
    if (viewType & ViewKind::Toolbar)
        return ThemeViews::HasFlags(viewType, ViewKind::MenuBar) ? MenubarColor : ToolbarColor;
    if (viewType & ViewKind::Popup)
        return ThemeViews::HasFlags(viewType, ViewKind::List) ? clWindow : PopupColor;
    if (viewType & ViewKind::StatusBar)
        return StatusBarColor;
    if (viewType & ViewKind::DockPanel)
        return DockPanelColor;
    return clBtnFace;
}

QPoint TTBXOfficeXPBaseTheme::GetViewBorder(int viewType) {
    const bool toolbarOrPanel = viewType & (ViewKind::Toolbar | ViewKind::DockPanel);
    // Floating views use the system frame sizes less one pixel: a SizeFrameX of 4 gives a border
    // of 3.
    if (toolbarOrPanel && (viewType & ViewKind::Floating)) {
        if (viewType & ViewKind::Resizable)
            return {FEnv.SizeFrameX - 1, FEnv.SizeFrameY - 1};
        return {FEnv.FixedFrameX - 1, FEnv.FixedFrameY - 1};
    }
    if (toolbarOrPanel)
        return {2, 2};
    // Has to come before the general popup test, which would match a menu too and give it 2
    // instead of 1 at the sides.
    if (ThemeViews::HasFlags(viewType, ViewKind::PopupMenu))
        return {1, 2};
    if (viewType & ViewKind::Popup)
        return {2, 2};
    return {0, 0};
}

// An index without a value here yields -1. PaintEditFrame reads index 60 as the width of its outer
// frame, so changing that value moves the whole edit field.
int TTBXOfficeXPBaseTheme::GetIntegerMetric(int index) {
    switch (index) {
    case 10:
        return 12;
    case 20:
        return 8;
    case 32:
        return 5;
    case 21:
    case 33:
    case 34:
    case 35:
        return 3;
    case 36:
    case 37:
    case 61:
    case 62:
        return 2;
    case 50:
        return 6;
    case 60:
    case 66:
        return 1;
    case 65:
        return 14;
    default:
        return -1;
    }
}

TThemeRect TTBXOfficeXPBaseTheme::GetMargins(int kind) {
    // Left, top, right, bottom.
    switch (kind) {
    case 1:
        return {2, 2, 2, 2};
    case 2:
        return {1, 3, 1, 3};
    case 3:
        return {1, 1, 3, 1};
    default:
        return {};
    }
}

// The offset follows the lift that hot icons get while painting. Lists that draw their own states
// are left unmoved, as are selected items and pushed ones that are not popup parents.
QPoint TTBXOfficeXPBaseTheme::GetImageOffset(const TThemeItemInfo& item, bool stateDrawingList) const {
    if (!stateDrawingList && item.Enabled && ThemeViews::IsHovered(item) && !item.Selected &&
        (!item.Pushed || item.IsPopupParent))
        return {-1, -1};
    return {0, 0};
}

void TTBXOfficeXPBaseTheme::PaintButton(TThemeCanvas& canvas, const TThemeRect& handed,
                                        const TThemeItemInfo& item) {
    TThemeRect r = handed;
    // At design time an unselected item gets an outline and no fill, so what lies behind it
    // remains visible.
    if ((item.ItemOptions & ItemOptions::Designing) && !item.Selected) {
        // Moves the arrow half over the main half's right edge, so that the two outlines share one
        // line.
        if (item.ComboPart == cpSplitRight)
            r.Left -= 1;
        canvas.Frame(r, Nearest(Mix(clBtnShadow, clBtnFace, 100)));
    } else {
        const TPartColors colors = ButtonColorsOf(item);
        canvas.Frame(r, colors.Frame);
        r = r.Inflated(-1);
        // While the popup is open the main half fills over its own right frame line, which removes
        // the divider between the halves.
        if (item.ComboPart == cpSplitLeft && item.IsPopupParent)
            r.Right += 1;
        // The arrow half fills over its own left frame line. Handed 20 to 32, it is framed at 20
        // and 31 and then filled from 20 to 31.
        if (item.ComboPart == cpSplitRight)
            r.Left -= 1;
        canvas.Fill(r, colors.Body);
    }
    if (item.ComboPart == cpSplitRight)
        PaintDropDownArrow(canvas, r, item);
}

// A closed outline of two strokes, each two pixels thick. It takes the text colour of the button
// row because the mark stands on the box that PaintMenuItem fills from the same row.
void TTBXOfficeXPBaseTheme::PaintCheckMark(TThemeCanvas& canvas, const TThemeRect& r,
                                           const TThemeItemInfo& item) {
    const int x = (r.Left + r.Right) / 2 - 2, y = (r.Top + r.Bottom) / 2 + 1;
    canvas.Polyline(
        {{x - 2, y - 2}, {x, y}, {x + 4, y - 4}, {x + 4, y - 3}, {x, y + 1}, {x - 2, y - 1}, {x - 2, y - 2}},
        ButtonColorsOf(item).Text);
}

void TTBXOfficeXPBaseTheme::PaintChevron(TThemeCanvas& canvas, const TThemeRect& r,
                                         const TThemeItemInfo& item) {
    PaintButton(canvas, r, item);
    const TColor color = PartColors(item).Text;
    // The 5 pixel strip that holds the arrows is pinned 4 pixels from the right on a vertical bar
    // and 4 from the top on a horizontal one, and the pattern is centred along the other
    // direction.
    if (item.IsVertical)
        ThemeDraw::CentredPattern(canvas, {r.Right - 9, r.Top, r.Right - 4, r.Bottom}, 5, 8,
                                  {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20}, color);
    else
        ThemeDraw::CentredPattern(canvas, {r.Left, r.Top + 4, r.Right, r.Top + 9}, 8, 5,
                                  {0xCC, 0x66, 0x33, 0x66, 0xCC}, color);
}

void TTBXOfficeXPBaseTheme::PaintDropDownArrow(TThemeCanvas& canvas, const TThemeRect& r,
                                               const TThemeItemInfo& item) {
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2 - 1;
    const TColor color = PartColors(item).Text;
    // On a vertical bar the arrow points left, otherwise down. Both are triangles with a base of
    // five pixels and a depth of three.
    if (item.IsVertical)
        canvas.Polygon({{x, y + 2}, {x, y - 2}, {x - 2, y}}, color);
    else
        canvas.Polygon({{x - 2, y}, {x + 2, y}, {x, y + 2}}, color);
}

void TTBXOfficeXPBaseTheme::PaintFrame(TThemeCanvas& canvas, const TThemeRect& r,
                                       const TThemeItemInfo& item) {
    const TPartColors colors = PartColors(item);
    canvas.Frame(r, colors.Frame);
    canvas.Fill(r.Inflated(-1), colors.Body);
}

// Works from the outside in: item frame, inner frame, window-coloured field, and last the button,
// which paints over the field's right end.
void TTBXOfficeXPBaseTheme::PaintEditFrame(TThemeCanvas& canvas, const TThemeRect& handed,
                                           const TThemeItemInfo& item, const TThemeEditInfo& edit) {
    PaintFrame(canvas, handed, item);
    const int width = GetIntegerMetric(60);
    TThemeRect r = handed.Inflated(-width);
    const bool embedded = ThemeViews::IsEmbedded(item.ViewType);
    if (!item.Enabled && !embedded)
        canvas.Frame(r, ButtonColors[bDisabled].Text);
    // The field runs two pixels under the button. With handed 0 to 100 and a button width of 14, r
    // ends at 99 - 12 = 87 while the button starts at 85.
    if (edit.RightBtnWidth > 0)
        r.Right -= edit.RightBtnWidth - 2;
    if (item.Enabled) {
        const bool toolbar = item.ViewType & ViewKind::Toolbar;
        const bool noFrame = PartColors(item).Frame == clNone;
        // Outside a tool bar, an item without a frame gets ToolbarColor here instead of the window
        // colour, so the field looks borderless.
        canvas.Frame(r, toolbar || !noFrame ? clWindow : ToolbarColor);
        r = r.Inflated(-1);
        canvas.Fill(r, clWindow);
        // Repeats that ring around the full width, since r has already been shortened by the
        // button.
        if (!toolbar && noFrame)
            canvas.Frame(handed.Inflated(-1), ToolbarColor);
    } else {
        r = r.Inflated(-1);
    }
    if (edit.LeftBtnWidth > 0)
        r.Left += edit.LeftBtnWidth - 2;
    if (edit.RightBtnWidth > 0) {
        TThemeRect b = handed.Inflated(-width);
        b.Left = b.Right - edit.RightBtnWidth;
        PaintEditButton(canvas, b, item, edit.RightBtnInfo);
    }
}

// ButtonType 1 is a single drop-down button and 2 a pair of spin buttons; other types paint
// nothing. In ButtonState, bit 1 means disabled and bit 2 hot, bit 4 the drop-down or upper half
// pressed, and bit 8 the lower half pressed.
void TTBXOfficeXPBaseTheme::PaintEditButton(TThemeCanvas& canvas, const TThemeRect& handed,
                                            const TThemeItemInfo& handedItem,
                                            const TThemeEditButtonInfo& button) {
    // The pushed flag changes for each spin half.
    TThemeItemInfo item = handedItem;
    // Grows the button by one pixel at the top, right and bottom so that its frame covers the
    // edit's own. The left side stays put: handed 85 to 99 becomes 85 to 100.
    TThemeRect r = handed.Inflated(1);
    r.Left += 1;
    const bool embedded = ThemeViews::IsEmbedded(item.ViewType);
    const bool toolbar = item.ViewType & ViewKind::Toolbar;
    const bool disabled = button.ButtonState & 1, hot = button.ButtonState & 2;
    // The idle look on a tool bar: a window-coloured outline and one more line to its left, which
    // blend the button into the field.
    const auto plain = [&](const TThemeRect& q) {
        canvas.Frame(q, clWindow);
        canvas.Line({q.Left - 1, q.Top}, {q.Left - 1, q.Bottom}, clWindow);
    };
    if (button.ButtonType == 1) {
        const bool pressed = button.ButtonState & 4;
        TThemeRect used = r;
        // An embedded button is drawn as a button even when idle, as long as it is enabled.
        if (!disabled && (pressed || hot || embedded)) {
            PaintButton(canvas, r, item);
        } else {
            used = handed;
            if (toolbar)
                plain(handed);
        }
        PaintDropDownArrow(canvas, used, item);
        return;
    }
    if (button.ButtonType != 2)
        return;
    const bool savedPushed = item.Pushed;
    for (const bool upper : {true, false}) {
        // The roundings differ so that an odd height leaves no gap: from 0 to 21 the halves are 0
        // to 11 and 10 to 21 and share row 10, while from 0 to 22 they meet at 11.
        TThemeRect half = upper ? TThemeRect{r.Left, r.Top, r.Right, (r.Top + r.Bottom + 1) / 2}
                                : TThemeRect{r.Left, (r.Top + r.Bottom) / 2, r.Right, r.Bottom};
        const bool pressed = button.ButtonState & (upper ? 4 : 8);
        // Set before painting because ButtonRow reads it, so each half gets its own pushed
        // colours, arrow included.
        item.Pushed = pressed;
        if (!disabled && (pressed || hot || embedded)) {
            PaintButton(canvas, half, item);
        } else if (toolbar) {
            TThemeRect q = half;
            // Goes back to the handed edges on the outer sides, so an idle half does not paint
            // over the edit's frame.
            q.Left = handed.Left;
            q.Right = handed.Right;
            if (upper)
                q.Top = handed.Top;
            else
                q.Bottom = handed.Bottom;
            plain(q);
        }
        const TColor color = PartColors(item).Text;
        const int x = (half.Left + half.Right) / 2;
        if (upper) {
            const int y = (half.Top + half.Bottom) / 2 - 1;
            canvas.Polygon({{x - 2, y + 1}, {x + 2, y + 1}, {x, y - 1}}, color);
        } else {
            const int y = (half.Top + half.Bottom) / 2;
            canvas.Polygon({{x - 2, y - 1}, {x + 2, y - 1}, {x, y + 1}}, color);
        }
    }
    item.Pushed = savedPushed;
}

void TTBXOfficeXPBaseTheme::PaintMDIButton(TThemeCanvas& canvas, const TThemeRect& handed,
                                           const TThemeItemInfo& item, int kind) {
    PaintButton(canvas, handed, item);
    TThemeRect r = handed;
    r.Bottom -= 1;
    // Kinds without a glyph map to -1 and show an empty button.
    const int cell = kind == 0 ? 0 : kind == 1 ? 2 : kind == 3 ? 3 : -1;
    if (cell < 0)
        return;
    ThemeDraw::Glyph(canvas, (r.Left + r.Right - 16 + 1) / 2, (r.Top + r.Bottom - 16 + 1) / 2, cell,
                     PartColors(item).Text);
}

void TTBXOfficeXPBaseTheme::PaintMenuItemFrame(TThemeCanvas& canvas, const TThemeRect& r,
                                               const TThemeItemInfo& item) {
    if (ThemeViews::HasFlags(item.ViewType, ViewKind::ToolBox)) {
        PaintFrame(canvas, r, item);
        return;
    }
    // The image column is filled first, and the item's frame then goes over it, one pixel in from
    // each side. An idle item has no body or frame colour, so its column stays visible.
    canvas.Fill({r.Left, r.Top, r.Left + item.PopupMargin + 2, r.Bottom}, ToolbarColor);
    PaintFrame(canvas, {r.Left + 1, r.Top, r.Right - 1, r.Bottom}, item);
}

void TTBXOfficeXPBaseTheme::PaintMenuItem(TThemeCanvas& canvas, const TThemeRect& r,
                                          const TThemeItemInfo& item, int checkWidth) {
    const int w = checkWidth;
    PaintMenuItemFrame(canvas, r, item);
    const TPartColors colors = PartColors(item);
    if (item.ItemOptions & ItemOptions::ComboItem) {
        // A disabled item takes its text colour for the divider, one under the mouse its frame
        // colour, and one reached by keyboard the plain separator colour.
        const TColor line = !item.Enabled               ? colors.Text
                            : item.HoverKind == hkMouse ? colors.Frame
                                                        : PopupSeparatorColor;
        canvas.Line({r.Right - w - 1, r.Top + 1}, {r.Right - w - 1, r.Bottom - 1}, line);
    }
    if (item.ItemOptions & ItemOptions::HasSubmenu) {
        // The item's own rectangles: y is half its bottom.
        const int x = r.Right - (w * 2) / 3 - 1, y = r.Bottom / 2;
        // Points right. With r.Right 150 and w 18 the base lies at 150 - 12 - 1 = 137 and the tip
        // at 140.
        canvas.Polygon({{x, y - 3}, {x, y + 3}, {x + 3, y}}, colors.Text);
    }
    if (item.Selected && item.Enabled) {
        // Drawn after the item frame so that it stays visible on a hot item. With r.Left 0 and a
        // PopupMargin of 20 the box spans 2 to 20.
        TThemeRect box = TThemeRect{r.Left + 1, r.Top, r.Left + 1 + item.PopupMargin, r.Bottom}.Inflated(-1);
        const TPartColors button = ButtonColorsOf(item);
        canvas.Frame(box, button.Frame);
        canvas.Fill(box.Inflated(-1), button.Body);
    }
}

void TTBXOfficeXPBaseTheme::PaintPageScrollButton(TThemeCanvas& canvas, const TThemeRect& handed,
                                                  int direction, bool hot) {
    const TPartColors& hotRow = ButtonColors[bHot];
    canvas.Frame(handed, hot ? hotRow.Frame : clBtnShadow);
    const TThemeRect r = handed.Inflated(-1);
    canvas.Fill(r, hot ? hotRow.Body : clBtnFace);
    const TColor color = hot ? hotRow.Text : ButtonColors[bNormal].Text;
    int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    // Three quarters of the shorter half-extent, so the arrow keeps clear of the frame in narrow
    // buttons as well.
    const int s = (std::min(x - r.Left, y - r.Top) * 3) / 4;
    switch (direction) {
    case 1:
        // Shifting by half the arrow's height centres it. An 18 pixel square gives y 9 and s 6, so
        // the base moves to 12 and the tip to 6. Directions 1 to 4 point up, down, left and right.
        y += s / 2;
        canvas.Polygon({{x + s, y}, {x, y - s}, {x - s, y}}, color);
        break;
    case 2:
        y = (r.Top + r.Bottom - 1) / 2 - s / 2;
        canvas.Polygon({{x + s, y}, {x, y + s}, {x - s, y}}, color);
        break;
    case 3:
        x += s / 2;
        canvas.Polygon({{x, y + s}, {x - s, y}, {x, y - s}}, color);
        break;
    case 4:
        x = (r.Left + r.Right - 1) / 2 - s / 2;
        canvas.Polygon({{x, y + s}, {x + s, y}, {x, y - s}}, color);
        break;
    default:
        break;
    }
}

void TTBXOfficeXPBaseTheme::PaintPopupNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                             const TThemePopupInfo& popup) {
    canvas.Frame(handed, PopupFrameColor);
    const TThemeRect r = handed.Inflated(-1);
    canvas.Fill(r, PopupColor);
    const TThemeRect& parent = popup.ParentItem;
    // A popup without a parent item keeps its closed frame.
    if (parent.IsEmpty())
        return;
    TThemeRect p = parent;
    // Keeps the gap off the popup's corners. With r from 1 to 99 and a parent from -5 to 30,
    // p.Left becomes 0 and the line starts at 1.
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
    // The parent overlaps the popup by exactly the one-pixel frame when it is attached. That
    // stretch of frame is repainted in ToolbarColor, the body colour of an open popup parent, so
    // the two join without a line between them.
    if (p.Bottom == r.Top) {
        clampX();
        canvas.Line({p.Left + 1, p.Bottom - 1}, {p.Right - 1, p.Bottom - 1}, ToolbarColor);
    } else if (p.Top == r.Bottom) {
        clampX();
        canvas.Line({p.Left + 1, p.Top}, {p.Right - 1, p.Top}, ToolbarColor);
    }
    // Undoes the horizontal clamping, since the side tests have to compare the parent's real
    // edges.
    p = parent;
    if (p.Right == r.Left) {
        clampY();
        canvas.Line({p.Right - 1, p.Top + 1}, {p.Right - 1, p.Bottom - 1}, ToolbarColor);
    } else if (p.Left == r.Right) {
        clampY();
        canvas.Line({p.Left, p.Top + 1}, {p.Left, p.Bottom - 1}, ToolbarColor);
    }
}

void TTBXOfficeXPBaseTheme::PaintSeparator(TThemeCanvas& canvas, const TThemeRect& r,
                                           const TThemeItemInfo& item, bool horizontal) {
    // A separator between items side by side is a single vertical line, and a disabled one paints
    // nothing.
    if (!horizontal) {
        if (item.Enabled) {
            const int x = (r.Left + r.Right) / 2;
            canvas.Line({x, r.Top}, {x, r.Bottom}, ToolbarSeparatorColor);
        }
        return;
    }
    const bool popup = !(item.ItemOptions & ItemOptions::ToolbarStyle) &&
                       !ThemeViews::HasFlags(item.ViewType, ViewKind::ToolBox);
    int left = r.Left;
    TColor color = ToolbarSeparatorColor;
    if (popup) {
        // The image column reaches to the popup margin + 2 (item-local).
        canvas.Fill({r.Left, r.Top, item.PopupMargin + 2, r.Bottom}, ToolbarColor);
        // The line starts 7 pixels after the image column: with a margin of 20 and r.Left 0 the
        // column ends at 22 and the line begins at 29.
        left = r.Left + item.PopupMargin + 9;
        color = PopupSeparatorColor;
    }
    // Tested after the column fill, so a disabled separator in a menu still continues the image
    // column.
    if (!item.Enabled)
        return;
    const int y = (r.Top + r.Bottom) / 2;
    canvas.Line({left, y}, {r.Right, y}, color);
}

// Kind 1 is a check box and kind 2 a radio button. The state bits combine, and the choices below
// rank them: disabled first, then pushed.
void TTBXOfficeXPBaseTheme::PaintFrameControl(TThemeCanvas& canvas, const TThemeRect& r, int kind,
                                              int state) {
    const bool checked = state & 1, mixed = state & 2, disabled = state & 4, hot = state & 8,
               pushed = state & 16;
    const TColor frame = disabled ? clBtnShadow
                         : pushed ? ButtonColors[bPushed].Frame
                         : hot    ? ButtonColors[bHot].Frame
                                  : clBtnShadow;
    // The body; mixed is a checkerboard of two colours.
    TColor body = clNone, body2 = clNone;
    if (disabled) {
        body = clNone;
    } else if (pushed) {
        body = ButtonColors[bPushed].Body;
    } else if (hot) {
        // Hot ranks above mixed for the body, so the checkerboard appears just on an idle box, and
        // body2 stays clNone in the other cases.
        body = ButtonColors[bHot].Body;
    } else if (mixed) {
        body = clWindow;
        body2 = clBtnFace;
    }
    // Here mixed ranks above hot, so the mark of a mixed box stays grey under the mouse.
    const TColor mark = disabled ? ButtonColors[bDisabled].Text
                        : pushed ? ButtonColors[bPushed].Text
                        : mixed  ? clBtnShadow
                        : hot    ? ButtonColors[bHot].Text
                                 : ButtonColors[bNormal].Text;
    TThemeRect q = r.Inflated(-1);
    if (kind == 1) {
        canvas.Frame(q, frame);
        if (body2 != clNone)
            ThemeDraw::DitherFill(canvas, q.Inflated(-1), body, body2);
        else
            canvas.Fill(q.Inflated(-1), body);
        if (checked || mixed) {
            const int x = (r.Left + r.Right) / 2 - 1, y = (r.Top + r.Bottom) / 2 + 1;
            canvas.Polygon(
                {{x - 2, y}, {x, y + 2}, {x + 4, y - 2}, {x + 4, y - 4}, {x, y}, {x - 2, y - 2}, {x - 2, y}},
                mark);
        }
    } else if (kind == 2) {
        // The radio button has no mark for the mixed state; its body pattern alone shows it, and
        // the dot needs the checked bit.
        ThemeDraw::Ellipse(canvas, q, frame, body, body2);
        if (checked) {
            q = q.Inflated(-3);
            ThemeDraw::Ellipse(canvas, q, mark, mark);
        }
    }
}

// Looks at bits 2 (hot) and 4 (pushed), with pushed winning. Whether a button is shown at all, bit
// 1, is for the caller to test first.
void TTBXOfficeXPBaseTheme::PaintCloseButton(TThemeCanvas& canvas, TThemeRect r, int state) {
    const TPartColors& row = (state & 4)   ? ButtonColors[bPushed]
                             : (state & 2) ? ButtonColors[bHot]
                                           : ButtonColors[bNormal];
    canvas.Frame(r, row.Frame);
    r = r.Inflated(-1);
    canvas.Fill(r, row.Body);
    ThemeDraw::CentredPattern(canvas, r, 8, 7, CloseCross, row.Text);
}

void TTBXOfficeXPBaseTheme::PaintCaptionText(TThemeCanvas& canvas, const TThemeRect& r,
                                             const TThemeItemInfo& item, const QString& text, int format,
                                             bool rotated, TColor fontColor, const QFont& font) {
    // A colour passed in wins; clNone means the text follows the item's state.
    const TColor color = fontColor != clNone ? fontColor : GetItemTextColor(item);
    ThemeDraw::Text(canvas, r, text, color, format, font, rotated);
}

// Gives the colours of one grip ridge, from the corner outwards, for a grip n pixels in size.
// PaintStatusBar repeats them three times, so the line count grows with the space: 6 lines below 9
// pixels, 9 lines from 9 to 14, and 12 above that. The face entry serves as the gap between
// ridges.
std::vector<TColor> TTBXOfficeXPBaseTheme::GripGroup(int n, TColor face) {
    if (n < 9)
        return {clBtnShadow, clBtnHighlight};
    if (n <= 11)
        return {face, clBtnShadow, clBtnHighlight};
    if (n <= 14)
        return {clBtnShadow, clBtnShadow, clBtnHighlight};
    return {face, clBtnShadow, clBtnShadow, clBtnHighlight};
}
