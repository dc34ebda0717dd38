#pragma once
// Pictures drawn stretched into a rectangle through a process-wide cache of
// ready-scaled 32-bit images, so that a view's background picture is scaled
// and converted once per picture and size, and every later paint costs one
// checksum pass, a search and one draw.
//
// A picture is a QImage as Qt's readers decode it: PNG transparency (an
// alpha channel or one transparent colour), a GIF's transparent colour and
// an icon's mask arrive as its alpha channel. Such a picture is blended over
// what the canvas holds; any other (JPEG, BMP, ...) is drawn opaque.
//
// The cache keeps the most recently used entries at its end. A hit swaps
// its entry with the last one. Before every lookup the cache is trimmed:
// from the newest entry backwards the pixel bytes (width x height x 4) are
// added up; the entry that makes the sum exceed the limit is the oldest
// kept, and all entries before it go. So the newest entry always stays,
// even when it alone is larger than the limit.
//
// GUI thread only.

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QPainter;
class QRect;
class QSize;

class TBitmapCache {
public:
    static constexpr std::int64_t DefaultLimit = 0x1400000; // 20 MiB of pixels

    explicit TBitmapCache(std::int64_t limit = DefaultLimit);

    // Draws the picture scaled to the rectangle's size at its top-left
    // corner. An empty rectangle or picture draws nothing.
    void Draw(QPainter& canvas, const QRect& target, const QImage& graphic);

    // The keys of the entries, least recently used first.
    QStringList Keys() const;
    // The pixel bytes of all entries.
    std::int64_t Bytes() const;
    std::int64_t Limit() const { return FLimit; }
    void Clear() { FEntries.clear(); }

    // "checksum.identity.width.height.targetWidth.targetHeight" in decimal:
    // the picture's checksum, its identity (QImage::cacheKey, which changes
    // whenever the picture does), its size and the size drawn at.
    static QString Key(std::uint32_t checksum, const QImage& graphic, const QSize& target);

private:
    struct TCacheRec {
        QString Key;
        QImage Bitmap; // scaled to the target's size
        bool HasAlpha; // blended rather than copied
    };
    void Trim();

    std::int64_t FLimit;
    std::vector<TCacheRec> FEntries;
};

// The program's cache, made on first use.
TBitmapCache& GraphicCache();

// Draws the picture through the program's cache.
void DrawCachedGraphic(QPainter& canvas, const QRect& target, const QImage& graphic);

// The picture as a 32-bit image: premultiplied ARGB when it has
// transparency, else opaque RGB. A null image for a null picture.
QImage GraphicToBitmap32(const QImage& graphic);

// CRC-32 (the reflected polynomial 0xEDB88320, starting from 0xFFFFFFFF,
// inverted at the end) over the blue channel of every pixel of the picture
// as 32-bit ARGB, row by row; 0 for a picture that cannot be converted.
std::uint32_t GraphicChecksum(const QImage& graphic);
