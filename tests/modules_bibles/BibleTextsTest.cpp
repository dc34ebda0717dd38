/*
 * Exercises a grid of Bible volumes in which rows can be ticked, sorted, moved and edited, and the
 * commit that follows. Each test starts with a frame filled from the volume manager, changes its
 * rows through the frame, the model or a delegate, and passes them to ApplyBibleTexts. The outcome
 * is read back from the ini file, the volumes and the calls a fake target recorded. Row numbers in
 * the tests rely on the starting order: "alpha" is law, "Beta" is extra, "Mid" is whole and "Zeta"
 * is acts.
 */
#include "foundation/ui/ovSpTbxFontComboBox.h"
#include "modules/bibles/BibleTextsCommit.h"
#include "modules/bibles/uFmBibleTexts.h"
#include "tests/modules_bibles/BiblesFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace {

using TColumn = TBibleTextsModel::TColumn;

// What the main window was asked to do.
class FakeTarget : public IBibleTextsTarget {
public:
    void SetVolumeShortTitle(const TVolumePtr& volume) override {
        calls << QStringLiteral("title ") + volume->Name();
    }
    void RedisplayVolume(const TVolumePtr& volume) override {
        calls << QStringLiteral("redisplay ") + volume->Name();
    }
    void RefreshBibleViewVolumes() override { calls << QStringLiteral("refresh"); }
    void SetDefaultVolume(const TVolumePtr& volume) override {
        calls << QStringLiteral("default ") + volume->Name();
    }
    // One entry per call, in call order, so comparing the whole list also proves that no further
    // call was made and that the order was right.
    QStringList calls;
};

class BibleTextsTest : public BiblesFixture {
protected:
    void SetUp() override {
        BiblesFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // frame would be built on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        frame = std::make_unique<TfmBibleTexts>();
        frame->resize(600, 300);
        frame->SetVolumes(VolumeManager()->Volumes(), VolumeManager()->DefaultVolume());
    }
    void TearDown() override {
        // The frame was filled from the fixture's manager, so it goes before the fixture is torn
        // down.
        frame.reset();
        BiblesFixture::TearDown();
    }
    TBibleTextsModel& Model() { return frame->Model(); }
    QStringList Titles() {
        QStringList titles;
        for (const TBibleTextRow& row : Model().Rows())
            titles << row.Title;
        return titles;
    }
    // Titles in row order, with a star after each ticked one: "alpha*" is ticked, "Beta" is not.
    QStringList Ticks() {
        QStringList ticks;
        for (const TBibleTextRow& row : Model().Rows())
            ticks << row.Title + (row.Visible ? QStringLiteral("*") : QString());
        return ticks;
    }
    void Focus(int row, int column = TColumn::colTitle) {
        frame->Grid().setCurrentIndex(Model().index(row, column));
    }
    // Changes the selection but not the current index, which Focus sets. An empty list just clears
    // the selection.
    void SelectRows(std::initializer_list<int> rows) {
        frame->Grid().clearSelection();
        for (int row : rows)
            frame->Grid().selectionModel()->select(Model().index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The fallback "none" tells a key that was never written from one written with an empty value,
    // which reads back as an empty string.
    QString Key(const TVolumePtr& volume, const char* key) {
        return Ini().ReadString(QStringLiteral("bible:") + volume->Name(), QLatin1String(key),
                                QStringLiteral("none"));
    }
    // Commits what the frame holds now. The result is false when the commit is refused.
    bool Apply(bool saveOrder) {
        return ApplyBibleTexts(frame->Rows(), frame->DefaultVolume(), saveOrder, *VolumeManager(), target);
    }

    std::unique_ptr<TfmBibleTexts> frame;
    FakeTarget target;
};

TEST_F(BibleTextsTest, RowsShowTheVolumesAndStepTexts) {
    // The manager's order: by title without regard to case; "law" the default.
    EXPECT_EQ(Titles(), L({"alpha", "Beta", "Mid", "Zeta"}));
    EXPECT_EQ(frame->DefaultVolume(), law);
    const QModelIndex zeta = Model().index(3, 0);
    EXPECT_EQ(Model().data(zeta.siblingAtColumn(TColumn::colDescription)).toString(),
              QStringLiteral("Acts only"));
    EXPECT_EQ(Model().data(zeta.siblingAtColumn(TColumn::colFont)).toString(), QStringLiteral("Gentium"));
    EXPECT_EQ(Model().data(zeta.siblingAtColumn(TColumn::colSize)).toString(), QStringLiteral("+2"));
    // An empty font shows one blank.
    EXPECT_EQ(Model().data(Model().index(0, TColumn::colFont)).toString(), QStringLiteral(" "));

    // Zero has no sign and positive steps carry a plus. Each pair is checked in both directions,
    // so formatting and parsing must agree.
    const std::pair<int, const char*> steps[] = {{0, "0"}, {3, "+3"}, {-10, "-10"}, {10, "+10"}, {-2, "-2"}};
    for (const auto& [step, text] : steps) {
        EXPECT_EQ(TBibleTextsModel::FormatStep(step), QLatin1String(text));
        // 99 is none of the steps tested, so a parse that reports success without storing a value
        // is caught.
        int parsed = 99;
        EXPECT_TRUE(TBibleTextsModel::ParseStep(QLatin1String(text), parsed));
        EXPECT_EQ(parsed, step);
    }
}

TEST_F(BibleTextsTest, TheDefaultBiblesBoxStaysTicked) {
    const QModelIndex box = Model().index(0, TColumn::colVisible);
    // Row 0 is law, the default, so the model refuses the change and one message box is recorded.
    EXPECT_FALSE(Model().setData(box, Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(
        boxes[0].text.startsWith(QStringLiteral("The default Bible translation must always be visible.")));
    EXPECT_EQ(frame->Grid().currentIndex().row(), 0);

    // Uncheck all passes over it without asking.
    frame->CheckSelectedOrAll(false);
    // The box count below stays at one, which shows that the bulk change skipped the default row
    // silently.
    EXPECT_EQ(Ticks(), L({"alpha*", "Beta", "Mid", "Zeta"}));
    EXPECT_EQ(boxes.size(), 1u);
    // With two rows selected only those are ticked.
    SelectRows({1, 3});
    frame->CheckSelectedOrAll(true);
    EXPECT_EQ(Ticks(), L({"alpha*", "Beta*", "Mid", "Zeta*"}));

    // Another default: its row is ticked and the old one may be cleared.
    Focus(2);
    // Acts on the focused row, here "Mid", which was unticked until now.
    frame->SetAsDefault();
    EXPECT_EQ(frame->DefaultVolume(), whole);
    // The same index that was refused above is accepted now, because law is no longer the default.
    // It can be reused since no row has moved in between.
    EXPECT_TRUE(Model().setData(box, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(Ticks(), L({"alpha", "Beta*", "Mid*", "Zeta*"}));
    EXPECT_EQ(frame->CountChecked(), 3);
}

TEST_F(BibleTextsTest, BlocksOfRowsMoveTogether) {
    SelectRows({1, 2});
    frame->MoveSelected(1);
    EXPECT_EQ(Titles(), L({"alpha", "Beta", "Mid", "Zeta"})) << "moving is off until the order is saved";

    frame->SetOrderEditable(true);
    frame->MoveSelected(1);
    // The block at rows 1 and 2 moves down by one, so "Zeta" passes above both and the block keeps
    // its inner order.
    EXPECT_EQ(Titles(), L({"alpha", "Zeta", "Beta", "Mid"}));
    // At the bottom the block stays as it is.
    frame->MoveSelected(1);
    EXPECT_EQ(Titles(), L({"alpha", "Zeta", "Beta", "Mid"}));
    // The selection travels with the rows, so it is not set again. From alpha, Zeta, Beta, Mid the
    // first step gives alpha, Beta, Mid, Zeta, the second Beta, Mid, alpha, Zeta, and the third
    // finds the block at the top and changes nothing.
    frame->MoveSelected(-1);
    frame->MoveSelected(-1);
    frame->MoveSelected(-1);
    EXPECT_EQ(Titles(), L({"Beta", "Mid", "alpha", "Zeta"}));
    SelectRows({});
    // One row: the focused one; nothing at the ends.
    Focus(3);
    frame->MoveSelected(1);
    EXPECT_EQ(Titles(), L({"Beta", "Mid", "alpha", "Zeta"}));
    frame->MoveSelected(-1);
    EXPECT_EQ(Titles(), L({"Beta", "Mid", "Zeta", "alpha"}));
    // The focus follows the moved row from 3 to 2.
    EXPECT_EQ(frame->Grid().currentIndex().row(), 2);
}

TEST_F(BibleTextsTest, HeaderClicksSortAscendingThenTheOtherWay) {
    // One unticked row gives the sort by tick something to separate; ascending order puts it
    // first.
    Model().SetChecked(2, false); // "Mid"
    // Each sort starts from the order the one before left (sorts are stable).
    struct Case {
        int column;
        QStringList first, second;
    };
    const Case cases[] = {
        {TColumn::colVisible, L({"Mid", "alpha", "Beta", "Zeta"}), L({"alpha", "Beta", "Zeta", "Mid"})},
        // By character code: capitals first.
        {TColumn::colTitle, L({"Beta", "Mid", "Zeta", "alpha"}), L({"alpha", "Zeta", "Mid", "Beta"})},
        {TColumn::colDescription, L({"Zeta", "Beta", "Mid", "alpha"}), L({"alpha", "Mid", "Beta", "Zeta"})},
        {TColumn::colFont, L({"alpha", "Mid", "Beta", "Zeta"}), L({"Zeta", "alpha", "Mid", "Beta"})},
        {TColumn::colSize, L({"alpha", "Mid", "Beta", "Zeta"}), L({"Zeta", "alpha", "Mid", "Beta"})},
    };
    // The cases depend on their order, as the model is not reset between them. For the font
    // column, the titles start as alpha, Mid, Beta, Zeta; only "Zeta" differs in font, so the
    // other three keep their order in both directions while "Zeta" goes from last to first.
    for (const Case& c : cases) {
        frame->SortByColumn(c.column);
        EXPECT_EQ(Titles(), c.first) << c.column;
        EXPECT_EQ(frame->Grid().header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // A second sort on the same column reverses it, while the next case's new column starts
        // ascending again.
        frame->SortByColumn(c.column);
        EXPECT_EQ(Titles(), c.second) << c.column;
        EXPECT_EQ(frame->Grid().header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
}

TEST_F(BibleTextsTest, ClicksOpenTheEditorOfTheFocusedColumn) {
    frame->show();
    QTreeView& grid = frame->Grid();
    // Neither the tick column nor the description opens an editor. An open one would be a direct
    // child of the viewport.
    for (int column : {int(TColumn::colVisible), int(TColumn::colDescription)}) {
        Focus(1, column);
        frame->EditRow(1);
        EXPECT_TRUE(grid.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) << column;
    }
    Focus(1, TColumn::colTitle);
    frame->EditRow(1);
    auto* edit = grid.findChild<QLineEdit*>(QStringLiteral("edtTitle"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Beta"));
    edit->setText(QStringLiteral("Beta two"));
    // Emitting the delegate's signal makes the view store the editor's text in the model, without
    // a key press or a change of focus.
    grid.itemDelegate()->commitData(edit);
    EXPECT_EQ(Model().Rows()[1].Title, QStringLiteral("Beta two"));
    // Moving rows cancels an open edit: its text is not kept.
    frame->SetOrderEditable(true);
    frame->EditRow(1);
    edit = grid.findChild<QLineEdit*>(QStringLiteral("edtTitle"));
    ASSERT_TRUE(edit);
    edit->setText(QStringLiteral("dropped"));
    frame->MoveSelected(-1);
    // Closed editors are deleted later through the event loop, which is not running here. Without
    // this call the old editor could still be found under the viewport.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The row moved from 1 to 0 and kept the title committed earlier, not "dropped".
    EXPECT_EQ(Titles(), L({"Beta two", "alpha", "Mid", "Zeta"}));
    EXPECT_TRUE(grid.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());

    // The step list holds the 21 steps and commits the chosen one.
    TBibleTextsDelegate delegate(grid, Model());
    const QModelIndex size = Model().index(3, TColumn::colSize);
    // The grid is the parent, yet the unique_ptr may own the editor: a deleted child takes itself
    // off its parent, so it is not deleted twice.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&grid, {}, size));
    auto* list = qobject_cast<QComboBox*>(editor.get());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 21);
    EXPECT_EQ(list->itemText(0), QStringLiteral("-10"));
    EXPECT_EQ(list->itemText(20), QStringLiteral("+10"));
    delegate.setEditorData(list, size);
    EXPECT_EQ(list->currentText(), QStringLiteral("+2"));
    // Entries run from -10 upwards, so index 7 is -10 + 7 = -3.
    list->setCurrentIndex(7);
    delegate.setModelData(list, &Model(), size);
    EXPECT_EQ(Model().Rows()[3].FontSize, -3);

    // Down in the closed list ends the edit (the list's choice kept) and
    // moves in the grid.
    Focus(2, TColumn::colSize);
    frame->EditRow(2);
    auto* open = grid.viewport()->findChild<QComboBox*>(QStringLiteral("cmbSize"));
    ASSERT_TRUE(open);
    // The key has to reach the closed list; in an open popup Down would only move within the
    // entries.
    open->hidePopup();
    // Index 12 is -10 + 12 = +2, the value expected in row 2 after the key press. The focus then
    // goes on to row 3.
    open->setCurrentIndex(12);
    QTest::keyClick(open, Qt::Key_Down);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Model().Rows()[2].FontSize, 2);
    EXPECT_EQ(grid.currentIndex().row(), 3);
}

TEST_F(BibleTextsTest, TheFontListsTopEntryMeansTheDefaultFont) {
    TBibleTextsDelegate delegate(frame->Grid(), Model());
    const QModelIndex font = Model().index(3, TColumn::colFont);
    std::unique_ptr<QWidget> editor(delegate.createEditor(&frame->Grid(), {}, font));
    auto* combo = qobject_cast<TSpTbxFontComboBox*>(editor.get());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->Items()[0], QStringLiteral("--[ Use default font ]--"));
    delegate.setEditorData(combo, font);
    EXPECT_EQ(combo->text(), QStringLiteral("Gentium"));
    // The entry's text stands for no font of its own: the model stores an empty name in its place,
    // not this text.
    combo->setText(TBibleTextsDelegate::DefaultFontEntry());
    delegate.setModelData(combo, &Model(), font);
    EXPECT_TRUE(Model().Rows()[3].FontName.isEmpty());

    ASSERT_TRUE(Apply(false));
    // Empty rather than "none": the key was written, with no font in it.
    EXPECT_EQ(Key(acts, "font"), QString());
    EXPECT_TRUE(acts->GetFontName().isEmpty());
    // A changed font asks for a redisplay of that volume and nothing else.
    EXPECT_EQ(target.calls, L({"redisplay acts"}));
}

TEST_F(BibleTextsTest, CommitWritesOnlyWhatChanged) {
    // Nothing changed: nothing written, nobody told.
    ASSERT_TRUE(Apply(false));
    EXPECT_TRUE(target.calls.isEmpty());
    // The visible key stands in for all settings here; "none" for each volume shows that it was
    // not written.
    for (const TVolumePtr& volume : {acts, law, whole, extra})
        EXPECT_EQ(Ini().ReadString(QStringLiteral("bible:") + volume->Name(), QStringLiteral("visible"),
                                   QStringLiteral("none")),
                  QStringLiteral("none"));

    Model().setData(Model().index(0, TColumn::colTitle), QStringLiteral("ALPHA")); // only the case
    // Rows 0 to 3 are law, extra, whole and acts, and each gets a different kind of change so that
    // its effect can be told apart.
    Model().setData(Model().index(1, TColumn::colTitle), QStringLiteral("Beta 2"));
    Model().setData(Model().index(2, TColumn::colSize), QStringLiteral("+4"));
    Model().SetChecked(3, false);
    ASSERT_TRUE(Apply(false));
    // A title that differs only in case does not count as a change, so law has no key and no call.
    EXPECT_EQ(Key(law, "short.title"), QStringLiteral("none"));
    EXPECT_EQ(Key(extra, "short.title"), QStringLiteral("Beta 2"));
    EXPECT_EQ(extra->ShortTitle(), QStringLiteral("Beta 2"));
    // The grid's text "+4" is stored as a plain number, without the plus.
    EXPECT_EQ(Key(whole, "font.size"), QStringLiteral("4"));
    EXPECT_EQ(whole->FontSize(), 4);
    EXPECT_EQ(Key(acts, "visible"), QStringLiteral("0"));
    EXPECT_EQ(Key(acts, "order"), QStringLiteral("none"));
    // The calls for single volumes come in row order, and the refresh for the changed visibility
    // follows once at the end.
    EXPECT_EQ(target.calls, L({"title extra", "redisplay whole", "refresh"}));
    EXPECT_EQ(VolumeManager()->VisibleCount(), 3);
}

TEST_F(BibleTextsTest, OrderIsWrittenOnlyWhenSaved) {
    frame->SortByColumn(TColumn::colDescription); // Zeta, Beta, Mid, alpha
    // Sorting changes only the frame's rows. With saveOrder false the new order is neither written
    // nor reported.
    ASSERT_TRUE(Apply(false));
    EXPECT_EQ(Key(acts, "order"), QStringLiteral("none"));
    EXPECT_TRUE(target.calls.isEmpty());

    ASSERT_TRUE(Apply(true));
    // The number written is the row's position, counted from 0: Zeta 0, Beta 1, Mid 2, alpha 3.
    EXPECT_EQ(Key(acts, "order"), QStringLiteral("0"));
    EXPECT_EQ(Key(extra, "order"), QStringLiteral("1"));
    EXPECT_EQ(Key(law, "order"), QStringLiteral("3"));
    EXPECT_EQ(VolumeManager()->Volumes(), (TVolumes{acts, extra, whole, law}));
    // The re-sorted manager falls back to its first Bible as the default:
    // the frame's default is handed on.
    EXPECT_EQ(target.calls, L({"refresh", "default law"}));
    // Written again unchanged: nothing to do.
    target.calls.clear();
    // Reloading also takes over the manager's current default. The fake target only recorded the
    // earlier request, so frame and manager agree again and no default needs handing on.
    frame->SetVolumes(VolumeManager()->Volumes(), VolumeManager()->DefaultVolume());
    ASSERT_TRUE(Apply(true));
    EXPECT_TRUE(target.calls.isEmpty());
}

TEST_F(BibleTextsTest, NoTickedRowIsRefusedAndANewDefaultIsHandedOn) {
    Focus(1);
    frame->SetAsDefault();
    // A copy, so clearing its ticks leaves the frame's own rows as they were for the second commit
    // below.
    std::vector<TBibleTextRow> rows = frame->Rows();
    for (TBibleTextRow& row : rows)
        row.Visible = false;
    // The refusal comes before anything is written or reported, even though the default changed as
    // well.
    EXPECT_FALSE(ApplyBibleTexts(rows, extra, false, *VolumeManager(), target));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Please, choose at least one Bible text."));
    EXPECT_TRUE(target.calls.isEmpty());
    EXPECT_EQ(Key(law, "visible"), QStringLiteral("none"));

    ASSERT_TRUE(Apply(false));
    // With the rows unchanged, the new default alone is enough for a call, and it brings no
    // refresh.
    EXPECT_EQ(target.calls, L({"default extra"}));
}

TEST_F(BibleTextsTest, SelectVolumeSelectsItsRowAlone) {
    SelectRows({0, 1});
    // Replaces the earlier selection of rows 0 and 1 instead of adding to it.
    frame->SelectVolume(whole);
    const QModelIndexList rows = frame->Grid().selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].row(), 2);
    // A null volume matches no row and leaves the current one in place.
    frame->SelectVolume(nullptr);
    EXPECT_EQ(frame->Grid().currentIndex().row(), 2);
}

} // namespace
