// Devotional topics: their dates in the leap year 2012, the days of the
// devotional calendar, the reading for a date and the half of the day, and
// the captions written from date patterns.

#include "ModuleTestSupport.h"
#include "foundation/base/ScopedHook.h"

#include <algorithm>

namespace {

// Checks how a devotion row of month, day and time code turns into a date, a reading to show and a
// caption. The first tests hand topic records straight to the conversion functions. The others go
// through the Devotions fixture, which writes topics and rows into a module file; the searches
// then run before and after LoadTopicList, because both states have to find the same reading. A
// hooked clock sets the hour that decides between morning and evening. The caption cases load the
// list and compare the subject that loading has written from a pattern.
const std::string DevotionTable = "create table devotion(topic_id integer, monthOfYear integer, dayOfMonth "
                                  "integer, morningOrEvening integer);";

// Month 0 stands for every month, so the flag in the last field is derived from it and the two
// cannot disagree.
TTopic DevotionTopic(int month, int day, TDevotionTime time) {
    TTopic topic(1, "t");
    topic.Devotion = {month, day, time, month == 0};
    return topic;
}

TEST(DevotionDate, IsTheDayIn2012AtMidnightOrNoon) {
    struct Case {
        int month, day;
        TDevotionTime time;
        TDateTime date;
    };
    // Morning is midnight, and both other times are noon (+ 0.5). Month 13 with day 40 falls back
    // to 1 January, and month 0 is shown in January. 30 February is different: each number is in
    // range but the date does not exist, so the result is 0.
    const Case cases[] = {
        {2, 29, TDevotionTime::Morning, EncodeDate(2012, 2, 29)},
        {2, 29, TDevotionTime::Either, EncodeDate(2012, 2, 29) + 0.5},
        {12, 31, TDevotionTime::Evening, EncodeDate(2012, 12, 31) + 0.5},
        {13, 40, TDevotionTime::Morning, EncodeDate(2012, 1, 1)}, // out of range: the first
        {0, 7, TDevotionTime::Either, EncodeDate(2012, 1, 7) + 0.5},
        {2, 30, TDevotionTime::Morning, 0}, // no such day
        {0, 0, TDevotionTime::Either, 0},   // no devotion
    };
    for (const Case& c : cases)
        EXPECT_EQ(TModule::GetDevotionDate(DevotionTopic(c.month, c.day, c.time)), c.date)
            << c.month << "/" << c.day << " " << int(c.time);
}

// A part appears in the pattern only if the record has a usable value for it: month 0 or 13 drops
// MMM, day 0 drops d, and Either drops ampm.
TEST(DevotionDate, DefaultPatternHasWhatTheRecordHas) {
    EXPECT_EQ(TModule::DefaultDevotionSubjectFormat({3, 5, TDevotionTime::Morning, false}), "d MMM ampm");
    EXPECT_EQ(TModule::DefaultDevotionSubjectFormat({0, 5, TDevotionTime::Either, true}), "d");
    EXPECT_EQ(TModule::DefaultDevotionSubjectFormat({13, 0, TDevotionTime::Evening, false}), "ampm");
}

class Devotions : public ModuleTest {
protected:
    // Topics 1.. with their devotion rows "month|day|code" (NULL for none).
    std::unique_ptr<TTestModule> MakeDevotional(const std::vector<std::string>& rows,
                                                const std::string& extraSql = {}) {
        // Ids count from 1 in the order of the rows, so "3|5|1" as the first row becomes
        // values(1,3,5,1). Code 1 is the morning, 0 the evening and NULL either half. extraSql
        // runs last and can rely on the devotion table.
        std::vector<TopicRow> topics;
        std::string sql = DevotionTable;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int id = int(i) + 1;
            topics.push_back({id, "Stored " + std::to_string(id), 0, id});
            std::string values = rows[i];
            std::replace(values.begin(), values.end(), '|', ',');
            sql += "insert into devotion values(" + std::to_string(id) + "," + values + ");";
        }
        return MakeModule(TModuleKind::Book, topics, sql + extraSql);
    }
    // The clock stands on 1 July 2024 while the tests ask for other dates, so only its hour can
    // affect an answer. Hour 18 gives a fraction of 0.75.
    void SetClock(int hour) {
        clock.emplace(SetModuleClock, [hour] { return EncodeDate(2024, 7, 1) + hour / 24.0; });
    }

    // Empty until SetClock is called; as a member, the hook stays in place for the whole test.
    std::optional<TScopedHook<TModuleClock>> clock;
};

// The 30th of every month yields eleven dates, as February has none. They stand at midnight
// although their code is 0, while the dated reading of 5 March carries its noon. Dates follow the
// order of the topics, so 5 March comes last, and topic 3 without a devotion row adds nothing.
TEST_F(Devotions, TheCalendarHasEveryDayOfAMonthlyReading) {
    const auto module =
        MakeDevotional({"NULL|30|0", "3|5|0"}, "insert into topics(id, subject) values(3, 'none');");
    module->LoadTopicList(0);
    std::vector<TDateTime> expected;
    for (int month : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        expected.push_back(EncodeDate(2012, month, 30));
    expected.push_back(EncodeDate(2012, 3, 5) + 0.5);
    EXPECT_EQ(module->GetDevotionDates(), expected);
    EXPECT_TRUE(module->HasDevotions());
}

// Both topics fit 5 March, so the hour has to decide: at 18:00 topic 2 wins although topic 1 names
// the month. The answer must not depend on the restriction or on a loaded list.
TEST_F(Devotions, InTheEveningTheEveningReadingOfTheDayIsFound) {
    // A morning reading of 5 March and an evening reading of every 5th.
    SetClock(18);
    const auto module = MakeDevotional({"3|5|1", "NULL|5|0"});
    for (bool loaded : {false, true}) {
        if (loaded)
            module->LoadTopicList(0);
        for (bool restrict : {false, true}) {
            const TDevotionMatch match = module->FindDevotionTopicForDate(restrict, EncodeDate(2024, 3, 5));
            EXPECT_EQ(match.TopicId, 2) << loaded << restrict;
            EXPECT_EQ(match.Time, TDevotionTime::Evening) << loaded << restrict;
        }
    }
}

// The restriction accepts only a reading for the current half of the day. When it rejects the
// evening reading the id is 0 either way, but Time differs: empty before the list is loaded,
// Evening afterwards. Callers must therefore test TopicId, not Time. The year 2030 shows that only
// month and day are compared.
TEST_F(Devotions, InTheMorningAnEveningReadingIsTheAnswerOnlyWithoutRestriction) {
    SetClock(8);
    const auto module = MakeDevotional({"3|5|0"});
    TDevotionMatch match = module->FindDevotionTopicForDate(true, EncodeDate(2030, 3, 5));
    EXPECT_EQ(match.TopicId, 0);
    EXPECT_EQ(match.Time, std::nullopt);
    EXPECT_EQ(module->FindDevotionTopicForDate(false, EncodeDate(2030, 3, 5)).TopicId, 1);

    module->LoadTopicList(0);
    match = module->FindDevotionTopicForDate(false, EncodeDate(2030, 3, 5));
    EXPECT_EQ(match.TopicId, 1);
    EXPECT_EQ(match.Time, TDevotionTime::Evening);
    match = module->FindDevotionTopicForDate(true, EncodeDate(2030, 3, 5));
    EXPECT_EQ(match.TopicId, 0);
    EXPECT_EQ(match.Time, TDevotionTime::Evening);
    EXPECT_EQ(module->FindDevotionTopicForDate(false, EncodeDate(2030, 3, 6)).TopicId, 0);
}

// The leap day has to survive the conversion to a 2012 date. The second module has no devotion
// table at all, which must give "no reading" and not an error.
TEST_F(Devotions, TwentyNinthOfFebruaryAndAModuleWithoutReadings) {
    SetClock(8);
    const auto module = MakeDevotional({"2|29|1"});
    EXPECT_EQ(module->FindDevotionTopicForDate(true, EncodeDate(2024, 2, 29)).TopicId, 1);
    module->LoadTopicList(0);
    EXPECT_EQ(module->FindDevotionTopicForDate(true, EncodeDate(2024, 2, 29)).TopicId, 1);
    EXPECT_EQ(module->Topics().Items(0).Subject, "29 Feb AM");

    const auto plain = TTestModule::Open(
        TModuleKind::Book, MakeFile(TModuleKind::Book, QStringLiteral("plain.ovm"), {{1, "a"}}));
    EXPECT_FALSE(plain->HasDevotions());
    EXPECT_EQ(plain->FindDevotionTopicForDate(false, EncodeDate(2024, 2, 29)).TopicId, 0);
}

struct CaptionCase {
    const char* name;
    std::string configSql; // rows of the config
    std::string devotion;  // month|day|code of topic 1
    std::string subject;   // its stored subject
    std::string caption;
};

// GoogleTest finds this by its name and signature; without it a failing case would be printed as
// raw bytes.
void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name;
}

class DevotionCaption : public Devotions, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(DevotionCaption, IsWrittenFromThePattern) {
    const CaptionCase& c = GetParam();
    std::string sql = DevotionTable + "insert into devotion values(1," + c.devotion + ");" + c.configSql;
    // The replacement covers the whole script, so configSql must not contain a '|' of its own. The
    // stored subject goes in separately and is not touched.
    std::replace(sql.begin(), sql.end(), '|', ',');
    const auto module = MakeModule(TModuleKind::Book, {{1, c.subject, 0, 1}}, sql);
    module->LoadTopicList(0);
    EXPECT_EQ(module->Topics().Items(0).Subject, c.caption);
}

// The pattern is pasted into an SQL literal, so a quote in it has to be doubled by the caller:
// ''AMPM'' is stored as 'AMPM'.
std::string Format(const std::string& pattern) {
    return "insert into config values('devotion.subject.format', '" + pattern + "');";
}

// An unquoted ampm in a configured pattern gives lower case, while the default pattern gives AM or
// PM. Text put in for %s is not read as a pattern again: "Campmeeting" keeps its "ampm", and in
// "%s %d" only the pattern's own d becomes 5, leaving "%5". A row in topics_flags supplies a
// pattern for its topic, and 30 February leaves the stored subject as it was.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DevotionCaption,
    ::testing::Values(
        CaptionCase{"Default", "", "3|5|1", "s", "5 Mar AM"},
        CaptionCase{"DefaultEvening", "", "3|5|0", "s", "5 Mar PM"},
        CaptionCase{"DefaultEitherHalf", "", "3|5|NULL", "s", "5 Mar"},
        CaptionCase{"DefaultEveryMonth", "", "NULL|5|NULL", "s", "5"},
        CaptionCase{"LowerCaseWords", Format("d MMMM, ampm"), "3|5|1", "s", "5 March, am"},
        CaptionCase{"UpperCaseWordsInQuotes", Format("''AMPM'' d"), "3|5|0", "s", "PM 5"},
        CaptionCase{"OwnWords", Format("ampm d") + "insert into config values('devotion.time.am', 'Morgen');",
                    "3|5|1", "s", "Morgen 5"},
        CaptionCase{"StoredSubject", Format("%s (d MMM)"), "3|5|1", "Grace", "Grace (5 Mar)"},
        CaptionCase{"SubjectIsNoPattern", Format("%s %d %n %x"), "3|5|1", "100%s sure %d",
                    "100%s sure %d %5 %n %x"},
        CaptionCase{"SubjectKeepsItsWords", Format("%s ampm"), "3|5|1", "Campmeeting", "Campmeeting am"},
        CaptionCase{"DynamicSubject",
                    "create table topics_flags(id integer, dev_dyna_subject text);"
                    "insert into topics_flags values(1, 'MMMM d');",
                    "3|5|1", "s", "March 5"},
        CaptionCase{"NoSuchDayKeepsTheSubject", "", "2|30|1", "Stored", "Stored"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
