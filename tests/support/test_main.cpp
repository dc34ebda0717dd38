// main() of every test program: the Qt application object the code under
// test expects, on the offscreen platform unless the caller chose another.
// HOME and the XDG folders point into a temporary folder of this run, so no
// test reads or writes the user's own settings; the run fails when a file
// the program or Qt keeps in the real home changed all the same. No test
// reaches the user's session bus either (a desktop portal would bind the
// main window's hot keys): a test that needs one starts its own. In widget
// tests a modal dialog or box that stays open past the bound of
// TModalAnswer (one nobody answers) fails the test and is closed. There the
// GUI thread's waiting forms of the picture helper (Render, Decode) wait
// for the picture as a writer's do (PictureHelper::TWaitingFully), for the
// views that still ask that way; what asks without waiting (AskFor, a
// view's pictures) is not touched by it, and a test of the GUI thread's
// own way sets TWithoutWaiting.

#include <gtest/gtest.h>

#ifdef ORVANTO_TEST_GUI
#include "platform/metafile/PictureHelper.h"
#include "tests/support/ModalAnswer.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the program and Qt keep in a home folder: Qt's own settings (the
// colour dialog's custom colours) and the program's folders.
std::vector<std::string> WatchedPaths(const std::string& home) {
    auto base = [&](const char* variable, const char* fallback) {
        const char* value = std::getenv(variable);
        return value && *value ? std::string(value) : home + fallback;
    };
    const std::string config = base("XDG_CONFIG_HOME", "/.config");
    const std::string data = base("XDG_DATA_HOME", "/.local/share");
    const std::string state = base("XDG_STATE_HOME", "/.local/state");
    return {config + "/QtProject.conf", config + "/Orvanto", data + "/Orvanto", state + "/Orvanto"};
}

// Existence, size and modification time of each watched path and of the
// entries of a watched folder: cheap, and changed by any write or rename.
std::string Fingerprint(const std::vector<std::string>& paths) {
    std::string print;
    auto add = [&print](const std::string& path) {
        struct stat info{};
        if (::lstat(path.c_str(), &info) != 0) {
            print += path + " -\n";
            return;
        }
        print += path + ' ' + std::to_string(info.st_size) + ' ' + std::to_string(info.st_mtim.tv_sec) + '.' +
                 std::to_string(info.st_mtim.tv_nsec) + '\n';
    };
    for (const std::string& path : paths) {
        add(path);
        std::error_code error;
        if (fs::is_directory(path, error))
            for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
                add(entry.path().string());
    }
    return print;
}

// A home of this run: HOME and the user's XDG folders inside a new
// temporary folder, removed at the end. The system's XDG folders stay: they
// are read, never written, and Qt finds its MIME data there.
class PrivateHome {
public:
    PrivateHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvanto-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        FRoot = pattern;
        const std::pair<const char*, const char*> folders[] = {
            {"HOME", "/home"},
            {"XDG_CONFIG_HOME", "/home/.config"},
            {"XDG_DATA_HOME", "/home/.local/share"},
            {"XDG_STATE_HOME", "/home/.local/state"},
            {"XDG_CACHE_HOME", "/home/.cache"},
        };
        for (const auto& [variable, folder] : folders) {
            fs::create_directories(FRoot + folder);
            setenv(variable, (FRoot + folder).c_str(), 1);
        }
        // Qt insists on a runtime folder only its owner can enter.
        const std::string runtime = FRoot + "/runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime + "/no-session-bus").c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code error;
        fs::remove_all(FRoot, error);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    std::string FRoot;
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* realHome = std::getenv("HOME");
    const std::vector<std::string> watched = WatchedPaths(realHome && *realHome ? realHome : "/nonexistent");
    const std::string before = Fingerprint(watched);
    int result = 0;
    {
        PrivateHome home;
        ::testing::InitGoogleTest(&argc, argv);
        TestApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
#ifdef ORVANTO_TEST_GUI
        const TModalAnswer bound(nullptr, 0, TModalAnswer::BoundMs, 200);
        const PictureHelper::TWaitingFully waiting;
#endif
        result = RUN_ALL_TESTS();
    }
    const std::string after = Fingerprint(watched);
    if (after != before) {
        std::fprintf(stderr, "The tests changed the user's own files:\nbefore:\n%safter:\n%s", before.c_str(),
                     after.c_str());
        return result == 0 ? 1 : result;
    }
    return result;
}
