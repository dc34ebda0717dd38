#pragma once
// A fresh database file in a temporary folder for each test. The tests of
// the SQL layer itself also reach the library directly, to watch it.

#include "foundation/sql/MkSqLite3Api.h"
#include "foundation/sql/ovSQLite3.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = sql_open(dir.filePath(QStringLiteral("test.db")));
    }

    // Column 0 of the first row as text ("NULL" for NULL).
    std::string Query(const std::string& sql) {
        TSqlStatement stmt = sql_prepare(db.get(), sql);
        if (!sql_step(stmt.get()))
            return "no row";
        return sql_column_is_null(stmt.get(), 0) ? "NULL" : sql_column_text(stmt.get(), 0);
    }

    QTemporaryDir dir;
    TSqlConnection db;
};

// Message of the Exception that body raises; empty when it raises none.
template <typename Body>
std::string ErrorOf(Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}
