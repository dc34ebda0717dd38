/*
 * Turns two caret places into a range of items with character bounds in its first and last text.
 * Between checks both places, puts them in document order, then drops an end item the selection
 * merely touches. A range whose Last is below its First is empty.
 */
#include "platform/richtext/RVRange.h"

#include "foundation/base/ovExceptions.h"
#include "platform/richtext/RVDocument.h"

#include <utility>

namespace {

// Places in a text count from 1, so "abc" has 1 to 4; another item has 0 before it and 1 after.
int MaxOffset(const TRVDocument& part, int item) {
    const TRVItem& it = part.GetItem(item);
    return it.IsText() ? int(static_cast<const TRVTextItem&>(it).Text.size()) + 1 : 1;
}

int MinOffset(const TRVDocument& part, int item) { return part.GetItem(item).IsText() ? 1 : 0; }

void CheckPlace(const TRVDocument& part, int item, int offset) {
    if (offset < MinOffset(part, item) || offset > MaxOffset(part, item))
        throw ERangeError(QStringLiteral("Offset %1 outside item %2").arg(offset).arg(item));
}

} // namespace

TRVItemRange TRVItemRange::Whole(const TRVDocument& part) {
    TRVItemRange range;
    // A part without items gives -1, an empty range.
    range.Last = part.ItemCount() - 1;
    return range;
}

TRVItemRange TRVItemRange::Between(const TRVDocument& part, int startItem, int startOffset, int endItem,
                                   int endOffset) {
    CheckPlace(part, startItem, startOffset);
    CheckPlace(part, endItem, endOffset);
    if (endItem < startItem || (endItem == startItem && endOffset < startOffset)) {
        std::swap(startItem, endItem);
        std::swap(startOffset, endOffset);
    }
    TRVItemRange range;
    range.First = startItem;
    range.Last = endItem;
    const bool startText = part.GetItem(startItem).IsText();
    const bool endText = part.GetItem(endItem).IsText();
    if (startText) {
        range.FirstFrom = startOffset - 1;
        if (startOffset == MaxOffset(part, startItem) && startItem < endItem) {
            ++range.First;
            range.FirstFrom = 0;
        }
    } else if (startOffset == 1) {
        ++range.First;
    }
    if (endText) {
        // LastTo is exclusive: places 2 to 4 in "hello" give 1 and 3, the characters "el".
        range.LastTo = endOffset - 1;
        if (endOffset == 1 && endItem > startItem) {
            --range.Last;
            range.LastTo = INT_MAX;
        }
    } else if (endOffset == 0) {
        --range.Last;
    }
    // Equal places inside one text leave First equal to Last, so the range is emptied here; for a
    // non-text item the steps above have done it.
    if (range.First == range.Last && startText && endText && startItem == endItem && startOffset == endOffset)
        range.Last = range.First - 1; // nothing selected
    return range;
}
