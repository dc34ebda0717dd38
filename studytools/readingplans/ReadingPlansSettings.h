#pragma once
// The settings of reading plans: the daily-reading window and its dialogs in
// section "DailyReading", the folder the new-plan wizard proposes.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace ReadingPlansSettings {

inline const QString DailyReadingSection = QStringLiteral("DailyReading");

// DailyReading::TStartupMode, smScheduled (2) when none is stored.
inline const Config::TInt kStartupMode{DailyReadingSection, "startup.mode", 2};
inline const Config::TBool kConsiderPlanNoCalendar{DailyReadingSection, "startup.consider.plan.no.cal", true};
inline const Config::TBool kOnTop{DailyReadingSection, "ontop", false};
inline const Config::TBool kShowUnreadOnly{DailyReadingSection, "show.unread.only", true};
// The day the window was last shown, "yyyy-MM-dd".
inline const Config::TString kLastDisplayed{DailyReadingSection, "last.displayed", QString()};
// Per devotional module (by id): chosen for the daily reading, and when it
// was last opened ("yyyy-MM-dd hh:mm:ss").
inline const Config::TBoolPattern kDevotionalRead{DailyReadingSection, "%1.dev.read", false};
inline const Config::TStringPattern kDevotionalOpened{DailyReadingSection, "%1.dev.date", QString()};
// Per plan without a calendar (by id): the day its last session was done.
inline const Config::TStringPattern kPlanLastDone{DailyReadingSection, "%1.last.done", QString()};

// The folder proposed for new user modules and plans.
inline const Config::TString kNewModuleFolder{SettingsSections::General, "new.mod.def.dir", QString()};

} // namespace ReadingPlansSettings
