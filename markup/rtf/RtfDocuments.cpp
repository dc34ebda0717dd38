// Fonts and colours of converted text (the font and span tags add to the
// document's tables) and the RTF documents built around converted text.

#include "markup/rtf/uFilters.h"
#include "markup/rtf/uFilters_p.h"

#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace {

// Rgb is written 0xRRGGBB, as in HTML; RgbToColor makes a TColor of it.
struct TNamedColor {
    const char* Name;
    uint32_t Rgb;
};

constexpr std::array<TNamedColor, 16> HtmlColorNames{{
    {"white", 0xFFFFFF}, {"black", 0x000000}, {"red", 0xFF0000},    {"green", 0x008000},
    {"blue", 0x0000FF},  {"aqua", 0x00FFFF},  {"fuchsia", 0xFF00FF}, {"gray", 0x808080},
    {"lime", 0x00FF00},  {"maroon", 0x800000}, {"navy", 0x000080},   {"olive", 0x808000},
    {"purple", 0x800080}, {"silver", 0xC0C0C0}, {"teal", 0x008080},  {"yellow", 0xFFFF00},
}};

TColor RgbToColor(uint32_t rgb) {
    return RGB(int(rgb >> 16), int(rgb >> 8), int(rgb));
}

// Changes only A to Z, so the bytes of other UTF-8 characters stay whole.
std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

// A font size given relative to the document's: "+n" and "-n" step twice as
// far as "n". Kept within what RTF can carry.
std::string FontSizeRtf(const std::string& value, int fontSizeDelta) {
    // Sizes are in half points around a base of 10 points. With a delta of 0, "3" gives 20 + 2 * 3
    // = 26, "+3" gives 20 + 4 * 3 = 32 and "-2" gives 20 - 4 * 2 = 12.
    std::string_view digits = value;
    const bool signedValue = !digits.empty() && (digits[0] == '+' || digits[0] == '-');
    if (!digits.empty() && digits[0] == '+')
        digits.remove_prefix(1);
    int step = 0;
    // Without a readable number no size is written, and the text keeps the one in force.
    if (!TryStrToInt(digits, step))
        return {};
    // Reckoned in long long, so that a very large step is cut down by the clamp and does not
    // overflow first.
    const long long base = (static_cast<long long>(fontSizeDelta) + 10) * 2;
    const long long size = std::clamp<long long>(base + (signedValue ? 4LL : 2LL) * step, -32767, 32767);
    return "\\fs" + std::to_string(size) + " ";
}

} // namespace

// Tries the names first and then hexadecimal digits, with or without "#". What is neither gives 0,
// which is black, so a caller cannot tell an unreadable colour from a black one.
TColor HtmlColorToColor(std::string_view text) {
    for (const TNamedColor& named : HtmlColorNames)
        if (SameTextAscii(text, named.Name))
            return RgbToColor(named.Rgb);
    if (!text.empty() && text[0] == '#')
        text.remove_prefix(1);
    // Eight digits are as many as fit into the 32 bits of value; of these the mask below keeps the
    // last six, so "#80112233" reads as 112233.
    if (text.empty() || text.size() > 8)
        return 0;
    uint32_t value = 0;
    for (const char c : text) {
        const int digit = HexDigitValue(char16_t(uint8_t(c)));
        if (digit < 0)
            return 0;
        value = value << 4 | uint32_t(digit);
    }
    return RgbToColor(value & 0xFFFFFF);
}

// Escaped first, so that a brace in a font name cannot end its entry in the font table.
std::string RtfFontName(const QString& name) {
    return GlobalUtils::WideToRtfText(GlobalUtils::EscapeRtfW(name));
}

// New colours go only to the end: \cf numbers already written into converted text point at
// positions in this list, and inserting or removing an entry would recolour them.
int TParsingHelper::ColorIndex(TColor color) {
    const auto at = std::find(ColorList.begin(), ColorList.end(), color);
    if (at != ColorList.end())
        return int(at - ColorList.begin());
    ColorList.push_back(color);
    return int(ColorList.size() - 1);
}

// Adds to output, which already holds the group opened by the tag table; </font> closes that group
// and so undoes everything set here.
void TParsingHelper::FontAttributes(const std::string& tagText, std::string& output) {
    const std::string color = GetTagAttr(tagText, "color", true);
    if (!color.empty()) {
        int index = -1;
        // "defclr5" means entry 5 of the colour table itself. A number outside the table falls
        // through to HtmlColorToColor, where "defclr99" fails at the letter l and gives black.
        if (color.size() > 6 && SameTextAscii(std::string_view(color).substr(0, 6), "defclr")) {
            int number = 0;
            if (TryStrToInt(std::string_view(color).substr(6), number) && number >= 0 &&
                number < int(ColorList.size()))
                index = number;
        }
        if (index < 0)
            index = ColorIndex(HtmlColorToColor(color));
        output += "\\cf" + std::to_string(index) + " ";
    }
    output += FontSizeRtf(GetTagAttr(tagText, "size", true), FontSizeDelta);
    const std::string name = LowerAscii(GetTagAttr(tagText, "name", true));
    if (name.empty())
        return;
    // Names in brackets stand for fixed entries of the font table, so they add no font.
    if (name == "[greek]") {
        output += "\\f2 ";
    } else if (name == "[hebrew]") {
        output += "\\f3 ";
    } else if (name == "[default]") {
        output += "\\f5 ";
    } else {
        const QString fontName = UTF8ToWide(name);
        // Compared without regard to case, because the name was lowered in ASCII only and other
        // letters may still differ.
        const auto known = std::find_if(FontNames.cbegin(), FontNames.cend(), [&fontName](const QString& font) {
            return font.compare(fontName, Qt::CaseInsensitive) == 0;
        });
        qsizetype at = known - FontNames.cbegin();
        if (known == FontNames.cend()) {
            FontNames.append(fontName);
            at = FontNames.size() - 1;
        }
        // Entries 0 to 5 are the fixed fonts of BuildRtfDocument, so the first font added by a tag
        // is \f6.
        output += "\\f" + std::to_string(at + 6) + " ";
    }
}

// Since </span> becomes "}}", every path must leave two groups open: the tag table has opened one,
// and each branch opens the second. Every path also pushes exactly one entry to FSpanBacks, which
// </span> takes off again.
void TParsingHelper::SpanAttributes(const std::string& tagText, std::string& output) {
    const IMatchPtr match = FSpanStyleRegex->Match(LowerAscii(GetTagAttr(tagText, "style", true)));
    if (!match->Success()) {
        // Without a style that can be read, two plain groups keep the braces balanced.
        output = "{{";
        FSpanBacks.push_back(clNone);
        return;
    }
    // The groups are read by number: 2 and 3 are the property and colour of a background or text
    // colour, 8 and 9 the line style and colour of a lower border. A group added to
    // FSpanStyleRegex would shift them.
    const auto groups = match->Groups();
    if (groups->Item(2)->Success()) {
        const TColor color = HtmlColorToColor(groups->Item(3)->Value());
        const int index = ColorIndex(color);
        const bool background = groups->Item(2)->Value() == "background";
        output += (background ? "{\\chcbpat" : "{\\cf") + std::to_string(index) + " ";
        FSpanBacks.push_back(background ? color : clNone);
        // A highlight inside added words whose colour cannot be read on it:
        // the text's colour there.
        if (background && FInAdded && !AddedColorReadableOn(color))
            output += "\\cf0 ";
        return;
    }
    FSpanBacks.push_back(clNone);
    const std::string index = std::to_string(ColorIndex(HtmlColorToColor(groups->Item(9)->Value())));
    const std::string thick = FormatOptions.ThickUnderline ? "th" : "";
    const std::string style = groups->Item(8)->Value();
    if (style == "solid")
        output += "{\\ul" + thick + "\\ulc" + index + " ";
    else if (style == "dashed")
        output += "{\\ul" + thick + "dash\\ulc" + index + " ";
    else if (style == "dotted")
        output += "{\\ul" + thick + "d\\ulc" + index + " ";
    else
        output += "{\\uldb\\ulc" + index + " ";
}

// Call it after the text has been converted, since conversion adds to FontNames and ColorList and
// the tables are written from them here. The text goes in as it is and must already be RTF with
// balanced braces. Size is in points and doubled for \fs, so 10 becomes \fs20.
std::string TParsingHelper::BuildRtfDocument(std::string_view text, int size) const {
    const TBibleFormatOptions& options = FormatOptions;
    const QString& others = options.OthersFontName.isEmpty() ? BaseFontName : options.OthersFontName;
    const QString& note = options.NbeFontStandard ? others : BaseFontName;
    const std::string charset = std::to_string(FontCharset);
    std::string doc = "{\\rtf1\\ansi\\ansicpg0\\deff0\\deflang0{\\fonttbl{\\f0\\fcharset" + charset + " " +
                      RtfFontName(BaseFontName) + ";}{\\f1\\fcharset" + charset + " " + RtfFontName(others) +
                      ";}{\\f2\\fcharset161 " + RtfFontName(options.GreekFontName) + ";}{\\f3\\fcharset177 " +
                      RtfFontName(options.HebrewFontName) + ";}{\\f4\\fcharset" + charset + " " + RtfFontName(note) +
                      ";}{\\f5\\fcharset0 " + RtfFontName(options.FontName) + ";}";
    // The numbering from 6 must match the one FontAttributes writes into the text.
    for (qsizetype i = 0; i < FontNames.size(); ++i)
        doc += "{\\f" + std::to_string(i + 6) + "\\fcharset0 " + RtfFontName(FontNames[i]) + ";}";
    doc += "}";
    // The table carries plain colours: a system colour is resolved here.
    std::vector<TColor> colors(ColorList.size());
    std::transform(ColorList.begin(), ColorList.end(), colors.begin(), ColorToRGB);
    doc += GlobalUtils::RtfColorTable(colors);
    doc += "{\\fs" + std::to_string(size * 2) + "\\cf0 ";
    doc += text;
    doc += "}}";
    return GlobalUtils::WideToRtfText(UTF8ToWide(doc));
}

std::string TParsingHelper::HeadingRtf(const QString& text, int level, bool rightToLeft) {
    // Headings tables hold plain text: escaped as the verse pipeline escapes
    // verses, so that a brace cannot break the document.
    const std::string converted = ConvertVerse(GlobalUtils::EscapeRtf(WideToUTF8(text)));
    // Levels other than 1 to 3 get no size of their own and keep the document's 10 points.
    std::string style = rightToLeft ? "\\qr\\rtlpar" : "\\ql";
    if (level == 1)
        style += "\\b\\fs24";
    else if (level == 2)
        style += "\\fs24";
    else if (level == 3)
        style += "\\fs22";
    // The space before is in twentieths of a point: 120 is 6 points for level 1, 40 is 2 points
    // for the others. The closing "}}" ends the field that NoLinkField opens.
    const std::string body = "\\sb" + std::to_string(level == 1 ? 120 : 40) +
                             ParsingHelperDetail::NoLinkField + style + "\\cf7 " + converted + " }}";
    return BuildRtfDocument(body, 10);
}
