/*
 * Checks how lists of verse ranges are cut into reading sessions, either into a wanted number or
 * by a wanted size. Ranges are built from plain numbers, and the sessions that come back are
 * turned into dotted strings, so a whole split is compared as one list. An empty string stands for
 * a session with nothing to read. No plan file or window is needed, but the expected cuts rest on
 * real chapter lengths, such as 31 verses in Genesis 1.
 */
#include "studytools/readingplans/uReadingPlanUtils.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ReadingPlanUtils;

namespace {

// Both ends belong to the range. Verse 0 takes in the whole chapter and chapter 0 the whole book,
// so a range ending at 44, 0, 0 runs to Acts 28:31.
TBCVR Span(int b1, int c1, int v1, int b2, int c2, int v2) {
    return {MakeBCV(b1, c1, v1), MakeBCV(b2, c2, v2)};
}

// "1.1.1-1.1.31" per range, "; " between ranges, one entry per session.
std::vector<std::string> Texts(const TBCVRsArray& sessions) {
    std::vector<std::string> texts;
    for (const TBCVRs& session : sessions) {
        std::string text;
        for (const TBCVR& range : session)
            text += (text.empty() ? "" : "; ") + BCVRToDottedStr(range);
        texts.push_back(text);
    }
    return texts;
}

TEST(ReadingPlanSplit, ChapterEnd) {
    EXPECT_TRUE(IsChapterEnd(31));     // Gen 1:31
    EXPECT_FALSE(IsChapterEnd(30));    // Gen 1:30
    // The last verse of all has no verse after it to compare with, so it is tried on its own.
    EXPECT_TRUE(IsChapterEnd(31102));  // Rev 22:21
    EXPECT_FALSE(IsChapterEnd(31101)); // Rev 22:20
}

// Where fewer sessions than requested have text, they are spread by a whole-number step. Three
// units into 7 give 7 / 3 = 2, hence positions 0, 2 and 4, and the rest stay empty. Five
// chapter-sized sessions into 10 likewise stand two apart.
TEST(ReadingPlanSplit, IntoSessions) {
    using S = std::vector<std::string>;
    const struct {
        const char* what;
        // Order and repeats are kept, so a passage given twice is read twice. A range that ends
        // before it starts adds no units.
        TBCVRs passages;
        // The result has exactly this many entries, even when there is too little text to fill
        // them.
        int requested;
        // With ruChapters a range is widened to whole chapters before it is cut: 1.1.5 to 1.2.3
        // becomes 1.1.1 to 1.2.25.
        TReadingUnit unit;
        // Lets cuts between verses move to chapter ends. It changes nothing for chapters, where 28
        // into 3 gives 10, 9 and 9, nor at exactly 10 verses a session.
        bool prefer;
        S sessions;
    } cases[] = {
        {"80 verses into 3, cuts move to the chapter ends",
         {Span(1, 1, 1, 1, 3, 24)},
         3,
         ruVerses,
         true,
         {"1.1.1-1.1.31", "1.2.1-1.2.25", "1.3.1-1.3.24"}},
        {"111 verses into 10 evenly: one session of 12, then 11 each",
         {Span(1, 1, 1, 1, 5, 5)},
         10,
         ruVerses,
         false,
         {"1.1.1-1.1.12", "1.1.13-1.1.23", "1.1.24-1.2.3", "1.2.4-1.2.14", "1.2.15-1.2.25", "1.3.1-1.3.11",
          "1.3.12-1.3.22", "1.3.23-1.4.9", "1.4.10-1.4.20", "1.4.21-1.5.5"}},
        {"111 verses into 10 by chapter ends: 5 sessions, spread two apart",
         {Span(1, 1, 1, 1, 5, 5)},
         10,
         ruVerses,
         true,
         {"1.1.1-1.1.31", "", "1.2.1-1.2.25", "", "1.3.1-1.3.24", "", "1.4.1-1.4.26", "", "1.5.1-1.5.5", ""}},
        {"100 verses into 10: exactly 10 a session is split evenly",
         {Span(1, 1, 1, 1, 4, 20)},
         10,
         ruVerses,
         true,
         {"1.1.1-1.1.10", "1.1.11-1.1.20", "1.1.21-1.1.30", "1.1.31-1.2.9", "1.2.10-1.2.19", "1.2.20-1.3.4",
          "1.3.5-1.3.14", "1.3.15-1.3.24", "1.4.1-1.4.10", "1.4.11-1.4.20"}},
        {"a cut on a chapter end stays",
         {Span(1, 1, 1, 1, 3, 6)},
         2,
         ruVerses,
         true,
         {"1.1.1-1.1.31", "1.2.1-1.3.6"}},
        {"a chapter end before a gap does not attract the cut; the last unit stops the search",
         {Span(1, 2, 1, 1, 2, 25), Span(2, 1, 1, 2, 1, 22)},
         4,
         ruVerses,
         true,
         {"1.2.1-1.2.11", "1.2.12-1.2.23", "1.2.24-1.2.25; 2.1.1-2.1.10", "2.1.11-2.1.22"}},
        {"a gap before any chapter end stops the search",
         {Span(1, 1, 1, 1, 1, 15), Span(1, 1, 20, 1, 1, 31)},
         2,
         ruVerses,
         true,
         {"1.1.1-1.1.13", "1.1.14-1.1.15; 1.1.20-1.1.31"}},
        {"chapters: a part of a chapter brings the whole chapter",
         {Span(1, 1, 5, 1, 2, 3)},
         1,
         ruChapters,
         true,
         {"1.1.1-1.2.25"}},
        {"chapters with prefer set are split evenly",
         {Span(40, 1, 0, 40, 28, 0)},
         3,
         ruChapters,
         true,
         {"40.1.1-40.10.42", "40.11.1-40.19.30", "40.20.1-40.28.20"}},
        {"3 units into 7: positions 0, 2 and 4",
         {Span(1, 1, 1, 1, 1, 3)},
         7,
         ruVerses,
         false,
         {"1.1.1", "", "1.1.2", "", "1.1.3", "", ""}},
        {"5 units into 12: step 2",
         {Span(1, 1, 1, 1, 1, 5)},
         12,
         ruVerses,
         true,
         {"1.1.1", "", "1.1.2", "", "1.1.3", "", "1.1.4", "", "1.1.5", "", "", ""}},
        {"a passage read twice brings its verses twice",
         {Span(1, 1, 1, 1, 1, 3), Span(1, 1, 1, 1, 1, 3)},
         1,
         ruVerses,
         false,
         {"1.1.1-1.1.3; 1.1.1-1.1.3"}},
        {"a range ending before it starts brings nothing",
         {Span(1, 2, 1, 1, 1, 1), Span(1, 1, 1, 1, 1, 2)},
         2,
         ruVerses,
         false,
         {"1.1.1", "1.1.2"}},
        {"no units: empty sessions", {}, 3, ruVerses, true, {"", "", ""}},
        {"no session asked for", {Span(1, 1, 1, 1, 1, 3)}, 0, ruVerses, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texts(SplitIntoSessions(c.passages, c.requested, c.unit, c.prefer)), c.sessions) << c.what;
}

TEST(ReadingPlanSplit, BySessionSize) {
    using S = std::vector<std::string>;
    // The last session takes what is left: 10 verses by 3 give 3, 3, 3 and 1.
    EXPECT_EQ(Texts(SplitBySessionSize({Span(1, 1, 1, 1, 1, 10)}, 3, ruVerses)),
              (S{"1.1.1-1.1.3", "1.1.4-1.1.6", "1.1.7-1.1.9", "1.1.10"}));
    // Gospel & Acts in 3 chapters: 117 chapters, 39 sessions.
    const TBCVRsArray gospels = SplitBySessionSize({Span(40, 1, 0, 44, 0, 0)}, 3, ruChapters);
    // 28 + 16 + 24 + 21 + 28 chapters make 117, and 117 / 3 = 39. It is an ASSERT because index 38
    // is read next.
    ASSERT_EQ(gospels.size(), 39u);
    EXPECT_EQ(Texts({gospels[0], gospels[38]}), (S{"40.1.1-40.3.17", "44.26.1-44.28.31"}));
    // With no text there are no sessions at all, whereas splitting into a fixed number returns
    // that many empty ones. A size of 0 also gives an empty result.
    EXPECT_TRUE(SplitBySessionSize({}, 3, ruVerses).empty());
    EXPECT_TRUE(SplitBySessionSize({Span(1, 1, 1, 1, 1, 10)}, 0, ruVerses).empty());
}

} // namespace
