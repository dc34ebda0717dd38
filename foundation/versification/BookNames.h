#pragma once
// Book names and reference texts: the displayed form of references and
// ranges ("John 3:16-4:2"), shaped by the chapter-verse separator, the
// verse-span separator and the language's digits; the recognition of a
// (possibly shortened) book name against the language's book-name patterns;
// Greek numerals for chapter numbers; the dash between the ends of a typed
// range.
//
// The book names themselves are in BookInfos (foundation/versification/ovConst.h), filled
// from the language file (foundation/lang/BookPatterns.h). The separators and
// digits are written on the GUI thread when a language is applied.

#include "foundation/base/TObject.h"
#include "foundation/versification/ovConst.h"

#include <QString>
#include <QStringView>

class TTntStringList;

// ":" until the language gives another.
const QString& ChapterVerseSeparator();
void SetChapterVerseSeparator(const QString& separator);
// "-" until the settings give another.
const QString& VerseSpanSeparator();
void SetVerseSpanSeparator(const QString& separator);
// The language's ten digits, "0123456789" until it gives others. A text of
// another length is not taken (false).
const QString& LocalDigits();
bool SetLocalDigits(const QString& digits);

// The book number a pattern stands for, in the object slot of the pattern
// list (0 for an excluded word).
class TBookNumber : public TObject {
public:
    explicit TBookNumber(int book) : Book(book) {}
    int Book;
};

namespace GlobalUtils {

// The book of the best pattern for the text, or -1. The list is sorted
// without regard to case; each pattern carries a TBookNumber. A pattern's
// characters up to one past its "." (only its first without a ".") must be
// typed exactly; the text's further characters must follow in the pattern
// in order, and the earlier they stand the higher the score. Patterns
// beginning with "-" are words that never name a book. "jn" is John and
// "phil" Philippians whatever the list holds. When the text as typed finds
// nothing, its folded form is tried. A text shorter than minLength finds
// nothing, except that a text beginning with a CJK ideograph or a Hangul
// syllable may be one character long. Throws Exception when the list is not
// sorted (a programming error); never for any text.
int MatchBookName(QStringView text, const TTntStringList& patterns, int minLength);

// "John 3:16-4:2": name form 0 (no name) to 3; ERangeError above 3. Empty
// when First names no book. A Last before First is left out.
QString BCVRToDisplayText(const TBCVR& range, int nameForm);
// The ranges' texts joined by "; ".
QString BCVRsToDisplayText(const TBCVRs& ranges, int nameForm);
// "John 3:16-18" from absolute verse indexes (lastIndex 0 or below: one
// verse); the form is limited to 3, and form 0 leaves a leading blank.
QString VerseIndexRangeToDisplayText(int firstIndex, int nameForm, int lastIndex = 0);
// The book's display name, a blank and the chapter number.
QString ChapterIndexToDisplayText(int chapterIndex);

// The Greek alphabetic numeral of 1..255 followed by "'" (119 -> ριθ');
// ERangeError outside.
QString GreekNumeral(int number);

bool IsDigitOrLocalDigit(QChar c);
// The value of a text in local (or ASCII) digits; EConvertError when it is
// no number.
int LocalDigitsToInt(QStringView text);
// ERangeError outside 0..9.
QChar LocalDigitChar(int digit);
// ERangeError for a negative value.
QString IntToLocalDigits(int value);

// 1-based position of the first occurrence of the first of "-", U+2010 ..
// U+2015, "," that occurs in the text; 0 when none does.
int PosOfRangeDash(QStringView text);

} // namespace GlobalUtils
