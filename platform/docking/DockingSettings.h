#pragma once
// The docking layer's settings: a dockable panel's position values beyond
// a toolbar's (foundation/ui/UiSettings.h), its size while docked.

#include "foundation/ui/UiSettings.h"

namespace DockingSettings {

inline const UiSettings::TPositionValue<int> kPositionDockedWidth{"DockedWidth", 0};
inline const UiSettings::TPositionValue<int> kPositionDockedHeight{"DockedHeight", 0};

} // namespace DockingSettings
