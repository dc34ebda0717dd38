/*
 * Holds the Bible view's decisions as functions without state of their own: which lookup modules
 * and parallel volumes apply, how the current verse moves in the reference list, which verse an
 * item or selection belongs to, and where to scroll. The rendered document is read in two ways:
 * VerseOfItem searches back for checkpoints, while the selection functions read the reference in
 * each item's tag. The selection functions that take a reader first find the single document part
 * holding the selection and then pass its bounds to those that count characters. Offsets in a
 * selection start at 1, while the resulting verse positions start at 0.
 */
#include "bibleview/BibleViewRules.h"

#include "bibleview/BibleViewSettings.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/TBibleFormatOptions.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVTable.h"
#include "store/TVolume.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace BibleViewRules {

// ---------------------------------------------------------------------------
// Settings

QString LookupModuleIds(TTntCustomIniFile& ini, const QString& section, const QString& volumeName) {
    if (!Config::Read(ini, BibleViewSettings::kViewLookup.For(section)))
        return {};
    const bool same = Config::Read(ini, BibleViewSettings::kViewLookupSame.For(section));
    // The first pass looks for the volume's own entry, or directly for the entry for all volumes
    // when one choice serves them all.
    QString target = same ? AllVolumesLookupKey : volumeName;
    for (;;) {
        for (int n = 1;; ++n) {
            const QString value =
                Config::Read(ini, BibleViewSettings::kViewLookupModules.For(section, QString::number(n)));
            // The entries are numbered without gaps: the first empty one ends the list, and later
            // ones are not reached.
            if (value.isEmpty())
                break;
            TTntStringList parts;
            GlobalUtils::SplitStringW(value, u'|', parts);
            if (parts.Count() >= 2 && parts[0] == target) {
                // Everything after the first bar is returned, further bars included: "Name|a|b"
                // gives "a|b" for the volume "Name".
                const qsizetype bar = value.indexOf(u'|');
                return value.mid(bar + 1);
            }
        }
        // At most two passes are made: a volume without an entry of its own falls back to the one
        // for all volumes, and after that the result is empty.
        if (same || target == AllVolumesLookupKey)
            return {};
        target = AllVolumesLookupKey;
    }
}

TVolumes ShownParallelVolumes(const TVolumes& volumes, int verseIndex, bool hideMissing) {
    if (!hideMissing)
        return volumes;
    // Index 0 stands for no verse yet, so the volumes are tested with the first verse instead.
    const int index = verseIndex == 0 ? 1 : verseIndex;
    TVolumes shown;
    for (const TVolumePtr& volume : volumes)
        if (volume && volume->HasVerse(index))
            shown.push_back(volume);
    return shown;
}

bool SameVolumeSet(const TVolumes& named, const TVolumes& shown) {
    const auto sorted = [](const TVolumes& volumes) {
        std::vector<const TVolume*> pointers;
        for (const TVolumePtr& volume : volumes)
            pointers.push_back(volume.get());
        // Sorting and removing repeats makes order and duplicates irrelevant: A, B, A equals B, A.
        // Volumes are compared by identity, not by name.
        std::sort(pointers.begin(), pointers.end());
        pointers.erase(std::unique(pointers.begin(), pointers.end()), pointers.end());
        return pointers;
    };
    return sorted(named) == sorted(shown);
}

bool FlashHeaderVisible(TViewType viewType, const TBibleFormatOptions& options, const TParsingHelperFields& fields,
                        int shownParallelCount) {
    // In a parallel view the header needs at least two columns, which two volumes or one volume
    // with an inline commentary provide; a vertical layout has no columns to head.
    if (viewType == TViewType::vtParallel)
        return fields.ParallelHeader && (shownParallelCount > 1 || !options.InlineCmts.empty())
            && !fields.ParallelVertical;
    if (viewType == TViewType::vtSingle)
        return fields.InlineCmtsHeader && !options.InlineCmts.empty() && !options.InlineCmtsAfter;
    return false;
}

// ---------------------------------------------------------------------------
// History

bool ContainsVolume(const TVolumes& volumes, const TVolumePtr& volume) {
    // A null volume is never contained, even if the list holds a null entry.
    return volume && std::find(volumes.begin(), volumes.end(), volume) != volumes.end();
}

void PushHistoryEntry(TBibleHistory& history, TBibleHistoryData entry) { history.Push(std::move(entry)); }

void DropMissingFromHistory(TBibleHistory& history, const TVolumes& present) { history.DropMissing(present); }

// ---------------------------------------------------------------------------
// The current verse

void PlainCurrentVerse(TVsRefArray& refs) {
    if (refs.empty())
        return;
    TVsRef& front = refs.front();
    // A front entry with a volume belongs to that volume and must be kept. A plain entry for the
    // same verse goes before it, so the front is plain again and nothing is lost.
    if (front.Volume) {
        // Built completely before the insertion, because inserting may move the array and leave
        // the reference to the front entry dangling.
        TVsRef current;
        current.VerseIndex = front.VerseIndex;
        refs.insert(refs.begin(), std::move(current));
        return;
    }
    // An entry without a volume is itself the current verse, so only its extra verses and hits are
    // removed.
    front.Verses.clear();
    front.HitStarts.clear();
    front.HitEnds.clear();
    front.HitWords.clear();
}

void MoveCurrentVerse(TVsRefArray& refs, int verseIndex) {
    // Moving to the verse already in front changes nothing, so its hits stay marked.
    if (!refs.empty() && refs.front().VerseIndex == verseIndex)
        return;
    if (refs.empty())
        refs.emplace_back();
    else
        PlainCurrentVerse(refs);
    // PlainCurrentVerse has made sure that the front may be overwritten. Moving from verse index 5
    // of a volume to 8 gives a plain 8 followed by the volume's 5; a plain 5 simply becomes 8. The
    // index is stored in 16 bits and must fit.
    refs.front().VerseIndex = int16_t(verseIndex);
}

// ---------------------------------------------------------------------------
// The rendered document

int VerseOfItem(const TRVDocument& part, int itemNo) {
    if (itemNo < 0 || itemNo >= part.ItemCount())
        return 0;
    const QString prefix = QString::fromLatin1(DocumentMarkers::VerseCheckpoint);
    // A verse reaches from its checkpoint to the next one, so the nearest verse checkpoint at or
    // before the item decides. Checkpoints with other names are passed over.
    for (int i = itemNo; i >= 0; --i) {
        const TRVCheckpoint* checkpoint = part.GetCheckpoint(i);
        if (!checkpoint)
            continue;
        // A checkpoint without a name ends the verse before it, so the items after it belong to
        // none.
        if (checkpoint->Name.isEmpty())
            return 0;
        if (checkpoint->Name.size() > 10 && checkpoint->Name.startsWith(prefix)) {
            bool ok = false;
            const int verse = checkpoint->Name.mid(prefix.size()).toInt(&ok);
            return ok ? verse : 0;
        }
    }
    return 0;
}

void TidyCopiedVerses(TRVDocument& fragment, int verseNumberStyle,
                      const std::function<QString(int verseNumber)>& referenceOf) {
    int firstVerseItem = -1;
    for (int i = 0; i < fragment.ItemCount() && firstVerseItem < 0; ++i)
        if (const TRVCheckpoint* checkpoint = fragment.GetCheckpoint(i);
            checkpoint && checkpoint->Name.startsWith(QLatin1String(DocumentMarkers::VerseCheckpoint)))
            firstVerseItem = i;
    // Without a verse checkpoint there is nothing to tidy and the fragment stays untouched, links
    // included.
    if (firstVerseItem < 0)
        return;
    const TRVStyle& sheet = fragment.Style();
    for (int i = 0; i < fragment.ItemCount(); ++i) {
        const int style = fragment.GetItemStyle(i);
        if (style >= 0 && style < sheet.TextStyleCount() && sheet.TextStyle(style).Jump) {
            // Link items are emptied rather than removed, so the item numbers, and with them
            // firstVerseItem, stay valid.
            fragment.SetItemText(i, QString());
            fragment.SetItemTag(i, {});
        }
    }
    bool wordingBefore = false;
    // Checked after the links are emptied, so a link's text in front of the first verse does not
    // count as wording.
    for (int i = 0; i < firstVerseItem && !wordingBefore; ++i)
        wordingBefore = fragment.GetItem(i).IsText() && !fragment.GetItemText(i).trimmed().isEmpty();
    // Wording before the first checkpoint is the end of the preceding verse: if the first
    // checkpoint is verse 5, it belongs to verse 4. Before verse 1 the result is 0 and no label is
    // added.
    const int verse = VerseOfItem(fragment, firstVerseItem) - 1;
    if (!wordingBefore || verse < 1 || !referenceOf)
        return;
    const QString reference = referenceOf(verse);
    if (reference.isEmpty() || verseNumberStyle < 0 || verseNumberStyle >= sheet.TextStyleCount())
        return;
    auto label = std::make_unique<TRVTextItem>(reference + u' ', verseNumberStyle);
    // The label takes over the first item's paragraph and its start, and the old first item
    // continues the line. This has to happen before the insertion, while item 0 is still the old
    // one.
    label->ParaNo = fragment.GetItemPara(0);
    label->Start = TRVItemStart::ParaStart;
    fragment.SetItemStart(0, TRVItemStart::Continue);
    fragment.InsertItem(0, std::move(label));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits at pos; pos moves past them. Empty when there are none.
std::string_view Digits(std::string_view text, size_t& pos) {
    const size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

} // namespace

TBCV VerseRefOfTag(const std::string& tag) {
    const std::string_view text(tag);
    constexpr std::string_view flag = "verse:";
    // An incomplete match does not end the search; it goes on at the next flag. In
    // "verse:x|verse:43.3.16" the first has no digits, and the second gives book 43, chapter 3,
    // verse 16.
    for (size_t at = text.find(flag); at != std::string_view::npos; at = text.find(flag, at + 1)) {
        size_t pos = at + flag.size();
        const std::string_view book = Digits(text, pos);
        if (book.empty() || pos >= text.size() || text[pos] != '.')
            continue;
        ++pos;
        const std::string_view chapter = Digits(text, pos);
        if (chapter.empty() || pos >= text.size() || text[pos] != '.')
            continue;
        ++pos;
        const std::string_view verse = Digits(text, pos);
        if (verse.empty())
            continue;
        try {
            return StrsToBCV(book, chapter, verse);
        } catch (const Exception&) {
            return 0; // numbers no reference can hold
        }
    }
    return 0;
}

TBCV VerseRefOfItem(const TRVDocument& part, int itemNo) {
    if (itemNo < 0 || itemNo >= part.ItemCount())
        return 0;
    return VerseRefOfTag(part.GetItemTag(itemNo));
}

// In "modid:Name|verse:1.2.3" the result is "Name". Without a bar the name runs to the end of the
// tag; a missing flag, or one with nothing after it, gives an empty name.
QString VolumeNameOfTag(const std::string& tag) {
    constexpr std::string_view flag = "modid:";
    const size_t at = tag.find(flag);
    if (at == std::string::npos || at + flag.size() >= tag.size())
        return {};
    const size_t start = at + flag.size();
    // The name has at least one character, so a "|" right after the flag
    // belongs to it.
    size_t end = tag.find('|', start + 1);
    if (end == std::string::npos)
        end = tag.size();
    return QString::fromUtf8(tag.data() + start, qsizetype(end - start));
}

bool IsIgnoredItem(const TRVDocument& part, int itemNo) {
    // The index goes on unchecked, unlike in VerseRefOfItem, so callers have to pass an existing
    // item.
    return part.GetItemTag(itemNo).find(DocumentMarkers::IgnoreFlag) != std::string::npos;
}

TBCVR SelectedRange(IReaderSelection& selection, const TRVDocument& root, int tableItemNo, TBCV current) {
    TBCVR range;
    if (!selection.SelectionExists())
        return range;
    // First keeps the first reference met and Last the latest one, so the range follows the order
    // of the items, not the size of the references. Items without a reference do not disturb it.
    const auto accumulate = [&range](TBCV bcv) {
        if (bcv == 0)
            return;
        if (range.First == 0)
            range.First = bcv;
        range.Last = bcv;
    };
    if (tableItemNo < 0) {
        int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
        if (!selection.RootSelectionBounds(startItem, startOffset, endItem, endOffset))
            return range;
        for (int i = std::max(0, startItem); i <= endItem && i < root.ItemCount(); ++i)
            accumulate(VerseRefOfItem(root, i));
        return range;
    }
    if (tableItemNo >= root.ItemCount())
        return range;
    const TRVTableItem* table = root.GetTable(tableItemNo);
    if (!table)
        return range;
    // A table selected as a whole means the whole chapter of the current verse; its cells are not
    // read.
    if (selection.CoversRootItem(tableItemNo)) {
        const int chapterIndex = GlobalUtils::BookChapterToChapterIndex(BCVBook(current), BCVChapter(current));
        range.First = WithVerse(current, 1);
        range.Last = WithVerse(current, VersesPerChapter(chapterIndex));
        return range;
    }
    table->ForEachCell([&](int row, int col, TRVTableCell& cell) {
        if (!selection.CellSelected(tableItemNo, row, col))
            return;
        const TRVDocument& data = cell.Data();
        // Each selected cell adds only its first reference. Two selected rows whose cells begin
        // with verses 3, 3 and 4, 4 give the range 3 to 4.
        for (int i = 0; i < data.ItemCount(); ++i)
            if (const TBCV bcv = VerseRefOfItem(data, i)) {
                accumulate(bcv);
                break;
            }
    });
    return range;
}

namespace {

int TextLength(const TRVDocument& part, int itemNo) {
    return part.GetItem(itemNo).IsText() ? int(part.GetItemText(itemNo).size()) : 0;
}

} // namespace

std::optional<TVerseSelection> SelectionInVerse(const TRVDocument& part, int startItem, int startOffset, int endItem,
                                                int endOffset) {
    if (startItem < 0 || endItem >= part.ItemCount() || startItem > endItem)
        return std::nullopt;
    TBCV verse = VerseRefOfItem(part, startItem);
    if (verse == 0 || IsIgnoredItem(part, startItem)) {
        // The selection begins in an item that does not count, so its offset means nothing for the
        // next one. The start moves to the first item that does count, before its first character.
        startOffset = 1;
        while (startItem <= endItem && (VerseRefOfItem(part, startItem) == 0 || IsIgnoredItem(part, startItem)))
            ++startItem;
        if (startItem > endItem)
            return std::nullopt;
        verse = VerseRefOfItem(part, startItem);
    }
    const int verseIndex = GlobalUtils::BookChapterVerseToVerseIndex(BCVBook(verse), BCVChapter(verse), BCVVerse(verse));

    const int oldEnd = endItem;
    // Drops what lies beyond the first verse. The loop cannot pass the start item, which is known
    // to belong to the verse.
    while (endItem > startItem && (VerseRefOfItem(part, endItem) != verse || IsIgnoredItem(part, endItem)))
        --endItem;
    // The end has moved to an earlier item, which is now taken whole: the offset after its last
    // character is its length plus 1.
    if (endItem != oldEnd)
        endOffset = TextLength(part, endItem) + 1;

    // Turns the offset into a count from 0 and then adds the verse's wording in the items before.
    // Ignored items add nothing, so the position fits the verse's own text.
    int start = startOffset - 1;
    for (int i = startItem - 1; i > 0 && VerseRefOfItem(part, i) == verse; --i)
        if (!IsIgnoredItem(part, i))
            start += TextLength(part, i);

    int length = 0;
    if (startItem == endItem)
        length = endOffset - startOffset;
    else {
        // With 10 characters in the first item, start offset 4, end offset 3 and 5 characters
        // between, this gives 10 - 4 + 3 = 9 and then 14: 7 from the first item, 5 between and 2
        // from the last.
        length = TextLength(part, startItem) - startOffset + endOffset;
        for (int i = startItem + 1; i < endItem && VerseRefOfItem(part, i) == verse; ++i)
            if (!IsIgnoredItem(part, i))
                length += TextLength(part, i);
    }
    if (start < 0 || length <= 0)
        return std::nullopt;
    return TVerseSelection{verseIndex, start, length};
}

std::vector<TVerseSelection> SelectionInVerses(const TRVDocument& part, int startItem, int startOffset, int endItem,
                                               int endOffset) {
    std::vector<TVerseSelection> verses;
    // The first verse alone may begin in the middle, so it is measured with its start position. If
    // it yields nothing, later verses are not looked at.
    const std::optional<TVerseSelection> first = SelectionInVerse(part, startItem, startOffset, endItem, endOffset);
    if (!first)
        return verses;
    verses.push_back(*first);
    // A later verse begins inside the selection: its wording counts from 0.
    for (int i = std::max(startItem + 1, 0); i <= endItem && i < part.ItemCount(); ++i) {
        const TBCV verse = VerseRefOfItem(part, i);
        if (verse == 0 || IsIgnoredItem(part, i))
            continue;
        const int verseIndex =
            GlobalUtils::BookChapterVerseToVerseIndex(BCVBook(verse), BCVChapter(verse), BCVVerse(verse));
        // Items of the first verse are already counted in its length.
        if (verseIndex == first->VerseIndex)
            continue;
        if (verses.back().VerseIndex != verseIndex)
            verses.push_back(TVerseSelection{verseIndex, 0, 0});
        const int length = TextLength(part, i);
        // The last item counts only up to the end offset: offset 4 in an item of 10 characters
        // adds 3. Items before it count in full.
        verses.back().Length += i == endItem ? std::clamp(endOffset - 1, 0, length) : length;
    }
    // A selection that ends just before a verse's first character gives that verse length 0, so it
    // is removed.
    verses.erase(std::remove_if(verses.begin(), verses.end(), [](const TVerseSelection& v) { return v.Length <= 0; }),
                 verses.end());
    return verses;
}

namespace {

// The part of the document the selection lies in and its ends: the
// document, or the one cell of its main table that holds the selection.
bool SelectionPartAndBounds(IReaderSelection& selection, TRVDocument& root, int tableItemNo, TRVDocument*& part,
                            int& startItem, int& startOffset, int& endItem, int& endOffset) {
    if (!selection.SelectionExists())
        return false;
    part = &root;
    const TRVTableItem* table =
        tableItemNo >= 0 && tableItemNo < root.ItemCount() ? root.GetTable(tableItemNo) : nullptr;
    if (table) {
        part = nullptr;
        TRVDocument* selected = selection.SelectionPart();
        bool spansCells = false;
        table->ForEachCell([&](int row, int col, TRVTableCell& cell) {
            // The walk over the cells cannot be stopped early, so the remaining calls return at
            // once when the answer is known.
            if (part || spansCells)
                return;
            if (&cell.Data() == selected)
                part = &cell.Data();
            else if (selection.CellSelected(tableItemNo, row, col))
                spansCells = true;
        });
        if (!part)
            return false;
    } else if (selection.SelectionPart() != &root)
        return false;
    if (!selection.SelectionBounds(startItem, startOffset, endItem, endOffset))
        return false;
    // Equal ends are a mere caret position and count as no selection.
    return !(startItem == endItem && startOffset == endOffset);
}

} // namespace

std::optional<TVerseSelection> SelectionInVerse(IReaderSelection& selection, TRVDocument& root, int tableItemNo) {
    TRVDocument* part = nullptr;
    int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
    if (!SelectionPartAndBounds(selection, root, tableItemNo, part, startItem, startOffset, endItem, endOffset))
        return std::nullopt;
    return SelectionInVerse(*part, startItem, startOffset, endItem, endOffset);
}

std::vector<TVerseSelection> SelectionInVerses(IReaderSelection& selection, TRVDocument& root, int tableItemNo) {
    TRVDocument* part = nullptr;
    int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
    if (!SelectionPartAndBounds(selection, root, tableItemNo, part, startItem, startOffset, endItem, endOffset))
        return {};
    return SelectionInVerses(*part, startItem, startOffset, endItem, endOffset);
}

// ---------------------------------------------------------------------------
// Placing a verse

std::optional<int> VerseScrollTarget(const TVersePlacement& place, int mode) {
    int top = place.Top;
    // Only a verse that fits the view is centred; a taller one, or one with no next position, is
    // placed as for the top. With Top 1000, Next 1100 and a view of 600 the target is 1000 - 300 +
    // 50 = 750, which puts the verse's middle, 1050, at half the height.
    if (mode == vivCentre && place.Next > 0 && place.Next - place.Top < place.ViewHeight)
        top = top - place.ViewHeight / 2 + (place.Next - place.Top) / 2;
    top -= place.HeaderHeight;
    switch (mode) {
    case vivCentre:
    case vivTop:
        return top;
    case vivMinimal: {
        int y = place.ScrollY;
        std::optional<int> target;
        // The verse begins above the visible part, so the view goes back to its top. y follows,
        // because the next test must judge the new position.
        if (y > top)
            target = y = top;
        // The verse ends too low. With Next 1100, a view of 600, lines of 20 and ScrollY 0, the
        // target is 500, or 540 in paragraph mode. The limit to top keeps the beginning visible
        // when the verse is taller than the view.
        if (place.Next + 2 * place.LineHeight > y + place.ViewHeight) {
            int wanted = place.Next - place.ViewHeight;
            if (place.ParagraphMode)
                wanted += 2 * place.LineHeight;
            target = y = std::min(wanted, top);
        }
        // No following verse: whatever was chosen above, the furthest position is asked for.
        if (place.Next == 0)
            target = INT_MAX;
        // Empty when the verse is already in view, so the caller need not scroll.
        return target;
    }
    default:
        return std::nullopt;
    }
}

int HandToolScrollPos(int startPos, int startY, int y, int smallStep, int maxPos) {
    // The text follows the hand: dragging down lowers the position. From position 50, a drag from
    // y = 100 to 160 with steps of 10 gives 44; less than a full step moves nothing. A step of 0
    // counts as 1.
    const int pos = startPos - (y - startY) / std::max(1, smallStep);
    // A negative maximum is raised to 0 first, because std::clamp needs its lower limit not to
    // exceed the upper one.
    return std::clamp(pos, 0, std::max(0, maxPos));
}

// At 96 ppi the size is 3.33, rounded to 3, and at 144 ppi it is 5. The step is one and a half
// times the height returned for that size, so a height of 5 gives 7.5 and then 8, and a height of
// 3 gives 4.5 and then 4.
int WheelStepForZoom(int ppi, const std::function<int(int size)>& heightOfW) {
    // Halves to even, as the zoom steps were always rounded.
    const int size = int(std::nearbyint(ppi * 10.0 / 96.0 / 3.0));
    return int(std::nearbyint(heightOfW(size) * 1.5));
}

} // namespace BibleViewRules
