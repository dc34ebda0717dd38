/*
 * Records the places a view has shown in a capped list with two cursors into it, and works out
 * verse, chapter and book targets by arithmetic on absolute verse and chapter numbers. Leave has
 * to run before Push: Push makes the new entry the pending one, so a later Leave would write the
 * old place's references and scroll position into it. GoTo, and through it Back and Next, moves
 * Index and leaves Pending as it is. The functions in BibleViewNav keep no state; the target
 * functions answer an impossible move with 0 or None.
 */
#include "bibleview/BibleViewHistory.h"

#include "bibleview/BibleViewRules.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/versification/BookNames.h"
#include "store/TVolume.h"

#include <Qt>

#include <algorithm>

// ---------------------------------------------------------------------------
// The history

void TBibleHistory::Leave(const TVsRefArray& refs, int scrollPos) {
    if (Pending >= 0 && Pending < Count()) {
        TBibleHistoryData& pending = Entries[size_t(Pending)];
        pending.Refs = refs;
        pending.ScrollPos = scrollPos;
    }
    Pending = -1;
}

void TBibleHistory::Push(TBibleHistoryData entry) {
    const bool parallel = entry.ViewType == TViewType::vtParallel;
    // Cleared before the comparison below, so that two parallel places at one verse match whatever
    // volume the caller passed.
    if (parallel)
        entry.Volume.reset();
    if (!Entries.empty()) {
        // The comparison is with the newest entry, not the one at Index, and uses only the first
        // reference. A repeat returns with Index and Pending untouched.
        const TBibleHistoryData& last = Entries.back();
        if (last.VerseIndex() == entry.VerseIndex() && last.Volume == entry.Volume)
            return;
    }
    entry.ScrollPos = parallel ? 0 : -1;
    if (Count() >= MaxEntries) {
        // For a single place with 20 entries and Index 5: the oldest goes, Index becomes 4, the 14
        // entries from position 5 on are erased below, and the new one lands at 5, leaving 6.
        Entries.erase(Entries.begin());
        // The entries ahead are those after the same place as before.
        Index = std::max(-1, Index - 1);
        if (Pending >= 0)
            --Pending;
    }
    // A parallel place keeps the entries ahead and is appended after them, so Index jumps over
    // them to the end.
    if (!parallel && Index + 1 < Count())
        Entries.erase(Entries.begin() + std::max(0, Index + 1), Entries.end());
    Entries.push_back(std::move(entry));
    Index = Count() - 1;
    Pending = Index;
}

const TBibleHistoryData* TBibleHistory::GoTo(int position) {
    if (position < 0 || position >= Count())
        return nullptr;
    Index = position;
    return &Entries[size_t(position)];
}

std::vector<int> TBibleHistory::BackPositions() const {
    std::vector<int> positions;
    // With Index 3 of 5 entries this lists 2, 1, 0, and NextPositions lists 4.
    for (int i = std::min(Index, Count()) - 1; i >= 0; --i)
        positions.push_back(i);
    return positions;
}

std::vector<int> TBibleHistory::NextPositions() const {
    std::vector<int> positions;
    for (int i = std::max(Index + 1, 0); i < Count(); ++i)
        positions.push_back(i);
    return positions;
}

void TBibleHistory::DropMissing(const TVolumes& present) {
    std::vector<TBibleHistoryData> kept;
    int pending = -1;
    for (int i = 0; i < Count(); ++i) {
        if (!BibleViewRules::ContainsVolume(present, Entries[size_t(i)].Volume))
            continue;
        // The size is read before the append, so it is the position this entry is about to take:
        // Pending 3 with one earlier entry removed becomes 2.
        if (i == Pending)
            pending = int(kept.size());
        kept.push_back(std::move(Entries[size_t(i)]));
    }
    Entries = std::move(kept);
    Pending = pending;
    Index = std::min(Index, Count() - 1);
}

// ---------------------------------------------------------------------------
// Moving through the Bible

namespace BibleViewNav {

namespace {

constexpr int PpiStep = 4;
constexpr int MaxPpi = 1000;
constexpr int MinPpi = 10;
constexpr int ScreenPpi = 96;
constexpr int LastOldTestamentBook = 39;

bool IsVerseIndex(int index) { return index >= 1 && index <= BibleVerseCount; }

} // namespace

int BookImage(int book) { return book > LastOldTestamentBook ? 17 : 16; }

QString HistoryCaption(const TBibleHistoryData& entry) {
    const QString where = entry.ViewType == TViewType::vtSingle && entry.Volume
                            ? entry.Volume->ShortTitle()
                            : GetMessageText("rc_tab_volumes_parallel");
    return GlobalUtils::VerseIndexRangeToDisplayText(entry.VerseIndex(), 1) + QStringLiteral(" (") + where
         + QLatin1Char(')');
}

TNavEnabling NavEnabling(int verseIndex) {
    const int chapter = GlobalUtils::ChapterIndexOfVerseIndex(verseIndex);
    const int book = GlobalUtils::BookOfVerseIndex(verseIndex);
    TNavEnabling result;
    result.PrevBook = book > 1;
    result.NextBook = book < BibleBookCount;
    result.PrevChapter = chapter > 1;
    result.NextChapter = chapter < BibleChapterCount;
    result.PrevVerse = verseIndex > 1;
    result.NextVerse = verseIndex < BibleVerseCount;
    return result;
}

int BookTarget(int book) {
    if (book < 1 || book > BibleBookCount)
        return 0;
    return FirstVerseOfChapter(FirstChapterOfBook(book));
}

int ChapterTarget(int book, int chapter) {
    if (book < 1 || book > BibleBookCount)
        return 0;
    const int index = FirstChapterOfBook(book) + chapter - 1;
    // Chapter 0 of the first book gives index 0 and so no target; there is no chapter before it to
    // run into.
    if (index < 1 || index > BibleChapterCount)
        return 0;
    return FirstVerseOfChapter(index);
}

TVerseMove VerseTarget(int chapterIndex, int verse) {
    if (chapterIndex < 1 || chapterIndex > BibleChapterCount)
        return {};
    const int index = FirstVerseOfChapter(chapterIndex) + verse - 1;
    if (verse >= 1 && verse <= VersesPerChapter(chapterIndex))
        return {TVerseMove::Mark, index};
    // For a chapter of 31 verses starting at index 1, verse 31 is marked, verse 32 is shown as
    // index 32, and verse 0 gives index 0, hence no move.
    if (IsVerseIndex(index))
        return {TVerseMove::Show, index};
    return {};
}

std::vector<int> BookMenuBooks(int book, bool previous) {
    std::vector<int> books;
    if (previous)
        for (int b = std::min(book, BibleBookCount + 1) - 1; b >= 1; --b)
            books.push_back(b);
    else
        for (int b = std::max(book, 0) + 1; b <= BibleBookCount; ++b)
            books.push_back(b);
    return books;
}

std::optional<int> ZoomStep(int ppi, bool zoomIn) {
    // Replaced before the limits are tested, since 0 would otherwise count as below the minimum
    // and refuse to zoom out; it steps to 100 or 92.
    if (ppi == 0)
        ppi = ScreenPpi;
    if (zoomIn)
        return ppi >= MaxPpi ? std::nullopt : std::optional<int>(ppi + PpiStep);
    return ppi <= MinPpi ? std::nullopt : std::optional<int>(ppi - PpiStep);
}

THistoryMove HistoryMoveOfButton(Qt::MouseButton released, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
    // On a release Qt no longer counts the released button among those held, so anything left here
    // is another button.
    if (held != Qt::NoButton || modifiers != Qt::NoModifier)
        return THistoryMove::None;
    if (released == Qt::BackButton)
        return THistoryMove::Back;
    if (released == Qt::ForwardButton)
        return THistoryMove::Next;
    return THistoryMove::None;
}

THistoryMove HistoryMoveOfKey(int key) {
    if (key == Qt::Key_Back)
        return THistoryMove::Back;
    if (key == Qt::Key_Forward)
        return THistoryMove::Next;
    return THistoryMove::None;
}

} // namespace BibleViewNav
