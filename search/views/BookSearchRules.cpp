/*
 * Turns a query into a parameterised statement over a module's topics, then puts the ids it finds
 * into tree order. The word list decides everything downstream: one Locate call and one bound
 * value per word, and an empty statement for no words. Sorting works on a table of parent ids and
 * sibling orders read once from the module's file, so comparisons run no queries. The remaining
 * functions work on tab layouts and set names and share nothing with the search. No state is kept
 * between calls.
 */
#include "search/views/BookSearchRules.h"

#include "bookview/layouts/uTabsLayout.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"

#include <algorithm>

namespace BookSearchRules {

QStringList SplitWords(const QString& query, uint8_t searchType) {
    // Blanks stay inside the single word here. An empty query gives no words at all, which makes
    // BuildSql return an empty statement.
    if (searchType == 2 || searchType == 3)
        return query.isEmpty() ? QStringList() : QStringList{query};
    TTntStringList pieces;
    GlobalUtils::SplitStringW(query, u' ', pieces);
    QStringList words;
    for (int i = 0; i < pieces.Count(); ++i)
        words << pieces[i];
    return words;
}

std::string BuildLocateCondition(const std::string& column, bool utf8, const QStringList& words,
                                 const TBookSearchOptions& options, std::vector<std::string>& values) {
    std::string flags;
    // The order of the three digits is fixed: whole words, ignore case, UTF-8. With the default
    // options and a content column the value is "010" followed by the word.
    flags += options.WholeWords ? '1' : '0';
    flags += options.IgnoreCase ? '1' : '0';
    flags += utf8 ? '1' : '0';
    const char* join = options.SearchType == 1 ? " and " : " or ";
    std::string condition;
    for (int i = 0; i < words.size(); ++i) {
        if (i > 0)
            condition += join;
        const QString word = options.IgnoreCase ? Foldings::FoldText(words[i]) : words[i];
        condition += "Locate(" + column + ", ?) ";
        // Exactly one value is appended for each "?" written above, in the same order. Values
        // already in the list stay in front, so one list can serve several conditions of one
        // statement.
        values.push_back(flags + WideToUTF8(word));
    }
    return condition;
}

TBookSearchSql BuildSql(bool commentary, const QStringList& words, const TBookSearchOptions& options) {
    TBookSearchSql result;
    if (words.isEmpty())
        return result;
    // Each call also appends to result.Values, so it may run only when its text really goes into
    // the statement, and at that place in the order.
    const auto content = [&] {
        return "select topic_id from content_search where (" +
               BuildLocateCondition("decompress(data)", false, words, options, result.Values) + ")";
    };
    // The join gives the ids the verse columns to sort by; a topic without a row in bible_refs
    // drops out of the result.
    if (commentary) {
        // A commentary's subjects are its verse ranges: only the content is searched.
        if (options.SearchContent)
            result.Sql = "select a.topic_id from (" + content() +
                         ") a, bible_refs b where a.topic_id=b.topic_id order by bi, ci, fvi, tvi";
        return result;
    }
    std::string sql;
    if (options.SearchSubjects)
        sql = "select id from topics where (" +
              BuildLocateCondition("subject", true, words, options, result.Values) + ")";
    // The subject condition must be built first, since its parameters stand first in the text.
    // With two words and both options on, the values are word 1 and 2 flagged as UTF-8, then word
    // 1 and 2 without that flag. The union lists a topic found in both places once.
    if (options.SearchContent)
        sql += (sql.empty() ? "" : " union ") + content();
    result.Sql = sql;
    return result;
}

TTopicTable ReadTopicTable(sqlite3* db) {
    TTopicTable table;
    table.reserve(10000);
    TSqlStatement stmt = sql_prepare(db, "select id,pid,rel_order from topics");
    while (sql_step(stmt.get()))
        table[sql_column_int(stmt.get(), 0)] = {sql_column_int(stmt.get(), 1), sql_column_int(stmt.get(), 2)};
    return table;
}

namespace {

const TDoubleInts* FindTopicEntry(const TTopicTable& table, int id) {
    const auto at = table.find(id);
    return at == table.end() ? nullptr : &at->second;
}

// Steps up to the top (or to a parent the table lacks); a loop of parents
// ends when it has taken more steps than there are topics.
int TopicDepth(const TTopicTable& table, const TDoubleInts* entry) {
    int depth = 0;
    // With three topics in a loop the count stops at 4, so a result above the table size means the
    // chain never reached the top.
    while (entry->ParentId != 0 && depth <= int(table.size())) {
        const TDoubleInts* parent = FindTopicEntry(table, entry->ParentId);
        if (!parent)
            break;
        entry = parent;
        ++depth;
    }
    return depth;
}

const TDoubleInts* TopicAncestor(const TTopicTable& table, const TDoubleInts* entry, int steps) {
    // Null comes back when the chain ends before the steps are used up; callers must test for it.
    for (; entry && steps > 0; --steps)
        entry = FindTopicEntry(table, entry->ParentId);
    return entry;
}

} // namespace

int CompareInTreeOrder(const TTopicTable& table, int a, int b) {
    const TDoubleInts* ea = FindTopicEntry(table, a);
    const TDoubleInts* eb = FindTopicEntry(table, b);
    if (!ea || !eb)
        return 0;
    // The deeper one is lifted to the other's depth and comes after the
    // ancestor it was lifted to.
    const int depthA = TopicDepth(table, ea);
    const int depthB = TopicDepth(table, eb);
    int adjustA = 0, adjustB = 0;
    if (depthA > depthB) {
        ea = TopicAncestor(table, ea, depthA - depthB);
        adjustA = 1;
    } else if (depthB > depthA) {
        eb = TopicAncestor(table, eb, depthB - depthA);
        adjustB = 1;
    }
    // Up together to the two ancestors that share a parent (or are one).
    for (int steps = 0; ea && eb && ea != eb && ea->ParentId != eb->ParentId; ++steps) {
        // Bounds the climb when the parents form a loop, which would otherwise never end.
        if (steps > int(table.size()))
            return 0;
        ea = FindTopicEntry(table, ea->ParentId);
        eb = FindTopicEntry(table, eb->ParentId);
    }
    // Reached when lifting or climbing ran into a parent the table lacks.
    if (!ea || !eb)
        return 0;
    // One topic is the other's ancestor, or both are the same. For a parent a and its child b,
    // only b was lifted, so the result is 0 - 1 = -1 and the parent comes first.
    if (ea == eb)
        return adjustA - adjustB;
    // The entries are siblings here, or both at the top level with parent 0. Orders 2 and 5 give
    // -3, so a comes first.
    return ea->Order - eb->Order;
}

void SortHitsInTreeOrder(const TTopicTable& table, std::vector<int>& hits) {
    const bool tree =
        std::any_of(table.begin(), table.end(), [](const auto& row) { return row.second.ParentId != 0; });
    if (!tree)
        return;
    // The comparison is no strict order over every tree; a merge sort stays
    // within the list whatever it answers.
    std::stable_sort(hits.begin(), hits.end(),
                     [&table](int a, int b) { return CompareInTreeOrder(table, a, b) < 0; });
}

TModules ModulesOfLayout(const TTabsLayout& layout, bool firstOnly) {
    TModules modules;
    // Ticked items A, B, A give A, B with firstOnly and A, B, A without. An unticked A does not
    // keep a later ticked A out.
    for (const TTabLayoutRec& item : layout.Items())
        if (item.Module && item.Visible && !(firstOnly && ModuleInArray(item.Module, modules)))
            modules.push_back(item.Module);
    return modules;
}

void CopyTicks(const TTabsLayout* from, TTabsLayout& to) {
    // Unticked first: copying a layout onto itself ("Clear") unticks it.
    const int count = int(to.Items().size());
    for (int i = 0; i < count; ++i)
        to.SetItemVisible(i, false);
    if (!from)
        return;
    for (int i = 0; i < count; ++i) {
        const TModule* module = to.Items()[size_t(i)].Module;
        // Without this test a null module would match the first item of the source that has no
        // module either, and take its tick.
        if (!module)
            continue;
        const TTabLayoutRecs& sources = from->Items();
        const auto first =
            std::find_if(sources.begin(), sources.end(),
                         [module](const TTabLayoutRec& source) { return source.Module == module; });
        // Only the first match counts, even if a later item with the same module is ticked. A
        // module the source lacks stays unticked.
        if (first != sources.end())
            to.SetItemVisible(i, first->Visible);
    }
}

bool IsValidSetName(const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    // The name is checked as given, not trimmed, so blanks around it are accepted and remain part
    // of it.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'[' || c == u']' || c == u'=' || c.category() == QChar::Other_Control;
    });
}

} // namespace BookSearchRules
