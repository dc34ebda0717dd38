/*
 * Checks the arithmetic of Bible references: the fixed chapter and verse tables, the packed form
 * of a reference, the running verse and chapter indexes, and ranges and lists built from them.
 * Totals and known verses pin down the tables, and a walk over every verse index checks that the
 * conversions undo each other. The range, list and text tests then rely on those conversions. Most
 * cases sit at a chapter, book or Bible boundary, where an error by one would show.
 */
#include "foundation/versification/ovConst.h"
#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace GlobalUtils;

namespace {

// MakeBCV leaves the lowest byte at 0, and the span is placed there. A span above 255 would run
// into the verse byte, as it is not checked here.
TBCV B(int book, int chapter, int verse, int span = 0) {
    return MakeBCV(book, chapter, verse) | TBCV(span);
}

// Makes failures readable. The dotted form leaves out the span byte, so a comparison through Text
// does not see a difference in spans.
std::string Text(const TBCVR& r) {
    return BCVToDottedStr(r.First) + ".." + BCVToDottedStr(r.Last);
}

TEST(Versification, TablesHoldTheFixedCounts) {
    int chapters = 0;
    for (int b = 1; b <= BibleBookCount; ++b) {
        chapters += BookInfos(b).ChapterCount;
        EXPECT_EQ(BookInfos(b).Names.size(), 4u) << b;
    }
    EXPECT_EQ(chapters, 1189);

    // The starting values lie at the opposite ends, so the first chapter already replaces both.
    int verses = 0, smallest = 255, largest = 0;
    for (int c = 1; c <= BibleChapterCount; ++c) {
        verses += VersesPerChapter(c);
        smallest = std::min(smallest, VersesPerChapter(c));
        largest = std::max(largest, VersesPerChapter(c));
    }
    EXPECT_EQ(verses, 31102);
    EXPECT_EQ(smallest, 2);
    EXPECT_EQ(largest, 176);

    // Includes chapters whose verse counts differ between Bible editions, to fix which numbering
    // the tables follow.
    const struct {
        int book, chapter, verses;
    } counts[] = {{1, 1, 31},  {2, 8, 32},  {4, 30, 16}, {19, 3, 8},   {19, 119, 176}, {39, 1, 14},
                  {39, 2, 17}, {39, 3, 18}, {39, 4, 6},  {29, 3, 21},  {45, 16, 27},   {47, 13, 14},
                  {64, 1, 14}, {66, 12, 17}};
    for (const auto& c : counts)
        EXPECT_EQ(VersesPerChapter(BookChapterToChapterIndex(c.book, c.chapter)), c.verses)
            << c.book << "." << c.chapter;
    // Malachi has four chapters and Joel three here; the Hebrew Bible divides them into three and
    // four.
    EXPECT_EQ(BookInfos(39).ChapterCount, 4);
    EXPECT_EQ(BookInfos(29).ChapterCount, 3);
    for (int book : {31, 57, 63, 64, 65})
        EXPECT_EQ(BookInfos(book).ChapterCount, 1) << book;
    int oneChapterBooks = 0;
    // Starts at -1 and ends at 67 on purpose: numbers outside the 66 books must simply count as
    // false, without an exception.
    for (int book = -1; book <= BibleBookCount + 1; ++book)
        oneChapterBooks += IsOneChapterBook(book);
    EXPECT_EQ(oneChapterBooks, 5);
    EXPECT_TRUE(IsOneChapterBook(31) && IsOneChapterBook(65));

    EXPECT_EQ(FirstChapterOfBook(1), 1);
    EXPECT_EQ(FirstChapterOfBook(19), 479);
    EXPECT_EQ(FirstChapterOfBook(40), 930);
    EXPECT_EQ(FirstChapterOfBook(66), 1168);
    // One past the last book is allowed and gives one past the last chapter, 1189 + 1. The length
    // of any book is then the difference of two neighbouring starts, with no special case for the
    // last.
    EXPECT_EQ(FirstChapterOfBook(67), 1190);
    EXPECT_EQ(FirstVerseOfChapter(1), 1);
    // The same end mark for verses: 31102 + 1.
    EXPECT_EQ(FirstVerseOfChapter(1190), 31103);
    EXPECT_EQ(FirstVerseOfBook(19), 13941);
    EXPECT_EQ(FirstVerseOfBook(40), 23146);
    EXPECT_EQ(FirstVerseOfBook(66), 30699);
    EXPECT_EQ(FirstVerseOfBook(67), 31103);
}

TEST(Versification, TableIndexesOutsideTheVersificationThrow) {
    // Wrapped in lambdas so that each call runs inside EXPECT_THROW. The start tables accept one
    // past the end, which is why 68 and 1191 are used there where other calls already fail at 67
    // or 1190.
    const std::function<void()> calls[] = {
        [] { BookInfos(0); },
        [] { BookInfos(67); },
        [] { VersesPerChapter(0); },
        [] { VersesPerChapter(1190); },
        [] { FirstChapterOfBook(68); },
        [] { FirstVerseOfChapter(1191); },
        [] { FirstVerseOfBook(0); },
        [] { VerseIndexToBCV(0); },
        [] { VerseIndexToBCV(31103); },
        [] { ChapterIndexOfVerseIndex(-5); },
        [] { ChapterNumberOfChapterIndex(1190); },
        [] { VerseNumberOfVerseIndex(0); },
        [] { BookChapterToChapterIndex(68, 1); },
        [] { VerseIndexToVsRefArray(40000); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_THROW(calls[i](), ERangeError) << "call " << i;
    // The functions that look up a book answer 0 for an unknown index instead of throwing.
    EXPECT_EQ(BookOfChapterIndex(0), 0);
    EXPECT_EQ(BookOfChapterIndex(1190), 0);
    EXPECT_EQ(BookOfVerseIndex(31103), 0);
}

TEST(Versification, PackingAndItsTextForms) {
    // 43 is 0x2B, 3 is 0x03 and 16 is 0x10, each in a byte of its own, with the span byte 0 at the
    // end.
    EXPECT_EQ(MakeBCV(43, 3, 16), 0x2B031000u);
    EXPECT_EQ(StrsToBCV("43", "3", "16"), 0x2B031000u);
    EXPECT_THROW(MakeBCV(256, 1, 1), ERangeError);
    EXPECT_THROW(MakeBCV(1, -1, 1), ERangeError);
    // A number that does not fit a byte is a range error; text that is no number, or too large for
    // an integer, is a conversion error.
    EXPECT_THROW(StrsToBCV("1", "300", "1"), ERangeError);
    EXPECT_THROW(StrsToBCV("1", "x", "1"), EConvertError);
    EXPECT_THROW(StrsToBCV("1", "", "1"), EConvertError);
    EXPECT_THROW(StrsToBCV("99999999999", "1", "1"), EConvertError);
    // The book sits in the highest byte and the verse below the chapter, so packed values can be
    // compared and sorted directly.
    EXPECT_TRUE(B(1, 2, 3) < B(1, 3, 1) && B(1, 150, 1) < B(2, 1, 1)) << "numeric order is canonical order";

    EXPECT_EQ(BCVToDottedStr(B(43, 3, 16, 7)), "43.3.16");
    EXPECT_EQ(BCVRToDottedStr({B(43, 3, 16), B(43, 3, 18)}), "43.3.16-43.3.18");
    // A Last equal to First and a Last of 0 both mean a single verse and give the same text.
    EXPECT_EQ(BCVRToDottedStr({B(43, 3, 16), B(43, 3, 16)}), "43.3.16");
    EXPECT_EQ(BCVRToDottedStr({B(43, 3, 16), 0}), "43.3.16");
}

TEST(Versification, EveryVerseIndexRoundTrips) {
    // Zero lies below every valid reference, so the strict comparison holds from the first verse
    // on.
    TBCV previous = 0;
    for (int i = 1; i <= BibleVerseCount; ++i) {
        const TBCV bcv = VerseIndexToBCV(i);
        // Together with the strict growth checked below, this shows that no two indexes share a
        // reference.
        ASSERT_EQ(BCVToVerseIndex(bcv), i);
        ASSERT_TRUE(IsValidBCV(bcv)) << i;
        ASSERT_GT(bcv, previous) << i;
        ASSERT_EQ(BookOfVerseIndex(i), BCVBook(bcv)) << i;
        ASSERT_EQ(VerseNumberOfVerseIndex(i), BCVVerse(bcv)) << i;
        ASSERT_EQ(ChapterIndexOfVerseIndex(i), BookChapterToChapterIndex(BCVBook(bcv), BCVChapter(bcv))) << i;
        uint8_t book, chapter, verse;
        VerseIndexToBookChapterVerse(i, book, chapter, verse);
        ASSERT_EQ(MakeBCV(book, chapter, verse), bcv) << i;
        previous = bcv;
    }
    // The same round trip for chapters, through book and chapter number and back.
    for (int c = 1; c <= BibleChapterCount; ++c)
        ASSERT_EQ(BookChapterToChapterIndex(BookOfChapterIndex(c), ChapterNumberOfChapterIndex(c)), c) << c;
}

TEST(Versification, IndexesOfKnownVerses) {
    EXPECT_EQ(VerseIndexToBCV(1), B(1, 1, 1));
    // Malachi 4:6 and Matthew 1:1 are neighbours in the index, across the boundary of the
    // Testaments.
    EXPECT_EQ(VerseIndexToBCV(23145), B(39, 4, 6));
    EXPECT_EQ(VerseIndexToBCV(23146), B(40, 1, 1));
    EXPECT_EQ(VerseIndexToBCV(31102), B(66, 22, 21));
    EXPECT_EQ(BCVToVerseIndex(B(43, 3, 16)), 26137);
    EXPECT_EQ(BCVToVerseIndex(B(43, 3, 16, 9)), 26137) << "the span byte is ignored";
    // Whole-chapter references, missing chapters and missing verses give -1 rather than an
    // exception, so callers have to test the result.
    for (TBCV bcv : {B(43, 3, 0), B(43, 0, 16), B(67, 1, 1), B(1, 51, 1), B(1, 1, 32), TBCV(0)})
        EXPECT_EQ(BCVToVerseIndex(bcv), -1) << BCVToDottedStr(bcv);
    EXPECT_EQ(BookChapterVerseToVerseIndex(19, 119, 176), BCVToVerseIndex(B(19, 119, 176)));
}

TEST(Versification, Validation) {
    // A verse of 0 is valid as the whole chapter, but a chapter of 0 is not. The span byte takes
    // no part in the check.
    const struct {
        TBCV bcv;
        bool valid;
    } refs[] = {{B(19, 119, 176), true}, {B(19, 119, 177), false}, {B(19, 151, 1), false}, {B(1, 1, 0), true},
                {B(1, 0, 0), false},     {B(0, 1, 1), false},      {B(67, 1, 1), false},   {B(1, 1, 1, 200), true}};
    for (const auto& c : refs)
        EXPECT_EQ(IsValidBCV(c.bcv), c.valid) << BCVToDottedStr(c.bcv);

    // Last may be 0, but if given it must name a real verse not before First. A whole chapter is
    // accepted as First, yet not as Last.
    const struct {
        TBCVR range;
        bool valid;
    } ranges[] = {
        {{B(1, 1, 1), 0}, true},
        {{B(1, 1, 1), B(1, 1, 1)}, true},
        {{B(1, 1, 1), B(2, 1, 5)}, true},
        {{B(1, 1, 0), 0}, true},
        {{B(1, 1, 5), B(1, 1, 4)}, false},  // Last before First
        {{B(1, 1, 1), B(1, 2, 0)}, false},  // chapter-level Last
        {{B(1, 1, 1), B(1, 1, 32)}, false}, // no such verse
        {{B(1, 0, 0), 0}, false},
    };
    for (const auto& c : ranges)
        EXPECT_EQ(IsValidBCVR(c.range), c.valid) << Text(c.range);

    // The two ways of writing a single verse count as the same range.
    EXPECT_TRUE(SameBCVR({B(1, 1, 1), 0}, {B(1, 1, 1), B(1, 1, 1)}));
    EXPECT_FALSE(SameBCVR({B(1, 1, 1), 0}, {B(1, 1, 1), B(1, 1, 2)}));
    EXPECT_FALSE(SameBCVR({B(1, 1, 1), 0}, {B(1, 1, 2), 0}));
}

TEST(Versification, SpansCountVersesAcrossChaptersAndBooks) {
    // A span counts the verses after the first: Genesis 50:26 plus one runs on into Exodus 1:1.
    // First keeps its span byte in the result.
    EXPECT_EQ(SpanBCVToBCVR(B(1, 50, 26, 1)), (TBCVR{B(1, 50, 26, 1), B(2, 1, 1)}));
    EXPECT_EQ(SpanBCVToBCVR(B(1, 50, 26)), (TBCVR{B(1, 50, 26), 0}));
    // One verse past Revelation 22:21 has no index, so the span cannot be resolved.
    EXPECT_THROW(SpanBCVToBCVR(B(66, 22, 21, 1)), ERangeError);
    EXPECT_THROW(SpanBCVToBCVR(B(43, 3, 0, 5)), ERangeError) << "a chapter has no index to count from";

    // The distance does not fit one byte, so it stops at 255; turning the result back into a range
    // would give a shorter one.
    EXPECT_EQ(BCVRToSpanBCV({B(1, 1, 1), B(2, 1, 1)}), B(1, 1, 1, 255)) << "1533 verses apart";
    // The old span of 4 is replaced by the real distance: 1:31 to 2:1 to 2:2 is 2.
    EXPECT_EQ(BCVRToSpanBCV({B(1, 1, 31, 4), B(1, 2, 2)}), B(1, 1, 31, 2));
    EXPECT_EQ(BCVRToSpanBCV({B(1, 1, 1, 4), 0}), B(1, 1, 1));
    EXPECT_THROW(BCVRToSpanBCV({B(1, 1, 2), B(1, 1, 1)}), ERangeError);

    EXPECT_EQ(BCVRVerseCount({B(1, 1, 1), 0}), 1);
    // Both ends count: 1:30, 1:31, 2:1 and 2:2.
    EXPECT_EQ(BCVRVerseCount({B(1, 1, 30), B(1, 2, 2)}), 4);

    EXPECT_EQ(BCVRToBCVs({B(1, 1, 30), B(1, 2, 1)}), (TBCVs{B(1, 1, 30), B(1, 1, 31), B(1, 2, 1)}));
    EXPECT_EQ(BCVRToBCVs({B(1, 1, 30), 0}), (TBCVs{B(1, 1, 30)}));
    // The number of verses is last minus first plus one, here 29 - 30 + 1 = 0. One verse further
    // back it becomes negative, and that throws.
    EXPECT_TRUE(BCVRToBCVs({B(1, 1, 30), B(1, 1, 29)}).empty()) << "one verse back: empty";
    EXPECT_THROW(BCVRToBCVs({B(1, 1, 30), B(1, 1, 28)}), ERangeError);
}

TEST(Versification, RangeOperations) {
    using Op = std::function<TBCVR(TBCVR)>;
    // Turns a function that changes its argument into one that returns the result, so that all
    // operations fit one table. The range is passed by value, so the inputs in the table stay as
    // written.
    auto inPlace = [](void (*f)(TBCVR&)) {
        return Op([f](TBCVR r) {
            f(r);
            return r;
        });
    };
    const Op complete = inPlace(CompleteBCVR), collapse = inPlace(CollapseBCVRToChapters),
             expand = inPlace(ExpandChapterBCVR), clamp = inPlace(ClampBCVRVerses),
             fixOneChapter = inPlace(FixOneChapterBookBCVR);
    auto shift = [](int n) { return Op([n](TBCVR r) { return ShiftBCVR(r, n); }); };
    // Genesis 2 has 25 verses, so 1:1 to 2:25 collapses to whole chapters and 1:1 to 2:24 does
    // not. In a one-chapter book the chapter number is read as the verse: 65.5.0 becomes 65.1.5. A
    // shift crosses chapters, 1:30 plus 2 being 2:1, and stops at either end of the Bible. A range
    // already at the end comes back whole instead of shrinking to its last verse.
    const struct {
        const char* name;
        Op op;
        TBCVR in, out;
    } cases[] = {
        {"complete open ends", complete, {B(40, 0, 0), B(43, 0, 0)}, {B(40, 1, 1), B(43, 21, 25)}},
        {"complete chapter", complete, {B(19, 119, 0), B(19, 119, 0)}, {B(19, 119, 1), B(19, 119, 176)}},
        {"collapse whole chapters", collapse, {B(1, 1, 1), B(1, 2, 25)}, {B(1, 1, 0), B(1, 2, 0)}},
        {"collapse needs a full last chapter", collapse, {B(1, 1, 1), B(1, 2, 24)}, {B(1, 1, 1), B(1, 2, 24)}},
        {"collapse needs First below Last", collapse, {B(1, 1, 1), 0}, {B(1, 1, 1), 0}},
        {"expand a chapter", expand, {B(43, 3, 0), 0}, {B(43, 3, 1), B(43, 3, 36)}},
        {"expand leaves ranges", expand, {B(43, 3, 0), B(43, 4, 0)}, {B(43, 3, 0), B(43, 4, 0)}},
        {"clamp both ends", clamp, {B(1, 1, 99), B(1, 2, 99)}, {B(1, 1, 31), B(1, 2, 25)}},
        {"clamp keeps unknown chapters", clamp, {B(1, 51, 99), 0}, {B(1, 51, 99), 0}},
        {"one-chapter book", fixOneChapter, {B(65, 5, 0), B(57, 3, 2)}, {B(65, 1, 5), B(57, 1, 3)}},
        {"not a one-chapter book", fixOneChapter, {B(66, 5, 0), 0}, {B(66, 5, 0), 0}},
        {"shift a verse", shift(2), {B(1, 1, 30), 0}, {B(1, 2, 1), B(1, 2, 1)}},
        {"shift stops at the end", shift(5), {B(66, 22, 21), 0}, {B(66, 22, 21), B(66, 22, 21)}},
        {"shift stops at the start", shift(-5), {B(1, 1, 2), 0}, {B(1, 1, 1), B(1, 1, 1)}},
        {"shift a range", shift(-1), {B(2, 1, 1), B(2, 1, 3)}, {B(1, 50, 26), B(2, 1, 2)}},
        {"shift a range past the end", shift(5), {B(66, 22, 20), B(66, 22, 21)}, {B(66, 22, 20), B(66, 22, 21)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.op(c.in)), Text(c.out)) << c.name;

    // A named variable is needed because the function changes its argument through a reference.
    TBCVR noBook{B(1, 1, 1), 0};
    EXPECT_THROW(CompleteBCVR(noBook), ERangeError) << "Last must carry a book";
    TBCVR noChapter{B(1, 51, 0), 0};
    EXPECT_THROW(ExpandChapterBCVR(noChapter), ERangeError);
}

TEST(Versification, Lists) {
    // Neighbouring indexes join into one range. The lone 9 gets a Last equal to its First, not 0.
    EXPECT_EQ(VerseIndexListToBCVRs({5, 6, 7, 9}),
              (TBCVRs{{B(1, 1, 5), B(1, 1, 7)}, {B(1, 1, 9), B(1, 1, 9)}}));
    EXPECT_TRUE(VerseIndexListToBCVRs({}).empty());
    // Chapters 50 and 51 are Genesis 50 and Exodus 1: runs are joined across a book boundary as
    // well.
    EXPECT_EQ(ChapterIndexListToBCVRs({1, 2, 50, 51}),
              (TBCVRs{{B(1, 1, 1), B(1, 2, 25)}, {B(1, 50, 1), B(2, 1, 22)}}));
    EXPECT_EQ(ChapterIndexListToBCVRs({1189}), (TBCVRs{{B(66, 22, 1), B(66, 22, 21)}}));
    // Here single verses carry a Last of 0, unlike the results of the index lists above.
    EXPECT_EQ(SplitBCVRsIntoVerses({{B(1, 1, 30), B(1, 2, 1)}, {B(43, 3, 16), 0}}),
              (TBCVRs{{B(1, 1, 30), 0}, {B(1, 1, 31), 0}, {B(1, 2, 1), 0}, {B(43, 3, 16), 0}}));
    EXPECT_EQ(BCVsToBCVRs({B(1, 1, 1), B(2, 2, 2)}), (TBCVRs{{B(1, 1, 1), 0}, {B(2, 2, 2), 0}}));

    const TBCVRs A{{B(1, 1, 1), 0}}, Bs{{B(2, 1, 1), 0}}, C{{B(3, 1, 1), 0}}, X{{B(40, 1, 1), 0}};
    // Takes the first list by value, so A, Bs and C can be used again in the next expectation.
    auto join = [](TBCVRs a, const TBCVRs& b) {
        AppendBCVRs(a, b);
        return a;
    };
    // With true, the single list in the shorter array is added to every entry of the longer one;
    // with false, only the first entries pair up and Bs and C pass through alone.
    EXPECT_EQ(ConcatBCVRsArrays({A, Bs, C}, {X}, true), (TBCVRsArray{join(A, X), join(Bs, X), join(C, X)}));
    EXPECT_EQ(ConcatBCVRsArrays({A, Bs, C}, {X}, false), (TBCVRsArray{join(A, X), Bs, C}));
    // Repeating works on the left side too, and the left list still comes first in each result.
    EXPECT_EQ(ConcatBCVRsArrays({X}, {A, Bs}, true), (TBCVRsArray{join(X, A), join(X, Bs)}));
    EXPECT_EQ(ConcatBCVRsArrays({A, Bs}, {}, true), (TBCVRsArray{A, Bs})) << "nothing to repeat";

    const auto refs = VerseIndexToVsRefArray(26137);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].VerseIndex, 26137);
}

TEST(Versification, DottedTexts) {
    // Missing parts of the end are taken from the start, so "43.3.16-18" ends at 43.3.18. A text
    // needs at least book and chapter: "43" alone gives nothing. A part that does not fit spoils
    // only its own side: a broken start clears the range, a broken end leaves the start with a
    // Last of 0.
    const struct {
        const char* text;
        TBCVR expected;
    } cases[] = {
        {"43.3.16", {B(43, 3, 16), B(43, 3, 16)}},
        {"43.3", {B(43, 3, 0), B(43, 3, 0)}},
        {"43.3.16-18", {B(43, 3, 16), B(43, 3, 18)}},
        {"43.3.16-4.2", {B(43, 3, 16), B(43, 4, 2)}},
        {"1.1.1-2.3.4", {B(1, 1, 1), B(2, 3, 4)}},
        {"65.5", {B(65, 1, 5), B(65, 1, 5)}},
        {"57.2", {B(57, 1, 2), B(57, 1, 2)}},
        {"43_3_16_18", {B(43, 3, 16), B(43, 3, 18)}},
        {"43_3_16", {B(43, 3, 16), B(43, 3, 16)}},
        {"1.0.5", {B(1, 1, 1), B(1, 1, 1)}},
        {"ref 43.3.16; more", {B(43, 3, 16), B(43, 3, 16)}},
        {"no digits", {0, 0}},
        {"43", {0, 0}},
        {"", {0, 0}},
        {"1.300.1", {0, 0}},
        {"1.1.1-1.1.300", {B(1, 1, 1), 0}},
        // A one-chapter book's start reads the same with a broken end.
        {"65.5.1-300", {B(65, 1, 5), 0}},
        {"63.43.1-430..8(11", {B(63, 1, 43), 0}},
        {"99999999999.1.1", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(DottedStrToBCVR(c.text)), Text(c.expected)) << c.text;

    // Each single reference has its Last equal to First, because the parser fills it in that way.
    // One with a Last of 0 would not come back the same.
    for (TBCVR r : {TBCVR{B(43, 3, 16), B(43, 3, 16)}, TBCVR{B(1, 1, 1), B(66, 22, 21)}, TBCVR{B(19, 119, 0), B(19, 119, 0)}})
        EXPECT_EQ(DottedStrToBCVR(BCVRToDottedStr(r)), r) << Text(r);

    // An unreadable text still takes its place as an empty range, so results and inputs keep the
    // same positions.
    EXPECT_EQ(DottedStrsToBCVRs({QStringLiteral("43.3.16"), QStringLiteral("x"), QStringLiteral("1.1.1-2")}),
              (TBCVRs{{B(43, 3, 16), B(43, 3, 16)}, {0, 0}, {B(1, 1, 1), B(1, 1, 2)}}));
}

} // namespace
