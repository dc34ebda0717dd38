#include "modules/download/ovFileRegistration.h"

#include "foundation/base/FileIO.h"
#include "foundation/program/InstanceChannel.h"
#include "foundation/program/KeyStore.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/XdgFolders.h"
#include "shell/rules/InstanceRequests.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString ClassesKey = QStringLiteral("Software\\Classes\\");
const QString ProgId = QStringLiteral("OrvantoModule");
const QString DefaultValue = QStringLiteral("Default");
const QString MimePackageName = QStringLiteral("orvanto-modules.xml");

QString ExtensionKey(const QString& extension) { return ClassesKey + u'.' + extension; }
QString ProgIdKey(const QString& subKey = QString()) {
    return ClassesKey + ProgId + (subKey.isEmpty() ? QString() : u'\\' + subKey);
}

QString ReadRecord(const QString& key, const QString& name = DefaultValue) {
    return KeyStore::ReadString(TRegistryRoot::CurrentUser, key, name);
}

// Writes the value when the key has none yet, or when forced.
void WriteRecord(const QString& key, const QString& name, const QString& value, bool force) {
    if (force || !KeyStore::ValueExists(TRegistryRoot::CurrentUser, key, name))
        KeyStore::WriteString(TRegistryRoot::CurrentUser, key, name, value);
}

bool IsOurExtension(const QString& extension) { return ReadRecord(ExtensionKey(extension)) == ProgId; }

QString XmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// The desktop's tools that the registrations of this process started and
// that may still run: each is the program's child until it ended, so that
// none writes into the data folder after the program has gone (a tool left
// running wrote its "mime" folder back into a folder removed meanwhile).
std::vector<std::unique_ptr<QProcess>>& DesktopTools() {
    static std::vector<std::unique_ptr<QProcess>> tools;
    return tools;
}

void ForgetEndedDesktopTools() {
    std::erase_if(DesktopTools(), [](const std::unique_ptr<QProcess>& tool) {
        return tool->state() == QProcess::NotRunning;
    });
}

void StartDesktopTool(const QString& name, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return;
    ForgetEndedDesktopTools();
    auto tool = std::make_unique<QProcess>();
    tool->setStandardInputFile(QProcess::nullDevice());
    tool->setStandardOutputFile(QProcess::nullDevice());
    tool->setStandardErrorFile(QProcess::nullDevice());
    tool->start(program, {folder});
    DesktopTools().push_back(std::move(tool));
}

void RefreshDesktopDatabases(const QString& dataFolder) {
    // Where the desktop's tools are installed they pick the changes up at
    // once; without them the desktop reads the files at its next scan.
    // They run beside the program (a moment, on the user's own folder).
    StartDesktopTool(QStringLiteral("update-mime-database"), QDir(dataFolder).filePath(QStringLiteral("mime")));
    StartDesktopTool(QStringLiteral("update-desktop-database"),
                     QDir(dataFolder).filePath(QStringLiteral("applications")));
}

} // namespace

const QStringList& DefaultModuleExtensions() {
    static const QStringList extensions = {QStringLiteral("ovm"), QStringLiteral("ont"), QStringLiteral("ot"),
                                           QStringLiteral("nt"), QStringLiteral("ovzip")};
    return extensions;
}

TModuleFileRegistration::TModuleFileRegistration(QString dataFolder, QStringList systemDataFolders)
    : FDataFolder(std::move(dataFolder)), FSystemDataFolders(std::move(systemDataFolders)),
      FRefresh(RefreshDesktopDatabases) {
    if (FDataFolder.isEmpty())
        FDataFolder = Xdg::DataHome();
    if (FSystemDataFolders.isEmpty())
        FSystemDataFolders = Xdg::DataDirs();
}

QString TModuleFileRegistration::DesktopFile() const {
    return QDir(FDataFolder).filePath(QStringLiteral("applications/orvanto-modules.desktop"));
}

QString TModuleFileRegistration::MimePackage() const {
    return QDir(FDataFolder).filePath(QStringLiteral("mime/packages/") + MimePackageName);
}

QStringList TModuleFileRegistration::ClaimedElsewhere(const QStringList& extensions) const {
    QStringList claimed;
    for (const QString& folder : QStringList{FDataFolder} + FSystemDataFolders) {
        const QDir packages(QDir(folder).filePath(QStringLiteral("mime/packages")));
        for (const QFileInfo& package : packages.entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
            if (package.fileName() == MimePackageName)
                continue;
            QFile file(package.filePath());
            if (file.size() > 16 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QString& extension : extensions) {
                const QRegularExpression glob(QStringLiteral("pattern\\s*=\\s*[\"']\\*\\.%1[\"']")
                                                  .arg(QRegularExpression::escape(extension)),
                                              QRegularExpression::CaseInsensitiveOption);
                if (!claimed.contains(extension) && text.contains(glob))
                    claimed.append(extension);
            }
        }
    }
    return claimed;
}

void TModuleFileRegistration::RegisterModuleFileTypes(const QString& programPath, const QStringList& extensions,
                                                      bool force) {
    const QStringList chosen = extensions.isEmpty() ? DefaultModuleExtensions() : extensions;
    const QStringList claimed = force ? QStringList() : ClaimedElsewhere(chosen);
    for (const QString& extension : chosen) {
        // Another program's claim counts as a key already there.
        if (claimed.contains(extension) && !IsOurExtension(extension))
            continue;
        WriteRecord(ExtensionKey(extension), DefaultValue, ProgId, force);
    }
    WriteRecord(ProgIdKey(), DefaultValue, QStringLiteral("Module for Orvanto Bible Software"), true);
    WriteRecord(ProgIdKey(QStringLiteral("DefaultIcon")), DefaultValue, programPath, true);
    WriteRecord(ProgIdKey(QStringLiteral("RegisteredLocation")), DefaultValue, programPath, true);
    WriteRecord(ProgIdKey(QStringLiteral("shell\\open\\command")), DefaultValue,
                QStringLiteral("\"%1\" -install \"%%1\"").arg(programPath), true);
    WriteDesktopFiles(programPath);
}

void TModuleFileRegistration::WriteDesktopFiles(const QString& programPath) {
    QStringList bibles;
    QStringList modules;
    const QStringList claimed = ClaimedElsewhere(DefaultModuleExtensions());
    for (const QString& extension : DefaultModuleExtensions()) {
        if (!IsOurExtension(extension))
            continue;
        // A glob that another type claims too: ours weighs more, as the
        // user forced it.
        const QString weight = claimed.contains(extension) ? QStringLiteral(" weight=\"60\"") : QString();
        const QString line = QStringLiteral("    <glob pattern=\"*.%1\"%2/>\n").arg(XmlEscaped(extension), weight);
        (extension == QLatin1String("ovm") || extension == QLatin1String("ovzip") ? modules : bibles).append(line);
    }
    QString mime = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    QStringList types;
    if (!bibles.isEmpty()) {
        mime += QStringLiteral("  <mime-type type=\"application/x-orvanto-bible\">\n"
                               "    <comment>Orvanto Bible text</comment>\n") +
                bibles.join(QString()) + QStringLiteral("  </mime-type>\n");
        types.append(QStringLiteral("application/x-orvanto-bible;"));
    }
    if (!modules.isEmpty()) {
        mime += QStringLiteral("  <mime-type type=\"application/x-orvanto-module\">\n"
                               "    <comment>Module for Orvanto Bible Software</comment>\n") +
                modules.join(QString()) + QStringLiteral("  </mime-type>\n");
        types.append(QStringLiteral("application/x-orvanto-module;"));
    }
    mime += QStringLiteral("</mime-info>\n");
    const QString desktop =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Orvanto\n"
                       "Comment=Install Orvanto modules\n"
                       "Exec=%1 -install %f\n"
                       "Icon=%2\n"
                       "NoDisplay=true\n"
                       "Terminal=false\n"
                       "MimeType=%3\n")
            .arg(Xdg::QuotedExecArgument(programPath), programPath, types.join(QString()));
    try {
        QDir().mkpath(QFileInfo(DesktopFile()).path());
        QDir().mkpath(QFileInfo(MimePackage()).path());
        WriteFileAtomically(MimePackage(), mime.toStdString());
        WriteFileAtomically(DesktopFile(), desktop.toStdString());
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Module file types not written"));
    }
    if (FRefresh)
        FRefresh(FDataFolder);
}

void TModuleFileRegistration::RemoveDesktopFiles() {
    // Both files go, whether or not the first was there.
    const bool desktopRemoved = QFile::remove(DesktopFile());
    const bool mimeRemoved = QFile::remove(MimePackage());
    if ((desktopRemoved || mimeRemoved) && FRefresh)
        FRefresh(FDataFolder);
}

void TModuleFileRegistration::UnregisterModuleFileTypes() {
    for (const QString& extension : DefaultModuleExtensions())
        if (IsOurExtension(extension))
            KeyStore::DeleteValue(TRegistryRoot::CurrentUser, ExtensionKey(extension), DefaultValue);
    for (const QString& subKey : {QString(), QStringLiteral("DefaultIcon"), QStringLiteral("shell\\open\\command")})
        KeyStore::DeleteValue(TRegistryRoot::CurrentUser, ProgIdKey(subKey), DefaultValue);
    KeyStore::DeleteValue(TRegistryRoot::CurrentUser, ProgIdKey(QStringLiteral("RegisteredLocation")), DefaultValue);
    KeyStore::DeleteValue(TRegistryRoot::CurrentUser, ProgIdKey(QStringLiteral("RegisteredLocation")),
                          QStringLiteral("Mode"));
    RemoveDesktopFiles();
}

bool TModuleFileRegistration::IsModuleFileTypeRegistered() const {
    return !ReadRecord(ProgIdKey(QStringLiteral("RegisteredLocation"))).isEmpty();
}

QStringList TModuleFileRegistration::GetRegisteredModuleExtensions(const QString& programPath) const {
    QStringList extensions;
    if (ReadRecord(ProgIdKey(QStringLiteral("RegisteredLocation"))).compare(programPath, Qt::CaseInsensitive) != 0)
        return extensions;
    for (const QString& extension : DefaultModuleExtensions())
        if (IsOurExtension(extension))
            extensions.append(extension);
    return extensions;
}

void TModuleFileRegistration::MarkRegistrationPortable() {
    WriteRecord(ProgIdKey(QStringLiteral("RegisteredLocation")), QStringLiteral("Mode"), QStringLiteral("UFD"), true);
}

void TModuleFileRegistration::RemoveStalePortableRegistration() {
    const QString key = ProgIdKey(QStringLiteral("RegisteredLocation"));
    if (ReadRecord(key, QStringLiteral("Mode")) != QLatin1String("UFD"))
        return;
    const QString location = ReadRecord(key);
    if (location.isEmpty() || !QFileInfo(location).isFile())
        UnregisterModuleFileTypes();
}

void EndDesktopTools(int boundMs) {
    const QDeadlineTimer deadline(boundMs);
    for (const std::unique_ptr<QProcess>& tool : DesktopTools()) {
        if (tool->state() == QProcess::NotRunning)
            continue;
        if (!tool->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            DebugLog(tool->program() + QStringLiteral(" did not end in time and was stopped"));
            tool->kill();
            tool->waitForFinished(-1);
        }
    }
    DesktopTools().clear();
}

TInstallHandOver HandOverInstallRequest(TInstanceServer& instance) {
    const int position = GlobalUtils::ParamIndex(QStringLiteral("-install"));
    if (position == 0)
        return TInstallHandOver::None;
    const QString file = GlobalUtils::ParamStr(position + 1);
    if (file.isEmpty())
        return TInstallHandOver::None;
    // A file that is not there is handed over too: the running instance
    // tells the user in its own window (a start of its own tells once its
    // window shows), and no second program runs on its settings for it.
    // The instance takes the file; its answer does not matter. It answers
    // at once; one that is busy for longer, or still starting, lives and
    // takes the file once its events run: a second program is never started
    // on its settings. Starts made together (a file manager opening several
    // files) find the one that took the name first. Only when no instance
    // owns the name, or the owner ended meanwhile, does this start take the
    // name and go on as the program; an owner that cannot be reached (on
    // another machine, another user's, its socket gone) keeps the settings,
    // and this start ends.
    switch (instance.HandOverOrListen(OV_CD_INSTALLFILE,
                                      EncodeInstallFileRequest(QFileInfo(file).absoluteFilePath()),
                                      Utils::HandOverConnectMs, Utils::HandOverPatienceMs())) {
    case TInstanceServer::THandOver::HandedOver:
        return TInstallHandOver::HandedOver;
    case TInstanceServer::THandOver::Unanswered:
        DebugLog(QStringLiteral("The program that owns the settings does not answer"));
        return TInstallHandOver::NotAnswered;
    case TInstanceServer::THandOver::Listening:
    case TInstanceServer::THandOver::Alone:
        break;
    }
    return TInstallHandOver::None;
}
