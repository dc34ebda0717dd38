#include "foundation/program/LibraryPaths.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/sql/MkSqLite3Api.h"

#include <QFile>
#include <dlfcn.h>
#include <link.h>
#include <mutex>

namespace {

std::mutex PathLock;
QString SqlitePath;

// The loaded shared object whose file name begins with the prefix; empty
// when none is.
QString LoadedLibrary(const char* prefix) {
    struct Search {
        QByteArray prefix;
        QString found;
    } search{prefix, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            if (!info->dlpi_name || !info->dlpi_name[0])
                return 0;
            const QByteArray path(info->dlpi_name);
            if (!path.mid(path.lastIndexOf('/') + 1).startsWith(s->prefix))
                return 0;
            s->found = QFile::decodeName(path);
            return 1;
        },
        &search);
    return search.found;
}

// The file the address was loaded from: a shared library, or the program
// itself when the library is built into it.
QString FileOfAddress(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname || !info.dli_fname[0])
        return {};
    const QString path = QFile::decodeName(info.dli_fname);
    return path.contains(u'/') ? path : RunningExecutable();
}

} // namespace

QString GetSqliteDllPath() {
    std::lock_guard guard(PathLock);
    if (SqlitePath.isEmpty())
        SqlitePath = FileOfAddress(Sqlite3GetProc("sqlite3_libversion"));
    if (SqlitePath.isEmpty())
        throw ESqlite3DllNotFoundException();
    return SqlitePath;
}

QString GetHunspellDllPath() {
    return LoadedLibrary("libhunspell");
}

QString Get7zDllPath() {
    return LoadedLibrary("libarchive.");
}

void ForgetLibraryPaths() {
    std::lock_guard guard(PathLock);
    SqlitePath.clear();
}
