#include "foundation/program/PendingInstalls.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/ovNTSecurity.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/TTntStringList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QLatin1String InstallerFolderMark("ovinstmod_");

// The staging folders this process works in, each held by a lock on the
// folder (flock) from its making until it is deleted or the run that made
// it has written the queue: another program's clean-up passes a held
// folder by, and the system lets the lock go when the process ends, killed
// or not.
struct THeldFolders {
    std::mutex Lock;
    std::map<QString, int> Files; // folder (clean, absolute) -> its open descriptor
};

THeldFolders& HeldFolders() {
    static THeldFolders held;
    return held;
}

void HoldFolder(const QString& folder, int fd) {
    THeldFolders& held = HeldFolders();
    const std::lock_guard guard(held.Lock);
    const auto [at, added] = held.Files.emplace(QDir::cleanPath(folder), fd);
    if (!added) {
        close(at->second);
        at->second = fd;
    }
}

void LetGoOfFolder(const QString& folder) {
    THeldFolders& held = HeldFolders();
    const std::lock_guard guard(held.Lock);
    const auto at = held.Files.find(QDir::cleanPath(folder));
    if (at == held.Files.end())
        return;
    close(at->second);
    held.Files.erase(at);
}

enum class TFolderLock {
    Held,        // the descriptor holds the folder's lock
    Busy,        // another holds it, or the folder cannot be opened
    Unsupported, // the file system keeps no locks (the descriptor is open)
};

// Opens the folder (never through a link) and takes its lock without
// waiting.
TFolderLock LockFolder(const QString& folder, int& fd) {
    fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return TFolderLock::Busy;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return TFolderLock::Held;
    const int error = errno;
    if (error == EWOULDBLOCK || error == EINTR) {
        close(fd);
        fd = -1;
        return TFolderLock::Busy;
    }
    return TFolderLock::Unsupported;
}

// The names of the staging folders that the queue's sources lie in, found
// by name whatever the path before it says; nothing when there is no queue.
// False when the queue is there but cannot be read.
bool QueuedStagingNames(std::set<QString>& names) {
    const QString queueFile = PendingInstallsFileName();
    if (!QFileInfo::exists(queueFile))
        return true;
    TTntStringList lines;
    try {
        lines.LoadFromFile(queueFile);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Pending installs not read"));
        return false;
    }
    const QString mark = u'/' + InstallerFolderMark;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines[i];
        const qsizetype eq = line.indexOf(u'=');
        const QString source = eq < 0 ? line : line.mid(eq + 1);
        for (qsizetype at = source.indexOf(mark); at >= 0; at = source.indexOf(mark, at + 1)) {
            const qsizetype end = source.indexOf(u'/', at + 1);
            names.insert(source.mid(at + 1, end < 0 ? -1 : end - at - 1));
        }
    }
    return true;
}

QString CleanAbsolutePath(const QString& path) {
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The folder as the system resolves it (links followed) when it exists.
QString ResolvedFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

bool IsSameOrInside(const QString& path, const QString& folder) {
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + u'/'));
}

// The folders whose modules the queue replaces: the ones the program
// looks for modules in by itself.
QStringList ModuleFolders() {
    QStringList folders;
    for (const QString& folder : {GetUserDataFolder(), GetCommonDataFolder(), GetProgramFolder()})
        if (!folder.isEmpty())
            folders.append(ResolvedFolder(folder));
    return folders;
}

// The file at the path is a plain file (not a link, a folder or a device).
bool IsRegularFile(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The source is a plain file that, links resolved, lies in a staging
// folder: a link or a linked folder inside one never brings in a file
// from elsewhere.
bool IsStagedFile(const QString& source) {
    if (!IsInstallTempPath(source) || !IsRegularFile(source))
        return false;
    const QString staging = ResolvedFolder(InstallStagingFolder());
    const QString resolved = QFileInfo(source).canonicalFilePath();
    return resolved.startsWith(staging + u'/') &&
           resolved.mid(staging.size() + 1).startsWith(InstallerFolderMark);
}

void LogRefused(const QString& line, const QString& reason) {
    const QString text = QStringLiteral("Pending module install refused (%1): %2").arg(reason, line);
    qWarning("%s", qUtf8Printable(text));
    DebugLog(text);
}

// No file at any depth of the folder (empty folders do not count).
bool HoldsNoFile(const QString& folder) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return !it.hasNext();
}

// The staging folder ("Install/ovinstmod_...") that holds the path, or
// empty when it is not inside one.
QString StagingFolderOf(const QString& path) {
    if (!IsInstallTempPath(path))
        return QString();
    const QString clean = CleanAbsolutePath(path);
    const QString staging = QDir::cleanPath(InstallStagingFolder());
    const qsizetype mark = clean.indexOf(InstallerFolderMark, staging.size());
    const qsizetype slash = clean.indexOf(u'/', mark);
    const QString folder = slash < 0 ? clean : clean.left(slash);
    return IsInstallTempPath(folder) ? folder : QString();
}

// Deletes the staging folder that held the moved file once no file is left
// in it: other queued files may still wait in its other folders.
void RemoveEmptiedExtractionFolder(const QString& source) {
    const QString folder = CleanAbsolutePath(QFileInfo(source).path());
    if (!GlobalUtils::IsFolderEmpty(folder))
        return;
    const QString staging = StagingFolderOf(folder);
    if (!staging.isEmpty() && HoldsNoFile(staging)) {
        QDir(staging).removeRecursively();
        LetGoOfFolder(staging);
    }
}

bool MakePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

bool IsPendingInstallTarget(const QString& target) {
    const QString clean = CleanAbsolutePath(target);
    if (clean.isEmpty())
        return false;
    const QString folder = ResolvedFolder(QFileInfo(clean).path());
    for (const QString& moduleFolder : ModuleFolders())
        if (IsSameOrInside(folder, moduleFolder))
            return true;
    return false;
}

QString PendingInstallsFileName() {
    return GetCacheFolder() + QLatin1String("install.modules.list");
}

QString InstallStagingFolder() {
    return GetCacheFolder() + QLatin1String("Install/");
}

QString MakeInstallTempFolder() {
    const QString staging = InstallStagingFolder();
    if (!MakePrivateFolder(staging))
        return QString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = InstallerFolderMark + QString::number(GetTickCount()) + u'_' +
                             QString::number(QRandomGenerator::global()->bounded(1000000000u, 2000000000u));
        // mkdir, not mkpath: a folder that exists already is never shared.
        if (!QDir(staging).mkdir(name))
            continue;
        const QString folder = staging + name;
        if (!QFile::setPermissions(folder,
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return QString();
        // Held before it is used: a clean-up that took it between its
        // making and the lock has deleted it (or is deleting it), and
        // another name is tried.
        int fd = -1;
        const TFolderLock lock = LockFolder(folder, fd);
        if (lock == TFolderLock::Busy)
            continue;
        struct stat info {};
        if (lock == TFolderLock::Held && (fstat(fd, &info) != 0 || info.st_nlink == 0)) {
            close(fd);
            continue;
        }
        // Where no lock can be taken, no clean-up can take one either.
        HoldFolder(folder, fd);
        return folder + u'/';
    }
    return QString();
}

void ReleaseInstallTempFolders() {
    THeldFolders& held = HeldFolders();
    const std::lock_guard guard(held.Lock);
    for (const auto& [folder, fd] : held.Files)
        close(fd);
    held.Files.clear();
}

void RemoveAbandonedInstallTempFolders() {
    const QString staging = InstallStagingFolder();
    const QStringList names = QDir(staging).entryList({InstallerFolderMark + u'*'},
                                                      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                                          QDir::System | QDir::NoSymLinks);
    // Every folder no program holds is locked first, then the queue read:
    // an installation lets go of its folders only once its lines are in
    // the queue, so a folder taken here is either queued or abandoned.
    std::vector<std::pair<QString, int>> unheld;
    for (const QString& name : names) {
        int fd = -1;
        const TFolderLock lock = LockFolder(staging + name, fd);
        if (lock == TFolderLock::Held)
            unheld.emplace_back(name, fd);
        else if (fd >= 0)
            close(fd);
    }
    if (unheld.empty())
        return;
    std::set<QString> queued;
    const bool queueRead = QueuedStagingNames(queued);
    for (const auto& [name, fd] : unheld) {
        if (queueRead && !queued.count(name)) {
            DebugLog(QStringLiteral("Abandoned installation folder removed: ") + staging + name);
            QDir(staging + name).removeRecursively();
        }
        close(fd);
    }
}

bool IsInstallTempPath(const QString& path) {
    const QString staging = QDir::cleanPath(InstallStagingFolder());
    const QString clean = CleanAbsolutePath(path);
    if (staging.isEmpty() || staging == QLatin1String("/") || !clean.startsWith(staging + u'/'))
        return false;
    return clean.mid(staging.size() + 1).startsWith(InstallerFolderMark);
}

void RemoveInstallTempFolder(const QString& path) {
    const QString staging = StagingFolderOf(path);
    if (staging.isEmpty())
        return;
    QDir(staging).removeRecursively();
    LetGoOfFolder(staging);
}

namespace {

void ProcessQueue() {
    const QString queueFile = PendingInstallsFileName();
    if (!QFileInfo::exists(queueFile))
        return;
    TTntStringList lines;
    try {
        lines.LoadFromFile(queueFile);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Pending installs not read"));
        return;
    }
    for (int i = 0; i < lines.Count();) {
        const QString& line = lines[i];
        const qsizetype eq = line.indexOf(u'=');
        const QString target = eq < 0 ? line : line.left(eq);
        const QString source = eq < 0 ? QString() : line.mid(eq + 1);
        if (!IsPendingInstallTarget(target)) {
            LogRefused(line, QStringLiteral("target outside the module folders"));
            lines.Delete(i);
            continue;
        }
        if (!IsInstallTempPath(source)) {
            LogRefused(line, QStringLiteral("source outside the installer's staging folders"));
            lines.Delete(i);
            continue;
        }
        if (!QFileInfo(source).exists() && !QFileInfo(source).isSymLink()) {
            lines.Delete(i);
            continue;
        }
        if (!IsStagedFile(source)) {
            LogRefused(line, QStringLiteral("source not a plain file of a staging folder"));
            lines.Delete(i);
            continue;
        }
        // A target still held open stays queued for the next start.
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            ++i;
            continue;
        }
        if (!QFile::rename(source, target)) {
            ++i;
            continue;
        }
        GrantEveryoneAccess(target);
        lines.Delete(i);
        RemoveEmptiedExtractionFolder(source);
    }
    try {
        if (lines.IsEmpty())
            QFile::remove(queueFile);
        else
            lines.SaveToFile(queueFile, TTntTextEncoding::Utf16LE);
    } catch (const std::exception&) {
        // The queue as it was is processed again at the next start.
        DebugLogCaught(QStringLiteral("Pending installs not saved"));
    }
}

} // namespace

void ProcessPendingModuleInstalls() {
    ProcessQueue();
    RemoveAbandonedInstallTempFolders();
}
