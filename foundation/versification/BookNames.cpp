/*
 * Recognizes book names in text and writes verse references, chapters and numbers for display.
 * Recognition compares a word with a sorted list of patterns, first as it stands and then folded,
 * and takes the best-scoring entry. The display functions build their text from the book tables,
 * two separators and ten digits. Those separators and digits are shared by the whole program, so a
 * change through a setter shows in every text made afterwards.
 */
#include "foundation/versification/BookNames.h"

#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/base/ovExceptions.h"

namespace {

// The character at index n of digits stands for the value n; the conversions in both directions
// rely on this.
struct TReferenceText {
    QString chapterVerse = QStringLiteral(":");
    QString verseSpan = QStringLiteral("-");
    QString digits = QStringLiteral("0123456789");
};

TReferenceText& Texts() {
    static TReferenceText texts;
    return texts;
}

const QString& NameOf(int book, int form) {
    if (form < 0 || form > 3)
        throw ERangeError(QStringLiteral("Name form %1 out of range").arg(form));
    return BookInfos(book).Names[size_t(form)];
}

// Looks at the first UTF-16 unit only, so a character written as a surrogate pair does not count.
bool StartsWithCJKOrHangul(QStringView text) {
    if (text.isEmpty())
        return false;
    const char16_t c = text[0].unicode();
    return (c >= 0x4E00 && c <= 0x9FC3) || (c >= 0xAC00 && c <= 0xD7A3);
}

// Gives 0 when the entry carries no TBookNumber.
int BookOfEntry(const TTntStringList& list, int index) {
    const auto* number = dynamic_cast<const TBookNumber*>(list.Objects(index));
    return number ? number->Book : 0;
}

// A pattern seen without its "." (the mark of the end of its mandatory
// part), without copying it: recognition runs for every candidate word of
// a text.
class TPattern {
public:
    // Only a view of the pattern is kept, so the string must outlive this object. For "Ge.nesis"
    // the dot is at 2, Size() is 7 and MandatoryLength() is 3, which makes "Gen" mandatory.
    explicit TPattern(const QString& pattern) : FText(pattern), FDot(pattern.indexOf(u'.')) {}

    qsizetype Size() const { return FText.size() - (FDot >= 0 ? 1 : 0); }
    // The characters up to one past the "."; only the first without one.
    qsizetype MandatoryLength() const { return FDot >= 0 ? FDot + 1 : 1; }
    QChar operator[](qsizetype j) const { return FText[Physical(j)]; }
    // The first position at or after from that holds c; -1 when none does.
    qsizetype IndexOf(QChar c, qsizetype from) const {
        for (qsizetype j = from; j < Size(); ++j)
            if ((*this)[j] == c)
                return j;
        return -1;
    }

private:
    // Positions from the dot on are shifted by one to skip it: in "Ge.nesis" position 2 is the "n"
    // at index 3.
    qsizetype Physical(qsizetype j) const { return FDot >= 0 && j >= FDot ? j + 1 : j; }

    QStringView FText;
    qsizetype FDot;
};

// One pass of the recognition; -1 when nothing matches, -2 when the pass
// found nothing and the folded text may still be tried.
constexpr int TryFolded = -2;

// The fixed abbreviations come first, then the entries beginning with "-", which rule a word out,
// and last the patterns that share the word's first letter. A word ruled out gives -1, so it is
// not tried again folded.
int MatchPass(const QString& t, const TTntStringList& list) {
    if (t.compare(QLatin1String("jn"), Qt::CaseInsensitive) == 0)
        return 43;
    if (t.compare(QLatin1String("phil"), Qt::CaseInsensitive) == 0)
        return 50;
    int i = 0;
    list.Find(QStringLiteral("-"), i);
    for (; i < list.Count(); ++i) {
        const QString& e = list[i];
        if (!e.isEmpty() && e[0] != u'-')
            break;
        if (QStringView(e).mid(1).compare(t, Qt::CaseInsensitive) == 0)
            return -1;
    }
    // The search below reads t[0], which an empty text does not have.
    if (t.isEmpty())
        return TryFolded;
    int best = -1;
    int bestScore = 0;
    list.Find(QString(t[0]), i);
    for (; i < list.Count(); ++i) {
        const TPattern e(list[i]);
        if (e.Size() == 0)
            break;
        // The mandatory characters must agree exactly, case included. A text of one character is
        // matched only by a pattern of one character.
        const qsizetype k = e.MandatoryLength();
        bool qualifies = t.size() >= k && e.Size() >= k;
        for (qsizetype p = 0; qualifies && p < k; ++p)
            qualifies = t[p] == e[p];
        if (qualifies && t.size() == 1)
            qualifies = e.Size() == 1;
        bool matched = false;
        int score = 1;
        if (qualifies) {
            if (t.size() == 1) {
                matched = true;
            } else if (t.size() > k) {
                // The remaining characters must occur in the pattern in the same order, with gaps
                // allowed.
                matched = true;
                qsizetype from = k;
                for (qsizetype p = k; p < t.size(); ++p) {
                    const qsizetype j = e.IndexOf(t[p], from);
                    if (j < 0) {
                        matched = false;
                        break;
                    }
                    // The earlier a character is found, the more it adds. "Gns" against "Genesis"
                    // finds "n" at 2 and "s" at 4, which gives 1 + 97000 + 95000 = 192001.
                    score += (100 - int(j + 1)) * 1000;
                    from = j + 1;
                }
            }
        }
        // The list is sorted, so the walk ends at the first entry with another initial; case is
        // ignored here though the match above heeds it.
        if (t[0].toLower() != e[0].toLower())
            break;
        // On equal scores the earlier entry stays.
        if (matched && score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best >= 0 ? BookOfEntry(list, best) : TryFolded;
}

} // namespace

const QString& ChapterVerseSeparator() {
    return Texts().chapterVerse;
}

void SetChapterVerseSeparator(const QString& separator) {
    Texts().chapterVerse = separator;
}

const QString& VerseSpanSeparator() {
    return Texts().verseSpan;
}

void SetVerseSpanSeparator(const QString& separator) {
    Texts().verseSpan = separator;
}

const QString& LocalDigits() {
    return Texts().digits;
}

// The size is counted in UTF-16 units, so each digit must be a single unit. A refused string
// leaves the present digits in place.
bool SetLocalDigits(const QString& digits) {
    if (digits.size() != 10)
        return false;
    Texts().digits = digits;
    return true;
}

namespace GlobalUtils {

// Returns the book number, or -1 for no match. The minimum length is tested on the text as given,
// before folding, and drops to 1 for CJK and Hangul, where one character can be a whole name.
int MatchBookName(QStringView text, const TTntStringList& patterns, int minLength) {
    if (!patterns.Sorted())
        throw Exception("Assertion failure: the book-name pattern list is not sorted");
    if (StartsWithCJKOrHangul(text))
        minLength = 1;
    if (text.size() < minLength)
        return -1;
    QString t = text.toString();
    const int exact = MatchPass(t, patterns);
    if (exact != TryFolded)
        return exact;
    t = Foldings::FoldTextAndQuotes(t);
    if (t.isEmpty())
        return -1;
    const int folded = MatchPass(t, patterns);
    return folded == TryFolded ? -1 : folded;
}

// Writes the end of a range only as far as it differs from the start: 1:1 to 1:5 gives "1:1-5",
// and 1:1 to 2:3 in the same book gives "1:1-2:3". An end that is missing or not after the start
// is left out. The name form is checked first, so a wrong one throws even for an empty range.
QString BCVRToDisplayText(const TBCVR& range, int nameForm) {
    // The book number begins at bit 24, so a smaller value names no book.
    constexpr TBCV FirstBook = 1u << 24;
    if (nameForm < 0 || nameForm > 3)
        throw ERangeError(QStringLiteral("Name form %1 out of range").arg(nameForm));
    if (range.First < FirstBook)
        return {};
    const int b1 = BCVBook(range.First), c1 = BCVChapter(range.First), v1 = BCVVerse(range.First);
    const QString prefix = nameForm != 0 ? NameOf(b1, nameForm) + u' ' : QString();
    QString text = prefix;
    if (v1 != 0)
        text += IntToLocalDigits(c1) + ChapterVerseSeparator() + IntToLocalDigits(v1);
    else if (c1 != 0)
        text += IntToLocalDigits(c1);
    if (range.Last < FirstBook)
        return text;
    const int b2 = BCVBook(range.Last), c2 = BCVChapter(range.Last), v2 = BCVVerse(range.Last);
    const bool after = b1 < b2 || (b1 == b2 && c1 < c2) || (b1 == b2 && c1 == c2 && v1 < v2);
    if (after) {
        // A start without chapter and verse still ends in the space after the book name, which
        // must not stand before the separator.
        if (text.endsWith(u' '))
            text.chop(1);
        text += VerseSpanSeparator();
        bool nameWritten = false;
        if (b2 != b1) {
            const QString& name = NameOf(b2, nameForm);
            text += name;
            nameWritten = !name.isEmpty();
        }
        bool chapterWritten = false;
        // In another book the chapter is written even when its number is the same.
        if (c2 != 0 && (b2 != b1 || c1 != c2)) {
            if (nameWritten)
                text += u' ';
            text += IntToLocalDigits(c2);
            chapterWritten = true;
        }
        if (v2 != 0) {
            if (chapterWritten)
                text += ChapterVerseSeparator();
            text += IntToLocalDigits(v2);
        }
    }
    return text.trimmed();
}

QString BCVRsToDisplayText(const TBCVRs& ranges, int nameForm) {
    QString text;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0)
            text += QStringLiteral("; ");
        text += BCVRToDisplayText(ranges[i], nameForm);
    }
    return text;
}

// A form above 3 is lowered to 3, while a negative one still throws in NameOf. A last index of 0
// or less, or equal to the first, gives a single verse.
QString VerseIndexRangeToDisplayText(int firstIndex, int nameForm, int lastIndex) {
    nameForm = std::min(nameForm, 3);
    uint8_t b1 = 0, c1 = 0, v1 = 0;
    VerseIndexToBookChapterVerse(firstIndex, b1, c1, v1);
    QString text = NameOf(b1, nameForm) + u' ' + IntToLocalDigits(c1) + ChapterVerseSeparator() + IntToLocalDigits(v1);
    if (lastIndex > 0 && lastIndex != firstIndex) {
        uint8_t b2 = 0, c2 = 0, v2 = 0;
        VerseIndexToBookChapterVerse(lastIndex, b2, c2, v2);
        text += VerseSpanSeparator();
        if (b2 != b1)
            text += NameOf(b2, nameForm) + u' ';
        if (b2 != b1 || c2 != c1)
            text += IntToLocalDigits(c2) + ChapterVerseSeparator();
        text += IntToLocalDigits(v2);
    }
    return text;
}

QString ChapterIndexToDisplayText(int chapterIndex) {
    const int book = BookOfChapterIndex(chapterIndex);
    return BookInfos(book).DefaultName + u' ' + IntToLocalDigits(ChapterNumberOfChapterIndex(chapterIndex));
}

// Writes hundred, ten and unit from left to right and leaves out zeros: 119 gives "ριθ'" and 105
// gives "ρε'".
QString GreekNumeral(int number) {
    if (number < 1 || number > 255)
        throw ERangeError(QStringLiteral("Greek numeral of %1 out of range").arg(number));
    // 90 is "¬" and 6 is "σ", not the archaic letters.
    static const QString tens = QStringLiteral("ικλμνξοπ\u00AC");
    static const QString units = QStringLiteral("αβγδεσζηθ");
    QString text;
    if (number >= 100)
        text += QStringLiteral("ρ");
    if (const int t = number / 10 % 10; t > 0)
        text += tens[t - 1];
    if (const int u = number % 10; u > 0)
        text += units[u - 1];
    return text + u'\'';
}

bool IsDigitOrLocalDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || LocalDigits().contains(c);
}

// Characters that are not local digits pass unchanged, so ASCII digits are read under any setting
// and may be mixed with local ones. Empty text, other characters that make no number and values
// too large for an int throw.
int LocalDigitsToInt(QStringView text) {
    const QString& digits = LocalDigits();
    QString ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        const qsizetype k = digits.indexOf(c);
        ascii += k >= 0 ? QChar(u'0' + char16_t(k)) : c;
    }
    bool ok = false;
    const int value = ascii.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text.toString()));
    return value;
}

QChar LocalDigitChar(int digit) {
    if (digit < 0 || digit > 9)
        throw ERangeError(QStringLiteral("Digit %1 out of range").arg(digit));
    return LocalDigits()[digit];
}

QString IntToLocalDigits(int value) {
    // The minus sign would otherwise be looked up as a digit, at index -3.
    if (value < 0)
        throw ERangeError(QStringLiteral("Negative number %1 has no local digits").arg(value));
    const QString decimal = QString::number(value);
    const QString& digits = LocalDigits();
    QString text;
    text.reserve(decimal.size());
    for (const QChar c : decimal)
        text += digits[c.unicode() - u'0'];
    return text;
}

// Returns a position counted from 1, or 0 when there is none. The characters are tried in the
// order of the table, not of the text: in "1,3-5" the hyphen at 4 is found, not the comma at 2.
int PosOfRangeDash(QStringView text) {
    static const char16_t dashes[] = {u'-', 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, u','};
    for (const char16_t dash : dashes)
        if (const qsizetype at = text.indexOf(QChar(dash)); at >= 0)
            return int(at) + 1;
    return 0;
}

} // namespace GlobalUtils
