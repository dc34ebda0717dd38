#pragma once
// Reads RTF into a document part (the document or a table cell), appending
// to what it holds. Text and paragraph styles are added to the part's sheet
// only when no equal style exists. Text is read as Unicode: \u with \uc,
// and \'hh through the code page of the font's character set. Hyperlink
// fields become link items whose tag the OnReadHyperlink hook decides.
// Damaged RTF gives what could be read.
//
// Footnotes and endnotes (\footnote, with \ftnalt an endnote) are read as
// notes at the end of the part: their marks (\chftn, in the text and at
// the start of each note) become their numbers, and the notes follow the
// text, after a line, in the order they appear. Footnotes and endnotes are
// numbered apart, each kind in its own numbering: as the document says
// (\ftnn..., \aftnn...), else footnotes in decimal and endnotes in lower
// Roman numerals, unless the reader is told the endnotes' numbering.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TRVDocument;

enum class TRVLinkFormat { RTF, URL, HTML };

// How notes are numbered.
enum class TRVSeqType { Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// The number n (from 1) written in the numbering: "3", "c", "C", "iii",
// "III". Letters go on as "aa", "bb"... after "z" (up to ten letters);
// Roman numerals past 3999 and longer letters are written in decimal.
QString RVSeqText(TRVSeqType type, int n);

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
