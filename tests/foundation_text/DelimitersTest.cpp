// The word-delimiter set.

#include "foundation/text/ovDelimitersConst.h"

#include <gtest/gtest.h>

namespace {

TEST(WordDelimiters, SizeOrderAndEnds) {
    const QString d = GetWordDelimiters();
    ASSERT_EQ(d.size(), 3639);
    EXPECT_EQ(d.front(), QChar(0x0000));
    EXPECT_EQ(d.back(), QChar(0xFFFD));
    int runs = 1;
    for (qsizetype i = 1; i < d.size(); ++i) {
        ASSERT_LT(d[i - 1].unicode(), d[i].unicode()) << "at " << i;
        if (d[i].unicode() != d[i - 1].unicode() + 1)
            ++runs;
    }
    EXPECT_EQ(runs, 160);
}

// The runs the set is known by: each whole, and the characters just outside
// it not in the set.
TEST(WordDelimiters, TellingRuns) {
    const struct {
        char16_t First, Last;
    } runs[] = {{0x0000, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A0, 0x00A9},
                {0x00AB, 0x00AC}, {0x00AE, 0x00B1}, {0x00B4, 0x00B4}, {0x00BB, 0x00BB}, {0x00BF, 0x00BF},
                {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x2000, 0x200B}, {0x2010, 0x2029}, {0x202F, 0x2054},
                {0x2190, 0x23D0}, {0x2500, 0x2617}, {0x27F0, 0x2B0D}, {0x3000, 0x3004}, {0x3300, 0x33FF},
                {0x4DC0, 0x4DFF}, {0xA490, 0xA4C6}, {0xFF01, 0xFF0F}, {0xFFFD, 0xFFFD}};
    for (const auto& run : runs) {
        for (char32_t c = run.First; c <= run.Last; ++c)
            EXPECT_TRUE(IsWordDelimiterChar(QChar(char16_t(c)))) << std::hex << unsigned(c);
        if (run.First > 0) {
            EXPECT_FALSE(IsWordDelimiterChar(QChar(char16_t(run.First - 1))))
                << std::hex << unsigned(run.First);
        }
        if (run.Last < 0xFFFF) {
            EXPECT_FALSE(IsWordDelimiterChar(QChar(char16_t(run.Last + 1))))
                << std::hex << unsigned(run.Last);
        }
    }
}

TEST(WordDelimiters, ChangesSinceUnicode4AndExclusions) {
    // In: categories of 4.0.0 that changed since; the no-break space, an
    // apostrophe and a hyphen-minus.
    for (char16_t c : std::initializer_list<char16_t>{0x02EC, 0x0374, 0x180E, 0x200B, 0x2132, 0x00A0, 0x02C2,
                                                      0x0027, 0x002D})
        EXPECT_TRUE(IsWordDelimiterChar(QChar(c))) << std::hex << unsigned(c);
    // Out: soft hyphen, micro sign, C1 controls, modifier letters, the
    // object replacement character, a 4.0.0 enclosing mark, digits and
    // other numbers, characters assigned later, surrogates, private use.
    for (char16_t c : std::initializer_list<char16_t>{0x00AD, 0x00B5, 0x0080, 0x009F, 0x007F, 0x02C6, 0x02B9,
                                                      0xFFFC, 0x06DE, 0x00B2, 0x00BC, 0x2E00, 0x23D1, 0x2692,
                                                      0x0606, 0xD800, 0xE000, 0x61, 0x37})
        EXPECT_FALSE(IsWordDelimiterChar(QChar(c))) << std::hex << unsigned(c);
}

} // namespace
