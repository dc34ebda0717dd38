#pragma once
// Writes a document part, or a range of it, as an RTF document: fonts and
// colours of the styles used, paragraphs with their formatting, links as
// HYPERLINK fields (the tag, percent-encoded, as the target), checkpoints as
// bookmarks, tables (nested ones too) and pictures. Text from code 128 up
// is written as \u escapes.

#include <QByteArray>
#include <string>

class TRVDocument;
struct TRVPage;

// The whole part.
std::string SaveRTF(const TRVDocument& part);

// The same as bytes (the clipboard's), made once at their size.
QByteArray SaveRTFBytes(const TRVDocument& part);

// The whole part written out on the page: its size and margins written,
// each picture fitted to its room there.
std::string SaveRTF(const TRVDocument& part, const TRVPage& page);

// The range from (startItem, startOffset) to (endItem, endOffset) of the
// part, in item offsets: 1 before the first character of a text item up to
// its length + 1, 0 before and 1 after any other item. The two places may
// come in either order; places outside the part are an ERangeError.
std::string SaveRTF(const TRVDocument& part, int startItem, int startOffset, int endItem, int endOffset);
