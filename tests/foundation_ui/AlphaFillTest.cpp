/*
 * Checks the alpha fills and blends pixel by pixel against integer formulas written out again in
 * the tests. The fill tests paint on a copy of a gradient and keep the original as the reference
 * for what lay beneath. A fill has no alpha argument: the weight comes from the lightness of its
 * colour, so dark colours cover and light ones let the picture through. The two blend tests pass
 * their weight directly, from 0 to 256.
 */
#include "foundation/ui/AlphaFill.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Red rises to the right, green falls, blue rises downwards: every pixel
// differs from its neighbours.
QImage Gradient() {
    // The size keeps the channels within a byte: x * 4 ends at 252 and y * 10 at 230. A larger
    // image would need smaller factors.
    QImage image(64, 24, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, 255 - x * 4, y * 10));
    return image;
}

// The lightness of the HLS scale, 0..240.
int Lightness(QRgb c) {
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    // Adding 255, half of the divisor, rounds to the nearest step. For (200, 100, 50) this is (250
    // * 240 + 255) / 510 = 118.
    return ((hi + lo) * 240 + 255) / 510;
}

// The fill of one pixel: (alpha x (beneath - fill) + 256 x fill) / 256.
QRgb Expected(QRgb beneath, QRgb fill) {
    const int a = Lightness(fill);
    // The lightness weighs the pixel beneath, not the fill. White has a = 240, so 100 beneath
    // becomes (240 * (100 - 255) + 256 * 255) / 256 = 109. As a stays below 256 the sum is never
    // negative, and the division rounds down.
    const auto mix = [a](int b, int f) { return (a * (b - f) + 256 * f) / 256; };
    return qRgb(mix(qRed(beneath), qRed(fill)), mix(qGreen(beneath), qGreen(fill)), mix(qBlue(beneath), qBlue(fill)));
}

TEST(AlphaFillRect, BlendsThePixelsBeneathByTheColoursLightness) {
    struct Case {
        const char* name;
        TColor color;
        QRgb fill;
    } const cases[] = {
        {"black hides the picture", RGB(0, 0, 0), qRgb(0, 0, 0)},
        {"white lets most of it through", RGB(255, 255, 255), qRgb(255, 255, 255)},
        {"a middle colour", RGB(200, 100, 50), qRgb(200, 100, 50)},
        {"a system colour is resolved", clWindowText, qRgb(0, 0, 0)},
    };
    const QImage original = Gradient();
    const QRect rect(8, 2, 40, 12);
    for (const Case& c : cases) {
        QImage image = original;
        {
            // The block ends the painter, and with it the painting, before the pixels are read.
            QPainter painter(&image);
            AlphaFillRect(painter, rect, c.color);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Pixels outside the rectangle must be untouched, which also catches a fill that
                // is one row or column too large.
                const QRgb want = rect.contains(x, y) ? Expected(original.pixel(x, y), c.fill) : original.pixel(x, y);
                ASSERT_EQ(image.pixel(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
    // Black is wholly opaque; white changes the picture only a little.
    EXPECT_EQ(Lightness(qRgb(0, 0, 0)), 0);
    EXPECT_EQ(Lightness(qRgb(255, 255, 255)), 240);
}

TEST(AlphaFillRect, PaintsOnlyInsideTheCallersClipAndFollowsItsTransform) {
    const QImage original = Gradient();
    QImage image = original;
    const QRect rect(4, 4, 30, 10);
    const QPoint shift(10, 3);
    const QRect clip(0, 0, 20, 24); // the painter's coordinates
    {
        QPainter painter(&image);
        // The shift has to come before the clip, because setClipRect takes the coordinates in
        // force at that moment. The clip cuts the rectangle to x 4..19, and the shift moves that
        // to 14..29 in the image; y 4..13 becomes 7..16.
        painter.translate(shift);
        painter.setClipRect(clip);
        AlphaFillRect(painter, rect, RGB(90, 90, 90));
    }
    const QRect painted = rect.intersected(clip).translated(shift);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want =
                painted.contains(x, y) ? Expected(original.pixel(x, y), qRgb(90, 90, 90)) : original.pixel(x, y);
            ASSERT_EQ(image.pixel(x, y), want) << x << "," << y;
        }
}

TEST(AlphaFillRect, ReadsAPixmapAsWellAsAnImage) {
    const QImage original = Gradient();
    QPixmap pixmap = QPixmap::fromImage(original);
    const QRect rect(2, 2, 20, 20);
    {
        QPainter painter(&pixmap);
        AlphaFillRect(painter, rect, RGB(255, 255, 255));
    }
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // The first and last points are opposite corners of the rectangle, since 2 + 20 - 1 = 21.
    for (const QPoint p : {QPoint(2, 2), QPoint(10, 15), QPoint(21, 21)})
        EXPECT_EQ(image.pixel(p), Expected(original.pixel(p), qRgb(255, 255, 255))) << p.x() << "," << p.y();
}

TEST(AlphaFillRect, NoColourOrAnEmptyRectanglePaintsNothing) {
    const QImage original = Gradient();
    QImage image = original;
    {
        QPainter painter(&image);
        AlphaFillRect(painter, QRect(0, 0, 10, 10), clNone);
        AlphaFillRect(painter, QRect(5, 5, 0, 4), RGB(0, 0, 0));
    }
    EXPECT_EQ(image, original);
}

TEST(AlphaBlendConstant, AddsTheBiasAndClamps) {
    struct Case {
        int target, source, alpha, bias, want;
    } const cases[] = {
        {100, 200, 55, 20, (55 * 200 + 201 * 100) / 256 + 20},
        {200, 100, 55, 0, (55 * 100 + 201 * 200) / 256}, // a darker source rounds down, too
        {250, 250, 55, 20, 255},
        {0, 0, 128, -5, 0},
        {10, 250, 256, 0, 250}, // the source alone
        {10, 250, 0, 0, 10},    // the target alone
    };
    for (const Case& c : cases) {
        QImage target(3, 2, QImage::Format_RGB32);
        target.fill(qRgb(c.target, c.target, c.target));
        QImage source(2, 2, QImage::Format_ARGB32);
        source.fill(qRgb(c.source, c.source, c.source));
        AlphaBlendConstant(target, source, c.alpha, c.bias);
        EXPECT_EQ(target.format(), QImage::Format_ARGB32);
        EXPECT_EQ(target.pixel(1, 1), qRgb(c.want, c.want, c.want)) << c.target << " " << c.source;
        EXPECT_EQ(target.pixel(2, 0), qRgb(c.target, c.target, c.target)); // beyond the source
    }
}

TEST(AlphaBlendPicture, WeighsThePictureDrawnOverWhatIsThere) {
    // Half-transparent red over white gives (255, 127, 127) drawn plainly.
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 0, 0, 128));
    QImage over(4, 2, QImage::Format_ARGB32);
    over.fill(Qt::white);
    {
        QPainter painter(&over);
        painter.drawImage(0, 0, picture);
    }
    // Qt's own drawing supplies the full-weight result, rounding included. The weight then mixes
    // it with the white canvas: at 128 the green is (128 * 127 + 128 * 255) / 256 = 191.
    const QRgb drawn = over.pixel(0, 0);
    for (const int alpha : {0, 128, 256}) {
        QImage canvas(6, 4, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            AlphaBlendPicture(painter, QRect(1, 1, 4, 2), picture, alpha);
        }
        const auto mix = [alpha](int a, int b) { return (alpha * a + (256 - alpha) * b) / 256; };
        EXPECT_EQ(canvas.pixel(2, 2), qRgb(mix(qRed(drawn), 255), mix(qGreen(drawn), 255), mix(qBlue(drawn), 255)))
            << alpha;
        EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255)) << "outside the rectangle";
    }
}

} // namespace
