#include "store/TBParas.h"

#include "foundation/text/pcre5.h"

namespace {

constexpr std::string_view CreateSql =
    "create table %s(vi int, typ int);"
    "create index %s_vi_idx on %s(vi);"
    "CREATE VIEW %s_bcv as \r"
    "  select \r"
    "   (vi & 2130706432)>>24 bi, \r"
    "   (vi & 16711680)>>16 ci, \r"
    "   (vi & 65280)>>8 vi, \r"
    "   typ from %s; \r"
    "CREATE TRIGGER %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(vi,typ) values ((new.bi<<24)+(new.ci<<16)+(new.vi<<8), \r"
    "    new.typ); \r"
    "end; ";

const std::string ParagraphsTable = "paragraphs";

// A break tag followed by nothing but further tags up to the end of the
// verse; group 2 is the tag's name.
constexpr const char* TagPattern = R"((\s*<\s*(CM|CL|CI|BR|p)\s*/?\s*>\s*)(<[^>]+>)*$)";

constexpr int storedParagraph = 1;
constexpr int storedLineBreak = 2;
constexpr int storedCI = 3;

// Verses of the reference's chapter; 0 when the chapter is not in the
// versification.
int ChapterVerseCount(TBCV bcv) {
    if (GlobalUtils::BookChapterVerseToVerseIndex(BCVBook(bcv), BCVChapter(bcv), 1) < 1)
        return 0;
    return VersesPerChapter(GlobalUtils::BookChapterToChapterIndex(BCVBook(bcv), BCVChapter(bcv)));
}

} // namespace

TBParas::TBParas(const QString& path, TSharedConnection connection, const std::string& tableName,
                 bool ownsConnection, const QString& description)
    : TSQLTable(path, tableName) {
    Open(std::move(connection), ownsConnection, description);
}

void TBParas::CreateTable() {
    RunCreateSteps([](sqlite3* db) { sql_exec(db, WithTable(CreateSql, ParagraphsTable)); });
}

void TBParas::IndexVerse(TBCV verse, const std::string& utf8Text) {
    if (!FTagPattern)
        FTagPattern = RegexCreateWithOptions(TagPattern, RegexOptions::Caseless | RegexOptions::Ungreedy);
    const IMatchPtr match = FTagPattern->Match(utf8Text);
    if (!match->Success())
        return;
    // The pattern ignores case; the kinds do not.
    const std::string tag = match->Groups()->Item(2)->Value();
    const int typ = tag == "CM" || tag == "p" ? storedParagraph : tag == "CI" ? storedCI : storedLineBreak;
    sql_exec_params(Connection(), WithTable("insert into %s(vi, typ) values(?,?)"), {int(verse), typ});
}

int TBParas::GetParagraphMark(TBCV verse) {
    if (FCache.empty() || BCVBook(FCachedRef) != BCVBook(verse) || BCVChapter(FCachedRef) != BCVChapter(verse)) {
        FCache.clear();
        const int count = ChapterVerseCount(verse);
        if (count == 0)
            return markNone;
        FCachedRef = verse;
        FCache.assign(size_t(count), 0);
        int from = 0, to = 0;
        ChapterBounds(verse, from, to);
        TSqlStatement stmt = sql_prepare(
            Connection(), WithTable("select vi, typ from %s where vi>=? and vi<? order by vi", ParagraphsTable));
        sql_bind_int(stmt.get(), 1, from);
        sql_bind_int(stmt.get(), 2, to);
        while (sql_step(stmt.get())) {
            // A verse the chapter does not have has no place in the cache.
            const int verseNumber = BCVVerse(TBCV(sql_column_int(stmt.get(), 0)));
            if (verseNumber >= 1 && verseNumber <= count)
                FCache[size_t(verseNumber - 1)] = sql_column_int(stmt.get(), 1);
        }
    }
    const int verseNumber = BCVVerse(verse);
    if (verseNumber < 1 || verseNumber > int(FCache.size()))
        return markNone;
    switch (FCache[size_t(verseNumber - 1)]) {
    case storedParagraph:
        return markParagraph;
    case storedLineBreak:
        return markLineBreak;
    case storedCI:
        return markCI;
    default:
        return markNone;
    }
}
