// The book-tab customisation dialog: saved and virtual sets, saving under a
// name, the list's order and visibility, deleting sets.

#include "bookview/uFrmCustomizeTabs.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/system/MessageBoxService.h"
#include "tests/bookview/BookViewFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using namespace CustomizeTabsRules;

TEST(CustomizeTabsRules, SetNamesThatCannotBeSectionsAreRefused) {
    for (const char* good : {"Mine", "My set 2", "  padded  ", "a.b-c"})
        EXPECT_TRUE(IsValidSetName(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "   ", "a[b", "a]b", "a=b", "a\nb", "a\rb", "a\tb", "\x01"})
        EXPECT_FALSE(IsValidSetName(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(IsValidSetName(QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b")));
}

TEST(CustomizeTabsRules, NewRecordIdIsDrawnAgainOnCollision) {
    TTabsLayout layout;
    layout.Add(TTabsLayout::NewItem(QStringLiteral("_recid_1000000001"), QString(), true, QStringLiteral("x"),
                                    nullptr));
    int draws = 0;
    const QString id = NewRecordId(layout, [&draws] { return 1000000001 + (draws++ > 0 ? 5 : 0); });
    EXPECT_EQ(id, QStringLiteral("_recid_1000000006"));
    EXPECT_EQ(draws, 2);
}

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
        previousBoxes = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes.push_back(request.text);
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler(previousBoxes);
        BookViewFixture::TearDown();
    }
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
    int answer = IDYES;
};

TEST_F(CustomizeTabsTest, OpensOnTheSetTheViewShows) {
    TfrmCustomizeBookTabs dialog(ini);
    TTabsLayout saved;
    saved.LoadFromIni(ini, QStringLiteral("BTL.Mine"), QStringLiteral("BTL."));
    dialog.LoadLayout(saved);
    EXPECT_TRUE(dialog.optChooseFromSaved->isChecked());
    ASSERT_NE(dialog.lstLayouts->currentItem(), nullptr);
    EXPECT_EQ(dialog.lstLayouts->currentItem()->text(), QStringLiteral("Mine"));
    EXPECT_FALSE(dialog.chkDcts->isEnabled());

    TfrmCustomizeBookTabs fresh(ini);
    TTabsLayout unsaved;
    unsaved.BuildVirtual(ModuleKindBit(TModuleKind::Commentary), true);
    fresh.LoadLayout(unsaved);
    EXPECT_TRUE(fresh.optChooseDirectly->isChecked());
    EXPECT_TRUE(fresh.chkCmts->isChecked());
    EXPECT_FALSE(fresh.chkDcts->isChecked());
    EXPECT_TRUE(fresh.optSortType->isChecked());
    ASSERT_TRUE(fresh.cmdOKClick(true));
    const std::unique_ptr<TTabsLayout> result = fresh.GetResultLayout();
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
    ASSERT_TRUE(dialog.cmdOKClick(true));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("BTL.Mine"), QStringLiteral("visible"), true));
    EXPECT_TRUE(dialog.GetSavedName().isEmpty());

    // A deleted built-in set stays deleted: start-up reads the mark.
    dialog.optChooseFromSaved->setChecked(true);
    dialog.optChooseFromSavedClick();
    dialog.lstLayouts->setCurrentRow(0);
    dialog.cmdDeleteSavedLayoutClick();
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("BTL.rc_All_dictionaries")));
    EXPECT_TRUE(
        ini.ReadBool(QStringLiteral("general"), QStringLiteral("BTL.rc_All_dictionaries.deleted"), false));
    dialog.cmdDeleteSavedLayoutClick();
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("BTL.Mine")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("general"), QStringLiteral("BTL.Mine.deleted")));
    EXPECT_TRUE(dialog.optChooseDirectly->isChecked());
    EXPECT_FALSE(dialog.optChooseFromSaved->isEnabled());
}

} // namespace
