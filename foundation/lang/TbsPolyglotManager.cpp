/*
 * Passes folder, language and lookup calls on to the one translation core, fetching it anew for
 * each call because it is gone late in the process. A change of folder or language first goes
 * through an event that can cancel it. The core calls back into TranslateAll, which walks the
 * translators that joined through TbsPolyglotTranslator::SetManager. The list of translators
 * belongs to the core's manager lock: the destructor and TranslateAll take it here, while
 * AddTranslator and RemoveTranslator rely on their caller to hold it.
 */
#include "foundation/lang/TbsPolyglotManager.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/lang/TbsCorePolyglot.h"
#include "foundation/lang/TbsPolyglotTranslator.h"

#include <algorithm>
#include <mutex>

namespace {

TbsCorePolyglot& CoreForReading() {
    TbsCorePolyglot* core = GetCorePolyglot();
    if (!core)
        throw Exception("Core polyglot is not assigned.");
    return *core;
}

TbsCorePolyglot& CoreForWriting() {
    TbsCorePolyglot* core = GetCorePolyglot();
    if (!core)
        throw Exception("Core multi lang is not assigned");
    return *core;
}

TbsPolyglotManager* ProgramManager = nullptr;

} // namespace

TbsPolyglotManager* GetPolyglotManager() {
    return ProgramManager;
}

// Ownership stays with the caller. The manager's destructor does not reset this pointer, so
// whoever frees the manager also has to set null here.
void SetPolyglotManager(TbsPolyglotManager* manager) {
    ProgramManager = manager;
}

TbsPolyglotManager::TbsPolyglotManager() {
    if (TbsCorePolyglot* core = GetCorePolyglot())
        core->RegisterManager(this);
}

TbsPolyglotManager::~TbsPolyglotManager() {
    TbsCorePolyglot* core = GetCorePolyglot();
    if (core) {
        std::lock_guard lock(core->ManagerLock());
        // Each SetManager(nullptr) calls back into RemoveTranslator, which shortens the list and
        // so ends the loop. It takes the manager lock a second time, which works because the lock
        // is recursive.
        while (!FTranslators.empty())
            FTranslators.back()->SetManager(nullptr);
        core->UnregisterManager(this);
    } else {
        while (!FTranslators.empty())
            FTranslators.back()->SetManager(nullptr);
    }
}

QString TbsPolyglotManager::LangsDir() const {
    return CoreForReading().LangsDir();
}

void TbsPolyglotManager::SetLangsDir(const QString& folder) {
    TbsCorePolyglot& core = CoreForWriting();
    if (LangsDirChanging) {
        bool cancel = false;
        // Asked before the core is touched, so the core still reports the old folder.
        LangsDirChanging(*this, core.LangsDir(), folder, cancel);
        if (cancel)
            return;
    }
    core.SetLangsDir(folder);
}

QString TbsPolyglotManager::CurrentLang() const {
    return CoreForReading().CurrentLang();
}

void TbsPolyglotManager::SetCurrentLang(const QString& name) {
    TbsCorePolyglot& core = CoreForWriting();
    if (CurrentLangChanging) {
        bool cancel = false;
        CurrentLangChanging(*this, core.CurrentLang(), name, cancel);
        if (cancel)
            return;
    }
    core.SetCurrentLang(name);
}

bool TbsPolyglotManager::TranslateResourceStrings() const {
    return CoreForReading().TranslateResourceStrings();
}

void TbsPolyglotManager::SetTranslateResourceStrings(bool on) {
    // Without a core the switch is dropped silently, where the other setters throw.
    if (TbsCorePolyglot* core = GetCorePolyglot())
        core->SetTranslateResourceStrings(on);
}

int TbsPolyglotManager::GetLangCount() const {
    return CoreForReading().LangCount();
}

QString TbsPolyglotManager::GetLangName(int index) const {
    return CoreForReading().LangName(index);
}

std::string TbsPolyglotManager::ReadString(std::string_view section, std::string_view key,
                                           std::string_view defaultValue) const {
    return CoreForReading().ReadString(section, key, defaultValue);
}

std::string TbsPolyglotManager::ReadSectionText(std::string_view section, std::string_view defaultValue) const {
    return CoreForReading().ReadSectionText(section, defaultValue);
}

void TbsPolyglotManager::TranslateAll() {
    TbsCorePolyglot* core = GetCorePolyglot();
    if (!core)
        return;
    std::lock_guard lock(core->ManagerLock());
    if (BeforeAllTranslate)
        BeforeAllTranslate(*this);
    // A copy: a form may come or go while others are translated.
    const std::vector<IPolyglotTranslator*> translators = FTranslators;
    // The copy can hold a translator destroyed by an earlier Translate, so each pointer is looked
    // up in the live list before it is used. A translator that joins during the loop is not
    // visited in this round.
    for (IPolyglotTranslator* translator : translators)
        if (std::find(FTranslators.begin(), FTranslators.end(), translator) != FTranslators.end())
            translator->Translate();
    if (AfterAllTranslate)
        AfterAllTranslate(*this);
}

void TbsPolyglotManager::AddTranslator(IPolyglotTranslator* translator) {
    if (std::find(FTranslators.begin(), FTranslators.end(), translator) == FTranslators.end())
        FTranslators.push_back(translator);
}

void TbsPolyglotManager::RemoveTranslator(IPolyglotTranslator* translator) {
    FTranslators.erase(std::remove(FTranslators.begin(), FTranslators.end(), translator), FTranslators.end());
}

int TbsPolyglotManager::TranslatorCount() const {
    return int(FTranslators.size());
}
