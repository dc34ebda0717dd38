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

void TThemeCanvas::Edge(const TThemeRect& r, int edge, bool middle) {
    // Top and left, bottom and right colours of the outer and inner lines.
    struct TLine {
        int Flag;
        int TopLeft, BottomRight;
    };
    const auto system = [](int index) { return TColor(0x80000000u | uint32_t(index)); };
    const TLine outer[] = {{RaisedOuter, 22, 21}, {SunkenOuter, 16, 20}};
    const TLine inner[] = {{RaisedInner, 20, 16}, {SunkenInner, 21, 22}};
    const auto draw = [&](const TThemeRect& q, const TLine(&lines)[2]) {
        for (const TLine& line : lines) {
            if (!(edge & line.Flag) || q.IsEmpty())
                continue;
            Line({q.Left, q.Bottom - 1}, {q.Left, q.Top}, system(line.TopLeft));
            Line({q.Left, q.Top}, {q.Right, q.Top}, system(line.TopLeft));
            Line({q.Right - 1, q.Top + 1}, {q.Right - 1, q.Bottom}, system(line.BottomRight));
            Line({q.Left, q.Bottom - 1}, {q.Right - 1, q.Bottom - 1}, system(line.BottomRight));
        }
    };
    TThemeRect q = r;
    if (edge & (RaisedOuter | SunkenOuter)) {
        draw(q, outer);
        q = q.Inflated(-1);
    }
    if (edge & (RaisedInner | SunkenInner)) {
        draw(q, inner);
        q = q.Inflated(-1);
    }
    if (middle)
        Fill(q, system(15));
}

void TThemeCanvas::Text(const TThemeRect& r, const QString& text, int flags, TColor color, bool rotated) {
    if (text.isEmpty() || r.IsEmpty() || color == clNone)
        return;
    const TColor c = ColorToRGB(color);
    QPainter painter(&FImage);
    painter.setFont(Font);
    painter.setPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    painter.setBrush(Qt::NoBrush);
    QRect box(r.Left, r.Top, r.Width(), r.Height());
    if (rotated) {
        painter.translate(r.Left, r.Bottom);
        painter.rotate(-90);
        box = QRect(0, 0, r.Height(), r.Width());
    }
    const QString shown = (flags & Qt::TextSingleLine)
                              ? painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width())
                              : text;
    painter.drawText(box, flags, shown);
}

void TThemeCanvas::Icon(QPoint at, const QImage& icon) {
    if (icon.isNull())
        return;
    QPainter painter(&FImage);
    painter.drawImage(at, icon);
}
