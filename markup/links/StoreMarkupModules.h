#pragma once
// The link parser's and display-option loader's view of the program's
// module manager and user-data manager. The program installs one with
// SetMarkupModules once both managers exist and removes it before they go.

#include "markup/links/MarkupModules.h"

class TStoreMarkupModules final : public IMarkupModules {
public:
    TModule* FindModule(const QString& id, TModuleKind kind) override;
    TModule* DefaultStrongDictionary(const QString& section) override;
    TModule* DefaultMorphDictionary(const QString& section) override;
    int CommentaryTopicByRange(TModule& commentary, const TBCVR& range) override;
    TModules VerseSyncModules() override;
    TModules ModulesByIdList(const QString& ids, TModuleKind kind) override;
    std::shared_ptr<TBXrefs> FindUserXrefs(const QString& name) override;
    std::shared_ptr<TBHeadings> FindUserHeadings(const QString& name) override;
    std::shared_ptr<TBParas> FindUserParagraphs(const QString& name) override;
};
