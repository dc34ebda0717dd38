/*
 * Gives SQL statements a word search whose matcher is plugged in at run time. One atomic pointer
 * holds the matcher for the whole process, so a connection can be registered before or after the
 * matcher is set. When a statement calls the function, SqlLocate takes the pointer and LocateRow
 * decodes the two SQL values for it.
 */
#include "foundation/sql/ovSQLite3F.h"

#include "foundation/sql/MkSqLite3Api.h"
#include "foundation/text/TextUtils.h"

#include <atomic>
#include <exception>
#include <new>
#include <sqlite3.h>
#include <string_view>

namespace {

std::atomic<TFindSearchWordHook> gFindSearchWord{nullptr};

// Flags are read by position: "101sea" looks for the whole word "sea", without fold, in a UTF-8
// text. A flag missing from a short query counts as off.
bool LocateRow(TFindSearchWordHook find, sqlite3_value** argv) {
    const auto* queryText = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const QString query = UTF8ToWide(std::string_view(queryText ? queryText : "", size_t(sqlite3_value_bytes(argv[1]))));
    const auto flag = [&query](int i) { return query.size() > i && query[i] == u'1'; };
    const bool wholeWord = flag(0);
    const bool fold = flag(1);
    const bool utf8 = flag(2);
    const QString word = query.mid(3);

    const auto* data = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    const int size = data ? sqlite3_value_bytes(argv[0]) : 0;
    QString text;
    if (utf8) {
        text = UTF8ToWide(std::string_view(reinterpret_cast<const char*>(data), size_t(size)));
    } else { // UTF-16LE code units; an odd last byte is ignored
        text.resize(size / 2);
        auto* d = reinterpret_cast<char16_t*>(text.data());
        for (int i = 0; i < size / 2; ++i)
            d[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    }
    return find(word, text, fold, wholeWord);
}

void SqlLocate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Loaded once, so that clearing the hook on another thread cannot put a null between the test
    // and the call.
    const TFindSearchWordHook find = gFindSearchWord.load();
    if (!find) {
        sqlite3_result_error(ctx, "Locate: no search-word matcher is registered", -1);
        return;
    }
    // Exceptions must not unwind through SQLite's C frames, so failures become errors of the
    // statement.
    try {
        sqlite3_result_int(ctx, LocateRow(find, argv) ? 1 : 0);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

void SetFindSearchWordHook(TFindSearchWordHook hook) {
    gFindSearchWord.store(hook);
}

TFindSearchWordHook FindSearchWordHook() {
    return gFindSearchWord.load();
}

int RegisterLocateFunction(sqlite3* db) {
    return sqlite3_create_function(db, "Locate", 2, SQLITE_UTF16LE, nullptr, SqlLocate, nullptr, nullptr);
}
