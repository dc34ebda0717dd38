#include "store/TBParas.h"

#include "foundation/text/pcre5.h"

#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view CreateSql =
    "create table if not exists %s(vi int, typ int);"
    "create index if not exists %s_vi_idx on %s(vi);"
    "CREATE VIEW IF NOT EXISTS %s_bcv as \r"
    "  select \r"
    "   (vi & 2130706432)>>24 bi, \r"
    "   (vi & 16711680)>>16 ci, \r"
    "   (vi & 65280)>>8 vi, \r"
    "   typ from %s; \r"
    "CREATE TRIGGER IF NOT EXISTS %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(vi,typ) values ((new.bi<<24)+(new.ci<<16)+(new.vi<<8), \r"
    "    new.typ); \r"
    "end; ";

const std::string ParagraphsTable = "paragraphs";

// A break tag followed by nothing but further tags up to the end of the
// verse; group 2 is the tag's name.
constexpr const char* TagPattern = R"((\s*<\s*(CM|CL|CI|BR|p)\s*/?\s*>\s*)(<[^>]+>)*$)";

// Whether a "<" is followed (after blanks) by one of the pattern's tag names
// in any case: what the pattern needs, checked before it is run, since most
// verses have no break tag at all.
bool HasBreakTagName(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto upper = [&text](size_t i) { return i < text.size() ? char(std::toupper(uint8_t(text[i]))) : '\0'; };
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        size_t i = at + 1;
        while (i < text.size() && blank(text[i]))
            ++i;
        const char first = upper(i);
        const char second = upper(i + 1);
        if (first == 'P' || (first == 'C' && (second == 'M' || second == 'L' || second == 'I')) ||
            (first == 'B' && second == 'R'))
            return true;
    }
    return false;
}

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
    sqlite3* db = Connection();
    TSqlTransaction transaction(db);
    sql_exec(db, WithTable(CreateSql, ParagraphsTable));
    transaction.Commit();
}

void TBParas::IndexVerse(TBCV verse, const std::string& utf8Text) {
    if (!HasBreakTagName(utf8Text))
        return;
    if (!FTagPattern)
        FTagPattern = RegexCreateWithOptions(TagPattern, RegexOptions::Caseless | RegexOptions::Ungreedy);
    const IMatchPtr match = FTagPattern->Match(utf8Text);
    if (!match->Success())
        return;
    // The pattern ignores case; the kinds do not.
    const std::string tag = match->Groups()->Item(2)->Value();
    const int typ = tag == "CM" || tag == "p" ? storedParagraph : tag == "CI" ? storedCI : storedLineBreak;
    if (!FInsert)
        FInsert = sql_prepare(Connection(), WithTable("insert into %s(vi, typ) values(?,?)"));
    sql_bind_int(FInsert.get(), 1, int(verse));
    sql_bind_int(FInsert.get(), 2, typ);
    sql_step(FInsert.get());
    sql_reset(FInsert.get());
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
