/*
 * Checks that a verse mask holds exactly the verses put into it, whether they come from reference
 * ranges or are added by verse number or by book. A helper reads a mask back as text through
 * Contains, and the tests compare that text and the separate Count with expected values, so a
 * wrong verse and a wrong count show up apart. Most expected positions are computed with the
 * versification functions.
 */
#include "foundation/base/ovExceptions.h"
#include "foundation/versification/ovConst.h"
#include "search/BibleSearch.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TBCV BCV(int book, int chapter, int verse) {
    return MakeBCV(book, chapter, verse);
}

// The verses marked, as "first-last" runs.
std::string Runs(const TVerseMask& mask) {
    std::string runs;
    for (int v = 1; v <= BibleVerseCount; ++v) {
        // A run starts where a verse is marked and the one before it is not. Verse 1 asks for
        // verse 0, and a run up to the last verse asks for one past the end, so Contains must
        // answer false there and not throw.
        if (!mask.Contains(v) || mask.Contains(v - 1))
            continue;
        int last = v;
        while (mask.Contains(last + 1))
            ++last;
        runs += (runs.empty() ? "" : " ") + std::to_string(v) + "-" + std::to_string(last);
    }
    return runs;
}

TEST(VerseMask, RangesBecomeTheirVerses) {
    const int exodus = FirstVerseOfBook(2), leviticus = FirstVerseOfBook(3);
    const int john = FirstVerseOfBook(43),
              johnThree = FirstVerseOfChapter(GlobalUtils::BookChapterToChapterIndex(43, 3));
    // Verse 16 of John 3 is johnThree + 15, because johnThree is itself verse 1.
    const struct {
        const char* name;
        TBCVRs ranges;
        std::string runs;
        int count;
    } cases[] = {
        {"nothing", {}, "", 0},
        {"one verse, Last 0",
         {{BCV(43, 3, 16), 0}},
         std::to_string(johnThree + 15) + "-" + std::to_string(johnThree + 15),
         1},
        {"a whole book",
         {{BCV(2, 0, 0), BCV(2, 0, 0)}},
         std::to_string(exodus) + "-" + std::to_string(leviticus - 1),
         leviticus - exodus},
        {"a whole chapter",
         {{BCV(43, 3, 0), BCV(43, 3, 0)}},
         std::to_string(johnThree) + "-" + std::to_string(johnThree + 35),
         36},
        {"verses",
         {{BCV(43, 1, 1), BCV(43, 1, 3)}},
         std::to_string(john) + "-" + std::to_string(john + 2),
         3},
        {"overlapping ranges count once",
         {{BCV(43, 1, 1), BCV(43, 1, 3)}, {BCV(43, 1, 2), BCV(43, 1, 5)}},
         std::to_string(john) + "-" + std::to_string(john + 4),
         5},
        {"an end before its start marks nothing", {{BCV(43, 1, 3), BCV(43, 1, 1)}}, "", 0},
        {"the entire Bible", {{BCV(1, 1, 1), BCV(66, 22, 21)}}, "1-31102", BibleVerseCount},
    };
    for (const auto& c : cases) {
        const TVerseMask mask = RangeToVerseMask(c.ranges);
        EXPECT_EQ(Runs(mask), c.runs) << c.name;
        EXPECT_EQ(mask.Count(), c.count) << c.name;
    }
}

TEST(VerseMask, VersesAndBooks) {
    TVerseMask mask;
    mask.AddBook(66);
    mask.AddVerses(5, 7);
    mask.AddVerses(6, 9);
    mask.AddVerses(9, 8); // nothing
    EXPECT_EQ(Runs(mask), "5-9 " + std::to_string(FirstVerseOfBook(66)) + "-31102");
    // The ranges 5-7 and 6-9 share verses 6 and 7, so they add 5 verses, not 3 + 4 = 7.
    EXPECT_EQ(mask.Count(), 5 + BibleVerseCount - FirstVerseOfBook(66) + 1);
    EXPECT_FALSE(mask.Contains(0));
    EXPECT_FALSE(mask.Contains(BibleVerseCount + 1));
    EXPECT_EQ(TVerseMask::EntireBible().Count(), BibleVerseCount);

    // This call must throw before it marks verses 1 to 3, or the count at the end would be three
    // higher.
    EXPECT_THROW(mask.AddVerses(0, 3), ERangeError);
    EXPECT_THROW(mask.AddVerses(31100, 31103), ERangeError);
    EXPECT_THROW(mask.AddBook(0), ERangeError);
    EXPECT_THROW(mask.AddBook(67), ERangeError);
    EXPECT_EQ(mask.Count(), 5 + BibleVerseCount - FirstVerseOfBook(66) + 1);
}

} // namespace
