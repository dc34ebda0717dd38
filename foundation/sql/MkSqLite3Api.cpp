/*
 * Initialises the SQLite library linked into the program and looks up its functions by name; the
 * path it keeps under a mutex is only stored and handed back, never used to load anything.
 */
#include "foundation/sql/MkSqLite3Api.h"

#include "foundation/base/ovExceptions.h"

#include <dlfcn.h>
#include <mutex>
#include <sqlite3.h>

namespace {

std::mutex gPathLock;
QString gLibraryPath;

} // namespace

void Sqlite3SetLibraryPath(const QString& path) {
    {
        std::lock_guard<std::mutex> guard(gPathLock);
        gLibraryPath = path;
    }
    Sqlite3LoadLibrary();
}

QString Sqlite3LibraryPath() {
    std::lock_guard<std::mutex> guard(gPathLock);
    return gLibraryPath;
}

void Sqlite3LoadLibrary() {
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        throw Exception("[" + std::to_string(rc) + "]: " + sqlite3_errstr(rc));
}

void* Sqlite3GetProc(const std::string& name) {
    // RTLD_DEFAULT searches what the process has already loaded.
    void* address = dlsym(RTLD_DEFAULT, name.c_str());
    if (!address)
        throw Exception("sqlite missing function " + name);
    return address;
}
