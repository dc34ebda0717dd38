/*
 * Draws the building blocks of a toolbar theme onto a TThemeCanvas: dithers, bevelled edges,
 * captions, glyphs, text, icons and parts borrowed from the Qt style. The plain shapes go through
 * the canvas's own pixel calls, while text, ellipses and style parts open a short-lived QPainter
 * on the same image. The icon functions share EachPixel, which clips and hands over each pixel,
 * and most of them then combine it with what the canvas already holds, so the background has to be
 * painted first. The only state kept between calls is the pixel copy inside a TExcludedRect.
 */
#include "prefs/skins/ThemeDraw.h"

#include "prefs/skins/MirandaOVTheme.h"
#include "prefs/skins/ThemeColors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

using namespace ThemeColors;

namespace ThemeDraw {

namespace {

constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);

QColor ToQColor(TColor color) {
    const TColor c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromRgb(QRgb p) {
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Calls f(x, y, pixel) for each pixel of the icon that lands on the canvas.
template <class F>
void EachPixel(TThemeCanvas& canvas, QPoint at, const QImage& icon, F f) {
    // ARGB32 holds colours not premultiplied by alpha, which is what Over expects, as it does the
    // weighting itself.
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    const QRect bounds = canvas.Image().rect();
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (bounds.contains(at.x() + x, at.y() + y))
                f(at.x() + x, at.y() + y, argb.pixel(x, y));
}

// src over dst at alpha a (0..255), each channel rounded down.
TColor Over(TColor src, TColor dst, int a) {
    // The weights add up to 255, so alpha 255 gives s exactly and alpha 0 gives d. For s = 200, d
    // = 100, a = 128 the sum is 38300 and the result 150.
    const auto ch = [&](int s, int d) { return (s * a + d * (255 - a)) / 255; };
    return RGB(ch(GetRValue(src), GetRValue(dst)), ch(GetGValue(src), GetGValue(dst)),
               ch(GetBValue(src), GetBValue(dst)));
}

} // namespace

void DitherFill(TThemeCanvas& canvas, const TThemeRect& r, TColor a, TColor b) {
    // The parity comes from canvas coordinates, not from the corner of r, so dithers in
    // neighbouring or overlapping rectangles join without a seam.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            canvas.SetPixel(x, y, ((x + y) & 1) == 0 ? a : b);
}

void DitherFrame(TThemeCanvas& canvas, const TThemeRect& r, TColor a, TColor b) {
    if (r.IsEmpty())
        return;
    DitherFill(canvas, {r.Left, r.Top, r.Right, r.Top + 1}, a, b);
    DitherFill(canvas, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, a, b);
    DitherFill(canvas, {r.Left, r.Top, r.Left + 1, r.Bottom}, a, b);
    DitherFill(canvas, {r.Right - 1, r.Top, r.Right, r.Bottom}, a, b);
}

void PatternFill(TThemeCanvas& canvas, const TThemeRect& r, const std::array<TColor, 64>& pattern,
                 QPoint origin) {
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            // In C++ the remainder of a negative number is negative, so 8 is added and the
            // remainder taken again: an offset of -3 gives -3, then 5, a valid column. Pixels left
            // of or above the origin thus continue the tiling.
            const int px = ((x - origin.x()) % 8 + 8) % 8, py = ((y - origin.y()) % 8 + 8) % 8;
            canvas.SetPixel(x, y, pattern[size_t(py * 8 + px)]);
        }
}

void Edge(TThemeCanvas& canvas, const TThemeRect& r, TColor topLeft, TColor bottomRight) {
    if (r.IsEmpty())
        return;
    // The order settles the corners: the bottom and right lines come last, so the top-right and
    // bottom-left pixels end up in the bottomRight colour.
    canvas.Line({r.Left, r.Top}, {r.Right, r.Top}, topLeft);
    canvas.Line({r.Left, r.Top}, {r.Left, r.Bottom}, topLeft);
    canvas.Line({r.Left, r.Bottom - 1}, {r.Right, r.Bottom - 1}, bottomRight);
    canvas.Line({r.Right - 1, r.Top}, {r.Right - 1, r.Bottom}, bottomRight);
}

void RaisedInner(TThemeCanvas& canvas, const TThemeRect& r) {
    Edge(canvas, r, clBtnHighlight, clBtnShadow);
}

void SunkenOuter(TThemeCanvas& canvas, const TThemeRect& r) {
    Edge(canvas, r, clBtnShadow, clBtnHighlight);
}

void RaisedEdge(TThemeCanvas& canvas, const TThemeRect& r, bool middle) {
    // Two nested rings, then the face. For a 10 by 10 rectangle at the origin the rings lie on
    // pixels 0 and 9 and on 1 and 8, and the fill covers 2 to 7. If r is too small for the inner
    // ring, Edge and Fill paint nothing there.
    Edge(canvas, r, cl3DLight, cl3DDkShadow);
    Edge(canvas, r.Inflated(-1), clBtnHighlight, clBtnShadow);
    if (middle)
        canvas.Fill(r.Inflated(-2), clBtnFace);
}

TColor SystemCaptionColor(bool active, bool gradient) {
    // With gradient set this is the end colour that SystemCaption blends towards; without it, the
    // index is the one SystemCaption uses for its plain fill.
    if (gradient)
        return SystemColor(active ? 27 : 28);
    return SystemColor(active ? 2 : 3);
}

void SystemCaption(TThemeCanvas& canvas, const TThemeRect& r, const QString& text, bool active,
                   bool gradient) {
    const TColor first = SystemColor(active ? 2 : 3);
    if (gradient)
        MirandaDraw::GradientFill(canvas, r, first, SystemCaptionColor(active, true), false);
    else
        canvas.Fill(r, first);
    QFont font = SmallCaptionFont();
    font.setBold(true);
    Text(canvas, {r.Left + 2, r.Top, r.Right - 1, r.Bottom}, text, SystemColor(active ? 9 : 19),
         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | EndEllipsis, font);
}

void CaptionCloseControl(TThemeCanvas& canvas, const TThemeRect& r, bool pushed) {
    if (pushed) {
        // The pushed look puts the dark colours at the top left and the light ones at the bottom
        // right, the reverse of RaisedEdge.
        Edge(canvas, r, cl3DDkShadow, clBtnHighlight);
        Edge(canvas, r.Inflated(-1), clBtnShadow, cl3DLight);
        canvas.Fill(r.Inflated(-2), clBtnFace);
    } else {
        RaisedEdge(canvas, r, true);
    }
    // Both edges move by p, so the glyph shifts one pixel down and right without changing size. In
    // a 16 by 14 rectangle at the origin it starts at (4,3), and at (5,4) when pushed.
    const int p = pushed ? 1 : 0;
    CentredPattern(canvas, {r.Left + p, r.Top + p, r.Right + p, r.Bottom + p}, 8, 7,
                   {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3}, clBtnText);
}

// Protects r for the lifetime of the object: whatever is painted over it meanwhile is undone by
// the destructor. An empty r saves a null image, because QImage::copy would take a null rectangle
// to mean the whole picture.
TExcludedRect::TExcludedRect(TThemeCanvas& canvas, const TThemeRect& r)
    : FCanvas(canvas), FRect(r),
      FSaved(r.IsEmpty() ? QImage() : canvas.Image().copy(r.Left, r.Top, r.Width(), r.Height())) {}

// The image must still exist here, and no other QPainter may be active on it. Source mode puts the
// saved pixels back as they were, alpha included, instead of blending them over the new ones.
TExcludedRect::~TExcludedRect() {
    if (FSaved.isNull())
        return;
    QPainter painter(&FCanvas.Image());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(FRect.Left, FRect.Top, FSaved);
}

void Ellipse(TThemeCanvas& canvas, const TThemeRect& r, TColor pen, TColor brush, TColor brush2) {
    if (r.Width() < 2 || r.Height() < 2)
        return;
    QPainter painter(&canvas.Image());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen == clNone ? QPen(Qt::NoPen) : QPen(ToQColor(pen), 0));
    if (brush == clNone) {
        painter.setBrush(Qt::NoBrush);
    } else if (brush2 == clNone) {
        painter.setBrush(ToQColor(brush));
    } else {
        // The tile carries brush where x + y is even and brush2 elsewhere, the same phase as
        // DitherFill, since a brush starts at the canvas origin by default.
        QImage tile(2, 2, QImage::Format_RGB32);
        tile.setPixel(0, 0, ToQColor(brush).rgb());
        tile.setPixel(1, 1, ToQColor(brush).rgb());
        tile.setPixel(1, 0, ToQColor(brush2).rgb());
        tile.setPixel(0, 1, ToQColor(brush2).rgb());
        painter.setBrush(QBrush(tile));
    }
    // A one-pixel outline reaches one pixel beyond the size given to drawEllipse, so the size is
    // reduced by one to stay within r: for a width of 10, 9 is passed and pixels 0 to 9 are
    // touched.
    painter.drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

void CentredPattern(TThemeCanvas& canvas, const TThemeRect& r, int w, int h,
                    std::initializer_list<uint8_t> rows, TColor color) {
    // An odd remainder goes to the right and bottom: a pattern 8 wide in a rectangle from 0 to 13
    // starts at 2, leaving 2 pixels before it and 3 after.
    const int x = (r.Left + r.Right - w) / 2, y = (r.Top + r.Bottom - h) / 2;
    int row = 0;
    for (const uint8_t bits : rows) {
        if (row >= h)
            break;
        for (int i = 0; i < w && i < 8; ++i)
            if (bits & (0x80 >> i))
                canvas.SetPixel(x + i, y + row, color);
        ++row;
    }
}

void Glyph(TThemeCanvas& canvas, int x, int y, int cell, TColor color) {
    const std::array<uint16_t, 16>* glyph = TTBXMirandaOVTheme::GlyphCell(cell);
    if (!glyph)
        return;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            if ((*glyph)[size_t(row)] & (0x8000 >> col))
                canvas.SetPixel(x + col, y + row, color);
}

QFont SmallCaptionFont() {
    return QFontDatabase::systemFont(QFontDatabase::TitleFont);
}

QFont PlainCaptionFont(QFont font) {
    font.setBold(false);
    // pointSize is -1 for a font sized in pixels, so such a font keeps its size; 7 points become
    // 8.
    if (font.pointSize() > 0 && font.pointSize() < 8)
        font.setPointSize(8);
    return font;
}

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

void Text(TThemeCanvas& canvas, const TThemeRect& r, const QString& text, TColor color, int format,
          const QFont& font, bool rotated) {
    if (text.isEmpty() || color == clNone || r.IsEmpty())
        return;
    QPainter painter(&canvas.Image());
    painter.setFont(font);
    painter.setPen(ToQColor(color));
    QRect box(r.Left, r.Top, r.Width(), r.Height());
    // The origin moves to the bottom left corner and the axes turn so that text runs upwards,
    // which is why width and height swap. A box point (x, y) lands on canvas (Left + y, Bottom -
    // x).
    if (rotated) {
        painter.translate(r.Left, r.Bottom);
        painter.rotate(-90);
        box = QRect(0, 0, r.Height(), r.Width());
    }
    painter.setClipRect(box);
    // EndEllipsis is handled here and masked out below, as it is not a drawText flag. The box
    // width is the length along the text, so rotated captions are shortened to the height of r.
    const QString shown =
        (format & EndEllipsis) ? painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()) : text;
    painter.drawText(box, format & ~EndEllipsis, shown);
}

void Icon(TThemeCanvas& canvas, QPoint at, const QImage& icon) {
    EachPixel(canvas, at, icon, [&](int x, int y, QRgb p) {
        if (qAlpha(p) > 0)
            canvas.SetPixel(x, y, Over(FromRgb(p), canvas.Pixel(x, y), qAlpha(p)));
    });
}

void HighContrastIcon(TThemeCanvas& canvas, QPoint at, const QImage& icon) {
    EachPixel(canvas, at, icon, [&](int x, int y, QRgb p) {
        if (qAlpha(p) == 0)
            return;
        // Dark pixels take the window colour so that they stand out on a dark background: grey 40
        // has intensity 40 and is replaced, grey 100 is kept.
        const TColor c = Intensity(FromRgb(p)) < 64 ? ColorToRGB(clWindow) : FromRgb(p);
        canvas.SetPixel(x, y, Over(c, canvas.Pixel(x, y), qAlpha(p)));
    });
}

void IconSilhouette(TThemeCanvas& canvas, QPoint at, const QImage& icon, TColor color, bool threshold) {
    EachPixel(canvas, at, icon, [&](int x, int y, QRgb p) {
        if (qAlpha(p) < 128)
            return;
        // With threshold set only the darker pixels are painted. The weights add up to 255, so
        // grey 180 gives 45900 and is painted, while 181 gives 46155 and is left out.
        if (!threshold || qRed(p) * 76 + qGreen(p) * 150 + qBlue(p) * 29 < 46081)
            canvas.SetPixel(x, y, color);
    });
}

void IconShadow(TThemeCanvas& canvas, QPoint at, const QImage& icon, int density) {
    EachPixel(canvas, at, icon, [&](int x, int y, QRgb p) {
        if (qAlpha(p) < 128)
            return;
        const int b = Intensity(FromRgb(p));
        // f is the share of the background kept, in 256ths, and dark icon pixels cast the deeper
        // shadow. Density 0 runs from 160 for black to 256 for white, which changes nothing; other
        // densities run from 96 to 224. Under a black pixel a channel of 200 becomes 125 or 75.
        const int f = density == 0 ? 160 + b * 96 / 255 : 96 + b * 128 / 255;
        const TColor bg = canvas.Pixel(x, y);
        canvas.SetPixel(x, y, RGB(GetRValue(bg) * f / 256, GetGValue(bg) * f / 256, GetBValue(bg) * f / 256));
    });
}

void MixedIcon(TThemeCanvas& canvas, QPoint at, const QImage& icon, TColor with, int w) {
    EachPixel(canvas, at, icon, [&](int x, int y, QRgb p) {
        // w is the icon's own share, out of 255. Mix divides by 256, so even w = 255 turns a
        // channel of 255 into 254.
        if (qAlpha(p) > 0)
            canvas.SetPixel(x, y, Over(Mix(FromRgb(p), with, w), canvas.Pixel(x, y), qAlpha(p)));
    });
}

void BlendedIcon(TThemeCanvas& canvas, QPoint at, const QImage& icon, int opacity) {
    EachPixel(canvas, at, icon, [&](int x, int y, QRgb p) {
        // Opacity scales the icon's own alpha: 200 at opacity 128 gives 100. It has to stay within
        // 0 to 255, or Over would get a negative weight for the background.
        const int a = qAlpha(p) * opacity / 255;
        if (a > 0)
            canvas.SetPixel(x, y, Over(FromRgb(p), canvas.Pixel(x, y), a));
    });
}

bool StylePart(TThemeCanvas& canvas, const TThemeRect& r, TStylePart part, int state) {
    // Widget styles need a QApplication, which a program without widgets lacks. False tells the
    // caller that nothing was painted.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || r.IsEmpty())
        return false;
    QStyle* style = QApplication::style();
    QPainter painter(&canvas.Image());
    const QRect rect(r.Left, r.Top, r.Width(), r.Height());
    painter.setClipRect(rect);
    QStyle::State flags = QStyle::State_Enabled;
    // State 1 is hot, 2 pushed and 3 inactive; any other value counts as normal and active.
    if (state == 1)
        flags |= QStyle::State_MouseOver | QStyle::State_Raised;
    else if (state == 2)
        flags |= QStyle::State_Sunken;
    else if (state != 3)
        flags |= QStyle::State_Active;
    QStyleOption option;
    option.rect = rect;
    option.palette = QApplication::palette();
    option.state = flags;
    switch (part) {
    case TStylePart::ToolBarBackground: {
        QStyleOptionToolBar bar;
        static_cast<QStyleOption&>(bar) = option;
        bar.state |= QStyle::State_Horizontal;
        style->drawControl(QStyle::CE_ToolBar, &bar, &painter);
        break;
    }
    case TStylePart::ToolBarHandle:
    case TStylePart::ToolBarHandleVertical:
        if (part == TStylePart::ToolBarHandle)
            option.state |= QStyle::State_Horizontal;
        style->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter);
        break;
    case TStylePart::StatusBackground:
        // The fill comes first so that r is covered even where the style's panel draws little or
        // nothing.
        painter.fillRect(rect, option.palette.color(QPalette::Window));
        style->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter);
        break;
    case TStylePart::StatusItem:
        style->drawPrimitive(QStyle::PE_FrameStatusBarItem, &option, &painter);
        break;
    case TStylePart::SizeGrip: {
        QStyleOptionSizeGrip grip;
        static_cast<QStyleOption&>(grip) = option;
        grip.corner = Qt::BottomRightCorner;
        style->drawControl(QStyle::CE_SizeGrip, &grip, &painter);
        break;
    }
    case TStylePart::WindowFrame: {
        QStyleOptionFrame frame;
        static_cast<QStyleOption&>(frame) = option;
        frame.lineWidth = 1;
        painter.fillRect(rect, option.palette.color(QPalette::Window));
        style->drawPrimitive(QStyle::PE_FrameDockWidget, &frame, &painter);
        break;
    }
    case TStylePart::WindowCaption: {
        const QPalette::ColorGroup group = state == 3 ? QPalette::Inactive : QPalette::Active;
        painter.fillRect(rect, option.palette.color(group, QPalette::Window).darker(108));
        QStyleOptionDockWidget title;
        static_cast<QStyleOption&>(title) = option;
        style->drawControl(QStyle::CE_DockWidgetTitle, &title, &painter);
        break;
    }
    case TStylePart::CloseButton: {
        QStyleOptionToolButton button;
        static_cast<QStyleOption&>(button) = option;
        button.state |= QStyle::State_AutoRaise;
        // The button panel appears only when hot or pushed; otherwise the icon stands alone on the
        // caption.
        if (state == 1 || state == 2)
            style->drawPrimitive(QStyle::PE_PanelButtonTool, &button, &painter);
        const QIcon icon = style->standardIcon(QStyle::SP_TitleBarCloseButton);
        // The icon gets the largest centred square: in a 20 by 14 rectangle the side is 14, with 3
        // pixels free on the left and right.
        const int side = std::min(rect.width(), rect.height());
        icon.paint(&painter, QRect(rect.left() + (rect.width() - side) / 2,
                                   rect.top() + (rect.height() - side) / 2, side, side));
        break;
    }
    }
    return true;
}

} // namespace ThemeDraw
