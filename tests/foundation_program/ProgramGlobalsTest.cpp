// The scoped guard of a program's globals: the start as InitGlobals makes
// it, the exit save when the guard goes or earlier when asked.

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ProgramSettings.h"
#include "tests/support/ProgramFixture.h"

#include <memory>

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

} // namespace
