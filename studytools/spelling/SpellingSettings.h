#pragma once
// The settings of spell checking.

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"

namespace SpellingSettings {

using SettingsSections::General;

// The dictionaries seen so far and those the user switched off: paths with "|".
inline const Config::TString kKnownDictionaries{General, "spell.dcts.known", QString()};
inline const Config::TString kDisabledDictionaries{General, "spell.dcts.disabled", QString()};
// The custom word list; read with the default file of the user's data folder.
inline const Config::TString kCustomDictionaryPath{General, "spell.custom.dct.path", QString()};

} // namespace SpellingSettings
