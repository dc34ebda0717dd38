// The language layer's steps of the foundation's start-up and shutdown.

#include "foundation/lang/LanguageStartup.h"

#include "foundation/versification/BookNames.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/lang/ovMessages.h"

#include <memory>

namespace {

struct TLanguageGlobals {
    std::unique_ptr<TbsPolyglotManager> manager;
    std::unique_ptr<TLangChangingDelegate> delegate;
};

TLanguageGlobals& Globals() {
    static TLanguageGlobals globals;
    return globals;
}

} // namespace

namespace LanguageStartup {

void CreateTranslationManager() {
    TLanguageGlobals& g = Globals();
    g.manager = std::make_unique<TbsPolyglotManager>();
    SetPolyglotManager(g.manager.get());
    g.manager->SetLangsDir(ProgramFolder());
    g.manager->SetCurrentLang(ChooseInitialLanguage(*g.manager));
    g.manager->SetTranslateResourceStrings(false);
}

void EnsureLanguageFolder() {
    TLanguageGlobals& g = Globals();
    if (g.manager && g.manager->GetLangCount() == 0)
        g.manager->SetLangsDir(GetDefaultLangDir());
}

void SetMenuFont() {
    // In place of the fixed Windows faces the desktop's own font serves;
    // a language that names a face (for its script) gets that one.
    const TbsCorePolyglot* core = GetCorePolyglot();
    QString face;
    if (core && !core->CurrentLang().isEmpty()) {
        const QString file = ProgramFolder() + core->ListedLanguage(core->CurrentLang()) + QStringLiteral(".lng");
        face = QString::fromUtf8(ReadLangFileHeaderValue(file, "font", 20)).trimmed().left(31);
    }
    SetDefaultFontName(face);
}

void ApplyBookNames() {
    TLanguageGlobals& g = Globals();
    if (g.manager)
        g.delegate = std::make_unique<TLangChangingDelegate>(*g.manager);
    ApplyLanguageBookNames();
}

void SetVerseSpanSeparator(const QString& separator) {
    ::SetVerseSpanSeparator(separator);
}

void FreeLanguageGlobals() {
    TLanguageGlobals& g = Globals();
    g.delegate.reset();
    FreeBookPatterns();
    SetPolyglotManager(nullptr);
    g.manager.reset();
    // The core outlives the manager: it lets go of the language file.
    if (TbsCorePolyglot* core = GetCorePolyglot())
        core->SetLangsDir(QString());
}

void FreeEnglishMessages() {
    ::FreeEnglishMessages();
}

} // namespace LanguageStartup
