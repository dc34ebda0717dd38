// The alpha of bitmaps as GDI reads it: ALPHABLEND takes a 32-bit source's
// fourth byte as its premultiplied alpha whatever the header and bit fields
// (times the constant alpha), adds a colour above its alpha, draws nothing
// of a smaller bitmap with AC_SRC_ALPHA; the other blits and the pattern
// brushes leave the fourth byte unread.

#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"

#include <gtest/gtest.h>

namespace AlphaTest {

using namespace EmfBytes;

constexpr int Width = 40, Height = 20;
constexpr QRgb Blue = 0xFF0000FF, OpaqueRed = 0xFFFF0000, Nothing = 0;
// The usual masks of BI_BITFIELDS: red, green, blue.
const QList<quint32> UsualMasks = {0x00FF0000, 0x0000FF00, 0x000000FF};

// The bits of a 32-bit bitmap of the picture's size, every pixel the value.
QByteArray Bits32(quint32 pixel) {
    QByteArray bits;
    for (int i = 0; i < Width * Height; ++i)
        Put32(bits, pixel);
    return bits;
}

// The picture: blue on its left half, nothing on its right, then the
// records over all of it.
QByteArray OverBlue(const QByteArray& records) {
    return Picture(Select(NullPen) + Brush(1, 0, 0xFF0000) + Select(1) +
                       Record(Rectangle, {0, 0, Width / 2, Height}) + Select(NullBrush) + records,
                   Width, Height);
}

QByteArray Blend(const QByteArray& dib, qint64 infoSize, int constant, bool ownAlpha) {
    return OverBlue(
        AlphaBlendOf(QRect(0, 0, Width, Height), dib, infoSize, Width, Height, constant, ownAlpha));
}

// A 32-bit bitmap of every pixel the value: BI_RGB, BI_BITFIELDS with the
// usual masks after its header, a V5 header's masks.
struct TBitmap {
    QByteArray Dib;
    qint64 InfoSize;
};
TBitmap Rgb(quint32 pixel) {
    const QByteArray bits = Bits32(pixel);
    const QByteArray dib = Dib(Width, Height, 32, {}, bits);
    return {dib, DibInfoSize(dib, bits)};
}
TBitmap Fields(quint32 pixel) {
    const QByteArray bits = Bits32(pixel);
    const QByteArray dib = Dib(Width, Height, 32, UsualMasks, bits, 3, 0);
    return {dib, DibInfoSize(dib, bits)};
}
TBitmap V5(quint32 pixel, quint32 alphaMask) {
    return {V5Dib(Width, Height, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, alphaMask}, Bits32(pixel)), 124};
}

// The premultiplied pixel at the point.
QRgb At(const QImage& image, int x, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

struct TCase {
    const char* Name;
    QByteArray Picture;
    QRgb OverBlue; // premultiplied, where the blue was drawn
    QRgb OverNothing;
};

TEST(Alpha, OfBitmapsAsGdiReadsIt) {
    // A red of half alpha (premultiplied), and a red of a quarter that is
    // not premultiplied (its colour above its alpha).
    constexpr quint32 HalfRed = 0x80800000, QuarterRedUnmultiplied = 0x40FF0000;
    const TBitmap clear = Fields(0x00000000), rgbHalf = Rgb(HalfRed), fieldsHalf = Fields(HalfRed);
    const TBitmap redOfNoAlpha = Fields(0x00FF0000);
    const TBitmap unmultiplied = Fields(QuarterRedUnmultiplied),
                  rgbUnmultiplied = Rgb(QuarterRedUnmultiplied);
    const TBitmap v5Unmultiplied = V5(QuarterRedUnmultiplied, 0xFF000000);
    const QByteArray rows24(Width * Height * 3, '\x80');
    const QByteArray dib24 = Dib(Width, Height, 24, {}, rows24);
    const QRect all(0, 0, Width, Height);
    const TCase cases[] = {
        {"ALPHABLEND: a transparent pixel leaves what is there, the page too",
         Blend(clear.Dib, clear.InfoSize, 255, true), Blue, Nothing},
        {"ALPHABLEND, BI_RGB: half blends", Blend(rgbHalf.Dib, rgbHalf.InfoSize, 255, true), 0xFF80007F,
         HalfRed},
        {"ALPHABLEND, BI_BITFIELDS of the usual masks: the fourth byte all the same",
         Blend(fieldsHalf.Dib, fieldsHalf.InfoSize, 255, true), 0xFF80007F, HalfRed},
        {"ALPHABLEND, a V5 header's alpha mask", Blend(V5(HalfRed, 0xFF000000).Dib, 124, 255, true),
         0xFF80007F, HalfRed},
        {"ALPHABLEND, a V5 header without an alpha mask: the fourth byte all the same",
         Blend(V5(HalfRed, 0).Dib, 124, 255, true), 0xFF80007F, HalfRed},
        {"ALPHABLEND: the constant alpha times the pixel's",
         Blend(fieldsHalf.Dib, fieldsHalf.InfoSize, 128, true), 0xFF4000BF, 0x40400000},
        {"ALPHABLEND without AC_SRC_ALPHA: the constant alpha alone",
         Blend(redOfNoAlpha.Dib, redOfNoAlpha.InfoSize, 128, false), 0xFF80007F, HalfRed},
        {"ALPHABLEND: a colour above its alpha is added, held at 255; over nothing, at its alpha",
         Blend(unmultiplied.Dib, unmultiplied.InfoSize, 255, true), 0xFFFF00BF, 0x40400000},
        {"ALPHABLEND with AC_SRC_ALPHA of a 24-bit bitmap draws nothing, as AlphaBlend fails",
         Blend(dib24, DibInfoSize(dib24, rows24), 255, true), Blue, Nothing},
        // The other blits: the fourth byte unread, every pixel opaque.
        {"STRETCHDIBITS",
         OverBlue(StretchDib(all, rgbUnmultiplied.Dib, rgbUnmultiplied.InfoSize, Width, Height)), OpaqueRed,
         OpaqueRed},
        {"STRETCHDIBITS of a V5 header's alpha mask",
         OverBlue(StretchDib(all, v5Unmultiplied.Dib, v5Unmultiplied.InfoSize, Width, Height)), OpaqueRed,
         OpaqueRed},
        {"STRETCHDIBITS SRCAND: red and blue make black, red over the page red",
         OverBlue(StretchDib(all, unmultiplied.Dib, unmultiplied.InfoSize, Width, Height, 0x008800C6)),
         0xFF000000, OpaqueRed},
        {"BITBLT", OverBlue(BitBltOf(all, unmultiplied.Dib, unmultiplied.InfoSize)), OpaqueRed, OpaqueRed},
        {"STRETCHBLT",
         OverBlue(StretchBltOf(all, unmultiplied.Dib, unmultiplied.InfoSize, Width, Height, 0x00CC0020)),
         OpaqueRed, OpaqueRed},
        {"SETDIBITSTODEVICE",
         OverBlue(DibitsToDevice({0, 0}, unmultiplied.Dib, unmultiplied.InfoSize, Width, Height)), OpaqueRed,
         OpaqueRed},
        {"TRANSPARENTBLT of another colour",
         OverBlue(TransparentBltOf(all, unmultiplied.Dib, unmultiplied.InfoSize, Width, Height, 0xFFFFFF)),
         OpaqueRed, OpaqueRed},
        {"a pattern brush",
         OverBlue(DibBrush(2, unmultiplied.Dib, unmultiplied.InfoSize) + Select(2) +
                  Record(Rectangle, {0, 0, Width, Height})),
         OpaqueRed, OpaqueRed},
        {"a WMF's DIBSTRETCHBLT",
         MetafileBytes::WmfPicture(
             MetafileBytes::WmfBrushOf(0, 0xFF0000) + MetafileBytes::WmfRec(0x012D, {0}) +
                 MetafileBytes::WmfPen(5, 0, 0) + MetafileBytes::WmfRec(0x012D, {1}) +
                 MetafileBytes::WmfRec(0x041B, {Height, Width / 2, 0, 0}) +
                 MetafileBytes::WmfStretchDib(rgbUnmultiplied.Dib, Width, Height, 0, 0, Width, Height),
             Width, Height),
         OpaqueRed, OpaqueRed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Metafile::Render(c.Picture);
        ASSERT_EQ(image.size(), QSize(Width, Height));
        ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        for (const auto& [x, expected] : {std::pair{10, c.OverBlue}, std::pair{30, c.OverNothing}}) {
            const QRgb pixel = At(image, x, 10);
            SCOPED_TRACE(QString::number(pixel, 16).toStdString() + " at " + std::to_string(x));
            EXPECT_NEAR(qAlpha(pixel), qAlpha(expected), 2);
            EXPECT_NEAR(qRed(pixel), qRed(expected), 2);
            EXPECT_NEAR(qGreen(pixel), qGreen(expected), 2);
            EXPECT_NEAR(qBlue(pixel), qBlue(expected), 2);
        }
    }
}

} // namespace AlphaTest
