#include "shell/window/ProgramMain.h"

#include "foundation/base/ScopedHook.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/program/PendingInstalls.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/AppMessageBoxHandler.h"
#include "foundation/ui/HintPause.h"
#include "foundation/ui/LanguageFont.h"
#include "foundation/ui/PolyglotWidgetAdapters.h"
#include "foundation/ui/SendAssistant.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovForms.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richview/ovRVALocalize2.h"
#include "search/SearchBnfParser.h"
#include "shell/api/ShellServices.h"
#include "shell/rules/InstanceRequests.h"
#include "shell/uMainReaderForm.h"
#include "shell/window/ProgramIcon.h"
#include "shell/window/uFrmStartup.h"
#include "store/StartupServices.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct TProgramState {
    bool HasBibles = false;
    bool StartMinimized = false;
    QString WelcomeFilePath;
    QString InstallFilePath;
    TMainReaderForm* MainForm = nullptr;
};

TProgramState& State() {
    static TProgramState state;
    return state;
}

// The argument after the switch, or empty.
QString SwitchArgument(int position, int offset = 1) {
    return position > 0 ? GlobalUtils::ParamStr(position + offset) : QString();
}

// "-index": writes the prepared index files of a Bible and reports them.
void WriteIndexFiles(int position) {
    const QString file = SwitchArgument(position);
    QString output = SwitchArgument(position, 2);
    if (output.isEmpty())
        output = file + QStringLiteral(".pre.idx");
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        AppMessageBox(QStringLiteral("File does not exist: ") + file);
        return;
    }
    const QString written = WritePreparedIndexFiles(file, output);
    if (GlobalUtils::ParamIndex(QStringLiteral("-silent")) == 0)
        AppMessageBox(QStringLiteral("Wrote index file(s): ") + written);
}

// Bibles are opened when first used: one that is damaged although its line
// count looked right is found here, reported as the start-up reports the
// others, and the next one becomes the default. False, after saying so, when
// none can be opened: no window is made over Bibles that cannot be read.
bool EnsureUsableDefaultBible(TVolumeManager& volumes) {
    TVolumes candidates = TVolumeManager::MakeVolumes(volumes.DefaultVolume());
    candidates.insert(candidates.end(), volumes.Volumes().begin(), volumes.Volumes().end());
    IStartupServices* services = GetStartupServices();
    for (const TVolumePtr& volume : TVolumeManager::RemoveDuplicates(candidates)) {
        try {
            volume->Open();
        } catch (const EVolumeOpenError& e) {
            if (services)
                services->ReportProblem(TStartupProblem::BibleNotOpened, e.Message());
            continue;
        }
        if (volume != volumes.DefaultVolume())
            volumes.SetDefaultVolume(volume);
        return true;
    }
    if (services)
        services->ReportProblem(TStartupProblem::NoValidBibles, GetMessageText("rc_msg_no_valid_bibles"));
    return false;
}

// SIGTERM (the session manager, a service stop): the state is saved
// without questions and the loop ends. The signal handler only writes a
// byte; the loop does the rest.
int TermPipe[2] = {-1, -1};

void OnTermSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(TermPipe[1], &byte, 1);
}

class TTermSignalWatch {
public:
    TTermSignalWatch() {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, TermPipe) != 0)
            return;
        FNotifier = std::make_unique<QSocketNotifier>(TermPipe[0], QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
            FNotifier->setEnabled(false);
            char byte = 0;
            [[maybe_unused]] const ssize_t ignored = ::read(TermPipe[0], &byte, 1);
            if (TMainReaderForm* form = State().MainForm) {
                form->EndRun();
                form->SaveWithoutQuestions();
            }
            // exit, not quit: quit would close every window first, and a
            // window that asks on closing (the welcome screen) would wait.
            QCoreApplication::exit(0);
        });
        struct sigaction action{};
        action.sa_handler = OnTermSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &FPrevious);
    }
    ~TTermSignalWatch() {
        if (!FNotifier)
            return;
        ::sigaction(SIGTERM, &FPrevious, nullptr);
        FNotifier.reset();
        ::close(TermPipe[0]);
        ::close(TermPipe[1]);
        TermPipe[0] = TermPipe[1] = -1;
    }
    TTermSignalWatch(const TTermSignalWatch&) = delete;
    TTermSignalWatch& operator=(const TTermSignalWatch&) = delete;

private:
    std::unique_ptr<QSocketNotifier> FNotifier;
    struct sigaction FPrevious{};
};

// The calls of the lower layers that need the application object; then
// what the foundation's start told before a window could show it.
void InstallApplicationServices() {
    RegisterFindSearchWord();
    if (!Headless())
        InstallOnScreenServices();
    RegisterPolyglotWidgetAdapters();
    ApplyLanguageFont();
    InstallPaletteColorResolver();
    InitRVALocalize();
    ShowKeptMessageBoxes();
}

} // namespace

void InstallOnScreenServices() {
    InstallAppMessageBoxHandler();
    InstallSendAssistant();
}

bool HasBibles() { return State().HasBibles; }
bool StartMinimized() { return State().StartMinimized; }
QString WelcomeFilePath() { return State().WelcomeFilePath; }
QString InstallFilePath() {
    return State().InstallFilePath;
}
TMainReaderForm* MainReaderForm() { return State().MainForm; }

bool Headless() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

TOrvantoApplication::TOrvantoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TOrvantoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (TMainReaderForm* form = State().MainForm)
            form->OnException(e);
        else
            CrashReporter::ReportException(QString::fromUtf8(e.what()));
    }
    return false;
}

int ProgramMain(const TProgramMainHooks& hooks) {
    TProgramState& state = State();
    state = TProgramState();
    DebugLog(QStringLiteral("All units initialized"));
    if (GlobalUtils::ParamIndex(QStringLiteral("-exit")) > 0)
        return 0;
    InstallApplicationServices();
    // "-install FILE" names the file from the folder the program was started
    // in: resolved now, before the program folder becomes the current one
    // (the hand-over to a running instance sends it absolute, too).
    if (const QString name = SwitchArgument(GlobalUtils::ParamIndex(QStringLiteral("-install")));
        !name.isEmpty())
        state.InstallFilePath = QFileInfo(name).absoluteFilePath();
    // The instance name is taken at once, so starts made together find each
    // other: one becomes the program and listens, holding the others'
    // requests until its window takes them; a start with a file hands it to
    // the one that took the name and ends.
    auto instance = std::make_unique<TInstanceServer>(Utils::ProgramInstance());
    switch (ModuleManagement().HandOverInstallRequest(*instance)) {
    case TInstallHandOver::None:
        break;
    case TInstallHandOver::HandedOver:
        LeaveSettingsToOwner();
        return 0;
    case TInstallHandOver::NotAnswered:
        // Another program owns the settings and cannot be reached: a second
        // program on them would lose one of the two's changes.
        LeaveSettingsToOwner();
        ShowMessageBox(FormatMessage(GetMessageText("rc_instance_not_answering"),
                                     {ConfigFilePath(), state.InstallFilePath}),
                       MB_OK | MB_ICONERROR);
        return 1;
    }
    if (const int position = GlobalUtils::ParamIndex(QStringLiteral("-index")); position > 0) {
        WriteIndexFiles(position);
        return 0;
    }
    // A start without a file: the program that owns the settings comes to
    // the front, and this start ends. Two programs on one settings file
    // would each write the whole file at their end, the last over the
    // other's bookmarks, highlights and options. (This process's own name,
    // a window that tests made, cannot answer while this start waits.)
    if (!instance->IsListening() && !IsOwnInstance(Utils::ProgramInstance()))
        switch (instance->HandOverOrListen(OV_CD_SHOWWINDOW, {}, Utils::HandOverConnectMs,
                                           Utils::HandOverPatienceMs())) {
        case TInstanceServer::THandOver::Listening:
        case TInstanceServer::THandOver::Alone:
            break;
        case TInstanceServer::THandOver::HandedOver:
            LeaveSettingsToOwner();
            return 0;
        case TInstanceServer::THandOver::Unanswered:
            DebugLog(QStringLiteral("The program that owns the settings does not answer"));
            LeaveSettingsToOwner();
            ShowMessageBox(FormatMessage(GetMessageText("rc_instance_not_answering_start"), {ConfigFilePath()}),
                           MB_OK | MB_ICONERROR);
            return 1;
        }
    if (!instance->IsListening())
        instance.reset(); // the name cannot be taken here: not the first instance
    else
        try {
            TakeOverSettings();
        } catch (const std::exception& e) {
            // Still closing: said, and this start ends.
            DebugLog(QStringLiteral("Start-up stopped: ") + QString::fromUtf8(e.what()));
            return 1;
        }
    if (const int position = GlobalUtils::ParamIndex(QStringLiteral("-welcome")); position > 0) {
        const QString name = SwitchArgument(position);
        if (!name.isEmpty() &&
            (QFileInfo(name).isFile() || QFileInfo(GetProgramFolder() + name).isFile()))
            state.WelcomeFilePath = name;
    }
    // RTF without a size is read at 10 pt.
    TRVRtfReader::SetDefaultFontSize(20);
    QApplication::setApplicationName(QStringLiteral("Orvanto"));
    InstallHintHidePause();
    QApplication::setWindowIcon(ProgramIcon());
    QDir::setCurrent(GetProgramFolder());
    state.HasBibles = true;
    DebugLog(QStringLiteral("Basic initialization"));
    state.StartMinimized = GlobalUtils::ParamIndex(QStringLiteral("-minimized")) > 0;

    int result = 0;
    TTermSignalWatch termWatch;
    std::unique_ptr<TMainReaderForm> mainForm;
    std::unique_ptr<TfrmStartup> splash;
    bool dataModules = false;
    {
        std::unique_ptr<TScopedHook<IStartupServices*>> services;
        try {
            splash = std::make_unique<TfrmStartup>();
            services = std::make_unique<TScopedHook<IStartupServices*>>(SetStartupServices, splash.get());
            DebugLog(QStringLiteral("Created splash"));
            if (!state.StartMinimized)
                splash->ShowSplash();
            splash->AddProgress(3);
            DebugLog(QStringLiteral("Displayed splash"));
            ProcessPendingModuleInstalls();
            DebugLog(QStringLiteral("Before loading fonts..."));
            TFileManager::Initialize();
            TFileManager::RegisterKnownFonts();
            DebugLog(QStringLiteral("Loaded fonts, reading data..."));
            DebugLog(QStringLiteral("About to read data"));
            TUserDataManager& userData = CreateUserDataManager();
            DebugLog(QStringLiteral("UserDataManager created"));
            TModuleManager& modules = CreateModuleManager();
            DebugLog(QStringLiteral("ModuleManager created"));
            TVolumeManager& volumes = CreateVolumeManager();
            DebugLog(QStringLiteral("VolumeManager created"));
            userData.CreateDefaultPersonalModules(modules);
            state.HasBibles = volumes.Count() > 0 && !volumes.Terminated() && EnsureUsableDefaultBible(volumes);
            if (state.HasBibles) {
                splash->AddProgress(10);
                DebugLog(QStringLiteral("Starting creation of dataMod"));
                if (hooks.CreateDataModules)
                    hooks.CreateDataModules();
                dataModules = true;
                DebugLog(QStringLiteral("Created dataMod"));
                mainForm = std::make_unique<TMainReaderForm>(*GetConfigIni());
                mainForm->SetInstanceServer(std::move(instance));
                state.MainForm = mainForm.get();
                // Every dialog made from now on is owned by the main window.
                SetApplicationMainForm(mainForm.get());
                SetMainWindowBuilt(true); // the exit save now waits for the window to show
                mainForm->Build();
                DebugLog(QStringLiteral("Created mainform"));
                if (state.StartMinimized)
                    mainForm->setWindowState(Qt::WindowMinimized);
                if (hooks.CreateHoverPopup)
                    hooks.CreateHoverPopup(*mainForm);
                DebugLog(QStringLiteral("Create tips2 form"));
                splash->AddProgress(10);
                splash->AddProgress(10);
                StudyTools().CreateClipboardMonitor(mainForm.get());
                DebugLog(QStringLiteral("Created CM form"));
                for (int i = 0; i < 4; ++i)
                    splash->AddProgress(10);
            }
        } catch (const std::exception& e) {
            // What was built runs; without a main window the program ends.
            CrashReporter::ReportException(QString::fromUtf8(e.what()));
            DebugLog(QStringLiteral("Start-up failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (state.HasBibles && mainForm) {
        if (!state.StartMinimized)
            splash->hide();
        splash.reset();
        QApplication::setApplicationDisplayName(GetMessageText("rc_app_message_title"));
        // At the end of the session the state is saved without questions.
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, mainForm.get(),
                         [form = mainForm.get()](QSessionManager&) { form->SaveWithoutQuestions(); });
        const TScopedHook<Utils::TCloseQuery> closeQuery(
            Utils::SetCloseQuery, [form = mainForm.get()] { form->FormCloseQuery(); });
        // The program ends with its main window, by whichever road it closed
        // (hidden in the tray, too), whatever other windows are still shown:
        // floating panels, the clipboard monitor, the daily reading.
        QApplication::setQuitOnLastWindowClosed(false);
        mainForm->OnClosed = [] { QCoreApplication::exit(0); };
        if (state.StartMinimized)
            mainForm->showMinimized();
        else
            mainForm->show();
        result = hooks.RunLoop ? hooks.RunLoop(*mainForm) : QApplication::exec();
    } else {
        splash.reset();
        result = state.HasBibles ? 0 : 1;
        if (!mainForm && state.HasBibles)
            result = 1;
    }
    // The window goes before the stores it shows.
    state.MainForm = nullptr;
    SetApplicationMainForm(nullptr);
    mainForm.reset();
    if (dataModules && hooks.FreeDataModules)
        hooks.FreeDataModules();
    FreeVolumeManager();
    FreeUserDataManager();
    FreeModuleManager();
    TFileManager::Finalize();
    return result;
}
