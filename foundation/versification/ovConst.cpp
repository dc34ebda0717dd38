/*
 * Converts between three ways of naming a Bible verse: a packed reference holding book, chapter,
 * verse and span in one byte each, a running index counted from 1, and dotted text. Two tables of
 * counts are summed at compile time into tables of first chapters and first verses, which the
 * conversions read in both directions. Arithmetic on ranges goes through the indexes, because
 * packed values are not consecutive from one chapter to the next. A verse of 0 stands for the
 * whole chapter, and a Last of 0 for a range without a separate end. BookInfos hands out shared,
 * writable entries.
 */
#include "foundation/versification/ovConst.h"

#include "foundation/text/TextUtils.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/text/pcre5.h"

#include <algorithm>
#include <array>

namespace {

// One entry per book in canonical order. The position of every entry in VerseCounts depends on
// these numbers, so the two tables must be changed together.
constexpr uint8_t ChapterCounts[BibleBookCount] = {
    50, 40, 27, 36, 34, 24, 21, 4,  31, 24, 22, 25, 29, 36, 10, 13, 10, 42, 150, 31, 12, 8,
    66, 52, 5,  48, 12, 14, 3,  9,  1,  4,  7,  3,  3,  3,  2,  14, 4,  28,  16, 24, 21,
    28, 16, 16, 13, 6,  6,  4,  4,  5,  3,  6,  4,  3,  1,  13, 5,  5,   3,  5,  1,  1,  1, 22,
};

// Verses of every chapter, in canonical order.
constexpr uint8_t VerseCounts[BibleChapterCount] = {
    // 1 Genesis
    31, 25, 24, 26, 32, 22, 24, 22, 29, 32, 32, 20, 18, 24, 21, 16, 27, 33, 38, 18, 34, 24, 20, 67, 34,
    35, 46, 22, 35, 43, 55, 32, 20, 31, 29, 43, 36, 30, 23, 23, 57, 38, 34, 34, 28, 34, 31, 22, 33, 26,
    // 2 Exodus
    22, 25, 22, 31, 23, 30, 25, 32, 35, 29, 10, 51, 22, 31, 27, 36, 16, 27, 25, 26, 36, 31, 33, 18, 40,
    37, 21, 43, 46, 38, 18, 35, 23, 35, 35, 38, 29, 31, 43, 38,
    // 3 Leviticus
    17, 16, 17, 35, 19, 30, 38, 36, 24, 20, 47, 8, 59, 57, 33, 34, 16, 30, 37, 27, 24, 33, 44, 23, 55,
    46, 34,
    // 4 Numbers
    54, 34, 51, 49, 31, 27, 89, 26, 23, 36, 35, 16, 33, 45, 41, 50, 13, 32, 22, 29, 35, 41, 30, 25, 18,
    65, 23, 31, 40, 16, 54, 42, 56, 29, 34, 13,
    // 5 Deuteronomy
    46, 37, 29, 49, 33, 25, 26, 20, 29, 22, 32, 32, 18, 29, 23, 22, 20, 22, 21, 20, 23, 30, 25, 22, 19,
    19, 26, 68, 29, 20, 30, 52, 29, 12,
    // 6 Joshua
    18, 24, 17, 24, 15, 27, 26, 35, 27, 43, 23, 24, 33, 15, 63, 10, 18, 28, 51, 9, 45, 34, 16, 33,
    // 7 Judges
    36, 23, 31, 24, 31, 40, 25, 35, 57, 18, 40, 15, 25, 20, 20, 31, 13, 31, 30, 48, 25,
    // 8 Ruth
    22, 23, 18, 22,
    // 9 1 Samuel
    28, 36, 21, 22, 12, 21, 17, 22, 27, 27, 15, 25, 23, 52, 35, 23, 58, 30, 24, 42, 15, 23, 29, 22, 44,
    25, 12, 25, 11, 31, 13,
    // 10 2 Samuel
    27, 32, 39, 12, 25, 23, 29, 18, 13, 19, 27, 31, 39, 33, 37, 23, 29, 33, 43, 26, 22, 51, 39, 25,
    // 11 1 Kings
    53, 46, 28, 34, 18, 38, 51, 66, 28, 29, 43, 33, 34, 31, 34, 34, 24, 46, 21, 43, 29, 53,
    // 12 2 Kings
    18, 25, 27, 44, 27, 33, 20, 29, 37, 36, 21, 21, 25, 29, 38, 20, 41, 37, 37, 21, 26, 20, 37, 20, 30,
    // 13 1 Chronicles
    54, 55, 24, 43, 26, 81, 40, 40, 44, 14, 47, 40, 14, 17, 29, 43, 27, 17, 19, 8, 30, 19, 32, 31, 31,
    32, 34, 21, 30,
    // 14 2 Chronicles
    17, 18, 17, 22, 14, 42, 22, 18, 31, 19, 23, 16, 22, 15, 19, 14, 19, 34, 11, 37, 20, 12, 21, 27, 28,
    23, 9, 27, 36, 27, 21, 33, 25, 33, 27, 23,
    // 15 Ezra
    11, 70, 13, 24, 17, 22, 28, 36, 15, 44,
    // 16 Nehemiah
    11, 20, 32, 23, 19, 19, 73, 18, 38, 39, 36, 47, 31,
    // 17 Esther
    22, 23, 15, 17, 14, 14, 10, 17, 32, 3,
    // 18 Job
    22, 13, 26, 21, 27, 30, 21, 22, 35, 22, 20, 25, 28, 22, 35, 22, 16, 21, 29, 29, 34, 30, 17, 25, 6,
    14, 23, 28, 25, 31, 40, 22, 33, 37, 16, 33, 24, 41, 30, 24, 34, 17,
    // 19 Psalms
    6, 12, 8, 8, 12, 10, 17, 9, 20, 18, 7, 8, 6, 7, 5, 11, 15, 50, 14, 9, 13, 31, 6, 10, 22, 12, 14, 9,
    11, 12, 24, 11, 22, 22, 28, 12, 40, 22, 13, 17, 13, 11, 5, 26, 17, 11, 9, 14, 20, 23, 19, 9, 6, 7,
    23, 13, 11, 11, 17, 12, 8, 12, 11, 10, 13, 20, 7, 35, 36, 5, 24, 20, 28, 23, 10, 12, 20, 72, 13,
    19, 16, 8, 18, 12, 13, 17, 7, 18, 52, 17, 16, 15, 5, 23, 11, 13, 12, 9, 9, 5, 8, 28, 22, 35, 45,
    48, 43, 13, 31, 7, 10, 10, 9, 8, 18, 19, 2, 29, 176, 7, 8, 9, 4, 8, 5, 6, 5, 6, 8, 8, 3, 18, 3, 3,
    21, 26, 9, 8, 24, 13, 10, 7, 12, 15, 21, 10, 20, 14, 9, 6,
    // 20 Proverbs
    33, 22, 35, 27, 23, 35, 27, 36, 18, 32, 31, 28, 25, 35, 33, 33, 28, 24, 29, 30, 31, 29, 35, 34, 28,
    28, 27, 28, 27, 33, 31,
    // 21 Ecclesiastes
    18, 26, 22, 16, 20, 12, 29, 17, 18, 20, 10, 14,
    // 22 Song of Solomon
    17, 17, 11, 16, 16, 13, 13, 14,
    // 23 Isaiah
    31, 22, 26, 6, 30, 13, 25, 22, 21, 34, 16, 6, 22, 32, 9, 14, 14, 7, 25, 6, 17, 25, 18, 23, 12, 21,
    13, 29, 24, 33, 9, 20, 24, 17, 10, 22, 38, 22, 8, 31, 29, 25, 28, 28, 25, 13, 15, 22, 26, 11, 23,
    15, 12, 17, 13, 12, 21, 14, 21, 22, 11, 12, 19, 12, 25, 24,
    // 24 Jeremiah
    19, 37, 25, 31, 31, 30, 34, 22, 26, 25, 23, 17, 27, 22, 21, 21, 27, 23, 15, 18, 14, 30, 40, 10, 38,
    24, 22, 17, 32, 24, 40, 44, 26, 22, 19, 32, 21, 28, 18, 16, 18, 22, 13, 30, 5, 28, 7, 47, 39, 46,
    64, 34,
    // 25 Lamentations
    22, 22, 66, 22, 22,
    // 26 Ezekiel
    28, 10, 27, 17, 17, 14, 27, 18, 11, 22, 25, 28, 23, 23, 8, 63, 24, 32, 14, 49, 32, 31, 49, 27, 17,
    21, 36, 26, 21, 26, 18, 32, 33, 31, 15, 38, 28, 23, 29, 49, 26, 20, 27, 31, 25, 24, 23, 35,
    // 27 Daniel
    21, 49, 30, 37, 31, 28, 28, 27, 27, 21, 45, 13,
    // 28 Hosea
    11, 23, 5, 19, 15, 11, 16, 14, 17, 15, 12, 14, 16, 9,
    // 29 Joel
    20, 32, 21,
    // 30 Amos
    15, 16, 15, 13, 27, 14, 17, 14, 15,
    // 31 Obadiah
    21,
    // 32 Jonah
    17, 10, 10, 11,
    // 33 Micah
    16, 13, 12, 13, 15, 16, 20,
    // 34 Nahum
    15, 13, 19,
    // 35 Habakkuk
    17, 20, 19,
    // 36 Zephaniah
    18, 15, 20,
    // 37 Haggai
    15, 23,
    // 38 Zechariah
    21, 13, 10, 14, 11, 15, 14, 23, 17, 12, 17, 14, 9, 21,
    // 39 Malachi
    14, 17, 18, 6,
    // 40 Matthew
    25, 23, 17, 25, 48, 34, 29, 34, 38, 42, 30, 50, 58, 36, 39, 28, 27, 35, 30, 34, 46, 46, 39, 51, 46,
    75, 66, 20,
    // 41 Mark
    45, 28, 35, 41, 43, 56, 37, 38, 50, 52, 33, 44, 37, 72, 47, 20,
    // 42 Luke
    80, 52, 38, 44, 39, 49, 50, 56, 62, 42, 54, 59, 35, 35, 32, 31, 37, 43, 48, 47, 38, 71, 56, 53,
    // 43 John
    51, 25, 36, 54, 47, 71, 53, 59, 41, 42, 57, 50, 38, 31, 27, 33, 26, 40, 42, 31, 25,
    // 44 Acts
    26, 47, 26, 37, 42, 15, 60, 40, 43, 48, 30, 25, 52, 28, 41, 40, 34, 28, 41, 38, 40, 30, 35, 27, 27,
    32, 44, 31,
    // 45 Romans
    32, 29, 31, 25, 21, 23, 25, 39, 33, 21, 36, 21, 14, 23, 33, 27,
    // 46 1 Corinthians
    31, 16, 23, 21, 13, 20, 40, 13, 27, 33, 34, 31, 13, 40, 58, 24,
    // 47 2 Corinthians
    24, 17, 18, 18, 21, 18, 16, 24, 15, 18, 33, 21, 14,
    // 48 Galatians
    24, 21, 29, 31, 26, 18,
    // 49 Ephesians
    23, 22, 21, 32, 33, 24,
    // 50 Philippians
    30, 30, 21, 23,
    // 51 Colossians
    29, 23, 25, 18,
    // 52 1 Thessalonians
    10, 20, 13, 18, 28,
    // 53 2 Thessalonians
    12, 17, 18,
    // 54 1 Timothy
    20, 15, 16, 16, 25, 21,
    // 55 2 Timothy
    18, 26, 17, 22,
    // 56 Titus
    16, 15, 15,
    // 57 Philemon
    25,
    // 58 Hebrews
    14, 18, 19, 16, 14, 20, 28, 13, 28, 39, 40, 29, 25,
    // 59 James
    27, 26, 18, 17, 20,
    // 60 1 Peter
    25, 25, 22, 19, 14,
    // 61 2 Peter
    21, 22, 18,
    // 62 1 John
    10, 29, 24, 21, 21,
    // 63 2 John
    13,
    // 64 3 John
    14,
    // 65 Jude
    25,
    // 66 Revelation
    20, 29, 22, 11, 14, 17, 17, 13, 21, 11, 19, 17, 18, 20, 8, 21, 18, 24, 21, 15, 27, 21,
};

// Index 0 of each table is unused so that the numbers of the versification
// index it directly.
constexpr auto FirstChapterOfBookTable = [] {
    // Two slots more than there are books: the unused slot 0 and a closing one that holds the
    // chapter after the last. Genesis has 50 chapters, so t[1] is 1 and t[2] is 51.
    std::array<int16_t, BibleBookCount + 2> t{};
    t[1] = 1;
    for (int b = 2; b <= BibleBookCount + 1; ++b)
        t[b] = int16_t(t[b - 1] + ChapterCounts[b - 2]);
    return t;
}();

// Running sum of the verse counts, with the same closing slot. The first chapter has 31 verses and
// the second 25, so the entries begin 1, 32, 57.
constexpr auto FirstVerseOfChapterTable = [] {
    std::array<int16_t, BibleChapterCount + 2> t{};
    t[1] = 1;
    for (int c = 2; c <= BibleChapterCount + 1; ++c)
        t[c] = int16_t(t[c - 1] + VerseCounts[c - 2]);
    return t;
}();

// Looks up the first verse of each book's first chapter. Exodus starts at chapter 51, whose first
// verse is 1534. The closing slot works too, because both tables it reads have one.
constexpr auto FirstVerseOfBookTable = [] {
    std::array<int16_t, BibleBookCount + 2> t{};
    for (int b = 1; b <= BibleBookCount + 1; ++b)
        t[b] = FirstVerseOfChapterTable[size_t(FirstChapterOfBookTable[size_t(b)])];
    return t;
}();

// A count mistyped in either table fails the build here if it changes the total. Two errors that
// cancel each other out would still pass.
static_assert(FirstChapterOfBookTable[BibleBookCount + 1] == BibleChapterCount + 1);
static_assert(FirstVerseOfChapterTable[BibleChapterCount + 1] == BibleVerseCount + 1);

[[noreturn]] void RangeError(const char* what, long long value) {
    throw ERangeError(QStringLiteral("%1 out of range: %2").arg(QLatin1String(what)).arg(value));
}

// Both bounds are inclusive.
void CheckRange(const char* what, long long value, long long low, long long high) {
    if (value < low || value > high)
        RangeError(what, value);
}

void CheckVerseIndex(int verseIndex) {
    CheckRange("Verse index", verseIndex, 1, BibleVerseCount);
}

void CheckChapterIndex(int chapterIndex) {
    CheckRange("Chapter index", chapterIndex, 1, BibleChapterCount);
}

// The verse count of a chapter of a book; 0 when there is no such chapter.
int VerseCountOf(int book, int chapter) {
    // The book is tested first because ChapterCounts is indexed with it in the last condition.
    if (book < 1 || book > BibleBookCount || chapter < 1 || chapter > ChapterCounts[book - 1])
        return 0;
    // One is taken off because chapters count from 1 and one because VerseCounts counts from 0.
    // For Exodus 3 that is 51 + 3 - 2 = 52, the entry after the 50 of Genesis and two of Exodus.
    return VerseCounts[FirstChapterOfBookTable[size_t(book)] + chapter - 2];
}

// The same, for ranges that cannot be made without the chapter.
int CheckedVerseCountOf(int book, int chapter) {
    CheckRange("Book", book, 1, BibleBookCount);
    CheckRange("Chapter", chapter, 1, ChapterCounts[book - 1]);
    return VerseCountOf(book, chapter);
}

// The index of a reference that the arithmetic of ranges starts from: a
// reference to no verse has none, and counting from -1 would name some
// unrelated verse.
int CheckedIndex(TBCV bcv) {
    const int index = BCVToVerseIndex(bcv);
    if (index < 0)
        throw ERangeError(QStringLiteral("Not a verse: %1").arg(QString::fromLatin1(BCVToDottedStr(bcv))));
    return index;
}

// Replaces only the chapter byte; book, verse and span stay. The chapter must lie in 0..255, since
// a larger value would run into the book byte.
TBCV WithChapter(TBCV bcv, int chapter) {
    return (bcv & 0xFF00FFFFu) | (TBCV(chapter) << 16);
}

// A decimal integer; a leading "+" is allowed as well.
int StrToInt(std::string_view text) {
    // At most one "+" is removed before parsing, while the error message quotes the text as it was
    // given.
    int value = 0;
    const std::string_view digits = text.substr(!text.empty() && text.front() == '+' ? 1 : 0);
    if (!TryStrToInt(digits, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

} // namespace

// Replaces only the verse byte and keeps the span. As with the chapter, the value must fit in
// eight bits or it would change its neighbour.
TBCV WithVerse(TBCV bcv, int verse) {
    return (bcv & 0xFFFF00FFu) | (TBCV(verse) << 8);
}

// A number that is no book gives false instead of an exception. FixOneChapterBookBCVR relies on
// this when Last is 0.
bool IsOneChapterBook(int book) {
    return book >= 1 && book <= BibleBookCount && ChapterCounts[book - 1] == 1;
}

// The array is built on the first call and lives until the program ends, so the returned reference
// stays valid and writes through it are seen by every later caller. Chapter counts are filled in
// at once; the name slots are only sized. A number outside the books throws ERangeError.
TBookInfo& BookInfos(int book) {
    static std::array<TBookInfo, BibleBookCount> infos = [] {
        std::array<TBookInfo, BibleBookCount> t;
        for (int b = 0; b < BibleBookCount; ++b) {
            t[size_t(b)].ChapterCount = ChapterCounts[b];
            t[size_t(b)].Names.resize(4);
        }
        return t;
    }();
    CheckRange("Book", book, 1, BibleBookCount);
    return infos[size_t(book - 1)];
}

int VersesPerChapter(int chapterIndex) {
    CheckChapterIndex(chapterIndex);
    return VerseCounts[chapterIndex - 1];
}

// One book past the last is accepted, so that the end of any book can be had as the first chapter
// of the next minus 1.
int FirstChapterOfBook(int book) {
    CheckRange("Book", book, 1, BibleBookCount + 1);
    return FirstChapterOfBookTable[size_t(book)];
}

// Accepts one chapter past the last for the same reason; ChapterIndexListToBCVRs needs it when a
// run ends with the last chapter.
int FirstVerseOfChapter(int chapterIndex) {
    CheckRange("Chapter index", chapterIndex, 1, BibleChapterCount + 1);
    return FirstVerseOfChapterTable[size_t(chapterIndex)];
}

int FirstVerseOfBook(int book) {
    CheckRange("Book", book, 1, BibleBookCount + 1);
    return FirstVerseOfBookTable[size_t(book)];
}

// Checks only that each part fits its byte, not that the verse exists; IsValidBCV does that. Zeros
// are allowed, and the span is left 0. Book 43, chapter 3, verse 16 gives 0x2B031000.
TBCV MakeBCV(int book, int chapter, int verse) {
    CheckRange("Book", book, 0, 255);
    CheckRange("Chapter", chapter, 0, 255);
    CheckRange("Verse", verse, 0, 255);
    return TBCV(book) << 24 | TBCV(chapter) << 16 | TBCV(verse) << 8;
}

TBCV StrsToBCV(std::string_view book, std::string_view chapter, std::string_view verse) {
    return MakeBCV(StrToInt(book), StrToInt(chapter), StrToInt(verse));
}

// The span is ignored. The result is -1 when there is no such verse, which includes verse 0;
// CheckedIndex turns that into an exception for callers that go on calculating.
int BCVToVerseIndex(TBCV bcv) {
    return GlobalUtils::BookChapterVerseToVerseIndex(BCVBook(bcv), BCVChapter(bcv), BCVVerse(bcv));
}

// An index outside 1..BibleVerseCount throws ERangeError. The result has no span.
TBCV VerseIndexToBCV(int verseIndex) {
    uint16_t book;
    uint8_t chapter, verse;
    GlobalUtils::VerseIndexToBookChapterVerseW(verseIndex, book, chapter, verse);
    return TBCV(book) << 24 | TBCV(chapter) << 16 | TBCV(verse) << 8;
}

void ClearBCV(TBCV& bcv) {
    bcv = 0;
}

void ClearBCVR(TBCVR& range) {
    range = TBCVR();
}

// Verse 0 passes, since it means the whole chapter, but chapter 0 does not, because VerseCountOf
// finds no verses for it.
bool IsValidBCV(TBCV bcv) {
    const int count = VerseCountOf(BCVBook(bcv), BCVChapter(bcv));
    return count > 0 && BCVVerse(bcv) <= count;
}

// The ends are compared as packed numbers, which gives canonical order because the book is the
// highest byte and the chapter the next. First may have verse 0 but Last may not, so a range made
// by CollapseBCVRToChapters does not pass until CompleteBCVR has filled in its verses.
bool IsValidBCVR(const TBCVR& range) {
    if (!IsValidBCV(range.First))
        return false;
    if (range.Last == 0)
        return true;
    return IsValidBCV(range.Last) && range.Last >= range.First && BCVVerse(range.Last) >= 1;
}

// A Last of 0 is read as First, so {x, 0} and {x, x} are the same range. Whole packed values are
// compared, spans included.
bool SameBCVR(const TBCVR& a, const TBCVR& b) {
    return a.First == b.First && (a.Last ? a.Last : a.First) == (b.Last ? b.Last : b.First);
}

TBCVR MakeBCVR(TBCV first, TBCV last) {
    return {first, last};
}

TBCVR BCVToBCVR(TBCV bcv) {
    return {bcv, bcv};
}

// A lastIndex of 0 means a single verse, and then both ends are set to it.
TBCVR VerseIndexesToBCVR(int firstIndex, int lastIndex) {
    return {VerseIndexToBCV(firstIndex), VerseIndexToBCV(lastIndex ? lastIndex : firstIndex)};
}

TBCVR VerseIndexToBCVR(int verseIndex) {
    const TBCV bcv = VerseIndexToBCV(verseIndex);
    return {bcv, bcv};
}

// The span is the number of verses after the first and may run into the next chapter: John 3:36
// with span 1 ends at John 4:1. First keeps its span byte. Without a span Last stays 0, and the
// reference is not checked; with one, a First that is no verse or an end past the last verse
// throws ERangeError.
TBCVR SpanBCVToBCVR(TBCV spanBCV) {
    const int span = BCVSpan(spanBCV);
    if (span == 0)
        return {spanBCV, 0};
    return {spanBCV, VerseIndexToBCV(CheckedIndex(spanBCV) + span)};
}

// The reverse of SpanBCVToBCVR: John 3:16-4:2 gets span 22, 20 verses to the end of chapter 3 and
// 2 more. The span has one byte, so a longer distance is cut to 255 and converting back gives a
// shorter range. A Last before First throws ERangeError.
TBCV BCVRToSpanBCV(const TBCVR& range) {
    int span = 0;
    if (range.Last != 0) {
        span = CheckedIndex(range.Last) - CheckedIndex(range.First);
        if (span < 0)
            RangeError("Span", span);
        span = std::min(span, 255);
    }
    return (range.First & 0xFFFFFF00u) | TBCV(span);
}

// Equal ends count as 1 without a look at the reference, so a whole chapter written with verse 0
// also counts as 1 until it is expanded. A Last before First gives zero or less.
int BCVRVerseCount(const TBCVR& range) {
    if (range.Last == 0 || range.Last == range.First)
        return 1;
    return CheckedIndex(range.Last) - CheckedIndex(range.First) + 1;
}

TBCVs BCVRToBCVs(const TBCVR& range) {
    const int first = CheckedIndex(range.First);
    const int last = range.Last ? CheckedIndex(range.Last) : first;
    // A Last directly before First gives an empty list. Anything further back must stop here,
    // because the negative count would become a huge size in reserve.
    if (last < first - 1)
        RangeError("Verse count", last - first + 1);
    TBCVs result;
    result.reserve(size_t(last - first + 1));
    for (int i = first; i <= last; ++i)
        result.push_back(VerseIndexToBCV(i));
    return result;
}

// Fills in the zero parts so that the range runs from the first verse meant to the last: John with
// no chapter or verse at either end becomes John 1:1-21:25. Last must name a book; a Last of 0
// throws ERangeError, by which time First has already been filled in.
void CompleteBCVR(TBCVR& range) {
    if (BCVChapter(range.First) == 0)
        range.First = WithChapter(range.First, 1);
    if (BCVVerse(range.First) == 0)
        range.First = WithVerse(range.First, 1);
    const int book = BCVBook(range.Last);
    CheckRange("Book", book, 1, BibleBookCount);
    // The chapter has to be settled before the verse, since the number of the last verse depends
    // on it.
    if (BCVChapter(range.Last) == 0)
        range.Last = WithChapter(range.Last, ChapterCounts[book - 1]);
    if (BCVVerse(range.Last) == 0)
        range.Last = WithVerse(range.Last, CheckedVerseCountOf(book, BCVChapter(range.Last)));
}

void CompleteBCVRs(TBCVRs& ranges) {
    for (auto& r : ranges)
        CompleteBCVR(r);
}

// Turns a range of whole chapters into verse 0 at both ends: Genesis 1:1-2:25 becomes chapters 1
// to 2. A range without a separate Last stays as it is, because First must be less than Last.
void CollapseBCVRToChapters(TBCVR& range) {
    if (range.First < range.Last && BCVVerse(range.First) == 1 &&
        BCVVerse(range.Last) == VerseCountOf(BCVBook(range.Last), BCVChapter(range.Last))) {
        range.First = WithVerse(range.First, 0);
        range.Last = WithVerse(range.Last, 0);
    }
}

// The reverse for a single chapter: John 3 becomes John 3:1-36. References without a chapter and
// ranges with two different ends are left alone, unlike in CompleteBCVR. A chapter the book does
// not have throws ERangeError.
void ExpandChapterBCVR(TBCVR& range) {
    const TBCV first = range.First;
    if (BCVBook(first) && BCVChapter(first) && BCVVerse(first) == 0 && (range.Last == 0 || range.Last == first)) {
        const int count = CheckedVerseCountOf(BCVBook(first), BCVChapter(first));
        range.First = WithVerse(first, 1);
        range.Last = WithVerse(first, count);
    }
}

void ExpandChapterBCVRs(TBCVRs& ranges) {
    for (auto& r : ranges)
        ExpandChapterBCVR(r);
}

// Lowers a verse beyond its chapter's end to the last one, John 3:40 to 3:36. An end whose chapter
// does not exist, or a Last of 0, has a count of 0 and is not touched.
void ClampBCVRVerses(TBCVR& range) {
    for (TBCV* end : {&range.First, &range.Last}) {
        const int count = VerseCountOf(BCVBook(*end), BCVChapter(*end));
        if (count > 0 && BCVVerse(*end) > count)
            *end = WithVerse(*end, count);
    }
}

// A single verse stops at the first or last verse of the Bible, while a range with a Last is
// returned unchanged if either end would leave it, so that its length is kept. Genesis 1:1 moved
// by -5 stays 1:1. The sums use long long so that a large n cannot overflow.
TBCVR ShiftBCVR(const TBCVR& range, int n) {
    if (range.Last == 0) {
        const long long moved = std::clamp<long long>((long long)CheckedIndex(range.First) + n, 1, BibleVerseCount);
        const TBCV bcv = VerseIndexToBCV(int(moved));
        return {bcv, bcv};
    }
    const long long first = (long long)CheckedIndex(range.First) + n;
    const long long last = (long long)CheckedIndex(range.Last) + n;
    if (first < 1 || first > BibleVerseCount || last < 1 || last > BibleVerseCount)
        return range;
    return {VerseIndexToBCV(int(first)), VerseIndexToBCV(int(last))};
}

// In a book of one chapter, a chapter number above 1 is taken as the verse: Jude 5 becomes Jude
// 1:5. A verse already given is overwritten. Chapter 1 stays a chapter.
void FixOneChapterBookBCVR(TBCVR& range) {
    for (TBCV* end : {&range.First, &range.Last}) {
        const int chapter = BCVChapter(*end);
        if (IsOneChapterBook(BCVBook(*end)) && chapter > 1)
            *end = WithVerse(WithChapter(*end, 1), chapter);
    }
}

TBCVRs BCVRToBCVRs(const TBCVR& range) {
    return {range};
}

TBCVRs BCVsToBCVRs(const TBCVs& bcvs) {
    TBCVRs result;
    result.reserve(bcvs.size());
    for (TBCV bcv : bcvs)
        result.push_back({bcv, 0});
    return result;
}

// The order is kept, and verses covered by overlapping ranges appear more than once. Whole
// chapters must be expanded first, because verse 0 has no index and throws ERangeError.
TBCVRs SplitBCVRsIntoVerses(const TBCVRs& ranges) {
    TBCVRs result;
    for (const auto& r : ranges)
        for (TBCV bcv : BCVRToBCVs(r))
            result.push_back({bcv, 0});
    return result;
}

namespace {

// Calls add(first, last) for each run of consecutive numbers.
template <typename Add>
void ForEachRun(const std::vector<int>& numbers, Add add) {
    // The numbers are not sorted or made unique; only neighbours that rise by exactly one are
    // joined. 5, 6, 7, 9, 9 gives the runs 5-7, 9 and 9. An empty list makes no call.
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        add(numbers[i], numbers[j]);
        i = j + 1;
    }
}

} // namespace

// Verse indexes run on across chapters and books, so one range may cross such a boundary. A list
// in another order gives correspondingly more ranges.
TBCVRs VerseIndexListToBCVRs(const std::vector<int>& verseIndexes) {
    TBCVRs result;
    ForEachRun(verseIndexes, [&](int first, int last) { result.push_back(VerseIndexesToBCVR(first, last)); });
    return result;
}

TBCVRs ChapterIndexListToBCVRs(const std::vector<int>& chapterIndexes) {
    TBCVRs result;
    ForEachRun(chapterIndexes, [&](int first, int last) {
        CheckChapterIndex(first);
        CheckChapterIndex(last);
        // The end is the verse before the chapter that follows the run. Chapters 1 and 2 give
        // verses 1 to 57 - 1 = 56, which is Genesis 1:1-2:25.
        result.push_back(VerseIndexesToBCVR(FirstVerseOfChapter(first), FirstVerseOfChapter(last + 1) - 1));
    });
    return result;
}

// Joins the arrays position by position, the ranges of a before those of b, and the result is as
// long as the longer array. With repeat the shorter one starts over: for lengths 3 and 2, the
// third entry takes b[(2 - 2) % 2], its first. Without repeat the third entry holds only what a
// has.
TBCVRsArray ConcatBCVRsArrays(const TBCVRsArray& a, const TBCVRsArray& b, bool repeat) {
    const size_t length = std::max(a.size(), b.size());
    // An empty array has nothing to repeat: its entries count as empty.
    auto entry = [&](const TBCVRsArray& array, size_t i) -> const TBCVRs* {
        if (i < array.size())
            return &array[i];
        if (repeat && !array.empty())
            return &array[(i - array.size()) % array.size()];
        return nullptr;
    };
    TBCVRsArray result(length);
    for (size_t i = 0; i < length; ++i) {
        for (const TBCVRs* part : {entry(a, i), entry(b, i)})
            if (part)
                AppendBCVRs(result[i], *part);
    }
    return result;
}

void AddBCVR(TBCVRs& ranges, const TBCVR& range) {
    ranges.push_back(range);
}

// The two lists must be different objects, since vector::insert does not allow iterators into the
// vector itself.
void AppendBCVRs(TBCVRs& ranges, const TBCVRs& more) {
    ranges.insert(ranges.end(), more.begin(), more.end());
}

void AddBCVRsToArray(TBCVRsArray& array, const TBCVRs& ranges) {
    array.push_back(ranges);
}

// The same condition holds as in AppendBCVRs: a list cannot be appended to itself.
void AppendBCVs(TBCVs& bcvs, const TBCVs& more) {
    bcvs.insert(bcvs.end(), more.begin(), more.end());
}

TVsRefArray MakeVsRefArray(const TVsRef& ref) {
    return {ref};
}

TVsRefArray VerseIndexToVsRefArray(int verseIndex) {
    // The index is stored in 16 bits, and this check only prevents it from being cut off. It does
    // not ask for an existing verse, so 0 and negative values are accepted.
    CheckRange("Verse index", verseIndex, INT16_MIN, INT16_MAX);
    TVsRef ref;
    ref.VerseIndex = int16_t(verseIndex);
    return {ref};
}

std::string BCVToDottedStr(TBCV bcv) {
    return std::to_string(BCVBook(bcv)) + '.' + std::to_string(BCVChapter(bcv)) + '.' +
           std::to_string(BCVVerse(bcv));
}

// The end is written only when it differs from First, and then in full: 43.3.16-43.4.2. Spans do
// not appear in the text.
std::string BCVRToDottedStr(const TBCVR& range) {
    if (range.Last != 0 && range.Last != range.First)
        return BCVToDottedStr(range.First) + '-' + BCVToDottedStr(range.Last);
    return BCVToDottedStr(range.First);
}

TBCVR DottedStrToBCVR(std::string_view text) {
    // Both patterns number their groups alike: 1 to 3 are the start, 5, 7 and 9 the numbers of the
    // end. The code below can therefore read either form, and a changed pattern must keep this
    // numbering. They are created once and reused by later calls.
    static const IRegexPtr dotted = RegexCreate(R"((\d+)\.(\d+)\.?(\d+)?(-(\d+)(\.(\d+)(\.(\d+))?)?)?.*)");
    static const IRegexPtr underscored = RegexCreate(R"((\d+)\_(\d+)\_?(\d+)?(_(\d+)(\_(\d+)(\_(\d+))?)?)?.*)");

    TBCVR result;
    const std::string subject(text);
    // A single underscore anywhere in the text selects the underscored pattern.
    const auto match = (subject.find('_') == std::string::npos ? dotted : underscored)->Match(subject);
    if (!match->Success())
        return result;
    const auto groups = match->Groups();
    auto group = [&](int n) { return groups->Item(n)->Value(); };
    // A number above 255 or too long for an integer ends the parse; what
    // was stored until then stays, read as it would be without the rest.
    try {
        const std::string verse = group(3);
        // A missing verse becomes 0, the whole chapter.
        result.First = StrsToBCV(group(1), group(2), verse.empty() ? "0" : verse);
        // A verse given with chapter 0 is replaced as well: 43.0.5 is read as 43.1.1.
        if (BCVBook(result.First) && BCVChapter(result.First) == 0 && BCVVerse(result.First))
            result.First = WithVerse(WithChapter(result.First, 1), 1);
        // The count of numbers after the separator decides what they mean. After 43.3.16, "-18" is
        // a verse of the same chapter, "-4.2" a chapter and verse of the same book, and "-44.1.1"
        // a full reference.
        if (!group(5).empty()) {
            if (!group(9).empty())
                result.Last = StrsToBCV(group(5), group(7), group(9));
            else if (!group(7).empty())
                result.Last = StrsToBCV(group(1), group(5), group(7));
            else
                result.Last = StrsToBCV(group(1), group(2), group(5));
        }
        // Reached only when nothing above has thrown. In 43.3.16-300 the end does not fit a byte,
        // so First is kept and Last stays 0.
        if (result.First && !result.Last)
            result.Last = result.First;
    } catch (const ERangeError&) {
    } catch (const EConvertError&) {
    }
    // Done after the handlers so that a partly read range is adjusted too. 65.5 ends up as 65.1.5
    // at both ends.
    FixOneChapterBookBCVR(result);
    return result;
}

// A text that cannot be read gives a default range instead of being dropped, so results and texts
// keep the same positions.
TBCVRs DottedStrsToBCVRs(const QStringList& texts) {
    TBCVRs result;
    result.reserve(size_t(texts.size()));
    for (const auto& text : texts)
        result.push_back(DottedStrToBCVR(WideToUTF8(text)));
    return result;
}

namespace GlobalUtils {

void VerseIndexToBookChapterVerse(int verseIndex, uint8_t& book, uint8_t& chapter, uint8_t& verse) {
    uint16_t wideBook;
    VerseIndexToBookChapterVerseW(verseIndex, wideBook, chapter, verse);
    book = uint8_t(wideBook);
}

// The chapter index is found first, then its book, and the two numbers are the distances from
// their first entries. Index 1558 lies in chapter 52, which starts at 1556, and in book 2, which
// starts at chapter 51: Exodus 2:3. A bad index throws before any output is written.
void VerseIndexToBookChapterVerseW(int verseIndex, uint16_t& book, uint8_t& chapter, uint8_t& verse) {
    const int c = ChapterIndexOfVerseIndex(verseIndex);
    const int b = BookOfChapterIndex(c);
    book = uint16_t(b);
    chapter = uint8_t(c - FirstChapterOfBookTable[size_t(b)] + 1);
    verse = uint8_t(verseIndex - FirstVerseOfChapterTable[size_t(c)] + 1);
}

// The way back: for Exodus 2:3, chapter 51 + 2 - 1 = 52 starts at 1556, and 1556 + 3 - 1 = 1558.
// Unlike the reverse direction, this reports failure with -1 and does not throw.
int BookChapterVerseToVerseIndex(int book, int chapter, int verse) {
    const int count = VerseCountOf(book, chapter);
    if (count == 0 || verse < 1 || verse > count)
        return -1;
    return FirstVerseOfChapterTable[size_t(FirstChapterOfBookTable[size_t(book)] + chapter - 1)] + verse - 1;
}

int ChapterIndexOfVerseIndex(int verseIndex) {
    CheckVerseIndex(verseIndex);
    // The last chapter whose first verse is not after the verse.
    const auto begin = FirstVerseOfChapterTable.begin() + 1;
    const auto end = FirstVerseOfChapterTable.end();
    // The number of entries not above the verse is the chapter index itself, because the search
    // starts after the unused slot 0. For verse 32 the first greater entry is 57, two places on,
    // so the chapter is 2.
    return int(std::upper_bound(begin, end, verseIndex) - begin);
}

// Works like the chapter search but answers 0 outside the range. Without that test, the index
// after the last chapter would count the closing slot and give a book that does not exist.
int BookOfChapterIndex(int chapterIndex) {
    if (chapterIndex < 1 || chapterIndex > BibleChapterCount)
        return 0;
    const auto begin = FirstChapterOfBookTable.begin() + 1;
    return int(std::upper_bound(begin, FirstChapterOfBookTable.end(), chapterIndex) - begin);
}

int BookOfVerseIndex(int verseIndex) {
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        return 0;
    const auto begin = FirstVerseOfBookTable.begin() + 1;
    return int(std::upper_bound(begin, FirstVerseOfBookTable.end(), verseIndex) - begin);
}

int ChapterNumberOfChapterIndex(int chapterIndex) {
    CheckChapterIndex(chapterIndex);
    return chapterIndex - FirstChapterOfBookTable[size_t(BookOfChapterIndex(chapterIndex))] + 1;
}

// The chapter is not checked against the book, so a number beyond its last chapter runs on into
// the following book. Exodus 1 gives 51.
int BookChapterToChapterIndex(int book, int chapter) {
    CheckRange("Book", book, 1, BibleBookCount + 1);
    return FirstChapterOfBookTable[size_t(book)] + chapter - 1;
}

// The range check happens inside ChapterIndexOfVerseIndex, which throws ERangeError for an index
// that is no verse.
int VerseNumberOfVerseIndex(int verseIndex) {
    return verseIndex - FirstVerseOfChapterTable[size_t(ChapterIndexOfVerseIndex(verseIndex))] + 1;
}

} // namespace GlobalUtils
