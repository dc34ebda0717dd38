/*
 * Tests the window that picks Bibles from the volume manager's list: its ticks, order,
 * descriptions, saved sets and arrangement boxes. A test loads a selection into a fresh form, runs
 * a command and compares the rows, written as shown texts with "*" for a tick, or the
 * comma-separated names the form gives back. Sets and box states live in the shared configuration
 * ini, so tests write keys there directly and read back what the form stored. The last test leaves
 * the fixture's form aside and checks the factory through which callers get their selector.
 */
#include "modules/bibles/BiblesSettings.h"
#include "modules/bibles/uFrmSelectBibles.h"
#include "tests/modules_bibles/BiblesFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Ini section of the sets. A set's key holds its ticked names; the same key with "._order_" behind
// it holds the order of the whole list.
const QString Sets = QStringLiteral("Bibles.Sets");

class SelectBiblesTest : public BiblesFixture {
protected:
    void SetUp() override {
        BiblesFixture::SetUp();
        // A failed ASSERT in the base only leaves the base's function, so without this check the
        // form would be built on an unfinished fixture.
        if (HasFatalFailure())
            return;
        form = std::make_unique<TfrmSelectBibles>(VolumeManager()->Volumes());
    }
    void TearDown() override {
        // The form goes before the fixture whose volumes it was given. A test may have reset it
        // already; a second reset does nothing.
        form.reset();
        BiblesFixture::TearDown();
    }
    // This name hides the base's static Entries, so the call has to name the base class.
    QStringList Entries() const { return BiblesFixture::Entries(form->List()); }
    static QStringList Captions(const QMenu& menu) {
        QStringList captions;
        for (QAction* action : menu.actions())
            captions << action->text();
        return captions;
    }

    std::unique_ptr<TfrmSelectBibles> form;
};

TEST_F(SelectBiblesTest, SavedOrderDropsBiblesThatAreGoneAndAppendsNewOnes) {
    // The order names a Bible no longer installed and lacks "extra".
    const QString order = QStringLiteral("whole,gone,acts,law");
    form->LoadOrdered({law, extra}, order);
    // "whole", "acts" and "law" keep their saved places, "gone" leaves no gap and "extra" goes to
    // the end.
    EXPECT_EQ(Entries(), L({"Mid", "Zeta", "alpha*", "Beta*"}));
    EXPECT_EQ(form->GetOrderText(), Text({whole, acts, law, extra}));
    EXPECT_EQ(form->GetCheckedText(), Text({law, extra}));
    EXPECT_EQ(form->GetCheckedVolumes(), (TVolumes{law, extra}));
}

TEST_F(SelectBiblesTest, ResetOrderSortsByShownTextKeepingTicks) {
    form->LoadOrdered({acts}, Text({acts, whole, law, extra}));
    form->ResetOrder();
    // Sorting ignores case: by character codes "alpha" would come last, after "Zeta".
    EXPECT_EQ(Entries(), L({"alpha", "Beta", "Mid", "Zeta*"}));
    // With descriptions the description is part of the text sorted.
    form->SetShowDescriptions(true);
    // LoadChecked replaces the ticks instead of adding to them: the tick of "Zeta" is gone below.
    form->LoadChecked({whole});
    EXPECT_EQ(Entries(),
              L({"alpha - The law", "Beta - Another one", "Mid - Everything*", "Zeta - Acts only"}));
}

// The switch changes the texts and nothing else; if it sorted the rows again, "alpha" would move
// to the top.
TEST_F(SelectBiblesTest, ShowDescriptionsKeepsOrderAndTicks) {
    form->LoadOrdered({whole, acts}, Text({whole, acts, law, extra}));
    form->SetShowDescriptions(true);
    EXPECT_EQ(Entries(),
              L({"Mid - Everything*", "Zeta - Acts only*", "alpha - The law", "Beta - Another one"}));
    form->SetShowDescriptions(false);
    EXPECT_EQ(Entries(), L({"Mid*", "Zeta*", "alpha", "Beta"}));
}

TEST_F(SelectBiblesTest, MovesStopAtTheEnds) {
    form->SetOrderEditable(true);
    form->LoadOrdered({}, Text({acts, law, whole, extra}));
    QListWidget& list = form->List();
    struct Case {
        int row;
        bool up;
        QStringList expected;
        // The current row after the move: the selection goes along with the moved entry, so a
        // repeated move carries on with the same Bible.
        int selected;
    };
    // The cases share one list, and each starts from what the one before left. The first two hit
    // the ends and change nothing, the third swaps "Zeta" and "alpha", the fourth "Mid" and
    // "Beta".
    const Case cases[] = {
        {0, true, L({"Zeta", "alpha", "Mid", "Beta"}), 0},
        {3, false, L({"Zeta", "alpha", "Mid", "Beta"}), 3},
        {1, true, L({"alpha", "Zeta", "Mid", "Beta"}), 0},
        {2, false, L({"alpha", "Zeta", "Beta", "Mid"}), 3},
    };
    for (const Case& c : cases) {
        list.setCurrentRow(c.row);
        c.up ? form->MoveUp() : form->MoveDown();
        EXPECT_EQ(Entries(), c.expected) << c.row;
        EXPECT_EQ(list.currentRow(), c.selected) << c.row;
    }
    // Nothing selected: nothing moves.
    list.setCurrentRow(-1);
    form->MoveDown();
    EXPECT_EQ(Entries(), L({"alpha", "Zeta", "Beta", "Mid"}));
}

TEST_F(SelectBiblesTest, CheckAllUncheckAllAndTestamentColours) {
    form->LoadChecked({});
    form->CheckAll(true);
    EXPECT_EQ(form->GetCheckedVolumes().size(), 4u);
    form->CheckAll(false);
    EXPECT_TRUE(form->GetCheckedVolumes().empty());
    // The extent decides the colour of the entry.
    EXPECT_EQ(TSelectBiblesDelegate::TestamentColor(1), QColor(128, 0, 0));
    EXPECT_EQ(TSelectBiblesDelegate::TestamentColor(0), QColor(0, 102, 0));
    // Extent 2 has no colour of its own, which an invalid QColor expresses.
    EXPECT_FALSE(TSelectBiblesDelegate::TestamentColor(2).isValid());
    const QListWidgetItem* first = form->List().item(0); // "alpha", Old Testament only
    // The row carries its Bible's extent under Qt::UserRole + 1; 0 is the value that gives the
    // green above.
    EXPECT_EQ(first->data(Qt::UserRole + 1).toInt(), 0);
}

TEST_F(SelectBiblesTest, SetsMenuListsSetsButNotOrderKeys) {
    form->UpdateSetsMenu();
    EXPECT_FALSE(form->LoadMenu().menuAction()->isEnabled());
    EXPECT_FALSE(form->DeleteMenu().menuAction()->isEnabled());
    // With no sets there are four fixed actions in this menu. The sets follow them, so the first
    // set is at index 4, on which mid(4) and at(4) rely.
    EXPECT_EQ(form->SaveMenu().actions().size(), 4);

    Ini().WriteString(Sets, QStringLiteral("Zed"), QStringLiteral("acts"));
    Ini().WriteString(Sets, QStringLiteral("Greek"), QStringLiteral("acts,extra"));
    Ini().WriteString(Sets, QStringLiteral("Greek._order_"), QStringLiteral("extra,acts,law,whole"));
    form->SetNameBox().setText(QStringLiteral("left over"));
    form->UpdateSetsMenu();
    form->UpdateSetsMenu(); // a second opening does not add them twice
    EXPECT_TRUE(form->LoadMenu().menuAction()->isEnabled());
    // Sorted by name, not in the order written: "Zed" went into the ini first. The "._order_" key
    // is no set and stays out.
    EXPECT_EQ(Captions(form->LoadMenu()), L({"Greek", "Zed"}));
    EXPECT_EQ(Captions(form->DeleteMenu()), L({"Greek", "Zed"}));
    EXPECT_EQ(Captions(form->SaveMenu()).mid(4), L({"Greek", "Zed"}));
    EXPECT_TRUE(form->SetNameBox().text().isEmpty());
}

TEST_F(SelectBiblesTest, CommandsOfTheSetsMenuWriteTheirKeys) {
    form->SetOrderEditable(true);
    form->LoadOrdered({extra, acts}, Text({extra, acts, law, whole}));

    // A new set: as typed, ticked Bibles only, no order even while editing.
    form->SetNameBox().setText(QStringLiteral("  "));
    // A name of blanks alone is refused, so Return writes no key.
    QTest::keyClick(&form->SetNameBox(), Qt::Key_Return);
    TTntStringList keys;
    Ini().ReadSection(Sets, keys);
    EXPECT_EQ(keys.Count(), 0);
    form->SetNameBox().setText(QStringLiteral("Greek"));
    QTest::keyClick(&form->SetNameBox(), Qt::Key_Return);
    EXPECT_EQ(Ini().ReadString(Sets, QStringLiteral("Greek"), {}), Text({extra, acts}));
    EXPECT_FALSE(Ini().ValueExists(Sets, QStringLiteral("Greek._order_")));

    // Overwriting records the order while editing, not otherwise.
    form->UpdateSetsMenu();
    // Index 4 is "Greek", the first entry after the four fixed ones.
    form->SaveMenu().actions().at(4)->trigger();
    EXPECT_EQ(Ini().ReadString(Sets, QStringLiteral("Greek._order_"), {}), Text({extra, acts, law, whole}));
    form->SetOrderEditable(false);
    // A name that does not exist yet is accepted and makes a new set.
    form->OverwriteSet(QStringLiteral("Plain"));
    EXPECT_EQ(Ini().ReadString(Sets, QStringLiteral("Plain"), {}), Text({extra, acts}));
    EXPECT_FALSE(Ini().ValueExists(Sets, QStringLiteral("Plain._order_")));

    // Deleting takes the order key along.
    form->UpdateSetsMenu();
    // This menu has no fixed entries, so index 0 is "Greek", sorted before "Plain".
    form->DeleteMenu().actions().at(0)->trigger();
    EXPECT_FALSE(Ini().ValueExists(Sets, QStringLiteral("Greek")));
    EXPECT_FALSE(Ini().ValueExists(Sets, QStringLiteral("Greek._order_")));
    EXPECT_TRUE(Ini().ValueExists(Sets, QStringLiteral("Plain")));
}

TEST_F(SelectBiblesTest, LoadingASetFollowsOrderEditing) {
    Ini().WriteString(Sets, QStringLiteral("Greek"), QStringLiteral("extra,missing,acts"));
    Ini().WriteString(Sets, QStringLiteral("Greek._order_"), QStringLiteral("extra,acts,law,whole"));
    Ini().WriteString(Sets, QStringLiteral("Empty"), QString());

    form->LoadSet(QStringLiteral("Greek"));
    // While the order is not editable the set's order key is ignored and the rows are sorted by
    // text. "missing" is passed over.
    EXPECT_EQ(Entries(), L({"alpha", "Beta*", "Mid", "Zeta*"}));
    form->SetOrderEditable(true);
    form->LoadSet(QStringLiteral("Greek"));
    EXPECT_EQ(Entries(), L({"Beta*", "Zeta*", "alpha", "Mid"}));
    // A set with an empty text changes nothing.
    form->LoadSet(QStringLiteral("Empty"));
    EXPECT_EQ(Entries(), L({"Beta*", "Zeta*", "alpha", "Mid"}));
}

TEST_F(SelectBiblesTest, PanelBoxesMirrorEachOtherAndAreKept) {
    form->ShowArrangement(true);
    // Needed before the checks: isVisible() is false for the children of a window that is not
    // shown.
    form->show();
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("pnlHor"))->isVisible());
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("pnlVer"))->isVisible());
    // Three clicks in all turn both boxes on, off and on again, so they end ticked, which differs
    // from the default false given to ReadBool below.
    form->HorizontalBox().click();
    EXPECT_TRUE(form->VerticalBox().isChecked());
    form->VerticalBox().click();
    EXPECT_FALSE(form->HorizontalBox().isChecked());
    form->VerticalBox().click();
    form->SetShowDescriptions(true);
    // Once the form is gone both settings must be in the ini, where the second form finds them.
    form.reset();
    EXPECT_TRUE(Ini().ReadBool(QStringLiteral("ParallelSelect"), QStringLiteral("chk.hor.ver"), false));
    EXPECT_TRUE(Config::Read(Ini(), BiblesSettings::kDescriptions));
    TfrmSelectBibles again(VolumeManager()->Volumes());
    EXPECT_TRUE(again.HorizontalBox().isChecked());
    EXPECT_TRUE(again.VerticalBox().isChecked());
    EXPECT_TRUE(again.ShowDescriptions());
}

TEST_F(SelectBiblesTest, OkAndCloseRunTheCallersHandler) {
    int closes = 0;
    form->OnClose = [&closes] { ++closes; };
    form->findChild<QAction*>(QStringLiteral("cmdClose"))->trigger();
    form->findChild<QAction*>(QStringLiteral("actClose"))->trigger();
    EXPECT_EQ(closes, 2);
}

TEST_F(SelectBiblesTest, ChoosersMakeThisWindowThroughTheFactory) {
    // The setter returns the factory it replaces, kept here so that later tests get the usual one
    // back.
    const TSelectBiblesFactory previous =
        SetSelectBiblesFactory([](const TVolumes& all) -> std::unique_ptr<ISelectBibles> {
            return std::make_unique<TfrmSelectBibles>(all);
        });
    // The temporary window lives to the end of the full expression, so the cast looks at a living
    // object.
    EXPECT_TRUE(dynamic_cast<TfrmSelectBibles*>(MakeSelectBibles(VolumeManager()->Volumes()).get()));
    SetSelectBiblesFactory(previous);
    EXPECT_TRUE(dynamic_cast<TSelectBiblesList*>(MakeSelectBibles(VolumeManager()->Volumes()).get()));
}

} // namespace
