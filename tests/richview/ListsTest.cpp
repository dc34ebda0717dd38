#include "tests/richtext/DocDump.h"
#include "tests/richtext/ListCases.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/RVQtFormats.h"
#include "platform/richview/RVTextDocMap.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/richview/OpenView.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

namespace {


// Each block of the QTextDocument as Qt shows it: the marker Qt draws
// ("1." or "a." for a number, "\u2022" for a bullet), a blank and the text.
std::string ShownLines(const QTextDocument& doc) {
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString marker;
        if (const QTextList* list = block.textList())
            marker = RVQt::ListKindOf(list->format()) == TRVListKind::Bullet ? QString(QChar(0x2022))
                                                                         : list->itemText(block);
        const QString text = block.text().replace(QChar(0x2028), QLatin1Char('\n')); // a line break
        lines.append(marker.isEmpty() ? text : marker + QLatin1Char(' ') + text);
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

class ListEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ListCases::AddListStyles(editor.Style());
        editor.resize(400, 300);
        editor.show();
        QApplication::processEvents();
    }

    // Changes the QTextDocument and changes it back, so that the document
    // is read back from what the editor shows.
    void TouchText() {
        QTextCursor cursor(editor.TextEdit().document());
        cursor.insertText(QStringLiteral("x"));
        cursor.deletePreviousChar();
    }
    void Show(std::initializer_list<std::pair<const char*, int>> paragraphs) {
        for (const auto& [text, paraNo] : paragraphs)
            ListCases::Para(Doc(), text, paraNo);
        editor.Format();
    }
    void Select(int fromItem, int toItem) {
        editor.SetSelectionBounds(Doc(), fromItem, 1, toItem, int(Doc().GetItemText(toItem).size()) + 1);
    }
    TRVDocument& Doc() { return editor.Document(); }
    std::string Shown() { return ShownLines(*editor.TextEdit().document()); }
    TRVListKind KindOf(int item) { return editor.Style().ParaStyle(Doc().GetItemPara(item)).ListKind; }

    TOpenView<TRichViewEdit> editor;
};

// Qt numbers the runs as the document does, and the document read back
// from the editor has the paragraph styles it had: the list's own indent
// stays out of them.
TEST_F(ListEditor, TheEditorShowsTheListsAndReadsThemBackUnchanged) {
    for (const ListCases::Case& c : ListCases::Cases) {
        SCOPED_TRACE(c.name);
        editor.Clear();
        c.build(Doc());
        Doc().Normalize();
        const std::string before = DumpPart(Doc());
        const int styles = editor.Style().ParaStyleCount();
        editor.Format();
        // A table's cells come as blocks of their own; the text writer
        // puts them on lines of their own as well.
        EXPECT_EQ(Shown(), LfLines(SaveText(Doc())));
        TouchText();
        EXPECT_EQ(DumpPart(Doc()), before);
        EXPECT_EQ(editor.Style().ParaStyleCount(), styles);
    }
}

TEST_F(ListEditor, ToggleListTurnsListsOnAndOffInOneUndoStep) {
    Show({{"a", ListCases::Plain}, {"b", ListCases::Bullet}, {"c", ListCases::Plain}});
    struct Step {
        const char* name;
        int from, to;
        TRVListKind kind;
        const char* shown;
    } steps[] = {
        {"a mixed selection all gets the kind", 0, 1, TRVListKind::Bullet, "\u2022 a\n\u2022 b\nc"},
        {"all of the kind: they leave the list", 0, 1, TRVListKind::Bullet, "a\nb\nc"},
        {"the caret's paragraph alone", 2, 2, TRVListKind::Decimal, "a\nb\n1. c"},
        {"joins the run before it", 0, 1, TRVListKind::Decimal, "1. a\n2. b\n3. c"},
        {"the middle leaves: the run after it numbers anew", 1, 1, TRVListKind::Decimal, "1. a\nb\n1. c"},
        {"a mixed selection makes one run", 0, 2, TRVListKind::Decimal, "1. a\n2. b\n3. c"},
        {"another kind in the middle of a run splits it", 1, 1, TRVListKind::Bullet, "1. a\n\u2022 b\n1. c"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Select(step.from, step.to);
        const std::string before = DumpPart(Doc());
        const std::string shownBefore = Shown();
        editor.ToggleList(step.kind);
        EXPECT_EQ(Shown(), step.shown);
        EXPECT_EQ(LfLines(SaveText(Doc())), step.shown); // the document follows
        EXPECT_EQ(editor.CurListKind(), KindOf(step.to));
        // One undo step gives back what was there, then it is done again.
        editor.Undo();
        EXPECT_EQ(Shown(), shownBefore);
        EXPECT_EQ(DumpPart(Doc()), before);
        editor.Redo();
        EXPECT_EQ(Shown(), step.shown);
    }
}

// Alignments and indents change the paragraph style; the list stays.
TEST_F(ListEditor, AParagraphStyleAppliedLeavesTheParagraphInItsList) {
    Show({{"a", ListCases::IndentedNumber}, {"b", ListCases::Number}});
    Select(0, 0);
    editor.ApplyParaConversion([](int) { return int(ListCases::Plain); });
    EXPECT_EQ(Shown(), "1. a\n2. b");
    EXPECT_EQ(Doc().GetItemPara(0), ListCases::Number); // the plain style, numbered
}

// The selected text that look-ups and boxes take has no list markers;
// text copied as a whole keeps them.
TEST_F(ListEditor, TheSelectedTextIsWithoutMarkers) {
    Show({{"alpha", ListCases::Number}, {"beta", ListCases::Number}});
    Select(1, 1);
    EXPECT_EQ(editor.GetSelText().toStdString(), "beta");
    EXPECT_EQ(LfLines(SaveText(Doc())), "1. alpha\n2. beta");
}

// The first paragraph pasted joins the caret's; list paragraphs after it
// continue the caret's list when they are of its kind.
TEST_F(ListEditor, PastedListParagraphsContinueTheListPastedInto) {
    Show({{"one", ListCases::Number}, {"after", ListCases::Plain}});
    TRVDocument part(editor.Style());
    ListCases::Para(part, " more", ListCases::Plain);
    ListCases::Para(part, "two", ListCases::Number);
    ListCases::Para(part, "dot", ListCases::Bullet);
    editor.SetSelectionBounds(Doc(), 0, 4, 0, 4);
    editor.InsertDocument(part);
    EXPECT_EQ(Shown(), "1. one more\n2. two\n\u2022 dot\nafter");
    EXPECT_EQ(LfLines(SaveText(Doc())), Shown());
}

// Enter in a list item continues the list; Backspace at the start of an
// empty item takes it out of the list.
TEST_F(ListEditor, TypingInAListKeepsTheModelInStep) {
    Show({{"one", ListCases::Number}, {"after", ListCases::Plain}});
    editor.SetSelectionBounds(Doc(), 0, 4, 0, 4);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Return);
    QTest::keyClicks(editor.focusProxy(), QStringLiteral("two"));
    EXPECT_EQ(Shown(), "1. one\n2. two\nafter");
    EXPECT_EQ(LfLines(SaveText(Doc())), "1. one\n2. two\nafter");
    EXPECT_EQ(Doc().GetItemPara(1), ListCases::Number);

    // Qt keeps the text where it stood, indented as the list indented it;
    // the document says so too. A second Backspace takes the indent away.
    QTest::keyClick(editor.focusProxy(), Qt::Key_Return);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Backspace);
    QTest::keyClicks(editor.focusProxy(), QStringLiteral("out"));
    EXPECT_EQ(LfLines(SaveText(Doc())), "1. one\n2. two\nout\nafter");
    EXPECT_EQ(KindOf(2), TRVListKind::None);
    EXPECT_EQ(editor.CurListKind(), TRVListKind::None);
    const TRVParaStyle& shifted = editor.Style().ParaStyle(Doc().GetItemPara(2));
    EXPECT_EQ(shifted.LeftIndent, editor.TextEdit().document()->indentWidth());
    EXPECT_EQ(shifted.SpaceAfter, 0);
    editor.SetSelectionBounds(Doc(), 2, 1, 2, 1);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Backspace);
    EXPECT_EQ(editor.Style().ParaStyle(Doc().GetItemPara(2)).LeftIndent, 0);
    EXPECT_EQ(KindOf(2), TRVListKind::None);
}

// Edits that join or split runs of list paragraphs leave the numbers as
// the document counts them, and undo brings the old numbers back.
TEST_F(ListEditor, RunsJoinedOrSplitByEditsNumberAsTheDocumentCounts) {
    Show({{"a", ListCases::Number}, {"p", ListCases::Plain}, {"b", ListCases::Number}});
    // The plain paragraph deleted whole: one run.
    editor.SetSelectionBounds(Doc(), 0, 2, 1, 2);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(LfLines(SaveText(Doc())), "1. a\n2. b");
    EXPECT_EQ(Shown(), "1. a\n2. b");
    editor.Undo();
    QApplication::processEvents();
    EXPECT_EQ(Shown(), "1. a\np\n1. b");
    EXPECT_EQ(LfLines(SaveText(Doc())), "1. a\np\n1. b");
    editor.Redo();
    QApplication::processEvents();
    EXPECT_EQ(Shown(), "1. a\n2. b");

    // A paragraph taken out of the middle of a run splits it.
    editor.SetSelectionBounds(Doc(), 0, 2, 0, 2);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Return);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(LfLines(SaveText(Doc())), "1. a\n\n1. b");
    EXPECT_EQ(Shown(), "1. a\n\n1. b");
}

// HTML lists (pasted, imported) are lists of the document, and the
// document's lists go out as HTML lists.
TEST(ListHtml, HtmlListsComeInAndGoOut) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    ASSERT_TRUE(ImportHtml(doc,
                           QStringLiteral("<ol><li>one</li><li>two</li></ol><p>mid</p><ul><li>dot</li></ul>"),
                           QString()));
    EXPECT_EQ(LfLines(SaveText(doc)), "1. one\n2. two\nmid\n\u2022 dot");
    for (int i = 0; i < doc.ItemCount(); ++i)
        EXPECT_EQ(sheet.ParaStyle(doc.GetItemPara(i)).LeftIndent, 0) << i;

    QTextDocument shown;
    TRVItemStore store;
    TRVTextDocWriter(shown, store, nullptr).WriteDocument(doc);
    const QString html = shown.toHtml();
    EXPECT_TRUE(html.contains(QLatin1String("<ol")) && html.contains(QLatin1String("<ul"))) << html.toStdString();
    TRVDocument back(sheet);
    ASSERT_TRUE(ImportHtml(back, html, QString()));
    EXPECT_EQ(LfLines(SaveText(back)), "1. one\n2. two\nmid\n\u2022 dot");
}

} // namespace
