// The SQLite files the program reads: the user's highlights, verse lists
// and layouts, and a Bible's side index, each made with the program's own
// schema, then changed by the input (SQL statements that write rows, alter
// or drop tables) and read back through the program's readers. A damaged
// file gives the store's clear error, never a crash.
// The statements may only read and write the file's own tables: no other
// file is attached, no pragma runs, and a statement stops after a bounded
// amount of work.

#include "FuzzSupport.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/versification/ovConst.h"
#include "store/TBHeadings.h"
#include "store/TBXrefs.h"
#include "store/TBibleHL.h"
#include "store/TLayouts.h"
#include "store/TVerseLists.h"

#include <QFile>
#include <sqlite3.h>

#include <memory>

namespace {

int OnlyTheFilesTables(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_TRANSACTION:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

int StopLongWork(void* steps) {
    return ++*static_cast<int*>(steps) > 20000;
}

void ApplyStatements(sqlite3* db, std::string sql) {
    int steps = 0;
    sqlite3_set_authorizer(db, OnlyTheFilesTables, nullptr);
    sqlite3_progress_handler(db, 100, StopLongWork, &steps);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000000);
    const char* tail = sql.c_str();
    while (*tail) {
        sqlite3_stmt* statement = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &statement, &next) != SQLITE_OK || next == tail) {
            sqlite3_finalize(statement);
            break;
        }
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
        tail = next;
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8000)
        return 0;
    std::string sql(Fuzz::Bytes(data, size));
    // VACUUM INTO writes another file.
    for (char& c : sql)
        if (c == '\0')
            c = ' ';
    if (QByteArray::fromStdString(sql).toLower().contains("vacuum"))
        return 0;

    const QString path = Fuzz::TemporaryFolder() + QStringLiteral("/fuzz.ovm");
    QFile::remove(path);
    try {
        TSharedConnection db = ShareConnection(sql_open(path));
        TBibleHL highlights(path, db, "highlight", false, QString());
        TLayouts layouts(path, db, "layouts", false, QString());
        TVerseLists lists(path, db, "verselists", false, QString());
        TBXrefs xrefs(path, db, "xrefs", false, QString(), true);
        TBHeadings headings(path, db, "headings", false, QString());
        highlights.CreateTable();
        layouts.CreateTable();
        lists.CreateTable();
        xrefs.CreateTable();
        headings.CreateTable();
        ApplyStatements(db.get(), sql);

        const TBCV verse = MakeBCV(43, 3, 16);
        TTagDataList marks;
        highlights.GetVerseMarks(QStringLiteral("KJV"), verse, marks);
        std::vector<bool> marked(BibleVerseCount + 1);
        highlights.LoadMarkedVerses(QStringLiteral("KJV"), marked);
        highlights.GetRecentList("colors");

        TNamedIds named;
        layouts.GetLayoutList(named);
        for (const TNamedId& layout : named)
            layouts.GetLayoutData(layout.Id);
        named.clear();
        lists.GetListTitles(named);
        for (const TNamedId& list : named) {
            int columns = 0;
            std::string widths;
            QString order;
            TVLRecs entries;
            try {
                lists.LoadList(list.Id, columns, widths, order, entries);
            } catch (const Exception&) {
            }
        }
        xrefs.GetXrefsInRange({MakeBCV(1, 1, 1), MakeBCV(66, 22, 21)}, true);
        headings.HasRows();
    } catch (const Exception&) {
    }
    return 0;
}
