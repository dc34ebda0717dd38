#pragma once
// The settings of the markup layer's view routines.

#include "foundation/base/ovColors.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace MarkupUiSettings {

// The pen of checkpoint marks; without it grey, green while Ctrl is down
// (given at the read).
inline const Config::TInt kBookmarksColor{SettingsSections::General, "bookmarks.color",
                                          int(RGB(136, 136, 136))};

} // namespace MarkupUiSettings
