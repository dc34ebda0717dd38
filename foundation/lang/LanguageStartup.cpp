// The language layer's steps of the foundation's start-up and shutdown.

#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/LanguageStartup.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/versification/BookNames.h"

#include <memory>

namespace {

// The delegate refers to the manager. Members are destroyed in reverse order, so the delegate goes
// first here too.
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

QString CreateTranslationManager(const QString& programFolder, const QString& storedLanguage) {
    TLanguageGlobals& g = Globals();
    g.manager = std::make_unique<TbsPolyglotManager>();
    SetPolyglotManager(g.manager.get());
    // The folder comes before the language: TbsCorePolyglot::SetCurrentLang refuses a name that
    // its folder does not list.
    g.manager->SetLangsDir(programFolder);
    const QString language = ChooseInitialLanguage(*g.manager, storedLanguage, programFolder);
    g.manager->SetCurrentLang(language);
    g.manager->SetTranslateResourceStrings(false);
    return language;
}

void EnsureLanguageFolder(const QString& cacheFolder) {
    TLanguageGlobals& g = Globals();
    if (g.manager && g.manager->GetLangCount() == 0)
        g.manager->SetLangsDir(GetDefaultLangDir(cacheFolder));
}

void SetMenuFont(const QString& programFolder) {
    // In place of the fixed Windows faces the desktop's own font serves;
    // a language that names a face (for its script) gets that one.
    const TbsCorePolyglot* core = GetCorePolyglot();
    QString face;
    if (core && !core->CurrentLang().isEmpty()) {
        // programFolder must end in a slash, since nothing is put between it and the file name.
        // ListedLanguage supplies the file's own spelling, as the current language keeps the
        // spelling it was set with.
        const QString file = programFolder + core->ListedLanguage(core->CurrentLang()) + QStringLiteral(".lng");
        face = QString::fromUtf8(ReadLangFileHeaderValue(file, "font", 20)).trimmed().left(31);
    }
    SetDefaultFontName(face);
}

void ApplyBookNames(TLanguageList languageList, const QString& patternCacheFileName) {
    TLanguageGlobals& g = Globals();
    // Holds the callable, not its result, so a changed list counts at the next change of language.
    // An empty callable gives the empty list.
    auto apply = [languageList = std::move(languageList), patternCacheFileName] {
        ApplyLanguageBookNames(languageList ? languageList() : std::string(), patternCacheFileName);
    };
    if (g.manager)
        g.delegate = std::make_unique<TLangChangingDelegate>(*g.manager, apply);
    // The delegate acts only on later changes, so the first application is made here.
    apply();
}

// The leading :: picks the global function of the same name; without it the call would recurse.
void SetVerseSpanSeparator(const QString& separator) {
    ::SetVerseSpanSeparator(separator);
}

void FreeLanguageGlobals() {
    TLanguageGlobals& g = Globals();
    // The delegate goes before the manager it refers to, and the global pointer is cleared before
    // the manager is freed, so that it never dangles.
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
