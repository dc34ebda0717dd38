#pragma once
// The settings that the main window shares with the views and tools above
// the Bible view (which it does not include): declared here, where both sides
// may look; the libraries' own catalogues name them too.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace ApiSettings {

using SettingsSections::General;

// ---- The book views' [general] keys the main window reads or writes --------

// A link's target scrolled to the middle of the reader rather than its top
// (the book view and the hover pop-up).
inline const Config::TBool kCenterLinkTarget{General, "bkv.center.link.target", false};
// The custom colours of the colour dialog, "#rrggbb" joined by commas.
inline const Config::TString kCustomColors{General, "custom.colors", QString()};
// The first text style of the reader (the main window's font commands write
// them).
inline const Config::TString kDefaultUserFontName{General, "default.bkv.user.font.name",
                                                  QStringLiteral("Tahoma")};
inline const Config::TInt kDefaultUserFontSize{General, "default.bkv.user.font.size", 10};

// ---- The clipboard monitor ---------------------------------------------------

// The monitor off (the tray menu's check and the monitor itself). Written
// "Disable"; keys match without regard to case.
inline const Config::TBool kClipboardMonitorDisable{"clipview", "Disable", false};

// ---- Reading plans ------------------------------------------------------------

// Per plan without a calendar (by id): the day its last session was done.
inline const Config::TStringPattern kPlanLastDone{"DailyReading", "%1.last.done", QString()};
// Per module with devotional readings (by id): followed on a calendar basis
// (the book view's module menu and the daily reading page).
inline const Config::TBoolPattern kDevotionalRead{"DailyReading", "%1.dev.read", false};

} // namespace ApiSettings
