// The main window's preference reactions, hints, menu commands, skin menu,
// new-module announcements and maximised views, with fake views, a fake
// appearance service and recorded message boxes.

#include "../support/LanguageTestSupport.h"
#include "bibleview/TBibleTree.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/SkinnedBorder.h"
#include "platform/docking/MultiDock.h"
#include "shell/ShellSettings.h"
#include "shell/api/MainMessages.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/format/HotKeys.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/WindowSkins.h"
#include "store/TDictionary.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/RecordingHotKeys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace ShellFakes;

// A book view whose answers are set by the test: TakesTabs and TakesInLayout decide whether it
// accepts a module, and the other members record what the window asked of it. With both flags off,
// as at the start, it can take no module, which leads the window to propose a new view.
class TPrefsBookView : public TFakeBookView {
public:
    bool CanAddModuleTabs() const override { return TakesTabs; }
    void AddModuleTab(TModule* module) override { Tabs << module; }
    bool RebuildVirtualLayoutFor(TModule* module) override {
        if (!TakesInLayout)
            return false;
        // Layout and tab acceptance both record into Tabs, so a test tells them apart by which of
        // the two flags it switched on.
        Tabs << module;
        return true;
    }
    void SetSingleModuleLayout(TModule* module) override { Single = module; }
    void UpdateWantTabs() override { ++WantTabsUpdates; }
    void RestartLiveSpelling() override { ++SpellingRestarts; }
    bool TakesTabs = false;
    bool TakesInLayout = false;
    // The modules belong to the test; the view only notes their addresses.
    QList<TModule*> Tabs;
    TModule* Single = nullptr;
    int WantTabsUpdates = 0;
    int SpellingRestarts = 0;
};

// Counts focus requests, so that a test can tell reusing an open search view from making another.
class TPrefsSearchView : public TFakeSearchView {
public:
    void FocusQueryInput() override { ++Focused; }
    int Focused = 0;
};

// Stands in for the skin engine and the dialogs. Its skin list fixes the menu entries the tests
// look up: Default becomes cmd_skin_default_x2, Office 2010 Blue cmd_skin_1_1 and Aluminum
// cmd_skin_2_2. Reordering the list would break those lookups.
class TFakeAppearance final : public IAppearance {
public:
    // Returns the skin in effect, not the one asked for: an unknown name is noted in Applied but
    // leaves Current as it was.
    QString SelectSkin(const QString& name, const QString&) override {
        if (Skins.contains(name))
            Current = name;
        Applied << name;
        return Current;
    }
    QStringList SkinNames() override { return Skins; }
    QString CurrentSkin() override { return Current; }
    void ShowAbout(QWidget*) override { ++Abouts; }
    void ShowPreferences(QWidget* window, const std::shared_ptr<TVolume>&) override {
        // This must be sampled during the call, because the window may be minimised again by the
        // time the caller returns.
        VisibleDuringPreferences = window->isVisible() && !window->isMinimized();
        ++PreferencesShown;
    }
    QStringList Skins{u"Default"_s, u"Office 2010 Blue"_s, u"Aluminum"_s};
    QString Current = u"Office 2010 Blue"_s;
    QStringList Applied;
    int Abouts = 0;
    int PreferencesShown = 0;
    bool VisibleDuringPreferences = false;
};

// Builds a real main window over in-memory settings, with fake views, a fake appearance and
// scripted message boxes. The hooks are members, so they are in place before SetUp makes the
// window, and TearDown destroys the window while the fakes it may call still exist.
class PrefsCommands : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainReaderForm>(settings);
        // Replacing the key queries keeps the tests independent of the keys really held down. The
        // Ctrl query reads the fixture's flag at each call, so a test can change it between two
        // commands.
        form->Views().ShiftHeld = [] { return false; };
        form->Nav().CtrlHeld = [this] { return ctrl; };
        // The two labels are created here with the window as parent, which therefore deletes them.
        form->Nav().stBarMain = new QLabel(u"Ready"_s, form.get());
        form->Nav().stBarCurVerse = new QLabel(u"Gen. 1:1"_s, form.get());
        form->BuildMessageCommands();
        form->BuildPrefsCommands();
        form->resize(900, 600);
        form->show();
    }
    void TearDown() override { form.reset(); }

    // Runs the events waiting in the queue. Work that the window posts instead of doing at once,
    // such as restarting the spelling, can be checked only after this.
    static void Settle() { QCoreApplication::processEvents(); }
    // The cast is valid because the registered factory makes every book view of these tests a
    // TPrefsBookView.
    static TPrefsBookView* Book(IBookView* view) { return static_cast<TPrefsBookView*>(view); }

    // Describes the skin menu as a list of names: "-" for a separator, "label" for an entry
    // without an object name, and otherwise the object name.
    QStringList SkinEntries() const {
        QStringList names;
        for (QAction* entry : form->Skins().Menu()->actions())
            names << (entry->isSeparator() ? u"-"_s : entry->objectName().isEmpty() ? u"label"_s : entry->objectName());
        return names;
    }

    TTntMemIniFile settings{QString{}};
    TFakeAppearance appearance;
    QStringList boxes;
    QList<int> answers;
    bool ctrl = false;
    bool newViewsTakeTabs = false;
    TScopedHook<TViewFactories> views{RegisterViewFactories,
                                      Factories(Factory<TFakeBibleView>(),
                                                Factory<TPrefsBookView>([this](TPrefsBookView& view) {
                                                    // Read when a view is made, so a change of the flag
                                                    // affects later views and not those already open.
                                                    view.TakesTabs = newViewsTakeTabs;
                                                }),
                                                Factory<TPrefsSearchView>())};
    TScopedHook<IAppearance*> appearanceHook{SetAppearance, &appearance};
    // Each box takes the next answer from the list, and IDOK once the list is empty. A test
    // therefore queues answers in the order of the boxes it expects.
    TScopedHook<TMessageBoxHandler> boxHook{SetMessageBoxHandler, [this](const TMessageBoxRequest& request) {
                                                boxes << request.text;
                                                return answers.isEmpty() ? IDOK : answers.takeFirst();
                                            }};
    // Declared last, so that it would be destroyed before the hooks and the settings even without
    // the reset in TearDown.
    std::unique_ptr<TMainReaderForm> form;
};

// --- Status bar and hints -------------------------------------------------------------------------

TEST_F(PrefsCommands, HintsGoToTheStatusBarOnOneLine) {
    // The \r and the \n each turn into one space, which is why two spaces are expected between the
    // words.
    QStatusTipEvent tip(u"Opens\r\na new view"_s);
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(form->Nav().stBarMain->text(), u"Opens  a new view"_s);
    // A hint of 200 characters is cut to its first 150 and three dots are added, 153 in all.
    QStatusTipEvent longTip(QString(200, u'h'));
    QApplication::sendEvent(form.get(), &longTip);
    EXPECT_EQ(form->Nav().stBarMain->text(), QString(150, u'h') + u"..."_s);
}

// Only the first temporary text saves what the label showed. If the second saved again, restoring
// would bring back "Indexing 1..." instead of "Ready".
TEST_F(PrefsCommands, TemporaryStatusTextsStackAndRestoreTheTextBeforeTheFirst) {
    form->Nav().stBarMain->setText(u"Ready"_s);
    Utils::ShowStatusText(u"Indexing 1..."_s);
    Utils::ShowStatusText(u"Indexing 2..."_s);
    EXPECT_EQ(form->Nav().stBarMain->text(), u"Indexing 2..."_s);
    EXPECT_TRUE(form->Nav().stBarMain->font().bold());
    // One restore ends both temporary texts. The label is looked at after Settle, so the restore
    // may wait for the event loop.
    Utils::RestoreStatusText();
    Settle();
    EXPECT_EQ(form->Nav().stBarMain->text(), u"Ready"_s);
    EXPECT_FALSE(form->Nav().stBarMain->font().bold());
}

TEST_F(PrefsCommands, HintsOffHideToolTipsButTheNewTitlesOne) {
    auto* button = new QToolButton(form.get());
    button->setToolTip(u"A plain hint"_s);
    button->show();
    form->cmdNewTitles->setToolTip(u"3 new titles"_s);
    form->cmdNewTitles->show();
    // Asks for a widget's tooltip as hovering would and returns the text shown, or an empty string
    // if no tip appears.
    const auto tipOf = [](QWidget* widget) {
        // A hidden tip fades out first.
        QToolTip::hideText();
        // The loop runs at least once, since the timer is not valid yet, and then until the old
        // tip is gone or three seconds have passed. Without the wait, the tip of the previous call
        // could still be visible and be taken for the answer of this one.
        for (QElapsedTimer waited; !waited.isValid() || (QToolTip::isVisible() && waited.elapsed() < 3000);) {
            if (!waited.isValid())
                waited.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipOf(button), u"A plain hint"_s);
    // The setting is read when a tip is requested, so it takes effect without applying the
    // preferences.
    Config::Write(settings, ShellSettings::kShowHints, false);
    EXPECT_EQ(tipOf(button), QString());
    EXPECT_EQ(tipOf(form->cmdNewTitles), u"3 new titles"_s);
    QToolTip::hideText();
}

// --- Preferences --------------------------------------------------------------------------------

TEST_F(PrefsCommands, PreferencesRegisterTheClipboardKeysAndRestartSpelling) {
    // The window takes ownership of the recorder; the plain pointer is kept just to read the
    // registered keys.
    auto* hotKeys = new TRecordingHotKeys;
    form->HotKeys().SetGlobalHotKeys(std::unique_ptr<IGlobalHotKeys>(hotKeys));
    auto* book = Book(form->Views().NewBookView(QString(), true));
    Config::Write(settings, ShellSettings::kClipHotKey, true);
    // Both hot keys are asked for, but the disabled monitor has to keep the paste key out of the
    // result.
    settings.WriteBool(u"clipview"_s, u"disable"_s, true);
    Config::Write(settings, ShellSettings::kClipHotKeyParse, true);
    form->ApplyPreferences();
    // The monitor is off: no paste key; the parse key (P).
    EXPECT_EQ(hotKeys->Keys, (std::map<int, int>{{THotKeys::hkParse, 80}}));
    // The tab update happens inside ApplyPreferences, while the spelling restart is posted and
    // shows up only after the queue has run.
    EXPECT_EQ(book->WantTabsUpdates, 1);
    EXPECT_EQ(book->SpellingRestarts, 0); // posted
    Settle();
    EXPECT_EQ(book->SpellingRestarts, 1);
}

// The check mark means that monitoring is on, whereas the setting stores the opposite, Disable.
// Each click has to write the inverse of the new check state and then register the hot keys
// afresh.
TEST_F(PrefsCommands, TrayMonitorSwitchWritesDisableAndAppliesThePreferences) {
    auto* hotKeys = new TRecordingHotKeys;
    form->HotKeys().SetGlobalHotKeys(std::unique_ptr<IGlobalHotKeys>(hotKeys));
    form->HotKeys().RegisterPasteHotKey();
    // Opening the tray menu brings the check mark in line with the settings, so it must come
    // before the first click.
    form->mnuTrayPopup();
    EXPECT_TRUE(form->Actions().Action("mnuTrayClipMon")->isChecked());
    form->Actions().Action("mnuTrayClipMon")->trigger(); // unchecks itself first
    // The default is the opposite of the expected value here and in the second read below, so a
    // key that was never written fails the test.
    EXPECT_TRUE(settings.ReadBool(u"clipview"_s, u"Disable"_s, false));
    EXPECT_EQ(hotKeys->Keys, (std::map<int, int>{}));
    form->Actions().Action("mnuTrayClipMon")->trigger();
    EXPECT_FALSE(settings.ReadBool(u"clipview"_s, u"Disable"_s, true));
    // Monitoring again: the paste key (V), and no parse key.
    EXPECT_EQ(hotKeys->Keys, (std::map<int, int>{{THotKeys::hkPaste, 86}}));
}

TEST_F(PrefsCommands, PreferencesOfANeverShownWindowShowItWhileOpen) {
    // With this setting off the window counts as never shown. It has to become visible for the
    // dialog and return to its minimised state afterwards.
    Config::Write(settings, ProgramSettings::kMainShown, false);
    form->showMinimized();
    Settle();
    form->Actions().Action("actOptions")->trigger();
    EXPECT_EQ(appearance.PreferencesShown, 1);
    EXPECT_TRUE(appearance.VisibleDuringPreferences);
    EXPECT_TRUE(form->isMinimized());
    form->Actions().Action("actAbout")->trigger();
    EXPECT_EQ(appearance.Abouts, 1);
}

// --- Menus -----------------------------------------------------------------------------------------

class PrefsLanguages : public LanguageFolderTest {};

// A language file with a name entry is listed under that name, and one without it under its file
// name, as nameless shows. The object name is the file name in each case, and the check mark goes
// to the language in use.
TEST_F(PrefsLanguages, LanguageMenuIsFilledOnceWithTheFilesNames) {
    WriteBuiltInEnglish();
    WriteFile(u"deutsch.lng"_s, "[_main_]\nname='Deutsch'\n\n[Messages]\nrc_skin_none='[Keine Haut]'\n");
    WriteFile(u"nameless.lng"_s, "[Messages]\nrc_skin_none='[none]'\n");
    UseFolder(u"deutsch"_s);
    TbsPolyglotManager* previous = GetPolyglotManager();
    // The manager is global. The inner block makes sure the window is gone before the previous
    // manager is put back.
    SetPolyglotManager(&manager);
    {
        TTntMemIniFile settings{QString{}};
        TMainReaderForm form(settings);
        form.BuildPrefsCommands();
        form.mnuLangsPopup();
        // Opening the menu a second time must not add entries again: three captions are expected
        // below, not six.
        form.mnuLangsPopup();
        QStringList captions, checked;
        for (QAction* item : form.findChild<QMenu*>(u"mnuLangs"_s)->actions()) {
            captions << item->text() + u"="_s + item->objectName();
            if (item->isChecked())
                checked << item->objectName();
        }
        // Sorted so that the order in which the folder lists its files does not matter.
        captions.sort();
        EXPECT_EQ(captions, (QStringList{u"Deutsch=deutsch"_s, u"English=english"_s, u"nameless=nameless"_s}));
        EXPECT_EQ(checked, QStringList{u"deutsch"_s});
    }
    SetPolyglotManager(previous);
}

// Without Ctrl the first command makes a view and the second only focuses it. With Ctrl a second
// view is made and the first gets no further focus, so its count stays at 1.
TEST_F(PrefsCommands, SearchWithCtrlAlwaysOpensANewSearchView) {
    form->Actions().Action("actSearch")->trigger();
    ASSERT_EQ(form->Views().SearchViews().size(), 1);
    auto* first = static_cast<TPrefsSearchView*>(form->Views().SearchViews().front());
    form->Actions().Action("actSearch")->trigger();
    EXPECT_EQ(form->Views().SearchViews().size(), 1);
    EXPECT_EQ(first->Focused, 1);
    ctrl = true;
    form->Actions().Action("actSearch")->trigger();
    EXPECT_EQ(form->Views().SearchViews().size(), 2);
    EXPECT_EQ(first->Focused, 1);
}

TEST_F(PrefsCommands, BookNameItemsKeepOneChecked) {
    auto* tree = new TfmBibleTree(form.get());
    form->BibleTree().fmBibleTree = tree;
    // Kind 3 goes with the Short item and kind 1 with the Default item. The kind is set before the
    // toolbar is attached, which then checks the matching item.
    tree->SetBookNameKind(3);
    form->BibleTree().AttachBibleTreeToolbar();
    ASSERT_TRUE(form->Actions().Action("cmdBibleTreeNamesShort")->isChecked());
    // Clicking the checked item unchecks it before the handler runs.
    form->Actions().Action("cmdBibleTreeNamesShort")->trigger();
    EXPECT_TRUE(form->Actions().Action("cmdBibleTreeNamesShort")->isChecked());
    EXPECT_FALSE(form->Actions().Action("cmdBibleTreeNamesDefault")->isChecked());
    EXPECT_EQ(tree->BookNameKind(), 3);
    form->Actions().Action("cmdBibleTreeNamesDefault")->trigger();
    EXPECT_TRUE(form->Actions().Action("cmdBibleTreeNamesDefault")->isChecked());
    EXPECT_FALSE(form->Actions().Action("cmdBibleTreeNamesShort")->isChecked());
    EXPECT_EQ(tree->BookNameKind(), 1);

    form->BibleTree().edtBibleTreeNumberingFormat->setText(u"%s (%d)"_s);
    // Accepting the text stores the format in the tree and also switches its use on.
    form->BibleTree().edtBibleTreeNumberingFormatAcceptText(u"%s (%d)"_s);
    EXPECT_EQ(tree->CaptionFormat(), u"%s (%d)"_s);
    EXPECT_TRUE(tree->UseCaptionFormat());
    // Restoring must reset both the tree and the edit box; otherwise the box would go on showing a
    // format that is no longer in use.
    form->Actions().Action("cmdBibleTreeNumberingFormatRestore")->trigger();
    EXPECT_EQ(tree->CaptionFormat(), u"%d. %s"_s);
    EXPECT_EQ(form->BibleTree().edtBibleTreeNumberingFormat->text(), u"%d. %s"_s);
}

// The fixture starts with empty settings, so the first check shows the default. The click is then
// checked in the settings rather than in the item, which proves that the choice is stored.
TEST_F(PrefsCommands, BibleTreeIconsAreOffUntilTheUserSwitchesThemOn) {
    auto* tree = new TfmBibleTree(form.get());
    form->BibleTree().fmBibleTree = tree;
    form->BibleTree().AttachBibleTreeToolbar();
    QAction* icons = form->Actions().Find("cmdBibleTreeShowIcons");
    ASSERT_NE(icons, nullptr);
    EXPECT_FALSE(icons->isChecked()) << "a settings file without the key";
    icons->trigger();
    EXPECT_TRUE(Config::Read(settings, ShellSettings::kBibleTreeIcons));
}

// --- Skins -------------------------------------------------------------------------------------

TEST_F(PrefsCommands, SkinMenuWithAndWithoutTheBorderOption) {
    // Five entries are expected: a nameless label, a separator and the three skins. The border
    // entry is missing because the settings do not offer it yet.
    form->Skins().cmdSkinPopup();
    EXPECT_EQ(SkinEntries(), (QStringList{u"label"_s, u"-"_s, u"cmd_skin_default_x2"_s, u"cmd_skin_1_1"_s,
                                          u"cmd_skin_2_2"_s}));
    // Built once: a second opening keeps the entries.
    form->Skins().cmdSkinClosePopup();
    form->Skins().cmdSkinPopup();
    EXPECT_EQ(SkinEntries().size(), 5);
    form->Skins().cmdSkinClosePopup();

    Config::Write(settings, ShellSettings::kSkinCaptionEnable, true);
    // The menu is filled only when it is empty, so a changed setting shows after clearing it. The
    // count then goes from 5 to 7, with the border entry in front.
    form->Skins().Menu()->clear(); // as after a change of language
    form->Skins().cmdSkinPopup();
    const QStringList entries = SkinEntries();
    ASSERT_EQ(entries.size(), 7);
    EXPECT_EQ(entries[0], u"cmd_skin_border_x1"_s);
    // The wish for a border was never written here, so the tick shows that it counts as on by
    // default.
    EXPECT_TRUE(form->Skins().Menu()->actions().front()->isChecked());
    form->Skins().cmdSkinClosePopup();
}

// The skinned border: on at start when offered, wanted and skinned; the
// entry and "[No skin]" switch it, on the main window and the picture viewer.
TEST_F(PrefsCommands, TheSkinnedBorderFollowsTheEntryAndTheSkin) {
    // Notes the last state passed on to the picture viewer, which has to follow the main window at
    // each switch.
    struct TBorderTools final : ShellFakes::TFakeStudyTools {
        void SetPictureViewerSkinnedBorder(bool on) override { Viewer = on; }
        bool Viewer = false;
    } tools;
    // The hook comes after the tools object, so it is destroyed first and the object outlives its
    // registration.
    TScopedHook<IStudyTools*> toolsHook{SetStudyTools, &tools};
    QMenuBar* menu = form->tlbxMainMenu;
    if (!menu) { // the fixture builds no menus: one in their place
        menu = new QMenuBar(form.get());
        form->setMenuBar(menu);
    }
    form->Skins().UpdateBorder();
    EXPECT_FALSE(form->Skins().Border().IsOn()) << "not offered";
    EXPECT_FALSE(form->windowFlags() & Qt::FramelessWindowHint);

    Config::Write(settings, ShellSettings::kSkinCaptionEnable, true);
    form->Skins().UpdateBorder(); // as at start
    ASSERT_TRUE(form->Skins().Border().IsOn());
    EXPECT_TRUE(tools.Viewer);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    // Qt hides a window when its flags change, so switching the border has to show the window
    // again.
    EXPECT_TRUE(form->isVisible());
    TSkinnedTitleBar* bar = form->Skins().Border().TitleBar();
    // Qt keeps the marker [*] in windowTitle as the place for its modified sign; the caption has
    // to leave it out.
    EXPECT_EQ(bar->lblCaption->text(), form->windowTitle().remove(u"[*]"_s));
    EXPECT_TRUE(form->menuWidget()->isAncestorOf(menu)) << "the menu stays, below the bar";
    // The positions of the bar and the menu are compared only after the layout has run.
    Settle();
    EXPECT_LT(bar->mapTo(form.get(), QPoint()).y(), menu->mapTo(form.get(), QPoint()).y());

    // Emptying the menu makes the next opening build it anew, now with the border entry.
    form->Skins().Menu()->clear();
    form->Skins().cmdSkinPopup();
    QAction* entry = form->Skins().Menu()->findChild<QAction*>(u"cmd_skin_border_x1"_s);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isChecked());
    entry->trigger(); // unticked
    EXPECT_FALSE(Config::Read(settings, ShellSettings::kSkinCaption));
    EXPECT_FALSE(form->Skins().Border().IsOn());
    EXPECT_FALSE(tools.Viewer);
    // The wrapper that held the bar and the menu is gone, and the same menu bar is the window's
    // menu widget again.
    EXPECT_EQ(form->menuWidget(), menu);
    EXPECT_FALSE(form->windowFlags() & Qt::FramelessWindowHint);
    entry->trigger(); // ticked again
    EXPECT_TRUE(form->Skins().Border().IsOn());
    // The entry is still ticked at this point. Choosing no skin switches the border off all the
    // same, so the tick alone does not decide.
    form->Skins().Menu()->findChild<QAction*>(u"cmd_skin_default_x2"_s)->trigger();
    form->Skins().cmdSkinClosePopup();
    EXPECT_FALSE(form->Skins().Border().IsOn()) << "no skin, no skinned border";
    EXPECT_FALSE(tools.Viewer);
}

TEST_F(PrefsCommands, APreviewIsUndoneWhenTheMenuClosesWithoutAChoice) {
    form->Skins().cmdSkinPopup();
    QAction* aluminum = form->Skins().Menu()->findChild<QAction*>(u"cmd_skin_2_2"_s);
    ASSERT_NE(aluminum, nullptr);
    // Hovering only starts a 600 ms timer. The test calls the timer's step directly instead of
    // waiting for it.
    form->Skins().PreviewSkinLater(aluminum);
    EXPECT_TRUE(form->Skins().PreviewTimer()->isActive());
    EXPECT_EQ(form->Skins().PreviewTimer()->interval(), 600);
    form->Skins().PreviewSkin(); // the timer fires
    EXPECT_EQ(appearance.Current, u"Aluminum"_s);
    // Nothing was triggered, so closing must bring back the skin that was current before the
    // preview.
    form->Skins().cmdSkinClosePopup();
    EXPECT_EQ(appearance.Current, u"Office 2010 Blue"_s);
    EXPECT_FALSE(form->Skins().PreviewTimer()->isActive());
}

TEST_F(PrefsCommands, ChoosingASkinStoresItAndNoSkinStoresDefault) {
    form->Skins().cmdSkinPopup();
    form->Skins().PreviewSkinLater(form->Skins().Menu()->findChild<QAction*>(u"cmd_skin_2_2"_s));
    // Choosing the entry must also stop the pending preview, which could otherwise fire after the
    // menu has closed.
    form->Skins().Menu()->findChild<QAction*>(u"cmd_skin_2_2"_s)->trigger();
    EXPECT_FALSE(form->Skins().PreviewTimer()->isActive());
    form->Skins().cmdSkinClosePopup();
    EXPECT_EQ(appearance.Current, u"Aluminum"_s);
    EXPECT_EQ(Config::Read(settings, ShellSettings::kSkin, QString()), u"Aluminum"_s);
    // The default passed is true, so a false result proves that the choice wrote the value.
    EXPECT_FALSE(Config::Read(settings, ShellSettings::kSkinUser, true));

    form->Skins().cmdSkinPopup();
    form->Skins().Menu()->findChild<QAction*>(u"cmd_skin_default_x2"_s)->trigger();
    form->Skins().cmdSkinClosePopup();
    EXPECT_EQ(appearance.Current, u"Default"_s);
    // Choosing no skin stores the name Default and not an empty value; the empty default of the
    // read shows the difference.
    EXPECT_EQ(Config::Read(settings, ShellSettings::kSkin, QString()), u"Default"_s);
}

// --- New modules -------------------------------------------------------------------------------

class PrefsAnnouncements : public PrefsCommands {
protected:
    // Creates a real dictionary file in the temporary folder. The abbreviation is also the file
    // name, so each dictionary of a test needs its own. The caller owns the result and has to keep
    // it alive while a view may refer to it.
    std::unique_ptr<TDictionary> MakeDictionary(const QString& abbreviation) {
        TNewModuleInfo info;
        info.Title = abbreviation + u" dictionary"_s;
        info.Abbreviation = abbreviation;
        info.ContentType = "rtf";
        return TDictionary::CreateNew(dir.filePath(abbreviation + u".ovm"_s), info);
    }
    QTemporaryDir dir;
};

TEST_F(PrefsAnnouncements, YesToAllAtTheFirstQuestionAsksNoMore) {
    auto* bound = Book(form->Views().NewBookView(QString(), true));
    bound->TakesTabs = true;
    std::vector<std::unique_ptr<TDictionary>> modules;
    for (const QString& name : {u"One"_s, u"Two"_s, u"Three"_s})
        modules.push_back(MakeDictionary(name));
    answers = {IDYESTOALL};
    // The answer "yes to all" is remembered between calls, so a batch starts by clearing it.
    form->ResetAnnounceAnswerSeam();
    for (size_t i = 0; i < modules.size(); ++i) {
        bool stopped = false;
        // The second argument tells whether more modules follow: true for One and Two, false for
        // Three. Only a module with others behind it can raise the question about continuing.
        EXPECT_EQ(form->ShowModuleInBookViewSeam(modules[i].get(), i + 1 < modules.size(), stopped), bound);
        EXPECT_FALSE(stopped);
    }
    ASSERT_EQ(boxes.size(), 2); // the first question, then the last one's plain notice
    EXPECT_TRUE(boxes[0].contains(u"Abbreviation: One"_s));
    EXPECT_TRUE(boxes[0].contains(u"continue with the rest"_s));
    EXPECT_FALSE(boxes[1].contains(u"continue with the rest"_s));
    EXPECT_EQ(bound->Tabs.size(), 3);
}

// More modules are announced to follow, so the box asks, and No is passed back through the stopped
// flag. The caller has to end its loop on it.
TEST_F(PrefsAnnouncements, NoStopsTheBatch) {
    auto* bound = Book(form->Views().NewBookView(QString(), true));
    bound->TakesTabs = true;
    auto module = MakeDictionary(u"One"_s);
    answers = {IDNO};
    bool stopped = false;
    form->ShowModuleInBookViewSeam(module.get(), true, stopped);
    EXPECT_TRUE(stopped);
}

// The bound view takes nothing, so the others are searched, first all of them for a layout and
// then for tabs. The view that takes tabs was made first; trying both ways view by view would have
// picked it instead of the third.
TEST_F(PrefsAnnouncements, AnotherViewsLayoutTakesItBeforeAnyTab) {
    auto* other = Book(form->Views().NewBookView(QString(), true));
    auto* third = Book(form->Views().NewBookView(QString(), true));
    form->Views().NewBookView(QString(), true); // the bound view: made last, the active one
    other->TakesTabs = true;
    third->TakesInLayout = true;
    auto module = MakeDictionary(u"One"_s);
    IBookView* view = nullptr;
    EXPECT_TRUE(form->ShowModuleInBookView(module.get(), view, true, false));
    EXPECT_EQ(view, third);
    EXPECT_TRUE(other->Tabs.isEmpty());
    EXPECT_TRUE(boxes.isEmpty()); // silent
}

// Declining still returns true, so the result does not say whether the module is shown; the view
// pointer does, and it stays null.
TEST_F(PrefsAnnouncements, NoViewCanShowItAndTheUserDeclinesANewOne) {
    form->Views().NewBookView(QString(), true);
    auto module = MakeDictionary(u"One"_s);
    answers = {IDNO};
    IBookView* view = nullptr;
    EXPECT_TRUE(form->ShowModuleInBookView(module.get(), view, false, false));
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(form->Views().BookViews().size(), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(u"create a new Book view"_s));

    // With Yes the module gets a new view and is set as its single module. The new view accepts
    // neither tabs nor layouts, so this way does not depend on those answers.
    answers = {IDYES};
    EXPECT_TRUE(form->ShowModuleInBookView(module.get(), view, false, false));
    ASSERT_EQ(form->Views().BookViews().size(), 2);
    EXPECT_EQ(view, form->Views().BookViews().back());
    EXPECT_EQ(Book(view)->Single, module.get());
}

// --- Maximised views -----------------------------------------------------------------------------

TEST_F(PrefsCommands, MaximisingASidePanelHidesTheRestAndRestoringBringsItsSizeBack) {
    IBookView* side = form->Views().NewBookView(QString(), true);
    IBibleView* middle = form->Views().NewBibleView(QString(), true);
    TTbxDockablePanelEx* panel = PanelOf(side);
    TTbxDockablePanelEx* middlePanel = PanelOf(middle);
    panel->DockTo(form->Docks().mdckRight);
    // The sizes are given values of their own before maximising, so that the checks after the
    // restore can tell them from defaults.
    panel->SetDockedWidth(240);
    panel->SetDockedHeight(310);
    middlePanel->DockTo(form->Docks().mdckMain);
    Settle();

    // Maximising moves the panel from the right dock to the main one, hides the four side docks
    // and hides the panel that was already in the main dock.
    form->Maximized().actMaximizeViewExecute(panel);
    EXPECT_EQ(form->Views().MaximizedPanel(), panel);
    EXPECT_TRUE(form->Actions().Action("actMaximizeView")->isChecked());
    EXPECT_TRUE(panel->Maximized());
    EXPECT_EQ(panel->CurrentDock(), form->Docks().mdckMain);
    for (TMultiDock* dock : {form->Docks().mdckLeft, form->Docks().mdckRight, form->Docks().mdckTop, form->Docks().mdckBottom})
        EXPECT_TRUE(dock->isHidden()) << dock->objectName().toStdString();
    EXPECT_TRUE(middlePanel->isHidden());

    // The action's own item restores.
    form->Actions().Action("actMaximizeView")->trigger();
    EXPECT_EQ(form->Views().MaximizedPanel(), nullptr);
    EXPECT_FALSE(form->Actions().Action("actMaximizeView")->isChecked());
    EXPECT_FALSE(panel->Maximized());
    // The restore must undo the move as well as the hiding: the panel has to remember its former
    // dock, width and height, since the main dock gives it another place.
    EXPECT_EQ(panel->CurrentDock(), form->Docks().mdckRight);
    EXPECT_EQ(panel->DockedWidth(), 240);
    EXPECT_EQ(panel->DockedHeight(), 310);
    EXPECT_FALSE(form->Docks().mdckRight->isHidden());
    EXPECT_FALSE(middlePanel->isHidden());
}

TEST_F(PrefsCommands, AFloatingViewIsNotMaximisedAndNoViewGivesAWarning) {
    // Triggering a checkable action ticks it first. With no view to maximise, the handler has to
    // take the tick off again after the warning.
    form->Actions().Action("actMaximizeView")->trigger();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(u"Please, click first on the view"_s));
    EXPECT_FALSE(form->Actions().Action("actMaximizeView")->isChecked());

    IBookView* view = form->Views().NewBookView(QString(), true);
    TTbxDockablePanelEx* panel = PanelOf(view);
    panel->SetFloating(true);
    // A refused panel must leave everything as it was: no maximised panel, no tick, no hidden
    // dock, and the view still floating.
    form->Maximized().actMaximizeViewExecute(panel);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith(u"You cannot maximize a floating view."_s));
    EXPECT_EQ(form->Views().MaximizedPanel(), nullptr);
    EXPECT_FALSE(form->Actions().Action("actMaximizeView")->isChecked());
    EXPECT_FALSE(form->Docks().mdckLeft->isHidden());
    EXPECT_TRUE(panel->Floating());
}

TEST_F(PrefsCommands, ALayoutSavedMaximisedComesBackMaximised) {
    IBookView* view = form->Views().NewBookView(QString(), true);
    // The second view is made later, so the first one has to be found by its panel name and not by
    // being the newest.
    form->Views().NewBookView(QString(), true);
    TTbxDockablePanelEx* panel = PanelOf(view);
    form->Maximized().MaximizeViewByPanelName(panel->objectName());
    EXPECT_EQ(form->Views().MaximizedPanel(), panel);
    EXPECT_TRUE(form->Actions().Action("actMaximizeView")->isChecked());
    // Views are removed or layouts applied only after a restore.
    form->Maximized().RestoreMaximizedView();
    EXPECT_EQ(form->Views().MaximizedPanel(), nullptr);
    EXPECT_FALSE(form->Actions().Action("actMaximizeView")->isChecked());
    // The panel's own button goes the same way.
    panel->ToggleMaximize();
    EXPECT_EQ(form->Views().MaximizedPanel(), panel);
    panel->ToggleMaximize();
    EXPECT_EQ(form->Views().MaximizedPanel(), nullptr);
}

// --- Small commands ---------------------------------------------------------------------------

TEST_F(PrefsCommands, CtrlClickOnARangeCopiesTheCurrentVerseOnly) {
    // The label holds a range. With Ctrl the text is cut before the dash, giving "Gen. 1:1";
    // without Ctrl the whole range is copied, with an HTML form beside the plain text.
    form->Nav().stBarCurVerse->setText(u"Gen. 1:1-2:3"_s);
    ctrl = true;
    form->Nav().stBarCurVerseClick();
    EXPECT_EQ(QApplication::clipboard()->text(), u"Gen. 1:1"_s);
    ctrl = false;
    form->Nav().stBarCurVerseClick();
    EXPECT_EQ(QApplication::clipboard()->text(), u"Gen. 1:1-2:3"_s);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());
}

TEST_F(PrefsCommands, TrayRestoreBringsBackAMinimisedWindow) {
    // Without a tray icon the restore command has to manage with the window alone.
    form->trayIcon = nullptr;
    form->showMinimized();
    // The window system may report the state change late, so events are processed before the state
    // is checked, here and after the restore.
    Settle();
    ASSERT_TRUE(form->isMinimized());
    form->Actions().Action("mnuRestore")->trigger();
    Settle();
    EXPECT_FALSE(form->isMinimized());
}

} // namespace
