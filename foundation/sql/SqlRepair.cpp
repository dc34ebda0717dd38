#include "foundation/sql/SqlRepair.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/TextUtils.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <sqlite3.h>

namespace {

bool IsCorruption(const ESqlError& e) {
    return (e.Code() & 0xFF) == SQLITE_CORRUPT;
}

std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

// The statement's text from its first word, without leading blanks.
std::string_view FirstWords(std::string_view sql) {
    while (!sql.empty() && std::isspace(static_cast<unsigned char>(sql.front())))
        sql.remove_prefix(1);
    return sql;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

struct TSchemaEntry {
    std::string type;
    std::string name;
    std::string sql;
};

// The schema entries that can be read, in the order they were made.
std::vector<TSchemaEntry> ReadSchema(sqlite3* db) {
    std::vector<TSchemaEntry> entries;
    TSqlStatement stmt = sql_prepare(db, "select type, name, sql from sqlite_master"
                                         " where sql is not null and name not like 'sqlite\\_%' escape '\\'"
                                         " order by rowid");
    try {
        while (sql_step(stmt.get()))
            entries.push_back({sql_column_text(stmt.get(), 0), sql_column_text(stmt.get(), 1),
                               sql_column_text(stmt.get(), 2)});
    } catch (const ESqlError& e) {
        // The entries read so far stand; the rest of the schema is lost.
        if (!IsCorruption(e) || entries.empty())
            throw;
    }
    return entries;
}

// Only what a schema entry has to do: no other file, no pragma, no virtual
// table (its module would run code of its own over the file's data).
int SchemaAuthorizer(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// Makes the entry in the target when it is one CREATE statement of its own
// kind; false otherwise.
bool MakeSchemaEntry(sqlite3* target, const TSchemaEntry& entry) {
    const std::string_view sql = FirstWords(entry.sql);
    const bool ownKind = entry.type == "index"
                             ? StartsWithNoCase(sql, "create index ") || StartsWithNoCase(sql, "create unique index ")
                             : StartsWithNoCase(sql, "create " + entry.type + ' ');
    if (!ownKind)
        return false;
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(target, sql.data(), int(sql.size()), &raw, &tail) != SQLITE_OK)
        return false;
    const TSqlStatement stmt(raw);
    if (!stmt)
        return false;
    // Whatever follows must be no statement (blanks and comments).
    sqlite3_stmt* next = nullptr;
    const int rest = sqlite3_prepare_v2(target, tail, int(sql.data() + sql.size() - tail), &next, nullptr);
    const TSqlStatement more(next);
    if (rest != SQLITE_OK || more)
        return false;
    return sqlite3_step(stmt.get()) == SQLITE_DONE;
}

// Copies the rows of one table that can be read; false when not every row
// could be read or written.
class TTableCopy {
public:
    TTableCopy(sqlite3* source, sqlite3* target, const std::string& table)
        : FSource(source), FTarget(target), FTable(Quoted(table)) {}

    bool Run(int& rows) {
        // Without row ids (a WITHOUT ROWID table) the table is read once, up
        // to its first damaged page.
        sqlite3_stmt* raw = nullptr;
        const std::string byRowId = "select rowid, * from " + FTable + " where rowid>=? order by rowid";
        if (sqlite3_prepare_v2(FSource, byRowId.c_str(), -1, &raw, nullptr) == SQLITE_OK && raw) {
            FSelect.reset(raw);
            FFirstColumn = 1;
            return CopyByRowId(rows);
        }
        FSelect = sql_prepare(FSource, "select * from " + FTable);
        FFirstColumn = 0;
        bool failed = false;
        return Copy(rows, failed) && !failed;
    }

private:
    using TRowId = sqlite3_int64;
    static constexpr TRowId MaxRowId = std::numeric_limits<TRowId>::max();
    static constexpr TRowId MinRowId = std::numeric_limits<TRowId>::min();

    bool PrepareInsert() {
        const int columns = sqlite3_column_count(FSelect.get()) - FFirstColumn;
        if (columns <= 0)
            return false;
        std::string sql = "insert into " + FTable + " values(";
        for (int i = 0; i < columns; ++i)
            sql += i ? ",?" : "?";
        FInsert = sql_prepare(FTarget, sql + ")");
        return true;
    }

    // Steps the select to its end or its first failure (failed); every row
    // read is written. False when a row could not be written.
    bool Copy(int& rows, bool& failed) {
        if (!FInsert && !PrepareInsert()) {
            failed = true;
            return false;
        }
        bool whole = true;
        for (;;) {
            const int rc = sqlite3_step(FSelect.get());
            if (rc == SQLITE_DONE)
                return whole;
            if (rc != SQLITE_ROW) {
                failed = true;
                return whole;
            }
            if (FFirstColumn == 1) {
                // A damaged tree may lead back to rows already read: that
                // is damage too, and the read goes on past the last row.
                const TRowId id = sqlite3_column_int64(FSelect.get(), 0);
                if (FAny && id <= FLast) {
                    failed = true;
                    return whole;
                }
                FAny = true;
                FLast = id;
            }
            const int columns = sqlite3_column_count(FSelect.get());
            for (int i = FFirstColumn; i < columns; ++i)
                sqlite3_bind_value(FInsert.get(), i - FFirstColumn + 1,
                                   sqlite3_column_value(FSelect.get(), i));
            if (sqlite3_step(FInsert.get()) == SQLITE_DONE)
                ++rows;
            else
                whole = false;
            sqlite3_reset(FInsert.get());
            sqlite3_clear_bindings(FInsert.get());
        }
    }

    // Whether reading from the row id on gets past the damage: it gives a
    // row after the last one read, or finds the end of the table.
    bool ReadsFrom(TRowId from) {
        sqlite3_reset(FSelect.get());
        sqlite3_bind_int64(FSelect.get(), 1, from);
        const int rc = sqlite3_step(FSelect.get());
        return rc == SQLITE_DONE ||
               (rc == SQLITE_ROW && (!FAny || sqlite3_column_int64(FSelect.get(), 0) > FLast));
    }

    // The first row id after `after` from which the read gets past the
    // damage: ever larger steps, then halving back between the last step
    // that failed and the one that did not, so that the rows of the next
    // page are not stepped over. False when none is found.
    bool NextReadable(TRowId after, TRowId& from) {
        const uint64_t room = uint64_t(MaxRowId) - uint64_t(after);
        uint64_t failed = 0;
        for (uint64_t step = 1; step != 0 && step <= room; step <<= 1) {
            if (!ReadsFrom(TRowId(uint64_t(after) + step))) {
                failed = step;
                continue;
            }
            uint64_t good = step;
            while (good - failed > 1) {
                const uint64_t middle = failed + (good - failed) / 2;
                (ReadsFrom(TRowId(uint64_t(after) + middle)) ? good : failed) = middle;
            }
            from = TRowId(uint64_t(after) + good);
            return true;
        }
        return false;
    }

    bool CopyByRowId(int& rows) {
        bool whole = true;
        TRowId from = MinRowId;
        for (;;) {
            sqlite3_reset(FSelect.get());
            sqlite3_bind_int64(FSelect.get(), 1, from);
            bool failed = false;
            whole = Copy(rows, failed) && whole;
            if (!failed)
                return whole;
            whole = false;
            // Before the first row read, the search starts at 0: the
            // program's tables number their rows from 1.
            if (!NextReadable(FAny ? FLast : 0, from))
                return false;
        }
    }

    sqlite3* FSource;
    sqlite3* FTarget;
    std::string FTable;
    TSqlStatement FSelect;
    TSqlStatement FInsert;
    int FFirstColumn = 0;
    bool FAny = false; // a row was read
    TRowId FLast = 0;  // the row id of the last row read
};

// The AUTOINCREMENT counters that can be read, so that row ids once given
// are not given again.
void CopySequences(sqlite3* source, sqlite3* target) {
    if (!sql_exec_params(source, "select 1 from sqlite_master where name='sqlite_sequence'", {}) ||
        !sql_exec_params(target, "select 1 from sqlite_master where name='sqlite_sequence'", {}))
        return;
    TSqlStatement read = sql_prepare(source, "select name, seq from sqlite_sequence");
    TSqlStatement update = sql_prepare(target, "update sqlite_sequence set seq=max(seq, ?2) where name=?1");
    TSqlStatement insert =
        sql_prepare(target, "insert into sqlite_sequence(name, seq) select ?1, ?2 where not exists"
                            " (select 1 from sqlite_sequence where name=?1)"
                            " and exists (select 1 from sqlite_master where type='table' and name=?1)");
    for (;;) {
        const int rc = sqlite3_step(read.get());
        if (rc != SQLITE_ROW)
            return; // the end, or damage: the counters read so far stand
        for (sqlite3_stmt* write : {update.get(), insert.get()}) {
            sqlite3_bind_value(write, 1, sqlite3_column_value(read.get(), 0));
            sqlite3_bind_int64(write, 2, sqlite3_column_int64(read.get(), 1));
            sqlite3_step(write);
            sqlite3_reset(write);
        }
    }
}

TSqlSalvage Salvage(sqlite3* source, sqlite3* target) {
    TSqlSalvage result;
    // Lets the library read past schema entries it cannot parse; the
    // connection is read-only, so nothing is written through it.
    sql_exec(source, "pragma writable_schema=on");
    // The text encoding decides how text is stored; the user version is the
    // file's own mark.
    const std::string encoding = sql_query_string(source, "pragma encoding", "UTF-8");
    if (encoding == "UTF-16le" || encoding == "UTF-16be")
        sql_exec(target, "pragma encoding='" + encoding + "'");
    const int userVersion = sql_query_int(source, "pragma user_version", 0);
    sql_exec(target, "pragma user_version=" + std::to_string(userVersion));

    const std::vector<TSchemaEntry> schema = ReadSchema(source);
    TSqlTransaction transaction(target);
    sqlite3_set_authorizer(target, SchemaAuthorizer, nullptr);
    std::vector<std::string> tables;
    for (const TSchemaEntry& entry : schema) {
        if (entry.type != "table")
            continue;
        if (MakeSchemaEntry(target, entry))
            tables.push_back(entry.name);
        else
            result.Incomplete.push_back(entry.name);
    }
    sqlite3_set_authorizer(target, nullptr, nullptr);
    result.Tables = int(tables.size());
    for (const std::string& table : tables) {
        bool whole = false;
        try {
            whole = TTableCopy(source, target, table).Run(result.Rows);
        } catch (const ESqlError&) {
            // The table cannot be read at all (a damaged root page).
        }
        if (!whole)
            result.Incomplete.push_back(table);
    }
    // Indexes, views and triggers after the rows: an index is built once,
    // and no trigger fires on the copied rows.
    sqlite3_set_authorizer(target, SchemaAuthorizer, nullptr);
    for (const char* type : {"index", "view", "trigger"})
        for (const TSchemaEntry& entry : schema)
            if (entry.type == type && !MakeSchemaEntry(target, entry))
                result.Incomplete.push_back(entry.name);
    sqlite3_set_authorizer(target, nullptr, nullptr);
    try {
        CopySequences(source, target);
    } catch (const ESqlError&) {
        // Counters that cannot be read start from the rows copied.
    }
    transaction.Commit();
    return result;
}

} // namespace

std::vector<std::string> sql_integrity_problems(sqlite3* db, int limit) {
    std::vector<std::string> problems;
    try {
        TSqlStatement stmt =
            sql_prepare(db, "pragma integrity_check(" + std::to_string(std::max(limit, 1)) + ")");
        while (sql_step(stmt.get())) {
            std::string line = sql_column_text(stmt.get(), 0);
            if (line != "ok")
                problems.push_back(std::move(line));
        }
    } catch (const ESqlError& e) {
        if (!IsCorruption(e))
            throw;
        problems.push_back(e.LibraryMessage());
    }
    return problems;
}

TSqlSalvage sql_salvage(const QString& source, const QString& target) {
    if (QFileInfo::exists(target))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". The file exists").arg(target));
    try {
        TSqlSalvage result;
        {
            const TSqlConnection from = sql_open_readonly(source);
            const TSqlConnection to = sql_open(target);
            result = Salvage(from.get(), to.get());
        }
        return result;
    } catch (...) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
}
