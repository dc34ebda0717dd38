/*
 * Converts text, colours and rectangles between written forms by building new results from the
 * arguments; apart from constant tables nothing is shared between calls. The RTF and HTML
 * replacements run through one ordered replacer, while attribute values and patterns each have one
 * template behind their 8-bit and wide forms. Luminance changes go from RGB to integer hue,
 * luminance and saturation and back. RTF escaping has two stages whose order counts: backslashes
 * and braces first, then the characters from 128 up, because the second stage writes backslashes
 * that the first would double.
 */
#include "foundation/text/MarkupEscapes.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"

#include <QBuffer>
#include <QRect>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Upper case serves HTML colours and URLs, lower case the RTF byte escapes; both are indexed by a
// value of 0 to 15.
constexpr char HexUpper[] = "0123456789ABCDEF";
constexpr char HexLower[] = "0123456789abcdef";

// Replaces every occurrence of each pair's first text by its second, one
// pair after the other over the whole text.
template <typename Str, typename Pair, size_t N>
Str ReplaceInOrder(Str text, const Pair (&pairs)[N]) {
    // A later pair also sees what earlier pairs wrote, so the order of the table is part of the
    // result.
    for (const auto& [from, to] : pairs) {
        const size_t fromLen = std::char_traits<std::remove_cvref_t<decltype(*from)>>::length(from);
        const size_t toLen = std::char_traits<std::remove_cvref_t<decltype(*to)>>::length(to);
        // The search resumes behind the inserted text. Without that step, replacing "\" by "\\"
        // would find its own output and never end.
        for (size_t at = text.find(from); at != Str::npos; at = text.find(from, at + toLen))
            text.replace(at, fromLen, to);
    }
    return text;
}

// Steps of the attribute-value scan shared by the 8-bit and wide forms;
// positions are 0-based. Returns the taken text, quotes removed.
template <typename Char>
std::basic_string_view<Char> ExtractAttrValueRaw(std::basic_string_view<Char> text, std::basic_string_view<Char> name) {
    using View = std::basic_string_view<Char>;
    // Only blank and tab end an unquoted value; a line break is taken as part of it.
    auto isBlankOrTab = [](Char c) { return c == Char(' ') || c == Char('\t'); };
    const size_t n = text.size();
    const size_t p = text.find(name);
    if (p == View::npos)
        return {};
    size_t i = p + name.size();
    // Stops at the last character at the latest. With no "=", or with "=" as the last character,
    // start becomes n or more and the result is empty.
    while (i + 1 < n && text[i] != Char('='))
        ++i;
    size_t start = i + 1;
    while (start < n && isBlankOrTab(text[start]))
        ++start;
    if (start >= n)
        return {};
    // The first character is taken untested, so an opening quote is not mistaken for the closing
    // one. For the name a in a="x y", start is 2, the scan stops at the quote at 6, end becomes 7,
    // and stripping leaves x y.
    size_t end = start + 1;
    const Char first = text[start];
    const bool quoted = first == Char('"') || first == Char('\'');
    while (end < n && (quoted ? text[end] != first : !isBlankOrTab(text[end])))
        ++end;
    if (end < n)
        ++end; // the closing quote, blank or tab belongs to the value
    View value = text.substr(start, end - start);
    // A lone quote at the end of the text is both first and last character; the size test turns it
    // into an empty value instead of cutting two characters from one.
    if (quoted && value.back() == first)
        value = value.size() >= 2 ? value.substr(1, value.size() - 2) : View();
    return value;
}

// The system's hue, luminance, saturation conversion on the 0..240 scale.
constexpr int HlsMax = 240;
// The hue given to greys comes to 160. HlsToRgb does not read the hue when the saturation is 0.
constexpr int RgbMax = 255;
constexpr int HueUndefined = HlsMax * 2 / 3;

// Whole numbers on the 0..240 scale as RgbToHls makes them; ColorWithLuminance may store a larger
// luminance.
struct Hls {
    int hue, luminance, saturation;
};

// Works on the stored bytes, so callers resolve system colours first. Pure red gives luminance
// (255 * 240 + 255) / 510 = 120, saturation 240 and hue 0; pure green has hue 80 and pure blue
// 160.
Hls RgbToHls(TColor color) {
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
    Hls hls{HueUndefined, ((cMax + cMin) * HlsMax + RgbMax) / (2 * RgbMax), 0};
    // Leaving here for greys also protects the divisions below: delta is at least 1 from now on,
    // and neither saturation divisor can be 0.
    if (cMax == cMin)
        return hls;
    const int delta = cMax - cMin;
    // Adding half the divisor before dividing rounds to the nearest whole number.
    if (hls.luminance <= HlsMax / 2)
        hls.saturation = (delta * HlsMax + (cMax + cMin) / 2) / (cMax + cMin);
    else
        hls.saturation = (delta * HlsMax + (2 * RgbMax - cMax - cMin) / 2) / (2 * RgbMax - cMax - cMin);
    // Each delta is the channel's distance from the largest one, scaled to 0..40, a sixth of the
    // hue circle. The largest channel picks the base hue of 0, 80 or 160, and the other two shift
    // it by up to 40 either way.
    const int rDelta = ((cMax - r) * (HlsMax / 6) + delta / 2) / delta;
    const int gDelta = ((cMax - g) * (HlsMax / 6) + delta / 2) / delta;
    const int bDelta = ((cMax - b) * (HlsMax / 6) + delta / 2) / delta;
    if (r == cMax)
        hls.hue = bDelta - gDelta;
    else if (g == cMax)
        hls.hue = HlsMax / 3 + rDelta - bDelta;
    else
        hls.hue = 2 * HlsMax / 3 + gDelta - rDelta;
    // Reds leaning to blue come out negative: for magenta bDelta is 0 and gDelta 40, so -40
    // becomes 200.
    if (hls.hue < 0)
        hls.hue += HlsMax;
    if (hls.hue > HlsMax)
        hls.hue -= HlsMax;
    return hls;
}

// Gives one channel on the 0..240 scale: n1 is the level far from the channel's hue, n2 the level
// near it, with a linear ramp 40 wide on each side. The callers shift the hue by a third of the
// circle, so one wrap is enough.
int HueToRgb(int n1, int n2, int hue) {
    if (hue < 0)
        hue += HlsMax;
    if (hue > HlsMax)
        hue -= HlsMax;
    if (hue < HlsMax / 6)
        return n1 + ((n2 - n1) * hue + HlsMax / 12) / (HlsMax / 6);
    if (hue < HlsMax / 2)
        return n2;
    if (hue < HlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (HlsMax * 2 / 3 - hue) + HlsMax / 12) / (HlsMax / 6);
    return n1;
}

// Needed because a luminance above 240 gives channels beyond 255: a grey with luminance 300 comes
// to 318 and ends as 255.
int ClampByte(int v) {
    return std::clamp(v, 0, 255);
}

// Inverse of RgbToHls up to rounding. For pure red (hue 0, luminance 120, saturation 240) magic2
// is 240 and magic1 is 0; the red channel looks up hue 80 and gets 240, which scales to 255, while
// green and blue get 0.
TColor HlsToRgb(const Hls& hls) {
    const int lum = hls.luminance, sat = hls.saturation;
    if (sat == 0) {
        const int v = ClampByte(lum * RgbMax / HlsMax);
        return RGB(v, v, v);
    }
    const int magic2 = lum <= HlsMax / 2 ? (lum * (HlsMax + sat) + HlsMax / 2) / HlsMax
                                          : lum + sat - (lum * sat + HlsMax / 2) / HlsMax;
    const int magic1 = 2 * lum - magic2;
    auto channel = [&](int hue) { return ClampByte((HueToRgb(magic1, magic2, hue) * RgbMax + HlsMax / 2) / HlsMax); };
    return RGB(channel(hls.hue + HlsMax / 3), channel(hls.hue), channel(hls.hue - HlsMax / 3));
}

} // namespace

std::string RegexExtractGroups(const std::string& text, const std::string& pattern, int start, uint16_t options) {
    const IMatchPtr match = RegexCreateWithOptions(pattern, options)->Match(text, start);
    std::string out;
    if (!match->Success())
        return out;
    const auto groups = match->Groups();
    // Group 0 is the whole match and is left out.
    for (int g = 1; g < groups->Count(); ++g)
        out += groups->Item(g)->Value();
    return out;
}

// Appends to the list without clearing it. As empty values are skipped, an entry's position does
// not tell which group it came from.
void RegexCollectGroups(const std::string& text, const std::string& pattern, std::vector<std::string>& list,
                        uint16_t options, int start) {
    RegexCreateWithOptions(pattern, options)->ForEachMatch(text, start, TRegexExecFlags::None, [&](const IMatchPtr& match) {
        const auto groups = match->Groups();
        for (int g = 1; g < groups->Count(); ++g) {
            std::string value = groups->Item(g)->Value();
            if (!value.empty())
                list.push_back(std::move(value));
        }
    });
}

std::string RegexReplace(const std::string& text, const std::string& pattern, const std::string& replacement,
                         uint16_t options) {
    return RegexCreateWithOptions(pattern, options)->Replace(text, replacement);
}

bool RegexIsMatch(const std::string& text, const std::string& pattern, uint16_t options) {
    return RegexCreateWithOptions(pattern, options)->IsMatch(text);
}

QString ColorToHtmlHex(TColor color) {
    // This value has no positive counterpart in the type, so std::abs could not represent the
    // result.
    if (color == std::numeric_limits<TColor>::min())
        throw EIntOverflow();
    const TColor value = std::abs(color);
    // All seven places start as "#" and the six digits overwrite places 1 to 6. Red 255, green
    // 128, blue 0 gives "#FF8000".
    QString out(7, u'#');
    const uint8_t bytes[] = {GetRValue(value), GetGValue(value), GetBValue(value)};
    for (int i = 0; i < 3; ++i) {
        out[1 + 2 * i] = QLatin1Char(HexUpper[bytes[i] >> 4]);
        out[2 + 2 * i] = QLatin1Char(HexUpper[bytes[i] & 15]);
    }
    return out;
}

namespace GlobalUtils {

std::string EscapeRtf(std::string_view text) {
    // The backslash must come first, or the backslashes put before the braces would be doubled as
    // well.
    static constexpr std::pair<const char*, const char*> pairs[] = {{"\\", "\\\\"}, {"{", "\\{"}, {"}", "\\}"}};
    return ReplaceInOrder(std::string(text), pairs);
}

QString EscapeRtfW(QStringView text) {
    QString out = text.toString();
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'{', QStringLiteral("\\{")).replace(u'}', QStringLiteral("\\}"));
    return out;
}

// The escaped form \\\{ first becomes \\{, as the search moves on past the backslash it wrote, and
// then \{, which is the text before escaping.
std::string UnescapeRtf(std::string_view text) {
    static constexpr std::pair<const char*, const char*> pairs[] = {{"\\\\", "\\"}, {"\\{", "{"}, {"\\}", "}"}};
    return ReplaceInOrder(std::string(text), pairs);
}

std::string AnsiToRtfHex(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed; without the cast a byte such as 0xE9 could be negative, pass
        // as ASCII and lose its escape \'e9.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 128) {
            out += ch;
            continue;
        }
        out += "\\'";
        out += HexLower[c >> 4];
        out += HexLower[c & 15];
    }
    return out;
}

std::string WideToRtfText(QStringView text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            out += char(c.unicode());
            continue;
        }
        out += "\\u";
        out += std::to_string(c.unicode());
        out += '?';
    }
    return out;
}

// No empty entry is put in front, so the first colour has index 0 in the RTF text.
std::string RtfColorTable(const std::vector<TColor>& colors) {
    if (colors.empty())
        return {};
    std::string out = "{\\colortbl ";
    for (const TColor c : colors)
        out += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue" +
               std::to_string(GetBValue(c)) + ";";
    return out + "}";
}

std::string DecodeHtmlEntities(std::string_view text) {
    // With "&lt;" handled before "&amp;", the text "&amp;lt;" ends as "&lt;" and not as "<".
    static constexpr std::pair<const char*, const char*> pairs[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}};
    return ReplaceInOrder(std::string(text), pairs);
}

// The caller owns the stream and must expect null for an empty text. "&pivot" becomes
// "&amp;pivot", while "&pi;" stays.
std::unique_ptr<QBuffer> HtmlTextToStream(const std::string& text) {
    if (text.empty())
        return nullptr;
    auto stream = std::make_unique<QBuffer>();
    // Byte mode: the pattern is ASCII, and the text may be in any encoding.
    stream->setData(QByteArray::fromStdString(RegexReplace(text, "(&pi)(?!;)", "&amp;pi", 0)));
    // Opened only after the data is set, since QBuffer ignores setData while it is open.
    stream->open(QIODevice::ReadWrite);
    return stream;
}

std::string URLEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The ranges are compared directly, so the locale has no say in what counts as a letter. A
        // blank becomes %20, and a UTF-8 character gets one escape per byte.
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
            c == '_') {
            out += ch;
            continue;
        }
        out += '%';
        out += HexUpper[c >> 4];
        out += HexUpper[c & 15];
    }
    return out;
}

std::string URLDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        if (text.size() - i < 3) {
            // Fewer than two characters after the "%": the rest stays.
            out.append(text.substr(i));
            break;
        }
        const int hi = HexDigitValue(static_cast<unsigned char>(text[i + 1]));
        const int lo = HexDigitValue(static_cast<unsigned char>(text[i + 2]));
        // Only the "%" is consumed, so the next characters are read afresh: "%%41" gives "%A".
        if (hi < 0 || lo < 0) {
            out += '%';
            ++i;
            continue;
        }
        out += char(hi * 16 + lo);
        i += 3;
    }
    return out;
}

// Neither replacement text contains "=" or "&", so the second step cannot alter what the first
// wrote.
QString EscapeQueryChars(const QString& text) {
    QString out = text;
    return out.replace(u'=', QStringLiteral("%3D")).replace(u'&', QStringLiteral("%26"));
}

QString UnescapeQueryChars(const QString& text) {
    QString out = text;
    return out.replace(QStringLiteral("%3D"), QStringLiteral("=")).replace(QStringLiteral("%26"), QStringLiteral("&"));
}

namespace {

// Out is std::string or QString, Char its code unit.
template <typename Out, typename Char>
std::optional<Out> FillPattern(std::basic_string_view<Char> pattern, const Out& text) {
    // The pattern is read once and the inserted text is not scanned, so a "%s" inside it is copied
    // as it stands. "%s of %%" with "5" gives "5 of %"; a pattern without "%s" succeeds and leaves
    // the text out.
    Out out;
    bool filled = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != Char('%')) {
            out += pattern[i];
            continue;
        }
        if (++i == pattern.size())
            return std::nullopt;
        if (pattern[i] == Char('%')) {
            out += Char('%');
        } else if (pattern[i] == Char('s') && !filled) {
            out += text;
            filled = true;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::optional<std::string> FormatPattern(std::string_view pattern, std::string_view text) {
    return FillPattern<std::string, char>(pattern, std::string(text));
}

std::optional<QString> FormatPatternW(QStringView pattern, QStringView text) {
    return FillPattern<QString, char16_t>(std::u16string_view(pattern.utf16(), size_t(pattern.size())),
                                          text.toString());
}

std::string ExtractAttrValue(std::string_view text, std::string_view name, bool trim) {
    const std::string_view value = ExtractAttrValueRaw(text, name);
    // Trimming matters for unquoted values, which carry the blank or tab that ended them: for the
    // name a, a=b c gives "b " untrimmed.
    return std::string(trim ? TrimBlanks(value) : value);
}

QString ExtractAttrValueW(QStringView text, QStringView name) {
    const auto value = TrimBlanks(ExtractAttrValueRaw(std::u16string_view(text.utf16(), size_t(text.size())),
                                                      std::u16string_view(name.utf16(), size_t(name.size()))));
    return QString::fromUtf16(value.data(), qsizetype(value.size()));
}

QString ExtractPipeValue(QStringView text, QStringView key) {
    // "_STRONG_" also begins "_STRONG_IN_ORIG_": a value that is the rest of
    // a longer flag's name (capitals and "_", ending in "_") is not this
    // key's value.
    const auto restOfFlag = [](QStringView value) {
        // An empty value fails the first test and so counts as a real, empty value.
        return value.endsWith(u'_') &&
               std::all_of(value.begin(), value.end(), [](QChar c) { return c == u'_' || (c >= u'A' && c <= u'Z'); });
    };
    // For the key "_STRONG_" in "_STRONG_IN_ORIG_|_STRONG_x" the first occurrence leaves
    // "IN_ORIG_" and is passed over; the one at 17 gives "x". The search moves by one character
    // because a closing "_" may also open the next occurrence.
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        const qsizetype start = at + key.size();
        const qsizetype bar = text.indexOf(u'|', start);
        const QStringView value = text.mid(start, bar < 0 ? -1 : bar - start);
        if (!key.endsWith(u'_') || !restOfFlag(value))
            return value.toString();
    }
    return {};
}

TColor ColorWithLuminance(TColor color, int luminance) {
    // Values from 241 to 65535 are accepted; HlsToRgb clamps the channels they produce.
    if (luminance < 0 || luminance > 65535)
        throw ERangeError();
    Hls hls = RgbToHls(ColorToRGB(color));
    hls.luminance = luminance;
    return HlsToRgb(hls);
}

int ColorLuminance(TColor color) {
    return RgbToHls(ColorToRGB(color)).luminance;
}

bool IsDarkColor(TColor color) {
    // The weights add up to 1, so a grey is dark when its level is below 150. Pure green gives
    // about 182 and is not dark; pure red gives about 54 and is.
    return 0.212671 * GetRValue(color) + 0.71516 * GetGValue(color) + 0.072169 * GetBValue(color) < 150;
}

QString RectToStr(const QRect& rect) {
    int left, top, right, bottom;
    // QRect's right and bottom are the last points inside: 10 by 10 at the origin gives "0,0,9,9".
    // StrToRect sets the same kind of edges, not a width and height.
    rect.getCoords(&left, &top, &right, &bottom);
    return QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(right).arg(bottom);
}

QRect StrToRect(const QString& text, const QRect& defaultRect) {
    const IMatchPtr match = RegexCreate(R"((\d+),(\d+),(\d+),(\d+))")->Match(WideToUTF8(text));
    if (!match->Success())
        return defaultRect;
    int edges[4];
    const auto groups = match->Groups();
    for (int i = 0; i < 4; ++i) {
        const std::string digits = groups->Item(i + 1)->Value();
        // The pattern ensures digits but not their size, so 99999999999 fails here. The rectangle
        // is built only after all four numbers are read, so a failure cannot leave it half filled.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), edges[i]);
        if (error != std::errc() || end != digits.data() + digits.size())
            return defaultRect;
    }
    QRect rect;
    rect.setCoords(edges[0], edges[1], edges[2], edges[3]);
    return rect;
}

QString SanitizeFileName(const QString& fileName, QChar replacement) {
    // The search covers exactly these 9 characters and not the terminating zero, so a null
    // character in the name is copied.
    static constexpr char16_t reserved[] = u"\\/:*?\"<>|";
    QString out;
    out.reserve(fileName.size());
    for (const QChar c : fileName) {
        if (std::char_traits<char16_t>::find(reserved, 9, c.unicode()) == nullptr) {
            // ":" is itself reserved and could not be written, so as replacement it selects the
            // coded form: "a?b" becomes "a%63b".
            out += c;
        } else if (replacement == u':') {
            out += u'%' + QString::number(c.unicode());
        } else {
            out += replacement;
        }
    }
    return out;
}

} // namespace GlobalUtils
