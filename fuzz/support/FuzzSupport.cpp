#include "FuzzSupport.h"

#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

namespace Fuzz {

namespace {

int Argc = 1;
char Name[] = "fuzz";
char* Argv[] = {Name, nullptr};

} // namespace

// Message boxes answered by their default button, and Qt's warnings (a
// refused queue line, a file name with a null in it) dropped: a run reports
// through its promises, and millions of lines would only slow it.
void QuietMessageBoxes() {
    SetMessageBoxHandler([](const TMessageBoxRequest& request) { return DefaultMessageBoxAnswer(request.flags); });
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

void InitCoreApplication() {
    QuietMessageBoxes();
    // Kept to the end of the process: Qt's objects outlive the targets'
    // statics.
    if (!QCoreApplication::instance())
        new QCoreApplication(Argc, Argv);
    std::setlocale(LC_NUMERIC, "C");
}

void InitGuiApplication() {
    QuietMessageBoxes();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance())
        new QGuiApplication(Argc, Argv);
    std::setlocale(LC_NUMERIC, "C");
}

QString TemporaryFolder() {
    static QTemporaryDir dir;
    return dir.path();
}

void WriteFile(const QString& path, std::string_view bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        std::abort();
}

QString EmptyFile(const QString& name) {
    const QString path = TemporaryFolder() + u'/' + name;
    WriteFile(path, {});
    return path;
}

std::string LittleEndian(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
    return out;
}

void StartProgram() {
    const QString root = TemporaryFolder();
    for (const auto& [variable, folder] : {std::pair{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"}}) {
        const QString path = root + u'/' + QLatin1String(folder);
        QDir().mkpath(path);
        // The user's temporary folder is used only when private.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv(variable, QFile::encodeName(path).constData(), 1);
    }
    const QString program = root + QStringLiteral("/program/");
    QDir().mkpath(program);
    WriteFile(program + QStringLiteral("compact"), {}); // a portable copy keeps everything in its folder
    InitGlobals(program + QStringLiteral("orvanto"), {program + QStringLiteral("orvanto")});
}

void UseEnglishBookNames(const QString& cacheFileName) {
    const QString folder = TemporaryFolder();
    QFile resource(QStringLiteral(":/default_lng"));
    QFile english(folder + QStringLiteral("/english.lng"));
    if (!resource.open(QIODevice::ReadOnly) || !english.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    english.write(resource.readAll());
    english.close();
    static TbsPolyglotManager manager;
    manager.SetLangsDir(folder);
    manager.SetCurrentLang(QStringLiteral("english"));
    ApplyLanguageBookNames("", cacheFileName.isEmpty() ? folder + QStringLiteral("/book.patterns.dat") : cacheFileName);
}

} // namespace Fuzz
