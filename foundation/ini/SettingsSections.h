#pragma once
// The names of the settings sections that many places read.

#include <QString>

namespace SettingsSections {

// The program's general settings.
inline const QString General = QStringLiteral("general");

} // namespace SettingsSections
