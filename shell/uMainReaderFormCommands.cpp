// The main window's smaller menu commands: About, Preferences, copying
// verses, the Language, "Bible info" and Tools menus, the Search command,
// the tray menu and the Bible tree's toolbar; and the building of all the
// commands of this group.

#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bibleview/uFrmCopyVerses.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/uUtils.h"
#include "foundation/text/TextUtils.h"
#include "markup/render/VerseCopy.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/api/MainMessages.h"
#include "shell/api/ShellServices.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/nav/ViewEvents.h"
#include "shell/rules/StatusHints.h"
#include "shell/uMainReaderFormPrefs_p.h"
#include "shell/views/MaximizedView.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/Welcome.h"
#include "shell/window/WindowSkins.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

using namespace ShellSettings;

namespace {

using SettingsSections::General;
const QString ClipView = QStringLiteral("clipview");
const QString DefaultNumberingFormat = QStringLiteral("%d. %s");

// Tool tips show only while "show.hints" is on, except the one of the
// "New Titles..." item, which lists the new titles.
class THintFilter final : public QObject {
public:
    explicit THintFilter(TMainReaderForm& form) : FForm(form) {}

protected:
    // The filter is installed on the application object, so events of all its widgets pass through
    // here first. Anything but a tool tip request is let through at once. For a tool tip, true
    // stops the event before its widget sees it, so no tip appears.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        // Both sides are compared as QObject pointers. While cmdNewTitles is null nothing counts
        // as that item, and the setting alone decides.
        const bool newTitles = FForm.cmdNewTitles && watched == static_cast<QObject*>(FForm.cmdNewTitles);
        // The answer is negated because the rule says whether to show, while an event filter
        // returns true to suppress. The setting is read again on each request, so a change takes
        // effect without reinstalling the filter.
        return !StatusHints::ShowHint(Config::Read(FForm.Settings(), kShowHints), newTitles);
    }

private:
    TMainReaderForm& FForm;
};

// Gives the visible volumes by short title, ignoring case, for the copy dialog and the "Bible
// info" menu. Without a volume manager the list is empty. The sort is stable, so titles that
// differ only in case, such as "asv" and "ASV", keep the order the manager gave them.
TVolumes SortedVisibleVolumes() {
    TVolumeManager* manager = VolumeManager();
    if (!manager)
        return {};
    TVolumes volumes = manager->VisibleVolumes();
    std::stable_sort(volumes.begin(), volumes.end(), [](const TVolumePtr& a, const TVolumePtr& b) {
        return a->ShortTitle().compare(b->ShortTitle(), Qt::CaseInsensitive) < 0;
    });
    return volumes;
}

} // namespace

// --- Building ---------------------------------------------------------------------------------------

void TMainReaderForm::BuildPrefsCommands() {
    // Made before anything else, since the hint filter is stored in it and the answer reset at the
    // end of this method writes to it.
    FPrefs.reset(new TPrefs);
    TActionList& actions = *FActions;
    // Registers a command and connects its slot to triggered, not toggled. Code can therefore call
    // setChecked on such an item without running the command, which mnuTrayPopup relies on.
    const auto action = [this, &actions](const char* name, const QString& text, auto slot,
                                         TActionList::TGroup group = TActionList::TGroup::Menu) {
        QAction* item = actions.Add(name, text, group);
        connect(item, &QAction::triggered, this, slot);
        return item;
    };
    const auto menu = [this](const char* name, const QString& title) {
        auto* item = new QMenu(title, this);
        item->setObjectName(QLatin1String(name));
        return item;
    };
    QAction* about = action("actAbout", QStringLiteral("&About..."), [this] { actAboutExecute(); });
    QAction* options = action("actOptions", QStringLiteral("&Preferences..."), [this] { actOptionsExecute(); });
    // Their keys act while they are in no menu shown.
    QAction* copyVerses = actions.Find("actCopyVerses");
    // The command may already be registered. It is then reused with the slot it has, and only the
    // shortcut is set here, so F5 does not end up on two actions.
    if (!copyVerses)
        copyVerses = action("actCopyVerses", QStringLiteral("Copy verses..."), [this] { actCopyVersesExecute(); });
    copyVerses->setShortcut(QKeySequence(Qt::Key_F5));
    actions.SetWindowShortcuts("actCopyVerses", copyVerses->shortcuts());
    QAction* search =
        action("actSearch", QStringLiteral("&Search"), [this] { actSearchExecute(); }, TActionList::TGroup::Window);
    search->setShortcut(QKeySequence(Qt::Key_F3));
    QAction* importNotes =
        action("actImportNotes", QStringLiteral("Import personal notes..."), [this] { actImportNotesExecute(); });
    QAction* bookProperties =
        action("actBookProperties", QStringLiteral("Book properties..."), [this] { actBookPropertiesExecute(); });
    QAction* installModules =
        action("actInstallModules", QStringLiteral("Install Modules..."), [this] { actInstallModulesExecute(); });
    QAction* newCmt = action("cmdNewCmt", QStringLiteral("New user module..."), [this] { cmdNewCmtClick(); });
    QAction* welcomeScreen =
        action("cmdWelcomeScreen", QStringLiteral("Welcome Screen..."), [this] { FWelcome->cmdWelcomeScreenClick(); });
    QAction* forum = action("cmdForum", QStringLiteral("Visit online forum..."), [this] { cmdForumClick(); });
    QAction* homePage = action("cmdHomePage", QStringLiteral("Orvanto home page"), [this] { cmdHomePageClick(); });
    // A placeholder with an empty slot, hidden until mnuToolsPopup lends it the text, icon and
    // effect of the active Bible view's own options action.
    QAction* bibleViewOptions = action("cmdBibleViewOptions", QStringLiteral("Bible view options"), [] {});
    bibleViewOptions->setVisible(false);

    mnuLangs = menu("mnuLangs", QStringLiteral("&Language"));
    // The three menus are filled or adjusted as they open, so building the window neither reads
    // the language files nor lists the volumes.
    connect(mnuLangs, &QMenu::aboutToShow, this, [this] { mnuLangsPopup(); });
    mnuBibleInfo = menu("mnuBibleInfo", QStringLiteral("Bible info"));
    connect(mnuBibleInfo, &QMenu::aboutToShow, this, [this] { mnuBibleInfoPopup(); });
    QMenu* cmdSkin = FSkins->BuildMenu();
    mnuTools = menu("mnuTools", QStringLiteral("&Tools"));
    connect(mnuTools, &QMenu::aboutToShow, this, [this] { mnuToolsPopup(); });

    if (auto* file = findChild<QMenu*>(QStringLiteral("mnuFile"))) {
        QAction* exit = actions.Find("actExit");
        // The items go above Exit when Exit is in this menu. Otherwise the position is null, which
        // makes insertActions and insertSeparator append at the end.
        QAction* before = exit && file->actions().contains(exit) ? exit : nullptr;
        file->insertActions(before, {newCmt, importNotes, installModules, bookProperties});
        file->insertSeparator(before);
    }
    if (auto* view = findChild<QMenu*>(QStringLiteral("mnuView"))) {
        view->addSeparator();
        view->addMenu(mnuLangs);
        view->addMenu(cmdSkin);
    }
    mnuTools->addAction(search);
    mnuTools->addAction(copyVerses);
    mnuTools->addAction(action("actOrganizeXRefs", QStringLiteral("Organize cross references..."),
                               [this] { actOrganizeXRefsExecute(); }));
    mnuTools->addSeparator();
    mnuTools->addAction(bibleViewOptions);
    mnuTools->addAction(options);
    if (tlbxMainMenu) {
        QAction* help = nullptr;
        if (auto* helpMenu = findChild<QMenu*>(QStringLiteral("mnuHelp")))
            help = helpMenu->menuAction();
        // Tools is placed to the left of Help. If there is no Help menu, the null position puts it
        // last on the bar.
        tlbxMainMenu->insertMenu(help, mnuTools);
    }
    if (auto* help = findChild<QMenu*>(QStringLiteral("mnuHelp"))) {
        help->addSeparator();
        help->addMenu(mnuBibleInfo);
        help->addAction(welcomeScreen);
        help->addAction(forum);
        help->addAction(homePage);
        help->addSeparator();
        help->addAction(about);
    }

    // The tray menu.
    QAction* clipMon =
        action("mnuTrayClipMon", QStringLiteral("Enable clipboard monitor"), [this] { mnuTrayClipMonClick(); });
    clipMon->setCheckable(true);
    QAction* restore = action("mnuRestore", QStringLiteral("Restore"), [this] {
        // Queued, so the window is restored from the event loop after the tray menu's own handling
        // has returned. With the window as context, the call is dropped if the window is destroyed
        // first.
        QMetaObject::invokeMethod(this, [this] {
            showNormal();
            raise();
            activateWindow();
        }, Qt::QueuedConnection);
    });
    QAction* parseClipboard = action("mnuParseClipboard", QStringLiteral("Parse clipboard contents now..."),
                                     [] { StudyTools().ParseClipboardNow(); });
    if (trayIcon) {
        QMenu* mnuTray = trayIcon->contextMenu();
        // The tray icon does not take ownership of its context menu, so a menu made here gets the
        // window as parent.
        if (!mnuTray) {
            mnuTray = new QMenu(this);
            mnuTray->setObjectName(QStringLiteral("mnuTray"));
            trayIcon->setContextMenu(mnuTray);
        }
        // Emptied first, so items already in a reused menu do not stand beside the ones added
        // below. Actions that belong to the window are only taken out of the menu, not deleted.
        mnuTray->clear();
        mnuTray->addActions({clipMon, parseClipboard});
        mnuTray->addSeparator();
        mnuTray->addAction(options);
        mnuTray->addAction(restore);
        mnuTray->addSeparator();
        mnuTray->addAction(actions.Find("actExit"));
        connect(mnuTray, &QMenu::aboutToShow, this, [this] { mnuTrayPopup(); });
    }

    // The Bible tree's toolbar and its options.
    FTree->BuildToolbar();

    // Hooks of the window.
    OnAppHint = [this](const QString& hint) { AppHint(hint); };
    // FPrefs owns the filter and the application only refers to it. Qt drops a filter from the
    // application when the filter object is destroyed.
    FPrefs->HintFilter = std::make_unique<THintFilter>(*this);
    qApp->installEventFilter(FPrefs->HintFilter.get());
    FMaximized->Build();
    // Opens the preferences for the given volume, where actOptionsExecute passes none. The update
    // check is started after the dialog call in both.
    FEvents->OnShowBiblePreferences = [this](const TVolumePtr& volume) {
        Appearance().ShowPreferences(this, volume);
        ModuleManagement().StartAutoUpdateCheck(this);
    };
    if (polTr) {
        polTr->BeforeTranslate = [this](TbsPolyglotTranslator&) { polTrBeforeTranslate(); };
        polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { polTrAfterTranslate(); };
    }
    if (TMainMessageTable* table = MessageTable())
        table->SetHandler(WM_OV_RESTARTLIVESPELLING, [this](const TMainMessageEvent&) -> intptr_t {
            RestartLiveSpelling();
            return 0;
        });
    FNav->WatchControls();
    ShowModuleInBookViewSeam = [this](TModule* module, bool batch, bool& stopped) {
        IBookView* view = nullptr;
        // ShowModuleInBookView returns success, while the caller wants to know whether it was
        // stopped, hence the negation. The view stays null unless the call sets it, so a null
        // result has to be expected.
        stopped = !ShowModuleInBookView(module, view, false, batch);
        return view;
    };
    ResetAnnounceAnswerSeam = [this] { FPrefs->YesToAll = false; };
}

// --- About, Preferences, copy verses ----------------------------------------------------------------

void TMainReaderForm::actAboutExecute() { Appearance().ShowAbout(this); }

void TMainReaderForm::actOptionsExecute() {
    // A window never shown (started minimised, reached from the tray) comes
    // up while the dialog is open.
    const bool neverShown = !FSettings.ReadBool(General, QStringLiteral("main.shown"), false);
    if (neverShown)
        showNormal();
    Appearance().ShowPreferences(this, nullptr);
    if (neverShown)
        showMinimized();
    ModuleManagement().StartAutoUpdateCheck(this);
}

void TMainReaderForm::actCopyVersesExecute(int menuVerse) {
    IBibleView* view = FViews->ActiveBibleView();
    TCopyDialogRequest request;
    // A positive menuVerse is the verse to start from; 0 or less means the view's current verse.
    // With menuVerse 5 the rule gets the selection and 5, with 0 it gets the selection and
    // VerseAbsolute. Without an active Bible view the range keeps its default, and the dialog
    // still opens.
    if (view)
        request.Range =
            StatusHints::CopyVersesRange(view->SelectedRange(), menuVerse > 0 ? menuVerse : view->VerseAbsolute());
    request.Volume = FNav->CurrentVolume();
    request.Section = FNav->GetActiveBibleViewSection();
    request.Volumes = SortedVisibleVolumes();
    ShowCopyVersesDialog(request);
}

void TMainReaderForm::actOrganizeXRefsExecute() {
    IBibleView* view = FViews->ActiveBibleView();
    // The active view's volume comes first. The current volume serves when there is no view or the
    // view has none.
    const TVolumePtr volume = view && view->Volume() ? view->Volume() : FNav->CurrentVolume();
    // The Bible views are refreshed only when the tool returns true.
    if (StudyTools().OrganizeXRefs(this, volume, FNav->GetActiveBibleViewSection()))
        ViewEvents().RefreshBibleViews();
}

// --- Menus that fill themselves ----------------------------------------------------------------------

void TMainReaderForm::mnuToolsPopup() {
    QAction* options = FViews->ActiveBibleView() ? FViews->ActiveBibleView()->OptionsAction() : nullptr;
    QAction* item = FActions->Action("cmdBibleViewOptions");
    item->setVisible(options != nullptr);
    if (!options)
        return;
    item->setText(options->text());
    item->setIcon(options->icon());
    // Removes all receivers of the item's signal, the empty slot and the view connected last time
    // included. Without this, connections would pile up: after three openings one click would
    // trigger the options three times.
    disconnect(item, &QAction::triggered, nullptr, nullptr);
    // The options action is the context object, so the connection ends with it and a closed view's
    // action is not called.
    connect(item, &QAction::triggered, options, [options] { options->trigger(); });
}

void TMainReaderForm::mnuLangsPopup() {
    // Filled only while empty, so later openings keep the entries, with their captions and check
    // marks, until something clears the menu.
    if (!mnuLangs->isEmpty())
        return;
    TbsPolyglotManager* manager = GetPolyglotManager();
    if (!manager)
        return;
    for (int i = 0; i < manager->GetLangCount(); ++i) {
        try {
            const QString language = manager->GetLangName(i);
            // The language name is also the file name: "German" is looked up as German.lng in the
            // languages folder.
            const QString file = QDir(manager->LangsDir()).filePath(language + QStringLiteral(".lng"));
            QString caption =
                QString::fromUtf8(GlobalUtils::StripQuotes(Utils::ReadIniFileValue(file, "_main_", "name", "")));
            if (caption.isEmpty())
                caption = language;
            QAction* item = mnuLangs->addAction(caption);
            // The object name keeps the bare language name, since the caption may be a different
            // text taken from the file. The item itself is what SelectLanguage receives.
            item->setObjectName(language);
            item->setCheckable(true);
            item->setChecked(language.compare(manager->CurrentLang(), Qt::CaseInsensitive) == 0);
            connect(item, &QAction::triggered, this, [this, item] { SelectLanguage(item); });
        } catch (const std::exception&) {
            // A language that cannot be listed is left out.
        }
    }
}

void TMainReaderForm::mnuBibleInfoPopup() {
    // As with the languages, an existing list is kept. A volume that becomes visible later appears
    // only after the menu has been emptied.
    if (!mnuBibleInfo->isEmpty())
        return;
    const TVolumes volumes = SortedVisibleVolumes();
    for (size_t i = 0; i < volumes.size(); ++i) {
        const TVolumePtr volume = volumes[i];
        QAction* item = mnuBibleInfo->addAction(volume->ShortTitle() + QStringLiteral("..."));
        // The number is the position in the sorted list, starting at 0, and not a lasting id of
        // the volume. The click does not use it: the lambda holds the volume pointer itself.
        item->setObjectName(QStringLiteral("mnuBibleInfo%1").arg(i));
        item->setStatusTip(QString::number(i));
        connect(item, &QAction::triggered, this, [this, volume] { FEvents->ShowVolumeInfo(volume); });
    }
}

void TMainReaderForm::actSearchExecute() {
    // Without Ctrl an open search view is reused: the active one, else the first in the list. With
    // Ctrl held, or with no search view open, a new one is made. CtrlHeld may be unset, which
    // counts as not held.
    if (!(FNav->CtrlHeld && FNav->CtrlHeld()))
        if (IBibleSearchView* view = FViews->ActiveSearchView() ? FViews->ActiveSearchView()
                                                       : (FViews->SearchViews().isEmpty() ? nullptr : FViews->SearchViews().front())) {
            view->FocusQueryInput();
            return;
        }
    FActions->Action("actNewSearchView")->trigger();
}

// --- The tray menu -----------------------------------------------------------------------------------

void TMainReaderForm::mnuTrayPopup() {
    // The setting says "Disable" and the item says "Enable", so the value is inverted. A missing
    // setting reads as false and shows the monitor as on.
    FActions->Action("mnuTrayClipMon")->setChecked(!FSettings.ReadBool(ClipView, QStringLiteral("Disable"), false));
}

void TMainReaderForm::mnuTrayClipMonClick() {
    // Qt flips a checkable item before it emits triggered, so isChecked is already the new state:
    // ticking the item writes Disable = false. The write comes before ApplyPreferences so that the
    // new value is in place when it runs.
    FSettings.WriteBool(ClipView, QStringLiteral("Disable"), !FActions->Action("mnuTrayClipMon")->isChecked());
    ApplyPreferences();
}

// --- The Bible tree's toolbar ------------------------------------------------------------------------
