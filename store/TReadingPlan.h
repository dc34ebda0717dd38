#pragma once
// Reading plans: a module file whose "sessions" table divides Bible passages
// into one session per reading day, whose "instance" table keeps which
// sessions were read and whose "calendar" table the day each is due. The
// plan keeps no stored topics; it shows made-up ones (a calendar view, a
// list view, statistics and actions, and one link topic per month of its
// calendar under each of the first two).
//
// TVirtualBook is a book whose topics live in memory only: it has no word
// index, no search index and no stored content. Plans whose config
// "template" is "1" are templates for new plans; the module manager keeps
// them apart.
//
// The present day comes from the module clock (store/ModuleClock.h). Write
// errors roll back and leave the file as it was; they are written to the
// debug log, not shown. GUI thread only.

#include "foundation/base/ovDateTime.h"
#include "foundation/versification/ovConst.h"
#include "store/TDictionary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TReadingPlan;

// One reading day of a plan.
struct TReadingPlanSession {
    TReadingPlan* Plan = nullptr;
    int32_t Sid = 0;  // the id of the session's first row; 0 in an empty record
    QStringList Urls; // the passages in their order, as dotted references
    bool Done = false;
    TDateTime Date = 0; // the day it is due; 0 when it has none
};
using TReadingPlanSessions = std::vector<TReadingPlanSession>;

// A list of one session.
TReadingPlanSessions MakeSessionArray(const TReadingPlanSession& session);

class TVirtualBook : public TBook {
public:
    bool WordIndexOutdated() const override { return false; }
    bool IsStoredModule() const override { return false; }
    void BuildWordIndex() override {}
    bool BuildContentSearchIndex(bool, bool) override { return true; }
    // The loaded topic's subject (a message key shown as its message);
    // empty while none is loaded.
    QString GetTopicCaption(int id) const override;
    std::string GetTopicContentType(int, bool) const override { return "rtf"; }
    // "Virtual Module, topic id:  " and the id.
    std::optional<QByteArray> ReadTopicContent(int id, bool resolveLinks) const override;
    int SearchWordIndex(const QString&, bool&) const override { return 0; }

protected:
    TVirtualBook(TModuleKind kind, TSqlConnection connection, TModuleConfig config, const QString& path);
};

class TReadingPlan : public TVirtualBook {
public:
    // The plan over the open file.
    TReadingPlan(TSqlConnection connection, TModuleConfig config, const QString& path);
    // A new plan file at path (see ModuleFormat::CreateModuleFile): a new id,
    // today's create.date, no sessions. Raises when the file cannot be made.
    static std::unique_ptr<TReadingPlan> CreateNew(const QString& path, const QString& abbreviation,
                                                   const QString& title, const QString& description,
                                                   const std::string& contentType);

    // A plan is never the user's own module.
    bool SetIsUserModule(bool) override { return false; }
    bool GetIsUserModule() const override { return false; }

    // Ids 1 to 3 (calendar view, list view, statistics and actions), then
    // per month of the calendar one link topic under 1 and one under 2;
    // the grouping level is ignored. Loaded once.
    void LoadTopicList(int groupingLevel) override;
    // Loads the made-up topics first when none are.
    QString GetTopicCaption(int id) const override;
    // "rtf" for ids 1 to 3, "meta" for the month topics.
    std::string GetTopicContentType(int id, bool resolveLinks) const override;
    // A month topic's link record; "Reading Plan" for the others.
    std::optional<QByteArray> ReadTopicContent(int id, bool resolveLinks) const override;
    // "bkm-today" for ids 1 and 2; a month topic's "bkm-yyyy-mm".
    std::string GetTopicAnchor(int id) const override;

    // Replaces every session and due day: one session per non-empty range
    // list (an empty one makes none), its passages in order, and, when dates
    // are given, one per session. Raises ERangeError when dates are given
    // and their number differs from that of the range lists; a database
    // error rolls everything back and is not raised.
    void BuildSchedule(const std::vector<TBCVRs>& ranges, const std::vector<TDateTime>& dates);

    // The sessions in session order, read from the file when reload is set
    // or nothing is held yet. ESqlError when the file cannot be read (the
    // sessions held stay).
    const TReadingPlanSessions& LoadSessions(bool reload);
    // A copy of the session; an empty record (Sid 0) when there is none.
    TReadingPlanSession GetSession(int sid);
    // Marks the session read or unread; the session held follows only when
    // the file was written.
    void SetSessionsStatus(int sid, bool done);
    // The first session due today (with all its passages); an empty record
    // when none is due.
    TReadingPlanSession GetTodaySessions();
    // The first session not read, without its date.
    TReadingPlanSession GetPendingSessions();
    // A session due before today is not read.
    bool IsBehindSchedule() const;
    // The calendar has a row; asked once.
    bool HasCalendar();

    // When the first unread session with a date is due today or earlier,
    // it and every later session get the next reading days from today on
    // (see SetDaysOfWeek). Nothing changes without reading days. With
    // reload the sessions are read again.
    void Reschedule(bool reload);
    // Starts over: no session read, the dates moved on as by Reschedule,
    // create.date today.
    void Restart();

    // The Bible the plan's passages open in; an empty id removes it.
    bool SetDefaultModuleId(const QString& id);
    QString GetDefaultModuleId() const;
    // The reading weekdays as digits, 1 Sunday to 7 Saturday ("23456" for
    // Monday to Friday). A value without such a digit has no reading day.
    bool SetDaysOfWeek(const std::string& days);
    std::string GetDaysOfWeek() const;
    // create.date; 0 when missing or unreadable.
    TDateTime GetCreateDate() const;
    bool IsTemplate() const;

private:
    TReadingPlanSession ReadSession(std::string_view sql, const std::string& today);
    void ClearSessions();

    TReadingPlanSessions FSessions;
    // Sid → position in FSessions.
    std::unordered_map<int32_t, size_t> FSessionIndex;
    // 2 not yet asked, 0 the calendar has rows, 1 it has none.
    uint8_t FHasCalendar = 2;
};
