#pragma once
// Damaged database files: SQLite's own check of a file, and the copy of what
// can still be read of a damaged one into a new file. The store uses them on
// the files it writes for the user (store/UserFileRepair.h), so that a
// damaged page is found before anything is written over it.

#include "foundation/sql/ovSQLite3.h"

#include <QString>
#include <string>
#include <vector>

// What SQLite's integrity check ("pragma integrity_check") finds wrong with
// the database, at most `limit` problems; none when it is sound. Damage that
// stops the check itself (a schema that cannot be read) is one problem, the
// library's message. A file that is no database at all raises ESqlError, as
// every statement on it does.
std::vector<std::string> sql_integrity_problems(sqlite3* db, int limit = 10);

// What sql_salvage carried over.
struct TSqlSalvage {
    int Tables = 0; // tables made in the new file
    int Rows = 0;   // rows copied into them
    // Tables whose rows could not all be read or written, and schema objects
    // (indexes, views, triggers) that could not be made, by name.
    std::vector<std::string> Incomplete;
};

// Makes a new database at target holding the schema of the database at
// source and every row that can still be read of it. The source is opened
// only for reading. A table is read in the order of its row ids; past a
// damaged page the read goes on at the first row id that can be reached
// again, so one damaged page costs only the rows on it. Indexes, views and
// triggers are made after the rows, and the AUTOINCREMENT counters are kept.
// Only schema entries that are one CREATE statement are made, with no other
// file attached and no pragma run. The target must not exist; on any
// failure (not even the schema can be read, the target cannot be written)
// it raises and leaves no target behind.
TSqlSalvage sql_salvage(const QString& source, const QString& target);
