/*
 * Holds the state shared by the whole process (program folder, portable mode, settings object,
 * data folders) and brings it up and down in a fixed order. InitGlobals settles the portable mode
 * first, since the folders depend on it, then prepares the cache, opens the settings, and starts
 * the crash reporter, debug log, languages and SQLite from them. FinalizeGlobals saves the
 * settings, lets a waiting instance go on and frees the settings object. Instances of the program
 * are kept apart by a file lock beside the settings file: a closing one holds it, a starting one
 * waits for it.
 */
#include "foundation/program/ovGlobals.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/LanguageStartup.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/KeyStore.h"
#include "foundation/program/LibraryPaths.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/sql/MkSqLite3Api.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/system/XdgFolders.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String General("general");
const QLatin1String ProductFolder("Orvanto/");

// --- Globals ------------------------------------------------------------------

struct GlobalsState {
    // Not recursive: a function that takes it, such as IsPortable or ProgramFolder, must not be
    // called by code that already holds it.
    std::mutex lock; // the fields below; never held while calling out
    bool initCalled = false;
    bool finalizeCalled = false;
    QString programFolder;
    bool portable = false;
    bool configExisted = false;
    bool firstRun = false;
    // The settings file as the start read it (FileStamp).
    QByteArray configStamp;
    uint32_t startTick = 0;
    // Owns the settings object; ConfigObject below is the pointer the rest of the program reads.
    std::unique_ptr<TTntMemIniFileEx> config;
    // Folders, kept after the first call.
    QString userAppDataFolder;
    QString cacheFolder;
    QString backgroundsFolder;
    QString commonDataFolder;
    QString templatesFolder;
    // The cache folder that could not be written and the system's reason;
    // the cache of this run then lies in a private temporary folder.
    QString unwritableCacheFolder;
    QString cacheFolderError;
    QString temporaryCacheFolder;
    // A settings file that could not be read whole: its path, and the copy
    // kept of it or why none could be made.
    QString unreadSettings;
    QString unreadSettingsCopy;
    QString unreadSettingsError;
    // The closing lock while this instance holds it, else -1.
    int closingLock = -1;
};

// Built at the first use, so code that runs before InitGlobals finds the state with its initial
// values.
GlobalsState& State() {
    static GlobalsState state;
    return state;
}

// A copy of the owner's pointer that can be read without the lock. It is set once the settings are
// open and cleared before the object is destroyed, so null means there are no settings now.
std::atomic<TTntMemIniFileEx*> ConfigObject{nullptr};
std::atomic<bool> NoBible{true};
std::atomic<bool> MainWindowBuilt{false};
std::atomic<bool> SettingsLeftToOwner{false};

// Empties the kept folders so that they are worked out anew, and deletes this run's temporary
// cache with everything in it. The caller holds the lock. It must not run between
// CreateCacheFolders and the end of the run, or the cache in use would disappear.
void ForgetFolders(GlobalsState& g) {
    if (!g.temporaryCacheFolder.isEmpty())
        QDir(g.temporaryCacheFolder).removeRecursively();
    g.temporaryCacheFolder.clear();
    g.unwritableCacheFolder.clear();
    g.cacheFolderError.clear();
    g.userAppDataFolder.clear();
    g.cacheFolder.clear();
    g.backgroundsFolder.clear();
    g.commonDataFolder.clear();
    g.templatesFolder.clear();
}

// Keeps the trailing slash: "/opt/ov/prog" gives "/opt/ov/". A path without a slash gives an empty
// text, because lastIndexOf answers -1 and left(0) follows.
QString FolderOfPath(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The folder kept in the field, worked out on the first call.
template <typename Compute>
QString Kept(QString GlobalsState::*field, Compute compute) {
    // The value is computed with the lock released, since the compute functions take it themselves
    // through IsPortable, ProgramFolder or another kept folder. Two threads may therefore compute
    // at once; the first to store wins and both get its value. An empty result does not count as
    // kept and is computed again at the next call.
    GlobalsState& g = State();
    {
        std::lock_guard guard(g.lock);
        if (!(g.*field).isEmpty())
            return g.*field;
    }
    const QString value = compute();
    std::lock_guard guard(g.lock);
    if ((g.*field).isEmpty())
        g.*field = value;
    return g.*field;
}

// The user's folder: the roaming one when it exists or when neither exists,
// the local one when only that exists.
QString ChooseUserAppDataFolder() {
    const QString roamingBase = Xdg::ConfigHome(), localBase = Xdg::StateHome();
    // ProductFolder is appended directly, so the base folders are expected to end in a slash. An
    // empty base gives an empty candidate instead of a path at the root.
    const QString roaming = roamingBase.isEmpty() ? QString() : roamingBase + ProductFolder;
    const QString local = localBase.isEmpty() ? QString() : localBase + ProductFolder;
    if (!roaming.isEmpty() && (IsFolder(roaming) || !IsFolder(local)))
        return roaming;
    // Also reached when there is no configuration folder at all: an existing local folder is then
    // used, and without one the answer is empty.
    if (IsFolder(local))
        return local;
    return roaming;
}

// Takes the mode as an argument and keeps nothing, so CreateCacheFolders can ask for the regular
// location without filling the kept field.
QString CommonDataFolderFor(bool portable) {
    if (portable)
        return ProgramFolder();
    const QString common = Xdg::DataHome();
    return common.isEmpty() ? ProgramFolder() : common + ProductFolder;
}

// A folder of shipped files ("Templates", "Backgrounds"): the shared data
// folder's; for an installed copy without one, the first the system's data
// folders hold.
QString ShippedFolder(const QString& name) {
    // This folder is also the answer when none exists, so callers get a path and not an empty
    // text, and have to cope with a missing folder.
    const QString own = GetCommonDataFolder() + name + u'/';
    if (IsPortable() || IsFolder(own))
        return own;
    for (const QString& folder : Xdg::DataDirs())
        if (IsFolder(folder + ProductFolder + name))
            return folder + ProductFolder + name + u'/';
    return own;
}

// The message of a settings save that failed: the file and the reason.
void ReportSettingsNotSaved(const QString& path, QString reason) {
    // Some reasons already name the file; the path is put in front only when it is absent, so that
    // it appears once in the message.
    if (!reason.contains(path))
        reason = path + QStringLiteral(": ") + reason;
    ShowMessageBox(QStringLiteral("Failed to update the configuration file (config.ini): ") + reason,
                   MB_OK | MB_ICONERROR);
}

// Portable means that settings and data lie beside the program. A "compact" file there or the
// argument "-compact" asks for it, but a read-only program folder overrules both, since nothing
// could be saved in it. The command line has to be set before this is called.
bool DecidePortable() {
    const QString folder = ProgramFolder();
    const bool wanted = QFileInfo::exists(folder + QLatin1String("compact")) ||
                        GlobalUtils::ParamIndex(QStringLiteral("-compact")) > 0;
    return wanted && !GlobalUtils::IsFolderReadOnly(folder);
}

// The order matters. The mark is saved first, because MergeIniDefaults works on the file and does
// nothing when it does not exist. The merge adds the template's values to the file through an
// object of its own, so the settings object has to read the file again; otherwise its next save
// would write the old contents over the merged ones.
void SeedFirstRun(TTntMemIniFileEx& ini, const QString& templatePath) {
    Config::Write(ini, ProgramSettings::kVersion3, true);
    try {
        ini.UpdateFile();
    } catch (const std::exception& e) {
        // The run goes on; the user learns that the settings will not last.
        DebugLogCaught(ini.FileName() + QStringLiteral(" not saved"));
        ReportSettingsNotSaved(ini.FileName(), QString::fromUtf8(e.what()));
    }
    MergeIniDefaults(ini.FileName(), templatePath);
    try {
        ini.SetFileName(ini.FileName(), true);
    } catch (const std::exception&) {
        // What is in memory stays.
        DebugLogCaught(ini.FileName() + QStringLiteral(" not read again"));
    }
}

// Which file lies under the name, and as of when: a save replaces the file.
QByteArray FileStamp(const QString& path) {
    // Device, inode, size and modification time joined into one text, for example
    // "2:40:512:1000.5". It serves only to be compared for equality, so the nanoseconds are not
    // padded. Empty when the file cannot be examined.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':' +
           QByteArray::number(qlonglong(info.st_size)) + ':' + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

// The lock of a closing instance lies beside the settings file.
QString ClosingLockPath() {
    return ConfigFilePath() + QLatin1String(".lock");
}

// The descriptor is closed when another program is executed, so a child cannot keep the lock alive
// after this process. A symbolic link under that name is refused, and a new lock file is open to
// the user alone. Answers -1 on failure.
int OpenClosingLock() {
    return ::open(QFile::encodeName(ClosingLockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
}

// The caller holds the state's lock. Calling it without a closing lock does nothing.
void ReleaseClosingLock(GlobalsState& g) {
    if (g.closingLock < 0)
        return;
    ::close(g.closingLock); // the system drops the lock with it
    g.closingLock = -1;
}

// A settings file that could not be read whole is copied aside before the
// defaults and the saves replace it; the start-up tells the user later
// (SettingsFileProblem).
void KeepUnreadSettings(GlobalsState& g, const QString& path) {
    // Reads the raw bytes itself, because the opened settings object shows only what it could make
    // out of them. Takes the state's lock at the end, so the caller must not hold it.
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::exception&) {
        return; // read a moment ago: nothing to keep
    }
    if (!TTntMemIniFile::LooksDamaged(bytes))
        return;
    QString copy, error;
    try {
        copy = GlobalUtils::KeepDamagedCopy(path, bytes);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    DebugLog(path + QStringLiteral(" could not be read whole"));
    std::lock_guard guard(g.lock);
    // A path that is set marks the problem for SettingsFileProblem. An empty copy then means that
    // none could be made, and the error says why.
    g.unreadSettings = path;
    g.unreadSettingsCopy = copy;
    g.unreadSettingsError = error;
}

// Opens the settings file with the first-run seeding; the settings object
// is published at once so that later steps can read it.
void OpenSettings(bool portable) {
    GlobalsState& g = State();
    std::unique_ptr<TTntMemIniFileEx> config;
    bool existed = false, firstRun = false;
    const QString path = ConfigFilePath();
    // Comes before the first look at the file, because a closing instance may be about to replace
    // it. Throws when that instance does not finish in time, which ends the start.
    WaitForClosingInstance(ClosingInstanceWaitMs);
    existed = QFileInfo::exists(path);
    if (portable) {
        // A portable copy gets no template files copied. It opens the settings straight away,
        // whether or not the file existed, and takes its defaults from the merge in SeedFirstRun.
        config = OpenConfigFile(path);
        if (existed)
            KeepUnreadSettings(g, path);
        firstRun = !Config::Read(*config, ProgramSettings::kVersion3);
    } else {
        if (existed) {
            config = OpenConfigFile(path);
            KeepUnreadSettings(g, path);
        }
        // No file, or a file without the mark, counts as a first run. The null test has to come
        // first, since nothing has been opened when the file did not exist.
        firstRun = !config || !Config::Read(*config, ProgramSettings::kVersion3);
        if (firstRun) {
            try {
                // Runs before the settings are opened when there was no file, so that a settings
                // file among the templates is the one then read. A failed copy is logged and the
                // start goes on.
                CopyFolderFiles(GetTemplatesFolder() + QLatin1String("*.*"), GetUserDataFolder(), false);
            } catch (const std::exception&) {
                DebugLogCaught(QStringLiteral("Templates not copied"));
            }
        }
        if (!config)
            config = OpenConfigFile(path);
    }
    if (firstRun)
        SeedFirstRun(*config, GetTemplatesFolder() + ConfigFileName());
    // Taken after the seeding, so that this start's own save is not mistaken by TakeOverSettings
    // for one made by another instance.
    const QByteArray stamp = FileStamp(path);
    std::lock_guard guard(g.lock);
    g.configStamp = stamp;
    g.configExisted = existed;
    g.firstRun = firstRun;
    g.config = std::move(config);
    // Published last, when the object is complete and owned by the state.
    ConfigObject = g.config.get();
}

// The program's own warnings (its "orvanto." categories, warnings and worse:
// a picture helper that is missing, a picture it ended on) are appended to
// errors.log too, a line each, and go on to where Qt sends them.
std::mutex WarningLogLock;
QString WarningLogFile; // errors.log; guarded by WarningLogLock
QtMessageHandler QtHandler = nullptr; // the one before; guarded by WarningLogLock

// Called by Qt for each message, on whatever thread sends it. A warning, critical or fatal message
// whose category begins with the eight characters "orvanto." gets a line in the log; everything,
// logged or not, goes on to the handler that was there before.
void LogProgramWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
        std::strncmp(context.category, "orvanto.", 8) == 0) {
        const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' +
                             QString::fromUtf8(context.category) + QStringLiteral(": ") + text + u'\n';
        // Held while writing, so that lines from different threads do not mix.
        const std::lock_guard guard(WarningLogLock);
        if (!WarningLogFile.isEmpty())
            AppendToFile(WarningLogFile, line.toUtf8().toStdString());
    }
    // The handler is copied under the lock and called without it: one that logs a message itself
    // would come back here and block on the mutex.
    QtMessageHandler next = nullptr;
    {
        const std::lock_guard guard(WarningLogLock);
        next = QtHandler;
    }
    if (next)
        next(type, context, text);
}

void LogWarningsTo(const QString& reportFile) {
    // Held across the installation, so a message arriving on another thread waits until the
    // previous handler is known. A previous handler that is this very function is not stored,
    // since passing messages on to it would never end.
    const std::lock_guard guard(WarningLogLock);
    WarningLogFile = reportFile;
    // Put first again at each start, before whatever was installed since.
    if (const QtMessageHandler previous = qInstallMessageHandler(LogProgramWarning); previous != LogProgramWarning)
        QtHandler = previous;
}

// Needs the cache folder settled, because the report file's path is fixed here for the crash
// reports and the warnings alike.
void StartCrashReporter(TTntMemIniFileEx& ini) {
    if (Config::Read(ini, ProgramSettings::kAutoSendBugReport)) {
        CrashReporter::SetAutoSend(true);
        CrashReporter::SetMailFrom(Config::Read(ini, ProgramSettings::kContactEmail));
    }
    const QString reportFile = GetCacheFolder() + QLatin1String("errors.log");
    CrashReporter::Install(reportFile);
    SetCrashReportFileName(reportFile);
    LogWarningsTo(reportFile);
    TCrashReportSettings settings;
    // The functions below keep this bare pointer and read the settings at each call, so they see
    // later changes. FreeSettingsObject has to take them back before the object goes.
    TTntMemIniFileEx* const object = &ini;
    settings.AutoSend = [object] { return Config::Read(*object, ProgramSettings::kAutoSendBugReport); };
    settings.AskDetails = [object] { return Config::Read(*object, ProgramSettings::kAutoSendBugReportDetails); };
    settings.StopAskingDetails = [object] {
        Config::Write(*object, ProgramSettings::kAutoSendBugReportDetails, false);
    };
    settings.ContactEmail = [object] { return Config::Read(*object, ProgramSettings::kContactEmail); };
    settings.SetContactEmail = [object](const QString& email) {
        Config::Write(*object, ProgramSettings::kContactEmail, email);
    };
    SetCrashReportSettings(std::move(settings));
    CrashReporter::RegisterExceptionHandler(CrashReportHandler);
}

void StartDebugMode(TTntMemIniFileEx& ini) {
    // Set before the first DebugLog of the start steps that follow, so the mode read from the
    // settings already applies to them.
    SetDebugMode(Config::Read(ini, ProgramSettings::kDebug));
    // The log lies in the program's private temporary folder, which the
    // notice names.
    if (DebugMode())
        ShowMessageBox(QStringLiteral("Running in debug mode. Speed is extremely low. Debug info is written in "
                                      "ov.debug.log (%1)")
                           .arg(QDir::toNativeSeparators(QFileInfo(DebugLogFileName()).absolutePath())),
                       MB_OK);
    DebugLog(QStringLiteral("Starting program..."));
}

// The temporary files of saves that never ended (a process killed in the
// middle) go, in the folders the program writes and the folders in them;
// the settings file's own copy ("config.ini.$$$") was taken back when the
// settings were opened.
void SweepTemporaryFiles() {
    // One hour. A younger file may belong to a save that another instance is making at this
    // moment.
    constexpr int StaleSeconds = 3600;
    const QStringList removed = RemoveStaleTemporaryFiles(
        {FolderOfPath(ConfigFilePath()), GetUserDataFolder(), GetCommonDataFolder(), GetCacheFolder()},
        StaleSeconds);
    for (const QString& path : removed)
        DebugLog(QStringLiteral("Removed the temporary file of an unfinished save: ") + path);
}

// The path is logged before it is handed over, so that a failure while loading leaves it in the
// log.
void StartSqlite() {
    const QString path = GetSqliteDllPath();
    DebugLog(QStringLiteral("Trying to load sqlite3 dll") + path);
    DebugLog(QStringLiteral("SQLITE3 dll locaton: %1").arg(path));
    Sqlite3SetLibraryPath(path);
    DebugLog(QStringLiteral("Loading sqlite3 dll..."));
}

// The languages whose book names are recognised ([general]
// "vref.languages"), asked again at every change of language.
std::string BookNameLanguages() {
    // Handed to the language layer as a function. It asks the program's settings object and not a
    // captured one, so a call after the settings are freed gets the empty default.
    return WideToUTF8(Config::Read(ProgramSettings::kVerseRefLanguages));
}

void FreeSettingsObject() {
    GlobalsState& g = State();
    // Declared outside the locked block so that the object is destroyed after the lock is
    // released. Before that the crash reporter loses its functions and other readers the pointer,
    // both of which refer to the object.
    std::unique_ptr<TTntMemIniFileEx> config;
    SetCrashReportSettings({});
    {
        std::lock_guard guard(g.lock);
        ConfigObject = nullptr;
        config = std::move(g.config);
    }
}

} // namespace

// --- Start-up state -------------------------------------------------------------

QString ProgramFolder() {
    // InitGlobals sets the folder from the path it is given; a call before that, or after a path
    // without a folder, falls back to the running executable.
    GlobalsState& g = State();
    std::lock_guard guard(g.lock);
    if (g.programFolder.isEmpty())
        g.programFolder = FolderOfPath(RunningExecutable());
    return g.programFolder;
}

QString ConfigFileName() {
    return QStringLiteral("config.ini");
}

bool IsPortable() {
    GlobalsState& g = State();
    std::lock_guard guard(g.lock);
    return g.portable;
}

bool ConfigExisted() {
    GlobalsState& g = State();
    std::lock_guard guard(g.lock);
    return g.configExisted;
}

bool FirstRun() {
    GlobalsState& g = State();
    std::lock_guard guard(g.lock);
    return g.firstRun;
}

bool NoBibleFound() {
    return NoBible;
}

void SetNoBibleFound(bool value) {
    NoBible = value;
}

void SetMainWindowBuilt(bool value) {
    MainWindowBuilt = value;
}

void LeaveSettingsToOwner() {
    SettingsLeftToOwner = true;
}

uint32_t StartTickCount() {
    GlobalsState& g = State();
    std::lock_guard guard(g.lock);
    return g.startTick;
}

// --- The settings object ----------------------------------------------------------

TTntMemIniFileEx* GetConfigIni() {
    // Null before OpenSettings has finished and after FreeSettingsObject. The state keeps
    // ownership, so callers ask again instead of storing the pointer.
    return ConfigObject;
}

namespace {

// Callers may leave the section empty to mean "general".
QString SectionOrGeneral(const QString& section) {
    return section.isEmpty() ? QString(General) : section;
}

} // namespace

QString ConfigReadString(const QString& key, const QString& section, const QString& defaultValue) {
    TTntMemIniFileEx* ini = GetConfigIni();
    return ini ? ini->ReadString(SectionOrGeneral(section), key, defaultValue) : defaultValue;
}

int ConfigReadInteger(const QString& key, const QString& section, int defaultValue) {
    TTntMemIniFileEx* ini = GetConfigIni();
    return ini ? ini->ReadInteger(SectionOrGeneral(section), key, defaultValue) : defaultValue;
}

bool ConfigReadBool(const QString& key, const QString& section, bool defaultValue) {
    TTntMemIniFileEx* ini = GetConfigIni();
    return ini ? ini->ReadBool(SectionOrGeneral(section), key, defaultValue) : defaultValue;
}

// Makes eleven attempts with ten pauses of 100 ms, about a second in all, for a file that is
// briefly unavailable. Only EFOpenError is retried; any other exception leaves at once. After the
// last attempt the user is told and the error is thrown, so a returned object is not null.
std::unique_ptr<TTntMemIniFileEx> OpenConfigFile(const QString& path) {
    QString message;
    for (int attempt = 1;; ++attempt) {
        try {
            return std::make_unique<TTntMemIniFileEx>(path);
        } catch (const EFOpenError& e) {
            message = e.Message();
        }
        if (attempt == 11)
            break;
        Sleep(100);
    }
    ShowMessageBox(QStringLiteral("Failed to read ini file: \"%1\":\r\n%2").arg(path, message), MB_OK);
    throw EFOpenError(message);
}

// Adds what the target lacks and keeps what it has: with "lang=de" in the target and "lang=en" and
// "debug=0" in the template, the result holds "lang=de" and "debug=0". Both files are opened
// afresh, so an object already open on the target does not see the change until it reads again.
// Errors are logged and not passed on.
void MergeIniDefaults(const QString& targetPath, const QString& templatePath) {
    try {
        if (!QFileInfo::exists(targetPath) || !QFileInfo::exists(templatePath))
            return;
        TTntMemIniFile target(targetPath);
        TTntMemIniFile defaults(templatePath);
        TTntStringList sections;
        defaults.ReadSections(sections);
        for (int i = 0; i < sections.Count(); ++i) {
            const QString& section = sections[i];
            if (!target.SectionExists(section))
                target.AddSection(section);
            TTntStringList lines;
            defaults.ReadSectionValues(section, lines);
            for (int j = 0; j < lines.Count(); ++j) {
                // Split at the first "=", so "a=b=c" is the key "a" with the value "b=c". A line
                // without "=" holds no value and is skipped.
                const qsizetype eq = lines[j].indexOf(u'=');
                if (eq < 0)
                    continue;
                const QString key = lines[j].left(eq);
                if (!target.ValueExists(section, key))
                    target.WriteString(section, key, lines[j].mid(eq + 1));
            }
        }
        // The single write, after all sections are merged: an error before it leaves the file as
        // it was.
        target.UpdateFile();
    } catch (const std::exception&) {
        DebugLogCaught(targetPath + QStringLiteral(" not merged with its defaults"));
    }
}

void SeedBookTabLayouts(TTntCustomIniFile& ini) {
    using namespace ProgramSettings;
    using TFlag = const Config::TBoolPattern*;
    // One row per built-in layout: its name, its place in the list and the module kinds it shows.
    // The kinds are pointers to the patterns in ProgramSettings, so that one loop can write
    // whichever flags a row names.
    static const struct {
        const char* name;
        int order;
        std::initializer_list<TFlag> kinds;
    } layouts[] = {
        {"rc_All_modules", 1, {&kLayoutDictionaries, &kLayoutCommentaries, &kLayoutBooks, &kLayoutMedia}},
        {"rc_Dictionaries", 2, {&kLayoutDictionaries}},
        {"rc_Commentaries", 3, {&kLayoutCommentaries}},
        {"rc_Books", 4, {&kLayoutBooks}},
        // The same order as the books, as it always was.
        {"rc_Maps_and_Graphics", 4, {&kLayoutMedia}},
        {"rc_Reading_Plans", 5, {&kLayoutPlans}},
    };
    for (const auto& layout : layouts) {
        const QString name = QString::fromLatin1(layout.name);
        const QString section = LayoutSection(name);
        if (Config::Read(ini, kLayoutDeleted.For(section)))
            continue;
        // Flags are written as "1", as they always were.
        if (!ini.SectionExists(section)) {
            for (TFlag flag : {&kLayoutVirtual, &kLayoutOrderAlpha, &kLayoutVisible})
                Config::Write(ini, flag->For(section), true);
            Config::Write(ini, kLayoutOrder.For(section), layout.order);
            for (TFlag flag : layout.kinds)
                Config::Write(ini, flag->For(section), true);
        }
        // Reading plans joined the all-modules layout later: it always shows them.
        if (name == QLatin1String("rc_All_modules") && ini.SectionExists(section))
            Config::Write(ini, kLayoutPlans.For(section), true);
    }
}

// Lets a closing instance claim the settings file until FinalizeGlobals has saved it, while newly
// started ones wait in WaitForClosingInstance. Does nothing before the start, after the end or
// when the lock is already held. Failing to get the lock is not an error; closing goes on without
// it.
void HoldSettingsWhileClosing() {
    GlobalsState& g = State();
    {
        std::lock_guard guard(g.lock);
        if (g.closingLock >= 0 || !g.initCalled || g.finalizeCalled)
            return;
    }
    // Opened with the state's lock released, because working out the path asks IsPortable, which
    // takes it.
    const int lock = OpenClosingLock();
    if (lock < 0)
        return;
    // Another instance closing at the same moment holds it: the last to
    // write wins, as with any two instances.
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return;
    }
    // The state was unlocked in between, so another call may have stored a lock meanwhile; then
    // the extra descriptor is closed.
    std::lock_guard guard(g.lock);
    if (g.closingLock >= 0)
        ::close(lock);
    else
        g.closingLock = lock;
}

namespace {

TClosingWaitNotice& ClosingWaitNotice() {
    static TClosingWaitNotice notice;
    return notice;
}

} // namespace

// Returns the notice that was set before, so that a caller can put it back.
TClosingWaitNotice SetClosingWaitNotice(TClosingWaitNotice notice) {
    return std::exchange(ClosingWaitNotice(), std::move(notice));
}

// Returns once no closing instance holds the settings file, or when locking does not work there at
// all. Throws EFOpenError, after telling the user, when the lock is still held after timeoutMs. A
// timeout of 0 makes a single attempt.
void WaitForClosingInstance(int timeoutMs) {
    const int lock = OpenClosingLock();
    if (lock < 0)
        return; // a folder that cannot be written holds no lock either
    const uint32_t start = GetTickCount();
    // A copy, so Show and Hide belong to the same notice even if another is set while waiting.
    const TClosingWaitNotice notice = ClosingWaitNotice();
    bool shown = false;
    const auto hide = [&] {
        if (shown && notice.Hide)
            notice.Hide();
        shown = false;
    };
    // A shared lock is enough to find out whether a closing instance has the exclusive one, and
    // several starting instances can hold it together. The attempt does not block, so that the
    // time limit and the notice keep working.
    while (flock(lock, LOCK_SH | LOCK_NB) != 0) {
        // The unsigned difference stays right when the counter wraps: from 4294967290 to 4 it is
        // 10 ms.
        if (errno != EWOULDBLOCK || int(GetTickCount() - start) >= timeoutMs) {
            // Kept now, because closing the descriptor or hiding the notice may change errno.
            const bool held = errno == EWOULDBLOCK;
            ::close(lock);
            hide();
            if (!held)
                return;
            const QString message =
                QStringLiteral(
                    "Orvanto is still closing and has not yet saved its settings (%1). Please start it again "
                    "when it has ended.")
                    .arg(ConfigFilePath());
            ShowMessageBox(message, MB_OK);
            throw EFOpenError(message);
        }
        if (!shown && notice.Show) {
            shown = true;
            notice.Show();
        }
        // Gives the notice a turn between two attempts, which are 50 ms apart.
        if (notice.Pump)
            notice.Pump();
        Sleep(50);
    }
    hide();
    // Given up at once: a shared lock kept here would make the exclusive lock of
    // HoldSettingsWhileClosing fail.
    flock(lock, LOCK_UN);
    ::close(lock);
}

// Reads the settings again if the file has been replaced since this instance read it. Waiting
// comes first, so that the stamp is that of the finished save and not of the file before it.
void TakeOverSettings() {
    WaitForClosingInstance(ClosingInstanceWaitMs);
    GlobalsState& g = State();
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    const QByteArray stamp = FileStamp(ini->FileName());
    {
        std::lock_guard guard(g.lock);
        // No file, or the same file as before: what is in memory stands.
        if (stamp.isEmpty() || stamp == g.configStamp)
            return;
        // Stored before reading, so a file that cannot be read is not tried again until it
        // changes.
        g.configStamp = stamp;
    }
    DebugLog(QStringLiteral("Settings saved by another instance since the start: read again"));
    try {
        ini->LoadValues();
    } catch (const std::exception&) {
        // What the start read stays.
        DebugLogCaught(QStringLiteral("Settings not read again"));
    }
}

void SaveConfigOnExit() {
    TTntMemIniFileEx* ini = GetConfigIni();
    // Nothing is saved without settings, when they were left to their owner, with "-exit" on the
    // command line, or when the main window was built but the settings do not say it was shown. A
    // run that built no main window does save.
    if (!ini || SettingsLeftToOwner || GlobalUtils::ParamIndex(QStringLiteral("-exit")) > 0 ||
        (MainWindowBuilt && !Config::Read(*ini, ProgramSettings::kMainShown)))
        return;
    QString message;
    // Nine attempts with 100 ms after each, so a file that stays blocked delays the exit by about
    // 0.9 seconds before the user is told.
    for (int attempt = 1; attempt <= 9; ++attempt) {
        try {
            ini->UpdateFile();
            return;
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        Sleep(100);
    }
    ReportSettingsNotSaved(ini->FileName(), message);
}

// --- Folders ------------------------------------------------------------------

QString GetProgramFolder() {
    return ProgramFolder();
}

// The choice is kept, but with create set the folder is checked at each call and made again if it
// has gone.
QString GetUserAppDataFolder(bool create) {
    const QString folder = Kept(&GlobalsState::userAppDataFolder, ChooseUserAppDataFolder);
    if (create && !folder.isEmpty())
        ForceFolder(folder);
    return folder;
}

QString GetUserDataFolder() {
    return IsPortable() ? ProgramFolder() : GetUserAppDataFolder(true);
}

QString GetCommonDataFolder() {
    return Kept(&GlobalsState::commonDataFolder,
                []() -> QString { return CommonDataFolderFor(IsPortable()); });
}

// CreateCacheFolders may have filled the field with the temporary folder already; then that one is
// returned and the usual place is not worked out.
QString GetCacheFolder() {
    return Kept(&GlobalsState::cacheFolder,
                []() -> QString { return GetCommonDataFolder() + QLatin1String("Cache/"); });
}

QString GetBackgroundsFolder() {
    return Kept(&GlobalsState::backgroundsFolder,
                []() -> QString { return ShippedFolder(QStringLiteral("Backgrounds")); });
}

QString GetTemplatesFolder() {
    return Kept(&GlobalsState::templatesFolder,
                []() -> QString { return ShippedFolder(QStringLiteral("Templates")); });
}

// Has to run before anything asks for the cache folder, because an answer once kept would have to
// be replaced.
void CreateCacheFolders(bool portable) {
    const QString cache = CommonDataFolderFor(portable) + QLatin1String("Cache/");
    const QString error = GlobalUtils::FolderWriteError(cache);
    if (!error.isEmpty()) {
        // Without a cache no Bible can be indexed: this run keeps its cache
        // in a private temporary folder, and the start-up says why.
        QByteArray pattern = QFile::encodeName(GlobalUtils::GetTempFolder() + QStringLiteral("cache-XXXXXX"));
        // mkdtemp writes the name it chose into the pattern's own buffer and makes the folder for
        // the user alone. If it fails, the text stays empty, the kept cache folder is not set and
        // GetCacheFolder goes on naming the unwritable one.
        const QString temporary = mkdtemp(pattern.data()) ? QFile::decodeName(pattern) + u'/' : QString();
        DebugLog(QStringLiteral("Cache folder %1 not writable (%2); using %3").arg(cache, error, temporary));
        GlobalsState& g = State();
        std::lock_guard guard(g.lock);
        g.unwritableCacheFolder = cache;
        g.cacheFolderError = error;
        g.temporaryCacheFolder = temporary;
        if (!temporary.isEmpty())
            g.cacheFolder = temporary;
    }
    if (!portable) {
        const QString user = GetUserAppDataFolder(true);
        if (!user.isEmpty())
            ForceFolder(user);
    }
}

// Empty when the cache could be written. The texts are copied under the lock and the message is
// built without it. The wording comes from the message texts, so this is for after the languages
// are loaded.
QString CacheFolderProblem() {
    QString folder, error, temporary;
    {
        GlobalsState& g = State();
        std::lock_guard guard(g.lock);
        folder = g.unwritableCacheFolder;
        error = g.cacheFolderError;
        temporary = g.temporaryCacheFolder;
    }
    if (folder.isEmpty())
        return {};
    if (temporary.isEmpty())
        return FormatMessage(GetMessageText("rc_msg_cache_folder_unwritable_no_temp"), {folder, error});
    return FormatMessage(GetMessageText("rc_msg_cache_folder_unwritable"), {folder, error, temporary});
}

// Works like CacheFolderProblem, from what KeepUnreadSettings recorded; empty when the settings
// were read whole.
QString SettingsFileProblem() {
    QString path, copy, error;
    {
        GlobalsState& g = State();
        std::lock_guard guard(g.lock);
        path = g.unreadSettings;
        copy = g.unreadSettingsCopy;
        error = g.unreadSettingsError;
    }
    if (path.isEmpty())
        return {};
    if (copy.isEmpty())
        return FormatMessage(GetMessageText("rc_msg_settings_unread_no_copy"), {path, error});
    return FormatMessage(GetMessageText("rc_msg_settings_unread"), {path, copy});
}

// Makes missing parent folders as well. An empty path is refused with an exception, since it would
// stand for no particular folder.
void ForceFolder(const QString& path) {
    if (path.isEmpty())
        throw EFileError("Unable to create directory");
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
}

// Creates the user's folder on the way when not portable, so that the settings file and its lock
// can be made there.
QString ConfigFilePath() {
    return (IsPortable() ? ProgramFolder() : GetUserAppDataFolder(true)) + ConfigFileName();
}

// --- Cache file names -------------------------------------------------------

QString CacheNameHash(QStringView text) {
    // Each character adds round((h mod 10^9) * code / previous code), with h and the previous code
    // starting at 1. For "ab": 1 * 97 / 1 = 97 makes h 98, then 98 * 98 / 97 rounds to 99 and
    // makes it 197. An empty text gives "1". The results are parts of file names on disk, so any
    // change to the arithmetic orphans the existing caches.
    int64_t h = 1;
    double previous = 1;
    for (const QChar ch : text) {
        const double c = ch.unicode();
        // A zero character cannot be a divisor, so the character after it adds nothing.
        if (previous != 0) {
            const double step = std::nearbyint(double(h % 1000000000) * c / previous);
            // Wraps like the 64-bit integer it always was.
            h = int64_t(uint64_t(h) + uint64_t(int64_t(step)));
        }
        previous = c;
    }
    return QString::number(h);
}

// A source inside the program folder is hashed by its path below that folder: with the program in
// "/opt/ov/", "/opt/ov/books/a.x" counts as "books/a.x", so the name survives a move of the whole
// folder. Any other source is hashed as it was spelled, so callers should spell it the same way
// each time.
QString MakeCacheFileName(const QString& source, const QString& suffix) {
    QString hashed = source;
    const QString expanded = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString programFolder = ProgramFolder();
    // Paths are case-sensitive: another case is another folder.
    if (!programFolder.isEmpty() && expanded.startsWith(programFolder))
        hashed = expanded.mid(programFolder.size());
    return GetCacheFolder() + QFileInfo(source).fileName() + u'.' + CacheNameHash(hashed) + suffix;
}

// Carries no hash, so such a file can be made without knowing where its source will lie.
QString PreparedCacheFileName(const QString& source, const QString& suffix) {
    return GetCacheFolder() + QFileInfo(source).fileName() + QLatin1String(".pre") + suffix;
}

// Not a mere lookup: a prepared file waiting under the name is moved into place first. The name is
// returned whether or not a file exists under it.
QString GetCacheFileName(const QString& source, const QString& suffix) {
    const QString target = MakeCacheFileName(source, suffix);
    const QString prepared = PreparedCacheFileName(source, suffix);
    // QFile::rename does not overwrite, so an older target has to be removed first. If that fails,
    // both files stay as they are.
    if (QFileInfo::exists(prepared) && (!QFileInfo::exists(target) || QFile::remove(target)))
        QFile::rename(prepared, target);
    return target;
}

void DeleteCacheFilesOf(const QString& source, const QString& keep) {
    const QString name = QFileInfo(source).fileName();
    // An empty path or one that ends in a slash has no file name; going on would match by the hash
    // or ".pre." alone.
    if (name.isEmpty())
        return;
    // Only this source's files: a same-named file in another folder has
    // another hash, and its caches are its own.
    const QString own = QFileInfo(MakeCacheFileName(source, QString())).fileName();
    const QString prepared = name + QLatin1String(".pre.");
    auto isOwn = [&](const QString& entry) {
        // The dot after the hash keeps a longer number apart: "a.x.12" must not take "a.x.123.dat"
        // with it.
        return entry == own || entry.startsWith(own + u'.') || entry.startsWith(prepared);
    };
    const QDir cache(GetCacheFolder());
    for (const QString& entry : cache.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isOwn(entry) && (keep.isEmpty() || cache.filePath(entry) != QDir::cleanPath(keep)))
            QFile::remove(cache.filePath(entry));
}

// A portable copy counts as installed too when the key store has a "Dir" value for the program
// under either root.
bool IsInstalledCopy() {
    if (!IsPortable())
        return true;
    for (const TRegistryRoot root : {TRegistryRoot::LocalMachine, TRegistryRoot::CurrentUser})
        if (!KeyStore::ReadString(root, QStringLiteral("Software\\Orvanto"), QStringLiteral("Dir")).isEmpty())
            return true;
    return false;
}

// --- Start-up and shutdown --------------------------------------------------

void InitGlobals(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The system's answer is preferred; the first argument is only a fallback, resolved against
    // the current folder if it is relative.
    QString executable = RunningExecutable();
    if (executable.isEmpty() && !arguments.isEmpty())
        executable = QFileInfo(arguments.first()).absoluteFilePath();
    InitGlobals(executable, arguments);
}

// Works once. Later calls return at once, even after FinalizeGlobals, until ResetGlobals clears
// the mark. An exception from a step leaves the start half done, and TProgramGlobals then
// finalizes it.
void InitGlobals(const QString& executablePath, const QStringList& arguments) {
    GlobalsState& g = State();
    {
        std::lock_guard guard(g.lock);
        if (g.initCalled)
            return;
        g.initCalled = true;
        g.finalizeCalled = false;
        g.programFolder = FolderOfPath(executablePath);
        g.startTick = GetTickCount();
        g.portable = false;
        // Forgets folders that were asked for before the start, when the program folder may have
        // been another.
        ForgetFolders(g);
    }
    // Before DecidePortable, which looks for "-compact" in it.
    GlobalUtils::SetCommandLine(arguments);
    // What the start tells the user before a window can show it waits for
    // the program's message boxes.
    KeepMessageBoxes();

    const bool portable = DecidePortable();
    {
        std::lock_guard guard(g.lock);
        g.portable = portable;
        // A second time, because a folder asked for while the mode was being decided was worked
        // out as not portable.
        ForgetFolders(g);
    }
    CreateCacheFolders(portable);

    OpenSettings(portable);
    // OpenSettings either published the object or threw, so the pointer is not null here.
    TTntMemIniFileEx& ini = *GetConfigIni();

    StartCrashReporter(ini);
    SeedBookTabLayouts(ini);
    StartDebugMode(ini);
    // After the debug mode is set, so that the removed files can be logged, and with the folders
    // settled.
    SweepTemporaryFiles();

    // The translation manager answers with a language name for the one asked for, and that name is
    // stored as the setting.
    Config::Write(ini, ProgramSettings::kLanguage,
                  LanguageStartup::CreateTranslationManager(ProgramFolder(),
                                                            Config::Read(ini, ProgramSettings::kLanguage)));
    DebugLog(QStringLiteral("Initialize translation manager..."));
    LanguageStartup::EnsureLanguageFolder(GetCacheFolder());
    LanguageStartup::SetMenuFont(ProgramFolder());
    LanguageStartup::ApplyBookNames(BookNameLanguages,
                                    MakeCacheFileName(QStringLiteral("book.patterns"), QStringLiteral(".dat")));

    StartSqlite();

    LanguageStartup::SetVerseSpanSeparator(Config::Read(ini, ProgramSettings::kVerseSpanSeparator));
}

// Runs at most once per start, so an explicit Finalize followed by the destructor is harmless.
// Each step that may throw is caught on its own, so that a failure does not keep the later ones
// from running. It also serves a start that failed half-way: without a settings object the save
// does nothing.
void FinalizeGlobals() {
    GlobalsState& g = State();
    {
        std::lock_guard guard(g.lock);
        if (!g.initCalled || g.finalizeCalled)
            return;
        g.finalizeCalled = true;
    }
    try {
        LanguageStartup::FreeLanguageGlobals();
    } catch (...) {
        DebugLogCaught(QStringLiteral("Languages not freed"));
    }
    try {
        SaveConfigOnExit();
    } catch (...) {
        DebugLogCaught(QStringLiteral("Settings not saved on exit"));
    }
    {
        std::lock_guard guard(g.lock);
        // Only after the save, because a waiting instance reads the file as soon as the lock is
        // gone.
        ReleaseClosingLock(g);
    }
    // The handler reads the settings, which go now; the reporter itself
    // stays to the end of the process.
    CrashReporter::UnregisterExceptionHandlers();
    FreeSettingsObject();
    try {
        LanguageStartup::FreeEnglishMessages();
    } catch (...) {
        DebugLogCaught(QStringLiteral("English messages not freed"));
    }
    ForgetLibraryPaths();
    std::lock_guard guard(g.lock);
    // At the very end, as it deletes a temporary cache that the steps above may still use.
    ForgetFolders(g);
}

namespace {

// A start that fails half-way is finalized as the end of main would.
template <class TInit>
void InitOrFinalize(TInit init) {
    // A constructor that throws gets no destructor call, so the part of the start already done has
    // to be undone here before the exception goes on.
    try {
        init();
    } catch (...) {
        FinalizeGlobals();
        throw;
    }
}

} // namespace

TProgramGlobals::TProgramGlobals(int argc, char** argv) {
    InitOrFinalize([&] { InitGlobals(argc, argv); });
}

TProgramGlobals::TProgramGlobals(const QString& executablePath, const QStringList& arguments) {
    InitOrFinalize([&] { InitGlobals(executablePath, arguments); });
}

TProgramGlobals::~TProgramGlobals() { FinalizeGlobals(); }

void TProgramGlobals::Finalize() { FinalizeGlobals(); }

// For a main function: a failed start is printed to stderr behind the prefix and answered with
// null, on which the caller should end.
std::unique_ptr<TProgramGlobals> TProgramGlobals::Start(int argc, char** argv, const char* errorPrefix) {
    try {
        return std::make_unique<TProgramGlobals>(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s%s\n", errorPrefix, e.what());
        return nullptr;
    }
}

// Puts the state back to what it was before InitGlobals, so that a new start can follow in the
// same process. Unlike FinalizeGlobals it does not save: settings changed in memory are lost. It
// also removes the crash reporter and resets the debug log.
void ResetGlobals() {
    CrashReporter::UnregisterExceptionHandlers();
    CrashReporter::Uninstall();
    ResetCrashReportHandler();
    SetCrashReportFileName(QString());
    try {
        LanguageStartup::FreeLanguageGlobals();
        LanguageStartup::FreeEnglishMessages();
    } catch (...) {
        DebugLogCaught(QStringLiteral("Languages not freed"));
    }
    // Called before the state's lock is taken below, since it takes that lock itself.
    FreeSettingsObject();
    ResetDebugLog();
    ForgetLibraryPaths();
    NoBible = true;
    MainWindowBuilt = false;
    SettingsLeftToOwner = false;
    GlobalsState& g = State();
    std::lock_guard guard(g.lock);
    ReleaseClosingLock(g);
    g.initCalled = false;
    g.finalizeCalled = false;
    g.programFolder.clear();
    g.portable = false;
    g.configExisted = false;
    g.firstRun = false;
    g.startTick = 0;
    g.unreadSettings.clear();
    g.unreadSettingsCopy.clear();
    g.unreadSettingsError.clear();
    ForgetFolders(g);
}
