// Photos stored turned (their Exif orientation) answered upright, by the
// helper and by this process where no helper starts: each of the eight
// stored forms, as JPEG (baseline, by Qt's reader; progressive, by ours) and
// PNG (an eXIf chunk), shows as the one upright picture at its own size,
// at a size asked and as a clip of the upright picture, its natural size the
// upright one.

#include "tests/support/TurnedPictures.h"

#include "platform/metafile/PictureHelper.h"
#include "tests/picture_helper/PictureHelperFixture.h"
#include "tests/support/LargePng.h"
#include "tests/support/SlowPictures.h"

#include <gtest/gtest.h>
#include <optional>

using Metafile::TRefusal;

namespace {

namespace TP = TurnedPictures;

constexpr int Block = 8; // the upright picture: 16 x 24

PictureHelper::TAsk RasterAsk(const QByteArray& bytes, QSize size = QSize(), QRect clip = QRect()) {
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    ask.Data = bytes;
    ask.Size = size;
    ask.Part = clip;
    return ask;
}

PictureHelper::TAnswer RasterAt(const QByteArray& bytes, QSize size, QRect clip = QRect()) {
    return PictureHelper::Answer(RasterAsk(bytes, size, clip));
}

// Every stored form of every kind asked every way; the count of asks.
int AskEveryForm() {
    const struct {
        const char* Name;
        std::function<QByteArray(const TP::TStoredForm&)> Make;
    } kinds[] = {
        {"JPEG", [](const TP::TStoredForm& form) { return TP::TurnedJpeg(form, Block); }},
        {"JPEG progressive", [](const TP::TStoredForm& form) { return TP::TurnedJpeg(form, Block, true); }},
        {"PNG", [](const TP::TStoredForm& form) { return TP::TurnedPng(form, Block); }},
    };
    const struct {
        const char* Name;
        QSize Size;
        QRect Clip;
        QSize Made;
        int Across, Down;
        std::string Letters;
    } asks[] = {
        {"its own size", {}, {}, {16, 24}, 2, 3, TP::UprightLetters},
        {"twice its size", {32, 48}, {}, {32, 48}, 2, 3, TP::UprightLetters},
        {"wider than tall", {40, 30}, {}, {40, 30}, 2, 3, TP::UprightLetters},
        {"its right column's lower two blocks at twice its size",
         {32, 48},
         {16, 16, 16, 32},
         {16, 32},
         1,
         2,
         ".Y"},
        {"its top row at its own size", {16, 24}, {0, 0, 16, 8}, {16, 8}, 2, 1, "RG"},
    };
    int count = 0;
    for (const auto& kind : kinds)
        for (const TP::TStoredForm& form : TP::StoredForms()) {
            SCOPED_TRACE(testing::Message() << kind.Name << ", " << form.Name);
            const QByteArray bytes = kind.Make(form);
            const PictureHelper::TAnswer own = PictureHelper::Answer(PictureHelper::OwnSizeAsk(RasterAsk(bytes)));
            ++count;
            EXPECT_EQ(own.Refusal, TRefusal::None);
            EXPECT_EQ(own.Natural, QSize(16, 24)) << "its own size alone, upright";
            for (const auto& ask : asks) {
                SCOPED_TRACE(ask.Name);
                const PictureHelper::TAnswer answer = RasterAt(bytes, ask.Size, ask.Clip);
                ++count;
                EXPECT_EQ(answer.Refusal, TRefusal::None);
                EXPECT_EQ(answer.Natural, QSize(16, 24));
                EXPECT_EQ(answer.Image.size(), ask.Made);
                EXPECT_EQ(TP::Letters(answer.Image, ask.Across, ask.Down), ask.Letters);
            }
        }
    return count;
}

} // namespace

TEST(TurnedPictures, AnsweredUprightByTheHelperAndInThisProcess) {
    PictureHelper::TLimits limits = PictureHelper::Limits();
    limits.RetryStartMs = 0;
    limits.HungMs = 300;
    {
        SCOPED_TRACE("through the helper");
        const SlowPictures::TScopedLimits scoped(limits);
        const PictureHelper::TCounts before = PictureHelper::Counts();
        const int asked = AskEveryForm();
        EXPECT_EQ(PictureHelper::Counts().Requests - before.Requests, asked);
        EXPECT_EQ(PictureHelper::Counts().DrawnHere, before.DrawnHere);
    }
    {
        SCOPED_TRACE("in this process, its helper ending before it is ready");
        PictureHelper::EndIdleHelpers();
        qputenv("ORVANTO_TEST_HELPER_BROKEN", "1");
        // One start tried; none again for the asks after.
        PictureHelper::TLimits once = limits;
        once.RetryStartMs = PictureHelper::TLimits().RetryStartMs;
        const SlowPictures::TScopedLimits scoped(once);
        const PictureHelper::TCounts before = PictureHelper::Counts();
        const int asked = AskEveryForm();
        EXPECT_EQ(PictureHelper::Counts().DrawnHere - before.DrawnHere, asked);
        EXPECT_EQ(PictureHelper::Counts().Started, before.Started);
        qunsetenv("ORVANTO_TEST_HELPER_BROKEN");
    }
    // The helper back for the tests after.
    const SlowPictures::TScopedLimits scoped(limits);
    const PictureHelper::TCounts before = PictureHelper::Counts();
    EXPECT_EQ(RasterAt(TP::TurnedJpeg(TP::FormOf(PictureHelper::TOrientation::Turned90), Block), {}).Natural,
              QSize(16, 24));
    EXPECT_EQ(PictureHelper::Counts().Started, before.Started + 1);
}

// Turned by 90 degrees at its own size, a picture's pixels are held twice
// for a moment: one whose two copies pass a helper's share (4000 x 3000,
// 46 MiB a copy, in shares of 64 MiB) is asked again, once, of a helper of
// two shares, as any picture that wants more memory than a share.
TEST(TurnedPictures, ATurnThatPassesAShareIsAskedOfTwoShares) {
    PictureHelper::EndIdleHelpers();
    PictureHelper::TLimits limits = PictureHelper::Limits();
    limits.MemoryTotalMb = 256;
    limits.RetryStartMs = 0;
    const SlowPictures::TScopedLimits shares(limits);
    QByteArray png = LargePng::Make(4000, 3000, Qt::red);
    png.insert(8 + 25, TP::PngChunk("eXIf", TP::Exif(6)));
    const PictureHelper::TCounts before = PictureHelper::Counts();
    TRefusal why = TRefusal::Damaged;
    const QImage image = PictureHelper::Decode(png, "png", &why);
    EXPECT_EQ(why, TRefusal::None);
    EXPECT_EQ(image.size(), QSize(3000, 4000));
    EXPECT_EQ(PictureHelper::Counts().Requests - before.Requests, 2) << "refused for its memory, then decoded";
}
