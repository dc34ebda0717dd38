/*
 * Drives the format painter action against a real, shown editor and compares the document before
 * and after. Triggering the action picks formats from the current selection and checks it; the
 * next mouse release applies them to whatever is selected by then and unchecks it. Most tests
 * therefore set a selection, trigger, select elsewhere, release and compare a dump of the
 * document. They also check that the editor's own handlers and cursor come back afterwards.
 */
#include "tests/richtext/DocDump.h"

#include "foundation/ui/ScreenCursors.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "platform/richview/ovRvActionFormatPainter.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Paragraph 0 is centred and bold ("Title"), paragraph 1 plain.
class FormatPainter : public ::testing::Test {
protected:
    // The added styles get index 1, beside the default 0, which is why "Title" dumps as p1 t1. The
    // counting handlers are set after SetControl, so the tests can see whether the painter passes
    // events on and puts them back.
    void SetUp() override {
        TRVTextStyle bold;
        bold.Style = fsBold;
        editor.Style().AddTextStyle(bold);
        TRVParaStyle centred;
        centred.Alignment = TRVAlignment::Center;
        editor.Style().AddParaStyle(centred);
        editor.Document().AddNL(QStringLiteral("Title"), 1, 1);
        editor.Document().AddNL(QStringLiteral("plain words here"), 0, 0);
        editor.resize(400, 200);
        editor.show();
        QApplication::processEvents();
        editor.Format();
        painter.SetControl(&editor);
        editor.SetOnRVMouseUp([this](TRichView*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int) { ++mouseUps; });
        editor.SetOnKeyDown([this](TRichView*, int&, Qt::KeyboardModifiers) { ++keyDowns; });
    }

    // Calls whichever mouse-up handler is installed at that moment: the painter's while it is
    // active, otherwise the counter from SetUp. No real mouse event is sent, so the selection
    // stays as the test set it.
    void Release() { editor.OnRVMouseUp()(&editor, Qt::LeftButton, {}, 1, 0, 0); }

    TRichViewEdit editor;
    TRvActionFormatPainter painter;
    int mouseUps = 0;
    int keyDowns = 0;
};

TEST_F(FormatPainter, FromACaretAClickGivesTheClickedParagraphTheFormat) {
    editor.SetSelectionBounds(editor.Document(), 0, 2, 0, 2);
    painter.trigger();
    EXPECT_TRUE(painter.isChecked());
    EXPECT_EQ(painter.PickedParaStyle(), 1);
    EXPECT_EQ(painter.PickedTextStyle(), 1);
    // Equal cache keys mean the same pixmap, so this proves the painter's own cursor and not just
    // some custom one.
    EXPECT_EQ(editor.Cursor().pixmap().cacheKey(), ScreenCursor(crFormatPainter).pixmap().cacheKey());

    // The item's rectangle is in document coordinates, so its centre is converted before the click
    // is sent to the viewport.
    const QRect target = *editor.GetItemRect(editor.Document(), 1);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, editor.DocumentToClient(target.center()));
    // A click selects no text, so only the paragraph style changes, from p0 to p1; the words keep
    // t0.
    EXPECT_EQ(DumpPart(editor.Document()), "P p1 t1 'Title'\n"
                                           "P p1 t0 'plain words here'\n");
    EXPECT_FALSE(painter.isChecked());
    EXPECT_EQ(mouseUps, 1); // passed on to the editor's own handler, which is back
    Release();
    EXPECT_EQ(mouseUps, 2);
    EXPECT_EQ(editor.Cursor().shape(), Qt::IBeamCursor);
}

TEST_F(FormatPainter, DraggingOverWordsAlsoGivesThemTheCharacterFormat) {
    editor.SetSelectionBounds(editor.Document(), 0, 1, 0, 1);
    painter.trigger();
    // Offsets count from 1 and lie between characters: "plain " takes six, so 7 to 12 is exactly
    // "words". Applying the format splits the item in three; in the dump P starts a paragraph and
    // C continues it.
    editor.SetSelectionBounds(editor.Document(), 1, 7, 1, 12);
    Release();
    EXPECT_EQ(DumpPart(editor.Document()), "P p1 t1 'Title'\n"
                                           "P p1 t0 'plain '\n"
                                           "C p1 t1 'words'\n"
                                           "C p1 t0 ' here'\n");
    editor.Undo(); // one step
    EXPECT_EQ(DumpPart(editor.Document()), "P p1 t1 'Title'\n"
                                           "P p0 t0 'plain words here'\n");
}

TEST_F(FormatPainter, APartialSelectionPicksTheCharacterFormatOnly) {
    editor.SetSelectionBounds(editor.Document(), 0, 1, 0, 3);
    painter.trigger();
    EXPECT_EQ(painter.PickedTextStyle(), 1);
    EXPECT_EQ(painter.PickedParaStyle(), -1);
    // Offsets 1 to 6 cover "plain". With no paragraph style picked (-1), the paragraph stays p0
    // while the word becomes t1.
    editor.SetSelectionBounds(editor.Document(), 1, 1, 1, 6);
    Release();
    EXPECT_EQ(DumpPart(editor.Document()), "P p1 t1 'Title'\n"
                                           "P p0 t1 'plain'\n"
                                           "C p0 t0 ' words here'\n");
}

TEST_F(FormatPainter, AWholeParagraphSelectionPicksBoth) {
    // "Title" has five characters, so 1 to 6 selects the whole paragraph, unlike 1 to 3 in the
    // test above.
    editor.SetSelectionBounds(editor.Document(), 0, 1, 0, 6);
    painter.trigger();
    EXPECT_EQ(painter.PickedTextStyle(), 1);
    EXPECT_EQ(painter.PickedParaStyle(), 1);
}

TEST_F(FormatPainter, EscapeOrASecondExecutionCancels) {
    editor.SetSelectionBounds(editor.Document(), 0, 2, 0, 2);
    painter.trigger();
    QTest::keyClick(editor.focusProxy(), Qt::Key_Right);
    EXPECT_EQ(keyDowns, 1); // other keys reach the editor's handler
    QTest::keyClick(editor.focusProxy(), Qt::Key_Escape);
    EXPECT_EQ(keyDowns, 1); // consumed
    EXPECT_FALSE(painter.isChecked());
    EXPECT_EQ(painter.PickedParaStyle(), -1);
    EXPECT_EQ(editor.Cursor().shape(), Qt::IBeamCursor);
    QTest::keyClick(editor.focusProxy(), Qt::Key_Escape);
    EXPECT_EQ(keyDowns, 2); // the editor's own handler is back

    painter.trigger();
    EXPECT_TRUE(painter.isChecked());
    // Triggering while checked ends the painting instead of picking again.
    painter.trigger();
    EXPECT_FALSE(painter.isChecked());
    Release();
    EXPECT_EQ(DumpPart(editor.Document()), "P p1 t1 'Title'\n"
                                           "P p0 t0 'plain words here'\n");
}

// Without an editor of its own the action works on the focused one, whose
// text area, not the editor widget itself, is what has the focus.
TEST_F(FormatPainter, WithoutAnEditorOfItsOwnItWorksOnTheFocusedOne) {
    TRvActionFormatPainter focused;
    editor.activateWindow();
    // Activation is asynchronous, and a widget has the focus only once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    editor.setFocus();
    ASSERT_TRUE(editor.hasFocus());
    ASSERT_NE(QApplication::focusWidget(), &editor);
    editor.SetSelectionBounds(editor.Document(), 0, 2, 0, 2);
    focused.trigger();
    EXPECT_TRUE(focused.isChecked());
    EXPECT_EQ(focused.PickedParaStyle(), 1);
}

TEST_F(FormatPainter, TheBibleViewButtonDoesNothing) {
    // Has an editor and a formatted selection source to work with, yet stays unchecked and picks
    // nothing.
    TRvActionFormatPainter_BibleView button;
    button.SetControl(&editor);
    button.trigger();
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(button.PickedTextStyle(), -1);
}

} // namespace
