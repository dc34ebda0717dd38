#pragma once
// The settings of the shared style sheets.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace DocumentSettings {

// Text drawn without complex-script shaping (as under Wine).
inline const Config::TBool kNoUniscribe{SettingsSections::General, "no.uniscribe", false};

} // namespace DocumentSettings
