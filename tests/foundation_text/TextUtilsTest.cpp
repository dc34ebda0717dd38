/*
 * Tests the text helpers of GlobalUtils and the string lists built on them. UTF-8 and code page
 * conversions come first, with the rules for malformed input, then splitting, script tests, small
 * value helpers and the map from UTF-8 bytes to UTF-16 positions; lists and file decoding close
 * the file. The system code page is one setting for the whole process. The test that changes it
 * sets 1252 again at its end, because later tests decode unmarked bytes through it. Wide texts are
 * compared as UTF-16, so a character beyond U+FFFF counts two.
 */
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/text/ovStringTypes.h"
#include "tests/support/TestStrings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <climits>

using namespace GlobalUtils;

namespace {

// One row of the decoding test. The bytes come from a plain literal, so a row written this way
// cannot contain a zero byte.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

TEST(UTF8ToWide, DecodesWellFormedAndReplacesMalformed) {
    // A malformed sequence becomes one U+FFFD together with the continuation bytes that belong to
    // its lead: "\xE0\x80\x80" gives one, not three. A byte that is no continuation is not
    // swallowed, so the "A" after "\xC3" survives. Surrogates written as three bytes each are
    // joined when high precedes low, D83D and DE00 giving U+1F600; alone or reversed, each is
    // replaced.
    const DecodeCase cases[] = {
        {"ascii", "abc", u"abc"},
        {"two-byte", "\xC3\xA9", u"\u00E9"},
        {"three-byte", "\xE2\x80\x94", u"\u2014"},
        {"four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"pair as two three-byte sequences", "\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
        {"overlong two-byte is one replacement", "\xC0\x80", u"\uFFFD"},
        {"overlong three-byte is one replacement", "\xE0\x80\x80", u"\uFFFD"},
        {"overlong four-byte is one replacement", "\xF0\x80\x80\x80", u"\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"five-byte form", "\xF8\x88\x80\x80\x80", u"\uFFFD"},
        {"stray continuation", "\x80\x41", u"\uFFFD\u0041"},
        {"lead without continuation", "\xC3\x41", u"\uFFFD\u0041"},
        {"cut short at the end", "a\xE2\x80", u"a\uFFFD"},
        {"never a lead byte", "\xFF", u"\uFFFD"},
        {"lone high surrogate", "a\xED\xA0\x80z", u"a\uFFFDz"},
        {"lone low surrogate", "\xED\xB0\x80", u"\uFFFD"},
        {"reversed pair", "\xED\xB0\x80\xED\xA0\x80", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF8ToWide(c.bytes), U16(c.expected)) << c.name;
}

TEST(WideToUTF8, EncodesPairsAsFourBytesAndLoneSurrogatesAsReplacement) {
    // Lone surrogates are written as hex escapes because the language does not allow them as
    // universal character names. Each becomes the three bytes of U+FFFD, so the output is
    // well-formed UTF-8.
    const struct {
        const char* name;
        std::u16string text;
        std::string expected;
    } cases[] = {
        {"ascii", u"abc", "abc"},
        {"two-byte", u"\u00E9", "\xC3\xA9"},
        {"three-byte", u"\u05E9", "\xD7\xA9"},
        {"pair", u"\U00020000", "\xF0\xA0\x80\x80"},
        {"lone high surrogate", u"a\xD800z", "a\xEF\xBF\xBDz"},
        {"lone low surrogate", u"\xDC00", "\xEF\xBF\xBD"},
        {"reversed pair", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideToUTF8(U16(c.text)), c.expected) << c.name;
}

TEST(UTF8ToWide, DecodingIsStableOverARoundTrip) {
    for (const std::string bytes : {"a\xED\xA0\x80z", "\xED\xB0\x80\xED\xA0\x80", "\xED\xA0\xBD\xED\xB8\x80",
                                    "\xC0\x80\xFF\xE2\x80"}) {
        // The malformed bytes are not restored, but the text read from them is stable: U+FFFD
        // encodes to well-formed bytes that decode to U+FFFD again.
        const QString once = UTF8ToWide(bytes);
        EXPECT_EQ(UTF8ToWide(WideToUTF8(once)), once);
    }
}

TEST(WideToUTF8, NonBmpTextRoundTrips) {
    const QString text = U16(u"\u5B57\U00020B9F\U0001F600 \u1F08\u05D0\U0010FFFF");
    EXPECT_EQ(UTF8ToWide(WideToUTF8(text)), text);
}

// LooksLikeUTF8 judges by the first sequence beyond ASCII, IsValidUTF8 by
// the whole text.
TEST(LooksLikeUTF8, FollowsTheTableOfWellFormedSequences) {
    // Plain ASCII and empty texts are valid yet do not look like UTF-8, since they hold no
    // sequence that could speak for it. A caller that has to tell UTF-8 from a code page needs
    // both answers.
    const struct {
        std::string bytes;
        bool looks, valid;
    } cases[] = {
        {"\xC3\xA9", true, true},
        {"\xE9"
         "abc",
         false, false},
        {"\x80\x41", false, false},
        {"\xED\xA0\x80", false, false},
        {"\xF0\x9F\x98\x80", true, true},
        {"abc", false, true},
        {"", false, true},
        {"abc\xE2\x80\x94\xFF", true, false}, // the first sequence decides
        {"\xC1\xBF", false, false},
        {"\xF4\x90\x80\x80", false, false},
        {"\xE2\x80", false, false},
        {"name=Caf\xC3\xA9 \xC3\xBC"
         "ber\r\n",
         true, true},
        {"name=Caf\xC3\xA9 \xC3", true, false}, // cut in its last character
        {"caf\xE9 \xFC"
         "ber",
         false, false}, // cp1252
    };
    for (const auto& c : cases) {
        // Shown as hex on failure, because malformed bytes do not print readably.
        const QByteArray hex = QByteArray::fromStdString(c.bytes).toHex();
        EXPECT_EQ(LooksLikeUTF8(c.bytes), c.looks) << hex.constData();
        EXPECT_EQ(IsValidUTF8(c.bytes), c.valid) << hex.constData();
    }
}

TEST(CodePages, ConvertRealCodePageBytesBothWays) {
    // The rows hold characters that convert without loss, so the same row serves both directions.
    // The last one sends UTF-8 through the code page functions under its number, 65001.
    const struct {
        int codePage;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {1253, "\xC1\xE8\xE7\xED\xE1", u"\u0391\u03B8\u03B7\u03BD\u03B1"},
        {1255, "\xF9\xEC\xE5\xED", u"\u05E9\u05DC\u05D5\u05DD"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
        {437, "\x82\xE1", u"\u00E9\u00DF"},
        {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
        {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        {65001, "\xC3\xA9", u"\u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodePageToWide(c.bytes, c.codePage), U16(c.text)) << c.codePage;
        EXPECT_EQ(WideToCodePage(U16(c.text), c.codePage), c.bytes) << c.codePage;
        EXPECT_EQ(CodePageToUTF8(c.bytes, c.codePage), WideToUTF8(U16(c.text))) << c.codePage;
    }
}

TEST(CodePages, UnmappableAndUnknown) {
    // Three kinds of loss: an undefined byte reads as U+FFFD, a character without any form is
    // written as "?", and one with a near form as that letter. An unknown code page gives an empty
    // text.
    EXPECT_EQ(CodePageToWide("\xAA", 1253), U16(u"\uFFFD")) << "byte undefined in cp1253";
    EXPECT_EQ(WideToCodePage(U16(u"\u05D0"), 1252), "?");
    EXPECT_EQ(WideToCodePage(U16(u"\u0100"), 1252), "A") << "nearest form";
    EXPECT_EQ(CodePageToWide("abc", 99999), QString());
    // Invalid bytes at the very end, taken by the converter: the text ends
    // there, nothing after it is read.
    EXPECT_TRUE(CodePageToWide("caf\xE9\xF0\x9F \xA2\xE8", 949).startsWith(QStringLiteral("caf")));
    EXPECT_FALSE(IsCodePageAvailable(99999));
    EXPECT_TRUE(IsCodePageAvailable(874));
}

// Read a character at a time: each character's first byte, a double-byte
// character one character, a byte not defined or a sequence cut short one
// replacement.
TEST(CodePages, CharactersWithTheBytesTheyBeginAt) {
    // There is one start for each UTF-16 unit, not for each character: the pair in the last row
    // has 0 twice, and the next character starts at 4. In the 936 row the undefined byte at 2 and
    // the cut lead byte at 3 each give one replacement.
    const struct {
        int codePage;
        std::string bytes;
        std::u16string text;
        std::vector<qsizetype> starts;
    } cases[] = {
        {932, "a\x82\xA0\xB1\x62", u"a\u3042\uFF71b", {0, 1, 3, 4}},
        {950, "\xA4\xA4x", u"\u4E2Dx", {0, 2}},
        {1361, "\x88\x61", u"\uAC00", {0}},
        {936, "\xD6\xD0\xFF\xD6", u"\u4E2D\uFFFD\uFFFD", {0, 2, 3}},
        {1253, "\xE1\xAA", u"\u03B1\uFFFD", {0, 1}},
        {65001, "\xF0\x9F\x98\x80!", u"\U0001F600!", {0, 0, 4}},
    };
    for (const auto& c : cases) {
        std::vector<qsizetype> starts;
        EXPECT_EQ(CodePageToWide(c.bytes, c.codePage, starts), U16(c.text)) << c.codePage;
        EXPECT_EQ(starts, c.starts) << c.codePage;
    }
    // Filled beforehand to show that a failed conversion empties the vector instead of leaving old
    // positions in it.
    std::vector<qsizetype> starts{7};
    EXPECT_EQ(CodePageToWide("abc", 99999, starts), QString());
    EXPECT_TRUE(starts.empty());
}

// One converter kept for many texts reads each as a converter of its own
// would: what a text cut short left behind does not reach the next one.
TEST(CodePages, ReaderKeptAcrossTexts) {
    const struct {
        std::string bytes;
        std::u16string text;
        std::vector<qsizetype> starts;
    } texts[] = {
        {"\x82\xA0\x82", u"\u3042\uFFFD", {0, 2}}, // ends inside a double-byte character
        {"\x80" "a", u"\uFFFDa", {0, 1}},             // a byte the page does not define
        {"a\x82\xA0", u"a\u3042", {0, 1}},
    };
    GlobalUtils::TCodePageReader reader(932);
    ASSERT_TRUE(reader.Ok());
    // The second round makes the first text follow the last one, so a state left over at the end
    // of the list would show as well.
    for (int round = 0; round < 2; ++round)
        for (const auto& t : texts) {
            // The stale entry has to disappear: Read replaces the contents and does not append.
            std::vector<qsizetype> starts{99};
            EXPECT_EQ(reader.Read(t.bytes, starts), U16(t.text));
            EXPECT_EQ(starts, t.starts);
            std::vector<qsizetype> fresh;
            EXPECT_EQ(CodePageToWide(t.bytes, 932, fresh), U16(t.text));
        }
    GlobalUtils::TCodePageReader greek(1253);
    std::vector<qsizetype> starts;
    EXPECT_EQ(greek.Read("\xE1\xE2", starts), U16(u"\u03B1\u03B2"));
    GlobalUtils::TCodePageReader unknown(99999);
    EXPECT_FALSE(unknown.Ok());
    // The vector still holds two positions from the Greek text; the unusable reader returns an
    // empty text and clears them.
    EXPECT_EQ(unknown.Read("abc", starts), QString());
    EXPECT_TRUE(starts.empty());
}

TEST(CodePages, ExactByteOfACharacter) {
    // The answer is -1 unless the character is exactly one byte in the code page. A near form, a
    // double-byte character, a character of two UTF-8 bytes, half a surrogate pair and an unknown
    // code page are all refused.
    const struct {
        char16_t c;
        int codePage;
        int expected;
    } cases[] = {
        {u'\u03B1', 1253, 0xE1}, {u'\u20AC', 1252, 0x80}, {u'\u0100', 1252, -1} /* only a near form */,
        {u'\u05D0', 1252, -1},   {u'a', 932, 'a'},         {u'\uFF71', 932, 0xB1} /* half-width katakana */,
        {u'\u65E5', 932, -1},    {u'a', CP_UTF8, 'a'},     {u'\u00E9', CP_UTF8, -1},
        {u'\xD800', 1252, -1},   {u'a', 99999, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalUtils::WideCharToCodePageByte(c.c, c.codePage), c.expected)
            << int(c.c) << " in " << c.codePage;
    // Near forms are kept per character: asked again, the same answer.
    EXPECT_EQ(WideToCodePage(U16(u"\u0100\u0100\U0001F600\U0001F600"), 1252), "AA??");
}

TEST(CodePages, SystemCodePageIsOneSetting) {
    // Holds only if no earlier test has left another code page behind.
    EXPECT_EQ(SystemCodePage(), 1252);
    SetSystemCodePage(1253);
    // CP_ACP is resolved at the call, so it follows the setting made one line above.
    EXPECT_EQ(CodePageToWide("\xE1", CP_ACP), U16(u"\u03B1"));
    // The wide text is turned back into bytes of the system code page before it is judged. In 1252
    // these two characters are the bytes C3 A9, UTF-8 for an accented "e"; 1253 has no byte for
    // the first of them.
    EXPECT_TRUE(LooksLikeUTF8W(QString::fromLatin1("\xC3\xA9")) == false) << "U+00C3 U+00A9 have no cp1253 form";
    // Has to be set back: later tests read unmarked 8-bit bytes and expect 1252.
    SetSystemCodePage(1252);
    EXPECT_TRUE(LooksLikeUTF8W(QString::fromLatin1("\xC3\xA9")));
    EXPECT_EQ(DecodeIfUTF8(QString::fromLatin1("caf\xC3\xA9")), U16(u"caf\u00E9"));
    EXPECT_EQ(DecodeIfUTF8(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(CodePages, CharsetTable) {
    EXPECT_EQ(CodePageToCharset(1253), 161);
    EXPECT_EQ(CodePageToCharset(1252), 0);
    // The fallbacks differ by direction: an unlisted code page gives charset 1, an unlisted
    // charset gives code page 0. Charset 0 is a real answer, the one for 1252.
    EXPECT_EQ(CodePageToCharset(12345), 1);
    EXPECT_EQ(CharsetToCodePage(177), 1255);
    EXPECT_EQ(CharsetToCodePage(99), 0);
}

TEST(SmallConversions, BomRawBytesAscii) {
    EXPECT_EQ(StripUTF8BOM("\xEF\xBB\xBFx"), "x");
    EXPECT_EQ(StripUTF8BOM("\xEF\xBB\xBF"), "") << "longer than 2 bytes";
    // Two of the three bytes are no mark and stay in the text.
    EXPECT_EQ(StripUTF8BOM("\xEF\xBB"), "\xEF\xBB");
    // Each unit is written low byte first: 0041 as 41 00 and 05D0 as D0 05. The expected string
    // needs its length because of the zero byte.
    EXPECT_EQ(WideToRawBytes(U16(u"A\u05D0")), std::string("A\0\xD0\x05", 4));
    EXPECT_TRUE(IsASCII(""));
    EXPECT_FALSE(IsASCII("a\x80"));
    // The second argument counts bytes, the result UTF-16 units: three bytes hold "a" and a
    // two-byte letter, hence 2.
    EXPECT_EQ(UTF8PrefixCharCount("a\xC3\xA9z", 3), 2);
    EXPECT_EQ(UTF8PrefixCharCount("\xF0\x9F\x98\x80z", 5), 3) << "a pair counts two";
}

TEST(Splitting, SplitJoinAndQuotes) {
    std::vector<std::string> pieces{"kept"};
    SplitString("a,,b,", ',', pieces);
    // Pieces are appended to what the vector holds. An empty piece in the middle or at the start
    // is kept, but the separator at the end adds none.
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "a", "", "b"}));
    pieces.clear();
    SplitString("", ',', pieces);
    EXPECT_TRUE(pieces.empty());
    SplitString(",a", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, "; "), "a; b; c");
    EXPECT_EQ(JoinStrings({}, "; "), "");

    TTntStringList list;
    list.Add(QStringLiteral("old"));
    // The wide form behaves differently: it replaces the old contents of the list, strips quotes
    // from the pieces and stops at the first zero character. The view is given its length of 17 so
    // that the text after the zero is really passed in.
    SplitStringW(QStringView(u"\"x\",'y',z,\0hidden", 17), u',', list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], QStringLiteral("x"));
    EXPECT_EQ(list[1], QStringLiteral("y"));
    EXPECT_EQ(list[2], QStringLiteral("z"));
    EXPECT_EQ(JoinStringsW(list, u"|"), QStringLiteral("x|y|z"));
    EXPECT_EQ(JoinStringsW(TTntStringList(), u"|"), QString());

    // Quotes go only as a matching pair, so a single quote character and a mixed pair stay as they
    // are, while two quotes alone give an empty text.
    const struct {
        const char* text;
        const char* expected;
    } quotes[] = {{"\"a\"", "a"}, {"'a'", "a"}, {"\"", "\""}, {"\"a'", "\"a'"}, {"\"\"", ""}, {"a", "a"}};
    for (const auto& q : quotes) {
        EXPECT_EQ(StripQuotes(q.text), q.expected) << q.text;
        EXPECT_EQ(StripQuotesW(QString::fromUtf8(q.text)), QString::fromUtf8(q.expected)) << q.text;
    }
}

TEST(ScriptTests, RangesAndDirection) {
    EXPECT_TRUE(HasHebrewChars(U16(u"x\u05D0")));
    EXPECT_FALSE(HasHebrewChars(U16(u"abc")));
    EXPECT_TRUE(HasGreekChars(U16(u"\u1F08")));
    // U+0341 lies just below the Greek block, which begins at U+0370.
    EXPECT_FALSE(HasGreekChars(U16(u"\u0341")));
    EXPECT_TRUE(HasComplexScriptChars(U16(u"\u0915")));
    EXPECT_TRUE(HasCJKChars(U16(u"\u3042")));
    EXPECT_TRUE(HasLetters(U16(u"1a")));
    EXPECT_FALSE(HasLetters(U16(u"12 ")));
    EXPECT_TRUE(IsLetterOrCJK(u'\u9FC3'));
    EXPECT_TRUE(IsLetterDigitOrCJK(u'7'));
    EXPECT_FALSE(IsLetterOrCJK(u'7'));

    bool both = false;
    // The digit and the blank are neutral, so Hebrew letters alone make the text right-to-left.
    EXPECT_TRUE(IsRightToLeftText(U16(u"\u05E9\u05DC\u05D5\u05DD 1"), &both));
    EXPECT_FALSE(both);
    // One Latin letter beside a Hebrew one is enough for the answer false, with the flag telling
    // that both directions occur.
    EXPECT_FALSE(IsRightToLeftText(U16(u"\u05E9 a"), &both));
    EXPECT_TRUE(both);
    both = true;
    EXPECT_FALSE(IsRightToLeftText(QString(), &both));
    EXPECT_TRUE(both) << "left alone for empty text";
}

TEST(ValueHelpers, HashEllipsizeGuid) {
    EXPECT_EQ(HashString(u""), 0u);
    EXPECT_EQ(HashString(u"a"), 0x61u);
    // Each step shifts the hash left by two bits and mixes in the next unit: 0x61 becomes 0x184,
    // and with 0x62 the result is 0x1E6.
    EXPECT_EQ(HashString(u"ab"), (0x61u << 2) ^ 0x62u);
    EXPECT_EQ(HashString(QString(17, u'\uFFFF')), HashString(QString(17, u'\uFFFF')));
    // The limit counts the characters kept, and three more mark the cut: 51 become 50 plus 3. A
    // text of exactly 50 is not touched.
    EXPECT_EQ(Ellipsize(QString(51, u'x'), 50).size(), 53);
    EXPECT_EQ(Ellipsize(QString(50, u'x'), 50), QString(50, u'x'));
    const QString a = NewGuidHex(), b = NewGuidHex();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(ValueHelpers, StrictIntegersAsciiCaseAndBlanks) {
    // Accepted are digits with an optional minus in front. A plus, blanks, hex or trailing letters
    // are refused, and so is the first value above INT_MAX; leading zeros are fine.
    const struct {
        const char* text;
        bool ok;
        int value;
    } numbers[] = {{"42", true, 42},      {"-7", true, -7},          {"007", true, 7},   {"", false, 0},
                   {"+1", false, 0},      {" 1", false, 0},          {"1 ", false, 0},   {"1x", false, 0},
                   {"0x1F", false, 0},    {"2147483647", true, INT_MAX}, {"2147483648", false, 0}, {"-", false, 0}};
    for (const auto& n : numbers) {
        // A value no row expects, so that a write on failure would show.
        int value = 99;
        EXPECT_EQ(TryStrToInt(n.text, value), n.ok) << n.text;
        EXPECT_EQ(value, n.ok ? n.value : 99) << n.text << ": untouched on failure";
    }

    EXPECT_TRUE(SameTextAscii(std::string_view("Messages"), std::string_view("mESSAGES")));
    EXPECT_FALSE(SameTextAscii(std::string_view("caf\xC9"), std::string_view("caf\xE9"))) << "ASCII letters only";
    EXPECT_FALSE(SameTextAscii(std::string_view("ab"), std::string_view("abc")));
    // These two characters differ in the single bit 0x20 that separates upper from lower case in
    // ASCII. Comparing with that bit masked out would call them equal.
    EXPECT_FALSE(SameTextAscii(std::string_view("@"), std::string_view("`"))) << "no bit tricks";
    EXPECT_TRUE(SameTextAscii(u"-Portable", u"-PORTABLE"));
    EXPECT_FALSE(SameTextAscii(u"\u00C9", u"\u00E9"));

    // Control characters are trimmed together with blanks: everything up to U+0020 goes at both
    // ends, the blank inside stays.
    EXPECT_EQ(TrimBlanks(QStringView(u"\t\x01 a b\r\n")), u"a b");
    EXPECT_TRUE(TrimBlanks(QStringView(u" \x1F ")).isEmpty());
    EXPECT_EQ(TrimBlanksW(QStringLiteral(" \u00A0x ")), QStringLiteral("\u00A0x")) << "only up to U+0020";
}

TEST(UTF8ToWideStringPos, EdgeCasesOfThePart) {
    const TUTF8ToWideStringPos pos(std::string(2000, 'a'));
    // The table has one entry for each full thousand characters and one more, so 2000 characters
    // give 3.
    EXPECT_EQ(pos.Table().size(), 3u);
    EXPECT_EQ(pos.CharPos(2000), 2000);
    EXPECT_EQ(pos.CharPos(0), 0);
    // A byte position past the end gives the length of the whole text; for an empty text that is
    // 0.
    EXPECT_EQ(pos.CharPos(999999), 2000);
    EXPECT_EQ(TUTF8ToWideStringPos("").CharPos(5), 0);
}

TEST(UTF8ToWideStringPos, MatchesADirectCountOverALongMixedText) {
    // One-, two-, three- and four-byte characters, with pairs that straddle
    // block boundaries.
    QString text;
    const char16_t* pieces[] = {u"a", u"\u00E9", u"\u05D0", u"\U0001F600", u" ", u"\u1F08"};
    // Since 7 leaves 1 when divided by 6, the index walks through the pieces one by one, and i /
    // 13 shifts the walk after every 13 steps. Pairs therefore fall at changing distances from the
    // block borders.
    for (int i = 0; i < 7000; ++i)
        text += QString::fromUtf16(pieces[(i * 7 + i / 13) % 6]);
    const std::string utf8 = WideToUTF8(text);
    const TUTF8ToWideStringPos pos(utf8);
    EXPECT_EQ(pos.Table().size(), size_t(text.size() / 1000 + 1));
    int chars = 0;
    for (size_t byte = 0; byte <= utf8.size(); ++byte) {
        // Continuation bytes have the form 10xxxxxx and are skipped, so the positions tested are
        // the first bytes of characters and the end of the text.
        if (byte == utf8.size() || (static_cast<unsigned char>(utf8[byte]) & 0xC0) != 0x80) {
            ASSERT_EQ(pos.CharPos(int(byte)), chars) << "byte " << byte;
            if (byte < utf8.size())
                chars += static_cast<unsigned char>(utf8[byte]) >= 0xF0 ? 2 : 1;
        }
    }
    EXPECT_EQ(chars, text.size());
}

TEST(UTF8ToWideStringPos, CountsSourceBytesAfterMalformedSequences) {
    // Each malformed run is one character: "\xFF" (1 byte), an overlong
    // "\xE0\x80\x80" (3 bytes), a cut-short "\xE2\x80" (2 bytes).
    std::string text;
    // One round is 8 bytes and 5 characters, so 1500 rounds make 12000 bytes and 7500 characters.
    // The literals are split because "a" and "b" are hex digits and would extend the escape before
    // them.
    for (int i = 0; i < 1500; ++i)
        text += "\xFF" "a" "\xE0\x80\x80" "\xE2\x80" "b";
    const TUTF8ToWideStringPos pos(text);
    // The last entry is the length of the source in bytes. Measuring the re-encoded text instead
    // would go wrong here, because the replacement for the one-byte "\xFF" takes three bytes.
    EXPECT_EQ(pos.Table().back(), int(text.size()));
    // The positions all begin a character: 5999 leaves 7 when divided by 8, the place of "b", and
    // 4000, 6000 and 8008 begin a round.
    for (int byte : {0, 1, 2, 5, 7, 8, 4000, 5999, 6000, 8008, int(text.size())})
        EXPECT_EQ(pos.CharPos(byte), GlobalUtils::UTF8PrefixCharCount(text, byte)) << "byte " << byte;
}

TEST(StringList, SortedListFindsAndRejectsDuplicates) {
    TTntStringList list;
    list.SetSorted(true);
    // The fourth text equals the second apart from case. Under the rule in force by default it is
    // dropped without an error.
    for (const char* s : {"pear", "Apple", "banana", "apple"})
        list.Add(QString::fromUtf8(s));
    EXPECT_EQ(list.Count(), 3) << "case-insensitive duplicate ignored";
    EXPECT_EQ(list[0].toLower(), QStringLiteral("apple"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("BANANA")), 1);
    int at = -1;
    // When the text is missing, Find still reports where it would belong: "cherry" goes to 2,
    // between "banana" and "pear".
    EXPECT_FALSE(list.Find(QStringLiteral("cherry"), at));
    EXPECT_EQ(at, 2);
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(list.Add(QStringLiteral("Pear")), Exception);
    // A sorted list chooses the place itself, so inserting at a given index throws even for a text
    // that is no duplicate.
    EXPECT_THROW(list.Insert(0, QStringLiteral("x")), Exception);
    EXPECT_THROW(list.Strings(3), ERangeError);
}

// Setting a line of a sorted list to the text of another line follows the
// duplicates rule without losing the line or its object.
TEST(StringList, SortedSetStringsFollowsTheDuplicatesRule) {
    for (const TDuplicates rule : {TDuplicates::dupIgnore, TDuplicates::dupError}) {
        TTntStringList list;
        list.SetOwnsObjects(true);
        list.SetSorted(true);
        list.SetDuplicates(rule);
        // The list owns its objects, so release hands the pointer over; keeping the smart pointer
        // as well would free the object twice.
        list.AddObject(QStringLiteral("apple"), NewIWString(QStringLiteral("a")).release());
        list.AddObject(QStringLiteral("pear"), NewIWString(QStringLiteral("p")).release());
        int changes = 0;
        // Attached after the two additions, so that the count covers just the changes made below.
        list.OnChange = [&changes](TTntStringList&) { ++changes; };
        if (rule == TDuplicates::dupError)
            EXPECT_THROW(list.SetStrings(1, QStringLiteral("Apple")), Exception);
        else
            list.SetStrings(1, QStringLiteral("Apple"));
        // Under both rules the refused change leaves two lines, the old text and its object in
        // place.
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list[1], QStringLiteral("pear"));
        EXPECT_EQ(IWStringValue(list.Objects(1)), QStringLiteral("p"));
        // The path that throws must also close its update block. An open one would hold back the
        // change events counted below.
        EXPECT_EQ(list.UpdateCount(), 0);
        // A line may take its own text in another case, and moves with its
        // object to where its new text sorts.
        list.SetStrings(0, QStringLiteral("Apple"));
        EXPECT_EQ(list[0], QStringLiteral("Apple"));
        // The line moves from 0 to 1, behind "pear", and its object "a" has to move with it.
        list.SetStrings(0, QStringLiteral("zucchini"));
        EXPECT_EQ(list[1], QStringLiteral("zucchini"));
        EXPECT_EQ(IWStringValue(list.Objects(1)), QStringLiteral("a"));
        EXPECT_EQ(changes, 2) << "change events still reach the handler";
    }
}

TEST(StringList, NamesValuesAndTextForms) {
    TTntStringList list;
    // The breaks are CR LF, LF, a lone CR and CR LF again. The CR before the last CR LF ends line
    // "c", which leaves an empty fourth line.
    list.SetText(u"a=1\r\nb=2\nc\r\r\nd=x=y");
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[3], QString());
    // Names are found without regard to case, and the value begins after the first equals sign, so
    // "d" has the value "x=y". A line without the sign has an empty name.
    EXPECT_EQ(list.Values(QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(list.Values(QStringLiteral("d")), QStringLiteral("x=y"));
    EXPECT_EQ(list.Names(2), QString());
    // Setting an empty value removes the line, while setting an unknown name appends one.
    list.SetValues(QStringLiteral("a"), QString());
    list.SetValues(QStringLiteral("e"), QStringLiteral("5"));
    EXPECT_EQ(list.Text(), QStringLiteral("b=2\r\nc\r\n\r\nd=x=y\r\ne=5\r\n"));

    TTntStringList items;
    items.Add(QStringLiteral("plain"));
    items.Add(QStringLiteral("two words"));
    items.Add(QStringLiteral("say \"hi\""));
    items.Add(QStringLiteral("a,b"));
    const QString comma = items.CommaText();
    // Items with a blank, a quote or a comma are put in quotes, and quotes inside are doubled, so
    // that reading the text back gives the same items.
    EXPECT_EQ(comma, QStringLiteral("plain,\"two words\",\"say \"\"hi\"\"\",\"a,b\""));
    TTntStringList back;
    back.SetCommaText(comma);
    EXPECT_EQ(back.Text(), items.Text());

    TTntStringList quoted;
    quoted.SetDelimiter(u',');
    quoted.SetQuoteChar(u'\'');
    // A doubled quote inside a quoted item stands for one, and blanks around unquoted items are
    // dropped. Unlike SplitString, this reader takes a final separator as the start of one more,
    // empty item.
    quoted.SetDelimitedText(u"'it''s', b , c,");
    ASSERT_EQ(quoted.Count(), 4);
    EXPECT_EQ(quoted[0], QStringLiteral("it's"));
    EXPECT_EQ(quoted[1], QStringLiteral("b"));
    EXPECT_EQ(quoted[3], QString());
}

TEST(StringList, SavesAndLoadsInEveryEncoding) {
    TTntStringList list;
    list.Add(U16(u"\u05E9\u05DC\u05D5\u05DD"));
    list.Add(U16(u"\U0001F600 x"));
    for (auto encoding : {TTntTextEncoding::Utf16LE, TTntTextEncoding::Utf8Bom}) {
        TTntStringList back;
        // No encoding is passed in: the loader recognizes it from the mark that SaveToBytes has
        // written.
        back.LoadFromBytes(list.SaveToBytes(encoding));
        EXPECT_EQ(back.Text(), list.Text());
    }
    TTntStringList be;
    // Big-endian text with its mark. The explicit length is needed because the third byte is zero.
    be.LoadFromBytes(std::string("\xFE\xFF\x00\x41\x05\xD0", 6));
    EXPECT_EQ(be[0], U16(u"A\u05D0"));
    TTntStringList ansi;
    // Unmarked and not well-formed as UTF-8, so these bytes are read in the system code page,
    // 1252.
    ansi.LoadFromBytes("caf\xE9\r\n");
    EXPECT_EQ(ansi[0], U16(u"caf\u00E9"));
    EXPECT_THROW(ansi.LoadFromFile(QStringLiteral("/nonexistent/file.txt")), EFileError);
}

// Text files are decoded by their mark; without one, bytes that are
// well-formed UTF-8 are UTF-8 when the system's code page is asked for, a
// code page named is kept. Bytes a cut or another encoding leaves are told.
TEST(DecodeTextFile, ReadsUtf8WithoutAMarkAndTellsInvalidBytes) {
    // A named code page wins even over bytes that are well-formed UTF-8. An odd last byte of
    // UTF-16 is dropped, and half a pair stays in the text as it is; both make the result invalid,
    // as does any byte that had to be replaced. An unknown code page gives no text and is invalid
    // too.
    const struct {
        const char* name;
        std::string bytes;
        int codePage;
        std::u16string text;
        bool valid;
    } cases[] = {
        {"UTF-8", "caf\xC3\xA9 \xF0\x9F\x93\x96", CP_ACP, u"caf\u00E9 \U0001F4D6", true},
        {"8-bit",
         "caf\xE9 \xFC"
         "ber",
         CP_ACP,
         u"caf\u00E9 \u00FC"
         "ber",
         true},
        {"a code page named", "caf\xC3\xA9", 1252, u"caf\u00C3\u00A9", true},
        {"ASCII", "plain", CP_ACP, u"plain", true},
        {"empty", "", CP_ACP, u"", true},
        {"undefined in the code page", "a\x81", CP_ACP, u"a\uFFFD", false},
        {"unknown code page", "abc", 99999, u"", false},
        {"UTF-16LE",
         std::string("\xFF\xFE"
                     "A\0\x3D\xD8\x16\xDC",
                     8),
         CP_ACP, u"A\U0001F416", true},
        {"UTF-16LE, odd length",
         std::string("\xFF\xFE"
                     "A\0B",
                     5),
         CP_ACP, u"A", false},
        {"UTF-16LE, half a pair",
         std::string("\xFF\xFE"
                     "A\0\x3D\xD8",
                     6),
         CP_ACP, u"A\xD83D", false},
        {"UTF-16BE", std::string("\xFE\xFF\0A\x05\xD0", 6), CP_ACP, u"A\u05D0", true},
        {"UTF-16BE, odd length", std::string("\xFE\xFF\0A\x05", 5), CP_ACP, u"A", false},
        {"UTF-8 marked",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         CP_ACP, u"caf\u00E9", true},
        {"UTF-8 marked, cut in a character",
         "\xEF\xBB\xBF"
         "caf\xC3",
         CP_ACP, u"caf\uFFFD", false},
    };
    for (const auto& c : cases) {
        const TDecodedTextFile decoded = DecodeTextFile(c.bytes, c.codePage);
        EXPECT_EQ(decoded.text, U16(c.text)) << c.name;
        EXPECT_EQ(decoded.valid, c.valid) << c.name;
        // The shorter function returns the same text without telling whether the bytes were valid.
        EXPECT_EQ(DecodeTextFileBytes(c.bytes, c.codePage), decoded.text) << c.name;
    }
    // The lists the program reads the same way.
    TTntStringList list;
    list.LoadFromBytes("caf\xC3\xA9\r\n\xC3\xBC"
                       "ber");
    EXPECT_EQ(list.Text(), U16(u"caf\u00E9\r\n\u00FC"
                               "ber\r\n"));
}

TEST(StringList, ChangeEventsAndOwnedObjects) {
    int changes = 0;
    TTntStringList list;
    list.OnChange = [&changes](TTntStringList&) { ++changes; };
    // Changes inside the block are collected: two additions raise no event until EndUpdate, which
    // then raises a single one.
    list.BeginUpdate();
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);

    TTntStringList owner;
    owner.SetOwnsObjects(true);
    // Ownership passes to the list through release, and Delete then frees the object along with
    // its line.
    owner.AddObject(QStringLiteral("x"), NewIWString(QStringLiteral("held")).release());
    EXPECT_EQ(IWStringValue(owner.Objects(0)), QStringLiteral("held"));
    owner.Delete(0); // freed by the list; the sanitizer run checks it
    EXPECT_EQ(owner.Count(), 0);
}

TEST(StringListWin9x, OrderIgnoresTheLocale) {
    TTntStringListWin9x list;
    list.SetSorted(true);
    for (const char16_t* s : {u"b", u"B1", u"a", u"\u00E9", u"ab", u"Z"})
        list.Add(QString::fromUtf16(s));
    // Without regard to case the order follows the character codes, so the accented letter,
    // U+00E9, comes after "Z".
    EXPECT_EQ(JoinStringsW(list, u" "), U16(u"a ab b B1 Z \u00E9"));
    // Changing the setting sorts the lines again: capitals have lower codes than small letters, so
    // "B1" and "Z" move to the front. Find then has to search by the new order, in which "ab" is
    // at 3.
    list.SetCaseSensitive(true);
    EXPECT_EQ(JoinStringsW(list, u" "), U16(u"B1 Z a ab b \u00E9"));
    int at;
    EXPECT_TRUE(list.Find(QStringLiteral("ab"), at));
    EXPECT_EQ(at, 3);
}

TEST(IWString, ValuesAndArrays) {
    EXPECT_EQ(IWStringValue(nullptr), QString());
    TTntStringList notAString;
    // An object of another class is accepted and gives an empty text, like null, so the class is
    // checked before the value is read.
    EXPECT_EQ(IWStringValue(&notAString), QString());
    IWStrings list;
    AddIWString(list, QStringLiteral("one"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetValue(), QStringLiteral("one"));
    // Changes the object held in the array, not a copy, so the next read through the array shows
    // the new text.
    list[0]->SetValue(QStringLiteral("two"));
    EXPECT_EQ(list[0]->GetValue(), QStringLiteral("two"));
}

} // namespace
