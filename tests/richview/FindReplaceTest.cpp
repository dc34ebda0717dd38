#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVParaDialogs.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/richtext/DocDump.h"
#include "tests/richview/OpenView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// Text styles: 0 plain, 1 bold, 2 protected from changes. Paragraph
// styles: 0 plain, 1 centred.
// Items: 0 "The Lord is my shepherd; the lord's house.", 1 "Shepherds
// watch.", 2 "shepherd" protected, 3 a 1x2 table ("a shepherd in a cell",
// "nothing"), 4 "Lord." in bold, centred.
class FindReplaceEditor : public ::testing::Test {
protected:
    void SetUp() override {
        TRVStyle& sheet = editor.Style();
        TRVTextStyle bold;
        bold.Style = fsBold;
        sheet.AddTextStyle(bold);
        TRVTextStyle locked;
        locked.Protection = rvprModifyProtect | rvprDeleteProtect;
        sheet.AddTextStyle(locked);
        TRVParaStyle centred;
        centred.Alignment = TRVAlignment::Center;
        sheet.AddParaStyle(centred);
        TRVDocument& doc = editor.Document();
        doc.AddNL(QStringLiteral("The Lord is my shepherd; the lord's house."), 0, 0);
        doc.AddNL(QStringLiteral("Shepherds watch."), 0, 0);
        doc.AddNL(QStringLiteral("shepherd"), 2, 0);
        auto table = std::make_unique<TRVTableItem>(1, 2, sheet);
        table->Cells(0, 0)->Data().SetItemText(0, QStringLiteral("a shepherd in a cell"));
        table->Cells(0, 1)->Data().SetItemText(0, QStringLiteral("nothing"));
        doc.AddItem(QStringLiteral("table"), std::move(table));
        doc.AddNL(QStringLiteral("Lord."), 1, 1);
        editor.resize(400, 300);
        editor.show();
        QApplication::processEvents();
        editor.Format();
    }

    void CaretToStart() {
        QTextCursor cursor = editor.TextEdit().textCursor();
        cursor.movePosition(QTextCursor::Start);
        editor.TextEdit().setTextCursor(cursor);
    }
    TRVDocument& Doc() { return editor.Document(); }
    TRVTableItem& Table() { return *Doc().GetTable(3); }

    TOpenView<TRichViewEdit> editor;
};

// Each occurrence in document order, as far as the search goes without
// wrapping, through the table's cells too; up goes the other way.
TEST_F(FindReplaceEditor, FindNextStepsThroughTheOccurrencesTheOptionsAllow) {
    struct Case {
        const char* text;
        bool matchCase, wholeWord;
        std::vector<const char*> found; // the selection after each step down
        const char* lastWord;           // the paragraph of the last one
    };
    const Case cases[] = {
        {"shepherd", false, false, {"shepherd", "Shepherd", "shepherd", "shepherd"}, "a shepherd in a cell"},
        {"shepherd", false, true, {"shepherd", "shepherd", "shepherd"}, "a shepherd in a cell"},
        {"Lord", true, false, {"Lord", "Lord"}, "Lord."},
        {"lord", true, true, {"lord"}, "The Lord is my shepherd; the lord's house."},
        {"sheep", false, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.matchCase ? " case" : "") + (c.wholeWord ? " word" : ""));
        const TRVSearchOptions options{true, c.matchCase, c.wholeWord};
        CaretToStart();
        std::vector<std::string> found;
        QString lastBlock;
        while (editor.SearchText(QString::fromLatin1(c.text), options) && found.size() < 10) {
            found.push_back(editor.GetSelText().toStdString());
            lastBlock = editor.TextEdit().textCursor().block().text();
            EXPECT_TRUE(editor.SelectionMatches(QString::fromLatin1(c.text), options));
        }
        EXPECT_EQ(found, std::vector<std::string>(c.found.begin(), c.found.end()));
        EXPECT_EQ(lastBlock.toStdString(), c.lastWord);
        EXPECT_EQ(editor.HasText(QString::fromLatin1(c.text), options), !c.found.empty());

        // Wrapping starts again at the first; going up from the end
        // meets them in the other order.
        if (c.found.empty())
            continue;
        ASSERT_TRUE(editor.SearchText(QString::fromLatin1(c.text), options, true));
        EXPECT_EQ(editor.GetSelText().toStdString(), c.found.front());
        const TRVSearchOptions up{false, c.matchCase, c.wholeWord};
        ASSERT_TRUE(editor.SearchText(QString::fromLatin1(c.text), up, true));
        EXPECT_EQ(editor.GetSelText().toStdString(), c.found.back());
        int steps = 1;
        while (editor.SearchText(QString::fromLatin1(c.text), up))
            ++steps;
        EXPECT_EQ(steps, int(c.found.size()));
    }
}

// Replace all: every occurrence the protections allow, in the cells too,
// keeping each piece's style; one undo brings the whole document back.
TEST_F(FindReplaceEditor, ReplaceAllIsOneUndoStepAndCountsWhatItReplaced) {
    const std::string before = DumpPart(Doc());
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("shepherd"), QStringLiteral("keeper"), {true, false, true}),
              2);
    EXPECT_EQ(Doc().GetItemText(0), QStringLiteral("The Lord is my keeper; the lord's house."));
    EXPECT_EQ(Doc().GetItemText(1), QStringLiteral("Shepherds watch."));
    EXPECT_EQ(Doc().GetItemText(2), QStringLiteral("shepherd")) << "protected";
    EXPECT_EQ(Table().Cells(0, 0)->Data().GetItemText(0), QStringLiteral("a keeper in a cell"));

    // A replacement that holds the text is not searched again.
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("lord"), QStringLiteral("Lords"), {true, false, false}), 3);
    EXPECT_EQ(Doc().GetItemText(4), QStringLiteral("Lords."));
    EXPECT_EQ(Doc().GetItemStyle(4), 1) << "the replaced text keeps its style";
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("absent"), QStringLiteral("x"), {}), 0);

    editor.Undo();
    editor.Undo();
    EXPECT_EQ(DumpPart(Doc()), before);
}

TEST_F(FindReplaceEditor, ReplaceTakesOnlyASelectedOccurrence) {
    CaretToStart();
    const TRVSearchOptions options{true, true, false};
    EXPECT_FALSE(editor.ReplaceSelection(QStringLiteral("Lord"), QStringLiteral("King"), options))
        << "no selection";
    ASSERT_TRUE(editor.SearchText(QStringLiteral("Lord"), options));
    EXPECT_FALSE(editor.ReplaceSelection(QStringLiteral("lord"), QStringLiteral("King"), options))
        << "other case";
    EXPECT_TRUE(editor.ReplaceSelection(QStringLiteral("Lord"), QStringLiteral("King"), options));
    EXPECT_EQ(Doc().GetItemText(0), QStringLiteral("The King is my shepherd; the lord's house."));
    editor.SetReadOnly(true);
    ASSERT_TRUE(editor.SearchText(QStringLiteral("Lord"), options));
    EXPECT_FALSE(editor.ReplaceSelection(QStringLiteral("Lord"), QStringLiteral("King"), options));
    EXPECT_EQ(editor.ReplaceAll(QStringLiteral("Lord"), QStringLiteral("King"), options), 0);
}

// ---- Paragraph dialogs ----------------------------------------------------------------------------

// The paragraph properties the dialogs set, as a line.
std::string ParaLine(const TRVParaProps& p) {
    return "align " + std::to_string(int(p.Alignment)) + " indents " + std::to_string(p.LeftIndent) + "/" +
           std::to_string(p.RightIndent) + "/" + std::to_string(p.FirstIndent) + " space " +
           std::to_string(p.SpaceBefore) + "/" + std::to_string(p.SpaceAfter) + " line " +
           std::to_string(int(p.LineSpacingType)) + ":" + std::to_string(p.LineSpacing) + " border " +
           std::to_string(int(p.Border.Style)) + " w" + std::to_string(p.Border.Width) + " c" +
           std::to_string(p.Border.Color) + " sides" + std::to_string(p.Border.VisibleBorders) + " pad" +
           std::to_string(p.Border.BorderOffsets.Left) + "," + std::to_string(p.Border.BorderOffsets.Top) +
           "," + std::to_string(p.Border.BorderOffsets.Right) + "," +
           std::to_string(p.Border.BorderOffsets.Bottom) + " back " + std::to_string(p.Background.Color) +
           " pad" + std::to_string(p.Background.BorderOffsets.Left) + "," +
           std::to_string(p.Background.BorderOffsets.Bottom);
}

std::string ParaLineOf(const TRVDocument& part, int item) {
    return ParaLine(part.Style().ParaStyle(part.GetItemPara(item)));
}

// The properties of the paragraphs of the part, and of the first cell's
// paragraph for a table.
std::vector<std::string> ParasShown(const TRVDocument& doc) {
    std::vector<std::string> lines;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.IsParaStart(i))
            lines.push_back(doc.GetTable(i) ? "cell " + ParaLineOf(doc.GetTable(i)->Cells(0, 0)->Data(), 0)
                                            : ParaLineOf(doc, i));
    return lines;
}

// The same after saving and loading in the native format or RTF.
std::vector<std::string> ParasReadBack(const TRVDocument& doc, const std::string& format) {
    TRVStyle sheet;
    TRVDocument copy(sheet);
    const bool loaded = format == "rvf" ? LoadRVF(copy, SaveRVF(doc)) : LoadRTF(copy, SaveRTF(doc));
    EXPECT_TRUE(loaded) << format;
    return ParasShown(copy);
}

// What the dialog changes goes to every selected paragraph, the rest of
// each stays; one undo takes it back; the native format and RTF keep it.
TEST_F(FindReplaceEditor, ParagraphChangesReachTheSelectedParagraphsAndTheFiles) {
    TRVParaProps before = editor.Style().ParaStyle(0);
    TRVParaProps after = before;
    after.LeftIndent = 48;
    after.RightIndent = 24;
    after.FirstIndent = -16;
    after.SpaceBefore = 8;
    after.SpaceAfter = 12;
    after.LineSpacing = 150;
    const std::string original = DumpPart(Doc());
    const std::vector<std::string> unchanged = ParasShown(Doc());
    // From the second paragraph to the last: the centred one stays centred.
    editor.SetSelectionBounds(Doc(), 1, 2, 4, 2);
    ApplyParaPropsChange(editor, before, after);
    const std::vector<std::string> shown = ParasShown(Doc());
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], unchanged[0]);
    EXPECT_EQ(shown[1], ParaLine(after));
    EXPECT_EQ(shown[3], "cell " + ParaLine(after)) << "the cells the selection runs through";
    TRVParaProps centred = after;
    centred.Alignment = TRVAlignment::Center;
    EXPECT_EQ(shown[4], ParaLine(centred));
    for (const char* format : {"rvf", "rtf"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(ParasReadBack(Doc(), format), shown);
    }
    editor.Undo();
    EXPECT_EQ(DumpPart(Doc()), original);
    EXPECT_EQ(ParasShown(Doc()), unchanged);
}

// A border on some sides with a padding, and a background, on the caret's
// paragraph in a table cell; the files keep them.
TEST_F(FindReplaceEditor, BorderAndBackgroundInACellReachTheFiles) {
    editor.SetSelectionBounds(Table().Cells(0, 0)->Data(), 0, 3, 0, 3);
    const TRVParaProps before = editor.Style().ParaStyle(editor.CurParaStyleNo());
    TrvaParaBorderDialog dialog(before);
    dialog.cmbStyle->setCurrentIndex(int(TRVBorderStyle::Double));
    dialog.spnWidth->setValue(2);
    dialog.SetBorderColor(RGB(200, 0, 0));
    dialog.chkRight->setChecked(false);
    dialog.spnPadding->setValue(4);
    dialog.SetBackColor(RGB(255, 255, 204));
    const TRVParaProps after = dialog.Props();
    EXPECT_EQ(after.Border.VisibleBorders, rvbLeft | rvbTop | rvbBottom);
    EXPECT_EQ(after.Border.BorderOffsets, (TRVRectOffsets{4, 4, 4, 4}));
    ApplyParaPropsChange(editor, before, after);
    const std::vector<std::string> shown = ParasShown(Doc());
    EXPECT_EQ(shown[3], "cell " + ParaLine(after));
    EXPECT_EQ(shown[0], ParaLineOf(Doc(), 0)) << "the others stay";
    EXPECT_NE(shown[0], ParaLine(after));
    for (const char* format : {"rvf", "rtf"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(ParasReadBack(Doc(), format), shown);
    }

    // No background again, through the dialog.
    TrvaParaBorderDialog again(after);
    EXPECT_EQ(again.BackColor(), RGB(255, 255, 204));
    again.chkBackground->setChecked(false);
    EXPECT_EQ(again.Props().Background.Color, clNone);
}

// The action starts from the caret's paragraph and does nothing on Cancel
// or in a read-only editor.
TEST_F(FindReplaceEditor, TheParagraphActionAppliesWhatTheDialogAnswers) {
    TrvActionParaDialog action(TrvActionParaDialog::TKind::Paragraph, nullptr);
    action.SetControl(&editor);
    editor.SetSelectionBounds(Doc(), 4, 1, 4, 1);
    bool accept = false;
    QString started;
    action.ExecDialog = [&](QDialog& dialog) {
        auto& paragraph = static_cast<TrvaParagraphDialog&>(dialog);
        started = paragraph.cmbAlignment->currentText();
        paragraph.spnSpaceBefore->setValue(20);
        return accept;
    };
    EXPECT_FALSE(action.Execute());
    EXPECT_EQ(started, QStringLiteral("Centered"));
    EXPECT_EQ(editor.Style().ParaStyle(Doc().GetItemPara(4)).SpaceBefore, 0);
    accept = true;
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(editor.Style().ParaStyle(Doc().GetItemPara(4)).SpaceBefore, 20);
    EXPECT_EQ(editor.Style().ParaStyle(Doc().GetItemPara(0)).SpaceBefore, 0);
    editor.SetReadOnly(true);
    started.clear();
    EXPECT_FALSE(action.Execute());
    EXPECT_TRUE(started.isEmpty());
}

} // namespace
