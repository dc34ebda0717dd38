/*
 * Keeps pairs of packed verse numbers in an SQLite table, filled from the RX tags of verses during
 * indexing or pair by pair through edits, and answers range queries and statistics from it. Verse
 * numbers are taken apart with bit masks inside the SQL, so the table needs no separate book or
 * chapter columns. Table names go into the statements as text while values are bound, which is why
 * the constructor checks the name before it opens the connection. The table must exist before the
 * other statements are prepared. IndexVerse keeps its pattern and its insert between calls.
 */
#include "store/TBXrefs.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/system/DebugLog.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>

namespace {

// A packed verse is (book << 24) + (chapter << 16) + (verse << 8) + span; the decimal masks are
// 0x7F000000, 0xFF0000 and 0xFF00. Book 1, chapter 2, verse 3 with span 2 is 0x01020302 =
// 16909058. The view takes both numbers apart, and the trigger makes the view writable by packing
// the fields again; a null id there lets SQLite assign one. The statistics and deletions below
// repeat these masks, so a change of the packing touches them too.
constexpr std::string_view XrefsCreateSql =
    "create table if not exists %s(id integer primary key, vi1 int, vi2 int);"
    "create index if not exists %s_idx_vi1 on %s(vi1);"
    "create index if not exists %s_idx_vi2 on %s(vi2);"
    "CREATE VIEW IF NOT EXISTS %s_bcv as \r"
    "  select id, \r"
    "   (vi1 & 2130706432)>>24 fbi, \r"
    "   (vi1 & 16711680)>>16 fci, \r"
    "   (vi1 & 65280)>>8 fvi, \r"
    "   (vi1 & 255) fspan, \r"
    "   (vi2 & 2130706432)>>24 tbi, \r"
    "   (vi2 & 16711680)>>16 tci, \r"
    "   (vi2 & 65280)>>8 tvi, \r"
    "   (vi2 & 255) tspan from %s; \r"
    "CREATE TRIGGER IF NOT EXISTS %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(id,vi1,vi2) values \r"
    "    (new.id, (new.fbi<<24)+(new.fci<<16)+(new.fvi<<8)+(new.fspan), \r"
    "    (new.tbi<<24)+(new.tci<<16)+(new.tvi<<8)+(new.tspan)); \r"
    "end;";

// Groups: 1 the whole tag, 2-4 book, chapter, verse, 5 the optional end
// with its separator (6) and number (7), 8 a note after a blank.
constexpr const char* XrefsTagPattern = R"((<\s*RX\s*(\d+)\.(\d+)\.(\d+)(([\-\+\.\:])(\d+))?(\ .*)?\s*>))";

// False for a text that is no number or does not fit.
bool ParseDecimal(const std::string& text, TBCV& value) {
    // from_chars stops at the first character that is no digit without reporting an error, so the
    // end pointer is compared as well: "12x" fails there, and a number too large for TBCV fails
    // through ec.
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The pair a tag stands for: first the target's first verse with the span
// byte, last its last verse or 0. False when the numbers cannot be packed.
bool TagToPair(const ICaptureGroupCollection& groups, TBCVR& pair) {
    // For "<RX 1.2.3-5>" First is packed from 1, 2, 3 and Last from 1, 2, 5. Their verse indexes
    // differ by 2, so First leaves with span byte 2, as 0x01020302.
    int book = 0, chapter = 0, verse = 0;
    if (!TryStrToInt(groups.Item(2)->Value(), book) || !TryStrToInt(groups.Item(3)->Value(), chapter) ||
        !TryStrToInt(groups.Item(4)->Value(), verse))
        return false;
    // Numbers that cannot be packed raise ERangeError, which the catch below turns into false, so
    // one bad tag does not stop the indexing of the verse.
    try {
        pair.First = MakeBCV(book, chapter, verse);
        pair.Last = 0;
        if (groups.Item(5)->Success()) {
            int end = 0;
            if (!TryStrToInt(groups.Item(7)->Value(), end))
                return false;
            // Groups 6 and 7 lie inside group 5, so the separator has its one character here.
            const char separator = groups.Item(6)->Value().at(0);
            // After '-' or '.' the number is the end verse in the same chapter. After '+' or ':'
            // it counts verses onward from the first one, and may thus run into the next chapter:
            // "+3" ends three verse indexes later.
            if (separator == '-' || separator == '.') {
                pair.Last = MakeBCV(book, chapter, end);
            } else {
                // Added in 64 bits, because the number comes from the text and may be near the
                // limit of an int.
                const long long index = (long long)BCVToVerseIndex(pair.First) + end;
                if (index < 1 || index > BibleVerseCount) {
                    // An end outside the Bible gives the zero pair with true; whether the tag is
                    // accepted is then decided by IsValidBCVR in IndexVerse.
                    pair = {};
                    return true;
                }
                pair.Last = VerseIndexToBCV(int(index));
            }
        }
    } catch (const ERangeError&) {
        return false;
    }
    // -1 stands for a tag without an end and keeps the span byte as MakeBCV left it.
    const int lastIndex = pair.Last ? BCVToVerseIndex(pair.Last) : -1;
    if (lastIndex > 0) {
        // The span has one byte. An end before the first verse gives 0, and one more than 255
        // verses further on gives 255.
        const int span = std::clamp(lastIndex - BCVToVerseIndex(pair.First), 0, 255);
        pair.First = (pair.First & ~TBCV(0xFF)) | TBCV(span);
    }
    return true;
}

int AsInt(TBCV bcv) {
    // Parameters are bound as signed ints; GetXrefsInRange casts the columns back to TBCV.
    return int(bcv);
}

} // namespace

TBXrefs::TBXrefs(const QString& path, TSharedConnection connection, const std::string& tableName,
                 bool ownsConnection, const QString& description, bool isUserSet)
    : TSQLTable(path, tableName), FIsUserSet(isUserSet) {
    if (!IsValidTableName(tableName))
        throw Exception(GetMessageText("rc_xref_bad_table_name").replace(QStringLiteral("%s"), UTF8ToWide(tableName)));
    // Called from this body and not from the base constructor, where virtual calls would not yet
    // reach the overrides of this class.
    Open(std::move(connection), ownsConnection, description);
}

// Accepts "xrefs", "xrefs_1" and "xrefs_12". Refuses "xrefs_" (no digit), "xrefs1" (no underscore)
// and "xrefs_1a". The comparison is case-sensitive.
bool TBXrefs::IsValidTableName(const std::string& name) {
    constexpr std::string_view Base = "xrefs";
    if (name.compare(0, Base.size(), Base) != 0)
        return false;
    if (name.size() == Base.size())
        return true;
    // The shortest numbered name has two characters more than the base: the underscore and one
    // digit.
    if (name.size() < Base.size() + 2 || name[Base.size()] != '_')
        return false;
    return std::all_of(name.begin() + Base.size() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes a bare connection, so the sets of a file can be listed before a TBXrefs object exists for
// one of them.
std::vector<std::string> TBXrefs::RegisteredTables(sqlite3* db) {
    std::vector<std::string> names;
    TSqlStatement stmt = sql_prepare(db, "select value from config where name='table.xrefs'");
    while (sql_step(stmt.get())) {
        std::string name = sql_column_text(stmt.get(), 0);
        // Tested before the existence of the table, so a bad name raises even when no such table
        // is there. A valid name without a table is passed over silently.
        if (!IsValidTableName(name))
            throw Exception(GetMessageText("rc_xref_bad_table_name").replace(QStringLiteral("%s"), UTF8ToWide(name)));
        if (sql_table_exists(db, name))
            names.push_back(std::move(name));
    }
    return names;
}

void TBXrefs::CreateTable() {
    sqlite3* db = Connection();
    // The table and its config row are written together: if a statement raises before the commit,
    // neither remains.
    TSqlTransaction transaction(db);
    // A set is registered once, when its table is made.
    const bool isNew = !sql_table_exists(db, TableName());
    // Must run after isNew is read, since from here on the table exists in either case. Existing
    // objects are left as they are by "if not exists".
    sql_exec(db, WithTable(XrefsCreateSql));
    // The config table has to be there before the registration row is inserted.
    CreateConfigTable(db);
    if (isNew)
        sql_exec_params(db, "insert into config(name,value) values('table.xrefs',?)", {TableName()});
    transaction.Commit();
}

// The bounds are inclusive and compare the whole packed number, span byte included: a target
// 0x01020302 lies above a Last of 0x01020300. A target range is found by its first verse alone,
// not by the later verses it spans.
TBCVRs TBXrefs::GetXrefsInRange(const TBCVR& range, bool bothDirections) {
    sqlite3* db = Connection();
    const std::string sql =
        bothDirections ? WithTable("select vi1,vi2 from(   select vi1, vi2 from %s where (vi1>=? and vi1<=?)"
                                   "   union all   select vi1, vi2 from %s where (vi2>=? and vi2<=?) )"
                                   " order by vi1,vi2")
                       : WithTable("select vi1, vi2 from %s where (vi1>=? and vi1<=?) order by vi1,vi2");
    TSqlStatement stmt = sql_prepare(db, sql);
    // Odd parameters take the first bound and even ones the last, so the second half of the union
    // gets the same two values as 3 and 4.
    for (int n = 1; n <= (bothDirections ? 4 : 2); ++n)
        sql_bind_int(stmt.get(), n, AsInt(n % 2 ? range.First : range.Last));
    TBCVRs pairs;
    // Covers the stepping only; a failure while preparing or binding goes to the caller.
    try {
        while (sql_step(stmt.get()))
            pairs.push_back({TBCV(sql_column_int(stmt.get(), 0)), TBCV(sql_column_int(stmt.get(), 1))});
    } catch (const ESqlError& e) {
        // The pairs read so far are kept.
        ShowMessageBox(UTF8ToWide(e.LibraryMessage()), MB_OK | MB_ICONERROR);
    }
    return pairs;
}

// Compares both numbers completely, so the same target verse with another span byte counts as a
// different pair.
bool TBXrefs::XrefExists(const TBCVR& pair) {
    return sql_exec_params(Connection(), WithTable("select 1 from %s where vi1=? and vi2=? limit 1"),
                           {AsInt(pair.First), AsInt(pair.Last)});
}

// Counts the registrations of the whole file, not just the one of this set.
bool TBXrefs::HasRegisteredTables() {
    return sql_query_int(Connection(), "select count(*) from config where name='table.xrefs'", 0) > 0;
}

TBCVR TBXrefs::ParseXrefLink(const QString& text) {
    // Compiled at the first call and shared by the later ones.
    static const IRegexPtr pattern = RegexCreate(R"(.*_XREF_(\d+):(\d+).*)");
    const IMatchPtr match = pattern->Match(WideToUTF8(text));
    TBCVR pair;
    if (match->Success()) {
        const auto groups = match->Groups();
        // If the second number does not fit, the first has been filled already, so the whole pair
        // is reset and no half-read link gets out.
        if (!ParseDecimal(groups->Item(1)->Value(), pair.First) || !ParseDecimal(groups->Item(2)->Value(), pair.Last))
            pair = {};
    }
    return pair;
}

std::vector<int> TBXrefs::GetBookCounts() {
    // Books without a source have no row in the grouped result and keep this 0.
    std::vector<int> counts(BibleBookCount, 0);
    TSqlStatement stmt =
        sql_prepare(Connection(), WithTable("select (vi1 & 2130706432)>>24 bi, count(*) fbi from %s group by bi"));
    while (sql_step(stmt.get())) {
        const int book = sql_column_int(stmt.get(), 0);
        // The masked field can hold 0 to 127; a number that is no book would index outside the
        // vector.
        if (book >= 1 && book <= BibleBookCount)
            counts[size_t(book - 1)] = sql_column_int(stmt.get(), 1);
    }
    return counts;
}

// Made for stepping through the groups with offsets from 0 to CountChapters - 1. With sources in
// chapters 2 and 5, offset 1 answers chapter 5. SQLite takes an offset only after a limit, and
// limit -1 means none.
int TBXrefs::GetChapterCounts(int book, int offset, int& chapter) {
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select (vi1 & 16711680)>>16 ci, count(*) from %s"
                                                             " where (vi1 & 2130706432)>>24 = ? group by ci"
                                                             " limit -1 offset ?"));
    sql_bind_int(stmt.get(), 1, book);
    sql_bind_int(stmt.get(), 2, offset);
    if (!sql_step(stmt.get()))
        return 0;
    chapter = sql_column_int(stmt.get(), 0);
    return sql_column_int(stmt.get(), 1);
}

// The number of groups GetChapterCounts can step through for the same book; 0 when the book has no
// sources.
int TBXrefs::CountChapters(int book) {
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select count(distinct((vi1 & 16711680)>>16)) c from %s"
                                                             " where (vi1 & 2130706432)>>24 = ?"));
    sql_bind_int(stmt.get(), 1, book);
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

// The same stepping one level down, with CountVerses as the bound of the offset; verse stays
// unchanged when the offset is past the last group.
int TBXrefs::GetVerseCounts(int book, int chapter, int offset, int& verse) {
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select (vi1 & 65280)>>8 vi, count(*) from %s"
                                                             " where (vi1 & 2130706432)>>24 = ?"
                                                             " and (vi1 & 16711680)>>16 = ? group by vi"
                                                             " limit -1 offset ?"));
    sql_bind_int(stmt.get(), 1, book);
    sql_bind_int(stmt.get(), 2, chapter);
    sql_bind_int(stmt.get(), 3, offset);
    if (!sql_step(stmt.get()))
        return 0;
    verse = sql_column_int(stmt.get(), 0);
    return sql_column_int(stmt.get(), 1);
}

int TBXrefs::CountVerses(int book, int chapter) {
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select count(distinct((vi1 & 65280)>>8)) c from %s"
                                                             " where (vi1 & 2130706432)>>24 = ?"
                                                             " and (vi1 & 16711680)>>16 = ?"));
    sql_bind_int(stmt.get(), 1, book);
    sql_bind_int(stmt.get(), 2, chapter);
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

int TBXrefs::GetMaxPerVerse() {
    // Sorts by the second column, the count per source, so the one row kept is the largest.
    return sql_query_int(Connection(),
                         WithTable("select c from (select vi1, count(*) c from %s group by vi1 order by 2 desc limit 1)"),
                         0);
}

void TBXrefs::GetTestamentCounts(int& oldTestament, int& newTestament) {
    // A testament without sources gives no row, so both results start at 0.
    oldTestament = 0;
    newTestament = 0;
    // Integer division splits the books: 39 / 40 is 0 and 40 / 40 is 1. Numbers from 80 up give 2
    // or more and are counted in neither result.
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select (bi/40) tst, count(*) from"
                                                             " (select (vi1 & 2130706432)>>24 bi from %s)"
                                                             " group by tst order by 1"));
    while (sql_step(stmt.get())) {
        const int testament = sql_column_int(stmt.get(), 0);
        if (testament == 0)
            oldTestament = sql_column_int(stmt.get(), 1);
        else if (testament == 1)
            newTestament = sql_column_int(stmt.get(), 1);
    }
}

void TBXrefs::GetTotals(int& total, int& books, int& chapters, int& verses) {
    // The numbers are joined with a separator: book 1 chapter 12 is not
    // book 11 chapter 2.
    TSqlStatement stmt = sql_prepare(Connection(), WithTable("select count(*) Tot, count(distinct(bi)) bkTot,"
                                                             " count(distinct(bi || '.' || ci)) chTot,"
                                                             " count(distinct(bi || '.' || ci || '.' || vi)) vsTot"
                                                             " from (select (vi1 & 2130706432)>>24 bi,"
                                                             " (vi1 & 16711680)>>16 ci,"
                                                             " (vi1 & 65280)>>8 vi from %s)"));
    // An aggregate without "group by" yields one row even for an empty table, so an empty set
    // answers four zeros.
    if (!sql_step(stmt.get()))
        return;
    total = sql_column_int(stmt.get(), 0);
    books = sql_column_int(stmt.get(), 1);
    chapters = sql_column_int(stmt.get(), 2);
    verses = sql_column_int(stmt.get(), 3);
}

// The ungreedy option matters for the note group: a greedy ".*" would run on to the last '>' of
// the verse and swallow the tags between.
void TBXrefs::IndexVerse(TBCV verse, std::string_view verseText) {
    // A cheap scan that spares verses without the two letters the copy and the regular expression.
    if (!ContainsPair(verseText, 'R', 'X'))
        return;
    const std::string utf8Text(verseText);
    if (!FTagPattern)
        // Byte mode: the tag is ASCII, and the verse may be in a code page or
        // hold a stray byte.
        FTagPattern = RegexCreateWithOptions(XrefsTagPattern, RegexOptions::Ungreedy);
    if (!FInsert)
        FInsert = sql_prepare(Connection(), WithTable("insert into %s(vi1,vi2) values(?,?)"));
    // Collects the bad tags of the verse for a single message; the good ones are stored meanwhile.
    QString invalid;
    FTagPattern->ForEachMatch(utf8Text, [&](const IMatchPtr& match) {
        const auto groups = match->Groups();
        TBCVR pair;
        if (TagToPair(*groups, pair) && IsValidBCVR(pair)) {
            // The given verse is the source. Of the pair only First is stored, since its span byte
            // already carries the end; Last served the validity check.
            sql_bind_int(FInsert.get(), 1, AsInt(verse));
            sql_bind_int(FInsert.get(), 2, AsInt(pair.First));
            sql_step(FInsert.get());
            // SQLite refuses to bind to a stepped statement until it is reset, so the next tag
            // depends on this.
            sql_reset(FInsert.get());
        } else
            invalid += UTF8ToWide(groups->Item(1)->Value()) + u'\n';
    });
    if (invalid.isEmpty() || FIgnoreInvalid)
        return;
    const QString text = u"Invalid XREF(s) detected during indexing of " + QFileInfo(Path()).fileName() + u": " +
                         invalid + u"\nIt will be ignored\n\nWould you like to ignore similar errors for this module?";
    // Yes silences the message for the life of this object; invalid tags are left out either way.
    FIgnoreInvalid = ShowMessageBox(text, MB_YESNO | MB_ICONWARNING) == IDYES;
}

void TBXrefs::AddXref(TBCV source, TBCV target) {
    if (XrefExists({source, target}))
        return;
    sql_exec_params(Connection(), WithTable("insert into %s(vi1, vi2) values(?,?)"), {AsInt(source), AsInt(target)});
}

// Matches the complete packed source, span byte included.
int TBXrefs::DeleteFromVerse(TBCV source) {
    sql_exec_params(Connection(), WithTable("delete from %s where vi1=?"), {AsInt(source)});
    // Reports on the latest statement of the connection, so nothing may be executed between the
    // delete and this call.
    return ChangedRows();
}

int TBXrefs::DeleteXref(const TBCVR& pair) {
    sql_exec_params(Connection(), WithTable("delete from %s where vi1=? and vi2=?"),
                    {AsInt(pair.First), AsInt(pair.Last)});
    return ChangedRows();
}

int TBXrefs::DeleteAll() {
    sql_exec(Connection(), WithTable("delete from %s"));
    return ChangedRows();
}

// Uses the book of the given number alone; its chapter and verse are ignored.
int TBXrefs::DeleteBook(TBCV bcv) {
    sql_exec_params(Connection(), WithTable("delete from %s where (vi1 & 2130706432)>>24=?"), {BCVBook(bcv)});
    return ChangedRows();
}

// Uses book and chapter; the verse is ignored.
int TBXrefs::DeleteChapter(TBCV bcv) {
    sql_exec_params(Connection(),
                    WithTable("delete from %s where (vi1 & 2130706432)>>24=? and (vi1 & 16711680)>>16=?"),
                    {BCVBook(bcv), BCVChapter(bcv)});
    return ChangedRows();
}

void TBXrefs::DropTable() {
    sqlite3* db = Connection();
    // SQLite removes the indexes along with the table, and the insert trigger along with the view,
    // so neither needs a statement here.
    sql_exec(db, WithTable("drop table %s;"));
    sql_exec(db, WithTable("drop view %s_bcv;"));
    sql_exec_params(db, "delete from config where name='table.xrefs' and value=?", {TableName()});
    sql_exec_params(db, "delete from config where name=?", {"tables." + TableName() + ".description"});
}

void TBXrefs::MergeFromFile(const TBXrefs& source) {
    sqlite3* db = Connection();
    // Two sets of one file are both reachable through this connection; only another file has to be
    // attached.
    const bool attach = source.Path() != Path();
    if (attach)
        sql_exec_params(db, "attach database ? as source_db", {source.Path()});
    // Detached when the merge ends, also after a failure.
    struct TDetach {
        // A destructor that lets an exception out ends the program, so a failed detach is only
        // logged.
        sqlite3* db;
        bool active;
        ~TDetach() {
            if (!active)
                return;
            try {
                sql_exec(db, "detach database source_db");
            } catch (const ESqlError&) {
                DebugLogCaught(QStringLiteral("Merge source not detached"));
            }
        }
    } detach{db, attach};

    // A table left by an earlier merge that did not finish would make the create below fail.
    if (sql_table_exists(db, "tmptable"))
        sql_exec(db, "drop table tmptable");
    // Filled with the name of the source's table, while the statements below use this set's own.
    sql_exec(db, WithTable(attach ? "create table tmptable as select vi1,vi2 from source_db.%s"
                                  : "create table tmptable as select vi1,vi2 from %s",
                           source.TableName()));
    // Both sets must be in tmptable before the next statement empties this one.
    sql_exec(db, WithTable("insert into tmptable select vi1,vi2 from %s"));
    sql_exec(db, WithTable("delete from %s"));
    // Distinct works on the two columns, so a pair present in both sets comes back once: two pairs
    // merged with one they already contain stay two. The ids are not copied and are assigned anew.
    sql_exec(db, WithTable("insert into %s(vi1,vi2) select distinct * from tmptable"));
    sql_exec(db, "drop table tmptable");
}
