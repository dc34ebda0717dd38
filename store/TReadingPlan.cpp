/*
 * Keeps a reading plan in its module file: a session is a group of passages sharing a sid,
 * instance holds the read marks and calendar the dates. BuildSchedule writes a plan, and
 * LoadSessions reads it into FSessions, with FSessionIndex for lookup by sid. SetSessionsStatus,
 * Reschedule and Restart change marks or dates in the file, and the copy in memory has to be
 * brought in line. Today's session and the next unread one are read straight from the file through
 * ReadSession. The table of contents is made by LoadTopicList from fixed views and the months of
 * the calendar.
 */
#include "store/TReadingPlan.h"

#include "foundation/system/DebugLog.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/VersionsDates.h"
#include "store/ModuleClock.h"
#include "store/ModuleFormat.h"

#include <QDate>
#include <algorithm>
#include <cstdio>

namespace {

// Qt reads MM as the month and mm as minutes. With the year first and fixed widths, SQL can
// compare dates as plain text, as IsBehindSchedule does.
constexpr const char* DateFormat = "yyyy-MM-dd";

QString DayText(const QDate& day) {
    return day.toString(QLatin1String(DateFormat));
}

std::string TodayText() {
    return DayText(DateOf(ModuleClockNow())).toStdString();
}

// A stored "yyyy-mm-dd" (with an optional time); 0 when it does not read.
TDateTime ReadPlanDate(std::string_view text) {
    // Callers take 0 as no date, so an unreadable date acts like a missing one.
    try {
        return GlobalUtils::StrToDateTimeYMD(text);
    } catch (const EConvertError&) {
        return 0;
    }
}

// 1 Sunday .. 7 Saturday.
char WeekdayDigit(const QDate& day) {
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1, Monday 2 and Saturday
    // 7.
    return char('0' + day.dayOfWeek() % 7 + 1);
}

// Accepts the same digits that WeekdayDigit returns, so true means that a day search in Reschedule
// ends within a week.
bool HasReadingDay(const std::string& days) {
    return std::any_of(days.begin(), days.end(), [](char c) { return c >= '1' && c <= '7'; });
}

// The made-up topics 1 to 3.
struct TPlanView {
    int Id;
    const char* Subject;
};
constexpr TPlanView PlanViews[] = {
    {1, "rc_Calendar_View"},
    {2, "rc_List_View"},
    {3, "rc_Stats_&_Actions"},
};
// These repeat the ids in PlanViews and must change with them; the month topics are numbered from
// StatsViewId + 1.
constexpr int CalendarViewId = 1;
constexpr int ListViewId = 2;
constexpr int StatsViewId = 3;

// Year 2024 and month 3 give "bkm-2024-03"; the month is padded with a zero.
std::string MonthAnchor(int year, int month) {
    char anchor[32];
    std::snprintf(anchor, sizeof anchor, "bkm-%4d-%.2d", year, month);
    return anchor;
}

// The fields are parted by carriage returns. Parent 2 and the anchor above give id=2 and
// anchor=bkm-2024-03, a link to that month within the list view.
std::string MonthLinkRecord(int parent, const std::string& anchor) {
    return "meta=_ovmgc_\rtype=link\rid=" + std::to_string(parent) + "\ranchor=" + anchor;
}

} // namespace

TReadingPlanSessions MakeSessionArray(const TReadingPlanSession& session) {
    return TReadingPlanSessions{session};
}

// ---- Virtual book ------------------------------------------------------------

TVirtualBook::TVirtualBook(TModuleKind kind, TSqlConnection connection, TModuleConfig config,
                           const QString& path)
    : TBook(kind, std::move(connection), std::move(config), path) {}

QString TVirtualBook::GetTopicCaption(int id) const {
    return TopicsLoaded() ? TBook::GetTopicCaption(id) : QString();
}

std::optional<QByteArray> TVirtualBook::ReadTopicContent(int id, bool) const {
    return QByteArray("Virtual Module, topic id:  ") + QByteArray::number(id);
}

// ---- Reading plan ------------------------------------------------------------

TReadingPlan::TReadingPlan(TSqlConnection connection, TModuleConfig config, const QString& path)
    : TVirtualBook(TModuleKind::ReadingPlan, std::move(connection), std::move(config), path) {}

std::unique_ptr<TReadingPlan> TReadingPlan::CreateNew(const QString& path, const QString& abbreviation,
                                                      const QString& title, const QString& description,
                                                      const std::string& contentType) {
    TNewModuleInfo info;
    info.Title = title;
    info.Description = description;
    info.Abbreviation = abbreviation;
    info.ContentType = contentType;
    TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::ReadingPlan, path, info);
    TModuleConfig config = ReadModuleConfig(db.get());
    return std::make_unique<TReadingPlan>(std::move(db), std::move(config), path);
}

// ---- Made-up topics ----------------------------------------------------------

void TReadingPlan::LoadTopicList(int) {
    // A second run would add ids already in the list, which Add refuses with an exception.
    if (TopicsLoaded())
        return;
    TObjectListHashed& topics = TopicList();
    TTopic& root = RootTopic();
    for (const TPlanView& view : PlanViews) {
        auto topic = std::make_unique<TTopic>(view.Id, view.Subject, 0, view.Id);
        topic->ContentType = "rtf";
        topic->HasContentCache = 0;
        topic->Children = std::make_unique<std::vector<TTopic*>>();
        // The parent keeps a bare pointer while the list owns the topic, so the pointer is taken
        // before the move empties it.
        root.Children->push_back(topic.get());
        topics.Add(std::move(topic));
    }

    int n = StatsViewId + 1;
    try {
        TSqlStatement stmt =
            sql_prepare(Connection(), "select distinct(substr(wDate, 1, 7)) from calendar order by 1");
        while (sql_step(stmt.get())) {
            // A month that does not read as a date makes no topics.
            const TDateTime month = ReadPlanDate(sql_column_text(stmt.get(), 0) + "-01");
            const QDate day = DateOf(month);
            if (month == 0 || !day.isValid())
                continue;
            const std::string subject =
                WideToUTF8(GlobalUtils::FormatDatePattern(QStringLiteral("MMM yyyy"), month));
            const std::string anchor = MonthAnchor(day.year(), day.month());
            // Each month makes two topics with the same anchor, one under each view: the first
            // month gets ids 4 and 5, the next 6 and 7. A skipped month uses no ids.
            for (const int parent : {CalendarViewId, ListViewId}) {
                auto topic = std::make_unique<TTopic>(n, subject, parent, n + 1);
                topic->ContentType = MonthLinkRecord(parent, anchor);
                topic->HasContentCache = 0;
                topics.Find(parent)->Children->push_back(topic.get());
                topics.Add(std::move(topic));
                ++n;
            }
        }
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Months of the reading plan \"") + Title() + u'"');
    }
    SetGroupingLevel(TopicHierarchyLevel);
}

QString TReadingPlan::GetTopicCaption(int id) const {
    // The made-up topics are not the file's content: making them changes
    // nothing a reader of this plan could see.
    if (!TopicsLoaded())
        const_cast<TReadingPlan*>(this)->LoadTopicList(TopicHierarchyLevel);
    return TVirtualBook::GetTopicCaption(id);
}

std::string TReadingPlan::GetTopicContentType(int id, bool) const {
    return id >= CalendarViewId && id <= StatsViewId ? "rtf" : "meta";
}

std::optional<QByteArray> TReadingPlan::ReadTopicContent(int id, bool) const {
    // A month's content is the link record that LoadTopicList put into its ContentType. The
    // calendar and list views, and an id not found, give the fixed text instead.
    const TTopic* topic = id != CalendarViewId && id != ListViewId ? FindTopic(id) : nullptr;
    if (!topic)
        return QByteArray("Reading Plan");
    return QByteArray::fromStdString(topic->ContentType);
}

std::string TReadingPlan::GetTopicAnchor(int id) const {
    if (id == CalendarViewId || id == ListViewId)
        return "bkm-today";
    return TVirtualBook::GetTopicAnchor(id);
}

// ---- Schedule ----------------------------------------------------------------

void TReadingPlan::BuildSchedule(const std::vector<TBCVRs>& ranges, const std::vector<TDateTime>& dates) {
    // Dates are all or nothing: an empty list makes a plan without a calendar, otherwise dates[i]
    // belongs to ranges[i].
    if (!dates.empty() && dates.size() != ranges.size())
        throw ERangeError(QStringLiteral("Length of ranges cannot be different from number of days"));
    sqlite3* db = Connection();
    try {
        TSqlTransaction transaction(db);
        // The read marks go too, as they refer to the sids of the deleted sessions. Deletes and
        // inserts share one transaction, so they take effect together.
        sql_exec(db, "delete from sessions; delete from instance; delete from calendar;");
        TSqlStatement first = sql_prepare(db, "insert into sessions(itemorder, url) values(?, ?)");
        TSqlStatement setSid = sql_prepare(db, "update sessions set sid=? where id=?");
        TSqlStatement next = sql_prepare(db, "insert into sessions(sid, itemorder, url) values(?,?,?)");
        TSqlStatement day = sql_prepare(db, "insert into calendar(sid, wdate) values(?,?)");
        for (size_t i = 0; i < ranges.size(); ++i) {
            const TBCVRs& session = ranges[i];
            // An empty entry makes no session and its date is dropped; the others keep their own
            // date through i.
            if (session.empty())
                continue;
            sql_bind_int(first.get(), 1, 1);
            sql_bind_text(first.get(), 2, BCVRToDottedStr(session.front()));
            sql_step(first.get());
            // SQLite refuses new bindings on a stepped statement until it is reset.
            sql_reset(first.get());
            // A session's sid is the row id of its first passage, known only after the insert, so
            // that row is updated afterwards. If it gets id 10, three passages become rows 10, 11
            // and 12, with sid 10 and itemorder 1 to 3. Read the id before another insert changes
            // it.
            const int sid = int(sql_last_insert_rowid(db));
            sql_bind_int(setSid.get(), 1, sid);
            sql_bind_int(setSid.get(), 2, sid);
            sql_step(setSid.get());
            sql_reset(setSid.get());
            for (size_t j = 1; j < session.size(); ++j) {
                sql_bind_int(next.get(), 1, sid);
                sql_bind_int(next.get(), 2, int(j + 1));
                sql_bind_text(next.get(), 3, BCVRToDottedStr(session[j]));
                sql_step(next.get());
                sql_reset(next.get());
            }
            if (!dates.empty()) {
                sql_bind_int(day.get(), 1, sid);
                sql_bind_text(day.get(), 2, DayText(DateOf(dates[i])).toStdString());
                sql_step(day.get());
                sql_reset(day.get());
            }
        }
        transaction.Commit();
    } catch (const Exception&) {
        // The failure is logged, not reported to the caller. Sessions already in memory are
        // untouched either way; LoadSessions(true) reads the new plan.
        DebugLogCaught(QStringLiteral("Schedule of the reading plan \"") + Title() + u'"');
    }
}

void TReadingPlan::ClearSessions() {
    FSessions.clear();
    FSessionIndex.clear();
}

// Sessions in memory are returned as they are unless reload is set; an empty list is read from the
// file again. The reference is to FSessions itself, so a later reload changes what it shows.
const TReadingPlanSessions& TReadingPlan::LoadSessions(bool reload) {
    if (!reload && !FSessions.empty())
        return FSessions;
    sqlite3* db = Connection();
    const int count = sql_query_int(db, "select count(distinct(sid)) from sessions", 0);
    TReadingPlanSessions sessions;
    sessions.reserve(size_t(std::max(count, 0)));
    // The outer joins keep sessions that have no mark or no date. The order by sid puts a
    // session's passages in adjacent rows, on which the grouping below depends.
    TSqlStatement stmt = sql_prepare(db, "select s.sid, s.url, ifnull(i.status,0) status, c.wdate from "
                                         "sessions s left outer join instance i on s.sid = i.sid   left "
                                         "outer join calendar c on s.sid = c.sid order by s.sid, s.itemorder");
    while (sql_step(stmt.get())) {
        const int32_t sid = sql_column_int(stmt.get(), 0);
        if (sessions.empty() || sessions.back().Sid != sid) {
            if (int(sessions.size()) >= count)
                break;
            TReadingPlanSession& session = sessions.emplace_back();
            session.Plan = this;
            session.Sid = sid;
            session.Done = sql_column_int(stmt.get(), 2) == 1;
            session.Date = ReadPlanDate(sql_column_text(stmt.get(), 3));
        }
        sessions.back().Urls.append(UTF8ToWide(sql_column_text(stmt.get(), 1)));
    }
    // Replaced only after the whole read, so an error leaves the old sessions and their index as
    // they were.
    FSessions = std::move(sessions);
    FSessionIndex.clear();
    for (size_t i = 0; i < FSessions.size(); ++i)
        FSessionIndex.emplace(FSessions[i].Sid, i);
    return FSessions;
}

TReadingPlanSession TReadingPlan::GetSession(int sid) {
    try {
        LoadSessions(false);
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Sessions of the reading plan \"") + Title() + u'"');
    }
    // The caller gets a copy, so changing it does not change the plan; an unknown sid gives an
    // empty session.
    const auto it = FSessionIndex.find(sid);
    return it != FSessionIndex.end() ? FSessions[it->second] : TReadingPlanSession();
}

void TReadingPlan::SetSessionsStatus(int sid, bool done) {
    sqlite3* db = Connection();
    try {
        TSqlTransaction transaction(db);
        bool found = false;
        {
            TSqlStatement stmt = sql_prepare(db, "select id from instance where sid=?");
            sql_bind_int(stmt.get(), 1, sid);
            found = sql_step(stmt.get());
        }
        // An update cannot create a missing mark, hence the insert. The two statements take their
        // values in opposite order.
        if (found)
            sql_exec_params(db, "update instance set status=? where sid=?", {done, sid});
        else
            sql_exec_params(db, "insert into instance(sid, status) values(?, ?)", {sid, done});
        transaction.Commit();
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Read mark of the reading plan \"") + Title() + u'"');
        return;
    }
    // Reached only after the commit, so a failed write does not change the mark in memory.
    if (const auto it = FSessionIndex.find(sid); it != FSessionIndex.end())
        FSessions[it->second].Done = done;
}

// Collects the first session of the result and stops at the next sid, so the statement must order
// by sid first and return sid, url, status and date in that order. No rows give a session with
// only Plan set; an error gives what was read until then. An empty today means the statement has
// no parameter.
TReadingPlanSession TReadingPlan::ReadSession(std::string_view sql, const std::string& today) {
    TReadingPlanSession session;
    session.Plan = this;
    try {
        TSqlStatement stmt = sql_prepare(Connection(), sql);
        if (!today.empty())
            sql_bind_text(stmt.get(), 1, today);
        bool first = true;
        while (sql_step(stmt.get())) {
            const int32_t sid = sql_column_int(stmt.get(), 0);
            if (!first && sid != session.Sid)
                break;
            first = false;
            session.Sid = sid;
            session.Done = sql_column_int(stmt.get(), 2) == 1;
            if (const std::string day = sql_column_text(stmt.get(), 3); !day.empty())
                if (const TDateTime date = ReadPlanDate(day); date != 0)
                    session.Date = date;
            session.Urls.append(UTF8ToWide(sql_column_text(stmt.get(), 1)));
        }
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("A session of the reading plan \"") + Title() + u'"');
    }
    return session;
}

TReadingPlanSession TReadingPlan::GetTodaySessions() {
    // By session first: with two sessions due on one day, the first keeps
    // all its passages.
    return ReadSession("select s.sid, s.url, ifnull(i.status,0) status, c.wdate from sessions s left outer "
                       "join instance i on s.sid = i.sid   inner join calendar c on s.sid = c.sid  where "
                       "c.wDate=?  order by s.sid, s.itemorder",
                       TodayText());
}

// Gives the unread session with the lowest sid, dated or not. A session without an instance row
// counts as unread.
TReadingPlanSession TReadingPlan::GetPendingSessions() {
    return ReadSession("select s.sid, s.url, ifnull(i.status,0) status, '' wdate from sessions s left outer "
                       "join instance i on s.sid = i.sid  where ifnull(i.status,0) = 0  order by s.sid, "
                       "s.itemorder",
                       std::string());
}

// A session due today is not late yet, as the comparison is strictly less. The inner join leaves
// out sessions without a date, so a plan without a calendar is never behind.
bool TReadingPlan::IsBehindSchedule() const {
    try {
        TSqlStatement stmt = sql_prepare(
            Connection(), "select count(s.sid) from sessions s left outer join instance i on s.sid = i.sid   "
                          "inner join calendar c on s.sid = c.sid  where c.wDate<? and ifnull(i.status,'0') "
                          "= '0' ");
        sql_bind_text(stmt.get(), 1, TodayText());
        return sql_step(stmt.get()) && sql_column_int(stmt.get(), 0) > 0;
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Schedule of the reading plan \"") + Title() + u'"');
        return false;
    }
}

// FHasCalendar is 2 until the file has been asked, then 0 for a calendar with rows and 1 for an
// empty one. An error leaves it at 2, so the next call asks again.
bool TReadingPlan::HasCalendar() {
    if (FHasCalendar == 2) {
        try {
            FHasCalendar =
                sql_query_int(Connection(), "select count(*) from (select id from calendar limit 1)", 0) > 0
                    ? 0
                    : 1;
        } catch (const ESqlError&) {
            DebugLogCaught(QStringLiteral("Calendar of the reading plan \"") + Title() + u'"');
            return false;
        }
    }
    return FHasCalendar == 0;
}

void TReadingPlan::Reschedule(bool reload) {
    // Without a reading day the search for the next one would never end.
    const std::string days = GetDaysOfWeek();
    if (!HasReadingDay(days))
        return;
    try {
        LoadSessions(false);
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Sessions of the reading plan \"") + Title() + u'"');
        return;
    }
    // The sessions are in sid order, so this is the earliest in the plan that has a date and is
    // unread.
    const auto from = std::find_if(FSessions.begin(), FSessions.end(),
                                   [](const TReadingPlanSession& s) { return s.Date != 0 && !s.Done; });
    if (from == FSessions.end())
        return;
    const TDateTime now = ModuleClockNow();
    // Nothing is moved while that session still lies ahead.
    if (now < from->Date)
        return;

    const auto isReadingDay = [&](const QDate& day) { return days.find(WeekdayDigit(day)) != std::string::npos; };
    sqlite3* db = Connection();
    try {
        TSqlTransaction transaction(db);
        TSqlStatement update = sql_prepare(db, "update calendar set wDate=? where sid=?");
        // Today is used if it is a reading day. With days "246" (Monday, Wednesday, Friday) and a
        // Tuesday today, the sessions get Wednesday, Friday, Monday and so on.
        QDate day = DateOf(now);
        while (!isReadingDay(day))
            day = day.addDays(1);
        // Sessions already done after the starting one get a new day too, so the dates go on
        // rising with the sid.
        for (auto it = from; it != FSessions.end(); ++it) {
            sql_bind_text(update.get(), 1, DayText(day).toStdString());
            sql_bind_int(update.get(), 2, it->Sid);
            sql_step(update.get());
            sql_reset(update.get());
            day = day.addDays(1);
            while (!isReadingDay(day))
                day = day.addDays(1);
        }
        transaction.Commit();
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Rescheduling the reading plan \"") + Title() + u'"');
        return;
    }
    // Restart passes false, as it reads the sessions itself at its end.
    if (reload) {
        ClearSessions();
        try {
            LoadSessions(true);
        } catch (const ESqlError&) {
            DebugLogCaught(QStringLiteral("Sessions of the reading plan \"") + Title() + u'"');
        }
    }
}

void TReadingPlan::Restart() {
    try {
        LoadSessions(false);
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Sessions of the reading plan \"") + Title() + u'"');
    }
    // Reschedule starts at the first session not done, so without this it would begin in the
    // middle of the plan and leave the earlier dates alone.
    for (TReadingPlanSession& session : FSessions)
        session.Done = false;
    bool restarted = false;
    try {
        TSqlTransaction transaction(Connection());
        // With the first date still ahead, or no reading days set, this changes no dates, and only
        // the read marks are removed.
        Reschedule(false);
        sql_exec(Connection(), "delete from instance");
        transaction.Commit();
        restarted = true;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Restarting the reading plan \"") + Title() + u'"');
    }
    if (restarted)
        WriteConfigValue("create.date", TodayText());
    // Read again in either case: after a failure the read marks held above
    // are no longer those of the file.
    ClearSessions();
    // If this fails the list stays empty, so a later LoadSessions(false) tries the file again.
    try {
        LoadSessions(true);
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Sessions of the reading plan \"") + Title() + u'"');
    }
}

// ---- Settings ----------------------------------------------------------------

bool TReadingPlan::SetDefaultModuleId(const QString& id) {
    // An empty id removes the setting instead of storing an empty text.
    if (id.isEmpty())
        return DeleteConfigValue("def.module.id");
    return WriteConfigValue("def.module.id", WideToUTF8(id));
}

QString TReadingPlan::GetDefaultModuleId() const {
    return GetConfigText("def.module.id");
}

// One digit for each reading day, 1 for Sunday to 7 for Saturday. The text is stored unchecked;
// without such a digit Reschedule does nothing.
bool TReadingPlan::SetDaysOfWeek(const std::string& days) {
    return WriteConfigValue("days.of.week", days);
}

std::string TReadingPlan::GetDaysOfWeek() const {
    return Config().Value("days.of.week");
}

// Restart sets this to the current day.
TDateTime TReadingPlan::GetCreateDate() const {
    return ReadPlanDate(Config().Value("create.date"));
}

bool TReadingPlan::IsTemplate() const {
    return Config().Flag("template");
}
