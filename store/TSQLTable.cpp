/*
 * Opens or adopts the SQLite connection of one named table and works out the texts shown for it.
 * Open must run before the other database calls, because Connection() is null until then. With a
 * connection handed in, it only reads; without one, it also creates the table and stamps the
 * config rows. Answers about write access and rows are kept in tri-state fields after the first
 * call.
 */
#include "store/TSQLTable.h"

#include "foundation/system/DebugLog.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/TextUtils.h"

#include <QFileInfo>

// shared_ptr runs the deleter even when allocating its count fails, so the released handle cannot
// leak.
TSharedConnection ShareConnection(TSqlConnection connection) {
    return TSharedConnection(connection.release(), TSqlCloser());
}

TSQLTable::TSQLTable(const QString& path, const std::string& tableName) : FPath(path), FTableName(tableName) {}

TSQLTable::~TSQLTable() = default;

void TSQLTable::Open(TSharedConnection connection, bool ownsConnection, const QString& description) {
    if (connection) {
        FOwnsConnection = ownsConnection;
        // Without ownership the handle is used, not kept alive: an aliasing
        // pointer that shares nothing.
        FConnection = ownsConnection ? std::move(connection) : TSharedConnection(TSharedConnection(), connection.get());
    } else {
        // A connection this table opens itself is its own to close.
        FOwnsConnection = true;
        FConnection = ShareConnection(sql_open(FPath));
        sqlite3* db = Connection();
        // One transaction: each statement on its own would wait for the disk.
        TSqlTransaction transaction(db);
        // Must leave a config table behind, since the statements below read and write it.
        CreateTable();
        if (!description.isEmpty())
            sql_exec_params(db, "insert into config(name,value) values(?,?)",
                            {"tables." + FTableName + ".description", description});
        // A file that already carries a type row keeps it, so opening it again adds no second one.
        if (sql_query_int(db, "select count(*) from config where name='type'", 0) == 0)
            sql_exec_params(db, "insert into config(name,value) values('type',?)", {GetFileType()});
        transaction.Commit();
    }

    sqlite3* db = Connection();
    FDescription = description;
    // Without a given description the order is the localized message, the plain config row, then
    // the file's base name.
    if (FDescription.isEmpty() && sql_table_exists(db, "config")) {
        TSqlStatement stmt = sql_prepare(db, "select value from config where name=?");
        auto configValue = [&](const std::string& name) {
            // SQLite refuses new bindings on a statement that has been stepped, so the reset must
            // come before the bind.
            sql_reset(stmt.get());
            sql_bind_text(stmt.get(), 1, name);
            return sql_step(stmt.get()) ? sql_column_text(stmt.get(), 0) : std::string();
        };
        const std::string key = configValue("tables." + FTableName + ".description.localized");
        if (!key.empty())
            FDescription = GetMessageText(key);
        if (FDescription.isEmpty() || FDescription == u"...")
            FDescription = UTF8ToWide(configValue("tables." + FTableName + ".description"));
    }
    const QFileInfo file(FPath);
    if (FDescription.isEmpty())
        FDescription = file.completeBaseName();
    // For "notes.db" and table "marks" this gives "notes.db-marks".
    FName = file.fileName() + u'-' + QString::fromStdString(FTableName);
}

bool TSQLTable::IsReadOnly() {
    if (FReadOnly < 0) {
        // The owner's write permission stands for the read-only attribute;
        // a file this process may not write counts as read-only too.
        const QFileInfo file(FPath);
        FReadOnly = !file.exists() || GlobalUtils::IsFileReadOnly(FPath) || !file.isWritable() ? 1 : 0;
    }
    return FReadOnly == 1;
}

bool TSQLTable::HasRows() {
    if (FHasRows < 0) {
        // Set before the query so that a failure or a missing table is kept as "no rows" and not
        // asked again.
        FHasRows = 0;
        try {
            sqlite3* db = Connection();
            if (sql_table_exists(db, FTableName))
                FHasRows = sql_exec_params(db, WithTable("select * from %s limit 1"), {}) ? 1 : 0;
        } catch (const ESqlError&) {
            // A file that cannot be read counts as empty.
            DebugLogCaught(FName + QStringLiteral(": rows not readable"));
        }
    }
    return FHasRows == 1;
}

void TSQLTable::Reopen() {
    TSharedConnection fresh = ShareConnection(sql_open(FPath));
    // Drops this table's share only after the open succeeded. An owned handle closes here if this
    // was its last share, so pointers taken from Connection() earlier must not be used afterwards.
    FConnection = std::move(fresh);
    FOwnsConnection = true;
}

void TSQLTable::SetDescription(const QString& text) {
    FDescription = text;
    sql_exec_params(Connection(), "update config set value=? where name=?",
                    {text, "tables." + FTableName + ".description"});
}

// SQL cannot bind a table name as a parameter, so it is pasted in unquoted. A "%" not followed by
// "s" is copied unchanged.
std::string TSQLTable::WithTable(std::string_view pattern, const std::string& tableName) {
    std::string sql;
    sql.reserve(pattern.size() + 8 * tableName.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            sql += tableName;
            ++i;
        } else {
            sql += pattern[i];
        }
    }
    return sql;
}

void TSQLTable::CreateConfigTable(sqlite3* db) {
    sql_exec(db, "CREATE TABLE IF NOT EXISTS config(name text, value text)");
}

// Book, chapter and verse sit in the top three bytes. 0x01020300 (book 1, chapter 2, verse 3)
// gives from 0x01020100 and to 0x01030100; the latter already belongs to the next chapter.
void TSQLTable::ChapterBounds(uint32_t bcv, int& from, int& to) {
    const uint32_t chapterStart = bcv & 0xFFFF0000u;
    from = int(chapterStart | 0x100u);
    // Chapter 255 carries into the book byte: still above every verse of it.
    to = int(chapterStart + 0x10000u + 0x100u);
}

// Counted per connection, as is LastInsertId: with a shared handle, ask before another table
// writes.
int TSQLTable::ChangedRows() const {
    return sql_changes(Connection());
}

long long TSQLTable::LastInsertId() const {
    return sql_last_insert_rowid(Connection());
}

bool TSQLTable::ContainsPair(std::string_view text, char first, char second) {
    // Starting at 1 keeps text[at - 1] in range; an empty text finds nothing.
    for (size_t at = text.find(second, 1); at != std::string_view::npos; at = text.find(second, at + 1))
        if (text[at - 1] == first)
            return true;
    return false;
}
