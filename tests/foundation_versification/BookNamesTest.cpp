/*
 * Checks the conversion between verse references and the text a reader sees, in both directions.
 * One half turns packed references, verse indexes and chapter indexes into text with the English
 * book names, under changeable separators and digits. The other half recognises typed book names
 * by matching them against a sorted pattern list. Tests that need the English names use the
 * BookNames fixture, which also resets the shared separators and digits; the plain tests build
 * their own data.
 */
#include "tests/support/LanguageTestSupport.h"

#include "foundation/versification/BookNames.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

class BookNames : public EnglishBookNamesTest {
protected:
    // Separators and digits are set through free functions and outlast a test. They go back to the
    // usual ones here, even after a failed assertion, so that a test such as
    // OtherSeparatorsAndLocalDigits does not change what the next one expects.
    void TearDown() override {
        SetChapterVerseSeparator(QStringLiteral(":"));
        SetVerseSpanSeparator(QStringLiteral("-"));
        SetLocalDigits(QStringLiteral("0123456789"));
        LanguageFolderTest::TearDown();
    }
};

// Packs book, chapter and verse into the upper three bytes and leaves the lowest at 0, without a
// range check. V(43, 3, 16) is 0x2B031000.
constexpr TBCV V(int b, int c, int v) {
    return TBCV(b) << 24 | TBCV(c) << 16 | TBCV(v) << 8;
}

TEST_F(BookNames, DisplayTextsOfRanges) {
    // A Last of 0 means a single reference. Only the parts of Last that differ from First are
    // written: 3:16 to 4:2 in John repeats the chapter but not the book. A verse of 0 stands for
    // the whole chapter, so 3:0 to 5:0 becomes "John 3-5". The form picks the book name, and 0
    // leaves it out.
    const struct {
        TBCVR range;
        int form;
        const char* text;
    } cases[] = {
        {{V(43, 3, 16), 0}, 1, "John 3:16"},
        {{V(43, 3, 16), V(43, 3, 18)}, 1, "John 3:16-18"},
        {{V(43, 3, 16), V(43, 4, 2)}, 1, "John 3:16-4:2"},
        {{V(43, 3, 0), V(43, 5, 0)}, 1, "John 3-5"},
        {{V(40, 1, 1), V(43, 1, 1)}, 1, "Matthew 1:1-John 1:1"},
        {{V(43, 3, 16), 0}, 0, "3:16"},
        {{V(1, 1, 1), V(1, 2, 3)}, 3, "Gen 1:1-2:3"},
        {{V(1, 1, 1), V(2, 1, 0)}, 2, "Gen 1:1-Ex 1"},
        {{V(43, 3, 0), 0}, 1, "John 3"},
        {{V(43, 3, 18), V(43, 3, 16)}, 1, "John 3:18"}, // a Last before First is left out
        {{V(43, 3, 16), V(43, 3, 16)}, 1, "John 3:16"},
        {{0x00FFFFFF, V(43, 3, 16)}, 1, ""}, // no book
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalUtils::BCVRToDisplayText(c.range, c.form), QString::fromUtf8(c.text)) << c.text;
    // Forms run from 0 to 3, and this function throws on others, whereas
    // VerseIndexRangeToDisplayText below limits them.
    EXPECT_THROW(GlobalUtils::BCVRToDisplayText({V(43, 3, 16), 0}, 4), ERangeError);
    EXPECT_EQ(GlobalUtils::BCVRsToDisplayText({{V(43, 3, 16), 0}, {V(1, 1, 1), V(1, 1, 3)}}, 1),
              QStringLiteral("John 3:16; Genesis 1:1-3"));
}

TEST_F(BookNames, OtherSeparatorsAndLocalDigits) {
    SetChapterVerseSeparator(QStringLiteral(","));
    SetVerseSpanSeparator(QStringLiteral("\u2013"));
    // The new separators apply to both ends: the comma appears twice, the dash once between them.
    EXPECT_EQ(GlobalUtils::BCVRToDisplayText({V(43, 3, 16), V(43, 4, 2)}, 1), QStringLiteral("John 3,16\u20134,2"));

    // A set of four digits is refused with false rather than an exception.
    EXPECT_FALSE(SetLocalDigits(QStringLiteral("0123")));
    ASSERT_TRUE(SetLocalDigits(QStringLiteral("٠١٢٣٤٥٦٧٨٩")));
    // Only the digits change; the comma set above is still in use.
    EXPECT_EQ(GlobalUtils::BCVRToDisplayText({V(43, 3, 16), 0}, 1), QStringLiteral("John ٣,١٦"));
    EXPECT_EQ(GlobalUtils::IntToLocalDigits(2024), QStringLiteral("٢٠٢٤"));
    EXPECT_EQ(GlobalUtils::LocalDigitChar(7), QChar(u'٧'));
    EXPECT_EQ(GlobalUtils::LocalDigitsToInt(u"١٢٣"), 123);
    // Western and local digits may be mixed within one number.
    EXPECT_EQ(GlobalUtils::LocalDigitsToInt(u"1٢"), 12);
    EXPECT_TRUE(GlobalUtils::IsDigitOrLocalDigit(u'٥'));
    EXPECT_TRUE(GlobalUtils::IsDigitOrLocalDigit(u'5'));
    EXPECT_FALSE(GlobalUtils::IsDigitOrLocalDigit(u'x'));
    // One foreign character spoils the whole text; the digit before it is not returned as a
    // partial result.
    EXPECT_THROW(GlobalUtils::LocalDigitsToInt(u"١x"), EConvertError);
    EXPECT_THROW(GlobalUtils::IntToLocalDigits(-1), ERangeError);
    EXPECT_THROW(GlobalUtils::LocalDigitChar(10), ERangeError);
    EXPECT_THROW(GlobalUtils::LocalDigitChar(-1), ERangeError);
}

TEST_F(BookNames, DisplayTextsOfIndexRangesAndChapters) {
    const auto index = GlobalUtils::BookChapterVerseToVerseIndex;
    // Takes verse indexes instead of packed references. A last of 0 or equal to first gives a
    // single verse.
    const struct {
        int first;
        int form;
        int last;
        const char* text;
    } cases[] = {
        {index(43, 3, 16), 1, 0, "John 3:16"},
        {index(43, 3, 16), 1, index(43, 3, 16), "John 3:16"},
        {index(43, 3, 16), 1, index(43, 3, 18), "John 3:16-18"},
        {index(43, 3, 16), 1, index(43, 4, 2), "John 3:16-4:2"},
        {index(40, 1, 1), 3, index(43, 1, 1), "Mt 1:1-Jn 1:1"},
        {index(43, 3, 16), 0, 0, " 3:16"}, // not trimmed
        {index(1, 1, 1), 9, -5, "Gen 1:1"}, // form limited to 3; a negative last is none
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalUtils::VerseIndexRangeToDisplayText(c.first, c.form, c.last), QString::fromUtf8(c.text))
            << c.text;
    EXPECT_EQ(GlobalUtils::ChapterIndexToDisplayText(GlobalUtils::BookChapterToChapterIndex(19, 23)),
              QStringLiteral("Psalms 23"));
}

TEST_F(BookNames, BookNamesFromTheEnglishFile) {
    EXPECT_EQ(BookInfos(1).Names[1], QStringLiteral("Genesis"));
    EXPECT_EQ(BookInfos(1).Names[2], QStringLiteral("Gen"));
    EXPECT_EQ(BookInfos(1).Names[3], QStringLiteral("Gen"));
    EXPECT_EQ(BookInfos(1).DefaultName, QStringLiteral("Genesis"));
    EXPECT_EQ(BookInfos(22).Names[1], QStringLiteral("Song of Solomon"));
    // The empty name at position 0 is what makes form 0 show no book; the full and the short name
    // must exist for each book.
    for (int book = 1; book <= BibleBookCount; ++book) {
        EXPECT_TRUE(BookInfos(book).Names[0].isEmpty());
        EXPECT_FALSE(BookInfos(book).Names[1].isEmpty()) << book;
        EXPECT_FALSE(BookInfos(book).Names[3].isEmpty()) << book;
    }
}

TEST_F(BookNames, RecognisesTheWorkedExamples) {
    const TTntStringList& patterns = BookPatterns();
    // A book of -1 means no match. Case can decide between two books: "isa" is 9 but "Isa" is 23,
    // while "jn" and "JN" both give 43.
    const struct {
        const char16_t* text;
        int book;
    } cases[] = {
        {u"Gen", 1},    {u"jud", 65},   {u"judg", 7},  {u"isa", 9},  {u"Isa", 23},
        {u"jn", 43},    {u"JN", 43},    {u"phil", 50}, {u"as", -1},  {u"in", -1},
        {u"Me", -1},    {u"xyz", -1},   {u"", -1},     {u"g", -1},   {u"Φιλ", -1},
        {u"Génesis", 1}, {u"Phlm", 57}, {u"Php", 50}, {u"Jon", 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalUtils::MatchBookName(QStringView(c.text), patterns, 2), c.book)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(GlobalUtils::MatchBookName(u"Gen", patterns, 4), -1); // shorter than the minimum
}

TEST_F(BookNames, RecognisesEveryNameAndTheUsualAbbreviations) {
    const TTntStringList& patterns = BookPatterns();
    for (int book = 1; book <= BibleBookCount; ++book) {
        for (const int form : {1, 3}) {
            // Works on a copy with the spaces taken out, so "Song of Solomon" is looked up as
            // "SongofSolomon".
            const QString name = QString(BookInfos(book).Names[size_t(form)]).remove(u' ');
            EXPECT_EQ(GlobalUtils::MatchBookName(name, patterns, 2), book) << name.toStdString();
        }
    }
    // Common abbreviations that are not necessarily names in the table, including Roman numerals:
    // "IISam" must give the same book as "2Sm".
    const struct {
        const char* text;
        int book;
    } cases[] = {
        {"Ex", 2},     {"Dt", 5},     {"Jdg", 7},    {"1Sa", 9},    {"2Sm", 10},  {"1Ki", 11},
        {"2Ki", 12},   {"1Ch", 13},   {"2Ch", 14},   {"Est", 17},   {"Psa", 19},  {"Pr", 20},
        {"Ecc", 21},   {"SoS", 22},   {"Eze", 26},   {"Ob", 31},    {"Zep", 36},  {"Zec", 38},
        {"Mt", 40},    {"Mk", 41},    {"Lk", 42},    {"Jn", 43},    {"Ac", 44},   {"Ro", 45},
        {"1Co", 46},   {"2Co", 47},   {"1Th", 52},   {"2Th", 53},   {"1Ti", 54},  {"2Ti", 55},
        {"Tit", 56},   {"Jas", 59},   {"1Pt", 60},   {"2Pt", 61},   {"1Jn", 62},  {"2Jn", 63},
        {"3Jn", 64},   {"Re", 66},    {"ISam", 9},   {"IISam", 10}, {"Canticles", 22},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalUtils::MatchBookName(QString::fromLatin1(c.text), patterns, 2), c.book) << c.text;
}

TEST(BookNameMatching, ShortFormsAndOneCharacterPatterns) {
    TTntStringListWin9x list;
    // The list frees the TBookNumber objects added below.
    list.SetOwnsObjects(true);
    list.SetCaseSensitive(false);
    // Matching needs a sorted list; the end of this test shows that an unsorted one is rejected.
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupAccept);
    // The dot separates the leading part of a pattern from the rest, and a leading "-" marks a
    // word to be excluded. An excluded word gives -1, not the 0 stored with it here.
    const struct {
        const char16_t* pattern;
        int book;
    } patterns[] = {{u"約", 43}, {u"마.태", 40}, {u"x", 7}, {u"abc.de", 3}, {u"-abcde", 0}, {u"ab.xy", 4}, {u"pq.rs", 5}};
    for (const auto& p : patterns)
        list.AddObject(QString::fromUtf16(p.pattern), new TBookNumber(p.book));

    // The minimum length applies per call: "x" is found with a minimum of 1 but not with 2. The
    // pattern "ab.xy" takes "abxy" but neither "ab" nor "abx".
    const struct {
        const char16_t* text;
        int minLength;
        int book;
    } cases[] = {
        {u"約", 2, 43},     // an ideograph may stand alone whatever the minimum
        {u"마태", 2, -1},   // nothing after the mandatory part never matches
        {u"x", 1, 7},
        {u"x", 2, -1},
        {u"ABCDE", 2, -1},  // an excluded word, though "abc.de" would take it
        {u"abxy", 2, 4},
        {u"abx", 2, -1},
        {u"ab", 2, -1},     // shorter than any mandatory part
        {u"pqrs", 2, 5},
        {u"PQRS", 2, 5},    // found by its folded form
        {u"pqs", 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalUtils::MatchBookName(QStringView(c.text), list, c.minLength), c.book)
            << QString::fromUtf16(c.text).toStdString();

    // Holds a fitting name, so the exception comes from the missing order and not from a failed
    // search.
    TTntStringListWin9x unsorted;
    unsorted.Add(QStringLiteral("genesis"));
    EXPECT_THROW(GlobalUtils::MatchBookName(u"gen", unsorted, 2), Exception);
}

TEST(BookNameText, GreekNumeralsAndRangeDashes) {
    // Numerals are built from hundreds, tens and units: 119 is ρ for 100, ι for 10 and θ for 9,
    // followed by the mark.
    const struct {
        int number;
        const char16_t* numeral;
    } numerals[] = {{1, u"α'"}, {6, u"σ'"}, {10, u"ι'"}, {90, u"\u00AC'"}, {119, u"ριθ'"}, {150, u"ρν'"}, {200, u"ρ'"}};
    for (const auto& n : numerals)
        EXPECT_EQ(GlobalUtils::GreekNumeral(n.number), QString::fromUtf16(n.numeral)) << n.number;
    EXPECT_THROW(GlobalUtils::GreekNumeral(0), ERangeError);
    EXPECT_THROW(GlobalUtils::GreekNumeral(256), ERangeError);

    // Positions count from 1, so that 0 can mean no dash: in "3:16-18, 20" the dash is the fifth
    // character. In the fourth text the bar at position 2 is passed over and the hyphen at 4 is
    // reported.
    const struct {
        const char16_t* text;
        int position;
    } dashes[] = {
        {u"3:16\u201318, 20", 5}, {u"3:16-18, 20", 5}, {u"1,2-3", 4}, {u"3\u20154\u20105", 4}, {u"3:16", 0}, {u"", 0},
    };
    for (const auto& d : dashes)
        EXPECT_EQ(GlobalUtils::PosOfRangeDash(QStringView(d.text)), d.position)
            << QString::fromUtf16(d.text).toStdString();
}
