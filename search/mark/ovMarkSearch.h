#pragma once
// Marking search hits in a rich-text document: every occurrence of a text
// is cut out into a text item of its own whose tag gets the word
// "_MARKSEARCH_". No text style changes; the views draw an item with that
// tag word as a hit, and whoever shows new content removes the word again.
//
// Unicode text items are searched with FindSearchWord (folding and whole
// words as the Bible search has them). 8-bit items (their text style is not
// Unicode) are searched in their code page: lower-cased when case is
// ignored (no folding of accents), and for whole words an occurrence must
// stand between word delimiters or the ends of the item's text.

#include <QStringView>

class QString;
class TRVDocument;

// The tag word of a marked item.
inline constexpr char SearchMarkTagWord[] = "_MARKSEARCH_";

// Marks every occurrence of text in the part and in the cells of its
// tables; returns the number marked. A marked item holds exactly one
// occurrence; a text that spans two items is not found. delimiters are the
// view's word delimiters, used for whole words in 8-bit items. The caller
// formats the view afterwards.
int MarkSearchMatches(const QString& text, bool wholeWords, bool ignoreCase, TRVDocument& data,
                      QStringView delimiters);
