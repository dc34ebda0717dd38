/*
 * Checks the conversions between plain values and the notations of RTF, HTML, URLs, file names and
 * pipe-separated flags, along with some colour, rectangle and regex helpers. The tests share no
 * fixture or state, so they can run in any order. Many walk a local table of inputs and expected
 * results with EXPECT checks, so one failing row does not hide the later ones. Much of what they
 * fix is the answer to malformed input, which differs by function: text passed through, an empty
 * result, a fallback, an empty optional or an exception.
 */
#include "foundation/text/MarkupEscapes.h"
#include "foundation/base/TTagData.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/text/pcre5.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRect>

#include <optional>

using namespace GlobalUtils;

namespace {

// The backslash has to be replaced before the braces: the other way round, "{" would become "\{"
// and then "\\{", which no longer stands for a brace.
TEST(RtfEscapes, EscapeAndUnescapeRoundTrip) {
    EXPECT_EQ(EscapeRtf("a\\{b}"), "a\\\\\\{b\\}");
    EXPECT_EQ(UnescapeRtf("a\\\\\\{b\\}"), "a\\{b}");
    EXPECT_EQ(EscapeRtfW(u"a\\{b}"), QString::fromUtf16(u"a\\\\\\{b\\}"));
    // Replacements run one after the other, so an escaped brace is not
    // escaped twice.
    EXPECT_EQ(EscapeRtf("{}"), "\\{\\}");
}

TEST(RtfEscapes, HighCharactersAsControlWords) {
    // Byte 0x7F stays raw while 0xE9 becomes two lower-case hex digits, so escaping starts above
    // the ASCII range.
    EXPECT_EQ(AnsiToRtfHex("a\xE9\x7F\xFF"), "a\\'e9\x7F\\'ff");
    // The code is written in decimal, and the "?" after it is what an RTF reader without Unicode
    // support shows instead.
    EXPECT_EQ(WideToRtfText(u"\u00E9"), "\\u233?");
    EXPECT_EQ(WideToRtfText(u"x\u05D0y"), "x\\u1488?y");
    // A character outside the 16-bit range goes as its two code units.
    EXPECT_EQ(WideToRtfText(QString::fromUtf16(u"\U0001F600")), "\\u55357?\\u56832?");
}

// An empty list gives no table at all rather than an empty group. There is no blank entry in
// front, so the first colour has index 0.
TEST(RtfEscapes, ColorTableListsStoredBytes) {
    EXPECT_EQ(RtfColorTable({}), "");
    EXPECT_EQ(RtfColorTable({RGB(255, 0, 0), RGB(1, 2, 3)}),
              "{\\colortbl \\red255\\green0\\blue0;\\red1\\green2\\blue3;}");
}

// "&amp;" has to be decoded last. If it went first, "&amp;lt;" would turn into "&lt;" and then
// into "<", changing text that was meant to show an entity.
TEST(HtmlEntities, DecodesTheFourInOrder) {
    EXPECT_EQ(DecodeHtmlEntities("&lt;b&gt; &quot;x&quot; &amp;amp; &nbsp;"), "<b> \"x\" &amp; &nbsp;");
    // "&amp;lt;" first keeps "&amp;" (lt has gone by then), then becomes "&lt;".
    EXPECT_EQ(DecodeHtmlEntities("&amp;lt;"), "&lt;");
}

// Encoding works byte by byte with upper-case hex, so a two-byte UTF-8 letter gives two escapes.
// The zero byte needs the constructor with a length, since a plain literal would end at it.
TEST(UrlEncoding, EncodeTable) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"aZ09-._", "aZ09-._"},
        {" ~", "%20%7E"},
        {"a/b?c=d&e", "a%2Fb%3Fc%3Dd%26e"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\0", 1), "%00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLEncode(c.in), c.out) << c.in;
}

// A "%" without two hex digits after it is copied alone and reading resumes at the very next
// character. In "%%41" the first "%" therefore stays and "%41" still becomes "A". A plus sign is
// not turned into a space.
TEST(UrlEncoding, DecodeTable) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"%20%7e", " ~"},
        {"a+b", "a+b"},
        {"%4", "%4"},
        {"%zz1", "%zz1"},
        {"%%41", "%A"},
        {"x%", "x%"},
        {"%4G%41", "%4GA"},
        {"%C3%A9", "\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLDecode(c.in), c.out) << c.in;
    EXPECT_EQ(URLDecode(URLEncode("any text: \x01\xFF")), "any text: \x01\xFF");
}

// Only the characters that separate query fields are handled here; "%20" survives unescaping, so
// this is no substitute for URLDecode.
TEST(UrlEncoding, QueryChars) {
    EXPECT_EQ(EscapeQueryChars(QStringLiteral("a=b&c")), QStringLiteral("a%3Db%26c"));
    EXPECT_EQ(UnescapeQueryChars(QStringLiteral("a%3Db%26c%20")), QStringLiteral("a=b&c%20"));
}

// Patterns from settings and modules fill one text and fail on anything
// else a format language would read.
TEST(FormatPattern, OnlyOneTextAndPercent) {
    const struct {
        const char* pattern;
        // An empty optional means the pattern was refused, which keeps a refusal distinct from a
        // valid pattern that yields empty text.
        std::optional<std::string> out;
    } cases[] = {
        {"(%s)", "(x)"},
        {"%s", "x"},
        {"none", "none"},
        {"100%% %s", "100% x"},
        {"%s%s", std::nullopt},
        {"%d", std::nullopt},
        {"%n%s", std::nullopt},
        {"%x", std::nullopt},
        {"%-10s", std::nullopt},
        {"end %", std::nullopt},
        {"%S", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPattern(c.pattern, "x"), c.out) << c.pattern;
        const std::optional<QString> wide = FormatPatternW(QString::fromLatin1(c.pattern), u"x");
        // Narrow and wide forms must accept and refuse the same patterns; the texts are compared
        // only when both have one, as reading an empty optional is undefined.
        EXPECT_EQ(wide.has_value(), c.out.has_value()) << c.pattern;
        if (wide && c.out) {
            EXPECT_EQ(*wide, QString::fromStdString(*c.out)) << c.pattern;
        }
    }
    EXPECT_EQ(FormatPatternW(u"\u00AB%s\u00BB", u"\u05D0"), QString::fromUtf16(u"\u00AB\u05D0\u00BB"));
}

// An unquoted value runs up to and including the next space, which trimming then removes. A ">"
// does not end it, hence "v>" in the last row. A quote that is never closed is kept as part of the
// value.
TEST(AttrValue, ExtractTable) {
    const struct {
        const char* text;
        const char* name;
        bool trim;
        const char* expected;
    } cases[] = {
        {"<font color=\"red\" size=2>", "color", true, "red"},
        {"<font color = 'blue green'>", "color", true, "blue green"},
        {"<a href=x y>", "href", false, "x "},
        {"<a href=x y>", "href", true, "x"},
        {"<a href=\"unterminated", "href", true, "\"unterminated"},
        {"<a href=", "href", true, ""},
        {"<a target=_top>", "href", true, ""},
        {"<a HREF=x>", "href", true, ""},       // names compare exactly
        {"<a xhref=1 href=2>", "href", true, "1"}, // the first occurrence, even inside another name
        {"<a href=\"\">", "href", true, ""},
        {"<a href  =\t  v>", "href", true, "v>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractAttrValue(c.text, c.name, c.trim), c.expected) << c.text;
    EXPECT_EQ(ExtractAttrValueW(u"<w l=\"G2316 \" m=x>", u"l"), QStringLiteral("G2316"));
    EXPECT_EQ(ExtractAttrValueW(u"<w l=x>", u"q"), QString());
}

// The value runs from the end of the key to the next "|" or the end of the text. "_STRONG_" also
// begins "_STRONG_IN_ORIG_", where a plain search would return "IN_ORIG_"; the lookup has to go on
// to "_STRONG_H430".
TEST(AttrValue, PipeValue) {
    EXPECT_EQ(ExtractPipeValue(u"a=1|b=2|c=3", u"b="), QStringLiteral("2"));
    EXPECT_EQ(ExtractPipeValue(u"a=1|b=2", u"b="), QStringLiteral("2"));
    EXPECT_EQ(ExtractPipeValue(u"a=1", u"z="), QString());
    // a flag key never takes the rest of a longer flag for its value
    const struct {
        const char16_t* text;
        const char16_t* key;
        const char16_t* value;
    } flags[] = {
        {u"ov://s?t=H430&|_STRONG_IN_ORIG_|_STRONG_H430|_IGNORE_", u"_STRONG_", u"H430"},
        {u"_STRONG_SAME_AS_PREV_|_STRONG_G25", u"_STRONG_", u"G25"},
        {u"_STRONG_IN_ORIG_|_STRONG3_H430", u"_STRONG_", u""},
        {u"_STRONG_IN_ORIG_|_STRONG3_H430", u"_STRONG3_", u"H430"},
        {u"_STRONG_G25|_STRONG_IN_ORIG_", u"_STRONG_", u"G25"},
        {u"_MORPH_V-AAI-3S|", u"_MORPH_", u"V-AAI-3S"},
        {u"_LEMMA_", u"_LEMMA_", u""},
    };
    for (const auto& c : flags)
        EXPECT_EQ(ExtractPipeValue(c.text, c.key), QString::fromUtf16(c.value))
            << QString::fromUtf16(c.text).toStdString() << " " << QString::fromUtf16(c.key).toStdString();
}

// A TColor holds red in its lowest byte, so 255 is pure red and the bytes are written in the
// reverse of their numeric order.
TEST(Colors, HtmlHex) {
    EXPECT_EQ(ColorToHtmlHex(255), QStringLiteral("#FF0000"));
    EXPECT_EQ(ColorToHtmlHex(RGB(0, 0, 255)), QStringLiteral("#0000FF"));
    EXPECT_EQ(ColorToHtmlHex(RGB(0x0A, 0xBC, 0x01)), QStringLiteral("#0ABC01"));
    // A system colour is written from its absolute value, not resolved.
    EXPECT_EQ(ColorToHtmlHex(clWindow), ColorToHtmlHex(0x7FFFFFFB));
    // As a signed 32-bit number this is the minimum, whose absolute value, 2147483648, does not
    // fit.
    EXPECT_THROW(ColorToHtmlHex(TColor(0x80000000u)), EIntOverflow);
}

// Luminance runs from 0 for black to 240 for white, with a pure hue at 120. For the grey at 120,
// 120 * 255 / 240 is 127.5 and becomes 127.
TEST(Colors, LuminanceKeepsHueAndSaturation) {
    EXPECT_EQ(ColorWithLuminance(RGB(255, 0, 0), 60), RGB(128, 0, 0));
    EXPECT_EQ(ColorWithLuminance(RGB(255, 0, 0), 120), RGB(255, 0, 0));
    EXPECT_EQ(ColorWithLuminance(RGB(255, 0, 0), 240), RGB(255, 255, 255));
    EXPECT_EQ(ColorWithLuminance(RGB(10, 20, 30), 0), RGB(0, 0, 0));
    // Greys have no saturation: the luminance alone scales to 0..255,
    // truncated.
    EXPECT_EQ(ColorWithLuminance(RGB(100, 100, 100), 120), RGB(127, 127, 127));
    // System colours are resolved first: the window colour is white.
    EXPECT_EQ(ColorWithLuminance(clWindow, 180), RGB(191, 191, 191));
    EXPECT_THROW(ColorWithLuminance(0, -1), ERangeError);
    EXPECT_THROW(ColorWithLuminance(0, 65536), ERangeError);
    EXPECT_NO_THROW(ColorWithLuminance(RGB(1, 200, 3), 65535));
}

// Channels weigh differently: full blue counts as dark and full green does not. For greys the
// limit lies between 149 and 150.
TEST(Colors, DarkColors) {
    EXPECT_TRUE(IsDarkColor(RGB(0, 0, 255)));
    EXPECT_FALSE(IsDarkColor(RGB(0, 255, 0)));
    EXPECT_TRUE(IsDarkColor(RGB(149, 149, 149)));
    EXPECT_FALSE(IsDarkColor(RGB(150, 150, 150)));
}

TEST(RectText, WritesEdges) {
    QRect r;
    r.setCoords(-10, 20, 300, 400);
    EXPECT_EQ(RectToStr(r), QStringLiteral("-10,20,300,400"));
}

// The fallback is returned when fewer than four numbers are found or one exceeds the int range, as
// 99999999999 does.
TEST(RectText, ReadsTheFirstFourNumbers) {
    QRect fallback;
    fallback.setCoords(1, 2, 3, 4);
    const struct {
        const char* text;
        int left, top, right, bottom;
    } cases[] = {
        {"-10,20,300,400", 10, 20, 300, 400}, // signs are not part of the numbers
        {"pos 5,6,7,8 and 9,9,9,9", 5, 6, 7, 8},
        {"1,2,3", 1, 2, 3, 4},
        {"a,b,c,d", 1, 2, 3, 4},
        {"99999999999,1,1,1", 1, 2, 3, 4},
        {"", 1, 2, 3, 4},
    };
    for (const auto& c : cases) {
        QRect expected;
        expected.setCoords(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(StrToRect(QString::fromLatin1(c.text), fallback), expected) << c.text;
    }
    // The round trip holds for edges that are not negative, since reading drops the sign.
    EXPECT_EQ(StrToRect(RectToStr(fallback), QRect()), fallback);
}

// Only a "&pi" without its semicolon has the ampersand escaped, even when it merely begins a
// longer name such as "&pie".
TEST(HtmlStream, FixesBarePiEntities) {
    EXPECT_EQ(HtmlTextToStream(""), nullptr);
    const auto stream = HtmlTextToStream("&pi; &pi=3 &pie Ï");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->readAll(), QByteArray("&pi; &amp;pi=3 &amp;pie Ï"));

    // A page in a code page, or with a stray byte, is fixed the same way.
    const auto coded = HtmlTextToStream("\xCF &pi \xFF");
    ASSERT_NE(coded, nullptr);
    EXPECT_EQ(coded->readAll(), QByteArray("\xCF &amp;pi \xFF"));
}

// The groups of one match are joined without a separator. No match and a match with empty groups
// both give an empty string.
TEST(RegexHelpers, OneCallForms) {
    EXPECT_EQ(RegexExtractGroups("a1b2 c3d4", R"((\w)(\d)(\w)(\d))", 0, 0), "a1b2");
    EXPECT_EQ(RegexExtractGroups("a1b2 c3d4", R"((\w)(\d)(\w)(\d))", 1, 0), "c3d4");
    EXPECT_EQ(RegexExtractGroups("x=1", R"(y=(\d))", 0, 0), "");
    EXPECT_EQ(RegexExtractGroups("x=", R"(x=(\d)?)", 0, 0), "");

    std::vector<std::string> list{"kept"};
    // Groups are appended to what the list holds, and empty ones are left out: k2 has no value
    // entry, so the list cannot be read as pairs.
    RegexCollectGroups("k1=v1;k2=;k3=v3", R"((\w+)=(\w*))", list, 0, 0);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "k1", "v1", "k2", "k3", "v3"}));
    list.clear();
    // Offset 7 falls between "k" and "2", so the first key found is just "2".
    RegexCollectGroups("k1=v1;k2=;k3=v3", R"((\w+)=(\w*))", list, 0, 7);
    EXPECT_EQ(list, (std::vector<std::string>{"2", "k3", "v3"}));
    list.clear();
    // Empty matches step over whole UTF-8 characters.
    RegexCollectGroups("\xC3\xA9x\xC3\xA9", "(x?)", list, 512, 0);
    EXPECT_EQ(list, std::vector<std::string>{"x"});
    list.clear();
    // An empty match beyond the start is collected once.
    RegexCollectGroups("aab", "(?=(b))", list, 0, 0);
    EXPECT_EQ(list, std::vector<std::string>{"b"});

    EXPECT_EQ(RegexReplace("Gen 1:1, Ex 2:3", R"((\d+):(\d+))", "$2.$1", 0), "Gen 1.1, Ex 3.2");
    EXPECT_EQ(RegexReplace("\xC3\x89t\xC3\xA9", "\xC3\xA9", "e", 514), "ete");
    // Options 514 and 512 differ by 2, and that difference makes the match ignore case.
    EXPECT_TRUE(RegexIsMatch("Hello", "LL", 514));
    EXPECT_FALSE(RegexIsMatch("Hello", "LL", 512));
    EXPECT_THROW(RegexIsMatch("x", "(", 0), ERegexException);
}

// Passing ":" as the replacement, itself forbidden in names, selects "%" plus the decimal
// character code instead: ":" is 58 and "|" is 124, so the width varies.
TEST(FileNames, SanitizeTable) {
    EXPECT_EQ(SanitizeFileName(QStringLiteral("a:b?c"), u'_'), QStringLiteral("a_b_c"));
    EXPECT_EQ(SanitizeFileName(QStringLiteral("a:b?c"), u':'), QStringLiteral("a%58b%63c"));
    EXPECT_EQ(SanitizeFileName(QStringLiteral("\\/:*?\"<>|"), u'_'), QStringLiteral("_________"));
    EXPECT_EQ(SanitizeFileName(QStringLiteral("\\/*\"<>|"), u':'), QStringLiteral("%92%47%42%34%60%62%124"));
    EXPECT_EQ(SanitizeFileName(QString::fromUtf16(u"K\u00F6nig.ovm"), u'_'), QString::fromUtf16(u"K\u00F6nig.ovm"));
}

// Kind is compared with the bare number 2, so renumbering the kinds fails here.
TEST(TagData, KeepsItsFields) {
    const TTagData tag("#FF0000", 3, 9, TTagData::kindBackground);
    EXPECT_EQ(tag.Value, "#FF0000");
    EXPECT_EQ(tag.StartPos, 3);
    EXPECT_EQ(tag.EndPos, 9);
    EXPECT_EQ(tag.Kind, 2);
}

} // namespace
