#include "foundation/refs/VerseRefDetection.h"

#include "foundation/versification/BookNames.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/pcre5.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace Utils {

namespace {

// --- Pattern pieces (UTF-8) -----------------------------------------------------

// A lower-case Roman chapter numeral up to 199.
const char* const RomanPiece = R"(((c?)(x[lc]|l?x{0,3})(i[xv]|v?i{0,3})))";
// A Greek chapter numeral up to 199 (¥ stands for 90).
const char* const GreekPiece = R"((ρ?(ρ|(στ|ςτ|[α-θςσ])|([ι-π¥](στ|ςτ|[α-θςσ])?))'?))";
const char* const PrefixPiece = R"((iii|ii|i|III|II|I|1|2|3|4|5)?)";
const char* const GreekPrefixPiece = R"((iii|ii|i|III|II|I|1|2|3|4|5|α|β|γ|Α|Β|Γ)?)";
// Up to 20 letters or marks, 10 CJK ideographs or 10 Hangul syllables.
const char* const BookPiece = R"(([\pL\pM]{1,20}|[\x{4E00}-\x{9fc3}]{1,10}|[\x{AC00}-\x{d7a3}]{1,10}))";
const char* const ArabicPiece = R"((\d{1}[\d\ \,\-\;\:\.\/abcf]*))";
const char* const Separators = R"(\ {0,5}[\:\.\;]{0,1}[\d\ \,\-\;\.]*)";
const char* const RomanEnd = R"((?![ivxlc]{1}))";
const char* const GreekEnd = R"((?=[\ ,-;:\.]|\z))";

std::string MasterPattern(bool greek, bool bookOptional) {
    return std::string(greek ? GreekPrefixPiece : PrefixPiece) + R"([\ '\.]{0,1}[\ ]{0,1})" + BookPiece +
           (bookOptional ? "?" : "") + R"(\.?\ {0,5}()" + ArabicPiece + "|((" + RomanPiece + RomanEnd + Separators +
           ")*)((" + (greek ? GreekPiece : "") + GreekEnd + Separators + ")*))";
}

std::string RefTextPattern() {
    // The prefixes longest first, so that "II Kings" is not read as "I" and
    // the book "I".
    return std::string(R"([\ ]*(iii|ii|i|III|II|I|1|2|3|4|5|α|β|γ|Α|Β|Γ)?[\ '\.]{0,1}[\ ]{0,5}([\pL\pM]{1,20}))") +
           R"(\.?\ {0,5}((\d{1}[\d\ \,\-\;\:\.]*)|(()" + RomanPiece + RomanEnd + Separators + ")*)((" + GreekPiece +
           GreekEnd + Separators + ")*))";
}

IRegexPtr Compile(const std::string& pattern, uint16_t options = 0) {
    return RegexCreateWithOptions(pattern, options | RegexOptions::UTF8);
}

// Every pattern is compiled once; compiled patterns serve any thread.
struct TPatterns {
    std::array<IRegexPtr, 4> master{Compile(MasterPattern(false, false)), Compile(MasterPattern(false, true)),
                                    Compile(MasterPattern(true, false)), Compile(MasterPattern(true, true))};
    IRegexPtr refText = Compile(RefTextPattern(), RegexOptions::Caseless);
    IRegexPtr colonReference = Compile(R"(\d+\s*:\s*\d+.*)");
    IRegexPtr chapterAndVerse = Compile(R"(\d+\s*:\d+)");
    IRegexPtr firstLetters = Compile(R"([^\pL\pM]*([\pL\pM]{1,20}))");
    IRegexPtr romanHead = Compile(R"(^([ivxlc]+)([\:\.]?)(.*))");
    IRegexPtr greekHead = Compile(R"(([α-ρσςτ¥\']+)([\:\.]?)(.*))");
    IRegexPtr digitsHead = Compile(R"((\d+)([\,\:\.\/]?)(.*))");
    IRegexPtr digitsHeadInContext = Compile(R"((\d+)([\:\.\/]?)(.*))");
    IRegexPtr blankBetweenDigits = Compile(R"((?<=\d)(\ )(?=\s*\d))");
    IRegexPtr digitFollows = Compile(R"(^\s*\d)");
    IRegexPtr digits = Compile(R"((\d+))");
    // The reference text's pieces start with their chapter numeral.
    IRegexPtr refRomanHead = Compile(R"(^\s*([ivxlc]+)([\:\.]?)(.*))");
    IRegexPtr refGreekHead = Compile(R"(^\s*([α-ρσςτ¥\']+)([\:\.]?)(.*))");
    IRegexPtr refDigitsHead = Compile(R"(^\s*(\d+)([\:\.]?)(.*))");
    IRegexPtr refBlanksBetweenDigits = Compile(R"((?<=\d)\ +(?=\d))");
    IRegexPtr greekNumeral = Compile(R"(^(ρ?)((ρ)|(στ|ςτ|[α-θςσ])|(([ι-π¥])(στ|ςτ|[α-θςσ])?))'?$)");

    // A verse range "16-18" or "1-2:3" with the separator of its piece.
    const IRegexPtr& VerseRange(char separator) {
        std::lock_guard guard(lock);
        IRegexPtr& regex = verseRanges[separator];
        if (!regex)
            regex = Compile(std::string(R"(\D*(\d+)\D*\-\D*(\d+)((\s*[\)") + separator + R"(]\s*(\d+))?))");
        return regex;
    }

private:
    std::mutex lock;
    std::map<char, IRegexPtr> verseRanges;
};

TPatterns& Patterns() {
    static TPatterns patterns;
    return patterns;
}

// A value that does not fit ends the reading (caught by the callers).
struct ENumber {};

int ToInt(std::string_view digits) {
    int value = 0;
    if (!TryStrToInt(digits, value))
        throw ENumber();
    return value;
}

// Part of the text with the byte offset in the text of each of its bytes.
struct TMappedText {
    std::string text;
    std::vector<int> at;

    void Append(std::string_view piece, int offset) {
        for (size_t i = 0; i < piece.size(); ++i) {
            text += piece[i];
            at.push_back(offset + int(i));
        }
    }
    void Append(const TMappedText& other) {
        text += other.text;
        at.insert(at.end(), other.at.begin(), other.at.end());
    }
    TMappedText Mid(int pos, int length = -1) const {
        TMappedText out;
        if (pos < 0 || size_t(pos) > text.size())
            return out;
        const size_t n = length < 0 ? text.size() - size_t(pos) : std::min(size_t(length), text.size() - size_t(pos));
        out.text = text.substr(size_t(pos), n);
        out.at.assign(at.begin() + pos, at.begin() + pos + long(n));
        return out;
    }
    // The part a capture group of a match over this text covers.
    TMappedText Group(const IMatchPtr& match, int group) const {
        const auto g = match->Groups()->Item(group);
        return g->Success() ? Mid(g->Index(), g->Length()) : TMappedText();
    }
    std::vector<TMappedText> Split(char separator) const {
        std::vector<TMappedText> pieces;
        int from = 0;
        for (int i = 0; i <= int(text.size()); ++i) {
            if (i == int(text.size()) || text[size_t(i)] == separator) {
                pieces.push_back(Mid(from, i - from));
                from = i + 1;
            }
        }
        return pieces;
    }
    // Replacements of one byte by another keep every offset.
    void ReplaceAll(char from, char to) {
        std::replace(text.begin(), text.end(), from, to);
    }
};

bool IsVerseKeyword(const QString& word) {
    static const char* const keywords[] = {"v", "verse", "vv", "verses", "vs", "vss", "cf", "compare"};
    for (const char* keyword : keywords)
        if (word == QLatin1String(keyword))
            return true;
    return false;
}

bool IsChapterOf(int book, int chapter) {
    return chapter >= 1 && chapter <= BibleChapterCount && chapter <= BookInfos(book).ChapterCount;
}

// Reads the ranges of one reference into the caller's arrays.
class TVerseRefReader {
public:
    TVerseRefReader(const std::string& utf8, TBCVRs& refs, std::vector<int>& starts, std::vector<int>& ends)
        : FText(utf8), FRefs(refs), FStarts(starts), FEnds(ends) {}

    int Book = 0;
    int DefaultBook = 0;
    int DefaultChapter = 0;
    int FirstStart = 0; // byte offset where the first range starts

    void ReadChapters(const TMappedText& chapterVerse) {
        std::vector<TMappedText> pieces;
        if (chapterVerse.text.find(';') != std::string::npos) {
            pieces = chapterVerse.Split(';');
        } else {
            pieces = chapterVerse.Split(',');
            for (const TMappedText& piece : pieces)
                if (!Patterns().chapterAndVerse->IsMatch(piece.text)) {
                    pieces = {chapterVerse};
                    break;
                }
        }
        for (const TMappedText& piece : pieces)
            if (!ReadChapter(piece))
                return;
    }

private:
    // False when the reading ends here.
    bool ReadChapter(const TMappedText& piece) {
        TPatterns& p = Patterns();
        int chapter = 0;
        IMatchPtr head = p.romanHead->Match(piece.text);
        if (head->Success()) {
            chapter = RomanToInt(UTF8ToWide(head->Groups()->Item(1)->Value()));
        } else if ((head = p.greekHead->Match(piece.text))->Success()) {
            chapter = GreekNumeralToInt(UTF8ToWide(head->Groups()->Item(1)->Value()));
        } else {
            const bool inContext = DefaultBook > 0 && DefaultChapter > 0;
            head = (inContext ? p.digitsHeadInContext : p.digitsHead)->Match(piece.text);
            if (!head->Success())
                return true;
            chapter = ToInt(head->Groups()->Item(1)->Value());
        }
        const TMappedText number = piece.Group(head, 1);
        std::string separator = head->Groups()->Item(2)->Value();
        TMappedText verses = piece.Group(head, 3);
        FPieceStart = number.at.empty() ? -1 : number.at.front();
        FFirstOfPiece = true;

        if (separator.empty() && DefaultBook > 0 && DefaultChapter > 0) {
            chapter = DefaultChapter;
            verses = piece;
        }
        if (!IsChapterOf(Book, chapter)) {
            if (chapter <= BookInfos(Book).ChapterCount || !IsOneChapterBook(Book))
                return false;
            // "Jude 5": a verse of the only chapter.
            TMappedText verseText;
            const std::string value = std::to_string(chapter);
            for (size_t i = 0; i < value.size(); ++i)
                verseText.Append(value.substr(i, 1), number.at[std::min(i, number.at.size() - 1)]);
            verseText.Append(piece.Group(head, 2));
            verseText.Append(verses);
            verses = verseText;
            chapter = 1;
        }
        if (TrimBlanks(std::string_view(verses.text)).empty()) {
            const int lastByte = number.at.empty() ? FirstStart : number.at.back();
            if (DefaultChapter > 0)
                AddRange(DefaultChapter, chapter, 0, -1, lastByte);
            else
                AddRange(chapter, 0, 0, -1, lastByte);
            return true;
        }

        if (!separator.empty() && separator[0] == '.') {
            verses.ReplaceAll('.', ':');
            separator = ":";
        }
        verses.ReplaceAll('.', ',');
        verses.text = p.blankBetweenDigits->Replace(verses.text, ",");
        for (const TMappedText& versePiece : verses.Split(','))
            ReadVerses(versePiece, chapter, separator.empty() ? ':' : separator[0]);
        return true;
    }

    void ReadVerses(const TMappedText& piece, int chapter, char separator) {
        TPatterns& p = Patterns();
        const size_t dash = piece.text.find('-');
        const bool range = dash != std::string::npos && p.digitFollows->IsMatch(piece.text.substr(dash + 1));
        if (!range) {
            const IMatchPtr match = p.digits->Match(piece.text);
            if (!match->Success())
                throw ENumber();
            const TMappedText verse = piece.Group(match, 1);
            AddRange(chapter, ToInt(verse.text), 0, -1, verse.at.back(), verse.at.front());
            return;
        }
        const IMatchPtr match = p.VerseRange(separator)->Match(piece.text);
        if (!match->Success())
            throw ENumber();
        const TMappedText from = piece.Group(match, 1);
        const TMappedText second = piece.Group(match, 2);
        const TMappedText endVerse = piece.Group(match, 5);
        if (!endVerse.text.empty())
            AddRange(chapter, ToInt(from.text), ToInt(second.text), ToInt(endVerse.text), endVerse.at.back(),
                     from.at.front());
        else
            AddRange(chapter, ToInt(from.text), 0, ToInt(second.text), second.at.back(), from.at.front());
    }

    // endChapter 0: none given; endVerse -1: one verse or the whole chapter.
    void AddRange(int chapter, int verse, int endChapter, int endVerse, int lastByte, int firstDigit = -1) {
        const auto clamp = [](int n) { return std::clamp(n, 0, 255); };
        chapter = clamp(chapter);
        verse = clamp(verse);
        TBCVR range;
        range.First = MakeBCV(clamp(Book), chapter, verse);
        if (endVerse >= 0) {
            endVerse = clamp(endVerse);
            endChapter = endChapter > 0 ? clamp(endChapter) : chapter;
            range.Last = MakeBCV(clamp(Book), endChapter, endVerse);
            // A range that ends before it starts is its first verse.
            if (range.Last < range.First)
                range.Last = range.First;
        }
        int startByte = FirstStart;
        if (FAdded) {
            startByte = FFirstOfPiece && FPieceStart >= 0 ? FPieceStart : firstDigit;
            if (startByte < 0)
                startByte = lastByte;
        }
        FFirstOfPiece = false;
        FAdded = true;
        FRefs.push_back(range);
        FStarts.push_back(GlobalUtils::UTF8PrefixCharCount(FText, startByte) + 1);
        FEnds.push_back(GlobalUtils::UTF8PrefixCharCount(FText, lastByte + 1));
    }

    const std::string& FText;
    TBCVRs& FRefs;
    std::vector<int>& FStarts;
    std::vector<int>& FEnds;
    int FPieceStart = -1;
    bool FFirstOfPiece = true;
    bool FAdded = false;
};

} // namespace

void ParseVerseRefs(const QString& text, TBCVRs& refs, std::vector<int>& starts, std::vector<int>& ends,
                    int defaultBook, int defaultChapter) {
    try {
        TPatterns& p = Patterns();
        const std::string utf8 = WideToUTF8(text);
        TVerseRefReader reader(utf8, refs, starts, ends);
        TMappedText chapterVerse;
        const IMatchPtr match =
            p.master[size_t((ContainsGreekLetters(text) ? 2 : 0) + (defaultBook > 0 ? 1 : 0))]->Match(utf8);
        if (!match->Success()) {
            if (defaultBook < 1 || !p.colonReference->IsMatch(utf8))
                return;
            reader.Book = defaultBook;
            chapterVerse.Append(utf8, 0);
        } else {
            const auto groups = match->Groups();
            const auto prefix = groups->Item(1), name = groups->Item(2), numbers = groups->Item(3);
            const std::string bookText = prefix->Value() + name->Value();
            reader.FirstStart = prefix->Length() > 0 ? prefix->Index() : name->Length() > 0 ? name->Index() : match->Index();
            int book = BookIndexFromName(UTF8ToWide(bookText));
            if (book < 1) {
                const IMatchPtr letters = p.firstLetters->Match(bookText);
                if (letters->Success()) {
                    book = BookIndexFromName(UTF8ToWide(letters->Groups()->Item(1)->Value()));
                    const int offset = letters->Groups()->Item(1)->Index();
                    if (book >= 1)
                        reader.FirstStart = offset < prefix->Length() ? prefix->Index() + offset
                                                                      : name->Index() + offset - std::max(prefix->Length(), 0);
                }
            }
            if (book >= 1) {
                defaultBook = defaultChapter = 0;
            } else {
                if (defaultBook < 1)
                    return;
                book = defaultBook;
                if (bookText.size() == 1 && bookText[0] >= '1' && bookText[0] <= '5')
                    chapterVerse.Append(bookText, prefix->Index());
                if (!IsVerseKeyword(UTF8ToWide(bookText).toLower()) && !p.colonReference->IsMatch(utf8))
                    return;
            }
            reader.Book = book;
            if (numbers->Success())
                chapterVerse.Append(numbers->Value(), numbers->Index());
        }
        reader.DefaultBook = defaultBook;
        reader.DefaultChapter = defaultChapter;
        reader.ReadChapters(chapterVerse);
    } catch (...) {
        // A number that does not fit, or any other failure, ends the
        // reading; the ranges read so far stay.
    }
}

void ParseRefText(const QString& text, TBRef& ref) {
    ref.Book = 0;
    ref.Items.clear();
    try {
        TPatterns& p = Patterns();
        const std::string utf8 = WideToUTF8(text.trimmed());
        const IMatchPtr match = p.refText->Match(utf8);
        if (!match->Success())
            return;
        const auto groups = match->Groups();
        const std::string bookText = groups->Item(1)->Value() + groups->Item(2)->Value();
        int book = BookIndexFromName(UTF8ToWide(bookText));
        if (book < 1)
            book = BookIndexFromName(UTF8ToWide(RemoveDigits(bookText)));
        if (book < 1)
            return;
        ref.Book = book;
        const int numbersAt = groups->Item(3)->Index();
        if (numbersAt < 0 || size_t(numbersAt) >= utf8.size())
            return;
        const QString rest = UTF8ToWide(std::string_view(utf8).substr(size_t(numbersAt))).toLower();
        std::vector<std::string> pieces;
        GlobalUtils::SplitString(WideToUTF8(rest), ';', pieces);
        for (const std::string& piece : pieces) {
            int chapter = 0;
            IMatchPtr head = p.refRomanHead->Match(piece);
            if (head->Success()) {
                chapter = RomanToInt(UTF8ToWide(head->Groups()->Item(1)->Value()));
            } else if ((head = p.refGreekHead->Match(piece))->Success()) {
                chapter = GreekNumeralToInt(UTF8ToWide(head->Groups()->Item(1)->Value()));
            } else if ((head = p.refDigitsHead->Match(piece))->Success()) {
                chapter = ToInt(head->Groups()->Item(1)->Value());
            } else {
                continue;
            }
            if (!IsChapterOf(book, chapter))
                return;
            std::string verses = head->Groups()->Item(3)->Value();
            if (TrimBlanks(std::string_view(verses)).empty()) {
                ref.Items.push_back({chapter, 0, 0});
                continue;
            }
            if (head->Groups()->Item(2)->Value() == ".")
                std::replace(verses.begin(), verses.end(), '.', ':');
            verses = std::string(TrimBlanks(std::string_view(verses)));
            std::replace(verses.begin(), verses.end(), '.', ',');
            verses = p.refBlanksBetweenDigits->Replace(verses, ",");
            std::vector<std::string> versePieces;
            GlobalUtils::SplitString(verses, ',', versePieces);
            for (const std::string& versePiece : versePieces) {
                const size_t dash = versePiece.find('-');
                if (dash == std::string::npos || dash == 0) {
                    const int verse = ToInt(DigitsOnly(versePiece));
                    ref.Items.push_back({chapter, verse, verse});
                } else {
                    ref.Items.push_back(
                        {chapter, ToInt(DigitsOnly(versePiece.substr(0, dash))), ToInt(DigitsOnly(versePiece.substr(dash + 1)))});
                }
            }
        }
    } catch (...) {
        // The ranges read so far stay.
    }
}

bool RefTextToVerseIndexes(const QString& text, int16_t& first, int16_t& last) {
    TBRef ref;
    ParseRefText(text, ref);
    if (ref.Items.empty())
        return false;
    const TBRefItem& item = ref.Items.front();
    int from = item.VerseFrom, to = item.VerseTo;
    const int chapterIndex = GlobalUtils::BookChapterToChapterIndex(ref.Book, item.Chapter);
    const int verses = VersesPerChapter(chapterIndex);
    if (from == 0) {
        from = 1;
        to = verses;
    }
    const int firstIndex = GlobalUtils::BookChapterVerseToVerseIndex(ref.Book, item.Chapter, from);
    // An end past the chapter is its last verse; one before the start, none.
    int lastIndex = to >= 1 ? GlobalUtils::BookChapterVerseToVerseIndex(ref.Book, item.Chapter, std::min(to, verses)) : 0;
    if (lastIndex < firstIndex)
        lastIndex = 0;
    first = int16_t(std::max(firstIndex, 0));
    last = int16_t(first > 0 ? lastIndex : 0);
    return first > 0;
}

int BookIndexFromName(const QString& name) {
    return GlobalUtils::MatchBookName(name, BookPatterns(), MinPatternLength() == 1 ? 1 : 2);
}

int RomanToInt(const QString& text) {
    int result = 0, largest = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char16_t c = text[i].toUpper().unicode();
        int value = 0;
        switch (c) {
        case u'I': value = 1; break;
        case u'V': value = 5; break;
        case u'X': value = 10; break;
        case u'L': value = 50; break;
        case u'C': value = 100; break;
        case u'D': value = 500; break;
        case u'M': value = 1000; break;
        default: return 0;
        }
        if (value >= largest) {
            result += value;
            largest = value;
        } else if (c != u'D' && c != u'L' && c != u'V' && largest <= 10 * value) {
            result -= value;
        } else {
            return 0;
        }
    }
    return result;
}

int GreekNumeralToInt(const QString& text) {
    const IMatchPtr match = Patterns().greekNumeral->Match(WideToUTF8(Foldings::FoldText(text)));
    if (!match->Success())
        return 0;
    const auto g = match->Groups();
    const QString hundreds = UTF8ToWide(g->Item(1)->Value() + g->Item(3)->Value());
    const QString tens = UTF8ToWide(g->Item(6)->Value());
    QString units = UTF8ToWide(g->Item(7)->Value() + g->Item(4)->Value());
    int value = hundreds == u"ρ" ? 100 : 0;
    if (!tens.isEmpty())
        value += 10 * int(QStringView(u"ικλμνξοπ¥").indexOf(tens) + 1);
    if (units == u"στ" || units == u"ςτ" || units == u"ς")
        units = QStringLiteral("σ");
    if (units.size() == 1)
        value += int(QStringView(u"αβγδεσζηθ").indexOf(units) + 1);
    return value;
}

bool ContainsGreekLetters(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // α..ω with ς; Α..Ω without the unassigned U+03A2.
        if ((u >= 0x03B1 && u <= 0x03C9) || (u >= 0x0391 && u <= 0x03A9 && u != 0x03A2))
            return true;
    }
    return false;
}

std::string DigitsOnly(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

std::string RemoveDigits(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c < '0' || c > '9')
            out += c;
    return out;
}

} // namespace Utils
