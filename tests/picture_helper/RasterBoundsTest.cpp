// Raster pictures of a few bytes that claim a great deal of work or memory,
// by the helper and by this process where no helper starts: the program's
// own decoding keeps the helper's bounds, its budget of work and a
// helper's share of memory.

#include "platform/metafile/PictureHelper.h"
#include "tests/picture_helper/PictureHelperFixture.h"
#include "tests/support/HostileRasters.h"
#include "tests/support/SlowPictures.h"

#include <gtest/gtest.h>

using Metafile::TRefusal;

namespace {

namespace HRs = HostileRasters;

PictureHelper::TAnswer HostileAt(const QByteArray& bytes, QSize size) {
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    ask.Data = bytes;
    ask.Size = size;
    return PictureHelper::Answer(ask);
}

} // namespace

TEST(RasterBounds, KeptInThisProcessAsByTheHelper) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal ByTheHelper; // a helper of two shares decodes what one cannot hold
    } cases[] = {
        // Its coefficients (512 MiB) beyond a share: here no more is taken.
        {"a progressive JPEG of 328 bytes claiming 16384 x 16384", HRs::JpegOfScans({16384, 16384}, 8),
         TRefusal::None},
        // Its scans' work beyond its budget.
        {"a progressive JPEG of 499 scans claiming 12000 x 12000", HRs::JpegOfScans({12000, 12000}, 499),
         TRefusal::TooComplex},
    };
    PictureHelper::TLimits limits = PictureHelper::Limits();
    limits.RetryStartMs = 0;
    limits.HungMs = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LT(c.Bytes.size(), 10'000);
        {
            SCOPED_TRACE("through the helper");
            const SlowPictures::TScopedLimits scoped(limits);
            const PictureHelper::TCounts before = PictureHelper::Counts();
            EXPECT_EQ(HostileAt(c.Bytes, {1000, 1000}).Refusal, c.ByTheHelper);
            EXPECT_EQ(PictureHelper::Counts().DrawnHere, before.DrawnHere);
        }
        {
            SCOPED_TRACE("in this process, its helper ending before it is ready");
            PictureHelper::EndIdleHelpers();
            qputenv("ORVANTO_TEST_HELPER_BROKEN", "1");
            PictureHelper::TLimits once = limits;
            once.RetryStartMs = PictureHelper::TLimits().RetryStartMs;
            const SlowPictures::TScopedLimits scoped(once);
            const PictureHelper::TCounts before = PictureHelper::Counts();
            EXPECT_EQ(HostileAt(c.Bytes, {1000, 1000}).Refusal, TRefusal::TooComplex);
            EXPECT_EQ(PictureHelper::Counts().DrawnHere - before.DrawnHere, 1);
            qunsetenv("ORVANTO_TEST_HELPER_BROKEN");
        }
    }
    // The helper back for the tests after.
    const SlowPictures::TScopedLimits scoped(limits);
    EXPECT_EQ(HostileAt(HRs::JpegOfScans({64, 64}, 8), {8, 8}).Refusal, TRefusal::None);
}
