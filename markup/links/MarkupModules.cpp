/*
 * Holds one program-wide pointer to the interface through which markup code reaches modules and
 * user sets, and answers with a built-in object that finds nothing while that pointer is null.
 */
#include "markup/links/MarkupModules.h"

#include "foundation/versification/ovConst.h"

namespace {

class TNoModules final : public IMarkupModules {
public:
    TModule* FindModule(const QString&, TModuleKind) override { return nullptr; }
    TModule* DefaultStrongDictionary(const QString&) override { return nullptr; }
    TModule* DefaultMorphDictionary(const QString&) override { return nullptr; }
    int CommentaryTopicByRange(TModule&, const TBCVR&) override { return 0; }
    bool IsStrongDictionary(const TModule&) override { return false; }
    TModules VerseSyncModules() override { return {}; }
    TModules ModulesByIdList(const QString&, TModuleKind) override { return {}; }
    std::shared_ptr<TBXrefs> FindUserXrefs(const QString&) override { return nullptr; }
    std::shared_ptr<TBHeadings> FindUserHeadings(const QString&) override { return nullptr; }
    std::shared_ptr<TBParas> FindUserParagraphs(const QString&) override { return nullptr; }
};

TNoModules noModules;
// Not owned: whoever installs an object keeps it alive until it has been replaced here.
IMarkupModules* installed = nullptr;

} // namespace

IMarkupModules& MarkupModules() {
    return installed ? *installed : noModules;
}

// Handing back the previous pointer lets a caller install its own object for a while and then put
// the earlier one back.
IMarkupModules* SetMarkupModules(IMarkupModules* modules) {
    IMarkupModules* previous = installed;
    installed = modules;
    return previous;
}
