// Strong's numbers and morphology codes as superscript links to their
// dictionaries, and the marks of search hits on them.

#include "markup/rtf/uFilters.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "search/SearchBnfParser.h"
#include "store/TDictionary.h"

#include <array>
#include <optional>

namespace {

// Red, green and blue of colours 1 to 15.
constexpr std::array<uint32_t, 15> SearchHitPalette{0xFFFF00, 0xFFCC00, 0xCCFFFF, 0xCCFFCC, 0xFF00FF,
                                                    0x00CCFF, 0x00FFFF, 0xC0C0C0, 0x99CCFF, 0xFF99CC,
                                                    0xCC99FF, 0xEFEFEF, 0xFFFF99, 0x00FF00, 0xFFCC99};

// The last verse of the Old Testament: lemmas up to it are Hebrew.
constexpr int LastOldTestamentVerse = 23145;

// A pattern from the settings or the module, filled with the text; the
// fallback when it does not take one text.
std::string Formatted(std::string_view pattern, const std::string& text, std::string_view fallback) {
    // FormatPattern gives nothing when the pattern cannot take the one text, for example a
    // module's pattern without a place for it.
    if (std::optional<std::string> out = GlobalUtils::FormatPattern(pattern, text))
        return *out;
    // The result is used unchecked, so a caller's fallback must itself take exactly one text, as
    // "(%s)" does.
    return *GlobalUtils::FormatPattern(fallback, text);
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimBlanks(text));
}

} // namespace

// Colours are counted from 1, and a number outside 1 to 15 throws ERangeError instead of reading
// past the palette.
TColor SearchHitPaletteColor(int n) {
    if (n < 1 || n > int(SearchHitPalette.size()))
        throw ERangeError(QStringLiteral("Search hit colour %1 out of range").arg(n));
    const uint32_t rgb = SearchHitPalette[size_t(n - 1)];
    // The shifts leave higher bits standing, so this counts on RGB taking the low byte of each
    // argument: 0xFFCC00 >> 8 is 0xFFCC, of which CC is the green.
    return RGB(int(rgb >> 16), int(rgb >> 8), int(rgb));
}

std::string SearchHitFormat(const TBibleFormatOptions& options, const std::string& underline,
                            const std::string& highlight) {
    return (options.SuppressSearchUnderline ? std::string() : underline) +
           (options.SuppressSearchHighlight ? std::string() : highlight);
}

// Appends the hit's colour to ColorList and names it by its new position, so the push has to come
// before the number is read. The offset makes the kinds of mark start at different colours, and
// the remainder keeps the number within 1 to 15: term 0 with offset 8 gives colour 9, term 7 gives
// (7 + 8) % 15 + 1 = 1.
std::string TParsingHelper::SearchHitMark(int term, int offset, const char* underline) {
    ColorList.push_back(SearchHitPaletteColor((term + offset) % 15 + 1));
    return SearchHitFormat(FormatOptions, underline, "\\chcbpat" + std::to_string(ColorList.size() - 1));
}

// Expects a name such as WG1234 with an optional last letter: X for a word left untranslated, S
// for the same word as before. The name must not be empty, which ConvertTag ensures by asking for
// more than two characters. The letter is taken off first, so that the link, the lookup and the
// search see the bare number, here G1234.
std::string TParsingHelper::StrongLink(std::string name) {
    const TBibleFormatOptions& options = FormatOptions;
    const char last = name.back();
    const bool untranslated = last == 'X' || last == 'x';
    const bool sameWord = last == 'S' || last == 's';
    if (untranslated || sameWord)
        name.pop_back();
    const std::string number = Trimmed(std::string_view(name).substr(1));

    std::string font = "\\f4";
    std::string shown;
    // The cast gives null both for no dictionary and for one of another kind; the set text, or
    // else the number, is shown then.
    const auto* original = dynamic_cast<const TStrongDictionary*>(options.OriginalWordDictionary);
    if (original) {
        try {
            shown = WideToUTF8(original->LookupOriginalWord(UTF8ToWide(number)));
        } catch (const Exception&) {
            // A word the dictionary cannot supply is shown by its number, so the link still has
            // something to click.
            shown = number;
        }
        // Fonts 2 and 3 are the Greek and Hebrew entries of the font table in BuildRtfDocument;
        // the numbers here must follow that table.
        if (options.StrongsUseOrigFont)
            font = name[1] == 'G' ? "\\f2" : "\\f3";
    } else if (!options.StrongsInsteadText.isEmpty()) {
        shown = WideToUTF8(options.StrongsInsteadText);
    } else {
        shown = number;
    }

    std::string flags;
    if (untranslated) {
        flags = "|_STRONG_IN_ORIG_";
        shown = Formatted(UntranslatedStrongFormat, shown, "(%s)");
    } else if (sameWord) {
        flags = "|_STRONG_SAME_AS_PREV_";
        shown = Formatted(SameWordStrongFormat, shown, "[%s]");
    }

    std::string mark;
    // Search terms carry no leading W, so it is put before them for the comparison. The first term
    // that fits gives the colour, and the loop stops there so that only one colour is added to the
    // table.
    for (size_t i = 0; i < options.StrongSearchTerms.size(); ++i)
        if (SameTextAscii("W" + options.StrongSearchTerms[i], name)) {
            mark = SearchHitMark(int(i), 8, "\\uldb\\ulc4");
            break;
        }

    const std::string format = WideToUTF8(options.StrongFormat);
    shown = Formatted(format.empty() ? std::string_view("\\super  %s") : format, shown, "\\super  %s");
    return "{\\field{\\*\\fldinst HYPERLINK \"ov://" + GlobalUtils::AnsiToRtfHex(WideToUTF8(options.StrongsDictionary)) +
           "?t=" + number + "&" + (options.StrongsCtrlOnly ? "popup=2" : "") + "|_STRONG_" + number + "|_IGNORE_" +
           flags + "\"}{\\fldrslt \\cf3\\fs" + std::to_string(options.StrongsFontSize) + font + mark + shown + "}}";
}

// The text must start with the two letters of the tag name and be longer than that, as ConvertTag
// checks. The code is what follows up to the first blank: "WTN-NSM l=..." gives "N-NSM". Trimming
// comes before the cut, so that a blank right after WT does not leave an empty code.
std::string TParsingHelper::MorphLink(const std::string& tagText) {
    const TBibleFormatOptions& options = FormatOptions;
    const std::string trimmed = Trimmed(tagText);
    std::string code = Trimmed(std::string_view(tagText).substr(2));
    code = code.substr(0, code.find(' '));
    if (options.MorphCase == 1)
        code = WideToUTF8(UTF8ToWide(code).toLower());
    else if (options.MorphCase == 2)
        code = WideToUTF8(UTF8ToWide(code).toUpper());
    std::string shown = options.MorphInsteadText.isEmpty() ? code : WideToUTF8(options.MorphInsteadText);

    std::string mark;
    // Terms are tested against the whole tag, put back into its angle brackets, and not against
    // the code, which has been cut and may have had its case changed.
    const QString tag = u'<' + UTF8ToWide(trimmed) + u'>';
    for (size_t i = 0; i < options.MorphSearchTerms.size(); ++i)
        if (TaaSearchParser::TextHasMorphTerm(tag, options.MorphSearchTerms[i], options.MorphSearchFlag != 0,
                                             MorphCaseSensitive)) {
            mark = SearchHitMark(int(i), 6, "\\uldb\\ulc1");
            break;
        }

    // The lemma shows in the pop-up as RTF of its own.
    std::string lemma;
    const std::string lh = GetTagAttr(trimmed, "lh", true);
    const std::string l = GetTagAttr(trimmed, "l", true);
    if (!l.empty()) {
        const std::string lhPart = lh.empty() ? std::string() : "\\f0\\fs20  (" + GlobalUtils::EscapeRtf(lh) + ")";
        // The font follows VerseIndex, which must therefore be set before the verse is converted:
        // verse 23145 still takes font 2, verse 23146 takes font 1.
        lemma = "|ov://*.*?txt={\\b\\fs20 " + GlobalUtils::WideToRtfText(GetMessageText("rc_lemma")) + ":} \\fs28\\f" +
                (VerseIndex <= LastOldTestamentVerse ? "2" : "1") + "  " +
                GlobalUtils::WideToRtfText(UTF8ToWide(GlobalUtils::EscapeRtf(l))) + lhPart;
    }

    const std::string format = WideToUTF8(options.MorphFormat);
    shown = Formatted(format.empty() ? std::string_view("\\super  %s") : format, shown, "\\super  %s");
    const std::string target = "ov://" + GlobalUtils::AnsiToRtfHex(WideToUTF8(options.MorphDictionary)) + "?t=" +
                               code + "&" + (options.MorphCtrlOnly ? "&popup=2" : "") + "|_IGNORE_" + lemma +
                               "|_MORPH_" + code + "|";
    // The whole target is encoded because a lemma brings braces and backslashes into it, which
    // would otherwise be read as RTF inside the field instruction.
    return "{\\field{\\*\\fldinst HYPERLINK \"" + GlobalUtils::URLEncode(target) + "\"}{\\fldrslt \\ltrch\\f4\\cf4\\fs" +
           std::to_string(options.MorphFontSize) + mark + shown + "}}";
}

// Gives the marks for a ready-made link, whose target holds the codes between pipes, as in
// "|_STRONG_G1234|". A link can carry both a morphology and a Strong's mark; they are joined,
// morphology first.
std::string TParsingHelper::LinkSearchMark(const std::string& tagText) {
    const TBibleFormatOptions& options = FormatOptions;
    std::string mark;
    if (!options.MorphSearchTerms.empty()) {
        const QString tag = UTF8ToWide(Trimmed(tagText));
        const QString code = GlobalUtils::ExtractPipeValue(tag, u"_MORPH_");
        const QString lemma = GlobalUtils::ExtractPipeValue(tag, u"_LEMMA_");
        // The values are built up again into the form of a WT tag, so that the same term matcher
        // serves here as in MorphLink.
        const QString withLemma = lemma.isEmpty() ? code : code + QStringLiteral(" l=\"") + lemma + u'"';
        for (const QString& morph : {withLemma, code})
            for (size_t i = 0; i < options.MorphSearchTerms.size(); ++i)
                if (TaaSearchParser::TextHasMorphTerm(QString(QStringLiteral("<WT") + morph + u'>'),
                                                      options.MorphSearchTerms[i], options.MorphSearchFlag != 0,
                                                      MorphCaseSensitive)) {
                    mark = SearchHitMark(int(i), 1, "\\uldb\\ulc1");
                    break;
                }
    }
    if (!options.StrongSearchTerms.empty()) {
        const QString tag = UTF8ToWide(Trimmed(tagText));
        // One link may name up to six numbers: _STRONG_ and then _STRONG2_ to _STRONG6_. Those not
        // present come back empty and are passed over below.
        std::vector<QString> numbers{GlobalUtils::ExtractPipeValue(tag, u"_STRONG_")};
        for (int k = 2; k <= 6; ++k)
            numbers.push_back(GlobalUtils::ExtractPipeValue(tag, QStringLiteral("_STRONG%1_").arg(k)));
        bool found = false;
        // Terms form the outer loop, so the earliest search term that fits any of the numbers
        // decides the colour.
        for (size_t i = 0; i < options.StrongSearchTerms.size() && !found; ++i) {
            const QString term = UTF8ToWide(options.StrongSearchTerms[i]);
            for (const QString& number : numbers)
                if (!number.isEmpty() && SameTextAscii(number, term)) {
                    mark = SearchHitMark(int(i), 2, "\\uldb\\ulc4");
                    found = true;
                    break;
                }
        }
    }
    return mark;
}
