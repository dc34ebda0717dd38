// startuptime [--runs N] [--screenshot PNG]
//
// Runs the main program's real start-up (the same sequence, services and
// views as orvanto) in child processes and prints, for each, the
// milliseconds from the process's start to the first paint of the Bible
// view's chapter (and the processor time used until then, which a busy
// machine disturbs less): first with fresh settings and caches (a home
// folder of its own, made empty), then N times (default 3) with the settings
// and caches the first run left. With --screenshot the last run moves its Bible view
// to John 3 and saves the main window as the picture. Ends with status 1
// when a run fails.
#include "bibleview/uFmBibleView.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/ovConst.h"
#include "platform/richview/TRichViewEdit.h"
#include "program/RunProgram.h"
#include "tools/support/NoUpdateCheck.h"
#include "shell/window/ProgramMain.h"
#include "shell/api/MainMessages.h"
#include "shell/api/ShellViews.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "shell/nav/ReaderNav.h"
#include "shell/window/Welcome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const Usage = "usage: startuptime [--runs N] [--screenshot PNG]\n";

// Milliseconds since this process started (its start time in the kernel's
// clock ticks since boot, against the boot-time clock).
double MsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, counted after the command's closing parenthesis (field 2).
    std::size_t at = content.rfind(')');
    if (at == std::string::npos)
        return -1;
    int field = 2;
    unsigned long long startTicks = 0;
    for (std::size_t i = at + 1; i < content.size() && field < 22; ++i) {
        if (content[i] == ' ') {
            ++field;
            if (field == 22)
                startTicks = std::stoull(content.substr(i + 1));
        }
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Milliseconds of processor time this process (all its threads) has used.
double ProcessCpuMs() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
}

// Reports the first paint of the reader after a chapter was shown.
class TFirstPaintWatch : public QObject {
public:
    explicit TFirstPaintWatch(TfmBibleView* view) : FView(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FView->VsRef().empty() && !Painted) {
            Painted = true;
            Ms = MsSinceProcessStart();
            CpuMs = ProcessCpuMs();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
    bool Painted = false;
    double Ms = -1;
    double CpuMs = -1;

private:
    TfmBibleView* FView;
};

// One start of the program in this process; prints "first-paint <ms>".
int RunChild(int argc, char** argv, const QString& screenshot) {
    const std::unique_ptr<TProgramGlobals> globals = TProgramGlobals::Start(1, argv);
    if (!globals)
        return 1;
    int status = 0;
    const auto runLoop = [&](TMainReaderForm& form) {
        // Only the start is timed: the layout welcome screen of a first start
        // is passed over.
        form.Welcome().OnFirstRun = [&form] {
            form.Welcome().ShowCustomWelcome(false);
            PostMainMessage(WM_OV_POSTSTARTUP);
        };
        if (form.Views().BibleViews().isEmpty()) {
            std::fprintf(stderr, "startuptime: the window has no Bible view\n");
            status = 1;
            return 1;
        }
        auto* view = qobject_cast<TfmBibleView*>(form.Views().BibleViews().front()->Frame());
        if (!view) {
            std::fprintf(stderr, "startuptime: the Bible view is no chapter view\n");
            status = 1;
            return 1;
        }
        TFirstPaintWatch watch(view);
        view->Reader().viewport()->installEventFilter(&watch);
        QTimer::singleShot(20000, qApp, &QCoreApplication::quit);
        QApplication::exec();
        view->Reader().viewport()->removeEventFilter(&watch);
        if (!watch.Painted) {
            std::fprintf(stderr, "startuptime: no chapter painted within 20 s\n");
            status = 1;
        } else {
            std::printf("first-paint %.0f cpu %.0f\n", watch.Ms, watch.CpuMs);
        }
        if (!screenshot.isEmpty()) {
            form.Nav().GoToVerse(BCVToVerseIndex(MakeBCV(43, 3, 1)));
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 300)
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!form.grab().save(screenshot)) {
                std::fprintf(stderr, "startuptime: the screenshot could not be saved\n");
                status = 1;
            }
        }
        // As the user closes it: the settings are saved for the next run.
        form.close();
        return 0;
    };
    const int result =
        RunProgram(argc, argv, *globals, [&](TProgramMainHooks& hooks) {
            SwitchOffAutomaticUpdateCheck();
            hooks.RunLoop = runLoop;
        });
    return status ? status : result;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int runs = 3;
    QString screenshot;
    bool child = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--child"))
            child = true;
        else if (a == QLatin1String("--runs") && hasValue)
            runs = std::max(1, arguments[++i].toInt());
        else if (a == QLatin1String("--screenshot") && hasValue)
            screenshot = arguments[++i];
        else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (child)
        return RunChild(argc, argv, screenshot);

    // A home of its own, so that the first run starts without settings.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "startuptime: no temporary folder\n");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        environment.remove(QLatin1String(variable));
    const QString self = QString::fromLocal8Bit(argv[0]);
    int failed = 0;
    for (int run = 0; run <= runs; ++run) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList childArguments{QStringLiteral("--child")};
        if (run == runs && !screenshot.isEmpty())
            childArguments << QStringLiteral("--screenshot") << screenshot;
        process.start(self, childArguments);
        process.waitForFinished(60000);
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        const QString label = run == 0 ? QStringLiteral("fresh settings") : QStringLiteral("existing settings");
        if (process.exitCode() != 0 || !output.startsWith(QLatin1String("first-paint "))) {
            std::printf("%s: failed (status %d)\n", qPrintable(label), process.exitCode());
            ++failed;
            continue;
        }
        // "first-paint <ms> cpu <ms>"
        const QStringList fields = output.split(u' ');
        std::printf("%s: %s ms to the chapter's first paint (%s ms of processor time)\n", qPrintable(label),
                    qPrintable(fields.value(1)), qPrintable(fields.value(3)));
    }
    if (!screenshot.isEmpty() && !failed)
        std::printf("screenshot: %s\n", qPrintable(screenshot));
    return failed ? 1 : 0;
}
