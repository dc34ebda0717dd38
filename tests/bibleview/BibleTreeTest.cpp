/*
 * Exercises a Bible tree widget through real Qt events and through its own calls, using a fixture
 * that builds a fresh tree for each test. The tree's hooks append to lists and a counter in the
 * fixture, and the tests compare these with the references they clicked, hovered or dragged.
 * References are packed book, chapter and verse values in which a zero verse stands for a chapter
 * and a zero chapter for a book. The last test leaves the hooks at their defaults and checks what
 * reaches a shared pop-up instead.
 */
#include "bibleview/TBibleTree.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/TDraggedVerses.h"
#include "foundation/ui/MyToolPalette.h"
#include "foundation/versification/BookNames.h"
#include "platform/docking/MenuItems.h"
#include "platform/richtext/RVDocument.h"
#include "tests/bibleview/FakeHoverPopup.h"
#include "tests/store/VolumeTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The tree over the whole Bible, with the built-in English book names and a
// New Testament for the Bible the main window would set.
class BibleTreeTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        tree = std::make_unique<TfmBibleTree>();
        tree->resize(300, 500);
        tree->SetTreeMode(TfmBibleTree::tmWholeBible);
        tree->OnShowBCV = [this](TfmBibleTree&, TBCV bcv) { shown.push_back(bcv); };
        // Assigning these two hooks replaces the tree's default handlers, so hovering over this
        // tree fills the list and never reaches a shared pop-up.
        tree->HoverVerse = [this](TfmBibleTree&, TBCV bcv, const TVolumePtr&) { hovered.push_back(bcv); };
        tree->HideHover = [this](TfmBibleTree&) { ++hides; };
        tree->show();
        // Lets Qt deliver the show and layout events, because the tests ask for item rectangles
        // right away.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The tree goes before the base fixture is torn down, and its hooks refer to this object.
        tree.reset();
        VolumeFixture::TearDown();
    }

    QTreeView& View() { return tree->Tree(); }
    // The node of the reference, its parents expanded.
    QModelIndex Node(TBCV bcv) {
        QAbstractItemModel* model = View().model();
        // Rows count from 0 and books from 1, so John, book 43, is row 42 in the whole Bible. In
        // mode 1 the first row is book 40, which puts John at 43 - 1 - 39 = 3.
        QModelIndex node = model->index(BCVBook(bcv) - 1 - (tree->TreeMode() == 1 ? 39 : 0), 0);
        if (BCVChapter(bcv)) {
            View().expand(node);
            node = model->index(BCVChapter(bcv) - 1, 0, node);
        }
        // A verse is looked up below the chapter node found above, so a reference with a verse
        // needs a chapter as well.
        if (BCVVerse(bcv)) {
            View().expand(node);
            node = model->index(BCVVerse(bcv) - 1, 0, node);
        }
        return node;
    }
    QString Caption(int row, const QModelIndex& parent = {}) {
        return View().model()->index(row, 0, parent).data().toString();
    }
    // The point is in viewport coordinates and lies 4 pixels inside the item. The parents must be
    // expanded and the item scrolled into view first, otherwise the rectangle is empty or outside
    // the viewport.
    QPoint CaptionPoint(const QModelIndex& index) {
        return View().visualRect(index).topLeft() + QPoint(4, 4);
    }
    TVolumePtr Volume() {
        return OpenVolume(WriteBible(QStringLiteral("nt.nt"), BibleText(NewTestamentLines)));
    }

    std::unique_ptr<TfmBibleTree> tree;
    // Both lists grow through a whole test and are never cleared, so comparing a complete list
    // also proves that no earlier step added to it.
    std::vector<TBCV> shown, hovered;
    int hides = 0;
};

TEST_F(BibleTreeTest, TheModeChoosesTheBooksAndKeepsTheFocusedReference) {
    EXPECT_EQ(View().model()->rowCount(), 66);
    tree->SelectReference(MakeBCV(43, 3, 16));
    EXPECT_EQ(tree->SelectedBCV(), MakeBCV(43, 3, 16));

    tree->SetTreeMode(TfmBibleTree::tmNewTestament);
    EXPECT_EQ(View().model()->rowCount(), 27);
    EXPECT_EQ(Caption(0), BookInfos(40).Names[1]) << "Matthew first";
    EXPECT_EQ(tree->SelectedBCV(), MakeBCV(43, 3, 16));

    tree->SetTreeMode(TfmBibleTree::tmOldTestament);
    EXPECT_EQ(View().model()->rowCount(), 39);
    EXPECT_EQ(tree->SelectedBCV(), 0u) << "John is not in the Old Testament";

    tree->SelectReference(MakeBCV(1, 1, 1));
    // The mode is the one already set, so only the second argument makes the tree rebuild here.
    tree->SetTreeMode(TfmBibleTree::tmOldTestament, true);
    EXPECT_EQ(tree->SelectedBCV(), MakeBCV(1, 1, 1)) << "forced: rebuilt and selected again";
    tree->SelectReference(MakeBCV(1, 51, 1));
    EXPECT_EQ(tree->SelectedBCV(), MakeBCV(1, 1, 1)) << "no Genesis 51: nothing changes";
}

TEST_F(BibleTreeTest, Captions) {
    const QString john = BookInfos(43).Names[1];
    // A format is applied only when it takes the name and the number once each, in either order.
    // Otherwise the caption falls back to the bare book name, so "[%s]" loses its brackets too.
    const struct {
        const char* name;
        bool use;
        const char* format;
        QString caption;
    } cases[] = {
        {"NameAndNumber", true, "%s %d", john + QStringLiteral(" 43")},
        {"NumberFirst", true, "%d. %s", QStringLiteral("43. ") + john},
        {"Percent", true, "%d%% %s", QStringLiteral("43% ") + john},
        {"NoNumber", true, "[%s]", john},
        {"TooFewArguments", true, "%s %d %s", john},
        {"UnknownSpecifier", true, "%s %x %d", john},
        {"FormatOff", false, "%d. %s", john},
    };
    // This index is reused after every setter call below. Qt does not update a plain QModelIndex,
    // so the test relies on caption changes leaving the rows in place.
    const QModelIndex johnNode = View().model()->index(42, 0);
    for (const auto& c : cases) {
        tree->SetUseCaptionFormat(c.use);
        tree->SetCaptionFormat(QString::fromLatin1(c.format));
        EXPECT_EQ(johnNode.data().toString(), c.caption) << c.name;
    }
    tree->SetUseCaptionFormat(false);
    tree->SetBookNameKind(3);
    EXPECT_EQ(johnNode.data().toString(), BookInfos(43).Names[3]);

    const QModelIndex genesis4 = View().model()->index(3, 0, View().model()->index(0, 0));
    EXPECT_EQ(genesis4.data().toString(), u"4");
    tree->SetShowGreekNumerals(true);
    EXPECT_EQ(genesis4.data().toString(), QStringLiteral("4/") + GlobalUtils::GreekNumeral(4));
    EXPECT_EQ(View().model()->index(0, 0, genesis4).data().toString(), u"1") << "verses are plain numbers";
}

TEST_F(BibleTreeTest, ARightClickOffersTheChaptersOrVersesOfTheNode) {
    const auto rightClick = [this](TBCV bcv) {
        const QModelIndex node = Node(bcv);
        // Psalm 119 starts far below the visible rows, and a click at its unscrolled position
        // would miss the viewport.
        View().scrollTo(node);
        QTest::mouseClick(View().viewport(), Qt::RightButton, Qt::NoModifier, CaptionPoint(node));
        QApplication::processEvents();
    };
    // A chapter of exactly 59 verses, if the versification has one.
    int chapterOf59 = 0;
    // The loop runs over chapters numbered through the whole Bible and stops at the first match.
    // With no match the value stays 0 and the 59 verse check is skipped.
    for (int c = 1; c <= BibleChapterCount && !chapterOf59; ++c)
        if (VersesPerChapter(c) == 59)
            chapterOf59 = c;

    rightClick(MakeBCV(19, 119, 0));
    ASSERT_TRUE(tree->Palette());
    EXPECT_TRUE(tree->PopupMenu().isVisible());
    // The palette has one cell for each of the 176 verses; 10 rows then need 18 columns, the last
    // one partly filled.
    EXPECT_EQ(tree->Palette()->GetItemCount(), 176);
    EXPECT_EQ(tree->Palette()->RowCount(), 10);
    EXPECT_EQ(tree->BookChapterLabel().Caption(),
              QStringLiteral("  ") + BookInfos(19).DefaultName + u" 119  ");
    tree->PopupMenu().hide();

    if (chapterOf59) {
        // The running chapter index is turned back into a book and a chapter within that book,
        // which is what a reference is made of.
        const int book = GlobalUtils::BookOfChapterIndex(chapterOf59);
        rightClick(MakeBCV(book, GlobalUtils::ChapterNumberOfChapterIndex(chapterOf59), 0));
        EXPECT_EQ(tree->Palette()->GetItemCount(), 59);
        EXPECT_EQ(tree->Palette()->RowCount(), 5);
        tree->PopupMenu().hide();
    }

    rightClick(MakeBCV(1, 0, 0));
    EXPECT_EQ(tree->Palette()->GetItemCount(), 50);
    EXPECT_EQ(tree->Palette()->RowCount(), 5);
    EXPECT_EQ(tree->BookChapterLabel().Caption(), QStringLiteral("  ") + BookInfos(1).DefaultName + u"  ");
    // Column and row count from 0 and a column holds 5 chapters, so column 1, row 2 is 1 * 5 + 2 +
    // 1 = 8. The list compared next has this single entry, so the right clicks themselves showed
    // nothing.
    tree->Palette()->ClickCell(1, 2); // column by column: chapter 8
    EXPECT_EQ(shown, std::vector<TBCV>{MakeBCV(1, 8, 0)});
    EXPECT_FALSE(tree->PopupMenu().isVisible());

    // The menu was closed by the cell click, so if it were visible now, this click would have
    // opened it.
    rightClick(MakeBCV(1, 8, 3));
    EXPECT_FALSE(tree->PopupMenu().isVisible()) << "a verse has no palette";
}

TEST_F(BibleTreeTest, ALeftClickOnACaptionOrEnterShowsTheNode) {
    const QModelIndex verse = Node(MakeBCV(43, 3, 16));
    View().scrollTo(verse);
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier, CaptionPoint(verse));
    EXPECT_EQ(shown, std::vector<TBCV>{MakeBCV(43, 3, 16)});
    // Same row as before but 5 pixels from the right edge of the viewport, where the short caption
    // does not reach. The count staying at 1 shows that the row alone is no target.
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(View().viewport()->width() - 5, CaptionPoint(verse).y()));
    EXPECT_EQ(shown.size(), 1u) << "beside the caption";

    View().setCurrentIndex(Node(MakeBCV(2, 3, 0)));
    QTest::keyClick(&View(), Qt::Key_Return);
    EXPECT_EQ(shown.back(), MakeBCV(2, 3, 0));
}

TEST_F(BibleTreeTest, DraggedNodesCarryTheirVersesOnlyWithABible) {
    const QModelIndex chapter = Node(MakeBCV(19, 119, 0));
    const QModelIndex verse = Node(MakeBCV(43, 3, 16));
    EXPECT_FALSE(tree->DragData(chapter)) << "no Bible set";

    // Without a Bible a drag gesture only hides the hover pop-up.
    View().scrollTo(chapter);
    const QPoint start = CaptionPoint(chapter);
    QTest::mousePress(View().viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // The left button is passed as held, which makes this a drag and not a hover. The 12 pixels
    // exceed Qt's default start distance of 10.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(12, 0)),
                     View().viewport()->mapToGlobal(QPointF(start)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &move);
    EXPECT_EQ(hides, 1);
    QTest::mouseRelease(View().viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(12, 0));

    tree->SetVolume(Volume());
    const auto chapterData = tree->DragData(chapter);
    ASSERT_TRUE(chapterData);
    // The Bible holds only New Testament lines, yet a Psalm still yields all 176 items: they
    // follow the versification, not the text present.
    ASSERT_EQ(chapterData->Items().size(), 176u);
    const int first = FirstVerseOfChapter(GlobalUtils::BookChapterToChapterIndex(19, 119));
    EXPECT_EQ(chapterData->Items().front().VerseIndex, first);
    // Verse indexes run on without gaps within a chapter, so the last of 176 is the first plus
    // 175.
    EXPECT_EQ(chapterData->Items().back().VerseIndex, first + 175);
    EXPECT_EQ(chapterData->Items().back().Value, 0);
    EXPECT_EQ(chapterData->Items().back().Volume, tree->Volume());

    const auto verseData = tree->DragData(verse);
    ASSERT_TRUE(verseData);
    ASSERT_EQ(verseData->Items().size(), 1u);
    EXPECT_EQ(verseData->Items()[0].VerseIndex, BCVToVerseIndex(MakeBCV(43, 3, 16)));
    EXPECT_FALSE(tree->DragData(Node(MakeBCV(43, 0, 0)))) << "books are not dragged";
}

TEST_F(BibleTreeTest, HoveringAVerseAsksOnceForItsText) {
    const QModelIndex verse = Node(MakeBCV(43, 3, 16));
    View().scrollTo(verse);
    QTest::mouseMove(View().viewport(), CaptionPoint(verse));
    EXPECT_TRUE(hovered.empty()) << "no Bible set";

    tree->SetVolume(Volume());
    // The second and third moves differ by a pixel but stay on the same verse, so one request is
    // expected from both. The move made without a Bible must not count as having asked, or the
    // list would stay empty.
    QTest::mouseMove(View().viewport(), CaptionPoint(verse) + QPoint(1, 0));
    QTest::mouseMove(View().viewport(), CaptionPoint(verse) + QPoint(2, 0));
    EXPECT_EQ(hovered, std::vector<TBCV>{MakeBCV(43, 3, 16)});
}

// Without hooks of its own the tree shows the hovered verse in the shared
// pop-up, when the pop-up may show and does not show that verse already.
TEST_F(BibleTreeTest, HoveredVersesGoToTheSharedPopup) {
    // Declared before the tree so that it is destroyed after it; the registered function hands out
    // a pointer to this local object.
    FakeHoverPopup popup;
    RegisterHoverPopup([&popup] { return &popup; });
    TfmBibleTree plain;
    plain.resize(300, 500);
    plain.SetTreeMode(TfmBibleTree::tmWholeBible);
    plain.show();
    QApplication::processEvents();
    QTreeView& view = plain.Tree();
    // Rows 42, 2 and 15 lead to John 3:16. Each parent is expanded before its child is used, so
    // that the verse gets a rectangle.
    QModelIndex verse = view.model()->index(42, 0);
    view.expand(verse);
    verse = view.model()->index(2, 0, verse);
    view.expand(verse);
    verse = view.model()->index(15, 0, verse);
    view.scrollTo(verse);
    const QPoint at = view.visualRect(verse).topLeft() + QPoint(4, 4);

    // Sent straight to this tree: the fixture's tree lies at the same place.
    const auto moveTo = [&view](QPoint point) {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), view.viewport()->mapToGlobal(QPointF(point)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    };
    moveTo(at);
    EXPECT_TRUE(popup.kinds.empty()) << "the pop-up may not show now";

    popup.showable = true;
    plain.SetVolume(Volume());
    moveTo(at + QPoint(1, 0));
    ASSERT_EQ(popup.shownFor, std::vector<QWidget*>{&plain});
    EXPECT_EQ(popup.content.Volume, plain.Volume());
    // A single verse is passed as a range with 0 as its second part.
    EXPECT_EQ(popup.content.Range, (TBCVR{MakeBCV(43, 3, 16), 0}));
    EXPECT_EQ(popup.kinds, std::vector<THoverContentKind>{THoverContentKind::Bible});
    EXPECT_GT(popup.reader->Document().ItemCount(), 0);

    // A verse the pop-up shows already is not filled again.
    popup.shownFor.clear();
    // Calling the hook directly bypasses the mouse handling, so the refusal to fill again comes
    // from comparing with what the pop-up already shows.
    plain.HoverVerse(plain, MakeBCV(43, 3, 16), plain.Volume());
    EXPECT_TRUE(popup.shownFor.empty());

    plain.HideHover(plain);
    EXPECT_EQ(popup.hides, 1);
    // The pop-up is a local object, so it must be unregistered before the test returns, or later
    // tests would reach a dangling pointer.
    ForgetHoverPopup(&popup);
    RegisterHoverPopup(nullptr);
}

} // namespace
