// Reading references out of free text and reference texts, with the book
// names of the built-in English language file.

#include "VerseRefTestSupport.h"
#include "tests/support/LanguageTestSupport.h"

#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/TextUtils.h"

#include <gtest/gtest.h>

namespace {

// The inherited fixture supplies the book names; the numeral tests at the end need none and use
// plain TEST.
class VerseRefDetection : public EnglishBookNamesTest {};

// The readings of a row are compared as one string, so a missing, extra or reordered range fails
// it. A verse of 0 stands for the whole chapter, as in "John 3". The mark before a lone number
// decides its meaning: after the semicolon in "Ps 119:1; 23" it is chapter 23, after the comma in
// "Gen 1:1, 3" it is verse 3.
TEST_F(VerseRefDetection, RangesOfFreeText) {
    const struct {
        const char* text;
        // Zeros mean no context. With 43, 3 the text "v. 16" reads as 43.3.16, while a book named
        // in the text wins over the context: "Rom 8:28" still gives 45.8.28.
        int book, chapter; // the context
        // Written as book.chapter.verse, with a hyphen between the ends of a range and a blank
        // between ranges.
        const char* ranges;
    } cases[] = {
        {"John 3:16", 0, 0, "43.3.16"},
        {"John 3:16-18", 0, 0, "43.3.16-43.3.18"},
        {"John 3", 0, 0, "43.3.0"},
        {"John 3:16, 18", 0, 0, "43.3.16 43.3.18"},
        {"John 3:16.18", 0, 0, "43.3.16 43.3.18"},
        {"John 3:16 18", 0, 0, "43.3.16 43.3.18"},
        {"John 3:16a", 0, 0, "43.3.16"},
        {"(John 3:16)", 0, 0, "43.3.16"},
        {"Gen 1:1-2:3", 0, 0, "1.1.1-1.2.3"},
        {"Gen 1.1-2.3", 0, 0, "1.1.1-1.2.3"},
        {"Gen 1:1, 2:3", 0, 0, "1.1.1 1.2.3"},
        {"Gen 1:1, 3", 0, 0, "1.1.1 1.1.3"},
        {"Ps 119:1; 23", 0, 0, "19.119.1 19.23.0"},
        {"1 John 1:9", 0, 0, "62.1.9"},
        {"1 Cor 13", 0, 0, "46.13.0"},
        {"II Samuel 3:1", 0, 0, "10.3.1"},
        {"Isa 53:5", 0, 0, "23.53.5"},
        // Ranges that end before they start are their first verse.
        {"Gen 1:5-3", 0, 0, "1.1.5"},
        {"Gen 2:3-1:1", 0, 0, "1.2.3"},
        // Books of one chapter read the number as a verse.
        {"Jude 5", 0, 0, "65.1.5"},
        {"Jude 5-7", 0, 0, "65.1.5-65.1.7"},
        {"3 John 2", 0, 0, "64.1.2"},
        {"Phlm 1:4", 0, 0, "57.1.4"},
        // Chapters the book does not have end the reading.
        {"Gen 51", 0, 0, ""},
        {"Gen 0", 0, 0, ""},
        {"Gen 1:1; 99:1", 0, 0, "1.1.1"},
        // Numbers: stored at most 255; one that does not fit ends the reading.
        {"John 3:300", 0, 0, ""},
        {"John 3:16, 99999999999", 0, 0, "43.3.16"},
        // Roman and Greek chapter numerals.
        {"Acts xii 5", 0, 0, "44.12.5"},
        {"Acts XII 5", 0, 0, ""},
        {"John γ' 16", 0, 0, "43.3.16"},
        {"Ps ριθ' 1", 0, 0, "19.119.1"},
        // The context stands in for a book and chapter left out.
        {"v. 16", 43, 3, "43.3.16"},
        {"vv 16-18", 43, 3, "43.3.16-43.3.18"},
        {"cf 5", 43, 3, "43.3.5"},
        {"3:16", 43, 3, "43.3.16"},
        {"3:16", 43, 0, "43.3.16"},
        {"16", 43, 3, ""}, // a bare number needs a keyword or a chapter
        {"Rom 8:28", 43, 3, "45.8.28"},
        {"see below", 43, 3, ""},
        {"v. 16", 0, 0, ""},
        {"Hello world", 0, 0, ""},
        {"", 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsedRanges(QString::fromUtf8(c.text), c.book, c.chapter), c.ranges) << c.text;
}

// Positions start at 1, include the last character and count UTF-16 units, not bytes. In "John
// 3:16-18; 4:2" the first range fills 1 to 12 and the second 15 to 17. The three-byte dash is one
// unit, so John starts at 3 after it and a blank; the surrogate pair is two units, so there John
// starts at 4.
TEST_F(VerseRefDetection, PositionsCountCharactersOfTheText) {
    const struct {
        const char* text;
        std::vector<int> starts, ends;
    } cases[] = {
        {"John 3:16-18; 4:2", {1, 15}, {12, 17}},
        {"(1 John 1:9, 10)", {2, 14}, {11, 15}},
        {"Jude 5", {1}, {6}},
        {"\xE2\x80\x94 John 3:16", {3}, {11}},      // a dash of three bytes before
        {"\xF0\x9D\x84\x9E John 3:16", {4}, {12}},  // a surrogate pair before
        {"5John 3:16", {2}, {10}},                  // the book found by its letters alone
    };
    for (const auto& c : cases) {
        // Each array starts with one entry, so a call that cleared them first would come out one
        // short in the size check.
        TBCVRs refs{{MakeBCV(1, 1, 1), 0}};
        std::vector<int> starts{7}, ends{9};
        Utils::ParseVerseRefs(QString::fromUtf8(c.text), refs, starts, ends, 0, 0);
        // The ranges are appended to what the arrays held.
        ASSERT_EQ(refs.size(), c.starts.size() + 1) << c.text;
        // The entry put in beforehand is skipped; the expected lists hold what this call adds.
        EXPECT_EQ(std::vector<int>(starts.begin() + 1, starts.end()), c.starts) << c.text;
        EXPECT_EQ(std::vector<int>(ends.begin() + 1, ends.end()), c.ends) << c.text;
    }
}

// Broken UTF-8 and numbers too large for a verse, such as 712, go in here. No exact reading is
// expected, just the rules that any reported range has to keep.
TEST_F(VerseRefDetection, ReportsOnlyValidReferencesInsideTheText) {
    const struct {
        // The literals are split where a digit follows a hex escape, because "\xFF4" would be
        // taken as one longer escape.
        std::string text;
        int book, chapter; // the context
    } cases[] = {
        {"4:1; 4:712;", 50, 0},
        {"4:1; 4:712;", 50, 4},
        {"\xFF" "4:1\xFE;\xC3" "4:7\xED\xA0\x80" "12;\x80:", 50, 0},
        {"\xE2\x80;4:\xF0\x9F" "3;:\xFF" "9", 43, 3},
        {"v 3\xC3;\xC3:\xC3", 1, 1},
    };
    for (const auto& c : cases) {
        // Positions are later held against the length of this converted text, which can differ
        // from the byte count.
        const QString text = UTF8ToWide(c.text);
        TBCVRs refs;
        std::vector<int> starts, ends;
        Utils::ParseVerseRefs(text, refs, starts, ends, c.book, c.chapter);
        // These stop the test on a mismatch, since the loop uses one index for all three arrays.
        ASSERT_EQ(starts.size(), refs.size());
        ASSERT_EQ(ends.size(), refs.size());
        for (size_t i = 0; i < refs.size(); ++i) {
            EXPECT_TRUE(IsValidBCV(refs[i].First)) << c.text << ": " << BCVRToDottedStr(refs[i]);
            // A Last of 0 marks a range without an end, so validity is asked of nonzero values
            // only.
            EXPECT_TRUE(refs[i].Last == 0 || IsValidBCV(refs[i].Last)) << c.text << ": " << BCVRToDottedStr(refs[i]);
            EXPECT_GE(starts[i], 1) << c.text;
            EXPECT_LE(starts[i], ends[i]) << c.text;
            EXPECT_LE(ends[i], text.size()) << c.text;
        }
    }
}

// ParseRefText yields one book and items of chapter, first verse and last verse. A single verse
// repeats its number, {3, 16, 16}, and a whole chapter has zeros, {3, 0, 0}. It accepts "Acts XII
// 5", which the free-text reading refuses. A chapter out of range leaves the book set and no
// items, while an unknown name gives book 0.
TEST_F(VerseRefDetection, ReferenceTexts) {
    const struct {
        const char* text;
        int book;
        std::vector<TBRefItem> items;
    } cases[] = {
        {"John 3:16", 43, {{3, 16, 16}}},
        {" John 3 ", 43, {{3, 0, 0}}},
        {"John 3:16-18, 20", 43, {{3, 16, 18}, {3, 20, 20}}},
        {"John 3:16 18", 43, {{3, 16, 16}, {3, 18, 18}}},
        {"II Samuel 3:1", 10, {{3, 1, 1}}},
        {"Ps 119:1; 23", 19, {{119, 1, 1}, {23, 0, 0}}},
        {"Acts XII 5", 44, {{12, 5, 5}}},
        {"Gen 1.1", 1, {{1, 1, 1}}},
        {"John 1:1 kjv", 43, {{1, 1, 1}}}, // words after it are no numerals
        {"Gen 1:1; 51", 1, {{1, 1, 1}}},
        {"Gen 51", 1, {}},
        {"Xyz 1:1", 0, {}},
    };
    for (const auto& c : cases) {
        TBRef ref;
        Utils::ParseRefText(QString::fromUtf8(c.text), ref);
        EXPECT_EQ(ref.Book, c.book) << c.text;
        EXPECT_EQ(ref.Items, c.items) << c.text;
    }
}

// An end past the chapter is cut to its last verse, so 3:16-99 ends at 3:36. A reversed range
// keeps its first index and gets 0 as its last, unlike the free-text reading, which reduces it to
// the first verse.
TEST_F(VerseRefDetection, VerseIndexesOfReferenceTexts) {
    const auto index = [](int b, int c, int v) { return GlobalUtils::BookChapterVerseToVerseIndex(b, c, v); };
    const struct {
        const char* text;
        bool found;
        int first, last;
    } cases[] = {
        {"John 3:16", true, index(43, 3, 16), index(43, 3, 16)},
        {"John 3:16-18", true, index(43, 3, 16), index(43, 3, 18)},
        {"John 3", true, index(43, 3, 1), index(43, 3, 36)},
        {"John 3:16-99", true, index(43, 3, 16), index(43, 3, 36)},
        {"John 3:16-2", true, index(43, 3, 16), 0},
        {"John 3:99", false, 0, 0},
        {"nothing here", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The starting values of -1 differ from the expected results, so an output left unset
        // shows up. When nothing is found, the outputs are not looked at.
        int16_t first = -1, last = -1;
        EXPECT_EQ(Utils::RefTextToVerseIndexes(QString::fromUtf8(c.text), first, last), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(first, c.first) << c.text;
            EXPECT_EQ(last, c.last) << c.text;
        }
    }
}

// Either case is accepted, and MCMXC adds up as 1000 + 900 + 90. A faulty subtraction such as
// "ic", or a foreign character as in "xiv2", makes the whole result 0 instead of a partial value.
TEST(VerseRefNumerals, RomanNumerals) {
    const std::pair<const char*, int> cases[] = {
        {"iv", 4}, {"xc", 90}, {"xii", 12}, {"MCMXC", 1990}, {"ic", 0}, {"vx", 0}, {"xiv2", 0}, {"", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(Utils::RomanToInt(QString::fromUtf8(text)), value) << text;
}

// Letter values add up, and the closing mark is optional: "ρ¥θ'" is 100 + 90 + 9, with ¥ counting
// as 90. Both ς and the pair στ give 6. A repeated hundred such as "ρρ" gives 0.
TEST(VerseRefNumerals, GreekNumerals) {
    const std::pair<const char*, int> cases[] = {
        {"ιβ'", 12}, {"ρκ", 120}, {"ς", 6}, {"στ", 6}, {"ις", 16}, {"¥", 90}, {"¥θ", 99},
        {"ρ", 100},  {"ρ¥θ'", 199}, {"Γ'", 3}, {"ά", 1}, {"ω", 0}, {"ρρ", 0}, {"", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(Utils::GreekNumeralToInt(QString::fromUtf8(text)), value) << text;
}

TEST(VerseRefNumerals, GreekLettersAndDigits) {
    EXPECT_TRUE(Utils::ContainsGreekLetters(QStringLiteral("John γ' 16")));
    EXPECT_TRUE(Utils::ContainsGreekLetters(QStringLiteral("Ω")));
    EXPECT_FALSE(Utils::ContainsGreekLetters(QStringLiteral("ά John"))); // accented forms are not counted
    EXPECT_FALSE(Utils::ContainsGreekLetters(QStringLiteral("John")));
    // The two helpers split a text between them: one keeps the digits, the other everything else,
    // including the leading blank.
    EXPECT_EQ(Utils::DigitsOnly("1 John 2:3"), "123");
    EXPECT_EQ(Utils::RemoveDigits("1 John 2:3"), " John :");
}

} // namespace
