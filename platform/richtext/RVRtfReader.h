#pragma once
// Reads RTF into a document part (the document or a table cell), appending
// to what it holds. Text and paragraph styles are added to the part's sheet
// only when no equal style exists. Text is read as Unicode: \u with \uc,
// and \'hh through the code page of the font's character set. Hyperlink
// fields become link items whose tag the OnReadHyperlink hook decides.
// Damaged RTF gives what could be read.
//
// Footnotes and endnotes (\footnote, with \ftnalt an endnote) become note
// items (RVNotes.h) where they stand, in the text style of their mark
// (\chftn) before them; the marks at the start of a note's own text are its
// number and are left out. Footnotes and endnotes are numbered as the
// document says (\ftnn..., \aftnn...), else footnotes in decimal and
// endnotes in lower Roman numerals, unless the reader is told the endnotes'
// numbering.

#include "platform/richtext/RVNotes.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TRVDocument;

enum class TRVLinkFormat { RTF, URL, HTML };

// Called for every link item read. Target is the link target, decoded;
// extras the rest of the field instruction; styleNo the link text style the
// reader chose. The handler may change styleNo (a style of the sheet), the
// tag (the target in UTF-8 unless changed) and the item name.
using TRVReadHyperlinkEvent = std::function<void(const QString& target, const QString& extras,
                                                 TRVLinkFormat format, int& styleNo, std::string& tag,
                                                 QString& itemName)>;

class TRVRtfReader {
public:
    TRVRtfReader() = default;

    void SetOnReadHyperlink(TRVReadHyperlinkEvent handler) { FOnReadHyperlink = std::move(handler); }
    // The numbering of the endnotes, whatever the document says.
    void SetEndnoteNumbering(TRVSeqType type) { FEndnoteNumbering = type; }

    // Appends the RTF to the part. True when the data is RTF and was read to
    // its end; false for data that is not RTF (nothing added) and for
    // damaged RTF (what could be read is added).
    bool Read(TRVDocument& part, std::string_view rtf);

    // Font size of text without \fs, in half-points; process-wide, 24 until
    // changed (the program sets 20 at start-up).
    static int DefaultFontSize();
    static void SetDefaultFontSize(int halfPoints);

private:
    TRVReadHyperlinkEvent FOnReadHyperlink;
    std::optional<TRVSeqType> FEndnoteNumbering;
};

// A reader with the handler, reading once.
bool LoadRTF(TRVDocument& part, std::string_view rtf, const TRVReadHyperlinkEvent& onReadHyperlink = {});
