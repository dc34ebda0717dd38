/*
 * Wraps the SQLite C interface in owning handles and turns failed opens, prepares and steps into
 * exceptions. Opening a connection sets a lock timeout and registers the program's SQL functions
 * and its collation, which last until the connection closes. A statement is prepared, bound,
 * stepped and finalized; sql_exec_params and the query helpers walk that whole path for a single
 * row. Transactions nest through a depth counter kept per connection in a map shared by all
 * threads, and only the outermost level sends begin, commit or rollback to the library.
 */
#include "foundation/sql/ovSQLite3.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/system/DebugLog.h"
#include "foundation/sql/MkSqLite3Api.h"
#include "foundation/sql/ovSQLite3F.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"

#include <QChar>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <unordered_map>
#include <zlib.h>

namespace {

[[noreturn]] void RaiseCode(int code, const char* message) {
    throw ESqlError(code, message ? message : "");
}

// ---- Transactions nested per connection -----------------------------------

struct TTransactionRec {
    int depth = 0;
    // Stays set until the next outermost begin, so that the outermost commit sees it and rolls
    // back instead.
    bool rolledBack = false; // a nested level rolled back
};

// Shared by every connection of every thread, hence guarded. An entry goes
// when its connection closes (ForgetConnection), so a new connection that
// happens to get the same address starts afresh.
std::mutex gTransactionLock;
std::unordered_map<sqlite3*, TTransactionRec> gTransactions;

TTransactionRec GetTransaction(sqlite3* db) {
    std::lock_guard<std::mutex> guard(gTransactionLock);
    const auto it = gTransactions.find(db);
    return it != gTransactions.end() ? it->second : TTransactionRec{};
}

void PutTransaction(sqlite3* db, const TTransactionRec& rec) {
    std::lock_guard<std::mutex> guard(gTransactionLock);
    gTransactions[db] = rec;
}

void ForgetConnection(sqlite3* db) {
    std::lock_guard<std::mutex> guard(gTransactionLock);
    gTransactions.erase(db);
}

// ---- State kept per connection ---------------------------------------------

// Lives as the user data of the connection's REGEXP function, so the library
// frees it when the connection closes. A connection runs one statement step
// at a time, so its REGEXP cache needs no lock while other threads use
// other connections.
struct TConnectionData {
    sqlite3* db;
    std::string pattern; // of the last compiled expression
    IRegexPtr regex;
};

void DestroyConnectionData(void* p) {
    auto* data = static_cast<TConnectionData*>(p);
    ForgetConnection(data->db);
    delete data;
}

// The text is asked for before the byte count, since fetching it may convert the value and the
// count then refers to the converted form. NULL gives an empty string.
std::string ValueText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string(text, size_t(sqlite3_value_bytes(value))) : std::string();
}

// ---- REGEXP ------------------------------------------------------------------

// pattern REGEXP-called as REGEXP(pattern, subject): 1 when the pattern
// matches anywhere in the subject, byte-wise and case-sensitive. A pattern
// is compiled only when it differs from the connection's previous one.
void SqlRegexp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* data = static_cast<TConnectionData*>(sqlite3_user_data(ctx));
    // No exception may pass through the library's C frames, so failures become an SQL error of the
    // running statement.
    try {
        std::string pattern = ValueText(argv[0]);
        if (!data->regex || pattern != data->pattern) {
            IRegexPtr regex = RegexCreate(pattern); // a failure keeps the previous entry
            data->regex = std::move(regex);
            data->pattern = std::move(pattern);
        }
        sqlite3_result_int(ctx, data->regex->IsMatch(ValueText(argv[1])) ? 1 : 0);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ---- compress, decompress, compressed --------------------------------------

constexpr unsigned char CompressionMarker[30] = {
    0x37, 0x51, 0xA0, 0x64, 0x78, 0x17, 0xA5, 0x17, 0x01, 0x09, 0xC1, 0x04, 0x18, 0xC9, 0xCA,
    0x00, 0x17, 0x43, 0x6D, 0xDE, 0x09, 0xA7, 0xE9, 0x4D, 0x30, 0x6A, 0x66, 0x63, 0x09, 0xF0,
};
constexpr int MarkerSize = int(sizeof CompressionMarker);

struct TValueBytes {
    const unsigned char* data;
    int size;
};

TValueBytes ValueBytes(sqlite3_value* value) {
    const auto* data = static_cast<const unsigned char*>(sqlite3_value_blob(value));
    const int size = sqlite3_value_bytes(value);
    return {data, data ? size : 0};
}

// The marker is a trailer behind the zlib stream. The size must exceed its 30 bytes, so a value of
// exactly 30 is plain data; the test also keeps the comparison from starting before the data.
bool HasMarker(const TValueBytes& bytes) {
    return bytes.size > MarkerSize &&
           std::memcmp(bytes.data + bytes.size - MarkerSize, CompressionMarker, MarkerSize) == 0;
}

void ResultBytes(sqlite3_context* ctx, const void* data, int size) {
    if (size == 0)
        sqlite3_result_zeroblob(ctx, 0); // empty, not NULL
    else
        sqlite3_result_blob(ctx, data, size, SQLITE_TRANSIENT);
}

void SqlCompress(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const TValueBytes in = ValueBytes(argv[0]);
    static const unsigned char none = 0;
    // The worst case for this input, so compress2 does not run out of room; MarkerSize more bytes
    // are taken for the trailer.
    uLongf size = compressBound(uLong(in.size));
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(size + MarkerSize));
    if (!buffer) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const int rc = compress2(buffer, &size, in.data ? in.data : &none, uLong(in.size), Z_BEST_COMPRESSION);
    if (rc != Z_OK) {
        sqlite3_free(buffer);
        sqlite3_result_error(ctx, zError(rc), -1);
        return;
    }
    std::memcpy(buffer + size, CompressionMarker, MarkerSize);
    // Passes ownership on: the library releases the buffer with sqlite3_free, which fits only
    // memory from its own allocator.
    sqlite3_result_blob64(ctx, buffer, size + MarkerSize, sqlite3_free);
}

// An inflate stream, ended whatever way its owner leaves.
struct TInflater {
    // Declared before ok, whose initialiser calls inflateInit on it; zeroed members make zlib use
    // its default allocator.
    z_stream z{};
    bool ok = inflateInit(&z) == Z_OK;
    ~TInflater() {
        if (ok)
            inflateEnd(&z);
    }
};

void Inflate(sqlite3_context* ctx, const TValueBytes& in) {
    // The stream carries no length: inflate in steps, never past the largest
    // value the connection accepts.
    const auto limit = size_t(sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1));
    TInflater inflater;
    z_stream& z = inflater.z;
    if (!inflater.ok) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    z.next_in = const_cast<Bytef*>(in.data);
    // At least 1, since the caller has checked the marker; the trailer is held back from zlib.
    z.avail_in = uInt(in.size - MarkerSize);
    std::string out;
    int rc = Z_OK;
    // Z_OK means progress without the end of the stream. Input cut short still ends the loop,
    // because inflate returns Z_BUF_ERROR once it can make no progress.
    while (rc == Z_OK) {
        const size_t used = out.size();
        // Below the limit the resize that follows always adds room for at least one byte.
        if (used >= limit) {
            sqlite3_result_error_toobig(ctx);
            return;
        }
        // A stored value of 100 bytes, trailer included, gets 4 * 100 + 256 = 656 bytes first; if
        // they fill up, the size doubles to 1312, then 2624, but never beyond the limit.
        out.resize(std::min(limit, std::max<size_t>(used * 2, 4 * size_t(in.size) + 256)));
        z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.avail_out = uInt(out.size() - used);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - z.avail_out);
    }
    if (rc != Z_STREAM_END) { // damaged or cut short
        sqlite3_result_error(ctx, z.msg ? z.msg : zError(rc), -1);
        return;
    }
    ResultBytes(ctx, out.data(), int(out.size()));
}

void SqlDecompress(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const TValueBytes in = ValueBytes(argv[0]);
    if (!HasMarker(in)) {
        // A value without the marker passes through as a blob, so decompress can be applied to
        // columns that mix both kinds. NULL comes out as an empty blob.
        ResultBytes(ctx, in.data, in.size);
        return;
    }
    try {
        Inflate(ctx, in);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

void SqlCompressed(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, HasMarker(ValueBytes(argv[0])) ? 1 : 0);
}

// ---- Collation unicode_no_case ---------------------------------------------

int CompareNoCase(void*, int size1, const void* text1, int size2, const void* text2) {
    // Folds one UTF-16 unit at a time, so characters beyond U+FFFF compare by their surrogate
    // halves as they stand. Indexes using this collation are stored in this order: change it and
    // they must be rebuilt.
    const QString a = UTF8ToWide(std::string_view(static_cast<const char*>(text1), size_t(size1)));
    const QString b = UTF8ToWide(std::string_view(static_cast<const char*>(text2), size_t(size2)));
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        const char32_t lx = QChar::toLower(char32_t(x));
        const char32_t ly = QChar::toLower(char32_t(y));
        if (lx != ly)
            return int(lx) - int(ly);
    }
    // All common units are equal, so the shorter text sorts first: "ab" against "ABC" gives 2 - 3
    // = -1.
    return int(a.size() - b.size());
}

void RegisterFunctions(sqlite3* db) {
    // The library owns this from the next call on: sqlite3_create_function_v2 runs the destructor
    // even when it fails, so it is not deleted here.
    auto* data = new TConnectionData{db, {}, nullptr};
    int rc = sqlite3_create_function_v2(db, "REGEXP", 2, SQLITE_UTF8, data, SqlRegexp, nullptr, nullptr,
                                        DestroyConnectionData);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "compress", 1, SQLITE_ANY, nullptr, SqlCompress, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "decompress", 1, SQLITE_ANY, nullptr, SqlDecompress, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "compressed", 1, SQLITE_ANY, nullptr, SqlCompressed, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation(db, "unicode_no_case", SQLITE_UTF8, nullptr, CompareNoCase);
    if (rc == SQLITE_OK)
        rc = RegisterLocateFunction(db);
    sql_check(db, rc);
}

} // namespace

ESqlError::ESqlError(int code, const std::string& libraryMessage)
    : Exception("[" + std::to_string(code) + "]: " + libraryMessage), FCode(code), FLibraryMessage(libraryMessage) {}

// This form accepts a connection with statements still open and finishes closing when the last is
// finalized, so owners may be destroyed in either order.
void TSqlCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

void TSqlFinalizer::operator()(sqlite3_stmt* stmt) const noexcept {
    sqlite3_finalize(stmt);
}

namespace {

TSqlConnection OpenDatabase(const QString& path, int flags) {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(WideToUTF8(path).c_str(), &handle, flags, nullptr);
    // Owned before rc is looked at, because SQLite usually hands out a handle even when opening
    // fails, and that one must be closed too.
    TSqlConnection db(handle);
    if (rc != SQLITE_OK) {
        const std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        db.reset();
        throw Exception("Error opening database: " + message);
    }
    sqlite3_busy_timeout(db.get(), 10000);
    RegisterFunctions(db.get());
    return db;
}

} // namespace

TSqlConnection sql_open(const QString& path) {
    return OpenDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

TSqlConnection sql_open_readonly(const QString& path) {
    return OpenDatabase(path, SQLITE_OPEN_READONLY);
}

// Row and done are successes of a step. The message is the connection's latest, so no other call
// may run on it between the failure and this check.
void sql_check(sqlite3* db, int resultCode) {
    if (resultCode != SQLITE_OK && resultCode != SQLITE_ROW && resultCode != SQLITE_DONE)
        RaiseCode(resultCode, sqlite3_errmsg(db));
}

// A reset alone keeps the bindings. Clearing them sets the parameters to NULL, which the binders
// that skip empty values rely on.
void sql_reset(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

int sql_changes(sqlite3* db) {
    return sqlite3_changes(db);
}

long long sql_last_insert_rowid(sqlite3* db) {
    return sqlite3_last_insert_rowid(db);
}

// Runs all statements of the text and discards their rows, where sql_prepare takes only the first.
void sql_exec(sqlite3* db, std::string_view sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        RaiseCode(rc, message.c_str());
    }
}

// Text after the first statement is ignored, and text holding no statement gives a null owner
// without raising.
TSqlStatement sql_prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt, nullptr);
    TSqlStatement owner(stmt);
    sql_check(db, rc);
    return owner;
}

bool sql_step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    RaiseCode(rc, sqlite3_errmsg(sqlite3_db_handle(stmt)));
}

// release() empties the owner first, so the statement is finalized once even if the check raises.
// A failure of the latest step comes back here as well.
void sql_finalize(sqlite3* db, TSqlStatement& stmt) {
    sql_check(db, sqlite3_finalize(stmt.release()));
}

bool sql_exec_params(sqlite3* db, std::string_view sql, const std::vector<TSqlValue>& values) {
    TSqlStatement stmt = sql_prepare(db, sql);
    using TKind = TSqlValue::TKind;
    for (size_t i = 0; i < values.size(); ++i) {
        const TSqlValue& v = values[i];
        const int n = int(i) + 1;
        switch (v.Kind()) {
        case TKind::Integer:
        case TKind::Boolean:
            sqlite3_bind_int(stmt.get(), n, v.Int());
            break;
        case TKind::Char:
        case TKind::String:
            sql_bind_text(stmt.get(), n, v.String());
            break;
        case TKind::WideString:
            sql_bind_text(stmt.get(), n, WideToUTF8(v.WideString()));
            break;
        case TKind::Pointer:
            // The byte count is the next element; its own parameter stays unbound.
            if (i + 1 >= values.size() || values[i + 1].Kind() != TKind::Integer)
                throw Exception("Unknown type in sql_exec_params method. Please, check");
            sql_bind_blob(stmt.get(), n, v.Pointer(), values[i + 1].Int());
            // Steps over the byte count: {pointer, size, 7} binds parameters 1 and 3 and leaves 2
            // NULL, so the SQL has to number its parameters accordingly.
            ++i;
            break;
        }
    }
    const bool row = sql_step(stmt.get());
    sql_finalize(db, stmt);
    return row;
}

int sql_column_count(sqlite3_stmt* stmt) {
    return sqlite3_column_count(stmt);
}

int sql_column_int(sqlite3_stmt* stmt, int n) {
    return sqlite3_column_int(stmt, n);
}

long long sql_column_int64(sqlite3_stmt* stmt, int n) {
    return sqlite3_column_int64(stmt, n);
}

bool sql_column_bool(sqlite3_stmt* stmt, int n) {
    return sqlite3_column_int(stmt, n) != 0;
}

// NULL and empty text both come back as an empty string; sql_column_is_null tells them apart. As
// in ValueText, the text has to be fetched before its size.
std::string sql_column_text(sqlite3_stmt* stmt, int n) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, n));
    const int size = sqlite3_column_bytes(stmt, n);
    return text && size > 0 ? std::string(text, size_t(size)) : std::string();
}

QByteArray sql_column_blob(sqlite3_stmt* stmt, int n) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, n));
    const int size = sqlite3_column_bytes(stmt, n);
    return data && size > 0 ? QByteArray(data, size) : QByteArray();
}

namespace {

// The value read by its row into bytes of the size made asks (a QByteArray
// or a std::string of exactly that size: a QByteArray grown by resize()
// takes room for more).
template <typename TMake>
auto ReadValueByRow(sqlite3* db, const char* table, const char* column, long long rowid, TMake make)
    -> std::optional<decltype(make(0))> {
    sqlite3_blob* blob = nullptr;
    // Fails for a missing row, and for a value that is neither text nor blob, such as NULL or a
    // number. The caller then gets no value rather than an exception.
    if (sqlite3_blob_open(db, "main", table, column, sqlite3_int64(rowid), 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return std::nullopt;
    }
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> open(blob, sqlite3_blob_close);
    const int size = sqlite3_blob_bytes(blob);
    auto bytes = make(size);
    if (size > 0 && sqlite3_blob_read(blob, bytes.data(), size, 0) != SQLITE_OK)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QByteArray> sql_read_blob(sqlite3* db, const char* table, const char* column, long long rowid) {
    return ReadValueByRow(db, table, column, rowid,
                          [](int size) { return QByteArray(size, Qt::Uninitialized); });
}

std::optional<std::string> sql_read_text(sqlite3* db, const char* table, const char* column,
                                         long long rowid) {
    // The blob interface returns the bytes as stored, without conversion, so they are UTF-8 only
    // in a database of that encoding.
    if (sql_query_string(db, "pragma main.encoding", std::string()) != "UTF-8")
        return std::nullopt;
    return ReadValueByRow(db, table, column, rowid, [](int size) { return std::string(size_t(size), '\0'); });
}

bool sql_is_compressed(const QByteArray& data) {
    return HasMarker({reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())});
}

bool sql_column_is_null(sqlite3_stmt* stmt, int n) {
    return sqlite3_column_type(stmt, n) == SQLITE_NULL;
}

void sql_bind_int(sqlite3_stmt* stmt, int n, int value) {
    sqlite3_bind_int(stmt, n, value);
}

// Empty text binds nothing: the parameter is NULL in a new or reset statement, but keeps its
// former value in one reused without sql_reset.
void sql_bind_text(sqlite3_stmt* stmt, int n, std::string_view value) {
    if (!value.empty())
        sqlite3_bind_text(stmt, n, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

void sql_bind_blob(sqlite3_stmt* stmt, int n, const void* data, int size) {
    sqlite3_bind_blob(stmt, n, data, size, SQLITE_TRANSIENT);
}

// Nothing is copied, so the bytes must stay alive and unchanged until the parameter is bound anew
// or the statement is finalized.
void sql_bind_blob_kept(sqlite3_stmt* stmt, int n, std::string_view data) {
    // Empty bytes as sql_bind_blob binds them: a blob of none, not NULL.
    sqlite3_bind_blob64(stmt, n, data.data() ? data.data() : "", sqlite3_uint64(data.size()), SQLITE_STATIC);
}

void sql_bind_text_kept(sqlite3_stmt* stmt, int n, std::string_view value) {
    if (!value.empty())
        sqlite3_bind_text64(stmt, n, value.data(), sqlite3_uint64(value.size()), SQLITE_STATIC, SQLITE_UTF8);
}

// An empty array leaves the parameter NULL, where sql_bind_blob_kept stores an empty blob.
void sql_bind_bytes(sqlite3_stmt* stmt, int n, const QByteArray& value) {
    if (!value.isEmpty())
        sqlite3_bind_blob(stmt, n, value.constData(), int(value.size()), SQLITE_TRANSIENT);
}

// The default is used only when no row comes; a first row holding NULL gives an empty string.
std::string sql_query_string(sqlite3* db, std::string_view sql, const std::string& defaultValue) {
    TSqlStatement stmt = sql_prepare(db, sql);
    std::string result = sql_step(stmt.get()) ? sql_column_text(stmt.get(), 0) : defaultValue;
    sql_finalize(db, stmt);
    return result;
}

// NULL in the first row reads as 0, not as the default.
int sql_query_int(sqlite3* db, std::string_view sql, int defaultValue) {
    TSqlStatement stmt = sql_prepare(db, sql);
    const int result = sql_step(stmt.get()) ? sqlite3_column_int(stmt.get(), 0) : defaultValue;
    sql_finalize(db, stmt);
    return result;
}

bool sql_table_exists(sqlite3* db, const std::string& name) {
    // The name is bound, never pasted into the SQL text.
    return sql_exec_params(db, "select 1 from sqlite_master where lower(name)=lower(?)", {name});
}

bool sql_column_exists(sqlite3* db, const std::string& table, const std::string& column) {
    return sql_exec_params(db,
                           "select 1 from sqlite_master as m, pragma_table_info(m.name) as c"
                           " where m.type='table' and m.name=? and c.name=? collate nocase",
                           {table, column});
}

void sql_begin_transaction(sqlite3* db) {
    TTransactionRec rec = GetTransaction(db);
    if (rec.depth == 0) {
        rec.rolledBack = false;
        sql_exec(db, "begin");
    }
    ++rec.depth;
    PutTransaction(db, rec);
}

void sql_commit_transaction(sqlite3* db) {
    TTransactionRec rec = GetTransaction(db);
    if (rec.depth <= 0)
        return;
    --rec.depth;
    PutTransaction(db, rec);
    // An inner commit only counts down; its changes stand or fall with the outermost level.
    if (rec.depth > 0)
        return;
    // Begin, begin, rollback, commit takes the depth through 1, 2, 1 and 0, and this last commit
    // finds the mark and undoes everything.
    if (rec.rolledBack) {
        // As in sql_rollback_transaction: the library may have ended the
        // transaction itself, and then the caller still learns of the abort.
        if (!sqlite3_get_autocommit(db))
            sql_exec(db, "rollback");
        // The stored depth is already 0, so a rollback the caller runs after this does nothing.
        throw Exception("Intermediate rolllback: transaction aborted");
    }
    try {
        sql_exec(db, "commit");
    } catch (...) {
        // Nothing was committed: the transaction stays open for the caller's
        // rollback.
        rec.depth = 1;
        PutTransaction(db, rec);
        throw;
    }
}

void sql_rollback_transaction(sqlite3* db) {
    TTransactionRec rec = GetTransaction(db);
    if (rec.depth <= 0)
        return;
    // The mark is for the levels outside: an inner rollback undoes nothing by itself, and later
    // statements still run in the open transaction.
    rec.rolledBack = true;
    --rec.depth;
    PutTransaction(db, rec);
    // The library itself may already have ended the transaction (after a
    // full disk, for one); then there is nothing to roll back.
    if (rec.depth == 0 && !sqlite3_get_autocommit(db))
        sql_exec(db, "rollback");
}

TSqlTransaction::TSqlTransaction(sqlite3* db) : FDb(db) {
    sql_begin_transaction(db);
}

TSqlTransaction::~TSqlTransaction() {
    if (!FOpen)
        return;
    try {
        sql_rollback_transaction(FDb);
    } catch (...) {
        DebugLogCaught(QStringLiteral("Rollback failed"));
    }
}

void TSqlTransaction::Commit() {
    // A second call after a successful one does nothing, so the level is not counted down twice.
    if (!FOpen)
        return;
    // A commit that raises leaves the level to the destructor's rollback.
    sql_commit_transaction(FDb);
    FOpen = false;
}
