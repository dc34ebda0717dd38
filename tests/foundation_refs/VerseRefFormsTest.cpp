// References as people write them: the book-name forms of the English
// language file, names of several words, the words between numbers, and the
// marks people use, read with the built-in English language file.

#include "tests/support/LanguageTestSupport.h"
#include "VerseRefTestSupport.h"

#include "foundation/lang/BookPatterns.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    const char* text;
    const char* ranges;
};

void ExpectReadings(std::initializer_list<TCase> cases) {
    for (const TCase& c : cases)
        EXPECT_EQ(ParsedRanges(QString::fromUtf8(c.text)), c.ranges) << c.text;
}

class VerseRefForms : public EnglishBookNamesTest {};

// Every book by its common names, abbreviations and frequent misspellings;
// every numbered book also with its number as a digit, a Roman numeral, an
// ordinal ("1st") and an ordinal word ("First"), before its full and its
// short name.
TEST_F(VerseRefForms, EveryBookByItsNamesAndNumberForms) {
    const std::vector<std::vector<const char*>> forms = {
        {"Gen", "Gn", "Ge", "Genisis", "GENESIS"},
        {"Ex", "Exod", "Exo"},
        {"Lev", "Lv"},
        {"Num", "Nm", "Nb"},
        {"Deut", "Dt", "Deu"},
        {"Josh", "Jos", "Jsh"},
        {"Judg", "Jdg", "Jdgs"},
        {"Ruth", "Rth", "Ru"},
        {"1 Sam", "1Sa", "I Sa", "1st Sam", "First Samuel"},
        {"2 Sam", "2Sm", "II Sa", "2nd Sam", "Second Samuel"},
        {"1 Kgs", "1Ki", "I Kings", "1st Kgs", "First Kings"},
        {"2 Kgs", "2Ki", "II Kings", "2nd Kgs", "Second Kings"},
        {"1 Chron", "1Ch", "I Chron", "1st Chr", "First Chronicles"},
        {"2 Chron", "2Ch", "II Chron", "2nd Chr", "Second Chronicles"},
        {"Ezra", "Ezr"},
        {"Neh", "Ne"},
        {"Esth", "Est", "Es"},
        {"Job", "Jb"},
        {"Ps", "Psa", "Psalm", "Pss", "Psm", "Pslam"},
        {"Prov", "Prv", "Pro", "Pr"},
        {"Eccl", "Eccles", "Ecc", "Qoh", "Qoheleth"},
        {"Song", "Song of Songs", "Song of Sol", "Song of Solomon", "Canticles", "Cant", "SOS"},
        {"Isa", "Is"},
        {"Jer", "Jr", "Jerimiah"},
        {"Lam", "Lamentation"},
        {"Ezek", "Eze", "Ezk", "Ezekial"},
        {"Dan", "Dn"},
        {"Hos", "Ho"},
        {"Joel", "Jl"},
        {"Amos"},
        {"Obad", "Ob"},
        {"Jonah", "Jon", "Jnh"},
        {"Mic", "Mc"},
        {"Nah", "Na"},
        {"Hab", "Hb", "Habbakuk"},
        {"Zeph", "Zep", "Zp"},
        {"Hag", "Hg"},
        {"Zech", "Zec", "Zc", "Zach", "Zachariah"},
        {"Mal", "Ml"},
        {"Matt", "Mt", "Mat", "Mathew"},
        {"Mark", "Mk", "Mrk"},
        {"Luke", "Lk", "Luk"},
        {"John", "Jn", "Jhn"},
        {"Acts", "Ac", "The Acts", "Acts of the Apostles", "The Acts of the Apostles"},
        {"Rom", "Ro", "Rm"},
        {"1 Cor", "1Co", "I Cor", "1st Cor", "First Corinthians"},
        {"2 Cor", "2Co", "II Cor", "2nd Cor", "Second Corinthians"},
        {"Gal", "Ga", "Galations"},
        {"Eph", "Ephes"},
        {"Phil", "Php", "Phillipians", "Philipians"},
        {"Col", "Collosians", "Colosians"},
        {"1 Thess", "1 Th", "I Thess", "1st Thes", "First Thessalonians"},
        {"2 Thess", "2 Th", "II Thess", "2nd Thes", "Second Thessalonians"},
        {"1 Tim", "1 Ti", "I Tim", "1st Tim", "First Timothy"},
        {"2 Tim", "2 Ti", "II Tim", "2nd Tim", "Second Timothy"},
        {"Titus", "Tit"},
        {"Philem", "Phlm", "Phm"},
        {"Heb"},
        {"Jas", "Jm", "Jam"},
        {"1 Pet", "1 Pt", "I Pet", "1st Pet", "First Peter"},
        {"2 Pet", "2 Pt", "II Pet", "2nd Pet", "Second Peter"},
        {"1 Jn", "1 Jhn", "I Jn", "1st John", "First John"},
        {"2 Jn", "II John", "2nd Jn", "Second John"},
        {"3 Jn", "III John", "3rd Jn", "Third John", "THIRD JOHN"},
        {"Jude", "Jud", "Jd"},
        {"Rev", "Re", "Rv", "Revelations", "Apocalypse", "The Revelation"},
    };
    ASSERT_EQ(forms.size(), size_t(BibleBookCount));

    const char* const numerals[][4] = {{"1", "I", "1st", "First"}, {"2", "II", "2nd", "Second"},
                                       {"3", "III", "3rd", "Third"}};
    for (int book = 1; book <= BibleBookCount; ++book) {
        std::vector<QString> texts;
        for (const char* form : forms[size_t(book - 1)])
            texts.push_back(QString::fromUtf8(form));
        for (const int form : {1, 3})
            texts.push_back(BookInfos(book).Names[size_t(form)]);
        // "1 Samuel" and "1Sam": the number, then the name without it.
        const QString full = BookInfos(book).Names[1];
        if (full.size() > 2 && full[0].isDigit() && full[1] == u' ') {
            const int number = full[0].digitValue();
            const QString shortName = BookInfos(book).Names[3].mid(1);
            for (const char* numeral : numerals[number - 1])
                for (const QString& name : {full.mid(2), shortName})
                    texts.push_back(QString::fromUtf8(numeral) + u' ' + name);
        }
        const std::string expected = std::to_string(book) + ".1.1";
        for (const QString& text : texts)
            EXPECT_EQ(ParsedRanges(text + QStringLiteral(" 1:1")), expected) << text.toStdString();
    }
}

TEST_F(VerseRefForms, WordsThatNameNoBook) {
    ExpectReadings({
        {"The LORD 23:1", ""},
        {"There 1:1", ""},
        {"Theater 1:1", ""},
        {"First 1:1", ""},
        {"Second 3:16", ""},
        {"Thus 3:16", ""},
        {"and 3:16", ""},
        {"In 1:1", ""},
        {"is 53:5", ""},
    });
}

TEST_F(VerseRefForms, NamesOfSeveralWordsReadTheirNumbers) {
    ExpectReadings({
        {"Song of Solomon 1:1", "22.1.1"},
        {"Song of Songs 2:1-3", "22.2.1-22.2.3"},
        {"Acts of the Apostles 1:1", "44.1.1"},
        {"The Acts of the Apostles 2:4", "44.2.4"},
        {"First Corinthians 13", "46.13.0"},
        {"Song  of  Solomon 3", "22.3.0"}, // two blanks between the words
        {"Song of Sol. 2:1", "22.2.1"},
        // Words after a name that make no longer name are no part of it.
        {"John wrote 3 letters", ""},
        {"Acts xii 5", "44.12.5"},
    });
}

TEST_F(VerseRefForms, AWordBetweenNumbersEndsANumber) {
    ExpectReadings({
        {"Titus 1:1 through 2", "56.1.1-56.1.2"},
        {"Exod 1:1 and 3", "2.1.1 2.1.3"},
        {"Matt 3:4 CHAPTER 6", "40.3.4 40.6.0"},
        {"Matt 3:4 chapter 6 verse 2", "40.3.4 40.6.2"},
        {"Matt 3:4 and chapter 6", "40.3.4 40.6.0"},
        {"Gen 1:1 to 2:3", "1.1.1-1.2.3"},
        {"Gen 1 and 3", "1.1.0 1.3.0"},  // chapters
        {"Ps 23 AND 24", "19.23.0 19.24.0"},
        {"John 3:16 & 18", "43.3.16 43.3.18"},
        {"John 3 verse 16", "43.3.16"},
        {"John chapter 3 verse 16", "43.3.16"},
        {"John ch. 3 v. 16", "43.3.16"},
        {"John 3 vv 16-18", "43.3.16-43.3.18"},
        {"John Chapter 3", "43.3.0"},
        // Words that join nothing end the reference.
        {"John 3:16 to read", "43.3.16"},
        {"Rom 8:28 And we know", "45.8.28"},
        {"Gen 1:1 In the beginning", "1.1.1"},
        {"Jn 3:16 cf 18", "43.3.16"},
    });
}

TEST_F(VerseRefForms, KeywordsWithBooksOfOneChapter) {
    ExpectReadings({
        {"Phlm 2 AND 6", "57.1.2 57.1.6"},
        {"Phlm VERSE 6", "57.1.6"},
        {"Phlm verse 6", "57.1.6"},
        {"Phlm v 6", "57.1.6"},
        {"Phlm 2 THROUGH 3", "57.1.2-57.1.3"},
        {"Phlm 1 and 6", "57.1.1 57.1.6"},
        {"Jude 1-3", "65.1.1-65.1.3"},
        {"3 John 2 through 4", "64.1.2-64.1.4"},
        // Without a range or a list a lone number keeps its usual reading.
        {"Jude 1", "65.1.0"},
        {"Phlm 1, 6", "57.1.6"},
        // In a book of many chapters "v" stays a Roman chapter.
        {"Acts v 5", "44.5.5"},
    });
}

TEST_F(VerseRefForms, AnEndPastTheChapterIsItsLastVerse) {
    ExpectReadings({
        {"1 Thessalonians 3:11-1311Now", "52.3.11-52.3.13"},
        {"John 3:16-99", "43.3.16-43.3.36"},
        {"Gen 1:1-2:99", "1.1.1-1.2.25"},
        {"Gen 49-60", "1.49.0-1.50.0"}, // chapters past the book end at its last
        {"Gen 50-51", "1.50.0"},
        {"John 3:300", ""}, // a verse the chapter does not have is not reported
    });
}

TEST_F(VerseRefForms, MarksPeopleUse) {
    ExpectReadings({
        {"Matt 4:8/9", "40.4.8 40.4.9"},
        {"Matt 4/8", "40.4.8"},
        {"John 3:16~17", "43.3.16-43.3.17"},
        {"John 3:16\u201318", "43.3.16-43.3.18"}, // en dash
        {"Gen 1:1\u20143", "1.1.1-1.1.3"},       // em dash
        {"1John3v21,22", "62.3.21 62.3.22"},
        {"Matt. 5 thru 7", "40.5.0-40.7.0"},
        {"Matt 5-7", "40.5.0-40.7.0"},
        // from a chapter to a verse of a later one
        {"Gen 1-2:3", "1.1.1-1.2.3"},
        {"Gen 1 - 2.3", "1.1.1-1.2.3"},
        {"Gen 1-2:99", "1.1.1-1.2.25"},
        {"Gen 2-1:3", "1.2.1"},
        {"John 3:16a-18b", "43.3.16-43.3.18"},
        {"John 3:16ff", "43.3.16"},
        {"Ps 23a", "19.23.0"},
    });
}

TEST_F(VerseRefForms, ReferencesThatFollowInAList) {
    ExpectReadings({
        {"Col1:18, 1Th 4:16", "51.1.18 52.4.16"},
        {"Col 1:18, 1 Th 4:16", "51.1.18 52.4.16"},
        {"Gen 1:1; Ex 2:3", "1.1.1 2.2.3"},
        {"John 3:16 and Rom 8:28", "43.3.16 45.8.28"},
        {"John 3:16; 1 John 4:8, 10", "43.3.16 62.4.8 62.4.10"},
        {"Ps 119:1; 23", "19.119.1 19.23.0"}, // a number is a chapter of the same book
        {"John 3:16, 1 a", "43.3.16 43.3.1"},
        {"John 3:16 Rom 8:28", "43.3.16"},     // no list mark: one reference
        {"John 3:16 and the words that follow it 5", "43.3.16"},
        {"Gen 51:1, Ex 2:3", ""},              // a chapter the book does not have ends the reading
        // Greek chapter numerals in the references that follow
        {"Gen 1:1; John γ' 16", "1.1.1 43.3.16"},
        {"John γ' 16; Rom ε' 1", "43.3.16 45.5.1"},
        {"John 3:16 and Rom ε' 1", "43.3.16 45.5.1"},
        {"Gen 1:1; Ps ριθ'", "1.1.1 19.119.0"},
        {"John 3:16, Acts xii 5", "43.3.16 44.12.5"},
        {"Gen 1:1; Mark's words", "1.1.1"},
    });
}

TEST_F(VerseRefForms, PositionsOfWordsAndFollowingReferences) {
    const struct {
        const char* text;
        std::vector<int> starts, ends;
    } cases[] = {
        {"Exod 1:1 and 3", {1, 14}, {8, 14}},
        {"Col1:18, 1Th 4:16", {1, 10}, {7, 17}},
        {"First John 4:8", {1}, {14}},
        {"Titus 1:1 through 2", {1}, {19}},
    };
    for (const auto& c : cases) {
        TBCVRs refs;
        std::vector<int> starts, ends;
        Utils::ParseVerseRefs(QString::fromUtf8(c.text), refs, starts, ends, 0, 0);
        EXPECT_EQ(starts, c.starts) << c.text;
        EXPECT_EQ(ends, c.ends) << c.text;
    }
}

TEST_F(VerseRefForms, WordsInTheContextOfAVerse) {
    const struct {
        const char* text;
        int book, chapter;
        const char* ranges;
    } cases[] = {
        {"VERSE 16", 43, 3, "43.3.16"},
        {"vv 16 and 18", 43, 3, "43.3.16 43.3.18"},
        {"verses 16 through 18", 43, 3, "43.3.16-43.3.18"},
        {"ver. 16", 43, 3, "43.3.16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsedRanges(QString::fromUtf8(c.text), c.book, c.chapter), c.ranges) << c.text;
}

TEST_F(VerseRefForms, ReferenceTextsWithNamesOfSeveralWords) {
    const struct {
        const char* text;
        int book;
        std::vector<TBRefItem> items;
    } cases[] = {
        {"Song of Solomon 3:1", 22, {{3, 1, 1}}},
        {"1st John 4:8", 62, {{4, 8, 8}}},
        {"II Kings 2:11", 12, {{2, 11, 11}}},
        {"The Acts of the Apostles 2", 44, {{2, 0, 0}}},
    };
    for (const auto& c : cases) {
        TBRef ref;
        Utils::ParseRefText(QString::fromUtf8(c.text), ref);
        EXPECT_EQ(ref.Book, c.book) << c.text;
        EXPECT_EQ(ref.Items, c.items) << c.text;
    }
}

// The words come from the current language; what it leaves out comes from
// English.
class VerseRefWords : public LanguageFolderTest {};

TEST_F(VerseRefWords, LanguageFileDefinesWords) {
    WriteBuiltInEnglish();
    WriteFile(QStringLiteral("german.lng"), "[_main_]\nlangid=1031\n"
                                            "[Messages]\nvref.range.words='bis'\nvref.list.words='und'\n"
                                            "[Search.Patterns]\nMose|1\n");
    UseFolder(QStringLiteral("german"));
    ApplyLanguageBookNames("", Path(QStringLiteral("book.patterns.dat")));
    ExpectReadings({
        {"Gen 1:1 BIS 3", "1.1.1-1.1.3"},
        {"Mose 1:1 und 3", "1.1.1 1.1.3"},
        {"Gen 1:1 through 3", "1.1.1"}, // the language's own range words replace English
        {"Gen 1 verse 3", "1.1.3"},     // verse words from English
    });

    // Back in English, its own words join the numbers again.
    UseFolder(QStringLiteral("english"));
    ApplyLanguageBookNames("", Path(QStringLiteral("book.patterns.dat")));
    EXPECT_EQ(ParsedRanges(QStringLiteral("Gen 1:1 through 3")), "1.1.1-1.1.3");
}

} // namespace
