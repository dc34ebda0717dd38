/*
 * Old tables are reached through an installed reader and copied record by record by CopyV2Table,
 * which converts each field by its column's code. Verse lists go straight into the destination
 * with their ids raised above those already there. Highlighting can first go into staging tables,
 * where ids are shifted and matched by description before the rows join the file's own. The reader
 * is shared by the whole process, so it must be installed before a migration or a count meets an
 * existing file.
 */
#include "store/V2Migration.h"

#include "foundation/program/ovGlobals.h"
#include "foundation/sql/ovSQLite3.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"
#include "store/StoreSettings.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {

// A function-local static is built on first use, so a reader can be installed even during static
// initialisation.
TV2DatabaseOpener& Opener() {
    static TV2DatabaseOpener opener;
    return opener;
}

// A folder is refused like a missing file, and so is an empty entry of the path list.
bool IsFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The path that comes back may name no file, so callers test it with IsFile.
QString ChosenDatabase(const QString& path) {
    return path.isEmpty() ? FindV2UserDatabase() : path;
}

bool IsIntegerField(TV2FieldType type) {
    return type == TV2FieldType::SmallInt || type == TV2FieldType::Integer || type == TV2FieldType::Word ||
           type == TV2FieldType::AutoInc;
}

// The records of the table whose "type" field is one of the letters.
int CountTypes(IV2Database& db, const std::string& table, std::string_view types) {
    const std::unique_ptr<IV2Table> source = db.OpenTable(table);
    int count = 0;
    for (source->First(); !source->Eof(); source->Next()) {
        // Only a text of exactly one letter counts: with types "BC", the texts "B" and "C" add 1
        // each, while "BC" and an empty text add 0.
        const std::string type = source->AsString("type");
        count += type.size() == 1 && types.find(type[0]) != std::string_view::npos;
    }
    return count;
}

// The largest volume id of the file's highlighting (master and ranges), 0
// when it has none.
int MaxVolumeId(sqlite3* dest, const std::string& master, const std::string& ranges) {
    return std::max(sql_query_int(dest, "select max(volumeid) from " + master, 0),
                    sql_query_int(dest, "select max(volumeid) from " + ranges, 0));
}

} // namespace

TV2DatabaseOpener SetV2DatabaseOpener(TV2DatabaseOpener opener) {
    return std::exchange(Opener(), std::move(opener));
}

std::unique_ptr<IV2Database> OpenV2Database(const QString& path) {
    // A reader that answers null is treated like no reader; what it raises itself passes through.
    std::unique_ptr<IV2Database> db = Opener() ? Opener()(path) : nullptr;
    if (!db)
        throw EV2DatabaseError(QStringLiteral("The version 2 user database \"%1\" cannot be read: this program "
                                              "has no reader for its format")
                                   .arg(path));
    return db;
}

QString FindV2UserDatabase() {
    // Entries are tried in order and the first that is a file wins; the fallback at the end is
    // returned without a test.
    TTntStringList pieces;
    GlobalUtils::SplitStringW(Config::Read(StoreSettings::kUserFilePaths), u';', pieces);
    for (int i = 0; i < pieces.Count(); ++i)
        if (IsFile(pieces[i]))
            return pieces[i];
    // The old version's copy under Windows' virtual store has no place here:
    // the program folder is where an old database would have been put.
    return GetProgramFolder() + QStringLiteral("user.edb");
}

int CopyV2Table(IV2Database& db, const std::string& sourceTable, sqlite3* dest, const std::string& destTable,
                const std::vector<std::string>& destColumns, const std::vector<std::string>& sourceColumns,
                const std::vector<int>& codes, const TV2ConvertCallback& callback, int offset) {
    // The three lists run in parallel, index k pairing a source column with its code and its
    // destination. The check comes before any SQL, so a mismatch writes nothing.
    if (destColumns.size() != sourceColumns.size() || codes.size() != sourceColumns.size())
        throw EAssertionFailed("CopyV2Table: the column lists differ in length");
    const std::vector<std::string> marks(destColumns.size(), "?");
    TSqlStatement insert = sql_prepare(
        dest, "insert into " + destTable + "(" + GlobalUtils::JoinStrings(destColumns, ",") + ") values(" +
                  GlobalUtils::JoinStrings(marks, ",") + ");");
    const std::unique_ptr<IV2Table> source = db.OpenTable(sourceTable);
    TSqlTransaction transaction(dest);
    int count = 0;
    for (source->First(); !source->Eof(); source->Next()) {
        for (size_t k = 0; k < sourceColumns.size(); ++k) {
            const std::string& column = sourceColumns[k];
            const int parameter = int(k) + 1;
            const TV2FieldType type = source->FieldType(column);
            // A code acts only on its own kind of field: v2AddOffset on a text, or v2CommaToBar on
            // an integer, copies the value as it is. An index below 1 also passes unchanged, so 0
            // stays 0.
            if (IsIntegerField(type)) {
                int value = source->AsInteger(column);
                if (codes[k] == v2VerseIndex && value >= 1)
                    value = int(VerseIndexToBCV(value));
                else if (codes[k] == v2AddOffset)
                    value += offset;
                sql_bind_int(insert.get(), parameter, value);
            } else if (type == TV2FieldType::String || type == TV2FieldType::Memo) {
                // Conversions work on the old code page's bytes, before the change to UTF-8. A
                // callback must therefore return text in that code page too, or it would be
                // converted twice.
                std::string text = source->AsString(column);
                if (codes[k] == v2CommaToBar)
                    std::replace(text.begin(), text.end(), ',', '|');
                else if (codes[k] == v2Callback && callback)
                    text = callback(column, text, *source);
                sql_bind_text(insert.get(), parameter, GlobalUtils::CodePageToUTF8(text, CP_ACP));
            } else {
                // Types are looked at record by record, so an empty table raises nothing here. The
                // throw skips the commit, which undoes the records already inserted.
                throw EAssertionFailed("CopyV2Table: field " + column + " of " + sourceTable +
                                       " is neither an integer nor a text");
            }
        }
        sql_step(insert.get());
        // SQLite needs the reset before new values can be bound for the next record.
        sql_reset(insert.get());
        ++count;
    }
    sql_finalize(dest, insert);
    transaction.Commit();
    return count;
}

void MigrateV2VerseLists(const QString& path, sqlite3* dest, const std::string& masterTable,
                         const std::string& entryTable) {
    const QString file = ChosenDatabase(path);
    if (!IsFile(file))
        return;
    const std::unique_ptr<IV2Database> db = OpenV2Database(file);
    // Read once, before the first copy adds rows, and used for both tables so that entries still
    // point to their lists. With a largest id of 7, old list 3 becomes 10 and its entries' 3
    // becomes 10 as well.
    const int offset = sql_query_int(dest, "select max(vlid) from " + masterTable, 0);
    CopyV2Table(*db, "vl_default", dest, masterTable, {"title", "columns", "volorder", "vlid"},
                {"title", "columns", "bibleorder", "vlid"}, {v2Copy, v2Copy, v2CommaToBar, v2AddOffset}, {}, offset);
    CopyV2Table(*db, "vl_verses_default", dest, entryTable, {"vlid", "fvi", "tvi", "vol"},
                {"vlid", "viFrom", "viTo", "vol"}, {v2AddOffset, v2VerseIndex, v2VerseIndex, v2Copy}, {}, offset);
}

void MigrateV2Highlights(const QString& path, sqlite3* dest, bool merge, const std::string& masterTable,
                         const std::string& rangeTable) {
    try {
        const QString file = ChosenDatabase(path);
        // This outer transaction spans the staging tables and every nested copy, so a late failure
        // also undoes copies that had finished.
        TSqlTransaction transaction(dest);
        std::string master = masterTable;
        std::string ranges = rangeTable;
        if (merge) {
            master += "tmp";
            ranges += "tmp";
            // "limit 0" takes over the columns and their order but no rows, keys or constraints.
            // The same order is what lets the "select *" inserts at the end line up.
            sql_exec(dest, "create table " + master + " as select * from " + masterTable + " limit 0");
            sql_exec(dest, "create table " + ranges + " as select * from " + rangeTable + " limit 0");
        }
        if (IsFile(file)) {
            const std::unique_ptr<IV2Database> db = OpenV2Database(file);
            CopyV2Table(*db, "hl", dest, ranges, {"volumeid", "typ", "vi", "pos1", "pos2", "value"},
                        {"volume_id", "typ", "verse_idx", "pos1", "pos2", "value"},
                        {v2Copy, v2Copy, v2VerseIndex, v2Copy, v2Copy, v2Copy});
            CopyV2Table(*db, "hl_volumes", dest, master, {"volumeid", "descr"}, {"volume_id", "descr"},
                        {v2Copy, v2Copy});
            // Staged so that SQL can filter and rename: with range table "hl", the entry
            // "fmt.backclr" becomes "hl.fmt.backclr". The insert below leaves null names out of
            // its list because a single null there would keep "not in" from ever being true.
            sql_exec(dest, "create table config_tmp(n text, v text)");
            CopyV2Table(*db, "config", dest, "config_tmp", {"n", "v"}, {"name", "value"}, {v2Copy, v2Copy});
            // The recent-colour lists under the names the highlighting reads
            // ("<range table>.fmt.backclr"); a list the file has already
            // stays as the user left it.
            sql_exec(dest, "insert into config(name, value) select '" + rangeTable +
                               ".' || n, v from config_tmp where n like 'fmt.%' and '" + rangeTable +
                               ".' || n not in (select name from config where name is not null)");
            sql_exec(dest, "drop table config_tmp");
        }
        if (merge) {
            // The Bibles whose marks change read them again.
            if (TVolumeManager* volumes = VolumeManager()) {
                // Must run while the staged master still lists every incoming Bible; the delete
                // further down removes those the file already has.
                TSqlStatement names = sql_prepare(dest, "select descr from " + master);
                while (sql_step(names.get()))
                    if (const TVolumePtr volume = volumes->FindByName(UTF8ToWide(sql_column_text(names.get(), 0))))
                        volume->ResetMarkedVerses();
            }
            // Moves the old ids clear of the file's own, so that an unrelated Bible with the same
            // number is not taken for the file's. If the largest id in use is 5, the shift is 6:
            // old 0 becomes 6 and old 2 becomes 8.
            const int shift = MaxVolumeId(dest, masterTable, rangeTable) + 1;
            sql_exec(dest, "update " + master + " set volumeid=volumeid+" + std::to_string(shift));
            sql_exec(dest, "update " + ranges + " set volumeid=volumeid+" + std::to_string(shift));
            // Pairs the two ids of a Bible found on both sides by equal description. If the file
            // has it as 2 and its staged row is 8, the pair is newid 2, oldid 8.
            sql_exec(dest, "create table updtmp as select a.volumeid newid, b.volumeid oldid from " + masterTable +
                               " a, " + master + " b where a.descr=b.descr");
            // Ranges under 8 now go to 2. An id without a pair gives null in the subquery, and
            // ifnull then keeps the shifted id.
            sql_exec(dest, "update " + ranges + " set volumeid=ifnull((select newid from updtmp where oldid=" +
                               ranges + ".volumeid), " + ranges + ".volumeid)");
            // Paired Bibles keep the file's master row; only new ones are left to insert.
            sql_exec(dest, "delete from " + master + " where volumeid in (select oldid from updtmp)");
            sql_exec(dest, "insert into " + masterTable + " select * from " + master);
            sql_exec(dest, "insert into " + rangeTable + " select * from " + ranges);
            sql_exec(dest, "drop table updtmp;");
            sql_exec(dest, "drop table " + master);
            sql_exec(dest, "drop table " + ranges);
        }
        transaction.Commit();
    } catch (const std::exception&) {
        // The old highlighting is not the user's current work: a failed
        // migration leaves the file as it was and says nothing.
    }
}

int CountV2Rows(IV2Database& db, const std::string& table) {
    return db.OpenTable(table)->RecordCount();
}

bool CountV2UserData(const QString& path, TV2Counts& counts) {
    // Cleared first, so that both early returns leave zeros.
    counts = TV2Counts();
    const QString file = ChosenDatabase(path);
    if (!IsFile(file))
        return false;
    try {
        const std::unique_ptr<IV2Database> db = OpenV2Database(file);
        // Filled aside and handed over only when every table was read: if a later table is
        // missing, the earlier counts do not reach the caller.
        TV2Counts found;
        found.VerseLists = CountV2Rows(*db, "vl_default");
        found.Highlights = CountV2Rows(*db, "hl");
        found.Footnotes = CountV2Rows(*db, "fn_default");
        // Book and chapter notes share a table with the general subjects, told apart by the type
        // letter, so that table is walked instead of asked for its record count.
        found.VerseNotes = CountV2Rows(*db, "sn_default") + CountTypes(*db, "sub_default", "BC");
        found.SubjectNotes = CountTypes(*db, "sub_default", "G");
        counts = found;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
