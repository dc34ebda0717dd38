/*
 * Checks text conversions for RTF, HTML, URLs, attributes, colours, rectangles and file names
 * against fixed expected results. Tables hold the edge cases and print the failing input. Where a
 * conversion has an inverse, a round trip is checked as well.
 */
#include "foundation/MarkupEscapes.h"
#include "foundation/TTagData.h"
#include "foundation/ovExceptions.h"

#include <gtest/gtest.h>

#include <QRect>

using namespace GlobalUtils;

namespace {

TEST(RtfEscapes, EscapeAndUnescapeRoundTrip) {
    // Backslash and both braces each gain one backslash, so the three special characters here
    // become six.
    EXPECT_EQ(EscapeRtf("a\\{b}"), "a\\\\\\{b\\}");
    EXPECT_EQ(UnescapeRtf("a\\\\\\{b\\}"), "a\\{b}");
    EXPECT_EQ(EscapeRtfW(u"a\\{b}"), QString::fromUtf16(u"a\\\\\\{b\\}"));
    // Replacements run one after the other, so an escaped brace is not
    // escaped twice.
    EXPECT_EQ(EscapeRtf("{}"), "\\{\\}");
}

TEST(RtfEscapes, HighCharactersAsControlWords) {
    // Bytes from the upper half become \' and two lower-case hex digits, while 7F stays as it is.
    EXPECT_EQ(AnsiToRtfHex("a\xE9\x7F\xFF"), "a\\'e9\x7F\\'ff");
    // The number is the decimal code unit (E9 is 233), and the "?" is the substitute for readers
    // without Unicode support.
    EXPECT_EQ(WideToRtfText(u"\u00E9"), "\\u233?");
    EXPECT_EQ(WideToRtfText(u"x\u05D0y"), "x\\u1488?y");
    // A character outside the 16-bit range goes as its two code units.
    EXPECT_EQ(WideToRtfText(QString::fromUtf16(u"\U0001F600")), "\\u55357?\\u56832?");
}

TEST(RtfEscapes, ColorTableListsStoredBytes) {
    // No colours means no group at all, not an empty \colortbl.
    EXPECT_EQ(RtfColorTable({}), "");
    EXPECT_EQ(RtfColorTable({RGB(255, 0, 0), RGB(1, 2, 3)}),
              "{\\colortbl \\red255\\green0\\blue0;\\red1\\green2\\blue3;}");
}

TEST(HtmlEntities, DecodesTheFourInOrder) {
    // Each entity is decoded once, so "&amp;amp;" stops at "&amp;". "&nbsp;" is not one of the
    // four and stays.
    EXPECT_EQ(DecodeHtmlEntities("&lt;b&gt; &quot;x&quot; &amp;amp; &nbsp;"), "<b> \"x\" &amp; &nbsp;");
    // "&amp;lt;" first keeps "&amp;" (lt has gone by then), then becomes "&lt;".
    EXPECT_EQ(DecodeHtmlEntities("&amp;lt;"), "&lt;");
}

// Works on bytes, so a two-byte UTF-8 letter gives two escapes. The NUL case needs an explicit
// length, because a string built from the bare literal would be empty.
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

// A "%" without two hex digits after it is kept, and reading goes on with the next character: in
// "%%41" the first "%" stays and "%41" becomes "A". A "+" is not turned into a space.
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

// This pair handles just the characters that would split a query, so "%20" passes through
// undecoded.
TEST(UrlEncoding, QueryChars) {
    EXPECT_EQ(EscapeQueryChars(QStringLiteral("a=b&c")), QStringLiteral("a%3Db%26c"));
    EXPECT_EQ(UnescapeQueryChars(QStringLiteral("a%3Db%26c%20")), QStringLiteral("a=b&c%20"));
}

// An unquoted value ends after the first space, so "x y>" gives "x " untrimmed. With no space it
// runs to the end of the text, which is why "v>" keeps its ">". An opening quote with no partner
// stays in the value.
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

// The key is passed with its "=", and the value ends at the next "|" or at the end of the text.
TEST(AttrValue, PipeValue) {
    EXPECT_EQ(ExtractPipeValue(u"a=1|b=2|c=3", u"b="), QStringLiteral("2"));
    EXPECT_EQ(ExtractPipeValue(u"a=1|b=2", u"b="), QStringLiteral("2"));
    EXPECT_EQ(ExtractPipeValue(u"a=1", u"z="), QString());
}

TEST(Colors, HtmlHex) {
    // Red is the lowest byte of a TColor but comes first in HTML, so 255 gives FF0000.
    EXPECT_EQ(ColorToHtmlHex(255), QStringLiteral("#FF0000"));
    EXPECT_EQ(ColorToHtmlHex(RGB(0, 0, 255)), QStringLiteral("#0000FF"));
    EXPECT_EQ(ColorToHtmlHex(RGB(0x0A, 0xBC, 0x01)), QStringLiteral("#0ABC01"));
    // A system colour is written from its absolute value, not resolved.
    EXPECT_EQ(ColorToHtmlHex(clWindow), ColorToHtmlHex(0x7FFFFFFB));
    // The lowest 32-bit value has no positive counterpart, so taking its absolute value overflows.
    EXPECT_THROW(ColorToHtmlHex(TColor(0x80000000u)), EIntOverflow);
}

// Luminance runs from 0 (black) to 240 (white), with the pure colour at 120. For greys the result
// is luminance * 255 / 240: 120 gives 127.5, cut to 127, and 180 gives 191.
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
    // The argument check covers 0..65535, so a value far above 240 is still accepted.
    EXPECT_NO_THROW(ColorWithLuminance(RGB(1, 200, 3), 65535));
}

// The channels do not weigh the same: full blue is dark, full green is not. For greys the limit
// lies between 149 and 150.
TEST(Colors, DarkColors) {
    EXPECT_TRUE(IsDarkColor(RGB(0, 0, 255)));
    EXPECT_FALSE(IsDarkColor(RGB(0, 255, 0)));
    EXPECT_TRUE(IsDarkColor(RGB(149, 149, 149)));
    EXPECT_FALSE(IsDarkColor(RGB(150, 150, 150)));
}

TEST(RectText, WritesEdges) {
    QRect r;
    // setCoords takes edges, not a size: the text ends in 300 and 400, whereas the width would be
    // 311.
    r.setCoords(-10, 20, 300, 400);
    EXPECT_EQ(RectToStr(r), QStringLiteral("-10,20,300,400"));
}

TEST(FileNames, SanitizeTable) {
    EXPECT_EQ(SanitizeFileName(QStringLiteral("a:b?c"), u'_'), QStringLiteral("a_b_c"));
    // A replacement that is itself forbidden in names switches to "%" and the decimal character
    // code, so ":" becomes %58 and "?" becomes %63.
    EXPECT_EQ(SanitizeFileName(QStringLiteral("a:b?c"), u':'), QStringLiteral("a%58b%63c"));
    EXPECT_EQ(SanitizeFileName(QStringLiteral("\\/:*?\"<>|"), u'_'), QStringLiteral("_________"));
    EXPECT_EQ(SanitizeFileName(QStringLiteral("\\/*\"<>|"), u':'), QStringLiteral("%92%47%42%34%60%62%124"));
    EXPECT_EQ(SanitizeFileName(QString::fromUtf16(u"K\u00F6nig.ovm"), u'_'), QString::fromUtf16(u"K\u00F6nig.ovm"));
}

TEST(TagData, KeepsItsFields) {
    const TTagData tag("#FF0000", 3, 9, TTagData::kindBackground);
    EXPECT_EQ(tag.Value, "#FF0000");
    EXPECT_EQ(tag.StartPos, 3);
    EXPECT_EQ(tag.EndPos, 9);
    EXPECT_EQ(tag.Kind, 2);
}

} // namespace
