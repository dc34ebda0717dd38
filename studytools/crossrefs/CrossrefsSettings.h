#pragma once
// The settings of the cross-reference dialogs.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace CrossrefsSettings {

using SettingsSections::General;

// The set the add dialog chose last, by name.
inline const Config::TString kSelectedSet{General, "xrefs.selected.set", QString()};
inline const Config::TBool kViewerHideStats{General, "xrefs.viewer.hide.stats", false};
// The verse pop-up over the viewer's tree.
inline const Config::TBool kViewerPopup{General, "xrefs.viewer.popup", true};

} // namespace CrossrefsSettings
