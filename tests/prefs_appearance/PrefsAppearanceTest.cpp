// The program's appearance service: skins from the shell's, the About
// window and the keyboard made once, and the notes import handing its new
// modules to the module manager.

#include "prefs/appearance/PrefsAppearance.h"

#include "foundation/program/ovGlobals.h"
#include "prefs/appearance/uFrmMigrateV2Notes.h"
#include "prefs/appearance/uFrmVirtualKeyboard.h"
#include "prefs/appearance/uSplashScreen.h"
#include "store/TFileManager.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "tests/store/V2FakeDatabase.h"
#include "tests/store/VolumeTestSupport.h"

#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Takes the place of the shell's skins with fixed answers and a record of the calls, so the tests
// can see whether the service passes a request on unchanged.
class RecordingSkins final : public IAppearance {
public:
    QString SelectSkin(const QString& name, const QString& path) override {
        calls << name + u'|' + path;
        return name;
    }
    QStringList SkinNames() override { return {QStringLiteral("Default"), QStringLiteral("Blue")}; }
    QString CurrentSkin() override { return QStringLiteral("Blue"); }
    // The answer does not depend on the path, so a 7 that comes back from the service must have
    // come from here.
    int LoadSkinFile(const QString&) override { return 7; }
    QStringList calls;
};

class AppearanceService : public VolumeFixture {
protected:
    // Frees the module manager before the base fixture takes down what it set up. This runs after
    // each test, also after those that made no manager.
    void TearDown() override {
        FreeModuleManager();
        VolumeFixture::TearDown();
    }
    RecordingSkins skins;
    // Built from skins, which is why it is declared after it: skins is constructed earlier and
    // destroyed later.
    TPrefsAppearance appearance{skins};
};

TEST_F(AppearanceService, SkinsAreTheShellsAndWindowsAreMadeOnce) {
    EXPECT_EQ(appearance.SelectSkin(QStringLiteral("Blue"), QStringLiteral("/s.skn")),
              QStringLiteral("Blue"));
    EXPECT_EQ(skins.calls, QStringList{QStringLiteral("Blue|/s.skn")});
    EXPECT_EQ(appearance.SkinNames().size(), 2);
    EXPECT_EQ(appearance.CurrentSkin(), QStringLiteral("Blue"));
    EXPECT_EQ(appearance.LoadSkinFile(QString()), 7);

    int shown = 0;
    // Replaces the modal loop, which would wait for a user. It counts the call and answers at
    // once.
    appearance.ExecDialog = [&shown](QDialog&) {
        ++shown;
        return int(QDialog::Accepted);
    };
    QWidget mainWindow;
    appearance.ShowAbout(&mainWindow);
    TfrmSplash* about = appearance.About();
    ASSERT_TRUE(about);
    appearance.ShowAbout(&mainWindow);
    // The same pointer after a second call shows that the window is kept and used again, while the
    // count of 2 below shows that it was still shown both times.
    EXPECT_EQ(appearance.About(), about);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(about->Tabs()->currentWidget(), about->LicensePage());

    EXPECT_TRUE(appearance.HasVirtualKeyboard());
    int key = 0;
    TPopupForm* keyboard =
        appearance.VirtualKeyboard(nullptr, QStringLiteral("Sans"), 320, [&key](int code) { key = code; });
    // The popup returned to the caller and the service's own keyboard are one object, and the
    // width asked for, 320, is already set.
    ASSERT_EQ(keyboard, appearance.Keyboard());
    EXPECT_EQ(keyboard->width(), 320);
    // Calls the handler directly with -2, the code that the keyboard's Close link carries, to show
    // that the function passed in is the one connected.
    appearance.Keyboard()->OnCharClick(-2);
    EXPECT_EQ(key, -2);
    // Other arguments, including an empty handler, do not lead to a second keyboard.
    EXPECT_EQ(appearance.VirtualKeyboard(nullptr, QString(), 200, {}), keyboard);
}

TEST_F(AppearanceService, ThePreferencesGoWhereTheProgramHandsThem) {
    // None handed over: the skins' answer.
    EXPECT_FALSE(appearance.ShowPreferencesPage(nullptr, QStringLiteral("tabClip")));
    QStringList asked;
    // The two functions are handed over as a pair, the first to show the preferences and the
    // second to show one page. The second returns whether it did, and the service passes that
    // answer on.
    appearance.SetPreferences(
        {[&asked](QWidget*, const std::shared_ptr<TVolume>&) { asked << QStringLiteral("show"); },
         [&asked](QWidget*, const QString& page) {
             asked << page;
             return true;
         }});
    appearance.ShowPreferences(nullptr, nullptr);
    EXPECT_TRUE(appearance.ShowPreferencesPage(nullptr, QStringLiteral("tabClip")));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("show"), QStringLiteral("tabClip")}));
    // Setting an empty pair withdraws the functions and returns the ones that were set, so a
    // caller can put them back later.
    const TPrefsAppearance::TPreferencesCalls previous = appearance.SetPreferences({});
    EXPECT_TRUE(previous.Show && previous.ShowPage);
    // With the pair withdrawn the answer is false again, as it was before anything was set.
    EXPECT_FALSE(appearance.ShowPreferencesPage(nullptr, QStringLiteral("tabClip")));
}

TEST_F(AppearanceService, ImportedModulesGoToTheModuleManager) {
    // The program's folders are set up before the managers are made; the import later places its
    // module in the user data folder that belongs to this setup.
    StartPortable();
    TFileManager::Initialize();
    CreateModuleManager();
    // The old database beside the program, holding one subject note.
    Write(Program(QStringLiteral("user.edb")), "");
    // The file written above is empty; the tables and rows come from this fake database. The four
    // tables in the loop have no rows, so subject notes are all there is to import.
    FakeV2Database old;
    for (const char* table : {"vl_default", "hl", "fn_default", "sn_default"})
        old.Add(table, {"id"}, {}, {TV2FieldType::Integer});
    old.Add("sub_default", {"title", "comments", "type", "cid", "Format"},
            {{std::string("Faith"), std::string("by hearing"), std::string("G"), 1, 1}});
    old.Add("cat_default", {"pid", "sid", "title", "id"}, {{0, 1, std::string("Virtues"), 1}});

    // Cancelled: nothing.
    appearance.ExecDialog = [](QDialog&) { return int(QDialog::Rejected); };
    // The rejected dialog gives an empty list even though there is a note that could be imported.
    EXPECT_TRUE(appearance.ImportNotes(nullptr).isEmpty());
    // Run: the new book is the module manager's.
    appearance.ExecDialog = [](QDialog& dialog) {
        // The cast relies on ImportNotes passing its own migration dialog to ExecDialog. The click
        // runs the import, and result() then holds what the button's handler set.
        static_cast<TfrmMigrateV2Notes&>(dialog).MigrateButton()->click();
        return dialog.result();
    };
    const QList<TModule*> modules = appearance.ImportNotes(nullptr);
    ASSERT_EQ(modules.size(), 1);
    EXPECT_EQ(QFileInfo(modules[0]->Path()).fileName(), QStringLiteral("Subject-notes.gbk.ovm"));
    EXPECT_EQ(QFileInfo(modules[0]->Path()).absolutePath(), QDir(GetUserDataFolder()).absolutePath());
    // Finding the very same pointer by its id shows that the manager holds this module itself and
    // not another one opened from the file.
    EXPECT_EQ(ModuleManager()->FindModule(modules[0]->Id(), TModuleKind::Any, false), modules[0]);
    // The dialog's list is empty after the hand-over, so a module does not stay listed in both
    // places.
    EXPECT_TRUE(appearance.NotesImport()->CreatedModules.empty());
}

} // namespace
