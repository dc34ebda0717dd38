/*
 * Turns the tagged text of verses into RTF. ConvertVerse hands each tag to ConvertTag, or to a
 * handler given by the caller; ConvertTag applies the tag rules and then decides by the tag's name
 * whether it is replaced, dropped, kept, or starts or ends a hidden stretch. Footnote and cross
 * reference tags are only kept and flagged in that pass, and ConvertVerse resolves them afterwards
 * in passes over the output. Open spans, hidden blocks, counters and the colour and font tables
 * live in the helper from tag to tag. BeginVerse therefore has to come before each verse, and
 * Reset where the notes and numbering start anew.
 */
#include "markup/rtf/uFilters.h"

#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/BookNames.h"
#include "markup/rtf/uFilters_p.h"
#include "store/TDictionary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

namespace {

using namespace ParsingHelperDetail;

// Paragraph, indent, line and simple character tags, searched in this
// order. FI, FO, FR, TS and RX are decided by their own rules first.
constexpr std::array<std::pair<const char*, const char*>, 46> TagTable{{
    {"PI", "\\li600\\fi0 "},     {"PI1", "\\li600\\fi0 "},      {"PI2", "\\li900\\fi0 "},
    {"PI3", "\\li1200\\fi0 "},   {"PI4", "\\li1500\\fi0 "},     {"PI5", "\\li1800\\fi0 "},
    {"PI6", "\\li2100\\fi0 "},   {"PI7", "\\li2400\\fi0 "},     {"PI0", "\\li0\\fi0 "},
    {"Pi0", "\\li0\\fi0 "},      {"PF0", "\\fi-15 "},           {"PF", "\\fi300 "},
    {"PF1", "\\fi300 "},         {"PF2", "\\fi600 "},           {"PF3", "\\fi900 "},
    {"PF4", "\\fi1200 "},        {"PF5", "\\fi1500 "},          {"PF6", "\\fi1800 "},
    {"PF7", "\\fi2100 "},        {"CM", "\\par\\sb140\\ "},     {"CL", "\\line\\ "},
    {"CI", "\\par\\sb20\\sa20\\ "}, {"br", "\\line\\ "},         {"p", "\\par\\sb140 "},
    {"FU", "{\\ul "},            {"Fu", "}"},                   {"u", "{\\ul "},
    {"/u", "}"},                 {"i", "{\\i "},                {"/i", "}"},
    {"b", "{\\b "},              {"/b", "}"},                   {"s", "{\\strike "},
    {"/s", "}"},                 {"sup", "{\\super "},          {"/sup", "}"},
    {"sub", "{\\sub "},          {"/sub", "}"},                 {"font", "{"},
    {"/font", "}"},              {"span", "{"},                 {"/span", "}}"},
    {"ltr", "{\\ltrch "},        {"/ltr", "}"},                 {"rtl", "{\\rtlch "},
    {"/rtl", "}"},
}};

// The comparison is exact, case included, because case tells an opening tag from its closing one:
// FU opens an underline and Fu ends it. Names not in the table give null.
const char* TableRtf(const std::string& name) {
    for (const auto& [tag, rtf] : TagTable)
        if (name == tag)
            return rtf;
    return nullptr;
}

// Paragraph and line breaks of a right-to-left volume align right, and a
// left indent becomes a right one.
void AdjustRightToLeft(std::string& output) {
    // The digit tells an indent from a line break, which begins with the same letters: "\li600\fi0
    // " becomes "\qr\ri600\fi0 ", while "\line" is left for the replacement below.
    if (output.size() > 3 && output.compare(0, 3, "\\li") == 0 &&
        GlobalUtils::IsDigitOrLocalDigit(QChar(char16_t(uint8_t(output[3])))))
        output.replace(0, 3, "\\qr\\ri");
    ReplaceAll(output, "\\par", "\\par\\qr");
    ReplaceAll(output, "\\line", "\\line\\qr");
}

// The tag text and the rule's key agree over the length of the shorter.
bool RuleKeyAgrees(const std::string& tagText, const std::string& key) {
    // A quick test before the regex is run: key "RX" agrees with "RX 1.2.3", and so does the
    // longer key "WG1" with a tag "WG". An empty key agrees only with an empty tag.
    const size_t n = std::min(tagText.size(), key.size());
    if (n == 0)
        return tagText.empty() && key.empty();
    return tagText.compare(0, n, key, 0, n) == 0;
}

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

// An empty stack gives an empty string, so a pop too many does no harm by itself.
std::string TStringStack::Pop() {
    if (FItems.empty())
        return {};
    std::string top = std::move(FItems.back());
    FItems.pop_back();
    return top;
}

TParsingHelper::TParsingHelper() {
    using namespace RegexOptions;
    // Ungreedy, so that a note ends at the nearest Rf; otherwise two notes in a verse would be
    // taken as one, with the text between them.
    FFootnoteRegex = RegexCreateWithOptions("<\\s*RF\\s*([^>]*)>(.*)<\\s*Rf\\s*>", Ungreedy);
    // Read byte by byte: the groups end at ASCII characters either way, and
    // damaged UTF-8 in a module cannot make the pass fail.
    FXrefRegex = RegexCreateWithOptions(
        "(<\\s*RX\\s*(\\d+)\\.(\\d+)\\.(\\d+)(([\\-\\+\\.\\:])(\\d+))?(?P<tags>\\ .*)?\\s*>)", Ungreedy);
    FXrefRunRegex = RegexCreate("((<RX.*?>\\s*)+)");
    FUnreadXrefRegex = RegexCreate("<\\s*RX[^>]*>");
    ParagraphRunRegex = RegexCreateWithOptions("(\\s*<\\s*(CM|CL|CI|(P[iIfF]\\d?)|BR|p)\\s*/?\\s*>\\s*)+", Caseless);
    TrailingParagraphRegex = RegexCreateWithOptions(
        "(\\s*<\\s*(CM|CL|CI|(P[iIfF]\\d?)|BR|p)\\s*/?\\s*>\\s*)+(<[^>]+>)*\\Z", Caseless);
    LeadingEmptyBlockRegex = RegexCreate("(^|Ts>)<NB>\\ <Nb>");
    // Finds headings within a verse: a match may not start at the beginning of the text, after up
    // to three blanks there or right behind another heading, and it may not end where the text
    // ends.
    InlineHeadingRegex = RegexCreate("(?<!^|^ |^  |^  |^   |<Ts>)(\\ *<TS\\d?>.*?<Ts>\\ *)+(?!$)");
    // Matches the blanks after the first of a run, so that one remains when the match is removed.
    ExtraSpaceRegex = RegexCreate("(?<=\\s)(\\s+)");
    TrailingEmptyBlockRegex = RegexCreate("<NB>\\s+<Nb>\\Z");
    // A colour is read as a whole word: "blue" is not the hexadecimal "b".
    FSpanStyleRegex = RegexCreate("((background|color)\\s*:\\s*((#?[0-9a-f]+)|([a-z]+))(?![0-9a-z]);?)|"
                                  "((border\\-bottom)\\s*:.*(solid|dashed|dotted|ridge)\\s*((#?[0-9a-f]+)|([a-z]+))"
                                  "(?![0-9a-z]);?)");
}

TParsingHelper::~TParsingHelper() = default;

// Looks from the innermost span outwards. Spans without a background are on the stack as clNone
// and are seen through, so the nearest real highlight counts.
TColor TParsingHelper::HighlightUnderText() const {
    for (auto it = FSpanBacks.rbegin(); it != FSpanBacks.rend(); ++it)
        if (*it != clNone)
            return *it;
    return clNone;
}

// Readable: a contrast of at least 4.5 to 1 between the relative luminances
// of the two colours, as for body text on screen.
bool TParsingHelper::AddedColorReadableOn(TColor back) const {
    const auto luminance = [](TColor color) {
        const TColor rgb = ColorToRGB(color);
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        // The weights add up to 1, so white has luminance 1 and black 0. Pure red on white gives
        // 1.05 / (0.2126 + 0.05), about 4.0, and so does not count as readable.
        return 0.2126 * channel(GetRValue(rgb)) + 0.7152 * channel(GetGValue(rgb)) +
               0.0722 * channel(GetBValue(rgb));
    };
    const double a = luminance(FormatOptions.AddedColor), b = luminance(back);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 4.5;
}

// Clears what belongs to a single verse. HasFootnotes and HasXrefs are only ever set during
// conversion, so without this call later verses would go through the extra passes as well.
void TParsingHelper::BeginVerse() {
    XrefTargets.clear();
    HasFootnotes = false;
    HasXrefs = false;
    // The chapter kinds of numbering run on over the verses until Reset.
    if (FormatOptions.XrefsNumbering == TXrefsNumbering::AlphaVerse ||
        FormatOptions.XrefsNumbering == TXrefsNumbering::NumberVerse)
        XrefCounter = 0;
    PendingHeadings = 0;
    // Text is taken to stand before the verse, so a heading that opens it begins a new paragraph.
    TextSeen = true;
    // A footnote left open by the verse before ends with it.
    InFootnote = false;
    FSpanBacks.clear();
    FInAdded = false;
}

// Empties lists, counters and the pop-up dictionary. Footnote links made before this point at
// entries that are gone afterwards. Colours and font names stay.
void TParsingHelper::Reset() {
    FootnoteList.clear();
    XrefList.clear();
    TagStack.Clear();
    FootnoteCounter = 0;
    XrefCounter = 0;
    if (FFootnoteDictionary)
        FFootnoteDictionary->Clear();
}

std::string TParsingHelper::ConvertVerse(std::string_view text, const TTagHandler& handler) {
    std::string output;
    if (handler)
        Filters::ProcessTags(text, TextSeen, output, handler);
    else
        Filters::ProcessTags(text, TextSeen, output,
                             [this](const std::string& tag, std::string& out) { return ConvertTag(tag, out); });
    // Footnotes go first: FootnoteMatch converts a note on its own, cross references included, and
    // a note put into a pop-up is no longer in the output when the next pass runs.
    if (HasFootnotes)
        output = ProcessFootnotes(output);
    if (HasXrefs)
        output = ProcessXrefs(output);
    return output;
}

// Rules run one after another, each on the result of the one before, and the name is read only
// after them, so a rule can turn a tag into another. Tags whose option is off, or that are too
// short, mostly fall through to the table at the end.
TTagAction TParsingHelper::ConvertTag(const std::string& tagTextFound, std::string& output) {
    std::string tagText = tagTextFound;
    for (TParseRule& rule : TagRules) {
        if (!rule.Compiled) {
            // Set before the attempt, so that a pattern that fails is not compiled again at the
            // next tag.
            rule.Compiled = 1;
            try {
                rule.Regex = RegexCreateWithOptions(rule.Pattern, 0);
            } catch (const ERegexException&) {
                // A rule that does not compile is skipped for good.
            }
        }
        if (!rule.Regex || !RuleKeyAgrees(tagText, rule.Name))
            continue;
        try {
            tagText = rule.Regex->Replace(tagText, rule.Replacement);
        } catch (const ERegexException&) {
            // Its template names a group the pattern lacks: skipped for good.
            rule.Regex.reset();
        }
    }
    // The verse pipeline escapes text before conversion; attributes are read from the plain form.
    // Rules before this point still see the escapes.
    tagText = GlobalUtils::UnescapeRtf(tagText);
    const std::string name = Filters::FirstWord(tagText);
    const TBibleFormatOptions& options = FormatOptions;
    const size_t n = name.size();
    // A zero stands for a missing letter, so that the tests below can look at short or empty
    // names.
    const char first = n > 0 ? name[0] : '\0';
    const char second = n > 1 ? name[1] : '\0';

    if (n > 2 && first == 'W' && (second == 'G' || second == 'H') && options.ShowStrongs) {
        output = StrongLink(name);
        return TTagAction::Replace;
    }
    if (n >= 2 && first == 'W' && second == 'T' && tagText.size() > 2 && options.ShowMorph) {
        output = MorphLink(tagText);
        return TTagAction::Replace;
    }
    if (n == 2 && first == 'R' && (second == 'F' || second == 'f')) {
        const bool opening = second == 'F';
        // With footnotes off, the note's text must go as well as its tags, hence a hidden stretch
        // and not a mere drop.
        if (!options.ShowFootnotes)
            return opening ? TTagAction::HideStart : TTagAction::HideEnd;
        // The tag stays in the output for ProcessFootnotes, which finds it there again.
        HasFootnotes = true;
        InFootnote = opening;
        return TTagAction::Keep;
    }
    if (n >= 2 && first == 'R' && (second == 'X' || second == 'x')) {
        // A closing Rx has nothing to link; it would stay in the text.
        if (second == 'x' || !options.ShowXrefs || options.HideOriginalXrefs)
            return TTagAction::Drop;
        HasXrefs = true;
        return TTagAction::Keep;
    }
    if ((n == 2 || n == 3) && first == 'T' && (second == 'S' || second == 's'))
        return HeadingTag(name, output);
    if (n >= 2 && ((first == 'N' && (second == 'B' || second == 'b')) ||
                   (first == 'S' && (second == 'T' || second == 't'))))
        return BlockTag(name, tagText, output);
    if (n >= 2 && first == 'F' && (second == 'I' || second == 'i')) {
        const auto bracket = [&options](const char* mark) {
            return options.AddedBrackets ? std::string(NoLinkField) + "\\cf1 " + mark + "}}" : std::string();
        };
        // Added words on a highlight their colour cannot be read on take
        // the text's colour; they stay italic.
        const TColor back = HighlightUnderText();
        const char* color = back != clNone && !AddedColorReadableOn(back) ? "\\cf0" : "\\cf1";
        if (second == 'I')
            output = bracket("[") + "{" + color + (options.AddedItalic ? "\\i " : " ");
        else
            output = "}" + bracket("]");
        FInAdded = second == 'I';
        return TTagAction::Replace;
    }
    if (n >= 2 && first == 'F' && (second == 'O' || second == 'o')) {
        // With bold quotations off the output is empty, which removes the tag and leaves its text.
        output = !options.OTQuotesBold ? "" : second == 'O' ? "{\\b " : "}";
        return TTagAction::Replace;
    }
    if (n >= 2 && first == 'F' && (second == 'R' || second == 'r')) {
        if (!options.ShowWordsOfChrist)
            return TTagAction::Drop;
        output = second == 'R' ? "{\\cf2 " : "}";
        return TTagAction::Replace;
    }
    if (name == "a") {
        const std::string href = GetTagAttr(tagText, "href", true);
        if (!href.empty()) {
            // The result group is left open for the link's text; </a> closes it and the field with
            // "}}".
            output = "{\\field{\\*\\fldinst HYPERLINK \"" + GlobalUtils::URLEncode(href) + "\"}{\\fldrslt" +
                     LinkSearchMark(tagText) + " ";
            return TTagAction::Replace;
        }
    }
    if (name == "/a") {
        output = "}}";
        return TTagAction::Replace;
    }
    if (name == "rtf") {
        // Not trimmed, because a blank at the end can be what closes an RTF control word. The
        // value should open exactly one group, since </rtf> writes one closing brace.
        output = GetTagAttr(tagText, "tag", false);
        return TTagAction::Replace;
    }
    if (name == "/rtf") {
        output = "}";
        return TTagAction::Replace;
    }
    if (const char* rtf = TableRtf(name)) {
        output = rtf;
        if (RightToLeft && !InFootnote)
            AdjustRightToLeft(output);
        // These add to the table's output, so they run after it is set and turned for
        // right-to-left text. The check for an empty stack lets a </span> without its opening tag
        // pass.
        if (name == "font")
            FontAttributes(tagText, output);
        else if (name == "span")
            SpanAttributes(tagText, output);
        else if (name == "/span" && !FSpanBacks.empty())
            FSpanBacks.pop_back();
        return TTagAction::Replace;
    }
    return KeepUnknownTags ? TTagAction::Keep : TTagAction::Drop;
}

TTagAction TParsingHelper::HeadingTag(const std::string& name, std::string& output) {
    const bool opening = name[1] == 'S';
    const TBibleFormatOptions& options = FormatOptions;
    // PendingHeadings is the number of headings still to be hidden. It goes down at the closing
    // tag, so both ends of a heading are treated alike: with 2, the first two headings are hidden
    // and the third is shown.
    if (!options.ShowHeadings || options.AltHeadingsInUse || PendingHeadings > 0) {
        if (opening)
            return TTagAction::HideStart;
        if (PendingHeadings > 0)
            --PendingHeadings;
        return TTagAction::HideEnd;
    }
    if (opening) {
        output = TextSeen ? "\\par\\sb120 " : "";
        output += NoLinkField;
        output += RightToLeft ? "\\qr" : "\\ql";
        const char level = name.size() > 2 ? name[2] : '\0';
        // A heading without a level digit, or with one other than 2 or 3, is set like level 1:
        // bold, 12 points.
        output += level == '3' ? "\\fs22" : level == '2' ? "\\fs24" : "\\b\\fs24";
        output += "\\cf7 ";
    } else {
        output = RightToLeft ? "}}\\par \\qr " : "}}\\par ";
        // The paragraph has just been ended, so a heading that follows directly must not start
        // with another break.
        TextSeen = false;
    }
    return TTagAction::Replace;
}

// Decides whether a block is shown by its toggle attribute. BlockHidden is a flag and not a count,
// and it is kept in the options, where BeginVerse does not touch it: a hidden block can run on
// over several verses until the next closing tag.
TTagAction TParsingHelper::BlockTag(const std::string& name, const std::string& tagText, std::string& output) {
    TBibleFormatOptions& options = FormatOptions;
    const std::string toggle = GetTagAttr(tagText, "toggle", true);
    // Not evaluated while a block is hidden, so a tag inside it cannot bring the text back.
    if (!options.BlockHidden)
        options.BlockHidden = !EvaluateToggle(*this, toggle);
    const bool opening = IsUpper(name[1]);
    if (options.BlockHidden) {
        if (opening)
            return TTagAction::HideStart;
        options.BlockHidden = false;
        return TTagAction::HideEnd;
    }
    // A shown ST block leaves no trace, while NB is wrapped in a field that its closing tag ends
    // with "}}".
    if (name[0] == 'S')
        return TTagAction::Drop;
    output = opening ? NoLinkField : "}}";
    return TTagAction::Replace;
}

// No toggle means shown. A leading ^ turns the answer round, so a name not known here gives false
// by itself and true with ^.
bool EvaluateToggle(TParsingHelper& helper, const std::string& value) {
    if (value.empty())
        return true;
    std::string_view toggle = value;
    const bool negate = toggle[0] == '^';
    // A lone "^" is not stripped, so the view is not left empty; it is then looked up like a
    // letter.
    if (negate && toggle.size() > 1)
        toggle.remove_prefix(1);
    TBibleFormatOptions& options = helper.FormatOptions;
    bool on = false;
    if (SameTextAscii(toggle, "footnotes"))
        on = options.ShowFootnotes;
    else if (SameTextAscii(toggle, "xrefs"))
        on = options.ShowXrefs;
    else if (SameTextAscii(toggle, "cmts"))
        on = options.ShowCmtLinks;
    else if (SameTextAscii(toggle, "strong"))
        on = options.ShowStrongs;
    else if (SameTextAscii(toggle, "morph"))
        on = options.ShowMorph;
    else if (SameTextAscii(toggle, "woj"))
        on = options.ShowWordsOfChrist;
    else if (SameTextAscii(toggle, "added"))
        on = options.AddedToggle();
    else if (SameTextAscii(toggle, "headings"))
        on = options.ShowHeadings;
    else if (SameTextAscii(toggle, "paragraphs"))
        on = options.ParagraphMode;
    else if (toggle.size() == 1) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
        // undefined. The letter is noted whether it is on or off, so ToggleLettersSeen gathers
        // those the text uses.
        const char letter = char(std::tolower(uint8_t(toggle[0])));
        if (options.ToggleLettersSeen.find(letter) == std::string::npos)
            options.ToggleLettersSeen += letter;
        on = options.SwitchableKeys.find(letter) != std::string::npos;
    }
    return negate ? !on : on;
}

std::string GetTagAttr(std::string_view tagText, std::string_view name, bool trim) {
    return GlobalUtils::ExtractAttrValue(tagText, name, trim);
}
