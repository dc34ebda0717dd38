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
#include <sys/stat.h>

namespace {

const QLatin1String InstallerFolderMark("ovinstmod_");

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
    if (!staging.isEmpty() && HoldsNoFile(staging))
        QDir(staging).removeRecursively();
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
        if (QDir(staging).mkdir(name)) {
            const QString folder = staging + name;
            if (!QFile::setPermissions(folder,
                                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
                return QString();
            return folder + u'/';
        }
    }
    return QString();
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
    if (!staging.isEmpty())
        QDir(staging).removeRecursively();
}

void ProcessPendingModuleInstalls() {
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
