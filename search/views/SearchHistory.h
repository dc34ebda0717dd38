#pragma once
// The Bible search view's history: the record of one search (SearchParams),
// a view's own list and the one all views share, and how a list is kept in
// the settings (keys "dsv.history." n ".phrase" and "dsv.history." n
// ".voltitles", n from 0). Lists hold the newest entry first.

#include "search/views/SearchViewsSettings.h"
#include "store/TVolumes.h"

#include <QString>
#include <cstdint>
#include <vector>

class TTntCustomIniFile;

// The options, Bibles and query of one search; a history entry is a copy.
// Stored entries keep only the query and the Bibles: one read back has every
// option 0 and no view section.
struct SearchParams {
    std::uint8_t IsRegex = 0;
    std::uint8_t DefaultOr = 0;
    // 0: NEAR does not break; 1: it breaks at books, 2: at chapters.
    std::uint8_t NearBreak = 0;
    std::uint8_t WholeWords = 0;
    std::uint8_t IgnoreCase = 0;
    TVolumes Volumes;
    QString Query;
    // The active Bible view's section when the search ran; its display
    // options apply to the verses shown.
    QString ViewSection;
};

using TSearchHistory = std::vector<SearchParams>;

namespace SearchHistory {

inline const QString GlobalSection = SearchViewsSettings::GlobalHistorySection;
constexpr int DefaultLimit = 10;
constexpr int LeastLimit = 3;
constexpr int MostLimit = 99;

// The same number of Bibles, the same Bibles in the same order.
bool SameVolumes(const TVolumes& a, const TVolumes& b);

// The list becomes the entries of the section, up to the first empty or
// missing phrase; an entry whose Bibles are all gone is left out.
void Read(TTntCustomIniFile& ini, const QString& section, TSearchHistory& list);
// Deletes the entries the section holds, then writes the list's (an empty
// list only deletes).
void Write(TTntCustomIniFile& ini, const QString& section, const TSearchHistory& list);

// A search joins the front, unless the newest entry has the same query and
// the same Bibles (its options are not compared); when the list then holds
// more than the limit, its oldest entry goes (one per search).
void Add(TSearchHistory& list, const SearchParams& params, int limit);
// The oldest entries go until the list holds at most the limit.
void Trim(TSearchHistory& list, int limit);
// The entry moves to the front; nothing for an index outside the list.
void MoveToFront(TSearchHistory& list, int index);

// The history menu's caption of the entry: the query, then the short titles
// of its Bibles in brackets, cut to its first 50 characters and "..." when
// it is 50 characters or longer.
QString MenuCaption(const SearchParams& entry);

// The limit as the user types it: the integer limited to 3..99, 10 when
// the text is no integer.
int LimitOfText(const QString& text);
// The text the box keeps when the user leaves it: "10" for no integer, "3"
// for a smaller one, else the text as typed.
QString LimitTextOnExit(const QString& text);

} // namespace SearchHistory

// The history that the views share while they keep no separate one. The
// first view made while it is empty reads it from the settings; it lives
// to the end of the program. GUI thread only.
TSearchHistory& SharedSearchHistory();
// Empties the shared history, so that the next view made reads it again
// (a layout brought its own).
void ClearGlobalSearchHistory();
