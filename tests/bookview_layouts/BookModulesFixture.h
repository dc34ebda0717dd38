#pragma once
// Shared by the book view's tests: a portable program whose module folder
// holds small modules made by the test (dictionaries with their subjects,
// commentaries with their verse rows), opened by the program's module
// manager as at start-up.

#include "foundation/sql/ovSQLite3.h"
#include "store/ModuleFormat.h"
#include "store/TModuleManager.h"
#include "tests/store/VolumeTestSupport.h"

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

struct TModuleSpec {
    // The file name without ".ovm", which is also the module's id.
    QString Name;
    TModuleKind Kind = TModuleKind::Dictionary;
    // Empty: the name.
    QString Abbreviation = {};
    // Dictionary topics 1, 2, ... with content.
    std::vector<std::string> Subjects = {};
    // Commentary rows 1, 2, ...: book, chapter, first and last verse.
    std::vector<std::array<int, 4>> Comments = {};
    // Config rows set after the file was made.
    std::vector<std::pair<std::string, std::string>> Config = {};
    // Run on the file last.
    std::string Sql = {};
};

class BookModulesFixture : public VolumeFixture {
protected:
    void TearDown() override {
        FreeModuleManager();
        VolumeFixture::TearDown();
    }

    // Starts the program with the modules in its module folder.
    TModuleManager& OpenModules(const std::vector<TModuleSpec>& specs) {
        StartPortable();
        for (const TModuleSpec& spec : specs)
            MakeModuleFile(spec);
        TFileManager::Initialize();
        return CreateModuleManager();
    }

    static TModule* Module(const QString& id) { return ModuleManager()->FindModule(id, TModuleKind::Any, false); }

    QString MakeModuleFile(const TModuleSpec& spec) {
        const QString path = Program(QStringLiteral("Modules/") + spec.Name + QStringLiteral(".ovm"));
        QDir().mkpath(QFileInfo(path).path());
        TNewModuleInfo info;
        info.Title = QStringLiteral("Title of ") + spec.Name;
        info.Abbreviation = spec.Abbreviation.isEmpty() ? spec.Name : spec.Abbreviation;
        info.ContentType = "rtf";
        TSqlConnection db = ModuleFormat::CreateModuleFile(spec.Kind, path, info);
        TSqlTransaction transaction(db.get());
        auto config = spec.Config;
        config.insert(config.begin(), {"abbrev", info.Abbreviation.toStdString()});
        for (const auto& [name, value] : config) {
            sql_exec_params(db.get(), "delete from config where name=?", {name});
            sql_exec_params(db.get(), "insert into config(name, value) values(?,?)", {name, value});
        }
        int id = 1;
        for (const std::string& subject : spec.Subjects) {
            sql_exec_params(db.get(), "insert into topics(id, subject, rel_order) values(?,?,?)", {id, subject, id});
            sql_exec_params(db.get(), "insert into content(topic_id, data) values(?,?)",
                            {id, std::string("{\\rtf1 ") + subject + "}"});
            ++id;
        }
        for (const auto& [book, chapter, first, last] : spec.Comments)
            sql_exec_params(db.get(), "insert into bible_refs(bi, ci, fvi, tvi) values(?,?,?,?)",
                            {book, chapter, first, last});
        if (!spec.Sql.empty())
            sql_exec(db.get(), spec.Sql);
        transaction.Commit();
        return path;
    }
};
