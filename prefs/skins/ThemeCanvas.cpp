/*
 * Paints solid shapes and bit patterns straight into a QImage that the caller owns. Fill, Frame,
 * Line, Polyline and Pattern end in SetPixel, which resolves system colours, drops clNone and
 * clips to the image, so they accept coordinates outside it. Polygon goes through a QPainter
 * instead and makes its own clNone test. Pixels are written opaque, so a later shape replaces an
 * earlier one where they overlap.
 */
#include "prefs/skins/ThemeCanvas.h"

#include <QPainter>
#include <QPolygon>
#include <cstdlib>

TColor TThemeCanvas::Pixel(int x, int y) const {
    if (!FImage.rect().contains(x, y))
        return RGB(0, 0, 0);
    const QRgb p = FImage.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

void TThemeCanvas::SetPixel(int x, int y, TColor color) {
    if (color == clNone || !FImage.rect().contains(x, y))
        return;
    const TColor c = ColorToRGB(color);
    FImage.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
}

void TThemeCanvas::Fill(const TThemeRect& r, TColor color) {
    if (color == clNone)
        return;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            SetPixel(x, y, color);
}

void TThemeCanvas::Frame(const TThemeRect& r, TColor color) {
    // The strips below are one pixel thick whatever r measures, so a rectangle of zero height
    // would still leave marks without this test.
    if (r.IsEmpty())
        return;
    Fill({r.Left, r.Top, r.Right, r.Top + 1}, color);
    Fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, color);
    Fill({r.Left, r.Top, r.Left + 1, r.Bottom}, color);
    Fill({r.Right - 1, r.Top, r.Right, r.Bottom}, color);
}

void TThemeCanvas::Line(QPoint a, QPoint b, TColor color) {
    // Bresenham from a towards b, b itself not drawn.
    int x = a.x(), y = a.y();
    // dy is kept negative so that one error term serves both axes. From (0,0) to (3,1), dx = 3, dy
    // = -1 and err starts at 2; the pixels set are (0,0), (1,0) and (2,1).
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        SetPixel(x, y, color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TThemeCanvas::Polyline(const std::vector<QPoint>& points, TColor color) {
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1], points[i], color);
}

void TThemeCanvas::Polygon(const std::vector<QPoint>& points, TColor color) {
    if (color == clNone || points.empty())
        return;
    const TColor c = ColorToRGB(color);
    const QColor qc(GetRValue(c), GetGValue(c), GetBValue(c));
    QPainter painter(&FImage);
    painter.setPen(QPen(qc, 0));
    painter.setBrush(qc);
    painter.drawPolygon(QPolygon(QList<QPoint>(points.begin(), points.end())));
}

void TThemeCanvas::Pattern(int x, int y, int w, std::initializer_list<uint8_t> rows, TColor color) {
    int row = 0;
    for (const uint8_t bits : rows) {
        for (int i = 0; i < w && i < 8; ++i)
            if (bits & (0x80 >> i))
                SetPixel(x + i, y + row, color);
        ++row;
    }
}
