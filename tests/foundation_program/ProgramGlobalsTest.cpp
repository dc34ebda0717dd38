// The scoped guard of a program's globals: the start as InitGlobals makes
// it, the exit save when the guard goes or earlier when asked.

#include "foundation/base/ScopedHook.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ProgramSettings.h"
#include "tests/support/ProgramFixture.h"

#include <QFile>
#include <QLoggingCategory>
#include <functional>

#include <chrono>
#include <memory>
#include <thread>

namespace {

class ProgramGlobals : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Write(Program(QStringLiteral("compact")), "");
    }
    std::unique_ptr<TProgramGlobals> Guard() {
        return std::make_unique<TProgramGlobals>(Program(QStringLiteral("orvanto")),
                                                 QStringList{Program(QStringLiteral("orvanto"))});
    }
    // A value the exit save writes (after a shown window with Bibles).
    void Probe(const QString& value) {
        GetConfigIni()->WriteString(QStringLiteral("general"), QStringLiteral("probe"), value);
        Config::Write(ProgramSettings::kMainShown, true);
        SetNoBibleFound(false);
    }
    QString Saved() const {
        return TTntMemIniFile(Program(QStringLiteral("config.ini")))
            .ReadString(QStringLiteral("general"), QStringLiteral("probe"), QStringLiteral("<none>"));
    }
};

TEST_F(ProgramGlobals, TheStartLastsAsLongAsTheGuardAndEndsWithTheExitSave) {
    auto globals = Guard();
    ASSERT_NE(GetConfigIni(), nullptr);
    Probe(QStringLiteral("kept"));
    EXPECT_EQ(Saved(), QStringLiteral("<none>"));
    globals.reset();
    EXPECT_EQ(GetConfigIni(), nullptr);
    EXPECT_EQ(Saved(), QStringLiteral("kept"));
}

TEST_F(ProgramGlobals, FinalizeSavesWhileTheGuardLivesAndItsEndAddsNothing) {
    auto globals = Guard();
    Probe(QStringLiteral("early"));
    globals->Finalize();
    EXPECT_EQ(GetConfigIni(), nullptr);
    EXPECT_EQ(Saved(), QStringLiteral("early"));
    Write(Program(QStringLiteral("config.ini")), "[general]\r\nprobe=later\r\n");
    globals.reset();
    EXPECT_EQ(Saved(), QStringLiteral("later")) << "saved a second time";
}

// A settings file that cannot be read (a folder in its place) fails the
// start with InitGlobals' error.
TEST_F(ProgramGlobals, AFailedStartThrowsWhatInitGlobalsThrows) {
    QDir().mkpath(Program(QStringLiteral("config.ini")));
    EXPECT_THROW(Guard(), EFOpenError);
    EXPECT_EQ(GetConfigIni(), nullptr);
}

// An instance that closes holds its settings until they are written: a start
// in the meantime waits and then reads what it saved, or, when the closing
// takes too long, says so and fails rather than read the file about to be
// replaced.
TEST_F(ProgramGlobals, StartWaitsForTheSettingsOfAClosingInstance) {
    SetSleepFunction([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    auto globals = Guard();
    Probe(QStringLiteral("closing"));
    HoldSettingsWhileClosing();
    // The user sees the wait: shown, kept painting, gone before the box.
    QStringList notice;
    TClosingWaitNotice watch;
    watch.Show = [&] { notice << QStringLiteral("show"); };
    watch.Pump = [&] {
        if (notice.last() != QLatin1String("pump"))
            notice << QStringLiteral("pump");
    };
    watch.Hide = [&] { notice << QStringLiteral("hide:%1").arg(boxes.size()); };
    const TScopedHook<TClosingWaitNotice> watching(SetClosingWaitNotice, watch);
    EXPECT_THROW(WaitForClosingInstance(100), EFOpenError);
    EXPECT_EQ(notice, (QStringList{QStringLiteral("show"), QStringLiteral("pump"), QStringLiteral("hide:0")}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("still closing"))) << boxes[0].text.toStdString();
    notice.clear();

    QString seen;
    std::thread start([&] {
        WaitForClosingInstance(10000);
        seen = Saved();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    globals.reset();
    start.join();
    EXPECT_EQ(seen, QStringLiteral("closing"));
    EXPECT_EQ(notice, (QStringList{QStringLiteral("show"), QStringLiteral("pump"), QStringLiteral("hide:1")}));
    notice.clear();
    EXPECT_NO_THROW(WaitForClosingInstance(0)) << "the lock outlived the save";
    EXPECT_TRUE(notice.isEmpty()) << "nothing shown without a wait";
}

// The start that takes the instance name over from a program that ended
// after this start read the settings works on what that program saved; when
// nobody saved meanwhile, what this start holds stays.
TEST_F(ProgramGlobals, TheStartTakingTheInstanceOverReadsSettingsSavedSinceItsStart) {
    auto globals = Guard();
    const auto held = [] {
        return GetConfigIni()->ReadString(QStringLiteral("general"), QStringLiteral("probe"), QStringLiteral("<none>"));
    };
    Probe(QStringLiteral("this start"));
    TakeOverSettings();
    EXPECT_EQ(held(), QStringLiteral("this start"));

    TTntMemIniFile other(Program(QStringLiteral("config.ini")));
    other.WriteString(QStringLiteral("general"), QStringLiteral("probe"), QStringLiteral("saved by the other"));
    other.UpdateFile();
    TakeOverSettings();
    EXPECT_EQ(held(), QStringLiteral("saved by the other"));
}

} // namespace

// The program's own warnings reach errors.log through the handler the start
// installs: a line each, with the category; not its debug messages, nor
// other libraries' warnings.
TEST_F(ProgramGlobals, TheProgramsWarningsReachErrorsLog) {
    auto globals = Guard();
    const QString path = GetCacheFolder() + QStringLiteral("errors.log");
    const auto log = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QLoggingCategory pictures("orvanto.pictures");
    const QLoggingCategory other("qt.elsewhere");
    const struct {
        const char* Name;
        std::function<void()> Say;
        bool Logged;
    } cases[] = {
        {"a warning of the program's", [&] { qCWarning(pictures, "the helper is not beside the program"); }, true},
        {"a critical message of the program's", [&] { qCCritical(pictures, "a critical one"); }, true},
        {"a debug message", [&] { qCDebug(pictures, "a debug one"); }, false},
        {"another library's warning", [&] { qCWarning(other, "not ours"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString before = log();
        c.Say();
        const QString added = log().mid(before.size());
        if (c.Logged) {
            EXPECT_EQ(added.count(u'\n'), 1) << qPrintable(added);
            EXPECT_TRUE(added.contains(QLatin1String("orvanto.pictures: "))) << qPrintable(added);
        } else {
            EXPECT_TRUE(added.isEmpty()) << qPrintable(added);
        }
    }
    EXPECT_TRUE(log().contains(QLatin1String("the helper is not beside the program")));
}
