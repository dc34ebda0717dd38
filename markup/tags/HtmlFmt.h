#pragma once
// Highlight ranges of a verse (underline-like border, background, text
// colour, bold, italic; user highlights and search hits) kept as character
// ranges of the verse's plain text and inserted into its tagged text as
// HTML-like tags. The tags never cross tags already in the text: a range over
// existing tags is split into several pairs. Callers join the verse's paired
// blocks first (Filters::JoinPairedTags) so that a heading, footnote or NB
// block counts as one tag and never receives a tag inside.
//
// Positions count plain characters (the text without its tags) from 0: bytes
// of 8-bit text, UTF-16 code units of wide text. A range is [StartPos, EndPos).

#include "foundation/base/TTagData.h"

#include <string>
#include <string_view>
#include <vector>

class QString;

namespace HtmlFmt {

// A value that removes formatting: the range clears its kind.
inline constexpr std::string_view NoValue = "_tag_no_value_";

// Sorts the list by kind. When from is not -1, merges the range [from, to) of
// the kind into the list: NoValue clears, an empty value counts as " ", bold
// (4) and italic (5) toggle. Within a kind the list then holds maximal runs
// that neither overlap nor touch with equal values. When the text is not
// empty, clamps every range to the text's plain length and sets output to the
// text with all ranges inserted.
void AddRange(std::string_view text, int from, std::string& output, TTagDataList& list, uint8_t kind,
              std::string value, int to);
void AddRangeW(const QString& text, int from, QString& output, TTagDataList& list, uint8_t kind, std::string value,
               int to);

// The text with the ranges inserted in the order of their kinds (1 border
// span, 2 background span, 3 font colour, 4 b, 5 i), so an earlier kind
// encloses a later one over the same characters. A tag opened at a position
// goes after the tags already there; a closing tag before them. Other kinds,
// empty ranges and values holding '"', '<' or '>' insert nothing; an end
// past the text closes at its end.
void InsertTags(std::string_view text, TTagDataList& list, std::string& output);
void InsertTagsW(const QString& text, TTagDataList& list, QString& output);

} // namespace HtmlFmt
