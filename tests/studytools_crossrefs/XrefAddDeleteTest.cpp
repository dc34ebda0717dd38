// The add and delete dialogs of the Bible views.

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "shell/api/MainMessages.h"
#include "studytools/crossrefs/CrossRefDialogs.h"
#include "studytools/crossrefs/CrossrefsSettings.h"
#include "studytools/crossrefs/uFrmAddXref.h"
#include "studytools/crossrefs/uFrmDelXRef.h"
#include "tests/studytools_crossrefs/XrefFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The dialog is a member, so it is built before SetUp opens the stores. A test therefore makes its
// sets first and then calls Prepare, which reads them.
class XrefAdd : public XrefFixture {
protected:
    void SetUp() override {
        XrefFixture::SetUp();
        OpenStores();
    }
    TfrmAddXref dialog;
};

TEST_F(XrefAdd, ARangeOverTheLimitKeepsThePreviousTarget) {
    MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")));
    dialog.Prepare(nullptr, V(43, 3, 1), QString());
    EXPECT_EQ(dialog.lblVerse->text(), QStringLiteral("John 3:1"));
    EXPECT_FALSE(dialog.OkEnabled());
    EXPECT_EQ(dialog.Target(), 0u);

    // Verses 16 to 18 are three verses, stored as the first verse with a span of 2, the number of
    // verses that follow it.
    dialog.ChooseRange({V(43, 3, 16), V(43, 3, 18)});
    EXPECT_EQ(dialog.Target(), V(43, 3, 16, 2));
    EXPECT_EQ(dialog.vse->text(), QStringLiteral("John 3:16-18"));
    EXPECT_TRUE(dialog.OkEnabled());

    // Verse index 256 counts from Genesis 1:1 as 1, so this range has a span of 255, the largest
    // one accepted.
    dialog.ChooseRange({V(1, 1, 1), VerseIndexToBCV(256)});
    EXPECT_EQ(dialog.Target(), V(1, 1, 1, 255));
    EXPECT_TRUE(boxes.empty());

    // The first range is one verse longer, with a span of 256, and the second ends before it
    // begins. Both give the same message and leave the earlier target in place, so OK stays
    // enabled.
    for (const TBCVR& refused :
         {TBCVR{V(1, 1, 1), VerseIndexToBCV(257)}, TBCVR{V(43, 3, 18), V(43, 3, 16)}}) {
        boxes.clear();
        dialog.ChooseRange(refused);
        EXPECT_EQ(BoxTexts(), L("Verse range cannot exceed 255 consecutive verses"));
        EXPECT_EQ(dialog.Target(), V(1, 1, 1, 255));
        EXPECT_TRUE(dialog.OkEnabled());
    }

    // The verse picker's verse.
    dialog.ChooseVerse(45, 5, 8);
    // The single verse replaces the whole target, so nothing of the earlier span of 255 is left in
    // it.
    EXPECT_EQ(dialog.Target(), V(45, 5, 8));
}

TEST_F(XrefAdd, TheSetUsedLastIsChosenAgain) {
    TBXrefs* first = MakeSet(QStringLiteral("First"), User(QStringLiteral("first.xrefs.ovm")));
    TBXrefs* second = MakeSet(QStringLiteral("Second"), User(QStringLiteral("second.xrefs.ovm")));
    // The setting holds the set's Name, not the description shown to the user.
    Config::Write(CrossrefsSettings::kSelectedSet, second->Name());
    dialog.Prepare(nullptr, V(43, 3, 16), QString());
    EXPECT_EQ(dialog.GetSelectedSet(), second);

    // Row 0 is the first set, while the setting still names the second. After OK the setting must
    // name the set that was used.
    dialog.lstSets->setCurrentRow(0);
    dialog.ChooseVerse(45, 5, 8);
    dialog.OkClicked();
    EXPECT_TRUE(dialog.Accepted());
    EXPECT_TRUE(dialog.Changed());
    EXPECT_EQ(Config::Read(CrossrefsSettings::kSelectedSet), first->Name());

    // Preparing the same dialog again clears the earlier acceptance, so one instance can serve
    // several rounds.
    dialog.Prepare(nullptr, V(43, 3, 16), QString());
    EXPECT_FALSE(dialog.Accepted());
    EXPECT_EQ(dialog.GetSelectedSet(), first);

    // A stored name no set has: the first entry.
    Config::Write(CrossrefsSettings::kSelectedSet, QStringLiteral("gone.xrefs.ovm-xrefs"));
    // Row 1 is made current beforehand so that ending on the first entry proves a new choice and
    // not a selection left over from before.
    dialog.lstSets->setCurrentRow(1);
    dialog.Prepare(nullptr, V(43, 3, 16), QString());
    EXPECT_EQ(dialog.GetSelectedSet(), first);
}

TEST_F(XrefAdd, ReadOnlySetsAreOfferedOnlyAfterOrganize) {
    MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")));
    TBXrefs* locked = MakeReadOnlySet(QStringLiteral("Locked"), {});
    // The remembered set exists but is read-only. Unlike a name that no set has, this does not
    // fall back to the first entry: nothing is selected.
    Config::Write(CrossrefsSettings::kSelectedSet, locked->Name());
    dialog.Prepare(nullptr, V(43, 3, 16), QString());
    EXPECT_EQ(dialog.lstSets->count(), 1);
    EXPECT_EQ(dialog.GetSelectedSet(), nullptr) << "the last set is there but not listed";

    int organized = 0;
    TMainMessageTable table;
    // The table is a local object, so the previous one must be put back before the test ends, or
    // the program would keep a dangling pointer.
    TMainMessageTable* previous = SetMainMessageTable(&table);
    table.SetHandler(WM_OV_ORGANIZEXREFS, [&](const TMainMessageEvent&) -> intptr_t {
        ++organized;
        return 0;
    });
    dialog.OrganizeClicked();
    SetMainMessageTable(previous);
    EXPECT_EQ(organized, 1);
    // The list is filled again after the organiser returns, now with the read-only set in it, and
    // the first row becomes current.
    EXPECT_EQ(dialog.lstSets->count(), 2);
    EXPECT_EQ(dialog.lstSets->currentRow(), 0);
}

// A click on OK while the candidate list is open (the press takes the focus
// from the box, whose list closes a moment later) adds the highlighted
// candidate at once.
TEST_F(XrefAdd, OneClickOnOkWithTheCandidateListOpenAddsTheCandidate) {
    MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")));
    dialog.Prepare(nullptr, V(43, 3, 1), QString());
    dialog.show();
    // Qt gives a widget the keyboard focus only in the active window, so the window is activated
    // before the box is focused.
    QApplication::setActiveWindow(&dialog);
    dialog.vse->setFocus();
    QTest::keyClicks(dialog.vse, QStringLiteral("jn 3:16"));
    ASSERT_TRUE(dialog.vse->PopupVisible());
    // What a click does: the press takes the focus, the release clicks.
    dialog.cmdOk->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(dialog.vse->PopupVisible()) << "its closing is on its way";
    dialog.cmdOk->click();
    EXPECT_TRUE(dialog.Accepted());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Target(), V(43, 3, 16));
    EXPECT_EQ(dialog.vse->text(), QStringLiteral("John 3:16"));
    EXPECT_TRUE(boxes.empty());
}

// OK follows the typed text, so a reference left with Tab can be added.
TEST_F(XrefAdd, TypedReferenceEnablesOk) {
    MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")));
    dialog.Prepare(nullptr, V(43, 3, 1), QString());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The target doubles as the expected state of OK: zero means that the text gives no usable
    // reference.
    struct Case {
        const char* typed;
        TBCV target; // 0: none, OK disabled
    };
    const Case cases[] = {
        {"1 Jn 4:9", V(62, 4, 9)},
        {"jn 3:16-18", V(43, 3, 16, 2)},
        {"Gen 1:1-50:26", 0}, // beyond 256 verses
        {"Xyzzy 3", 0},
        {"3:16", 0}, // no book
    };
    for (const Case& c : cases) {
        // The box is emptied first, as the typed keys would otherwise be added to the text of the
        // previous case.
        dialog.vse->SetTextEx(QString());
        dialog.vse->setFocus();
        QTest::keyClicks(dialog.vse, QString::fromUtf8(c.typed));
        // This is checked before Enter is pressed, so the target has to come from the typed text
        // alone and not from a chosen candidate.
        EXPECT_EQ(dialog.Target(), c.target) << c.typed;
        EXPECT_EQ(dialog.OkEnabled(), c.target != 0) << c.typed;
        if (!c.target)
            continue;
        // The same target as the candidate Enter chooses.
        QTest::keyClick(dialog.vse, Qt::Key_Return);
        // Events queued by the key press are handled here, so the second check sees the settled
        // state.
        QApplication::processEvents();
        EXPECT_EQ(dialog.Target(), c.target) << c.typed;
    }
    EXPECT_TRUE(boxes.empty());

    dialog.vse->SetTextEx(QString());
    dialog.vse->setFocus();
    QTest::keyClicks(dialog.vse, QStringLiteral("1 Jn 4:9"));
    QTest::keyClick(dialog.vse, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_FALSE(dialog.vse->PopupVisible());
    dialog.OkClicked();
    EXPECT_TRUE(dialog.Accepted());
    EXPECT_EQ(dialog.Target(), V(62, 4, 9));
}

TEST_F(XrefAdd, TheDialogsAnswerTheView) {
    TBXrefs* set = MakeSet(QStringLiteral("Study"), User(QStringLiteral("study.xrefs.ovm")));
    // The hook stands in for the modal loop: it gets the dialog already prepared, works it as a
    // user would and returns its result code.
    runDialog = [](QDialog& shown) {
        // A cast to a reference throws when another kind of dialog is shown, so a wrong dialog
        // fails the test.
        auto& add = dynamic_cast<TfrmAddXref&>(shown);
        add.ChooseRange({V(43, 3, 16), V(43, 3, 18)});
        add.OkClicked();
        return add.result();
    };
    TXrefDialogs dialogs;
    const TAddXrefResult result = dialogs.AddXref(nullptr, V(1, 1, 1), QStringLiteral("BibleView1"));
    EXPECT_TRUE(result.Accepted);
    EXPECT_TRUE(result.Changed);
    EXPECT_EQ(result.Target, V(43, 3, 16, 2));
    EXPECT_EQ(result.Set, set);
}

TEST_F(XrefAdd, OnlyTheViewsSetsAreTickedForDeletion) {
    const std::pair<TBCV, TBCV> pair{V(43, 3, 16), V(45, 5, 8)};
    TBXrefs* shown = MakeSet(QStringLiteral("Shown"), User(QStringLiteral("shown.xrefs.ovm")), {pair});
    TBXrefs* other = MakeSet(QStringLiteral("Other"), User(QStringLiteral("other.xrefs.ovm")), {pair});
    // This set has the same source verse but another target, so it must neither be listed nor lose
    // its pair.
    TBXrefs* without = MakeSet(QStringLiteral("Without"), User(QStringLiteral("without.xrefs.ovm")),
                               {{V(43, 3, 16), V(45, 8, 32)}});
    TBXrefs* locked = MakeReadOnlySet(QStringLiteral("Locked"), {pair});

    TfrmDelXRef del;
    // The shared pointer is built on an empty owner, so it points to the set without owning it,
    // and dropping it deletes nothing.
    del.SetSets({std::shared_ptr<TBXrefs>(std::shared_ptr<void>(), shown)});
    del.SetPair({pair.first, pair.second});
    del.Prepare();
    // A set is listed when it holds the pair and can be written. The locked set holds it too but
    // is left out.
    EXPECT_EQ(del.ListedSets(), (std::vector<TBXrefs*>{shown, other}));
    ASSERT_EQ(del.lstSets->count(), 2);
    EXPECT_EQ(del.lstSets->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(del.lstSets->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(del.lblPair->text(), QStringLiteral("John 3:16 > Romans 5:8"));
    EXPECT_TRUE(del.OkEnabled());
    // With no set ticked there is nothing to delete, so OK is disabled until a tick returns.
    del.lstSets->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(del.OkEnabled());
    del.lstSets->item(0)->setCheckState(Qt::Checked);
    del.lstSets->item(1)->setCheckState(Qt::Checked);
    del.OkClicked();
    EXPECT_EQ(del.result(), QDialog::Accepted);
    // Both sets were ticked at OK, so the pair is gone from both, also from the one the view did
    // not show.
    const TBCVR stored{pair.first, pair.second};
    EXPECT_FALSE(shown->XrefExists(stored));
    EXPECT_FALSE(other->XrefExists(stored));
    EXPECT_EQ(Pairs(*without), 1);
    EXPECT_TRUE(locked->XrefExists(stored));
}

} // namespace
