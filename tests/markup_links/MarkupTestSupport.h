#pragma once
// Shared by the link and display-option tests: modules over small module
// files whose word index and captions the test decides, and a fake of the
// module and user-data look-ups installed while it lives.

#include "foundation/base/ScopedHook.h"
#include "foundation/sql/ovSQLite3.h"
#include "markup/links/MarkupModules.h"
#include "store/ModuleFormat.h"
#include "store/TModule.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// A module of any kind whose word index knows the given words and whose
// topics have the given captions.
class TFakeModule : public TModule {
public:
    TFakeModule(TModuleKind kind, const QString& path, TSqlConnection db, TModuleConfig config)
        : TModule(kind, std::move(db), std::move(config), path) {}

    static std::unique_ptr<TFakeModule> Create(TModuleKind kind, const QString& path) {
        TSqlConnection db = ModuleFormat::CreateModuleFile(kind, path, {QStringLiteral("Fake"), {}, {}, {}, "rtf"});
        TModuleConfig config = ReadModuleConfig(db.get());
        return std::make_unique<TFakeModule>(kind, path, std::move(db), std::move(config));
    }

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

class TFakeMarkupModules : public IMarkupModules {
public:
    TFakeMarkupModules() : FInstalled(SetMarkupModules, this) {}

    // A module of that kind and id, kept for the test's life.
    TFakeModule& Add(TModuleKind kind, const QString& id) {
        auto module = TFakeModule::Create(kind, FDir.filePath(id + QStringLiteral(".ovm")));
        TFakeModule& added = *module;
        FModules.push_back({id, std::move(module)});
        return added;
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
    bool IsStrongDictionary(const TModule& module) override {
        for (const TModule* dictionary : strongDictionaries)
            if (dictionary == &module)
                return true;
        return false;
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
    std::vector<TModule*> strongDictionaries;
    TModules verseSync;
    std::map<QString, std::shared_ptr<TBXrefs>> userXrefs;
    std::map<QString, std::shared_ptr<TBHeadings>> userHeadings;
    std::map<QString, std::shared_ptr<TBParas>> userParagraphs;

private:
    template <typename Table>
    static std::shared_ptr<Table> Find(const std::map<QString, std::shared_ptr<Table>>& tables, const QString& name) {
        const auto it = tables.find(name);
        return it == tables.end() ? nullptr : it->second;
    }

    QTemporaryDir FDir;
    std::vector<std::pair<QString, std::unique_ptr<TFakeModule>>> FModules;
    TScopedHook<IMarkupModules*> FInstalled;
};
