/*
 * Stores named window layouts as rows of one SQLite table and gives them back by id. The
 * constructor opens the table through the base class, and each method then runs one statement on
 * the shared connection. Names and data pass through as text and are not interpreted here.
 */
#include "store/TLayouts.h"

#include "foundation/text/TextUtils.h"
#include "foundation/base/ovExceptions.h"

#include <limits>

TLayouts::TLayouts(const QString& path, TSharedConnection connection, const std::string& tableName,
                   bool ownsConnection, const QString& description)
    : TSQLTable(path, tableName) {
    Open(std::move(connection), ownsConnection, description);
}

void TLayouts::CreateTable() {
    RunCreateSteps([](sqlite3* db) {
        sql_exec(db, "create table layouts(id integer primary key, def boolean, descr text, data text);"
                     "CREATE TABLE config(name text, value text);");
    });
}

void TLayouts::GetLayoutList(TNamedIds& layouts) {
    TSqlStatement stmt = sql_prepare(Connection(), "select id, descr from layouts");
    while (sql_step(stmt.get()))
        layouts.push_back({UTF8ToWide(sql_column_text(stmt.get(), 1)), sql_column_int(stmt.get(), 0)});
}

void TLayouts::RenameLayout(int id, const QString& name) {
    // An id without a row changes nothing and is not reported; the same holds for deleting a
    // layout and for setting its data.
    sql_exec_params(Connection(), "update layouts set descr=? where id=?", {name, id});
}

void TLayouts::DeleteLayout(int id) {
    sql_exec_params(Connection(), "delete from layouts where id=?", {id});
}

int TLayouts::AddLayout(const QString& name, const QString& data, bool isDefault) {
    sql_exec_params(Connection(), "insert into layouts(descr, data, def) values(?,?,?)", {name, data, isDefault});
    const long long id = LastInsertId();
    // SQLite row ids have 64 bits. The check keeps a large id from being cut down to the number of
    // another layout.
    if (id > std::numeric_limits<int>::max())
        throw ERangeError();
    return int(id);
}

QString TLayouts::GetLayoutData(int id) {
    TSqlStatement stmt = sql_prepare(Connection(), "select data from layouts where id=?");
    sql_bind_int(stmt.get(), 1, id);
    return sql_step(stmt.get()) ? UTF8ToWide(sql_column_text(stmt.get(), 0)) : QString();
}

void TLayouts::SetLayoutData(int id, const QString& data) {
    sql_exec_params(Connection(), "update layouts set data=? where id=?", {data, id});
}
