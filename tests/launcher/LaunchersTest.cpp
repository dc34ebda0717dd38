// The launchers run as programs: each test starts them with a test program
// whose path holds a blank and that writes its arguments to a file.

#include "launcher/RestartLauncher.h"
#include "launcher/UpdateLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A process started by the test; killed and reaped if the test leaves it.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&fPid, argv.front(), nullptr, nullptr, argv.data(), environ) != 0)
            fPid = 0;
    }
    ~Child() {
        if (fPid > 0 && !fReaped) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
    }
    pid_t Pid() const { return fPid; }
    // Exit code once it has ended within the time, else nothing.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit = 10s) {
        for (auto end = std::chrono::steady_clock::now() + limit;;) {
            int status = 0;
            if (waitpid(fPid, &status, WNOHANG) == fPid) {
                fReaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
    }
    bool StillRunning() {
        int status = 0;
        return waitpid(fPid, &status, WNOHANG) == 0;
    }

private:
    pid_t fPid = 0;
    bool fReaped = false;
};

class Launchers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fDir.isValid());
        ASSERT_TRUE(QDir(fDir.path()).mkdir(QStringLiteral("test prog")));
        fProgram = fDir.filePath(QStringLiteral("test prog/started")).toStdString();
        fResult = fDir.filePath(QStringLiteral("started.txt"));
        // Written in one step so the test never reads half a file.
        const QString script = QStringLiteral(
            "#!/bin/sh\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n"
            "mv '%1.tmp' '%1'\n").arg(fResult);
        QFile file(QString::fromStdString(fProgram));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The arguments the test program was started with, once it has run.
    std::optional<QString> WaitForStart(std::chrono::milliseconds limit = 10s) {
        for (auto end = std::chrono::steady_clock::now() + limit;;) {
            QFile file(fResult);
            if (file.open(QIODevice::ReadOnly))
                return QString::fromUtf8(file.readAll());
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
    }
    bool Started() const { return QFile::exists(fResult); }

    QTemporaryDir fDir;
    std::string fProgram;
    QString fResult;
};

TEST_F(Launchers, RestartWaitsUntilTheProcessHasEndedThenStartsTheProgram) {
    Child target({"/bin/sleep", "1000"});
    ASSERT_GT(target.Pid(), 0);
    Child restart({OVRESTART_PROGRAM, std::to_string(target.Pid()), fProgram});
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(restart.StillRunning());
    EXPECT_FALSE(Started());

    // Not reaped yet: a process that has ended counts as gone before its
    // parent collects it.
    kill(target.Pid(), SIGTERM);
    EXPECT_EQ(WaitForStart(), QString());  // started without arguments
    EXPECT_EQ(restart.WaitForExit(), 0);
}

TEST_F(Launchers, RestartStartsAtOnceWhenNoSuchProcessExists) {
    // 0 and -1 (4294967295) would name process groups to the system.
    for (const char* pid : {"99999999", "0", "4294967295"}) {
        QFile::remove(fResult);
        Child restart({OVRESTART_PROGRAM, pid, fProgram});
        EXPECT_EQ(WaitForStart(), QString()) << pid;
        EXPECT_EQ(restart.WaitForExit(), 0) << pid;
    }
}

TEST_F(Launchers, UpdateStartsTheCommandAtOnceForAnUnknownWindow) {
    // Past the 29 bits of X window ids, past 31 bits, and None.
    for (const char* handle : {"536870912", "2147483648", "0"}) {
        QFile::remove(fResult);
        Child update({UPDATE_PROGRAM, handle, "\"" + fProgram + "\" one \"two three\""});
        EXPECT_EQ(WaitForStart(), QStringLiteral("one\ntwo three\n")) << handle;
        EXPECT_EQ(update.WaitForExit(), 0) << handle;
    }
}

TEST_F(Launchers, UpdateChecksTheWindowUntilItHasGone) {
    std::vector<int32_t> checked;
    const auto windowExists = [&checked](int32_t handle) {
        checked.push_back(handle);
        return checked.size() < 3;
    };
    EXPECT_EQ(Launcher::WaitForWindowThenRun({"4242", "\"" + fProgram + "\" x"}, windowExists), 0);
    EXPECT_EQ(checked, std::vector<int32_t>(3, 4242));
    EXPECT_EQ(WaitForStart(), QStringLiteral("x\n"));
}

TEST_F(Launchers, UpdateDoesNothingWithoutExactlyTwoParameters) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"4242"},
        {"4242", fProgram, "x"},  // a command with arguments not quoted as one parameter
    };
    for (const auto& params : cases) {
        bool checked = false;
        EXPECT_EQ(Launcher::WaitForWindowThenRun(params, [&checked](int32_t) {
            checked = true;
            return false;
        }), 0);
        EXPECT_FALSE(checked) << params.size();
    }
}

} // namespace
