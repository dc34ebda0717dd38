// Gradients (GRADIENTFILL) as GDI shades them: rectangles from one edge's
// colour to the other's, across or down, and triangles between their
// corners' colours; each channel of 16 bits worked out along the way and
// drawn by its high byte, on whole pixels (no antialiasing, so triangles
// that share an edge meet without a seam); charged by their pixels, and
// their image checked against the drawing's memory, before they are made.

#include "platform/metafile/GdiDeviceImpl_p.h"

#include <algorithm>
#include <cmath>

namespace Metafile {

using namespace Gdi;
using namespace GdiParts;

namespace GradientParts {
namespace {

// A colour of 16 bits a channel as it is drawn: its high bytes, opaque.
QRgb Drawn(double red, double green, double blue) {
    const auto high = [](double channel) { return int(std::clamp(channel, 0.0, 65535.0)) >> 8; };
    return qRgb(high(red), high(green), high(blue));
}

// The colour a share of the way from the first vertex's to the second's.
QRgb Between(const TGdiVertex& first, const TGdiVertex& second, double share) {
    const auto channel = [&](quint16 a, quint16 b) { return a + (double(b) - a) * share; };
    return Drawn(channel(first.Red, second.Red), channel(first.Green, second.Green),
                 channel(first.Blue, second.Blue));
}

// An opaque colour drawn over a pixel where the clip covers so much of it
// (0 to 255), as Qt's painter blends it through an antialiased clip.
QRgb Over(QRgb colour, uint cover, QRgb under) {
    const auto times = [](QRgb x, uint a) {
        quint32 t = (x & 0xff00ff) * a;
        t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        return x | t;
    };
    const QRgb source = times(colour, cover);
    return source + times(under, 255 - qAlpha(source));
}

// The whole pixels from one edge to the other (an edge at 10 and one at 20
// cover pixels 10 to 19), within the picture.
bool Span(double from, double to, double first, double last, int& begin, int& end) {
    if (!std::isfinite(from) || !std::isfinite(to))
        return false;
    begin = int(std::clamp(std::round(std::min(from, to)), first, last));
    end = int(std::clamp(std::round(std::max(from, to)), first, last));
    return end > begin;
}

} // namespace
} // namespace GradientParts

using namespace GradientParts;

void TGdiDevice::TImpl::ShadeRectangle(QPointF a, QPointF b, const TGdiVertex& first,
                                       const TGdiVertex& second, bool horizontal) {
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!Span(a.x(), b.x(), Picture.left(), Picture.right(), left, right) ||
        !Span(a.y(), b.y(), Picture.top(), Picture.bottom(), top, bottom))
        return;
    const QRect pixels(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // The colours of a row across it (or of a column down), stretched over
    // it whole pixel for whole pixel: the colours worked out, each row of
    // the picture drawn, and under a clip each piece of a row between the
    // clip's spans drawn on its own.
    const int length = horizontal ? pixels.width() : pixels.height();
    if (!Budget.Spend(
            TMetafileBudget::DrawUnits + TMetafileBudget::BlitUnits +
            PixelsCost(double(pixels.width()) * pixels.height(), TMetafileBudget::GradientPixelsPerUnit) +
            TMetafileBudget::PixelUnits(length, TMetafileBudget::GradientColoursPerUnit) +
            TMetafileBudget::PixelUnits(pixels.height(), TMetafileBudget::GradientRowsPerUnit) +
            ShadedClipUnits(pixels)) ||
        !Budget.Fits(qint64(length) * qint64(sizeof(QRgb))) || ClipEmpty())
        return;
    // From the edge of the vertex that lies first (left, or up) to the
    // other's, over the whole rectangle; the picture shows its part.
    const double from = horizontal ? std::round(std::min(a.x(), b.x())) : std::round(std::min(a.y(), b.y()));
    const double to = horizontal ? std::round(std::max(a.x(), b.x())) : std::round(std::max(a.y(), b.y()));
    const bool swapped = horizontal ? a.x() > b.x() : a.y() > b.y();
    const TGdiVertex& start = swapped ? second : first;
    const TGdiVertex& stop = swapped ? first : second;
    QImage colours(horizontal ? QSize(length, 1) : QSize(1, length), QImage::Format_RGB32);
    if (colours.isNull())
        return;
    const int at = horizontal ? pixels.left() : pixels.top();
    // One row, or one pixel a row: written where they lie.
    auto* colour = reinterpret_cast<QRgb*>(colours.bits());
    const qsizetype stride = horizontal ? 1 : colours.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int i = 0; i < length; ++i)
        colour[i * stride] = Between(start, stop, (at + i - from) / (to - from));
    ApplyClip();
    Painter.resetTransform();
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Painter.drawImage(QRectF(pixels), colours);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

const QImage* TGdiDevice::TImpl::ShadeClip(const QRect& within) {
    if (!S.Clipped)
        return nullptr;
    if (ShadeMaskMade)
        return &ShadeMask;
    // The clip's coverage where shapes may be drawn (its bounds within the
    // picture), as Qt's painter clips: the region, then each path through
    // it, antialiased as the painter clips.
    QRect bounds = S.ClipRegion.boundingRect() & within;
    for (const QPainterPath& path : S.ClipPaths)
        bounds &= path.controlPointRect().toAlignedRect();
    ShadeMask = QImage();
    ShadeMaskHeld.reset();
    ShadeMaskAt = bounds;
    // A clip of one rectangle (or none within) needs no coverage: the
    // rectangle is all of it.
    if (bounds.isEmpty() || (S.ClipPaths.empty() && S.ClipRegion.rectCount() == 1)) {
        ShadeMaskMade = true;
        return &ShadeMask;
    }
    // Its pixels; a region's rectangles filled a row at a time by hand, or
    // the clip laid out by Qt's painter and its spans crossed.
    const double area = double(bounds.width()) * bounds.height();
    double rows = 0;
    if (S.ClipPaths.empty()) {
        for (const QRect& r : S.ClipRegion)
            rows += std::max(0, (r & bounds).height());
    }
    if (!Budget.Spend(PixelsCost(area, TMetafileBudget::ShadedMaskPixelsPerUnit) +
                      (S.ClipPaths.empty()
                           ? TMetafileBudget::PixelUnits(rows, TMetafileBudget::ClipSpansPerUnit)
                           : TMetafileBudget::DrawUnits + ClipUnits(bounds))) ||
        !(ShadeMaskHeld = Budget.Hold(qint64(bounds.width()) * bounds.height())))
        return nullptr;
    ShadeMask = QImage(bounds.size(), QImage::Format_Alpha8);
    if (ShadeMask.isNull())
        return nullptr;
    ShadeMask.fill(0);
    if (S.ClipPaths.empty()) {
        // A region's pixels are whole: its rectangles filled row by row.
        for (const QRect& r : S.ClipRegion) {
            const QRect within = r & bounds;
            for (int y = within.top(); y <= within.bottom(); ++y)
                std::fill_n(ShadeMask.scanLine(y - bounds.top()) + (within.left() - bounds.left()),
                            within.width(), uchar(255));
        }
        ShadeMaskMade = true;
        return &ShadeMask;
    }
    QPainter painter(&ShadeMask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-bounds.left(), -bounds.top());
    TMetafileBudget::THold held; // what Qt holds for the clip
    if (!SetClipOn(painter, QtClipOf(bounds), held))
        return nullptr;
    painter.fillRect(bounds, Qt::black);
    ShadeMaskMade = true;
    return &ShadeMask;
}

void TGdiDevice::TImpl::ShadeTriangle(const QPointF (&at)[3], const TGdiVertex* (&corners)[3]) {
    // Drawn on the picture's own image (Render's), as the raster operations
    // are: its pixels written where they lie, none else touched.
    auto* target = dynamic_cast<QImage*>(Painter.device());
    if (!target || target->format() != QImage::Format_ARGB32_Premultiplied || !target->isDetached())
        return;
    const QRectF box(
        QPointF(std::min({at[0].x(), at[1].x(), at[2].x()}), std::min({at[0].y(), at[1].y(), at[2].y()})),
        QPointF(std::max({at[0].x(), at[1].x(), at[2].x()}), std::max({at[0].y(), at[1].y(), at[2].y()})));
    const QRect within = Picture.toAlignedRect() & target->rect();
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!Finite(box) || within.isEmpty() ||
        !Span(std::floor(box.left()), std::ceil(box.right()), within.left(), within.right() + 1, left,
              right) ||
        !Span(std::floor(box.top()), std::ceil(box.bottom()), within.top(), within.bottom() + 1, top, bottom))
        return;
    QRect pixels(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // The corners' shares of a point (barycentric): none for a triangle
    // of no area, which covers no pixel.
    const double area =
        (at[1].y() - at[2].y()) * (at[0].x() - at[2].x()) + (at[2].x() - at[1].x()) * (at[0].y() - at[2].y());
    if (!(std::abs(area) > 1e-9) || !std::isfinite(area))
        return;
    // Each row's span worked out first: its ends where the triangle's
    // edges cross it, so a sliver's rows cost their few pixels, not its box.
    if (!Budget.Spend(TMetafileBudget::ShadedTriangleUnits +
                      TMetafileBudget::PixelUnits(pixels.height(), TMetafileBudget::ShadedRowsPerUnit)) ||
        ClipEmpty())
        return;
    const QImage* mask = ShadeClip(within);
    if (S.Clipped) {
        if (!mask)
            return;
        pixels &= ShadeMaskAt;
        if (pixels.isEmpty())
            return;
    }
    // Each pixel whose middle lies in the triangle (its corners' shares
    // there none below 0: the pixels of an edge two triangles share are
    // drawn by both, in the same colour), in the colour of its shares: the
    // shares are planes over the picture, so a step along a row adds the
    // same to them. The colour is worked out from the shares of each pixel
    // inside, not stepped along as planes of their own: a sliver's steps are
    // as large as one over its area, and a colour stepped so far lost all
    // its digits (a colour beyond its corners', held to black or white).
    const QPointF& c = at[2];
    const double step[2] = {(at[1].y() - c.y()) / area, (c.y() - at[0].y()) / area}; // shares along x
    const double down[2] = {(c.x() - at[1].x()) / area, (at[0].x() - c.x()) / area}; // and along y
    const double x0 = pixels.left() + 0.5 - c.x(), y0 = pixels.top() + 0.5 - c.y();
    const double share[2] = {x0 * step[0] + y0 * down[0], x0 * step[1] + y0 * down[1]}; // at the first pixel
    const int width = pixels.width();
    std::vector<std::pair<int, int>> spans(size_t(pixels.height()));
    double worked = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const double w0 = share[0] + y * down[0], w1 = share[1] + y * down[1];
        // Where each share (and what the other two leave) is 0 along the row.
        double from = 0, to = width - 1;
        const auto cut = [&](double value, double slope) {
            if (slope > 0)
                from = std::max(from, std::ceil(-value / slope));
            else if (slope < 0)
                to = std::min(to, std::floor(-value / slope));
            else if (value < 0)
                to = -1;
        };
        cut(w0, step[0]);
        cut(w1, step[1]);
        cut(1 - w0 - w1, -step[0] - step[1]);
        // A pixel more at each end, for the rounding; each is tested.
        const int begin = int(std::clamp(from - 1, 0.0, double(width))),
                  end = int(std::clamp(to + 2, 0.0, double(width)));
        spans[size_t(y)] = {begin, end};
        worked += std::max(0, end - begin);
    }
    double last[3], to0[3], to1[3]; // each channel: at the third corner, and to the first and second
    const quint16 TGdiVertex::*channels[3] = {&TGdiVertex::Red, &TGdiVertex::Green, &TGdiVertex::Blue};
    for (int k = 0; k < 3; ++k) {
        last[k] = corners[2]->*channels[k];
        to0[k] = corners[0]->*channels[k] - last[k];
        to1[k] = corners[1]->*channels[k] - last[k];
    }
    if (!Budget.Spend(PixelsCost(worked, TMetafileBudget::ShadedPixelsPerUnit)))
        return;
    uchar* const bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto [first, end] = spans[size_t(y)];
        if (first >= end)
            continue;
        const double w0 = share[0] + y * down[0], w1 = share[1] + y * down[1];
        auto* row = reinterpret_cast<QRgb*>(bits + (pixels.top() + y) * stride) + pixels.left();
        const uchar* cover = mask && !mask->isNull()
                                 ? mask->constScanLine(pixels.top() + y - ShadeMaskAt.top()) +
                                       (pixels.left() - ShadeMaskAt.left())
                                 : nullptr;
        for (int x = first; x < end; ++x) {
            const double a = w0 + x * step[0], b = w1 + x * step[1];
            if (!(a >= 0 && b >= 0 && a + b <= 1) || (cover && !cover[x]))
                continue;
            const QRgb colour = Drawn(last[0] + a * to0[0] + b * to1[0], last[1] + a * to0[1] + b * to1[1],
                                      last[2] + a * to0[2] + b * to1[2]);
            row[x] = !cover || cover[x] == 255 ? colour : Over(colour, cover[x], row[x]);
        }
    }
}

void TGdiDevice::GradientFill(const std::vector<TGdiVertex>& vertices, const std::vector<quint32>& indices,
                              int mode) {
    TImpl& d = *FImpl;
    const size_t each = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    if (mode < GRADIENT_FILL_RECT_H || mode > GRADIENT_FILL_TRIANGLE || indices.size() % each != 0 ||
        !d.Given(vertices.size()) ||
        std::any_of(indices.begin(), indices.end(), [&](quint32 i) { return i >= vertices.size(); }))
        return;
    const QTransform t = d.ToPixels();
    if (!Finite(t))
        return;
    for (size_t k = 0; k < indices.size() && Going(); k += each) {
        if (mode == GRADIENT_FILL_TRIANGLE) {
            const TGdiVertex* corners[3] = {&vertices[indices[k]], &vertices[indices[k + 1]],
                                            &vertices[indices[k + 2]]};
            const QPointF at[3] = {t.map(corners[0]->At), t.map(corners[1]->At), t.map(corners[2]->At)};
            d.ShadeTriangle(at, corners);
        } else {
            const TGdiVertex &first = vertices[indices[k]], &second = vertices[indices[k + 1]];
            d.ShadeRectangle(t.map(first.At), t.map(second.At), first, second, mode == GRADIENT_FILL_RECT_H);
        }
    }
}

} // namespace Metafile
