// A raster picture's decoding works within a budget of its own: a GIF's
// rows and columns that nothing keeps cost no more than passing over their
// strings, and the reading stops after the last row kept; a progressive
// JPEG's scans are charged each; a picture of a few bytes whose work is
// beyond the budget is too complex. Work is counted in units, never timed.

#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/RasterRead_p.h"
#include "platform/metafile/RasterScale_p.h"

#include "tests/support/HostileRasters.h"

#include <gtest/gtest.h>

using Metafile::TRefusal;

namespace {

namespace HR = HostileRasters;
namespace Raster = Metafile::Raster;

struct TDecodedIn {
    Raster::TDecoded Decoded;
    qint64 Units = 0;
};

// Decoded in this process within a budget without bounds (its units read).
TDecodedIn DecodedAt(const QByteArray& bytes, QSize size, QRect clip = QRect(), qint64 units = qint64(1) << 50) {
    const Raster::TType type = Raster::TypeOf(bytes, {});
    const Raster::THeader header = Raster::HeaderOf(type, bytes);
    EXPECT_TRUE(header.Size.isValid());
    Raster::TRasterBudget budget(units, 0);
    TDecodedIn in;
    in.Decoded = Raster::Decode(type, bytes, header, size, clip, budget, qint64(1) << 40);
    in.Units = budget.Used();
    return in;
}

PictureHelper::TAnswer Answered(const QByteArray& bytes, QSize size, QRect clip = QRect()) {
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    ask.Data = bytes;
    ask.Size = size;
    ask.Part = clip;
    return PictureHelper::Answer(ask);
}

} // namespace

// A frame far larger than its screen, or rows and columns beyond a clip:
// what is shown as the whole reading would show it, for the units of what
// is kept: at most a tenth of walking every pixel of the rows shown (a
// unit for every four; a string reaching into the screen is walked whole).
TEST(RasterBudget, AGifsWorkFollowsWhatIsKept) {
    const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0);
    const struct {
        const char* Name;
        QSize Screen;
        QRect Frame;
        bool Interlaced;
        QSize Size;
        QRect Clip;
        qint64 MostUnits;
        QRgb TopLeft, BottomRight; // of the image made
    } cases[] = {
        {"a frame of 65535 x 65535 on a screen of 1 x 1", {1, 1}, {0, 0, 65535, 65535}, false, {1, 1}, {}, 50'000,
         green, green},
        {"the same interlaced", {1, 1}, {0, 0, 65535, 65535}, true, {1, 1}, {}, 50'000, green, green},
        {"a frame of 60000 x 2000 on a screen of 300 x 200", {300, 200}, {0, 0, 60000, 2000}, false, {150, 100}, {},
         300'000, green, green},
        {"a frame beside the screen's right half", {400, 400}, {200, 0, 60000, 400}, false, {40, 40}, {}, 600'000, red,
         green},
        {"the top rows of a screen of 4000 x 4000, clipped", {4000, 4000}, {0, 0, 4000, 4000}, true, {4000, 4000},
         {0, 0, 64, 8}, 200'000, green, green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray gif = HR::GifOfLongStrings(c.Screen, c.Frame, c.Interlaced);
        const TDecodedIn in = DecodedAt(gif, c.Size, c.Clip);
        ASSERT_EQ(in.Decoded.Refusal, TRefusal::None);
        const QImage& image = in.Decoded.Image;
        ASSERT_EQ(image.size(), c.Clip.isEmpty() ? c.Size : c.Clip.size());
        EXPECT_EQ(image.pixel(0, 0), c.TopLeft);
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), c.BottomRight);
        EXPECT_LE(in.Units, c.MostUnits);
        // The program's road gives the same.
        const PictureHelper::TAnswer answer = Answered(gif, c.Size, c.Clip);
        ASSERT_EQ(answer.Refusal, TRefusal::None);
        EXPECT_EQ(answer.Image, image);
    }
}

// Each scan passes over every block of its components, whatever its bytes:
// a hundred scans more of a picture of 2048 x 2048 (65,536 blocks) are
// charged at least their blocks, and within a budget too small for them the
// picture is too complex.
TEST(RasterBudget, AProgressiveJpegsScansAreCharged) {
    const QSize claimed(2048, 2048);
    const TDecodedIn few = DecodedAt(HR::JpegOfScans(claimed, 10), {256, 256});
    const TDecodedIn many = DecodedAt(HR::JpegOfScans(claimed, 110), {256, 256});
    ASSERT_EQ(few.Decoded.Refusal, TRefusal::None);
    ASSERT_EQ(many.Decoded.Refusal, TRefusal::None);
    const qint64 blocks = qint64(claimed.width() / 8) * (claimed.height() / 8);
    EXPECT_GE(many.Units - few.Units, qint64(100 * blocks / Raster::TRasterBudget::BlocksPerUnit));
    const TDecodedIn within = DecodedAt(HR::JpegOfScans(claimed, 110), {256, 256}, {}, few.Units * 2);
    EXPECT_EQ(within.Decoded.Refusal, TRefusal::TooComplex);
    EXPECT_TRUE(within.Decoded.Image.isNull());
    EXPECT_FALSE(within.Decoded.OutOfMemory);
}

// Pictures of a few kilobytes whose honest reading is beyond their budget
// (MaxWork's half and their bytes' share) are too complex, on the program's
// road as in the decoding itself.
TEST(RasterBudget, AFewKilobytesClaimingMuchWorkAreTooComplex) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Size;
    } cases[] = {
        {"a progressive JPEG of 499 scans claiming 12000 x 12000", HR::JpegOfScans({12000, 12000}, 499), {1000, 1000}},
        {"a GIF of 32000 x 32000 shown whole", HR::GifOfLongStrings({32000, 32000}, {0, 0, 32000, 32000}),
         {1000, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LT(c.Bytes.size(), 500'000);
        const Raster::TRasterBudget budget(c.Bytes.size());
        const TDecodedIn unbounded = DecodedAt(c.Bytes, c.Size, {}, budget.Limit());
        EXPECT_EQ(unbounded.Decoded.Refusal, TRefusal::TooComplex);
        EXPECT_EQ(Answered(c.Bytes, c.Size).Refusal, TRefusal::TooComplex);
    }
}
