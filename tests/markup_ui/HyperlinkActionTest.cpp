/*
 * Triggers the hyperlink action on a small editor and checks the text, tags and styles it leaves
 * behind. The dialog is replaced by a callback in the fixture, which records what it was offered
 * and then answers from the fixture's fields. A test therefore sets those fields and the selection
 * before it triggers the action, and reads the record and the document afterwards. Whatever the
 * dialog answers decides whether a link is made, changed or removed, or nothing happens.
 */
#include "markup/ui/ovRvActionsInsertHyperlinkEx.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "tests/richtext/DocDump.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What the hyperlink dialog was asked and what it answers.
struct TDialogCall {
    // False is also the value after a reset, so a test can clear the record and see whether the
    // dialog was asked again.
    bool InsertNew = false;
    QString Text, Target;
};

class HyperlinkAction : public ::testing::Test {
protected:
    void SetUp() override {
        editor.resize(400, 200);
        editor.show();
        QApplication::processEvents();
        action.SetControl(&editor);
        // Text, target and proceed are references that carry the offer in and the answer out. The
        // offer must be saved before the answers overwrite it.
        action.OnHyperlinkForm = [this](QObject* sender, bool insertNew, QString& text, QString& target,
                                        bool& proceed) {
            EXPECT_EQ(sender, &action);
            asked = {insertNew, text, target};
            if (answerText)
                text = *answerText;
            target = answerTarget;
            proceed = answerProceed;
        };
    }

    // Needed after items are added straight to the document and before a selection is set, because
    // the editor has to lay them out first.
    void Show() {
        editor.Format();
    }

    TRichViewEdit editor;
    TrvActionInsertHyperlinkEx action;
    TDialogCall asked;
    std::optional<QString> answerText; // none: the text as offered
    QString answerTarget = QStringLiteral("https://example.org/page");
    bool answerProceed = true;
};

} // namespace

TEST_F(HyperlinkAction, ALinkAppliedOverASelection) {
    editor.Document().AddNL(QStringLiteral("Read the manual now"), 0, 0);
    Show();
    // Offsets count from 1 and stand before a character. "Read the " has nine characters, so 10 is
    // before the m, and 16 is just after the six letters of the word.
    editor.SetSelectionBounds(editor.Document(), 0, 10, 0, 16); // "manual"
    action.trigger();
    EXPECT_TRUE(asked.InsertNew);
    EXPECT_EQ(asked.Text, QStringLiteral("manual"));
    EXPECT_EQ(asked.Target, QString());

    TRVDocument& doc = editor.Document();
    // The selection splits the one item into three. The indexes used below depend on that, so any
    // other count ends the test.
    ASSERT_EQ(doc.ItemCount(), 3) << DumpPart(doc);
    EXPECT_EQ(doc.GetItemText(0), QStringLiteral("Read the "));
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("manual"));
    EXPECT_EQ(doc.GetItemTag(1), "https://example.org/page");
    EXPECT_EQ(doc.GetItemText(2), QStringLiteral(" now"));
    EXPECT_EQ(doc.GetItemTag(2), "");
    const TRVTextStyle& link = std::as_const(editor.Style()).TextStyle(doc.GetItemStyle(1));
    EXPECT_TRUE(link.Jump);
    EXPECT_EQ(link.Color, RGB(0, 0, 255));
    EXPECT_FALSE(link.Style & fsUnderline) << "links are not underlined unless asked";
    EXPECT_FALSE(std::as_const(editor.Style()).TextStyle(doc.GetItemStyle(2)).Jump);

    // The link is a link under the mouse in the editor too.
    const auto rect = editor.GetItemRect(doc, 1);
    ASSERT_TRUE(rect);
    QTest::mouseMove(editor.viewport(), editor.DocumentToClient(rect->center()));
    EXPECT_EQ(editor.viewport()->cursor().shape(), Qt::PointingHandCursor);

    // Asked again over the link: its target is offered; an empty one takes
    // the link away.
    editor.SetSelectionBounds(doc, 1, 1, 1, 7);
    // The former link is now item 1, and offsets 1 to 7 cover its six letters. An empty target
    // with proceed still true means removal, which has to clear both the link style and the tag.
    answerTarget.clear();
    action.trigger();
    EXPECT_EQ(asked.Target, QStringLiteral("https://example.org/page"));
    EXPECT_FALSE(std::as_const(editor.Style()).TextStyle(editor.Document().GetItemStyle(1)).Jump)
        << DumpPart(editor.Document());
    EXPECT_EQ(editor.Document().GetItemTag(1), "");
}

TEST_F(HyperlinkAction, NewTextReplacesTheSelectionAndKeepsItsCheckpoint) {
    TRVDocument& doc = editor.Document();
    doc.AddNL(QStringLiteral("Intro "), 0, 0);
    // The checkpoint is added before "old" because it attaches to the item that follows. Replacing
    // that item's text must not lose it, as the cp part of the dump shows.
    doc.AddNamedCheckpoint(QStringLiteral("mark"), "subject=x");
    doc.Add(QStringLiteral("old"), 0);
    doc.Add(QStringLiteral(" tail"), 0);
    Show();
    editor.SetSelectionBounds(doc, 1, 1, 1, 4);
    answerText = QStringLiteral("new words");
    answerTarget = QStringLiteral("ov://bible.kjv?id=1.1.1");
    action.trigger();
    EXPECT_EQ(asked.Text, QStringLiteral("old"));
    EXPECT_EQ(DumpPart(editor.Document()),
              "P p0 t0 'Intro '\n"
              "C p0 t1 'new words' tag=ov://bible.kjv?id=1.1.1 cp=mark/subject=x\n"
              "C p0 t0 ' tail'\n");
    EXPECT_EQ(editor.CurTextStyleNo(), 0) << "typing goes on in the style it had";

    // With the switch on, link text is underlined.
    action.SetUnderlineLinks(true);
    // In " tail" offset 2 is after the blank and 6 is after the l. Linking the word leaves the
    // blank as item 2, so the link is looked up as item 3.
    editor.SetSelectionBounds(editor.Document(), 2, 2, 2, 6);
    // With no answer text set, the callback leaves the offered word as it is and changes just the
    // target.
    answerText.reset();
    action.trigger();
    const TRVTextStyle& link = std::as_const(editor.Style()).TextStyle(editor.Document().GetItemStyle(3));
    EXPECT_TRUE(link.Jump && (link.Style & fsUnderline)) << DumpPart(editor.Document());
}

TEST_F(HyperlinkAction, TheDialogDecides) {
    TRVDocument& doc = editor.Document();
    doc.AddNL(QStringLiteral("first paragraph"), 0, 0);
    doc.AddNL(QStringLiteral("second paragraph"), 0, 0);
    Show();
    // The dump holds text, styles and tags, so comparing it later catches a change in any of them.
    const std::string before = DumpPart(editor.Document());

    editor.SetSelectionBounds(doc, 0, 7, 1, 7); // over the paragraph end
    answerProceed = false;
    action.trigger();
    EXPECT_EQ(asked.Text, QString()) << "a selection over a line end offers no text";
    EXPECT_EQ(DumpPart(editor.Document()), before) << "cancelled";

    answerProceed = true;
    action.setVisible(false);
    // The record is cleared because the cancelled call before has filled it. If it is still at its
    // defaults after the trigger, the callback did not report a new link.
    asked = {};
    action.trigger();
    EXPECT_EQ(DumpPart(editor.Document()), before) << "a hidden action does nothing";
    EXPECT_FALSE(asked.InsertNew);
}
