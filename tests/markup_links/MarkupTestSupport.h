#pragma once
// Shared by the link and display-option tests: modules over small module
// files whose word index and captions the test decides, and a fake of the
// module and user-data look-ups installed while it lives.

#include "foundation/base/ScopedHook.h"
#include "foundation/sql/ovSQLite3.h"
#include "markup/links/MarkupModules.h"
#include "store/ModuleFormat.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModule.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The module object of a new file of that kind, made by its creator.
template <typename Module, typename... Extra>
std::unique_ptr<Module> MakeModuleObject(TModuleKind kind, const QString& path, Extra... extra) {
    TSqlConnection db = ModuleFormat::CreateModuleFile(kind, path, {QStringLiteral("Fake"), {}, {}, {}, "rtf"});
    TModuleConfig config = ReadModuleConfig(db.get());
    return std::make_unique<Module>(extra..., std::move(db), std::move(config), path);
}

// A dictionary, book or media collection whose word index knows the given
// words and whose topics have the given captions.
class TFakeDictionary : public TDictionary {
public:
    TFakeDictionary(TModuleKind kind, TSqlConnection db, TModuleConfig config, const QString& path)
        : TDictionary(kind, std::move(db), std::move(config), path) {}

    int SearchWordIndex(const QString& word, bool& partial) const override {
        partial = false;
        if (failWordIndex)
            throw Exception("word index not readable");
        const auto it = words.find(word);
        return it == words.end() ? 0 : it->second;
    }
    QString GetTopicCaption(int id) const override {
        const auto it = captions.find(id);
        return it == captions.end() ? QString() : it->second;
    }

    std::map<QString, int> words;
    std::map<int, QString> captions;
    bool failWordIndex = false;
};

// A module of a kind that keeps no dictionary topics (a commentary).
class TPlainModule : public TModule {
public:
    TPlainModule(TModuleKind kind, TSqlConnection db, TModuleConfig config, const QString& path)
        : TModule(kind, std::move(db), std::move(config), path) {}
};

class TFakeMarkupModules : public IMarkupModules {
public:
    TFakeMarkupModules() : FInstalled(SetMarkupModules, this) {}

    // Modules of that id, kept for the test's life.
    TFakeDictionary& AddDictionary(TModuleKind kind, const QString& id) {
        return Keep(id, MakeModuleObject<TFakeDictionary>(kind, PathOf(id), kind));
    }
    TPlainModule& AddCommentary(const QString& id) {
        return Keep(id, MakeModuleObject<TPlainModule>(TModuleKind::Commentary, PathOf(id), TModuleKind::Commentary));
    }
    // A commentary file of its own, whose topics the test adds.
    TCommentary& AddStoredCommentary(const QString& id) {
        return Keep(id, TCommentary::CreateNew(PathOf(id), id, {}, {}, "rtf"));
    }
    TStrongDictionary& AddStrongDictionary(const QString& id) {
        return Keep(id, MakeModuleObject<TStrongDictionary>(TModuleKind::Dictionary, PathOf(id)));
    }

    TModule* FindModule(const QString& id, TModuleKind kind) override {
        for (const auto& [moduleId, module] : FModules)
            if (moduleId == id && (kind == TModuleKind::Any || module->GetModuleKind() == kind))
                return module.get();
        return nullptr;
    }
    TModule* DefaultStrongDictionary(const QString& section) override {
        sections.push_back(section);
        return strongDictionary;
    }
    TModule* DefaultMorphDictionary(const QString& section) override {
        sections.push_back(section);
        return morphDictionary;
    }
    int CommentaryTopicByRange(TModule& commentary, const TBCVR& range) override {
        for (const auto& [at, topic] : commentaryTopics)
            if (at.first == &commentary && at.second == range)
                return topic;
        return 0;
    }
    TModules VerseSyncModules() override { return verseSync; }
    TModules ModulesByIdList(const QString& ids, TModuleKind kind) override {
        TModules modules;
        for (const QString& id : ids.split(u','))
            if (TModule* module = FindModule(id, kind))
                modules.push_back(module);
        return modules;
    }
    std::shared_ptr<TBXrefs> FindUserXrefs(const QString& name) override { return Find(userXrefs, name); }
    std::shared_ptr<TBHeadings> FindUserHeadings(const QString& name) override { return Find(userHeadings, name); }
    std::shared_ptr<TBParas> FindUserParagraphs(const QString& name) override {
        return Find(userParagraphs, name);
    }

    TModule* strongDictionary = nullptr;
    TModule* morphDictionary = nullptr;
    std::vector<QString> sections; // asked for default dictionaries
    std::vector<std::pair<std::pair<TModule*, TBCVR>, int>> commentaryTopics;
    TModules verseSync;
    std::map<QString, std::shared_ptr<TBXrefs>> userXrefs;
    std::map<QString, std::shared_ptr<TBHeadings>> userHeadings;
    std::map<QString, std::shared_ptr<TBParas>> userParagraphs;

private:
    QString PathOf(const QString& id) const { return FDir.filePath(id + QStringLiteral(".ovm")); }
    template <typename Module>
    Module& Keep(const QString& id, std::unique_ptr<Module> module) {
        Module& kept = *module;
        FModules.push_back({id, std::move(module)});
        return kept;
    }
    template <typename Table>
    static std::shared_ptr<Table> Find(const std::map<QString, std::shared_ptr<Table>>& tables, const QString& name) {
        const auto it = tables.find(name);
        return it == tables.end() ? nullptr : it->second;
    }

    QTemporaryDir FDir;
    std::vector<std::pair<QString, std::unique_ptr<TModule>>> FModules;
    TScopedHook<IMarkupModules*> FInstalled;
};
