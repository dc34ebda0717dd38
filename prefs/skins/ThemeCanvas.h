#pragma once
// The canvas the toolbar themes paint on: a QImage with the desktop's pixel
// rules. Rectangles exclude their right and bottom edges, lines exclude
// their last point, monochrome patterns hold eight pixels a byte with the
// most significant bit leftmost and paint only their set bits.

#include "foundation/base/ovColors.h"

#include <QImage>
#include <QPoint>
#include <initializer_list>
#include <vector>

struct TThemeRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    TThemeRect Inflated(int d) const { return {Left - d, Top - d, Right + d, Bottom + d}; }
};

class TThemeCanvas {
public:
    explicit TThemeCanvas(QImage& image) : FImage(image) {}

    QImage& Image() { return FImage; }
    // The pixel, black outside the image.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    // Fills the rectangle (right and bottom excluded); none paints nothing.
    void Fill(const TThemeRect& r, TColor color);
    // A one-pixel rectangle outline around r.
    void Frame(const TThemeRect& r, TColor color);
    // A line from a to b without b.
    void Line(QPoint a, QPoint b, TColor color);
    // Lines through the points, the last point left out.
    void Polyline(const std::vector<QPoint>& points, TColor color);
    // A polygon outlined and filled in one colour.
    void Polygon(const std::vector<QPoint>& points, TColor color);
    // A monochrome pattern: rows of bytes, w pixels wide, at (x, y).
    void Pattern(int x, int y, int w, std::initializer_list<uint8_t> rows, TColor color);

private:
    QImage& FImage;
};
