/*
 * Checks the logic behind new reading plans without a window: passage lines are parsed, a date
 * range or a daily amount gives the reading days, and both together give the sessions that go into
 * a plan database. The main fixture hands each test a builder whose schedule starts on 1 January
 * 2024; a test changes the builder's public fields and reads the results, so the expected dates
 * rest on that start unless the test sets another. Plans written to disk are opened again over a
 * new connection and compared. A second fixture checks passages against a Bible that lacks the Old
 * Testament.
 */
#include "studytools/readingplans/NewReadingPlanBuilder.h"

#include "foundation/sql/ovSQLite3.h"
#include "store/ModuleFormat.h"
#include "store/TReadingPlan.h"
#include "tests/store/VolumeTestSupport.h"

#include <QDate>
#include <QLocale>

namespace {

TDateTime Day(int year, int month, int day) {
    return EncodeDate(year, month, day);
}

// DateOf drops the time of day, so two moments of one day give the same text.
QString DayText(TDateTime day) {
    return DateOf(day).toString(Qt::ISODate);
}

std::unique_ptr<TReadingPlan> OpenPlan(const QString& path) {
    TSqlConnection db = sql_open(path);
    // The config has to be read before the next statement moves db into the plan, because db no
    // longer holds the connection after that.
    TModuleConfig config = ReadModuleConfig(db.get());
    return std::make_unique<TReadingPlan>(std::move(db), std::move(config), path);
}

// Gives one text per session, its ranges joined by a blank, so that a whole plan can be compared
// in a single expectation.
QStringList SessionTexts(TReadingPlan& plan) {
    QStringList texts;
    for (const TReadingPlanSession& session : plan.LoadSessions(true))
        texts << session.Urls.join(u' ');
    return texts;
}

// The built-in language (book names, messages) in a program folder of
// its own, an English locale for the day and month names.
class NewReadingPlanBuilderTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
        // The default locale belongs to the whole process. It is kept before it is replaced, and
        // TearDown puts it back so that later tests don't inherit English names.
        previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The start carries a time of day, 0.6 of a day being 14:24, while the tests count whole
        // days. A fraction that slipped into the date arithmetic could cost or add a day at the
        // finish.
        builder.ResetSchedule(Day(2024, 1, 1) + 0.6); // Monday 1 January of a leap year
    }
    void TearDown() override {
        QLocale::setDefault(previousLocale);
        ProgramFixture::TearDown();
    }

    QString PlanPath(const QString& name) const { return Root(QStringLiteral("home/") + name); }

    // Returns the result code alone and drops the created module and the error text. The values go
    // in as abbreviation, title, description, path and default module, the order that
    // CreatedPlanReadsBack confirms.
    TNewReadingPlanBuilder::TCreateError Create(const QString& path) {
        TModule* created = nullptr;
        QString error;
        return builder.Create({QStringLiteral("MyPlan"), QStringLiteral("A plan"), QStringLiteral("About it"),
                               path, QStringLiteral("kjv")},
                              nullptr, created, error);
    }

    TNewReadingPlanBuilder builder;
    QLocale previousLocale;
};

TEST_F(NewReadingPlanBuilderTest, ParsesPassageLines) {
    // Blank lines don't count, so this text holds two passages. A semicolon joins references
    // within one line instead of starting a new one, and the parsed form is tidied: "Mat-Rev ; Ps
    // 23" comes back as "Mt-Rev; Ps 23".
    builder.SetPassageText(QStringLiteral("Gen-Mal\n\n  Mat-Rev ; Ps 23 \n"));
    ASSERT_EQ(builder.Passages().size(), 2u);
    EXPECT_FALSE(builder.ParseError());
    EXPECT_TRUE(builder.PassagesValid());
    EXPECT_EQ(builder.ParsedLines(),
              (QStringList{u"Parsed passages: (2)"_qs, u" \u2022 Gen-Mal"_qs, u" \u2022 Mt-Rev; Ps 23"_qs}));

    // One unreadable reference spoils the whole text, although Gen 1 beside it can be read.
    builder.SetPassageText(QStringLiteral("Gen 1; xq 1-2"));
    EXPECT_TRUE(builder.ParseError());
    EXPECT_FALSE(builder.PassagesValid());
}

TEST_F(NewReadingPlanBuilderTest, MixedTestamentsOverALeapYear) {
    // A choice item is a title and its passages with bars between them. Taking the sections from 1
    // on drops the title, and the remaining bars become line ends, one line per passage.
    builder.SetPassageText(DefaultPassageChoiceItems()[1].section(u'|', 1).replace(u'|', u'\n'));
    builder.Finish = TPlanFinish::FinishIn;
    builder.BreakOnChapters = false;
    TBCVRsArray sessions;
    std::vector<TDateTime> dates;
    builder.SessionsAndDates(sessions, dates);
    // The count and unit of FinishIn are those left by ResetSchedule. The span is a year: from 1
    // January to 31 December 2024, 366 days with 29 February.
    ASSERT_EQ(dates.size(), 366u);
    EXPECT_EQ(DayText(dates.back()), u"2024-12-31"_qs);
    ASSERT_EQ(sessions.size(), 366u);
    for (const TBCVRs& session : sessions) {
        ASSERT_FALSE(session.empty());
        // Malachi is book 39 and Matthew book 40. A session keeps its ranges in the order of the
        // passage lines, so the front one is from the Old Testament and the back one from the New.
        EXPECT_LE(BCVBook(session.front().First), 39);
        EXPECT_GE(BCVBook(session.back().First), 40);
    }
    EXPECT_EQ(BCVToDottedStr(sessions.front().front().First), "1.1.1");
    EXPECT_EQ(BCVToVerseIndex(sessions.back().back().Last), BibleVerseCount);

    // Breaking on chapters, a session of the New Testament's 260 chapters
    // ends at a chapter end: it runs out of chapters before the year ends,
    // and the last days read the Old Testament alone.
    builder.BreakOnChapters = true;
    builder.SessionsAndDates(sessions, dates);
    ASSERT_EQ(sessions.size(), 366u);
    size_t withNew = 0;
    for (const TBCVRs& session : sessions) {
        ASSERT_FALSE(session.empty());
        EXPECT_LE(BCVBook(session.front().First), 39);
        if (BCVBook(session.back().First) >= 40)
            ++withNew;
    }
    EXPECT_LE(withNew, 260u);
    // The sessions with a New Testament part come first and without a gap, so the one at withNew -
    // 1 is the last of them and has to end on the last verse of the Bible.
    EXPECT_GE(BCVBook(sessions[withNew - 1].back().First), 40);
    EXPECT_EQ(BCVToVerseIndex(sessions[withNew - 1].back().Last), BibleVerseCount);
}

// Days is a bit mask with Sunday as 1. A month from 31 January 2024 would end on 29 February, the
// last day that month has, and the finish is the day before it: 1 day in January and 28 in
// February make 29. Thirty-nine weekdays from Monday 1 January are seven weeks of five, up to
// Friday 16 February, and four more days, up to Thursday the 22nd.
TEST_F(NewReadingPlanBuilderTest, ReadingDays) {
    const struct {
        const char* what;
        uint8_t days;
        TPlanFinish finish;
        TDateTime start;
        TDateTime finishOn;
        int wanted;
        size_t count;
        const char* last;
    } cases[] = {
        {"every day for two weeks", EveryDay, TPlanFinish::FinishOn, Day(2024, 1, 1), Day(2024, 1, 14), 0, 14,
         "2024-01-14"},
        {"every weekday, the finish on an unchecked Sunday", EveryWeekday, TPlanFinish::FinishOn,
         Day(2024, 1, 1), Day(2024, 1, 14), 0, 10, "2024-01-12"},
        {"Sundays only", 1, TPlanFinish::FinishOn, Day(2024, 1, 1), Day(2024, 1, 31), 0, 4, "2024-01-28"},
        {"a month from 31 January of a leap year", EveryDay, TPlanFinish::FinishIn, Day(2024, 1, 31), 0, 0,
         29, "2024-02-28"},
        {"a month from 31 January", EveryDay, TPlanFinish::FinishIn, Day(2023, 1, 31), 0, 0, 28,
         "2023-02-27"},
        {"39 weekdays read each time", EveryWeekday, TPlanFinish::ReadEachTime, Day(2024, 1, 1), 0, 39, 39,
         "2024-02-22"},
        {"a finish before the start", EveryDay, TPlanFinish::FinishOn, Day(2024, 1, 10), Day(2024, 1, 9), 0,
         0, ""},
    };
    for (const auto& c : cases) {
        builder.Days = c.days;
        builder.Finish = c.finish;
        builder.StartDate = c.start;
        builder.FinishDate = c.finishOn;
        builder.FinishInCount = 1;
        builder.FinishInUnit = TFinishInUnit::Months;
        const std::vector<TDateTime> dates = builder.Dates(c.wanted);
        EXPECT_EQ(dates.size(), c.count) << c.what;
        // An empty list has no back() to read, so a case without reading days is compared as an
        // empty text.
        EXPECT_EQ(dates.empty() ? QString() : DayText(dates.back()), QString::fromLatin1(c.last)) << c.what;
    }
    // A mask without any day would never reach a reading day, so it turns into Sunday alone.
    EXPECT_EQ(TNewReadingPlanBuilder::NormalizeDays(0), 1);
    builder.Days = EveryWeekday;
    // The digits count from Sunday as 1, which makes Monday to Friday 2 to 6.
    EXPECT_EQ(builder.DaysOfWeekDigits(), "23456");
    builder.Days = EveryDay;
    EXPECT_EQ(builder.DaysOfWeekDigits(), "1234567");
}

TEST_F(NewReadingPlanBuilderTest, FinishInCaps) {
    using U = TFinishInUnit;
    // The caps all stand for five years: 60 months, or 260 weeks at 52 a year. A count below 1 is
    // raised to 1.
    EXPECT_EQ(TNewReadingPlanBuilder::CapFinishInCount(9, U::Years), 5);
    EXPECT_EQ(TNewReadingPlanBuilder::CapFinishInCount(61, U::Months), 60);
    EXPECT_EQ(TNewReadingPlanBuilder::CapFinishInCount(261, U::Weeks), 260);
    EXPECT_EQ(TNewReadingPlanBuilder::CapFinishInCount(260, U::Weeks), 260);
    EXPECT_EQ(TNewReadingPlanBuilder::CapFinishInCount(0, U::Years), 1);
    builder.Finish = TPlanFinish::FinishIn;
    builder.FinishInUnit = U::Years;
    builder.FinishInCount = 50;
    // The count of 50 set above is cut to 5 when the date is worked out. Five years from 1 January
    // 2024 lead to 1 January 2029, and the finish is the day before.
    EXPECT_EQ(DayText(builder.FinishInEndDate()), u"2028-12-31"_qs);
}

TEST_F(NewReadingPlanBuilderTest, ReadEachTimeSessionsAndQuickInfo) {
    builder.SetPassageText(QStringLiteral("Mat-Acts"));
    builder.Finish = TPlanFinish::ReadEachTime;
    builder.Days = EveryWeekday;
    // Matthew to Acts has 28 + 16 + 24 + 21 + 28 = 117 chapters, and at 3 a day that makes 39
    // sessions. The finish agrees with the case of 39 weekdays in ReadingDays.
    EXPECT_EQ(builder.QuickInfo(), u"Sessions: 39\r\nVerses/day: 123 \r\nChapters/day: 3.00 \r\n"
                                   u"Start on: Mon, 01 Jan 2024\r\nFinish on: Thu, 22 Feb 2024\r\n"_qs);
    builder.NoCalendar = true;
    EXPECT_EQ(builder.QuickInfo(), u"Sessions: 39\r\nVerses/day: 123 \r\nChapters/day: 3.00 \r\n"_qs);
    // Without a calendar the preview numbers its rows as sessions in the first column, where a
    // date would otherwise stand.
    const TNewReadingPlanBuilder::TPreview preview = builder.Preview();
    EXPECT_EQ(preview.Columns, (QStringList{u"Sessions"_qs, u"Passage 1"_qs}));
    ASSERT_EQ(preview.Rows.size(), 39u);
    EXPECT_EQ(preview.Rows[0], (QStringList{u"Session 1"_qs, u"Mt 1-3"_qs}));
}

TEST_F(NewReadingPlanBuilderTest, SeveralLinesEachWithItsAmount) {
    builder.SetPassageText(QStringLiteral("Gen\nExo 1-20"));
    builder.Finish = TPlanFinish::ReadEachTime;
    // Collects what each session reads from the second line, as whole chapters. A session with
    // fewer than two ranges adds an empty text, so that positions in the list still match session
    // numbers.
    auto secondParts = [this] {
        TBCVRsArray sessions;
        std::vector<TDateTime> dates;
        builder.SessionsAndDates(sessions, dates);
        EXPECT_EQ(dates.size(), sessions.size());
        QStringList parts;
        for (const TBCVRs& session : sessions) {
            if (session.size() < 2) {
                parts << QString();
                continue;
            }
            TBCVR range = session[1];
            CollapseBCVRToChapters(range);
            parts << QString::fromStdString(BCVRToDottedStr(range));
        }
        return parts;
    };
    // Parameters that do not fit the lines give no session.
    EXPECT_TRUE(secondParts().isEmpty());
    // Genesis has 50 chapters, so 5 a day make 10 sessions. Exodus 1-20 is done after 4, and with
    // its last flag, Cycle, set it starts again: 4 + 4 + 2 sessions.
    builder.PerPassage = {{5, false, false}, {5, false, true}};
    EXPECT_EQ(secondParts(),
              (QStringList{u"2.1.0-2.5.0"_qs, u"2.6.0-2.10.0"_qs, u"2.11.0-2.15.0"_qs, u"2.16.0-2.20.0"_qs,
                           u"2.1.0-2.5.0"_qs, u"2.6.0-2.10.0"_qs, u"2.11.0-2.15.0"_qs, u"2.16.0-2.20.0"_qs,
                           u"2.1.0-2.5.0"_qs, u"2.6.0-2.10.0"_qs}));
    // Without Cycle the second line isn't repeated, and the six sessions after its fourth read
    // Genesis alone.
    builder.PerPassage[1].Cycle = false;
    const QStringList plain = secondParts();
    ASSERT_EQ(plain.size(), 10);
    EXPECT_EQ(plain.mid(4), QStringList(6, QString()));
}

TEST_F(NewReadingPlanBuilderTest, TitlesAndPaths) {
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Bible Reading Plan - Gospel & Acts", "Bible Reading Plan - Gospel & Acts"},
        {"Plan: John", "Plan John"}, // the colon's blank and the blank after it
        {"A/B\\C", "A B C"},
        {"Why?", "Why "},
        {"a   b", "a b"},
        {"<|>", "  "},
    };
    // Characters unfit for file names become blanks, and a blank at the end stays. Runs of blanks
    // shrink, but not always to one: three typed blanks leave one, while the three characters of
    // "<|>" leave two.
    for (const auto& c : cases)
        EXPECT_EQ(TNewReadingPlanBuilder::CleanTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.name))
            << c.title;

    const QString user = GetUserDataFolder();
    EXPECT_EQ(TNewReadingPlanBuilder::AutomaticPath(u"  "_qs), QString());
    EXPECT_EQ(TNewReadingPlanBuilder::AutomaticPath(u"Why?"_qs), user + u"Why .rdp.ovm"_qs);
    // The folder "Reading Plans" is used only if it exists; the path asked for just before it was
    // made lies directly in the user's folder.
    QDir().mkpath(user + u"Reading Plans"_qs);
    const QString path = TNewReadingPlanBuilder::AutomaticPath(u"My plan"_qs);
    EXPECT_EQ(path, user + u"Reading Plans/My plan.rdp.ovm"_qs);
    // With the plain name and the one numbered 1 both taken, the next free number is 2.
    Write(path, "x");
    Write(user + u"Reading Plans/My plan1.rdp.ovm"_qs, "x");
    EXPECT_EQ(TNewReadingPlanBuilder::AutomaticPath(u"My plan"_qs),
              user + u"Reading Plans/My plan2.rdp.ovm"_qs);

    // A choice with passages of its own lends its name to the title, whatever the passage text
    // says. The custom one has none, so the title lists the parsed passages with full book names,
    // or nothing more when the lines are actual sessions.
    TPassageChoice custom{u"Custom"_qs, {}};
    builder.SetPassageText(u"Gen 1-3\nJohn 3"_qs);
    EXPECT_EQ(builder.DefaultTitle(SplitPassageChoices(DefaultPassageChoiceItems())[9]),
              u"Bible Reading Plan - Gospel & Acts"_qs);
    EXPECT_EQ(builder.DefaultTitle(custom), u"Bible Reading Plan - Genesis 1-3; John 3"_qs);
    builder.ActualSessions = true;
    EXPECT_EQ(builder.DefaultTitle(custom), u"Bible Reading Plan"_qs);
}

TEST_F(NewReadingPlanBuilderTest, FoldersCompareByWholeNames) {
    using B = TNewReadingPlanBuilder;
    // A plain comparison of leading text would take plans2 for a part of plans and miss the way
    // out through "..". An ending slash makes no difference, and an empty folder nests with none.
    EXPECT_TRUE(B::IsInFolder(u"/data/plans/a.rdp.ovm"_qs, u"/data/plans"_qs));
    EXPECT_TRUE(B::IsInFolder(u"/data/plans/sub/a.rdp.ovm"_qs, u"/data/plans/"_qs));
    EXPECT_FALSE(B::IsInFolder(u"/data/plans2/a.rdp.ovm"_qs, u"/data/plans"_qs));
    EXPECT_FALSE(B::IsInFolder(u"/data/plans/../other/a.rdp.ovm"_qs, u"/data/plans"_qs));
    EXPECT_TRUE(B::FoldersNest(u"/data/plans/sub"_qs, u"/data/plans"_qs));
    EXPECT_TRUE(B::FoldersNest(u"/data"_qs, u"/data/plans/"_qs));
    EXPECT_FALSE(B::FoldersNest(u"/data/plansx"_qs, u"/data/plans"_qs));
    EXPECT_FALSE(B::FoldersNest(QString(), u"/data"_qs));

    // The extra extension is put in only where the file name ends in a lower-case .ovm with no
    // other dot before it. Other names, also those without an extension, stay as they are.
    EXPECT_EQ(B::WithPlanExtension(u"/p/plan.ovm"_qs), u"/p/plan.rdp.ovm"_qs);
    EXPECT_EQ(B::WithPlanExtension(u"/p/plan.rdp.ovm"_qs), u"/p/plan.rdp.ovm"_qs);
    EXPECT_EQ(B::WithPlanExtension(u"/p/plan.x.ovm"_qs), u"/p/plan.x.ovm"_qs);
    EXPECT_EQ(B::WithPlanExtension(u"/p/plan.OVM"_qs), u"/p/plan.OVM"_qs);
    EXPECT_EQ(B::WithPlanExtension(u"/p.d/plan"_qs), u"/p.d/plan"_qs);
}

TEST_F(NewReadingPlanBuilderTest, CreatedPlanReadsBack) {
    // John 1-3 has 51 + 25 + 36 = 112 verses for three sessions. The first ends with chapter 1,
    // and the 61 verses left are split into 30 (chapter 2 and five verses) and 31.
    builder.SetPassageText(u"John 1-3"_qs);
    builder.Finish = TPlanFinish::FinishOn;
    builder.FinishDate = Day(2024, 1, 7);
    builder.Days = 1 | 2 | 4; // Sunday to Tuesday
    const QString path = PlanPath(u"new.rdp.ovm"_qs);
    ASSERT_EQ(Create(path), TNewReadingPlanBuilder::TCreateError::None);
    auto plan = OpenPlan(path);
    EXPECT_EQ(plan->Title(), u"A plan"_qs);
    EXPECT_EQ(plan->Abbreviation(), u"MyPlan"_qs);
    EXPECT_EQ(plan->Description(), u"About it"_qs);
    EXPECT_EQ(plan->GetDefaultModuleId(), u"kjv"_qs);
    EXPECT_EQ(plan->GetDaysOfWeek(), "123");
    EXPECT_TRUE(plan->HasCalendar());
    const TReadingPlanSessions& sessions = plan->LoadSessions(true);
    ASSERT_EQ(sessions.size(), 3u); // Mon 1, Tue 2, Sun 7 January
    EXPECT_EQ(DayText(sessions[2].Date), u"2024-01-07"_qs);
    // The second cut's search for a chapter end reaches the last verse and stays.
    EXPECT_EQ(SessionTexts(*plan),
              (QStringList{u"43.1.1-43.1.51"_qs, u"43.2.1-43.3.5"_qs, u"43.3.6-43.3.36"_qs}));

    // A name already taken is never written over.
    EXPECT_EQ(Create(path), TNewReadingPlanBuilder::TCreateError::FileExists);
}

TEST_F(NewReadingPlanBuilderTest, PredefinedPlanCopiedWithoutCalendar) {
    const QString templatePath = PlanPath(u"template.rdp.ovm"_qs);
    {
        // The block ends the life of this first plan object, so the template is complete and
        // closed before OpenPlan opens the same file.
        auto source = TReadingPlan::CreateNew(templatePath, u"T"_qs, u"Template"_qs, u"Three days"_qs, "rvf");
        source->SetAbout("<p>How to read</p>");
        source->BuildSchedule({{{MakeBCV(19, 1, 0), MakeBCV(19, 2, 0)}},
                               {{MakeBCV(43, 3, 16), 0}, {MakeBCV(43, 3, 17), 0}},
                               {{MakeBCV(66, 22, 0), 0}}},
                              {});
    }
    auto source = OpenPlan(templatePath);
    builder.Custom = false;
    // The builder gets a bare pointer, so source has to outlive the call to Create.
    builder.Predefined = source.get();
    builder.Finish = TPlanFinish::ReadEachTime;
    builder.NoCalendar = true;
    builder.Days = EveryWeekday;
    const QString path = PlanPath(u"copy.rdp.ovm"_qs);
    ASSERT_EQ(Create(path), TNewReadingPlanBuilder::TCreateError::None);
    auto plan = OpenPlan(path);
    // The sessions are taken over one by one and not cut anew, single verses and whole chapters
    // alike. The reading days are stored even though no session gets a date.
    EXPECT_EQ(SessionTexts(*plan), SessionTexts(*source));
    EXPECT_FALSE(plan->HasCalendar());
    EXPECT_EQ(plan->GetDaysOfWeek(), "23456");
    EXPECT_EQ(plan->About(), "<p>How to read</p>");
}

TEST_F(NewReadingPlanBuilderTest, RefusesAPlanWithNothingToRead) {
    using E = TNewReadingPlanBuilder::TCreateError;
    TModule* created = nullptr;
    QString error;
    const QString path = PlanPath(u"empty.rdp.ovm"_qs);
    builder.SetPassageText(u"Gen 1\nGen 2"_qs);
    builder.Finish = TPlanFinish::ReadEachTime; // without amounts for the two lines
    const struct {
        const char* abbreviation;
        const char* title;
        QString path;
        E error;
    } cases[] = {
        {" ", "T", path, E::NoAbbreviation},
        {"A", " ", path, E::NoTitle},
        {"A", "T", u" "_qs, E::NoPath},
        {"A", "T", path, E::NoSessions},
    };
    // The builder has no sessions in any of these cases, yet the first three report their own
    // field, so the names and the path are checked before the schedule. A text of blanks counts as
    // missing.
    for (const auto& c : cases)
        EXPECT_EQ(
            builder.Create({QString::fromUtf8(c.abbreviation), QString::fromUtf8(c.title), {}, c.path, {}},
                           nullptr, created, error),
            c.error)
            << c.abbreviation << c.title;
    // A finish on the day before the start has no reading day.
    builder.Finish = TPlanFinish::FinishOn;
    builder.FinishDate = builder.StartDate - 1;
    EXPECT_EQ(builder.Create({u"A"_qs, u"T"_qs, {}, path, {}}, nullptr, created, error), E::NoSessions);
    // A refusal must leave neither a file nor a module behind.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(created, nullptr);
}

} // namespace

namespace {

// A Bible of the New Testament alone.
class NewReadingPlanBibleTest : public VolumeFixture {};

TEST_F(NewReadingPlanBibleTest, PassagesMustLieInTheChosenBible) {
    StartPortable();
    TVolumePtr bible = OpenVolume(WriteBible(u"n.nt"_qs, BibleText(NewTestamentLines)));
    TNewReadingPlanBuilder builder;
    const struct {
        const char* passages;
        bool inBible;
    } cases[] = {
        {"Mat-Rev", true},
        {"John 3:16\nActs", true},
        {"Mal 4-Mat 1", false},
        {"John 3; Ps 23", false},
    };
    // All the passages have to lie in the Bible: one reference outside it is enough for a no, and
    // so is a range that merely begins outside, such as Mal 4-Mat 1.
    for (const auto& c : cases) {
        builder.SetPassageText(QString::fromUtf8(c.passages));
        EXPECT_EQ(builder.PassagesInBible(*bible), c.inBible) << c.passages;
    }
}

} // namespace
