// The raster operations of the blits (BITBLT, STRETCHBLT, STRETCHDIB,
// PATBLT, STRETCHDIBITS, the DIB forms, ALPHABLEND's colours above their
// alpha): any ternary operation worked by its byte, pixel by pixel on the
// picture's image as on the page the picture lies on, and what it costs.

#include "platform/metafile/GdiDeviceImpl_p.h"

#include <algorithm>
#include <cmath>

namespace Metafile {

using namespace Gdi;
using namespace GdiParts;

namespace RasterParts {
namespace {

// A ternary raster operation is its byte (the ROP3's bits 16 to 23; the
// low word only says how GDI's own code computes it): bit k is the result
// for the pattern, source and destination bits (k >> 2, (k >> 1) & 1,
// k & 1).
quint8 RopByte(quint32 rop) {
    return quint8(rop >> 16);
}
constexpr quint8 RopSourceCopy = 0xCC, RopPatternCopy = 0xF0, RopDestination = 0xAA, RopBlack = 0x00,
                 RopWhite = 0xFF;

// Whether the result changes with the destination, the source, the pattern.
bool ReadsDestination(quint8 rop) {
    return ((rop ^ (rop >> 1)) & 0x55) != 0;
}
bool ReadsSource(quint8 rop) {
    return ((rop ^ (rop >> 2)) & 0x33) != 0;
}
bool ReadsPattern(quint8 rop) {
    return ((rop ^ (rop >> 4)) & 0x0F) != 0;
}

constexpr quint32 WhiteRgb = 0xFFFFFF;
// Rows of the picture worked on at once (the cover and the pattern of a
// band are so many rows of the picture's width).
constexpr int RasterBand = 64;

// The operation on each bit of three colours at once: the union of the
// minterms the byte sets.
quint32 Ternary(quint8 rop, quint32 pattern, quint32 source, quint32 destination) {
    quint32 result = 0;
    for (int k = 0; k < 8; ++k)
        if ((rop >> k) & 1)
            result |= ((k & 4) ? pattern : ~pattern) & ((k & 2) ? source : ~source) &
                      ((k & 1) ? destination : ~destination);
    return result & WhiteRgb;
}

// Premultiplied x weighted weight / 255 and y the rest.
QRgb Mix(QRgb x, QRgb y, int weight) {
    QRgb out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const quint32 c =
            (((x >> shift) & 0xFF) * quint32(weight) + ((y >> shift) & 0xFF) * quint32(255 - weight) + 127) /
            255;
        out |= c << shift;
    }
    return out;
}

// The pixel after the operation, as on the page the picture lies on: what
// is drawn at the pixel is the destination where it is drawn, and the
// page's white where nothing is; a result of white over nothing stays
// nothing, so the page (or whatever the picture lies over) shows there. An
// operation that does not read the destination covers it.
QRgb RopPixel(quint8 rop, quint32 pattern, quint32 source, QRgb destination, bool readsDestination) {
    if (!readsDestination)
        return 0xFF000000 | Ternary(rop, pattern, source, 0);
    const int drawn = qAlpha(destination);
    QRgb overPage = 0;
    if (drawn < 255) {
        const quint32 result = Ternary(rop, pattern, source, WhiteRgb);
        overPage = result == WhiteRgb ? 0 : 0xFF000000 | result;
    }
    if (drawn == 0)
        return overPage;
    const QRgb overDrawn = 0xFF000000 | Ternary(rop, pattern, source, qUnpremultiply(destination));
    return drawn == 255 ? overDrawn : Mix(overDrawn, overPage, drawn);
}

// GDI's AlphaBlend of a source pixel (premultiplied) over the destination:
// each channel the source's plus what the destination keeps (1 less the
// source's alpha), held at 255. A colour above its alpha (a source that is
// not premultiplied) so brightens what it lands on; the picture keeps no
// colour above its alpha, which is the same over the white page where
// nothing is drawn yet.
QRgb AddedOver(QRgb source, QRgb destination) {
    const quint32 keeps = 255 - qAlpha(source);
    // What the destination keeps, two channels at a time (x * keeps / 255
    // rounded, as Qt's own blending works it).
    quint32 redBlue = (destination & 0x00FF00FF) * keeps;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FF) + 0x00800080) >> 8) & 0x00FF00FF;
    quint32 alphaGreen = ((destination >> 8) & 0x00FF00FF) * keeps;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00FF00FF) + 0x00800080) & 0xFF00FF00;
    const QRgb kept = redBlue | alphaGreen;
    const quint32 alpha = quint32(qAlpha(source) + qAlpha(kept)); // at most 255
    const auto channel = [&](int shift) {
        return std::min(((source >> shift) & 0xFF) + ((kept >> shift) & 0xFF), alpha) << shift;
    };
    return alpha << 24 | channel(16) | channel(8) | channel(0);
}

// Whether a pixel of the image within the rectangle holds a colour above
// its alpha (an alpha blend's source not premultiplied).
bool AboveAlpha(const QImage& image, const QRect& within) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRect rect = within & image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (qRed(row[x]) > alpha || qGreen(row[x]) > alpha || qBlue(row[x]) > alpha)
                return true;
        }
    }
    return false;
}

// The source's pixels (a rectangle of them) that land on the picture
// through the transform, and margin pixels around them: null when none do.
QRectF LandingSource(const QRectF& source, const QTransform& all, const QRectF& picture, double margin) {
    bool invertible = false;
    const QTransform back = all.inverted(&invertible);
    if (!invertible || !all.isAffine())
        return source;
    const QRectF lands = back.mapRect(picture);
    if (!Finite(lands))
        return source;
    const QRectF around(QPointF(std::floor(lands.left()) - margin, std::floor(lands.top()) - margin),
                        QPointF(std::ceil(lands.right()) + margin, std::ceil(lands.bottom()) + margin));
    return source.intersected(around);
}

// Where an upright, unsmoothed bitmap stretched far lands, sampled here:
// each pixel of the picture whose middle it covers (Covered) takes the
// bitmap's pixel under that middle, in doubles (Qt's stepping in 16.16
// fixed point drifts, by 3 pixels where a bitmap pixel is 200,000 wide, and
// stands still beyond 65,536). Columns and Rows: those pixels of Piece,
// the bitmap's pixels that land (its 32-bit colours).
struct TSampled {
    QImage Piece;
    QRect Covered;
    std::vector<int> Columns, Rows;
};

TSampled Sampled(const QImage& image, const QRectF& source, const QTransform& all, const QRect& picture) {
    TSampled sampled;
    // The pixels whose middles lie within where it lands (held near the
    // picture before they are whole numbers).
    const QRectF landing = all.mapRect(source);
    const auto first = [](double edge, int low, int high) {
        return int(std::clamp(std::ceil(edge - 0.5), double(low) - 1, double(high) + 1));
    };
    sampled.Covered = QRect(QPoint(first(landing.left(), picture.left(), picture.right()),
                                   first(landing.top(), picture.top(), picture.bottom())),
                            QPoint(first(landing.right(), picture.left(), picture.right()) - 1,
                                   first(landing.bottom(), picture.top(), picture.bottom()) - 1)) &
                      picture;
    const QRect pixels = source.toAlignedRect() & image.rect();
    if (sampled.Covered.isEmpty() || pixels.isEmpty())
        return sampled;
    sampled.Piece = image.copy(pixels);
    if (sampled.Piece.depth() != 32)
        sampled.Piece = sampled.Piece.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto under = [](int at, double scale, double offset, int first, int count) {
        const double x = std::floor((at + 0.5 - offset) / scale);
        return int(std::clamp(x - first, 0.0, double(count - 1)));
    };
    for (int x = sampled.Covered.left(); x <= sampled.Covered.right(); ++x)
        sampled.Columns.push_back(under(x, all.m11(), all.dx(), pixels.left(), pixels.width()));
    for (int y = sampled.Covered.top(); y <= sampled.Covered.bottom(); ++y)
        sampled.Rows.push_back(under(y, all.m22(), all.dy(), pixels.top(), pixels.height()));
    return sampled;
}

// Draws the sampled pixels within the rows given, a band at a time, onto
// the painter through the transform (the picture's pixels onto its device).
void DrawSampled(QPainter& painter, const QTransform& toDevice, const TSampled& sampled, const QRect& rows) {
    const QRect within =
        sampled.Covered & QRect(sampled.Covered.left(), rows.top(), sampled.Covered.width(), rows.height());
    painter.setTransform(toDevice);
    for (int top = within.top(); top <= within.bottom(); top += RasterBand) {
        const int height = std::min(RasterBand, within.bottom() + 1 - top);
        QImage band(within.width(), height, sampled.Piece.format());
        if (band.isNull())
            return;
        for (int y = 0; y < height; ++y) {
            const auto* from = reinterpret_cast<const quint32*>(
                sampled.Piece.constScanLine(sampled.Rows[size_t(top + y - sampled.Covered.top())]));
            auto* to = reinterpret_cast<quint32*>(band.scanLine(y));
            for (int x = 0; x < within.width(); ++x)
                to[x] = from[sampled.Columns[size_t(x)]];
        }
        painter.drawImage(QPoint(within.left(), top), band);
    }
}

} // namespace
} // namespace RasterParts

using namespace RasterParts;

// Works the operation on the pixels of the picture (the painter's image)
// within reach (pixels), the picture and the clip: cover paints onto a
// band of the picture, through the transform given and the clip, what the
// blit covers (its alpha) and its source colours. The pattern is the
// selected brush, tiled from the picture's corner. A device that is no
// premultiplied ARGB image of its own (Render's is) gets nothing. With
// adds, no operation: the covered colours are added over the pixels as
// GDI's AlphaBlend adds them (AddedOver). All of it is in the image's
// pixels: on a part, the destination read is what the part holds, which
// is what the whole picture holds there.
void TGdiDevice::TImpl::RasterOp(quint8 rop, const QRectF& reach,
                                 const std::function<void(QPainter&, const QTransform&)>& cover, bool adds) {
    auto* target = dynamic_cast<QImage*>(Painter.device());
    if (!target || target->format() != QImage::Format_ARGB32_Premultiplied || !target->isDetached())
        return;
    const bool readsPattern = ReadsPattern(rop), readsDestination = ReadsDestination(rop);
    if (readsPattern && S.Brush.Style == BS_NULL)
        return;
    QRect bounds = reach.intersected(Picture).toAlignedRect() & target->rect();
    if (S.Clipped) {
        bounds &= S.ClipRegion.boundingRect();
        for (const QPainterPath& path : S.ClipPaths)
            bounds &= path.controlPointRect().toAlignedRect();
    }
    if (bounds.isEmpty())
        return;
    const bool solid = S.Brush.Style == BS_SOLID || (S.Brush.Style != BS_HATCHED && S.Brush.Pattern.isNull());
    const quint32 solidColour = ColourOf(S.Brush.Colour).rgb() & WhiteRgb;
    uchar* const bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    for (int top = bounds.top(); top <= bounds.bottom(); top += RasterBand) {
        const QRect band(bounds.left(), top, bounds.width(), std::min(RasterBand, bounds.bottom() + 1 - top));
        const QTransform toBand = QTransform::fromTranslate(-band.left(), -band.top());
        QImage covered(band.size(), QImage::Format_ARGB32_Premultiplied);
        QImage pattern;
        TMetafileBudget::THold held; // what Qt holds for the band's clip
        if (covered.isNull())
            return;
        covered.fill(Qt::transparent);
        {
            QPainter painter(&covered);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setTransform(toBand);
            if (S.Clipped && !SetClipOn(painter, QtClipOf(band), held)) // in the picture's pixels
                return;
            cover(painter, toBand);
        }
        if (readsPattern && !solid) {
            pattern = QImage(band.size(), QImage::Format_RGB32);
            if (pattern.isNull())
                return;
            QPainter painter(&pattern);
            painter.setTransform(toBand);
            painter.setBrushOrigin(Whole.topLeft());
            painter.fillRect(band, ColourOf(S.BkColour));
            painter.fillRect(band, BrushOf(S.Brush));
        }
        for (int y = 0; y < band.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(covered.constScanLine(y));
            const auto* brush =
                pattern.isNull() ? nullptr : reinterpret_cast<const QRgb*>(pattern.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(bits + (band.top() + y) * stride) + band.left();
            for (int x = 0; x < band.width(); ++x) {
                if (adds) {
                    if (from[x])
                        to[x] = AddedOver(from[x], to[x]);
                    continue;
                }
                const int weight = qAlpha(from[x]);
                if (weight == 0)
                    continue;
                const QRgb result = RopPixel(rop, brush ? brush[x] & WhiteRgb : solidColour,
                                             qUnpremultiply(from[x]) & WhiteRgb, to[x], readsDestination);
                to[x] = weight == 255 ? result : Mix(result, to[x], weight);
            }
        }
    }
}

qint64 TGdiDevice::TImpl::RasterOpUnits(quint8 rop, const QRectF& reach) const {
    const QRectF within = reach.normalized().intersected(Picture);
    if (Measuring || !within.isValid())
        return 0;
    const double area = within.width() * within.height(), bands = std::ceil(within.height() / RasterBand);
    qint64 units = qint64(bands) * 2 * TMetafileBudget::DrawUnits +
                   TMetafileBudget::PixelUnits(area, TMetafileBudget::RopPixelsPerUnit);
    if (ReadsPattern(rop) && S.Brush.Style != BS_SOLID) {
        units += PixelsCost(area, TMetafileBudget::PatternPixelsPerUnit) + PatternUnits(S.Brush);
    }
    // Each band's painter makes the clip anew: its region, and each path
    // visited whole and laid out over the band's rows (a clip path of 125
    // rectangles over 1500 rows: 10 ms a band); what covers the band is
    // drawn a piece at a time between its spans.
    if (S.Clipped) {
        double visits = 0;
        for (const QPainterPath& path : S.ClipPaths)
            visits += double(TMetafileBudget::DrawUnits + Segments(path) * TMetafileBudget::SegmentUnits);
        const double share = std::min(1.0, RasterBand / std::max(1.0, Picture.height()));
        units += qint64(std::min(bands * (double(S.ClipMakeUnits) * share + visits), 1e15)) +
                 TexturedClipUnits(within);
    }
    return units;
}

void TGdiDevice::DrawImage(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop) {
    TImpl& d = *FImpl;
    const quint8 op = RopByte(rop);
    if (!ReadsSource(op)) {
        PatBlt(dest, rop);
        return;
    }
    if (image.isNull() || source.width() == 0 || source.height() == 0 || dest.width() == 0 ||
        dest.height() == 0)
        return;
    QRectF src = source.normalized().intersected(QRectF(image.rect()));
    if (!src.isValid())
        return;
    // Source pixels onto logical units, then onto the picture.
    const double sx = dest.width() / source.width(), sy = dest.height() / source.height();
    const QTransform toLogical(sx, 0, 0, sy, dest.left() - source.left() * sx,
                               dest.top() - source.top() * sy);
    const QTransform all = toLogical * d.ToPixels();
    if (!Finite(all))
        return;
    // Only HALFTONE smooths; the other modes copy whole pixels.
    const bool smooth = d.S.StretchMode == HALFTONE;
    // A bitmap reaching far beyond the picture (as far as a shape that is
    // cut) is cut first to its pixels that land there, and one around them
    // (two smoothed, which blends the next), as shapes are cut: Qt's
    // stepping through it starts near the picture. Stretched so far that it
    // still reaches far beyond (a bitmap pixel wider than the picture),
    // upright and unsmoothed, it is sampled here (Sampled).
    bool sampling = false;
    const double far = TImpl::FarBeyond * std::max(d.Picture.width(), d.Picture.height());
    const QRectF near = d.Picture.adjusted(-far, -far, far, far);
    if (!d.Measuring && d.Budget.Cutting() && !near.contains(all.mapRect(src))) {
        src = LandingSource(src, all, d.Picture, smooth ? 2 : 1);
        if (!src.isValid())
            return; // nothing lands
        sampling = !smooth && all.type() <= QTransform::TxScale && !near.contains(all.mapRect(src));
    }
    const QRectF landing = all.mapRect(src);
    // A copy is drawn by the painter (a bitmap of its own alpha blended);
    // another operation, and a copy of colours above their alpha (added as
    // GDI's AlphaBlend adds them, which the painter cannot), draws the
    // bitmap onto bands of its own and works each pixel it lands on as well.
    // The bitmap's own pixels are read (a monochrome one made ready).
    const double area = AreaWithin(landing, d.Picture);
    const bool adds = op == RopSourceCopy && AboveAlpha(image, src.toAlignedRect());
    const bool copy = op == RopSourceCopy && !adds;
    if (!Finite(landing) ||
        !d.Budget.Spend(TMetafileBudget::BlitUnits +
                        d.PixelsCost(area, d.S.StretchMode == HALFTONE ? TMetafileBudget::SmoothPixelsPerUnit
                                           : image.hasAlphaChannel()   ? TMetafileBudget::BlendPixelsPerUnit
                                                                     : TMetafileBudget::BitmapPixelsPerUnit) +
                        d.TexturedClipUnits(landing, TMetafileBudget::ImageClipSpansPerUnit) +
                        (copy ? 0 : d.RasterOpUnits(op, landing)) +
                        TMetafileBudget::PixelUnits(src.width() * src.height(),
                                                    d.S.StretchMode == HALFTONE
                                                        ? TMetafileBudget::SmoothedPixelsPerUnit
                                                        : TMetafileBudget::PixelsPerUnit) +
                        d.ClipUnits(landing)))
        return;
    if (d.ClipEmpty())
        return;
    TSampled sampled;
    if (sampling) {
        sampled = Sampled(image, src, all, d.Picture.toAlignedRect());
        if (sampled.Covered.isEmpty() || sampled.Piece.isNull())
            return;
    }
    if (!copy) {
        d.RasterOp(
            op, landing,
            [&](QPainter& painter, const QTransform& toBand) {
                if (adds) // the colours kept as they stand
                    painter.setCompositionMode(QPainter::CompositionMode_Source);
                if (sampling) {
                    // The band's rows (the transform moves them to its top).
                    const QPaintDevice& device = *painter.device();
                    const QRect band = toBand.inverted()
                                           .mapRect(QRectF(0, 0, device.width(), device.height()))
                                           .toAlignedRect();
                    DrawSampled(painter, toBand, sampled, band);
                    return;
                }
                painter.setTransform(all * toBand);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                painter.drawImage(src.topLeft(), image, src);
            },
            adds);
        return;
    }
    d.ApplyClip();
    d.Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (sampling) {
        DrawSampled(d.Painter, QTransform(), sampled, sampled.Covered);
        d.Painter.resetTransform();
        return;
    }
    d.Painter.setTransform(all);
    d.Painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    d.Painter.drawImage(src.topLeft(), image, src);
    d.Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    d.Painter.resetTransform();
}

void TGdiDevice::PatBlt(const QRectF& dest, quint32 rop) {
    TImpl& d = *FImpl;
    const quint8 op = RopByte(rop);
    // Nothing in a path; nothing for what needs a source it does not have,
    // nor for what leaves the destination as it is.
    if (d.S.InPath || ReadsSource(op) || op == RopDestination)
        return;
    QPainterPath path;
    path.addRect(dest.normalized());
    if (op == RopPatternCopy || op == RopBlack || op == RopWhite) {
        // A fill (the ROP2 plays no part in a blit).
        const TGdiBrush selected = d.S.Brush;
        const int rop2 = d.S.Rop2;
        if (op != RopPatternCopy) {
            d.S.Brush = TGdiBrush();
            d.S.Brush.Colour = op == RopBlack ? 0 : WhiteRgb;
        }
        d.S.Rop2 = R2_COPYPEN;
        d.Draw(path, true, false);
        d.S.Brush = selected;
        d.S.Rop2 = rop2;
        return;
    }
    const QTransform t = d.ToPixels();
    if (!Finite(t))
        return;
    const QPainterPath pixels = t.map(path);
    const QRectF box = pixels.controlPointRect();
    if (!Finite(box) ||
        !d.Budget.Spend(TMetafileBudget::DrawUnits + d.FillUnits(pixels, false) + d.RasterOpUnits(op, box) +
                        d.ClipUnits(box)) ||
        d.ClipEmpty())
        return;
    d.RasterOp(op, box, [&](QPainter& painter, const QTransform&) { painter.fillPath(pixels, Qt::white); });
}

} // namespace Metafile
