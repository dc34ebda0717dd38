#pragma once
// Fuzzed SQL statements applied to a file made with the program's own
// schema: they may only read and write the file's own tables (no other file
// is attached, no pragma runs) and a statement stops after a bounded amount
// of work. Text with "vacuum" in it (VACUUM INTO writes another file) is
// refused: false, nothing run.

#include "foundation/sql/ovSQLite3.h"

#include <functional>
#include <string>

namespace Fuzz {

bool ApplyStatements(sqlite3* db, std::string sql);

// A database made once, served afresh for each input: a new in-memory
// connection (with the program's SQL functions) holding a copy of it. Far
// cheaper than making the schema again for every input.
class TDatabaseTemplate {
public:
    explicit TDatabaseTemplate(const std::function<void(sqlite3*)>& make);
    TSqlConnection Copy() const;

private:
    std::string FImage;
};

} // namespace Fuzz
