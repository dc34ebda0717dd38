#pragma once
// The search marks of a topic shown in a book view (items whose tag holds
// "_MARKSEARCH_", search/mark/ovMarkSearch.h), without widgets: going from
// the caret to the next or previous marked item, table cells included, and
// taking the marks out again before the topic is edited.

#include <string>

class TRVDocument;
class TRVLinearEditor;

namespace BookSearchMarks {

// The tag without its marks: every "_MARKSEARCH_" goes, then every "||"
// becomes "|", and a tag that is then only "|" becomes empty.
std::string ClearedTag(const std::string& tag);

// Clears the marks of every item of the document and of its table cells;
// the number of items changed.
int ClearMarks(TRVDocument& document);

// Selects the whole marked item nearest to the caret's item, after it
// (forwards) or before it, in document order (a table's cells in their
// order, each cell's items in theirs); when none is there, once more from
// the start (forwards) or the end of the document. fromEdge: from the start
// (or the end) straight away, as if the caret stood before everything.
// False when the document holds no mark.
bool GoToMatch(TRVLinearEditor& editor, bool backwards, bool fromEdge = false);

} // namespace BookSearchMarks
