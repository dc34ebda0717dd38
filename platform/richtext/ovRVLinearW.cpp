/*
 * Converts between places in nested item lists and integer positions in a plain-text reading, and
 * handles an editor's caret, selection and text in those positions. One recursion turns a place
 * into a position by adding up item lengths, another goes back by using the position up, and a
 * separate walker collects the text of a range. ItemToLinearPos counts the break before the first
 * item, but the editor functions and LinearPosToItem leave it out, so one CharsPerLineBreak() is
 * taken off between them. Setting a caret or selection looks the place up first, then makes its
 * list current, then selects.
 */
#include "platform/richtext/ovRVLinearW.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

std::atomic<int> GCharsPerLineBreak{1};

// The cast is unchecked, so callers test IsText() first.
int TextLength(const TRVItem& item) { return int(static_cast<const TRVTextItem&>(item).Text.size()); }

// Item 0 is no exception: if it starts a line, its break counts too, and callers that want it left
// out subtract it themselves.
int BreakBefore(const TRVDocument& list, int itemNo) { return list.IsFromNewLine(itemNo) ? CharsPerLineBreak() : 0; }

// Adds to pos instead of setting it. A list without the target has added its full length by the
// time it returns false, so the caller's count goes on with the next cell. With breaks of 1 and
// paragraphs "abc" and "de", item 1 at offset 2 gives 4 for item 0, then 1 + 2 - 1, in all 6.
bool ItemToLinearPosImpl(const TRVDocument& start, const TRVDocument& target, int itemNo, int itemOffset, int& pos) {
    const int cplb = CharsPerLineBreak();
    if (&start == &target) {
        const TRVItem& item = target.GetItem(itemNo);
        for (int i = 0; i < itemNo; ++i)
            pos += ItemLinearLength(target, i);
        if (!item.IsText())
            pos += itemOffset >= 1 ? ItemLinearLength(target, itemNo) : BreakBefore(target, itemNo);
        else
            pos += BreakBefore(target, itemNo) + itemOffset - 1;
        return true;
    }
    for (int i = 0; i < start.ItemCount(); ++i) {
        if (const TRVTableItem* table = start.GetTable(i)) {
            pos += BreakBefore(start, i);
            for (TRVTableCell* cell : table->CellsInOrder())
                if (ItemToLinearPosImpl(cell->Data(), target, itemNo, itemOffset, pos))
                    return true;
            pos += cplb;
        } else {
            pos += ItemLinearLength(start, i);
        }
    }
    return false;
}

// P counts down the characters to the next border of the range: first to its start, then, once
// Started, to its end. For "abc" and "de" with breaks of 1, start 1 and length 3, the walk drops
// "a", sets P to 3, takes "bc", and the break brings P to 0 and ends the range.
struct TextWalk {
    TextWalk(int start, int length, QString lineBreak) : P(start), Length(length), Break(std::move(lineBreak)) {}
    int P;
    int Length;
    bool Started = false;
    bool Ended = false;
    QString Break;
    QString Result;

    void RangeTest() {
        if (P > 0)
            return;
        if (Started) {
            Ended = true;
            return;
        }
        Started = true;
        // P is set afresh, so an overshoot from a wide break is not carried over. A Length of 0
        // would read to the end like a negative one, which is why GetLinearText returns early for
        // it.
        P = Length > 0 ? Length : INT_MAX;
    }
    void Emit(QStringView text) {
        if (Started)
            Result += text;
    }
    void LineBreak() {
        P -= CharsPerLineBreak();
        Emit(Break);
    }
    // A text piece: whole when shorter than P, else its first P characters
    // and the range test; returns the rest.
    QStringView TextPiece(QStringView text) {
        if (text.size() < P) {
            Emit(text);
            P -= int(text.size());
            return {};
        }
        Emit(text.left(P));
        const QStringView rest = text.mid(P);
        P = 0;
        RangeTest();
        return rest;
    }
    void Walk(const TRVDocument& list) {
        for (int i = 0; i < list.ItemCount() && !Ended; ++i) {
            const TRVItem& item = list.GetItem(i);
            if (const TRVTableItem* table = list.GetTable(i)) {
                if (i > 0 && list.IsFromNewLine(i)) {
                    LineBreak();
                    RangeTest();
                    if (Ended)
                        return;
                }
                for (TRVTableCell* cell : table->CellsInOrder()) {
                    LineBreak();
                    Walk(cell->Data());
                    // The cell's walk shares P and the flags, so a range that ends deep in nested
                    // tables leaves the enclosing walks here too.
                    if (Ended)
                        return;
                }
                LineBreak();
                RangeTest();
                continue;
            }
            // This test and the one after a line break keep P above 0 for TextPiece, which cuts
            // the text at P.
            RangeTest();
            if (Ended)
                return;
            if (i > 0 && list.IsFromNewLine(i)) {
                LineBreak();
                RangeTest();
                if (Ended)
                    return;
            }
            if (!item.IsText()) {
                P -= 1;
                Emit(item.StyleNo() == rvsTab ? QStringView(u"\t") : QStringView(u" "));
                RangeTest();
                continue;
            }
            const QStringView rest = TextPiece(static_cast<const TRVTextItem&>(item).Text);
            // One more call is enough: a piece that leaves a rest has either ended the range or
            // just started it, and the second call takes the whole rest or ends the range.
            if (!Ended && !rest.isEmpty())
                TextPiece(rest);
        }
    }
};

} // namespace

int CharsPerLineBreak() { return GCharsPerLineBreak.load(); }

// Values below 1 become 1. One conversion reads the width several times, and a stored position
// denotes another place under another width, so change it only between operations and not while
// positions are kept.
void SetCharsPerLineBreak(int chars) { GCharsPerLineBreak.store(std::max(1, chars)); }

// Recurses through DataLinearLength for nested tables. With breaks of 1, a table that starts a
// line and has one cell "ab" gives 1 + (1 + 2) + 1 = 5.
int ItemLinearLength(const TRVDocument& list, int itemNo) {
    const TRVItem& item = list.GetItem(itemNo);
    int length = BreakBefore(list, itemNo);
    if (item.IsText()) {
        length += TextLength(item);
    } else if (const TRVTableItem* table = list.GetTable(itemNo)) {
        for (TRVTableCell* cell : table->CellsInOrder())
            length += DataLinearLength(cell->Data());
        length += CharsPerLineBreak();
    } else {
        length += 1;
    }
    return length;
}

int DataLinearLength(const TRVDocument& list) {
    int length = 0;
    for (int i = 0; i < list.ItemCount(); ++i)
        length += ItemLinearLength(list, i);
    return length;
}

bool ItemToLinearPos(const TRVDocument& startList, const TRVDocument& targetList, int itemNo, int itemOffset,
                     int& position) {
    position = 0;
    return ItemToLinearPosImpl(startList, targetList, itemNo, itemOffset, position);
}

int CharCountToItemOffset(const TRVDocument&, int, int charCount) { return charCount; }

// Each item passed takes its length off position, and a cell that does not hold the place leaves
// the remainder for the enclosing loop. With breaks of 1, position 5 in "abc" and "de" loses 3 for
// item 0, then 1 for the break, and the 1 left becomes offset 2 of item 1. On false the found
// values are not set.
bool LinearPosToItem(TRVDocument& list, int& position, TRVDocument*& foundList, int& itemNo, int& itemOffset) {
    const int cplb = CharsPerLineBreak();
    for (int i = 0; i < list.ItemCount(); ++i) {
        if (TRVTableItem* table = list.GetTable(i)) {
            if (i > 0 && list.IsFromNewLine(i))
                position -= cplb;
            if (position == 0) {
                foundList = &list;
                itemNo = i;
                itemOffset = 0;
                return true;
            }
            for (TRVTableCell* cell : table->CellsInOrder()) {
                // The break before the cell's first item is taken off here, because the recursive
                // call does not count it.
                position -= cplb;
                if (LinearPosToItem(cell->Data(), position, foundList, itemNo, itemOffset))
                    return true;
            }
            position -= cplb;
            if (position == 0) {
                foundList = &list;
                itemNo = i;
                itemOffset = 1;
                return true;
            }
            continue;
        }
        const int length = ItemLinearLength(list, i) - (i == 0 ? cplb : 0);
        // Equality counts as inside, so a position between two items of one line goes to the end
        // of the earlier one. The clamps below catch a position in the middle of a two-character
        // break, which would otherwise give an offset before the item.
        if (position <= length) {
            if (i > 0 && list.IsFromNewLine(i))
                position -= cplb;
            const TRVItem& item = list.GetItem(i);
            if (item.IsText())
                itemOffset = std::clamp(CharCountToItemOffset(list, i, position) + 1, 1, TextLength(item) + 1);
            else
                itemOffset = std::clamp(position, 0, 1);
            foundList = &list;
            itemNo = i;
            return true;
        }
        position -= length;
    }
    return false;
}

int GetLinearCaretPos(TRVLinearEditor& editor) {
    int item = 0, offset = 0;
    if (!editor.CaretItem(item, offset))
        return 0;
    int position = 0;
    ItemToLinearPos(editor.RootList(), editor.CurrentList(), item, offset, position);
    return position - CharsPerLineBreak();
}

void SetLinearCaretPos(TRVLinearEditor& editor, int position) {
    TRVDocument* list = nullptr;
    int item = 0, offset = 0;
    if (!LinearPosToItem(editor.RootList(), position, list, item, offset))
        return;
    // The item and offset belong to the found list, so it has to be current before SetSelection
    // uses them.
    editor.BeginEditing(*list);
    editor.SetSelection(item, offset, item, offset);
    editor.Repaint();
}

void GetLinearSelection(TRVLinearEditor& editor, int& start, int& length) {
    int startItem = -1, startOffset = 0, endItem = -1, endOffset = 0;
    if (!editor.SelectionBounds(startItem, startOffset, endItem, endOffset) || startItem < 0) {
        start = length = 0;
        return;
    }
    const int cplb = CharsPerLineBreak();
    int end = 0;
    ItemToLinearPos(editor.RootList(), editor.CurrentList(), startItem, startOffset, start);
    ItemToLinearPos(editor.RootList(), editor.CurrentList(), endItem, endOffset, end);
    start -= cplb;
    // Start has already lost its break, so end loses one too. An anchor at 5 with the other end at
    // 2 gives length -3.
    length = end - cplb - start;
}

void SetLinearSelection(TRVLinearEditor& editor, int start, int length) {
    // Each look-up uses up its own copy. A negative length puts endPos before startPos, so the
    // anchor stays the anchor; ends in different lists leave the selection as it was.
    int startPos = start, endPos = start + length;
    TRVDocument *startList = nullptr, *endList = nullptr;
    int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
    if (!LinearPosToItem(editor.RootList(), startPos, startList, startItem, startOffset)
        || !LinearPosToItem(editor.RootList(), endPos, endList, endItem, endOffset) || startList != endList)
        return;
    editor.BeginEditing(*startList);
    editor.SetSelection(startItem, startOffset, endItem, endOffset);
    editor.Repaint();
}

void SaveLinearSelection(TRVLinearEditor& editor, TLinearSelection& selection) {
    int tableItem = 0, row = 0, col = 0, rowOffset = 0, colOffset = 0;
    // Selected cells are asked for first, since a linear start and length cannot express them.
    // Otherwise the row and column fields keep their old values, and IsTableSelection tells
    // whether they count.
    if (editor.TableCellSelection(tableItem, row, col, rowOffset, colOffset)) {
        selection.IsTableSelection = true;
        selection.AnchorRow = row;
        selection.AnchorCol = col;
        selection.RowOffset = rowOffset;
        selection.ColOffset = colOffset;
        int position = 0;
        ItemToLinearPos(editor.RootList(), editor.CurrentList(), tableItem, 0, position);
        selection.LinearStart = position - CharsPerLineBreak();
        selection.LinearLength = 0;
        return;
    }
    selection.IsTableSelection = false;
    int start = 0, length = 0;
    GetLinearSelection(editor, start, length);
    selection.LinearStart = start;
    selection.LinearLength = length;
}

void RestoreLinearSelection(TRVLinearEditor& editor, const TLinearSelection& selection) {
    if (!selection.IsTableSelection) {
        SetLinearSelection(editor, selection.LinearStart, selection.LinearLength);
        return;
    }
    // A copy, because the look-up changes the position and the saved selection must stay usable.
    int position = selection.LinearStart;
    TRVDocument* list = nullptr;
    int item = 0, offset = 0;
    if (!LinearPosToItem(editor.RootList(), position, list, item, offset))
        return;
    editor.BeginEditing(*list);
    // The document may have changed since the save; if the place is no longer a table, its list is
    // made current but no cells are selected.
    if (list->GetTable(item))
        editor.SelectTableCells(item, selection.AnchorRow, selection.AnchorCol, selection.RowOffset,
                                selection.ColOffset);
}

QString GetLinearText(TRVLinearEditor& editor, int start, int length) {
    if (length == 0)
        return {};
    TextWalk walk(start, length, CharsPerLineBreak() == 1 ? QStringLiteral("\r") : QStringLiteral("\r\n"));
    walk.Walk(editor.RootList());
    return walk.Result;
}

int GetLinearTextLength(TRVLinearEditor& editor) {
    const TRVDocument& root = editor.RootList();
    if (root.IsEmpty())
        return 0;
    const int last = root.ItemCount() - 1;
    const TRVItem& item = root.GetItem(last);
    const int after = item.IsText() ? TextLength(item) + 1 : 1;
    int position = 0;
    // The place behind the last item gives the length: for "abc" and "de" with breaks of 1, offset
    // 3 of item 1 is 7, less the first break 6.
    ItemToLinearPos(root, root, last, after, position);
    return position > 0 ? position - CharsPerLineBreak() : position;
}
