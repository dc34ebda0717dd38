/*
 * Makes the desktop open module files with this program by writing a desktop entry and a MIME
 * package under one data folder, and passes an "-install" file on to a running instance. The two
 * files on disk are the only record of the registration: checking, marking and removing go by
 * them, not by a flag in the object. Marking comes after registering, because registering writes
 * the entry afresh without the mark. Registering and removing refresh the desktop's databases;
 * marking does not.
 */
#include "shell/window/ModuleFileTypes.h"

#include "foundation/base/FileIO.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QByteArray PortableMark = "X-Orvanto-Portable=true";

// A path as the desktop entry's Exec key wants it: quoted, with the
// characters that are special inside quotes escaped.
QString QuotedExecArgument(const QString& path) {
    // Percent signs are doubled in a second pass over the escaped text, and the outer quotes are
    // added last so that they are not escaped themselves. For example, /opt/50%/x becomes
    // "/opt/50%%/x" with its quotes.
    QString escaped;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    // "%" is special to the Exec key itself.
    escaped.replace(u'%', QStringLiteral("%%"));
    return u'"' + escaped + u'"';
}

} // namespace

TModuleFileTypes::TModuleFileTypes(QString dataFolder) : FDataFolder(std::move(dataFolder)) {
    if (FDataFolder.isEmpty())
        FDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString TModuleFileTypes::DesktopFile() const {
    return QDir(FDataFolder).filePath(QStringLiteral("applications/orvanto-modules.desktop"));
}

QString TModuleFileTypes::MimePackage() const {
    return QDir(FDataFolder).filePath(QStringLiteral("mime/packages/orvanto-modules.xml"));
}

bool TModuleFileTypes::HandOverInstallRequest() {
    const int position = GlobalUtils::ParamIndex(QStringLiteral("-install"));
    if (position == 0)
        return false;
    // An "-install" without a usable file counts as no request and yields false. The path is sent
    // absolute because the receiving instance may have another current folder than this start.
    const QString file = GlobalUtils::ParamStr(position + 1);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    // The running instance takes the file; its answer does not matter.
    return SendInstanceRequest(Utils::MainWindowClassName, OV_CD_INSTALLFILE,
                               EncodeInstallFileRequest(QFileInfo(file).absoluteFilePath()))
        .has_value();
}

bool TModuleFileTypes::IsModuleFileTypeRegistered() {
    // Both files must be there, so a half-removed registration counts as none. Their content is
    // not read: an entry that names an older program path still counts as registered.
    return QFileInfo(DesktopFile()).isFile() && QFileInfo(MimePackage()).isFile();
}

void TModuleFileTypes::RegisterModuleFileTypes(const QString& programPath) {
    // Only "%1" is a place marker for arg(); "%f" stays in the text for the desktop to replace
    // with the chosen file. The path goes in with a single arg() call, so percent signs inside it
    // are not taken for markers.
    const QString desktop = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Orvanto\n"
                                           "Comment=Install Orvanto modules\n"
                                           "Exec=%1 -install %f\n"
                                           "NoDisplay=true\n"
                                           "Terminal=false\n"
                                           "MimeType=application/x-orvanto-bible;application/x-orvanto-module;\n")
                                .arg(QuotedExecArgument(programPath));
    // The two type names must stay the same as those in the entry's MimeType line, which is what
    // ties the file patterns to the program.
    const QByteArray mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"application/x-orvanto-bible\">\n"
                            "    <comment>Orvanto Bible text</comment>\n"
                            "    <glob pattern=\"*.ont\"/>\n"
                            "    <glob pattern=\"*.ot\"/>\n"
                            "    <glob pattern=\"*.nt\"/>\n"
                            "  </mime-type>\n"
                            "  <mime-type type=\"application/x-orvanto-module\">\n"
                            "    <comment>Orvanto module</comment>\n"
                            "    <glob pattern=\"*.ovm\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n";
    // The folders may not exist yet in a fresh data folder, so they are made before the files are
    // written.
    QDir().mkpath(QFileInfo(DesktopFile()).path());
    QDir().mkpath(QFileInfo(MimePackage()).path());
    WriteFileAtomically(MimePackage(), mime.toStdString());
    WriteFileAtomically(DesktopFile(), desktop.toStdString());
    RefreshDesktopDatabases();
}

void TModuleFileTypes::MarkRegistrationPortable() {
    std::string entry = ReadFileBytes(DesktopFile());
    // Marking twice leaves a single mark.
    if (entry.find(PortableMark.toStdString()) != std::string::npos)
        return;
    // The entry written by RegisterModuleFileTypes ends with a line break and has one group only,
    // so the appended line stands alone and belongs to "[Desktop Entry]".
    entry += PortableMark.toStdString() + "\n";
    WriteFileAtomically(DesktopFile(), entry);
}

void TModuleFileTypes::RemoveStalePortableRegistration() {
    // Called by the first instance only: a portable registration still there
    // was left by an instance that did not end properly.
    if (!QFileInfo(DesktopFile()).isFile())
        return;
    // An entry without the mark belongs to a lasting registration and is left alone.
    if (ReadFileBytes(DesktopFile()).find(PortableMark.toStdString()) != std::string::npos)
        UnregisterModuleFileTypes();
}

void TModuleFileTypes::UnregisterModuleFileTypes() {
    // The single "|" is deliberate: it runs both removals, while "||" would skip the MIME package
    // once the entry was removed. The result is true when at least one file went, so nothing is
    // refreshed when there was nothing to remove.
    const bool removed = QFile::remove(DesktopFile()) | QFile::remove(MimePackage());
    if (removed)
        RefreshDesktopDatabases();
}

void TModuleFileTypes::RefreshDesktopDatabases() const {
    // Where the desktop's tools are installed they pick the changes up at
    // once; without them the desktop reads the files at its next scan.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        Utils::run_program({QStringLiteral("update-mime-database"), QDir(FDataFolder).filePath(QStringLiteral("mime"))},
                           true, false, false);
    // Looked up separately, since either tool may be installed without the other.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        Utils::run_program(
            {QStringLiteral("update-desktop-database"), QDir(FDataFolder).filePath(QStringLiteral("applications"))},
            true, false, false);
}
