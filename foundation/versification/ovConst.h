#pragma once
// The fixed versification of the program (the King James Version's: 66
// books, 1189 chapters, 31102 verses) and the encodings of positions in it:
//
// - the absolute verse index 1..31102 and the absolute chapter index
//   1..1189, in canonical order;
// - TBCV, the packed verse reference: book in bits 24..31, chapter in bits
//   16..23, verse in bits 8..15 and a span byte in bits 0..7 (how many verses
//   follow, in a "span" reference). Chapter 0 is a whole book, verse 0 a
//   whole chapter, the value 0 no reference. Numeric order is canonical
//   order;
// - TBCVR, a range of two references, whose Last may be 0 for one verse;
// - the dotted texts "%d.%d.%d" and "%d.%d.%d-%d.%d.%d" in which settings,
//   links and files store references.
//
// Everything here is computation over tables that never change. An index or
// a book number outside what a table holds raises ERangeError.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int BibleBookCount = 66;
constexpr int BibleChapterCount = 1189;
constexpr int BibleVerseCount = 31102;

using TBCV = uint32_t;

constexpr int BCVBook(TBCV bcv) {
    return int(bcv >> 24);
}
constexpr int BCVChapter(TBCV bcv) {
    return int((bcv >> 16) & 0xFF);
}
constexpr int BCVVerse(TBCV bcv) {
    return int((bcv >> 8) & 0xFF);
}
constexpr int BCVSpan(TBCV bcv) {
    return int(bcv & 0xFF);
}

struct TBCVR {
    TBCV First = 0;
    TBCV Last = 0; // 0, or equal to First: one verse (or chapter, or book)
    bool operator==(const TBCVR&) const = default;
};

using TBCVs = std::vector<TBCV>;
using TBCVRs = std::vector<TBCVR>;
using TBCVRsArray = std::vector<TBCVRs>;

class TVolume;

// The reference record the views pass around. Only VerseIndex is set here;
// the Bible views and the search own and fill the other members.
struct TVsRef {
    int16_t VerseIndex = 0;
    TBCVs Verses;
    // Search hits in the verse's plain text: 0-based start, the offset after
    // the hit, and the number of the query word found (parallel arrays).
    std::vector<int32_t> HitStarts;
    std::vector<int32_t> HitEnds;
    std::vector<int32_t> HitWords;
    // The Bible the hits were found in (and whose text their positions
    // count in); no Bible: a plain reference, which marks nothing.
    std::shared_ptr<TVolume> Volume;
    // The query's Strong's numbers and morphology terms, marked where the
    // verse's tags match them; MorphFold: lemmas compare folded.
    std::vector<std::string> StrongTerms;
    std::vector<QString> MorphTerms;
    bool MorphFold = false;
    uint8_t Flags = 0;
};
using TVsRefArray = std::vector<TVsRef>;

using TBookName = QString;

struct TBookInfo {
    uint8_t ChapterCount = 0;
    // Filled from the language file: the name in its default form, and the
    // four name forms (0 stays empty, 1 the full name, 2 and 3 the short one).
    QString DefaultName;
    std::vector<TBookName> Names;
};

// The per-book records, book 1..66; the names are written when a language
// is loaded (on the GUI thread), the chapter counts never change.
TBookInfo& BookInfos(int book);

// The tables of the versification.
int VersesPerChapter(int chapterIndex);    // 1..1189
int FirstChapterOfBook(int book);          // 1..67; [67] = 1190
int FirstVerseOfChapter(int chapterIndex); // 1..1190; [1190] = 31103
int FirstVerseOfBook(int book);            // 1..67; [67] = 31103

// Packing. MakeBCV raises ERangeError for a number outside 0..255; so does
// StrsToBCV, and EConvertError for a text that is no number.
TBCV MakeBCV(int book, int chapter, int verse);
TBCV StrsToBCV(std::string_view book, std::string_view chapter, std::string_view verse);
// The verse's index, or -1 when book, chapter or verse is 0 or beyond the
// versification; the span byte is ignored.
int BCVToVerseIndex(TBCV bcv);
TBCV VerseIndexToBCV(int verseIndex);
void ClearBCV(TBCV& bcv);
void ClearBCVR(TBCVR& range);

// A book 1..66 with chapter 1..its count, and verse 0 (the whole chapter)
// or 1..the chapter's count; the span byte is ignored.
bool IsValidBCV(TBCV bcv);
// First valid, and Last either 0 or a valid verse (not a chapter) not below
// First.
bool IsValidBCVR(const TBCVR& range);
// Equal ends, a Last of 0 counting as its First.
bool SameBCVR(const TBCVR& a, const TBCVR& b);

TBCVR MakeBCVR(TBCV first, TBCV last);
TBCVR BCVToBCVR(TBCV bcv);
TBCVR VerseIndexesToBCVR(int firstIndex, int lastIndex); // lastIndex 0: one verse
TBCVR VerseIndexToBCVR(int verseIndex);
// A span reference to a range: First keeps the value, Last is the verse that
// many verses after it (0 when the span byte is 0).
TBCVR SpanBCVToBCVR(TBCV spanBCV);
// First with the number of verses up to Last as span byte, at most 255.
TBCV BCVRToSpanBCV(const TBCVR& range);
int BCVRVerseCount(const TBCVR& range);
// Every verse of the range, in order.
TBCVs BCVRToBCVs(const TBCVR& range);
// Open ends filled: First chapter and verse 0 become 1; Last chapter 0
// becomes its book's last chapter, Last verse 0 that chapter's last verse.
void CompleteBCVR(TBCVR& range);
void CompleteBCVRs(TBCVRs& ranges);
// A range from the first verse of a chapter to the last verse of a later
// chapter becomes a range of whole chapters.
void CollapseBCVRToChapters(TBCVR& range);
// A whole chapter becomes the range of its verses.
void ExpandChapterBCVR(TBCVR& range);
void ExpandChapterBCVRs(TBCVRs& ranges);
// A verse number above its chapter's count is lowered to the count.
void ClampBCVRVerses(TBCVR& range);
// Moved by n verses. A single verse stops at the ends of the Bible; a range
// that would leave the Bible stays where it is.
TBCVR ShiftBCVR(const TBCVR& range, int n);
// In the one-chapter books, "book.n" means verse n of the only chapter.
void FixOneChapterBookBCVR(TBCVR& range);
// The book has a single chapter (false for a number that is no book).
bool IsOneChapterBook(int book);
// The reference with its verse byte replaced.
TBCV WithVerse(TBCV bcv, int verse);

TBCVRs BCVRToBCVRs(const TBCVR& range);
TBCVRs BCVsToBCVRs(const TBCVs& bcvs);
TBCVRs SplitBCVRsIntoVerses(const TBCVRs& ranges);
// Each run of consecutive indexes of an ascending list becomes one range.
TBCVRs VerseIndexListToBCVRs(const std::vector<int>& verseIndexes);
TBCVRs ChapterIndexListToBCVRs(const std::vector<int>& chapterIndexes);
// Entry i is a's entry i followed by b's. With repeat, the shorter array
// first repeats its own entries up to the longer one's length.
TBCVRsArray ConcatBCVRsArrays(const TBCVRsArray& a, const TBCVRsArray& b, bool repeat);
void AddBCVR(TBCVRs& ranges, const TBCVR& range);
void AppendBCVRs(TBCVRs& ranges, const TBCVRs& more);
void AddBCVRsToArray(TBCVRsArray& array, const TBCVRs& ranges);
void AppendBCVs(TBCVs& bcvs, const TBCVs& more);
TVsRefArray MakeVsRefArray(const TVsRef& ref);
TVsRefArray VerseIndexToVsRefArray(int verseIndex); // ERangeError beyond 16 bits

// "book.chapter.verse"; the span byte is not written.
std::string BCVToDottedStr(TBCV bcv);
// "b.c.v-b.c.v" when Last is set and differs from First, else "b.c.v".
std::string BCVRToDottedStr(const TBCVR& range);
// Reads "b.c[.v][-v | -c.v | -b.c.v]", or the same with "_" in place of both
// "." and "-", anywhere in the text; (0, 0) when it does not parse.
TBCVR DottedStrToBCVR(std::string_view text);
TBCVRs DottedStrsToBCVRs(const QStringList& texts);

namespace GlobalUtils {

void VerseIndexToBookChapterVerse(int verseIndex, uint8_t& book, uint8_t& chapter, uint8_t& verse);
void VerseIndexToBookChapterVerseW(int verseIndex, uint16_t& book, uint8_t& chapter, uint8_t& verse);
// The index, or -1 under the rules of BCVToVerseIndex.
int BookChapterVerseToVerseIndex(int book, int chapter, int verse);
int ChapterIndexOfVerseIndex(int verseIndex);
// 0 for an index outside the versification.
int BookOfChapterIndex(int chapterIndex);
int BookOfVerseIndex(int verseIndex);
int ChapterNumberOfChapterIndex(int chapterIndex);
// Book 1..67; the chapter is not tested.
int BookChapterToChapterIndex(int book, int chapter);
int VerseNumberOfVerseIndex(int verseIndex);

} // namespace GlobalUtils
