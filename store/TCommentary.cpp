/*
 * Keeps a commentary's topics, each tied to a book, chapter and verse range by a row of
 * bible_refs, and shows them as a flat list or a tree. Loading reads the sorted rows in one pass
 * and fills the topic list, adding groups held only in memory where the full tree needs a parent.
 * The verse lookups query the table directly, so they also find topics that the loaded list leaves
 * out. Adding and saving write the related tables in one transaction, and the loaded topics follow
 * only by a reload or an update after the commit.
 */
#include "store/TCommentary.h"

#include "foundation/base/FileIO.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/BookNames.h"

#include <QDir>
#include <initializer_list>
#include <optional>

namespace {

// The first group ids count up from these with the loader's running
// number. Past that number's first 100 000 the two would meet, so later
// groups count from GroupIdsBeyond by a number of their own.
constexpr int BookGroupIdBase = 300000;
// The bases lie one GroupIdStep apart, so book groups take -300000 to -399999, chapter groups
// -400000 to -499999 and later groups -500000 downwards. Changing one constant means changing the
// others with it.
constexpr int ChapterGroupIdBase = 400000;
constexpr int GroupIdStep = 100000;
constexpr int GroupIdsBeyond = 500000;

// The book's short name; a number that is no book stands for itself.
QString BookCaption(int book) {
    // Book numbers come straight from stored rows, so the range is tested before the table of
    // names is asked.
    if (book < 1 || book > BibleBookCount)
        return QString::number(book);
    return BookInfos(book).Names[3];
}

// Serves both stored chapter rows and groups made in memory, so the two look alike in the tree.
QString ChapterCaption(int book, int chapter) {
    return BookCaption(book) + u' ' + QString::number(chapter) + u' ';
}

// Chapter 0 marks a row for the whole book and first verse 0 one for the whole chapter. Chapter 3
// with verses 16 to 18 ends in "16-18"; with an end of 16 or 0 it ends in "16" alone. Two blanks
// close a verse caption.
std::string RowCaption(int book, int chapter, int firstVerse, int lastVerse) {
    if (chapter == 0)
        return WideToUTF8(BookCaption(book));
    if (firstVerse == 0)
        return WideToUTF8(ChapterCaption(book, chapter));
    QString caption = BookCaption(book) + u' ' + QString::number(chapter) + ChapterVerseSeparator() +
                      QString::number(firstVerse);
    if (lastVerse > 0 && lastVerse != firstVerse)
        caption += u'-' + QString::number(lastVerse);
    caption += QStringLiteral("  ");
    return WideToUTF8(caption);
}

// Found of a lookup: the row's start, and its end when the row names one.
TBCVR RowRange(int book, int chapter, int firstVerse, int lastVerse) {
    return {MakeBCV(book, chapter, firstVerse), lastVerse != 0 ? MakeBCV(book, chapter, lastVerse) : 0};
}

// The query must select book, chapter, first verse and last verse side by side in this order,
// starting at firstColumn.
TBCVR RowRangeAt(sqlite3_stmt* row, int firstColumn) {
    return RowRange(sql_column_int(row, firstColumn), sql_column_int(row, firstColumn + 1),
                    sql_column_int(row, firstColumn + 2), sql_column_int(row, firstColumn + 3));
}

// A statement with its integer parameters bound in order.
TSqlStatement Prepare(sqlite3* db, std::string_view sql, std::initializer_list<int> params) {
    TSqlStatement stmt = sql_prepare(db, sql);
    // Parameters are numbered from 1, hence the increment before each bind. A value that several
    // question marks need has to be listed once for each of them.
    int n = 0;
    for (int value : params)
        sql_bind_int(stmt.get(), ++n, value);
    return stmt;
}

// All four numbers take part in the comparison: a row for verse 16 with end 0 and one with end 16
// are different keys, though both mean a single verse.
struct TRowKey {
    int Book, Chapter, FirstVerse, LastVerse;
    bool operator==(const TRowKey&) const = default;
};

} // namespace

TCommentary::TCommentary(TSqlConnection connection, TModuleConfig config, const QString& path)
    : TModule(TModuleKind::Commentary, std::move(connection), std::move(config), path) {}

std::unique_ptr<TCommentary> TCommentary::CreateNew(const QString& path, const QString& title,
                                                    const QString& description, const QString& about,
                                                    const std::string& contentType) {
    TNewModuleInfo info;
    info.Title = title;
    info.Description = description;
    info.About = about;
    info.ContentType = contentType;
    TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Commentary, path, info);
    // The configuration is read back from the new file while db still owns the connection; the
    // next statement moves it away.
    TModuleConfig config = ReadModuleConfig(db.get());
    auto commentary = std::make_unique<TCommentary>(std::move(db), std::move(config), path);
    // One transaction: each statement on its own would wait for the disk.
    TSqlTransaction transaction(commentary->Connection());
    commentary->BuildContentSearchIndex(true, false);
    transaction.Commit();
    return commentary;
}

// ---- Topic list ------------------------------------------------------------------

void TCommentary::SetAlphaTreeLevel(int level) {
    // The test relies on the flat layout having the lowest value and the Bible layout the highest.
    // Asking for the current level does not reload the list.
    if (level == AlphaTreeLevel() || level < CommentaryFlatLayout || level > CommentaryBibleLayout)
        return;
    LoadTopicList(level);
}

void TCommentary::LoadTopicList(int groupingLevel) {
    // Any value other than the flat and comments layouts loads as the Bible layout.
    const int layout = groupingLevel == CommentaryFlatLayout       ? CommentaryFlatLayout
                       : groupingLevel == CommentaryCommentsLayout ? CommentaryCommentsLayout
                                                                   : CommentaryBibleLayout;
    try {
        sqlite3* db = Connection();
        // The index is built on the first load and stays in the file. Its columns follow the sort
        // order of LoadLayout and start with book and chapter, by which the verse lookups filter.
        if (!sql_table_exists(db, "idx_bible_refs")) {
            Utils::ShowStatusText(GetMessageText("rc_bookview_indexing"));
            // A destructor restores the status text, so it also comes back when creating the index
            // throws.
            struct TRestore {
                ~TRestore() { Utils::RestoreStatusText(); }
            } restore;
            sql_exec(db, "create index idx_bible_refs on bible_refs(bi, ci, fvi, tvi)");
        }
        StartStopwatch();
        LoadLayout(layout);
        ShowStopwatchOnCapsShift(QStringLiteral("Commentary topics of ") + Title());
    } catch (const Exception&) {
        // The error ends here and the caller is not told. LoadLayout drops the old topics before
        // it reads, so the list may now be empty or hold only part of the rows.
        DebugLogCaught(QStringLiteral("Loading the topics of \"") + Title() + u'"');
        AppMessageBox(FormatMessage(GetMessageText("rc_bookview_loadtopics_err"), {Title()}), MB_ICONERROR);
    }
}

// One pass over rows sorted by book, chapter and verse. A book row has chapter 0 and a chapter row
// verse 0, so each comes before the rows that belong beneath it, and remembering the latest book
// and chapter topic is enough to find a parent.
void TCommentary::LoadLayout(int layout) {
    UnloadTopics();
    SetGroupingLevel(layout);
    const bool hide = CanHideTopics() && !ShowHiddenTopics();
    // The outer join keeps topics without a flags row; their hidden is null, which "hidden<>1"
    // alone would not accept. With "tvi desc", rows starting at the same verse come widest first:
    // 16-18 before 16-16.
    const char* sql =
        !hide
            ? "select topic_id, bi, ci, fvi, tvi, content_type from bible_refs order by bi, ci, fvi, tvi desc"
        : layout == CommentaryFlatLayout
            ? "select topic_id, bi, ci, fvi, tvi, content_type from bible_refs left outer join topics_flags "
              "on "
              "topic_id=id where hidden is null or hidden<>1 order by bi, ci, fvi, tvi"
            : "select topic_id, bi, ci, fvi, tvi, content_type from bible_refs left outer join topics_flags "
              "on "
              "topic_id=id where hidden is null or hidden<>1 order by bi, ci, fvi, tvi desc";

    TObjectListHashed& topics = TopicList();
    TTopic& root = RootTopic();
    // The topic goes to the list, and to the top level or its parent's
    // children.
    const auto place = [&](std::unique_ptr<TTopic> topic, TTopic* parent) {
        // The plain pointer is taken before the list receives the topic. Children hold such
        // pointers without owning them, so they last only as long as the list keeps its topics.
        TTopic* placed = topic.get();
        topics.Add(std::move(topic));
        if (parent) {
            placed->ParentId = parent->Id;
            parent->Children->push_back(placed);
        } else {
            placed->ParentId = 0;
            root.Children->push_back(placed);
        }
        return placed;
    };

    int order = 0;
    int groupsBeyond = 0;
    const auto groupId = [&](int base) {
        // The id uses the running number before makeGroup raises it. If the first row is book 43,
        // chapter 3, verse 16, the book group gets -300000, the chapter group -400001, and the
        // topic itself order 2.
        return order < GroupIdStep ? -(order + base) : -(GroupIdsBeyond + groupsBeyond++);
    };
    const auto makeGroup = [&](int id, std::string caption, int book, int chapter) {
        auto group = std::make_unique<TTopic>(id, std::move(caption), 0, order++);
        group->IsGroup = true;
        group->Range = {MakeBCV(book, chapter, 0), MakeBCV(book, chapter, 0)};
        group->Children = std::make_unique<std::vector<TTopic*>>();
        return group;
    };

    TTopic* bookTopic = nullptr; // with the book number of its range
    TTopic* chapterTopic = nullptr;
    std::optional<TRowKey> previous;
    TSqlStatement stmt = sql_prepare(Connection(), sql);
    sqlite3_stmt* row = stmt.get();
    while (sql_step(row)) {
        const int id = sql_column_int(row, 0);
        const TRowKey key{sql_column_int(row, 1), sql_column_int(row, 2), sql_column_int(row, 3),
                          sql_column_int(row, 4)};
        // Compared before previous is overwritten. The sort brings equal keys together, so looking
        // at one row back finds every repeat.
        const bool duplicate = previous && *previous == key;
        previous = key;
        // Stored ids are 1 or more: 0 is the root, and negative ids are the
        // groups made in memory.
        if (id < 1) {
            WarnInvalidTopicId(id);
            continue;
        }
        // A flags table with two rows for a topic joins its row twice.
        if (FindTopic(id))
            continue;
        auto topic =
            std::make_unique<TTopic>(id, RowCaption(key.Book, key.Chapter, key.FirstVerse, key.LastVerse));
        topic->ContentType = sql_column_text(row, 5);
        // The flat list shows every topic, even several with the same verses; the two tree layouts
        // below show only the first of them.
        if (layout == CommentaryFlatLayout) {
            place(std::move(topic), nullptr);
            continue;
        }
        if (duplicate)
            continue;
        topic->Range = {MakeBCV(key.Book, key.Chapter, key.FirstVerse),
                        MakeBCV(key.Book, key.Chapter, key.LastVerse)};
        const bool bookRow = key.Chapter == 0;
        const bool chapterRow = !bookRow && key.FirstVerse == 0;
        // -1 stands for "no topic yet" and matches no real book or chapter number, which spares
        // the comparisons below a null test.
        const auto bookOf = [](const TTopic* t) { return t ? BCVBook(t->Range.First) : -1; };
        const auto chapterOf = [](const TTopic* t) { return t ? BCVChapter(t->Range.First) : -1; };
        // Only book and chapter rows can become parents, and place needs their child list to
        // exist. Verse topics get none.
        if (bookRow || chapterRow)
            topic->Children = std::make_unique<std::vector<TTopic*>>();

        // This layout makes no groups: the tree consists of stored rows alone, and a topic without
        // a fitting parent moves up a level.
        if (layout == CommentaryCommentsLayout) {
            topic->Order = order++;
            if (bookRow) {
                bookTopic = place(std::move(topic), nullptr);
                chapterTopic = nullptr;
            } else if (chapterRow) {
                chapterTopic = place(std::move(topic), bookOf(bookTopic) == key.Book ? bookTopic : nullptr);
            } else if (chapterOf(chapterTopic) == key.Chapter &&
                       (!bookTopic || bookOf(bookTopic) == key.Book)) {
                place(std::move(topic), chapterTopic);
            } else {
                // Without a row for its own book the verse goes to the top level.
                place(std::move(topic), bookOf(bookTopic) == key.Book ? bookTopic : nullptr);
            }
            continue;
        }

        if (bookRow) {
            topic->Order = order++;
            bookTopic = place(std::move(topic), nullptr);
            chapterTopic = nullptr;
            continue;
        }
        // No row stands for the whole book, since it would have come first, so a group takes its
        // place.
        if (bookOf(bookTopic) != key.Book) {
            const int gid = groupId(BookGroupIdBase);
            bookTopic = place(makeGroup(gid, WideToUTF8(BookCaption(key.Book)), key.Book, 0), nullptr);
            // The chapter test below compares chapter numbers only. Without this reset, chapter 3
            // of the new book would be put under chapter 3 of the one before.
            chapterTopic = nullptr;
        }
        if (chapterRow) {
            topic->Order = order++;
            chapterTopic = place(std::move(topic), bookTopic);
            continue;
        }
        // Also true right after a change of book, when there is no chapter topic. Verses of a
        // chapter that has no row of its own are gathered under a group.
        if (chapterOf(chapterTopic) != key.Chapter) {
            const int gid = groupId(ChapterGroupIdBase);
            chapterTopic = place(
                makeGroup(gid, WideToUTF8(ChapterCaption(key.Book, key.Chapter)), key.Book, key.Chapter),
                bookTopic);
        }
        // Numbered after any groups made for it, so parents have lower order numbers than their
        // children.
        topic->Order = order++;
        place(std::move(topic), chapterTopic);
    }
}

// ---- Verse lookups ---------------------------------------------------------------

int TCommentary::CommentExists(const TBCVR& range, TBCVR& found) const {
    // Cleared first, so a miss leaves an empty range and not the caller's old one.
    found = {};
    try {
        const int book = BCVBook(range.First);
        const int chapter = BCVChapter(range.First);
        const int verse = BCVVerse(range.First);
        // A range without an end is looked up as the single verse it starts with.
        const int end = BCVVerse(range.Last) != 0 ? BCVVerse(range.Last) : verse;
        // The few rows of the book and chapter are weighed here: a sort
        // limited to one row makes the library build a temporary table for
        // every call, which costs far more than the lookup.
        TSqlStatement stmt =
            Prepare(Connection(),
                    "select topic_id, bi, ci, fvi, tvi from bible_refs where bi=? and (ci=? or ci=0) and "
                    "((?>=fvi and (?<=tvi or tvi=0)) or (tvi<>0 and ?>=fvi and ?<=tvi) or "
                    "(tvi<>0 and ?<=fvi and ?>=tvi) or (fvi=0))",
                    {book, chapter, verse, verse, end, end, verse, end});
        // The most specific row: the highest first verse + chapter * 1000 +
        // book * 1000000; of equal ones the first read.
        std::optional<TRowKey> best;
        int bestId = 0;
        long long bestOrder = 0;
        while (sql_step(stmt.get())) {
            const TRowKey row{sql_column_int(stmt.get(), 1), sql_column_int(stmt.get(), 2),
                              sql_column_int(stmt.get(), 3), sql_column_int(stmt.get(), 4)};
            // Verse 16 of chapter 3 in book 43 weighs 43003016, the row for that chapter 43003000
            // and the one for the book 43000000. A verse comment therefore wins over a chapter
            // comment, and that over a book comment.
            const long long order = row.FirstVerse + row.Chapter * 1000LL + row.Book * 1000000LL;
            if (!best || order > bestOrder) {
                best = row;
                bestId = sql_column_int(stmt.get(), 0);
                bestOrder = order;
            }
        }
        if (!best)
            return 0;
        found = RowRange(best->Book, best->Chapter, best->FirstVerse, best->LastVerse);
        return bestId;
    } catch (const std::exception& e) {
        // Nothing is returned after this call, so a failed query has to leave as an exception and
        // is not mistaken for "no comment".
        RaiseLookupError("CommentExists", e);
    }
}

void TCommentary::CommentsExist(const TBCVR& range, std::vector<std::string>& positions,
                                std::vector<int>& topicIds) const {
    try {
        const int book = BCVBook(range.First);
        const int chapter = BCVChapter(range.First);
        const int verse = BCVVerse(range.First);
        const int end = BCVVerse(range.Last);
        // Tested before the count is formed: verses 18 to 16 would give -1, which turns into a
        // huge size.
        if (end != 0 && end < verse)
            throw ERangeError(QStringLiteral("The range ends before it begins"));
        // One entry for each verse, both ends included: 16 to 18 gives 3. An id of 0 means no
        // topic, and the position strings stay empty.
        const size_t count = end == 0 ? 1 : size_t(end - verse + 1);
        positions.assign(count, std::string());
        topicIds.assign(count, 0);
        TSqlStatement stmt =
            Prepare(Connection(),
                    "select topic_id, -fvi+ci*1000+bi*1000000 OrderID, fvi,tvi from bible_refs "
                    "where bi=? and ci=? and ((?>=fvi and ?<=tvi) or (?>=fvi and ?<=tvi) or "
                    "(?<=fvi and ?>=tvi)) order by OrderID desc",
                    {book, chapter, verse, verse, end, end, verse, end});
        while (sql_step(stmt.get())) {
            const int from = sql_column_int(stmt.get(), 2);
            const int to = sql_column_int(stmt.get(), 3);
            // The query also returns rows that only overlap the range. Dropping those that stick
            // out keeps the index v - verse within the vectors.
            if (to < from || from < verse || to > end)
                continue;
            const int id = sql_column_int(stmt.get(), 0);
            // Rows arrive with the lowest first verse first, and an entry once set is kept. For 16
            // to 18, topic 7 on 16-17 and topic 9 on 17-18 give 7, 7, 9.
            for (int v = from; v <= to; ++v)
                if (int& entry = topicIds[size_t(v - verse)]; entry == 0)
                    entry = id;
        }
    } catch (const std::exception& e) {
        RaiseLookupError("CommentExists/2", e);
    }
}

// Looks for a comment on the verse itself; unlike CommentExists it does not fall back to the
// chapter or book row. found is written only on a hit.
int TCommentary::CommentExistForVerse(TBCV verse, TBCVR& found) const {
    try {
        const int v = BCVVerse(verse);
        // The sort value is 0 for a row of one verse, whether its end is 0 or equals its start, so
        // that row wins. Otherwise narrow ranges are favoured: for verse 5, 4-6 gives 12 and comes
        // before 1-10 with 90.
        TSqlStatement stmt = Prepare(
            Connection(),
            "select topic_id, tvi*(tvi-fvi), bi, ci, fvi, tvi from bible_refs where bi=? and ci=? and "
            "(((tvi=fvi or tvi=0) and fvi=?) or (tvi<>0 and ?>=fvi and ?<=tvi))order by 2 limit 1",
            {BCVBook(verse), BCVChapter(verse), v, v, v});
        if (!sql_step(stmt.get()))
            return 0;
        found = RowRangeAt(stmt.get(), 2);
        return sql_column_int(stmt.get(), 0);
    } catch (const std::exception& e) {
        RaiseLookupError("CommentExistForVerse", e);
    }
}

TBCVR TCommentary::GetTopicVerseRange(int topicId) const {
    TBCVR range;
    try {
        TSqlStatement stmt =
            Prepare(Connection(), "select bi,ci,fvi,tvi from bible_refs where topic_id=?", {topicId});
        if (sql_step(stmt.get()))
            range = RowRangeAt(stmt.get(), 0);
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Verse range of topic ") + QString::number(topicId) +
                       QStringLiteral(" of \"") + Title() + u'"');
    }
    // Groups made in memory have no row, so their range comes from the loaded topic. The same way
    // out serves when the query failed.
    if (range.First == 0)
        if (const TTopic* topic = FindTopic(topicId))
            range = topic->Range;
    return range;
}

std::string TCommentary::GetRelRefPosition(int, const TBCVR&) const {
    return {};
}

void TCommentary::GetTopicRelRefs(int, const std::string&, TRelRefRecs& recs) {
    // Emptied so that the caller does not go on with entries of an earlier topic.
    recs.clear();
}

// ---- Topics of ranges ------------------------------------------------------------

int TCommentary::FindTopicByRange(const TBCVR& range) const {
    // Finds a topic with exactly these verses; one that merely overlaps them does not count.
    const TBCV first = range.First;
    const TBCV last = range.Last;
    if (first == 0)
        return 0;
    // A row holds one book and one chapter for both its ends, so a range across chapters can match
    // none.
    if (last != 0 && (BCVBook(last) != BCVBook(first) || BCVChapter(last) != BCVChapter(first)))
        return 0;
    const int book = BCVBook(first);
    const int chapter = BCVChapter(first);
    const int verse = BCVVerse(first);
    // 16 to 18 needs a row with just these ends. Verse 16 alone, or 16 to 16, accepts a row whose
    // end is 16 or 0, the two ways a single verse is stored.
    TSqlStatement stmt =
        last != 0 && BCVVerse(last) != verse
            ? Prepare(Connection(), "select topic_id from bible_refs where bi=? and ci=? and fvi=? and tvi=?",
                      {book, chapter, verse, BCVVerse(last)})
            : Prepare(Connection(),
                      "select topic_id from bible_refs where bi=? and ci=? and fvi=? and (tvi=fvi or tvi=0)",
                      {book, chapter, verse});
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

// A book lists all its rows, a chapter all of that chapter, and a verse the rows that begin there:
// 16-18 is listed for 16 but not for 17. The results are appended to target.
void TCommentary::ListTopicsForReference(TNamedIds& target, TBCV reference) const {
    const int book = BCVBook(reference);
    const int chapter = BCVChapter(reference);
    const int verse = BCVVerse(reference);
    TSqlStatement stmt =
        chapter == 0 && verse == 0
            ? Prepare(
                  Connection(),
                  "select topic_id, bi, ci, fvi, tvi from bible_refs where bi=? order by bi, ci, fvi, tvi",
                  {book})
        : verse != 0
            ? Prepare(Connection(),
                      "select topic_id, bi, ci, fvi, tvi from bible_refs where bi=? and ci=? and fvi=? "
                      "order by bi, ci, fvi, tvi",
                      {book, chapter, verse})
            : Prepare(Connection(),
                      "select topic_id, bi, ci, fvi, tvi from bible_refs where bi=? and ci=? order by "
                      "bi, ci, fvi, tvi",
                      {book, chapter});
    // Only loaded topics are listed, so hidden ones that were left out while loading do not appear
    // here either.
    while (sql_step(stmt.get()))
        if (const TTopic* topic = FindTopic(sql_column_int(stmt.get(), 0)))
            target.push_back({UTF8ToWide(topic->Subject), topic->Id});
}

// Returns the topic that already has these verses, if there is one, so calling it twice does not
// make a second. 0 means the range has no start.
int TCommentary::AddTopicForRange(const TBCVR& range, bool reloadList) {
    if (range.First == 0)
        return 0;
    BuildContentSearchIndex(true, false);
    // The end is filled in, so a new topic for one verse is stored with equal first and last
    // verse.
    const TBCVR complete{range.First, range.Last != 0 ? range.Last : range.First};
    if (const int existing = FindTopicByRange(complete))
        return existing;
    sqlite3* db = Connection();
    int id = 0;
    {
        TSqlTransaction transaction(db);
        TSqlStatement insert = Prepare(db, "insert into bible_refs(bi,ci,fvi,tvi) values(?, ?, ?, ?)",
                                       {BCVBook(complete.First), BCVChapter(complete.First),
                                        BCVVerse(complete.First), BCVVerse(complete.Last)});
        sql_step(insert.get());
        // Must be read before the next insert, which would replace it. The same id ties the
        // content and search rows to the reference row.
        id = int(sql_last_insert_rowid(db));
        sql_exec_params(db, "insert into content(topic_id) values(?)", {id});
        // Without a search index (its building was declined) the search
        // rows come with the next building.
        if (sql_table_exists(db, "content_search"))
            sql_exec_params(db, "insert into content_search(topic_id) values (?)", {id});
        transaction.Commit();
    }
    // Reloading starts by unloading, so no TTopic pointer should be held across this call. Without
    // the reload the new topic is in the file but not in the loaded list.
    if (reloadList)
        LoadTopicList(AlphaTreeLevel());
    return id;
}

bool TCommentary::SaveTopicContent(int id, const std::string& data, const QString& searchText) {
    if (id == 0)
        return true;
    try {
        if (GetIsUserModule())
            BuildContentSearchIndex(true, false);
        // For a link the text belongs to the topic it leads to, so every statement below uses
        // target and not id.
        const int target = ResolveLinkTopic(id);
        sqlite3* db = Connection();
        TTopic* topic = FindTopic(target);
        // Decided from the loaded topic: if it is not in the list, the stored content type is left
        // as it is.
        const bool makeRvf = topic && topic->ContentType != "rvf";
        TSqlTransaction transaction(db);
        TSqlStatement content = sql_prepare(
            db, std::string("update content set data=") +
                    std::string(ModuleFormat::StorageExpression(IsCompressed())) + " where topic_id=?");
        sql_bind_blob_kept(content.get(), 1, data);
        sql_bind_int(content.get(), 2, target);
        sql_step(content.get());
        // The search text has its own compression setting, separate from that of the content, and
        // is written in the same transaction so that the two change together.
        if (IsSearchIndexChecked()) {
            TSqlStatement search =
                sql_prepare(db, std::string("update content_search set data=") +
                                    std::string(ModuleFormat::StorageExpression(IsSearchDataCompressed())) +
                                    " where topic_id=?");
            sql_bind_bytes(search.get(), 1, SearchDataBytes(searchText));
            sql_bind_int(search.get(), 2, target);
            sql_step(search.get());
        }
        if (makeRvf)
            sql_exec_params(db, "update bible_refs set content_type='rvf' where topic_id=?", {target});
        transaction.Commit();
        // The loaded topic follows only what was stored.
        if (topic) {
            topic->HasContentCache = TrimBlanks(QStringView(searchText)).isEmpty() ? 1 : 0;
            if (makeRvf)
                topic->ContentType = "rvf";
        }
        return true;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Saving topic ") + QString::number(id) + QStringLiteral(" of \"") +
                       Title() + u'"');
        return false;
    }
}

// Changes the stored row only. A loaded topic keeps its old caption, range and place in the tree
// until the list is loaded again.
bool TCommentary::SetTopicRange(int id, const TBCVR& range) {
    try {
        sql_exec_params(
            Connection(), "update bible_refs set bi=?, ci=?, fvi=?, tvi=? where topic_id=?",
            {BCVBook(range.First), BCVChapter(range.First), BCVVerse(range.First), BCVVerse(range.Last), id});
        return true;
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Range of topic ") + QString::number(id) + QStringLiteral(" of \"") +
                       Title() + u'"');
        return false;
    }
}

bool TCommentary::ExportTopicsToFolder(const QString& folder, bool) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    // Goes through the loaded list, so topics left out when it was loaded are not exported.
    for (int i = 0; i < Topics().Count(); ++i) {
        const TTopic& topic = Topics().Items(i);
        if (IsStoredLinkTopic(topic.Id))
            continue;
        const std::string contentType = GetTopicContentType(topic.Id, true);
        const std::optional<QByteArray> data = ReadTopicContent(topic.Id, true);
        // A topic that yields no data is passed over and does not make the export fail.
        if (!data)
            continue;
        // Captions contain a verse separator and end in blanks, so they are trimmed before the
        // extension is added and then made fit for a file name.
        const QString name = GlobalUtils::SanitizeFileName(
            TrimBlanksW(UTF8ToWide(topic.Subject)) + u'.' + UTF8ToWide(contentType), u'.');
        try {
            WriteFileAtomically(dir.filePath(name), data->toStdString());
        } catch (const Exception&) {
            DebugLogCaught(QStringLiteral("Export of \"") + Title() + u'"');
            // The first failed write ends the export; files written before it stay in the folder.
            return false;
        }
    }
    return true;
}
