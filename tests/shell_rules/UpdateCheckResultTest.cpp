// The update-check result.

#include "foundation/base/FileIO.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "shell/rules/UpdateCheckResult.h"
#include "tests/support/RecordedBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// --- Update-check result ------------------------------------------------------------------------------

class UpdateCheck : public ::testing::Test {
protected:
    // Gives the context noon of a fixed day, one installed title ("kjv") and callbacks that only
    // count or collect, so a test can tell which steps ran.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        context.Settings = &settings;
        context.ReplyFile = dir.filePath(u"autoupd.dat"_s);
        // Half a day past midnight: subtracting whole days stays at noon, and DateOf drops the
        // half.
        context.Now = EncodeDate(2026, 12, 13) + 0.5;
        context.RunningVersion = u"1.2.3.4"_s;
        context.IsInstalled = [](const QString& id) { return id == u"kjv"_s; };
        context.OpenUpdatePage = [this] { ++pagesOpened; };
        context.ShowNewTitles = [this](const QString& hint) { hints << hint; };
    }
    // A handled reply may be deleted, so a test that calls the handler again writes the reply
    // again first.
    void Reply(const std::string& text) { WriteFileAtomically(context.ReplyFile, text); }
    bool ReplyKept() const { return QFile::exists(context.ReplyFile); }
    // A title line dated that many days before now.
    std::string TitleLine(const std::string& id, int daysAgo, const std::string& title) const {
        // With 31 days the line is "old=2026-11-12|Too old": id, date, a bar, then the title as
        // shown.
        return id + "=" + DateOf(context.Now - daysAgo).toString(u"yyyy-MM-dd"_s).toStdString() + "|" + title + "\n";
    }
    QString LastCheck(int daysAgo) const { return DateTimeToStr(context.Now - daysAgo); }

    QTemporaryDir dir;
    TTntMemIniFile settings{QString{}};
    TUpdateCheckContext context;
    RecordedBoxes boxes;
    int pagesOpened = 0;
    QStringList hints;
};

TEST_F(UpdateCheck, VersionStepsByWhoAskedAndWhatCame) {
    const QString failed = GetMessageText("rc_autoupdate_checkfailed");
    const QString latestInUse = GetMessageText("rc_autoupdate_msg3");
    const QString newer = GetMessageText("rc_autoupdate_msg9");
    const QString weekly = GetMessageText("rc_autoupdate_msg10");
    struct Case {
        const char* name;
        bool received, asked;
        const char* latest; // nullptr: no reply file
        // Without a value, PreviousCheck becomes an empty string, which still counts as given; a
        // PreviousCheck that is itself missing belongs to the next test.
        std::optional<int> lastCheckDaysAgo;
        QList<int> answers;
        // The texts expected, in order. The whole list is compared, so a box too many fails as
        // well as a missing one.
        QStringList boxes;
        int pages;
        // True just for the two first-check cases. Where no reply was written, false only says
        // that none appeared.
        bool replyKept;
    };
    const Case cases[] = {
        {"asked, failed, Yes", false, true, nullptr, 3, {IDYES}, {failed}, 1, false},
        {"asked, failed, No", false, true, nullptr, 3, {IDNO}, {failed}, 0, false},
        {"asked, no reply file", true, true, nullptr, 3, {}, {latestInUse}, 0, false},
        {"first check ever: only its time", true, false, "9.0.0.0", std::nullopt, {}, {}, 0, true},
        {"first check, asked: only its time", true, true, "9.0.0.0", std::nullopt, {}, {}, 0, true},
        {"automatic within the week", true, false, "9.0.0.0", 7, {}, {}, 0, false},
        {"automatic after a week, Yes", true, false, "1.2.10.0", 8, {IDYES}, {newer}, 1, false},
        {"automatic after a week, No", true, false, "1.2.10.0", 8, {IDNO}, {newer, weekly}, 0, false},
        {"asked, newer, No", true, true, "2", 1, {IDNO}, {newer}, 0, false},
        {"asked, same version written otherwise", true, true, "1.2.3.04", 1, {}, {latestInUse}, 0, false},
        {"asked, older version", true, true, "1.2.2.99", 1, {}, {latestInUse}, 0, false},
        {"asked, no version in the reply", true, true, "n/a", 1, {}, {latestInUse}, 0, false},
        {"automatic, older version", true, false, "1.0", 30, {}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture: a reply, setting or recorded box left by the case before
        // would change what this one sees.
        QFile::remove(context.ReplyFile);
        settings.Clear();
        boxes.Texts.clear();
        boxes.Answers = c.answers;
        pagesOpened = 0;
        if (c.latest)
            Reply(std::string("[app.update]\nlatest=") + c.latest + "\n");
        context.PreviousCheck = c.lastCheckDaysAgo ? LastCheck(*c.lastCheckDaysAgo) : QString();
        HandleUpdateCheckResult(c.received, c.asked, context);
        EXPECT_EQ(boxes.Texts, c.boxes);
        EXPECT_EQ(pagesOpened, c.pages);
        EXPECT_EQ(ReplyKept(), c.replyKept);
    }
}

// The stored time is today's and the earlier one is nine days old. The notice comes only if the
// earlier one is used; going by the stored time, the check would fall within the week.
TEST_F(UpdateCheck, TheWeeklyRuleReadsTheTimeFromBeforeThisCheck) {
    // The check stored its own time before the result came.
    settings.WriteString(u"general"_s, u"last.check.for.update"_s, LastCheck(0));
    context.PreviousCheck = LastCheck(9);
    Reply("[app.update]\nlatest=1.3\n");
    // After No a second box follows, so only the first text is compared below.
    boxes.Answers = {IDNO};
    HandleUpdateCheckResult(true, false, context);
    EXPECT_EQ(boxes.Texts.value(0), GetMessageText("rc_autoupdate_msg9"));
    // Without the earlier time the settings' value counts.
    context.PreviousCheck.reset();
    boxes.Texts.clear();
    // The first call used up the reply; without a new one the silence below would prove nothing
    // about the week.
    Reply("[app.update]\nlatest=1.3\n");
    HandleUpdateCheckResult(true, false, context);
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

// Sixteen title lines go in, of which twelve qualify: ten are listed and the rest become one
// closing line. The last check was only a day ago, so the weekly limit of the version step does
// not hold this notice back.
TEST_F(UpdateCheck, NewTitlesNoticeListsRecentTitlesNotInstalled) {
    std::string reply = "[titles.updates]\n";
    reply += TitleLine("kjv", 1, "Installed Bible");
    reply += TitleLine("old", 31, "Too old");
    // The date is recent enough, so the missing bar alone keeps this title out.
    reply += "nobar=2026-12-01 no bar\n";
    reply += "baddate=someday|Bad date\n";
    // Thirty days is the oldest age still listed; the title above with 31 is left out. The quotes
    // and the ampersand must come through unchanged.
    for (int i = 1; i <= 12; ++i)
        reply += TitleLine("new" + std::to_string(i), 30, "Title " + std::to_string(i) + " \"&\"");
    Reply(reply);
    context.PreviousCheck = LastCheck(1);
    HandleUpdateCheckResult(true, false, context);
    ASSERT_EQ(hints.size(), 1);
    const QString hint = hints[0];
    // Title 1 right after the heading shows that none of the four lines before it in the reply was
    // listed.
    EXPECT_TRUE(hint.startsWith(u"The following titles have been added or updated:\r\n  - Title 1 \"&\"\r\n"_s))
        << hint.toStdString();
    EXPECT_TRUE(hint.contains(u"  - Title 10 \"&\"\r\n  - (more exist...)\r\n"_s)) << hint.toStdString();
    EXPECT_FALSE(hint.contains(u"Title 11"_s));
    for (const char* absent : {"Installed", "Too old", "no bar", "Bad date"})
        EXPECT_FALSE(hint.contains(QLatin1String(absent))) << absent;

    // At most once a week after the user looked at the new titles.
    settings.WriteString(u"general"_s, u"new.titles.last.check"_s,
                         DateOf(context.Now - 6).toString(u"yyyy-MM-dd 10:00:00"_s));
    Reply(reply);
    HandleUpdateCheckResult(true, false, context);
    EXPECT_EQ(hints.size(), 1);
    // Eight days is past the week, so the switch below is what has to hold the notice back.
    settings.WriteString(u"general"_s, u"new.titles.last.check"_s,
                         DateOf(context.Now - 8).toString(u"yyyy-MM-dd 10:00:00"_s));
    settings.WriteBool(u"general"_s, u"check.for.new.titles"_s, false);
    Reply(reply);
    HandleUpdateCheckResult(true, false, context);
    EXPECT_EQ(hints.size(), 1) << "switched off";
}

TEST(UpdateCheckVersions, ComparedNumberByNumber) {
    EXPECT_TRUE(IsGreaterVersion(u"1.2.10.0"_s, u"1.2.9.9"_s));
    EXPECT_FALSE(IsGreaterVersion(u"1.2.3.04"_s, u"1.2.3.4"_s));
    EXPECT_FALSE(IsGreaterVersion(u"1.2"_s, u"1.2.0.0"_s));
    EXPECT_TRUE(IsGreaterVersion(u"1.0.0.1"_s, u"X.X.X.X"_s));
    EXPECT_FALSE(IsGreaterVersion(u"n/a"_s, u"1.0"_s));
    // By its second number this would be greater than 1.0; the fifth number makes it no version at
    // all.
    EXPECT_FALSE(IsGreaterVersion(u"1.2.3.4.5"_s, u"1.0"_s));
    EXPECT_FALSE(IsGreaterVersion(u"-2"_s, u"1.0"_s));
}

} // namespace
