/*
 * Runs the list and table commands of a shown editor and checks what they leave behind. A fixture
 * opens a TRichViewEdit with a numbered paragraph style; helpers turn its state into text, from
 * Qt's own document for what is shown and from DumpPart for the model. The two long tests run
 * tables of steps in order on one document, so a step starts from the result of the one before it
 * and can't be moved or dropped alone. In these, a step is run, compared, sent through the native
 * format and RTF, undone, compared with the state before it, and redone. The two short tests check
 * commands outside a table and the cell selections.
 */
#include "tests/richtext/DocDump.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/RVListTableCommands.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/richview/OpenView.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The blocks as Qt shows them: two blanks per list level, the marker Qt
// draws, a blank and the text.
std::string ShownWithLevels(const QTextDocument& doc) {
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString line;
        // A block outside a list has no QTextList and gives its bare text. Levels count from 0, so
        // an item of level 1 is indented by two blanks.
        if (const QTextList* list = block.textList())
            line = QString(RVQt::ListLevelOf(list->format()) * 2, u' ') + list->itemText(block) + u' ';
        lines.append(line + block.text());
    }
    return lines.join(u'\n').toStdString();
}


class ListTableCommands : public ::testing::Test {
protected:
    void SetUp() override {
        TRVParaStyle number;
        number.ListKind = TRVListKind::Decimal;
        // The style sheet is the editor's own, so the number kept here can be given to AddNL for
        // the editor's document.
        NumberPara = editor.Style().AddParaStyle(number);
        editor.resize(500, 400);
        editor.show();
        QApplication::processEvents();
    }
    TRVDocument& Doc() { return editor.Document(); }
    std::string Shown() { return ShownWithLevels(*editor.TextEdit().document()); }
    // Start and end are the same place, so nothing is selected. Offsets count from 1: 1 stands
    // before the first character, and 2 in "one" stands between "o" and "n".
    void Caret(TRVDocument& part, int item) { editor.SetSelectionBounds(part, item, 1, item, 1); }
    // The document as it is and as the native format and RTF give it back.
    void ExpectKeptByFormats() {
        const std::string dump = DumpPart(Doc());
        // Both copies are loaded on the editor's own style sheet, the one the dumped document
        // uses, so the dumps are compared on the same styles.
        TRVDocument fromRvf(editor.Style()), fromRtf(editor.Style());
        QString error;
        // A failed ASSERT leaves this helper but not the test that called it; the caller goes on
        // with its undo checks.
        ASSERT_TRUE(LoadRVF(fromRvf, SaveRVF(Doc()), &error)) << error.toStdString();
        ASSERT_TRUE(LoadRTF(fromRtf, SaveRTF(Doc())));
        // The RTF copy is normalized before it is compared; the native format has to give the same
        // dump without that.
        fromRtf.Normalize();
        EXPECT_EQ(DumpPart(fromRvf), dump);
        EXPECT_EQ(DumpPart(fromRtf), dump) << SaveRTF(Doc());
    }

    // TOpenView makes TextEdit() public, which the tests need to send keys to the inner text edit
    // and to read its QTextDocument.
    TOpenView<TRichViewEdit> editor;
    int NumberPara = 0;
};

// A numbered list of two levels made with Tab and Shift+Tab and the
// "Bullets and Numbering" dialog: each change one undo step, the document
// following what Qt shows, and kept by the formats.
TEST_F(ListTableCommands, ANumberedListOfTwoLevels) {
    for (const char* text : {"one", "two", "three", "four"})
        Doc().AddNL(QString::fromLatin1(text), 0, NumberPara);
    editor.Format();
    editor.SetWantTabs(true);
    EXPECT_EQ(Shown(), "1. one\n2. two\n3. three\n4. four");

    // The two expected texts differ in the levels: shown has two blanks for each level, while
    // SaveText writes the markers without indent, so "  1. two" is "1. two" there.
    struct Step {
        const char* name;
        std::function<void()> run;
        const char* shown;
        const char* text; // SaveText of the document
    } steps[] = {
        {"Tab at the start of a list paragraph goes a level down",
         [&] {
             Caret(Doc(), 1);
             QTest::keyClick(&editor.TextEdit(), Qt::Key_Tab);
         },
         "1. one\n  1. two\n2. three\n3. four", "1. one\n1. two\n2. three\n3. four"},
        {"Tab over two paragraphs takes both down",
         [&] {
             // The selection ends after the first letter of "four"; a paragraph selected in part
             // is moved as well. Both join the run "two" began a level down and get 2 and 3.
             editor.SetSelectionBounds(Doc(), 2, 1, 3, 2);
             QTest::keyClick(&editor.TextEdit(), Qt::Key_Tab);
         },
         "1. one\n  1. two\n  2. three\n  3. four", "1. one\n1. two\n2. three\n3. four"},
        {"the dialog makes the second level letters",
         [&] {
             editor.SetSelectionBounds(Doc(), 1, 1, 3, 2);
             // The hook answers in place of the dialog: it gets the present settings, changes the
             // kind and returns true to have them applied.
             RVCommands::AskListSettings = [](QWidget*, TRVListSettings& settings) {
                 EXPECT_EQ(settings.Level, 1); // the caret paragraph's
                 settings.Kind = TRVListKind::LowerAlpha;
                 return true;
             };
             EXPECT_TRUE(RVCommands::BulletsAndNumbering(editor));
         },
         "1. one\n  a. two\n  b. three\n  c. four", "1. one\na. two\nb. three\nc. four"},
        {"Shift+Tab takes the last one back up",
         [&] {
             Caret(Doc(), 3);
             // Qt reports Shift+Tab as the key Backtab, so a plain Tab with the Shift modifier
             // would be a different event. "four" becomes 2, since the deeper items between don't
             // break the first level's run.
             QTest::keyClick(&editor.TextEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
         },
         "1. one\n  a. two\n  b. three\n2. four", "1. one\na. two\nb. three\n2. four"},
        {"Tab inside the text of a list paragraph is a tab", [&] {
             editor.SetSelectionBounds(Doc(), 0, 2, 0, 2);
             QTest::keyClick(&editor.TextEdit(), Qt::Key_Tab);
         },
         "1. o\tne\n  a. two\n  b. three\n2. four", "1. o\tne\na. two\nb. three\n2. four"},
        {"the numbering toggle takes a lettered paragraph out; the list after it counts anew",
         [&] {
             int two = 0; // the tab typed before split the first paragraph's text
             while (Doc().GetItemText(two) != QLatin1String("two"))
                 ++two;
             Caret(Doc(), two);
             // Toggling Decimal on a lettered paragraph removes its marker instead of making it
             // "1.". The plain paragraph then ends the runs of both levels: "three" goes from b to
             // a, "four" from 2 to 1.
             editor.ToggleList(TRVListKind::Decimal);
         },
         "1. o\tne\ntwo\n  a. three\n1. four", "1. o\tne\ntwo\na. three\n1. four"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string shownBefore = Shown(), before = DumpPart(Doc());
        step.run();
        EXPECT_EQ(Shown(), step.shown);
        EXPECT_EQ(LfLines(SaveText(Doc())), step.text);
        ExpectKeptByFormats();
        // A single Undo has to bring back both the shown text and the model, which fails if a
        // command made more than one undo step. The Redo after it puts the result back for the
        // next step.
        editor.Undo();
        EXPECT_EQ(Shown(), shownBefore);
        EXPECT_EQ(DumpPart(Doc()), before);
        editor.Redo();
        EXPECT_EQ(Shown(), step.shown);
    }
    // The hook is shared state outside the fixture and would otherwise keep this test's lambda
    // after the test.
    RVCommands::AskListSettings = nullptr;
}

// The table commands on a 3 x 3 table: each changes the document in one
// undo step, which undo takes back whole; the result is kept by the formats.
TEST_F(ListTableCommands, TableCommandsAndUndo) {
    Doc().AddNL(QStringLiteral("before"), 0, 0);
    auto table = std::make_unique<TRVTableItem>(3, 3, Doc().Style());
    table->CellBorderWidth = 1;
    // The cells are lettered row by row from a to i: row 1, column 2 gets 'a' + 5, which is "f".
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->Cells(r, c)->Data().SetItemText(0, QString(QChar(u'a' + r * 3 + c)));
    Doc().AddItem({}, std::move(table));
    editor.Format();
    // Writes the table as one line: "|" between rows, a blank between columns, "_" for an empty
    // cell. The count is checked first because item 1 is gone once the table is deleted.
    const auto grid = [&] {
        const TRVTableItem* t = Doc().ItemCount() > 1 ? Doc().GetTable(1) : nullptr;
        if (!t)
            return std::string("no table");
        std::string out;
        for (int r = 0; r < t->RowCount(); ++r)
            for (int c = 0; c < t->ColCount(); ++c) {
                int ownerRow = 0, ownerCol = 0;
                // Asking for the owner makes a merged cell appear at each position it covers: "b"
                // and "c" merged give "bc bc", which shows the span as well as the text.
                const TRVTableCell* cell = t->CellOwner(r, c, ownerRow, ownerCol);
                std::string text;
                for (int i = 0; cell && i < cell->Data().ItemCount(); ++i)
                    text += cell->Data().GetItemText(i).toStdString();
                out += (c ? " " : r ? "|" : "") + (text.empty() ? std::string("_") : text);
            }
        return out;
    };
    // Returns the action instead of doing it, so the table is looked up when the step runs, after
    // earlier steps, undo and redo have changed the document. Row and column are captured by value
    // because these parameters are gone by then.
    const auto inCell = [&](int row, int col) {
        return [&, row, col] { Caret(Doc().GetTable(1)->Cells(row, col)->Data(), 0); };
    };
    // Takes counts, while SelectTableCells takes offsets from the first cell: 1 row and 2 columns
    // become 0 and 1. The main document is made the edited part first, since an earlier step may
    // have left the caret in a cell and item number 1 counts in the main document.
    const auto cells = [&](int row, int col, int rows, int cols) {
        return [&, row, col, rows, cols] {
            editor.BeginEditing(Doc());
            editor.SelectTableCells(1, row, col, rows - 1, cols - 1);
        };
    };
    // Selecting is kept apart from running so that the state before the command is recorded with
    // the selection already made. The selection need not cover what is deleted: two cells of row 1
    // take both columns out of all three rows.
    struct Step {
        const char* name;
        std::function<void()> select;
        std::function<bool()> run;
        const char* grid;
    } steps[] = {
        {"the middle row deleted", inCell(1, 1), [&] { return editor.TableCommand(TRVTableCommand::DeleteRows); },
         "a b c|g h i"},
        {"two cells merged", cells(0, 1, 1, 2), [&] { return editor.TableCommand(TRVTableCommand::MergeCells); },
         "a bc bc|g h i"},
        {"a row inserted below a merged cell", inCell(0, 1),
         [&] { return editor.TableCommand(TRVTableCommand::InsertRowBelow); }, "a bc bc|_ _ _|g h i"},
        {"a column inserted left", inCell(0, 0), [&] { return editor.TableCommand(TRVTableCommand::InsertColLeft); },
         "_ a bc bc|_ _ _ _|_ g h i"},
        {"the merged cell split", inCell(0, 2), [&] { return editor.TableCommand(TRVTableCommand::SplitCells); },
         "_ a bc _|_ _ _ _|_ g h i"},
        {"two columns deleted", cells(1, 0, 1, 2), [&] { return editor.TableCommand(TRVTableCommand::DeleteCols); },
         "bc _|_ _|h i"},
        {"a cell's look", inCell(1, 1),
         [&] {
             // The three calls run whatever the others return, and comparing them as a vector
             // shows which one failed. They change looks and no text, so the expected grid is that
             // of the step before.
             const bool rotated = RVCommands::SetCellRotation(editor, 90);
             const bool border = RVCommands::ToggleCellBorder(editor, rvbTop);
             const bool color = RVCommands::SetCellColor(editor, RGB(0, 128, 0));
             EXPECT_EQ(std::vector<bool>({rotated, border, color}), std::vector<bool>(3, true));
             return rotated && border && color;
         },
         "bc _|_ _|h i"},
        {"every row deleted takes the table", cells(0, 0, 3, 1),
         [&] { return editor.TableCommand(TRVTableCommand::DeleteRows); }, "no table"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.select();
        const std::string before = DumpPart(Doc());
        const std::string gridBefore = grid();
        // Stops the test on failure, because the later steps expect the grid this one makes.
        ASSERT_TRUE(step.run());
        EXPECT_EQ(grid(), step.grid);
        ExpectKeptByFormats();
        const std::string after = DumpPart(Doc());
        // The cell's look is three steps; the others one.
        for (int undo = std::string(step.name) == "a cell's look" ? 3 : 1; undo > 0; --undo)
            editor.Undo();
        EXPECT_EQ(DumpPart(Doc()), before);
        EXPECT_EQ(grid(), gridBefore);
        for (int redo = std::string(step.name) == "a cell's look" ? 3 : 1; redo > 0; --redo)
            editor.Redo();
        // The redone document must equal the first result in full, not just in its grid, as the
        // next step builds on it.
        EXPECT_EQ(DumpPart(Doc()), after);
    }
    EXPECT_EQ(LfLines(SaveText(Doc())), "before");
}

// Commands without a table at the caret change nothing.
TEST_F(ListTableCommands, NothingHappensOutsideATable) {
    Doc().AddNL(QStringLiteral("text"), 0, 0);
    editor.Format();
    Caret(Doc(), 0);
    // A false result alone would not show that a refused command left the document as it was; the
    // dumps compared at the end do.
    const std::string before = DumpPart(Doc());
    EXPECT_FALSE(editor.TableCommand(TRVTableCommand::InsertRowAbove));
    EXPECT_FALSE(editor.SelectInTable(TRVTableSelect::Row));
    EXPECT_FALSE(RVCommands::SetCellRotation(editor, 270));
    EXPECT_FALSE(editor.ChangeListLevel(1)); // not in a list either
    EXPECT_EQ(DumpPart(Doc()), before);
}

// Selecting a row or the table gives a cell selection of that size.
TEST_F(ListTableCommands, SelectRowColumnAndTable) {
    Doc().AddItem({}, std::make_unique<TRVTableItem>(2, 3, Doc().Style()));
    editor.Format();
    // With the caret in row 1, column 1 of a 2 x 3 table, Row gives {0, 1, 0, 0, 2}: table item 0,
    // from row 1, column 0, reaching 0 rows down and 2 columns right, so three cells.
    struct Case {
        TRVTableSelect what;
        std::vector<int> selection; // table, row, col, row offset, col offset
    } cases[] = {{TRVTableSelect::Row, {0, 1, 0, 0, 2}},
                 {TRVTableSelect::Column, {0, 0, 1, 1, 0}},
                 {TRVTableSelect::Table, {0, 0, 0, 1, 2}}};
    for (const Case& c : cases) {
        // The caret is set again for each case, since the case before left a cell selection.
        Caret(Doc().GetTable(0)->Cells(1, 1)->Data(), 0);
        ASSERT_TRUE(editor.SelectInTable(c.what));
        // No expected value is -1, so a number that was not filled in shows up in the comparison.
        std::vector<int> got(5, -1);
        ASSERT_TRUE(editor.TableCellSelection(got[0], got[1], got[2], got[3], got[4]));
        EXPECT_EQ(got, c.selection);
    }
}

} // namespace
