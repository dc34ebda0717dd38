#pragma once
// Where the SQLite, Hunspell and archive libraries come from. The program
// links them, so nothing is written out of its resources: each function
// names the library file the running process has loaded, the SQLite one
// once per run (it is part of the program), the others at every call (empty
// when the program was built without that library: the feature is
// unavailable).

#include "foundation/base/ovExceptions.h"

#include <QString>

// No SQLite library at all ("sqlite3.dll not found in path").
class ESqlite3DllNotFoundException : public Exception {
public:
    ESqlite3DllNotFoundException() : Exception("sqlite3.dll not found in path") {}
};

QString GetSqliteDllPath();
// The spelling library (Hunspell).
QString GetHunspellDllPath();
// The archive library that reads ".7z", ".zip" and the other archive kinds.
QString Get7zDllPath();

// Forgets the remembered path (end of a run).
void ForgetLibraryPaths();
