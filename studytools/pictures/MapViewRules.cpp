/*
 * Holds the arithmetic of a zoomable picture view: zoom steps, fitting, the thumbnail's marker,
 * and which pixels to render and how to scale them. The functions keep no state; sizes, scale and
 * positions come in as arguments. DetailFor builds on ShownSize and VisibleIn to choose a whole
 * picture or a piece of it, and Covers tells whether one held already still serves. Resample does
 * the scaling on premultiplied pixels.
 */
#include "studytools/pictures/MapViewRules.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"

#include <algorithm>
#include <cmath>

namespace MapViewRules {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// The value must fit an int.
int Rnd(double value) {
    return int(std::nearbyint(value));
}

// Accepts a whole number with blanks around it and one optional percent sign: " 125 % " gives 125,
// while "12.5" and an empty text give nothing. The range is not checked, so that is left to the
// caller.
std::optional<int> ParseZoomText(const QString& text) {
    QString number = text.trimmed();
    if (number.endsWith(u'%'))
        number.chop(1);
    bool ok = false;
    const int value = number.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString PercentText(int percent) {
    return QString::number(percent) + u'%';
}

// One step multiplies by 1.25, so a scale of 1 gives "125%". From 9 up there is no further step.
std::optional<QString> ZoomInText(double scale) {
    if (scale >= 9)
        return std::nullopt;
    return PercentText(Rnd(scale * 100 * 1.25));
}

// The reverse of ZoomInText: 1.25 gives "100%" and 1 gives "80%". At 0.05 or below there is no
// further step.
std::optional<QString> ZoomOutText(double scale) {
    if (scale <= 0.05)
        return std::nullopt;
    return PercentText(Rnd(scale * 100 / 1.25));
}

// Only the direction of the wheel counts, not how far it turned. A scale of 1 goes to 120 or 80;
// 0.25 turned down would be 5 and is held at 10.
int WheelZoomPercent(double scale, int delta) {
    const int sign = (delta > 0) - (delta < 0);
    return std::clamp(Rnd(scale * 100) + 20 * sign, 10, 900);
}

// Turning up gives a negative distance. The step grows with the zoom and so covers the same 20
// picture pixels: at scale 1.5 it is 30.
int WheelScrollPixels(double scale, int delta) {
    const int sign = (delta > 0) - (delta < 0);
    return Rnd(-20.0 * sign * scale);
}

double FitScale(TZoomMode mode, double current, QSize viewport, QSize picture) {
    if (picture.width() <= 0 || picture.height() <= 0)
        return current;
    // 20 pixels of the viewport stay free, and the scale is rounded to whole percents. A viewport
    // of 620 x 420 and a picture of 1000 x 500 give 0.6 for the width and 0.8 for the height;
    // fitting the page takes the smaller.
    const double width = Rnd((viewport.width() - 20) / double(picture.width()) * 100) / 100.0;
    const double height = Rnd((viewport.height() - 20) / double(picture.height()) * 100) / 100.0;
    switch (mode) {
    case TZoomMode::FitWidth:
        return width;
    case TZoomMode::FitHeight:
        return height;
    case TZoomMode::FitPage:
        return std::max(std::min(width, height), 0.02);
    case TZoomMode::Fixed:
        break;
    }
    return current;
}

// The longer side gets the given length and the other follows in proportion: 800 x 600 with 200
// gives 200 x 150. A square takes the second branch, with the same result either way.
QSize ThumbnailSize(int longerSide, QSize picture) {
    if (picture.isEmpty())
        return {};
    if (picture.width() > picture.height())
        return {longerSide, Rnd(double(picture.height()) * longerSide / picture.width())};
    return {Rnd(double(picture.width()) * longerSide / picture.height()), longerSide};
}

QSize MarkerHalfSize(QSize picture, QSize frame) {
    if (frame.width() <= 0 || frame.height() <= 0)
        return {};
    return {Rnd(double(picture.width()) / frame.width() * 10), Rnd(double(picture.height()) / frame.height() * 10)};
}

// Places the marker by the share of the scroll range already covered. A picture 1000 wide at scale
// 2 in a viewport of 500 has a range of 1500; with its left edge at -750 the share is 0.5, and a
// marker of half width 50 starts at (1000 - 100) * 0.5 = 450. A range of 0 would divide by zero,
// so the share is then 0.
QRect MarkerRect(QSize picture, QSize half, double scale, const QRect& displayed, const QRect& viewport) {
    const int rangeX = Rnd(picture.width() * scale) - viewport.width();
    const int rangeY = Rnd(picture.height() * scale) - viewport.height();
    const double fx = rangeX == 0 ? 0 : -double(displayed.left()) / rangeX;
    const double fy = rangeY == 0 ? 0 : -double(displayed.top()) / rangeY;
    return QRect(int((picture.width() - 2 * half.width()) * fx), int((picture.height() - 2 * half.height()) * fy),
                 2 * half.width(), 2 * half.height());
}

bool OverlayVisible(bool thumbTicked, QSize displayed, QSize viewport) {
    // Overflow in one direction is enough; a picture exactly as large as the viewport needs no
    // overlay.
    return thumbTicked && (displayed.width() > viewport.width() || displayed.height() > viewport.height());
}

// A chequerboard of 8-pixel squares: (0, 0) is light, (8, 0) dark and (8, 8) light again.
QRgb PatternColor(int x, int y) {
    const bool light = ((x / 8) % 2) == ((y / 8) % 2);
    return light ? qRgb(176, 176, 176) : qRgb(136, 136, 136);
}

QSize ShownSize(QSize natural, bool raster, double scale, double ratio) {
    if (natural.isEmpty() || scale <= 0 || ratio <= 0)
        return {};
    const QSize shown(std::max(1, Rnd(natural.width() * scale * ratio)),
                      std::max(1, Rnd(natural.height() * scale * ratio)));
    // A raster picture is not rendered above its natural size, as that would add no detail: 1000 x
    // 800 at scale 2 stays 1000 x 800. Other pictures do gain from a larger size and are bounded
    // by the paper limit instead.
    if (raster)
        return shown.width() > natural.width() || shown.height() > natural.height() ? natural : shown;
    return Metafile::BoundedPaperSize(shown);
}

QRect VisibleIn(QSize size, QSize natural, const QRectF& visible) {
    if (size.isEmpty() || natural.isEmpty() || visible.isEmpty())
        return {};
    const double kx = double(size.width()) / natural.width();
    const double ky = double(size.height()) / natural.height();
    // Rounded outwards, so that pixels touched in part are included. At double size, a visible
    // span from 10.25 to 110.25 becomes 20.5 to 220.5 and so 20 to 221. QRect's corner constructor
    // counts its last pixel in, hence the 1 taken off.
    const QPoint topLeft(int(std::floor(visible.left() * kx)), int(std::floor(visible.top() * ky)));
    const QPoint bottomRight(int(std::ceil(visible.right() * kx)), int(std::ceil(visible.bottom() * ky)));
    return QRect(topLeft, bottomRight - QPoint(1, 1)).intersected(QRect(QPoint(), size));
}

namespace {

bool WithinPart(QSize size) {
    // The product is formed in 64 bits, since two large sides could overflow an int.
    return size.width() <= Metafile::MaxSide && size.height() <= Metafile::MaxSide &&
           qint64(size.width()) * size.height() <= Metafile::MaxPixels;
}

} // namespace

// Gives one of three answers: the whole picture at full size if that is within bounds, a piece at
// full size around the visible area, or the whole at the bounded size when nothing is visible or
// the visible area alone exceeds a part.
TDetail DetailFor(QSize natural, bool raster, double scale, double ratio, const QRectF& visible) {
    const QSize size = ShownSize(natural, raster, scale, ratio);
    if (size.isEmpty())
        return {};
    const QSize bounded = PictureHelper::BoundedSize(size);
    if (bounded == size)
        return {size, {}};
    const QRect shown = VisibleIn(size, natural, visible);
    if (shown.isEmpty() || !WithinPart(shown.size()))
        return {bounded, {}};
    const QRect whole(QPoint(), size);
    // The margin, halved until the piece fits a part (none at last: the
    // piece shown fits).
    int dx = shown.width() / 4, dy = shown.height() / 4;
    QRect piece;
    // Starts with a quarter of the visible size on each side: 1200 x 800 tries margins of 300 and
    // 200, then 150 and 100. The loop ends because the margins reach 0 and the visible area was
    // checked above.
    for (;;) {
        piece = shown.adjusted(-dx, -dy, dx, dy).intersected(whole);
        if (WithinPart(piece.size()))
            break;
        dx /= 2;
        dy /= 2;
    }
    // On the grid, so that a piece scrolled back to is the same ask.
    constexpr int Grid = 64;
    // Edges move outwards to multiples of 64: a left edge of 100 becomes 64, a right edge of 700
    // becomes 703. This can push the piece past the limit, in which case the unaligned one is
    // used.
    const QPoint from(piece.left() / Grid * Grid, piece.top() / Grid * Grid);
    const QPoint to((piece.right() / Grid + 1) * Grid - 1, (piece.bottom() / Grid + 1) * Grid - 1);
    const QRect aligned = QRect(from, to).intersected(whole);
    return {size, WithinPart(aligned.size()) ? aligned : piece};
}

// An empty part stands for the whole picture. A held piece only has to contain what is visible,
// not the wanted margin, so scrolling within the margin needs no new rendering.
bool Covers(const TDetail& held, const TDetail& wanted, QSize natural, const QRectF& visible) {
    if (held.Size.isEmpty() || held.Size != wanted.Size)
        return false;
    if (held.Part.isEmpty())
        return true;
    return !wanted.Part.isEmpty() && held.Part.contains(VisibleIn(wanted.Size, natural, visible));
}

namespace {

// The cubic convolution kernel: 1 at 0, 0 at 1 and from 2 on, and slightly negative between 1 and
// 2. Half way between two pixels the weights are 0.5625 twice and -0.0625 twice, which add up to
// 1.
double Cubic(double x) {
    constexpr double a = -0.5;
    x = std::abs(x);
    if (x <= 1)
        return (a + 2) * x * x * x - (a + 3) * x * x + 1;
    if (x < 2)
        return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
    return 0;
}

// Premultiplied, from a picture of one of the forms Resample reads as it is.
inline QRgb Pixel(const QImage& image, int x, int y, bool premultiply) {
    // Positions outside the picture take the nearest edge pixel, so the filters need no special
    // case at the borders.
    x = std::clamp(x, 0, image.width() - 1);
    y = std::clamp(y, 0, image.height() - 1);
    const QRgb pixel = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    return premultiply ? qPremultiply(pixel) : pixel;
}

} // namespace

// All three formats store a pixel in 32 bits, which Pixel relies on when it reads a line as QRgb.
bool ReadAsItIs(QImage::Format format) {
    return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32 ||
           format == QImage::Format_ARGB32;
}

QImage Resample(const QImage& sourceImage, const QRectF& from, QSize to, TResampleQuality quality) {
    if (sourceImage.isNull() || to.isEmpty() || from.width() <= 0 || from.height() <= 0)
        return {};
    // Read as they are (a picture of 64 MiB is not copied at every paint):
    // premultiplied, opaque, or premultiplied on the way.
    const bool asItIs = ReadAsItIs(sourceImage.format());
    const QImage source = asItIs ? sourceImage : sourceImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Blending needs premultiplied colours; otherwise the hidden colour of transparent pixels
    // would bleed into their neighbours.
    const bool premultiply = source.format() == QImage::Format_ARGB32;
    QImage target(to, QImage::Format_ARGB32_Premultiplied);
    const double sx = from.width() / to.width();
    const double sy = from.height() / to.height();
    for (int y = 0; y < to.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        // The centre of the target pixel in source coordinates.
        const double fy = from.top() + (y + 0.5) * sy - 0.5;
        for (int x = 0; x < to.width(); ++x) {
            // Shifting by half a pixel makes centres meet: at equal size fx is x itself. Enlarging
            // 100 pixels to 200, target pixel 0 falls at -0.25, between the edge pixel and its
            // repetition.
            const double fx = from.left() + (x + 0.5) * sx - 0.5;
            if (quality == TResampleQuality::Low) {
                line[x] = Pixel(source, int(std::floor(fx + 0.5)), int(std::floor(fy + 0.5)), premultiply);
                continue;
            }
            const int x0 = int(std::floor(fx));
            const int y0 = int(std::floor(fy));
            double sum[4] = {0, 0, 0, 0};
            // Good blends 2 x 2 source pixels by distance; the quality above it takes 4 x 4, from
            // one before x0 to two after, with the cubic weights.
            const int reach = quality == TResampleQuality::Good ? 0 : 1;
            for (int j = -reach; j <= reach + 1; ++j) {
                const double wy = quality == TResampleQuality::Good ? 1 - std::abs(fy - (y0 + j)) : Cubic(fy - (y0 + j));
                for (int i = -reach; i <= reach + 1; ++i) {
                    const double wx =
                        quality == TResampleQuality::Good ? 1 - std::abs(fx - (x0 + i)) : Cubic(fx - (x0 + i));
                    const double w = wx * wy;
                    const QRgb p = Pixel(source, x0 + i, y0 + j, premultiply);
                    sum[0] += w * qAlpha(p);
                    sum[1] += w * qRed(p);
                    sum[2] += w * qGreen(p);
                    sum[3] += w * qBlue(p);
                }
            }
            // The negative cubic weights can carry a sum below 0 or above 255 at sharp edges, so
            // it is clamped before packing.
            const int a = std::clamp(int(std::lround(sum[0])), 0, 255);
            // Premultiplied: no channel above alpha.
            auto channel = [a](double v) { return std::clamp(int(std::lround(v)), 0, a); };
            line[x] = qRgba(channel(sum[1]), channel(sum[2]), channel(sum[3]), a);
        }
    }
    return target;
}

} // namespace MapViewRules
