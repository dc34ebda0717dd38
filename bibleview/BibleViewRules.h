#pragma once
// The rules of the Bible view that need no widget: which dictionaries a
// volume looks words up in, which volumes of a parallel set are shown, what
// a changed set of volumes leaves of the history, and the maths that map
// the items of a rendered chapter back to verses (the "_OV_VLIDX:"
// checkpoints and the "verse:", "modid:" and "_IGNORE_" flags of the item
// tags), turn a selection into a verse range or a character range of one
// verse, and place a verse in the reader.

#include "bibleview/BibleViewHistory.h"
#include "bibleview/BibleViewTypes.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TRVDocument;
class TTntCustomIniFile;
struct TBibleFormatOptions;
struct TParsingHelperFields;

namespace BibleViewRules {

// ---- Settings ----------------------------------------------------------

inline const QString AllVolumesLookupKey = QStringLiteral("_all_volumes_");

// The "|"-separated module ids of the hover look-up list of a volume (its
// name, the file name without extension) from the view section's
// "dbv.lookup", "dbv.lookup.same" and "dbv.lookup.mods.N" keys; empty when
// look-ups are off or no list applies.
QString LookupModuleIds(TTntCustomIniFile& ini, const QString& section, const QString& volumeName);

// The volumes of a parallel set that are rendered: all of them, or with
// hideMissing only those that hold the verse (an index of 0 counts as 1),
// in their order.
TVolumes ShownParallelVolumes(const TVolumes& volumes, int verseIndex, bool hideMissing);

// Whether the Bibles shown are those of a named set (as its volume list
// names them, in any order, Bibles no longer present left out): a set
// chosen in its own order, or stored in the comma-separated form, is still
// the set shown.
bool SameVolumeSet(const TVolumes& named, const TVolumes& shown);

// Whether the flash header is shown over the reader.
bool FlashHeaderVisible(TViewType viewType, const TBibleFormatOptions& options, const TParsingHelperFields& fields,
                        int shownParallelCount);

// ---- History -----------------------------------------------------------

// The view's default way of recording a place (TBibleHistory::Push).
void PushHistoryEntry(TBibleHistory& history, TBibleHistoryData entry);

// Removes the entries whose volume is not among the present ones (parallel
// entries, which carry none, too), forgets a removed pending entry and keeps
// the index inside the entries.
void DropMissingFromHistory(TBibleHistory& history, const TVolumes& present);

bool ContainsVolume(const TVolumes& volumes, const TVolumePtr& volume);

// ---- The current verse -------------------------------------------------

// The current verse of the view's references (element 0) becomes the
// verse index. Search marks stay on the verse they were found in: an
// element 0 that carries them is kept, a plain one put before it; a plain
// element 0 is moved.
void MoveCurrentVerse(TVsRefArray& refs, int verseIndex);
// Element 0 of the view's references becomes a plain current verse, the
// verse it names: one that carries search marks (it names a Bible) is kept
// with them and a plain record goes before it; a plain one loses its lists.
// The other records, and so every Bible's marks, stay.
void PlainCurrentVerse(TVsRefArray& refs);

// ---- The rendered document ---------------------------------------------

// The verse number of the "_OV_VLIDX:" checkpoint at or before the item; 0
// when a checkpoint with an empty name comes first, when there is none, and
// for an item outside the part.
int VerseOfItem(const TRVDocument& part, int itemNo);
// The reference of the item's "verse:b.c.v" flag; 0 without one.
TBCV VerseRefOfItem(const TRVDocument& part, int itemNo);
TBCV VerseRefOfTag(const std::string& tag);
// The volume name of a "modid:" flag (UTF-8 decoded); empty without one.
QString VolumeNameOfTag(const std::string& tag);
// Text that is not verse wording (verse numbers, notes).
bool IsIgnoredItem(const TRVDocument& part, int itemNo);

// What the rules need of the reader's selection; the Bible view answers
// from its reader, tests from a table.
class IReaderSelection {
public:
    virtual ~IReaderSelection() = default;
    virtual bool SelectionExists() = 0;
    // The part that holds both ends (the document or one table cell).
    virtual TRVDocument* SelectionPart() = 0;
    // The ends in SelectionPart(), in document order.
    virtual bool SelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) = 0;
    // The ends in the document itself, in document order (an end inside a
    // table stands on the table item).
    virtual bool RootSelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) = 0;
    // The item of the document lies wholly inside the selection.
    virtual bool CoversRootItem(int itemNo) = 0;
    // The selection takes in (some of) the cell of the document's table.
    virtual bool CellSelected(int tableItem, int row, int col) = 0;
};

// The verses the selection covers (both 0 when none). tableItemNo is the
// main table of the document, -1 for none; a selection that takes in the
// whole table gives the whole chapter of current.
TBCVR SelectedRange(IReaderSelection& selection, const TRVDocument& root, int tableItemNo, TBCV current);

struct TVerseSelection {
    int VerseIndex = 0; // absolute
    int Start = 0;      // characters of the verse's wording before the selection
    int Length = 0;
};
// The selection as a character range of the wording of the one verse it
// starts in; nothing when it holds no verse wording, or spans several
// cells of the main table.
std::optional<TVerseSelection> SelectionInVerse(IReaderSelection& selection, TRVDocument& root, int tableItemNo);
// The same over one part and its ends (in order).
std::optional<TVerseSelection> SelectionInVerse(const TRVDocument& part, int startItem, int startOffset, int endItem,
                                                int endOffset);
// The selection as character ranges of the wording of each verse it takes
// in, in order: the first as SelectionInVerse gives it, each later verse
// from the start of its wording; empty when it holds no verse wording, or
// spans several cells of the main table.
std::vector<TVerseSelection> SelectionInVerses(IReaderSelection& selection, TRVDocument& root, int tableItemNo);
std::vector<TVerseSelection> SelectionInVerses(const TRVDocument& part, int startItem, int startOffset, int endItem,
                                               int endOffset);

// ---- Copying ------------------------------------------------------------

// Readies the copy of a selection that spans verses (the part holds a
// verse's checkpoint): the links laid over the wording (footnote marks,
// cross references, commentary links, Strong's and morphology marks) are
// emptied, and a selection that begins inside a verse gets that verse's
// reference in front (referenceOf: the reference text of a verse number of
// the chapter) in the verse numbers' text style. A copy within one verse is
// left as it is.
void TidyCopiedVerses(TRVDocument& fragment, int verseNumberStyle,
                      const std::function<QString(int verseNumber)>& referenceOf);

// ---- Placing a verse ---------------------------------------------------

// "dbv.verse.in.view".
enum TVerseInView { vivNone = 0, vivCentre = 1, vivTop = 2, vivMinimal = 3 };

struct TVersePlacement {
    int Top = 0;          // y of the verse's checkpoint in the document
    int Next = 0;         // y of the next verse's checkpoint; 0: the verse is the last
    int ViewHeight = 0;   // of the reader
    int HeaderHeight = 0; // of the flash header; 0 when hidden
    int ScrollY = 0;      // the first visible pixel row now
    int LineHeight = 0;   // of "W" in the reader
    bool ParagraphMode = false;
};
// Where to scroll (the first visible pixel row), INT_MAX for the end of
// the document, nothing to stay.
std::optional<int> VerseScrollTarget(const TVersePlacement& place, int mode);

// The scroll position (in units of smallStep pixels) while the hand tool
// drags: the text follows the mouse.
int HandToolScrollPos(int startPos, int startY, int y, int smallStep, int maxPos);

// The mouse-wheel step of the reader at a zoom, from the pixel height of
// "W" at the size the zoom gives a 10-point text (FontTextHeight).
int WheelStepForZoom(int ppi, const std::function<int(int size)>& heightOfW);

} // namespace BibleViewRules
