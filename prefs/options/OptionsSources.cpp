#include "prefs/options/OptionsSources.h"

#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TCommentary.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

namespace {

template <typename Table>
std::vector<TOptionSet> SetsOf(int count, Table* (TUserDataManager::*get)(int) const) {
    std::vector<TOptionSet> sets;
    TUserDataManager* data = UserDataManager();
    if (!data)
        return sets;
    for (int i = 0; i < count; ++i)
        if (Table* table = (data->*get)(i))
            sets.push_back({table->Name(), table->Description()});
    return sets;
}

} // namespace

std::vector<TOptionModule> TStoreOptionsSources::Modules() const {
    std::vector<TOptionModule> modules;
    TModuleManager* manager = ModuleManager();
    if (!manager)
        return modules;
    for (int i = 0; i < manager->GetCount(); ++i) {
        TModule* module = manager->GetModule(i);
        if (!module)
            continue;
        TOptionModule entry;
        entry.Id = module->Id();
        entry.Abbreviation = module->Abbreviation();
        entry.Caption = manager->DistinctCaption(*module, module->GetCaption());
        entry.Dictionary = module->GetModuleKind() == TModuleKind::Dictionary;
        entry.DictionaryClass = IsDictionaryClass(*module);
        entry.Commentary = module->GetModuleKind() == TModuleKind::Commentary;
        entry.VerseBound = module->IsVerseBound();
        entry.Strong = module->IsStrongDictionary();
        entry.Morph = module->IsMorphDictionary();
        modules.push_back(entry);
    }
    return modules;
}

std::vector<TOptionVolume> TStoreOptionsSources::Volumes() const {
    std::vector<TOptionVolume> volumes;
    TVolumeManager* manager = VolumeManager();
    if (!manager)
        return volumes;
    for (const TVolumePtr& volume : manager->Volumes()) {
        TOptionVolume entry;
        entry.Name = volume->Name();
        entry.ShortTitle = volume->ShortTitle();
        entry.HasXrefs = volume->HasXrefs();
        // A Bible's own tables go by its name (the loader finds them so).
        if (volume->HasHeadings())
            entry.HeadingsTable = volume->Name();
        if (volume->HasParagraphs())
            entry.ParagraphsTable = volume->Name();
        volumes.push_back(entry);
    }
    return volumes;
}

std::vector<TOptionSet> TStoreOptionsSources::XrefSets() const {
    TUserDataManager* data = UserDataManager();
    return SetsOf<TBXrefs>(data ? data->GetXrefsCount() : 0, &TUserDataManager::GetXrefs);
}

std::vector<TOptionSet> TStoreOptionsSources::HeadingSets() const {
    TUserDataManager* data = UserDataManager();
    return SetsOf<TBHeadings>(data ? data->GetHeadingsCount() : 0, &TUserDataManager::GetHeadings);
}

std::vector<TOptionSet> TStoreOptionsSources::ParagraphSets() const {
    TUserDataManager* data = UserDataManager();
    return SetsOf<TBParas>(data ? data->GetParagraphsCount() : 0, &TUserDataManager::GetParagraphs);
}

QString TStoreOptionsSources::DefaultStrongDictionary() {
    TModuleManager* manager = ModuleManager();
    TModule* module = manager ? manager->GetDefaultStrongDictionary(QString()) : nullptr;
    return module ? module->Id() : QString();
}

QString TStoreOptionsSources::DefaultMorphDictionary() {
    TModuleManager* manager = ModuleManager();
    TModule* module = manager ? manager->GetDefaultMorphDictionary(QString()) : nullptr;
    return module ? module->Id() : QString();
}
