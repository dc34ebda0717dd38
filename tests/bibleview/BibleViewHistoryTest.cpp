/*
 * Drives the Bible view's history and its navigation arithmetic directly, without a window. The
 * history tests build places with Single and Parallel, push them into a TBibleHistory, move with
 * Back, Next and GoTo, and then read the public Entries, Index and Pending, with Verses reducing
 * the list to its verse numbers. The navigation tests call free functions that turn a book,
 * chapter, verse, zoom or button into a target or into nothing. Those functions are given all
 * their input as arguments, so these tests need no set-up and no order among themselves.
 */
#include "bibleview/BibleViewHistory.h"
#include "tests/support/TestVerses.h"

#include <gtest/gtest.h>

using namespace BibleViewNav;

namespace {

// The first verse of the last chapter, not the last verse of the Bible: from here there is no next
// chapter or book, but there still is a next verse.
const int Revelation22v1 = GlobalUtils::BookChapterVerseToVerseIndex(66, 22, 1);

// Volumes are compared by identity only: pointers to distinct slots that
// are never read through.
TVolumePtr FakeVolume() {
    // The slot's address is the identity, while the int is what gets owned and freed, so a slot is
    // never deleted. The counter runs on across tests and wraps after eight calls: the ninth
    // volume has the address of the first, so a test can tell at most eight apart.
    alignas(64) static char slots[8][64];
    static int next = 0;
    return TVolumePtr(std::shared_ptr<int>(new int(0)), reinterpret_cast<TVolume*>(slots[next++ % 8]));
}

// The position 123 is a marker: Push is expected to replace it, so finding it in an entry would
// show that the caller's value had been kept.
TBibleHistoryData Single(int verse, const TVolumePtr& volume) {
    return {volume, TViewType::vtSingle, VerseIndexToVsRefArray(verse), 123};
}
// A parallel place carries no volume, so two of them can differ only by their verse.
TBibleHistoryData Parallel(int verse) { return {nullptr, TViewType::vtParallel, VerseIndexToVsRefArray(verse), 123}; }

std::vector<int> Verses(const TBibleHistory& history) {
    std::vector<int> verses;
    for (const TBibleHistoryData& entry : history.Entries)
        verses.push_back(entry.VerseIndex());
    return verses;
}

// ---- The history ---------------------------------------------------------

TEST(BibleHistory, NewEntryIsCurrentAndPendingWithoutPosition) {
    const TVolumePtr kjv = FakeVolume();
    TBibleHistory history;
    history.Push(Single(10, kjv));
    history.Push(Parallel(20));
    ASSERT_EQ(history.Count(), 2);
    EXPECT_EQ(history.Index, 1);
    EXPECT_EQ(history.Pending, 1);
    // The second Push came without a Leave, so the first entry keeps its placeholder: -1 for a
    // single place, 0 for a parallel one. Pending has moved on to entry 1 and entry 0 is not
    // filled any more.
    EXPECT_EQ(history.Entries[0].ScrollPos, -1) << "a single place not yet left";
    EXPECT_EQ(history.Entries[1].ScrollPos, 0) << "a parallel place not yet left";

    // Leaving the place fills the pending entry once.
    history.Leave(VerseIndexToVsRefArray(21), 400);
    // Leave stores the verse as well as the position: the entry pushed at 20 now says 21, where
    // the reader had got to.
    EXPECT_EQ(history.Entries[1].VerseIndex(), 21);
    EXPECT_EQ(history.Entries[1].ScrollPos, 400);
    EXPECT_EQ(history.Pending, -1);
    history.Leave(VerseIndexToVsRefArray(30), 999);
    EXPECT_EQ(history.Entries[1].ScrollPos, 400) << "moving back or forth leaves no pending entry";
}

TEST(BibleHistory, SameVerseTwiceMakesOneEntryButAnotherVerseOfTheChapterDoesNot) {
    const TVolumePtr kjv = FakeVolume(), web = FakeVolume();
    TBibleHistory history;
    history.Push(Single(10, kjv));
    history.Push(Single(10, kjv));
    EXPECT_EQ(history.Count(), 1);
    // Each of the next three differs from the entry before it in one respect: the verse (10 to
    // 11), the volume (kjv to web), the view type (single to parallel). The last push repeats the
    // parallel place and adds nothing, which leaves four entries.
    history.Push(Single(11, kjv));
    history.Push(Single(11, web));
    history.Push(Parallel(11));
    history.Push(Parallel(11));
    EXPECT_EQ(Verses(history), (std::vector<int>{10, 11, 11, 11}));
}

TEST(BibleHistory, SinglePlaceAfterGoingBackDropsTheEntriesAheadParallelKeepsThem) {
    const TVolumePtr kjv = FakeVolume();
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "single");
        TBibleHistory history;
        for (int verse : {1, 2, 3, 4})
            history.Push(Single(verse, kjv));
        // Four pushes leave Index at 3 and two steps back bring it to 1, on verse 2, with verses 3
        // and 4 ahead. A single place cuts those two off before it is added; a parallel one goes
        // to the end behind them.
        ASSERT_TRUE(history.Back());
        ASSERT_TRUE(history.Back());
        EXPECT_EQ(history.Index, 1);
        history.Push(parallel ? Parallel(9) : Single(9, kjv));
        EXPECT_EQ(Verses(history), parallel ? (std::vector<int>{1, 2, 3, 4, 9}) : (std::vector<int>{1, 2, 9}));
        EXPECT_EQ(history.Index, history.Count() - 1);
        EXPECT_FALSE(history.CanGoNext());
    }
}

TEST(BibleHistory, KeepsTwentyEntries) {
    const TVolumePtr kjv = FakeVolume();
    TBibleHistory history;
    for (int verse = 1; verse <= 21; ++verse)
        history.Push(Single(verse, kjv));
    ASSERT_EQ(history.Count(), TBibleHistory::MaxEntries);
    // Verse 1 was pushed out by the 21st entry, so the list runs from 2 to 21 and the current
    // index is 19, not 20.
    EXPECT_EQ(history.Entries.front().VerseIndex(), 2);
    EXPECT_EQ(history.Index, 19);

    // A full list after going back: the oldest goes and so do exactly the
    // entries that were ahead.
    for (int i = 0; i < 5; ++i)
        history.Back();
    // Five steps back from 19 give index 14, which holds verse 16. After the push 16 must stand
    // right before 100, whatever was dropped at the front to make room.
    const int current = history.Entries[size_t(history.Index)].VerseIndex();
    history.Push(Single(100, kjv));
    EXPECT_LE(history.Count(), TBibleHistory::MaxEntries);
    ASSERT_GE(history.Count(), 2);
    EXPECT_EQ(history.Entries[size_t(history.Count()) - 2].VerseIndex(), current);
    EXPECT_EQ(history.Entries.back().VerseIndex(), 100);
}

TEST(BibleHistory, MovesAndDropDownPositions) {
    const TVolumePtr kjv = FakeVolume();
    TBibleHistory history;
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoNext());
    EXPECT_EQ(history.Back(), nullptr);
    EXPECT_TRUE(history.BackPositions().empty());
    for (int verse : {1, 2, 3, 4})
        history.Push(Single(verse, kjv));
    EXPECT_EQ(history.Next(), nullptr);
    EXPECT_EQ(history.BackPositions(), (std::vector<int>{2, 1, 0})) << "nearest first";
    ASSERT_NE(history.GoTo(1), nullptr);
    EXPECT_EQ(history.BackPositions(), (std::vector<int>{0}));
    EXPECT_EQ(history.NextPositions(), (std::vector<int>{2, 3}));
    // Four entries have the positions 0 to 3, so 4 is refused with a null and Index stays at 1;
    // the Back below then reaches 0.
    EXPECT_EQ(history.GoTo(4), nullptr);
    EXPECT_EQ(history.Index, 1);
    ASSERT_NE(history.Back(), nullptr);
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_TRUE(history.CanGoNext());
}

// ---- Moving through the Bible --------------------------------------------

TEST(BibleNavigation, EnablingAtTheEndsOfTheBible) {
    const TNavEnabling first = NavEnabling(Genesis1v1);
    EXPECT_FALSE(first.PrevBook || first.PrevChapter || first.PrevVerse);
    EXPECT_TRUE(first.NextBook && first.NextChapter && first.NextVerse);
    const TNavEnabling revelation = NavEnabling(Revelation22v1);
    EXPECT_FALSE(revelation.NextBook || revelation.NextChapter);
    EXPECT_TRUE(revelation.NextVerse);
    EXPECT_FALSE(NavEnabling(BibleVerseCount).NextVerse);
    const TNavEnabling john = NavEnabling(John3v16);
    EXPECT_TRUE(john.PrevBook && john.NextBook && john.PrevChapter && john.NextChapter);
}

struct TargetCase {
    // Becomes part of the test's name, so it must be unique here and hold only characters that
    // GoogleTest accepts in a name.
    const char* name;
    int book, chapter;
    int expected; // verse index, 0 for none
};

class ChapterTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ChapterTargetTest, FirstVerseShown) {
    EXPECT_EQ(ChapterTarget(GetParam().book, GetParam().chapter), GetParam().expected);
}

// Chapters outside a book are carried into its neighbour: chapter 0 of Exodus is Genesis 50, and
// chapter 51 of Genesis is Exodus 1. Where there is no neighbour, before Genesis or after
// Revelation, the answer is 0.
INSTANTIATE_TEST_SUITE_P(
    Chapters, ChapterTargetTest,
    ::testing::Values(TargetCase{"InTheBook", 43, 3, GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 1)},
                      TargetCase{"ZeroIsThePreviousBooksLast", 2, 0, GlobalUtils::BookChapterVerseToVerseIndex(1, 50, 1)},
                      TargetCase{"PastTheBookRunsOn", 1, 51, GlobalUtils::BookChapterVerseToVerseIndex(2, 1, 1)},
                      TargetCase{"BeforeGenesis", 1, 0, 0}, TargetCase{"AfterRevelation", 66, 23, 0},
                      TargetCase{"NoBook", 67, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BibleNavigation, BookTargets) {
    EXPECT_EQ(BookTarget(43), GlobalUtils::BookChapterVerseToVerseIndex(43, 1, 1));
    EXPECT_EQ(BookTarget(0), 0);
    EXPECT_EQ(BookTarget(67), 0);
    // With true the menu lists the books before the given one, with false those after it, nearest
    // first in both cases; the given book itself is left out.
    EXPECT_EQ(BookMenuBooks(3, true), (std::vector<int>{2, 1}));
    EXPECT_EQ(BookMenuBooks(64, false), (std::vector<int>{65, 66}));
    EXPECT_TRUE(BookMenuBooks(66, false).empty());
    // The image changes between books 39 and 40, the last of the Old Testament and the first of
    // the New.
    EXPECT_EQ(BookImage(39), 16);
    EXPECT_EQ(BookImage(40), 17);
}

TEST(BibleNavigation, VerseTargets) {
    const int john3 = GlobalUtils::ChapterIndexOfVerseIndex(John3v16);
    const int last = VersesPerChapter(john3);
    // A verse inside the chapter shown is only marked. One step outside it, at last + 1 or at 0,
    // the neighbouring chapter has to be shown: John 4:1 or the last verse of John 2. At either
    // end of the Bible there is no move.
    EXPECT_EQ(VerseTarget(john3, 17).Kind, TVerseMove::Mark);
    EXPECT_EQ(VerseTarget(john3, 17).VerseIndex, John3v16 + 1);
    const TVerseMove past = VerseTarget(john3, last + 1);
    EXPECT_EQ(past.Kind, TVerseMove::Show);
    EXPECT_EQ(past.VerseIndex, GlobalUtils::BookChapterVerseToVerseIndex(43, 4, 1));
    const TVerseMove before = VerseTarget(john3, 0);
    EXPECT_EQ(before.Kind, TVerseMove::Show);
    EXPECT_EQ(before.VerseIndex, FirstVerseOfChapter(john3) - 1);
    EXPECT_EQ(VerseTarget(1, 0).Kind, TVerseMove::None);
    EXPECT_EQ(VerseTarget(BibleChapterCount, VersesPerChapter(BibleChapterCount) + 1).Kind, TVerseMove::None);
}

TEST(BibleNavigation, ZoomStepsByFourWithinTheLimits) {
    // A stored 0 counts as 96, so it steps to 100 or 92. The limits are 10 and 1000: 14 still goes
    // down to 10, but at a limit or beyond it (1200, 2) there is no step, rather than a jump back
    // into the range.
    const std::vector<std::tuple<int, bool, std::optional<int>>> cases = {
        {96, true, 100}, {0, true, 100},   {996, true, 1000}, {1000, true, std::nullopt}, {1200, true, std::nullopt},
        {96, false, 92}, {0, false, 92},   {14, false, 10},   {10, false, std::nullopt},  {2, false, std::nullopt},
    };
    for (const auto& [ppi, in, expected] : cases)
        EXPECT_EQ(ZoomStep(ppi, in), expected) << ppi << (in ? " in" : " out");
}

TEST(BibleNavigation, OnlyABareBackOrForwardButtonMoves) {
    EXPECT_EQ(HistoryMoveOfButton(Qt::BackButton, Qt::NoButton, Qt::NoModifier), THistoryMove::Back);
    EXPECT_EQ(HistoryMoveOfButton(Qt::ForwardButton, Qt::NoButton, Qt::NoModifier), THistoryMove::Next);
    // The second argument holds the other buttons that are down and the third the modifiers;
    // either one being set cancels the move.
    EXPECT_EQ(HistoryMoveOfButton(Qt::BackButton, Qt::LeftButton, Qt::NoModifier), THistoryMove::None);
    EXPECT_EQ(HistoryMoveOfButton(Qt::ForwardButton, Qt::BackButton, Qt::NoModifier), THistoryMove::None);
    EXPECT_EQ(HistoryMoveOfButton(Qt::BackButton, Qt::NoButton, Qt::ControlModifier), THistoryMove::None);
    EXPECT_EQ(HistoryMoveOfButton(Qt::LeftButton, Qt::NoButton, Qt::NoModifier), THistoryMove::None);
    EXPECT_EQ(HistoryMoveOfKey(Qt::Key_Back), THistoryMove::Back);
    EXPECT_EQ(HistoryMoveOfKey(Qt::Key_Forward), THistoryMove::Next);
    EXPECT_EQ(HistoryMoveOfKey(Qt::Key_Left), THistoryMove::None);
}

} // namespace
