// The program utilities: finding the running instance over the instance
// channel, restarting through the restart launcher, starting programs, the
// status text, and reading one value of a plain INI file.

#include "tests/support/ProcessWait.h"
#include "tests/support/ProgramFixture.h"

#include "foundation/program/InstanceChannel.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/uUtils.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Probe = QStringLiteral(UTILS_PROBE);
// How long the probe may take to start listening or to end: it is built
// with the sanitizers and may start beside the whole suite on a busy
// machine. Only a fault waits that long.
constexpr int ProbeBoundMs = 120000;

// Runs the event loop until the condition holds or the time is up.
bool SpinUntil(const std::function<bool()>& condition, int timeoutMs = ProbeBoundMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The address a probe serves, from its command line.
TInstanceAddress ServedAddress(const QProcess& process) {
    const QStringList arguments = process.arguments();
    return TInstanceAddress(arguments.value(1), arguments.value(2));
}

// A socket address for the path; through the folder, held open in folder,
// when the path is longer than an address holds.
sockaddr_un SocketAddress(const QByteArray& path, int& folder) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QByteArray reached = path;
    if (size_t(path.size()) >= sizeof address.sun_path) {
        const qsizetype slash = path.lastIndexOf('/');
        folder = open(path.left(slash).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        reached = "/proc/self/fd/" + QByteArray::number(folder) + path.mid(slash);
    }
    std::memcpy(address.sun_path, reached.constData(), size_t(reached.size()));
    return address;
}

class ProgramUtilsTest : public ProgramFixture {
protected:
    // The probe listening as an instance at the address, in the environment.
    std::unique_ptr<QProcess>
    Serve(const TInstanceAddress& address,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("serve"), address.Name};
        if (!address.OwnerFile.isEmpty())
            arguments.append(address.OwnerFile);
        process->start(Probe, arguments);
        EXPECT_TRUE(process->waitForReadyRead(ProbeBoundMs));
        EXPECT_EQ(process->readLine().trimmed(), "listening");
        return process;
    }
    static void Stop(QProcess& process) {
        SendInstanceRequest(ServedAddress(process), 9, {});
        EXPECT_TRUE(ProcessEnded(process, ProbeBoundMs));
    }
};

// The program's instance is found through its settings folder: the probe
// listens from a runtime folder of its own, deeper than a socket's address
// holds, or from a temporary folder as deep with no runtime folder at all,
// and this process, which sees another, finds it, talks to it and cannot
// take its place.
TEST_F(ProgramUtilsTest, SecondInstanceFindsTheFirstAndSendsItRequests) {
    const struct {
        const char* name;
        const char* variable; // the deep folder; the other one is unset
        const char* unset;
    } cases[] = {{"a long runtime folder", "XDG_RUNTIME_DIR", "TMPDIR"},
                 {"a long temporary folder", "TMPDIR", "XDG_RUNTIME_DIR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utils::FindRunningInstance(), 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(c.variable),
                           LongPrivateFolder(QString::fromLatin1(c.variable)));
        environment.remove(QString::fromLatin1(c.unset));
        auto first = Serve(Utils::ProgramInstance(), environment);
        EXPECT_EQ(Utils::FindRunningInstance(), first->processId());
        EXPECT_EQ(Utils::FindOtherWindowOfClass(Utils::ProgramInstance()), first->processId());

        // The probe may answer slowly on a busy machine: its answers are
        // checked here, not how fast they come.
        const auto echo = SendInstanceRequest(Utils::ProgramInstance(), 7, "John 3:16", ProbeBoundMs);
        ASSERT_TRUE(echo);
        EXPECT_TRUE(echo->Handled);
        EXPECT_EQ(echo->Data, "echo:John 3:16");
        const auto unknown = SendInstanceRequest(Utils::ProgramInstance(), 8, "x", ProbeBoundMs);
        ASSERT_TRUE(unknown);
        EXPECT_FALSE(unknown->Handled);

        // A second instance cannot take the settings while the first answers.
        TInstanceServer second(Utils::ProgramInstance());
        EXPECT_FALSE(second.Listen());
        Stop(*first);
        EXPECT_EQ(Utils::FindRunningInstance(), 0);
    }
}

// Two copies with settings of their own: each owns its own, under the same
// name, and a request goes to the owner of the settings it names.
TEST_F(ProgramUtilsTest, EachSettingsFolderHasAnInstanceOfItsOwn) {
    const QString name = QStringLiteral("probe.settings");
    const TInstanceAddress first(name, Root(QStringLiteral("first.instance")));
    const TInstanceAddress second(name, Root(QStringLiteral("second.instance")));
    auto firstOwner = Serve(first);
    auto secondOwner = Serve(second);
    EXPECT_EQ(InstanceProcessId(first), firstOwner->processId());
    EXPECT_EQ(InstanceProcessId(second), secondOwner->processId());
    TInstanceServer third(second);
    EXPECT_FALSE(third.Listen());
    Stop(*firstOwner);
    EXPECT_EQ(InstanceProcessId(first), 0);
    EXPECT_EQ(InstanceProcessId(second), secondOwner->processId());
    Stop(*secondOwner);
}

// The instance answers before the work a request queued runs, so a sender
// never waits on that work; a hand-over to an instance that is busy for
// longer than the sender's timeout is still taken (it lives and holds the
// request), and only an instance that ends without an answer, or none at
// all, leaves the sender to go on by itself.
TEST_F(ProgramUtilsTest, InstanceAnswersBeforeItsWorkAndAHandOverWaitsOnABusyOne) {
    const QString name = QStringLiteral("probe.busy");
    EXPECT_FALSE(HandOverInstanceRequest(name, 7, "x", 1000, 2000)) << "no instance listens";
    auto first = Serve(name);

    QElapsedTimer clock;
    clock.start();
    const auto queued = SendInstanceRequest(name, 10, {}, 3000);
    ASSERT_TRUE(queued) << "answered before the queued work";
    EXPECT_EQ(queued->Data, "queued");
    // Busy with that work now: a plain request gives up after its timeout,
    // a hand-over waits, and the instance answers it once it is free.
    EXPECT_FALSE(SendInstanceRequest(name, 7, "x", 1000));
    EXPECT_TRUE(HandOverInstanceRequest(name, 7, "x", 1000, 20000));
    EXPECT_GE(clock.elapsed(), 4000);

    // Busy with the request itself beyond the patience: taken all the same.
    clock.restart();
    EXPECT_TRUE(HandOverInstanceRequest(name, 11, {}, 1000, 1500));
    EXPECT_LT(clock.elapsed(), 3500);
    // Ended without answering: not taken.
    EXPECT_FALSE(HandOverInstanceRequest(name, 12, {}, 1000, 20000));
    EXPECT_TRUE(ProcessEnded(*first, ProbeBoundMs));
    EXPECT_EQ(Utils::FindRunningInstance(), 0);
}

// A start with a request for the instance: an owner that listens takes it;
// one that ends without an answer frees the name (its word in the owner
// file, when there is one, names a socket nobody listens on), and the start
// takes it and listens itself; a free name is taken at once. An owner file
// that cannot be made (its folder cannot be written) leaves the lock beside
// the socket.
TEST_F(ProgramUtilsTest, AStartHandsItsRequestOverOrTakesTheName) {
    const QString name = QStringLiteral("ovtest.handover.or.listen");
    const struct {
        const char* name;
        TInstanceAddress address;
    } cases[] = {{"the lock beside the socket", TInstanceAddress(name)},
                 {"an owner file", TInstanceAddress(name, Root(QStringLiteral("owner.instance")))},
                 {"an owner file that cannot be made",
                  TInstanceAddress(name, Root(QStringLiteral("missing/owner.instance")))}};
    for (const auto& [trace, address] : cases) {
        SCOPED_TRACE(trace);
        auto owner = Serve(address);
        TInstanceServer start(address);
        EXPECT_EQ(start.HandOverOrListen(7, "x", 1000, 20000), TInstanceServer::THandOver::HandedOver);
        EXPECT_FALSE(start.IsListening());
        // Kind 12 ends the owner without an answer.
        EXPECT_EQ(start.HandOverOrListen(12, {}, 1000, 20000), TInstanceServer::THandOver::Listening);
        EXPECT_TRUE(start.IsListening());
        EXPECT_TRUE(ProcessEnded(*owner, ProbeBoundMs));
    }

    TInstanceServer free(QString(name + QStringLiteral(".free")));
    EXPECT_EQ(free.HandOverOrListen(7, "x", 1000, 20000), TInstanceServer::THandOver::Listening);
    EXPECT_TRUE(free.IsListening());
}

// A start whose address stays owned by a program it cannot reach (one that
// holds the lock and never listens, or whose line names a socket nobody
// listens on here: another machine's, or one removed) gives up after its
// patience, without listening, and says so.
TEST_F(ProgramUtilsTest, AStartGivesUpOnAnOwnerItCannotReach) {
    const struct {
        const char* name;
        QByteArray line; // what the owner file says
    } cases[] = {{"no line", {}},
                 {"a socket nobody listens on", InstanceOwnerLine(Root(QStringLiteral("gone/socket")))}};
    const TInstanceAddress address(QStringLiteral("ovtest.unreachable"),
                                   Root(QStringLiteral("owner.instance")));
    constexpr int PatienceMs = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int owner =
            open(QFile::encodeName(address.OwnerFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(owner, 0);
        ASSERT_EQ(flock(owner, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(ftruncate(owner, 0), 0);
        ASSERT_EQ(pwrite(owner, c.line.constData(), size_t(c.line.size()), 0), c.line.size());
        TInstanceServer start(address);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(start.HandOverOrListen(7, "x", 1000, PatienceMs), TInstanceServer::THandOver::Unanswered);
        EXPECT_GE(clock.elapsed(), PatienceMs);
        EXPECT_LT(clock.elapsed(), ProbeBoundMs) << "bounded by the patience";
        EXPECT_FALSE(start.IsListening());
        close(owner);
        // The owner gone, the next start takes the name.
        EXPECT_EQ(start.HandOverOrListen(7, "x", 1000, PatienceMs), TInstanceServer::THandOver::Listening);
    }
}

TEST_F(ProgramUtilsTest, AnotherProcessFindsThisOneButThisOneDoesNotFindItself) {
    const QString name = QStringLiteral("probe.instance");
    TInstanceServer server(name);
    ASSERT_TRUE(server.Listen());
    EXPECT_EQ(Utils::FindOtherWindowOfClass(name), 0);

    QProcess other;
    other.start(Probe, {QStringLiteral("find"), name});
    ASSERT_TRUE(SpinUntil([&] { return other.state() == QProcess::NotRunning; }));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_EQ(other.readAllStandardOutput().trimmed().toLongLong(), QCoreApplication::applicationPid());
}

TEST_F(ProgramUtilsTest, SocketLeftBehindByAGoneInstanceIsReplaced) {
    const QString name = QStringLiteral("probe.stale");
    const QByteArray path = QFile::encodeName(InstanceSocketPath(name));
    int folder = -1;
    const sockaddr_un address = SocketAddress(path, folder);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    if (folder >= 0)
        close(folder);
    ASSERT_TRUE(QFileInfo::exists(InstanceSocketPath(name)));

    TInstanceServer server(name);
    EXPECT_TRUE(server.Listen());
}

// Only root can act as another user here; the socket and its folder are
// opened to everyone, as a careless system might leave them, so that only
// the peer check stands between the other user and the handler.
TEST_F(ProgramUtilsTest, RequestsOfAnotherUserAreRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    const QString name = QStringLiteral("probe.users");
    TInstanceServer server(name);
    bool handled = false;
    server.SetRequestHandler([&](uint32_t, const QByteArray&) -> std::optional<QByteArray> {
        handled = true;
        return QByteArray("yes");
    });
    ASSERT_TRUE(server.Listen());
    const QByteArray path = QFile::encodeName(InstanceSocketPath(name));
    const QString tempFolder = GlobalUtils::GetTempFolder();
    const QByteArray folders[] = {QFile::encodeName(tempFolder),
                                  QFile::encodeName(QFileInfo(tempFolder.chopped(1)).path())};
    mode_t modes[2] = {};
    for (int i = 0; i < 2; ++i) {
        struct stat info {};
        ASSERT_EQ(stat(folders[i].constData(), &info), 0);
        modes[i] = info.st_mode & 07777;
        chmod(folders[i].constData(), 0711);
    }
    chmod(path.constData(), 0777);

    const QByteArray socketName = QFile::encodeName(name);
    const pid_t child = fork();
    if (child == 0) {
        // As "nobody": connect, send a request, and report whether any reply
        // came. From the socket's folder, whose path may be longer than an
        // address holds.
        if (chdir(folders[0].constData()) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(11);
        const char request[] = {0, 0, 0, 4, 0, 0, 0, 7};
        // The server may have closed the connection already (refused):
        // the write then fails, which is no reply either.
        if (send(fd, request, sizeof request, MSG_NOSIGNAL) != sizeof request)
            _exit(errno == EPIPE || errno == ECONNRESET ? 0 : 12);
        char reply[16];
        _exit(read(fd, reply, sizeof reply) > 0 ? 1 : 0);
    }
    int status = -1;
    ASSERT_TRUE(SpinUntil([&] { return waitpid(child, &status, WNOHANG) == child; }));
    for (int i = 0; i < 2; ++i)
        chmod(folders[i].constData(), modes[i]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(handled);
}

TEST(InstanceFrames, ReaderHandsOutWholeFramesAndRefusesOversizedOnes) {
    TFrameReader reader;
    const QByteArray two = MakeFrame("ab") + MakeFrame("");
    QByteArray payload;
    reader.Append(two.left(3));
    EXPECT_FALSE(reader.Next(payload));
    reader.Append(two.mid(3));
    ASSERT_TRUE(reader.Next(payload));
    EXPECT_EQ(payload, "ab");
    ASSERT_TRUE(reader.Next(payload));
    EXPECT_EQ(payload, "");
    EXPECT_FALSE(reader.Next(payload));

    TFrameReader oversized;
    oversized.Append(QByteArray::fromHex("00100001") + QByteArray(64, 'x'));
    EXPECT_FALSE(oversized.Next(payload));
    EXPECT_TRUE(oversized.Failed());
}

// The restart writes the launcher into the cache folder and starts it with
// this process's id and path; once the process has ended, the launcher
// starts the program again. Both paths hold blanks.
TEST_F(ProgramUtilsTest, RestartBringsTheProgramBackFromAPathWithBlanks) {
    const QString folder = Root(QStringLiteral("my programs/"));
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("utils probe");
    ASSERT_TRUE(QFile::copy(Probe, program));
    const QString marker = Root(QStringLiteral("marker.txt"));
    const QString dataHome = Root(QStringLiteral("data home"));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("UTILS_PROBE_MARKER"), marker);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(process.waitForFinished(ProbeBoundMs));
    EXPECT_EQ(process.exitCode(), 0);

    EXPECT_TRUE(SpinUntil([&] { return Read(marker) == "first\nsecond\n"; })) << Read(marker);
    const QFileInfo launcher(dataHome + QStringLiteral("/Orvanto/Cache/ovrestart.exe"));
    EXPECT_TRUE(launcher.isExecutable());
}

// This test program carries no launcher resource, so the launcher cannot
// be written: an older one left in its place must not be started.
TEST_F(ProgramUtilsTest, RestartStartsNoLauncherItCouldNotWrite) {
    Start();
    const QString marker = Root(QStringLiteral("old launcher ran"));
    const QString launcher = Utils::RestartLauncherPath();
    Write(launcher, "#!/bin/sh\ntouch '" + marker.toStdString() + "'\n");
    ASSERT_TRUE(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    EXPECT_FALSE(Utils::StartRestartLauncher(getpid(), Program(QStringLiteral("orvanto"))));
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(ProgramUtilsTest, RunProgramSplitsTheCommandLineAndWaitsWhenAsked) {
    const QString folder = Root(QStringLiteral("two words/"));
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("utils probe");
    ASSERT_TRUE(QFile::copy(Probe, program));
    const QString target = Root(QStringLiteral("touched file.txt"));

    EXPECT_TRUE(Utils::run_program(u'"' + program + QStringLiteral("\" touch \"") + target + u'"', true, true, true));
    EXPECT_EQ(Read(target), "touched\n");
    EXPECT_FALSE(Utils::run_program(Root(QStringLiteral("missing program")), false, true, true));
    EXPECT_FALSE(Utils::run_program(QString(), false, false, false));
}

// Without waiting the program runs on its own; one that cannot be started
// is reported, and the ones started before are reaped along the way.
TEST_F(ProgramUtilsTest, RunProgramOnItsOwnStartsItAndReportsAMissingOne) {
    const QString target = Root(QStringLiteral("touched on its own.txt"));
    for (int run = 0; run < 2; ++run) {
        QFile::remove(target);
        ASSERT_TRUE(Utils::run_program(QStringList{Probe, QStringLiteral("touch"), target}, true, false, false));
        QDeadlineTimer deadline(ProbeBoundMs);
        while (!QFileInfo::exists(target) && !deadline.hasExpired())
            QThread::msleep(10);
        EXPECT_TRUE(QFileInfo::exists(target)) << run;
    }
    EXPECT_FALSE(Utils::run_program(QStringList{Root(QStringLiteral("missing program"))}, true, false, false));
    EXPECT_FALSE(Utils::run_program(QStringList{QStringLiteral("no-such-program-on-the-path")}, true, false, false));
}

class RecordingReceiver : public Utils::IStatusTextReceiver {
public:
    void ShowStatusText(const QString& text) override { calls << text; }
    void RestoreStatusText() override { calls << QStringLiteral("<restore>"); }
    QStringList calls;
};

TEST(StatusText, ShownAtOnceAndRestoredAfterTheQueuedEvents) {
    Utils::ShowStatusText(QStringLiteral("before the main window"));
    Utils::RestoreStatusText();
    RecordingReceiver receiver;
    Utils::SetStatusTextReceiver(&receiver);
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.calls.isEmpty());

    Utils::RestoreStatusText();
    Utils::ShowStatusText(QStringLiteral("Indexing…"));
    EXPECT_EQ(receiver.calls, QStringList{QStringLiteral("Indexing…")});
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.calls, (QStringList{QStringLiteral("Indexing…"), QStringLiteral("<restore>")}));

    // A receiver gone before the queued restore arrives is not called.
    Utils::RestoreStatusText();
    Utils::SetStatusTextReceiver(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.calls.size(), 2);
}

TEST(ReadIniFileValue, ReadsTheKeyOfItsSectionOnly) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain.ini"));
    WriteFileAtomically(file, "\xEF\xBB\xBF# comment\r\n[a]\r\nx=1\r\n  Path = C:\\\r\n temp \r\n"
                              "long=one\\\ntwo\\\nthree\nafter=4\n[b]\ny=2\n#y=3\n[a]\nz=5\n");
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"a", "x", "1"},
        {"A", "X", "1"},               // names without regard to case
        {"a", "y", "default"},         // another section's key
        {"b", "y", "2"},
        {"a", "path", "C:temp"},       // the backslash removed, the next line appended
        {"a", "long", "onetwothree"},  // going on while each line ends in one
        {"a", "after", "4"},
        {"a", "z", "default"},         // the first section of the name ends the search
        {"c", "x", "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::ReadIniFileValue(file, c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(Utils::ReadIniFileValue(dir.filePath(QStringLiteral("missing.ini")), "a", "x", "d"), "d");
}

TEST(CodePageToLCID, KnownCodePagesAndTheUserLocaleForOthers) {
    const std::pair<int, int> cases[] = {{874, 1054}, {936, 2052}, {1250, 1029}, {1253, 1032}, {1258, 1066}};
    for (const auto& [codePage, lcid] : cases)
        EXPECT_EQ(Utils::CodePageToLCID(codePage), lcid) << codePage;
    EXPECT_EQ(Utils::CodePageToLCID(65001), GetUserDefaultLangID());
}

TEST(ColorLuminance, ReadOnTheScaleItIsWrittenOn) {
    EXPECT_EQ(Utils::GetColorLuminance(RGB(255, 255, 255)), 240);
    EXPECT_EQ(Utils::GetColorLuminance(RGB(255, 0, 0)), 120);
    for (const TColor color : {RGB(200, 40, 10), RGB(30, 60, 90), clBtnFace})
        EXPECT_EQ(Utils::GetColorLuminance(Utils::SetColorLuminance(color, 200)), 200) << color;
}

} // namespace
