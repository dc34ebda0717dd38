// Evaluating a parsed query against verse texts, the one-word matcher
// FindSearchWord, morphology terms and the hit ranges of a verse.
//
// Wide text (UTF-16) and 8-bit text (the Bible's code page) share one
// evaluator, a template over the text kind; the kinds differ in folding, in
// their letter classes and in how they reach UTF-8 for regular expressions.

#include "search/SearchBnfParser.h"

#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"
#include "foundation/sql/ovSQLite3F.h"
#include "foundation/text/pcre5.h"
#include "markup/tags/Filters.h"
#include "markup/tags/TFacade.h"

#include <QChar>
#include <algorithm>
#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>

namespace {

// No Bible has more verses than this, so no walk to neighbour verses goes
// further, whatever a callback answers.
constexpr int MaxNeighbourSteps = 31102;

std::u16string_view U16(QStringView text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

std::u16string_view U16(const QString& text) {
    return U16(QStringView(text));
}

QStringView QView(std::u16string_view text) {
    return QStringView(text.data(), qsizetype(text.size()));
}

// Whole-text wildcard match: "*" any run, "?" any one character, all else
// itself (case-sensitive).
template <class Char>
bool WildcardMatch(std::basic_string_view<Char> text, std::basic_string_view<Char> pattern) {
    constexpr size_t none = std::basic_string_view<Char>::npos;
    size_t t = 0, p = 0, starP = none, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == Char('*')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == Char('?') || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != none) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*'))
        ++p;
    return p == pattern.size();
}

size_t FindIn(std::string_view text, std::string_view word, size_t from);
size_t FindIn(std::u16string_view text, std::u16string_view word, size_t from);

// WildcardMatch for the match pattern of a wildcard word, "*" + word + "*":
// when no "?" is in it, its pieces between the stars are found one after
// the other, which is the same answer at the speed of a search.
template <class Char>
bool MatchesWordPattern(std::basic_string_view<Char> text, std::basic_string_view<Char> pattern) {
    using View = std::basic_string_view<Char>;
    if (pattern.size() < 2 || pattern.front() != Char('*') || pattern.back() != Char('*') ||
        pattern.find(Char('?')) != View::npos)
        return WildcardMatch(text, pattern);
    size_t at = 0;
    for (size_t p = 1; p < pattern.size();) {
        const size_t star = pattern.find(Char('*'), p);
        const View piece = pattern.substr(p, star - p);
        p = star + 1;
        if (piece.empty())
            continue;
        const size_t found = FindIn(text, piece, at);
        if (found == View::npos)
            return false;
        at = found + piece.size();
    }
    return true;
}

// Separators (Zs, Zl, Zp, U+200B), punctuation, CR and LF: where a whole
// word may end.
bool IsWordBreak(char16_t c) {
    switch (QChar::category(char32_t(c))) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return c == u'\r' || c == u'\n' || c == 0x200B;
    }
}

// One side of an occurrence, looked at from index i outwards by step: other
// characters (marks, symbols, controls) are passed over; the first word
// break, or the end of the text, accepts; a letter or digit refuses.
bool SideIsFree(std::u16string_view text, ptrdiff_t i, int step) {
    for (; i >= 0 && size_t(i) < text.size(); i += step) {
        const char16_t c = text[size_t(i)];
        if (IsWordBreak(c))
            return true;
        if (IsLetterDigitOrCJK(c))
            return false;
    }
    return true;
}

// 1-based character position of a byte offset of a UTF-8 text.
int CharPosOfByte(const std::string& utf8, int byteOffset) {
    return Foldings::UTF8BytePosToCharPos(utf8, byteOffset + 1);
}

// The start and the length (in bytes) of the group "match" of a wildcard
// word's match.
std::pair<int, int> MatchGroup(const IMatchPtr& m) {
    const auto group = m->Groups()->ItemByName("match");
    return {group->Index(), group->Length()};
}

// Runs a wildcard word's expression over the UTF-8 form of the searched
// text: whether it matches, and with positions the 1-based position of every
// match's word. A text the expression cannot be run on (too complex for
// the matcher's limits) holds no match.
bool RunWildcard(const IRegex& regex, const std::string& utf8, std::vector<int>* positions) {
    const size_t before = positions ? positions->size() : 0;
    try {
        if (!positions)
            return regex.IsMatch(utf8);
        bool found = false;
        regex.ForEachMatch(utf8, [&](const IMatchPtr& m) {
            found = true;
            positions->push_back(CharPosOfByte(utf8, MatchGroup(m).first));
        });
        return found;
    } catch (const ERegexException&) {
        if (positions)
            positions->resize(before);
        return false;
    }
}

// The first place at or after from where first stands and last stands span
// code units further on, and verify(at) accepts. Every verse of a Bible is
// searched for every term of a query, so such places are looked for eight
// code units at a time; they are rare, and only they are looked at whole.
template <class Verify>
size_t FindPair(std::u16string_view text, size_t from, char16_t first, char16_t last, size_t span,
                const Verify& verify) {
    constexpr size_t none = std::u16string_view::npos;
    if (text.size() <= span || from >= text.size() - span)
        return none;
    const char16_t* const s = text.data();
    const size_t end = text.size() - span; // places start before end
    size_t i = from;
#ifdef __SSE2__
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; i + 8 <= end; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + span));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, firsts), _mm_cmpeq_epi16(b, lasts))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            const size_t at = i + size_t(bit / 2);
            if (verify(at))
                return at;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i < end; ++i)
        if (s[i] == first && s[i + span] == last && verify(i))
            return i;
    return none;
}

// The first occurrence of word in text at or after from.
size_t FindIn(std::u16string_view text, std::u16string_view word, size_t from) {
    const size_t n = word.size();
    if (n == 0)
        return std::u16string_view::npos;
    return FindPair(text, from, word[0], word[n - 1], n - 1, [&](size_t at) {
        return n <= 2 || std::equal(word.begin() + 1, word.end() - 1, text.begin() + ptrdiff_t(at) + 1);
    });
}

size_t FindIn(std::string_view text, std::string_view word, size_t from) {
    return text.find(word, from);
}

bool IsWholeWideWord(std::u16string_view text, size_t at, size_t length) {
    return SideIsFree(text, ptrdiff_t(at) - 1, -1) && SideIsFree(text, ptrdiff_t(at + length), 1);
}

// The matcher over a text already folded (or not to be folded). A wildcard
// word (a pattern and its expression) needs the text's UTF-8 form, which
// utf8() gives; isWhole(text, at, length) decides whole words.
template <class View, class UTF8Source, class IsWhole>
bool FindWord(View searched, View word, View pattern, const IRegex* regex, const UTF8Source& utf8, bool wholeWord,
              const IsWhole& isWhole, std::vector<int>* positions) {
    if (!pattern.empty() && regex) {
        if (!MatchesWordPattern(searched, pattern))
            return false;
        return RunWildcard(*regex, utf8(), positions);
    }
    if (word.empty())
        return false;
    bool found = false;
    for (size_t from = 0, at; (at = FindIn(searched, word, from)) != View::npos;) {
        from = at + word.size();
        if (wholeWord && !isWhole(searched, at, word.size()))
            continue;
        found = true;
        if (!positions)
            break;
        positions->push_back(int(at) + 1);
    }
    return found;
}

// The wide text kind: Bibles stored in UTF-8, evaluated as UTF-16.
struct TWideText {
    using Char = char16_t;
    using View = std::u16string_view;
    using String = QString;
    using Neighbour = TNeighbourTextWide;

    static View ViewOf(const QString& s) { return U16(s); }
    static String Blank() { return QStringLiteral(" "); }
    static std::string ToUTF8(View v, int) { return WideToUTF8(QView(v)); }
    static String FromUTF8(const std::string& s, int) { return UTF8ToWide(s); }
    static QString ToWide(View v, int) { return QView(v).toString(); }
};

// The 8-bit text kind: Bibles stored in a code page.
struct T8BitText {
    using Char = char;
    using View = std::string_view;
    using String = std::string;
    using Neighbour = TNeighbourText8Bit;

    static View ViewOf(const std::string& s) { return s; }
    static String Blank() { return " "; }
    static std::string ToUTF8(View v, int codePage) { return GlobalUtils::CodePageToUTF8(v, codePage); }
    static String FromUTF8(const std::string& s, int) { return s; }
    static QString ToWide(View v, int codePage) { return GlobalUtils::CodePageToWide(v, codePage); }
};

// The morphology tag ("<WT...>") beside the tag that spans [open, close] of
// the text: first leftwards, passing blanks and other whole tags, then
// rightwards; empty when there is none.
std::string MorphTagBeside(std::string_view text, size_t open, size_t close) {
    for (size_t p = open; p > 0;) {
        const char c = text[p - 1];
        if (c == ' ') {
            --p;
            continue;
        }
        if (c != '>' || p < 2)
            break;
        const size_t tagOpen = text.rfind('<', p - 2);
        if (tagOpen == std::string_view::npos)
            break;
        const std::string_view tag = text.substr(tagOpen, p - tagOpen);
        if (tag.starts_with("<WT"))
            return std::string(tag);
        p = tagOpen;
    }
    for (size_t p = close + 1; p < text.size();) {
        const char c = text[p];
        if (c == ' ') {
            ++p;
            continue;
        }
        if (c != '<')
            break;
        const size_t end = text.find('>', p);
        if (end == std::string_view::npos)
            break;
        const std::string_view tag = text.substr(p, end - p + 1);
        if (tag.starts_with("<WT"))
            return std::string(tag);
        p = end + 1;
    }
    return {};
}

// The pairs of a tagged text: the words before each Strong's tag, the tag
// and the morphology tag beside it. Every other tag goes, with the contents
// of headings, footnotes and NB blocks (the search text of
// Filters::StripTags); several tags after one word group share its words.
// The morphology tags are looked for in that same text, so a Strong's tag
// in a heading or a note neither makes a pair nor takes a pair's tag.
struct TStrongPair {
    std::string Words;
    std::string Tag;
    std::string MorphTag;
};

std::vector<TStrongPair> SplitStrongPairs(std::string_view tagged) {
    // The search text with the morphology tags kept in their places.
    std::string text;
    const TFacade facade;
    bool hadText = false;
    Filters::ProcessTags(tagged, hadText, text, [&facade](const std::string& tag, std::string& output) {
        const TTagAction action = facade.ClassifyTag(tag, output);
        return action == TTagAction::Drop && tag.starts_with("WT") ? TTagAction::Keep : action;
    });
    std::vector<TStrongPair> pairs;
    // The words of a piece that morphology tags cut, which the pieces of
    // the search text alone are not.
    std::string cut;
    size_t start = 0;
    for (size_t close; (close = text.find('>', start)) != std::string::npos; start = close + 1) {
        const std::string_view piece = std::string_view(text).substr(start, close - start);
        const size_t open = piece.rfind('<');
        if (open != std::string_view::npos && piece.substr(open).starts_with("<WT")) {
            cut += piece.substr(0, open);
            continue;
        }
        const std::string whole = std::exchange(cut, std::string()) + std::string(piece);
        const size_t wholeOpen = whole.rfind('<');
        if (wholeOpen == std::string::npos)
            continue;
        std::string words(TrimBlanks(std::string_view(whole).substr(0, wholeOpen)));
        if (words.empty() && !pairs.empty())
            words = pairs.back().Words;
        std::string morph =
            open == std::string_view::npos ? std::string() : MorphTagBeside(text, start + open, close);
        pairs.push_back({std::move(words), "<" + whole.substr(wholeOpen + 1) + ">", std::move(morph)});
    }
    return pairs;
}

template <class Char>
Char AsciiLower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? Char(c + ('a' - 'A')) : c;
}

// Whether "<W" + number + an optional "x" or "s" + ">" stands at the "<" at
// at, ASCII case ignored: what a Strong's number's expression finds when the
// number is plain letters and digits.
template <class Char>
bool StrongTagAt(std::basic_string_view<Char> text, size_t at, const std::string& number) {
    const size_t n = text.size();
    size_t p = at + 1;
    if (p >= n || AsciiLower(text[p]) != Char('w'))
        return false;
    ++p;
    if (n - p < number.size())
        return false;
    for (size_t k = 0; k < number.size(); ++k)
        if (AsciiLower(text[p + k]) != Char(AsciiLower(number[k])))
            return false;
    p += number.size();
    if (p < n && (AsciiLower(text[p]) == Char('x') || AsciiLower(text[p]) == Char('s')) && p + 1 < n &&
        text[p + 1] == Char('>'))
        return true;
    return p < n && text[p] == Char('>');
}

template <class Char>
bool HasStrongTag(std::basic_string_view<Char> text, const std::string& number) {
    using View = std::basic_string_view<Char>;
    auto tagAt = [&](size_t at) { return StrongTagAt(text, at, number); };
    if constexpr (std::is_same_v<Char, char16_t>) {
        // The number's last character, a digit, has no case to ignore.
        if (!number.empty() && number.back() >= '0' && number.back() <= '9')
            return FindPair(text, 0, u'<', char16_t(number.back()), number.size() + 1, tagAt) != View::npos;
    }
    for (size_t at = text.find(Char('<')); at != View::npos; at = text.find(Char('<'), at + 1))
        if (tagAt(at))
            return true;
    return false;
}

// The expression of the last bracket-form morphology term. Searches may run
// on a worker thread while the tag renderer asks on the GUI thread, so the
// slot is guarded; the compiled expression itself may be shared.
struct TMorphExpressionSlot {
    std::mutex lock;
    QString term;
    bool caseSensitive = true;
    bool filled = false;
    IRegexPtr regex; // none for a term that does not compile
};

IRegexPtr MorphTermExpression(const QString& term, bool caseSensitive) {
    static TMorphExpressionSlot slot;
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!slot.filled || slot.term != term || slot.caseSensitive != caseSensitive) {
        QString pattern;
        for (QChar c : term) {
            if (c == u'?')
                pattern += u'.';
            else if (c == u'*')
                pattern += u".*";
            else if (c == u'{' || c == u'}')
                pattern += u'\\' + QString(c);
            else
                pattern += c;
        }
        slot.term = term;
        slot.caseSensitive = caseSensitive;
        slot.filled = true;
        try {
            slot.regex = RegexCreateWithOptions(WideToUTF8(pattern), caseSensitive ? uint16_t(0) : RegexOptions::Caseless);
        } catch (const ERegexException&) {
            slot.regex = nullptr; // such a term matches nothing
        }
    }
    return slot.regex;
}

bool StartsWithMark(const QString& text) {
    return !text.isEmpty() && (text[0] == u'@' || text[0] == u'%');
}

} // namespace

// State of one verse's evaluation for NEAR counted in words: while Depth is
// above 0, word and morphology terms leave the 1-based positions of their
// matches here, all in the searched plain text (folded when folding; a
// morphology term where its tag stands, after the word it follows). Every
// verse starts with a fresh record.
struct TNearWData {
    int Depth = 0;
    std::vector<int> Positions;
};

// ---------------------------------------------------------------------------

template <class K>
class TaaEvaluator {
public:
    using Char = typename K::Char;
    using View = typename K::View;
    using String = typename K::String;

    explicit TaaEvaluator(const TaaSearchParser& parser, TaaNearMemo* memo = nullptr)
        : FParser(parser), FFold(parser.FOptions.IgnoreCaseAndDiacritics),
          FMorphCaseSensitive(parser.FOptions.MorphCaseSensitive), FCodePage(parser.FOptions.CodePage), FMemo(memo && &memo->FParser == &parser ? memo : nullptr) {}

    // Where one verse's part of a joined text lies (0-based, in the
    // searched form: the verse's text from start, the blanks after it up to
    // end), and the verse's offset.
    struct TSegment {
        int start;
        int end;
        int offset;
    };

    // A text under evaluation and what is made of it on first need. The
    // text is a verse's plain text, or a NEARW's verses joined (segments
    // say where each lies), or a piece of a TR pair.
    struct TSubject {
        View text;
        int verseIndex;
        std::optional<String> searched; // folded, when folding
        std::optional<std::string> utf8; // of the searched text
        std::optional<String> tagged;    // the verse's tagged text, fetched
        const std::vector<TSegment>* segments = nullptr;
    };

    bool Evaluate(const TaaRPNNode* item, TSubject& s, int& low, int& high, TNearWData& nearW) const {
        if (!item)
            return false;
        switch (item->Kind()) {
        case TaaRPNKind::Word:
            return EvaluateWord(static_cast<const TaaRPNWord&>(*item), s, nearW);
        case TaaRPNKind::Strong:
            return HasStrong(static_cast<const TaaRPNTag_Strong&>(*item), Tagged(s));
        case TaaRPNKind::Morph:
            return EvaluateMorph(static_cast<const TaaRPNWord&>(*item), s, nearW);
        case TaaRPNKind::Xlat:
            return EvaluateXlat(*item, s, nearW);
        case TaaRPNKind::Or:
            if (!item->Left() || !item->Right())
                return false;
            return Evaluate(item->Left(), s, low, high, nearW) || Evaluate(item->Right(), s, low, high, nearW);
        case TaaRPNKind::And:
            if (!item->Left() || !item->Right())
                return false;
            return Evaluate(item->Left(), s, low, high, nearW) && Evaluate(item->Right(), s, low, high, nearW);
        case TaaRPNKind::Xor: {
            if (!item->Left() || !item->Right())
                return false;
            const bool left = Evaluate(item->Left(), s, low, high, nearW);
            const bool right = Evaluate(item->Right(), s, low, high, nearW);
            return left != right;
        }
        case TaaRPNKind::Not:
            return item->Right() && !Evaluate(item->Right(), s, low, high, nearW);
        case TaaRPNKind::Near:
            return EvaluateNear(static_cast<const TaaRPNOperator&>(*item), s, low, high, nearW);
        case TaaRPNKind::NearW:
            return EvaluateNearW(static_cast<const TaaRPNOperator&>(*item), s, low, high, nearW);
        }
        return false;
    }

    // One verse from a fresh start: the span of the match, none without one.
    std::optional<TaaVerseSpan> EvaluateVerse(View text, const TaaRPNNode* item, int verseIndex) const {
        TSubject subject{text, verseIndex, {}, {}, {}};
        TNearWData nearW;
        TaaVerseSpan span;
        if (!Evaluate(item, subject, span.Low, span.High, nearW))
            return std::nullopt;
        return span;
    }

    void CollectHitRanges(View text, TVsRef& hits) const;

private:
    // The text that words are looked for in: folded when folding.
    View Searched(TSubject& s) const {
        if (!FFold)
            return s.text;
        if (!s.searched)
            s.searched = Fold(s.text);
        return K::ViewOf(*s.searched);
    }

    String Fold(View text) const {
        if constexpr (std::is_same_v<K, TWideText>) {
            return Foldings::FoldTextAndQuotes(QView(text));
        } else {
            std::string folded(text);
            Foldings::FoldAnsiTextWithTable(folded, *FParser.FFoldTable);
            return folded;
        }
    }

    const std::string& SearchedUTF8(TSubject& s) const {
        if (!s.utf8)
            s.utf8 = K::ToUTF8(Searched(s), FCodePage);
        return *s.utf8;
    }

    bool HasCallback() const {
        if constexpr (std::is_same_v<K, TWideText>)
            return bool(FParser.FGetTextWide);
        else
            return bool(FParser.FGetText8Bit);
    }

    // The neighbour verse's text; none without a callback.
    std::optional<typename K::Neighbour> Fetch(int verseIndex, int offset, bool tagged) const {
        if (!HasCallback())
            return std::nullopt;
        if constexpr (std::is_same_v<K, TWideText>)
            return FParser.FGetTextWide(verseIndex, offset, tagged);
        else
            return FParser.FGetText8Bit(verseIndex, offset, tagged);
    }

    typename K::Neighbour FetchForNear(int verseIndex, int offset) const {
        auto neighbour = Fetch(verseIndex, offset, false);
        if (!neighbour)
            throw BooleanSearchParseException(TQueryError::MissingNearCallback);
        return std::move(*neighbour);
    }

    // The tagged text for tag terms: the text itself when it is a tag (as
    // TR hands one over), else the verse's tagged text.
    View Tagged(TSubject& s) const {
        if (s.text.size() >= 2 && s.text[0] == Char('<'))
            return s.text;
        if (!s.tagged) {
            auto fetched = Fetch(s.verseIndex, 0, true);
            s.tagged = fetched ? std::move(fetched->Text) : String();
        }
        return K::ViewOf(*s.tagged);
    }

    bool IsLetter(Char c) const {
        if constexpr (std::is_same_v<K, TWideText>)
            return IsLetterOrCJK(c);
        else
            return FParser.FLetter8[uint8_t(c)];
    }

    bool IsLetterOrDigit(Char c) const {
        if constexpr (std::is_same_v<K, TWideText>)
            return IsLetterDigitOrCJK(c);
        else
            return FParser.FLetterOrDigit8[uint8_t(c)];
    }

    // Whether the occurrence at [at, at + length) stands as a whole word.
    bool IsWholeWord(View text, size_t at, size_t length) const {
        if constexpr (std::is_same_v<K, TWideText>) {
            return IsWholeWideWord(text, at, length);
        } else {
            return (at == 0 || !IsLetterOrDigit(text[at - 1])) &&
                   (at + length >= text.size() || !IsLetterOrDigit(text[at + length]));
        }
    }

    // Positions x with a < x <= b (1-based, the two swapped when b < a)
    // where a letter follows a non-letter or the start of the text.
    int CountWordStarts(View text, int a, int b) const {
        if (b < a)
            std::swap(a, b);
        a = std::max(a, 0);
        b = std::min(b, int(text.size()));
        int count = 0;
        for (int x = a + 1; x <= b; ++x)
            if (IsLetter(text[size_t(x - 1)]) && (x == 1 || !IsLetter(text[size_t(x - 2)])))
                ++count;
        return count;
    }

    View SearchWord(const TaaRPNWord& w) const {
        if constexpr (std::is_same_v<K, TWideText>)
            return U16(w.FSearchWord);
        else
            return w.FSearchWord8;
    }

    View MatchPattern(const TaaRPNWord& w) const {
        if constexpr (std::is_same_v<K, TWideText>)
            return U16(w.FMatchPattern);
        else
            return w.FMatchPattern8;
    }

private:
    bool EvaluateWord(const TaaRPNWord& w, TSubject& s, TNearWData& nearW) const {
        const bool wantPositions = nearW.Depth > 0;
        std::vector<int> positions;
        const bool found = FindWord(
            Searched(s), SearchWord(w), MatchPattern(w), w.Regex(), [&]() -> const std::string& { return SearchedUTF8(s); },
            FParser.FOptions.WholeWords, [this](View t, size_t at, size_t n) { return IsWholeWord(t, at, n); },
            wantPositions ? &positions : nullptr);
        if (found && wantPositions)
            nearW.Positions = std::move(positions);
        return found;
    }

    bool HasStrong(const TaaRPNTag_Strong& item, View tagged) const {
        if (!item.PlainNumber().empty())
            return HasStrongTag(tagged, item.PlainNumber());
        if constexpr (std::is_same_v<K, TWideText>)
            return item.TagRegex()->IsMatch(WideToUTF8(QView(tagged)));
        else
            return item.TagRegex()->IsMatch(std::string(tagged));
    }

    // A morphology term. Under NEARW its tags are placed in the searched
    // text, where words are counted: a tag stands after the word it
    // follows; in a joined text the tags of every verse joined count, each
    // in its verse's part.
    bool EvaluateMorph(const TaaRPNWord& item, TSubject& s, TNearWData& nearW) const {
        const bool wantPositions = nearW.Depth > 0;
        std::vector<int> all;
        bool found = false;
        if (s.segments) {
            for (const TSegment& segment : *s.segments) {
                const auto fetched = Fetch(s.verseIndex, segment.offset, true);
                if (!fetched || fetched->Stop)
                    continue;
                const View tagged = K::ViewOf(fetched->Text);
                std::vector<int> positions;
                if (!MatchMorph(tagged, item, wantPositions, positions))
                    continue;
                found = true;
                if (!wantPositions)
                    break;
                PlainPositions(tagged, positions, segment.start);
                all.insert(all.end(), positions.begin(), positions.end());
            }
        } else {
            const View tagged = Tagged(s);
            found = MatchMorph(tagged, item, wantPositions, all);
            // The tag of a TR pair is the text itself: its positions stay.
            if (found && wantPositions && tagged.data() != s.text.data())
                PlainPositions(tagged, all, 0);
        }
        if (found && wantPositions)
            nearW.Positions = std::move(all);
        return found;
    }

    // MatchMorphTerm over the text; positions are 1-based in the text.
    bool MatchMorph(View tagged, const TaaRPNWord& item, bool wantPositions, std::vector<int>& positions) const {
        if constexpr (std::is_same_v<K, TWideText>) {
            return TaaSearchParser::MatchMorphTerm(QView(tagged), item.Word(), wantPositions, positions, FFold,
                                                  FMorphCaseSensitive);
        } else {
            const QString wide = K::ToWide(tagged, FCodePage);
            const bool found = TaaSearchParser::MatchMorphTerm(wide, item.Word(), wantPositions, positions, FFold,
                                                               FMorphCaseSensitive);
            // The tags' places in the wide form become their places in the
            // bytes: the n-th "<WT" of the one is the n-th of the other.
            std::vector<size_t> wideTags, byteTags;
            for (qsizetype at = 0; (at = wide.indexOf(u"<WT", at)) >= 0; ++at)
                wideTags.push_back(size_t(at));
            for (size_t at = 0; (at = tagged.find("<WT", at)) != View::npos; ++at)
                byteTags.push_back(at);
            for (int& p : positions) {
                const size_t n = size_t(std::lower_bound(wideTags.begin(), wideTags.end(), size_t(p - 1)) -
                                        wideTags.begin());
                p = n < byteTags.size() ? int(byteTags[n]) + 1 : 0;
            }
            return found;
        }
    }

    // Positions of tags in a verse's tagged text (1-based) become positions
    // in its searched plain text, counted from start: the number of
    // characters before the tag, the last of the word the tag follows.
    void PlainPositions(View tagged, std::vector<int>& positions, int start) const {
        for (int& p : positions) {
            const size_t at = std::min(size_t(std::max(p - 1, 0)), tagged.size());
            if constexpr (std::is_same_v<K, TWideText>) {
                std::string before = WideToUTF8(QView(tagged.substr(0, at)));
                Filters::StripTagsInPlace(before);
                const QString plain = UTF8ToWide(before);
                p = start + int(FFold ? Fold(U16(plain)).size() : plain.size());
            } else {
                // The fold table keeps every byte in its place.
                std::string before(tagged.substr(0, at));
                Filters::StripTagsInPlace(before);
                p = start + int(before.size());
            }
        }
    }

    // TR: a Strong's number (the left operand) translated by words (the
    // right operand) or having a morphology tag (a right morphology term),
    // pair by pair.
    bool EvaluateXlat(const TaaRPNNode& op, TSubject& s, TNearWData& nearW) const {
        const TaaRPNNode* left = op.Left();
        const TaaRPNNode* right = op.Right();
        if (!left || !right || right->Kind() == TaaRPNKind::Strong)
            return false;
        auto fetched = Fetch(s.verseIndex, 0, true);
        if (!fetched)
            return false;
        const String tagged = std::move(fetched->Text);
        std::vector<TStrongPair> pairs;
        if constexpr (std::is_same_v<K, TWideText>)
            pairs = SplitStrongPairs(WideToUTF8(tagged));
        else
            pairs = SplitStrongPairs(tagged);
        for (size_t i = 0; i < pairs.size(); ++i) {
            const String tag = K::FromUTF8(pairs[i].Tag, FCodePage);
            TSubject tagSubject{K::ViewOf(tag), s.verseIndex, {}, {}, {}};
            int low = 0, high = 0;
            if (!Evaluate(left, tagSubject, low, high, nearW))
                continue;
            // Without a tag of its own the pair has no morphology to match
            // (the verse's tagged text would stand in for it).
            if (right->Kind() == TaaRPNKind::Morph && pairs[i].MorphTag.empty())
                continue;
            const String other =
                K::FromUTF8(right->Kind() == TaaRPNKind::Morph ? pairs[i].MorphTag : pairs[i].Words, FCodePage);
            TSubject otherSubject{K::ViewOf(other), s.verseIndex, {}, {}, {}};
            low = high = 0;
            if (Evaluate(right, otherSubject, low, high, nearW))
                return true;
        }
        return false;
    }

    // NEAR counted in verses: one operand in this verse, the other in a verse
    // at most the distance away (this one included). A verse that the
    // callback says is not there takes no part, nor do those beyond it.
    bool EvaluateNear(const TaaRPNOperator& op, TSubject& s, int& low, int& high, TNearWData& nearW) const {
        const TaaRPNNode* left = op.Left();
        const TaaRPNNode* right = op.Right();
        if (!left || !right)
            return false;
        const bool leftHolds = Evaluate(left, s, low, high, nearW);
        const bool rightHolds = Evaluate(right, s, low, high, nearW);
        if (!leftHolds && !rightHolds)
            return false;
        if (!HasCallback())
            throw BooleanSearchParseException(TQueryError::MissingNearCallback);
        const int v = s.verseIndex;
        bool found = false;
        int lowest = 0, highest = 0;
        // False when there is no verse at offset k.
        auto visit = [&](int k) {
            const auto neighbour = FetchForNear(v, k);
            if (neighbour.Stop)
                return false;
            TSubject n{K::ViewOf(neighbour.Text), v + k, {}, {}, {}};
            int lo = 0, hi = 0;
            bool match = leftHolds && EvaluateNeighbour(right, n, lo, hi, nearW);
            if (!match && rightHolds) {
                lo = hi = 0;
                match = EvaluateNeighbour(left, n, lo, hi, nearW);
            }
            if (match) {
                found = true;
                low = std::min(low, k + lo);
                high = std::max(high, k + hi);
                lowest = std::min(lowest, low);
                highest = std::max(highest, high);
            }
            return true;
        };
        const int d = op.Distance();
        if (d >= 0) {
            visit(0);
            for (int k = -1; k >= -d && visit(k); --k) {
            }
            for (int k = 1; k <= d && visit(k); ++k) {
            }
        }
        low = lowest;
        high = highest;
        return found;
    }

    // An operand of NEAR at a neighbour verse (its plain text, low and high
    // from 0): from the memo when it was evaluated there before. Under NEARW
    // the operands report positions, which the memo does not keep.
    bool EvaluateNeighbour(const TaaRPNNode* item, TSubject& n, int& low, int& high, TNearWData& nearW) const {
        TaaNearMemo::TEntry* slot = FMemo && item && nearW.Depth == 0 ? FMemo->Slot(*item, n.verseIndex) : nullptr;
        if (slot && slot->Verse == n.verseIndex) {
            low = slot->Low;
            high = slot->High;
            return slot->Found;
        }
        const bool found = Evaluate(item, n, low, high, nearW);
        if (slot)
            *slot = {n.verseIndex, found, low, high};
        return found;
    }

    // The verses around one being evaluated by NEARW, fetched as far as
    // needed and kept for the operand's further positions.
    struct TNeighbourVerse {
        String text;
        String searched; // folded when folding
        int words;       // word starts in it
        int offset;
    };
    struct TNeighbourSide {
        std::vector<TNeighbourVerse> verses; // nearest first; empty texts left out
        int lastOffset = 0;
        bool ended = false;
    };

    // The next non-empty verse of one side; false when there is none.
    bool FetchNext(TNeighbourSide& side, int verseIndex, int step) const {
        while (!side.ended) {
            side.lastOffset += step;
            if (std::abs(side.lastOffset) > MaxNeighbourSteps)
                break;
            auto neighbour = FetchForNear(verseIndex, side.lastOffset);
            if (neighbour.Stop)
                break;
            if (neighbour.Text.size() == 0)
                continue;
            TNeighbourVerse verse{std::move(neighbour.Text), {}, 0, side.lastOffset};
            if (FFold)
                verse.searched = Fold(K::ViewOf(verse.text));
            const View searched = FFold ? K::ViewOf(verse.searched) : K::ViewOf(verse.text);
            verse.words = CountWordStarts(searched, 0, int(searched.size()));
            side.verses.push_back(std::move(verse));
            return true;
        }
        side.ended = true;
        return false;
    }

    // NEAR counted in words: a match of the second operand at most the
    // distance in word starts from a match of the first, across verse ends.
    // Positions and counts are taken in the searched (folded) text, where
    // the operands report their positions.
    bool EvaluateNearW(const TaaRPNOperator& op, TSubject& s, int& low, int& high, TNearWData& nearW) const {
        const TaaRPNNode* left = op.Left();
        const TaaRPNNode* right = op.Right();
        if (!left || !right)
            return false;
        ++nearW.Depth;
        nearW.Positions.clear();
        const TaaRPNNode* second = right;
        bool found = Evaluate(left, s, low, high, nearW);
        if (!found) {
            nearW.Positions.clear();
            found = Evaluate(right, s, low, high, nearW);
            second = left;
        }
        --nearW.Depth;
        if (!found)
            return false;

        const int d = op.Distance();
        const std::vector<int> firstPositions = nearW.Positions;
        const View searched = Searched(s);
        const int length = int(searched.size());
        const int v = s.verseIndex;
        TNeighbourSide before, after;
        size_t lastPrefix = size_t(-1), lastSuffix = size_t(-1);
        String joined, joinedSearched;
        std::vector<TSegment> segments;
        int textStart = 0; // 0-based start of the verse itself in the joined text
        std::vector<int> secondPositions;
        bool secondFound = false;

        for (const int p : firstPositions) {
            int wordsBefore = CountWordStarts(searched, 1, p);
            int wordsAfter = CountWordStarts(searched, p, length);
            size_t prefixCount = 0, suffixCount = 0;
            while (wordsBefore < d) {
                if (prefixCount == before.verses.size() && !FetchNext(before, v, -1))
                    break;
                wordsBefore += before.verses[prefixCount++].words;
            }
            while (wordsAfter < d) {
                if (suffixCount == after.verses.size() && !FetchNext(after, v, 1))
                    break;
                wordsAfter += after.verses[suffixCount++].words;
            }
            if (prefixCount != lastPrefix || suffixCount != lastSuffix) {
                lastPrefix = prefixCount;
                lastSuffix = suffixCount;
                BuildJoined(s, before, prefixCount, after, suffixCount, joined, joinedSearched, segments, textStart);
                TSubject joinedSubject{K::ViewOf(joined), v, {}, {}, {}, &segments};
                if (FFold)
                    joinedSubject.searched = joinedSearched;
                TNearWData secondData;
                secondData.Depth = 1;
                int lo = 0, hi = 0;
                secondFound = Evaluate(second, joinedSubject, lo, hi, secondData);
                secondPositions = std::move(secondData.Positions);
            }
            if (!secondFound)
                continue;
            const View all = FFold ? K::ViewOf(joinedSearched) : K::ViewOf(joined);
            for (const int q : secondPositions) {
                if (CountWordStarts(all, textStart + p, q) > d)
                    continue;
                const auto segment = std::find_if(segments.begin(), segments.end(),
                                                  [q](const TSegment& g) { return q - 1 < g.end; });
                const int offset = segment == segments.end() ? 0 : segment->offset;
                if (offset < 0)
                    low += offset;
                else
                    high += offset;
                return true;
            }
        }
        return false;
    }

    // The verse with the nearest prefixCount verses before it and
    // suffixCount after it, one blank between verses and one more after
    // the verses before: "p2 p1  text s1 s2". Segments end each verse's
    // part (blanks after it included) with its offset.
    void BuildJoined(TSubject& s, const TNeighbourSide& before, size_t prefixCount, const TNeighbourSide& after,
                     size_t suffixCount, String& joined, String& joinedSearched, std::vector<TSegment>& segments,
                     int& textStart) const {
        joined = String();
        joinedSearched = String();
        segments.clear();
        const String blank = K::Blank();
        for (size_t i = prefixCount; i-- > 0;) {
            const TNeighbourVerse& verse = before.verses[i];
            const int start = int(Size(FFold ? joinedSearched : joined));
            Append(joined, K::ViewOf(verse.text));
            Append(joined, K::ViewOf(blank));
            if (FFold) {
                Append(joinedSearched, K::ViewOf(verse.searched));
                Append(joinedSearched, K::ViewOf(blank));
            }
            segments.push_back({start, int(Size(FFold ? joinedSearched : joined)), verse.offset});
        }
        if (prefixCount > 0) {
            Append(joined, K::ViewOf(blank));
            if (FFold)
                Append(joinedSearched, K::ViewOf(blank));
        }
        textStart = int(Size(FFold ? joinedSearched : joined));
        Append(joined, s.text);
        if (FFold)
            Append(joinedSearched, Searched(s));
        segments.push_back({textStart, int(Size(FFold ? joinedSearched : joined)), 0});
        for (size_t i = 0; i < suffixCount; ++i) {
            const TNeighbourVerse& verse = after.verses[i];
            const int start = int(Size(FFold ? joinedSearched : joined)) + 1;
            Append(joined, K::ViewOf(blank));
            Append(joined, K::ViewOf(verse.text));
            if (FFold) {
                Append(joinedSearched, K::ViewOf(blank));
                Append(joinedSearched, K::ViewOf(verse.searched));
            }
            segments.push_back({start, int(Size(FFold ? joinedSearched : joined)), verse.offset});
        }
    }

    static void Append(String& to, View text) {
        if constexpr (std::is_same_v<K, TWideText>)
            to.append(QView(text));
        else
            to.append(text);
    }

    static size_t Size(const String& text) { return size_t(text.size()); }

    const TaaSearchParser& FParser;
    bool FFold;
    bool FMorphCaseSensitive;
    int FCodePage;
    TaaNearMemo* FMemo;
};

template <class K>
void TaaEvaluator<K>::CollectHitRanges(View text, TVsRef& hits) const {
    hits.HitStarts.clear();
    hits.HitEnds.clear();
    hits.HitWords.clear();
    hits.StrongTerms.clear();
    hits.MorphTerms.clear();
    TSubject s{text, 0, {}, {}, {}};
    const View searched = Searched(s);
    // Offsets in the folded wide text point back into the text; the 8-bit
    // fold table keeps every byte in its place.
    const bool mapBack = std::is_same_v<K, TWideText> && FFold && searched.size() != text.size();
    auto toText = [&](int offset) {
        if constexpr (std::is_same_v<K, TWideText>) {
            if (mapBack)
                return Foldings::FoldedPosToTextPos(offset + 1, QView(text)) - 1;
        }
        return offset;
    };
    auto addHit = [&](int start, int end, int number) {
        hits.HitStarts.push_back(toText(start));
        hits.HitEnds.push_back(toText(end));
        hits.HitWords.push_back(number);
    };

    std::vector<const TaaRPNWord*> earlier;
    int number = 0;
    for (const TaaRPNNode* item = FParser.Items(); item; item = item->Next()) {
        if (!item->IsTerm())
            continue;
        const auto& w = static_cast<const TaaRPNWord&>(*item);
        if (item->Kind() == TaaRPNKind::Strong) {
            hits.StrongTerms.push_back(WideToUTF8(w.Word()));
        } else if (item->Kind() == TaaRPNKind::Morph) {
            hits.MorphTerms.push_back(w.Word());
            hits.MorphFold = FFold;
        } else if (std::none_of(earlier.begin(), earlier.end(), [&](const TaaRPNWord* e) {
                       if constexpr (std::is_same_v<K, TWideText>)
                           return e->Word() == w.Word();
                       else
                           return e->FSearchWord8 == w.FSearchWord8;
                   })) {
            const int n = number++;
            if (w.Wildcard() && w.Regex()) {
                // A term too complex for the matcher on this text marks none of it.
                const std::string& utf8 = SearchedUTF8(s);
                const size_t before = hits.HitStarts.size();
                try {
                    w.Regex()->ForEachMatch(utf8, [&](const IMatchPtr& m) {
                        const auto [at, length] = MatchGroup(m);
                        addHit(GlobalUtils::UTF8PrefixCharCount(utf8, at),
                               GlobalUtils::UTF8PrefixCharCount(utf8, at + length), n);
                    });
                } catch (const ERegexException&) {
                    hits.HitStarts.resize(before);
                    hits.HitEnds.resize(before);
                    hits.HitWords.resize(before);
                }
            } else if (const View word = SearchWord(w); !word.empty()) {
                for (size_t from = 0, at; (at = FindIn(searched, word, from)) != View::npos;) {
                    from = at + word.size();
                    if (FParser.FOptions.WholeWords &&
                        ((at > 0 && IsLetterOrDigit(searched[at - 1])) ||
                         (from < searched.size() && IsLetterOrDigit(searched[from]))))
                        continue;
                    addHit(int(at), int(from), n);
                }
            }
        }
        earlier.push_back(&w);
    }

    std::vector<size_t> order(hits.HitStarts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return hits.HitStarts[a] < hits.HitStarts[b]; });
    auto reorder = [&order](std::vector<int32_t>& values) {
        std::vector<int32_t> sorted;
        sorted.reserve(values.size());
        for (size_t i : order)
            sorted.push_back(values[i]);
        values = std::move(sorted);
    };
    reorder(hits.HitStarts);
    reorder(hits.HitEnds);
    reorder(hits.HitWords);
}

// ---------------------------------------------------------------------------

TaaNearMemo::TaaNearMemo(const TaaSearchParser& parser)
    : FParser(parser), FSlots(std::bit_ceil(size_t(parser.NeighbourReach()) * 2 + 2)) {
    size_t items = 0;
    for (const TaaRPNNode* item = parser.Items(); item; item = item->Next())
        ++items;
    FRings.resize(items);
}

TaaNearMemo::~TaaNearMemo() = default;

// The slot of the item's ring that the verse takes; whatever verse it
// holds, the caller looks.
TaaNearMemo::TEntry* TaaNearMemo::Slot(const TaaRPNNode& item, int verseIndex) {
    std::vector<TEntry>& ring = FRings.at(size_t(item.Index()));
    if (ring.empty())
        ring.resize(FSlots);
    return &ring[size_t(verseIndex) & (FSlots - 1)];
}

std::optional<TaaVerseSpan> TaaSearchParser::Evaluate(QStringView text, const TaaRPNNode* item, int verseIndex,
                                                      TaaNearMemo* memo) const {
    return TaaEvaluator<TWideText>(*this, memo).EvaluateVerse(U16(text), item, verseIndex);
}

std::optional<TaaVerseSpan> TaaSearchParser::Evaluate8Bit(std::string_view text, const TaaRPNNode* item,
                                                          int verseIndex, TaaNearMemo* memo) const {
    return TaaEvaluator<T8BitText>(*this, memo).EvaluateVerse(text, item, verseIndex);
}

void TaaSearchParser::CollectHitRanges(QStringView text, TVsRef& hits) const {
    TaaEvaluator<TWideText>(*this).CollectHitRanges(U16(text), hits);
}

void TaaSearchParser::CollectHitRanges8Bit(std::string_view text, TVsRef& hits) const {
    TaaEvaluator<T8BitText>(*this).CollectHitRanges(text, hits);
}

bool TaaSearchParser::MatchMorphTerm(QStringView taggedText, QStringView termText, bool wantPositions,
                                     std::vector<int>& positions, bool fold, bool caseSensitive) {
    positions.clear();
    QString term = termText.toString();
    QString lemmaPattern;
    qsizetype mark = term.indexOf(u'@');
    if (mark < 0)
        mark = term.indexOf(u'%');
    if (mark >= 0) {
        lemmaPattern = term.left(mark);
        term.remove(0, mark);
        if (fold)
            lemmaPattern = Foldings::FoldTextAndQuotes(lemmaPattern);
    }
    bool found = false;
    const std::u16string_view text = U16(taggedText);
    for (size_t at = 0; (at = text.find(u"<WT", at)) != std::u16string_view::npos; ++at) {
        const size_t close = text.find(u'>', at + 3);
        if (close == std::u16string_view::npos)
            break;
        const QStringView content = QView(text.substr(at + 3, close - at - 3));
        const qsizetype blank = content.indexOf(u' ');
        QString code = (blank < 0 ? content : content.left(blank)).toString();
        if (code.isEmpty())
            continue;
        if (!lemmaPattern.isEmpty()) {
            QString lemma = GlobalUtils::ExtractAttrValueW(content, u"l");
            if (lemma.isEmpty())
                continue;
            if (fold)
                lemma = Foldings::FoldTextAndQuotes(lemma);
            if (!WildcardMatch(U16(lemma), U16(lemmaPattern)))
                continue;
        }
        if (StartsWithMark(code) != StartsWithMark(term)) {
            if (StartsWithMark(code))
                term.prepend(code[0]);
            else
                code.prepend(term[0]);
        }
        bool match;
        if (term.contains(u'[')) {
            const IRegexPtr regex = MorphTermExpression(term, caseSensitive);
            match = regex && regex->IsMatch(WideToUTF8(code));
        } else if (caseSensitive) {
            match = WildcardMatch(U16(code), U16(term));
        } else {
            match = WildcardMatch(U16(code.toUpper()), U16(term.toUpper()));
        }
        if (match) {
            found = true;
            if (!wantPositions)
                return true;
            positions.push_back(int(at) + 1);
        }
    }
    return found;
}

bool TaaSearchParser::TextHasMorphTerm(QStringView taggedText, QStringView term, bool fold, bool caseSensitive) {
    std::vector<int> positions;
    return MatchMorphTerm(taggedText, term, false, positions, fold, caseSensitive);
}

bool FindSearchWord(QStringView word, QStringView text, bool fold, bool wholeWord, std::vector<int>& positions,
                    bool wantPositions, QStringView matchPattern, const IRegex* expression) {
    positions.clear();
    const QString folded = fold ? Foldings::FoldTextAndQuotes(text) : QString();
    const QStringView searched = fold ? QStringView(folded) : text;
    std::optional<std::string> utf8;
    auto source = [&]() -> const std::string& {
        if (!utf8)
            utf8 = WideToUTF8(searched);
        return *utf8;
    };
    return FindWord(U16(searched), U16(word), U16(matchPattern), expression, source, wholeWord, IsWholeWideWord,
                    wantPositions ? &positions : nullptr);
}

namespace {

bool LocateMatcher(const QString& word, const QString& text, bool fold, bool wholeWord) {
    std::vector<int> positions;
    return FindSearchWord(word, text, fold, wholeWord, positions, false);
}

} // namespace

void RegisterFindSearchWord() {
    SetFindSearchWordHook(LocateMatcher);
}
