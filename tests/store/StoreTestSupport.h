#pragma once
// Shared by the store tests: a temporary folder per test, schema and row
// readers, and a message-box recorder.

#include "foundation/base/ovExceptions.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/system/MessageBoxService.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString PathOf(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// The texts as a list.
inline QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// The statement text with every "%s" replaced by the table name.
inline std::string WithName(std::string text, const std::string& name) {
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + name.size()))
        text.replace(at, 2, name);
    return text;
}

// Every row of the query, its columns joined by "|" (NULL as "NULL").
inline std::vector<std::string> Rows(sqlite3* db, const std::string& sql) {
    std::vector<std::string> rows;
    TSqlStatement stmt = sql_prepare(db, sql);
    while (sql_step(stmt.get())) {
        std::string row;
        for (int i = 0; i < sql_column_count(stmt.get()); ++i) {
            if (i)
                row += '|';
            row += sql_column_is_null(stmt.get(), i) ? "NULL" : sql_column_text(stmt.get(), i);
        }
        rows.push_back(row);
    }
    return rows;
}

// Overwrites bytes of the database file's page (counted from 1, of the
// file's page size) from the offset on, as a failing disk or a cut write
// would: with bytes that make no b-tree page.
inline void DamagePage(const QString& path, int page, int offset = 0) {
    int pageSize = 0;
    {
        const TSqlConnection db = sql_open(path);
        pageSize = sql_query_int(db.get(), "pragma page_size", 0);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize + offset));
    ASSERT_EQ(file.write(QByteArray(pageSize - offset, '\x5A')), pageSize - offset);
}

// The schema objects (type, name, table, statement text), sorted.
inline std::vector<std::string> SchemaOf(sqlite3* db) {
    return Rows(db, "select type, name, tbl_name, sql from sqlite_master order by type, name");
}

// The schema the statements make in an empty database.
inline std::vector<std::string> SchemaMadeBy(const std::string& statements) {
    TSqlConnection db = sql_open(QStringLiteral(":memory:"));
    sql_exec(db.get(), statements);
    return SchemaOf(db.get());
}

// Records the message boxes shown while it lives and answers them in turn
// (the last answer repeats).
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(std::vector<int> answers = {IDOK}) : FAnswers(std::move(answers)) {
        FPrevious = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            texts.push_back(request.text);
            const size_t n = texts.size() - 1;
            return FAnswers[std::min(n, FAnswers.size() - 1)];
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(FPrevious); }

    std::vector<QString> texts;

private:
    std::vector<int> FAnswers;
    TMessageBoxHandler FPrevious;
};
