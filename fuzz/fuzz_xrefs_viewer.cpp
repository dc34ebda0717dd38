// A cross-reference file the user adds from elsewhere ("Manage
// cross-references files"), as the organiser and the viewer read it: the
// file made with the program's schema (two sets, the second registered in
// the config table), changed by the input's SQL statements, its sets listed
// as the store lists them, and each set walked by the viewer's tree (every
// book, chapter and verse with its target cells, the statistics) and
// deleted from by book, chapter, verse and pair. A damaged file gives a
// clear error or an empty tree, never a crash, and the tree's counts never
// go below zero.

#include "FuzzSql.h"
#include "FuzzSupport.h"
#include "foundation/base/ovExceptions.h"
#include "store/TBXrefs.h"
#include "store/TUserDataManager.h"
#include "studytools/crossrefs/XrefsTreeModel.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

namespace {

void WalkTree(TXrefsTreeModel& model, const QModelIndex& parent, int depth) {
    if (model.canFetchMore(parent))
        model.fetchMore(parent);
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex at = model.index(row, 0, parent);
        FUZZ_CHECK(model.Count(at) >= 0);
        model.data(at);
        model.NodeTitle(at);
        for (int column = 1; column < model.columnCount() && column <= 8; ++column) {
            model.data(at.siblingAtColumn(column));
            model.PreviewRange(at.siblingAtColumn(column));
        }
        if (depth < 2)
            WalkTree(model, at, depth + 1);
    }
}

// Deletes the first thing of each kind the tree offers, then walks again.
void DeleteSome(TXrefsTreeModel& model) {
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex book = model.index(row, 0);
        if (model.rowCount(book) == 0)
            continue;
        const QModelIndex chapter = model.index(0, 0, book);
        if (model.rowCount(chapter) > 0) {
            const QModelIndex verse = model.index(0, 0, chapter);
            if (model.DeletionAt(verse.siblingAtColumn(model.columnCount() > 1 ? 1 : 0)) !=
                TXrefDeletion::None)
                model.Delete(verse.siblingAtColumn(model.columnCount() > 1 ? 1 : 0));
        }
        if (model.rowCount(book) > 0 && model.rowCount(model.index(0, 0, book)) > 0)
            model.Delete(model.index(0, 0, model.index(0, 0, book)));
        if (model.rowCount(book) > 0)
            model.Delete(model.index(0, 0, book));
        model.Delete(book);
        FUZZ_CHECK(model.Count(book) == 0);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8000)
        return 0;
    static const QString path = Fuzz::EmptyFile(QStringLiteral("fuzz.xrefs.ovm"));
    static const Fuzz::TDatabaseTemplate schema([](sqlite3* made) {
        const TSharedConnection db(TSharedConnection(), made);
        TBXrefs(path, db, "xrefs", false, QStringLiteral("First"), true).CreateTable();
        TBXrefs second(path, db, "xrefs_1", false, QStringLiteral("Second"), true);
        second.CreateTable();
        sql_exec(made, "CREATE TABLE IF NOT EXISTS config(name text, value text)");
        sql_exec(made, "insert into config(name, value) values('type', '10'), ('table.xrefs', 'xrefs_1')");
        sql_exec(made, "insert into xrefs(vi1, vi2) values(721424, 721425)");
        sql_exec(made, "insert into xrefs_1(vi1, vi2) values(16843008, 722176)");
    });
    try {
        TSharedConnection db = ShareConnection(schema.Copy());
        if (!Fuzz::ApplyStatements(db.get(), std::string(Fuzz::Bytes(data, size))))
            return 0;
        for (const std::string& name : TUserDataManager::ListXrefsTables(db.get())) {
            try {
                TBXrefs set(path, db, name, false, QString(), true);
                int total = 0, books = 0, chapters = 0, verses = 0, oldTestament = 0, newTestament = 0;
                set.GetTotals(total, books, chapters, verses);
                set.GetTestamentCounts(oldTestament, newTestament);
                TXrefsTreeModel model;
                model.Load(&set);
                FUZZ_CHECK(model.rowCount() == 66);
                WalkTree(model, QModelIndex(), 0);
                DeleteSome(model);
                WalkTree(model, QModelIndex(), 0);
            } catch (const Exception&) {
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
