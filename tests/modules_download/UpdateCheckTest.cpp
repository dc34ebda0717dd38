// The update check against a server started here.

#include "DownloadTestSupport.h"
#include "foundation/base/FileIO.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/program/InstanceChannel.h"
#include "modules/download/AutoUpdate.h"
#include "modules/download/DownloadSettings.h"
#include "modules/download/ModuleManagement.h"
#include "shell/api/MainMessages.h"
#include "shell/rules/ShellRulesSettings.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

using namespace DownloadSettings;
using namespace Qt::Literals::StringLiterals;

namespace {

// The id has three parts joined by dots: a time, a number and a part made from the computer's
// name.
TEST(UpdateCheckRules, InstallationId) {
    // The name's bytes are written in hex and the whole string is turned round: "abc" is 616263,
    // which read backwards is 362616.
    EXPECT_EQ(AutoUpdate::ComputerNamePart("abc"), u"362616"_s);
    EXPECT_EQ(AutoUpdate::ComputerNamePart(""), u"111111"_s);
    // A name that could not be had still gives a part of fixed form, so an id can be made without
    // it.
    EXPECT_EQ(AutoUpdate::ComputerNamePart(std::nullopt), u"000000"_s);
    // At most 15 bytes of the name.
    EXPECT_EQ(AutoUpdate::ComputerNamePart(std::string(20, 'A')).size(), 30);
    // Single digits in the day and the time show the padding: 2026-12-04 07:05:09 becomes
    // 261204070509, two digits for each field from year to second.
    const QDateTime when(QDate(2026, 12, 4), QTime(7, 5, 9));
    EXPECT_EQ(AutoUpdate::MakeInstallationId(when, 42, "abc"), u"261204070509.42.362616"_s);
}

// The first "valid" line decides, so a false before a true loses. The key's case, blanks around
// the equals sign and a section header above it do not matter, but the value does not match in
// capitals, and a reply without the key is not valid.
TEST(UpdateCheckRules, ValidReplies) {
    struct Case {
        const char* reply;
        bool valid;
    } cases[] = {
        {"valid=true\n[app.update]\nlatest=2.0", true},
        {"[x]\r\nVALID = true\r\n", true},
        {"valid=false\nvalid=true", false},
        {"valid=TRUE", false},
        {"latest=2.0", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoUpdate::IsValidReply(AutoUpdate::ReplyLines(c.reply)), c.valid) << c.reply;
}

TEST(UpdateCheckRules, ReplyFileIsUtf16WithCrLf) {
    // The reply is read as UTF-8: C3 A9 is one character, U+00E9, and leaves as the two bytes E9
    // 00.
    const std::string bytes = AutoUpdate::ReplyFileBytes(AutoUpdate::ReplyLines("valid=true\nt=\xC3\xA9\n"));
    // The length is given because the expected bytes hold zeros, where a C string would end. It is
    // 2 for the byte order mark, 24 for the first line and 10 for the second, each with its CR LF.
    EXPECT_EQ(bytes, std::string("\xFF\xFEv\0a\0l\0i\0d\0=\0t\0r\0u\0e\0\r\0\n\0t\0=\0\xE9\0\r\0\n\0", 36));
}

// One check with its messages to the main window recorded.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The table stands in for the main window's during a test; the one it replaces is kept for
        // TearDown to put back.
        previous = SetMainMessageTable(&table);
        // Looks at the disk while the message is being handled, which is how the tests learn
        // whether the message or the file came first.
        table.SetHandler(WM_OV_UPDATECHECKED, [this](const TMainMessageEvent&) {
            checked << QFile::exists(ReplyFile());
            return 0;
        });
        // LParam is 1 when the user asked for the check and 0 when it ran by itself.
        table.SetHandler(WM_OV_UPDATECHECKRESULT, [this](const TMainMessageEvent& m) {
            results << std::pair{int(m.WParam()), int(m.LParam())};
            return 0;
        });
        options.Settings = &settings;
        options.CacheFolder = dir.path() + u'/';
        options.Version = u"1.2.3.4"_s;
        options.DefaultCheckAddress = QString::fromStdString(server.URL("/webupdate/check.php"));
        options.OtherInstanceRunning = [] { return false; };
        // Fixed, so that an id made in these tests ends in 362616.
        options.ComputerName = [] { return std::optional<std::string>("abc"); };
        options.FirstWait = std::chrono::milliseconds(10);
        options.RetryWait = std::chrono::milliseconds(20);
    }
    // The checks are locals of the test bodies, destroyed before this runs, so the table stays in
    // place for as long as they live.
    void TearDown() override { SetMainMessageTable(previous); }
    QString ReplyFile() const { return dir.filePath(u"autoupd.dat"_s); }
    // Runs a check to its end (its messages delivered).
    void RunCheck(TUpdateCheck& check, bool interactive) {
        // The server keeps the requests of earlier checks, so a new one shows as a growing count.
        const size_t before = server.Requests().size();
        interactive ? check.StartUpdateCheckNow() : check.StartAutoUpdateCheck();
        ASSERT_TRUE(check.Current());
        // Both halves are needed: a check that is not busy may not have sent its request yet, and
        // one whose request has arrived may still be reading the reply.
        ASSERT_TRUE(RunUntil([&] { return server.Requests().size() > before && !check.Current()->Busy(); }));
        // The condition never holds, so this just lets queued messages through until the time is
        // up.
        RunUntil([] { return false; }, 50);
    }

    QTemporaryDir dir;
    TableServer server;
    TMainMessageTable table;
    TMainMessageTable* previous = nullptr;
    TTntMemIniFile settings{QString{}};
    TUpdateCheckOptions options;
    QList<bool> checked; // whether the file was there when 1263 came
    QList<std::pair<int, int>> results;
};

TEST_F(UpdateCheck, RequestCarriesIdVersionAndAgent) {
    // This id does not have the form of a made one, so finding it in the request proves it is sent
    // as stored.
    Config::Write(settings, kInstallationId, u"kept.1.AB"_s);
    server.Set("/webupdate/check.php", TableServer::Reply("valid=true"));
    TUpdateCheck check(options);
    RunCheck(check, true);
    ASSERT_EQ(server.Requests().size(), 1u);
    const TServedRequest request = server.Requests()[0];
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Body, "inst=kept.1.AB&ver=1.2.3.4&intr=1");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("User-Agent"), "Orvanto AutoUpdateX 1.2.3.4");
    // "inst.id" is kept as it was.
    EXPECT_EQ(Config::Read(settings, kInstallationId, {}), u"kept.1.AB"_s);
}

TEST_F(UpdateCheck, IdIsMadeOnceAndKept) {
    server.Set("/webupdate/check.php", TableServer::Reply("valid=false"));
    TUpdateCheck check(options);
    RunCheck(check, true);
    const QString id = Config::Read(settings, kInstallationId, {});
    EXPECT_TRUE(QRegularExpression(u"^\\d{12}\\.\\d+\\.362616$"_s).match(id).hasMatch()) << id.toStdString();
    // The second run must find the id in the settings and send it again, although the first reply
    // was not valid.
    RunCheck(check, true);
    EXPECT_EQ(Config::Read(settings, kInstallationId, {}), id);
    EXPECT_EQ(server.Requests().back().Body, "inst=" + id.toStdString() + "&ver=1.2.3.4&intr=1");
}

TEST_F(UpdateCheck, RepliesAndWhatTheyLeave) {
    struct Case {
        const char* name;
        TServedReply reply;
        bool interactive;
        bool announced; // 1263 sent, before the file was written
        // WParam says that a reply with content came, not that it was valid: "valid=false" gives
        // {1, 1} when asked, while blanks or an error status give {0, 1}. An automatic check
        // without a valid reply stays silent.
        QList<std::pair<int, int>> results;
        bool file;
    } cases[] = {
        {"valid, asked", TableServer::Reply("valid=true\r\nlatest=9.0"), true, true, {{1, 1}}, true},
        {"valid, automatic", TableServer::Reply("valid=true\nlatest=9.0"), false, true, {{1, 0}}, true},
        {"not valid, asked", TableServer::Reply("valid=false"), true, false, {{1, 1}}, false},
        {"not valid, automatic", TableServer::Reply("valid=false"), false, false, {}, false},
        {"blanks, asked", TableServer::Reply(" \r\n "), true, false, {{0, 1}}, false},
        {"404, asked", TableServer::Reply("valid=true", 404), true, false, {{0, 1}}, false},
        {"500, automatic", TableServer::Reply("valid=true", 500), false, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file left by an earlier valid case would otherwise be taken for this one's.
        QFile::remove(ReplyFile());
        checked.clear();
        results.clear();
        server.Set("/webupdate/check.php", c.reply);
        TUpdateCheck check(options);
        RunCheck(check, c.interactive);
        ASSERT_EQ(checked.size(), c.announced ? 1 : 0);
        if (c.announced) {
            EXPECT_FALSE(checked[0]) << "1263 comes before the file is written";
        }
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(QFile::exists(ReplyFile()), c.file);
    }
    // The last valid reply's bytes.
    server.Set("/webupdate/check.php", TableServer::Reply("valid=true\nlatest=9.0\n"));
    TUpdateCheck check(options);
    RunCheck(check, true);
    // The line break at the end of the reply adds no third, empty line.
    EXPECT_EQ(ReadFileBytes(ReplyFile()), AutoUpdate::ReplyFileBytes({u"valid=true"_s, u"latest=9.0"_s}));
}

TEST_F(UpdateCheck, WaitsWhileAnotherInstanceAnswers) {
    server.Set("/webupdate/check.php", TableServer::Reply("valid=true"));
    std::atomic<int> asked{0};
    // True for the first three calls and false at the fourth, which lets the request go out.
    options.OtherInstanceRunning = [&] { return ++asked < 4; };
    TUpdateCheck check(options);
    RunCheck(check, false);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(results, (QList<std::pair<int, int>>{{1, 0}}));
}

TEST_F(UpdateCheck, StoppingEndsTheWaitAtOnce) {
    std::atomic<int> asked{0};
    options.OtherInstanceRunning = [&] {
        ++asked;
        return true;
    };
    // Far longer than the test may take, so passing means the wait was cut short.
    options.RetryWait = std::chrono::hours(1);
    TUpdateCheck check(options);
    check.StartAutoUpdateCheck();
    ASSERT_TRUE(RunUntil([&] { return asked > 0; }));
    // Within the hour's wait: the stop wakes it.
    check.StopUpdateCheck();
    EXPECT_EQ(check.Current(), nullptr);
    EXPECT_TRUE(server.Requests().empty());
    // Still one: the woken wait ends the check and does not ask again.
    EXPECT_EQ(asked, 1);
}

TEST_F(UpdateCheck, SignalledStopDiscardsTheReply) {
    server.Set("/webupdate/check.php", TableServer::Trickle(4 * 1024, std::chrono::milliseconds(50)));
    TUpdateCheck check(options);
    check.StartUpdateCheckNow();
    // The stop has to fall after the request has arrived, while its reply is still under way.
    ASSERT_TRUE(RunUntil([&] { return !server.Requests().empty(); }));
    check.SignalUpdateCheckStop();
    // A late result would need time to show, so its absence is judged after a pause.
    RunUntil([] { return false; }, 500);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_FALSE(QFile::exists(ReplyFile()));
}

TEST_F(UpdateCheck, SettingsCanForbidTheAutomaticCheck) {
    // With both settings off the start is refused; turning on just one, as below, lets the same
    // object start.
    Config::Write(settings, ShellRulesSettings::kCheckForUpdates, false);
    Config::Write(settings, ShellRulesSettings::kCheckForNewTitles, false);
    TUpdateCheck check(options);
    check.StartAutoUpdateCheck();
    EXPECT_EQ(check.Current(), nullptr);
    Config::Write(settings, ShellRulesSettings::kCheckForNewTitles, true);
    check.StartAutoUpdateCheck();
    EXPECT_NE(check.Current(), nullptr);
}

TEST_F(UpdateCheck, ModuleManagementRunsTheCheck) {
    server.Set("/webupdate/check.php", TableServer::Reply("valid=true"));
    TModuleManagement management(options);
    // No "-install" on the test's command line: nothing to hand over, and
    // the name stays free.
    TInstanceServer instance(u"ovtest.update.check"_s);
    EXPECT_EQ(management.HandOverInstallRequest(instance), TInstallHandOver::None);
    EXPECT_FALSE(instance.IsListening());
    management.StartUpdateCheckNow(nullptr);
    // RunCheck needs a TUpdateCheck, so here the result message itself marks the end.
    ASSERT_TRUE(RunUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, (QList<std::pair<int, int>>{{1, 1}}));
    management.SignalUpdateCheckStop();
}

} // namespace
