#pragma once
// The settings of the clipboard monitor and its window (section "clipview";
// the window's saved placement "pos.*" goes through the form placement).

#include "foundation/program/Settings.h"
#include "shell/api/ApiSettings.h"

namespace ClipboardSettings {

inline const QString Section = QStringLiteral("clipview");

// The monitor (the main window's tray menu turns it on and off).
inline const auto& kDisable = ApiSettings::kClipboardMonitorDisable;
// Paused while the program copies itself.
inline const Config::TBool kDisableTemporarily{Section, "disable.temporarily", true};
// The clipboard's text is cut to this many K characters.
inline const Config::TInt kMaxSize{Section, "maxsize", 100};
// Seconds between the monitor's rounds.
inline const Config::TInt kChainReload{Section, "chain.reload", 300};
// The Bible shown: "p:def" the default one, "p:cur" the active view's,
// "p:" and a file's base name.
inline const Config::TString kText{Section, "text", QStringLiteral("p:def")};

// The window.
inline const Config::TInt kPlacement{Section, "placement", 4};
inline const Config::TBool kAutoClose{Section, "autoclose", false};
inline const Config::TInt kSeconds{Section, "seconds", 0};
inline const Config::TBool kCancelOnMouse{Section, "cancelonmouse", true};
inline const Config::TBool kCloseOnMouse{Section, "closeonmouse", true};
inline const Config::TBool kShowedInitNotice{Section, "showed.init.notice", false};
inline const Config::TInt kUserWidth{Section, "userwidth", 370};
// Read with half the screen's height when none is stored.
inline const Config::TInt kUserHeight{Section, "userheight", 0};
inline const Config::TInt kPixelsPerInch{Section, "ppi", 0};

} // namespace ClipboardSettings
