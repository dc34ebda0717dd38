#pragma once
// Shared by the module tests: module files made by the creators and filled
// with topics, a module class of any kind over them, and a fixed clock and
// locale.

#include "StoreTestSupport.h"
#include "store/ModuleClock.h"
#include "store/ModuleFormat.h"
#include "store/TModule.h"

#include <QLocale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// TModule of any kind; the kinds' own classes add nothing these tests need.
class TTestModule : public TModule {
public:
    TTestModule(TModuleKind kind, TSqlConnection db, TModuleConfig config, const QString& path)
        : TModule(kind, std::move(db), std::move(config), path) {}

    static std::unique_ptr<TTestModule> Open(TModuleKind kind, const QString& path) {
        TSqlConnection db = sql_open(path);
        TModuleConfig config = ReadModuleConfig(db.get());
        return std::make_unique<TTestModule>(kind, std::move(db), std::move(config), path);
    }

    using TModule::WarnInvalidTopicId;
};

// One stored topic with its content row (none when data is unset).
struct TopicRow {
    int id;
    std::string subject;
    int parent = 0;
    int order = 0;
    std::string contentType = {};
    std::optional<std::string> data = std::nullopt;
    bool compressed = false;
};

inline void InsertTopics(sqlite3* db, const std::vector<TopicRow>& rows) {
    for (const TopicRow& row : rows) {
        TSqlStatement stmt = sql_prepare(
            db, "insert into topics(id, pid, subject, rel_order, content_type) values(?,?,?,?,?)");
        sql_bind_int(stmt.get(), 1, row.id);
        sql_bind_int(stmt.get(), 2, row.parent);
        sql_bind_text(stmt.get(), 3, row.subject);
        sql_bind_int(stmt.get(), 4, row.order);
        sql_bind_text(stmt.get(), 5, row.contentType);
        sql_step(stmt.get());
        if (row.data) {
            const std::string sql = row.compressed
                                        ? "insert into content(topic_id, data) values(?, compress(?))"
                                        : "insert into content(topic_id, data) values(?, ?)";
            TSqlStatement content = sql_prepare(db, sql);
            sql_bind_int(content.get(), 1, row.id);
            sql_bind_blob(content.get(), 2, row.data->data(), int(row.data->size()));
            sql_step(content.get());
        }
    }
}

inline std::string LinkRecord(int target, const std::string& anchor = {}, const char* lineEnd = "\r\n") {
    return std::string("meta=_ovmgc_") + lineEnd + "type=link" + lineEnd + "id=" + std::to_string(target) +
           lineEnd + "anchor=" + anchor;
}

class ModuleTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        previousLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(previousLocale); }

    // A file of the kind made by its creator, then the statements run on it.
    QString MakeFile(TModuleKind kind, const QString& name, const std::vector<TopicRow>& topics = {},
                     const std::string& extraSql = {}) {
        const QString path = PathOf(name);
        TSqlConnection db = ModuleFormat::CreateModuleFile(
            kind, path, {QStringLiteral("Test Title"), QString(), QString(), QString(), "rtf"});
        TSqlTransaction transaction(db.get());
        InsertTopics(db.get(), topics);
        if (!extraSql.empty())
            sql_exec(db.get(), extraSql);
        transaction.Commit();
        return path;
    }

    std::unique_ptr<TTestModule> MakeModule(TModuleKind kind, const std::vector<TopicRow>& topics = {},
                                            const std::string& extraSql = {}) {
        return TTestModule::Open(kind, MakeFile(kind, QStringLiteral("test.ovm"), topics, extraSql));
    }

    // The subjects of the loaded topics in list order.
    static std::vector<std::string> Subjects(const TModule& module) {
        std::vector<std::string> subjects;
        for (int i = 0; i < module.Topics().Count(); ++i)
            subjects.push_back(module.Topics().Items(i).Subject);
        return subjects;
    }

private:
    QLocale previousLocale;
};
