#pragma once
// The plain text of a document part, without line wrapping: paragraphs and
// line breaks end in CR LF (the last paragraph does not), tab items are tab
// characters, a table gives the text of its cells in cell order, one after
// the other on lines of their own; controls and breaks give no text, nor do
// pictures unless their places are asked for. A note gives its mark, and the
// notes follow the text after an empty line, footnotes first, each beginning
// with its mark and a blank.

#include <QString>
#include <string>

class TRVDocument;

// What the text holds besides the document's own text.
struct TTextContent {
    // List paragraphs begin with their markers; notes give their marks and
    // follow the text.
    bool Markers = true;
    // A picture gives its place, in the language's words ("[Picture]"), as
    // the text of a copy does; the text a search or a look-up takes has
    // none.
    bool PicturePlaces = false;
};

QString SaveText(const TRVDocument& part);
QString SaveText(const TRVDocument& part, const TTextContent& content);
// The range of the part between two places (item offsets as for SaveRTF);
// without markers the list paragraphs begin with their own text and notes
// give nothing (the selected text that look-ups and boxes take).
QString SaveText(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset,
                 bool markers = true);
// The text in a code page (0: the system code page); characters it cannot
// hold become their nearest form or "?".
std::string SaveTextA(const TRVDocument& part, int codePage);
