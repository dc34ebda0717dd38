/*
 * Paints tool bars, menus, edit fields, dock panels, floating windows and status bars in a striped
 * and dotted look mixed from the system colours. SetupColorCache stores the environment and three
 * ready colours; the small colour methods mix the rest on each call, so it has to run before any
 * painting, and the constructor does that. PaintButton, PaintBackground, DotTexture and
 * CutCornerOutline are the shared pieces that the larger paint methods put together. Within those
 * methods order matters, since later fills, lines and glyphs land on top of earlier ones. The look
 * of an item comes from the flags handed in with it, and nothing is remembered between two paint
 * calls.
 */
#include "prefs/skins/StripesOVTheme.h"

#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeDraw.h"

#include <algorithm>

using namespace ThemeColors;

namespace {

// Raised by the constructor and lowered by the destructor. It is a plain int without locking, so
// themes are to be made and destroyed on one thread.
int StripesOVInstances = 0;

constexpr TColor clMenu = SystemColor(4);

// Moves all four edges by the same amount, so the size stays. The painters use it with 1 to make
// pressed content sink by a pixel to the right and down.
TThemeRect Offset(const TThemeRect& r, int d) {
    return {r.Left + d, r.Top + d, r.Right + d, r.Bottom + d};
}

} // namespace

TTBXStripesOVTheme::TTBXStripesOVTheme(const QString& name) : TTBXTheme(name) {
    SetupColorCache(ThemeEnvironment());
    ++StripesOVInstances;
}

TTBXStripesOVTheme::~TTBXStripesOVTheme() {
    --StripesOVInstances;
}

int TTBXStripesOVTheme::InstanceCount() {
    return StripesOVInstances;
}

// Has to be called again whenever the environment changes: the three colours stored here are
// computed once, while the tint methods read FEnv anew on each call. In low colour SoftShadow
// falls back to a plain system colour instead of a mix.
void TTBXStripesOVTheme::SetupColorCache(const TThemeEnvironment& env) {
    FEnv = env;
    ToolbarColor = clBtnFace;
    DockPanelColor = Nearest(Mix(clBtnFace, clWindow, 64));
    SoftShadow = env.LowColor ? clBtnShadow : Mix(clBtnShadow, clBtnFace, 210);
}

TColor TTBXStripesOVTheme::EdgeGrey() const {
    return Nearest(Mix(clBtnShadow, clBlack, 127));
}

TColor TTBXStripesOVTheme::LineGrey() const {
    return Nearest(Mix(clBtnShadow, clBtnFace, 96));
}

// The face of pushed tool items, used by PaintButton as one half of a dither whose other half is
// clBtnHighlight. In low colour both halves are clBtnHighlight, so the face comes out in a single
// colour.
TColor TTBXStripesOVTheme::PushedTint() const {
    return FEnv.LowColor ? clBtnHighlight : Mix(clBtnHighlight, clBtnFace, 128);
}

// The counterpart of PushedTint for edit buttons, close buttons and check marks, with a slightly
// different mix (126 instead of 128). Changing one does not change the other.
TColor TTBXStripesOVTheme::PressedTint() const {
    return FEnv.LowColor ? clBtnHighlight : Mix(clBtnHighlight, clBtnFace, 126);
}

// Mostly dithered with clBtnFace. In low colour it is clBtnFace itself, so a hot face then shows
// no tint and the outline alone marks it.
TColor TTBXStripesOVTheme::HotTint() const {
    return FEnv.LowColor ? clBtnFace : Mix(clBtnHighlight, clBtnFace, 192);
}

TColor TTBXStripesOVTheme::HotOutline() const {
    return FEnv.LowColor ? clBtnShadow : Mix(clBtnShadow, clBtnFace, 192);
}

// The pressed state makes a difference in low colour only; otherwise pressed and hot close buttons
// share one outline colour.
TColor TTBXStripesOVTheme::CloseOutline(bool pressed) const {
    if (FEnv.LowColor && pressed)
        return clBtnShadow;
    return Nearest(Mix(clBtnShadow, clBtnFace, 191));
}

TColor TTBXStripesOVTheme::EmbeddedFill() const {
    return Nearest(Mix(clWindow, clBtnFace, 16));
}

TColor TTBXStripesOVTheme::EmbeddedOutline() const {
    return Nearest(Mix(clWindow, clBtnShadow, 64));
}

TColor TTBXStripesOVTheme::GripLight() const {
    return Nearest(Mix(clBtnFace, clBtnHighlight, 64));
}

TColor TTBXStripesOVTheme::GripDark() const {
    return Nearest(Mix(clBtnFace, clBtnShadow, 64));
}

TColor TTBXStripesOVTheme::MenuColor() {
    return clMenu;
}

// A disabled item is hot only when the keyboard reached it, so that keyboard users still see where
// they are in a menu; the mouse over a disabled item leaves it at rest.
bool TTBXStripesOVTheme::IsHot(const TThemeItemInfo& item) const {
    return (item.Enabled && ThemeViews::IsHovered(item)) || (!item.Enabled && item.HoverKind == hkKeyboard);
}

// Gives clHighlight only for a hovered, not tool bar styled item of a popup menu while visual
// styles are off. In all other cases the item has the colour of its view.
TColor TTBXStripesOVTheme::GetItemColor(const TThemeItemInfo& item) {
    if (ThemeViews::HasFlags(item.ViewType, ViewKind::PopupMenu) && !ThemeViews::IsToolbarStyled(item) &&
        ThemeViews::IsHovered(item) && !FEnv.VisualStyles)
        return clHighlight;
    return GetViewColor(item.ViewType);
}

// The tests run from special to general. A disabled item under the keyboard comes first because it
// stands on the highlight bar and needs another grey than SoftShadow, which the other disabled
// items get. Hovered menu and menu bar items then take clHighlightText to match the clHighlight
// painted behind them.
TColor TTBXStripesOVTheme::GetItemTextColor(const TThemeItemInfo& item) {
    if (!item.Enabled && !ThemeViews::IsToolbarStyled(item) && item.HoverKind == hkKeyboard)
        return clBtnShadow;
    if (!item.Enabled)
        return SoftShadow;
    const bool menuBar = ThemeViews::IsMenuBar(item.ViewType);
    if (!ThemeViews::IsToolbarStyled(item) || menuBar) {
        if (ThemeViews::IsHovered(item))
            return clHighlightText;
        // A menu bar item at rest is grey unless its options carry MenuBarText; items of popup
        // menus are not affected.
        if (menuBar && !(item.ItemOptions & ItemOptions::MenuBarText))
            return clGrayText;
        return clMenuText;
    }
    return clBtnText;
}

// The order decides for views with several bits set: Toolbar wins over Popup, and Popup over
// DockPanel. Among popups the menu is tested before the list, the tool box and the chevron menu.
TColor TTBXStripesOVTheme::GetViewColor(int viewType) {
    if (viewType & ViewKind::Toolbar)
        return clBtnFace;
    if (viewType & ViewKind::Popup) {
        if (ThemeViews::HasFlags(viewType, ViewKind::PopupMenu))
            return MenuColor();
        if (ThemeViews::HasFlags(viewType, ViewKind::List))
            return clWindow;
        if (ThemeViews::HasFlags(viewType, ViewKind::ToolBox))
            return ToolbarColor;
        if (ThemeViews::HasFlags(viewType, ViewKind::ChevronMenu))
            return MenuColor();
        return ToolbarColor;
    }
    if (viewType & ViewKind::DockPanel)
        return DockPanelColor;
    return ToolbarColor;
}

// The border widths as x and y. Floating tool bars and panels take the system's frame sizes, the
// sizing frame if they can be resized. The List test stands before the Popup test, so a list popup
// gets 2 pixels and not 3.
QPoint TTBXStripesOVTheme::GetViewBorder(int viewType) {
    const bool toolbarOrPanel = viewType & (ViewKind::Toolbar | ViewKind::DockPanel);
    if (toolbarOrPanel && (viewType & ViewKind::Floating)) {
        if (viewType & ViewKind::Resizable)
            return {FEnv.SizeFrameX, FEnv.SizeFrameY};
        return {FEnv.FixedFrameX, FEnv.FixedFrameY};
    }
    if (toolbarOrPanel || ThemeViews::HasFlags(viewType, ViewKind::List))
        return {2, 2};
    if (viewType & ViewKind::Popup)
        return {3, 3};
    return {0, 0};
}

// Answers the metrics in which this theme differs and passes all others to the base class.
// PaintEditFrame reads metric 60 as the width of the edit border, so changing its value moves the
// edit's client area and buttons too.
int TTBXStripesOVTheme::GetIntegerMetric(int index) {
    switch (index) {
    case 10:
        return 12;
    case 36:
    case 62:
        return 1;
    case 37:
    case 60:
    case 61:
        return 2;
    case 65:
        return 14;
    default:
        return TTBXTheme::GetIntegerMetric(index);
    }
}

void TTBXStripesOVTheme::CutCornerOutline(TThemeCanvas& canvas, const TThemeRect& r, int a, int b,
                                          TColor color) {
    MirandaDraw::CutCornerOutline(canvas, r, a, b, color);
}

// Paints the dotted texture of grips and captions, one light and one dark pixel for each 4 by 4
// cell. With a colour it fills the whole rectangle first and lays a pattern brush over the middle;
// with clNone it leaves the background alone and sets single pixels.
void TTBXStripesOVTheme::DotTexture(TThemeCanvas& canvas, const TThemeRect& handed, int inset, TColor c) {
    std::array<TColor, 64> pattern{};
    if (c != clNone) {
        canvas.Fill(handed, c);
        pattern.fill(c);
        const TColor light = Nearest(Mix(c, clBtnHighlight, 32)), dark = Nearest(Mix(c, clBtnShadow, 64));
        // The pattern is 8 by 8, so the light dots fall on rows and columns 0 and 4, and the dark
        // ones on rows and columns 1 and 5. Index 36, for example, is row 4, column 4, and index
        // 41 is row 5, column 1.
        for (const int at : {0, 4, 32, 36})
            pattern[size_t(at)] = light;
        for (const int at : {9, 13, 41, 45})
            pattern[size_t(at)] = dark;
    }
    const TThemeRect r = handed.Inflated(-inset);
    // The textured area is a multiple of 4 plus 2 pixels, so the last row and column of dots end
    // whole instead of being cut. An inset width of 20 gives (18 / 4) * 4 + 2 = 18, which holds
    // five dots starting at 0, 4, 8, 12 and 16.
    const int w = ((r.Right - r.Left - 2) / 4) * 4 + 2, h = ((r.Bottom - r.Top - 2) / 4) * 4 + 2;
    // Centres the area, with odd remainders going to the right and bottom: width 21 also gives 18,
    // and the area starts at 1, leaving 1 pixel before and 2 after it.
    const int left = (r.Left + r.Right - w - 1) / 2, top = (r.Top + r.Bottom - h - 1) / 2;
    const TThemeRect area{left, top, left + w, top + h};
    if (c != clNone) {
        // The pattern's origin is the corner of the area, so the dots stay in place relative to
        // the grip wherever it stands on the canvas.
        ThemeDraw::PatternFill(canvas, area, pattern, {area.Left, area.Top});
        return;
    }
    for (int y = area.Top; y < area.Bottom; y += 4)
        for (int x = area.Left; x < area.Right; x += 4) {
            if (x + 1 < area.Right && y + 1 < area.Bottom)
                canvas.SetPixel(x + 1, y + 1, clBtnHighlight);
            // As the area ends 2 pixels into the last cell, x + 2 equals its right edge there. The
            // test therefore drops the dark pixel in the last column and row, where only the light
            // one fits.
            if (x + 2 < area.Right && y + 2 < area.Bottom)
                canvas.SetPixel(x + 2, y + 2, clBtnShadow);
        }
}

void TTBXStripesOVTheme::CloseGlyph(TThemeCanvas& canvas, const TThemeRect& r, TColor color) {
    ThemeDraw::CentredPattern(canvas, r, 7, 6, {0xC6, 0x6C, 0x38, 0x38, 0x6C, 0xC6}, color);
}

// Fills the part of r inside the clip and lays a dark and a light row over it in every five. Low
// colour leaves the whole job to the base class.
void TTBXStripesOVTheme::PaintBackground(TThemeCanvas& canvas, const TThemeRect& r, const TThemeRect& clip,
                                         TColor color, bool transparent, int viewType) {
    if (FEnv.LowColor) {
        TTBXTheme::PaintBackground(canvas, r, clip, color, transparent, viewType);
        return;
    }
    const TThemeRect p{std::max(r.Left, clip.Left), std::max(r.Top, clip.Top), std::min(r.Right, clip.Right),
                       std::min(r.Bottom, clip.Bottom)};
    if (p.IsEmpty())
        return;
    // These views stay flat. PlainDockPanel is compared for equality, so a dock panel with any
    // further bit set does get the stripes.
    if (ThemeViews::IsMenuBar(viewType) || viewType == ViewKind::PlainDockPanel ||
        ThemeViews::IsEmbedded(viewType)) {
        // Being transparent suppresses the fill alone: a flat view then paints nothing, while a
        // striped one still gets its lines over whatever is there.
        if (!transparent)
            canvas.Fill(p, color);
        return;
    }
    const int intensity = Intensity(color);
    // The darker the colour, the more the light row is raised, as a fixed step would hardly show.
    // At intensity 100, k is (200 - 100) / 20 = 5 and the row is lightened by 21; from 200 up it
    // is 16.
    const int k = intensity >= 200 ? 0 : (200 - intensity) / 20;
    const TColor light = Nearest(Lighten(color, k + 16)), dark = Nearest(Lighten(color, -16));
    if (!transparent)
        canvas.Fill(p, color);
    // Rows counted from the whole rectangle's top, drawn inside the clip.
    for (int y = p.Top - (p.Top - r.Top) % 5; y < r.Bottom; y += 5) {
        // The loop may start above the clip to keep in step with r, so each row is tested by
        // itself. With r.Top 0 and p.Top 11 it starts at 10: the dark row 10 is skipped and the
        // light row 11 is drawn. Partial repaints thus join without a seam.
        if (y >= p.Top && y < p.Bottom)
            canvas.Line({p.Left, y}, {p.Right, y}, dark);
        if (y + 1 >= p.Top && y + 1 < p.Bottom)
            canvas.Line({p.Left, y + 1}, {p.Right, y + 1}, light);
    }
}

// Paints the face and outline of an item. First comes the resting look of embedded items, then the
// pushed or hot look over it, and last the arrow of a split button's right half.
void TTBXStripesOVTheme::PaintButton(TThemeCanvas& canvas, const TThemeRect& handed,
                                     const TThemeItemInfo& item) {
    TThemeRect r = handed;
    int a = 2, b = 2;
    // The right half reaches one pixel further left, so that its outline falls on the edge of the
    // left half and the two share one line. The corner value for the half in question drops from 2
    // to 1.
    if (item.ComboPart == cpSplitRight) {
        r.Left -= 1;
        a = 1;
    } else if (item.ComboPart == cpSplitLeft) {
        b = 1;
    }
    if (!ThemeViews::IsToolbarStyled(item))
        a = b = 1;
    const bool hot = IsHot(item);
    // There is no return here: a selected item in an embedded view gets this resting look first
    // and the pushed look over it below.
    if (ThemeViews::IsEmbedded(item.ViewType) && !hot) {
        if (item.Enabled) {
            canvas.Fill(r.Inflated(-1), EmbeddedFill());
            CutCornerOutline(canvas, r, a, b, EmbeddedOutline());
        } else {
            CutCornerOutline(canvas, r, a, b, clBtnFace);
        }
    }
    // Menu bar items get a plain highlight and leave early, so they have neither an outline nor a
    // drop-down arrow.
    if (ThemeViews::IsMenuBar(item.ViewType)) {
        if (((item.Pushed || item.Selected) && item.Enabled) || hot)
            canvas.Fill(r, clHighlight);
        return;
    }
    if ((item.Pushed || item.Selected) && item.Enabled) {
        const TThemeRect inner = r.Inflated(-1);
        // A pushed or hovered item takes the tint, while one that is merely selected takes
        // clWindow, which tells a checked button at rest from one under the mouse.
        ThemeDraw::DitherFill(canvas, inner,
                              (item.Pushed || ThemeViews::IsHovered(item)) ? PushedTint() : clWindow,
                              clBtnHighlight);
        canvas.Polyline(
            {{inner.Left, inner.Bottom - 2}, {inner.Left, inner.Top}, {inner.Right - 1, inner.Top}},
            clBtnFace);
        CutCornerOutline(canvas, r, a, b, clBtnShadow);
    } else if (hot || (item.ItemOptions & ItemOptions::Designing)) {
        // An item that is being designed but not hovered gets the outline without a fill.
        if (ThemeViews::IsHovered(item))
            ThemeDraw::DitherFill(canvas, r.Inflated(-1), clBtnFace, HotTint());
        CutCornerOutline(canvas, r, a, b, HotOutline());
    }
    // Comes after the fills, which would cover the arrow. The rectangle is the one already widened
    // by a pixel.
    if (item.ComboPart == cpSplitRight)
        PaintDropDownArrow(canvas, r, item);
}

// A font colour of clNone lets the theme choose the colour. The text sinks by a pixel for pushed
// and selected items, in step with the arrow and the image, but not on the menu bar, whose
// highlight does not look pressed.
void TTBXStripesOVTheme::PaintCaption(TThemeCanvas& canvas, const TThemeRect& handed,
                                      const TThemeItemInfo& item, const QString& text, int format,
                                      bool rotated, TColor fontColor, const QFont& font) {
    const bool moved = (item.Pushed || item.Selected) && !ThemeViews::IsMenuBar(item.ViewType);
    const TColor color = fontColor != clNone ? fontColor : GetItemTextColor(item);
    ThemeDraw::Text(canvas, moved ? Offset(handed, 1) : handed, text, color, format, font, rotated);
}

// Draws a small triangle pointing down, or to the left for vertical items. Colour and shift come
// from the item, so callers with a button state of their own, such as PaintEditButton, do not
// influence them.
void TTBXStripesOVTheme::PaintDropDownArrow(TThemeCanvas& canvas, const TThemeRect& r,
                                            const TThemeItemInfo& item) {
    const int d = (item.Pushed || item.Selected) ? 1 : 0;
    const int x = (r.Left + r.Right) / 2 + d, y = (r.Top + r.Bottom) / 2 - 1 + d;
    const TColor color = !item.Enabled                       ? SoftShadow
                         : ThemeViews::IsToolbarStyled(item) ? clBtnText
                                                             : clMenuText;
    if (item.IsVertical)
        canvas.Polygon({{x, y + 2}, {x, y - 2}, {x - 2, y}}, color);
    else
        canvas.Polygon({{x - 2, y}, {x + 2, y}, {x, y + 2}}, color);
}

// An active edit gets a clWindow line inside a cut-corner outline on the outer edge. At rest there
// is a single line one pixel further in, and the outermost ring is left as it was. A disabled edit
// counts as active under the keyboard only.
void TTBXStripesOVTheme::PaintFrame(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item) {
    const bool active = item.Enabled || item.HoverKind == hkKeyboard;
    if (active && (item.Pushed || item.Selected || ThemeViews::IsHovered(item) ||
                   (item.ItemOptions & ItemOptions::Designing))) {
        canvas.Frame(r.Inflated(-1), clWindow);
        CutCornerOutline(canvas, r, 1, 1, SoftShadow);
    } else {
        canvas.Frame(r.Inflated(-1), SoftShadow);
    }
}

// Paints the frame first, then the client area, then the button on the right. With handed from 0
// to 100 and a 14 pixel button, the client fill runs from 2 to 86 and the button gets 84 to 100,
// so the button has to come last.
void TTBXStripesOVTheme::PaintEditFrame(TThemeCanvas& canvas, const TThemeRect& handed,
                                        const TThemeItemInfo& item, const TThemeEditInfo& edit) {
    PaintFrame(canvas, handed, item);
    const int width = GetIntegerMetric(60);
    TThemeRect r = handed.Inflated(-width);
    if (edit.RightBtnWidth > 0)
        r.Right -= edit.RightBtnWidth - 2;
    if (item.Enabled)
        canvas.Fill(r, clWindow);
    r = r.Inflated(-1);
    if (edit.LeftBtnWidth > 0)
        r.Left += edit.LeftBtnWidth - 2;
    if (edit.RightBtnWidth > 0)
        PaintEditButton(canvas,
                        {handed.Right - edit.RightBtnWidth - width, handed.Top, handed.Right, handed.Bottom},
                        item, edit.RightBtnInfo);
}

// ButtonState is a set of bits: 1 disabled, 2 hot, 4 pressed and 8 the lower half pressed. Type 1
// is a single drop-down button and type 2 an up and down pair; other types paint nothing.
void TTBXStripesOVTheme::PaintEditButton(TThemeCanvas& canvas, const TThemeRect& handed,
                                         const TThemeItemInfo& item, const TThemeEditButtonInfo& button) {
    TThemeRect r = handed;
    r.Left += 1;
    const bool embedded = ThemeViews::IsEmbedded(item.ViewType);
    const bool disabled = button.ButtonState & 1, hot = button.ButtonState & 2;
    // Pressed goes before hot. At rest only an embedded view gets a fill; elsewhere the background
    // stays visible.
    const auto face = [&](const TThemeRect& q, bool pressed) {
        if (pressed)
            ThemeDraw::DitherFill(canvas, q, PressedTint(), clBtnHighlight);
        else if (hot)
            ThemeDraw::DitherFill(canvas, q, clBtnFace, Nearest(HotTint()));
        else if (embedded)
            canvas.Fill(q, clBtnFace);
    };
    if (button.ButtonType == 1) {
        const bool pressed = button.ButtonState & 4;
        // An active button is drawn one pixel larger on each side than one at rest, which puts its
        // dividing line one pixel further left as well.
        r = r.Inflated((hot || pressed) ? -1 : -2);
        if (!disabled) {
            face(r, pressed);
            canvas.Line({r.Left - 1, r.Top}, {r.Left - 1, r.Bottom}, SoftShadow);
        }
        PaintDropDownArrow(canvas, r, item);
        return;
    }
    if (button.ButtonType != 2)
        return;
    const int up = (button.ButtonState & 4) ? 1 : 0, down = (button.ButtonState & 8) ? 1 : 0;
    r = r.Inflated((hot || up || down) ? -1 : -2);
    if (!disabled) {
        // The upper half rounds its end up and the lower half its start down, so no row is left
        // open at an odd height. From 0 to 17 they are 0 to 9 and 8 to 17, and the row they share
        // is covered by the divider.
        face({r.Left, r.Top, r.Right, (r.Top + r.Bottom + 1) / 2}, up);
        face({r.Left, (r.Top + r.Bottom) / 2, r.Right, r.Bottom}, down);
        canvas.Line({r.Left - 1, r.Top}, {r.Left - 1, r.Bottom}, SoftShadow);
        // The two lines keep the divider centred: at an even height of 16 they are rows 7 and 8,
        // at an odd height of 17 both fall on row 8.
        canvas.Line({r.Left, (r.Top + r.Bottom - 1) / 2}, {r.Right, (r.Top + r.Bottom - 1) / 2}, SoftShadow);
        canvas.Line({r.Left, (r.Top + r.Bottom) / 2}, {r.Right, (r.Top + r.Bottom) / 2}, SoftShadow);
    }
    const TColor color = disabled ? SoftShadow : ThemeViews::IsToolbarStyled(item) ? clBtnText : clMenuText;
    const int cx = (r.Left + r.Right) / 2;
    // The arrows sit at a quarter and three quarters of the height, at 4 and 12 for a height of
    // 16. Each one shifts only when its own half is pressed.
    int x = cx + up, y = (3 * r.Top + r.Bottom) / 4 + up;
    canvas.Polygon({{x - 2, y + 1}, {x + 2, y + 1}, {x, y - 1}}, color);
    x = cx + down;
    y = (3 * r.Bottom + r.Top) / 4 + down;
    canvas.Polygon({{x - 2, y - 1}, {x + 2, y - 1}, {x, y + 1}}, color);
}

// Paints the panel's two outer frames and its caption with close button, grip texture and text.
// IsVertical puts the caption along the top; otherwise it runs down the left side with rotated
// text. The inside of the client area is not filled.
void TTBXStripesOVTheme::PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                              const TThemeDockPanelInfo& info) {
    const TColor own = info.Color;
    // clNone, clWindowText and any colour that resolves to black count as not set, and the caption
    // then uses clBtnFace.
    const bool hasOwn = own != clNone && own != clWindowText && ColorToRGB(own) != clBlack;
    const TColor c = hasOwn ? own : clBtnFace;
    const int ch = FEnv.SmallCaptionHeight;
    TThemeRect r = handed;
    canvas.Frame(r, ToolbarColor);
    r = r.Inflated(-1);
    TThemeRect client = r;
    if (info.ShowCaption) {
        if (info.IsVertical)
            client.Top += ch;
        else
            client.Left += ch;
    }
    canvas.Frame(client, info.EffectiveColor);
    if (!info.ShowCaption)
        return;
    TThemeRect cap = info.IsVertical ? TThemeRect{r.Left, r.Top, r.Right, r.Top + ch}
                                     : TThemeRect{r.Left, r.Top, r.Left + ch, r.Bottom};
    ThemeDraw::RaisedInner(canvas, cap);
    cap = cap.Inflated(-1);
    canvas.Fill(cap, clBtnFace);
    if (hasOwn)
        canvas.Fill(cap, c);
    // Bit 1 shows the button, 2 is hot and 4 pressed. The button sits at the right end, or at the
    // bottom end of a caption on the left side, and cap is shortened by its square so that texture
    // and text stay clear of it.
    if (info.CloseButtonState & 1) {
        TThemeRect q;
        if (info.IsVertical) {
            q = {cap.Right - ch, cap.Top, cap.Right - 1, cap.Bottom};
            cap.Right -= ch;
        } else {
            q = {cap.Left, cap.Bottom - ch + 1, cap.Right, cap.Bottom - 1};
            cap.Bottom = cap.Bottom - ch + 1;
        }
        q = q.Inflated(-2);
        const bool pressed = info.CloseButtonState & 4, hot = info.CloseButtonState & 2;
        if (pressed || hot) {
            if (pressed)
                ThemeDraw::DitherFill(canvas, q, clBtnHighlight, Nearest(PressedTint()));
            else
                ThemeDraw::DitherFill(canvas, q, clBtnFace, Nearest(HotTint()));
            // The outline goes around the dithered face and not over it. Growing all sides alike
            // keeps the centre, so the glyph does not move between the resting and the hot state.
            q = q.Inflated(1);
            CutCornerOutline(canvas, q, 1, 1, CloseOutline(pressed));
        }
        CloseGlyph(canvas, pressed ? Offset(q, 1) : q, clBtnText);
    }
    const TThemeRect strip = info.IsVertical ? TThemeRect{cap.Left + 1, cap.Top, cap.Right - 1, cap.Bottom}
                                             : TThemeRect{cap.Left, cap.Top + 1, cap.Right, cap.Bottom - 1};
    const QFont font = ThemeDraw::PlainCaptionFont(ThemeDraw::SmallCaptionFont());
    // The gap kept free for the text: its width plus 6 pixels on each side, or 0 without a
    // caption.
    const int k = info.Caption.isEmpty() ? 0 : ThemeDraw::TextWidth(font, info.Caption) + 12;
    const int length = info.IsVertical ? strip.Width() : strip.Height();
    // When the text needs the whole length there is no room for texture, and only the shortened
    // text is drawn.
    if (k < length) {
        TThemeRect band = strip;
        if (info.IsVertical)
            band.Top += 1;
        else
            band.Left += 1;
        if (k > 0) {
            const int start = info.IsVertical ? band.Left : band.Top,
                      end = info.IsVertical ? band.Right : band.Bottom;
            // Centres the gap. For a run from 0 to 100 and a text 40 wide, k is 52 and the gap
            // goes from 24 to 76, with texture on both sides.
            const int from = (start + end - k) / 2, to = (start + end + k) / 2;
            // Turns a stretch along the caption into a rectangle, so the same steps serve the
            // caption on top and the one on the left.
            const auto along = [&](int a, int b) {
                return info.IsVertical ? TThemeRect{a, band.Top, b, band.Bottom}
                                       : TThemeRect{band.Left, a, band.Right, b};
            };
            DotTexture(canvas, along(start + 1, from), 1, c);
            DotTexture(canvas, along(to, end), 1, c);
            canvas.Fill(along(from, to), c);
        } else {
            DotTexture(canvas, band, 1, c);
        }
    }
    ThemeDraw::Text(canvas, strip, info.Caption, clBtnText,
                    Qt::AlignCenter | Qt::TextSingleLine | ThemeDraw::EndEllipsis, font, !info.IsVertical);
}

// RedrawPart is a set of bits: 1 the border, 2 the caption, 4 the close button. The border is
// built from nested rings, from the outside in.
void TTBXStripesOVTheme::PaintFloatingBorder(TThemeCanvas& canvas, const TThemeRect& handed,
                                             const TThemeWindowInfo& info) {
    const int bx = info.BorderSize.x(), by = info.BorderSize.y();
    const int ch = FEnv.SmallCaptionHeight;
    if (info.RedrawPart & 1) {
        // Keeps the fill of the last ring from covering the window's content. It lives for this
        // block only, because the caption painted afterwards lies inside the excluded rectangle.
        ThemeDraw::TExcludedRect keep(
            canvas, {handed.Left + bx, handed.Top + by, handed.Right - bx, handed.Bottom - by});
        TThemeRect r = handed;
        canvas.Frame(r, EdgeGrey());
        r = r.Inflated(-1);
        ThemeDraw::RaisedInner(canvas, r);
        r = r.Inflated(-1);
        canvas.Frame(r, clBtnFace);
        r = r.Inflated(-1);
        canvas.Frame(r, clBtnFace);
        r = r.Inflated(-1);
        // The rest of the ring.
        canvas.Fill(r, GetViewColor(info.ViewType));
    }
    if (!info.ShowCaption)
        return;
    // Without a client width the caption spans the window less the border on both sides.
    const int width = info.ClientWidth > 0 ? info.ClientWidth : handed.Width() - 2 * bx;
    const TThemeRect caption{handed.Left + bx, handed.Top + by, handed.Left + bx + width,
                             handed.Top + by + ch};
    if (info.RedrawPart & 2) {
        TThemeRect c = caption;
        canvas.Line({c.Left, c.Bottom - 1}, {c.Right, c.Bottom - 1}, clBtnFace);
        // This line reaches one pixel into the border on each side, so it joins the frame. The two
        // rows drawn here are taken off the height before the caption is filled.
        canvas.Line({c.Left - 1, c.Bottom - 2}, {c.Right + 1, c.Bottom - 2}, SoftShadow);
        c.Bottom -= 2;
        if (info.ShowCloseButton && (info.RedrawPart & 4))
            c.Right -= ch;
        const QFont font = ThemeDraw::SmallCaptionFont();
        const int k = info.Caption.isEmpty() ? 0 : ThemeDraw::TextWidth(font, info.Caption) + 16;
        // Inactive windows and captions too long for any texture get a flat fill; the texture thus
        // also tells the active window from the others.
        if (!info.Active || k >= c.Width()) {
            canvas.Fill(c, clBtnFace);
        } else if (k > 0) {
            const int from = (c.Left + c.Right - k) / 2, to = (c.Left + c.Right + k) / 2;
            DotTexture(canvas, {c.Left, c.Top, from, c.Bottom}, 2, clBtnFace);
            canvas.Fill({from, c.Top, to, c.Bottom}, clBtnFace);
            DotTexture(canvas, {to, c.Top, c.Right, c.Bottom}, 2, clBtnFace);
        } else {
            DotTexture(canvas, c, 2, clBtnFace);
        }
        ThemeDraw::Text(canvas, {c.Left + 2, c.Top - 2, c.Right - 2, c.Bottom}, info.Caption, clBtnText,
                        Qt::AlignCenter | Qt::TextSingleLine | ThemeDraw::EndEllipsis, font);
    }
    if (!info.ShowCloseButton)
        return;
    TThemeRect q = caption;
    // Makes the button's field one pixel wider than the caption is high: with the right edge at
    // 100 and a height of 18 it starts at 81. It overlaps the caption area by that pixel, and
    // covers it since it is painted later whatever RedrawPart holds.
    q.Left = q.Right + q.Top - q.Bottom - 1;
    canvas.Fill(q, clBtnFace);
    canvas.Line({q.Left, q.Bottom - 2}, {q.Right, q.Bottom - 2}, SoftShadow);
    // What remains is the button proper, 15 by 14 in the same example, clear of the line below and
    // of the caption on the left.
    q.Bottom -= 4;
    q.Left += 4;
    const bool pressed = info.CloseButtonState & 4, hot = info.CloseButtonState & 2;
    if (pressed || hot) {
        CutCornerOutline(canvas, q, 1, 1, clBtnShadow);
        q = q.Inflated(-1);
        if (pressed)
            canvas.Fill(q, clBtnHighlight);
        else
            ThemeDraw::DitherFill(canvas, q, clBtnFace, HotTint());
    }
    CloseGlyph(canvas, pressed ? Offset(q, 1) : q, clBtnText);
}

void TTBXStripesOVTheme::PaintImage(TThemeCanvas& canvas, const TThemeRect& handed,
                                    const TThemeItemInfo& item, const TThemeImageList& images, int index) {
    TThemeRect r = handed;
    const bool hovered = ThemeViews::IsHovered(item);
    // Such a list draws enabled, hovered and selected looks itself, so the theme only adds the
    // pixel of shift for pressed items.
    if (images.DrawsStates()) {
        if (item.Selected || item.Pushed)
            r = Offset(r, 1);
        images.DrawState(canvas, {r.Left, r.Top}, index, item.Enabled, hovered, item.Selected);
        return;
    }
    // An index outside the list, such as -1 for no image, paints nothing.
    if (index < 0 || size_t(index) >= images.Images.size())
        return;
    const QImage& icon = images.Images[size_t(index)];
    const int intensity = Intensity(GetItemImageBackground(item));
    // On a background darker than 80 the usual shadows and blending would hardly show, so the icon
    // is drawn with the high contrast helpers.
    const bool dark = intensity < 80;
    const auto normal = [&](QPoint at) {
        if (dark)
            ThemeDraw::HighContrastIcon(canvas, at, icon);
        else
            ThemeDraw::Icon(canvas, at, icon);
    };
    // The states are tried in order: disabled, pressed, hovered, at rest. A pressed item under the
    // mouse therefore sinks and does not get the raised look.
    const QPoint at(r.Left, r.Top);
    if (!item.Enabled) {
        if (dark)
            ThemeDraw::IconSilhouette(canvas, at, icon, clBtnShadow, true);
        else
            ThemeDraw::IconShadow(canvas, at, icon, 0);
    } else if (item.Selected || item.Pushed) {
        normal(at + QPoint(1, 1));
    } else if (hovered) {
        // The shadows go first and the icon last, at its normal place, so it seems to float above
        // them.
        ThemeDraw::IconShadow(canvas, at + QPoint(1, 1), icon, 1);
        ThemeDraw::IconShadow(canvas, at + QPoint(2, 2), icon, 1);
        ThemeDraw::Icon(canvas, at, icon);
    } else if (!dark && !FEnv.HighContrast) {
        // Icons at rest are blended to look paler than hovered ones. High contrast settings and
        // dark backgrounds get the full icon instead.
        ThemeDraw::BlendedIcon(canvas, at, icon, 200);
    } else {
        normal(at);
    }
}

void TTBXStripesOVTheme::PaintMDIButton(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                        int kind) {
    PaintButton(canvas, r, item);
    // Maps the kind to a cell of the glyph helper: 0 to 0, 1 to 2 and 3 to 3. Any other kind
    // leaves the button without a glyph.
    const int cell = kind == 0 ? 0 : kind == 1 ? 2 : kind == 3 ? 3 : -1;
    if (cell < 0)
        return;
    const int p = item.Pushed ? 1 : 0;
    ThemeDraw::Glyph(canvas, (r.Left + r.Right - 16) / 2 + p, (r.Top + r.Bottom - 17) / 2 + p, cell,
                     clBtnText);
}

// The highlight bar is a background in clHighlight with the item as its own clip, so any stripes
// are counted from the top of the item. In low colour it is the base class that paints it.
void TTBXStripesOVTheme::PaintMenuItemFrame(TThemeCanvas& canvas, const TThemeRect& r,
                                            const TThemeItemInfo& item) {
    if (IsHot(item))
        PaintBackground(canvas, r, r, clHighlight, false, 0);
}

// Paints the highlight bar first, then the combo part, the submenu arrow and the button around the
// image. The item's text and image are not drawn here.
void TTBXStripesOVTheme::PaintMenuItem(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                       int checkWidth) {
    const int w = checkWidth;
    // A selected item without an image counts as well, since its check mark needs the same column.
    const bool showsImage = item.ImageWidth > 0 || item.Selected;
    const bool combo = item.ItemOptions & ItemOptions::ComboItem;
    TThemeRect f = r;
    if (showsImage)
        // The Default theme leaves metric 32 to the tool bars (-1): nothing added then.
        f.Left = r.Left + std::max(0, GetIntegerMetric(32)) + item.PopupMargin;
    // Stops the bar one pixel before the arrow part. With r.Right 200 and a checkWidth of 20 the
    // bar ends at 179 and the arrow part starts at 180, so column 179 stays free as the divider.
    if (combo && item.Enabled)
        f.Right = r.Right - w - 1;
    PaintMenuItemFrame(canvas, f, item);
    if (combo) {
        const TThemeRect arrow{r.Right - w, r.Top, r.Right, r.Bottom};
        if (item.Enabled && ThemeViews::IsHovered(item))
            PaintBackground(canvas, arrow, arrow, clHighlight, false, ViewKind::PopupMenu);
        else
            canvas.Line({r.Right - w - 1, r.Top}, {r.Right - w - 1, r.Bottom}, SoftShadow);
    }
    // The triangle points right and starts two thirds of checkWidth from the right edge, 12 pixels
    // for a width of 18. Its colours follow GetItemTextColor, so arrow and text match on the
    // highlight.
    if (item.ItemOptions & ItemOptions::HasSubmenu) {
        // The item's own rectangles: y is half its bottom.
        const int y = r.Bottom / 2, x = r.Right - (w * 2) / 3;
        const TColor color = !item.Enabled ? (item.HoverKind == hkKeyboard ? clBtnShadow : SoftShadow)
                             : ThemeViews::IsHovered(item) ? clHighlightText
                                                           : clMenuText;
        canvas.Polygon({{x, y - 3}, {x, y + 3}, {x + 3, y}}, color);
    }
    if (showsImage && (ThemeViews::IsHovered(item) || item.Selected))
        PaintButton(canvas, {r.Left, r.Top, r.Left + item.PopupMargin, r.Bottom}, item);
}

// Directions 1 to 4 point up, down, left and right; any other value leaves the button without an
// arrow.
void TTBXStripesOVTheme::PaintPageScrollButton(TThemeCanvas& canvas, const TThemeRect& r, int direction,
                                               bool hot) {
    const TThemeRect inner = r.Inflated(-1);
    if (hot)
        ThemeDraw::DitherFill(canvas, inner, clBtnFace, clBtnHighlight);
    else
        canvas.Fill(inner, clBtnFace);
    CutCornerOutline(canvas, r, 1, 1, EmbeddedOutline());
    // The four corners the cuts leave, inside the rectangle.
    for (const QPoint corner : {QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Top),
                                QPoint(r.Right - 1, r.Bottom - 1), QPoint(r.Left, r.Bottom - 1)})
        canvas.SetPixel(corner.x(), corner.y(), clBtnFace);
    int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    // Three quarters of the shorter half, so the arrow fits buttons that are not square. A 16 by
    // 16 button gives 6.
    const int s = (std::min(x - r.Left, y - r.Top) * 3) / 4;
    switch (direction) {
    case 1:
        y += s / 2;
        canvas.Polygon({{x + s, y}, {x, y - s}, {x - s, y}}, clBtnText);
        break;
    case 2:
        // The extra -1 makes the down arrow the mirror image of the up arrow at even heights: in
        // 16 rows the up arrow spans 5 to 11 and this one 4 to 10. Case 4 does the same for left
        // and right.
        y = (r.Top + r.Bottom - 1) / 2 - s / 2;
        canvas.Polygon({{x + s, y}, {x, y + s}, {x - s, y}}, clBtnText);
        break;
    case 3:
        x += s / 2;
        canvas.Polygon({{x, y + s}, {x - s, y}, {x, y - s}}, clBtnText);
        break;
    case 4:
        x = (r.Left + r.Right - 1) / 2 - s / 2;
        canvas.Polygon({{x, y + s}, {x + s, y}, {x, y - s}}, clBtnText);
        break;
    default:
        break;
    }
}

// The popup's inside is filled completely, so its items have to be painted afterwards. Lists and
// flat menus have a single edge line; tool boxes and the other popups get a raised edge inside it.
void TTBXStripesOVTheme::PaintPopupNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                          const TThemePopupInfo& popup) {
    canvas.Frame(handed, EdgeGrey());
    TThemeRect r = handed.Inflated(-1);
    if (ThemeViews::HasFlags(popup.ViewType, ViewKind::List)) {
        canvas.Fill(r, clWindow);
    } else if (FEnv.FlatMenus && !ThemeViews::HasFlags(popup.ViewType, ViewKind::ToolBox)) {
        canvas.Fill(r, MenuColor());
    } else {
        ThemeDraw::RaisedInner(canvas, r);
        r = r.Inflated(-1);
        canvas.Fill(r, ToolbarColor);
    }
}

// The flag gives the direction of the line itself. It stays one pixel short of both ends, and a
// disabled separator paints nothing.
void TTBXStripesOVTheme::PaintSeparator(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                        bool horizontal) {
    if (!item.Enabled)
        return;
    if (horizontal) {
        const int y = (r.Top + r.Bottom) / 2;
        canvas.Line({r.Left + 1, y}, {r.Right - 1, y}, SoftShadow);
    } else {
        const int x = (r.Left + r.Right) / 2;
        canvas.Line({x, r.Top + 1}, {x, r.Bottom - 1}, SoftShadow);
    }
}

// Paints the border, then the drag grip, then the close button over the grip strip. Without
// AllowDrag neither grip nor button is painted.
void TTBXStripesOVTheme::PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                            const TThemeToolbarInfo& info) {
    TThemeRect r = handed;
    // A clear brush becomes clNone, which makes DotTexture set single dots on the existing
    // background instead of filling it.
    const TColor brush = info.BrushClear ? clNone : info.Brush;
    if (info.BorderStyle == 1) {
        ThemeDraw::RaisedInner(canvas, r);
        r = r.Inflated(-1);
        canvas.Fill(r, brush);
        r = r.Inflated(-1);
    }
    if (!info.AllowDrag)
        return;
    const int g = info.GripSize;
    TThemeRect area = info.IsVertical ? TThemeRect{r.Left, r.Top, r.Right, r.Top + g}
                                      : TThemeRect{r.Left, r.Top, r.Left + g, r.Bottom};
    const bool closeShown = info.CloseButtonState & 1;
    // Grip style 1 leaves out the strip, but the close button below is still painted.
    if (info.GripStyle != 1) {
        if (!info.IsVertical) {
            canvas.Line({area.Right - 2, area.Top}, {area.Right - 2, area.Bottom}, LineGrey());
            area.Right -= 2;
            canvas.Fill(area, brush);
            // Leaves the close button's place free of dots, at the top of a strip on the left and
            // at the right end of a strip on top. With a grip size of 10 the line is at column 8
            // and the dots begin 8 pixels lower, plus the inset.
            if (closeShown)
                area.Top += g - 2;
        } else {
            canvas.Line({area.Left, area.Bottom - 2}, {area.Right, area.Bottom - 2}, LineGrey());
            area.Bottom -= 2;
            canvas.Fill(area, brush);
            if (closeShown)
                area.Right -= g - 2;
        }
        DotTexture(canvas, area.Inflated(-1), 1, brush);
    }
    if (closeShown) {
        TThemeRect q = info.CloseButton;
        if (info.IsVertical)
            q = {q.Left, q.Top - 1, q.Right, q.Bottom - 1};
        else
            q = {q.Left - 1, q.Top, q.Right - 1, q.Bottom};
        q = q.Inflated(-1);
        const bool pressed = info.CloseButtonState & 4, hot = info.CloseButtonState & 2;
        if (pressed || hot) {
            if (pressed)
                ThemeDraw::DitherFill(canvas, q, clBtnHighlight, PressedTint());
            else
                ThemeDraw::DitherFill(canvas, q, clBtnFace, HotTint());
            // Grown back by the pixel taken off above, so the outline runs around the face.
            q = q.Inflated(1);
            CutCornerOutline(canvas, q, 1, 1, CloseOutline(pressed));
        }
        CloseGlyph(canvas, pressed ? Offset(q, 1) : q, clBtnText);
    }
}

// State is a set of bits: 1 checked, 2 mixed, 4 disabled, 8 hot and 16 pushed. Kind 1 is a square
// with a tick and kind 2 a circle with a dot; other kinds paint nothing.
void TTBXStripesOVTheme::PaintFrameControl(TThemeCanvas& canvas, const TThemeRect& r, int kind, int state) {
    const bool checked = state & 1, mixed = state & 2, disabled = state & 4, hot = state & 8,
               pushed = state & 16;
    const TColor pen = disabled ? clBtnShadow : (pushed || hot) ? clBtnText : clBtnShadow;
    // The fill, a checkerboard of two colours; none when disabled.
    TColor fill = clNone, fill2 = clNone;
    // The first state that applies decides the fill. A control that is just checked has none, so
    // the background shows behind its mark.
    if (disabled) {
        fill = clNone;
    } else if (pushed) {
        fill = PressedTint();
        fill2 = clBtnHighlight;
    } else if (hot) {
        fill = clBtnFace;
        fill2 = HotTint();
    } else if (mixed) {
        fill = clWindow;
        fill2 = clBtnFace;
    }
    const TColor mark = disabled ? clBtnFace : mixed ? clBtnShadow : clBtnText;
    TThemeRect q = r.Inflated(-1);
    if (kind == 1) {
        canvas.Frame(q, pen);
        if (fill != clNone)
            ThemeDraw::DitherFill(canvas, q.Inflated(-1), fill, fill2);
        // Mixed shows the same tick as checked, set apart by its grey mark and, at rest, by the
        // dithered fill. The circle has no mark for mixed.
        if (checked || mixed) {
            // The tick is laid out around the middle: in a 13 by 13 box x is 5 and y is 7, so it
            // spans 3 to 9 both ways.
            const int x = (r.Left + r.Right) / 2 - 1, y = (r.Top + r.Bottom) / 2 + 1;
            canvas.Polygon(
                {{x - 2, y}, {x, y + 2}, {x + 4, y - 2}, {x + 4, y - 4}, {x, y}, {x - 2, y - 2}, {x - 2, y}},
                mark);
        }
    } else if (kind == 2) {
        ThemeDraw::Ellipse(canvas, q, pen, fill, fill2);
        if (checked) {
            q = q.Inflated(-3);
            ThemeDraw::Ellipse(canvas, q, mark, mark);
        }
    }
}

// Part 0 is the bar itself, 1 and 2 the divider at a pane's right end and 3 the size grip. Part 1
// draws its divider 3 pixels further in than part 2.
void TTBXStripesOVTheme::PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& handed, int part) {
    TThemeRect r = handed;
    switch (part) {
    case 0:
        canvas.Fill(r, clBtnFace);
        canvas.Line({r.Left, r.Top + 2}, {r.Right, r.Top + 2}, LineGrey());
        break;
    case 1:
    case 2:
        if (part == 1)
            r.Right -= 3;
        canvas.Line({r.Right, r.Top + 4}, {r.Right, r.Bottom - 3}, SoftShadow);
        break;
    case 3: {
        const int n = std::min(r.Width(), r.Height());
        int k = 2;
        // Draws one diagonal across the lower right corner, k pixels out from it, and steps k on,
        // so the order of the calls sets the spacing.
        const auto line = [&](TColor color) {
            canvas.Line({r.Right - k - 2, r.Bottom - 2}, {r.Right - 1, r.Bottom - k - 3}, color);
            ++k;
        };
        // Three pairs of dark and light diagonals, spread to suit the size. Below 9 pixels a pair
        // takes 2 steps, up to 12 it takes 3 with a gap after the pair, and above that 4 with a
        // gap after each line, so that the dark lines lie at k 2, 6 and 10.
        for (int i = 0; i < 3; ++i) {
            if (n < 9) {
                line(GripDark());
                line(GripLight());
            } else if (n <= 12) {
                line(GripDark());
                line(GripLight());
                ++k;
            } else {
                line(GripDark());
                ++k;
                line(GripLight());
                ++k;
            }
        }
        break;
    }
    default:
        break;
    }
}
