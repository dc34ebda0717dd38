#include "store/TBParas.h"

#include "foundation/text/pcre5.h"

#include <string_view>

namespace {

constexpr std::string_view ParasCreateSql =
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
constexpr const char* ParasTagPattern = R"((\s*<\s*(CM|CL|CI|BR|p)\s*/?\s*>\s*)(<[^>]+>)*$)";

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The tag at the start of text (running to its end) is "<", blanks, one of
// the pattern's names in any case, blanks, an optional "/", blanks, ">".
bool IsBreakTag(std::string_view tag) {
    size_t i = 1;
    while (i < tag.size() && IsBlank(tag[i]))
        ++i;
    size_t nameEnd = i;
    while (nameEnd < tag.size() && !IsBlank(tag[nameEnd]) && tag[nameEnd] != '/' && tag[nameEnd] != '>')
        ++nameEnd;
    const std::string_view name = tag.substr(i, nameEnd - i);
    const char first = name.empty() ? '\0' : UpperAscii(name[0]);
    const char second = name.size() < 2 ? '\0' : UpperAscii(name[1]);
    const bool named = (name.size() == 1 && first == 'P') ||
                       (name.size() == 2 && ((first == 'C' && (second == 'M' || second == 'L' || second == 'I')) ||
                                             (first == 'B' && second == 'R')));
    if (!named)
        return false;
    i = nameEnd;
    while (i < tag.size() && IsBlank(tag[i]))
        ++i;
    if (i < tag.size() && tag[i] == '/')
        ++i;
    while (i < tag.size() && IsBlank(tag[i]))
        ++i;
    return i + 1 == tag.size() && tag[i] == '>';
}

// Where the pattern can match: a break tag followed by nothing but blanks
// and tags up to the end lies in the run of tags (and blanks) that ends the
// verse. Walked from the end, tag by tag, that run is short, where a search
// of the whole verse meets every Strong's tag of it. The place from which
// the run (with the blanks before it) begins, when it holds a break tag;
// npos otherwise.
size_t BreakTagRunStart(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    bool found = false;
    while (end > 0 && text[end - 1] == '>') {
        const size_t previous = end >= 2 ? text.rfind('>', end - 2) : std::string_view::npos;
        const size_t from = previous == std::string_view::npos ? 0 : previous + 1;
        // A break tag holds one "<", its first character.
        const size_t open = text.rfind('<', end - 1);
        if (open != std::string_view::npos && open >= from && IsBreakTag(text.substr(open, end - open)))
            found = true;
        // Any tag runs from the first "<" after the tag before it, blanks
        // between them allowed; anything else ends the run.
        size_t start = from;
        while (start < end && IsBlank(text[start]))
            ++start;
        if (start == end || text[start] != '<') {
            end = open != std::string_view::npos && open >= from ? open : end;
            break;
        }
        end = start;
        while (end > 0 && IsBlank(text[end - 1]))
            --end;
    }
    return found ? end : std::string_view::npos;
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
    sql_exec(db, WithTable(ParasCreateSql, ParagraphsTable));
    transaction.Commit();
}

void TBParas::IndexVerse(TBCV verse, std::string_view verseText) {
    const size_t runStart = BreakTagRunStart(verseText);
    if (runStart == std::string_view::npos)
        return;
    if (!FTagPattern)
        FTagPattern = RegexCreateWithOptions(ParasTagPattern, RegexOptions::Caseless | RegexOptions::Ungreedy);
    // Every match lies in the run, so the leftmost one is found there too.
    const IMatchPtr match = FTagPattern->Match(std::string(verseText.substr(runStart)));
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
