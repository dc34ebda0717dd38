#pragma once
// The view's history of places, kept like a browser's, and the rules of
// moving through the fixed versification by verse, chapter and book: which
// moves are possible, where each leads, the book and history drop-downs,
// the zoom steps and the mouse buttons that go back and forth. Nothing here
// needs a widget; the view carries the answers out.

#include "bibleview/BibleViewTypes.h"

#include <QString>
#include <Qt>

#include <optional>
#include <vector>

// One place the view has shown. A parallel entry carries no volume.
struct TBibleHistoryData {
    TVolumePtr Volume;
    TViewType ViewType = TViewType::vtSingle;
    TVsRefArray Refs;
    // The reader's vertical position when the view left the place; -1: none
    // yet (go to the verse).
    int ScrollPos = -1;

    int VerseIndex() const { return Refs.empty() ? 0 : Refs.front().VerseIndex; }
};

// The history: its entries (oldest first), the one shown and the entry that
// waits for the place the view leaves next (its references and scroll
// position then).
class TBibleHistory {
public:
    static constexpr int MaxEntries = 20;

    std::vector<TBibleHistoryData> Entries;
    int Index = -1;
    int Pending = -1; // an index into Entries, -1 for none

    int Count() const { return int(Entries.size()); }
    // A new place is shown: the pending entry takes the place left and
    // waits no more.
    void Leave(const TVsRefArray& refs, int scrollPos);
    // Records a place just shown (not by a history move): nothing when the
    // last entry holds the same verse in the same volume (none for a
    // parallel place); otherwise the entry is appended as the current and
    // pending one, after dropping the oldest beyond MaxEntries and, for a
    // single place, the entries ahead of the current one.
    void Push(TBibleHistoryData entry);
    bool CanGoBack() const { return !Entries.empty() && Index >= 1; }
    bool CanGoNext() const { return !Entries.empty() && Index < Count() - 1; }
    // Makes the entry at the position current; the entry to show, nullptr
    // outside the list.
    const TBibleHistoryData* GoTo(int position);
    const TBibleHistoryData* Back() { return CanGoBack() ? GoTo(Index - 1) : nullptr; }
    const TBibleHistoryData* Next() { return CanGoNext() ? GoTo(Index + 1) : nullptr; }
    // The positions a drop-down lists, nearest first.
    std::vector<int> BackPositions() const;
    std::vector<int> NextPositions() const;
    // Removes the entries whose volume is not among the present ones
    // (parallel entries, which carry none, too), forgets a removed pending
    // entry and keeps the index inside the list.
    void DropMissing(const TVolumes& present);
};

namespace BibleViewNav {

// The caption of a history entry in a drop-down: the verse with the book's
// full name and, in brackets, the volume's short title or the word for a
// parallel place.
QString HistoryCaption(const TBibleHistoryData& entry);
// The image of a book in a drop-down: 16 for the Old Testament, 17 for the
// New.
int BookImage(int book);

// Which moves the place allows.
struct TNavEnabling {
    bool PrevBook = false, NextBook = false;
    bool PrevChapter = false, NextChapter = false;
    bool PrevVerse = false, NextVerse = false;
};
TNavEnabling NavEnabling(int verseIndex);

// The first verse that a book or a chapter number (counted from the first
// chapter of the book, so 0 is the previous book's last chapter and numbers
// past the book run into the next one) leads to; 0 for none.
int BookTarget(int book);
int ChapterTarget(int book, int chapter);

// Setting a verse number of the shown chapter: a verse of the chapter is
// only marked; beyond its ends the verse that far on is shown.
struct TVerseMove {
    enum TKind { None, Mark, Show } Kind = None;
    int VerseIndex = 0;
};
TVerseMove VerseTarget(int chapterIndex, int verse);

// The books a book drop-down lists, nearest first.
std::vector<int> BookMenuBooks(int book, bool previous);

// The zoom after one step in or out (0 counts as 96); none at the limits.
std::optional<int> ZoomStep(int ppi, bool zoomIn);

// Back or forward from a released mouse button: only the back or forward
// button with no other button or key held.
enum class THistoryMove { None, Back, Next };
THistoryMove HistoryMoveOfButton(Qt::MouseButton released, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers);
THistoryMove HistoryMoveOfKey(int key);

} // namespace BibleViewNav
