#pragma once
// The Boolean query language of the Bible search, its evaluation against
// verse texts, and the one-word matcher that the query evaluation, the SQL
// function Locate and the marking of search hits share.
//
// A query such as 'faith and (hope or G1680) near2 "love one another"' is
// read into a chain of items in reverse-Polish order and a tree over the
// same items (TaaSearchParser::Items / Root). The tree is then evaluated
// verse by verse. Verse texts come in two kinds: wide text (Bibles stored in
// UTF-8) and 8-bit text in the Bible's code page; the words of the query are
// wide and are converted to the code page once.
//
// A parser is immutable after construction; evaluating it from several
// threads at once is safe as long as the callbacks are.

#include "foundation/base/ovExceptions.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IRegex;
struct TVsRef;
class TaaSearchParser;
template <class TextKind>
class TaaEvaluator;

// What makes a query unreadable.
enum class TQueryError : uint8_t {
    MissingCloseParenthesis,
    MissingFinalWord,    // the query ends where a term is needed
    OperatorAsWord,      // an operator stands where a term is needed
    NestedTooDeeply,     // beyond the depth a thread's stack is trusted with
    UnsearchableNumber,  // a Strong's number whose pattern does not compile
    MissingNearCallback, // NEAR asked for without a way to read other verses
};

// A malformed query. what() is the parser's fixed text ("TaaSearchParser:
// missing close parenthesis in phrase"), for the log and the tools;
// ReaderMessage() is what the reader is shown, from the language file.
class BooleanSearchParseException : public Exception {
public:
    explicit BooleanSearchParseException(TQueryError error);
    // The fixed text followed by a detail (the pattern's own error).
    BooleanSearchParseException(TQueryError error, const std::string& detail);

    TQueryError Error() const { return FError; }
    QString ReaderMessage() const;

private:
    TQueryError FError;
};

// The largest NEAR distances: a verse distance beyond the whole Bible, a word
// distance beyond any verse neighbourhood worth counting. Larger numbers in
// a query are taken as these.
constexpr int MaxNearVerseDistance = 31102;
constexpr int MaxNearWordDistance = 32767;

enum class TaaRPNKind : uint8_t {
    Word,   // word, phrase or wildcard word (TaaRPNWord)
    Strong, // Strong's number (TaaRPNTag_Strong)
    Morph,  // morphology term (TaaRPNTag_Morph)
    And,
    Or,
    Xor,
    Not,
    Xlat, // TR, "translated as"
    Near, // NEAR counted in verses (TaaRPN_NEAR)
    NearW // NEAR counted in words (TaaRPN_NEARW)
};

// One item of a parsed query. The parser owns every item; Next() walks the
// reverse-Polish chain, Left() and Right() the tree (NOT has only a right
// child; terms have none).
class TaaRPNNode {
public:
    virtual ~TaaRPNNode() = default;
    TaaRPNNode(const TaaRPNNode&) = delete;
    TaaRPNNode& operator=(const TaaRPNNode&) = delete;

    TaaRPNKind Kind() const { return FKind; }
    const TaaRPNNode* Next() const { return FNext; }
    const TaaRPNNode* Left() const { return FLeft; }
    const TaaRPNNode* Right() const { return FRight; }
    // The item's place in the reverse-Polish chain, from 0.
    int Index() const { return FIndex; }
    // A word, Strong's number or morphology term.
    bool IsTerm() const { return FKind <= TaaRPNKind::Morph; }

protected:
    explicit TaaRPNNode(TaaRPNKind kind) : FKind(kind) {}

private:
    friend class TaaSearchParser;
    TaaRPNKind FKind;
    const TaaRPNNode* FNext = nullptr;
    const TaaRPNNode* FLeft = nullptr;
    const TaaRPNNode* FRight = nullptr;
    int FIndex = 0;
};

// A word or phrase; with "*" or "?" in it a wildcard word, which is matched
// by a regular expression whose group "match" is the word found.
class TaaRPNWord : public TaaRPNNode {
public:
    explicit TaaRPNWord(QString word) : TaaRPNWord(TaaRPNKind::Word, std::move(word)) {}

    // The term as parsed (folded when the parser ignores case and
    // diacritics; for a Strong's number the token upper-cased; for a
    // morphology term the token without "m/").
    const QString& Word() const { return FWord; }
    bool Wildcard() const { return FWildcard; }
    // Wildcard words only: the compiled expression, and the word as a
    // wildcard pattern with "*" at both ends, a quick test before it.
    const IRegex* Regex() const { return FRegex.get(); }
    const QString& MatchPattern() const { return FMatchPattern; }

protected:
    TaaRPNWord(TaaRPNKind kind, QString word) : TaaRPNNode(kind), FWord(std::move(word)) {}

private:
    friend class TaaSearchParser;
    template <class TextKind>
    friend class TaaEvaluator;
    QString FWord;
    bool FWildcard = false;
    std::shared_ptr<const IRegex> FRegex;
    QString FMatchPattern;
    // What evaluation looks for, prepared once: the word folded again when
    // folding, and the word and pattern in the Bible's code page.
    QString FSearchWord;
    std::string FSearchWord8;
    std::string FMatchPattern8;
};

// The common parent of the two tag terms.
class TaaRPNTag : public TaaRPNWord {
protected:
    using TaaRPNWord::TaaRPNWord;
};

class TaaRPNTag_Strong final : public TaaRPNTag {
public:
    // word: the number upper-cased; tagRegex finds "<W" + the number as
    // typed + an optional "x" or "s" + ">", without regard to case;
    // plainNumber: the number as typed when it holds ASCII letters and
    // digits only, else empty.
    TaaRPNTag_Strong(QString word, std::shared_ptr<const IRegex> tagRegex, std::string plainNumber)
        : TaaRPNTag(TaaRPNKind::Strong, std::move(word)), FTagRegex(std::move(tagRegex)),
          FPlainNumber(std::move(plainNumber)) {}

    const IRegex* TagRegex() const { return FTagRegex.get(); }
    // With a plain number a direct scan finds the tag, answering as the
    // expression would.
    const std::string& PlainNumber() const { return FPlainNumber; }

private:
    std::shared_ptr<const IRegex> FTagRegex;
    std::string FPlainNumber;
};

class TaaRPNTag_Morph final : public TaaRPNTag {
public:
    explicit TaaRPNTag_Morph(QString term) : TaaRPNTag(TaaRPNKind::Morph, std::move(term)) {}
};

// The operators; the two NEAR items carry their distance (in verses, in
// words), the others 0.
class TaaRPNOperator : public TaaRPNNode {
public:
    int Distance() const { return FDistance; }

protected:
    TaaRPNOperator(TaaRPNKind kind, int distance) : TaaRPNNode(kind), FDistance(distance) {}

private:
    int FDistance;
};

class TaaRPN_AND final : public TaaRPNOperator {
public:
    TaaRPN_AND() : TaaRPNOperator(TaaRPNKind::And, 0) {}
};
class TaaRPN_OR final : public TaaRPNOperator {
public:
    TaaRPN_OR() : TaaRPNOperator(TaaRPNKind::Or, 0) {}
};
class TaaRPN_XOR final : public TaaRPNOperator {
public:
    TaaRPN_XOR() : TaaRPNOperator(TaaRPNKind::Xor, 0) {}
};
class TaaRPN_NOT final : public TaaRPNOperator {
public:
    TaaRPN_NOT() : TaaRPNOperator(TaaRPNKind::Not, 0) {}
};
class TaaRPN_XLAT final : public TaaRPNOperator {
public:
    TaaRPN_XLAT() : TaaRPNOperator(TaaRPNKind::Xlat, 0) {}
};
class TaaRPN_NEAR final : public TaaRPNOperator {
public:
    explicit TaaRPN_NEAR(int verses) : TaaRPNOperator(TaaRPNKind::Near, verses) {}
};
class TaaRPN_NEARW final : public TaaRPNOperator {
public:
    explicit TaaRPN_NEARW(int words) : TaaRPNOperator(TaaRPNKind::NearW, words) {}
};

// The verses a match took in, as offsets from the verse evaluated: the
// match covers verses v + Low .. v + High. Both are 0 unless a NEAR or NEARW
// matched in a neighbour verse (then Low <= 0 <= High).
struct TaaVerseSpan {
    int Low = 0;
    int High = 0;
    bool operator==(const TaaVerseSpan&) const = default;
};

// The text of a neighbour verse for NEAR, and of a verse's tagged text for
// Strong's and morphology terms. Stop says that no verse lies at that offset
// (nor further out in that direction): the verse is missing, or it lies
// beyond the book or chapter break chosen for NEAR.
struct TNeighbourTextWide {
    QString Text;
    bool Stop = false;
};
struct TNeighbourText8Bit {
    std::string Text; // in the Bible's code page
    bool Stop = false;
};
// (verse index 1..31102 being evaluated, signed offset in verses, tagged:
// with the markup tags, else plain text) -> the text of verse index + offset.
using TNeighbourTextWideFunc = std::function<TNeighbourTextWide(int verseIndex, int offset, bool tagged)>;
using TNeighbourText8BitFunc = std::function<TNeighbourText8Bit(int verseIndex, int offset, bool tagged)>;

// What a run over one Bible keeps of a query's operands from verse to
// verse: NEAR evaluates its operands at the verses around the one tested,
// and a NEAR among the operands would evaluate its own around each of them,
// so nested NEARs would multiply the work per verse. Each operand under a
// NEAR is evaluated once per verse of the run instead, as long as the run
// goes forward through the verses (the results of verses left behind are
// dropped). An operand's result at a verse depends only on the verse, as
// the neighbour callbacks answer from the verse asked about: a memo serves
// one parser over one Bible with the same callbacks, on one thread.
class TaaNearMemo {
public:
    explicit TaaNearMemo(const TaaSearchParser& parser);
    ~TaaNearMemo();
    TaaNearMemo(const TaaNearMemo&) = delete;
    TaaNearMemo& operator=(const TaaNearMemo&) = delete;

private:
    template <class TextKind>
    friend class TaaEvaluator;
    struct TEntry {
        int Verse = 0; // none
        bool Found = false;
        int Low = 0;
        int High = 0;
    };
    TEntry* Slot(const TaaRPNNode& item, int verseIndex);

    const TaaSearchParser& FParser;
    size_t FSlots; // per item, a power of two
    // By item index; an item's ring of results by verse index, made when
    // first needed.
    std::vector<std::vector<TEntry>> FRings;
};

enum class TaaDefaultOperator : uint8_t { And = 1, Or = 2 };

struct TaaSearchOptions {
    int CodePage = 65001; // of the Bible's stored text, for the 8-bit evaluation
    bool WholeWords = false;
    bool IgnoreCaseAndDiacritics = false;
    // Morphology codes compared exactly; else without regard to case (the
    // Bible's "morph.case.sensitive").
    bool MorphCaseSensitive = true;
    // Joins two expressions written side by side.
    TaaDefaultOperator DefaultOperator = TaaDefaultOperator::And;
    // Distances of NEAR operators written without digits.
    int NearVerseDistance = 3;
    int NearWordDistance = 30;
    // Whether the bare word "near" counts in verses (else in words).
    bool NearMeansVerses = true;
};

class TaaSearchParser {
public:
    // Parses the query; BooleanSearchParseException for a malformed one.
    // The callbacks may be empty: then NEAR raises when it needs a
    // neighbour, and tag terms see an empty tagged text.
    TaaSearchParser(const QString& query, TNeighbourText8BitFunc getText8Bit, TNeighbourTextWideFunc getTextWide,
                    const TaaSearchOptions& options);
    ~TaaSearchParser();
    TaaSearchParser(const TaaSearchParser&) = delete;
    TaaSearchParser& operator=(const TaaSearchParser&) = delete;

    const QString& Query() const { return FQuery; }
    const TaaSearchOptions& Options() const { return FOptions; }
    // The first item of the reverse-Polish chain and the root of the tree;
    // both none for a query without any term.
    const TaaRPNNode* Items() const { return FChain.empty() ? nullptr : FChain.front().get(); }
    const TaaRPNNode* Root() const { return FRoot; }

    // Whether the verse at verseIndex, whose plain text (tags removed) is
    // given, satisfies the item (the root or any item of the tree): the
    // verses the match took in, or none when it does not. A memo made for
    // this parser carries what NEAR found at the verses around from one
    // call to the next (see TaaNearMemo).
    std::optional<TaaVerseSpan> Evaluate(QStringView text, const TaaRPNNode* item, int verseIndex,
                                         TaaNearMemo* memo = nullptr) const;
    // The same over 8-bit text in the parser's code page.
    std::optional<TaaVerseSpan> Evaluate8Bit(std::string_view text, const TaaRPNNode* item, int verseIndex,
                                             TaaNearMemo* memo = nullptr) const;
    // How many verses away from the verse evaluated the evaluation may read
    // (at most the whole Bible): a NEAR's distance added to what its
    // operands read around each verse it looks at; a NEAR counted in words
    // reads as many verses as words at most.
    int NeighbourReach() const;

    // Where the query's words lie in the plain verse text: 0-based starts,
    // ends after the hit, and the number of the query word of each hit,
    // sorted by start; also the query's Strong's numbers and morphology
    // terms.
    void CollectHitRanges(QStringView text, TVsRef& hits) const;
    void CollectHitRanges8Bit(std::string_view text, TVsRef& hits) const;

    // The parsed query as an RTF document for the parsed-expression box:
    // words in the word font, operators in colour, brackets from the second
    // nesting level on in a colour per depth.
    std::string GetParsedRtf(const std::string& prefix, const std::string& wordFontName, bool large,
                             const std::string& trailer) const;

    // True for the keywords of the language ("and", "or", "xor", "not",
    // "near", "nearw", "nearv", "tr"), without regard to case.
    static bool IsKeyword(QStringView word);

    // Whether a morphology tag ("<WT" code [" l=" lemma] ">") of the tagged
    // text matches the term: a code with "*" and "?" as wildcards, or with
    // "[...]" a regular expression; "lemma@code" or "lemma%code" also asks
    // for a lemma matching the wildcard pattern lemma (folded with fold).
    // With wantPositions every matching tag's 1-based position goes to
    // positions. Without caseSensitive codes and term compare without
    // regard to case.
    static bool MatchMorphTerm(QStringView taggedText, QStringView term, bool wantPositions,
                               std::vector<int>& positions, bool fold, bool caseSensitive = true);
    static bool TextHasMorphTerm(QStringView taggedText, QStringView term, bool fold, bool caseSensitive = true);

private:
    class TTokenizer;
    template <class TextKind>
    friend class TaaEvaluator;

    void Parse();
    void ParseExpression(TTokenizer& tokens, int nesting);
    void ParseUnary(TTokenizer& tokens, int nesting);
    void ParsePrimary(TTokenizer& tokens, int nesting);
    void AddWord(const QString& token);
    void AddStrong(const QString& token);
    void Append(std::unique_ptr<TaaRPNNode> item);
    void BuildQueryTree();

    QString FQuery;
    TaaSearchOptions FOptions;
    TNeighbourText8BitFunc FGetText8Bit;
    TNeighbourTextWideFunc FGetTextWide;
    // The items in chain order; they are owned here.
    std::vector<std::unique_ptr<TaaRPNNode>> FChain;
    const TaaRPNNode* FRoot = nullptr;
    // Of the code page, for the 8-bit evaluation: the fold table (kept by
    // the foldings for the life of the process) and the letters and digits.
    const std::array<uint8_t, 256>* FFoldTable = nullptr;
    std::array<bool, 256> FLetter8{};
    std::array<bool, 256> FLetterOrDigit8{};
};

// True when word occurs in text. With fold the text (not the word: callers
// pass it folded) is first folded with quote folding. With a match pattern
// (a wildcard word) the text must match it as a wildcard pattern and the
// expression must then find the word; otherwise the word is searched as a
// case-sensitive substring, and with wholeWord an occurrence with a letter
// or digit joined to it before or after is passed over (combining marks and
// symbols between do not decide). With wantPositions the 1-based position
// of every accepted occurrence goes to positions (counted in the folded
// text when folding); otherwise the first one ends the search.
bool FindSearchWord(QStringView word, QStringView text, bool fold, bool wholeWord, std::vector<int>& positions,
                    bool wantPositions, QStringView matchPattern = {}, const IRegex* expression = nullptr);

// Makes FindSearchWord the matcher of the SQL function Locate. Called once
// at start-up, before any database is opened.
void RegisterFindSearchWord();
