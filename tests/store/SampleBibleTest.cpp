/*
 * Opens the generated sample Bible through TBibleModule and checks verses from the start, middle
 * and end of the running verse numbering, then two named properties; without the sample file it
 * skips.
 */
#include "store/TBibleModule.h"
#include "tests/store/VolumeTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

namespace {

// The sample Bible made from the King James Version, when it has been made.
TEST(SampleBible, VersesReadBackWithTheirTags) {
    const QString path = SampleBibleFile();
    if (path.isEmpty())
        GTEST_SKIP() << "no sample Bible";
    // Declared before the module, so the folder holding the index path is removed only after the
    // module is destroyed.
    QTemporaryDir dir;
    TBibleModule kjv(path, true, {}, dir.filePath(QStringLiteral("kjv.idx")));
    EXPECT_TRUE(kjv.IsUtf8());
    EXPECT_EQ(kjv.GetKind(), bkWholeBible);
    EXPECT_NE(kjv.GetVerse(1).find("In the beginning<WH7225> God<WH430> created<WH1254> the heaven<WH8064>"),
              std::string::npos);
    EXPECT_NE(kjv.GetVerse(26137).find("For<WG1063> God<WG2316> so<WG3779> loved<WG25> the world<WG2889>"),
              std::string::npos); // John 3:16
    EXPECT_EQ(kjv.GetVerse(31102).substr(0, 15), "The grace<WG548");
    EXPECT_EQ(kjv.GetProperty(QStringLiteral("short.title")), QStringLiteral("KJV"));
    EXPECT_EQ(kjv.GetProperty(QStringLiteral("lang")), QStringLiteral("eng"));
}

} // namespace
