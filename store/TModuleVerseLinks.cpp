// The verse lookups of modules that follow the Bible verse through their
// "rel_refs" table: a dictionary, book or media module ties its topics, or
// bookmarks inside them, to passages, and the book view asks which topic
// belongs to the verse on screen. Commentaries answer the same questions
// from their own rows (TCommentary).

#include "foundation/system/DebugLog.h"
#include "foundation/text/TextUtils.h"
#include "store/TModule.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

constexpr std::string_view BookmarkPrefix = "bkm:";

// The row's range: (fbi, fci, fvi) to (fbi, tci, tvi) from the given first
// column on; ERangeError for a number above 255.
TBCVR RelRefRange(sqlite3_stmt* row, int firstColumn) {
    // The table holds one book number per link, so both ends share it. The select must list fbi,
    // fci, fvi, tci, tvi side by side in this order; callers pass the index of fbi.
    const int book = sql_column_int(row, firstColumn);
    return {MakeBCV(book, sql_column_int(row, firstColumn + 1), sql_column_int(row, firstColumn + 2)),
            MakeBCV(book, sql_column_int(row, firstColumn + 3), sql_column_int(row, firstColumn + 4))};
}

// SQLite numbers parameters from 1, so Params[0] fills the first question mark.
TSqlStatement PrepareQuery(sqlite3* db, const TSqlQuery& query) {
    TSqlStatement stmt = sql_prepare(db, query.Sql);
    for (size_t i = 0; i < query.Params.size(); ++i)
        sql_bind_int(stmt.get(), int(i) + 1, query.Params[i]);
    return stmt;
}

// The text of a LIKE pattern that matches the text literally.
std::string EscapeLike(std::string_view text) {
    // In LIKE a percent sign stands for a run of characters and an underscore for a single one, so
    // "a_b" becomes "a\_b". The backslash counts only when the statement names it with escape, as
    // GetTopicRelRefs does.
    std::string escaped;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// typeid on the reference gives the class actually thrown. The demangler allocates its result with
// malloc, hence free as the deleter; when it fails, the raw name is used.
std::string ClassNameOf(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

} // namespace

// Always throws, and CommentExists depends on that: it has no return value after its catch block.
void TModule::RaiseLookupError(const char* operation, const std::exception& error) const {
    throw Exception(std::string("\"") + operation + "\" method for module \"" + WideToUTF8(FTitle) +
                    "\" raised exception: " + ClassNameOf(error) + ": " + error.what());
}

// Each value is pushed in the order of the question marks. The start of the range picks the level:
// no chapter asks for links to the whole book, no verse for links to whole chapters, otherwise for
// links that cover the verses. A topicId of 0 accepts links of any topic.
TSqlQuery TModule::BuildRelRefQuery(const TBCVR& range, int topicId) {
    const TBCV first = range.First;
    // A range of one verse may come without its end.
    const TBCV last = range.Last != 0 ? range.Last : range.First;
    TSqlQuery query{"select topic_id, fbi, fci, fvi, tci, tvi, id, topic_pos from rel_refs where ", {}};
    if (topicId != 0) {
        query.Sql += " topic_id=? and ";
        query.Params.push_back(topicId);
    }
    const int book = BCVBook(first);
    const int chapter = BCVChapter(first);
    if (chapter == 0) {
        query.Sql += "fbi=? and (fci=0 and tci=0 and fvi=0 and tvi=0) ";
        query.Params.push_back(book);
    } else if (BCVVerse(first) == 0) {
        // Two spans overlap when each begins no later than the other ends. Chapters 2 to 3 meet a
        // link to 3 to 5, as 2<=5 and 3>=3; its distance is |3-2| + |5-3| = 3, and the nearest
        // link is read first.
        const int lastChapter = BCVChapter(last) != 0 ? BCVChapter(last) : chapter;
        query.Sql +=
            "(fbi=?) and (?<=tci and ?>=fci) and (fvi=0 and tvi=0) order by abs(fci-?) + abs(tci-?) ";
        query.Params.insert(query.Params.end(), {book, chapter, lastChapter, chapter, lastChapter});
    } else {
        const int lastVerse = BCVVerse(last) != 0 ? BCVVerse(last) : BCVVerse(first);
        // Chapter and verse become one number that sorts in reading order, as a verse stays below
        // 256: 3:16 is 3*256+16 = 784. The SQL builds the same with a shift and needs its
        // parentheses, because + binds tighter than << there.
        const int start = chapter * 256 + BCVVerse(first);
        const int end = BCVChapter(last) * 256 + lastVerse;
        query.Sql += "(fbi=?) and (?<=tci and ?>=fci) and (?<=(tci<<8)+tvi and ?>=(fci<<8)+fvi) "
                     "order by abs((tci<<8)+tvi-?) + abs((fci<<8)+fvi-?) ";
        query.Params.insert(query.Params.end(), {book, chapter, BCVChapter(last), start, end, end, start});
    }
    return query;
}

int TModule::CommentExists(const TBCVR& range, TBCVR& found) const {
    int rowId = 0;
    return CommentExists(range, found, 0, rowId);
}

// Keeps the nearest link of each level while reading, then takes the narrowest level that has one.
// When the result is 0 for want of a link, found and rowId keep the caller's values.
int TModule::CommentExists(const TBCVR& range, TBCVR& found, int topicId, int& rowId) const {
    if (!FVerseBound)
        return 0;
    try {
        const TBCV first = range.First;
        const TBCV last = range.Last != 0 ? range.Last : range.First;
        const int book = BCVBook(first);
        const int chapter = BCVChapter(first);
        const int lastChapter = BCVChapter(last) != 0 ? BCVChapter(last) : chapter;
        // The levels asked, the narrowest first: the verses, their
        // chapters, the book (see BuildRelRefQuery).
        const bool verseLevel = chapter != 0 && BCVVerse(first) != 0;
        // A question for a whole chapter looks at chapter links even with FNoChapterFallback set;
        // the flag only stops a verse question from falling back to them. FNoBookFallback does the
        // same for book links.
        const bool chapterLevel = chapter != 0 && (!verseLevel || !FNoChapterFallback);
        const bool bookLevel = chapter == 0 || !FNoBookFallback;
        const int start = chapter * 256 + BCVVerse(first);
        const int end = BCVChapter(last) * 256 + (BCVVerse(last) != 0 ? BCVVerse(last) : BCVVerse(first));
        // The links of every level in one statement, weighed here: a sort
        // limited to one row per level made the library scan the table and
        // build a temporary one up to three times a call.
        TSqlQuery query{"select topic_id, fbi, fci, fvi, tci, tvi, id from rel_refs where fbi=? and (", {book}};
        if (topicId != 0) {
            query.Sql = "select topic_id, fbi, fci, fvi, tci, tvi, id from rel_refs where topic_id=? and fbi=? and (";
            query.Params = {topicId, book};
        }
        // The clause and its four values hang on the same condition; one without the other would
        // shift the parameters that follow.
        query.Sql += verseLevel ? "(?<=tci and ?>=fci and ?<=(tci<<8)+tvi and ?>=(fci<<8)+fvi) or " : "";
        if (verseLevel)
            query.Params.insert(query.Params.end(), {chapter, BCVChapter(last), start, end});
        query.Sql += "(fvi=0 and tvi=0 and ((?<=tci and ?>=fci) or (fci=0 and tci=0))))";
        query.Params.insert(query.Params.end(), {chapter, lastChapter});
        TSqlStatement stmt = PrepareQuery(Connection(), query);
        // The best row of each level: the nearest; of equal ones the first
        // read.
        struct TBest {
            bool Found = false;
            long long Distance = 0;
            int TopicId = 0;
            int RowId = 0;
            TBCVR Range;
        } best[3];
        const auto consider = [&stmt](TBest& level, long long distance) {
            if (level.Found && distance >= level.Distance)
                return;
            level = {true, distance, sql_column_int(stmt.get(), 0), sql_column_int(stmt.get(), 6),
                     RelRefRange(stmt.get(), 1)};
        };
        while (sql_step(stmt.get())) {
            const int fci = sql_column_int(stmt.get(), 2), fvi = sql_column_int(stmt.get(), 3);
            const int tci = sql_column_int(stmt.get(), 4), tvi = sql_column_int(stmt.get(), 5);
            const int from = (fci << 8) + fvi, to = (tci << 8) + tvi;
            // The statement mixes the levels, so each row is tested again, and one row may count
            // at several. Asked for 3:16 (784), a link to chapters 2 to 4 without verses runs from
            // 512 to 1024 and has distance 240 + 272 = 512; a link to 3:16-18 has distance 2 and
            // wins.
            if (verseLevel && chapter <= tci && BCVChapter(last) >= fci && start <= to && end >= from)
                consider(best[0], std::abs(to - end) + std::abs(from - start));
            if (fvi != 0 || tvi != 0)
                continue;
            if (chapterLevel && chapter <= tci && lastChapter >= fci)
                consider(best[1], std::abs(fci - chapter) + std::abs(tci - lastChapter));
            if (bookLevel && fci == 0 && tci == 0)
                consider(best[2], 0);
        }
        // The level outranks the distance: a far verse link is taken before an exact chapter link.
        for (const TBest& level : best)
            if (level.Found) {
                rowId = level.RowId;
                found = level.Range;
                return level.TopicId;
            }
        return 0;
    } catch (const std::exception& e) {
        RaiseLookupError("CommentExists", e);
    }
}

int TModule::FindTopicForVerseRef(const TBCVR& range) const {
    TBCVR found;
    return CommentExists(range, found);
}

void TModule::CommentsExist(const TBCVR& range, std::vector<std::string>& positions,
                            std::vector<int>& topicIds) const {
    try {
        const int firstVerse = BCVVerse(range.First);
        const int lastVerse = BCVVerse(range.Last);
        if (lastVerse != 0 && lastVerse < firstVerse)
            throw ERangeError(QStringLiteral("The range ends before it begins"));
        // One slot per verse: verses 4 to 8 give 5 slots, the first for verse 4. Slots that no
        // link fills keep an empty position and topic 0.
        const size_t count = lastVerse == 0 ? 1 : size_t(lastVerse - firstVerse + 1);
        positions.assign(count, std::string());
        topicIds.assign(count, 0);
        if (!FVerseBound)
            return;
        TSqlQuery query = BuildRelRefQuery(range, 0);
        // A whole-book question has no ordering, and its parameters must then stay complete.
        if (const size_t orderBy = query.Sql.find("order by"); orderBy != std::string::npos) {
            query.Sql.resize(orderBy);
            // The ordering's parameters are the last two.
            query.Params.resize(query.Params.size() - 2);
        }
        // The narrowest links first.
        query.Sql += " order by ((tci<<8)+tvi) - ((fci<<8)+fvi)";
        TSqlStatement stmt = PrepareQuery(Connection(), query);
        while (sql_step(stmt.get())) {
            const std::string position = sql_column_text(stmt.get(), 7);
            if (position.size() <= BookmarkPrefix.size() || !position.starts_with(BookmarkPrefix))
                continue;
            const int from = sql_column_int(stmt.get(), 3);
            const int to = sql_column_int(stmt.get(), 5);
            // Links that reach outside the asked verses are dropped whole, not trimmed; this also
            // keeps the index below inside the slots.
            if (from < firstVerse || to > lastVerse)
                continue;
            for (int verse = from; verse <= to; ++verse) {
                const size_t index = size_t(verse - firstVerse);
                // The first link to fill a slot stays, which is the narrowest. With links to
                // verses 5-5 and 4-6, verse 5 takes the first, verses 4 and 6 the second.
                if (topicIds[index] == 0) {
                    topicIds[index] = sql_column_int(stmt.get(), 0);
                    positions[index] = position.substr(BookmarkPrefix.size());
                }
            }
        }
    } catch (const std::exception& e) {
        RaiseLookupError("TModule.CommentsExist", e);
    }
}

// Takes the first row the table yields, in no set order. A caught error is logged and gives an
// empty range, while CommentExists raises it.
TBCVR TModule::GetTopicVerseRange(int topicId) const {
    if (!FVerseBound)
        return {};
    try {
        TSqlStatement stmt =
            sql_prepare(Connection(), "select fbi,fci,fvi,tci,tvi from rel_refs where topic_id=?");
        sql_bind_int(stmt.get(), 1, topicId);
        if (sql_step(stmt.get()))
            return RelRefRange(stmt.get(), 0);
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Verse range of topic ") + QString::number(topicId) +
                       QStringLiteral(" of \"") + FTitle + u'"');
    }
    return {};
}

std::string TModule::GetRelRefPosition(int topicId, const TBCVR& range) const {
    TBCVR found;
    int rowId = 0;
    // CommentExists picks the nearest link and reports its row id, so the position read below
    // belongs to exactly that link.
    if (CommentExists(range, found, topicId, rowId) == 0)
        return {};
    TSqlStatement stmt = sql_prepare(Connection(), "select topic_pos from rel_refs where id=?");
    sql_bind_int(stmt.get(), 1, rowId);
    return sql_step(stmt.get()) ? sql_column_text(stmt.get(), 0) : std::string();
}

void TModule::GetTopicRelRefs(int topicId, const std::string& prefix, TRelRefRecs& recs) {
    if (!FVerseBound)
        return;
    // Only the last answer is held: another topic or prefix replaces it, and a repeat of the same
    // pair does not read the table.
    if (FRelRefCache.Valid && FRelRefCache.TopicId == topicId && FRelRefCache.Prefix == prefix) {
        recs = FRelRefCache.Recs;
        return;
    }
    const std::string_view columns = "select id,topic_id,topic_pos,fbi,fci,fvi,tci,tvi from rel_refs ";
    TSqlStatement stmt =
        sql_prepare(Connection(), std::string(columns) +
                                      (prefix.empty() ? "where topic_id=?"
                                                      : "where topic_id=? and topic_pos like ? escape '\\'"));
    sql_bind_int(stmt.get(), 1, topicId);
    if (!prefix.empty())
        sql_bind_text(stmt.get(), 2, EscapeLike(prefix) + "%");
    // Positions are cut as wide text, so the length is taken after conversion; the UTF-8 byte
    // count is larger for letters outside ASCII.
    const qsizetype prefixLength = UTF8ToWide(prefix).size();
    TRelRefRecs found;
    while (sql_step(stmt.get())) {
        TRelRefRec rec;
        rec.Id = sql_column_int(stmt.get(), 0);
        rec.TopicId = sql_column_int(stmt.get(), 1);
        rec.Position = UTF8ToWide(sql_column_text(stmt.get(), 2));
        // With the prefix "bkm:", "bkm:a1" becomes "a1", while a position equal to the prefix is
        // kept whole.
        if (!prefix.empty() && prefixLength < rec.Position.size())
            rec.Position = rec.Position.mid(prefixLength);
        rec.Range = RelRefRange(stmt.get(), 3);
        found.push_back(std::move(rec));
    }
    // The cache must take its copy before the list is moved to the caller.
    FRelRefCache = {true, topicId, prefix, found};
    recs = std::move(found);
}
