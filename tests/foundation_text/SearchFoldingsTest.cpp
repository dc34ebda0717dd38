/*
 * Checks how text is reduced to lower-case base letters for searching, in Unicode and in 8-bit
 * code pages. The Unicode fold drops marks and invisible characters, so its result can be shorter
 * than the text, and a separate function leads a position in the folded text back to the original.
 * The 8-bit fold replaces byte by byte through a table for the code page and keeps the length.
 * Tables for further code pages are built on demand and cached, so some tests ask twice or from
 * several threads.
 */
#include "foundation/text/SearchFoldings.h"
#include "tests/support/TestStrings.h"

#include <gtest/gtest.h>

#include <climits>

#include <thread>
#include <vector>

namespace {

TEST(FoldText, ReducesToLowerCaseBaseLetters) {
    // Where a character decomposes, the first part is kept: the ligature gives "f" and the lone
    // acute accent a space. A surrogate pair passes unchanged. The text with U+0000 is built with
    // an explicit length, because the literal would otherwise end at the zero.
    const struct {
        const char* name;
        std::u16string text;
        std::u16string folded;
    } cases[] = {
        {"Greek with breathing and accent", u"Ἰησοῦς", u"ιησους"},
        {"Greek capitals with tonos", u"ΣΟΦΊΑ", u"σοφια"},
        {"Latin capitals", u"JESUS", u"jesus"},
        {"precomposed accent", u"Café", u"cafe"},
        {"combining accent", u"cafe\u0301", u"cafe"},
        {"Hebrew points and dagesh", u"שָׁלוֹם בְּ", u"שלום ב"},
        {"zero-width joiner, non-joiner and space vanish", u"a\u200Db\u200Cc\u200Bd", u"abcd"},
        {"U+0000 vanishes", std::u16string(u"a\0b", 3), u"ab"},
        {"only combining marks", u"\u0301\u0308\u05B8", u""},
        {"ligature to its first letter", u"\uFB01", u"f"},
        {"vulgar fraction to its first digit", u"\u00BD", u"1"},
        {"Hangul syllable to its leading jamo", u"\uAC00", u"\u1100"},
        {"letter without decomposition only lowered", u"Ł", u"ł"},
        {"acute accent sign without quote folding", u"\u00B4", u" "},
        {"surrogate pair kept whole", u"\U0001D504x", u"\U0001D504x"},
        {"U+FFFF kept", u"\uFFFF", u"\uFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Foldings::FoldText(U16(c.text)), U16(c.folded)) << c.name;
}

TEST(FoldText, QuoteFoldingIsDecidedAtEveryCall) {
    const QString curly = U16(u"“don’t”");
    const QString plainQuotes = U16(u"\"a'b`c\u00B4d\u2018e\u201C");
    // The quote-less fold must not be affected by an earlier quote fold, nor
    // the other way round.
    EXPECT_EQ(Foldings::FoldText(curly), curly);
    // Double and single curly quotes both become the plain apostrophe.
    EXPECT_EQ(Foldings::FoldTextAndQuotes(curly), QStringLiteral("'don't'"));
    EXPECT_EQ(Foldings::FoldText(curly), curly);
    // With quote folding the acute accent turns into an apostrophe, not into the space that the
    // plain fold gives.
    EXPECT_EQ(Foldings::FoldText(plainQuotes, true), QStringLiteral("'a'b'c'd'e'"));
}

TEST(FoldText, SameResultFromSeveralThreadsAtOnce) {
    // Every thread meets the same characters for the first time together.
    QString text;
    // 7312 consecutive code units, long enough for the threads to overlap in their work.
    for (char16_t c = 0x0370; c < 0x2000; ++c)
        text += QChar(c);
    std::vector<QString> results(4);
    std::vector<std::thread> threads;
    // The vector has its final size before the first thread starts, so the references stay valid.
    // Each thread writes its own element and the shared text is only read.
    for (auto& result : results)
        threads.emplace_back([&result, &text] { result = Foldings::FoldText(text); });
    for (auto& t : threads)
        t.join();
    for (const auto& result : results)
        EXPECT_EQ(result, Foldings::FoldText(text));
}

TEST(FoldText, AsciiFoldsToItsLowerCase) {
    QString all;
    for (char16_t c = 0; c < 128; ++c)
        all += QChar(c);
    QString lower, quotes;
    // Starts at 1 because U+0000 vanishes in the fold, though it is part of the input.
    for (char16_t c = 1; c < 128; ++c) {
        lower += QChar(c).toLower();
        quotes += c == u'"' || c == u'`' ? QChar(u'\'') : QChar(c).toLower();
    }
    EXPECT_EQ(Foldings::FoldText(all), lower);
    EXPECT_EQ(Foldings::FoldTextAndQuotes(all), quotes);

    // Runs of ASCII fold eight at a time: a long text folds as its
    // characters do one by one, wherever the others fall.
    const QString mixed = U16(u"In the BEGINNING “God” created; Ἐν ἀρχῇ ἦν ὁ ΛΌΓΟΣ, `and` \"the\" WORD") +
                          QChar(0) + U16(u"WAS with GOD́ and the Word was God. ﬁnis");
    for (const bool foldQuotes : {false, true}) {
        QString oneByOne;
        // A text of one character cannot hold a run of eight, so this side folds without the fast
        // path. The text has no surrogate pair, hence cutting it into single units splits no
        // character.
        for (QChar c : mixed)
            oneByOne += Foldings::FoldText(QString(c), foldQuotes);
        EXPECT_EQ(Foldings::FoldText(mixed, foldQuotes), oneByOne) << foldQuotes;
    }
}

TEST(FoldedPosToTextPos, PointsBackPastDroppedCharacters) {
    const QString text = U16(u"ae\u0301b");
    // Positions count from 1. The text folds to "aeb": its third character, "b", is the fourth of
    // the text, after the dropped accent. One past the folded end gives 5, one past the text, and
    // larger positions stop there; 0 stays 0.
    const struct {
        int folded;
        int expected;
    } cases[] = {
        {1, 1}, {2, 2}, {3, 4}, {4, 5}, {9, 5}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Foldings::FoldedPosToTextPos(c.folded, text), c.expected) << c.folded;
    // Two dropped characters stand in front, so the first folded character is the third of the
    // text.
    EXPECT_EQ(Foldings::FoldedPosToTextPos(1, U16(u"\u200D\u0301x")), 3);
    EXPECT_EQ(Foldings::FoldedPosToTextPos(1, QString()), 1);
}

TEST(UTF8BytePosToCharPos, CountsCharactersBeforeTheByte) {
    // The literal is split because "b" is a hex digit and would be read as part of the escape
    // before it.
    const std::string text = "\xCE\xA9" "b"; // Ωb
    EXPECT_EQ(Foldings::UTF8BytePosToCharPos(text, 1), 1);
    // Byte and character positions both count from 1: the first letter takes bytes 1 and 2, so
    // byte 3 begins character 2.
    EXPECT_EQ(Foldings::UTF8BytePosToCharPos(text, 3), 2);
    EXPECT_EQ(Foldings::UTF8BytePosToCharPos(text, 4), 3);
    EXPECT_EQ(Foldings::UTF8BytePosToCharPos(text, 0), 1);
    // Positions below 1 give the first character. For the smallest int, subtracting 1 before the
    // range check would overflow.
    EXPECT_EQ(Foldings::UTF8BytePosToCharPos(text, INT_MIN), 1);
}

TEST(AnsiFolding, BuiltInTablesFollowTheRuleAndItsExceptions) {
    // Bytes are replaced, not removed: vowel points become "g", and 0xFF in 1252 becomes a zero
    // byte, so a folded text may contain zeros and has to be handled by length. In 1250 the
    // stroked L becomes "l", while the Unicode fold keeps its stroke.
    const struct {
        int codePage;
        std::string text;
        std::string folded;
    } cases[] = {
        {1252, "\xC0\xC9\xCE\xD8\xDC", "aeiou"},
        {1252, "\xFF", std::string(1, '\0')},
        {1252, "\xC6\xDF\x8A", "\xE6\xDF" "s"}, // Æ to æ, ß stays, Š to s
        {1251, "\xFF\xDF", "\xFF\xFF"},           // я stays, Я to я
        {1250, "\xA3\xB3\xD0\xF0", "lldd"},
        {1253, "\xA2\xC1\xF2\xA1", "\xE1\xE1\xF3\xA1"}, // Ά and Α to α, ς to σ, ΅ stays
        {1255, "\xF9\xC8\xD1\xE5", "\xF9gg\xE5"},        // points become g
        {1256, "\xC2\xC3\xF0", "\xC2\xC3g"},
        {1257, "\xA8\xD9", "ol"},
        {1258, "\xD0\xCC", "dg"},
        {874, "\xA1\xD1\xE8", "\xA1gg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Foldings::FoldAnsiText(c.text, c.codePage), c.folded) << c.codePage;
}

TEST(AnsiFolding, OtherCodePagesGetATableBuiltOnceByTheRule) {
    // The reference is used again after the table for 932 has been built, so adding a table to the
    // cache must not move the earlier ones.
    const TAnsiFoldTable& table = Foldings::GetAnsiFoldTable(437);
    EXPECT_EQ(&Foldings::GetAnsiFoldTable(437), &table) << "cached";
    EXPECT_EQ(table[0x90], 'e') << "É";
    EXPECT_EQ(table[0x82], 'e') << "é";
    EXPECT_EQ(table[0x8E], 'a') << "Ä";
    EXPECT_EQ(table['A'], 'a');
    EXPECT_EQ(table[0xFF], 0x00);
    EXPECT_EQ(table[0xE4], 0xE5) << "Σ to σ";
    // Lead bytes of a multi-byte code page have no character of their own.
    EXPECT_EQ(Foldings::GetAnsiFoldTable(932)[0x93], 0x93);
    EXPECT_EQ(Foldings::GetAnsiFoldTable(932)['Z'], 'z');

    std::string text = "\x90T\xE9";
    // Folds the string in place.
    Foldings::FoldAnsiTextWithTable(text, table);
    EXPECT_EQ(text, "et\xE9") << "θ has no form in 437: Θ stays";
}

TEST(AnsiFolding, LetterClassesOfACodePage) {
    EXPECT_TRUE(Foldings::IsLetterInCodePage(0xE1, 1253));  // α
    EXPECT_FALSE(Foldings::IsLetterInCodePage('5', 1253));
    EXPECT_TRUE(Foldings::IsLetterOrDigitInCodePage('5', 1253));
    // Among the digits only decimal ones count; a superscript is refused here as it is by "\\d" in
    // the regex tables.
    EXPECT_FALSE(Foldings::IsLetterOrDigitInCodePage(0xB2, 1252)); // ² is another number
    EXPECT_TRUE(Foldings::IsLetterInCodePage(0xE9, 1255));  // ש
    EXPECT_FALSE(Foldings::IsLetterInCodePage(0xC8, 1255)); // a point
    EXPECT_TRUE(Foldings::IsLetterInCodePage(0xE9, 437)) << "other code pages read as 1252: é";
}

} // namespace
