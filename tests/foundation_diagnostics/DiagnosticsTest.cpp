/*
 * Tests the debug log and the crash reports through the real files they write. The program fixture
 * starts the program from a written config.ini and collects message boxes, while a scripted clock
 * replaces the tick count, so intervals are exact and need no waiting. Crash reports pass through
 * a handler that may drop them, choose their file or ask the user for details. Fatal errors are
 * raised in a forked child, and the parent then reads the report from disk.
 */
#include "foundation/base/ProcessInfo.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/LibraryPaths.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/system/DebugLog.h"
#include "tests/support/ProgramFixture.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The system's tick count, set by the test.
class ScriptedTicks {
public:
    ScriptedTicks() {
        SetTickCountSource([this] { return now.load(); });
    }
    // The start value shows up in the log: the first line counts from zero and reads [1000ms].
    std::atomic<uint32_t> now{1000};
};

// Reads the bytes in the machine's own order, so it suits little-endian hosts. An odd last byte
// would be dropped silently, hence the separate check for an even size.
QString Utf16LEText(const std::string& bytes) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), qsizetype(bytes.size() / 2));
}

using DebugLogFile = ProgramFixture;

// The clock stands still during the start, so the lines after the first read [0ms]; moving it from
// 1000 to 1250 gives [250ms].
TEST_F(DebugLogFile, LinesCarryTheTimeSinceThePreviousOne) {
    ScriptedTicks ticks;
    const QString log = DebugLogFileName();
    // The log has a fixed name and is compared as a whole, so anything left by an earlier run must
    // go first.
    QFile::remove(log);
    Write(Program(QStringLiteral("compact")), "");
    Write(Program(QStringLiteral("config.ini")), "[general]\r\nver.3=1\r\ndebug=1\r\n");
    Start();
    ticks.now = 1250;
    DebugLog(QStringLiteral("Main window shown"));

    ASSERT_EQ(boxes.size(), 1u);
    // The notice names the folder the log is written in.
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Running in debug mode. Speed is extremely low. Debug info is written in "
                             "ov.debug.log (%1)")
                  .arg(QFileInfo(log).absolutePath()));
    // The path depends on the machine, so it is asked for and not written out. The rest is
    // compared letter for letter, including the order of the start steps.
    const QString sqlite = GetSqliteDllPath();
    const QString expected = QStringLiteral("[1000ms] Starting program...\r\n"
                                            "[0ms] Initialize translation manager...\r\n"
                                            "[0ms] Trying to load sqlite3 dll") +
                             sqlite + QStringLiteral("\r\n[0ms] SQLITE3 dll locaton: ") + sqlite +
                             QStringLiteral("\r\n[0ms] Loading sqlite3 dll...\r\n"
                                            "[250ms] Main window shown\r\n");
    const std::string bytes = Read(log);
    ASSERT_EQ(bytes.size() % 2, 0u);
    EXPECT_EQ(Utf16LEText(bytes), expected);

    // Debug mode off: nothing more is written.
    Write(Program(QStringLiteral("config.ini")), "[general]\r\nver.3=1\r\n");
    // The changed config.ini takes effect with the restart, and the log must then keep exactly the
    // bytes it had.
    Restart();
    DebugLog(QStringLiteral("unseen"));
    EXPECT_EQ(Read(log), bytes);
    QFile::remove(log);
}

// The log's name is fixed: a link planted in its place is not followed.
TEST_F(DebugLogFile, NeverWritesThroughALink) {
    const QString log = DebugLogFileName();
    QFile::remove(log);
    // This file is never created by the test, so its mere existence afterwards would show that the
    // log was written through the link.
    const QString victim = Root(QStringLiteral("victim"));
    ASSERT_TRUE(QFile::link(victim, log));
    SetDebugMode(true);
    DebugLog(QStringLiteral("text"));
    EXPECT_FALSE(QFileInfo::exists(victim));
    QFile::remove(log);
}

// A handler that lets a failure go leaves its context and the message in
// the log.
TEST_F(DebugLogFile, CaughtFailuresLeaveATrace) {
    ScriptedTicks ticks;
    const QString log = DebugLogFileName();
    QFile::remove(log);
    SetDebugMode(true);
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // The exception is not passed in, so the call has to be made inside the catch block, while
        // the exception is still the current one.
        DebugLogCaught(QStringLiteral("Settings not saved"));
    }
    try {
        // An int carries no message, which leads to the fixed wording for unknown types.
        throw 5;
    } catch (...) {
        DebugLogCaught(QStringLiteral("Odd failure"));
    }
    // The first line is matched from its "]" on, leaving its elapsed time open. The second must
    // read [0ms], because the clock has not moved.
    EXPECT_TRUE(Utf16LEText(Read(log)).endsWith(QStringLiteral("] Settings not saved: disk full\r\n"
                                                               "[0ms] Odd failure: an exception of an unknown type\r\n")))
        << Utf16LEText(Read(log)).toStdString();
    // No config.ini switched debug mode on here, so the test switches it off itself.
    SetDebugMode(false);
    QFile::remove(log);
}

// Starts the program with chosen [general] settings and a scripted clock, so that the pause
// between two questions can be stepped over.
class CrashReports : public ProgramFixture {
protected:
    // The text is appended directly to the [general] section, so it must consist of whole lines,
    // each with its CR LF.
    void StartWith(const std::string& general) {
        Write(Program(QStringLiteral("compact")), "");
        Write(Program(QStringLiteral("config.ini")), "[general]\r\nver.3=1\r\n" + general);
        Start();
    }
    // The stored text, "<none>" when missing.
    template <typename T>
    static QString Setting(const Config::TSetting<T>& setting) {
        // Reads the raw text and not the typed value, so a missing key can be told from an empty
        // one.
        return GetConfigIni()->ReadString(setting.Section(), setting.Key(), QStringLiteral("<none>"));
    }
    ScriptedTicks ticks;
};

TEST_F(CrashReports, ClipboardErrorsAreDroppedOthersGoToTheCacheFolder) {
    StartWith("");
    // "Handled" means that the report is dropped, so such a report gets no file name. Both cases
    // start from false, so a true can only come from the handler.
    const struct {
        const char* text;
        bool handled;
        bool hasFile;
    } cases[] = {
        {"Cannot open clipboard.", true, false},
        {"Access violation at address 00000000", false, true},
    };
    for (const auto& c : cases) {
        TCrashReport report(QString::fromLatin1(c.text));
        bool handled = false;
        CrashReportHandler(report, handled);
        EXPECT_EQ(handled, c.handled) << c.text;
        EXPECT_EQ(report.FileName(), c.hasFile ? GetCacheFolder() + QStringLiteral("errors.log") : QString());
        EXPECT_TRUE(report.Fields().empty()) << c.text; // reports are off
    }
    EXPECT_TRUE(boxes.empty());

    // Through the reporter: written to errors.log unless dropped.
    const QString file = GetCacheFolder() + QStringLiteral("errors.log");
    // The return value tells whether a report was written. The dropped one must not even create
    // the file.
    EXPECT_FALSE(CrashReporter::ReportException(QStringLiteral("Cannot open clipboard.")));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(CrashReporter::ReportException(QStringLiteral("List index out of bounds (5)")));
    // The line breaks on both sides check that the message stands on a line of its own.
    EXPECT_TRUE(QString::fromUtf8(Read(file)).contains(QStringLiteral("\nList index out of bounds (5)\n")));
}

// Reports are appended: reports made at the same time are all kept, and
// so is what was in the file before (the fatal-signal report, say).
TEST_F(CrashReports, ReportsMadeAtTheSameTimeAreAllKept) {
    StartWith("");
    const QString file = GetCacheFolder() + QStringLiteral("errors.log");
    Write(file, "earlier report\n");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                EXPECT_TRUE(CrashReporter::ReportException(QStringLiteral("error %1.%2").arg(t).arg(i)));
        });
    // The file may be read only after all threads have finished, or late reports would be missing
    // from the count.
    for (auto& thread : threads)
        thread.join();
    const QString log = QString::fromUtf8(Read(file));
    EXPECT_TRUE(log.startsWith(QStringLiteral("earlier report\n")));
    // 8 threads with 25 reports each make 200 headers.
    EXPECT_EQ(log.count(QStringLiteral("==== Orvanto")), 200);
}

// What the send assistant was shown; the assistant itself lives only
// while it is asked.
struct AssistantRecord {
    int shown = 0;
    QString title;
    // The address offered to the user, before the fake one is typed in.
    QString emailShown;
};

// Plays a user who types an address and agrees to send. What the test wants to see goes to a
// record outside, which must outlive the assistant because it is held by reference.
class FakeAssistant : public ISendAssistant {
public:
    explicit FakeAssistant(AssistantRecord& record) : FRecord(record) {}
    void SetTitle(const QString& title) override { FRecord.title = title; }
    bool HasEmailEdit() const override { return true; }
    QString EmailEdit() const override { return FEmail; }
    void SetEmailEdit(const QString& text) override { FEmail = text; }
    bool ShowModal() override {
        ++FRecord.shown;
        // Must come before the next line, or the record would hold the typed address and not the
        // offered one.
        FRecord.emailShown = FEmail;
        FEmail = QStringLiteral("me@example.org");
        return true;
    }
    QString Content() const override { return QStringLiteral("I was printing"); }

private:
    AssistantRecord& FRecord;
    QString FEmail;
};

TEST_F(CrashReports, TheQuestionComesAtMostEveryTenSecondsUntilRefused) {
    StartWith("auto.send.bug.report=1\r\nauto.send.bug.report.details=1\r\n");
    AssistantRecord assistant;
    SetSendAssistantFactory([&] { return std::make_unique<FakeAssistant>(assistant); });
    // Sends one report through the handler and hands it back for inspection. Asking the user never
    // marks a report as handled, so it would still be written.
    const auto report = [&] {
        TCrashReport r(QStringLiteral("Access violation"));
        bool handled = false;
        CrashReportHandler(r, handled);
        EXPECT_FALSE(handled);
        return r;
    };

    answer = IDYES;
    const TCrashReport first = report();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Orvanto"));
    EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONERROR);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("An error occured in the program.\r\r")));
    ASSERT_EQ(assistant.shown, 1);
    EXPECT_EQ(assistant.title, QStringLiteral("Please, provide some error information"));
    EXPECT_EQ(assistant.emailShown, QString());
    // The address typed in is kept, and the description joins the report.
    EXPECT_EQ(Setting(ProgramSettings::kContactEmail), QStringLiteral("me@example.org"));
    EXPECT_EQ(first.Content(), QStringLiteral("I was printing"));
    ASSERT_EQ(first.Fields().size(), 1u);
    // The field carries the address stored before the question, here none. The address typed now
    // first appears in the next report.
    EXPECT_EQ(first.Fields()[0], std::make_pair(QStringLiteral("wContactEmail"), QString()));

    // At 9999 ms after the question no new one comes; one more millisecond completes the ten
    // seconds and the second box appears.
    ticks.now += 9999;
    EXPECT_EQ(report().Fields()[0].second, QStringLiteral("me@example.org"));
    EXPECT_EQ(boxes.size(), 1u);

    ticks.now += 1;
    answer = IDNO;
    report();
    EXPECT_EQ(boxes.size(), 2u);
    // The refusal is stored as a setting, so even a minute later nothing is asked.
    EXPECT_EQ(Setting(ProgramSettings::kAutoSendBugReportDetails), QStringLiteral("0"));

    ticks.now += 60000;
    report();
    EXPECT_EQ(boxes.size(), 2u);
    // The factory refers to the local record, so it is removed before the record goes away.
    SetSendAssistantFactory({});
}

// An error that comes while the user is being asked asks nothing more.
TEST_F(CrashReports, NoSecondQuestionWhileOneIsOpen) {
    StartWith("auto.send.bug.report=1\r\nauto.send.bug.report.details=1\r\n");
    int asked = 0;
    // Reports a second error from inside the open question. Were that one to ask too, this handler
    // would be entered again and the count would pass 1.
    SetMessageBoxHandler([&](const TMessageBoxRequest&) {
        ++asked;
        TCrashReport second(QStringLiteral("second error"));
        bool handled = false;
        CrashReportHandler(second, handled);
        return IDNO;
    });
    TCrashReport first(QStringLiteral("first error"));
    bool handled = false;
    CrashReportHandler(first, handled);
    EXPECT_EQ(asked, 1);
}

// The settings go at shutdown, the reporter stays: later reports are
// written, and nothing reads the freed settings.
TEST_F(CrashReports, AfterShutdownReportsAreWrittenWithoutTheSettings) {
    StartWith("auto.send.bug.report=1\r\nauto.send.bug.report.details=1\r\n");
    // Fetched while the program is still up, for comparison with the name chosen after the
    // shutdown.
    const QString file = GetCacheFolder() + QStringLiteral("errors.log");
    FinalizeGlobals();
    TCrashReport report(QStringLiteral("Access violation"));
    bool handled = false;
    CrashReportHandler(report, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(report.FileName(), file);
    // Sending was switched on in config.ini, yet no address field is added once the settings are
    // gone.
    EXPECT_TRUE(report.Fields().empty());
    EXPECT_TRUE(boxes.empty());
}

// The process dies as it would have; the report is on disk first.
class FatalErrors : public ::testing::Test {
protected:
    // Runs the crash in a forked child, because it ends the process. Returns the number of the
    // signal that killed the child, or -1 if it ended normally.
    template <typename Crash>
    int RunChild(Crash crash) {
        const pid_t child = fork();
        if (child == 0) {
            CrashReporter::Install(path);
            // Sends reports made through the reporter to the test's own file.
            CrashReporter::RegisterExceptionHandler(
                [this](TCrashReport& report, bool&) { report.SetFileName(path); });
            crash();
            // Reached only if nothing crashed. It ends the child at once, so that the child
            // neither runs on through the tests nor deletes the parent's temporary folder.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }
    QString Report() const { return QString::fromUtf8(ReadFileBytes(path)); }

    QTemporaryDir dir;
    // Initialised from dir, which must therefore stay declared before it.
    QString path = dir.filePath(QStringLiteral("errors.log"));
};

TEST_F(FatalErrors, SignalWritesAReport) {
    EXPECT_EQ(RunChild([] { raise(SIGSEGV); }), SIGSEGV);
    EXPECT_TRUE(Report().contains(QStringLiteral("Fatal signal 11 (SIGSEGV)"))) << Report().toStdString();
}

TEST_F(FatalErrors, UncaughtExceptionWritesOneReport) {
    // Terminating inside the catch block keeps the exception current, so its message can still be
    // read. A plain throw could be caught by the test framework first.
    EXPECT_EQ(RunChild([] {
                  try {
                      throw std::runtime_error("no such verse");
                  } catch (...) {
                      std::terminate();
                  }
              }),
              SIGABRT);
    const QString report = Report();
    EXPECT_TRUE(report.contains(QStringLiteral("Unhandled exception: no such verse\n")))
        << report.toStdString();
    // The abort that follows std::terminate raises SIGABRT, which must not add a second report to
    // the one for the exception.
    EXPECT_EQ(report.count(QStringLiteral("==== Orvanto")), 1);
    EXPECT_FALSE(report.contains(QStringLiteral("Fatal signal")));
}

} // namespace
