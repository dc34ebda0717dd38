// The editor's table commands: each changes the table item of the document
// and writes the document anew as one undo step (EditDocument).

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVTextDocMap.h"
#include "platform/richview/TRichViewEdit.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>
#include <algorithm>
#include <set>

// Works out which cells the caret or selection covers, changes the document's table item inside
// EditDocument, then puts the caret or selection back in the rewritten text. TableAtCaret comes
// first in each command: it calls EnsureModel before it maps the Qt table to a part and item
// number, so that typed changes are in the document by then. Afterwards the Qt table is looked up
// again through Map() by that part and number, because the text has been written anew.
// SelectInTable only moves the selection, so it needs neither EditDocument nor the ReadOnly check.
bool TRichViewEdit::TableAtCaret(TRVTableSpot& spot) {
    EnsureModel();
    const QTextCursor cursor = TextEdit().textCursor();
    QTextTable* qtable = cursor.currentTable();
    TRVDocument* part = nullptr;
    int itemNo = 0;
    if (!qtable || !Map().TableItemOf(qtable, part, itemNo) || !part->GetTable(itemNo))
        return false;
    TRVTableItem& table = *part->GetTable(itemNo);
    int row = 0, col = 0, rows = 1, cols = 1;
    // A selection across cells gives its rectangle directly. Otherwise the caret's cell counts
    // with its spans: a cell merged over columns 1 and 2 gives col 1, cols 2.
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&row, &rows, &col, &cols);
    } else {
        const QTextTableCell cell = qtable->cellAt(cursor.position());
        if (!cell.isValid())
            return false;
        row = cell.row();
        col = cell.column();
        rows = cell.rowSpan();
        cols = cell.columnSpan();
    }
    // The map keeps the grids of both sides alike; a guard all the same.
    row = std::clamp(row, 0, table.RowCount() - 1);
    col = std::clamp(col, 0, table.ColCount() - 1);
    // The counts are limited to what is left from row and col on: in a table of 4 rows, row 3 with
    // rows 3 gives 1. The clamps need at least one row and one column, as std::clamp requires its
    // lower bound not to exceed the upper.
    spot = {part, itemNo, &table, row, col, std::clamp(rows, 1, table.RowCount() - row),
            std::clamp(cols, 1, table.ColCount() - col)};
    return true;
}

void TRichViewEdit::PutCaretInCell(TRVDocument& part, int itemNo, int row, int col) {
    QTextTable* qtable = Map().Table(&part, itemNo);
    if (!qtable)
        return;
    const QTextTableCell cell =
        qtable->cellAt(std::clamp(row, 0, qtable->rows() - 1), std::clamp(col, 0, qtable->columns() - 1));
    if (!cell.isValid())
        return;
    QTextCursor cursor = TextEdit().textCursor();
    // Without KeepAnchor this also drops the old selection.
    cursor.setPosition(cell.firstCursorPosition().position());
    TextEdit().setTextCursor(cursor);
}

bool TRichViewEdit::TableCommand(TRVTableCommand command) {
    TRVTableSpot spot;
    if (ReadOnly() || !TableAtCaret(spot))
        return false;
    TRVTableItem& table = *spot.Table;
    // Where the caret goes afterwards; row -1: the table is gone.
    int caretRow = spot.Row, caretCol = spot.Col;
    // The lambda sets caretRow and caretCol by reference, and its answer tells EditDocument
    // whether anything changed.
    const bool done = EditDocument([&](TRVDocument&, TRVStyle&) {
        switch (command) {
        case TRVTableCommand::InsertRowAbove:
            return table.InsertRows(spot.Row, 1);
        case TRVTableCommand::InsertRowBelow:
            // The index just past the selection: rows 1 and 2 selected (Row 1, RowCount 2) put the
            // new row at 3, where the caret then goes.
            caretRow = spot.Row + spot.RowCount;
            return table.InsertRows(spot.Row + spot.RowCount, 1);
        case TRVTableCommand::InsertColLeft:
            return table.InsertCols(spot.Col, 1);
        case TRVTableCommand::InsertColRight:
            caretCol = spot.Col + spot.ColCount;
            return table.InsertCols(spot.Col + spot.ColCount, 1);
        case TRVTableCommand::DeleteRows:
        case TRVTableCommand::DeleteCols:
        case TRVTableCommand::DeleteTable: {
            const bool rows = command == TRVTableCommand::DeleteRows;
            const bool whole = command == TRVTableCommand::DeleteTable
                               || (rows ? spot.RowCount >= table.RowCount() : spot.ColCount >= table.ColCount());
            if (!whole) {
                // Worked out before the deletion, while RowCount() still has the old value.
                // Deleting rows 3 and 4 of 5 gives min(3, 2) = 2, the last row left; deleting rows
                // 1 and 2 gives 1, the row that moved up.
                caretRow = rows ? std::min(spot.Row, table.RowCount() - spot.RowCount - 1) : spot.Row;
                caretCol = rows ? spot.Col : std::min(spot.Col, table.ColCount() - spot.ColCount - 1);
                return rows ? table.DeleteRows(spot.Row, spot.RowCount) : table.DeleteCols(spot.Col, spot.ColCount);
            }
            // Deleting every row or column deletes the table; a part keeps
            // one empty paragraph.
            caretRow = -1;
            // The table reference must not be used from here on; caretRow -1 also keeps
            // PutCaretInCell from looking for the table. ItemNo now names the item that followed
            // the table, if there was one, and that item is made to start a paragraph of its own.
            spot.Part->DeleteItems(spot.ItemNo, 1);
            if (spot.Part->IsEmpty())
                spot.Part->AddNL(QString(), 0, 0);
            else if (spot.ItemNo < spot.Part->ItemCount())
                spot.Part->GetItem(spot.ItemNo).Start = TRVItemStart::ParaStart;
            return true;
        }
        case TRVTableCommand::MergeCells:
            // The column count goes before the row count here, the reverse of the order in
            // TRVTableSpot.
            return table.MergeCells(spot.Row, spot.Col, spot.ColCount, spot.RowCount);
        case TRVTableCommand::SplitCells: {
            bool any = false;
            // SplitCell stands before "|| any" so that it runs for every cell found, even after
            // one has already been split.
            for (int r = spot.Row; r < spot.Row + spot.RowCount; ++r)
                for (int c = spot.Col; c < spot.Col + spot.ColCount; ++c)
                    if (table.Cells(r, c))
                        any = table.SplitCell(r, c) || any;
            return any;
        }
        }
        return false;
    });
    if (done && caretRow >= 0)
        PutCaretInCell(*spot.Part, spot.ItemNo, caretRow, caretCol);
    return done;
}

bool TRichViewEdit::SelectInTable(TRVTableSelect what) {
    TRVTableSpot spot;
    if (!TableAtCaret(spot))
        return false;
    QTextTable* qtable = Map().Table(spot.Part, spot.ItemNo);
    if (!qtable)
        return false;
    // Bottom and right are inclusive. Row and Column widen one direction only, so with rows 1 and
    // 2 selected, Row takes both over the full width.
    int top = spot.Row, left = spot.Col, bottom = spot.Row + spot.RowCount - 1, right = spot.Col + spot.ColCount - 1;
    if (what == TRVTableSelect::Row || what == TRVTableSelect::Table) {
        left = 0;
        right = qtable->columns() - 1;
    }
    if (what == TRVTableSelect::Column || what == TRVTableSelect::Table) {
        top = 0;
        bottom = qtable->rows() - 1;
    }
    QTextCursor cursor = TextEdit().textCursor();
    cursor.setPosition(qtable->cellAt(top, left).firstCursorPosition().position());
    // Anchor and position in different cells make Qt select whole cells; within a single cell this
    // selects its content.
    cursor.setPosition(qtable->cellAt(bottom, right).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    TextEdit().setTextCursor(cursor);
    return true;
}

bool TRichViewEdit::ChangeCells(const std::function<bool(TRVTableCell& cell, TRVStyle& sheet)>& change) {
    TRVTableSpot spot;
    if (!change || ReadOnly() || !TableAtCaret(spot))
        return false;
    // Taken before the edit, since the rewriting moves the caret.
    const TCaretPlace before = CaretPlace();
    const bool done = EditDocument([&](TRVDocument&, TRVStyle& sheet) {
        // A merged cell is found at each slot it covers; a cell over 2 by 2 slots turns up four
        // times but gets change once.
        std::set<TRVTableCell*> seen;
        bool changed = false;
        for (int r = spot.Row; r < spot.Row + spot.RowCount; ++r)
            for (int c = spot.Col; c < spot.Col + spot.ColCount; ++c) {
                int ownerRow = 0, ownerCol = 0;
                TRVTableCell* cell = spot.Table->CellOwner(r, c, ownerRow, ownerCol);
                // change is called before "|| changed", so a cell that changed does not stop the
                // later ones from getting their turn.
                if (cell && seen.insert(cell).second)
                    changed = change(*cell, sheet) || changed;
            }
        return changed;
    });
    if (done)
        SelectTableCellsAgain(spot, before);
    return done;
}

bool TRichViewEdit::ChangeTable(const std::function<bool(TRVTableItem& table)>& change) {
    TRVTableSpot spot;
    if (!change || ReadOnly() || !TableAtCaret(spot))
        return false;
    const TCaretPlace before = CaretPlace();
    // When change answers false, done is false and the selection is left alone.
    const bool done = EditDocument([&](TRVDocument&, TRVStyle&) { return change(*spot.Table); });
    if (done)
        SelectTableCellsAgain(spot, before);
    return done;
}

TRichViewEdit::TCaretPlace TRichViewEdit::CaretPlace() const {
    // Numbers, not a cursor: a cursor would move with the text written anew.
    const QTextCursor cursor = TextEdit().textCursor();
    // The two positions serve a caret or plain text selection; when Cells is set, the spot's
    // rectangle is used instead.
    return {cursor.anchor(), cursor.position(), cursor.hasComplexSelection()};
}

void TRichViewEdit::SelectTableCellsAgain(const TRVTableSpot& spot, const TCaretPlace& before) {
    // The text was written anew: the cells selected before are selected
    // again (a caret goes to where it stood).
    if (!before.Cells) {
        QTextCursor cursor = TextEdit().textCursor();
        // characterCount() includes the final paragraph separator, so a count of 10 makes 9 the
        // last valid position. The clamps below matter when the new text is shorter.
        const int last = std::max(TextEdit().document()->characterCount() - 1, 0);
        cursor.setPosition(std::clamp(before.Anchor, 0, last));
        // Anchor first, then position, which keeps the direction of the selection.
        cursor.setPosition(std::clamp(before.Position, 0, last), QTextCursor::KeepAnchor);
        TextEdit().setTextCursor(cursor);
        return;
    }
    QTextTable* qtable = Map().Table(spot.Part, spot.ItemNo);
    if (!qtable)
        return;
    QTextCursor cursor = TextEdit().textCursor();
    cursor.setPosition(qtable->cellAt(spot.Row, spot.Col).firstCursorPosition().position());
    cursor.setPosition(
        qtable->cellAt(spot.Row + spot.RowCount - 1, spot.Col + spot.ColCount - 1).lastCursorPosition().position(),
        QTextCursor::KeepAnchor);
    TextEdit().setTextCursor(cursor);
}

bool TRichViewEdit::AlignCells(TRVCellVAlign vertical, std::optional<TRVAlignment> horizontal) {
    return ChangeCells([&](TRVTableCell& cell, TRVStyle& sheet) {
        // Compared before the assignment, so that setting the alignment a cell already has does
        // not count as a change.
        bool changed = cell.VAlign != vertical;
        cell.VAlign = vertical;
        if (!horizontal)
            return changed;
        TRVDocument& data = cell.Data();
        for (int i = 0; i < data.ItemCount(); ++i) {
            TRVItem& item = data.GetItem(i);
            // Items whose paragraph number is not in the sheet are passed over, as there is no
            // style to start from.
            if (item.ParaNo < 0 || item.ParaNo >= sheet.ParaStyleCount())
                continue;
            // A copy is changed, not the sheet's entry, because paragraphs outside these cells may
            // use the same style; the item is then pointed at the number AddParaStyleIfNeeded
            // returns.
            TRVParaStyle style = std::as_const(sheet).ParaStyle(item.ParaNo);
            if (style.Alignment == *horizontal)
                continue;
            style.Alignment = *horizontal;
            item.ParaNo = sheet.AddParaStyleIfNeeded(style);
            changed = true;
        }
        return changed;
    });
}
