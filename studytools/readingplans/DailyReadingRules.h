#pragma once
// What the daily-reading window decides without widgets: which reading
// plans and devotional books its page lists and whether each is read,
// whether the window opens at start-up, and the links of the page. Every
// rule takes the modules, the settings object (section "DailyReading") and
// the present moment from its caller, so that tests fix them.

#include "foundation/base/ovDateTime.h"
#include "foundation/program/Settings.h"
#include "store/TModule.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class TReadingPlan;
class TTntCustomIniFile;

namespace DailyReading {

// The settings section of the window and its dialogs.
QString Section();

// Start-up modes ("startup.mode").
enum TStartupMode { smOnceADay = 1, smScheduled = 2, smAlways = 3, smNever = 4 };

// One line of the page: the module, whether its reading counts as read, a
// plan behind its schedule, the link of its caption and, for plans, the
// passages (dotted texts) with their links.
struct TPageItem {
    TModule* Module = nullptr;
    bool Read = false;
    bool BehindSchedule = false;
    std::string Link;
    QStringList Passages;
    std::vector<std::string> PassageLinks;
};

struct TPageSections {
    std::vector<TPageItem> Today;      // plans with a calendar, today's session
    std::vector<TPageItem> NoCalendar; // plans without one, the next session
    std::vector<TPageItem> Devotionals;
};

// The three sections of the page, each sorted by caption without regard to
// case. unreadOnly leaves out today's sessions that are done and the
// devotionals that are not due; plans without a calendar always stay.
TPageSections CollectSections(const TModules& modules, TTntCustomIniFile& settings, bool unreadOnly,
                              TDateTime now);

// A devotional book's entry for today (the present half of the day): false
// for a commentary, a book without an entry today, or one whose entry was
// opened from the page today (in the same half of the day when the entry
// is for one half). The entry's topic goes to topicId (0 without one).
bool DevotionalDue(TModule& module, TTntCustomIniFile& settings, TDateTime now, int& topicId);

// Whether the window opens at start-up ("startup.mode", see the modes).
bool ShouldShowAtStartup(const TModules& modules, TTntCustomIniFile& settings, TDateTime now);

// The stored date is the day of now ("yyyy-mm-dd", a time after it
// allowed).
bool IsToday(TTntCustomIniFile& settings, const Config::TString& day, TDateTime now);

// The links of the page. A plan: its calendar view (topic 1) or its list
// view (topic 2) with the session id; a passage: the plan's Bible (or "*")
// with the session and the plan; a devotional: today's entry.
std::string PlanLink(const QString& planId, int topicId, int sid);
std::string PassageLink(const TReadingPlan& plan, const QString& passage, int sid);
std::string DevotionalLink(const QString& moduleId, int topicId);
// The plan id of a passage link ("rpmodid"), empty without one.
QString PlanIdOfLink(const std::string& link);

} // namespace DailyReading
