#pragma once
// The SQLite 3 library. It is linked into the program, and only the SQL
// layer (foundation/sql/ovSQLite3.h) calls it. The path routines are kept for
// start-up, which names the library it uses; nothing has to be found or
// loaded.

#include <QString>
#include <string>

// Stores the path, then makes the library ready (Sqlite3LoadLibrary). Every
// call does both again.
void Sqlite3SetLibraryPath(const QString& path);
QString Sqlite3LibraryPath();

// Initialises the linked library; raises when it cannot be initialised.
void Sqlite3LoadLibrary();

// Address of one exported function of the library, by name; raises
// "sqlite missing function %s" when there is none.
void* Sqlite3GetProc(const std::string& name);
