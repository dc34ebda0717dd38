#pragma once
// Linear positions in rich-text documents: one integer position over a
// plain-text reading of a document (table cells included), converted to and
// from item places (an item list, an item index and an offset in the item),
// and the caret, selection and text of an editor in linear terms.
//
// The reading: every item that starts a line is preceded by
// CharsPerLineBreak() characters (not the first item of the document; for a
// table cell the enclosing table counts it), a text item gives its
// characters, any other item without cells one character, and a table gives,
// per cell in cell order, a line break and the cell's reading, then one more
// line break. Item offsets: 1 before the first character of a text item up
// to length + 1 after it; 0 before and 1 after any other item.

#include <QString>
#include <cstdint>

class TRVDocument;

// Characters one line break occupies: 1 until changed (the reference
// detection of the editors makes it 2). Process-wide; read at every call.
int CharsPerLineBreak();
void SetCharsPerLineBreak(int chars);

// A saved selection.
struct TLinearSelection {
    std::int32_t LinearStart = 0;  // the anchor, or the place before a table whose cells are selected
    std::int32_t LinearLength = 0; // to the other end; negative when it runs backwards; 0 for cells
    bool IsTableSelection = false;
    std::int32_t AnchorRow = 0;
    std::int32_t AnchorCol = 0;
    std::int32_t RowOffset = 0;
    std::int32_t ColOffset = 0;
};

// What the linear operations need of an editor; the rich-text editor
// implements it. The current list is the item list being edited: that of
// the innermost cell edited in place, else the document.
class TRVLinearEditor {
public:
    virtual ~TRVLinearEditor() = default;
    virtual TRVDocument& RootList() = 0;
    virtual TRVDocument& CurrentList() = 0;
    // The caret's item and offset in the current list; false when none.
    virtual bool CaretItem(int& item, int& offset) = 0;
    // The selection of the current list as it was made (start is the
    // anchor); false when it has no start item.
    virtual bool SelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) = 0;
    // A table of the current list with a range of its cells selected: its
    // item index and the range as the table reports it.
    virtual bool TableCellSelection(int& tableItem, int& row, int& col, int& rowOffset, int& colOffset) = 0;
    // Makes the list the current one (opening the in-place editor of a cell).
    virtual void BeginEditing(TRVDocument& list) = 0;
    // Selects in the current list; equal ends make a caret.
    virtual void SetSelection(int startItem, int startOffset, int endItem, int endOffset) = 0;
    // Selects the cell range of a table of the current list.
    virtual void SelectTableCells(int tableItem, int row, int col, int rowOffset, int colOffset) = 0;
    virtual void Repaint() = 0;
};

int ItemLinearLength(const TRVDocument& list, int itemNo);
int DataLinearLength(const TRVDocument& list);
// Position of a place of targetList, counted from the start of startList
// (the break before startList's first item included); true when targetList
// is startList or lies in its tables at any depth.
bool ItemToLinearPos(const TRVDocument& startList, const TRVDocument& targetList, int itemNo, int itemOffset,
                     int& position);
// The place a position of the list denotes (its first item's break not
// counted); position is consumed on the way. False beyond the end.
bool LinearPosToItem(TRVDocument& list, int& position, TRVDocument*& foundList, int& itemNo, int& itemOffset);
int CharCountToItemOffset(const TRVDocument& list, int itemNo, int charCount);

int GetLinearCaretPos(TRVLinearEditor& editor);
void SetLinearCaretPos(TRVLinearEditor& editor, int position);
void GetLinearSelection(TRVLinearEditor& editor, int& start, int& length);
void SetLinearSelection(TRVLinearEditor& editor, int start, int length);
void SaveLinearSelection(TRVLinearEditor& editor, TLinearSelection& selection);
void RestoreLinearSelection(TRVLinearEditor& editor, const TLinearSelection& selection);
// The text of a linear range; a negative length reads to the end.
QString GetLinearText(TRVLinearEditor& editor, int start, int length);
int GetLinearTextLength(TRVLinearEditor& editor);
