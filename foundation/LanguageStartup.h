#pragma once
// The language layer's steps in the foundation's start-up and shutdown.
// InitGlobals and FinalizeGlobals call them at their places in the order;
// their bodies (LanguageStartup.cpp) belong to the language layer. Until it
// fills them in they do nothing and the program runs on the built-in
// English texts.

#include <QString>

namespace LanguageStartup {

// Creates the translation manager: language folder the executable's folder,
// current language ChooseInitialLanguage, resource strings untranslated.
void CreateTranslationManager();
// When the manager lists no language, its folder becomes GetDefaultLangDir.
void EnsureLanguageFolder();
// The menu font and the default font face.
void SetMenuFont();
// Installs the language-changing delegate as the manager's
// BeforeAllTranslate and applies the language's book names.
void ApplyBookNames();
// The verse-range separator of display texts ([general]
// "verse.span.separator").
void SetVerseSpanSeparator(const QString& separator);

// Frees the delegate, the book-pattern list and the translation manager
// (before the exit save).
void FreeLanguageGlobals();
// Frees the English message lists (after the exit save).
void FreeEnglishMessages();

} // namespace LanguageStartup
