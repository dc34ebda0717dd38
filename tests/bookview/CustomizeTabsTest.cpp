// The book-tab customisation dialog: saved and virtual sets, saving under a
// name, the list's order and visibility, deleting sets.

#include "bookview/CustomTabsTree.h"
#include "bookview/layouts/TabsLayoutSettings.h"
#include "bookview/uFrmCustomizeTabs.h"
#include "bookview/uFrmNewFolder.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/system/MessageBoxService.h"
#include "tests/bookview/BookViewFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace CustomizeTabsRules;

// A set's name becomes part of an ini section's name, so brackets, the equals sign, line breaks
// and other control characters are refused, as is a name of blanks only. Blanks around a name are
// accepted.
TEST(CustomizeTabsRules, SetNamesThatCannotBeSectionsAreRefused) {
    for (const char* good : {"Mine", "My set 2", "  padded  ", "a.b-c"})
        EXPECT_TRUE(IsValidSetName(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "   ", "a[b", "a]b", "a=b", "a\nb", "a\rb", "a\tb", "\x01"})
        EXPECT_FALSE(IsValidSetName(QString::fromLatin1(bad))) << bad;
    // The Unicode line separator has no Latin-1 code, so it cannot go into the list above and is
    // checked by itself.
    EXPECT_FALSE(IsValidSetName(QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b")));
}

TEST(CustomizeTabsRules, NewRecordIdIsDrawnAgainOnCollision) {
    TTabsLayout layout;
    layout.Add(TTabsLayout::NewItem(QStringLiteral("_recid_1000000001"), QString(), true, QStringLiteral("x"),
                                    nullptr));
    int draws = 0;
    // The first draw gives 1000000001, which the layout already holds. The second adds 5 and gives
    // the free id ending in 6, so exactly two draws are expected.
    const QString id = NewRecordId(layout, [&draws] { return 1000000001 + (draws++ > 0 ? 5 : 0); });
    EXPECT_EQ(id, QStringLiteral("_recid_1000000006"));
    EXPECT_EQ(draws, 2);
}

// The settings start with two saved sets of the same content, one built-in (its name begins with
// "rc_") and one of the user's, so that the tests can show where the dialog treats them
// differently.
class CustomizeTabsTest : public BookViewFixture {
protected:
    void SetUp() override {
        BookViewFixture::SetUp();
        OpenModules({{QStringLiteral("D1"), TModuleKind::Dictionary, {}, {"Abraham"}},
                     {QStringLiteral("C1"), TModuleKind::Commentary, {}, {}, {{43, 3, 16, 16}}}});
        TTabsLayout saved;
        saved.BuildVirtual(ModuleKindBit(TModuleKind::Dictionary), false);
        saved.SaveToIni(ini, QStringLiteral("BTL.rc_All_dictionaries"));
        saved.SaveToIni(ini, QStringLiteral("BTL.Mine"));
        // Message boxes are not shown: their texts are collected and each gets the current answer.
        // The handler captures this fixture, so TearDown has to put the previous one back.
        previousBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes.push_back(request.text);
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler(previousBoxes);
        BookViewFixture::TearDown();
    }
    // Lists the sets in the order shown, with "!" after the name of one that is not ticked, so
    // that one comparison covers names, order and visibility.
    QStringList Items(const TfrmCustomizeBookTabs& dialog) const {
        QStringList items;
        for (int i = 0; i < dialog.lstLayouts->count(); ++i)
            items << dialog.lstLayouts->item(i)->text() +
                         (dialog.lstLayouts->item(i)->checkState() == Qt::Checked ? QString()
                                                                                  : QStringLiteral("!"));
        return items;
    }

    TTntMemIniFile ini{QString()};
    TMessageBoxHandler previousBoxes;
    QStringList boxes;
    // Questions are agreed to unless a test changes this.
    int answer = IDYES;
};

TEST_F(CustomizeTabsTest, OpensOnTheSetTheViewShows) {
    TfrmCustomizeBookTabs dialog(ini);
    TTabsLayout saved;
    // The last argument is the prefix of the section names. Without it "BTL.Mine" becomes the name
    // "Mine", by which the dialog finds the set in its list.
    saved.LoadFromIni(ini, QStringLiteral("BTL.Mine"), QStringLiteral("BTL."));
    dialog.LoadLayout(saved);
    EXPECT_TRUE(dialog.optChooseFromSaved->isChecked());
    ASSERT_NE(dialog.lstLayouts->currentItem(), nullptr);
    EXPECT_EQ(dialog.lstLayouts->currentItem()->text(), QStringLiteral("Mine"));
    // The kinds cannot be ticked while a saved set is chosen.
    EXPECT_FALSE(dialog.chkDcts->isEnabled());

    TfrmCustomizeBookTabs fresh(ini);
    TTabsLayout unsaved;
    // A virtual set is described by its kinds of module and its sorting, and it has no saved name.
    // The dialog therefore opens on the direct choice with these values filled in.
    unsaved.BuildVirtual(ModuleKindBit(TModuleKind::Commentary), true);
    fresh.LoadLayout(unsaved);
    EXPECT_TRUE(fresh.optChooseDirectly->isChecked());
    EXPECT_TRUE(fresh.chkCmts->isChecked());
    EXPECT_FALSE(fresh.chkDcts->isChecked());
    EXPECT_TRUE(fresh.optSortType->isChecked());
    // cmdOKClick returns whether the choice was accepted; a refused name or an unconfirmed
    // overwrite gives false.
    ASSERT_TRUE(fresh.cmdOKClick(true));
    const std::unique_ptr<TTabsLayout> result = fresh.GetResultLayout();
    // The result is still virtual, so it keeps the chosen kinds and not just the modules they
    // stand for now.
    ASSERT_TRUE(result && result->IsVirtual());
    EXPECT_EQ(result->Kinds(), ModuleKindBit(TModuleKind::Commentary));
    EXPECT_TRUE(fresh.GetSavedName().isEmpty());
}

TEST_F(CustomizeTabsTest, SavingRefusesNamesTheSettingsCannotHold) {
    TfrmCustomizeBookTabs dialog(ini);
    TTabsLayout unsaved;
    unsaved.BuildVirtual(ModuleKindBit(TModuleKind::Dictionary), false);
    dialog.LoadLayout(unsaved);
    dialog.chkSaveComb->setChecked(true);
    for (const char* bad : {"  ", "x]y", "a=b", "two\nlines"}) {
        dialog.txtSaveComb->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(dialog.cmdOKClick(true)) << bad;
    }
    // Each of the four refused names gave one message, and none of them got into the list.
    EXPECT_EQ(boxes.size(), 4);
    EXPECT_EQ(Items(dialog), (QStringList{QStringLiteral("All dictionaries"), QStringLiteral("Mine")}));

    dialog.txtSaveComb->setText(QStringLiteral("Commentaries only"));
    dialog.chkDcts->setChecked(false);
    ASSERT_TRUE(dialog.cmdOKClick(true));
    EXPECT_EQ(dialog.GetSavedName(), QStringLiteral("Commentaries only"));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("BTL.Commentaries only")));
    EXPECT_TRUE(Items(dialog).contains(QStringLiteral("Commentaries only")));
    // An existing name is overwritten only after Yes.
    answer = IDCANCEL;
    // Saving is still ticked under the same name, so this second OK meets the set the first one
    // has just written.
    EXPECT_FALSE(dialog.cmdOKClick(true));
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("This set already exists")));
}

TEST_F(CustomizeTabsTest, VisibilityAndDeletionReachTheSettings) {
    TfrmCustomizeBookTabs dialog(ini);
    TTabsLayout unsaved;
    unsaved.BuildVirtual(ModuleKindBit(TModuleKind::Dictionary), false);
    dialog.LoadLayout(unsaved);
    // Unticking writes "visible" with nothing saved.
    dialog.lstLayouts->item(1)->setCheckState(Qt::Unchecked);
    // Row 1 is "Mine", which follows "All dictionaries". Its visibility is stored under the set's
    // own section, although the dialog is not saving a set.
    ASSERT_TRUE(dialog.cmdOKClick(true));
    EXPECT_FALSE(Config::Read(ini, TabsLayoutSettings::kListVisible.For(QStringLiteral("BTL.Mine"))));
    EXPECT_TRUE(dialog.GetSavedName().isEmpty());

    // A deleted built-in set stays deleted: start-up reads the mark.
    dialog.optChooseFromSaved->setChecked(true);
    // In Qt setChecked does not emit clicked, so the click handler is called by hand.
    dialog.optChooseFromSavedClick();
    dialog.lstLayouts->setCurrentRow(0);
    dialog.cmdDeleteSavedLayoutClick();
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("BTL.rc_All_dictionaries")));
    EXPECT_TRUE(
        Config::Read(ini, ProgramSettings::kLayoutDeleted.For(QStringLiteral("BTL.rc_All_dictionaries"))));
    // No row is chosen here: after the first deletion the remaining set is the current one, and
    // the same command deletes it.
    dialog.cmdDeleteSavedLayoutClick();
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("BTL.Mine")));
    // Only the built-in set leaves a mark behind. The user's own set goes without a trace.
    EXPECT_FALSE(Config::Exists(ini, ProgramSettings::kLayoutDeleted.For(QStringLiteral("BTL.Mine"))));
    // With no saved set left, the dialog falls back to the direct choice and disables the other
    // one.
    EXPECT_TRUE(dialog.optChooseDirectly->isChecked());
    EXPECT_FALSE(dialog.optChooseFromSaved->isEnabled());
}

// A custom set: folder F with module D1 in it, then module C1.
class CustomTreeTest : public CustomizeTabsTest {
protected:
    void SetUp() override {
        CustomizeTabsTest::SetUp();
        layout.Add(
            TTabsLayout::NewItem(QStringLiteral("F"), QString(), true, QStringLiteral("Folder"), nullptr));
        layout.Add(TTabsLayout::NewItem(QStringLiteral("D1"), QStringLiteral("F"), true, QStringLiteral("D1"),
                                        Module(QStringLiteral("D1"))));
        layout.Add(TTabsLayout::NewItem(QStringLiteral("C1"), QString(), true, QStringLiteral("C1"),
                                        Module(QStringLiteral("C1"))));
        // The model is filled from the layout, which itself stays as it was, so a test can build
        // the tree again from it.
        CustomTabsTree::AddLayoutItems(model, layout, nullptr, QString(), true);
    }
    // "id<parent" per item of the layout the tree makes.
    QStringList Shape() const {
        // The layout is built back from the model at each call, so the shape shows what would be
        // saved. "D1<F" is D1 inside F, and nothing after the sign means the top level.
        QStringList shape;
        const std::unique_ptr<TTabsLayout> built = CustomTabsTree::BuildLayout(model);
        for (const TTabLayoutRec& rec : built->Items())
            shape << rec.Id + u'<' + rec.ParentId;
        return shape;
    }

    TTabsLayout layout;
    QStandardItemModel model;
    int ids = 0;
    // The ids are counted up and so are predictable, which lets a test name the ids that copies
    // get.
    std::function<QString()> newId = [this] { return QStringLiteral("_recid_%1").arg(++ids); };
};

TEST_F(CustomTreeTest, DropsMoveOrCopyAndRefuseModulesAndTheirOwnInside) {
    using CustomTabsTree::TDropAt;
    // The items are kept as pointers because row numbers shift with each drop, while a pointer
    // still leads to the same item.
    QStandardItem* folder = model.item(0);
    QStandardItem* d1 = folder->child(0);
    QStandardItem* c1 = model.item(1);
    EXPECT_EQ(Shape(), (QStringList{u"F<"_qs, u"D1<F"_qs, u"C1<"_qs}));
    // Onto a module, or into the dragged folder itself: refused.
    EXPECT_FALSE(CustomTabsTree::CanDrop(c1, TDropAt::On, {d1}));
    // D1 lies inside F, so a place below it is also inside F, and the folder would end up within
    // itself.
    EXPECT_FALSE(CustomTabsTree::CanDrop(d1, TDropAt::Below, {folder}));
    EXPECT_FALSE(CustomTabsTree::CanDrop(folder, TDropAt::On, {folder}));
    // DropItems has to refuse as well, without relying on the caller having asked CanDrop: the
    // tree stays as it was.
    CustomTabsTree::DropItems(model, c1, TDropAt::On, {d1}, false, newId);
    EXPECT_EQ(Shape(), (QStringList{u"F<"_qs, u"D1<F"_qs, u"C1<"_qs}));
    // Below a module is allowed where onto it is not, because the dropped item becomes its sibling
    // and not its child.
    EXPECT_TRUE(CustomTabsTree::CanDrop(c1, TDropAt::Below, {d1}));

    // A move keeps the id; onto a folder it becomes the first child.
    CustomTabsTree::DropItems(model, folder, TDropAt::On, {c1}, false, newId);
    EXPECT_EQ(Shape(), (QStringList{u"F<"_qs, u"C1<F"_qs, u"D1<F"_qs}));
    // A copy gets new ids throughout; onto empty space it goes first.
    CustomTabsTree::DropItems(model, nullptr, TDropAt::Empty, {folder}, true, newId);
    // Ids are drawn for the folder first and then for its children in order: 1 for F, 2 for C1 and
    // 3 for D1. The copied children name the new folder as their parent, not the original.
    EXPECT_EQ(Shape(), (QStringList{u"_recid_1<"_qs, u"_recid_2<_recid_1"_qs, u"_recid_3<_recid_1"_qs,
                                    u"F<"_qs, u"C1<F"_qs, u"D1<F"_qs}));
    // The copy took row 0, so the original folder is now row 1, and its second child is D1. The
    // new copy lands above the original, after the three copied items, which makes it index 3.
    CustomTabsTree::DropItems(model, folder, TDropAt::Above, {model.item(1)->child(1)}, true, newId);
    EXPECT_EQ(Shape()[3], u"_recid_4<"_qs);
    // A copy has a new id but still refers to the same module.
    EXPECT_EQ(CustomTabsTree::BuildLayout(model)->Items()[3].Module, Module(QStringLiteral("D1")));
}

TEST_F(CustomTreeTest, ApplySavesTheCustomSetOnce) {
    layout.SetName(QStringLiteral("Custom"));
    TfrmCustomizeBookTabs dialog(ini);
    dialog.LoadLayout(layout);
    // A named set that is not virtual opens on the custom page, with saving ticked under its own
    // name.
    EXPECT_EQ(dialog.pages->currentWidget(), dialog.sheetCustom);
    EXPECT_TRUE(dialog.chkSaveCustom->isChecked());
    EXPECT_EQ(dialog.cbxSaveCustom->currentText(), QStringLiteral("Custom"));
    // The name box offers the user's own sets, not the built-in ones.
    EXPECT_GE(dialog.cbxSaveCustom->findText(QStringLiteral("Mine")), 0);
    // The one entry is "Mine". "Custom" stands in the edit field but is not in the list, since no
    // such section has been saved yet.
    EXPECT_EQ(dialog.cbxSaveCustom->count(), 1);
    ASSERT_TRUE(dialog.cmdOKClick(true));
    EXPECT_EQ(dialog.GetSavedName(), QStringLiteral("Custom"));
    EXPECT_FALSE(dialog.chkSaveCustom->isChecked());
    // The section is erased so that a second save would show: OK now succeeds without writing it
    // again, because the first save took the tick off.
    ini.EraseSection(QStringLiteral("BTL.Custom"));
    ASSERT_TRUE(dialog.cmdOKClick(true));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("BTL.Custom")));
    EXPECT_TRUE(boxes.isEmpty());

    TTabsLayout saved;
    dialog.cmdOKClick(true);
    saved.LoadFromIni(ini, QStringLiteral("BTL.Mine"), QStringLiteral("BTL."));
    const std::unique_ptr<TTabsLayout> result = dialog.GetResultLayout();
    ASSERT_EQ(result->Items().size(), 3u);
    EXPECT_EQ(result->Items()[1].ParentId, QStringLiteral("F"));
}

TEST_F(CustomTreeTest, NewFoldersGoWhereChosen) {
    using CustomTabsTree::TNewAt;
    // With no reference node the position has no meaning, and the new folder goes first at the top
    // level, even when LastChild is asked for.
    struct Case {
        int Reference; // 0 the folder F, 1 the module C1, -1 none
        TNewAt At;
        QStringList Shape;
    } cases[] = {
        {0, TNewAt::FirstChild, {u"F<"_qs, u"N<F"_qs, u"D1<F"_qs, u"C1<"_qs}},
        {0, TNewAt::LastChild, {u"F<"_qs, u"D1<F"_qs, u"N<F"_qs, u"C1<"_qs}},
        {1, TNewAt::SiblingBefore, {u"F<"_qs, u"D1<F"_qs, u"N<"_qs, u"C1<"_qs}},
        {1, TNewAt::SiblingAfter, {u"F<"_qs, u"D1<F"_qs, u"C1<"_qs, u"N<"_qs}},
        {-1, TNewAt::LastChild, {u"N<"_qs, u"F<"_qs, u"D1<F"_qs, u"C1<"_qs}},
    };
    for (const Case& c : cases) {
        // Each case starts from the original tree, because InsertNew changes the model.
        model.clear();
        CustomTabsTree::AddLayoutItems(model, layout, nullptr, QString(), true);
        TTabsLayout one;
        one.Add(TTabsLayout::NewItem(QStringLiteral("N"), QString(), true, QStringLiteral("New"), nullptr));
        // The new folder is made in a model of its own. takeItem releases it from there, so it is
        // not deleted with the scratch model and can pass to the real one.
        QStandardItemModel scratch;
        CustomTabsTree::AddLayoutItems(scratch, one, nullptr, QString(), true);
        CustomTabsTree::InsertNew(model, c.Reference < 0 ? nullptr : model.item(c.Reference), c.At,
                                  scratch.takeItem(0));
        EXPECT_EQ(Shape(), c.Shape) << c.Reference << int(c.At);
    }
}

// One matching text is enough, and a match does not run on from one text into the next: "kjvk"
// fails although "King James" follows "KJV". A single blank at the edge does no harm, as in "
// king" and "42 ", but two blanks before "kjv" find nothing.
TEST(CustomizeTabsRules, FilterLooksIntoEveryTextIgnoringCase) {
    const QStringList texts{QStringLiteral("KJV"), QStringLiteral("King James"), QStringLiteral("42")};
    for (const char* shown : {"", "kjv", "james", " king", "42 "})
        EXPECT_TRUE(CustomTabsTree::FilterMatches(texts, QString::fromLatin1(shown))) << shown;
    for (const char* hidden : {"ASV", "kjvk", "  kjv"})
        EXPECT_FALSE(CustomTabsTree::FilterMatches(texts, QString::fromLatin1(hidden))) << hidden;
}

TEST(CustomizeTabsRules, SortingKeepsEqualKeysAndComparesNumbersAsNumbers) {
    QStandardItem parent;
    for (const char* text : {"b", "10", "A", "9", "a"})
        parent.appendRow(new QStandardItem(QString::fromLatin1(text)));
    const auto texts = [&parent] {
        QStringList shown;
        for (int row = 0; row < parent.rowCount(); ++row)
            shown << parent.child(row)->text();
        return shown;
    };
    const auto byText = [](const QStandardItem* item) { return QVariant(item->text()); };
    CustomTabsTree::SortChildren(&parent, byText, Qt::AscendingOrder);
    // As text "10" comes before "9", since "1" sorts before "9". "A" and "a" are equal when case
    // is ignored and keep the order in which they were added.
    EXPECT_EQ(texts(), (QStringList{u"10"_qs, u"9"_qs, u"A"_qs, u"a"_qs, u"b"_qs}));
    // toInt gives 0 for text that is not a number, so the three letters have equal keys. They
    // follow 10 and 9 in descending order and keep the order of the sort before.
    const auto byNumber = [](const QStandardItem* item) { return QVariant(item->text().toInt()); };
    CustomTabsTree::SortChildren(&parent, byNumber, Qt::DescendingOrder);
    EXPECT_EQ(texts(), (QStringList{u"10"_qs, u"9"_qs, u"A"_qs, u"a"_qs, u"b"_qs}));
}

TEST_F(CustomizeTabsTest, NewFolderDialogOffersWhatTheNodeAllowsAndNeedsAName) {
    TfrmNewFolder dialog;
    using TReference = TfrmNewFolder::TReference;
    struct Case {
        TReference Reference;
        bool Children, Siblings;
    } cases[] = {{TReference::Folder, true, true},
                 {TReference::Module, false, true},
                 {TReference::None, false, false}};
    for (const Case& c : cases) {
        // Last child is chosen anew each time, so every Prepare has to cope with a choice that the
        // node may not allow.
        dialog.optLastChild->setChecked(true);
        dialog.Prepare(c.Reference);
        EXPECT_EQ(dialog.optFirstChild->isEnabled(), c.Children);
        EXPECT_EQ(dialog.optLastChild->isEnabled(), c.Children);
        EXPECT_EQ(dialog.optSiblingBefore->isEnabled(), c.Siblings);
        EXPECT_EQ(dialog.optSiblingAfter->isEnabled(), c.Siblings);
    }
    // Beside a module a sibling is forced: before, unless after was chosen.
    dialog.Prepare(TReference::Module);
    EXPECT_EQ(dialog.Position(), CustomTabsTree::TNewAt::SiblingBefore);
    dialog.optSiblingAfter->setChecked(true);
    // The choice of after is allowed beside a module, so preparing again leaves it alone.
    dialog.Prepare(TReference::Module);
    EXPECT_EQ(dialog.Position(), CustomTabsTree::TNewAt::SiblingAfter);

    dialog.show();
    dialog.edtAdd->setText(QStringLiteral("   "));
    dialog.cmdOK->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front(), QStringLiteral("Please, enter a name for the new folder"));
    dialog.edtAdd->setText(QStringLiteral(" Mine "));
    dialog.cmdOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A name of blanks only is refused, but blanks around a real name are returned as they were
    // typed.
    EXPECT_EQ(dialog.FolderName(), QStringLiteral(" Mine "));
}

TEST_F(CustomTreeTest, AvailableModulesSortFilterAndCountTheirSets) {
    TfrmCustomizeBookTabs dialog(ini);
    dialog.LoadLayout(layout);
    // Gives the rows still shown in one group as "module=number of sets", the number being read
    // from column 3. Rows hidden by the filter are left out, and an unknown group gives an empty
    // list.
    const auto rows = [&dialog](const QString& group) {
        QStringList shown;
        const QList<QStandardItem*> found = dialog.FAvailableModel->findItems(group);
        if (found.isEmpty())
            return shown;
        for (int row = 0; row < found.front()->rowCount(); ++row)
            if (!dialog.vtA->isRowHidden(row, found.front()->index()))
                shown << found.front()->child(row)->text() + u'=' + found.front()->child(row, 3)->text();
        return shown;
    };
    const QString dictionaries = dialog.FAvailableModel->item(0)->text();
    // The user's set "Mine" shows D1; the built-in set is not counted.
    EXPECT_EQ(rows(dictionaries), (QStringList{u"D1=1"_qs}));
    EXPECT_EQ(dialog.vtAGetHint(dialog.FAvailableModel->item(0)->child(0, 3)->index()),
              QStringLiteral("Appears in sets: [Mine]"));
    dialog.txtFilter->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(rows(dictionaries).isEmpty());
    // The group's own row stays visible even when the filter hides all the modules in it.
    EXPECT_FALSE(dialog.vtA->isRowHidden(0, QModelIndex()));
    dialog.txtFilter->setText(QStringLiteral("d1"));
    EXPECT_EQ(rows(dictionaries), (QStringList{u"D1=1"_qs}));
    // The custom set's filter hides C1 but not the folder.
    dialog.setsFilter->setText(QStringLiteral("D1"));
    // The folder's own text does not contain "D1"; it stays because a module inside it matches.
    EXPECT_FALSE(dialog.vt->isRowHidden(0, QModelIndex()));
    EXPECT_TRUE(dialog.vt->isRowHidden(1, QModelIndex()));
    // Closing the dialog clears the filter, so rows hidden by it are shown again.
    dialog.reject();
    EXPECT_TRUE(dialog.setsFilter->text().isEmpty());
    EXPECT_FALSE(dialog.vt->isRowHidden(1, QModelIndex()));

    // Sort siblings: C1 before the folder, by their text ignoring case.
    dialog.FCustomModel->item(0)->setText(QStringLiteral("zeta"));
    // The sort covers the siblings of the given item, here the top level, where "C1" comes before
    // "zeta". D1 moves along inside its folder and so ends up last, still with F as its parent.
    dialog.cmdSortClick(dialog.FCustomModel->item(1), true);
    const std::unique_ptr<TTabsLayout> sorted = CustomTabsTree::BuildLayout(*dialog.FCustomModel);
    ASSERT_EQ(sorted->Items().size(), 3u);
    EXPECT_EQ(sorted->Items()[0].Id, QStringLiteral("C1"));
    EXPECT_EQ(sorted->Items()[2].ParentId, QStringLiteral("F"));
}

} // namespace
