// The SQLite files the program reads: the user's highlights, verse lists
// and layouts, and a Bible's side index, each made with the program's own
// schema, then changed by the input (SQL statements that write rows, alter
// or drop tables) and read back through the program's readers. A damaged
// file gives the store's clear error, never a crash.
// The statements may only read and write the file's own tables: no other
// file is attached, no pragma runs, and a statement stops after a bounded
// amount of work.

#include "FuzzSupport.h"

#include "FuzzSql.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/versification/ovConst.h"
#include "store/TBHeadings.h"
#include "store/TBXrefs.h"
#include "store/TBibleHL.h"
#include "store/TLayouts.h"
#include "store/TVerseLists.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8000)
        return 0;
    // The tables' path names a file, as the user's files do; the rows live
    // in memory, made afresh for each input, so that a run costs no disk
    // writes.
    static const QString path = Fuzz::EmptyFile(QStringLiteral("fuzz.ovm"));
    static const Fuzz::TDatabaseTemplate schema([](sqlite3* made) {
        const TSharedConnection db(TSharedConnection(), made);
        TBibleHL(path, db, "highlight", false, QString()).CreateTable();
        TLayouts(path, db, "layouts", false, QString()).CreateTable();
        TVerseLists(path, db, "verselists", false, QString()).CreateTable();
        TBXrefs(path, db, "xrefs", false, QString(), true).CreateTable();
        TBHeadings(path, db, "headings", false, QString()).CreateTable();
    });
    try {
        TSharedConnection db = ShareConnection(schema.Copy());
        TBibleHL highlights(path, db, "highlight", false, QString());
        TLayouts layouts(path, db, "layouts", false, QString());
        TVerseLists lists(path, db, "verselists", false, QString());
        TBXrefs xrefs(path, db, "xrefs", false, QString(), true);
        TBHeadings headings(path, db, "headings", false, QString());
        if (!Fuzz::ApplyStatements(db.get(), std::string(Fuzz::Bytes(data, size))))
            return 0;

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
