// A second program for the tests of the program utilities:
//   utils_probe serve <name> [<owner file>]
//                              listens as an instance at the address, prints
//                              "listening" and answers kind 7 with "echo:"
//                              and the data until kind 9 asks it to end;
//                              kind 10 is answered "queued" and then keeps
//                              the probe busy for 5 s (work queued after the
//                              answer), kind 11 keeps it busy for 4 s before
//                              it answers "late", kind 12 ends it at once
//                              without an answer
//   utils_probe find <name>    prints the process id of the instance found
//                              under the name; exit code 0 when found
//   utils_probe touch <file>   writes "touched" into the file
//   utils_probe                the restart probe: with no marker file
//                              ($UTILS_PROBE_MARKER) yet, writes "first" into
//                              it and restarts itself; otherwise appends
//                              "second" and ends.

#include "foundation/program/InstanceChannel.h"
#include "foundation/program/uUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

bool Append(const QString& fileName, const QByteArray& line) {
    QFile file(fileName);
    return file.open(QIODevice::Append) && file.write(line + '\n') == line.size() + 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Never left running, whatever happens to the test: after five minutes
    // in any case. (A bound of 20 s ended a listening probe in the middle
    // of its test on a busy machine, where the sanitizer build takes
    // seconds to start and to answer.)
    QTimer::singleShot(300000, &app, [] { QCoreApplication::exit(3); });

    if ((args.size() == 2 || args.size() == 3) && args[0] == u"serve") {
        // A listening probe ends with the test program that started it, so
        // that a test that failed or crashed leaves no instance behind.
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            return 3;
        TInstanceServer server(TInstanceAddress(args[1], args.value(2)));
        server.SetRequestHandler([](uint32_t kind, const QByteArray& data) -> std::optional<QByteArray> {
            if (kind == 9) {
                QTimer::singleShot(0, [] { QCoreApplication::quit(); });
                return QByteArray();
            }
            if (kind == 7)
                return "echo:" + data;
            if (kind == 10) {
                QTimer::singleShot(0, [] { QThread::sleep(5); });
                return QByteArray("queued");
            }
            if (kind == 11) {
                QThread::sleep(4);
                return QByteArray("late");
            }
            if (kind == 12)
                std::_Exit(0);
            return std::nullopt;
        });
        if (!server.Listen())
            return 2;
        std::printf("listening\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (args.size() == 2 && args[0] == u"find") {
        const int64_t pid = Utils::FindOtherWindowOfClass(args[1]);
        std::printf("%lld\n", static_cast<long long>(pid));
        return pid > 0 ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == u"touch")
        return Append(args[1], "touched") ? 0 : 1;

    const QString marker = QFile::decodeName(qgetenv("UTILS_PROBE_MARKER"));
    if (marker.isEmpty())
        return 1;
    if (QFile::exists(marker))
        return Append(marker, "second") ? 0 : 1;
    if (!Append(marker, "first"))
        return 1;
    QTimer::singleShot(0, [] { Utils::RestartProgram(); });
    return app.exec();
}
