/*
 * Runs SQL text against a database under tight limits, and stamps out in-memory databases from a
 * serialized image. ApplyStatements installs an authorizer and a progress handler, steps through
 * the statements in order and removes both callbacks before returning true. TDatabaseTemplate runs
 * the caller's setup once and keeps the resulting bytes, which Copy loads into a new connection
 * each time, so changes to one copy don't reach another.
 */
#include "FuzzSql.h"

#include <QByteArray>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace Fuzz {

namespace {

int OnlyTheFilesTables(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_TRANSACTION:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// Counts calls across the whole text, not per statement: at one call per 100 virtual machine
// instructions, about 2,000,000 instructions are allowed in total. A nonzero result interrupts the
// running statement.
int StopLongWork(void* steps) {
    return ++*static_cast<int*>(steps) > 20000;
}

} // namespace

bool ApplyStatements(sqlite3* db, std::string sql) {
    // The loop below reads a C string, so a NUL byte would hide the statements after it.
    for (char& c : sql)
        if (c == '\0')
            c = ' ';
    if (QByteArray::fromStdString(sql).toLower().contains("vacuum"))
        return false;
    int steps = 0;
    sqlite3_set_authorizer(db, OnlyTheFilesTables, nullptr);
    sqlite3_progress_handler(db, 100, StopLongWork, &steps);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000000);
    const char* tail = sql.c_str();
    while (*tail) {
        sqlite3_stmt* statement = nullptr;
        const char* next = nullptr;
        // A statement that doesn't compile ends the run, but the effects of earlier ones stay. One
        // that fails while stepping ends only itself.
        if (sqlite3_prepare_v2(db, tail, -1, &statement, &next) != SQLITE_OK || next == tail) {
            sqlite3_finalize(statement);
            break;
        }
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
        tail = next;
    }
    // A transaction the statements left open is committed: the readers
    // find the file as the statements left it.
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    // The handler holds the address of the local counter, so it must go before this function
    // returns.
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    return true;
}

TDatabaseTemplate::TDatabaseTemplate(const std::function<void(sqlite3*)>& make) {
    const TSqlConnection db = sql_open(QStringLiteral(":memory:"));
    make(db.get());
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db.get(), "main", &size, 0);
    if (!image)
        std::abort();
    FImage.assign(reinterpret_cast<const char*>(image), size_t(size));
    sqlite3_free(image);
}

TSqlConnection TDatabaseTemplate::Copy() const {
    TSqlConnection db = sql_open(QStringLiteral(":memory:"));
    // SQLite takes over this buffer and may resize or free it, so it has to come from SQLite's own
    // allocator.
    auto* image = static_cast<unsigned char*>(sqlite3_malloc64(FImage.size()));
    if (!image)
        std::abort();
    std::memcpy(image, FImage.data(), FImage.size());
    if (sqlite3_deserialize(db.get(), "main", image, sqlite3_int64(FImage.size()), sqlite3_int64(FImage.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        std::abort();
    return db;
}

} // namespace Fuzz
