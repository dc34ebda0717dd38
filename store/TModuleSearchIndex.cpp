// The two search structures a module keeps in its file: the topic word index
// ("topics_wordindex": subjects, their words and folded forms, to topic ids,
// smaller priorities first) and the content search index ("content_search":
// the plain text of every topic for the book search).

#include "foundation/lang/ovMessages.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "store/TModule.h"

#include <map>

namespace {

// Raising this alone makes only case-sensitive indexes outdated: WordIndexOutdated compares the
// others with the fixed limit 4, so a case-insensitive index of version 4 stays in use.
constexpr int WordIndexVersion = 5;
// Compared for equality in BuildContentSearchIndex, so an index stored with a lower or a higher
// number is built anew.
constexpr int ContentIndexVersion = 4;
constexpr int ContentIndexPromptMs = 40000;

// The config value as an integer, none when it does not parse.
std::optional<int> ConfigInteger(const TModuleConfig& config, std::string_view name) {
    // A missing value or text such as "5a" does not parse, which lets callers tell "no version"
    // from version 0.
    bool ok = false;
    const int value = QString::fromStdString(config.Value(name)).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// "&" doubled: the status label reads a single one as a mnemonic.
QString StatusName(const QString& name) {
    QString text = name;
    return text.replace(u'&', QStringLiteral("&&"));
}

// The full stop counts as part of a word, so "1.chron" is read as one piece; InsertWordIndexRows
// then splits it itself.
bool IsWordIndexChar(QChar c) {
    return IsLetterOrCJK(c.unicode()) || c.isMark() || c == u'.' || (c >= u'0' && c <= u'9');
}

// A hyphen belongs to the word here and a full stop ends it, unlike in IsWordIndexChar.
bool IsSearchWordChar(QChar c) {
    return c.isLetter() || c.isDigit() || c == u'-';
}

// A statement binding every word of the list, in order.
int QueryWordList(sqlite3* db, const QStringList& words) {
    std::string sql = "select id, word from topics_wordindex where word in (";
    for (int i = 0; i < words.size(); ++i)
        sql += i == 0 ? "?" : ",?";
    // The smallest priority wins; among equal ones the longest word, so "sina" is preferred to
    // "sin" and the least shortened stem decides.
    sql += ") order by priority, length(word) desc limit 1";
    TSqlStatement stmt = sql_prepare(db, sql);
    for (int i = 0; i < words.size(); ++i)
        sql_bind_text(stmt.get(), i + 1, WideToUTF8(TrimBlanksW(words[i])));
    // 0 stands for "not found", and SearchWordIndex passes it on as such.
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

// The best row of the word: (id, word), none when the index lacks it.
std::optional<std::pair<int, QString>> QueryWord(sqlite3* db, const QString& word) {
    TSqlStatement stmt = sql_prepare(
        db, "select id, word, priority from topics_wordindex where word =? order by priority limit 1");
    // The comparison is exact, so the caller must pass the word lower-cased or folded in the way
    // the rows were stored.
    sql_bind_text(stmt.get(), 1, WideToUTF8(word));
    if (!sql_step(stmt.get()))
        return std::nullopt;
    return std::pair(sql_column_int(stmt.get(), 0), UTF8ToWide(sql_column_text(stmt.get(), 1)));
}

} // namespace

// ---- Topic word index ------------------------------------------------------------

bool TModule::WordIndexOutdated() const {
    const std::optional<int> version = ConfigInteger(FConfig, "search.topics.index.ver");
    // A missing version counts as 0, which makes the index outdated unless one of the two
    // exemptions below applies.
    const int v = version.value_or(0);
    if (FId == u"nd4" && v <= 3)
        return false;
    if (FConfig.Flag("search.topics.no.autobuild"))
        return false;
    // Version 4 is still good for a case-insensitive index but not for a case-sensitive one;
    // version 5 is good for both. A missing table is outdated whatever the version says.
    return !sql_table_exists(Connection(), "topics_wordindex") || v == 0 || v < 4 ||
           (v < WordIndexVersion && FCaseSensitiveWordIndex);
}

// Applies the exemptions of WordIndexOutdated without looking at the state of the index. Unlike
// there, "nd4" is exempt only when it has a version that parses.
bool TModule::CanAutoBuildWordIndex() const {
    const std::optional<int> version = ConfigInteger(FConfig, "search.topics.index.ver");
    if (FId == u"nd4" && version && *version <= 3)
        return false;
    return !FConfig.Flag("search.topics.no.autobuild");
}

// Replaces the whole index: the table is dropped and created, filled in one transaction together
// with its version, and indexed last. Errors while filling or indexing are logged and not passed
// on, so a normal return does not prove that the index was filled; errors from dropping or
// creating the table do reach the caller.
void TModule::BuildWordIndex() {
    sqlite3* db = Connection();
    QString status = FormatMessage(GetMessageText("rc_bookview_buildwidx"), {StatusName(FTitle)});
    if (status.size() > 255)
        status = status.left(255) + QStringLiteral("...");
    Utils::ShowStatusText(status);

    if (sql_table_exists(db, "topics_wordindex"))
        sql_exec(db, "drop table topics_wordindex");
    if (sql_table_exists(db, "idx_topics_wordindex_word"))
        sql_exec(db, "drop index idx_topics_wordindex_word");
    sql_exec(db, "create table topics_wordindex(id integer, word text, priority integer)");

    const std::string version = std::to_string(WordIndexVersion);
    try {
        // One transaction makes the many inserts fast and keeps rows and version together: if
        // anything raises before the commit, neither is stored.
        TSqlTransaction transaction(db);
        // The third column is the base priority: 1 for subjects, 2 for original words, so a
        // subject ranks first. The outer join keeps topics that have no row in topics_flags; only
        // those with hidden = 1 drop out.
        const char* subjects =
            FCanHide ? "select a.id, subject, 1 from topics a left outer join topics_flags b on "
                       "a.id = b.id where b.hidden is null or b.hidden<>1"
                     : "select id, subject, 1 from topics";
        std::string sql = subjects;
        // The column is checked first because a statement naming a missing column cannot be
        // prepared, and the whole build would fail with it.
        if (FKind == TModuleKind::Dictionary && FConfig.Flag("strong") &&
            sql_column_exists(db, "topics", "strong_orig_word"))
            sql += std::string(" union ") +
                   (FCanHide
                        ? "select a.id, strong_orig_word, 2 from topics a left outer join topics_flags b on "
                          "a.id = b.id where b.hidden is null or b.hidden<>1"
                        : "select id, strong_orig_word, 2 from topics");
        TSqlStatement source = sql_prepare(db, sql);
        TSqlStatement insert =
            sql_prepare(db, "insert into topics_wordindex(id, word, priority) values(?,?,?)");
        while (sql_step(source.get()))
            InsertWordIndexRows(insert.get(), sql_column_int(source.get(), 0),
                                sql_column_text(source.get(), 1), sql_column_int(source.get(), 2));
        // An in-memory dictionary has no config rows: its version lives in
        // memory only.
        if (sql_table_exists(db, "config")) {
            // The old row goes first, so that the table ends up with a single version row.
            sql_exec(db, "delete from config where name=\"search.topics.index.ver\"");
            sql_exec_params(db, "insert into config(name,value) values(?,?)",
                            {"search.topics.index.ver", version});
        }
        transaction.Commit();
        // Set after the commit, so the config in memory does not claim a version whose rows were
        // rolled back.
        FConfig.Set("search.topics.index.ver", version);
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Building the word index of \"") + FTitle + u'"');
    }
    // A separate step because the lookups also work without this index, only slower. Creating it
    // after the inserts is cheaper than updating it with each row.
    try {
        sql_exec(db, "create index idx_topics_wordindex_word on topics_wordindex(word, priority)");
    } catch (const ESqlError&) {
        DebugLogCaught(QStringLiteral("Indexing the word index of \"") + FTitle + u'"');
    }
    Utils::RestoreStatusText();
}

// Adds the rows of one text to an existing index; rows already stored for the id stay, and the
// table must be there.
void TModule::AddWordIndexEntries(int id, std::string_view text, int basePriority) {
    TSqlStatement insert =
        sql_prepare(Connection(), "insert into topics_wordindex(id, word, priority) values(?,?,?)");
    InsertWordIndexRows(insert.get(), id, text, basePriority);
}

// Stores the whole text with the base priority and each further word with the base plus the
// position just after it, so earlier words rank higher. "Mount Sinai" with base 1 gives "mount
// sinai" 1, "mount" 1 + 6 = 7 and "sinai" 1 + 12 = 13 when the index ignores case. Folded forms
// that differ from the word are added with 500 times its priority.
void TModule::InsertWordIndexRows(sqlite3_stmt* insert, int id, std::string_view text,
                                  int basePriority) const {
    // Sorted, and the first entry of a word keeps its priority.
    std::map<QString, int> entries;
    // emplace does not overwrite, so a word that folding leaves unchanged keeps its own priority
    // instead of the one multiplied by 500.
    const auto add = [&entries](const QString& word, int priority) {
        entries.emplace(word, priority);
        entries.emplace(Foldings::FoldTextAndQuotes(word), priority * 500);
    };
    QString whole = TrimBlanksW(UTF8ToWide(text));
    if (!FCaseSensitiveWordIndex)
        whole = whole.toLower();
    add(whole, basePriority);

    // The added blank ends the last word, so the loop needs no extra step after it.
    const QString scanned = whole + u' ';
    int start = -1; // 1-based first character of the word being read
    for (int i = 1; i <= scanned.size(); ++i) {
        const QChar c = scanned[i - 1];
        if (IsWordIndexChar(c)) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start < 0)
            continue;
        const QString word = scanned.mid(start - 1, i - start);
        start = -1;
        // One-letter words are left out, and a word equal to the whole text already has its entry
        // with the better base priority.
        if (word.size() < 2 || word == whole)
            continue;
        // A dotted word ranks behind its parts: in "see 1.chron" with base 1, the parts "1" and
        // "chron" get 1 + 12 = 13 and "1.chron" gets 1013. The parts are not checked for length,
        // so one-letter entries can come from here.
        int offset = 0;
        if (word.contains(u'.')) {
            for (const QString& part : word.split(u'.'))
                add(TrimBlanksW(part), basePriority + i);
            offset = 1000;
        }
        add(word, basePriority + i + offset);
    }

    for (const auto& [word, priority] : entries) {
        sql_bind_int(insert, 1, id);
        sql_bind_text(insert, 2, WideToUTF8(word));
        sql_bind_int(insert, 3, priority);
        sql_step(insert);
        // Without the reset the statement could not take the values of the next row.
        sql_reset(insert);
    }
}

// Tries the exact word, then its folded form, then shortened stems, and returns the topic id or 0.
// On entry, partial says whether stems may be tried; it is set to false when one of the first two
// lookups finds a row and otherwise keeps its value.
int TModule::SearchWordIndex(const QString& word, bool& partial) const {
    sqlite3* db = Connection();
    try {
        QString exact = TrimBlanksW(word);
        if (!FCaseSensitiveWordIndex)
            exact = exact.toLower();
        if (const auto row = QueryWord(db, exact)) {
            partial = false;
            return row->first;
        }
        // Folds the word as it was passed, not the lower-cased text of the first lookup.
        const QString folded = TrimBlanksW(Foldings::FoldTextAndQuotes(word));
        if (const auto row = QueryWord(db, folded)) {
            partial = false;
            // A one-letter entry is no answer to a longer word.
            return row->second.size() == 1 && folded.size() > 1 ? 0 : row->first;
        }
        if (!partial)
            return 0;
        QStringList stems = SplitSearchWords(folded, 10);
        // Taken before the loop because the list grows inside it; only the original words are to
        // be shortened, not the stems made from them.
        const int count = int(stems.size());
        for (int i = 0; i < count; ++i) {
            // A copy, since appending to the list may move its elements.
            const QString w = stems[i];
            if (w.size() > 2)
                stems.append(w.chopped(1));
            // "sinai" adds "sina" and "sin". A word ending in a digit loses one character at most:
            // "g25" adds "g2" only. With ten words the list holds up to 30 entries.
            if (w.size() > 1 && !w.back().isDigit())
                stems.append(w.chopped(2));
        }
        return stems.isEmpty() ? 0 : QueryWordList(db, stems);
    } catch (const Exception& e) {
        // The module title is added to the message; what leaves here is a plain Exception,
        // whatever type was caught.
        throw Exception(std::string(e.what()) + " - module: " + WideToUTF8(FTitle));
    }
}

// Returns the folded words of two or more characters in text order and stops once limit words are
// found. "a well-known x1" gives "well-known" and "x1". Positions are 0-based here, unlike in
// InsertWordIndexRows.
QStringList TModule::SplitSearchWords(const QString& text, int limit) {
    QStringList words;
    const QString scanned = text + u' ';
    int start = -1;
    for (int i = 0; i < scanned.size() && words.size() < limit; ++i) {
        if (IsSearchWordChar(scanned[i])) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0 && i - start >= 2)
            words.append(Foldings::FoldTextAndQuotes(QStringView(scanned).mid(start, i - start)));
        start = -1;
    }
    return words;
}

// ---- Content search index --------------------------------------------------------

QByteArray TModule::SearchDataBytes(const QString& text) {
    return QByteArray::fromStdString(GlobalUtils::WideToRawBytes(text));
}

// BuildContentSearchIndex sets this flag once it has found or built a good index, which spares
// later calls the checks in the database.
bool TModule::IsSearchIndexChecked() const {
    return FConfig.Value("searchindexmem") == "1";
}

// The stored version stays in the config, but the missing table is enough for
// BuildContentSearchIndex to see that there is no index.
void TModule::DropSearchIndex() {
    sqlite3* db = Connection();
    if (sql_table_exists(db, "content_search")) {
        sql_exec(db, "drop table content_search");
        FConfig.Set("searchindexmem", "0");
    }
    // Gives the freed pages back to the file system. SQLite refuses to vacuum inside a
    // transaction, so none may be open on this connection.
    sql_exec(db, "vacuum;");
}

// Returns true only when a usable index was there already. A call that has just built one returns
// false as well; IsSearchIndexChecked then tells success from failure. With force the old index is
// dropped first, even when allowBuilding is false.
bool TModule::BuildContentSearchIndex(bool allowBuilding, bool force) {
    sqlite3* db = Connection();
    if (force) {
        FConfig.Set("searchindexmem", "0");
        if (sql_table_exists(db, "content_search"))
            sql_exec(db, "drop table content_search");
    }
    if (IsSearchIndexChecked())
        return true;
    // The inner "limit 1" makes each count 0 or 1 without reading the whole table. The test is
    // thus whether both tables have rows or both are empty, not whether their row counts agree.
    const bool valid =
        sql_table_exists(db, "content_search") &&
        sql_query_int(db, "select count(*) from (select topic_id from content limit 1)", 0) ==
            sql_query_int(db, "select count(*) from (select topic_id from content_search limit 1)", 0);
    if (valid && ConfigInteger(FConfig, "search.index.ver") == ContentIndexVersion) {
        FConfig.Set("searchindexmem", "1");
        return true;
    }
    // A caller that only asks gets its answer here, and a stale table stays as it is.
    if (!allowBuilding)
        return false;

    if (sql_table_exists(db, "content_search"))
        sql_exec(db, "drop table content_search");
    Utils::ShowStatusText(
        FormatMessage(GetMessageText("rc_bookview_idx_starting"), {StatusName(FAbbreviation)}));
    bool aborted = false;
    int errors = 0;
    try {
        sql_exec(db, "create table content_search(topic_id integer primary key, data blob)");
        BuildContentRows(aborted, errors);
    } catch (const Exception&) {
        Utils::RestoreStatusText();
        throw;
    }
    Utils::RestoreStatusText();
    // The rows were rolled back, but the empty table, created before the transaction, remains. As
    // content has rows and content_search has none, the next call does not take it for valid.
    if (aborted) {
        if (errors > 0)
            AppMessageBox(GetMessageText("rc_bookview_createsidx_err3"), MB_ICONINFORMATION);
        return false;
    }
    // Flag and version are set only after a complete build, so an aborted or failed one is not
    // taken for current.
    FConfig.Set("searchindexmem", "1");
    WriteConfigValue("search.index.ver", std::to_string(ContentIndexVersion));
    return false;
}

// Fills the new table from the topics that are not hidden, in one transaction. errors counts every
// topic that could not be converted; aborted is set when the user chooses to stop, and then no row
// is kept.
void TModule::BuildContentRows(bool& aborted, int& errors) {
    sqlite3* db = Connection();
    const int total = sql_query_int(db, "select count(topic_id) from content", 0);
    TSqlStatement source = sql_prepare(
        db, FCanHide
                ? "select a.topic_id, decompress(a.data) from content a left outer join topics_flags b on "
                  "a.topic_id = b.id where b.hidden is null or b.hidden<>1"
                : "select topic_id, decompress(data) from content");
    // The storage expression must hold exactly one placeholder, because the text is bound as
    // parameter 2 below.
    TSqlStatement insert =
        sql_prepare(db, "insert into content_search(topic_id, data ) values (?," +
                            std::string(ModuleFormat::StorageExpression(FCompressedSearchData)) + ")");
    TSqlTransaction transaction(db);
    TTopicTextConverter converter;
    const QString name = StatusName(FAbbreviation);
    const QString progress = GetMessageText("rc_bookview_idx_progress");
    bool ignoreErrors = false;
    int percent = -1;
    QString text;
    QString error;
    for (int k = 1; sql_step(source.get()); ++k) {
        // The status changes only when the whole percentage does: with 5000 topics, once every 50.
        // The start value -1 lets the first topic show its percentage even when that is 0.
        const int now = total > 0 ? k * 100 / total : 100;
        if (now != percent) {
            percent = now;
            Utils::ShowStatusText(FormatMessage(progress, {name, QString::number(percent)}));
        }
        const int id = sql_column_int(source.get(), 0);
        const QByteArray data = sql_column_blob(source.get(), 1);
        if (data.isEmpty())
            continue;
        const std::string contentType = GetTopicContentType(id, false);
        text.clear();
        // These topics have no text to search, so they are passed over and not counted as errors.
        if (contentType == "meta" || ModuleFormat::IsPictureContentType(contentType))
            continue;
        bool converted = false;
        error.clear();
        try {
            converted = converter.Convert(
                contentType, std::string_view(data.constData(), size_t(data.size())), text, error);
        } catch (const Exception& e) {
            // An exception counts as a failed conversion, so one bad topic does not end the build
            // by itself.
            error = UTF8ToWide(e.what());
        }
        if (!converted) {
            ++errors;
            if (!ignoreErrors) {
                // The reason is added after the message is filled, so its
                // own "%s" stay as they are.
                const QString question = FormatMessage(GetMessageText("rc_bookview_createsidx_err"),
                                                       {FTitle, QString::number(id)}) +
                                         QStringLiteral("\r\r(error: ") +
                                         (error.isEmpty() ? QStringLiteral("n/a") : error) + u')';
                if (AppMessageBox(question, MB_YESNO | MB_ICONWARNING, nullptr, ContentIndexPromptMs) ==
                    IDNO) {
                    aborted = true;
                    return; // the transaction guard rolls the rows back
                }
                // The question is asked once: after any answer but No, later failures are only
                // counted.
                ignoreErrors = true;
            }
        }
        // A topic whose conversion failed is still stored when the converter left some text;
        // without text it gets no row.
        if (text.isEmpty())
            continue;
        const QByteArray bytes = SearchDataBytes(text);
        sql_bind_int(insert.get(), 1, id);
        sql_bind_bytes(insert.get(), 2, bytes);
        sql_step(insert.get());
        sql_reset(insert.get());
    }
    // When no topic gave any text, a placeholder row with id 0 keeps the table from being empty;
    // otherwise the check in BuildContentSearchIndex would reject the index of a module that has
    // topics.
    if (sql_query_int(db, "select count(*) from content_search", 0) == 0)
        sql_exec(db, "insert into content_search(topic_id, data ) values (0,\"\")");
    transaction.Commit();
}
