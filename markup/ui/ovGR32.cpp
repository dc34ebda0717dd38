/*
 * Scales a picture to its target size once and repaints it from a cache of finished bitmaps. Draw
 * takes the picture's checksum, trims the cache, then looks up a key made from checksum, identity
 * and both sizes; a miss converts and scales the picture and adds it. Either way the wanted entry
 * ends up last in FEntries, from where it is drawn.
 */
#include "markup/ui/ovGR32.h"

#include <QPainter>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <zlib.h>

TBitmapCache::TBitmapCache(std::int64_t limit) : FLimit(limit) {}

QString TBitmapCache::Key(std::uint32_t checksum, const QImage& graphic, const QSize& target) {
    return QStringLiteral("%1.%2.%3.%4.%5.%6")
        .arg(checksum)
        .arg(graphic.cacheKey())
        .arg(graphic.width())
        .arg(graphic.height())
        .arg(target.width())
        .arg(target.height());
}

QStringList TBitmapCache::Keys() const {
    QStringList keys;
    for (const TCacheRec& entry : FEntries)
        keys << entry.Key;
    return keys;
}

namespace {

// Widened before multiplying, so that a large picture does not overflow an int.
std::int64_t PixelBytes(const QImage& image) { return std::int64_t(image.width()) * image.height() * 4; }

} // namespace

std::int64_t TBitmapCache::Bytes() const {
    std::int64_t sum = 0;
    for (const TCacheRec& entry : FEntries)
        sum += PixelBytes(entry.Bitmap);
    return sum;
}

void TBitmapCache::Trim() {
    std::int64_t sum = 0;
    for (size_t i = FEntries.size(); i-- > 0;) {
        sum += PixelBytes(FEntries[i].Bitmap);
        if (sum > FLimit) {
            // Entry i itself is kept: with a limit of 100 and sizes 50, 40, 30, 40 the sum from
            // the end reaches 110 at the second entry, and only the 50 goes.
            FEntries.erase(FEntries.begin(), FEntries.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

void TBitmapCache::Draw(QPainter& canvas, const QRect& target, const QImage& graphic) {
    if (target.isEmpty() || graphic.isNull())
        return;
    const std::uint32_t checksum = GraphicChecksum(graphic);
    // Trimming erases entries and would invalidate the iterator of the search, so it has to come
    // first. An entry added below is not counted until the next Draw.
    Trim();
    const QString key = Key(checksum, graphic, target.size());
    auto found = std::find_if(FEntries.begin(), FEntries.end(), [&](const TCacheRec& e) { return e.Key == key; });
    if (found != FEntries.end()) {
        // A hit on A in A, B, C gives C, B, A.
        if (found + 1 != FEntries.end())
            std::swap(*found, FEntries.back());
    } else {
        const QImage source = GraphicToBitmap32(graphic);
        FEntries.push_back({key,
                            source.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                            source.hasAlphaChannel()});
    }
    const TCacheRec& entry = FEntries.back();
    const QPainter::CompositionMode mode = canvas.compositionMode();
    // Source mode replaces the canvas pixels without blending; the caller's mode is put back
    // afterwards.
    canvas.setCompositionMode(entry.HasAlpha ? QPainter::CompositionMode_SourceOver
                                             : QPainter::CompositionMode_Source);
    canvas.drawImage(target.topLeft(), entry.Bitmap);
    canvas.setCompositionMode(mode);
}

TBitmapCache& GraphicCache() {
    static TBitmapCache cache;
    return cache;
}

void DrawCachedGraphic(QPainter& canvas, const QRect& target, const QImage& graphic) {
    GraphicCache().Draw(canvas, target, graphic);
}

QImage GraphicToBitmap32(const QImage& graphic) {
    if (graphic.isNull())
        return {};
    return graphic.convertToFormat(graphic.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

std::uint32_t GraphicChecksum(const QImage& graphic) {
    if (graphic.isNull())
        return 0;
    const QImage pixels = graphic.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Only blue is summed, so equal-sized pictures that differ in red, green or alpha alone share
    // a checksum; the identity in Key tells them apart. Feeding row by row gives the same sum as
    // one pass.
    std::vector<Bytef> blue(size_t(pixels.width()));
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            blue[size_t(x)] = Bytef(qBlue(line[x]));
        crc = crc32(crc, blue.data(), uInt(blue.size()));
    }
    return std::uint32_t(crc);
}
