// Placeholders: the language layer replaces each body with its step.

#include "foundation/LanguageStartup.h"

namespace LanguageStartup {

void CreateTranslationManager() {}

void EnsureLanguageFolder() {}

void SetMenuFont() {}

void ApplyBookNames() {}

void SetVerseSpanSeparator(const QString& separator) {
    Q_UNUSED(separator);
}

void FreeLanguageGlobals() {}

void FreeEnglishMessages() {}

} // namespace LanguageStartup
