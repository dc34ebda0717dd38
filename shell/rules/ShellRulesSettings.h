#pragma once
// The settings the main window's rules read and write.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace ShellRulesSettings {

// The update check: whether it lists new titles and looks for a newer
// version, and when each was last done.
inline const Config::TBool kCheckForNewTitles{SettingsSections::General, "check.for.new.titles", true};
inline const Config::TBool kCheckForUpdates{SettingsSections::General, "check.for.updates", true};
// ISO date-time.
inline const Config::TString kNewTitlesLastCheck{SettingsSections::General, "new.titles.last.check",
                                                 QString()};
// The regional date-time text of the last version check ("0" or empty:
// never checked).
inline const Config::TString kLastCheckForUpdate{SettingsSections::General, "last.check.for.update",
                                                 QString()};

// The current colour of each Bible-text formatting family (the keys also
// name the families' last-used lists).
inline const Config::TInt kFmtBackColor{SettingsSections::General, "fmt.backclr", 65535};
inline const Config::TInt kFmtForeColor{SettingsSections::General, "fmt.foreclr", 255};
inline const Config::TInt kFmtUnderlineColor{SettingsSections::General, "fmt.uclr", 0};
inline const Config::TInt kFmtDashedColor{SettingsSections::General, "fmt.udashedclr", 0};
inline const Config::TInt kFmtDottedColor{SettingsSections::General, "fmt.udottedclr", 0};

// What the main window reads and the Preferences dialog writes: the
// hints, the Greek keyboard (left to the desktop), the wheel, and the
// clipboard monitor's hot keys and tray icon.
inline const QString ClipViewSection = QStringLiteral("clipview");
inline const Config::TBool kShowHints{SettingsSections::General, "show.hints", true};
inline const Config::TBool kGreekKeyboard{SettingsSections::General, "grkeyb", false};
inline const Config::TBool kWheelScrollingOnPointer{SettingsSections::General, "wheel.scrolling.on.pointer",
                                                    true};
inline const Config::TBool kClipHotKey{ClipViewSection, "hotkey", true};
inline const Config::TBool kClipHotKeyParse{ClipViewSection, "hotkey.parse", false};
inline const Config::TBool kClipTrayIcon{ClipViewSection, "trayicon", false};

} // namespace ShellRulesSettings
