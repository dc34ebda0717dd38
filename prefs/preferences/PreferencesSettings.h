#pragma once
// The settings of the Preferences dialog. Most of what it edits belongs to
// other libraries and is declared there (the clipboard monitor's [clipview]
// keys, the spelling dictionaries, the Bible and book views' keys, the keys
// the main window reads in shell/rules); the keys below are the dialog's
// own and the names of those it takes from below.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/program/Settings.h"
#include "markup/render/RenderSettings.h"
#include "shell/rules/ShellRulesSettings.h"
#include "store/StoreSettings.h"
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

// ---- [general]: declared by the libraries below that read them ----------------------------

using ProgramSettings::kAutoSendBugReport;
using ProgramSettings::kAutoSendBugReportDetails;
using ProgramSettings::kContactEmail;
using RenderSettings::kFontStudyName;
using RenderSettings::kPopupExtraBibles;
using RenderSettings::kPopupExtraBiblesShift;
using StoreSettings::kFontGreekName;
using StoreSettings::kFontHebrewName;
using StoreSettings::kReverseBibleSelectionLogic;
using StoreSettings::kUseAllModsInCompactMode;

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
