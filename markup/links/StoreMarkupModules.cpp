/*
 * Forwards the markup layer's lookups to the module manager and the user-data manager. Each method
 * fetches its manager anew and gives an empty result when there is none, so lookups made before
 * the managers exist simply find nothing. The adapter holds no state of its own, and what it
 * returns still belongs to the managers.
 */
#include "markup/links/StoreMarkupModules.h"

#include "store/TCommentary.h"
#include "store/TModuleManager.h"
#include "store/TUserDataManager.h"

namespace {

// The user's sets belong to the user-data manager for the program's life:
// handed out without a share in them.
template <class T>
std::shared_ptr<T> Unowned(T* table) {
    // The aliasing constructor with an empty owner: the pointer has no control block, so the last
    // copy to go deletes nothing. A null table gives a pointer equal to nullptr, which callers can
    // test as usual.
    return std::shared_ptr<T>(std::shared_ptr<T>(), table);
}

} // namespace

TModule* TStoreMarkupModules::FindModule(const QString& id, TModuleKind kind) {
    TModuleManager* manager = ModuleManager();
    return manager ? manager->FindModule(id, kind, true) : nullptr;
}

TModule* TStoreMarkupModules::DefaultStrongDictionary(const QString& section) {
    TModuleManager* manager = ModuleManager();
    return manager ? manager->GetDefaultStrongDictionary(section) : nullptr;
}

TModule* TStoreMarkupModules::DefaultMorphDictionary(const QString& section) {
    TModuleManager* manager = ModuleManager();
    return manager ? manager->GetDefaultMorphDictionary(section) : nullptr;
}

int TStoreMarkupModules::CommentaryTopicByRange(TModule& commentary, const TBCVR& range) {
    // The pointer form of the cast gives null for another kind of module, where a reference cast
    // would throw.
    const auto* comments = dynamic_cast<const TCommentary*>(&commentary);
    return comments ? comments->FindTopicByRange(range) : 0;
}

TModules TStoreMarkupModules::VerseSyncModules() {
    TModuleManager* manager = ModuleManager();
    return manager ? manager->GetVerseSyncModules() : TModules();
}

TModules TStoreMarkupModules::ModulesByIdList(const QString& ids, TModuleKind kind) {
    TModuleManager* manager = ModuleManager();
    return manager ? manager->GetModulesByIdList(ids, kind, u',') : TModules();
}

std::shared_ptr<TBXrefs> TStoreMarkupModules::FindUserXrefs(const QString& name) {
    TUserDataManager* data = UserDataManager();
    return data ? Unowned(data->FindXrefs(name)) : nullptr;
}

std::shared_ptr<TBHeadings> TStoreMarkupModules::FindUserHeadings(const QString& name) {
    TUserDataManager* data = UserDataManager();
    return data ? Unowned(data->FindHeadings(name)) : nullptr;
}

std::shared_ptr<TBParas> TStoreMarkupModules::FindUserParagraphs(const QString& name) {
    TUserDataManager* data = UserDataManager();
    return data ? Unowned(data->FindParagraphs(name)) : nullptr;
}
