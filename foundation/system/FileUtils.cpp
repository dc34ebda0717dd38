/*
 * Gathers the program's dealings with files, folders, the desktop and its own command line. File
 * searches go through FindFilesByMask, which serves both the size query and the folder copy, and
 * write tests go through one probe that creates and removes a small file. The command line, the
 * desktop opener and the folder answers are process-wide states, each with its own lock and built
 * on first use. The private temporary folder is chosen once and also holds the debug log, whose
 * lock may be held meanwhile, so choosing it must not write to that log.
 */
#include "foundation/system/FileUtils.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TextUtils.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

namespace {

bool HasWildcards(QStringView name) {
    return name.contains(u'*') || name.contains(u'?');
}

// The first plain file the path or mask finds.
QFileInfo FindFirstFile(const QString& path) {
    // The path is tried as it stands first, so a file whose real name contains a mask character is
    // found before the name is read as a mask.
    const QFileInfo info(path);
    if (info.isFile())
        return info;
    const QStringList found = GlobalUtils::FindFilesByMask(path);
    return found.isEmpty() ? QFileInfo() : QFileInfo(found.first());
}

// "%s" replaced by the argument (the one placeholder of the patterns).
QString FormatS(const QString& pattern, const QString& argument) {
    QString out = pattern;
    const qsizetype at = out.indexOf(QLatin1String("%s"));
    if (at >= 0)
        out.replace(at, 2, argument);
    return out;
}

// Uses lstat so that a link to a folder is refused. The mask 077 covers all rights of group and
// others: 0700 passes, while 0750 leaves 050 and fails.
bool IsOwnPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

// A folder only this user can enter: $XDG_RUNTIME_DIR/orvanto when that
// runtime folder is the user's own, else <system temp>/orvanto-<uid>. A
// name someone else made first is never used: a fresh mkdtemp folder
// takes its place.
QString MakePrivateTempFolder() {
    QString base;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && IsOwnPrivateFolder(runtime))
        base = QString::fromLocal8Bit(runtime) + QLatin1String("/orvanto");
    else
        base = QDir::tempPath() + QStringLiteral("/orvanto-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(base);
    // An existing folder is acceptable at this point because owner and type are checked next;
    // errno is read only when mkdir has failed.
    if (mkdir(path.constData(), 0700) == 0 || errno == EEXIST) {
        struct stat st {};
        if (lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
            if ((st.st_mode & 077) != 0)
                chmod(path.constData(), 0700);
            // Checked again because chmod can fail; if the folder is still open to others, the
            // mkdtemp folder below is used instead.
            if (IsOwnPrivateFolder(path))
                return base + u'/';
        }
    }
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/orvanto-%1-XXXXXX").arg(getuid()));
    // mkdtemp writes the chosen name into the pattern, so the pattern is decoded only after the
    // call.
    if (mkdtemp(pattern.data()))
        return QFile::decodeName(pattern) + u'/';
    return {};
}

QStringList ReadOwnCommandLine() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    QStringList out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray data = file.readAll();
    for (const QByteArray& part : data.split('\0'))
        out.append(QString::fromLocal8Bit(part));
    // Each argument in this file ends with a zero byte, so the split leaves one empty piece at the
    // end. Only that one is removed: an empty last argument of the real command line is kept.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

struct CommandLineState {
    std::mutex lock;
    // Kept apart from the list, so that a list set to empty still overrides the real command line.
    bool set = false;
    QStringList arguments;
};

CommandLineState& CommandLine() {
    static CommandLineState state;
    return state;
}

// A list given to SetCommandLine wins, then Qt's own list; the process file is read only while no
// application object exists. The list is returned as a copy, so callers use it without the lock.
QStringList Arguments() {
    auto& state = CommandLine();
    {
        std::lock_guard guard(state.lock);
        if (state.set)
            return state.arguments;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    return ReadOwnCommandLine();
}

// To select a file, the desktop's file manager is asked over D-Bus and may hold the caller for up
// to 3000 ms. Without a bus or a proper reply, the folder containing the file is opened instead,
// with nothing selected.
void OpenWithDesktop(const QString& path, bool select) {
    if (select) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
            call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
            if (bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage)
                return;
        }
        QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absolutePath()});
        return;
    }
    QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

struct DesktopOpenerState {
    std::mutex lock;
    GlobalUtils::TDesktopOpener opener = OpenWithDesktop;
};

DesktopOpenerState& DesktopOpener() {
    static DesktopOpenerState state;
    return state;
}

// The folders probed by IsFolderReadOnly and their answers.
struct WritabilityCache {
    std::mutex lock;
    std::map<QString, bool> readOnly;
};

WritabilityCache& Writability() {
    static WritabilityCache cache;
    return cache;
}

// The errno of creating a probe file in the folder (with one byte written
// when asked: a size limit or a full disk lets the file be made but not
// filled), 0 when that worked.
int ProbeFolderErrno(const QString& folder, bool writeByte) {
    uint32_t tick = GetTickCount();
    // A name that exists already (a probe of another process, or a planted
    // file) says nothing about the folder: try the next one.
    for (int attempt = 0; attempt < 16; ++attempt, ++tick) {
        // The name is joined to the folder without a separator, so callers must pass a folder that
        // ends with a slash.
        const QByteArray probe = QFile::encodeName(folder + QString::number(tick) + QLatin1String(".orvanto.tmp.lock"));
        const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The byte written is the empty literal's closing zero. The error is saved before
            // close and unlink, which may change errno.
            const int error = writeByte && write(fd, "", 1) != 1 ? errno : 0;
            close(fd);
            unlink(probe.constData());
            return error;
        }
        // Only a name already in use is worth another try; any other error is the folder's answer.
        // After 16 taken names the caller gets EEXIST, which counts as a failure.
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Every probe error counts as read-only, a missing folder included.
bool ProbeFolderReadOnly(const QString& folder) {
    return ProbeFolderErrno(folder, false) != 0;
}

std::chrono::steady_clock::time_point StopwatchStart = std::chrono::steady_clock::now();

} // namespace

uint32_t FileSizeByName(const QString& path) {
    return uint32_t(uint64_t(GlobalUtils::GetFileSize64(path)));
}

// Copies plain files only, without subfolders, and does nothing when the target folder is missing.
// An exception from one file stops the rest, leaving earlier copies in place.
void CopyFolderFiles(const QString& sourceMask, const QString& targetFolder, bool overwrite) {
    if (!QFileInfo(targetFolder).isDir())
        return;
    const QDir target(targetFolder);
    for (const QString& source : GlobalUtils::FindFilesByMask(sourceMask))
        CopyFileIfNeeded(source, target.filePath(QFileInfo(source).fileName()), overwrite);
}

void CopyFileIfNeeded(const QString& source, const QString& target, bool overwrite) {
    if (!overwrite && QFileInfo::exists(target))
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(source, in.errorString()));
    TSafeFile out(target);
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // Raised before Commit is reached, so a source that could be read only in part is not
        // committed as a copy.
        if (n < 0)
            throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(source, in.errorString()));
        if (n == 0 || !out.Write(buffer, size_t(n)))
            break;
    }
    out.Commit();
}

void StartStopwatch() {
    StopwatchStart = std::chrono::steady_clock::now();
}

// Below 10000 the time stays in microseconds; from there it is cut to whole milliseconds: 9999
// gives "9999 microsec", 12345 gives "12 millisecs".
QString StopwatchText(const QString& label, int64_t elapsedMicroseconds) {
    const QString time = elapsedMicroseconds < 10000
                             ? QString::number(elapsedMicroseconds) + QLatin1String(" microsec")
                             : QString::number(elapsedMicroseconds / 1000) + QLatin1String(" millisecs");
    return u'[' + label + QLatin1String("]: Timer\r  ") + time;
}

// Appears only when the environment variable ORVANTO_STOPWATCH is set and not empty. The start
// time is not moved, so successive calls all measure from the same start.
void ShowStopwatchOnCapsShift(const QString& label) {
    if (qEnvironmentVariableIsEmpty("ORVANTO_STOPWATCH"))
        return;
    const auto elapsed = std::chrono::steady_clock::now() - StopwatchStart;
    ShowMessageBox(StopwatchText(label, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

namespace GlobalUtils {

// A missing file gives 0, just like an empty one. With a mask that finds several files the size is
// that of the first in an unsorted listing, so the caller cannot rely on which one it is.
int64_t GetFileSize64(const QString& path) {
    const QFileInfo info = FindFirstFile(path);
    return info.isFile() ? info.size() : 0;
}

QStringList FindFilesByMask(const QString& mask) {
    const QFileInfo info(mask);
    const QString name = info.fileName();
    if (name.isEmpty())
        return {};
    QStringList filters{name};
    // Lets ".*" match a missing extension too: "readme.*" also finds "readme".
    if (name.endsWith(QLatin1String(".*")))
        filters.append(name.chopped(2));
    const QDir folder = info.dir();
    QStringList out;
    for (const QFileInfo& entry :
         folder.entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        out.append(entry.filePath());
    // Square brackets are pattern characters to QDir, so a file really named "a[1].txt" is missed
    // by the filter and is added here by its plain name.
    if (out.isEmpty() && !HasWildcards(name) && info.isFile())
        out.append(mask);
    return out;
}

// Chosen at the first call and kept for the whole run, even when the answer is empty because no
// folder could be made; callers must test for that. Otherwise it ends with a slash.
QString GetTempFolder() {
    static const QString folder = MakePrivateTempFolder();
    return folder;
}

// Empty means the folder can be written. Missing folders on the path are created and stay. Nothing
// is cached, so each call tests the disk again, unlike IsFolderReadOnly.
QString FolderWriteError(const QString& folder) {
    QString bare = folder;
    // With a trailing separator a file in the folder's place reads as "File
    // exists" rather than "Not a directory".
    while (bare.size() > 1 && bare.endsWith(u'/'))
        bare.chop(1);
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(bare).toStdString(), error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    const QString withSlash = bare + u'/';
    if (const int code = ProbeFolderErrno(withSlash, true))
        return QString::fromLocal8Bit(std::strerror(code));
    return {};
}

// Judges the part up to the last slash: "/a/b/c.txt" and "/a/b/" both test "/a/b/", but "/a/b"
// tests "/a/". The answer is kept for the whole run, so a later change of rights goes unnoticed.
// The lock is held during the probe, so two threads do not test the same folder twice.
bool IsFolderReadOnly(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    auto& cache = Writability();
    std::lock_guard guard(cache.lock);
    const auto it = cache.readOnly.find(folder);
    if (it != cache.readOnly.end())
        return it->second;
    const bool readOnly = ProbeFolderReadOnly(folder.isEmpty() ? QStringLiteral("./") : folder);
    cache.readOnly.emplace(folder, readOnly);
    return readOnly;
}

// A folder that cannot be opened, or does not exist, is reported as not empty. Hidden entries
// count as content.
bool IsFolderEmpty(const QString& folder) {
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    bool empty = true;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty;
}

// Looks only at the owner's write permission, not at whether this user could write; a missing file
// is not read-only.
bool IsFileReadOnly(const QString& path) {
    return QFileInfo::exists(path) && !(QFile::permissions(path) & QFileDevice::WriteOwner);
}

// Exceptions are logged and go no further, and a resource that does not exist is skipped without a
// trace, so the caller cannot tell whether the file was written.
void SaveResourceToFile(const QString& resourceName, const QString& fileName) {
    try {
        QFile resource(u":/" + resourceName);
        if (!resource.open(QIODevice::ReadOnly))
            return;
        WriteFileAtomically(fileName, resource.readAll().toStdString());
    } catch (const std::exception&) {
        DebugLogCaught(fileName + QStringLiteral(" not written"));
    }
}

// Only picks a free name (".damaged", then ".damaged-2", ".damaged-3"); nothing is created, so the
// name is not reserved.
QString DamagedCopyName(const QString& path) {
    QString name = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".damaged-") + QString::number(n);
    return name;
}

QString KeepDamagedCopy(const QString& path, const std::string& bytes) {
    QString name = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(name); ++n) {
        try {
            // An earlier copy with the same bytes is reused, so repeated calls for the same damage
            // do not pile up files. Comparing sizes first spares reading copies that cannot match.
            if (QFileInfo(name).size() == qint64(bytes.size()) && ReadFileBytes(name) == bytes)
                return name;
        } catch (const std::exception&) {
            // Not readable: another name.
        }
        name = path + QStringLiteral(".damaged-") + QString::number(n);
    }
    WriteFileAtomically(name, bytes);
    return name;
}

// With "a%s.txt" and " (%s)" the names tried are "a.txt", "a (1).txt", "a (2).txt". After number
// 10000 the last name is returned without a test.
QString MakeUniqueFileName(const QString& namePattern, const QString& suffixPattern) {
    QString name = FormatS(namePattern, QString());
    for (int n = 1; n <= 10000 && QFileInfo::exists(name); ++n)
        name = FormatS(namePattern, FormatS(suffixPattern, QString::number(n)));
    return name;
}

// Joins two paths, dropping the leading folders of path that base already ends with. For
// "/home/u/Modules" and "Modules/kjv/a.txt", t becomes "Modules/kjv" (no match), then "Modules"
// (match), which leaves "/kjv/a.txt" and gives "/home/u/Modules/kjv/a.txt". The last name of path
// is never compared, so "Modules" alone gives "/home/u/Modules/Modules".
QString CombinePathOverlap(const QString& base, const QString& path, QChar separator) {
    const bool windows = separator == u'\\';
    const bool absolute = windows ? (path.size() >= 2 && path[1] == u':') || path.startsWith(QLatin1String("\\\\"))
                                  : path.startsWith(separator);
    if (absolute)
        return path;
    if (base.isEmpty() || path.isEmpty())
        return base + path;
    QString b = base, p = path;
    if (b.endsWith(separator))
        b.chop(1);
    if (p.endsWith(separator))
        p.chop(1);
    auto lastSeparator = [&](const QString& t) {
        return std::max(t.lastIndexOf(separator), windows ? t.lastIndexOf(u':') : qsizetype(-1));
    };
    QString t = p;
    // Each turn cuts one name from the right, so the longest overlap is found first.
    for (int i = 0; i < 101; ++i) {
        const QString prefix = t.left(lastSeparator(t) + 1);
        if (prefix == t)
            return b + p;
        t = prefix.endsWith(separator) ? prefix.chopped(1) : prefix;
        if (t.isEmpty())
            break;
        // Only whole folder names overlap: "MyModules" does not end with
        // the folder "Modules".
        const qsizetype before = b.size() - t.size() - 1;
        // A negative index means t is at least as long as b, so no character stands before it to
        // check.
        const bool wholeName = before < 0 || b[before] == separator || (windows && b[before] == u':');
        if (wholeName && b.endsWith(t, Qt::CaseInsensitive)) {
            p.remove(0, t.size());
            break;
        }
    }
    if (!b.endsWith(separator) && !p.startsWith(separator))
        b += separator;
    return b + p;
}

// Returns the previous opener so that a caller can put it back; an empty function restores the
// default.
TDesktopOpener SetDesktopOpener(TDesktopOpener opener) {
    auto& state = DesktopOpener();
    std::lock_guard guard(state.lock);
    return std::exchange(state.opener, opener ? std::move(opener) : TDesktopOpener(OpenWithDesktop));
}

void ShowInExplorer(const QString& path) {
    TDesktopOpener opener;
    {
        auto& state = DesktopOpener();
        std::lock_guard guard(state.lock);
        // Copied so that the opener runs without the lock: it may block for seconds or call
        // SetDesktopOpener itself.
        opener = state.opener;
    }
    const QFileInfo info(path);
    opener(path, info.exists() && !info.isDir());
}

void SetCommandLine(const QStringList& arguments) {
    auto& state = CommandLine();
    std::lock_guard guard(state.lock);
    state.arguments = arguments;
    state.set = true;
}

int ParamCount() {
    // The program name is not counted, and an empty list gives 0 rather than -1.
    return std::max(int(Arguments().size()) - 1, 0);
}

QString ParamStr(int index) {
    const QStringList arguments = Arguments();
    return index >= 0 && index < arguments.size() ? arguments[index] : QString();
}

// The search starts after the program name, so 0 can stand for a switch that is absent.
int ParamIndex(const QString& switchText) {
    const QStringList arguments = Arguments();
    for (int i = 1; i < arguments.size(); ++i)
        if (SameTextAscii(arguments[i], switchText))
            return i;
    return 0;
}

} // namespace GlobalUtils
