#pragma once
// The plain text of a document part, without line wrapping: paragraphs and
// line breaks end in CR LF (the last paragraph does not), tab items are tab
// characters, a table gives the text of its cells in cell order, one after
// the other on lines of their own; pictures, controls and breaks give no
// text.

#include <QString>
#include <string>

class TRVDocument;

QString SaveText(const TRVDocument& part);
// The range of the part between two places (item offsets as for SaveRTF);
// without listMarkers the list paragraphs begin with their own text (the
// selected text that look-ups and boxes take).
QString SaveText(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset,
                 bool listMarkers = true);
// The text in a code page (0: the system code page); characters it cannot
// hold become their nearest form or "?".
std::string SaveTextA(const TRVDocument& part, int codePage);
