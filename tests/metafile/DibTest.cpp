// Bitmaps inside metafile records: each format read to the colours where its
// rows put them, and damaged ones (sizes and counts beyond the bytes there)
// a null image.

#include "platform/metafile/Dib_p.h"
#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace DibTest {

using namespace EmfBytes;

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// A 2 x 2 bitmap whose bottom row (first in the bits) is red, blue and top
// row green, white: each case writes it in its own format.
struct TFormatCase {
    const char* Name;
    QByteArray Dib;
    quint32 Usage = Metafile::Dib::RgbColours;
    QRgb TopLeft = 0xFF00FF00;
    QRgb TopRight = 0xFFFFFFFF;
};

constexpr QRgb Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00, White = 0xFFFFFFFF;

QByteArray PngOfFour() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, Green);
    image.setPixel(1, 0, White);
    image.setPixel(0, 1, Red);
    image.setPixel(1, 1, Blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray CoreHeader(int width, int height, int bitCount) {
    QByteArray dib;
    Put32(dib, 12);
    Put16(dib, width);
    Put16(dib, height);
    Put16(dib, 1);
    Put16(dib, bitCount);
    return dib;
}

TEST(Dib, ReadsEveryFormat) {
    const QList<quint32> table = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF}; // red, blue, green, white
    const QByteArray v5 = V5Dib(2, 2, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                                Values({0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF}));
    QByteArray core = CoreHeader(2, 2, 8) + Bytes({0, 0, 255, 255, 0, 0, 0, 255, 0, 255, 255, 255});
    core.append(QByteArray(256 * 3 - 12, '\0'));
    core += Bytes({0, 1, 0, 0, 2, 3, 0, 0});
    QByteArray palette = Values({40, 2, 2}); // palette indices of the stock palette: 13 red, 16 blue ...
    Put16(palette, 1);
    Put16(palette, 8);
    PutAll32(palette, {0, 8, 0, 0, 4, 0});
    for (int index : {13, 16, 14, 19})
        Put16(palette, index);
    palette += Bytes({0, 1, 0, 0, 2, 3, 0, 0});
    const QByteArray png = PngOfFour();
    const TFormatCase cases[] = {
        {"1 bit", Dib(2, 2, 1, {0xFF0000, 0x0000FF}, Bytes({0x40, 0, 0, 0, 0x80, 0, 0, 0})), 0, Blue, Red},
        {"4 bits", Dib(2, 2, 4, table, Bytes({0x01, 0, 0, 0, 0x23, 0, 0, 0}))},
        {"8 bits", Dib(2, 2, 8, table, Bytes({0, 1, 0, 0, 2, 3, 0, 0}))},
        {"8 bits, a table of the core header", core},
        {"8 bits, palette indices", palette, Metafile::Dib::PaletteColours},
        {"16 bits, 5-5-5", Dib(2, 2, 16, {}, Bytes({0x00, 0x7C, 0x1F, 0x00, 0xE0, 0x03, 0xFF, 0x7F}))},
        {"16 bits, fields 5-6-5", Dib(2, 2, 16, {0xF800, 0x07E0, 0x001F},
                                      Bytes({0x00, 0xF8, 0x1F, 0x00, 0xE0, 0x07, 0xFF, 0xFF}), 3, 0)},
        {"24 bits", Dib(2, 2, 24, {}, Bytes({0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0}))},
        {"24 bits, top-down",
         Dib(2, -2, 24, {}, Bytes({0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0}))},
        {"32 bits", Dib(2, 2, 32, {}, Values({0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF}))},
        {"32 bits, V5 header and fields", v5},
        {"RLE8", Dib(2, 2, 8, table, Bytes({1, 0, 1, 1, 0, 0, 1, 2, 1, 3, 0, 1}), 1)},
        {"RLE8, a literal run", Dib(2, 2, 8, table, Bytes({1, 0, 1, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 1}), 1)},
        {"RLE4", Dib(2, 2, 4, table, Bytes({2, 0x01, 0, 0, 2, 0x23, 0, 1}), 2)},
        {"PNG", Dib(2, 2, 0, {}, png, 5)},
    };
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Metafile::Dib::DecodePacked(c.Dib, c.Usage);
        ASSERT_EQ(image.size(), QSize(2, 2));
        EXPECT_EQ(image.pixel(0, 1), Red);
        EXPECT_EQ(image.pixel(1, 1), Blue);
        EXPECT_EQ(image.pixel(0, 0), c.TopLeft);
        EXPECT_EQ(image.pixel(1, 0), c.TopRight);
    }
}

TEST(Dib, ReadsAtTheRecordsOffsetsAndKeepsAlphaWhenAsked) {
    const QByteArray bits = Values({0x80800000, 0xFF0000FF, 0x00000000, 0xFFFFFFFF});
    const QByteArray dib = Dib(2, 2, 32, {}, bits);
    // The bitmap inside a record, its bits before its header.
    const QByteArray record =
        QByteArray(12, 'x') + bits + QByteArray(4, 'y') + dib.left(40) + QByteArray(8, 'z');
    const QImage opaque = Metafile::Dib::Decode(record, 12 + 16 + 4, 40, 12, 16, 0);
    ASSERT_EQ(opaque.size(), QSize(2, 2));
    EXPECT_EQ(opaque.pixel(0, 1), 0xFF800000);
    const QImage blended = Metafile::Dib::Decode(record, 12 + 16 + 4, 40, 12, 16, 0, true);
    ASSERT_EQ(blended.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(blended.pixel(0, 1)), 0x80);
    EXPECT_EQ(qAlpha(blended.pixel(0, 0)), 0);
    // Offsets beyond the record.
    EXPECT_TRUE(Metafile::Dib::Decode(record, 12 + 16 + 4, 40, 12, 1000, 0).isNull());
    EXPECT_TRUE(Metafile::Dib::Decode(record, quint64(1) << 63, 40, 12, 16, 0).isNull());
    EXPECT_TRUE(Metafile::Dib::Decode(record, 12 + 16 + 4, ~quint64(0), 12, 16, 0).isNull());
}

TEST(Dib, RefusesDamagedBitmaps) {
    const QByteArray rows = Bytes({0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0});
    QByteArray hugeRle = Dib(1, 1, 8, {0xFF0000}, Bytes({0, 1}), 1);
    qToLittleEndian<qint32>(100000, hugeRle.data() + 4);
    qToLittleEndian<qint32>(100000, hugeRle.data() + 8);
    QByteArray hugePng = Dib(2, 2, 0, {}, PngOfFour(), 5);
    // The PNG's own header says 100000 x 100000 (its check sum then wrong).
    qToBigEndian<quint32>(100000, hugePng.data() + 40 + 16);
    qToBigEndian<quint32>(100000, hugePng.data() + 40 + 20);
    QByteArray minHeight = Dib(2, 2, 24, {}, rows);
    qToLittleEndian<qint32>(std::numeric_limits<qint32>::min(), minHeight.data() + 8);
    QByteArray bigHeader = Dib(2, 2, 24, {}, rows);
    qToLittleEndian<quint32>(0xFFFFFFF0, bigHeader.data());
    // A header of 44 bytes (between the 40 of one without its masks and the
    // 52 of one with them) of bit fields, and nothing after.
    QByteArray fieldsInPart = Dib(2, 2, 16, {}, {}, 3) + QByteArray(4, '\xFF');
    qToLittleEndian<quint32>(44, fieldsInPart.data());
    const struct {
        const char* Name;
        QByteArray Dib;
    } cases[] = {
        {"empty", {}},
        {"a header cut short", Dib(2, 2, 24, {}, rows).left(30)},
        {"a header larger than the bytes", bigHeader},
        {"bits a byte short", Dib(2, 2, 24, {}, rows.left(15))},
        {"rows beyond the bits", Dib(2, 1000000, 24, {}, rows)},
        {"width beyond the bits", Dib(2000000000, 2, 1, {}, rows)},
        {"no width", Dib(0, 2, 24, {}, rows)},
        {"a height of no row", minHeight},
        {"2 billion colours", Dib(2, 2, 8, {0xFF0000}, rows, 0, 0x7FFFFFFF)},
        {"colours beyond the bytes", Dib(2, 2, 8, {}, Bytes({0, 1}), 0, 256)},
        {"7 bits a pixel", Dib(2, 2, 7, {}, rows)},
        {"64 bits a pixel", Dib(2, 2, 64, {}, rows)},
        {"fields of 24 bits", Dib(2, 2, 24, {0xFF, 0xFF00, 0xFF0000}, rows, 3, 0)},
        {"fields cut short", Dib(2, 2, 16, {}, {}, 3)},
        {"fields in part in a header of 44 bytes", fieldsInPart},
        {"RLE8 of 4 bits", Dib(2, 2, 4, {0xFF0000}, Bytes({2, 0, 0, 1}), 1)},
        {"RLE top-down", Dib(2, -2, 8, {0xFF0000}, Bytes({2, 0, 0, 1}), 1)},
        {"RLE beyond the largest picture", hugeRle},
        {"RLE literal beyond the bytes", Dib(2, 2, 8, {0xFF0000}, Bytes({0, 200, 1, 1}), 1)},
        {"RLE move cut short", Dib(2, 2, 8, {0xFF0000}, Bytes({0, 2, 1}), 1)},
        {"PNG beyond the largest picture", hugePng},
        {"PNG damaged", Dib(2, 2, 0, {}, PngOfFour().left(30), 5)},
        {"unknown compression", Dib(2, 2, 24, {}, rows, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(Metafile::Dib::DecodePacked(c.Dib, 0).isNull());
    }
}

// A bitmap's pixels are paid before it is made: a run-length one of a few
// bytes that says 16 million pixels is refused by a small budget, whose
// units are then spent.
TEST(Dib, PaysForItsPixelsBeforeTheyAreMade) {
    const QByteArray small = Dib(2, 2, 8, {0xFF0000}, Bytes({2, 0, 0, 0, 2, 0, 0, 1}), 1);
    const QByteArray large = Dib(4096, 4096, 8, {0xFF0000}, Bytes({0, 1}), 1);
    Metafile::TMetafileBudget budget(100, 1'000'000'000);
    EXPECT_FALSE(Metafile::Dib::DecodePacked(small, 0, false, &budget).isNull());
    EXPECT_EQ(budget.Used(), 1);
    EXPECT_TRUE(Metafile::Dib::DecodePacked(large, 0, false, &budget).isNull());
    EXPECT_TRUE(budget.Spent());
    // Without a budget it is made (within the largest picture).
    EXPECT_EQ(Metafile::Dib::DecodePacked(large, 0).size(), QSize(4096, 4096));
}

// A run-length bitmap may say more pixels than its bytes: it is held to the
// largest picture, and its runs stay within it.
TEST(Dib, RunsStayWithinTheBitmap) {
    // A run of 255 past the end of a row, then a move past the last row.
    const QImage image = Metafile::Dib::DecodePacked(
        Dib(4, 2, 8, {0xFF0000, 0x0000FF}, Bytes({255, 0, 0, 2, 200, 200, 255, 1, 0, 0, 4, 1, 0, 1}), 1), 0);
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixel(3, 1), Red);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0); // the move left it untouched
}

} // namespace DibTest
