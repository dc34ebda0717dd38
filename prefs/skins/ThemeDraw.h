#pragma once
// Drawing steps the toolbar themes share on top of the canvas: dither
// brushes, the desktop's three-dimensional edges, ellipses, text in the
// themes' fonts, the glyph cells, icons in their states, and the visual
// style's parts drawn by the application's QStyle.

#include "prefs/skins/ThemeCanvas.h"

#include <QFont>
#include <QString>
#include <array>

namespace ThemeDraw {

// A checkerboard of a and b; a where x + y is even (the brush's origin is
// the canvas's). Either colour none leaves its pixels alone.
void DitherFill(TThemeCanvas& canvas, const TThemeRect& r, TColor a, TColor b);
// A one-pixel outline of r in the checkerboard of a and b.
void DitherFrame(TThemeCanvas& canvas, const TThemeRect& r, TColor a, TColor b);
// The 8 × 8 pattern (rows of eight colours) repeated over r, its origin at
// the given point.
void PatternFill(TThemeCanvas& canvas, const TThemeRect& r, const std::array<TColor, 64>& pattern,
                 QPoint origin);

// The desktop's edges around r: top and left lines in the first colour,
// bottom and right lines (which own the top-right and bottom-left corners)
// in the second.
void Edge(TThemeCanvas& canvas, const TThemeRect& r, TColor topLeft, TColor bottomRight);
// The inner raised border (clBtnHighlight, clBtnShadow).
void RaisedInner(TThemeCanvas& canvas, const TThemeRect& r);
// The outer sunken border (clBtnShadow, clBtnHighlight).
void SunkenOuter(TThemeCanvas& canvas, const TThemeRect& r);
// The raised edge: outer cl3DLight / cl3DDkShadow, inner raised border,
// with the middle filled in clBtnFace when asked.
void RaisedEdge(TThemeCanvas& canvas, const TThemeRect& r, bool middle);

// The system's caption: a small caption in the active or inactive caption
// colour (a gradient to its gradient colour when gradient captions are on),
// its text left-aligned in the caption text colour.
void SystemCaption(TThemeCanvas& canvas, const TThemeRect& r, const QString& text, bool active,
                   bool gradient);
// The caption colour behind a caption's buttons.
TColor SystemCaptionColor(bool active, bool gradient);
// The caption's close control: a raised (or pushed, sunken) button with the
// close cross.
void CaptionCloseControl(TThemeCanvas& canvas, const TThemeRect& r, bool pushed);

// Leaves the pixels of a rectangle as they were for its lifetime: the
// rectangle is out of the clip.
class TExcludedRect {
public:
    TExcludedRect(TThemeCanvas& canvas, const TThemeRect& r);
    ~TExcludedRect();
    TExcludedRect(const TExcludedRect&) = delete;
    TExcludedRect& operator=(const TExcludedRect&) = delete;

private:
    TThemeCanvas& FCanvas;
    TThemeRect FRect;
    QImage FSaved;
};

// An ellipse inside r (right and bottom excluded), outlined in pen and
// filled with brush, or with the checkerboard of brush and brush2 when
// brush2 is a colour; none skips the outline or the fill.
void Ellipse(TThemeCanvas& canvas, const TThemeRect& r, TColor pen, TColor brush, TColor brush2 = clNone);

// A monochrome pattern of w × h pixels centred in r.
void CentredPattern(TThemeCanvas& canvas, const TThemeRect& r, int w, int h,
                    std::initializer_list<uint8_t> rows, TColor color);
// A cell of the shared glyph list (16 × 16: 0 close cross, 1 maximise box,
// 2 minimise bar, 3 restore symbol) with its top-left corner at (x, y).
void Glyph(TThemeCanvas& canvas, int x, int y, int cell, TColor color);

// Text formats: Qt's alignment and text flags, plus an ellipsis at the end
// of text that does not fit.
constexpr int EndEllipsis = 0x40000000;
// The small caption's font (the system's title font).
QFont SmallCaptionFont();
// The font at least 8 points and not bold.
QFont PlainCaptionFont(QFont font);
int TextWidth(const QFont& font, const QString& text);
// Text in r, transparent; rotated reads bottom to top in r.
void Text(TThemeCanvas& canvas, const TThemeRect& r, const QString& text, TColor color, int format,
          const QFont& font, bool rotated = false);

// Icons (images with alpha) with their top-left corner at `at`.
void Icon(TThemeCanvas& canvas, QPoint at, const QImage& icon);
// The high-contrast form for dark backgrounds: near-black pixels drawn in
// clWindow, the others as they are.
void HighContrastIcon(TThemeCanvas& canvas, QPoint at, const QImage& icon);
// Each opaque pixel in one colour; with `threshold` only the pixels with
// R·76 + G·150 + B·29 below 46081.
void IconSilhouette(TThemeCanvas& canvas, QPoint at, const QImage& icon, TColor color, bool threshold);
// The background under each icon pixel darkened by the pixel's brightness;
// density 1 darkens more than density 0.
void IconShadow(TThemeCanvas& canvas, QPoint at, const QImage& icon, int density);
// Each pixel mixed with a colour at weight w of 255 (Mix), then drawn.
void MixedIcon(TThemeCanvas& canvas, QPoint at, const QImage& icon, TColor with, int w);
// The icon over the background at an opacity of 0..255.
void BlendedIcon(TThemeCanvas& canvas, QPoint at, const QImage& icon, int opacity);

// The visual style's parts, drawn by the application's style; nothing
// without an application.
enum class TStylePart {
    ToolBarBackground,
    ToolBarHandle,
    ToolBarHandleVertical,
    StatusBackground,
    StatusItem,
    SizeGrip,
    WindowFrame,
    WindowCaption,
    CloseButton
};
// State: 0 normal, 1 hot, 2 pressed, 3 inactive.
bool StylePart(TThemeCanvas& canvas, const TThemeRect& r, TStylePart part, int state = 0);

} // namespace ThemeDraw
