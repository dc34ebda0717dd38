// The program as orvanto's main() puts it together, for the tests that start
// it several times as processes; it runs as a program kept in the folder
// $PROGRAM_PROBE_FOLDER (a portable copy the test prepared), with the
// command line it was given, and reports on stdout instead of waiting for
// a user:
//   "instance: <mark>"  once its main window runs (the window's instance
//                       mark: empty for the first instance, "non-unique"
//                       for another)
//   "listed: <name>"    each file its Install Modules window lists, once
//                       that window has examined all it was given and lists
//                       $PROGRAM_PROBE_LISTED files (or after a minute)
// It closes every other dialog (a first start's welcome screen) and ends
// once it has reported: at once without an Install Modules window to wait
// for ($PROGRAM_PROBE_LISTED unset or 0). A start that hands its file over
// to another instance prints nothing.

#include "foundation/program/ovGlobals.h"
#include "modules/download/uFrmInstallModules.h"
#include "program/RunProgram.h"
#include "shell/uMainReaderForm.h"
#include "shell/window/ProgramMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <cstdio>
#include <exception>

namespace {

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int Loop(TMainReaderForm& form) {
    Print(QStringLiteral("instance: ") + form.InstanceMark());
    const int wanted = qEnvironmentVariableIntValue("PROGRAM_PROBE_LISTED");
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<TfrmInstallModules*>(modal);
        if (modal && !window) {
            modal->close();
            return;
        }
        const bool late = clock.elapsed() > 60000;
        if (wanted > 0 && !late &&
            (!window || window->Examining() || !window->Queue().isEmpty() || window->lstFiles->count() < wanted))
            return;
        watch.stop();
        if (window) {
            for (int i = 0; i < window->lstFiles->count(); ++i)
                Print(QStringLiteral("listed: ") + window->lstFiles->item(i)->text());
            window->close();
        }
        form.close();
    });
    watch.start();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    const QString program = qEnvironmentVariable("PROGRAM_PROBE_FOLDER") + QStringLiteral("/orvanto");
    QStringList arguments{program};
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    try {
        TProgramGlobals globals(program, arguments);
        return RunProgram(argc, argv, globals, [](TProgramMainHooks& hooks) { hooks.RunLoop = Loop; });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
