#pragma once
// The tag-to-RTF conversion: TParsingHelper turns tagged module text (the
// markup of markup/tags) into RTF fragments and documents for the rich-text
// views. One helper exists per view or renderer; it carries that view's
// display options, the document's colour and font tables, the per-verse
// state of the conversion and the collected footnotes and cross references.
//
// Calling order per document: the display options are loaded
// (RvBibleUtil::LoadDisplayOptions with the helper as its fields), the
// colour list is filled (BuildColorList), Reset; per verse BeginVerse, set
// VerseIndex and PendingHeadings, ConvertVerse, BuildRtfDocument.
//
// Text inside the conversion is 8-bit: the UTF-8 bytes of the verse, which
// the verse pipeline has already escaped for RTF ("\", "{", "}"), with RTF
// control words in ASCII; BuildRtfDocument turns a whole document into
// RTF-safe ASCII. GUI thread only; one helper serves one conversion at a
// time.

#include "foundation/base/ovColors.h"
#include "foundation/versification/ovConst.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/TBibleFormatOptions.h"
#include "markup/tags/Filters.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IMatch;
class IRegex;
class TMemDictionary;

// A stack of strings: the footnote pass keeps the collected list on it while
// a footnote's own text is converted.
class TStringStack {
public:
    void Push(std::string text) { FItems.push_back(std::move(text)); }
    // The string pushed last; empty when the stack is empty.
    std::string Pop();
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }

private:
    std::vector<std::string> FItems;
};

class TParsingHelper : public TParsingHelperFields {
public:
    TParsingHelper();
    ~TParsingHelper();
    TParsingHelper(const TParsingHelper&) = delete;
    TParsingHelper& operator=(const TParsingHelper&) = delete;

    // Automatic footnote numbers given in the document so far.
    int FootnoteCounter = 0;
    // State of the automatic cross-reference marks.
    int XrefCounter = 0;
    // The character set written for fonts f0, f1 and f4.
    int FontCharset = 0;
    // Footnote entries collected for the verse or the document.
    std::string FootnoteList;
    TStringStack TagStack;
    // Cross-reference entries collected for the verse.
    std::string XrefList;
    // The packed start references of the verse's cross references, for the
    // renderer to read after the verse.
    std::vector<TBCV> XrefTargets;
    TBibleFormatOptions FormatOptions;
    // Font names of font tags, lower-cased as the tags name them; entry i is
    // font f(i + 6).
    QStringList FontNames;
    // A kept footnote or cross-reference tag was met in the current verse.
    bool HasFootnotes = false;
    bool HasXrefs = false;
    // Headings of the current verse the renderer already wrote from a
    // headings table; the verse's own headings that many are hidden.
    int PendingHeadings = 0;
    // Plain text was written since the last heading.
    bool TextSeen = true;
    // The absolute index (1..31102) of the verse being converted.
    int VerseIndex = 0;
    // Items of the view's tables, set by the chapter renderer.
    int TableItemNo = -1;
    int HeaderTableItemNo = -1;
    // The verse pipeline trims each verse (the copy-text renderer).
    bool TrimVerseText = false;

    // Patterns of the verse pipeline, compiled once per helper.
    std::shared_ptr<IRegex> ParagraphRunRegex;
    std::shared_ptr<IRegex> TrailingParagraphRegex;
    std::shared_ptr<IRegex> ExtraSpaceRegex;
    std::shared_ptr<IRegex> InlineHeadingRegex;
    std::shared_ptr<IRegex> TrailingEmptyBlockRegex;
    std::shared_ptr<IRegex> LeadingEmptyBlockRegex;

    // Before each verse.
    void BeginVerse();
    // Before each document; the topics of pop-up footnotes go.
    void Reset();

    // One verse or entry text converted; without a handler, ConvertTag of
    // this helper decides each tag. The footnote and cross-reference passes
    // follow when the verse kept such tags.
    std::string ConvertVerse(std::string_view text, const TTagHandler& handler = {});
    // The default tag handler.
    TTagAction ConvertTag(const std::string& tagText, std::string& output);

    // The passes over converted text that hold kept footnote and
    // cross-reference tags.
    std::string ProcessFootnotes(const std::string& text);
    std::string ProcessXrefs(const std::string& text);
    // The next automatic cross-reference mark as RTF text.
    std::string NextXrefMark();

    // A complete RTF document of converted text at a base size in points,
    // with the font and colour tables, in RTF-safe ASCII.
    std::string BuildRtfDocument(std::string_view text, int size) const;
    // The document of a heading from a headings table, at level 1 to 3 (other
    // levels: the plain size).
    std::string HeadingRtf(const QString& text, int level, bool rightToLeft);

    // The in-memory dictionary whose topics are the pop-up footnotes of the
    // current document; none before the first footnote pass.
    TMemDictionary* FootnoteDictionary() const { return FFootnoteDictionary.get(); }

private:
    struct TXrefRange {
        TBCV Start = 0; // its low byte counts the verses that follow
        TBCV End = 0;
        bool Readable = true;
    };

    std::string FootnoteMatch(const IMatch& match);
    std::string XrefMatch(const IMatch& match);
    std::string MergedXrefMatch(const IMatch& match);
    TXrefRange ParseXrefMatch(const IMatch& match) const;
    void EnsureFootnoteDictionary();

    std::string StrongLink(std::string name);
    std::string MorphLink(const std::string& tagText);
    std::string LinkSearchMark(const std::string& tagText);
    std::string SearchHitMark(int term, int offset, const char* underline);
    TTagAction HeadingTag(const std::string& name, std::string& output);
    TTagAction BlockTag(const std::string& name, const std::string& tagText, std::string& output);
    void FontAttributes(const std::string& tagText, std::string& output);
    void SpanAttributes(const std::string& tagText, std::string& output);
    int ColorIndex(TColor color);
    // The highlight (span background) the text at this point of the verse
    // stands on, clNone outside one; whether the added words' colour can be
    // read on it.
    TColor HighlightUnderText() const;
    bool AddedColorReadableOn(TColor back) const;

    std::unique_ptr<TMemDictionary> FFootnoteDictionary;
    std::shared_ptr<IRegex> FFootnoteRegex;
    std::shared_ptr<IRegex> FXrefRegex;
    std::shared_ptr<IRegex> FXrefRunRegex;
    std::shared_ptr<IRegex> FUnreadXrefRegex;
    std::shared_ptr<IRegex> FSpanStyleRegex;
    // The spans open in the verse, each with its background (clNone for
    // the others), and whether an added-words group is open.
    std::vector<TColor> FSpanBacks;
    bool FInAdded = false;
};

// Whether a conditional block with that toggle value shows: the named
// toggles follow the display options, a single character is a user toggle
// (recorded in ToggleLettersSeen, on when in SwitchableKeys), a leading "^"
// negates, no value shows, any other value does not.
bool EvaluateToggle(TParsingHelper& helper, const std::string& value);

// The attribute's value in a tag text (GlobalUtils::ExtractAttrValue).
std::string GetTagAttr(std::string_view tagText, std::string_view name, bool trim);

// An HTML colour name (the sixteen of HTML 4, any case) or "#rrggbb" / "rrggbb";
// black for anything else.
TColor HtmlColorToColor(std::string_view text);

// A font name as RTF text.
std::string RtfFontName(const QString& name);

// Colour n (1..15) of search hits, by which the search terms are told apart.
TColor SearchHitPaletteColor(int n);
// The underline part followed by the highlight part, each left out when the
// options suppress it (the loader reads [general]
// "suppress.search.results.underline" / ".highlight" into them).
std::string SearchHitFormat(const TBibleFormatOptions& options, const std::string& underline,
                            const std::string& highlight);
