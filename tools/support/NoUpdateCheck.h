#pragma once

// The tools that run the program's real start-up never have it ask the web
// service for updates by themselves: the automatic check is switched off in
// the settings of the run (the tools run with a home folder of their own).

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "shell/rules/ShellRulesSettings.h"

inline void SwitchOffAutomaticUpdateCheck() {
    Config::Write(ShellRulesSettings::kCheckForUpdates, false);
    Config::Write(ShellRulesSettings::kCheckForNewTitles, false);
}
