/*
 * Tests reading plans from creation to restart: BuildSchedule turns lists of passages and due days
 * into session and calendar rows, and the results are read back both through the plan and by SQL
 * on its connection, so that loaded state and stored state are checked against each other. Read
 * marks, rescheduling and restarting then work on those rows. Results that depend on today come
 * from a replaced module clock, which a test must move before the call whose outcome depends on
 * it. The last tests cover the topics derived from the calendar and the plan's config values.
 */
#include "store/TReadingPlan.h"

#include "foundation/base/ScopedHook.h"
#include "foundation/base/ovExceptions.h"
#include "tests/store/ModuleTestSupport.h"

#include <QDate>

namespace {

TBCVR Verse(int book, int chapter, int verse) {
    return {MakeBCV(book, chapter, verse), 0};
}

TDateTime Day(int year, int month, int day) {
    return EncodeDate(year, month, day);
}

// Gives the same yyyy-MM-dd form as the wDate column, so a loaded date can be compared with text
// read from the calendar table.
std::string DayText(TDateTime day) {
    return DateOf(day).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

class ReadingPlanTest : public ModuleTest {
protected:
    // Today is Wednesday 13 March 2024 unless a test moves it; the clock
    // reads the afternoon, as a user would.
    void SetUp() override {
        // The base fixture sets the US English locale, on which expected captions such as "Mar
        // 2024" depend.
        ModuleTest::SetUp();
        SetToday(Day(2024, 3, 13));
    }

    void SetToday(TDateTime day) {
        // The old hook is destroyed before the new one is constructed, so the two never overlap.
        clock.reset();
        // 15.0 / 24 adds 0.625 of a day, which is 15:00. Dates the plan takes from the clock must
        // lose this fraction, or comparisons with Day() would fail. The day is captured by value
        // because the hook outlives this call.
        clock.emplace(SetModuleClock, [day] { return day + 15.0 / 24; });
    }

    // A test that makes several plans must pass a different name for each, since the name decides
    // the file.
    std::unique_ptr<TReadingPlan> NewPlan(const QString& name = QStringLiteral("plan.ovm")) {
        return TReadingPlan::CreateNew(PathOf(name), QStringLiteral("RP"), QStringLiteral("A Plan"),
                                       QStringLiteral("Through the Gospels"), "rvf");
    }

    // n sessions of one passage each (John n:1), due on the given days.
    static void Schedule(TReadingPlan& plan, const std::vector<TDateTime>& days) {
        // One range list per day satisfies the length check in BuildSchedule. Three days give
        // 43.1.1, 43.2.1 and 43.3.1, and with one row per session the session ids run 1, 2, 3.
        std::vector<TBCVRs> ranges;
        for (size_t i = 0; i < days.size(); ++i)
            ranges.push_back({Verse(43, int(i) + 1, 1)});
        plan.BuildSchedule(ranges, days);
    }

    // Ordered by session, not by date, so position n in the result belongs to the nth session even
    // after dates have moved.
    static std::vector<std::string> CalendarDays(TReadingPlan& plan) {
        return Rows(plan.Connection(), "select wDate from calendar order by sid");
    }

    // Held in an optional so that a test can swap the clock halfway through; it lasts until the
    // fixture is destroyed.
    std::optional<TScopedHook<TModuleClock>> clock;
};

TEST_F(ReadingPlanTest, NewPlanIsAReadingPlanOfToday) {
    auto plan = NewPlan();
    EXPECT_EQ(plan->GetModuleKind(), TModuleKind::ReadingPlan);
    EXPECT_EQ(plan->Abbreviation(), QStringLiteral("RP"));
    EXPECT_EQ(plan->ContentType(), "rvf");
    EXPECT_EQ(plan->Id().size(), 32);
    // The clock reads 15:00, yet the creation date equals the bare day, so the time part has been
    // dropped.
    EXPECT_EQ(plan->GetCreateDate(), Day(2024, 3, 13));
    EXPECT_FALSE(plan->IsTemplate());
    EXPECT_FALSE(plan->GetIsUserModule());
    // The refusal shows twice: in the return value and in the flag, which stays false afterwards.
    EXPECT_FALSE(plan->SetIsUserModule(true));
    EXPECT_FALSE(plan->GetIsUserModule());
    EXPECT_FALSE(plan->IsStoredModule());
    EXPECT_FALSE(plan->WordIndexOutdated());
    // A plan has no word index to keep up: it is never outdated here, building one reports
    // success, and a search still finds nothing.
    EXPECT_TRUE(plan->BuildContentSearchIndex(true, true));
    bool partial = true;
    EXPECT_EQ(plan->SearchWordIndex(QStringLiteral("John"), partial), 0);
    EXPECT_FALSE(plan->HasCalendar());
}

TEST_F(ReadingPlanTest, ScheduleWritesOneRowPerPassage) {
    auto plan = NewPlan();
    // Three lists need three days even though the middle list is empty; 2 March is paired with it
    // and goes unused.
    plan->BuildSchedule({{Verse(43, 1, 1), {MakeBCV(43, 1, 2), MakeBCV(43, 1, 5)}, Verse(43, 2, 1)},
                         {},
                         {Verse(1, 1, 1)}},
                        {Day(2024, 3, 1), Day(2024, 3, 2), Day(2024, 3, 3)});
    const std::vector<std::string> rows =
        Rows(plan->Connection(), "select id, sid, itemorder, URL from sessions order by id");
    // A session's sid is the id of its first row. The first session fills rows 1 to 3 with sid 1,
    // so the next starts at row 4 with sid 4, and itemorder begins again at 1.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "1|1|1|43.1.1");
    EXPECT_EQ(rows[1], "2|1|2|43.1.2-43.1.5");
    EXPECT_EQ(rows[2], "3|1|3|43.2.1");
    EXPECT_EQ(rows[3], "4|4|1|1.1.1");
    // The empty range list makes no session and takes no day.
    EXPECT_EQ(Rows(plan->Connection(), "select sid, wDate from calendar order by sid"),
              (std::vector<std::string>{"1|2024-03-01", "4|2024-03-03"}));

    const TReadingPlanSessions& sessions = plan->LoadSessions(true);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].Plan, plan.get());
    EXPECT_EQ(sessions[0].Sid, 1);
    // The three rows of sid 1 come back as one session in itemorder, and a verse range remains a
    // single entry.
    EXPECT_EQ(sessions[0].Urls, Texts({"43.1.1", "43.1.2-43.1.5", "43.2.1"}));
    EXPECT_EQ(sessions[0].Date, Day(2024, 3, 1));
    EXPECT_EQ(sessions[1].Urls, Texts({"1.1.1"}));
    EXPECT_TRUE(plan->HasCalendar());

    // A schedule without days replaces the one before, with no calendar.
    plan->BuildSchedule({{Verse(43, 3, 16)}}, {});
    EXPECT_TRUE(CalendarDays(*plan).empty());
    // The session still loads without a calendar row; 0 stands for no date.
    EXPECT_EQ(plan->LoadSessions(true).front().Date, 0);

    try {
        // Two lists against one day must raise, whereas the empty day list above was accepted.
        plan->BuildSchedule({{Verse(43, 1, 1)}, {Verse(43, 1, 2)}}, {Day(2024, 3, 1)});
        FAIL() << "no error for too few days";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Length of ranges cannot be different from number of days"));
    }
    // The failed call must leave the earlier schedule in place, so nothing may be lost before the
    // lengths have been checked.
    EXPECT_EQ(Rows(plan->Connection(), "select URL from sessions"), std::vector<std::string>{"43.3.16"});
}

TEST_F(ReadingPlanTest, ReadMarksKeepOneRowPerSession) {
    auto plan = NewPlan();
    Schedule(*plan, {Day(2024, 3, 12), Day(2024, 3, 13), Day(2024, 3, 14)});
    const int first = plan->LoadSessions(false).front().Sid;
    plan->SetSessionsStatus(first, true);
    // Marking the same session twice must update its row, not add a second one.
    plan->SetSessionsStatus(first, true);
    EXPECT_EQ(Rows(plan->Connection(), "select sid, status from instance"),
              std::vector<std::string>{std::to_string(first) + "|1"});
    EXPECT_TRUE(plan->GetSession(first).Done);
    // The pending session is the first unread one. With one row per session its sid is first + 1,
    // and it comes without its calendar date, although 13 March is stored for it.
    EXPECT_EQ(plan->GetPendingSessions().Sid, first + 1);
    EXPECT_EQ(plan->GetPendingSessions().Date, 0);
    // The earliest unread session is due today, 13 March, and that is not yet behind. Once the
    // session of 12 March is unread again, the plan is behind.
    EXPECT_FALSE(plan->IsBehindSchedule());

    // Taking a mark back keeps the row with status 0 instead of deleting it.
    plan->SetSessionsStatus(first, false);
    EXPECT_EQ(Rows(plan->Connection(), "select sid, status from instance"),
              std::vector<std::string>{std::to_string(first) + "|0"});
    EXPECT_FALSE(plan->GetSession(first).Done);
    EXPECT_TRUE(plan->IsBehindSchedule());
    EXPECT_FALSE(plan->LoadSessions(true).front().Done);

    // An unknown sid gives an empty session with Sid 0 rather than an error, so callers have to
    // test Sid.
    const TReadingPlanSession none = plan->GetSession(999);
    EXPECT_EQ(none.Sid, 0);
    EXPECT_TRUE(none.Urls.isEmpty());
    EXPECT_EQ(MakeSessionArray(plan->GetSession(first)).size(), 1u);
}

// Two sessions due on one day: the first comes whole, not cut where the
// second's passages begin.
TEST_F(ReadingPlanTest, TodaysSessionKeepsAllItsPassages) {
    auto plan = NewPlan();
    plan->BuildSchedule({{Verse(43, 1, 1), Verse(43, 1, 2), Verse(43, 1, 3)}, {Verse(43, 2, 1), Verse(43, 2, 2)}},
                        {Day(2024, 3, 13), Day(2024, 3, 13)});
    const TReadingPlanSession today = plan->GetTodaySessions();
    EXPECT_EQ(today.Sid, 1);
    EXPECT_EQ(today.Urls, Texts({"43.1.1", "43.1.2", "43.1.3"}));
    EXPECT_EQ(today.Date, Day(2024, 3, 13));

    SetToday(Day(2024, 3, 14));
    // Neither session was read, but a missed session is not offered as today's; Sid 0 means
    // nothing is due.
    EXPECT_EQ(plan->GetTodaySessions().Sid, 0);
}

TEST_F(ReadingPlanTest, RescheduleMovesTheRestOntoReadingDays) {
    // In days each digit is a reading day, counted from 1 for Sunday, so "23456" is Monday to
    // Friday. With today on Friday 15 March, the two unread sessions move to the 15th and, past
    // the weekend, to Monday the 18th, while the read one keeps the 12th.
    struct Case {
        const char* name;
        TDateTime today;
        const char* days;
        std::vector<std::string> expected;
    };
    // Sessions due Tuesday 12, Wednesday 13 and Thursday 14 March 2024, the
    // first read, the second not.
    const Case cases[] = {
        // Behind since today: from the coming Sunday on, every Sunday.
        {"Sundays, behind", Day(2024, 3, 14), "1", {"2024-03-12", "2024-03-17", "2024-03-24"}},
        // Today is a Sunday: today is the first reading day.
        {"Sundays, today Sunday", Day(2024, 3, 17), "1", {"2024-03-12", "2024-03-17", "2024-03-24"}},
        // Due today counts as due.
        {"Weekdays, due today", Day(2024, 3, 13), "23456", {"2024-03-12", "2024-03-13", "2024-03-14"}},
        {"Weekdays over a weekend", Day(2024, 3, 15), "23456", {"2024-03-12", "2024-03-15", "2024-03-18"}},
        // Not behind: nothing changes.
        {"Due tomorrow", Day(2024, 3, 12), "1", {"2024-03-12", "2024-03-13", "2024-03-14"}},
        // No reading days: nothing changes (and no endless search).
        {"No days", Day(2024, 3, 20), "", {"2024-03-12", "2024-03-13", "2024-03-14"}},
        {"No digit 1 to 7", Day(2024, 3, 20), "0 8x", {"2024-03-12", "2024-03-13", "2024-03-14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, which gives every case a fresh plan.
        auto plan = NewPlan(QString::fromLatin1(c.name) + QStringLiteral(".ovm"));
        Schedule(*plan, {Day(2024, 3, 12), Day(2024, 3, 13), Day(2024, 3, 14)});
        plan->SetSessionsStatus(plan->LoadSessions(false).front().Sid, true);
        plan->SetDaysOfWeek(c.days);
        // The clock moves only after the schedule is written. A later case therefore creates its
        // plan on the previous case's day, which does not affect the result because the due days
        // are given explicitly.
        SetToday(c.today);
        plan->Reschedule(true);
        EXPECT_EQ(CalendarDays(*plan), c.expected);
        // The loaded sessions must show the new dates as well, not just the table.
        EXPECT_EQ(DayText(plan->LoadSessions(false).back().Date), c.expected.back());
    }
}

TEST_F(ReadingPlanTest, RestartClearsReadMarksAndStartsToday) {
    auto plan = NewPlan();
    Schedule(*plan, {Day(2024, 3, 1), Day(2024, 3, 2), Day(2024, 3, 3)});
    // With every weekday allowed, the new dates are consecutive: 20, 21 and 22 March.
    plan->SetDaysOfWeek("1234567");
    // All sessions but the last are marked read, so there are marks to clear. Unlike Reschedule,
    // Restart also moves the sessions that were read.
    for (const TReadingPlanSession& session : plan->LoadSessions(false))
        if (session.Sid != plan->LoadSessions(false).back().Sid)
            plan->SetSessionsStatus(session.Sid, true);

    SetToday(Day(2024, 3, 20));
    plan->Restart();
    // The rows are removed altogether, where unmarking a single session would leave a row with
    // status 0.
    EXPECT_TRUE(Rows(plan->Connection(), "select * from instance").empty());
    EXPECT_EQ(CalendarDays(*plan), (std::vector<std::string>{"2024-03-20", "2024-03-21", "2024-03-22"}));
    EXPECT_EQ(plan->GetCreateDate(), Day(2024, 3, 20));
    EXPECT_EQ(Rows(plan->Connection(), "select value from config where name='create.date'"),
              std::vector<std::string>{"2024-03-20"});
    for (const TReadingPlanSession& session : plan->LoadSessions(false))
        EXPECT_FALSE(session.Done);
}

TEST_F(ReadingPlanTest, MonthTopicsLinkToTheViews) {
    auto plan = NewPlan();
    Schedule(*plan, {Day(2024, 3, 30), Day(2024, 3, 31), Day(2024, 4, 1)});
    // Asking for a caption loads the topics.
    EXPECT_EQ(plan->GetTopicCaption(4), QStringLiteral("Mar 2024"));
    const TObjectListHashed& topics = plan->Topics();
    // Three fixed views plus two topics for each month: March and April give 3 + 2 * 2 = 7. Each
    // month appears once under view 1 and once under view 2.
    ASSERT_EQ(topics.Count(), 7);
    EXPECT_TRUE(plan->IsTopicTree());

    struct Expected {
        int id;
        int parent;
        int order;
        const char* subject;
        const char* anchor;
    };
    const Expected months[] = {
        {4, 1, 5, "Mar 2024", "bkm-2024-03"},
        {5, 2, 6, "Mar 2024", "bkm-2024-03"},
        {6, 1, 7, "Apr 2024", "bkm-2024-04"},
        {7, 2, 8, "Apr 2024", "bkm-2024-04"},
    };
    for (const Expected& e : months) {
        SCOPED_TRACE(e.id);
        // Ids start at 1 and the list at 0, so the topic with id 4 is item 3.
        const TTopic& topic = topics.Items(e.id - 1);
        EXPECT_EQ(topic.Id, e.id);
        EXPECT_EQ(topic.ParentId, e.parent);
        EXPECT_EQ(topic.Order, e.order);
        EXPECT_EQ(topic.Subject, e.subject);
        EXPECT_EQ(plan->GetTopicContentType(e.id, true), "meta");
        EXPECT_EQ(plan->GetTopicAnchor(e.id), e.anchor);
        // Lines in this record end in a bare carriage return, not the CR LF that LinkRecord uses
        // by default. Topic 6, for example, holds id=1 and anchor=bkm-2024-04.
        const std::string record = "meta=_ovmgc_\rtype=link\rid=" + std::to_string(e.parent) + "\ranchor=" + e.anchor;
        EXPECT_EQ(plan->ReadTopicContent(e.id, false)->toStdString(), record);
        EXPECT_EQ(plan->GetTopicMetaRec(e.id).TargetId, e.parent);
    }
    EXPECT_EQ(plan->Root().ChildCount(), 3);
    EXPECT_EQ(topics.Items(0).ChildCount(), 2);
    EXPECT_EQ(topics.Items(2).ChildCount(), 0);
    // The subject here is a message key, while a caption is text for display.
    EXPECT_EQ(topics.Items(2).Subject, "rc_Stats_&_Actions");
    EXPECT_EQ(plan->GetTopicCaption(1), QStringLiteral("Calendar"));

    // The views report rtf although the plan itself was created with rvf.
    for (const int view : {1, 2, 3})
        EXPECT_EQ(plan->GetTopicContentType(view, false), "rtf");
    // The views show their own content; the third shows what its type
    // field holds.
    EXPECT_EQ(plan->ReadTopicContent(1, false)->toStdString(), "Reading Plan");
    EXPECT_EQ(plan->ReadTopicContent(2, false)->toStdString(), "Reading Plan");
    EXPECT_EQ(plan->ReadTopicContent(3, false)->toStdString(), "rtf");
    EXPECT_EQ(plan->GetTopicAnchor(1), "bkm-today");
    EXPECT_EQ(plan->GetTopicAnchor(2), "bkm-today");
    EXPECT_EQ(plan->GetTopicAnchor(3), "");
    // An id that no topic has still gives the general text, not a null result.
    EXPECT_EQ(plan->ReadTopicContent(99, false)->toStdString(), "Reading Plan");
}

TEST_F(ReadingPlanTest, SettingsOfThePlan) {
    auto plan = NewPlan();
    EXPECT_TRUE(plan->SetDefaultModuleId(QStringLiteral("Lutherbibel ü")));
    EXPECT_EQ(plan->GetDefaultModuleId(), QStringLiteral("Lutherbibel ü"));
    EXPECT_TRUE(plan->SetDaysOfWeek("17"));
    EXPECT_EQ(plan->GetDaysOfWeek(), "17");
    // An empty id removes the config row instead of storing an empty value.
    EXPECT_TRUE(plan->SetDefaultModuleId(QString()));
    EXPECT_EQ(plan->GetDefaultModuleId(), QString());
    EXPECT_TRUE(Rows(plan->Connection(), "select value from config where name='def.module.id'").empty());

    // A date that does not read is no date.
    ASSERT_TRUE(plan->WriteConfigValue("create.date", "2024-02-31"));
    EXPECT_EQ(plan->GetCreateDate(), 0);
    // The rows are inserted by SQL because BuildSchedule takes real dates and could not produce an
    // unreadable one.
    sql_exec(plan->Connection(), "insert into sessions(id, sid, itemorder, URL) values(1, 1, 1, '1.1.1');"
                                 "insert into calendar(sid, wDate) values(1, 'someday');");
    // A bad date costs the session only its date; the session itself still loads.
    EXPECT_EQ(plan->LoadSessions(true).front().Date, 0);
}

} // namespace
