/*
 * Derives the palette of a flat toolbar theme and paints dock panels, floating frames, icons, tool
 * bar blocks and status bars with it. The constructor fills the palette through SetupColorCache,
 * which sets the bar colours, lets the base class build the shared tables from them, and then adds
 * this theme's own frame, grip and shadow colours. The paint methods read those stored results, so
 * a changed environment shows up after another SetupColorCache call. Rectangles exclude their
 * right and bottom edges, which is why the last pixel is addressed as Right - 1 or Bottom - 1.
 */
#include "prefs/skins/OfficeXPOVTheme.h"

#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeDraw.h"

#include <algorithm>

using namespace ThemeColors;

namespace {

// Raised by the constructor and lowered by the destructor without any locking, so themes have to
// be created and destroyed on one thread.
int OfficeXPOVInstances = 0;

} // namespace

TTBXOfficeXPOVTheme::TTBXOfficeXPOVTheme(const QString& name) : TTBXOfficeXPBaseTheme(name) {
    ++OfficeXPOVInstances;
    // A virtual call inside a constructor stops at this class: a derived theme's own
    // SetupColorCache would not run from here.
    SetupColorCache(ThemeEnvironment());
}

TTBXOfficeXPOVTheme::~TTBXOfficeXPOVTheme() {
    --OfficeXPOVInstances;
}

int TTBXOfficeXPOVTheme::InstanceCount() {
    return OfficeXPOVInstances;
}

void TTBXOfficeXPOVTheme::SetupColorCache(const TThemeEnvironment& env) {
    MenubarColor = clBtnFace;
    StatusBarColor = clBtnFace;
    // Has to be set before BuildSharedColors, which takes the contrast of button texts, frames and
    // separators against ToolbarColor.
    ToolbarColor = env.LowColor ? clBtnFace : Blend(clWindow, clBtnFace, 165);
    BuildSharedColors(env);
    // Low colour uses system colours as they are and returns before the blends and the snapping.
    // HotColor is clNone on this path, so the IconShadowColor blend below must not be reached.
    if (env.LowColor) {
        WindowFrameColors[0] = WindowFrameColors[1] = {clBtnShadow, clBtnShadow, clBtnHighlight};
        PanelFrameColors[0] = PanelFrameColors[1] = {clBtnShadow, clBtnFace, clBtnText};
        GripColor = clBtnText;
        IconShadowColor = clBtnFace;
        StatusPaneFrameColor = clBtnShadow;
        return;
    }
    const TColor border = Contrast(Blend(clBtnText, clBtnShadow, 15), ToolbarColor, 120);
    const TColor inactiveText = Contrast(SoftShadow, clBtnFace, 120);
    // Index 1 is the active frame and 0 the inactive one, matching the lookup in
    // PaintFloatingBorder.
    WindowFrameColors[1] = {border, clBtnShadow, Contrast(clBtnHighlight, clBtnShadow, 180)};
    WindowFrameColors[0] = {border, clBtnFace, inactiveText};
    PanelFrameColors[1] = {clBtnShadow, clBtnFace, clBtnText};
    PanelFrameColors[0] = {clBtnShadow, clBtnFace, inactiveText};
    GripColor = Contrast(Blend(clBtnShadow, clWindow, 75), ToolbarColor, 85);
    IconShadowColor = Blend(clBlack, HotColor, 25);
    StatusPaneFrameColor = Contrast(Blend(clWindow, clBtnFace, 30), clBtnFace, 30);

    // Every colour of the set is snapped to the screen's.
    SnapSharedColors();
    // SnapSharedColors leaves out StatusBarColor, so it is snapped here together with this theme's
    // own colours. Snapping comes last so that the blends above start from unrounded colours.
    StatusBarColor = Nearest(StatusBarColor);
    for (TFrameColors* rows : {WindowFrameColors, PanelFrameColors})
        for (int i = 0; i < 2; ++i)
            rows[i] = {Nearest(rows[i].Border), Nearest(rows[i].Caption), Nearest(rows[i].Text)};
    for (TColor* c : {&GripColor, &IconShadowColor, &StatusPaneFrameColor})
        *c = Nearest(*c);
}

bool TTBXOfficeXPOVTheme::GetBooleanMetric(int index) {
    return index == 1 || index == 3 || index == 7;
}

void TTBXOfficeXPOVTheme::PaintCaption(TThemeCanvas& canvas, const TThemeRect& r, const TThemeItemInfo& item,
                                       const QString& text, int format, bool rotated, TColor fontColor,
                                       const QFont& font) {
    PaintCaptionText(canvas, r, item, text, format, rotated, fontColor, font);
}

// Frames the panel first, then lays the caption strip inside BorderSize: across the top when
// IsVertical is set, otherwise down the left side with rotated text.
void TTBXOfficeXPOVTheme::PaintDockPanelNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                               const TThemeDockPanelInfo& info) {
    const TColor e = info.EffectiveColor;
    const int ch = FEnv.SmallCaptionHeight;
    const int intensity = Intensity(clBtnFace);
    TThemeRect r = handed;
    // Touches the two corners at the caption's side: top left and top right for a vertical panel,
    // top left and bottom left otherwise.
    const auto corners = [&](const TThemeRect& q, TColor color) {
        canvas.SetPixel(q.Left, q.Top, color);
        if (info.IsVertical)
            canvas.SetPixel(q.Right - 1, q.Top, color);
        else
            canvas.SetPixel(q.Left, q.Bottom - 1, color);
    };
    // With low colour or a very dark or very light button face, a dithered ring between two solid
    // ones replaces the plain ring, and its second dither colour is white when the face is dark.
    if (FEnv.LowColor || intensity < 64 || intensity > 250) {
        canvas.Frame(r, e);
        r = r.Inflated(-1);
        ThemeDraw::DitherFrame(canvas, r, e, intensity >= 64 ? clBtnShadow : clWhite);
        corners(r, e);
        r = r.Inflated(-1);
        canvas.Frame(r, e);
    } else {
        canvas.Frame(r, clBtnFace);
        r = r.Inflated(-1);
        canvas.Frame(r, e);
        corners(r, clBtnFace);
    }
    // Starts again from the handed rectangle, since the frame branches above shrink r by different
    // amounts.
    r = {handed.Left + info.BorderSize.x(), handed.Top + info.BorderSize.y(),
         handed.Right - info.BorderSize.x(), handed.Bottom - info.BorderSize.y()};
    // The strip is ch - 1 thick and the line takes the next row. With r.Top 2 and ch 17 the strip
    // covers rows 2 to 17 and the line lies on row 18.
    if (info.IsVertical) {
        r.Bottom = r.Top + ch - 1;
        canvas.Line({r.Left, r.Top + ch - 1}, {r.Right, r.Top + ch - 1}, e);
    } else {
        r.Right = r.Left + ch - 1;
        canvas.Line({r.Left + ch - 1, r.Top}, {r.Left + ch - 1, r.Bottom}, e);
    }
    const TColor own = info.Color;
    // The panel's own colour is used unless it is unset, the window text colour or black; those
    // fall back to the button face.
    canvas.Fill(r, (own != clNone && own != clWindowText && ColorToRGB(own) != clBlack) ? own : clBtnFace);
    // Bit 1 shows the close button, a square of ch - 1 at the far end of the strip. The strip is
    // shortened by it so that the caption text ends before the button.
    if (info.CloseButtonState & 1) {
        TThemeRect q;
        if (info.IsVertical) {
            q = {r.Right - ch + 1, r.Top, r.Right, r.Bottom};
            r.Right = q.Left;
        } else {
            q = {r.Left, r.Bottom - ch + 1, r.Right, r.Bottom};
            r.Bottom = q.Top;
        }
        PaintCloseButton(canvas, q, info.CloseButtonState);
    }
    const TThemeRect text = info.IsVertical ? TThemeRect{r.Left + 4, r.Top, r.Right - 4, r.Bottom}
                                            : TThemeRect{r.Left, r.Top + 4, r.Right, r.Bottom - 4};
    ThemeDraw::Text(canvas, text, info.Caption, clBtnText,
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | ThemeDraw::EndEllipsis,
                    ThemeDraw::PlainCaptionFont(ThemeDraw::SmallCaptionFont()), !info.IsVertical);
}

void TTBXOfficeXPOVTheme::PaintFloatingBorder(TThemeCanvas& canvas, const TThemeRect& handed,
                                              const TThemeWindowInfo& info) {
    const bool panel = info.ViewType & ViewKind::DockPanel;
    const TFrameColors& colors = (panel ? PanelFrameColors : WindowFrameColors)[info.Active ? 1 : 0];
    const TColor p = info.Brush;
    const int bx = info.BorderSize.x(), by = info.BorderSize.y();
    const int ch = FEnv.SmallCaptionHeight;
    if (info.RedrawPart & 1) {
        TThemeRect r{handed.Left + bx, handed.Top + by, handed.Right - bx, handed.Bottom - by};
        {
            // Keeps the inner area out of the fill, so the border colour reaches just the ring
            // around it. The braces end the exclusion before the caption is painted inside that
            // area.
            ThemeDraw::TExcludedRect keep(canvas, r);
            canvas.Fill(handed, colors.Border);
        }
        const int l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
        // The line runs one pixel outside the inner area. A panel has its two top corners cut and
        // its bottom corners square; a window has all four cut.
        if (panel)
            canvas.Polyline(
                {{l, t - 1}, {rr - 1, t - 1}, {rr, t}, {rr, b}, {l - 1, b}, {l - 1, t}, {l, t - 1}}, p);
        else
            canvas.Polyline({{l, t - 1},
                             {rr - 1, t - 1},
                             {rr, t},
                             {rr, b - 1},
                             {rr - 1, b},
                             {l, b},
                             {l - 1, b - 1},
                             {l - 1, t},
                             {l, t - 1}},
                            p);
    }
    if (!info.ShowCaption)
        return;
    // Without a client width the caption spans the area between the borders: a 200 wide frame with
    // bx 4 gives 192.
    const int width = info.ClientWidth > 0 ? info.ClientWidth : handed.Width() - 2 * bx;
    const TThemeRect caption{handed.Left + bx, handed.Top + by, handed.Left + bx + width,
                             handed.Top + by + ch - 1};
    if (info.RedrawPart & 2) {
        TThemeRect c = caption;
        canvas.Line({c.Left, c.Bottom}, {c.Right, c.Bottom}, p);
        // Leaves out the ch - 1 wide square that the close button fills below, so the text is
        // shortened before it.
        if (info.ShowCloseButton && (info.RedrawPart & 4))
            c.Right -= ch - 1;
        canvas.Fill(c, colors.Caption);
        ThemeDraw::Text(canvas, {c.Left + 2, c.Top, c.Right - 2, c.Bottom}, info.Caption, colors.Text,
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | ThemeDraw::EndEllipsis,
                        ThemeDraw::SmallCaptionFont());
    }
    if (!info.ShowCloseButton)
        return;
    TThemeRect q = caption;
    q.Left = q.Right - q.Height();
    canvas.Line({q.Left - 1, q.Bottom}, {q.Right, q.Bottom}, p);
    canvas.Fill(q, colors.Caption);
    // An inactive window shows the disabled row whatever the button state; otherwise pushed (bit
    // 4) wins over hot (bit 2).
    const TPartColors& row = !info.Active                  ? ButtonColors[bDisabled]
                             : (info.CloseButtonState & 4) ? ButtonColors[bPushed]
                             : (info.CloseButtonState & 2) ? ButtonColors[bHot]
                                                           : ButtonColors[bNormal];
    canvas.Frame(q, row.Frame);
    q = q.Inflated(-1);
    canvas.Fill(q, row.Body);
    // A row without a body leaves the caption colour behind the cross, so the cross then takes the
    // caption's text colour to stay readable on it.
    ThemeDraw::Glyph(canvas, (q.Left + q.Right - 16 + 1) / 2, (q.Top + q.Bottom - 16) / 2, 0,
                     row.Body != clNone ? row.Text : colors.Text);
}

void TTBXOfficeXPOVTheme::PaintImage(TThemeCanvas& canvas, const TThemeRect& handed,
                                     const TThemeItemInfo& item, const TThemeImageList& images, int index) {
    QPoint at(handed.Left, handed.Top);
    const bool hovered = item.HoverKind != hkNone;
    // A list that draws its own states gets the index unchecked and skips all the effects below.
    if (images.DrawsStates()) {
        images.DrawState(canvas, at, index, item.Enabled, hovered, item.Selected);
        return;
    }
    if (index < 0 || size_t(index) >= images.Images.size())
        return;
    const QImage& icon = images.Images[size_t(index)];
    // On a background this dark the icon is drawn in its high-contrast form, and an idle icon is
    // not faded.
    const bool dark = Intensity(GetItemImageBackground(item)) < 64;
    const auto normal = [&] {
        if (dark)
            ThemeDraw::HighContrastIcon(canvas, at, icon);
        else
            ThemeDraw::Icon(canvas, at, icon);
    };
    if (!item.Enabled) {
        ThemeDraw::IconSilhouette(canvas, at, icon, ButtonColors[bDisabled].Text, true);
    } else if (item.Selected || item.Pushed || hovered) {
        // The shadow goes one pixel down and right, and the icon ends one pixel up and left of the
        // handed point (+1, then -2), the same shift GetImageOffset reports. Selected items and
        // pushed ones that are not popup parents stay flat.
        if (!item.Selected && (!item.Pushed || item.IsPopupParent)) {
            at += QPoint(1, 1);
            ThemeDraw::IconSilhouette(canvas, at, icon, IconShadowColor, false);
            at -= QPoint(2, 2);
        }
        normal();
    } else if (dark || FEnv.HighContrast || FEnv.LowColor) {
        normal();
    } else {
        ThemeDraw::MixedIcon(canvas, at, icon, clWindow, 178);
    }
}

void TTBXOfficeXPOVTheme::PaintToolbarNCArea(TThemeCanvas& canvas, const TThemeRect& handed,
                                             const TThemeToolbarInfo& info) {
    TThemeRect r = handed;
    const TColor p = info.Brush;
    if (info.BorderStyle == 1) {
        const int intensity = Intensity(clBtnFace);
        // A menu bar gets the block even with low colour or an extreme button face; other bars
        // fall back to the dithered outline there.
        if ((!FEnv.LowColor && intensity >= 50 && intensity <= 254) ||
            ThemeViews::HasFlags(info.ViewType, ViewKind::MenuBar)) {
            // Polygon points are inclusive, hence the extra pixel off the right and bottom. A 100
            // by 26 bar at 0,0 gives corners between 1,1 and 98,24, each cut by one pixel.
            r = r.Inflated(-1);
            r.Right -= 1;
            r.Bottom -= 1;
            const int l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
            std::vector<QPoint> block = {{l + 1, t},  {rr - 1, t}, {rr, t + 1}, {rr, b - 1},
                                         {rr - 1, b}, {l + 1, b},  {l, b - 1},  {l, t + 1}};
            if (info.BrushClear) {
                // The outline only.
                block.push_back(block.front());
                canvas.Polyline(block, p);
            } else {
                canvas.Polygon(block, p);
            }
            r.Left += 1;
            r.Top += 1;
        } else {
            // Four one-pixel strips that leave out the corner pixels, so the dithered outline
            // looks rounded too.
            const TColor a = ToolbarColor, b = ButtonColors[bDisabled].Text;
            ThemeDraw::DitherFill(canvas, {r.Left + 1, r.Top, r.Right - 1, r.Top + 1}, a, b);
            ThemeDraw::DitherFill(canvas, {r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom}, a, b);
            ThemeDraw::DitherFill(canvas, {r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, a, b);
            ThemeDraw::DitherFill(canvas, {r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, a, b);
            r = r.Inflated(-1);
            if (!info.BrushClear)
                canvas.Fill(r, p);
        }
    } else {
        r = r.Inflated(-1);
    }
    r = r.Inflated(-1);
    // A bar that cannot be dragged has neither grip nor close button.
    if (!info.AllowDrag)
        return;
    const int g = info.GripSize;
    const TThemeRect area = info.IsVertical ? TThemeRect{r.Left, r.Top, r.Right, r.Top + g}
                                            : TThemeRect{r.Left, r.Top, r.Left + g, r.Bottom};
    const bool closeShown = info.CloseButtonState & 1;
    if (info.GripStyle != 1) {
        // GripStyle 1 draws no strokes, so the last value serves the styles other than 0 and 1.
        const int offset = closeShown ? 5 : info.GripStyle == 0 ? 2 : 1;
        if (!info.IsVertical) {
            const int left = area.Left + offset, right = left + 3;
            // The strokes start past the close button. With area.Top 2 and g 12 the button covers
            // rows 2 to 12, top becomes 12 and the first stroke lies on row 15.
            const int top = closeShown ? area.Top + g - 2 : area.Top;
            for (int y = top + 3; y < area.Bottom - 3; y += 2)
                canvas.Line({left, y}, {right, y}, GripColor);
        } else {
            const int top = area.Top + offset, bottom = top + 3;
            const int right = closeShown ? area.Right - g + 2 : area.Right;
            for (int x = area.Left + 3; x < right - 3; x += 2)
                canvas.Line({x, top}, {x, bottom}, GripColor);
        }
    }
    if (closeShown) {
        // A square of GripSize - 1, at the right end of the grip on a vertical bar and at its top
        // on a horizontal one.
        const TThemeRect q =
            info.IsVertical
                ? TThemeRect{area.Right - (area.Bottom - 1) + area.Top, area.Top, area.Right, area.Bottom - 1}
                : TThemeRect{area.Left, area.Top, area.Right - 1, area.Top + (area.Right - 1) - area.Left};
        PaintCloseButton(canvas, q, info.CloseButtonState);
    }
}

void TTBXOfficeXPOVTheme::PaintStatusBar(TThemeCanvas& canvas, const TThemeRect& handed, int part) {
    TThemeRect r = handed;
    switch (part) {
    case 0:
        canvas.Fill(r, clBtnFace);
        break;
    case 1:
    case 2:
        // Part 1 ends two pixels early, which leaves a gap before whatever follows; part 2 uses
        // the full width.
        if (part == 1)
            r.Right -= 2;
        canvas.Frame(r, StatusPaneFrameColor);
        break;
    case 3: {
        // Three repeats of the group, each line one pixel further from the bottom right corner. A
        // 16 pixel square gets four colours, so k runs from 0 to 11.
        const std::vector<TColor> group = GripGroup(std::min(r.Width(), r.Height()), clBtnFace);
        int k = 0;
        for (int i = 0; i < 3; ++i)
            for (const TColor color : group) {
                canvas.Line({r.Right - 1 - k, r.Bottom - 1}, {r.Right, r.Bottom - 2 - k}, color);
                ++k;
            }
        break;
    }
    default:
        break;
    }
}
