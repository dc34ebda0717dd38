// The bookmarks dialog over a document with checkpoints in its text and in
// a table cell: names proposed and checked, the list, going to a bookmark,
// deleting them, the list-only mode and link topics made from bookmarks.

#include "bookview/BookViewSettings.h"
#include "bookview/uFrmBookmarks.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TDictionary.h"
#include "tests/bookview/BookViewFixture.h"
#include "tests/richtext/DocDump.h"
#include "tests/support/DialogEnds.h"
#include "tests/support/RecordedBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Dialog() fetches the instance anew on each call, and the tests rely on getting the same object
// back, so what one call sets the next one sees. A test therefore begins its use of the dialog
// with LoadBookmarks, which ties it to this test's editor.
class BookmarksDialogTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        StartPortable();
        TRVDocument& document = editor.Document();
        // The checkpoint goes in before the text it belongs to, so the list shows bkm1 beside "In
        // the beginning". Its tag carries the subject, "The start".
        document.AddNamedCheckpoint(u"bkm1"_qs, TfrmBookmarks::MakeBookmarkTag(u"The start"_qs));
        document.AddNL(u"In the beginning"_qs, 0, 0);
        document.AddNL(u"was the Word"_qs, 0, 0);
        auto table = std::make_unique<TRVTableItem>(2, 2, editor.Style());
        // The cell is filled while the local pointer still owns the table, because the pointer is
        // null once the table has been moved into the document.
        TRVDocument& cell = table->Cells(1, 1)->Data();
        cell.SetItemText(0, u"In a cell"_qs);
        // The empty tag leaves bkm3 without a subject. The name skips bkm2, which gives the name
        // proposal a gap to fill.
        cell.SetCheckpointInfo(0, u"bkm3"_qs, std::string(), false);
        document.AddItem(QString(), std::move(table));
        document.AddNL(u"and the Word was with God"_qs, 0, 0);
        editor.resize(400, 300);
        // Formatting comes last, when the size is set and the items are in place, so the layout
        // covers them.
        editor.Format();
    }

    TfrmBookmarks& Dialog() { return TfrmBookmarks::Instance(); }
    QStringList Column(int column) {
        QStringList texts;
        for (int i = 0; i < Dialog().lst->topLevelItemCount(); ++i)
            texts << Dialog().lst->topLevelItem(i)->text(column);
        return texts;
    }
    // The old selection is cleared so that this row alone is selected. The row is also made
    // current, since Qt keeps the current item and the selection apart.
    void SelectRow(int row) {
        Dialog().lst->clearSelection();
        Dialog().lst->topLevelItem(row)->setSelected(true);
        Dialog().lst->setCurrentItem(Dialog().lst->topLevelItem(row));
    }

    TRichViewEdit editor;
};

TEST_F(BookmarksDialogTest, NamesAreCheckedAndProposed) {
    // The refused names show the rule: a digit or an underscore may not come first, and a hyphen,
    // a letter outside ASCII and an empty name are refused too. An underscore or a digit further
    // on is fine, as in "a_1".
    const struct {
        const char16_t* name;
        bool valid;
    } names[] = {{u"a_1", true},          {u"Intro", true}, {u"2nd", false}, {u"my-mark", false},
                 {u"Stra\u00dfe", false}, {u"", false},     {u"_a", false}};
    for (const auto& n : names)
        EXPECT_EQ(TfrmBookmarks::IsValidBookmarkName(QString::fromUtf16(n.name)), n.valid)
            << QString::fromUtf16(n.name).toStdString();

    // The lowest free number is proposed: with bkm1 and bkm3 taken the answer is bkm2, not bkm4.
    // "%d_%d" falls back to the default pattern, where bkm1 is taken, and so gives bkm2.
    const struct {
        QString pattern;
        QStringList taken;
        QString proposed;
    } proposals[] = {
        {u"bkm%d"_qs, {u"bkm1"_qs, u"bkm3"_qs}, u"bkm2"_qs},
        {u"mark_%d"_qs, {u"mark_1"_qs}, u"mark_2"_qs},
        // A pattern without one number counts as the default.
        {u"mark"_qs, {}, u"bkm1"_qs},
        {u"%d_%d"_qs, {u"bkm1"_qs}, u"bkm2"_qs},
    };
    for (const auto& p : proposals)
        EXPECT_EQ(TfrmBookmarks::ProposeName(p.pattern, p.taken), p.proposed) << p.pattern.toStdString();

    // The setting is read when the dialog shows.
    Config::Write(BookViewSettings::kAutoBookmarkPattern, u"note%d"_qs);
    // The arguments are the editor, the list-only flag, the topic's id and its module, which may
    // be null when no link topics are to be made.
    Dialog().LoadBookmarks(&editor, false, 1, nullptr);
    // The show handler is called directly, so the name is proposed without a window on the screen.
    // No bookmark here is called note1, so the number starts at 1.
    Dialog().TntFormShow();
    EXPECT_EQ(Dialog().txtName->text(), u"note1"_qs);
    // The whole proposal is selected, so that typing replaces it.
    EXPECT_EQ(Dialog().txtName->selectedText(), u"note1"_qs);

    // A refused name keeps the dialog open with the warning.
    RecordedBoxes boxes;
    Dialog().txtName->setText(u"my-mark"_qs);
    Dialog().cmdInsertClick();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(u"The \"Name\" of the bookmark should only contain"_qs));
    EXPECT_EQ(Dialog().result(), 0);
}

// Moved and sized, the dialog keeps its place whichever way it ends
// (Insert its OK).
TEST_F(BookmarksDialogTest, KeepsItsPlaceWhicheverWayItEnds) {
    int moved = 0;
    // Each round uses another rectangle, so a placement saved by an earlier round cannot pass for
    // this one. The first is at 30, 20; the second is at 50, 30 and 10 pixels wider and higher
    // than the dialog was when shown.
    for (const DialogEnds::TEnd& end : DialogEnds::All) {
        SCOPED_TRACE(end.Name);
        Dialog().LoadBookmarks(&editor, false, 1, nullptr);
        Dialog().show();
        Dialog().move(30 + 20 * moved, 20 + 10 * moved);
        Dialog().resize(Dialog().width() + 10 * moved, Dialog().height() + 10 * moved);
        ++moved;
        // The rectangle is read back from the dialog, not computed, because Qt may limit a resize
        // to the widget's minimum size. It is taken before the dialog ends and hides.
        const QRect placed(Dialog().pos(), Dialog().size());
        DialogEnds::End(Dialog(), end.Way, Dialog().cmdInsert, Dialog().cmdCancel);
        EXPECT_FALSE(Dialog().isVisible());
        EXPECT_EQ(DialogEnds::SavedPlacement(*GetConfigIni(), u"Bookmarks"_qs), placed);
    }
}

TEST_F(BookmarksDialogTest, ACheckpointInATableCellIsListedReachedAndDeleted) {
    Dialog().LoadBookmarks(&editor, false, 1, nullptr);
    EXPECT_EQ(Column(0), (QStringList{u"bkm1"_qs, u"bkm3"_qs}));
    EXPECT_EQ(Column(1), (QStringList{u"The start"_qs, QString()}));
    EXPECT_EQ(Column(2), (QStringList{u"In the beginning"_qs, u"In a cell"_qs}));
    Dialog().TntFormShow();
    EXPECT_EQ(Dialog().txtName->text(), u"bkm2"_qs);

    SelectRow(1);
    Dialog().cmdGotoClick();
    EXPECT_EQ(Dialog().txtName->text(), u"bkm3"_qs);
    // The name in the box now belongs to an existing bookmark, so it can be updated but not
    // inserted again.
    EXPECT_FALSE(Dialog().cmdInsert->isEnabled());
    EXPECT_TRUE(Dialog().cmdUpdate->isEnabled());
    EXPECT_EQ(editor.GetSelText(), u"In a cell"_qs);
    // A table cell has a TRVDocument of its own, and the selection must lie in that one, not in
    // the editor's main document.
    EXPECT_NE(editor.SelectionPart(), &editor.Document()) << "the cell's part";

    // Deleting from the edit page selects the rows of the name.
    Dialog().cmdDeleteClick();
    EXPECT_EQ(Dialog().result(), brDelete);
    ASSERT_EQ(Dialog().SelectedRows().size(), 1u);
    // Item counts within the bookmark's own part: "In a cell" is item 0 of the cell's document,
    // wherever the table stands in the main one.
    EXPECT_EQ(Dialog().SelectedRows()[0].Item, 0);

    // "Delete all..." asks nothing and closes without a result.
    RecordedBoxes boxes;
    Dialog().LoadBookmarks(&editor, false, 1, nullptr);
    Dialog().cmdDeleteAllListClick();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_EQ(Dialog().result(), brClose);
    EXPECT_EQ(Dialog().lst->topLevelItemCount(), 0);
    TRVDocument* part = nullptr;
    int item = -1;
    EXPECT_FALSE(editor.FindCheckpoint(u"bkm3"_qs, part, item));
    EXPECT_FALSE(editor.FindCheckpoint(u"bkm1"_qs, part, item));
    EXPECT_TRUE(editor.Modified());
}

TEST_F(BookmarksDialogTest, DeleteAllIsOneStepOfTheEditorsUndo) {
    // The whole document is compared as a dump, so a single Undo has to bring back both the
    // bookmark in the text and the one in the cell. Had the deletion been recorded in two steps,
    // one of them would still be missing.
    const std::string before = DumpPart(editor.Document());
    Dialog().LoadBookmarks(&editor, false, 1, nullptr);
    Dialog().cmdDeleteAllListClick();
    TRVDocument* part = nullptr;
    int item = -1;
    // Without this check the comparison after Undo would also pass if nothing had been deleted.
    ASSERT_FALSE(editor.FindCheckpoint(u"bkm3"_qs, part, item));
    editor.Undo();
    EXPECT_EQ(DumpPart(editor.Document()), before);
    EXPECT_FALSE(editor.Modified());
    EXPECT_TRUE(editor.FindCheckpoint(u"bkm3"_qs, part, item)) << "in its table cell";
}

TEST_F(BookmarksDialogTest, AListOnlyDocumentIsNotChanged) {
    Dialog().LoadBookmarks(&editor, true, 1, nullptr);
    EXPECT_FALSE(Dialog().pages->isTabVisible(Dialog().pages->indexOf(Dialog().tabEdit)));
    EXPECT_EQ(Dialog().pages->currentWidget(), Dialog().tabList);
    EXPECT_FALSE(Dialog().cmdDeleteList->isEnabled());
    EXPECT_FALSE(Dialog().cmdDeleteAllList->isEnabled());
    // isHidden reads the button's own flag. isVisible would be false anyway while the dialog is
    // not on the screen, and would prove nothing.
    EXPECT_TRUE(Dialog().cmdCreateLinkTopics->isHidden());
    // The handler is called past its disabled button, so it has to refuse a list-only document by
    // itself.
    Dialog().cmdDeleteAllListClick();
    TRVDocument* part = nullptr;
    int item = -1;
    EXPECT_TRUE(editor.FindCheckpoint(u"bkm3"_qs, part, item));
    // Going to one still works.
    SelectRow(0);
    Dialog().cmdGotoClick();
    EXPECT_EQ(Dialog().txtSubject->text(), u"The start"_qs);
}

TEST_F(BookmarksDialogTest, BookmarksBecomeLinkTopics) {
    TNewModuleInfo info;
    info.Title = u"Notes"_qs;
    info.ContentType = "rvf";
    // Both kinds of module run through the same steps. They differ in where the new topics go:
    // under the source topic in a book, at the top level (parent 0) in a dictionary.
    for (const bool book : {false, true}) {
        SCOPED_TRACE(book ? "book" : "dictionary");
        const QString path = Program(book ? u"book.ovm"_qs : u"dct.ovm"_qs);
        std::unique_ptr<TDictionary> module =
            book ? TBook::CreateNew(path, info) : TDictionary::CreateNew(path, info);
        const int topic = module->AddTopic(u"Genesis"_qs, {}, QString(), 0, false, false, {});
        module->LoadTopicList(0);
        Dialog().LoadBookmarks(&editor, false, topic, module.get());
        EXPECT_FALSE(Dialog().cmdCreateLinkTopics->isHidden());
        EXPECT_FALSE(Dialog().cmdCreateLinkTopics->isEnabled()) << "no row selected";
        Dialog().lst->selectAll();
        EXPECT_TRUE(Dialog().cmdCreateLinkTopics->isEnabled());
        Dialog().cmdCreateLinkTopicsClick();
        EXPECT_EQ(Dialog().result(), brLinkTopics);
        EXPECT_TRUE(Dialog().LinkTopicsMade());

        // The list loaded earlier is older than the link topics, so it is loaded again before the
        // ids are walked.
        module->LoadTopicList(book ? 4 : 0);
        QHash<QString, int> made;
        for (int id : module->GetTopicIdsInTreeOrder())
            made.insert(module->GetTopicCaption(id), id);
        // The subject, else the text of the bookmark's item.
        ASSERT_TRUE(made.contains(u"The start"_qs));
        // The captions are asserted before they are used as keys, because operator[] on a QHash
        // adds a missing key with the value 0.
        ASSERT_TRUE(made.contains(u"In a cell"_qs));
        // The link topic's anchor is the bookmark's name and its target is the source topic, so
        // following it leads to the bookmark inside that topic.
        EXPECT_EQ(module->GetTopicAnchor(made[u"In a cell"_qs]), "bkm3");
        EXPECT_EQ(module->ResolveLinkTopic(made[u"The start"_qs]), topic);
        EXPECT_EQ(module->GetParentTopicId(made[u"The start"_qs]), book ? topic : 0);
    }
}

} // namespace
