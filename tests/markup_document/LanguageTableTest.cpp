#include "markup/document/LanguageTable.h"

#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

namespace {

TEST(LanguageTable, CodesToIndexes) {
    struct Case {
        const char16_t* code;
        bool aliases;
        int index;
    };
    const Case cases[] = {
        {u"ENG", false, 12},
        {u"eng", true, 12},
        {u"en", true, 12},    // enm en and ang en find nothing first
        {u"en", false, -1},   // two letters need the pairs
        {u"alb", true, 1},    // alb sq -> sq -> alb (no row), then sqi
        {u"alb", false, -1},
        {u"el", true, 19},    // gre el
        {u"gr", true, 19},    // ell gr finds nothing, el gr is skipped, gre gr
        {u"br", true, -1},    // bre br: bre is no row
        {u"afr", false, 0},
        {u"cat", false, 76},
        {u"ger", true, 18},   // ger de -> deu
        {u"cze", true, 9},    // cze cs -> ces
        {u"zz", true, -1},
        {u"xyz", true, -1},
        {u"", true, -1},
        {u"english", true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageCodeToIndex(QStringView(c.code), c.aliases), c.index) << QString::fromUtf16(c.code).toStdString();
}

TEST(LanguageTable, NamesAndFlags) {
    EXPECT_EQ(LanguageName(u"fre"), QStringLiteral("French"));
    EXPECT_EQ(LanguageName(u"de"), QStringLiteral("German"));
    EXPECT_EQ(LanguageName(u"qqq"), QStringLiteral("qqq"));
    EXPECT_EQ(LanguageFlagIndex(u"qqq"), -1);
    EXPECT_EQ(LanguageFlagIndex(u"he"), 21);
    EXPECT_EQ(LanguageIndexByName(u"brazilian PORTUGUESE"), 74);
    EXPECT_EQ(LanguageRow(74).Code, std::u16string_view(u"br"));
    EXPECT_EQ(LanguageIndexByName(u"Klingon"), -1);
    EXPECT_THROW(LanguageRow(77), ERangeError);
    for (int i = 0; i < LanguageCount; ++i)
        EXPECT_EQ(LanguageRow(i).FlagIndex, i);
}

// Every flag is a picture of the list's size, and the flags tell most
// languages apart.
TEST(LanguageTable, FlagsAreDrawn) {
    QSet<QByteArray> distinct;
    for (int i = 0; i < LanguageCount; ++i) {
        const QImage flag = LanguageFlag(i);
        ASSERT_EQ(flag.size(), QSize(16, 11)) << i;
        EXPECT_EQ(flag.pixelColor(8, 5).alpha(), 255) << i;
        distinct.insert(QByteArray(reinterpret_cast<const char*>(flag.constBits()), int(flag.sizeInBytes())));
    }
    EXPECT_GE(distinct.size(), 70);
    EXPECT_TRUE(LanguageFlag(-1).isNull());
    EXPECT_TRUE(LanguageFlag(LanguageCount).isNull());
}

} // namespace
