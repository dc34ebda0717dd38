// The program's SQL functions on any text: REGEXP (patterns from the search
// box and from files) and Locate (search words); the unicode_no_case
// collation. Only the SQL error, never a crash.
// Input: pattern NUL subject.

#include "FuzzSupport.h"

#include "foundation/sql/ovSQLite3.h"
#include "search/SearchBnfParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    RegisterFindSearchWord();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4000)
        return 0;
    static TSqlConnection db = sql_open(QStringLiteral(":memory:"));
    const auto [pattern, subject] = Fuzz::SplitAt(Fuzz::Bytes(data, size), std::string_view("\0", 1));
    for (const char* sql : {"select ?2 regexp ?1", "select Locate(?2, ?1)",
                            "select ?1 < ?2 collate unicode_no_case"}) {
        try {
            TSqlStatement statement = sql_prepare(db.get(), sql);
            sql_bind_text(statement.get(), 1, pattern);
            sql_bind_text(statement.get(), 2, subject);
            sql_step(statement.get());
        } catch (const ESqlError&) {
        }
    }
    return 0;
}
