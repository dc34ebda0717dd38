#pragma once
// The plain text of a document part, without line wrapping: paragraphs and
// line breaks end in CR LF (the last paragraph does not), tab items are tab
// characters, a table gives the text of its cells in cell order, one after
// the other on lines of their own; pictures, controls and breaks give no
// text. A note gives its mark, and the notes follow the text after an empty
// line, footnotes first, each beginning with its mark and a blank.

#include <QString>
#include <string>

class TRVDocument;

QString SaveText(const TRVDocument& part);
// The range of the part between two places (item offsets as for SaveRTF);
// without markers the list paragraphs begin with their own text and notes
// give nothing (the selected text that look-ups and boxes take).
QString SaveText(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset,
                 bool markers = true);
// The text in a code page (0: the system code page); characters it cannot
// hold become their nearest form or "?".
std::string SaveTextA(const TRVDocument& part, int codePage);
