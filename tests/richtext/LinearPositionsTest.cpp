/*
 * Tests the conversion between linear positions, which count characters and line breaks through
 * the whole document, and places in it, given as a list, an item and an offset. A fake editor
 * supplies the caret and selection to the functions under test and records what they set, so the
 * tests can compare both directions. Offsets in text start at 1, so the end of "ab" is 3, while a
 * table or note has 0 before it and 1 after it. The number of characters per line break is a
 * global setting, which the fixture puts back after each test.
 */
#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// An editor as the linear operations see it: a current list, a caret, a
// selection as made, and a selected cell range.
class FakeEditor : public TRVLinearEditor {
public:
    // Starts with the root as the current list. It keeps references to the documents it is given,
    // so they must outlive it.
    explicit FakeEditor(TRVDocument& root) : FRoot(root), FCurrent(&root) {}

    TRVDocument& RootList() override { return FRoot; }
    TRVDocument& CurrentList() override { return *FCurrent; }
    // The caret is the end of the selection as made. A negative item means that there is none, as
    // in a new editor.
    bool CaretItem(int& item, int& offset) override {
        item = EndItem;
        offset = EndOffset;
        return EndItem >= 0;
    }
    // Hands the ends back unsorted: after a selection made from right to left, the start lies
    // behind the end.
    bool SelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) override {
        startItem = StartItem;
        startOffset = StartOffset;
        endItem = EndItem;
        endOffset = EndOffset;
        return StartItem >= 0;
    }
    // A negative table item means that no cells are selected; the outputs are then left untouched.
    bool TableCellSelection(int& tableItem, int& row, int& col, int& rowOffset, int& colOffset) override {
        if (CellTable < 0)
            return false;
        tableItem = CellTable;
        row = CellRange[0];
        col = CellRange[1];
        rowOffset = CellRange[2];
        colOffset = CellRange[3];
        return true;
    }
    // Only switches the current list. The selection keeps its old numbers, which count in the
    // previous list until SetSelection replaces them.
    void BeginEditing(TRVDocument& list) override { FCurrent = &list; }
    void SetSelection(int startItem, int startOffset, int endItem, int endOffset) override {
        StartItem = startItem;
        StartOffset = startOffset;
        EndItem = endItem;
        EndOffset = endOffset;
    }
    void SelectTableCells(int tableItem, int row, int col, int rowOffset, int colOffset) override {
        CellTable = tableItem;
        CellRange[0] = row;
        CellRange[1] = col;
        CellRange[2] = rowOffset;
        CellRange[3] = colOffset;
    }
    // Counting the calls lets a test tell a position that was applied from one that was ignored.
    void Repaint() override { ++Repaints; }
    // Puts the editor into a cell as a test's starting point, without going through the interface.
    void EditCell(TRVDocument& cell) { FCurrent = &cell; }

    int StartItem = -1, StartOffset = 0, EndItem = -1, EndOffset = 0;
    int CellTable = -1;
    // In order: row, column, row offset, column offset. The offsets are the distance from the
    // first cell to the opposite corner, so all zeros means one cell.
    int CellRange[4] = {};
    int Repaints = 0;

private:
    TRVDocument& FRoot;
    TRVDocument* FCurrent;
};

class LinearPositions : public ::testing::Test {
protected:
    // The setting outlives the fixture; without this a test that chose 2 would shift the positions
    // in the tests after it.
    void TearDown() override { SetCharsPerLineBreak(1); }

    // The paragraph a followed by a one-row table of the cells x and y.
    TRVTableItem& ParagraphAndTable() {
        doc.AddNL(QStringLiteral("a"), 0, 0);
        auto table = std::make_unique<TRVTableItem>(1, 2, sheet);
        table->Cells(0, 0)->Data().SetItemText(0, QStringLiteral("x"));
        table->Cells(0, 1)->Data().SetItemText(0, QStringLiteral("y"));
        // Taken before the move, which passes on ownership but leaves the table where it is, so
        // the reference stays valid as long as the document holds the table.
        TRVTableItem& ref = *table;
        doc.AddItem({}, std::move(table));
        return ref;
    }

    TRVStyle sheet;
    TRVDocument doc{sheet};
    FakeEditor editor{doc};
};

TEST_F(LinearPositions, AnEmptyDocumentHasNothing) {
    EXPECT_EQ(GetLinearCaretPos(editor), 0);
    EXPECT_EQ(GetLinearTextLength(editor), 0);
    int position = 0, item = 0, offset = 0;
    TRVDocument* list = nullptr;
    EXPECT_FALSE(LinearPosToItem(doc, position, list, item, offset));
}

TEST_F(LinearPositions, TwoParagraphsUnderEitherLineBreakSetting) {
    doc.AddNL(QStringLiteral("ab"), 0, 0);
    doc.AddNL(QStringLiteral("cd"), 0, 0);
    struct Case {
        int charsPerBreak;
        int length;
        const char* text;
        // With one character per break, position 2 is the end of "ab" (item 0, offset 3) and 3 the
        // start of "cd". With two, the break covers positions 2 to 4, so 3 falls between CR and LF
        // and moves on to the start of "cd", the same place as 4.
        int position;   // a position to look up
        int item, offset; // the place it denotes
    } cases[] = {
        {1, 5, "ab\rcd", 3, 1, 1},
        {1, 5, "ab\rcd", 2, 0, 3},
        {2, 6, "ab\r\ncd", 3, 1, 1}, // inside the break: the place after it
        {2, 6, "ab\r\ncd", 4, 1, 1},
        {2, 6, "ab\r\ncd", 6, 1, 3},
    };
    for (const Case& c : cases) {
        SetCharsPerLineBreak(c.charsPerBreak);
        EXPECT_EQ(GetLinearTextLength(editor), c.length) << c.charsPerBreak;
        EXPECT_EQ(WideToUTF8(GetLinearText(editor, 0, c.length)), c.text) << c.charsPerBreak;
        int position = c.position, item = -1, offset = -1;
        TRVDocument* list = nullptr;
        ASSERT_TRUE(LinearPosToItem(doc, position, list, item, offset)) << c.position;
        EXPECT_EQ(list, &doc);
        EXPECT_EQ(item, c.item) << c.charsPerBreak << " " << c.position;
        EXPECT_EQ(offset, c.offset) << c.charsPerBreak << " " << c.position;
    }
    // The last case left two characters per break, so the length is 6 and 7 is the first position
    // past the end.
    int beyond = 7, item = 0, offset = 0;
    TRVDocument* list = nullptr;
    EXPECT_FALSE(LinearPosToItem(doc, beyond, list, item, offset));
}

// A break that a range ends in comes whole; one it starts in not at all.
TEST_F(LinearPositions, BreaksAreExtractedWhole) {
    SetCharsPerLineBreak(2);
    doc.AddNL(QStringLiteral("ab"), 0, 0);
    doc.AddNL(QStringLiteral("cd"), 0, 0);
    // Two characters from position 1 are "b" and the CR; the LF comes along, which makes the
    // result three long. Position 3 lies inside the break, so its remainder is dropped. A length
    // of -1 reads to the end.
    EXPECT_EQ(WideToUTF8(GetLinearText(editor, 1, 2)), "b\r\n");
    EXPECT_EQ(WideToUTF8(GetLinearText(editor, 3, 2)), "cd");
    EXPECT_EQ(WideToUTF8(GetLinearText(editor, 1, -1)), "b\r\ncd");
    EXPECT_EQ(GetLinearText(editor, 1, 0), QString());
}

TEST_F(LinearPositions, APictureIsOneBlank) {
    doc.AddNL(QStringLiteral("a"), 0, 0);
    doc.AddPicture({}, QImage(2, 2, QImage::Format_RGB32), -1);
    doc.AddTab(0, -1);
    doc.Add(QStringLiteral("b"), 0);
    EXPECT_EQ(GetLinearTextLength(editor), 4);
    EXPECT_EQ(GetLinearText(editor, 0, 4), QStringLiteral("a \tb"));
}

// A note's content is not read where its mark stands.
TEST_F(LinearPositions, ANoteIsOneBlankWhateverItHolds) {
    doc.AddNL(QStringLiteral("a"), 0, 0);
    auto note = std::make_unique<TRVNoteItem>(TRVNoteKind::Footnote, 0, sheet);
    note->Document().AddNL(QStringLiteral("a long note"), 0, 0);
    // Keeps the mark in the paragraph of "a"; the expected length of 3 leaves no room for a break
    // before it.
    note->Start = TRVItemStart::Continue;
    doc.AddItem({}, std::move(note));
    doc.Add(QStringLiteral("b"), 0);
    EXPECT_EQ(GetLinearTextLength(editor), 3);
    EXPECT_EQ(GetLinearText(editor, 0, 3), QStringLiteral("a b"));
    int position = 2, item = 0, offset = 0;
    TRVDocument* list = nullptr;
    ASSERT_TRUE(LinearPosToItem(doc, position, list, item, offset));
    EXPECT_EQ(list, &doc);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(offset, 1);
}

TEST_F(LinearPositions, ATableCountsABreakBeforeEachCellAndAfterTheLast) {
    TRVTableItem& table = ParagraphAndTable();
    EXPECT_EQ(GetLinearTextLength(editor), 7);
    // The first break ends the paragraph, the next stands before cell x, the third before cell y
    // and the last after the table: 1 + 1 + 1 + 1 + 1 + 1 + 1 = 7.
    EXPECT_EQ(GetLinearText(editor, 0, -1), QStringLiteral("a\r\rx\ry\r"));

    struct Case {
        int position;
        TRVDocument* list;
        int item, offset;
    } cases[] = {
        {2, &doc, 1, 0}, // right after the first break: before the table
        {3, &table.Cells(0, 0)->Data(), 0, 1},
        {4, &table.Cells(0, 0)->Data(), 0, 2},
        {6, &table.Cells(0, 1)->Data(), 0, 2},
        {7, &doc, 1, 1}, // after the table
    };
    for (const Case& c : cases) {
        int position = c.position, item = -1, offset = -1;
        TRVDocument* list = nullptr;
        ASSERT_TRUE(LinearPosToItem(doc, position, list, item, offset)) << c.position;
        EXPECT_EQ(list, c.list) << c.position;
        EXPECT_EQ(item, c.item) << c.position;
        EXPECT_EQ(offset, c.offset) << c.position;
    }

    // The caret in a cell's in-place editor, and back.
    editor.EditCell(table.Cells(0, 1)->Data());
    // Offset 2 is behind the y of the second cell, which is position 6 counted from the root, not
    // from the cell.
    editor.SetSelection(0, 2, 0, 2);
    EXPECT_EQ(GetLinearCaretPos(editor), 6);
    // Position 4 is behind the x, in another cell than the caret's, so the current list has to
    // change as well as the offset.
    SetLinearCaretPos(editor, 4);
    EXPECT_EQ(&editor.CurrentList(), &table.Cells(0, 0)->Data());
    EXPECT_EQ(editor.EndOffset, 2);
    EXPECT_EQ(editor.Repaints, 1);
    SetLinearCaretPos(editor, 99); // beyond the end: nothing
    EXPECT_EQ(editor.Repaints, 1);
}

TEST_F(LinearPositions, ABackwardSelectionKeepsItsDirection) {
    doc.AddNL(QStringLiteral("abc def"), 0, 0);
    // Offsets 6 and 2 are positions 5 and 1. The start stays where the selection began and the
    // length is 1 - 5 = -4; its sign is what carries the direction through setting, saving and
    // restoring.
    editor.SetSelection(0, 6, 0, 2); // made from right to left
    int start = 0, length = 0;
    GetLinearSelection(editor, start, length);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, -4);

    FakeEditor other(doc);
    SetLinearSelection(other, start, length);
    EXPECT_EQ(other.StartOffset, 6);
    EXPECT_EQ(other.EndOffset, 2);

    TLinearSelection saved;
    SaveLinearSelection(editor, saved);
    EXPECT_FALSE(saved.IsTableSelection);
    FakeEditor restored(doc);
    RestoreLinearSelection(restored, saved);
    EXPECT_EQ(restored.StartOffset, 6);
    EXPECT_EQ(restored.EndOffset, 2);
}

TEST_F(LinearPositions, ASelectionAcrossTwoCellsIsNotMade) {
    ParagraphAndTable();
    // Positions 3 and 6 lie in different lists. A selection belongs to one list, so neither the
    // selection nor the current list may change.
    SetLinearSelection(editor, 3, 3); // from cell x into cell y
    EXPECT_EQ(editor.StartItem, -1);
    EXPECT_EQ(&editor.CurrentList(), &doc);
}

TEST_F(LinearPositions, ASelectedCellRangeIsSavedAtTheTableAndRestored) {
    ParagraphAndTable();
    editor.CellTable = 1;
    editor.CellRange[3] = 1; // row 0, col 0, one column to the right
    TLinearSelection saved;
    SaveLinearSelection(editor, saved);
    EXPECT_TRUE(saved.IsTableSelection);
    // Position 2 is the place right before the table, after "a" and its break. The length stays 0
    // because the extent is held in the row and column offsets.
    EXPECT_EQ(saved.LinearStart, 2);
    EXPECT_EQ(saved.LinearLength, 0);
    EXPECT_EQ(saved.ColOffset, 1);

    FakeEditor restored(doc);
    RestoreLinearSelection(restored, saved);
    EXPECT_EQ(restored.CellTable, 1);
    EXPECT_EQ(restored.CellRange[3], 1);
}

} // namespace
