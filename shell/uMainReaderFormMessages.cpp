// The main window's private messages and the requests of other instances,
// the reports after start-up, the update-check result, the help and web
// commands, the module-update page, the print menu, and the reading-plan
// and titles commands.

#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/versification/ovConst.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/api/MainMessages.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/nav/ReaderNav.h"
#include "shell/nav/TopicRouting.h"
#include "shell/nav/ViewEvents.h"
#include "shell/rules/InstanceRequests.h"
#include "shell/rules/ShellRulesSettings.h"
#include "shell/rules/UpdateCheckResult.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"
#include "shell/window/PostStartReports.h"
#include "shell/window/ProgramMain.h"
#include "shell/window/WebCommands.h"
#include "shell/window/Welcome.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

using namespace ShellSettings;

namespace {

using SettingsSections::General;

// The date gives the whole days and the time of day the fraction: 18:00 is 64,800,000 ms, which
// adds 0.75.
TDateTime NowDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    return FromQDate(now.date()) + now.time().msecsSinceStartOfDay() / MSecsPerDay;
}

// Without a language manager the result is an empty string, which goes into the web addresses as
// it is.
QString CurrentLanguage() {
    TbsPolyglotManager* manager = GetPolyglotManager();
    return manager ? manager->CurrentLang() : QString();
}

QString RunningVersion() {
    return GlobalUtils::GetFileVersionText(RunningExecutable());
}

// The status text of the main status area, shown in bold until restored.
class TMainStatusText final : public Utils::IStatusTextReceiver {
public:
    explicit TMainStatusText(TMainReaderForm& form) : FForm(form) {}
    ~TMainStatusText() override {
        // Another receiver registered since stays.
        if (Utils::IStatusTextReceiver* previous = Utils::SetStatusTextReceiver(nullptr); previous != this)
            Utils::SetStatusTextReceiver(previous);
    }
    // The text does not go to the label directly but by message to Handle, with 1 to show a text
    // and 0 to restore the normal one.
    void ShowStatusText(const QString& text) override { SendMainMessage(WM_OV_STATUSTEXT, 1, 0, text); }
    void RestoreStatusText() override { SendMainMessage(WM_OV_STATUSTEXT, 0); }

    // Shows the text for 1, ignores 2, and takes any other value as a request to restore. Without
    // a status label nothing happens.
    void Handle(intptr_t wParam, const QString& text) {
        QLabel* area = FForm.Nav().stBarMain;
        if (!area || wParam == 2)
            return;
        QFont font = area->font();
        if (wParam == 1) {
            // Only the first text of a run saves the label's own text. If "A" and then "B" are
            // shown over "Ready", FNormal stays "Ready"; saving again at "B" would later restore
            // "A".
            if (!FShowing)
                FNormal = area->text();
            FShowing = true;
            font.setBold(true);
            area->setFont(font);
            area->setText(text);
            // repaint draws at once instead of waiting for the event loop, so the text is seen
            // even if the caller goes straight on with long work.
            area->repaint();
        } else if (FShowing) {
            // Reached only after a text was shown, so a stray restore cannot overwrite the label
            // with an old or empty FNormal.
            FShowing = false;
            font.setBold(false);
            area->setFont(font);
            area->setText(FNormal);
        }
    }

private:
    TMainReaderForm& FForm;
    QString FNormal;
    bool FShowing = false;
};

} // namespace

struct TMainReaderForm::TMessages {
    // The form owns the table as its Qt parent. The QPointer turns null by itself if the table is
    // deleted first, which the destructor and MessageTable rely on.
    QPointer<TMainMessageTable> Table;
    std::unique_ptr<TMainStatusText> Status;
    // "last.check.for.update" before the update check stored its time.
    std::optional<QString> PreviousUpdateCheck;
    // True while this window has its busy cursor set, so that each set is matched by exactly one
    // restore.
    bool UpdateCursor = false;

    ~TMessages() {
        // The status receiver goes first, so that it is unregistered before the table its texts
        // travel through. The global table is cleared only if it is still this window's; one
        // registered later stays.
        Status.reset();
        if (Table && MainMessageTable() == Table)
            SetMainMessageTable(nullptr);
    }
};

// Stands here because TMessages is complete only in this file; its destructor must run to
// unregister the receiver and the table.
void TMainReaderForm::TMessagesDeleter::operator()(TMessages* messages) const {
    delete messages;
}

// Null until BuildMessageCommands has run.
TMainMessageTable* TMainReaderForm::MessageTable() const {
    return FMessages ? FMessages->Table.data() : nullptr;
}

// --- Building ------------------------------------------------------------------------------------

void TMainReaderForm::BuildMessageCommands() {
    // Creates the message table, the handlers, the seams, the actions and the menus. FMessages
    // comes first because the handlers read it, and the table is registered before the status
    // receiver because status texts are sent through it.
    FMessages.reset(new TMessages);
    auto* table = new TMainMessageTable(this);
    table->setObjectName(QStringLiteral("MainMessageTable"));
    FMessages->Table = table;
    SetMainMessageTable(table);
    FMessages->Status = std::make_unique<TMainStatusText>(*this);
    Utils::SetStatusTextReceiver(FMessages->Status.get());

    // Wraps a body without a result into the handler form the table expects, answering 0 for each
    // message.
    const auto handle = [table](int message, std::function<void(const TMainMessageEvent&)> body) {
        table->SetHandler(message, [body = std::move(body)](const TMainMessageEvent& event) -> intptr_t {
            body(event);
            return 0;
        });
    };
    handle(WM_OV_STATUSTEXT, [this](const TMainMessageEvent& m) {
        if (FMessages && FMessages->Status)
            FMessages->Status->Handle(m.WParam(), m.Data().toString());
    });
    // A dialog that loaded a module's topics (the hyperlink dialog) lets it
    // go again once no view shows it.
    handle(WM_OV_RELEASEMODULE, [this](const TMainMessageEvent& m) {
        // The module travels as a pointer in WParam; 0 stands for no module and is skipped.
        if (m.WParam() != 0 && FTopics)
            FTopics->ReleaseModuleIfUnused(reinterpret_cast<TModule*>(m.WParam()));
    });
    // Only the low byte of each parameter counts: 0x0101 & 0xFF is 1 and reads as true, while
    // 0x0100 reads as false. WParam says whether a reply was received, LParam whether the user
    // asked for the check.
    handle(WM_OV_UPDATECHECKRESULT,
           [this](const TMainMessageEvent& m) { UpdateCheckResult((m.WParam() & 0xFF) == 1, (m.LParam() & 0xFF) == 1); });
    handle(WM_OV_UPDATECHECKED, [this](const TMainMessageEvent&) {
        // The result that follows measures the weekly rule from the check
        // before this one.
        FMessages->PreviousUpdateCheck = Config::Read(FSettings, ShellRulesSettings::kLastCheckForUpdate);
        // This overwrites the value just read, so the two steps must keep their order; otherwise
        // the check before this one would be lost.
        FSettings.WriteDateTime(ShellRulesSettings::kLastCheckForUpdate.Section(),
                                ShellRulesSettings::kLastCheckForUpdate.Key(), NowDateTime());
    });
    handle(WM_OV_POSTSTARTUP, [this](const TMainMessageEvent&) { PostStartup(); });
    handle(WM_OV_FAILEDMODULESREPORT, [this](const TMainMessageEvent&) { FailedModulesReport(); });
    handle(WM_OV_NEWMODULESREPORT, [this](const TMainMessageEvent&) { NewModulesReport(); });
    handle(WM_OV_NEWREADINGPLAN, [this](const TMainMessageEvent&) { actNewReadingPlanExecute(); });
    handle(WM_OV_ORGANIZEXREFS, [this](const TMainMessageEvent&) { actOrganizeXRefsExecute(); });
    // Both parameters are pointers that must still be valid when the message is handled. A null
    // session is ignored, while the view is passed on even if null.
    handle(WM_OV_READINGDONE, [this](const TMainMessageEvent& m) {
        if (const auto* session = reinterpret_cast<const TReadingPlanSession*>(m.WParam()))
            ReadingDone(*session, reinterpret_cast<IShellView*>(m.LParam()));
    });
    // Verse lists or Bible formatting changed under the views (an import).
    handle(WM_OV_REFRESHVERSELISTS, [this](const TMainMessageEvent&) { ViewEvents().RefreshVerseLists(); });
    handle(WM_OV_REFRESHBIBLEVIEWS, [this](const TMainMessageEvent&) { ViewEvents().RefreshBibleViews(); });
    // The first-run step (the welcome screen) ends by asking for the
    // post-start reports; without it they follow the first show directly.
    handle(WM_OV_FIRSTRUN, [this](const TMainMessageEvent&) {
        // A hook that has been set replaces the built-in first-run step; the two never run
        // together.
        if (FWelcome->OnFirstRun)
            FWelcome->OnFirstRun();
        else
            FWelcome->FirstRun();
    });

    OnInstanceRequest = [this](uint32_t kind, const QByteArray& data) { return WMCopyData(kind, data); };

    // Verse numbers run from 1 to BibleVerseCount, and anything outside is dropped before it can
    // reach the conversion to a reference.
    GoToReferenceSeam = [this](int verseIndex, bool verseTargets, const std::shared_ptr<TVolume>& volume) {
        if (verseIndex < 1 || verseIndex > BibleVerseCount)
            return;
        // The jump needs a Bible view to land in, so one is opened first if there is none.
        if (FViews->BibleViews().isEmpty())
            FActions->Action("actNewBibleView")->trigger();
        FNav->GoToReference(VerseIndexToVsRefArray(verseIndex), verseTargets, nullptr, volume);
    };
    // As if the word had been clicked in a Bible view: the book views that
    // follow the Bible look it up.
    SyncToWordSeam = [this](const QString& word) { ViewEvents().SyncToWord(nullptr, word); };
    // This default shows nothing: it returns null and leaves the bool untouched. Callers therefore
    // start that bool as false and test the returned view.
    ShowModuleInBookViewSeam = [](TModule*, bool, bool&) -> IBookView* { return nullptr; };
    RestoreDefaultVolumeSeam = [this] { FNav->RestoreDefaultVolume(); };
    ResetAnnounceAnswerSeam = [] {};

    TActionList& actions = *FActions;
    // Registers the action under its name and connects it. Later code finds it again by that name,
    // so the names here and in the lookups must agree.
    const auto action = [this, &actions](const char* name, const QString& text, auto slot) {
        QAction* item = actions.Add(name, text);
        connect(item, &QAction::triggered, this, slot);
        return item;
    };
    // The titles commands tell the download window which view to start with.
    const auto titles = [this, &actions](const char* name, const QString& text) {
        QAction* item = actions.Add(name, text);
        // The action passes itself as the sender, since actAddTitlesExecute picks the start view
        // by comparing pointers.
        connect(item, &QAction::triggered, this, [this, item] { actAddTitlesExecute(item); });
        return item;
    };
    QAction* webUpdate =
        action("actWebUpdate", QStringLiteral("Check for newer version..."), [this] { actWebUpdateExecute(); });
    QAction* internetHelp =
        action("actInternetHelp", QStringLiteral("Help on the Internet"), [this] { actInternetHelpExecute(); });
    QAction* internetBibles = action("actInternetBibles", QStringLiteral("Get more Bible translations"),
                                     [this] { actInternetBiblesExecute(); });
    QAction* newReadingPlan = action("actNewReadingPlan", QStringLiteral("New Bible Reading Plan..."),
                                     [this] { actNewReadingPlanExecute(); });
    QAction* dailyReading =
        action("actDailyReading", QStringLiteral("Daily &Readings..."), [this] { actDailyReadingExecute(); });
    QAction* addTitles = titles("actAddTitles", QStringLiteral("Add Titles..."));
    QAction* languageFiles = action("cmdCheckForUpdateOnLngFiles", QStringLiteral("Check updates on language files ..."),
                                    [this] { cmdCheckForUpdateOnLngFilesClick(); });
    QAction* moduleUpdates = titles("cmdCheckForUpdatesOnModules", QStringLiteral("Check updates on modules"));
    QAction* newTitles = titles("cmdCheckNewTitles", QStringLiteral("Check for new titles in the past 30 days..."));
    // The help action is not created here; it is connected only if the list already has it.
    if (QAction* help = actions.Find("actOVHelp"))
        connect(help, &QAction::triggered, this, [this] { actOVHelpExecute(); });

    cmdPrint = new QMenu(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    // The menu is filled anew each time it opens, because views may have come, gone or changed
    // their captions since.
    connect(cmdPrint, &QMenu::aboutToShow, this, [this] { cmdPrintPopup(); });
    // Hovering over an entry puts the dock guide up and no entry takes it down, so closing the
    // menu has to.
    connect(cmdPrint, &QMenu::aboutToHide, this, [] {
        if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
            guide->HideGuide();
    });
    if (auto* file = findChild<QMenu*>(QStringLiteral("mnuFile"))) {
        QAction* exit = actions.Find("actExit");
        // The new entries go in front of Exit. If Exit is not in this menu, before is null and Qt
        // appends instead. Each insert lands directly before Exit, so the entries end up in the
        // order written here.
        QAction* before = exit && file->actions().contains(exit) ? exit : nullptr;
        file->insertMenu(before, cmdPrint);
        file->insertSeparator(before);
        file->insertActions(before, {newReadingPlan, dailyReading, addTitles});
        file->insertSeparator(before);
    }
    if (auto* help = findChild<QMenu*>(QStringLiteral("mnuHelp"))) {
        help->addAction(internetHelp);
        help->addAction(internetBibles);
        help->addSeparator();
        help->addAction(webUpdate);
        help->addAction(moduleUpdates);
        help->addAction(newTitles);
        help->addAction(languageFiles);
    }

    // Red while not under the mouse, so it catches the eye.
    cmdNewTitles = new QToolButton(this);
    cmdNewTitles->setObjectName(QStringLiteral("cmdNewTitles"));
    cmdNewTitles->setText(QStringLiteral("New Titles..."));
    cmdNewTitles->setAutoRaise(true);
    cmdNewTitles->setStyleSheet(
        QStringLiteral("QToolButton { color: red; } QToolButton:hover, QToolButton:pressed { color: palette(button-text); }"));
    // Stays hidden until an update-check result reports new titles; UpdateCheckResult then shows
    // it with a hint.
    cmdNewTitles->hide();
    connect(cmdNewTitles, &QToolButton::clicked, this, [this] { actAddTitlesExecute(cmdNewTitles); });
    if (tlbxMainMenu)
        tlbxMainMenu->setCornerWidget(cmdNewTitles, Qt::TopRightCorner);
}

// --- Requests of other instances -------------------------------------------------------------------

std::optional<QByteArray> TMainReaderForm::WMCopyData(uint32_t kind, const QByteArray& data) {
    // Another copy asks before it shows its clipboard monitor; the window
    // stays as it is.
    if (kind == OV_CD_CLIPMONITOR)
        return QByteArray(StudyTools().ClipboardMonitorVisible() ? "1" : "0");
    const TInstanceRequest request = DecodeInstanceRequest(kind, data);
    // nullopt tells the caller that the request was not understood. An empty byte array, returned
    // further down, means that it was taken.
    if (request.Kind == TInstanceRequest::None)
        return std::nullopt;
    // The window comes to the front as it was before it was minimised or
    // went to the tray (a maximised one stays maximised).
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (isHidden())
        show();
    raise();
    activateWindow();
    // Bringing the window to the front was the whole request, so nothing is left to queue.
    if (request.Kind == TInstanceRequest::ShowWindow)
        return QByteArray();
    // The other instance hears at once that the request was taken; what it
    // asks for may open a modal dialog, which must not keep it waiting.
    QTimer::singleShot(0, this, [this, request] {
        // The request was captured by value, as this runs after WMCopyData has returned. With the
        // window as the timer's context, nothing runs if the window is gone by then.
        switch (request.Kind) {
        case TInstanceRequest::InstallFile:
            OpenModuleFile(request.Text);
            break;
        case TInstanceRequest::GotoVerse:
            GoToReferenceSeam(request.VerseIndex, false, nullptr);
            break;
        case TInstanceRequest::LookupWord:
            SyncToWordSeam(request.Text);
            break;
        case TInstanceRequest::None:
        case TInstanceRequest::ShowWindow:
            break;
        }
    });
    return QByteArray();
}

// Sends a file one of three ways: one that is not a known module file goes to the installer, a
// known Bible opens at the current verse, and a known .ovm module goes to a book view.
void TMainReaderForm::OpenModuleFile(const QString& path) {
    // Qt returns an empty canonical path for a file that does not exist, which is why the
    // comparison below tests for empty; two missing files would otherwise match.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const TTntStringList& known = TFileManager::GetKnownFiles();
    const auto knownPath = [&]() -> QString {
        // The exact spelling is tried first. After that, paths are compared in canonical form, so
        // "mods/../mods/x.ovm" matches a listed "mods/x.ovm". The listed spelling is returned
        // because the lookups by path further down use it.
        if (known.IndexOf(path) >= 0)
            return path;
        for (int i = 0; i < known.Count(); ++i)
            if (!canonical.isEmpty() && QFileInfo(known[i]).canonicalFilePath() == canonical)
                return known[i];
        return {};
    };
    // Empty both for a file that is no module file and for one not yet known; either way it goes
    // to the installer.
    const QString listed = TFileManager::IsModuleFile(path) ? knownPath() : QString();
    if (listed.isEmpty()) {
        ModuleManagement().InstallFile(path, this);
        return;
    }
    // Only the part after the last dot counts, in lower case: "Notes.v2.OVM" gives ".ovm".
    const QString extension = u'.' + QFileInfo(listed).suffix().toLower();
    if (extension != QLatin1String(".ovm")) {
        TVolumeManager* volumes = VolumeManager();
        if (!TFileManager::IsBibleFileExt(extension) || !volumes)
            return;
        if (TVolumePtr volume = volumes->FindByPath(listed)) {
            // Prefers the active Bible view, then the first one, and is null if none is open.
            IBibleView* view = FViews->ActiveBibleView() ? FViews->ActiveBibleView() : (FViews->BibleViews().isEmpty() ? nullptr : FViews->BibleViews().front());
            // Keeps the reader at the verse being read. Without a view or a positive verse it
            // falls back to 1, the lowest number GoToReferenceSeam accepts, and that call opens a
            // view if needed.
            const int verse = view && view->VerseAbsolute() > 0 ? view->VerseAbsolute() : 1;
            GoToReferenceSeam(verse, true, volume);
        }
        return;
    }
    if (TModuleManager* modules = ModuleManager())
        if (TModule* module = modules->FindModuleByFileName(listed)) {
            // The call needs a place for the stop answer, but with a single module there is
            // nothing left to stop.
            bool stopped = false;
            ShowModuleInBookViewSeam(module, false, stopped);
        }
}

// --- Post-start reports ----------------------------------------------------------------------------

void TMainReaderForm::PostStartup() {
    // Failed modules are reported first, then new ones. The file named at the start and the daily
    // reading follow, so the reading comes last.
    SendMainMessage(WM_OV_FAILEDMODULESREPORT);
    SendMainMessage(WM_OV_NEWMODULESREPORT);
    OpenInstallSwitchFile();
    ShowDailyReadingIfDue();
}

void TMainReaderForm::FailedModulesReport() {
    if (TModuleManager* modules = ModuleManager())
        ReportFailedModules(modules->FailedModules(), FSettings, this);
}

void TMainReaderForm::NewModulesReport() {
    TModuleManager* modules = ModuleManager();
    if (!modules)
        return;
    // New modules are offered in one question for all of them. New report templates are handled
    // after that, whatever the answer was.
    const TModules added = modules->GetNewModules();
    if (!added.empty()) {
        QStringList captions;
        for (const TModule* module : added)
            captions << module->GetCaption();
        // The second button is the default, so pressing Enter answers No and leaves the views as
        // they are.
        if (AppMessageBox(NewModulesReportText(captions), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, this) == IDYES) {
            // Called once before the loop and not for each module, so that an answer given during
            // the run can hold for the modules after it.
            ResetAnnounceAnswerSeam();
            for (size_t i = 0; i < added.size(); ++i) {
                bool stopped = false;
                // The second argument tells whether more modules follow: with three, it is true
                // for the first two and false for the last. A stop answer ends the loop and leaves
                // the rest unshown.
                ShowModuleInBookViewSeam(added[i], i + 1 < added.size(), stopped);
                if (stopped)
                    break;
            }
        }
        // Runs after a No as well as after a Yes, but only if there were new modules.
        RestoreDefaultVolumeSeam();
    }
    // The question is asked only if there are new templates, since && skips the message box
    // otherwise.
    if (!modules->GetNewTemplates().empty() &&
        AppMessageBox(GetMessageText("rc_new_rptpl"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, this) == IDYES)
        FActions->Action("actNewReadingPlan")->trigger();
}

void TMainReaderForm::OpenInstallSwitchFile() {
    // Resolved at the start: the current folder is the program's by now.
    // One that is not there is said (the module management tells).
    const QString file = InstallFilePath();
    // An empty path means that no file was named at the start.
    if (!file.isEmpty())
        OpenModuleFile(file);
}

void TMainReaderForm::ShowDailyReadingIfDue() {
    // Only the automatic showing depends on this test; actDailyReadingExecute opens the same
    // window at any time.
    if (StudyTools().DailyReadingDueAtStartup())
        StudyTools().ShowDailyReading(this);
}

// --- Update check, help and web pages ----------------------------------------------------------------

void TMainReaderForm::actWebUpdateExecute() {
    if (AppMessageBox(GetMessageText("rc_autoupdate_msg2"), MB_YESNO | MB_ICONINFORMATION, this) == IDNO)
        return;
    // Qt keeps override cursors on a stack, so a second set would need a second restore. The flag
    // keeps it at one.
    if (!FMessages->UpdateCursor)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    FMessages->UpdateCursor = true;
    // The command stays disabled until UpdateCheckResult enables it again, so it cannot start a
    // second check while one is running.
    FActions->Action("actWebUpdate")->setEnabled(false);
    ModuleManagement().StartUpdateCheckNow(this);
}

void TMainReaderForm::UpdateCheckResult(bool received, bool asked) {
    // A result can also arrive without actWebUpdateExecute having set the cursor. Restoring then
    // would remove an override cursor set by someone else.
    if (FMessages->UpdateCursor) {
        FMessages->UpdateCursor = false;
        QApplication::restoreOverrideCursor();
    }
    FActions->Action("actWebUpdate")->setEnabled(true);
    TUpdateCheckContext context;
    context.Settings = &FSettings;
    context.ReplyFile = GetCacheFolder() + QStringLiteral("autoupd.dat");
    context.Now = NowDateTime();
    context.RunningVersion = RunningVersion();
    // Takes the stored time and clears it, so that it serves one result only. A result with no
    // WM_OV_UPDATECHECKED before it gets nullopt.
    context.PreviousCheck = std::exchange(FMessages->PreviousUpdateCheck, std::nullopt);
    // An id counts as installed if either the modules or the Bibles have it. A manager that is
    // absent simply finds nothing.
    context.IsInstalled = [](const QString& id) {
        TModuleManager* modules = ModuleManager();
        TVolumeManager* volumes = VolumeManager();
        return (modules && modules->FindModule(id, TModuleKind::Any, false)) || (volumes && volumes->FindById(id));
    };
    // The address is worked out now and captured by value, so the callback does not depend on this
    // method's local variables.
    const QString page = UpdatePageAddress(CurrentLanguage(), RunningVersion());
    context.OpenUpdatePage = [page] { OpenProgramAddress(page); };
    // The same hint serves as tool tip and status tip, and this is the step that makes the hidden
    // button visible.
    context.ShowNewTitles = [this](const QString& hint) {
        cmdNewTitles->setToolTip(hint);
        cmdNewTitles->setStatusTip(hint);
        cmdNewTitles->show();
        if (tlbxMainMenu)
            tlbxMainMenu->update();
    };
    HandleUpdateCheckResult(received, asked, context);
}

void TMainReaderForm::actOVHelpExecute() {
    // A file name stored in the action's data wins; FindHelpFile is asked only if there is none.
    // If both are empty, the command ends silently.
    QAction* help = FActions->Find("actOVHelp");
    QString file = help ? help->data().toString() : QString();
    if (file.isEmpty())
        file = FindHelpFile();
    if (file.isEmpty())
        return;
    // A file the program found in its own folder.
    const QString path = GetProgramFolder() + file;
    // The path is allowed before it is opened, and the language-file command below keeps the same
    // order.
    AllowOpeningFile(path);
    OpenProgramFile(path);
}

void TMainReaderForm::actInternetHelpExecute() {
    OpenProgramAddress(OnlineHelpAddress(CurrentLanguage(), RunningVersion()));
}

void TMainReaderForm::actInternetBiblesExecute() {
    OpenProgramAddress(GetBiblesAddress(CurrentLanguage(), RunningVersion()));
}

void TMainReaderForm::cmdCheckForUpdateOnLngFilesClick() {
    // A list whose manager is absent stays empty, and the page is still built from the others.
    QList<TPostedTitle> bibles, modules, languages;
    if (TVolumeManager* volumes = VolumeManager())
        bibles = PostedBibles(volumes->Volumes());
    if (TModuleManager* manager = ModuleManager())
        modules = PostedModules(manager->Modules());
    if (TbsPolyglotManager* polyglot = GetPolyglotManager()) {
        QStringList names;
        for (int i = 0; i < polyglot->GetLangCount(); ++i)
            names << polyglot->GetLangName(i);
        languages = PostedLanguages(polyglot->LangsDir(), names);
    }
    // The page has a fixed name in the cache folder, so each run replaces the one before.
    const QString path = GetCacheFolder() + QStringLiteral("autopost.html");
    // toStdString turns the page into UTF-8 bytes, whatever the system's own encoding is.
    WriteFileAtomically(path, BuildAutoPostPage(ModuleUpdateFormAddress(), bibles, modules, languages).toStdString());
    AllowOpeningFile(path);
    OpenProgramFile(path);
}

// --- Print menu -------------------------------------------------------------------------------------

void TMainReaderForm::cmdPrintPopup() {
    // Clearing also deletes the entries the menu owns, and with them their connections to views
    // that may be gone.
    cmdPrint->clear();
    const auto add = [this](IShellView* view, auto print) {
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(view->Frame());
        // The caption is read at this moment, as the menu is rebuilt on each opening. A view
        // outside a dockable panel gets just the dots.
        QAction* item = cmdPrint->addAction((panel ? panel->Caption() : QString()) + QStringLiteral("..."));
        // The frame may be destroyed while the menu still holds the entry; the QPointer then turns
        // null and both slots below do nothing.
        const QPointer<QWidget> frame = view->Frame();
        connect(item, &QAction::triggered, this, [frame, print] {
            if (frame)
                print(frame.data());
        });
        connect(item, &QAction::hovered, this, [frame] {
            // The panel is looked up again on hover, since the view may have been docked elsewhere
            // by then. A hidden panel gets no guide, as there is no place on screen to mark.
            TTbxDockablePanelEx* owner = frame ? TViewHost::PanelOf(frame) : nullptr;
            if (owner && owner->isVisible())
                TfrmDockGuide::Instance()->ShowAt(ScreenRectOf(owner));
        });
    };
    for (IBibleView* view : FViews->BibleViews())
        add(view, [this](QWidget* frame) {
            // The view is searched for by its frame in the current list instead of being captured,
            // so a view that has left the list is not called.
            for (IBibleView* v : FViews->BibleViews())
                if (v->Frame() == frame)
                    v->Print();
        });
    cmdPrint->addSeparator();
    for (IBookView* view : FViews->BookViews())
        add(view, [this](QWidget* frame) {
            for (IBookView* v : FViews->BookViews())
                if (v->Frame() == frame)
                    v->Print();
        });
    // Qt hides a separator at the end of a menu by default, so this one shows only if something is
    // added after it.
    cmdPrint->addSeparator();
}

// --- Reading plans and titles -----------------------------------------------------------------------

void TMainReaderForm::actNewReadingPlanExecute() {
    // Null means that the wizard gave no plan, and nothing is shown or rebuilt.
    TModule* plan = StudyTools().RunNewReadingPlanWizard(this);
    if (!plan)
        return;
    ResetAnnounceAnswerSeam();
    bool stopped = false;
    // The topic is opened only if a view came back and really has the plan as its current module;
    // a null view or one still on another module is left alone.
    if (IBookView* view = ShowModuleInBookViewSeam(plan, false, stopped); view && view->CurrentModule() == plan)
        view->ShowTopic(plan, 1, false, true, nullptr, {});
    // An open daily-reading page was built before this plan existed, so it is rebuilt; a closed
    // one needs nothing.
    if (StudyTools().DailyReadingVisible())
        StudyTools().RebuildDailyReadingPage();
}

void TMainReaderForm::ReadingDone(const TReadingPlanSession& session, IShellView* sender) {
    ViewEvents().ReadingDone(session, sender);
}

void TMainReaderForm::actDailyReadingExecute() {
    StudyTools().ShowDailyReading(this);
}

// Opens the download window with the list of what is installed. The sender only decides the start
// view: an unknown or null sender gets the default one.
void TMainReaderForm::actAddTitlesExecute(QObject* sender) {
    // Both lists stay empty if their manager is absent, and the window still opens.
    TModules modules;
    TVolumes volumes;
    if (TModuleManager* manager = ModuleManager())
        modules = manager->Modules();
    if (TVolumeManager* manager = VolumeManager())
        volumes = manager->Volumes();
    const QList<TInstalledTitle> installed = BuildInstalledTitles(modules, volumes);
    TDownloadStartView view = TDownloadStartView::Default;
    // Find may return null, so the sender is tested first; otherwise a null sender would equal a
    // missing action and pick the wrong view.
    if (sender && sender == FActions->Find("cmdCheckForUpdatesOnModules")) {
        view = TDownloadStartView::NeedUpdate;
    } else if (sender && (sender == cmdNewTitles || sender == FActions->Find("cmdCheckNewTitles"))) {
        // Only the two new-titles commands move this time forward. It is stored as text with the
        // year first and a 24-hour clock, so that text order is also time order.
        Config::Write(FSettings, ShellRulesSettings::kNewTitlesLastCheck,
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        view = TDownloadStartView::NewTitles;
    }
    ModuleManagement().ShowDownloadWindow(this, installed, view);
}
