#pragma once
// The settings of the Preferences dialog. Most of what it edits belongs to
// other libraries and is declared there (the clipboard monitor's [clipview]
// keys, the spelling dictionaries, the Bible and book views' keys, the keys
// the main window reads in shell/rules); the keys below are those no
// library below declares yet, and the dialog's own.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"
#include "shell/rules/ShellRulesSettings.h"
#include "studytools/clipboard/ClipboardSettings.h"

namespace PreferencesSettings {

using ClipboardSettings::Section;
using SettingsSections::General;

// ---- [clipview] ---------------------------------------------------------------------------

// The seconds the dialog shows when none are stored (the window itself
// reads 0 as "never").
constexpr int SecondsShown = 20;

// ---- [general]: the dialog's own -------------------------------------------------------------

// The order of all Bibles in the pop-up of extra Bibles (a volume-list
// text), and the pop-up's size (0: the window's own).
inline const Config::TString kPopupExtraBiblesOrder{General, "popup.extra.bibles._order_", QString()};
inline const Config::TInt kPopupExtraBiblesWidth{General, "popup.extra.bibles.popup.width", 0};
inline const Config::TInt kPopupExtraBiblesHeight{General, "popup.extra.bibles.popup.height", 0};

// ---- [general]: read below, declared here until the libraries below declare them --------------
// (the crash reporter's in foundation/program, the store's, the renderers')

// Error reports (stored only; the crash reporter never sends anything).
inline const Config::TBool kAutoSendBugReport{General, "auto.send.bug.report", false};
inline const Config::TBool kAutoSendBugReportDetails{General, "auto.send.bug.report.details", false};
inline const Config::TString kContactEmail{General, "contact.email", QString()};
// A portable copy also uses the modules installed on the computer.
inline const Config::TBool kUseAllModsInCompactMode{General, "use.all.mods.in.compact.mode", false};
// A hovered verse reference shows the active Bible (on) or the default one.
inline const Config::TBool kReverseBibleSelectionLogic{General, "reverse.bible.selection.logic", false};
// The default fonts of Greek, Hebrew and the book views.
inline const Config::TString kFontGreekName{General, "font.greek.name", QStringLiteral("Gentium")};
inline const Config::TString kFontHebrewName{General, "font.hebrew.name", QStringLiteral("Cardo")};
inline const Config::TString kFontStudyName{General, "font.study.name", QStringLiteral("Tahoma")};
// The extra Bibles of verse pop-ups (a volume-list text), shown only with
// Shift.
inline const Config::TString kPopupExtraBibles{General, "popup.extra.bibles", QString()};
inline const Config::TBool kPopupExtraBiblesShift{General, "popup.extra.bibles.shift", false};

// ---- Spellings the dialog writes -------------------------------------------------------------

// Seven of the monitor's keys are written with capitals, as the program has
// always written them: the file matches keys without regard to case, so the
// line is replaced and every reader keeps the lower-case name.
template <typename T>
struct TWrittenAs {
    const Config::TSetting<T>& Setting;
    QString Key;
};
inline const TWrittenAs<int> kPlacementAs{ClipboardSettings::kPlacement, QStringLiteral("Placement")};
inline const TWrittenAs<bool> kAutoCloseAs{ClipboardSettings::kAutoClose, QStringLiteral("AutoClose")};
inline const TWrittenAs<int> kSecondsAs{ClipboardSettings::kSeconds, QStringLiteral("Seconds")};
inline const TWrittenAs<bool> kCancelOnMouseAs{ClipboardSettings::kCancelOnMouse,
                                               QStringLiteral("CancelOnMouse")};
inline const TWrittenAs<bool> kCloseOnMouseAs{ClipboardSettings::kCloseOnMouse,
                                              QStringLiteral("CloseOnMouse")};
inline const TWrittenAs<bool> kDisableAs{ClipboardSettings::kDisable, QStringLiteral("Disable")};
inline const TWrittenAs<bool> kTrayIconAs{ShellRulesSettings::kClipTrayIcon, QStringLiteral("TrayIcon")};

} // namespace PreferencesSettings
