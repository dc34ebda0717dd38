#pragma once
// The language layer's steps in the foundation's start-up and shutdown.
// InitGlobals and FinalizeGlobals (foundation/program/ovGlobals.h), which sit above
// the language layer, call them at their places in the order and hand them
// the folders and settings values they need.

#include <QString>
#include <functional>
#include <string>

namespace LanguageStartup {

// Creates the translation manager: language folder the program folder,
// current language ChooseInitialLanguage with the stored choice given,
// resource strings untranslated. Returns the language chosen, for the
// settings to keep.
QString CreateTranslationManager(const QString& programFolder, const QString& storedLanguage);
// When the manager lists no language, its folder becomes GetDefaultLangDir
// of the cache folder.
void EnsureLanguageFolder(const QString& cacheFolder);
// The menu font and the default font face, from the current language's
// file in the program folder.
void SetMenuFont(const QString& programFolder);
// Applies the book names of the languages that the language list names
// (ApplyLanguageBookNames, with the pattern cache file given), and installs
// the language-changing delegate that applies them again, with the list
// asked anew, before every re-translation.
using TLanguageList = std::function<std::string()>;
void ApplyBookNames(TLanguageList languageList, const QString& patternCacheFileName);
// The verse-range separator of display texts ([general]
// "verse.span.separator").
void SetVerseSpanSeparator(const QString& separator);

// Frees the delegate, the book-pattern list and the translation manager
// (before the exit save).
void FreeLanguageGlobals();
// Frees the English message lists (after the exit save).
void FreeEnglishMessages();

} // namespace LanguageStartup
