// Notes in the view and the editor: drawn as their numbered marks, found
// under the mouse, kept and numbered anew through edits, undo, copy and
// paste, and written out with the document.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/richtext/DocDump.h"
#include "tests/richview/OpenView.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// A topic with two footnotes: items "In the beginning", a note, " God
// created", a note, ".".
const std::string NoteTopic =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs24 In the beginning{\\super\\chftn}"
    "{\\footnote\\pard{\\super\\chftn} Or: at first.} God created{\\super\\chftn}"
    "{\\footnote\\pard{\\super\\chftn} Hebrew {\\i bara}.}.\\par}";

class NotesInView : public ::testing::Test {
protected:
    void SetUp() override {
        editor.resize(500, 300);
        editor.show();
        QApplication::processEvents();
        ASSERT_TRUE(LoadRTF(editor.Document(), NoteTopic));
        editor.Format();
    }

    TRVDocument& Doc() { return editor.Document(); }
    // The notes of the document: each one's mark and text.
    std::string Notes() {
        std::string out;
        for (const TRVNoteNumber& n : NumberNotes(Doc()))
            out += WideToUTF8(n.Mark()) + ":" + WideToUTF8(SaveText(n.Note->Document())) + "|";
        return out;
    }
    // The text of the copy that is printed: the marks, then the notes.
    QString Printed() { return editor.CreatePrintDocument()->toPlainText(); }

    TOpenView<TRichViewEdit> editor;
};

// A note is one character of the text, drawn as its raised number, and the
// item under the mouse there.
TEST_F(NotesInView, MarksAreDrawnWhereNotesStand) {
    const std::optional<QRect> mark = editor.GetItemRect(Doc(), 1);
    const std::optional<QRect> word = editor.GetItemRect(Doc(), 0);
    ASSERT_TRUE(mark && word);
    EXPECT_GT(mark->width(), 2);
    EXPECT_LT(mark->width(), word->width() / 4);
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = 0;
    const QPoint center = editor.DocumentToClient(mark->center());
    ASSERT_TRUE(editor.GetItemAt(center, part, itemNo, offset, true));
    EXPECT_EQ(part, &Doc());
    EXPECT_EQ(itemNo, 1);

    // The number is drawn in the upper part of the line.
    const QImage shot = editor.viewport()->grab().toImage();
    const QRect box = QRect(editor.DocumentToClient(mark->topLeft()), mark->size()) & shot.rect();
    int inked = 0, inkedLow = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 128) {
                ++inked;
                inkedLow += y > box.top() + box.height() * 3 / 4;
            }
    EXPECT_GT(inked, 3);
    EXPECT_EQ(inkedLow, 0);

    EXPECT_EQ(Printed(),
              QStringLiteral("In the beginning1 God created2.\n\n1 Or: at first.\n2 Hebrew bara."));
}

// Typing, deleting and undoing keep the notes with their content; the marks
// follow: deleting the first note makes the second one 1. Text typed after
// a note is the text's, not the mark's.
TEST_F(NotesInView, EditsKeepNotesAndNumberThemAnew) {
    const std::string notes = Notes();
    editor.SetSelectionBounds(Doc(), 0, 1, 0, 1);
    QTest::keyClicks(editor.focusProxy(), QStringLiteral("Now "));
    EXPECT_EQ(Notes(), notes);
    EXPECT_EQ(WideToUTF8(Doc().GetItemText(0)), "Now In the beginning");

    editor.SetSelectionBounds(Doc(), 1, 0, 1, 1);
    editor.DeleteSelection();
    QApplication::processEvents();
    EXPECT_EQ(Notes(), "1:Hebrew bara.|");
    EXPECT_TRUE(Printed().startsWith(QStringLiteral("Now In the beginning God created1.")));

    editor.Undo();
    EXPECT_EQ(Notes(), notes);

    ASSERT_TRUE(NoteOf(Doc().GetItem(3)));
    editor.SetSelectionBounds(Doc(), 3, 1, 3, 1);
    QTest::keyClicks(editor.focusProxy(), QStringLiteral(" indeed"));
    ASSERT_EQ(Doc().ItemCount(), 6);
    EXPECT_TRUE(NoteOf(Doc().GetItem(3)));
    EXPECT_EQ(Doc().GetItemText(4), QStringLiteral(" indeed"));
    EXPECT_EQ(Doc().GetItemStyle(4), Doc().GetItemStyle(2)) << "the text's style, not the raised mark's";
    EXPECT_EQ(Notes(), notes);
}

// Copied, a note goes with its content, into another editor and into the
// clipboard's other formats; saved, it loads back as a note.
TEST_F(NotesInView, CopyPasteAndSaveKeepNotes) {
    editor.SetSelectionBounds(Doc(), 0, 5, 2, 4);
    editor.CopyDef();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied->hasFormat(QLatin1String(RVClipboard::MimeRvf)));
    EXPECT_TRUE(copied->html().contains(QStringLiteral("Or: at first."))) << "after the text";
    EXPECT_EQ(copied->text().toStdString(), "he beginning1 Go\r\n\r\n1 Or: at first.");

    TOpenView<TRichViewEdit> other;
    other.Style() = editor.Style();
    other.Document().AddNL(QStringLiteral("[]"), 0, 0);
    other.Format();
    other.SetSelectionBounds(other.Document(), 0, 2, 0, 2);
    other.Paste();
    std::string pasted;
    for (const TRVNoteNumber& n : NumberNotes(other.Document()))
        pasted += WideToUTF8(n.Mark()) + ":" + WideToUTF8(SaveText(n.Note->Document()));
    EXPECT_EQ(pasted, "1:Or: at first.");

    const std::string saved = SaveRVF(Doc());
    TOpenView<TRichViewEdit> reopened;
    ASSERT_TRUE(LoadRVF(reopened.Document(), saved));
    reopened.Format();
    EXPECT_EQ(SaveRVF(reopened.Document()), saved);
    EXPECT_EQ(DumpPart(reopened.Document()), DumpPart(Doc()));
}

} // namespace
