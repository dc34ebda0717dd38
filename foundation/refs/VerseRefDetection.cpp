#include "foundation/system/DebugLog.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/BookNames.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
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
// Up to 20 letters or marks, going on over up to four more such words ("Song
// of Solomon", "Acts of the Apostles"): the reader takes the longest run
// that names a book.
const char* const NameWords = R"([\pL\pM]{1,20}(?:\ {1,2}[\pL\pM]{1,20}){0,4})";
// A name of letters, 10 CJK ideographs or 10 Hangul syllables.
std::string BookPiece() {
    return std::string("(") + NameWords + R"(|[\x{4E00}-\x{9fc3}]{1,10}|[\x{AC00}-\x{d7a3}]{1,10}))";
}
const char* const ArabicPiece = R"((\d{1}[\d\ \,\-\;\:\.\/abcf]*))";
const char* const Separators = R"(\ {0,5}[\:\.\;]{0,1}[\d\ \,\-\;\.]*)";
const char* const RomanEnd = R"((?![ivxlc]{1}))";
const char* const GreekEnd = R"((?=[\ ,-;:\.]|\z))";

// Chapter numerals that are not Arabic: a run of Roman numerals, then a run
// of Greek ones.
std::string NumeralsPattern(bool greek) {
    return std::string("(((") + RomanPiece + RomanEnd + Separators + ")*)((" + (greek ? GreekPiece : "") + GreekEnd +
           Separators + ")*))";
}

std::string MasterPattern(bool greek, bool bookOptional) {
    return std::string(greek ? GreekPrefixPiece : PrefixPiece) + R"([\ '\.]{0,1}[\ ]{0,1})" + BookPiece() +
           (bookOptional ? "?" : "") + R"(\.?\ {0,5}()" + ArabicPiece + "|" + NumeralsPattern(greek) + ")";
}

std::string RefTextPattern() {
    // The prefixes longest first, so that "II Kings" is not read as "I" and
    // the book "I".
    return std::string(R"([\ ]*(iii|ii|i|III|II|I|1|2|3|4|5|α|β|γ|Α|Β|Γ)?[\ '\.]{0,1}[\ ]{0,5}()") + NameWords + ")" +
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
    std::array<IRegexPtr, 2> numerals{Compile(NumeralsPattern(false)), Compile(NumeralsPattern(true))};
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
    IRegexPtr chapterRange = Compile(R"(^\s*\-\s*(\d+)\s*$)");
    IRegexPtr chapterToVerse = Compile(R"(^\s*\-\s*(\d+)\s*[\:\.]\s*(\d+)\s*$)");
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

// --- Words between numbers ---------------------------------------------------

enum class TWordKind { None, Verse, Chapter, Range, List };

// The words that join the numbers of a reference, folded.
struct TReferenceWords {
    std::vector<QString> verse, chapter, range, list;

    TWordKind KindOf(const QString& folded) const {
        const auto has = [&](const std::vector<QString>& words) {
            return std::find(words.begin(), words.end(), folded) != words.end();
        };
        if (has(verse))
            return TWordKind::Verse;
        if (has(chapter))
            return TWordKind::Chapter;
        if (has(range))
            return TWordKind::Range;
        if (has(list))
            return TWordKind::List;
        return TWordKind::None;
    }
};

// Replaced as a whole when a language is applied; a reading keeps the words
// it started with.
struct TWordsHolder {
    std::mutex lock;
    std::shared_ptr<const TReferenceWords> words = std::make_shared<const TReferenceWords>();
    // The book names' generation the words were read for; -1 before any.
    int generation = -1;
};

TWordsHolder& WordsHolder() {
    static TWordsHolder holder;
    return holder;
}

std::shared_ptr<const TReferenceWords> CurrentWords() {
    TWordsHolder& holder = WordsHolder();
    {
        std::lock_guard guard(holder.lock);
        if (holder.generation == BookNamesGeneration())
            return holder.words;
    }
    LoadReferenceWords();
    std::lock_guard guard(holder.lock);
    return holder.words;
}

bool IsVerseKeyword(const QString& word, const TReferenceWords& words) {
    static const char* const keywords[] = {"v", "verse", "vv", "verses", "vs", "vss", "cf", "compare"};
    for (const char* keyword : keywords)
        if (word == QLatin1String(keyword))
            return true;
    return words.KindOf(Foldings::FoldText(word)) == TWordKind::Verse;
}

// --- Characters of UTF-8 text -------------------------------------------------

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The character at byte offset i; size is set to the number of its bytes.
char32_t CharAt(std::string_view text, size_t i, int& size) {
    const auto lead = uint8_t(text[i]);
    size = 1;
    if (lead < 0x80)
        return lead;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + size_t(length) > text.size())
        return 0xFFFD;
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto next = uint8_t(text[i + size_t(k)]);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        c = c << 6 | (next & 0x3F);
    }
    size = length;
    return c;
}

bool IsLetterOrMark(char32_t c) {
    return QChar::isLetter(c) || QChar::isMark(c);
}

// "~", the dashes U+2010 to U+2015 and the minus sign stand for "-".
bool IsDashLike(char32_t c) {
    return c == U'~' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

// The end of the word at byte offset at (letters and marks; "&" is a word
// of its own); at itself when no word begins there.
size_t WordEnd(std::string_view text, size_t at) {
    if (at < text.size() && text[at] == '&')
        return at + 1;
    size_t end = at;
    while (end < text.size()) {
        int size = 1;
        if (!IsLetterOrMark(CharAt(text, end, size)))
            break;
        end += size_t(size);
    }
    return end;
}

QString FoldedWord(std::string_view text, size_t from, size_t to) {
    const std::string_view word = text.substr(from, to - from);
    if (!GlobalUtils::IsASCII(word))
        return Foldings::FoldText(UTF8ToWide(word));
    // Most words are ASCII, whose fold is their lower case.
    QString folded(qsizetype(word.size()), Qt::Uninitialized);
    for (size_t i = 0; i < word.size(); ++i)
        folded[qsizetype(i)] = QChar(char16_t(word[i] >= 'A' && word[i] <= 'Z' ? word[i] + ('a' - 'A') : word[i]));
    return folded;
}

// --- Numbers written in Arabic digits ------------------------------------------

// Reads the numbers of a reference from a byte offset on: digits, blanks and
// the marks , ; : . / - (with "~" and the other dashes as "-"), and the words
// between numbers as the marks they stand for. A word of another kind, any
// other character, or a digit 1 to 5 that begins another book's name ("1Th"
// in "Col 1:18, 1Th 4:16") ends the numbers; marks after the last number are
// dropped.
class TNumberReader {
public:
    TNumberReader(const std::string& text, const TReferenceWords& words, int book, bool versesOnly)
        : FText(text), FWords(words), FOneChapter(book >= 1 && IsOneChapterBook(book)), FVersesOnly(versesOnly) {}

    // False when no numbers begin at the offset.
    bool Read(size_t at, TMappedText& out) {
        FOut = &out;
        size_t pos = at;
        while (pos < FText.size()) {
            const char c = FText[pos];
            if (IsDigit(c)) {
                size_t end = pos;
                while (end < FText.size() && IsDigit(FText[end]))
                    ++end;
                if (!out.text.empty() && BeginsBookName(pos, end))
                    break;
                out.Append(std::string_view(FText).substr(pos, end - pos), int(pos));
                ++FNumbersInPiece;
                FEnd = end;
                pos = end;
                continue;
            }
            int size = 1;
            const char32_t u = CharAt(FText, pos, size);
            if (c == ' ') {
                out.Append(" ", int(pos));
            } else if (c == ',' || c == ';' || c == ':' || c == '.' || c == '/' || c == '-' || IsDashLike(u)) {
                if (out.text.empty())
                    break;
                const char mark = c == '-' || IsDashLike(u) ? '-' : c;
                if (mark == '-')
                    VersesOfOnlyChapter();
                Mark(mark, int(pos));
            } else if (IsLetterOrMark(u) || c == '&') {
                const size_t end = WordEnd(FText, pos);
                if (pos > 0 && IsDigit(FText[pos - 1]) && IsVersePart(pos, end)) {
                    FEnd = end;
                    pos = end;
                    continue;
                }
                std::vector<std::pair<TWordKind, size_t>> chain;
                size_t next = 0;
                if (!LeadsToNumber(pos, chain, next))
                    break;
                bool applied = true;
                for (const auto& [kind, offset] : chain)
                    applied = applied && Apply(kind, int(offset));
                if (!applied)
                    break;
                pos = next;
                continue;
            } else {
                break;
            }
            pos += size_t(size);
        }
        while (!out.text.empty() && !IsDigit(out.text.back())) {
            out.text.pop_back();
            out.at.pop_back();
        }
        return !out.text.empty();
    }

    // The byte offset after the last number read (or its verse part).
    size_t End() const { return FEnd; }

private:
    // "16a", "16b", "16c", "16f", "16ff": parts of a verse, read as the verse.
    bool IsVersePart(size_t from, size_t to) const {
        const QString word = FoldedWord(FText, from, to);
        return word == u"a" || word == u"b" || word == u"c" || word == u"f" || word == u"ff";
    }

    // Words of the language's lists, one after another, that end at a digit
    // ("through 2", "and verse 6", "v. 16").
    bool LeadsToNumber(size_t at, std::vector<std::pair<TWordKind, size_t>>& chain, size_t& next) const {
        size_t pos = at;
        for (int words = 0; words < 3; ++words) {
            const size_t end = WordEnd(FText, pos);
            if (end == pos)
                return false;
            const TWordKind kind = FWords.KindOf(FoldedWord(FText, pos, end));
            if (kind == TWordKind::None)
                return false;
            chain.emplace_back(kind, pos);
            pos = end;
            if (pos < FText.size() && FText[pos] == '.')
                ++pos;
            while (pos < FText.size() && FText[pos] == ' ')
                ++pos;
            if (pos < FText.size() && IsDigit(FText[pos])) {
                next = pos;
                return true;
            }
        }
        return false;
    }

    // A digit 1 to 5 after a blank or a list mark, followed by a word that
    // makes a book name with it.
    bool BeginsBookName(size_t from, size_t to) const {
        if (to - from != 1 || FText[from] < '1' || FText[from] > '5' || from == 0)
            return false;
        const char before = FText[from - 1];
        if (before != ' ' && before != ',' && before != ';')
            return false;
        size_t word = to;
        if (word < FText.size() && FText[word] == ' ')
            ++word;
        const size_t end = WordEnd(FText, word);
        if (end == word || FText[word] == '&' || IsVersePart(word, end) ||
            FWords.KindOf(FoldedWord(FText, word, end)) != TWordKind::None)
            return false;
        return BookIndexFromName(UTF8ToWide(std::string_view(FText).substr(from, 1)) +
                                 UTF8ToWide(std::string_view(FText).substr(word, end - word))) >= 1;
    }

    void Mark(char mark, int offset) {
        FOut->Append(std::string_view(&mark, 1), offset);
        if (mark == ';') {
            FNumbersInPiece = 0;
            FMarkInPiece = false;
            ++FPiece;
        } else if (FNumbersInPiece > 0) {
            FMarkInPiece = true;
        }
    }

    void TrimBlanks() {
        while (!FOut->text.empty() && FOut->text.back() == ' ') {
            FOut->text.pop_back();
            FOut->at.pop_back();
        }
    }

    // A chapter number alone so far in its piece.
    bool Bare() const { return FNumbersInPiece == 1 && !FMarkInPiece; }
    bool EndsWithDigit() const { return !FOut->text.empty() && IsDigit(FOut->text.back()); }

    // In a book of one chapter, a first number followed by a range or a
    // list is a verse: "Jude 1-3" and "Phlm 1 and 6" are verses of chapter 1.
    void VersesOfOnlyChapter() {
        if (!FOneChapter || FVersesOnly || FPiece > 0 || !Bare())
            return;
        const int at = FOut->at.front();
        TMappedText text;
        text.Append("1:", at);
        text.Append(*FOut);
        *FOut = text;
        FMarkInPiece = true;
    }

    // False when the word cannot stand where it stands.
    bool Apply(TWordKind kind, int offset) {
        TrimBlanks();
        const bool empty = FOut->text.empty();
        switch (kind) {
        case TWordKind::Verse:
            if (empty) {
                // "Phlm verse 6": the only chapter. Other books need a chapter.
                if (FVersesOnly)
                    return true;
                if (!FOneChapter)
                    return false;
                FOut->Append("1:", offset);
                FNumbersInPiece = 1;
                FMarkInPiece = true;
            } else if (EndsWithDigit()) {
                Mark(Bare() && !FVersesOnly ? ':' : ',', offset);
            }
            return true;
        case TWordKind::Chapter:
            if (EndsWithDigit()) {
                Mark(';', offset);
            } else if (!empty && FOut->text.back() == ',') {
                FOut->text.back() = ';';
                FNumbersInPiece = 0;
                FMarkInPiece = false;
                ++FPiece;
            }
            return true;
        case TWordKind::Range:
            if (empty)
                return false;
            if (EndsWithDigit()) {
                VersesOfOnlyChapter();
                Mark('-', offset);
            }
            return true;
        case TWordKind::List:
            if (empty)
                return false;
            if (EndsWithDigit()) {
                // "Ps 23 and 24": chapters; "Gen 1:1 and 3": verses.
                if (Bare() && !FOneChapter && !FVersesOnly) {
                    Mark(';', offset);
                } else {
                    VersesOfOnlyChapter();
                    Mark(',', offset);
                }
            }
            return true;
        case TWordKind::None:
            break;
        }
        return false;
    }

    const std::string& FText;
    const TReferenceWords& FWords;
    const bool FOneChapter;
    const bool FVersesOnly;
    TMappedText* FOut = nullptr;
    size_t FEnd = 0;
    int FNumbersInPiece = 0;
    bool FMarkInPiece = false;
    int FPiece = 0;
};

bool IsChapterOf(int book, int chapter) {
    return chapter >= 1 && chapter <= BibleChapterCount && chapter <= BookInfos(book).ChapterCount;
}

// Character counts of byte prefixes of one UTF-8 text, each counted on from
// the nearest place counted before rather than from the start, so that a
// text with many ranges is read about once. A place right after an ASCII
// byte starts a character whatever came before it: only such places are
// kept, so the counts are the ones UTF8PrefixCharCount gives.
class TCharPositions {
public:
    explicit TCharPositions(std::string_view text) : FText(text) {}

    int PrefixCount(int byteCount) {
        if (byteCount <= 0)
            return 0;
        const size_t end = std::min(size_t(byteCount), FText.size());
        auto mark = std::upper_bound(FMarks.begin(), FMarks.end(), end,
                                     [](size_t byte, const TMark& m) { return byte < m.byte; });
        --mark; // the first mark is the start of the text
        size_t from = mark->byte;
        int count = mark->count;
        size_t fresh = end;
        while (fresh > from && uint8_t(FText[fresh - 1]) >= 0x80)
            --fresh;
        if (fresh > from) {
            count += GlobalUtils::UTF8PrefixCharCount(FText.substr(from), int(fresh - from));
            FMarks.insert(std::next(mark), {fresh, count});
            from = fresh;
        }
        return count + GlobalUtils::UTF8PrefixCharCount(FText.substr(from), int(end - from));
    }

private:
    struct TMark {
        size_t byte;
        int count;
    };
    std::string_view FText;
    std::vector<TMark> FMarks{{0, 0}};
};

// Reads the ranges of one reference into the caller's arrays.
class TVerseRefReader {
public:
    TVerseRefReader(const std::string& utf8, TCharPositions& positions, TBCVRs& refs, std::vector<int>& starts,
                    std::vector<int>& ends)
        : FText(utf8), FPositions(positions), FRefs(refs), FStarts(starts), FEnds(ends) {}

    int Book = 0;
    int DefaultBook = 0;
    int DefaultChapter = 0;
    int FirstStart = 0; // byte offset where the first range starts

    // False when a chapter the book does not have ended the reading.
    bool ReadChapters(const TMappedText& chapterVerse) {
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
                return false;
        return true;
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

        const bool inContext = DefaultBook > 0 && DefaultChapter > 0;
        if (separator.empty() && inContext) {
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
                verseText.Append(value.substr(i, 1),
                                 number.at.empty() ? FirstStart : number.at[std::min(i, number.at.size() - 1)]);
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

        // "Matt 5-7": chapters 5 to 7.
        if (separator.empty() && !inContext && !IsOneChapterBook(Book)) {
            const IMatchPtr range = p.chapterRange->Match(verses.text);
            if (range->Success()) {
                const TMappedText last = verses.Group(range, 1);
                const int lastChapter = std::min(ToInt(last.text), int(BookInfos(Book).ChapterCount));
                if (lastChapter > chapter)
                    AddRange(chapter, 0, lastChapter, 0, last.at.back(), number.at.front());
                else
                    AddRange(chapter, 0, 0, -1, number.at.back(), number.at.front());
                return true;
            }
            // "Gen 1-2:3": from the chapter's first verse to a verse of a
            // later chapter.
            const IMatchPtr toVerse = p.chapterToVerse->Match(verses.text);
            if (toVerse->Success()) {
                const TMappedText lastVerse = verses.Group(toVerse, 2);
                AddRange(chapter, 1, ToInt(verses.Group(toVerse, 1).text), ToInt(lastVerse.text),
                         lastVerse.at.back(), number.at.front());
                return true;
            }
        }

        if (!separator.empty() && separator[0] == '.') {
            verses.ReplaceAll('.', ':');
            separator = ":";
        }
        verses.ReplaceAll('.', ',');
        // "4:8/9": verses 8 and 9.
        verses.ReplaceAll('/', ',');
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
        // The end of a range past its chapter is the chapter's last verse:
        // "3:11-1311Now" ends at the last verse of chapter 3.
        if (endVerse > 0) {
            const int lastChapter = endChapter > 0 ? endChapter : chapter;
            if (IsChapterOf(Book, lastChapter))
                endVerse = std::min(
                    endVerse, VersesPerChapter(GlobalUtils::BookChapterToChapterIndex(Book, lastChapter)));
        }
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
        // Only what the versification holds is reported.
        if (!IsValidBCV(range.First) || (range.Last != 0 && !IsValidBCV(range.Last)))
            return;
        // Positions inside the text, the start not after the end, whatever
        // the pieces of damaged text pointed at.
        const int lastIndex = std::max(int(FText.size()) - 1, 0);
        lastByte = std::clamp(lastByte, 0, lastIndex);
        startByte = std::clamp(startByte, 0, lastByte);
        const int end = FPositions.PrefixCount(lastByte + 1);
        FRefs.push_back(range);
        FStarts.push_back(std::min(FPositions.PrefixCount(startByte) + 1, end));
        FEnds.push_back(end);
    }

    const std::string& FText;
    TCharPositions& FPositions;
    TBCVRs& FRefs;
    std::vector<int>& FStarts;
    std::vector<int>& FEnds;
    int FPieceStart = -1;
    bool FFirstOfPiece = true;
    bool FAdded = false;
};

// --- Book names ----------------------------------------------------------------

// The byte offsets after each word of a matched book name.
std::vector<int> WordEnds(const std::string& text, const std::shared_ptr<ICaptureGroup>& name) {
    std::vector<int> ends;
    if (name->Length() <= 0)
        return ends;
    const int from = name->Index(), to = from + name->Length();
    for (int i = from + 1; i < to; ++i)
        if (text[size_t(i)] == ' ' && text[size_t(i) - 1] != ' ')
            ends.push_back(i);
    ends.push_back(to);
    return ends;
}

// The prefix and the name's words up to the byte offset end, without the
// blanks between them: "1stSamuel", "SongofSongs".
std::string JoinedName(const std::string& prefix, const std::string& text, int nameAt, int end) {
    std::string joined = prefix;
    for (int i = nameAt; i < end; ++i)
        if (text[size_t(i)] != ' ')
            joined += text[size_t(i)];
    return joined;
}

// Where the numbers after a name that ends at the byte offset end begin:
// past one "." and up to five blanks.
int NumbersAfter(const std::string& text, int end) {
    size_t at = size_t(end);
    if (at < text.size() && text[at] == '.')
        ++at;
    for (int blanks = 0; blanks < 5 && at < text.size() && text[at] == ' '; ++blanks)
        ++at;
    return int(at);
}

// The book a match of the master pattern names, and where its numbers begin.
struct TBookName {
    int book = -1;
    int start = 0;     // byte offset of the reference's first character
    int numbersAt = 0; // byte offset where its numbers begin
    std::string text;  // the prefix and the name's first word
};

TBookName BookNameOf(const std::string& text, const IMatchPtr& match) {
    TPatterns& p = Patterns();
    const auto groups = match->Groups();
    const auto prefix = groups->Item(1), name = groups->Item(2), numbers = groups->Item(3);
    TBookName result;
    result.start = prefix->Length() > 0 ? prefix->Index() : name->Length() > 0 ? name->Index() : match->Index();
    result.numbersAt = numbers->Index();
    const std::string prefixText = prefix->Value();
    const std::vector<int> ends = WordEnds(text, name);
    result.text = ends.empty() ? prefixText : JoinedName(prefixText, text, name->Index(), ends.front());
    // The longest run of words that names a book.
    for (size_t n = ends.size(); n >= 1; --n) {
        const int book = BookIndexFromName(UTF8ToWide(JoinedName(prefixText, text, name->Index(), ends[n - 1])));
        if (book >= 1) {
            result.book = book;
            if (n < ends.size())
                result.numbersAt = NumbersAfter(text, ends[n - 1]);
            return result;
        }
    }
    if (ends.size() > 1)
        result.numbersAt = NumbersAfter(text, ends.front());
    // "5John": the book of the first run of letters.
    const IMatchPtr letters = p.firstLetters->Match(result.text);
    if (letters->Success() && letters->Groups()->Item(1)->Length() < int(result.text.size())) {
        const int book = BookIndexFromName(UTF8ToWide(letters->Groups()->Item(1)->Value()));
        const int offset = letters->Groups()->Item(1)->Index();
        if (book >= 1) {
            result.book = book;
            result.start = offset < prefix->Length() ? prefix->Index() + offset
                                                     : name->Index() + offset - std::max(prefix->Length(), 0);
        }
    }
    return result;
}

// The numbers of a reference from the byte offset at: Arabic numbers with
// the words between them, else Roman and Greek chapter numerals. end is set
// to the byte offset after the last number read.
TMappedText NumbersAt(const std::string& text, int at, const TReferenceWords& words, int book, bool versesOnly,
                      bool greek, size_t& end) {
    TMappedText numbers;
    end = size_t(std::max(at, 0));
    if (at < 0 || size_t(at) >= text.size())
        return numbers;
    TNumberReader reader(text, words, book, versesOnly);
    if (reader.Read(size_t(at), numbers)) {
        end = reader.End();
        return numbers;
    }
    numbers = TMappedText();
    const IMatchPtr match = Patterns().numerals[greek ? 1 : 0]->Match(text, at, TRegexExecFlags::Anchored);
    if (match->Success()) {
        numbers.Append(match->Value(), match->Index());
        end = size_t(match->Index());
        const std::string value = match->Value();
        const size_t last = value.find_last_not_of(" ,;:.-");
        if (last != std::string::npos)
            end += last + 1;
    }
    return numbers;
}

// Whether a number follows the book name that may begin at the byte offset
// at: a numeral prefix, up to five words and a number ("1 Th 4", "Song of
// Songs 2", "Acts xii 5"), or a Greek numeral with its mark ("John γ' 16").
// Words of prose that no number follows are passed over without matching
// the reference patterns.
bool NumberFollowsName(std::string_view text, size_t at) {
    size_t pos = at;
    const auto skip = [&](char c, int most) {
        for (int n = 0; n < most && pos < text.size() && text[pos] == c; ++n)
            ++pos;
    };
    if (pos < text.size() && text[pos] >= '1' && text[pos] <= '5') {
        ++pos;
        if (pos < text.size() && (text[pos] == '\'' || text[pos] == '.'))
            ++pos;
        skip(' ', 2);
    }
    for (int words = 0; words < 5; ++words) {
        const size_t end = WordEnd(text, pos);
        if (end == pos || text[pos] == '&')
            return false;
        if (end < text.size() && text[end] == '\'' &&
            GreekNumeralToInt(QString::fromUtf8(text.substr(pos, end - pos))) > 0)
            return true;
        pos = end;
        skip('.', 1);
        skip(' ', 5);
        if (pos < text.size() && IsDigit(text[pos]))
            return true;
    }
    return false;
}

// Where a reference that follows the one ending at the byte offset end
// begins: after a list mark ("," ";" or a list word) and blanks; -1 when no
// list mark follows.
int NextReferenceAt(const std::string& text, size_t end, const TReferenceWords& words) {
    size_t at = end;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at >= text.size())
        return -1;
    if (text[at] == ',' || text[at] == ';') {
        ++at;
    } else {
        const size_t wordEnd = WordEnd(text, at);
        if (wordEnd == at || words.KindOf(FoldedWord(text, at, wordEnd)) != TWordKind::List)
            return -1;
        at = wordEnd;
    }
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at < text.size() && NumberFollowsName(text, at) ? int(at) : -1;
}

} // namespace

void LoadReferenceWords() {
    const int generation = BookNamesGeneration();
    auto words = std::make_shared<TReferenceWords>();
    const auto load = [](const char* key, std::vector<QString>& list) {
        const QString value = GetMessageText(key);
        if (value == QLatin1String("..."))
            return;
        for (const QString& word : value.split(u' ', Qt::SkipEmptyParts))
            list.push_back(Foldings::FoldText(word));
    };
    load("vref.verse.words", words->verse);
    load("vref.chapter.words", words->chapter);
    load("vref.range.words", words->range);
    load("vref.list.words", words->list);
    TWordsHolder& holder = WordsHolder();
    std::lock_guard guard(holder.lock);
    holder.words = std::move(words);
    holder.generation = generation;
}

void ParseVerseRefs(const QString& text, TBCVRs& refs, std::vector<int>& starts, std::vector<int>& ends,
                    int defaultBook, int defaultChapter) {
    try {
        TPatterns& p = Patterns();
        const std::string utf8 = WideToUTF8(text);
        const std::shared_ptr<const TReferenceWords> words = CurrentWords();
        const bool greek = ContainsGreekLetters(text);
        TCharPositions positions(utf8);
        TVerseRefReader reader(utf8, positions, refs, starts, ends);
        TMappedText chapterVerse;
        size_t end = 0;
        const IMatchPtr match = p.master[size_t((greek ? 2 : 0) + (defaultBook > 0 ? 1 : 0))]->Match(utf8);
        if (!match->Success()) {
            if (defaultBook < 1 || !p.colonReference->IsMatch(utf8))
                return;
            reader.Book = defaultBook;
            chapterVerse.Append(utf8, 0);
            end = utf8.size();
        } else {
            const TBookName name = BookNameOf(utf8, match);
            reader.FirstStart = name.start;
            int book = name.book;
            if (book >= 1) {
                defaultBook = defaultChapter = 0;
            } else {
                if (defaultBook < 1)
                    return;
                book = defaultBook;
                if (name.text.size() == 1 && name.text[0] >= '1' && name.text[0] <= '5')
                    chapterVerse.Append(name.text, match->Groups()->Item(1)->Index());
                if (!IsVerseKeyword(UTF8ToWide(name.text).toLower(), *words) && !p.colonReference->IsMatch(utf8))
                    return;
            }
            reader.Book = book;
            chapterVerse.Append(
                NumbersAt(utf8, name.numbersAt, *words, book, defaultBook > 0 && defaultChapter > 0, greek, end));
        }
        reader.DefaultBook = defaultBook;
        reader.DefaultChapter = defaultChapter;
        if (!reader.ReadChapters(chapterVerse))
            return;

        // References that follow in a list, each with its own book.
        for (int at = NextReferenceAt(utf8, end, *words); at >= 0; at = NextReferenceAt(utf8, end, *words)) {
            const IMatchPtr next = p.master[greek ? 2 : 0]->Match(utf8, at, TRegexExecFlags::Anchored);
            if (!next->Success())
                return;
            const TBookName name = BookNameOf(utf8, next);
            if (name.book < 1)
                return;
            const TMappedText numbers = NumbersAt(utf8, name.numbersAt, *words, name.book, false, greek, end);
            TVerseRefReader following(utf8, positions, refs, starts, ends);
            following.Book = name.book;
            following.FirstStart = name.start;
            const size_t before = refs.size();
            if (!following.ReadChapters(numbers) || refs.size() == before)
                return;
        }
    } catch (const ENumber&) {
        // A number that does not fit ends the reading; the ranges read so
        // far stay.
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Verse references of \"") + text + QStringLiteral("\" not all read"));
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
        const auto prefix = groups->Item(1), name = groups->Item(2);
        const std::vector<int> wordEnds = WordEnds(utf8, name);
        int book = -1;
        int numbersAt = groups->Item(3)->Index();
        // The longest run of words that names a book.
        for (size_t n = wordEnds.size(); n >= 1 && book < 1; --n) {
            book = BookIndexFromName(UTF8ToWide(JoinedName(prefix->Value(), utf8, name->Index(), wordEnds[n - 1])));
            if (book >= 1 && n < wordEnds.size())
                numbersAt = NumbersAfter(utf8, wordEnds[n - 1]);
        }
        if (book < 1 && !wordEnds.empty()) {
            book = BookIndexFromName(
                UTF8ToWide(RemoveDigits(JoinedName(prefix->Value(), utf8, name->Index(), wordEnds.front()))));
            if (wordEnds.size() > 1)
                numbersAt = NumbersAfter(utf8, wordEnds.front());
        }
        if (book < 1)
            return;
        ref.Book = book;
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
    } catch (const ENumber&) {
        // A number that does not fit ends the reading; the ranges read so
        // far stay.
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Reference \"") + text + QStringLiteral("\" not all read"));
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
