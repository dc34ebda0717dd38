// The viewer over a fixture set: the tree read as it opens, the target
// columns, the statistics, deletion and its effect on counts, rows and the
// file, the read-only viewer and the statistics setting.

#include "foundation/program/ovGlobals.h"
#include "platform/richtext/RVDocument.h"
#include "studytools/crossrefs/CrossrefsSettings.h"
#include "studytools/crossrefs/XrefsTreeModel.h"
#include "studytools/crossrefs/uFrmViewXRefs.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/studytools_crossrefs/XrefFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Top-level rows are book numbers less one: John, book 43 in V(43, ...), is row 42.
constexpr int GenesisRow = 0;
constexpr int JohnRow = 42;

// SetUp builds the set but loads nothing, so a test calls viewer.Load itself and may hand it
// another set. The fixture's answer is the reply to a confirmation, and boxes collects the
// questions asked.
class XrefViewer : public XrefFixture {
protected:
    // Each pair is a source verse, then its target. A fourth argument to V extends the target by
    // that many verses: V(43, 1, 1, 2) runs from John 1:1 to 1:3 and shows as "Jn 1:1-3".
    void SetUp() override {
        XrefFixture::SetUp();
        OpenStores();
        // 10 pairs: Genesis 1:1 with 5 targets (the most), John 1:1 with 1,
        // John 3:16 with 3, John 3:17 with 1.
        set = MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")),
                      {{V(1, 1, 1), V(43, 1, 1, 2)},
                       {V(1, 1, 1), V(58, 11, 3)},
                       {V(1, 1, 1), V(19, 33, 6)},
                       {V(1, 1, 1), V(51, 1, 16)},
                       {V(1, 1, 1), V(23, 45, 18)},
                       {V(43, 1, 1), V(1, 1, 1)},
                       {V(43, 3, 16), V(45, 5, 8)},
                       {V(43, 3, 16), V(62, 4, 9)},
                       {V(43, 3, 16), V(45, 8, 32)},
                       {V(43, 3, 17), V(43, 12, 47)}});
    }

    // Children are loaded on demand, so the parent is fetched before its row is asked for; without
    // that, a node nobody has opened yet could give no valid index. Fetching may insert rows, so
    // don't hold plain indexes under the same parent across a first call.
    QModelIndex Child(const QModelIndex& parent, int row, int column = 0) {
        TXrefsTreeModel& model = viewer.Model();
        if (model.canFetchMore(parent))
            model.fetchMore(parent);
        return model.index(row, column, parent);
    }
    QModelIndex Book(int row) { return viewer.Model().index(row, 0); }
    // Rows under the node as "text [count]".
    QStringList Rows(const QModelIndex& parent) {
        TXrefsTreeModel& model = viewer.Model();
        if (model.canFetchMore(parent))
            model.fetchMore(parent);
        QStringList rows;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex at = model.index(row, 0, parent);
            // A node's count is the number of pairs beneath it, so "3 [4]" is chapter 3 with four
            // pairs, not four verses.
            rows << at.data().toString() + QStringLiteral(" [%1]").arg(model.Count(at));
        }
        return rows;
    }

    TBXrefs* set = nullptr;
    // Built with the fixture, before SetUp opens the stores, and destroyed before the base
    // fixture's own members.
    TfrmViewXRefs viewer;
};

TEST_F(XrefViewer, AnEmptySetShowsBooksWithoutChildrenOneColumnAndZeroStatistics) {
    TBXrefs* empty = MakeSet(QStringLiteral("Empty"), User(QStringLiteral("empty.xrefs.ovm")));
    viewer.Load(empty);
    TXrefsTreeModel& model = viewer.Model();
    ASSERT_EQ(model.rowCount(), 66);
    // The tree has one column for the node and one for each target of the fullest verse: 1 + 0
    // here, 1 + 5 for the study set.
    EXPECT_EQ(model.columnCount(), 1);
    for (int row = 0; row < 66; ++row) {
        EXPECT_FALSE(model.hasChildren(model.index(row, 0)));
        EXPECT_EQ(model.index(row, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    }
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Empty"));
    // The last three figures are quotients by books, chapters and verses; with nothing to divide
    // by they show a dash instead of a number.
    EXPECT_EQ(viewer.StatisticsTexts(), (L("0", "0", "0", "0", "0", "0", "-", "-", "-")));
}

TEST_F(XrefViewer, TreeCountsColumnsAndStatistics) {
    viewer.Load(set);
    TXrefsTreeModel& model = viewer.Model();
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("(5)"));
    EXPECT_EQ(Book(JohnRow).data().toString(), QStringLiteral("John"));
    EXPECT_EQ(model.Count(Book(JohnRow)), 5);
    // Chapters without pairs get no row, so row 1 is chapter 3, not chapter 2. The book's 5 is 1
    // for John 1:1, 3 for 3:16 and 1 for 3:17.
    EXPECT_EQ(Rows(Book(JohnRow)), (L("1 [1]", "3 [4]")));
    const QModelIndex john3 = Child(Book(JohnRow), 1);
    EXPECT_EQ(Rows(john3), (L("16 [3]", "17 [1]")));

    // John 3:16 has three of the five target columns, in the order stored.
    const QModelIndex verse = Child(john3, 0);
    QStringList cells;
    for (int column = 1; column <= 5; ++column)
        cells << verse.siblingAtColumn(column).data().toString();
    // SetUp adds 1 John 4:9 between the two Romans verses, yet it comes last: targets follow the
    // order of the books, not of entry. Columns beyond a verse's own targets stay empty.
    EXPECT_EQ(cells, (L("Rom 5:8", "Rom 8:32", "1Jn 4:9", "", "")));
    // Genesis 1:1: Psalms, Isaiah, John, Colossians, Hebrews.
    EXPECT_EQ(Child(Child(Book(GenesisRow), 0), 0).siblingAtColumn(3).data().toString(),
              QStringLiteral("Jn 1:1-3"));
    // The row itself reads just "16"; the title puts the book and chapter in front.
    EXPECT_EQ(model.NodeTitle(verse), QStringLiteral("John 3:16"));
    EXPECT_EQ(model.NodeTitle(john3), QStringLiteral("John 3"));

    // 10 pairs, 5 in each Testament, 2 books, 3 chapters, 4 verses: 10 / 4
    // rounds to the even 2.
    EXPECT_EQ(viewer.StatisticsTexts(), (L("10", "5", "5", "2", "3", "4", "5", "3", "2")));
}

// The steps build on one another, taking the set from 10 pairs to 9, 8, 7, 5 and 0, so changing
// one shifts the numbers expected after it.
TEST_F(XrefViewer, DeletingAPairAVerseAChapterAndABookUpdatesCountsRowsAndTheFile) {
    viewer.Load(set);
    TXrefsTreeModel& model = viewer.Model();
    const QModelIndex john = Book(JohnRow);
    const QModelIndex john3 = Child(john, 1);
    // Persistent, because this index is used again after a deletion has changed the model. The
    // book's plain index can be kept, as book rows are never removed.
    const QPersistentModelIndex verse16 = Child(john3, 0);

    // Cancel deletes nothing.
    answer = IDCANCEL;
    // Column 1 stands for a single target, whereas column 0 stands for the whole verse.
    EXPECT_FALSE(viewer.DeleteAt(verse16.sibling(verse16.row(), 1)));
    EXPECT_EQ(Pairs(*set), 10);
    EXPECT_FALSE(viewer.Changed());

    answer = IDOK;
    // Drops the question that was cancelled, so that the next check sees one box.
    boxes.clear();
    ASSERT_TRUE(viewer.DeleteAt(verse16.sibling(verse16.row(), 1)));
    EXPECT_EQ(BoxTexts(),
              L("You are about to delete 1 cross-reference(s)\r\nAre you sure you want to continue?"));
    EXPECT_FALSE(set->XrefExists({V(43, 3, 16), V(45, 5, 8)}));
    EXPECT_EQ(model.Count(verse16), 2);
    // The remaining targets close up to the left: Rom 8:32 moves from column 2 to column 1.
    EXPECT_EQ(verse16.sibling(verse16.row(), 1).data().toString(), QStringLiteral("Rom 8:32"));
    EXPECT_EQ(Rows(john), (L("1 [1]", "3 [3]")));
    EXPECT_EQ(model.Count(john), 4);
    EXPECT_TRUE(viewer.Changed());
    EXPECT_EQ(viewer.StatisticsTexts().front(), QStringLiteral("9"));

    // The verse John 3:17 (column 0): its row goes.
    boxes.clear();
    ASSERT_TRUE(viewer.DeleteAt(Child(john3, 1)));
    EXPECT_EQ(BoxTexts(),
              L("You are about to delete 1 cross-reference(s)\r\nAre you sure you want to continue?"));
    EXPECT_EQ(Rows(john3), (L("16 [2]")));
    EXPECT_EQ(model.Count(john), 3);

    // The last pair of a verse: the verse and its chapter go.
    const QModelIndex john1 = Child(john, 0);
    // John 1:1 has one target, so deleting that cell empties the verse and chapter 1 with it.
    // Chapter 3 moves up to row 0, which is why it is looked up anew below instead of through
    // john3.
    ASSERT_TRUE(viewer.DeleteAt(Child(john1, 0).siblingAtColumn(1)));
    EXPECT_EQ(Rows(john), (L("3 [2]")));
    EXPECT_EQ(model.Count(john), 2);

    // A chapter.
    boxes.clear();
    ASSERT_TRUE(viewer.DeleteAt(Child(john, 0)));
    EXPECT_EQ(BoxTexts(),
              L("You are about to delete 2 cross-reference(s)\r\nAre you sure you want to continue?"));
    EXPECT_EQ(model.rowCount(john), 0);
    EXPECT_EQ(model.Count(john), 0);

    // A book: no children left, and nothing more to delete there.
    const QModelIndex genesis = Book(GenesisRow);
    // Fetches the chapters first, so that the deletion has loaded rows to take out of the model.
    Child(genesis, 0);
    ASSERT_TRUE(viewer.DeleteAt(genesis));
    EXPECT_EQ(model.Count(genesis), 0);
    EXPECT_EQ(model.rowCount(genesis), 0);
    EXPECT_FALSE(model.hasChildren(genesis));
    EXPECT_FALSE(viewer.OffersDeletion(genesis));
    EXPECT_EQ(Pairs(*set), 0);
    EXPECT_EQ(viewer.StatisticsTexts(), (L("0", "0", "0", "0", "0", "0", "-", "-", "-")));

    // What the file holds now, read afresh.
    TBXrefs again(set->Path(), nullptr, set->TableName(), true, QString(), true);
    EXPECT_EQ(Pairs(again), 0);
}

TEST_F(XrefViewer, AReadOnlyViewerOffersNoDeletion) {
    viewer.Load(set);
    const QModelIndex john3 = Child(Book(JohnRow), 1);
    const QModelIndex verse = Child(john3, 0);
    // One index for each level: book, chapter, verse and target.
    for (const QModelIndex& at : {Book(JohnRow), john3, verse, verse.siblingAtColumn(1)})
        EXPECT_TRUE(viewer.OffersDeletion(at));
    EXPECT_FALSE(viewer.OffersDeletion(verse.siblingAtColumn(4))) << "an empty target cell";
    EXPECT_FALSE(viewer.OffersDeletion(Book(1))) << "a book without cross-references";

    viewer.SetReadOnly(true);
    for (const QModelIndex& at : {Book(JohnRow), john3, verse, verse.siblingAtColumn(1)})
        EXPECT_FALSE(viewer.OffersDeletion(at));
    // Read-only is enforced in the deletion too, not just in what is offered, and before the user
    // is asked: no box appears.
    EXPECT_FALSE(viewer.DeleteAt(verse));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Pairs(*set), 10);
}

TEST_F(XrefViewer, HiddenStatisticsStayHiddenInTheNextViewer) {
    viewer.Load(set);
    EXPECT_TRUE(viewer.StatisticsShown());
    // Hiding writes the setting, and a viewer made later reads it. The block below shows the
    // statistics again, which must undo the setting for the third viewer.
    viewer.HideStatistics();
    EXPECT_TRUE(Config::Read(CrossrefsSettings::kViewerHideStats));
    {
        TfrmViewXRefs next;
        next.Load(set);
        EXPECT_FALSE(next.StatisticsShown());
        next.ShowStatistics();
        // Figures that were hidden at loading are still right once shown.
        EXPECT_EQ(next.StatisticsTexts().front(), QStringLiteral("10"));
    }
    TfrmViewXRefs third;
    third.Load(set);
    EXPECT_TRUE(third.StatisticsShown());
}

TEST_F(XrefViewer, WithoutABibleThePreviewBoxIsClearedAndDisabled) {
    viewer.Load(set);
    // Found by object name, so renaming the widget breaks the lookup. No volume was given to this
    // viewer, unlike in the preview test below.
    auto* popup = viewer.findChild<QCheckBox*>(QStringLiteral("chkPopup"));
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isChecked());
    EXPECT_FALSE(popup->isEnabled());
}

// Previews in the shared pop-up: the verse in column 0, a target in its
// column, each range filled once; nothing while the box is cleared.
class XrefViewerPreview : public XrefFixture {};

TEST_F(XrefViewerPreview, TheVerseOrTheTargetUnderThePointerFillsTheSharedPopup) {
    OpenStores(true);
    const TVolumePtr bible = VolumeManager()->FindByName(QStringLiteral("n"));
    ASSERT_TRUE(bible);
    TBXrefs* set = MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")),
                           {{V(40, 1, 1), V(43, 1, 1, 2)}});
    FakeHoverPopup popup;
    popup.showable = true;
    // The provider refers to a local, so it must be taken back before the test returns. The inner
    // block ends the viewer before that happens.
    RegisterHoverPopup([&popup] { return &popup; });
    {
        TfrmViewXRefs viewer;
        viewer.SetVolume(bible);
        viewer.Load(set);
        auto* box = viewer.findChild<QCheckBox*>(QStringLiteral("chkPopup"));
        ASSERT_TRUE(box && box->isChecked() && box->isEnabled());
        viewer.show();
        TXrefsTreeModel& model = viewer.Model();
        const QModelIndex matthew = model.index(39, 0);
        // Expanding loads the children and also lays them out; visualRect gives an empty rectangle
        // for a row under a collapsed parent.
        viewer.Tree()->expand(matthew);
        const QModelIndex chapter = model.index(0, 0, matthew);
        viewer.Tree()->expand(chapter);
        const QModelIndex verse = model.index(0, 0, chapter);
        ASSERT_TRUE(verse.isValid());
        QWidget* viewport = viewer.Tree()->viewport();
        // Sends the event straight to the viewport, so the handler has run by the time the call
        // returns and the checks can follow at once.
        const auto move = [viewport](const QPoint& at) {
            QMouseEvent event(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        QApplication::processEvents();
        const QPoint onVerse = viewer.Tree()->visualRect(verse).center();
        move(onVerse);
        ASSERT_EQ(popup.shownFor, std::vector<QWidget*>{viewer.Tree()});
        EXPECT_EQ(popup.content.Range, BCVToBCVR(V(40, 1, 1)));
        EXPECT_GT(popup.reader->Document().ItemCount(), 0);
        move(onVerse + QPoint(1, 0));
        // kinds grows by one with each fill, so its size tells a new fill from a repeated one.
        EXPECT_EQ(popup.kinds.size(), 1u) << "the same verse is not filled again";

        move(viewer.Tree()->visualRect(verse.siblingAtColumn(1)).center());
        // The range is expanded for the pop-up: verse 1 plus 2 more gives 1:1 to 1:3.
        EXPECT_EQ(popup.content.Range, (TBCVR{V(43, 1, 1, 2), V(43, 1, 3)}));
        EXPECT_EQ(popup.kinds.size(), 2u);

        box->setChecked(false);
        EXPECT_FALSE(Config::Read(CrossrefsSettings::kViewerPopup));
        // The pop-up last held the target, so this move back to the verse would fill it again if
        // the box were still ticked.
        move(onVerse);
        EXPECT_EQ(popup.kinds.size(), 2u);
    }
    ForgetHoverPopup(&popup);
    RegisterHoverPopup(nullptr);
}

} // namespace
