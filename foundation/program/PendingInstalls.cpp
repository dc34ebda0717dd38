#include "foundation/program/PendingInstalls.h"

#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/ovNTSecurity.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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

// The target's folder, links resolved, lies in a module folder.
bool IsModuleFolderTarget(const QString& target) {
    const QString clean = CleanAbsolutePath(target);
    if (clean.isEmpty())
        return false;
    const QString folder = ResolvedFolder(QFileInfo(clean).path());
    for (const QString& moduleFolder : {GetUserDataFolder(), GetCommonDataFolder()})
        if (IsSameOrInside(folder, ResolvedFolder(moduleFolder)))
            return true;
    return false;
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

// Sends the installer's extraction folder that held the moved file to the
// trash once no file is left in it: other queued files may still wait in
// its other folders.
void RemoveEmptiedExtractionFolder(const QString& source) {
    const QString folder = CleanAbsolutePath(QFileInfo(source).path());
    if (!GlobalUtils::IsFolderEmpty(folder) || !IsInstallTempPath(folder))
        return;
    const qsizetype mark =
        folder.indexOf(InstallerFolderMark, QDir::cleanPath(GlobalUtils::GetTempFolder()).size());
    const qsizetype slash = folder.indexOf(u'/', mark);
    const QString extractionFolder = slash < 0 ? folder : folder.left(slash);
    if (IsInstallTempPath(extractionFolder) && HoldsNoFile(extractionFolder))
        QFile::moveToTrash(extractionFolder);
}

} // namespace

QString PendingInstallsFileName() {
    return GetCacheFolder() + QLatin1String("install.modules.list");
}

bool IsInstallTempPath(const QString& path) {
    const QString temp = QDir::cleanPath(GlobalUtils::GetTempFolder());
    const QString clean = CleanAbsolutePath(path);
    if (temp.isEmpty() || temp == QLatin1String("/") || !clean.startsWith(temp + u'/'))
        return false;
    return clean.mid(temp.size() + 1).contains(InstallerFolderMark);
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
        if (!IsModuleFolderTarget(target)) {
            LogRefused(line, QStringLiteral("target outside the module folders"));
            lines.Delete(i);
            continue;
        }
        if (!IsInstallTempPath(source)) {
            LogRefused(line, QStringLiteral("source outside the installer's temporary folders"));
            lines.Delete(i);
            continue;
        }
        if (!QFileInfo::exists(source)) {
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
