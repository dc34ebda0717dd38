#pragma once
// The thin layer through which the program reaches its SQLite databases
// (module files, Bible side tables, user data): opening with the program's
// SQL functions and collation, statements with typed parameters, column
// readers, two schema questions and transactions nested per connection.
//
// SQL text and every text value bound or read here is UTF-8 in an 8-bit
// string; wide strings are encoded with WideToUTF8 on the way in, and callers
// decode results with UTF8ToWide. Failures raise Exception with the
// library's code and message: "[%d]: %s" (ESqlError).
//
// The library's own header stays inside this layer: the rest of the program
// holds connections and statements as the opaque types below and reaches
// them only through these routines.

#include "foundation/base/ovExceptions.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

// One element of the value list of sql_exec_params. Integers up to int,
// Booleans (1 or 0), single characters, 8-bit and wide strings bind as
// themselves; a const void* pointer binds a blob whose byte count is the
// next element, an int. No other type is accepted: a floating-point number,
// a 64-bit or unsigned int, a wide character or any other pointer does not
// compile.
class TSqlValue {
public:
    enum class TKind { Integer, Boolean, Char, String, WideString, Pointer };

    TSqlValue(int value) : FKind(TKind::Integer), FInt(value) {}
    TSqlValue(bool value) : FKind(TKind::Boolean), FInt(value ? 1 : 0) {}
    TSqlValue(char value) : FKind(TKind::Char), FString(1, value) {}
    TSqlValue(const char* value) : FKind(TKind::String), FString(value ? value : "") {}
    TSqlValue(std::string value) : FKind(TKind::String), FString(std::move(value)) {}
    TSqlValue(std::string_view value) : FKind(TKind::String), FString(value) {}
    TSqlValue(QString value) : FKind(TKind::WideString), FWide(std::move(value)) {}
    TSqlValue(const void* value) : FKind(TKind::Pointer), FPointer(value) {}
    TSqlValue(std::nullptr_t) : FKind(TKind::Pointer) {}
    // Integers narrower than int fit it whole.
    template <typename T>
        requires(std::is_integral_v<T> && sizeof(T) < sizeof(int) && !std::is_same_v<T, bool> &&
                 !std::is_same_v<T, char> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t>)
    TSqlValue(T value) : TSqlValue(int(value)) {}
    // Chosen for every other type, which would otherwise reach one of the
    // above by a silent conversion (a double or an unsigned number to int,
    // a pointer to bool).
    template <typename T>
    TSqlValue(T) = delete;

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

// The failure of a library call: Exception with "[code]: message", the
// library's result code and message kept apart for callers that show or
// test them.
class ESqlError : public Exception {
public:
    ESqlError(int code, const std::string& libraryMessage);
    int Code() const { return FCode; }
    const std::string& LibraryMessage() const { return FLibraryMessage; }

private:
    int FCode;
    std::string FLibraryMessage;
};

// Opens (or creates) the database at path with a busy time-out of 10000 ms
// and the program's SQL functions and collation registered. Raises "Error
// opening database: " and the library's message.
TSqlConnection sql_open(const QString& path);
// The same for an existing database that is only read: nothing is created,
// and no statement on the connection can write the file.
TSqlConnection sql_open_readonly(const QString& path);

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
// Makes the statement ready to run again with every parameter NULL. A
// failure of its last step was raised by that step, so none is raised here.
void sql_reset(sqlite3_stmt* stmt);
// Rows changed by the connection's last insert, update or delete, and the
// row id of its last insert.
int sql_changes(sqlite3* db);
long long sql_last_insert_rowid(sqlite3* db);

// Prepares, binds values[i] to parameter i + 1, steps once and finalizes;
// true when the statement gave a row. An empty string leaves its parameter
// NULL; the byte count after a blob pointer leaves its own parameter unbound.
// A blob pointer without its byte count raises "Unknown type in
// sql_exec_params method. Please, check".
bool sql_exec_params(sqlite3* db, std::string_view sql, const std::vector<TSqlValue>& values);

// Readers of column n (from 0) of the current row. Text and blob read NULL
// as empty.
int sql_column_count(sqlite3_stmt* stmt);
int sql_column_int(sqlite3_stmt* stmt, int n);
long long sql_column_int64(sqlite3_stmt* stmt, int n);
bool sql_column_bool(sqlite3_stmt* stmt, int n);
std::string sql_column_text(sqlite3_stmt* stmt, int n);
QByteArray sql_column_blob(sqlite3_stmt* stmt, int n);
// The value of the column in the row of the table (by its rowid) read
// straight into bytes of its size, where a column's value is first made
// whole by the library and then copied (a topic's text with a picture of
// 125 MB, twice); none where it cannot be read so (no such row, a table
// without rowids, a NULL), which the caller reads as a column.
std::optional<QByteArray> sql_read_blob(sqlite3* db, const char* table, const char* column, long long rowid);
// The same for a text value, into a string of its size: none, besides, in a
// database whose text is not UTF-8 (its bytes are not what
// sql_column_text gives).
std::optional<std::string> sql_read_text(sqlite3* db, const char* table, const char* column, long long rowid);
// Whether the bytes are the SQL function compress()'s output, which
// decompress() gives back as they were.
bool sql_is_compressed(const QByteArray& data);
bool sql_column_is_null(sqlite3_stmt* stmt, int n);

// Binders of parameter n (from 1); the library copies the value. An empty
// text or byte array binds nothing, so the parameter stays NULL.
void sql_bind_int(sqlite3_stmt* stmt, int n, int value);
void sql_bind_text(sqlite3_stmt* stmt, int n, std::string_view value);
void sql_bind_blob(sqlite3_stmt* stmt, int n, const void* data, int size);
void sql_bind_bytes(sqlite3_stmt* stmt, int n, const QByteArray& value);
// The bytes bound where they are, not copied (a topic's text with its
// pictures, of any size): the caller keeps them unchanged until the
// statement is finalised.
void sql_bind_blob_kept(sqlite3_stmt* stmt, int n, std::string_view data);
// A text bound where it is, as sql_bind_blob_kept binds bytes; an empty
// text binds nothing, as sql_bind_text.
void sql_bind_text_kept(sqlite3_stmt* stmt, int n, std::string_view value);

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

// One level of the connection's nested transaction, open while the guard
// lives: the constructor begins it, Commit commits it, and a guard left
// without Commit (an error on the way, or a failed Commit) rolls it back, so
// no path leaves a transaction open behind the caller. The rules of the
// routines above hold: an inner guard that rolls back makes the outermost
// Commit roll back and raise "Intermediate rolllback: transaction aborted".
// Failures of begin and commit raise ESqlError; a rollback that fails while
// the guard goes is written to the debug log, as nothing is left to raise it
// to.
class TSqlTransaction {
public:
    explicit TSqlTransaction(sqlite3* db);
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction&) = delete;
    TSqlTransaction& operator=(const TSqlTransaction&) = delete;

    // Commits this level; a second call does nothing.
    void Commit();

private:
    sqlite3* FDb;
    bool FOpen = true;
};
