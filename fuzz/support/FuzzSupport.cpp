#include "FuzzSupport.h"

#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/system/MessageBoxService.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <clocale>

namespace Fuzz {

namespace {

int Argc = 1;
char Name[] = "fuzz";
char* Argv[] = {Name, nullptr};

} // namespace

// Message boxes answered by their default button, silently.
void QuietMessageBoxes() {
    SetMessageBoxHandler([](const TMessageBoxRequest& request) { return DefaultMessageBoxAnswer(request.flags); });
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
