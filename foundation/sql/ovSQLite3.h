#pragma once
// The thin layer through which the program reaches its SQLite databases
// (module files, Bible side tables, user data): opening with the program's
// SQL functions and collation, statements with typed parameters, column
// readers, two schema questions and transactions nested per connection.
//
// SQL text and every text value bound or read here is UTF-8 in an 8-bit
// string; wide strings are encoded with WideToUTF8 on the way in, and callers
// decode results with UTF8ToWide. Failures raise Exception with the
// library's code and message: "[%d]: %s".

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Owners of a connection and a statement. A connection closes once its last
// statement is finalized; a statement is finalized without raising.
struct TSqlCloser {
    void operator()(sqlite3* db) const noexcept;
};
using TSqlConnection = std::unique_ptr<sqlite3, TSqlCloser>;

struct TSqlFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept;
};
using TSqlStatement = std::unique_ptr<sqlite3_stmt, TSqlFinalizer>;

// One element of the value list of sql_exec_params. Integers, Booleans (1
// or 0), single characters, 8-bit and wide strings bind as themselves; a
// const void* pointer binds a blob whose byte count is the next element, an
// int. Floating-point numbers, 64-bit and unsigned integers and wide
// characters are kept only to be refused when the statement is run.
class TSqlValue {
public:
    enum class TKind { Integer, Boolean, Char, String, WideString, Pointer, Unsupported };

    TSqlValue(int value) : FKind(TKind::Integer), FInt(value) {}
    TSqlValue(bool value) : FKind(TKind::Boolean), FInt(value ? 1 : 0) {}
    TSqlValue(char value) : FKind(TKind::Char), FString(1, value) {}
    TSqlValue(const char* value) : FKind(TKind::String), FString(value ? value : "") {}
    TSqlValue(std::string value) : FKind(TKind::String), FString(std::move(value)) {}
    TSqlValue(std::string_view value) : FKind(TKind::String), FString(value) {}
    TSqlValue(QString value) : FKind(TKind::WideString), FWide(std::move(value)) {}
    TSqlValue(const void* value) : FKind(TKind::Pointer), FPointer(value) {}
    TSqlValue(std::nullptr_t) : FKind(TKind::Pointer) {}
    TSqlValue(double) : FKind(TKind::Unsupported) {}
    TSqlValue(float) : FKind(TKind::Unsupported) {}
    TSqlValue(long) : FKind(TKind::Unsupported) {}
    TSqlValue(long long) : FKind(TKind::Unsupported) {}
    TSqlValue(unsigned) : FKind(TKind::Unsupported) {}
    TSqlValue(unsigned long) : FKind(TKind::Unsupported) {}
    TSqlValue(unsigned long long) : FKind(TKind::Unsupported) {}
    TSqlValue(char16_t) : FKind(TKind::Unsupported) {}
    TSqlValue(QChar) : FKind(TKind::Unsupported) {}

    TKind Kind() const { return FKind; }
    int Int() const { return FInt; }
    const std::string& String() const { return FString; }
    const QString& WideString() const { return FWide; }
    const void* Pointer() const { return FPointer; }

private:
    TKind FKind;
    int FInt = 0;
    std::string FString;
    QString FWide;
    const void* FPointer = nullptr;
};

// Opens (or creates) the database at path with a busy time-out of 10000 ms
// and the program's SQL functions and collation registered. Raises "Error
// opening database: " and the library's message.
TSqlConnection sql_open(const QString& path);

// Runs SQL text of one or more statements that give no rows.
void sql_exec(sqlite3* db, std::string_view sql);
// Prepares the first statement of the SQL text; the rest is ignored.
TSqlStatement sql_prepare(sqlite3* db, std::string_view sql);
// True when a row is available, false when the statement is done.
bool sql_step(sqlite3_stmt* stmt);
// Finalizes the statement (and empties the owner), raising on failure.
void sql_finalize(sqlite3* db, TSqlStatement& stmt);
// Raises for any result code but SQLITE_OK, SQLITE_ROW and SQLITE_DONE.
void sql_check(sqlite3* db, int resultCode);

// Prepares, binds values[i] to parameter i + 1, steps once and finalizes;
// true when the statement gave a row. An empty string leaves its parameter
// NULL; the byte count after a blob pointer leaves its own parameter unbound.
// An unsupported element raises "Unknown type in sql_exec_params method.
// Please, check".
bool sql_exec_params(sqlite3* db, std::string_view sql, const std::vector<TSqlValue>& values);

// Readers of column n (from 0) of the current row. Text and blob read NULL
// as empty.
int sql_column_int(sqlite3_stmt* stmt, int n);
bool sql_column_bool(sqlite3_stmt* stmt, int n);
std::string sql_column_text(sqlite3_stmt* stmt, int n);
QByteArray sql_column_blob(sqlite3_stmt* stmt, int n);
bool sql_column_is_null(sqlite3_stmt* stmt, int n);

// Binders of parameter n (from 1); the library copies the value. An empty
// text or byte array binds nothing, so the parameter stays NULL.
void sql_bind_int(sqlite3_stmt* stmt, int n, int value);
void sql_bind_text(sqlite3_stmt* stmt, int n, std::string_view value);
void sql_bind_blob(sqlite3_stmt* stmt, int n, const void* data, int size);
void sql_bind_bytes(sqlite3_stmt* stmt, int n, const QByteArray& value);

// Column 0 of the first row, or defaultValue when there is no row. NULL reads
// as the empty string and as 0.
std::string sql_query_string(sqlite3* db, std::string_view sql, const std::string& defaultValue);
int sql_query_int(sqlite3* db, std::string_view sql, int defaultValue);

// Whether a schema object (table, index, view or trigger) of that name exists,
// in any letter case.
bool sql_table_exists(sqlite3* db, const std::string& name);
// Whether the table has a column of exactly that name, in any letter case.
bool sql_column_exists(sqlite3* db, const std::string& table, const std::string& column);

// Transactions nested per connection: only the outermost begin and commit
// reach the database. A rollback at any level condemns the whole nest: the
// outermost commit then rolls back and raises "Intermediate rolllback:
// transaction aborted". A commit or rollback with no transaction open on the
// connection changes nothing (a rollback still ends a transaction that a
// failed commit left open).
void sql_begin_transaction(sqlite3* db);
void sql_commit_transaction(sqlite3* db);
void sql_rollback_transaction(sqlite3* db);
