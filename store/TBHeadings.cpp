/*
 * Pulls section titles out of tagged verse text into an SQLite table and hands them back verse by
 * verse. IndexVerse adds a row for each tag pair with a title, and GetVerseHeading answers from a
 * one-chapter cache filled by a range query. Rows written for a chapter already cached stay unseen
 * until another chapter is asked for, so indexing has to come before reading.
 */
#include "store/TBHeadings.h"

#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"

namespace {

// The view splits vi into book, chapter and verse and drops its lowest byte; the trigger packs
// them again, so book 1, chapter 2, verse 3 is stored as 16777216 + 131072 + 768 = 16909056.
constexpr std::string_view HeadingsCreateSql =
    "create table if not exists %s(id integer primary key, vi int, pos int, level int, content text);"
    "create index if not exists %s_vi_idx on %s(vi);"
    "CREATE VIEW IF NOT EXISTS %s_bcv as \r"
    "  select id, \r"
    "   (vi & 2130706432)>>24 bi, \r"
    "   (vi & 16711680)>>16 ci, \r"
    "   (vi & 65280)>>8 vi, \r"
    "   pos, level, content from %s; \r"
    "CREATE TRIGGER IF NOT EXISTS %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(id,vi,pos,level,content) values (new.id, (new.bi<<24)+(new.ci<<16)+(new.vi<<8), \r"
    "    new.pos, new.level, new.content); \r"
    "end; ";

// Whatever name the object was given, the headings live in this table.
const std::string HeadingsTable = "headings";

// Groups: 1 the whole pair, 2 the level digit, 3 the title, 4 the closing
// tag's digit (not used). Ungreedy: the title ends at the first "Ts".
constexpr const char* HeadingsTagPattern = R"((<\s*TS(\d?)\s*>(.+)<\s*Ts(\d?)\s*>))";

} // namespace

TBHeadings::TBHeadings(const QString& path, TSharedConnection connection, const std::string& tableName,
                       bool ownsConnection, const QString& description)
    : TSQLTable(path, tableName) {
    Open(std::move(connection), ownsConnection, description);
}

void TBHeadings::CreateTable() {
    sqlite3* db = Connection();
    TSqlTransaction transaction(db);
    sql_exec(db, WithTable(HeadingsCreateSql, HeadingsTable));
    transaction.Commit();
}

void TBHeadings::IndexVerse(TBCV verse, std::string_view verseText) {
    // Verses that fail this test cost neither the string copy nor a regex run.
    if (!ContainsPair(verseText, 'T', 'S'))
        return;
    const std::string utf8Text(verseText);
    if (!FTagPattern)
        FTagPattern = RegexCreateWithOptions(HeadingsTagPattern, RegexOptions::Ungreedy);
    if (!FInsert)
        FInsert = sql_prepare(Connection(),
                              WithTable("insert into %s(vi, pos, level, content) values(?,?,?,?)", HeadingsTable));
    int removed = 0;
    FTagPattern->ForEachMatch(utf8Text, [&](const IMatchPtr& match) {
        const auto groups = match->Groups();
        const std::string digit = groups->Item(2)->Value();
        const std::string title = groups->Item(3)->Value();
        std::string level(TrimBlanks(std::string_view(digit)));
        // A tag without a digit, "<TS>", counts as level 1.
        if (level.empty())
            level = "1";
        const std::string content(TrimBlanks(std::string_view(title)));
        // In "<TS1>Abc<Ts>In the <TS2>Def<Ts>" the first pair gives 0 + 1 - 0 = 1 and is 12 bytes
        // long; the second starts at index 19 and gives 19 + 1 - 12 = 8.
        const int pos = match->Index() + 1 - removed;
        if (!content.empty()) {
            sql_bind_int(FInsert.get(), 1, int(verse));
            sql_bind_int(FInsert.get(), 2, pos);
            sql_bind_text(FInsert.get(), 3, level);
            sql_bind_text(FInsert.get(), 4, content);
            sql_step(FInsert.get());
            // The statement is kept for later headings and verses, and SQLite refuses new bindings
            // until it is reset.
            sql_reset(FInsert.get());
        }
        // An empty title stores nothing but still moves later headings.
        removed += match->Length();
    });
}

int TBHeadings::GetVerseHeading(TBCV verse, int n, QString& content, int& pos, int& level) {
    content.clear();
    // Keyed on the chapter asked for, so one without headings is not asked
    // again at every verse.
    if (!FCacheFilled || BCVBook(FCachedRef) != BCVBook(verse) || BCVChapter(FCachedRef) != BCVChapter(verse)) {
        FCache.clear();
        // Cleared before the query, so an exception while reading cannot leave a partial cache
        // marked as filled.
        FCacheFilled = false;
        int from = 0, to = 0;
        ChapterBounds(verse, from, to);
        TSqlStatement stmt = sql_prepare(
            Connection(), WithTable("select vi, content, pos, level from %s where vi>=? and vi<? order by vi",
                                    HeadingsTable));
        sql_bind_int(stmt.get(), 1, from);
        sql_bind_int(stmt.get(), 2, to);
        while (sql_step(stmt.get()))
            FCache.push_back({UTF8ToWide(sql_column_text(stmt.get(), 1)), TBCV(sql_column_int(stmt.get(), 0)),
                              sql_column_int(stmt.get(), 2), sql_column_int(stmt.get(), 3)});
        FCachedRef = verse;
        FCacheFilled = true;
    }
    int count = 0;
    for (const THeadingRec& rec : FCache) {
        // The query's order by vi makes this early exit possible.
        if (rec.Vi > verse)
            break;
        if (rec.Vi != verse)
            continue;
        // Counting goes on past the n-th heading because the total is returned; an n outside 1 to
        // that total leaves pos and level untouched.
        if (++count == n) {
            content = rec.Content;
            pos = rec.Pos;
            level = rec.Level;
        }
    }
    return count;
}
