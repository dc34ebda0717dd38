#pragma once
// The SQLite 3 library. It is linked into the program, so its entry points
// (sqlite3_close, sqlite3_changes, sqlite3_last_insert_rowid, sqlite3_reset,
// sqlite3_exec, sqlite3_free, sqlite3_errmsg, sqlite3_bind_blob,
// sqlite3_libversion, ...) are the library's own functions, declared by the
// header included here. The path routines are kept for start-up, which
// names the library it uses; nothing has to be found or loaded.

#include <sqlite3.h>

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
