/*
 * Paints the docks, panel frames, floating borders, captions, icons, tool-bar edges and status bar
 * of a flat theme built on the Office XP base class. The constructor has the colour set built, and
 * the painters then read those colours together with the settings in FEnv. For frames and
 * backgrounds the main choice is FEnv.VisualStyles: with it on, a painter asks ThemeDraw for style
 * parts, otherwise it draws classic edges and fills. Within a painter the order of calls matters,
 * because later strokes deliberately cover parts of earlier ones. Rectangles are adjusted in local
 * copies, so the caller's stay as they were.
 */
#include "prefs/skins/NewOfficeXPOVTheme.h"

#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeDraw.h"

#include <algorithm>

using namespace ThemeColors;
using ThemeDraw::TStylePart;

namespace {

// Raised and lowered without a lock, so themes have to be created and destroyed on one thread.
int NewOfficeXPOVInstances = 0;

// The desktop has no gradient-caption setting: captions are graded.
constexpr bool GradientCaptions = true;

constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clInactiveCaptionText = SystemColor(19);

} // namespace

TTBXNewOfficeXPOVTheme::TTBXNewOfficeXPOVTheme(const QString& name) : TTBXOfficeXPBaseTheme(name) {
    ++NewOfficeXPOVInstances;
    // A virtual call made during construction stops at this class: an override in a derived theme
    // would not run here, and such a theme has to build its own colours.
    SetupColorCache(ThemeEnvironment());
}

TTBXNewOfficeXPOVTheme::~TTBXNewOfficeXPOVTheme() {
    --NewOfficeXPOVInstances;
}

int TTBXNewOfficeXPOVTheme::InstanceCount() {
    return NewOfficeXPOVInstances;
}

void TTBXNewOfficeXPOVTheme::SetupColorCache(const TThemeEnvironment& env) {
    StatusBarColor = clBtnFace;
    MenubarColor = clBtnFace;
    ToolbarColor = clBtnFace;
    // The three face colours are assigned before this call, and snapping comes after it because it
    // works on the finished shared colours. In low-colour mode they stay as built.
    BuildSharedColors(env);
    // Every colour but the status bar's is snapped to the screen's.
    if (!env.LowColor)
        SnapSharedColors();
}

// Index 5 follows the visual-style setting, 1 and 3 are true in either mode, and an index not
// known here answers false.
bool TTBXNewOfficeXPOVTheme::GetBooleanMetric(int index) {
    if (index == 5)
        return FEnv.VisualStyles;
    return index == 1 || index == 3;
}

// Enabled text is drawn once, shifted when pressed. Disabled text is drawn once under visual
// styles or when a non-toolbar item has the keyboard highlight, and embossed in two passes
// otherwise.
void TTBXNewOfficeXPOVTheme::PaintCaption(TThemeCanvas& canvas, const TThemeRect& handed,
                                          const TThemeItemInfo& item, const QString& text, int format,
                                          bool rotated, TColor fontColor, const QFont& font) {
    const bool toolbarStyle = item.ItemOptions & ItemOptions::ToolbarStyle;
    TThemeRect r = handed;
    if (!item.Enabled && !toolbarStyle && item.HoverKind == hkKeyboard) {
        PaintCaptionText(canvas, r, item, text, format, rotated, fontColor, font);
    } else if (item.Enabled) {
        const bool menuBar = ThemeViews::HasFlags(item.ViewType, ViewKind::MenuBar);
        // Both edges move together, so the size and therefore the alignment stay the same: {10, 4,
        // 60, 20} becomes {11, 5, 61, 21}. Menu-bar items stay put while menus are flat.
        if (toolbarStyle && (item.Pushed || item.Selected) && (!menuBar || !FEnv.FlatMenus))
            r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        PaintCaptionText(canvas, r, item, text, format, rotated, fontColor, font);
    } else if (FEnv.VisualStyles) {
        PaintCaptionText(canvas, r, item, text, format, rotated, fontColor, font);
    } else {
        // Embossing: the highlight copy goes down first, one pixel right and below, so that the
        // shadow-coloured text drawn next lies on top of it. Both passes use fixed colours and
        // ignore fontColor.
        PaintCaptionText(canvas, {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1}, item, text, format,
                         rotated, clBtnHighlight, font);
        PaintCaptionText(canvas, r, item, text, format, rotated, clBtnShadow, font);
    }
}

void TTBXNewOfficeXPOVTheme::PaintDock(TThemeCanvas& canvas, const TThemeRect&, const TThemeRect& dock,
                                       int position) {
    // In the classic look nothing is painted here, so the dock keeps whatever the canvas already
    // shows.
    if (!FEnv.VisualStyles)
        return;
    TThemeRect r = dock;
    // The left and right docks have their background drawn one row taller than the rectangle
    // handed in.
    if (position == 3 || position == 4)
        r.Bottom += 1;
    ThemeDraw::StylePart(canvas, r, TStylePart::ToolBarBackground);
}

void TTBXNewOfficeXPOVTheme::PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                                  const TThemeDockPanelInfo& info) {
    const TColor own = info.Color;
    // A panel's own colour tints the caption unless it is unset, the window-text colour or black.
    // Window text is compared by its system constant as well, since on some colour schemes it does
    // not resolve to black.
    const TColor c =
        (own != clNone && own != clWindowText && ColorToRGB(own) != clBlack) ? own : ToolbarColor;
    const int ch = FEnv.SmallCaptionHeight;
    TThemeRect r = handed;
    canvas.Frame(r, ToolbarColor);
    r = r.Inflated(-1);
    TThemeRect client = r;
    // IsVertical puts the caption strip across the top; otherwise it runs down the left side. The
    // client frame gives up ch pixels on that side, and the strip drawn below fills them.
    if (info.ShowCaption) {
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
    if (FEnv.VisualStyles)
        MirandaDraw::GradientFill(canvas, a, Lighten(c, 12), Lighten(c, -12), info.IsVertical);
    else
        canvas.Fill(a, c);
    const TThemeRect text = info.IsVertical ? TThemeRect{a.Left + 2, a.Top, a.Right - 2, a.Bottom}
                                            : TThemeRect{a.Left, a.Top + 2, a.Right, a.Bottom - 2};
    ThemeDraw::Text(canvas, text, info.Caption, clBtnText,
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | ThemeDraw::EndEllipsis,
                    ThemeDraw::PlainCaptionFont(ThemeDraw::SmallCaptionFont()), !info.IsVertical);
    // Bit 1 means the button is shown. It is painted after the text because the text rectangle
    // runs on under it.
    if (info.CloseButtonState & 1) {
        // Both layouts give the same size. With ch = 18 the strip is 16 thick after the inset, and
        // the button comes out 16 wide and 15 high.
        const TThemeRect q = info.IsVertical ? TThemeRect{a.Right - ch + 2, a.Top, a.Right, a.Bottom - 1}
                                             : TThemeRect{a.Left, a.Bottom - ch + 3, a.Right, a.Bottom};
        PaintCloseButton(canvas, q, info.CloseButtonState);
    }
}

// RedrawPart selects what is repainted: 1 the frame, 2 the caption, 4 the close button. The
// geometry is worked out on each call, so a partial repaint lands where the full one did.
void TTBXNewOfficeXPOVTheme::PaintFloatingBorder(TThemeCanvas& canvas, const TThemeRect& r,
                                                 const TThemeWindowInfo& info) {
    const int bx = info.BorderSize.x(), by = info.BorderSize.y();
    const int ch = FEnv.SmallCaptionHeight;
    const TThemeRect inner{r.Left + bx, r.Top + by, r.Right - bx, r.Bottom - by};
    TThemeRect client = inner;
    // A known client height is measured up from the bottom border and sets where the caption band
    // ends; without one, the band is ch high if a caption is shown.
    if (info.ClientHeight > 0)
        client.Top = inner.Bottom - info.ClientHeight;
    else if (info.ShowCaption)
        client.Top += ch;
    const int state = info.Active ? 0 : 3;
    if (FEnv.VisualStyles) {
        if (info.RedrawPart & 1) {
            // Keeps the frame and caption parts, which cover the whole window, from painting over
            // the client area. It lasts until the end of this block.
            ThemeDraw::TExcludedRect keep(canvas, client);
            ThemeDraw::StylePart(canvas, r, TStylePart::WindowFrame, state);
            ThemeDraw::StylePart(canvas, {r.Left, r.Top, r.Right, r.Top + by + ch}, TStylePart::WindowCaption,
                                 state);
        }
        if (!info.ShowCaption)
            return;
        const TThemeRect c{inner.Left, inner.Top, inner.Right, client.Top};
        const bool closeRedrawn = info.ShowCloseButton && (info.RedrawPart & 4);
        if (info.RedrawPart & 2) {
            TThemeRect text = c;
            if (closeRedrawn)
                text.Right -= ch;
            ThemeDraw::Text(canvas, text, info.Caption, info.Active ? clCaptionText : clInactiveCaptionText,
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | ThemeDraw::EndEllipsis,
                            ThemeDraw::SmallCaptionFont());
        }
        if (closeRedrawn) {
            // A square against the right edge, one row short of the band: a band 18 high gives 17
            // × 17, and 13 × 13 after the inset.
            const TThemeRect q =
                TThemeRect{c.Right - (c.Bottom - 1 - c.Top), c.Top, c.Right, c.Bottom - 1}.Inflated(-2);
            // Bit 4 outranks bit 2, so a button with both set is drawn in state 2.
            const int s = (info.CloseButtonState & 4) ? 2 : (info.CloseButtonState & 2) ? 1 : 0;
            ThemeDraw::StylePart(canvas, q, TStylePart::CloseButton, s);
        }
        return;
    }
    if (info.RedrawPart & 1) {
        ThemeDraw::TExcludedRect keep(canvas, client);
        ThemeDraw::RaisedEdge(canvas, r, true);
    }
    if (!info.ShowCaption)
        return;
    const int width = info.ClientWidth > 0 ? info.ClientWidth : inner.Width();
    // The classic caption is one row shorter than ch. The button-face line drawn under it takes
    // the row left over.
    const TThemeRect c{inner.Left, inner.Top, inner.Left + width, inner.Top + ch - 1};
    const TThemeRect square{c.Right - c.Height(), c.Top, c.Right, c.Bottom};
    if (info.RedrawPart & 2) {
        TThemeRect caption = c;
        if (info.ShowCloseButton)
            caption.Right = square.Left;
        ThemeDraw::SystemCaption(canvas, caption, info.Caption, info.Active, GradientCaptions);
        canvas.Line({c.Left, c.Bottom}, {c.Right, c.Bottom}, clBtnFace);
    }
    if (!info.ShowCloseButton)
        return;
    // The caption stopped at the left of the square when a close button is shown, so the
    // background behind the button is filled separately, before the button goes on top.
    if (info.RedrawPart & 2)
        canvas.Fill(square, ThemeDraw::SystemCaptionColor(info.Active, GradientCaptions));
    if (info.RedrawPart & 4)
        ThemeDraw::CaptionCloseControl(canvas, square.Inflated(-2), info.CloseButtonState & 4);
}

void TTBXNewOfficeXPOVTheme::PaintImage(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                        const TThemeImageList& images, int index) {
    const QPoint at(r.Left, r.Top);
    const bool hovered = item.HoverKind != hkNone;
    // A list that draws its own states takes over completely; the index is passed on without the
    // range check below.
    if (images.DrawsStates()) {
        images.DrawState(canvas, at, index, item.Enabled, hovered, item.Selected);
        return;
    }
    // The negative test comes first, so the cast to size_t never sees a negative index.
    if (index < 0 || size_t(index) >= images.Images.size())
        return;
    const QImage& icon = images.Images[size_t(index)];
    // Judged by the background behind this very item, so the same icon can be treated differently
    // when its item's colours change.
    const bool dark = Intensity(GetItemImageBackground(item)) < 80;
    if (!item.Enabled) {
        if (dark)
            ThemeDraw::IconSilhouette(canvas, at, icon, clBtnShadow, true);
        else
            ThemeDraw::IconShadow(canvas, at, icon, 0);
    } else if (item.Selected || item.Pushed || hovered) {
        ThemeDraw::Icon(canvas, at, icon);
    } else if (dark || FEnv.HighContrast || FEnv.LowColor) {
        if (dark)
            ThemeDraw::HighContrastIcon(canvas, at, icon);
        else
            ThemeDraw::Icon(canvas, at, icon);
    } else {
        ThemeDraw::MixedIcon(canvas, at, icon, clWindow, 255);
    }
}

// The darkened face colour counts only if it lands exactly on one of two known values. A mix of
// (216, 213, 198), for instance, becomes (216, 210, 189) and is returned; a near miss falls back
// to the button shadow.
TColor TTBXNewOfficeXPOVTheme::ToolbarBorderColor() {
    const TColor m = Mix(clBtnFace, clBlack, 235);
    const int red = GetRValue(m), green = GetGValue(m) - 3, blue = GetBValue(m) - 9;
    // A negative channel would not fit a colour byte, so it is caught before RGB packs the value.
    if (green < 0 || blue < 0)
        return clBtnShadow;
    const TColor k = RGB(red, green, blue);
    return (k == RGB(216, 210, 189) || k == RGB(205, 201, 199)) ? k : clBtnShadow;
}

void TTBXNewOfficeXPOVTheme::PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                                const TThemeToolbarInfo& info) {
    TThemeRect r = handed;
    const bool styles = FEnv.VisualStyles;
    if (info.BorderStyle == 1) {
        if (styles) {
            canvas.Line({r.Left, r.Top}, {r.Right - 1, r.Top}, clBtnHighlight);
            canvas.Line({r.Left, r.Top}, {r.Left, r.Bottom - 1}, clBtnHighlight);
            const TColor k = ToolbarBorderColor();
            // Drawn after the highlight lines, so the top-right and bottom-left corners end up in
            // the border colour.
            canvas.Line({r.Right - 1, r.Top}, {r.Right - 1, r.Bottom}, k);
            canvas.Line({r.Left, r.Bottom - 1}, {r.Right, r.Bottom - 1}, k);
        } else {
            ThemeDraw::RaisedInner(canvas, r);
            // Only the classic edge insets the rectangle; under visual styles the grip is laid out
            // from the outer bounds.
            r = r.Inflated(-1);
        }
    }
    // Without dragging there is neither grip nor close button.
    if (!info.AllowDrag)
        return;
    const int g = info.GripSize;
    const TThemeRect area = info.IsVertical ? TThemeRect{r.Left, r.Top, r.Right, r.Top + g}
                                            : TThemeRect{r.Left, r.Top, r.Left + g, r.Bottom};
    const bool closeShown = info.CloseButtonState & 1;
    if (info.GripStyle != 1) {
        if (styles) {
            TThemeRect grip = area;
            // The close button sits at the right end of a vertical bar's strip and at the top of a
            // horizontal one's, so the grip gives up g - 1 pixels there.
            if (closeShown) {
                if (info.IsVertical)
                    grip.Right -= g - 1;
                else
                    grip.Top += g - 1;
            }
            if (!info.IsVertical) {
                // Centres a grip six pixels wide: a strip from 0 to 11 gives 2 to 8.
                grip.Left = (grip.Left + grip.Right - 6) / 2;
                grip.Right = grip.Left + 6;
                const int height = grip.Height();
                // Measured after the room for the close button is taken off: 24 becomes 23, 49
                // becomes 47, and 30 stays 30.
                if (height < 25)
                    grip.Bottom -= 1;
                else if (height == 49)
                    grip.Bottom -= 2;
                ThemeDraw::StylePart(canvas, grip, TStylePart::ToolBarHandle);
            } else {
                grip.Top = (grip.Top + grip.Bottom - 6) / 2;
                grip.Bottom = grip.Top + 6;
                grip.Right -= 1;
                ThemeDraw::StylePart(canvas, grip, TStylePart::ToolBarHandleVertical);
            }
        } else {
            // GripStyle 0 draws two bars, other styles but 1 a single one. Beside a close button
            // the pair covers offsets 3 to 8 and the single bar 5 to 7.
            const int offset = info.GripStyle == 0 ? (closeShown ? 3 : 2) : (closeShown ? 5 : 2);
            TThemeRect bar;
            if (!info.IsVertical) {
                bar = {area.Left + offset, area.Top, area.Left + offset + 3, area.Bottom};
                // With the one-pixel trim that follows, the bar starts g - 1 below the strip's
                // top, the same clearance as the styled grip.
                if (closeShown)
                    bar.Top = area.Top + g - 2;
                bar.Top += 1;
                bar.Bottom -= 1;
            } else {
                bar = {area.Left, area.Top + offset, area.Right, area.Top + offset + 3};
                if (closeShown)
                    bar.Right = area.Right - g + 2;
                bar.Left += 1;
                bar.Right -= 1;
            }
            const auto paintBar = [&](const TThemeRect& b) {
                ThemeDraw::RaisedInner(canvas, b);
                canvas.SetPixel(b.Left, b.Bottom - 1, clBtnHighlight);
            };
            paintBar(bar);
            // The shift of 3 equals the bar's thickness, so the two bars touch without
            // overlapping.
            if (info.GripStyle == 0)
                paintBar(info.IsVertical ? TThemeRect{bar.Left, bar.Top + 3, bar.Right, bar.Bottom + 3}
                                         : TThemeRect{bar.Left + 3, bar.Top, bar.Right + 3, bar.Bottom});
        }
    }
    if (closeShown) {
        // Both forms are g wide and g - 1 high: for a grip size of 11, 11 × 10.
        const TThemeRect q = info.IsVertical ? TThemeRect{area.Right - area.Bottom + area.Top - 1,
                                                          area.Top + 1, area.Right - 1, area.Bottom}
                                             : TThemeRect{area.Left + 1, area.Top + 1, area.Right + 1,
                                                          area.Top + area.Right - area.Left};
        PaintCloseButton(canvas, q, info.CloseButtonState);
    }
}

void TTBXNewOfficeXPOVTheme::PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& handed, int part) {
    TThemeRect r = handed;
    const bool styles = FEnv.VisualStyles;
    switch (part) {
    case 0:
        if (styles)
            ThemeDraw::StylePart(canvas, r, TStylePart::StatusBackground);
        else
            canvas.Fill(r, StatusBarColor);
        break;
    case 1:
    case 2:
        if (styles) {
            ThemeDraw::StylePart(canvas, r, TStylePart::StatusItem);
        } else {
            // Leaves a two-pixel gap before the next pane; the last pane, part 2, needs none.
            if (part == 1)
                r.Right -= 2;
            ThemeDraw::SunkenOuter(canvas, r);
        }
        break;
    case 3: {
        if (styles) {
            ThemeDraw::StylePart(canvas, r, TStylePart::SizeGrip);
            break;
        }
        // The colour group is chosen from the shorter side of the grip and drawn three times over,
        // one diagonal for each colour.
        const std::vector<TColor> group = GripGroup(std::min(r.Width(), r.Height()), StatusBarColor);
        int k = 0;
        for (int i = 0; i < 3; ++i)
            for (const TColor color : group) {
                // Each diagonal is one pixel longer than the one before. With Right = 100 and
                // Bottom = 20 the first runs from (98, 18) to (99, 17), the second from (97, 18)
                // to (99, 16).
                canvas.Line({r.Right - 2 - k, r.Bottom - 2}, {r.Right - 1, r.Bottom - 3 - k}, color);
                ++k;
            }
        // Here k is the number of diagonals drawn. The line comes last so that the bottom row and
        // right column return to the bar's colour along the grip's full extent.
        canvas.Polyline(
            {{r.Right - k - 1, r.Bottom - 1}, {r.Right - 1, r.Bottom - 1}, {r.Right - 1, r.Bottom - k - 2}},
            StatusBarColor);
        break;
    }
    default:
        break;
    }
}
