#pragma once
// Reading human-written Bible references: "John 3:16-18", "1 Cor 13",
// "Ps 119:1; 23", "Acts xii 5", "Ιω γ' 16", "Song of Songs 2:1", "Matt 5
// thru 7", "1John3v21,22", and, with a context book and chapter, "v. 16" or
// "vv 16-18". Book names are recognised by the book-name patterns of the
// language files (GlobalUtils::MatchBookName); a name may run over several
// words ("First Corinthians", "Acts of the Apostles"), the longest run that
// names a book wins. Chapters may be Arabic, lower-case Roman or Greek
// alphabetic numerals. Between Arabic numbers the words the language file
// lists (LoadReferenceWords) stand for the marks they mean, in any case:
// "through" for "-", "and" for a list, "verse" for ":" after a chapter,
// "chapter" for the start of another chapter.
//
// Everything is matched in Unicode: the patterns and the text are UTF-8, so
// Greek numerals and book names in any script are read whatever the system's
// code page. Positions count UTF-16 code units of the text, 1-based.

#include "foundation/versification/ovConst.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

struct TBRefItem {
    int32_t Chapter = 0;
    int32_t VerseFrom = 0; // 0 with VerseTo 0: the whole chapter
    int32_t VerseTo = 0;   // equal to VerseFrom for one verse
    bool operator==(const TBRefItem&) const = default;
};

struct TBRef {
    QString Text; // left empty by these routines
    int Book = 0;
    std::vector<TBRefItem> Items;
};
using TBRefs = std::vector<TBRef>;

namespace Utils {

// Reads the first reference of the text and appends its ranges, with the
// positions of the first and the last character each range was read from;
// references that follow it after a list mark ("," ";" or a list word) and
// begin with their own book name ("Col 1:18, 1Th 4:16") are read too.
// A range's Last is 0 for one verse or a whole chapter; "Matt 5-7" is a
// range of chapters. defaultBook and defaultChapter are the context (the
// verse a note belongs to), 0 for none; with a context book the book name
// may be left out or be a verse keyword ("v", "verse", "vv", "verses", "vs",
// "vss", "cf", "compare", and the language's verse words). Numbers are
// stored at most 255; the end of a range past its chapter is the chapter's
// last verse. A chapter the book does not have ends the reading (in a book
// of one chapter the number is read as a verse); ranges read before stay.
// A range whose start or end the fixed versification does not hold is not
// reported, and every position lies inside the text (a start never after
// its end). Never throws.
void ParseVerseRefs(const QString& text, TBCVRs& refs, std::vector<int>& starts, std::vector<int>& ends,
                    int defaultBook = 0, int defaultChapter = 0);

// Reads one reference text (the reference under the mouse) into a book and
// its chapter and verse ranges; Book 0 and no items when it names no book.
// Book names are taken as by ParseVerseRefs ("Song of Solomon 3:1"); the
// words between numbers are not read here.
// A chapter the book does not have ends the reading; ranges read before
// stay. Never throws.
void ParseRefText(const QString& text, TBRef& ref);
// The absolute verse indexes of the first range of the reference text: a
// whole chapter from its first to its last verse, an end past the chapter
// at its last verse; last is 0 when the end lies before the start. True
// when a verse was read.
bool RefTextToVerseIndexes(const QString& text, int16_t& first, int16_t& last);

// Takes the words that join the numbers of a reference from the current
// language's messages (English where it has none): "vref.verse.words",
// "vref.chapter.words", "vref.range.words" and "vref.list.words", each a
// list of words separated by blanks. The readers below call it themselves
// whenever book names were applied since the words were last read.
void LoadReferenceWords();

// The book whose name or abbreviation the text is, by the program's book-name
// patterns; below 1 when none. Names of one character count only when the
// patterns hold one that short.
int BookIndexFromName(const QString& name);

// I 1, V 5, X 10, L 50, C 100, D 500, M 1000 in either case, the value of
// a smaller numeral before a larger one subtracted ("iv" 4, "xc" 90); 0 for
// anything else ("ic", "vx", other characters).
int RomanToInt(const QString& text);
// The value of a Greek alphabetic numeral up to 199 (accents and case
// ignored, "'" after it allowed; "ς" and "στ" are 6, "¥" is 90); 0 when the
// text is none.
int GreekNumeralToInt(const QString& text);
// Whether the text holds one of the letters α..ω or Α..Ω (no accented forms).
bool ContainsGreekLetters(const QString& text);

// The ASCII digits of the text, and the text without them.
std::string DigitsOnly(const std::string& text);
std::string RemoveDigits(const std::string& text);

} // namespace Utils
