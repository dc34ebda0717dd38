// Raster pictures of every kind decoded at a size by the program's picture
// helper (found and started as the program starts it): the pixels of Qt's
// reader made smaller or larger by QImage's smooth scaling, within a few
// levels; pictures of 10000 x 10000 at the size shown and at their own size
// alone within one helper's share; damaged ones refused; a PNG read no
// further than the rows it needs, an interlaced one once.

#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/RasterRead_p.h"

#include "tests/support/LargePictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using Metafile::TRefusal;
using PictureHelper::TPictureKind;

namespace {

namespace LP = LargePictures;

// What RasterAt takes for the ask of its own size alone (OwnSizeAsk).
const QSize OwnSizeAlone(-2, -2);

PictureHelper::TAnswer RasterAt(const QByteArray& bytes, QSize size, QRect clip = QRect(),
                                const QByteArray& format = QByteArray()) {
    PictureHelper::TAsk ask;
    ask.Kind = TPictureKind::Raster;
    ask.Data = bytes;
    ask.Format = format;
    ask.Size = size;
    ask.Part = clip;
    return PictureHelper::Answer(size == OwnSizeAlone ? PictureHelper::OwnSizeAsk(ask) : ask);
}

// As Qt shows it at that size: decoded whole, then smoothly scaled; a JPEG
// as Qt's reader decodes it at the size (at a fraction of its blocks, then
// scaled).
QImage QtScaled(const QByteArray& bytes, QSize size, QRect clip) {
    if (bytes.startsWith("\xff\xd8")) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        reader.setScaledSize(size);
        reader.setScaledClipRect(clip);
        return reader.read();
    }
    QImage image = QImage::fromData(bytes);
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return clip.isEmpty() ? image : image.copy(clip);
}

// The largest difference of a channel between two images of one size.
int Farthest(const QImage& a, const QImage& b) {
    const QImage one = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage two = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb p = one.pixel(x, y), q = two.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

struct TKindCase {
    const char* Name;
    QByteArray Bytes;
    // How far from Qt's a channel may be: a JPEG is made smaller at a
    // fraction of its blocks, then by Qt's own scaler of a reader's lines,
    // which rounds otherwise.
    int Levels = 3;
};

// Small pictures of every kind, 37 x 29 (a GIF's frame smaller than its
// screen).
std::vector<TKindCase> SmallPictures() {
    const int w = 37, h = 29;
    std::vector<TKindCase> cases;
    const struct {
        const char* Name;
        LP::TPng Kind;
    } pngs[] = {
        {"PNG grey 1", {PNG_COLOR_TYPE_GRAY, 1, false, false}},
        {"PNG grey 2 tRNS, interlaced", {PNG_COLOR_TYPE_GRAY, 2, true, true}},
        {"PNG grey 4", {PNG_COLOR_TYPE_GRAY, 4, false, false}},
        {"PNG grey 8 tRNS", {PNG_COLOR_TYPE_GRAY, 8, false, true}},
        {"PNG grey 16", {PNG_COLOR_TYPE_GRAY, 16, false, false}},
        {"PNG grey and alpha 8, interlaced", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, false}},
        {"PNG grey and alpha 16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false}},
        {"PNG palette 1", {PNG_COLOR_TYPE_PALETTE, 1, false, false}},
        {"PNG palette 2 tRNS", {PNG_COLOR_TYPE_PALETTE, 2, false, true}},
        {"PNG palette 4, interlaced", {PNG_COLOR_TYPE_PALETTE, 4, true, false}},
        {"PNG palette 8 tRNS", {PNG_COLOR_TYPE_PALETTE, 8, false, true}},
        {"PNG RGB 8", {PNG_COLOR_TYPE_RGB, 8, false, false}},
        {"PNG RGB 8 tRNS, interlaced", {PNG_COLOR_TYPE_RGB, 8, true, true}},
        {"PNG RGB 16", {PNG_COLOR_TYPE_RGB, 16, false, false}},
        {"PNG RGBA 8", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}},
        {"PNG RGBA 16, interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false}},
    };
    for (const auto& png : pngs)
        cases.push_back({png.Name, LP::Png(w, h, png.Kind)});
    cases.push_back({"GIF", LP::Gif(w, h, {})});
    cases.push_back({"GIF interlaced, transparent", LP::Gif(w, h, {true, 40, {}})});
    cases.push_back({"GIF of a frame smaller than its screen", LP::Gif(w, h, {false, -1, QRect(5, 3, 20, 17)})});
    cases.push_back(
        {"GIF transparent, of a frame reaching beyond its screen", LP::Gif(w, h, {false, 7, QRect(20, 9, 30, 30)})});
    const struct {
        const char* Name;
        int Bits;
    } bmps[] = {{"BMP 1", 1}, {"BMP 4", 4}, {"BMP 8", 8}, {"BMP 16", 16}, {"BMP 24", 24}, {"BMP 32", 32}};
    for (const auto& bmp : bmps)
        cases.push_back({bmp.Name, LP::Bmp(w, h, {bmp.Bits, false, false})});
    cases.push_back({"BMP 24 top-down", LP::Bmp(w, h, {24, true, false})});
    cases.push_back({"BMP 32 of bit fields with alpha", LP::Bmp(w, h, {32, false, false, true})});
    cases.push_back({"BMP RLE8", LP::Bmp(w, h, {8, false, true})});
    for (int bits : {4, 8, 24, 32})
        cases.push_back({bits == 4 ? "ICO 4" : bits == 8 ? "ICO 8" : bits == 24 ? "ICO 24" : "ICO 32",
                         LP::Ico(w, h, {}, {bits, false, false})});
    cases.push_back({"ICO of a PNG", LP::Ico(w, h, LP::Png(w, h, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}))});
    cases.push_back({"JPEG progressive", LP::Jpeg(w, h, true), 8});
    cases.push_back({"JPEG progressive grey", LP::Jpeg(w, h, true, true), 8});
    return cases;
}

} // namespace

// Every kind at sizes smaller, larger and both, and clipped: Qt's pixels
// smoothly scaled, to within a few levels, with the picture's own size.
TEST(RasterDecode, SmallPicturesAsQtScalesThem) {
    const struct {
        const char* Name;
        QSize Size;
        QRect Clip;
    } sizes[] = {
        {"smaller", {15, 11}, {}},
        {"much smaller", {4, 3}, {}},
        {"a pixel", {1, 1}, {}},
        {"narrower and taller", {16, 45}, {}},
        {"larger", {80, 61}, {}},
        {"clipped", {24, 20}, {5, 4, 12, 10}},
        {"clipped beyond its edge", {24, 20}, {18, 15, 10, 10}},
    };
    for (const TKindCase& kind : SmallPictures()) {
        SCOPED_TRACE(kind.Name);
        ASSERT_FALSE(QImage::fromData(kind.Bytes).isNull()) << "Qt reads it";
        for (const auto& at : sizes) {
            SCOPED_TRACE(at.Name);
            const PictureHelper::TAnswer answer = RasterAt(kind.Bytes, at.Size, at.Clip);
            ASSERT_EQ(answer.Refusal, TRefusal::None);
            EXPECT_EQ(answer.Natural, QSize(37, 29));
            const QImage expected = QtScaled(kind.Bytes, at.Size, at.Clip);
            ASSERT_EQ(answer.Image.size(), expected.size());
            EXPECT_EQ(answer.Image.hasAlphaChannel(), expected.hasAlphaChannel());
            EXPECT_LE(Farthest(answer.Image, expected), kind.Levels);
        }
        // Its own size alone: the header's, and a pixel of no colour of
        // the picture's (asked at a pixel, the picture is drawn there).
        const PictureHelper::TAnswer own = RasterAt(kind.Bytes, OwnSizeAlone);
        EXPECT_EQ(own.Refusal, TRefusal::None);
        EXPECT_EQ(own.Image.size(), QSize(1, 1));
        EXPECT_EQ(qAlpha(own.Image.pixel(0, 0)), 0);
        EXPECT_EQ(own.Natural, QSize(37, 29));
    }
}

// An icon's own size is its picture's, also at its own size (Qt's reader
// says the directory's, which holds 256 for a larger PNG).
TEST(RasterDecode, AnIconsOwnSizeIsItsPictures) {
    const QByteArray ico = LP::Ico(300, 20, LP::Png(300, 20, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}));
    for (const QSize size : {QSize(), QSize(30, 2), OwnSizeAlone}) {
        SCOPED_TRACE(size.width());
        const PictureHelper::TAnswer answer = RasterAt(ico, size);
        EXPECT_EQ(answer.Refusal, TRefusal::None);
        EXPECT_EQ(answer.Natural, QSize(300, 20));
        if (size == QSize()) {
            EXPECT_EQ(answer.Image, QImage::fromData(ico));
        }
    }
}

// Pictures of 10000 x 10000 of each kind, at the size shown and at their
// own size alone, each in one helper of the default share (not asked again
// of one with two), with the pattern's colour in their middle. In two
// suites, each a run of its own.
namespace {

constexpr int LargeSide = 10000;

struct TLargeCase {
    const char* Name;
    QByteArray Bytes;
    bool Grey = false; // its middle is no colour of the pattern's
};

void ExpectInOneShare(const std::vector<TLargeCase>& cases) {
    for (const TLargeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QSize size : {QSize(1000, 1000), OwnSizeAlone}) {
            SCOPED_TRACE(size.width());
            PictureHelper::EndIdleHelpers();
            const qint64 started = PictureHelper::Counts().Started;
            const PictureHelper::TAnswer answer = RasterAt(c.Bytes, size);
            EXPECT_EQ(answer.Refusal, TRefusal::None);
            EXPECT_EQ(answer.Image.size(), size == OwnSizeAlone ? QSize(1, 1) : size);
            EXPECT_EQ(answer.Natural, QSize(LargeSide, LargeSide));
            EXPECT_EQ(PictureHelper::Counts().Started, started + 1) << "in one share, not asked again";
            if (size != OwnSizeAlone && !c.Grey) {
                // Half way across and down: red and green about 128.
                const QColor middle = answer.Image.pixelColor(500, 500);
                EXPECT_NEAR(middle.green() + middle.red() + middle.blue(), 3 * 128, 3 * 12)
                    << middle.name().toStdString();
            }
        }
    }
}

} // namespace

TEST(LargePngPictures, DecodedInOneShare) {
    const int side = LargeSide;
    ExpectInOneShare({
        {"PNG palette 8", LP::Png(side, side, {PNG_COLOR_TYPE_PALETTE, 8, false, false})},
        {"PNG grey 1", LP::Png(side, side, {PNG_COLOR_TYPE_GRAY, 1, false, false}), true},
        {"PNG grey 16, interlaced", LP::Png(side, side, {PNG_COLOR_TYPE_GRAY, 16, true, false})},
        {"PNG RGBA 16", LP::Png(side, side, {PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false})},
        {"ICO of a PNG", LP::Ico(side, side, LP::Png(side, side, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}))},
    });
}

TEST(LargeRasterPictures, DecodedInOneShare) {
    const int side = LargeSide;
    ExpectInOneShare({
        {"GIF interlaced", LP::Gif(side, side, {true, -1, {}})},
        {"BMP 4", LP::Bmp(side, side, {4, false, false})},
        {"BMP RLE8", LP::Bmp(side, side, {8, false, true})},
        {"JPEG baseline", LP::Jpeg(side, side, false)},
        {"JPEG progressive", LP::Jpeg(side, side, true)},
    });
}

// A GIF of 3 x 1 whose LZW codes start wider than a byte (a code size of
// 9 or 11): a first code beyond its 256 colours names the colour of its
// low byte, as Qt's reader shows it (the table's entries were read beyond
// its end).
TEST(RasterDecode, GifOfCodesWiderThanItsColours) {
    const auto gif = [](int codeSize, std::initializer_list<int> codes) -> QByteArray {
        QByteArray out("GIF89a");
        LP::Put16(out, 3);
        LP::Put16(out, 1);
        out += QByteArray::fromHex("f70000"); // a global table of 256
        for (int i = 0; i < 256; ++i) {
            out += char(i);
            out += char(255 - i);
            out += char(i * 7);
        }
        out += ',';
        for (int value : {0, 0, 3, 1})
            LP::Put16(out, value);
        out += '\0';
        out += char(codeSize);
        QByteArray block;
        quint32 bits = 0;
        int held = 0;
        for (int code : codes) {
            bits |= quint32(code) << held;
            for (held += codeSize + 1; held >= 8; held -= 8, bits >>= 8)
                block += char(bits & 0xFF);
        }
        if (held > 0)
            block += char(bits & 0xFF);
        return out + char(block.size()) + block + QByteArray("\0;", 2);
    };
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Shown[3]; // the colours' indexes
    } cases[] = {
        {"9 bits, a first code of 300", gif(9, {300, 45, 2, 513}), {44, 45, 2}},
        {"11 bits, after a clear a first code of 2000", gif(11, {2048, 2000, 1, 2, 2049}), {208, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage qt = QImage::fromData(c.Bytes).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(qt.size(), QSize(3, 1));
        const PictureHelper::TAnswer answer = RasterAt(c.Bytes, {3, 1});
        ASSERT_EQ(answer.Refusal, TRefusal::None);
        ASSERT_EQ(answer.Image.size(), QSize(3, 1));
        for (int x = 0; x < 3; ++x) {
            const int i = c.Shown[x];
            EXPECT_EQ(qt.pixel(x, 0), qRgb(i, 255 - i, (i * 7) & 255)) << x;
            EXPECT_EQ(answer.Image.pixel(x, 0), qt.pixel(x, 0)) << x;
        }
    }
}

// A PNG is read up to the last row the size and clip asked need, never
// beyond: not the rows below a clip, not data beyond its last row (a 16 x
// 16 PNG whose data inflated 12 s past its end held a helper that long);
// an interlaced one once, however many bands of sums its size takes (it
// was read once for each of them). Each drawn as Qt draws it.
TEST(RasterDecode, PngReadNoFurtherThanItsRowsNeeded) {
    using namespace Metafile::Raster;
    const QByteArray surplus = LP::RowsPng(16, 16, false, 64LL << 20);
    // Adam7's seven passes of a picture of 64 rows: 120 rows, of which
    // 92 reach its row 7.
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
        QRect Clip;
        qint64 Rows;     // decoded
        qint64 MostRead; // bytes handed to libpng (0: all of them)
    } cases[] = {
        {"16 x 16, 64 MB of zeros inflated beyond, one IDAT", surplus, {16, 16}, {}, 16, 16 << 10},
        {"16 x 16, 64 MB of zeros beyond, IDATs of 8 KB", LP::RowsPng(16, 16, false, 64LL << 20, 8192), {16, 16}, {}, 16,
         16 << 10},
        {"its top 8 rows", LP::RowsPng(64, 64, false), {64, 64}, {0, 0, 64, 8}, 8, 0},
        {"made half, its top 4 rows", LP::RowsPng(64, 64, false), {32, 32}, {0, 0, 32, 4}, 8, 0},
        {"interlaced, whole", LP::RowsPng(64, 64, true), {64, 64}, {}, 120, 0},
        {"interlaced, its top 8 rows", LP::RowsPng(64, 64, true), {64, 64}, {0, 0, 64, 8}, 92, 0},
        // Made larger: a reading costs less than the picture made, and it
        // is read once for each of its four bands of sums.
        {"interlaced, 3 x 2 made 4000 x 3000", LP::RowsPng(3, 2, true), {4000, 3000}, {}, 4 * 4, 0},
        // 2000 x 2000 made: 64 MB of sums in floats, two bands of them.
        {"interlaced, 2000 x 2000 read once", LP::RowsPng(2000, 2000, true), {2000, 2000}, {}, 3750, 0},
        // Its rows to 1882 make the clip's last: passes 1-6 whole, the
        // seventh's odd rows to 1881.
        {"interlaced, 2000 x 2000 made smaller, clipped", LP::RowsPng(2000, 2000, true), {1500, 1700}, {100, 200, 1300, 1400},
         2750 + 941, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRasterBudget budget(c.Bytes.size());
        const TDecoded decoded =
            Decode(TType::Png, c.Bytes, HeaderOf(TType::Png, c.Bytes), c.Size, c.Clip, budget, qint64(1) << 40);
        ASSERT_EQ(decoded.Refusal, TRefusal::None);
        EXPECT_EQ(decoded.Png.Rows, c.Rows);
        if (c.MostRead > 0) {
            EXPECT_LE(decoded.Png.Bytes, c.MostRead);
            EXPECT_GT(c.Bytes.size(), 4 * c.MostRead) << "its data beyond its rows is more than that";
        }
        // By the helper, as Qt draws it.
        const PictureHelper::TAnswer answer = RasterAt(c.Bytes, c.Size, c.Clip);
        ASSERT_EQ(answer.Refusal, TRefusal::None);
        EXPECT_EQ(answer.Natural, QImage::fromData(c.Bytes).size());
        EXPECT_LE(Farthest(answer.Image, QtScaled(c.Bytes, c.Size, c.Clip)), 3);
    }
    // Small interlaced pictures, some of whose passes are empty: read to
    // the end of the last pass that has rows, and whole.
    for (int w = 1; w <= 9; ++w)
        for (int h = 1; h <= 9; ++h) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            const QByteArray bytes = LP::RowsPng(w, h, true);
            TRasterBudget budget(bytes.size());
            const TDecoded decoded =
                Decode(TType::Png, bytes, HeaderOf(TType::Png, bytes), {w, h}, {}, budget, qint64(1) << 40);
            ASSERT_EQ(decoded.Refusal, TRefusal::None);
            EXPECT_EQ(decoded.Image.convertToFormat(QImage::Format_RGB32),
                      QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32));
        }
}

// Damaged pictures are refused as damaged at a size, and at their own size
// alone where their header is (a GIF's code size is in it); never a crash. A GIF whose data ends early
// is shown as far as it goes, as Qt's reader shows it, and so is a JPEG; a
// progressive JPEG of scans beyond count is too complex.
TEST(RasterDecode, DamagedPicturesRefused) {
    const QByteArray png = LP::Png(40, 30, {PNG_COLOR_TYPE_RGB, 8, false, false});
    QByteArray badCrc = png;
    const qsizetype idat = badCrc.indexOf("IDAT");
    badCrc[idat + 10] = char(badCrc[idat + 10] ^ 0x55);
    const QByteArray gif = LP::Gif(40, 30, {});
    QByteArray badCode = gif;
    const qsizetype frame = 13 + 3 * 256; // the header, the global table
    const qsizetype data = frame + 10 + 1; // past the code size and the block's length
    badCode[data + 2] = char(0xFF);
    badCode[data + 3] = char(0xFF);
    // A code size no table of 4,096 codes holds, or none: no code can be
    // read, at any size (it was drawn as a box of the screen's fill).
    const auto codeSize = [&](int bits) {
        QByteArray bytes = gif;
        bytes[frame + 10] = char(bits);
        return bytes;
    };
    const QByteArray bmp = LP::Bmp(40, 30, {8, false, false});
    QByteArray badBits = bmp;
    badBits[28] = 7; // bits a pixel
    // 80 pixels as they stand, beyond the bytes.
    const QByteArray rle = LP::Bmp(40, 30, {8, false, true}).left(14 + 40 + 4 * 256) + QByteArray::fromHex("005000");
    const QByteArray ico = LP::Ico(40, 30, {}, {8, false, false});
    QByteArray farIco = ico;
    farIco[18] = char(0xF0);
    const QByteArray jpeg = LP::Jpeg(40, 30, true);
    // Its last scan again and again: each a pass over the coefficients.
    const qsizetype lastScan = jpeg.lastIndexOf("\xff\xda");
    QByteArray scans = jpeg.left(jpeg.size() - 2);
    for (int i = 0; i < 600; ++i)
        scans += jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    scans += "\xff\xd9";
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
        TRefusal OwnSize; // at its own size alone
    } cases[] = {
        {"a PNG cut in its data", png.left(png.size() - 30), TRefusal::Damaged, TRefusal::None},
        {"a PNG of its header alone", png.left(33), TRefusal::Damaged, TRefusal::None},
        {"a PNG whose data fails its check", badCrc, TRefusal::Damaged, TRefusal::None},
        {"a PNG cut in its header", png.left(20), TRefusal::Damaged, TRefusal::Damaged},
        {"a GIF without a frame", gif.left(frame) + ';', TRefusal::Damaged, TRefusal::Damaged},
        {"a GIF of a code no table holds", badCode, TRefusal::Damaged, TRefusal::None},
        {"a GIF of codes of 13 bits", codeSize(12), TRefusal::Damaged, TRefusal::Damaged},
        {"a GIF of codes of 14 bits", codeSize(13), TRefusal::Damaged, TRefusal::Damaged},
        {"a GIF of a code size of 255", codeSize(255), TRefusal::Damaged, TRefusal::Damaged},
        {"a GIF of a code size of 0", codeSize(0), TRefusal::Damaged, TRefusal::Damaged},
        {"a GIF cut in its data (shown)", gif.left(gif.size() / 2), TRefusal::None, TRefusal::None},
        {"a BMP cut in its rows", bmp.left(bmp.size() - 40), TRefusal::Damaged, TRefusal::Damaged},
        {"a BMP of 7 bits a pixel", badBits, TRefusal::Damaged, TRefusal::Damaged},
        {"a BMP's run beyond its bytes", rle, TRefusal::Damaged, TRefusal::None},
        {"an ICO whose picture lies beyond it", farIco, TRefusal::Damaged, TRefusal::Damaged},
        {"an ICO without its mask", ico.left(ico.size() - 30 * 8), TRefusal::Damaged, TRefusal::None},
        {"a JPEG cut in its header", jpeg.left(100), TRefusal::Damaged, TRefusal::Damaged},
        {"a JPEG cut in its scans (shown)", jpeg.left(jpeg.size() / 2), TRefusal::None, TRefusal::None},
        {"a JPEG of 600 scans more (too complex)", scans, TRefusal::TooComplex, TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const PictureHelper::TAnswer answer = RasterAt(c.Bytes, {20, 15});
        EXPECT_EQ(answer.Refusal, c.Refusal);
        EXPECT_EQ(answer.Image.isNull(), c.Refusal != TRefusal::None);
        EXPECT_EQ(RasterAt(c.Bytes, OwnSizeAlone).Refusal, c.OwnSize);
    }
    EXPECT_EQ(RasterAt(png, {20, 15}, {}, "gif").Refusal, TRefusal::Damaged) << "named another kind, as Qt refuses";
}

// A progressive JPEG keeps the coefficients of its whole picture while it
// is decoded: one of 13000 x 13000 (507 MB of them) is more than a share
// holds, is refused there for want of memory, and is decoded by a helper
// of two shares.
TEST(LargeProgressiveJpeg, BeyondAShareIsAskedOfTwo) {
    const QByteArray jpeg = LP::Jpeg(13000, 13000, true);
    PictureHelper::EndIdleHelpers();
    const qint64 started = PictureHelper::Counts().Started;
    const PictureHelper::TAnswer answer = RasterAt(jpeg, {1000, 1000});
    EXPECT_EQ(answer.Refusal, TRefusal::None);
    EXPECT_EQ(answer.Image.size(), QSize(1000, 1000));
    EXPECT_EQ(PictureHelper::Counts().Started, started + 2) << "asked again of a helper with two shares";
}
