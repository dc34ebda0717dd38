#pragma once
// The program's door to the translation core: language folder and current
// language, lookups in the current language file, and the translators of the
// forms, which it re-translates (with its events around them) whenever the
// core's language changes. Registers itself with the core while it lives.
// The translators (TbsPolyglotTranslator) sit above it: the manager knows a
// translator only as an IPolyglotTranslator.

#include "foundation/base/TObject.h"
#include "foundation/lang/TbsCorePolyglot.h"

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TbsPolyglotManager;

// What the manager needs of a translator: its form translated, and letting
// go of the manager (SetManager(nullptr)) when the manager goes.
class IPolyglotTranslator {
public:
    virtual void Translate() = 0;
    virtual void SetManager(TbsPolyglotManager* manager) = 0;

protected:
    ~IPolyglotTranslator() = default;
};

class TbsPolyglotManager : public TObject, public IPolyglotClient {
public:
    // Set Cancel to stop the change.
    using TCurrentLangChangingEvent =
        std::function<void(TbsPolyglotManager& sender, const QString& oldLanguage, const QString& newLanguage,
                           bool& cancel)>;
    using TLangsDirChangingEvent = std::function<void(TbsPolyglotManager& sender, const QString& oldFolder,
                                                      const QString& newFolder, bool& cancel)>;
    using TNotifyEvent = std::function<void(TbsPolyglotManager& sender)>;

    TbsPolyglotManager();
    // Detaches its translators, the last first, and leaves the core.
    ~TbsPolyglotManager() override;
    TbsPolyglotManager(const TbsPolyglotManager&) = delete;
    TbsPolyglotManager& operator=(const TbsPolyglotManager&) = delete;

    // Without a core the readers throw "Core polyglot is not assigned." and
    // the writers "Core multi lang is not assigned".
    QString LangsDir() const;
    void SetLangsDir(const QString& folder);
    QString CurrentLang() const;
    void SetCurrentLang(const QString& name);
    bool TranslateResourceStrings() const;
    void SetTranslateResourceStrings(bool on);

    int GetLangCount() const;
    QString GetLangName(int index) const;
    // The value decoded as a literal; the default, undecoded, without a file.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    std::string ReadSectionText(std::string_view section, std::string_view defaultValue) const;

    TCurrentLangChangingEvent CurrentLangChanging;
    TLangsDirChangingEvent LangsDirChanging;
    TNotifyEvent BeforeAllTranslate;
    TNotifyEvent AfterAllTranslate;

    // The core's re-translation: the events around Translate of every
    // translator in the order they registered.
    void TranslateAll() override;

    // Used by TbsPolyglotTranslator::SetManager; a translator is listed once.
    void AddTranslator(IPolyglotTranslator* translator);
    void RemoveTranslator(IPolyglotTranslator* translator);
    int TranslatorCount() const;

private:
    std::vector<IPolyglotTranslator*> FTranslators;
};

// The program's manager (made at start-up, freed at the end); forms hand it
// to their translators. Null before and after.
TbsPolyglotManager* GetPolyglotManager();
void SetPolyglotManager(TbsPolyglotManager* manager);
