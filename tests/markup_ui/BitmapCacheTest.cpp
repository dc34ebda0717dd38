/*
 * Tests a cache of pictures scaled to the size they are drawn at. A checksum of the picture goes
 * into a key together with its identity and sizes, and Draw looks the key up, adds the scaled
 * picture if it is not there and paints it. Small in-memory pictures and canvases stand in for
 * files and a screen, and the tests read back painted pixels or the list of keys. That list runs
 * from the entry used longest ago to the newest, which decides what trimming removes.
 */
#include "markup/ui/ovGR32.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A picture whose left half is opaque red and right half fully transparent.
QImage HalfTransparent(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the right half has to be cleared before the left is
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

// Encodes the picture and reads it back, so the test gets the pixel format a real decoder
// delivers. JPEG stores no alpha, and the transparent half comes back as opaque black.
QImage Decoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QImage::fromData(bytes, format);
}

// A 2 x 1 GIF: colour 0 (black) is the transparent one, pixel 0 uses it,
// pixel 1 is white.
QImage TransparentGif() {
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,       // screen: 2 colours
        0, 0, 0, 255, 255, 255,                                      // black, white
        0x21, 0xF9, 4, 0x01, 0, 0, 0, 0,                             // transparent colour 0
        0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                             // the image
        2, 2, 0x44, 0x0A, 0,                                         // clear, 0, 1, end (3-bit codes)
        0x3B};
    return QImage::fromData(gif, int(sizeof gif), "GIF");
}

QImage Canvas(int width, int height, QColor color) {
    QImage canvas(width, height, QImage::Format_ARGB32);
    canvas.fill(color);
    return canvas;
}

QString KeyOf(const QImage& picture, QSize size) {
    return TBitmapCache::Key(GraphicChecksum(picture), picture, size);
}

} // namespace

TEST(BitmapCache, ChecksumIsCrc32OfTheBlueChannel) {
    // The standard check value: CRC-32 of "123456789" is 0xCBF43926.
    QImage picture(9, 1, QImage::Format_ARGB32);
    // The blue values spell "123456789", while red, green and alpha change from pixel to pixel and
    // would alter the sum if they were included.
    for (int x = 0; x < 9; ++x)
        picture.setPixel(x, 0, qRgba(200 - x, 7 * x, '1' + x, 128 + x));
    EXPECT_EQ(GraphicChecksum(picture), 0xCBF43926u);
    EXPECT_EQ(GraphicChecksum(picture.convertToFormat(QImage::Format_RGB888)), 0xCBF43926u)
        << "the same pixels in another format";
    EXPECT_EQ(GraphicChecksum(QImage()), 0u);

    QImage picture2 = picture;
    picture2.setPixel(0, 0, qRgba(0, 0, '1', 255)); // only red, green and alpha differ
    EXPECT_EQ(GraphicChecksum(picture2), 0xCBF43926u);
    // The key holds checksum, QImage cache key, picture size and drawn size. The checksum alone
    // could not tell picture from picture2, which differ only in the channels it ignores.
    EXPECT_EQ(TBitmapCache::Key(0xCBF43926u, picture, QSize(30, 40)),
              QStringLiteral("3421780262.%1.9.1.30.40").arg(picture.cacheKey()));
}

TEST(BitmapCache, TransparencyShowsTheCanvasThroughOpaquePicturesCoverIt) {
    TBitmapCache cache;
    struct Case {
        const char* what;
        QImage picture;
        QColor left, right; // of the drawn rectangle over a blue canvas
    } cases[] = {
        {"PNG with alpha", Decoded(HalfTransparent(8, 4), "PNG"), Qt::red, Qt::blue},
        {"JPEG", Decoded(HalfTransparent(8, 4), "JPG"), Qt::red, Qt::black},
        {"GIF with a transparent colour", TransparentGif(), Qt::blue, Qt::white},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.picture.isNull()) << c.what;
        QImage canvas = Canvas(40, 20, Qt::blue);
        {
            // The inner block ends the painter before the canvas is read.
            QPainter painter(&canvas);
            cache.Draw(painter, QRect(10, 5, 20, 10), c.picture);
        }
        // JPEG is lossy and scaling blends neighbouring pixels, so colours are compared with some
        // tolerance.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
                   && std::abs(a.blue() - b.blue()) < 40;
        };
        // The rectangle covers x from 10 to 29 with the seam at 20, so 12 and 27 lie well inside
        // the two halves.
        EXPECT_TRUE(near(canvas.pixelColor(12, 10), c.left)) << c.what << ": " << qPrintable(canvas.pixelColor(12, 10).name());
        EXPECT_TRUE(near(canvas.pixelColor(27, 10), c.right)) << c.what << ": " << qPrintable(canvas.pixelColor(27, 10).name());
        EXPECT_EQ(canvas.pixelColor(5, 10), QColor(Qt::blue)) << c.what << ": outside the rectangle";
    }
}

TEST(BitmapCache, AHitGoesToTheEndAndTrimmingKeepsTheEntryThatCrossesTheLimit) {
    const QImage a = HalfTransparent(8, 8), b = Decoded(a, "JPG");
    TBitmapCache cache(1000); // bytes of pixels: 10 x 10 is 400, 10 x 5 is 200
    QImage canvas = Canvas(50, 50, Qt::white);
    QPainter painter(&canvas);
    const auto draw = [&](const QImage& picture, QSize size) { cache.Draw(painter, QRect(QPoint(0, 0), size), picture); };

    draw(a, {10, 10});
    draw(a, {10, 5});
    EXPECT_EQ(cache.Keys(), QStringList({KeyOf(a, {10, 10}), KeyOf(a, {10, 5})})) << "one entry per size";
    draw(a, {10, 10});
    EXPECT_EQ(cache.Keys(), QStringList({KeyOf(a, {10, 5}), KeyOf(a, {10, 10})})) << "the hit swapped to the end";

    draw(b, {10, 10});
    draw(b, {20, 10});
    // Before the last addition the cache held 200 + 400 + 400 = 1000 bytes, which is not over the
    // limit, so nothing was removed and the 800 came on top.
    EXPECT_EQ(cache.Bytes(), 200 + 400 + 400 + 800);
    EXPECT_EQ(cache.Keys().size(), 4) << "trimmed before the lookup, so the last addition may pass the limit";

    // From the newest: 800, 1200 > 1000 at (b, 10 x 10), the oldest kept.
    draw(a, {10, 5});
    // The entry for a at 10 x 5 was itself among those trimmed, so this draw found nothing and
    // added it anew at the end.
    EXPECT_EQ(cache.Keys(), QStringList({KeyOf(b, {10, 10}), KeyOf(b, {20, 10}), KeyOf(a, {10, 5})}));

    // An entry larger than the limit on its own: everything before it goes,
    // it stays.
    draw(a, {40, 40});
    // Trimming before this draw counted 200, 1000 and then 1400 at the oldest entry, which is kept
    // for crossing the limit. All three stay, and the new one makes four.
    EXPECT_EQ(cache.Keys().size(), 4);
    draw(b, {1, 1});
    EXPECT_EQ(cache.Keys(), QStringList({KeyOf(a, {40, 40}), KeyOf(b, {1, 1})}));
}

TEST(BitmapCache, TheProgramsCacheHolds20MiB) {
    // 0x1400000 is 20 x 1024 x 1024 bytes.
    EXPECT_EQ(GraphicCache().Limit(), 0x1400000);
    QImage canvas = Canvas(4, 4, Qt::white);
    QPainter painter(&canvas);
    DrawCachedGraphic(painter, QRect(0, 0, 0, 3), HalfTransparent(2, 2));
    DrawCachedGraphic(painter, QRect(0, 0, 3, 3), QImage());
    // The cache is shared by the whole process, so this holds only while no earlier test has drawn
    // through DrawCachedGraphic.
    EXPECT_TRUE(GraphicCache().Keys().isEmpty()) << "nothing to draw, nothing cached";
}
