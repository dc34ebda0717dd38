// The main window's life: the window proper built around the views' host
// (menus, toolbars, reference box, status bar, Bible tree, tray icon), what
// its first show does, what its close query saves, the single-instance
// check, and the window-level behaviour (minimising to the tray, the help
// file, exceptions that reach the event loop).

#include "shell/uMainReaderForm.h"

#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/versification/ovConst.h"
#include "platform/docking/DockPositions.h"
#include "platform/docking/MultiDock.h"
#include "shell/ShellServices.h"
#include "shell/ShellViews.h"
#include "shell/ovTBXDkPanelsEx.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QWheelEvent>
#include <functional>

namespace {

const QString General = QStringLiteral("general");
const QString Prefix = QStringLiteral("tlbx.");
const QString NonUnique = QStringLiteral("non-unique");
const QString DeleteOnExit = QStringLiteral("delete-on-exit");

// One saving step of the close query: a failure is reported and the next
// step still runs, so one broken part never costs the user the rest.
void Guarded(const char* step, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Close query, %1: %2").arg(QLatin1String(step), QString::fromUtf8(e.what())));
        CrashReporter::ReportException(QString::fromUtf8(e.what()));
    }
}

QToolBar* MakeToolbar(TMainReaderForm* form, const char* name, const QString& title) {
    auto* bar = new QToolBar(title, form);
    bar->setObjectName(QLatin1String(name));
    form->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// The Bible of the active view, else of the first, else the default one.
TVolumePtr ReferenceVolume(const IBibleView* active, const QList<IBibleView*>& views) {
    if (!active && !views.isEmpty())
        active = views.front();
    if (TVolumePtr volume = active ? active->Volume() : nullptr)
        return volume;
    TVolumeManager* manager = VolumeManager();
    return manager ? manager->DefaultVolume() : nullptr;
}

} // namespace

// --- Construction -------------------------------------------------------------------------------

void TMainReaderForm::Build() {
    DebugLog(QStringLiteral("Main form create start"));
    DebugLog(QStringLiteral("Main form inherited::Create"));
    if (!CtrlHeld)
        CtrlHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    FBuilt = true;
    // What fails from here on leaves a window with what was built so far.
    try {
        DebugLog(QStringLiteral("Default initialization completed"));
        TFileManager::RegisterKnownFonts();
        DebugLog(QStringLiteral("Loaded fonts"));
        BuildStatusBar();
        BuildMenusAndToolbars();

        trayIcon = new QSystemTrayIcon(this);
        trayIcon->setObjectName(QStringLiteral("trayIcon"));
        trayIcon->setToolTip(QStringLiteral("Orvanto"));
        trayIcon->setIcon(windowIcon().isNull() ? QApplication::windowIcon() : windowIcon());
        auto* mnuTray = new QMenu(this);
        mnuTray->setObjectName(QStringLiteral("mnuTray"));
        mnuTray->addAction(QStringLiteral("Restore"), this, [this] {
            showNormal();
            raise();
            activateWindow();
        });
        mnuTray->addAction(actExit);
        trayIcon->setContextMenu(mnuTray);
        connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
                return;
            if (isMinimized() || !isVisible()) {
                showNormal();
                raise();
                activateWindow();
            } else {
                showMinimized();
            }
        });
        DebugLog(QStringLiteral("Init tray icon"));

        // Help file: the action only when there is one.
        const QString helpFile = FindHelpFile();
        actOVHelp->setVisible(!helpFile.isEmpty());
        actOVHelp->setData(helpFile);

        txtVRef->setPlaceholderText(GetMessageText("rc_verse_ref_text"));

        TVolumeManager* volumes = VolumeManager();
        if (!volumes || !volumes->DefaultVolume()) {
            // No Bible: no views, no Bible tree.
            FSettings.WriteBool(General, QStringLiteral("main.shown"), false);
            CheckSingleInstance();
            return;
        }
        BuildBibleTree();
        DebugLog(QStringLiteral("Create DP for Bible tree"));

        SetRestoring(true);
        actShowHideDockCaptions->setChecked(FSettings.ReadBool(General, QStringLiteral("dbv.dock.captions"), true));
        SetRestoring(false);

        RestoreViews();
        DebugLog(QStringLiteral("Created Bible views"));
        DebugLog(QStringLiteral("Created book views"));

        if (!FSettings.ReadBool(QStringLiteral("clipview"), QStringLiteral("trayicon"), false))
            trayIcon->hide();
        else if (QSystemTrayIcon::isSystemTrayAvailable())
            trayIcon->show();
        DebugLog(QStringLiteral("Misc main form creation"));

        try {
            LoadDockPositions(this, FSettings, Prefix);
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Restore toolbars positions"));
        }
        cmdViewTlbVerseRef->setChecked(!tlbxVerseRef->isHidden());
        cmdViewTlbOptions->setChecked(!tlbxApp->isHidden());
        cmdViewTlbBFmt->setChecked((tlbxFmt && !tlbxFmt->isHidden()) || (tlbxFormat && !tlbxFormat->isHidden()));
        cmdViewTlbBkms->setChecked(!tlbxBkm->isHidden());
        actViewBibleTree->setChecked(BibleTreePanel && !BibleTreePanel->isHidden());
        DebugLog(QStringLiteral("Restore toolbars positions"));
        DebugLog(QStringLiteral("Initialized layouts"));

        qApp->installEventFilter(this);

        Appearance().SelectSkin(FSettings.ReadString(General, QStringLiteral("skin"), QStringLiteral("Office 2010 Blue")),
                                FSettings.ReadString(General, QStringLiteral("skin.path"), QString()));
        DebugLog(QStringLiteral("Activated custom window border"));

        FSettings.WriteBool(General, QStringLiteral("main.shown"), false);
        DebugLog(QStringLiteral("Finished creation of main form"));
        CheckSingleInstance();
    } catch (const std::exception& e) {
        CrashReporter::ReportException(QString::fromUtf8(e.what()));
    }
}

void TMainReaderForm::BuildStatusBar() {
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    setStatusBar(stBar);
    const auto item = [this](const char* name, const QString& text, int stretch) {
        auto* label = new QLabel(text, stBar);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        stBar->addPermanentWidget(label, stretch);
        return label;
    };
    stBarMain = item("stBarMain", QStringLiteral("Main status bar area"), 1);
    stBarDct = item("stBarDct", QStringLiteral("Dct: -"), 0);
    stBarCmt = item("stBarCmt", QStringLiteral("Cmt: -"), 0);
    stBarActiveBV = item("stBarActiveBV", QStringLiteral("[-]"), 0);
    stBarCurVerse = item("stBarCurVerse", QStringLiteral("Gen. 1:1"), 0);
}

void TMainReaderForm::BuildMenusAndToolbars() {
    const auto action = [this](const char* name, const QString& text) {
        auto* item = new QAction(text, this);
        item->setObjectName(QLatin1String(name));
        return item;
    };
    actExit = action("actExit", QStringLiteral("E&xit"));
    actExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    actViewBibleTree = action("actViewBibleTree", QStringLiteral("&Bible tree"));
    actViewBibleTree->setCheckable(true);
    actViewBibleTree->setShortcut(QKeySequence(Qt::Key_F8));
    actOVHelp = action("actOVHelp", QStringLiteral("&Help topics"));
    actOVHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actMaximizeView = action("actMaximizeView", QStringLiteral("Maximize view"));
    actMaximizeView->setCheckable(true);
    for (int slot = 0; slot < 10; ++slot) {
        QAction* bookmark = action("", QStringLiteral("Bookmark %1").arg(slot));
        bookmark->setObjectName(QStringLiteral("actBkm%1").arg(slot));
        bookmark->setEnabled(false);
        actBkm.append(bookmark);
    }

    tlbxMainMenu = new QMenuBar(this);
    tlbxMainMenu->setObjectName(QStringLiteral("tlbxMainMenu"));
    setMenuBar(tlbxMainMenu);
    QMenu* file = tlbxMainMenu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(actExit);
    QMenu* view = tlbxMainMenu->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    view->addAction(actNewBibleView);
    view->addAction(actNewBookView);
    view->addAction(actNewSearchView);
    view->addAction(actNewBookSearchView);
    view->addSeparator();
    view->addAction(actViewBibleTree);
    QMenu* toolbars = view->addMenu(QStringLiteral("&Toolbars"));
    toolbars->setObjectName(QStringLiteral("mnuViewToolbars"));
    view->addAction(actShowHideDockCaptions);
    view->addAction(actMaximizeView);
    QMenu* bookmarks = tlbxMainMenu->addMenu(QStringLiteral("&Bookmarks"));
    bookmarks->setObjectName(QStringLiteral("mnuBookmarks"));
    bookmarks->addActions(actBkm);
    QMenu* help = tlbxMainMenu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(actOVHelp);

    tlbxApp = MakeToolbar(this, "tlbxApp", QStringLiteral("View options"));
    tlbxApp->addAction(actNewBibleView);
    tlbxApp->addAction(actNewBookView);
    tlbxApp->addAction(actNewSearchView);
    tlbxApp->addAction(actViewBibleTree);
    tlbxVerseRef = MakeToolbar(this, "tlbxVerseRef", QStringLiteral("Verse reference"));
    BuildReferenceBox();
    auto* focusRef = action("actFocusVerseRef", QStringLiteral("Verse reference"));
    focusRef->setShortcut(QKeySequence(Qt::Key_F4));
    connect(focusRef, &QAction::triggered, this, [this] {
        txtVRef->setFocus();
        txtVRef->selectAll();
    });
    addAction(focusRef);
    if (!tlbxFmt)
        tlbxFmt = MakeToolbar(this, "tlbxFmt", QStringLiteral("Bible text formatting"));
    if (!tlbxFormat)
        tlbxFormat = MakeToolbar(this, "tlbxFormat", QStringLiteral("Book view formatting toolbar"));
    tlbxFormat->hide();
    tlbxBkm = MakeToolbar(this, "tlbxBkm", QStringLiteral("Bookmarks"));
    tlbxBkm->addActions(actBkm);
    tlbxBkm->hide();

    const auto toolbarCheck = [&](const char* name, const QString& text, QToolBar* bar) {
        QAction* check = action(name, text);
        check->setCheckable(true);
        check->setChecked(!bar->isHidden());
        connect(check, &QAction::toggled, bar, &QWidget::setVisible);
        toolbars->addAction(check);
        return check;
    };
    cmdViewTlbVerseRef = toolbarCheck("cmdViewTlbVerseRef", tlbxVerseRef->windowTitle(), tlbxVerseRef);
    cmdViewTlbOptions = toolbarCheck("cmdViewTlbOptions", tlbxApp->windowTitle(), tlbxApp);
    cmdViewTlbBFmt = toolbarCheck("cmdViewTlbBFmt", tlbxFmt->windowTitle(), tlbxFmt);
    cmdViewTlbBkms = toolbarCheck("cmdViewTlbBkms", tlbxBkm->windowTitle(), tlbxBkm);
}

void TMainReaderForm::BuildReferenceBox() {
    txtVRef = new TVerseSelectEdit(tlbxVerseRef);
    txtVRef->setObjectName(QStringLiteral("txtVRef"));
    txtVRef->setMinimumWidth(200);
    tlbxVerseRef->addWidget(txtVRef);
    txtVRef->OnPopulate = [this](TVerseSelectEdit& edit, const QString& text, TTypedProposals& items) {
        txtVRefPopulate(edit, text, items);
    };
    txtVRef->OnSelectedItem = [this](TVerseSelectEdit& edit, const TTypedProposals& items, int index) {
        txtVRefSelectedItem(edit, items, index);
    };
    txtVRef->SetOnVerseClick(
        [this](TVerseSelectEdit&, int book, int chapter, int verse) { BibleMenuVerseClick(book, chapter, verse); });
    // Enter on a text the list was not filled for (pasted or set).
    connect(txtVRef, &QLineEdit::returnPressed, this, [this] { ShowReferenceBoxVerse(); });
}

void TMainReaderForm::BuildBibleTree() {
    // Books, chapters and verses of the default Bible's testaments; a node
    // shows in the active Bible view.
    auto* tree = new TfmBibleTree;
    tree->setObjectName(QStringLiteral("fmBibleTree"));
    const bool fullNames = FSettings.ReadBool(General, QStringLiteral("bible.tree.full.booknames"), false);
    tree->SetBookNameKind(fullNames ? 1 : 3);
    tree->SetUseCaptionFormat(FSettings.ReadBool(General, QStringLiteral("bible.tree.numbering.active"), false));
    tree->SetCaptionFormat(
        FSettings.ReadString(General, QStringLiteral("bible.tree.numbering.format"), QStringLiteral("%d. %s")));
    tree->OnShowBCV = [this](TfmBibleTree&, TBCV bcv) { BibleTreeShowBCV(bcv); };
    const TVolumePtr volume = VolumeManager()->DefaultVolume();
    tree->SetVolume(volume);
    // The testaments are numbered as the tree's modes (0 Old, 1 New, 2 both).
    tree->SetTreeMode(volume->GetTestaments(), true);
    fmBibleTree = tree;

    BibleTreePanel = new TTbxDockablePanelEx(this, DockSystemMenu);
    BibleTreePanel->SetOwnerForm(this);
    BibleTreePanel->setObjectName(QStringLiteral("_dck_panel_bible_tree"));
    BibleTreePanel->SetTitleColor(TTitleColor::tcYellow);
    BibleTreePanel->SetCaption(GetMessageText("rc_bibletreeview_title"));
    BibleTreePanel->SetCaptionColor(RGB(234, 232, 162));
    BibleTreePanel->SetGroupIndex(0);
    BibleTreePanel->SetDockableTo(TDockableToFlag::dtLeft | TDockableToFlag::dtRight | TDockableToFlag::dtTop |
                                  TDockableToFlag::dtBottom);
    BibleTreePanel->SetShowCaptionWhenDocked(actShowHideDockCaptions->isChecked());
    BibleTreePanel->SetClient(tree);
    BibleTreePanel->OnDockChanged = [this](TDockablePanel& p) {
        if (OnGeneralDockChanged)
            OnGeneralDockChanged(p);
    };
    BibleTreePanel->OnClose = [this](TDockablePanel&) { actViewBibleTree->setChecked(false); };
    BibleTreePanel->DockTo(mdckLeft);
    BibleTreePanel->SetDockedWidth(180);
    connect(actViewBibleTree, &QAction::toggled, this, [this](bool on) {
        if (!BibleTreePanel)
            return;
        if (on && BibleTreePanel->isHidden()) {
            if (!BibleTreePanel->CurrentDock() && !BibleTreePanel->Floating())
                BibleTreePanel->DockTo(mdckLeft);
            BibleTreePanel->show();
        } else if (!on && !BibleTreePanel->isHidden()) {
            BibleTreePanel->hide();
        }
    });
}

void TMainReaderForm::UpdateBibleTreeVolume() {
    if (!fmBibleTree)
        return;
    if (TVolumePtr volume = ReferenceVolume(FActiveBibleView, FBibleViews))
        fmBibleTree->SetVolume(volume);
}

void TMainReaderForm::GoToVerse(int verseIndex) {
    if (verseIndex >= 1 && verseIndex <= BibleVerseCount)
        GoToReference(VerseIndexToVsRefArray(verseIndex), false, nullptr, nullptr);
}

void TMainReaderForm::ShowReferenceBoxVerse() {
    int16_t first = 0, last = 0;
    if (!Utils::RefTextToVerseIndexes(txtVRef->text(), first, last)) {
        txtVRef->selectAll();
        return;
    }
    GoToVerse(first);
}

QAction* TMainReaderForm::GetBookmarkAction(int slot) const {
    if (slot < 0 || slot >= actBkm.size())
        throw ERangeError(QStringLiteral("Invalid bookmark index"));
    return actBkm[slot];
}

// --- Single instance ----------------------------------------------------------------------------

void TMainReaderForm::CheckSingleInstance() {
    const QString name = Utils::MainWindowClassName;
    bool other = Utils::FindOtherWindowOfClass(name) != 0;
    if (!other) {
        FInstanceServer = std::make_unique<TInstanceServer>(name);
        // Another instance holds the name but did not answer (it is busy
        // starting), or this process listens already: not the first either.
        if (!FInstanceServer->Listen()) {
            FInstanceServer.reset();
            other = true;
        }
    }
    if (other) {
        FInstanceMark = NonUnique;
        DebugLog(QStringLiteral("Another instance runs: non-unique"));
        return;
    }
    FInstanceServer->SetRequestHandler([this](uint32_t kind, const QByteArray& data) -> std::optional<QByteArray> {
        if (OnInstanceRequest)
            return OnInstanceRequest(kind, data);
        return std::nullopt;
    });
    IModuleManagement& management = ModuleManagement();
    management.RemoveStalePortableRegistration();
    if (IsInstalledCopy()) {
        if (!management.IsModuleFileTypeRegistered())
            management.RegisterModuleFileTypes(RunningExecutable());
    } else if (!management.IsModuleFileTypeRegistered()) {
        management.RegisterModuleFileTypes(RunningExecutable());
        management.MarkRegistrationPortable();
        FInstanceMark = DeleteOnExit;
    }
}

// --- Show ---------------------------------------------------------------------------------------

void TMainReaderForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FBuilt && !FShownOnce) {
        FShownOnce = true;
        FormShow();
    }
}

void TMainReaderForm::FormShow() {
    FSettings.WriteBool(General, QStringLiteral("main.shown"), true);
    FShownAt = GetTickCount();
    DebugLog(QStringLiteral("MainForm.Show begin"));

    // Default views on a first start.
    if (!ConfigExisted() || FirstRun()) {
        const bool bibleInMain = std::any_of(FBibleViews.begin(), FBibleViews.end(), [this](IBibleView* view) {
            TTbxDockablePanelEx* panel = PanelOf(view->Frame());
            return panel && panel->CurrentDock() == mdckMain;
        });
        if (!bibleInMain)
            actNewBibleView->trigger();
        if (FBookViews.isEmpty())
            actNewBookView->trigger();
        if (!bibleInMain && FSearchViews.isEmpty())
            actNewSearchView->trigger();
    }

    // The placement brings the window's size and place back, not its
    // state: a minimised start stays minimised.
    const bool minimized = isMinimized();
    RestoreFormPlacement(this, &FSettings, General, true);
    if (minimized && !isMinimized())
        setWindowState(windowState() | Qt::WindowMinimized);
    DebugLog(QStringLiteral("Restore main window position"));
    for (IBibleSearchView* view : FSearchViews)
        view->LoadSettings(FSettings, Prefix + view->Frame()->objectName());
    DebugLog(QStringLiteral("Initialized Bible search views"));
    for (IBookView* view : FBookViews)
        view->LoadSettings(FSettings, Prefix + view->Frame()->objectName());
    DebugLog(QStringLiteral("Initialized Book views"));

    const QString maximized = FSettings.ReadString(General, QStringLiteral("maximized.dp"), QString());
    if (!maximized.isEmpty())
        if (auto* panel = findChild<TTbxDockablePanelEx*>(maximized))
            MaximizeView(*panel);

    ModuleManagement().StartAutoUpdateCheck(this);
    DebugLog(QStringLiteral("Misc initialiaztion"));
    if (!isMinimized())
        activateWindow();
    if (CtrlHeld())
        AppMessageBox(QStringLiteral("Load time: %1ms").arg(qint64(GetTickCount() - StartTickCount())));

    if (OnGeneralDockChanged && BibleTreePanel)
        OnGeneralDockChanged(*BibleTreePanel);
    DebugLog(QStringLiteral("Updated docks"));
    DebugLog(QStringLiteral("Resized Bible views"));

    const QString force = FSettings.ReadString(General, QStringLiteral("active.bible.view.force"), QString());
    ActivateViewByName(FBibleViews, !force.isEmpty()
                                        ? force
                                        : FSettings.ReadString(General, QStringLiteral("active.bible.view"), QString()));
    ActivateViewByName(FBookViews, FSettings.ReadString(General, QStringLiteral("active.book.view"), QString()));
    ActivateViewByName(FSearchViews, FSettings.ReadString(General, QStringLiteral("active.search.view"), QString()));
    ActivateViewByName(FBookSearchViews,
                       FSettings.ReadString(General, QStringLiteral("active.booksearch.view"), QString()));
    DebugLog(QStringLiteral("Activated views"));

    DebugLog(QStringLiteral("MainForm.Show end"));
    StudyTools().StartSpellChecker();
}

// --- Close query --------------------------------------------------------------------------------

void TMainReaderForm::closeEvent(QCloseEvent* event) {
    if (!FBuilt) {
        QMainWindow::closeEvent(event);
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TMainReaderForm::FormCloseQuery() {
    IBibleView* remembered = FActiveBibleView;
    for (IBibleView* view : FBibleViews) {
        ActivateViewByName(FBibleViews, view->Frame()->objectName());
        if (!view->AskToSave())
            return false;
    }
    if (remembered)
        ActivateViewByName(FBibleViews, remembered->Frame()->objectName());
    SaveWithoutQuestions();
    return true;
}

void TMainReaderForm::SaveWithoutQuestions() {
    if (FClosing)
        return;
    FClosing = true;
    SaveState();
}

void TMainReaderForm::SaveState() {
    TTntCustomIniFile& ini = FSettings;
    Guarded("maximized panel", [&] {
        ini.DeleteKey(General, QStringLiteral("maximized.dp"));
        if (TTbxDockablePanelEx* panel = FMaximizedPanel) {
            MaximizeView(*panel);
            ini.WriteString(General, QStringLiteral("maximized.dp"), panel->objectName());
        }
    });
    Guarded("placement", [&] {
        SaveFormPlacement(this, &ini, General);
        hide();
    });
    Guarded("Bible tree", [&] {
        ini.WriteBool(General, QStringLiteral("bible.tree.icons"),
                      ini.ReadBool(General, QStringLiteral("bible.tree.icons"), false));
        ini.WriteBool(General, QStringLiteral("bible.tree.full.booknames"),
                      ini.ReadBool(General, QStringLiteral("bible.tree.full.booknames"), false));
        ini.WriteBool(General, QStringLiteral("bible.tree.numbering.active"),
                      ini.ReadBool(General, QStringLiteral("bible.tree.numbering.active"), false));
        ini.WriteString(General, QStringLiteral("bible.tree.numbering.format"),
                        ini.ReadString(General, QStringLiteral("bible.tree.numbering.format"), QStringLiteral("%d. %s")));
    });
    for (IBibleView* view : FBibleViews)
        Guarded("Bible view", [&] { view->SaveState(ini, Prefix + view->Frame()->objectName()); });
    for (IBibleSearchView* view : FSearchViews)
        Guarded("search view", [&] { view->SaveSettings(ini, Prefix + view->Frame()->objectName()); });
    for (IBookView* view : FBookViews)
        Guarded("book view", [&] {
            if (!view->IsWelcomePage())
                view->SaveSettings(ini, Prefix + view->Frame()->objectName());
        });
    for (IBookSearchView* view : FBookSearchViews)
        Guarded("book search view", [&] { view->SaveSettings(ini); });
    Guarded("active views", [&] {
        const auto write = [&](const char* key, IShellView* view) {
            if (view)
                ini.WriteString(General, QLatin1String(key), view->Frame()->objectName());
        };
        write("active.bible.view", FActiveBibleView);
        write("active.search.view", FActiveSearchView);
        write("active.book.view", FActiveBookView);
        write("active.booksearch.view", FActiveBookSearchView);
    });
    Guarded("panel options", [&] {
        ini.WriteBool(General, QStringLiteral("dbv.dock.captions"), actShowHideDockCaptions->isChecked());
        ini.WriteInteger(General, QStringLiteral("caption.color.scheme3"),
                         TTbxDockablePanelEx::GetCaptionColorScheme() & 0x7F);
        ini.WriteBool(General, QStringLiteral("minmaxbuttons"), TTbxDockablePanelEx::GetShowMinMaxButtons());
        ini.WriteBool(General, QStringLiteral("overlay.color.on.border.icons"),
                      TTbxDockablePanelEx::GetOverlayColorOnBorderItems());
    });
    Guarded("run counter", [&] {
        const bool longEnough = FShownAt >= 0 && uint32_t(GetTickCount() - uint32_t(FShownAt)) >= 2000;
        if (longEnough || ini.ReadBool(General, QStringLiteral("info.override.delay"), false))
            ini.WriteInteger(General, QStringLiteral("info.run.times"),
                             ini.ReadInteger(General, QStringLiteral("info.run.times"), 0) + 1);
    });
    // Toolbars and panels together, under "tlbx." + their names.
    Guarded("toolbar positions", [&] { SaveDockPositions(this, ini, Prefix); });
    Guarded("picture viewer", [&] { ini.WriteBool(General, QStringLiteral("graphics.viewer"), false); });
    Guarded("first run", [&] { ini.WriteBool(General, QStringLiteral("first.run"), false); });
    Guarded("module list", [&] {
        if (TModuleManager* modules = ModuleManager())
            modules->SaveModuleList();
    });
    Guarded("file types", [&] {
        if (FInstanceMark == DeleteOnExit)
            ModuleManagement().UnregisterModuleFileTypes();
    });
    Guarded("update check", [&] { ModuleManagement().SignalUpdateCheckStop(); });
    Guarded("fonts", [&] { TFileManager::UnregisterFonts(); });
    Guarded("spelling", [&] { StudyTools().WaitForSpellDictionaries(); });
}

// --- Window behaviour ---------------------------------------------------------------------------

void TMainReaderForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !FBuilt)
        return;
    // Minimised with the tray icon: only the tray icon remains.
    if (isMinimized() && trayIcon && trayIcon->isVisible())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

bool TMainReaderForm::eventFilter(QObject* watched, QEvent* event) {
    // The wheel and the mouse's back and forward buttons act on the control
    // under the pointer, which takes the focus (Qt sends them there already).
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::MouseButtonRelease)
        return QMainWindow::eventFilter(watched, event);
    if (type == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::BackButton && mouse->button() != Qt::ForwardButton)
            return false;
    }
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != this || target->hasFocus() ||
        !FSettings.ReadBool(General, QStringLiteral("wheel.scrolling.on.pointer"), true))
        return false;
    for (QWidget* w = target; w; w = w->parentWidget())
        if (QByteArray(w->metaObject()->className()) == "TVSEListBox")
            return false;
    if (target->focusPolicy() & Qt::WheelFocus)
        target->setFocus(Qt::MouseFocusReason);
    return false;
}

void TMainReaderForm::OnException(const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    DebugLog(QStringLiteral("Exception: ") + text);
    CrashReporter::ReportException(text);
    // Saving the user's data failed: the user must know, debugging or not.
    const bool savingFailed = dynamic_cast<const EFileError*>(&e) != nullptr;
    if (DebugMode() || savingFailed)
        AppMessageBox(text, MB_OK | MB_ICONERROR);
}

QString TMainReaderForm::FindHelpFile() {
    QString code;
    if (TbsPolyglotManager* manager = GetPolyglotManager()) {
        const QString langFile = QDir(manager->LangsDir()).filePath(manager->CurrentLang() + QStringLiteral(".lng"));
        code = QString::fromStdString(Utils::ReadIniFileValue(langFile, "_main_", "langid", ""));
    }
    bool isNumber = false;
    const int lcid = code.toInt(&isNumber);
    if (isNumber)
        code = GetLocaleIsoLanguageName(lcid);
    QStringList names;
    if (!code.isEmpty())
        names << QStringLiteral("orvanto.%1.chm").arg(code) << QStringLiteral("orvanto_%1.chm").arg(code);
    names << QStringLiteral("orvanto.chm");
    for (const QString& name : names)
        if (QFileInfo::exists(GetProgramFolder() + name))
            return name;
    return {};
}
