#pragma once
// The book search view's rules that need no widget: the words a query gives,
// the SQL statement that finds a module's topics through the SQL function
// Locate, the order of the hits in a module's tree of topics, the modules a
// tab layout names, the ticks copied between two layouts, and the names a
// saved set may take.

#include "store/TModule.h"

#include <QString>
#include <QStringList>
#include <string>
#include <unordered_map>
#include <vector>

class TTabsLayout;

// How the book search searches (the options pop-up; "dbsv." keys).
struct TBookSearchOptions {
    // 0 any word, 1 all words, 2 the exact phrase, 3 a regular expression
    // (searched as the exact phrase: Locate takes no pattern).
    uint8_t SearchType = 0;
    bool IgnoreCase = true;
    bool WholeWords = false;
    bool SearchSubjects = false;
    bool SearchContent = true;
};

// A statement and the values of its parameters, bound in order; no text of
// the query is ever part of the statement itself.
struct TBookSearchSql {
    std::string Sql;
    std::vector<std::string> Values;
    bool Empty() const { return Sql.empty(); }
};

// Which modules a book search view searches ("dbsv.search.what").
enum class TBookSearchWhat : uint8_t {
    CurrentModule = 0,
    ActiveViewModules = 1,
    Library = 2,  // the modules ticked in the library
    SavedSet = 3, // a set saved from the library ("SETS." + its name)
    Layout = 4,   // a book-tab layout ("BTL." + its name)
    AllModules = 5,
};

namespace BookSearchRules {

inline const QString SetsPrefix = QStringLiteral("SETS.");
inline const QString LayoutsPrefix = QStringLiteral("BTL.");

// The words of the query: the whole query for the phrase and the regular
// expression; otherwise the query split at every blank (two blanks in a row
// give an empty word, which matches nothing), each without one pair of
// surrounding quotes.
QStringList SplitWords(const QString& query, uint8_t searchType);

// The Locate calls over the column, one per word, joined by " and " (all
// words) or " or "; each call's second argument a parameter whose value is
// the three flags (whole words, ignore case, the column is UTF-8 text) and
// the word, folded when case is ignored.
std::string BuildLocateCondition(const std::string& column, bool utf8, const QStringList& words,
                                 const TBookSearchOptions& options, std::vector<std::string>& values);

// The statement that lists the ids of the topics found: subjects and topic
// content (the "content_search" index, decompressed) as the options say; a
// commentary's content only, in Bible order. Empty when nothing is to be
// searched.
TBookSearchSql BuildSql(bool commentary, const QStringList& words, const TBookSearchOptions& options);

// A topic's place in its module's tree.
struct TDoubleInts {
    int ParentId = 0; // 0 at the top level
    int Order = 0;    // among its siblings
};
using TTopicTable = std::unordered_map<int, TDoubleInts>;

// The topics of the module's file by id ("topics": id, pid, rel_order).
TTopicTable ReadTopicTable(sqlite3* db);
// Negative when topic a comes before topic b in the tree: a topic after its
// ancestors, two others as their ancestors where their paths from the top
// part. Unknown topics (or a broken chain of parents) compare equal.
int CompareInTreeOrder(const TTopicTable& table, int a, int b);
// Sorts the hits in tree order when the topics form a tree (some topic has
// a parent); a flat module keeps the statement's order.
void SortHitsInTreeOrder(const TTopicTable& table, std::vector<int>& hits);

// The modules of the layout's ticked module items in item order; with
// firstOnly each module once.
TModules ModulesOfLayout(const TTabsLayout& layout, bool firstOnly);
// Unticks every item of to; then, when there is a from, each module item of
// to takes the tick of the first item of from with the same module.
void CopyTicks(const TTabsLayout* from, TTabsLayout& to);

// A name a set may be saved under: not empty after trimming, and without
// "[", "]", "=" or a control character (a line break among them), which
// would break the settings file's sections.
bool IsValidSetName(const QString& name);

} // namespace BookSearchRules
