#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/cmdline/CommandLineTokens.h"
#include "foundation/system/DebugLog.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Utils {

namespace {

TCloseQuery& CloseQuery() {
    static TCloseQuery closeQuery;
    return closeQuery;
}

IStatusTextReceiver*& StatusTextReceiver() {
    static IStatusTextReceiver* receiver = nullptr;
    return receiver;
}

// The user's own folder that nobody else may write into.
bool IsPrivateFolder(const QString& folder) {
    struct stat info {};
    if (lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimBlanks(text));
}

} // namespace

TInstanceAddress ProgramInstance() {
    return TInstanceAddress(MainWindowClassName, ConfigFilePath() + QStringLiteral(".instance"));
}

int HandOverPatienceMs() {
    constexpr int PatienceMs = 20000;
    bool set = false;
    const int shorter = qEnvironmentVariableIntValue("ORVANTO_HANDOVER_PATIENCE_MS", &set);
    return set && shorter >= 0 && shorter < PatienceMs ? shorter : PatienceMs;
}

int64_t FindRunningInstance() {
    return InstanceProcessId(ProgramInstance());
}

int64_t FindOtherWindowOfClass(const TInstanceAddress& instance) {
    if (IsOwnInstance(instance))
        return 0;
    const int64_t pid = InstanceProcessId(instance);
    return pid == QCoreApplication::applicationPid() ? 0 : pid;
}

// --- Restart ------------------------------------------------------------------

TCloseQuery SetCloseQuery(TCloseQuery closeQuery) {
    return std::exchange(CloseQuery(), std::move(closeQuery));
}

QString RestartLauncherPath() {
    QString folder = GetCacheFolder();
    try {
        ForceFolder(folder);
    } catch (const std::exception&) {
        // The temporary folder below serves instead.
        DebugLogCaught(folder + QStringLiteral(" not made"));
    }
    if (!IsPrivateFolder(folder))
        folder = GlobalUtils::GetTempFolder();
    return folder + QStringLiteral("ovrestart.exe");
}

bool StartRestartLauncher(int64_t processId, const QString& programPath) {
    const QString launcher = RestartLauncherPath();
    // Written here rather than through SaveResourceToFile, which keeps
    // quiet about failures: a launcher left from an older version must not
    // be started in place of this one.
    QFile resource(QStringLiteral(":/RESTART_EXE"));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    try {
        WriteFileAtomically(launcher, resource.readAll().toStdString());
    } catch (const std::exception&) {
        DebugLogCaught(launcher + QStringLiteral(" not written"));
        return false;
    }
    if (!QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    return QProcess::startDetached(launcher, {QString::number(processId), programPath});
}

void RestartProgram() {
    StartRestartLauncher(getpid(), RunningExecutable());
    if (CloseQuery())
        CloseQuery()();
    // The close query has saved: the loop ends without closing the windows
    // again (which would ask its questions a second time).
    QCoreApplication::exit(0);
}

namespace {

// The programs started to run on their own, until they are reaped.
struct TSpawned {
    std::mutex lock;
    std::vector<pid_t> pids;
};

TSpawned& Spawned() {
    static TSpawned spawned;
    return spawned;
}

// Started without copying this process: a fork copies the page tables of the
// whole program, milliseconds for a large one, where posix_spawn shares them
// until the new program runs. It runs in a session of its own; the ones that
// have ended are reaped at the next start (a zombie meanwhile holds nothing
// but its process number).
bool SpawnDetached(const QStringList& arguments) {
    TSpawned& spawned = Spawned();
    std::lock_guard guard(spawned.lock);
    std::erase_if(spawned.pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()));
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    // The program starts with no signal blocked or ignored that this one has
    // blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failure = posix_spawnp(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0)
        return false;
    spawned.pids.push_back(pid);
    return true;
}

} // namespace

bool run_program(const QStringList& arguments, bool /*hidden*/, bool waitIdle, bool waitExit) {
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return false;
    if (!(waitIdle && waitExit))
        return SpawnDetached(arguments);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(arguments.first(), arguments.mid(1));
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

bool run_program(const QString& commandLine, bool hidden, bool waitIdle, bool waitExit) {
    QStringList arguments;
    for (const std::string& token : CommandLine::SplitCommandLine(WideToUTF8(commandLine)))
        arguments << UTF8ToWide(token);
    return run_program(arguments, hidden, waitIdle, waitExit);
}

// --- Status text --------------------------------------------------------------

IStatusTextReceiver* SetStatusTextReceiver(IStatusTextReceiver* receiver) {
    return std::exchange(StatusTextReceiver(), receiver);
}

void ShowStatusText(const QString& text) {
    if (IStatusTextReceiver* receiver = StatusTextReceiver())
        receiver->ShowStatusText(text);
}

void RestoreStatusText() {
    if (!StatusTextReceiver() || !QCoreApplication::instance())
        return;
    // Queued like a posted message: it comes after the work already waiting.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (IStatusTextReceiver* receiver = StatusTextReceiver())
                receiver->RestoreStatusText();
        },
        Qt::QueuedConnection);
}

// --- Colours, system values, files ----------------------------------------------

TColor SetColorLuminance(TColor color, int luminance) {
    return GlobalUtils::ColorWithLuminance(color, luminance);
}

int GetColorLuminance(TColor color) {
    return GlobalUtils::ColorLuminance(color);
}

int CodePageToLCID(int codePage) {
    static const std::pair<int, int> locales[] = {
        {874, 1054},  {932, 1041},  {936, 2052},  {949, 1042},  {950, 1028},
        {1250, 1029}, {1251, 1026}, {1252, 1033}, {1253, 1032}, {1254, 1055},
        {1255, 1037}, {1256, 1025}, {1257, 1061}, {1258, 1066},
    };
    for (const auto& [page, lcid] : locales)
        if (page == codePage)
            return lcid;
    return GetUserDefaultLangID();
}

std::string ReadIniFileValue(const QString& fileName, const std::string& section, const std::string& key,
                             const std::string& defaultValue) {
    std::string result = defaultValue;
    try {
        std::ifstream file(QFile::encodeName(fileName).toStdString(), std::ios::binary);
        if (!file)
            return result;
        // Lines end at LF, CR or CR LF.
        auto readLine = [&file](std::string& line) -> bool {
            line.clear();
            char c;
            bool any = false;
            while (file.get(c)) {
                any = true;
                if (c == '\n')
                    return true;
                if (c == '\r') {
                    if (file.peek() == '\n')
                        file.get();
                    return true;
                }
                line += c;
            }
            return any;
        };
        bool inSection = false;
        std::string line;
        while (readLine(line)) {
            line = Trimmed(line);
            if (line.size() > 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
                line.erase(0, 3);
            if (line.empty() || line[0] == '#')
                continue;
            if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
                if (inSection)
                    break;
                inSection = SameTextAscii(line.substr(1, line.size() - 2), section);
                continue;
            }
            const size_t eq = line.find('=');
            if (!inSection || eq == std::string::npos || !SameTextAscii(Trimmed(line.substr(0, eq)), key))
                continue;
            result = Trimmed(line.substr(eq + 1));
            // A value ending in a backslash goes on in the next line, for as
            // long as each appended line ends in one again.
            bool goesOn = !result.empty() && result.back() == '\\';
            while (goesOn) {
                result.pop_back();
                std::string next;
                if (!readLine(next))
                    break;
                next = Trimmed(next);
                goesOn = !next.empty() && next.back() == '\\';
                result += next;
            }
            break;
        }
    } catch (const std::exception&) {
        DebugLogCaught(fileName + QStringLiteral(": reading ") + QString::fromStdString(key) +
                       QStringLiteral(" stopped"));
    }
    return result;
}

} // namespace Utils
