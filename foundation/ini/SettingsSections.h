#pragma once
// The names of the settings sections that many places read.

#include <QString>

namespace SettingsSections {

// The program's general settings.
inline const QString General = QStringLiteral("general");
// The custom welcome page's settings, in its own file or the settings file.
inline const QString Welcome = QStringLiteral("welcome");

} // namespace SettingsSections
