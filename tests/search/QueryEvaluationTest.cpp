#include "search/SearchBnfParser.h"

#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"
#include "markup/tags/Filters.h"
#include "tests/support/TestStrings.h"

#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A few tagged verses numbered from 1, with book breaks for NEAR: the
// neighbour callbacks answer as the Bible search does (no verse before the
// first, after the last or across a break).
class TFakeBible {
public:
    TFakeBible(std::vector<std::string> verses, std::set<int> bookStarts = {}, int codePage = 1252)
        : FVerses(std::move(verses)), FBookStarts(std::move(bookStarts)), FCodePage(codePage) {}

    int Count() const { return int(FVerses.size()); }
    int Calls() const { return FCalls; }
    void ResetCalls() { FCalls = 0; }

    std::string Utf8(int verse, bool tagged) const {
        std::string text = FVerses[size_t(verse - 1)];
        if (!tagged)
            Filters::StripTagsInPlace(text);
        return text;
    }
    QString Wide(int verse, bool tagged) const { return UTF8ToWide(Utf8(verse, tagged)); }
    std::string Ansi(int verse, bool tagged) const { return GlobalUtils::WideToCodePage(Wide(verse, tagged), FCodePage); }

    // The neighbour's index, 0 when there is none.
    int Neighbour(int verse, int offset) const {
        const int target = verse + offset;
        if (target < 1 || target > Count())
            return 0;
        for (int start : FBookStarts) {
            if (offset > 0 && verse < start && target >= start)
                return 0;
            if (offset < 0 && target < start && verse >= start)
                return 0;
        }
        return target;
    }

    TNeighbourTextWideFunc WideCallback() {
        return [this](int verse, int offset, bool tagged) {
            ++FCalls;
            const int n = Neighbour(verse, offset);
            return n == 0 ? TNeighbourTextWide{{}, true} : TNeighbourTextWide{Wide(n, tagged), false};
        };
    }
    TNeighbourText8BitFunc AnsiCallback() {
        return [this](int verse, int offset, bool tagged) {
            ++FCalls;
            const int n = Neighbour(verse, offset);
            return n == 0 ? TNeighbourText8Bit{{}, true} : TNeighbourText8Bit{Ansi(n, tagged), false};
        };
    }

private:
    std::vector<std::string> FVerses;
    std::set<int> FBookStarts;
    int FCodePage;
    int FCalls = 0;
};

struct TOptions {
    bool wholeWords = false;
    bool ignoreCase = false;
    bool morphCaseSensitive = true;
};

TaaSearchOptions SearchOptions(TOptions o, int codePage = 1252) {
    TaaSearchOptions options;
    options.CodePage = codePage;
    options.WholeWords = o.wholeWords;
    options.IgnoreCaseAndDiacritics = o.ignoreCase;
    options.MorphCaseSensitive = o.morphCaseSensitive;
    options.NearVerseDistance = 3;
    options.NearWordDistance = 30;
    return options;
}

struct TOutcome {
    bool hit;
    int low;
    int high;
    bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOutcome& o) {
    return out << (o.hit ? "hit" : "miss") << " " << o.low << ".." << o.high;
}

// The query evaluated at the verse's plain text, wide or in the code page.
TOutcome Evaluate(TFakeBible& bible, const char* query, int verse, TOptions o, bool eightBit) {
    TaaSearchParser parser(Q(query), bible.AnsiCallback(), bible.WideCallback(), SearchOptions(o));
    const std::optional<TaaVerseSpan> span = eightBit
                                                 ? parser.Evaluate8Bit(bible.Ansi(verse, false), parser.Root(), verse)
                                                 : parser.Evaluate(bible.Wide(verse, false), parser.Root(), verse);
    return span ? TOutcome{true, span->Low, span->High} : TOutcome{false, 0, 0};
}

TOutcome EvaluateWide(TFakeBible& bible, const char* query, int verse, TOptions o = {}) {
    return Evaluate(bible, query, verse, o, false);
}

bool Holds(const char* verse, const char* query, TOptions o = {}) {
    TFakeBible bible({verse});
    return EvaluateWide(bible, query, 1, o).hit;
}

TEST(QueryEvaluation, Operators) {
    const char* const verse = "Now abideth faith, hope, charity, these three";
    const struct {
        const char* query;
        bool hit;
    } cases[] = {
        {"faith", true},
        {"joy", false},
        {"faith and hope", true},
        {"faith and joy", false},
        {"joy or hope", true},
        {"joy or peace", false},
        {"faith xor hope", false},
        {"faith xor joy", true},
        {"joy xor peace", false},
        {"not joy", true},
        {"not faith", false},
        {"faith not joy", true},
        {"(joy or faith) and not peace", true},
        {"faith charity hope", true},
        {"\"faith, hope\"", true},
        {"\"hope, faith\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Holds(verse, c.query), c.hit) << c.query;
}

// A Strong's term reads the verse's tagged text through the callback, so
// the callback count shows which operands were evaluated.
TEST(QueryEvaluation, AndOrStopEarlyXorEvaluatesBoth) {
    TFakeBible bible({"faith<WG4102> and love<WG26>"});
    const struct {
        const char* query;
        bool hit;
        int calls;
    } cases[] = {
        {"faith or G26", true, 0}, {"joy or G26", true, 1},   {"joy and G26", false, 0},
        {"faith and G26", true, 1}, {"faith xor G26", false, 1}, {"joy xor G26", true, 1},
        {"G26 and G4102", true, 1}, // the tagged text is read once per verse
    };
    for (const auto& c : cases) {
        bible.ResetCalls();
        EXPECT_EQ(EvaluateWide(bible, c.query, 1).hit, c.hit) << c.query;
        EXPECT_EQ(bible.Calls(), c.calls) << c.query;
    }
}

TEST(QueryEvaluation, WordsWildcardsFoldingAndWholeWords) {
    const TOptions plain{false, false}, whole{true, false}, folded{false, true}, wholeFolded{true, true};
    const struct {
        const char* query;
        const char* verse;
        TOptions options;
        bool hit;
    } cases[] = {
        {"love", "He loved his gloves", plain, true},
        {"love", "He loved his gloves", whole, false},
        {"love", "gloves, love, and (love)", whole, true},
        {"love", "(love)", whole, true},
        {"love", "love\u0301 x", whole, true}, // the mark is passed over, the blank decides
        {"love", "love\u0301s", whole, false},
        {"love", "Love", plain, false},
        {"love", "Love", folded, true},
        // wildcard words match whole words whatever the setting
        {"lov*", "they loved", plain, true},
        {"lov*", "love", whole, true},
        {"lov*", "a glove", plain, false},
        {"lov*", "a glove", whole, false},
        {"*ove", "a glove", plain, true},
        {"fai?h", "by faith", plain, true},
        {"fai?h", "by faiith", plain, false},
        {"f*h", "the flesh", plain, true},
        {"Lov*", "LOVED", folded, true},
        // folding: case, accents and quotes
        {"Élie", "elie", folded, true},
        {"Élie", "ELIE", folded, true},
        {"Élie", "Élie", folded, true},
        {"Élie", "elie", plain, false},
        {"Élie", "Élie", plain, true},
        {"don't", "“Don’t”", folded, true},
        {"ιησους", "ὁ Ἰησοῦς λέγει", wholeFolded, true},
        {"ιησους", "ὁ Ἰησοῦς λέγει", plain, false},
        // phrases
        {"\"love one another\"", "that ye love one another", plain, true},
        {"\"love one another\"", "love another one", plain, false},
        // an empty verse
        {"love", "", plain, false},
        {"not love", "", plain, true},
        {"lov*", "", plain, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Holds(c.verse, c.query, c.options), c.hit) << c.query << " in " << c.verse;
}

TEST(QueryEvaluation, StrongsAndMorphologyTerms) {
    TFakeBible bible({"In the beginning<WH7225> God<WH430> created<WH1254>",
                      "charity<WG26x> love<WG25><WTV-PAI-3S l=agapao> one another<WG240><WTP-APM l=allelon>"});
    const struct {
        const char* query;
        int verse;
        bool hit;
    } cases[] = {
        {"H430", 1, true},          {"h430", 1, true},           {"H43", 1, false},
        {"H4300", 1, false},        {"G430", 1, false},          {"H43.", 1, true}, // through the expression
        {"G26", 2, true},           {"G2", 2, false},            {"G25 and G240", 2, true},
        {"m/V-PAI*", 2, true},      {"m/V-PAI", 2, false},       {"m/V-P[AM]I-3S", 2, true},
        {"m/V-P[XY]I-3S", 2, false}, {"m/agapao@V*", 2, true},   {"m/phileo@V*", 2, false},
        {"m/ag*@V-PAI-3S", 2, true}, {"m/allelon%P-*", 2, true}, {"m/V-[", 2, false},
        {"m/V*", 1, false},         {"m/P-APM and H430", 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateWide(bible, c.query, c.verse).hit, c.hit) << c.query;
    // A lemma compares folded when the search ignores case.
    EXPECT_TRUE(EvaluateWide(bible, "m/AGAPAO@V*", 2, {false, true}).hit);
    EXPECT_FALSE(EvaluateWide(bible, "m/AGAPAO@V*", 2, {false, false}).hit);
}

TEST(QueryEvaluation, MorphTermsReportTheirTags) {
    const QString tagged = Q("a<WTN-NSM> b<WTV-PAI-3S> c<WTN-NSM l=logos>");
    std::vector<int> positions{42};
    EXPECT_TRUE(TaaSearchParser::MatchMorphTerm(tagged, u"N-NSM", true, positions, false));
    EXPECT_EQ(positions, (std::vector<int>{int(tagged.indexOf(u"<WTN")) + 1, int(tagged.lastIndexOf(u"<WTN")) + 1}));
    EXPECT_TRUE(TaaSearchParser::MatchMorphTerm(tagged, u"logos@N-NSM", true, positions, false));
    EXPECT_EQ(positions, (std::vector<int>{int(tagged.lastIndexOf(u"<WTN")) + 1}));
    EXPECT_FALSE(TaaSearchParser::MatchMorphTerm(tagged, u"N-GSM", true, positions, false));
    EXPECT_TRUE(positions.empty());
    // A code and a term of which only one begins with "@" or "%" compare as
    // if both did.
    EXPECT_TRUE(TaaSearchParser::TextHasMorphTerm(u"x<WT@N-NSM>", u"N-NSM", false));
    EXPECT_TRUE(TaaSearchParser::TextHasMorphTerm(u"x<WTN-NSM>", u"%N-NSM", false));
}

// A Bible whose morphology codes are not case sensitive compares codes and
// terms without regard to case, in both forms of term and in both text
// kinds; the lemma still follows the search's folding.
TEST(QueryEvaluation, MorphologyCaseFollowsTheBible) {
    TFakeBible bible({"love<WG25><WTV-PAI-3S l=agapao> ye<WTP-2NP>"});
    const TOptions exact{false, false, true}, anyCase{false, false, false};
    const struct {
        const char* query;
        TOptions options;
        bool hit;
    } cases[] = {
        {"m/v-pai*", exact, false},          {"m/v-pai*", anyCase, true},
        {"m/V-PAI-3S", anyCase, true},       {"m/v-p[am]i-3s", exact, false},
        {"m/v-p[am]i-3s", anyCase, true},    {"m/V-P[AM]I-3S", exact, true},
        {"m/agapao@v-*", anyCase, true},     {"m/AGAPAO@v-*", anyCase, false},
        {"m/p-2np", anyCase, true},          {"m/p-2nx", anyCase, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EvaluateWide(bible, c.query, 1, c.options).hit, c.hit) << c.query;
        EXPECT_EQ(Evaluate(bible, c.query, 1, c.options, true).hit, c.hit) << c.query << " (8-bit)";
    }
    std::vector<int> positions;
    EXPECT_FALSE(TaaSearchParser::MatchMorphTerm(u"a<WTN-NSM>", u"n-nsm", true, positions, false, true));
    EXPECT_TRUE(TaaSearchParser::MatchMorphTerm(u"a<WTN-NSM>", u"n-nsm", true, positions, false, false));
    EXPECT_EQ(positions, std::vector<int>{2});
}

// The bracket form of a morphology term is compiled into one process-wide
// slot; a search on a worker thread and the tag renderer on the GUI thread
// may use it at once.
TEST(QueryEvaluation, BracketMorphTermsFromTwoThreads) {
    const QString tagged = Q("love<WG25><WTV-PAI-3S>");
    bool wrong = false;
    auto run = [&](const char16_t* term, bool expected) {
        for (int i = 0; i < 2000; ++i)
            if (TaaSearchParser::TextHasMorphTerm(tagged, term, false) != expected)
                wrong = true;
    };
    std::thread a(run, u"V-P[AM]I-3S", true);
    std::thread b(run, u"N-[XY]SM", false);
    a.join();
    b.join();
    EXPECT_FALSE(wrong);
}

TEST(QueryEvaluation, TranslatedAs) {
    TFakeBible bible({"we know<WG1492> that all things<WG3956> work together<WG4903> for good<WG18> to them that "
                      "love<WG25><WTV-PAP-DPM> God<WG2316>",
                      "In the beginning God<WH430><WH853> created"});
    const struct {
        const char* query;
        int verse;
        bool hit;
    } cases[] = {
        {"G25 tr love", 1, true},
        {"G25 > love", 1, true},
        {"G25 tr God", 1, false},
        {"G2316 tr God", 1, true},
        {"G25 tr G2316", 1, false}, // a Strong's number cannot translate one
        {"G25 tr m/V-PAP*", 1, true},
        {"G2316 tr m/V*", 1, false}, // God has no morphology tag of its own
        {"G25 tr (charity or love)", 1, true},
        {"G4903 tr together", 1, true},
        {"H853 tr God", 2, true}, // a second tag after the same words
        {"H430 tr created", 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateWide(bible, c.query, c.verse).hit, c.hit) << c.query;
}

// The pairs come from the verse's own text: a Strong's tag in a heading or
// a note neither makes a pair nor shifts which morphology tag a pair has.
TEST(QueryEvaluation, TranslatedAsPassesOverHeadingsAndNotes) {
    TFakeBible bible({"<TS>The law<WG3551><WTN-NSM><Ts>love<WG25><WTV-PAI-3S> thy "
                      "neighbour<RF>or friend<WG5384><WTN-NSM><Rf><WG4139><WTA-ASM>"});
    const struct {
        const char* query;
        bool hit;
    } cases[] = {
        {"G25 tr m/V-PAI*", true},   {"G25 tr m/N-NSM", false}, {"G4139 tr m/A-ASM", true},
        {"G4139 tr m/V-PAI*", false}, {"G4139 tr neighbour", true}, {"G3551 tr law", false},
        {"G5384 tr m/N-NSM", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EvaluateWide(bible, c.query, 1).hit, c.hit) << c.query;
        EXPECT_EQ(Evaluate(bible, c.query, 1, {}, true).hit, c.hit) << "8-bit " << c.query;
    }
}

TEST(QueryEvaluation, NearCountsVersesWithinTheBreaks) {
    // Verse 5 starts another book.
    TFakeBible bible({"alpha one", "two", "beta three", "four", "alpha five", "beta six"}, {5});
    const struct {
        const char* query;
        int verse;
        TOutcome outcome;
    } cases[] = {
        {"alpha near2 beta", 1, {true, 0, 2}},
        {"alpha near1 beta", 1, {false, 0, 0}},
        {"alpha near2 beta", 3, {true, -2, 0}},
        {"alpha near3 beta", 3, {true, -2, 0}}, // verse 5 lies beyond the break
        {"alpha near0 beta", 5, {false, 0, 0}},
        {"alpha near1 beta", 5, {true, 0, 1}},
        {"beta near alpha", 6, {true, -1, 0}},
        {"alpha near0 one", 1, {true, 0, 0}},
        // No verse before the first, none across a break: they take no part
        {"alpha near5 not gamma", 1, {true, 0, 3}},
        {"alpha near99999999999 beta", 1, {true, 0, 2}},
        {"gamma near beta", 3, {false, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateWide(bible, c.query, c.verse), c.outcome) << c.query << " at " << c.verse;
}

TEST(QueryEvaluation, NearWithoutCallbackIsAnError) {
    TaaSearchParser parser(Q("alpha near beta"), nullptr, nullptr, SearchOptions({}));
    EXPECT_FALSE(parser.Evaluate(u"gamma", parser.Root(), 1));
    try {
        parser.Evaluate(u"alpha", parser.Root(), 1);
        ADD_FAILURE() << "no error";
    } catch (const BooleanSearchParseException& e) {
        EXPECT_STREQ(e.what(), "TaaSearchParser: missing callback function to evaluate NEAR operatand");
    }
}

TEST(QueryEvaluation, NearWCountsWordStarts) {
    TFakeBible one({"love<WG25> one another<WG240>"});
    const struct {
        const char* query;
        bool hit;
    } single[] = {
        {"love nearw2 another", true}, {"love nearw1 another", false}, {"another nearw2 love", true},
        {"love nearw0 love", true},    {"one nearw0 love", false},     {"lov* nearw1 one", true},
        // Strong's numbers report no positions
        {"love nearw5 G25", false},    {"G25 nearw5 G240", false},     {"G25 and love nearw1 one", true},
    };
    for (const auto& c : single)
        EXPECT_EQ(EvaluateWide(one, c.query, 1).hit, c.hit) << c.query;
    // With distance 0 the second term must start inside the first's word,
    // and no neighbour is read.
    one.ResetCalls();
    EXPECT_TRUE(EvaluateWide(one, "love nearw0 ove", 1).hit);
    EXPECT_EQ(one.Calls(), 0);

    TFakeBible two({"and we love", "one another always", "x"}, {3});
    EXPECT_EQ(EvaluateWide(two, "love nearw2 another", 1), (TOutcome{true, 0, 1}));
    EXPECT_EQ(EvaluateWide(two, "love nearw1 another", 1), (TOutcome{false, 0, 0}));
    EXPECT_EQ(EvaluateWide(two, "another nearw2 love", 2), (TOutcome{true, -1, 0}));
    EXPECT_EQ(EvaluateWide(two, "always nearw3 x", 2), (TOutcome{false, 0, 0})); // across the break

    // Positions count in the folded text, which has lost the marks.
    TFakeBible marks({"x\u0301\u0301\u0301\u0301\u0301\u0301 y z"});
    EXPECT_FALSE(EvaluateWide(marks, "x nearw1 z", 1, {false, true}).hit);
    EXPECT_TRUE(EvaluateWide(marks, "x nearw2 z", 1, {false, true}).hit);
}

// Morphology terms are placed among the words of the plain text, after the
// word their tag follows, in the verse itself and in the verses joined to it.
TEST(QueryEvaluation, NearWCountsMorphologyTermsAmongWords) {
    TFakeBible bible({"love<WG25><WTV-PAI-3S> one<WG1520><WTA-NSM> another<WG240><WTP-APM> always",
                      "and we love", "one<WG1520><WTA-NSM> another"});
    const struct {
        const char* query;
        int verse;
        TOutcome outcome;
    } cases[] = {
        {"m/V-PAI-3S nearw1 one", 1, {true, 0, 0}},
        {"m/V-PAI-3S nearw1 another", 1, {false, 0, 0}},
        {"m/V-PAI-3S nearw2 another", 1, {true, 0, 0}},
        {"always nearw1 m/P-APM", 1, {true, 0, 0}},
        {"always nearw1 m/V-PAI-3S", 1, {false, 0, 0}},
        {"always nearw3 m/V-PAI-3S", 1, {true, 0, 0}},
        {"m/A-NSM nearw1 m/P-APM", 1, {true, 0, 0}},
        // a tag of the verse after
        {"love nearw1 m/A-NSM", 2, {true, 0, 1}},
        {"we nearw1 m/A-NSM", 2, {false, 0, 0}},
        {"m/A-NSM nearw1 love", 3, {true, -1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EvaluateWide(bible, c.query, c.verse), c.outcome) << c.query << " at " << c.verse;
        EXPECT_EQ(Evaluate(bible, c.query, c.verse, {}, true), c.outcome) << "8-bit " << c.query << " at " << c.verse;
    }
    // Counted in the folded text, where a word has lost its marks.
    TFakeBible marks({"e\u0301\u0301\u0301\u0301\u0301\u0301\u0301<WTX> y z"});
    EXPECT_TRUE(EvaluateWide(marks, "m/X nearw1 y", 1, {false, true}).hit);
    EXPECT_FALSE(EvaluateWide(marks, "m/X nearw1 z", 1, {false, true}).hit);
}

// Nested NEARs ask for the operands of the verses around each verse looked
// at; a memo carried through the run keeps each result for the verses after,
// so the work grows with the nesting, not with its power.
TEST(QueryEvaluation, NestedNearsWithAMemo) {
    // Every term nearly everywhere: every NEAR looks at all its neighbours.
    std::vector<std::string> verses;
    for (int v = 0; v < 60; ++v)
        verses.push_back(v % 7 == 3 ? "x" : v % 5 == 1 ? "a b c" : "a b c d e");
    TFakeBible bible(verses, {31});
    const char* const queries[] = {
        "a near1 b",
        "(a near1 b) near1 c",
        "((a near1 b) near1 c) near1 d",
        "(((a near1 b) near1 c) near1 d) near1 e",
        "a near2 (b near1 (c near1 not d))",
        "(a near1 b) and (c near2 x) near1 (d nearw3 e)",
    };
    std::vector<int> calls;
    for (const char* query : queries) {
        TaaSearchParser parser(Q(query), bible.AnsiCallback(), bible.WideCallback(), SearchOptions({}));
        TaaNearMemo wide(parser), eightBit(parser);
        int memoCalls = 0;
        for (int v = 1; v <= bible.Count(); ++v) {
            const std::optional<TaaVerseSpan> alone = parser.Evaluate(bible.Wide(v, false), parser.Root(), v);
            bible.ResetCalls();
            EXPECT_EQ(parser.Evaluate(bible.Wide(v, false), parser.Root(), v, &wide), alone) << query << " at " << v;
            memoCalls += bible.Calls();
            EXPECT_EQ(parser.Evaluate8Bit(bible.Ansi(v, false), parser.Root(), v, &eightBit), alone)
                << "8-bit " << query << " at " << v;
        }
        calls.push_back(memoCalls);
    }
    // From the second level on each level adds about as much as the one before.
    for (size_t depth = 3; depth <= 4; ++depth)
        EXPECT_LE(calls[depth - 1], int(depth) * calls[1]) << "depth " << depth;
    // A memo made for another parser is not used.
    TaaSearchParser one(Q("(a near1 b) near1 c"), nullptr, bible.WideCallback(), SearchOptions({}));
    TaaSearchParser other(Q("(a near1 c) near1 b"), nullptr, bible.WideCallback(), SearchOptions({}));
    TaaNearMemo memo(one);
    for (int v = 1; v <= bible.Count(); ++v) {
        EXPECT_EQ(one.Evaluate(bible.Wide(v, false), one.Root(), v, &memo),
                  one.Evaluate(bible.Wide(v, false), one.Root(), v));
        EXPECT_EQ(other.Evaluate(bible.Wide(v, false), other.Root(), v, &memo),
                  other.Evaluate(bible.Wide(v, false), other.Root(), v));
    }
}

TEST(QueryParser, NeighbourReachAddsNestedNears) {
    const struct {
        const char* query;
        int reach;
    } cases[] = {
        {"a", 0},
        {"a near2 b", 2},
        {"(a near2 b) near3 c", 5},
        {"a near1 (b nearw4 c)", 5},
        {"(a near1 b) nearw4 c", 4},
        {"(a nearw2 b) and (c near5 d)", 5},
        {"a near99999 (b near3 c)", MaxNearVerseDistance},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TaaSearchParser(Q(c.query), nullptr, nullptr, SearchOptions({})).NeighbourReach(), c.reach)
            << c.query;
}

// Positions of one NEARW do not stand in for an operand of another that
// reports none.
TEST(QueryEvaluation, NearWOperandsWithoutPositions) {
    TFakeBible bible({"c d b"});
    EXPECT_TRUE(EvaluateWide(bible, "c nearw1 d", 1).hit);
    EXPECT_FALSE(EvaluateWide(bible, "(not a) nearw5 b", 1).hit);
    EXPECT_FALSE(EvaluateWide(bible, "(c nearw1 d) and ((not a) nearw5 b)", 1).hit);
}

// Tags of an 8-bit Bible are read in its own code page: a Greek lemma.
TEST(QueryEvaluation, EightBitLemmasInTheBiblesCodePage) {
    TFakeBible bible({"αγάπησε<WG25><WTV-AAI-3S l=αγαπάω>"}, {}, 1253);
    for (const char* query : {"m/αγαπάω@V-AAI*", "G25 tr m/αγαπ*@V*"}) {
        TaaSearchParser parser(Q(query), bible.AnsiCallback(), bible.WideCallback(), SearchOptions({}, 1253));
        EXPECT_TRUE(parser.Evaluate8Bit(bible.Ansi(1, false), parser.Root(), 1)) << query;
    }
}

TEST(QueryEvaluation, WideAnd8BitTextAgree) {
    TFakeBible bible({"In the beginning God<WH430> created", "that ye love<WG25><WTV-PAS-2P> one another<WG240>",
                      "ÉLIE said, (love) is not in gloves", "Élie and faith"},
                     {4});
    const struct {
        const char* query;
        int verse;
        TOptions options;
        TOutcome outcome;
    } cases[] = {
        {"love", 2, {}, {true, 0, 0}},
        {"love", 3, {true, false}, {true, 0, 0}},
        {"glove", 3, {true, false}, {false, 0, 0}},
        {"élie", 3, {false, true}, {true, 0, 0}},
        {"élie", 3, {}, {false, 0, 0}},
        {"lov*", 2, {}, {true, 0, 0}},
        {"glo?es and not faith", 3, {}, {true, 0, 0}},
        {"H430", 1, {}, {true, 0, 0}},
        {"G25 tr love", 2, {}, {true, 0, 0}},
        {"G25 tr m/V-PAS*", 2, {}, {true, 0, 0}},
        {"m/V-PAS-2P nearw1 one", 2, {}, {true, 0, 0}},
        {"m/V-PAS-2P nearw1 another", 2, {}, {false, 0, 0}},
        {"m/V-P[AM]S-2P", 2, {}, {true, 0, 0}},
        {"love nearw2 another", 2, {}, {true, 0, 0}},
        {"love nearw1 another", 2, {}, {false, 0, 0}},
        {"beginning near1 love", 1, {}, {true, 0, 1}},
        {"love near2 élie", 2, {false, true}, {true, 0, 1}}, // verse 4 is another book
        {"created nearw3 ye", 1, {}, {true, 0, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EvaluateWide(bible, c.query, c.verse, c.options), c.outcome) << "wide " << c.query;
        EXPECT_EQ(Evaluate(bible, c.query, c.verse, c.options, true), c.outcome) << "8-bit " << c.query;
    }
}

// ---------------------------------------------------------------------------

struct THit {
    int start;
    int end;
    int word;
    bool operator==(const THit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const THit& h) {
    return out << "[" << h.start << "," << h.end << ") #" << h.word;
}

std::vector<THit> Hits(const TVsRef& ref) {
    EXPECT_EQ(ref.HitStarts.size(), ref.HitEnds.size());
    EXPECT_EQ(ref.HitStarts.size(), ref.HitWords.size());
    std::vector<THit> hits;
    for (size_t i = 0; i < ref.HitStarts.size(); ++i)
        hits.push_back({ref.HitStarts[i], ref.HitEnds[i], ref.HitWords[i]});
    return hits;
}

std::vector<THit> HitsOf(const char* query, const QString& text, TOptions o = {}) {
    TaaSearchParser parser(Q(query), nullptr, nullptr, SearchOptions(o));
    TVsRef ref;
    parser.CollectHitRanges(text, ref);
    return Hits(ref);
}

TEST(HitRanges, FoldedGreekPointsIntoTheText) {
    const QString verse = Q("Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν");
    const int logos1 = int(verse.indexOf(Q("λόγος"))), logos2 = int(verse.lastIndexOf(Q("λόγος")));
    const int en1 = int(verse.indexOf(Q("ἦν"))), en2 = int(verse.lastIndexOf(Q("ἦν")));
    EXPECT_EQ(HitsOf("λογος ην", verse, {false, true}),
              (std::vector<THit>{{en1, en1 + 2, 1}, {logos1, logos1 + 5, 0}, {logos2, logos2 + 5, 0}, {en2, en2 + 2, 1}}));
    EXPECT_TRUE(HitsOf("λογος", verse).empty());

    // Decomposed text: the marks that folding drops stay inside the hit.
    const QString decomposed = Q("ὁ λο\u0301γος ἦν").normalized(QString::NormalizationForm_D);
    const int start = int(decomposed.indexOf(u'λ'));
    const int end = int(decomposed.indexOf(u' ', start));
    EXPECT_EQ(HitsOf("λογος", decomposed, {false, true}), (std::vector<THit>{{start, end, 0}}));
    EXPECT_EQ(HitsOf("λογ*", decomposed, {false, true}), (std::vector<THit>{{start, end, 0}}));
    const int last = int(decomposed.lastIndexOf(u'η'));
    EXPECT_EQ(HitsOf("ην", decomposed, {false, true}), (std::vector<THit>{{last, int(decomposed.size()), 0}}));
}

TEST(HitRanges, WordsNumberedOnceAndSortedByStart) {
    const QString verse = Q("gloves of love, loved love");
    EXPECT_EQ(HitsOf("love or love", verse), (std::vector<THit>{{1, 5, 0}, {10, 14, 0}, {16, 20, 0}, {22, 26, 0}}));
    EXPECT_EQ(HitsOf("love", verse, {true, false}), (std::vector<THit>{{10, 14, 0}, {22, 26, 0}}));
    EXPECT_EQ(HitsOf("of lov*", verse),
              (std::vector<THit>{{7, 9, 0}, {10, 14, 1}, {16, 21, 1}, {22, 26, 1}}));
    EXPECT_EQ(HitsOf("aa", Q("aaa")), (std::vector<THit>{{0, 2, 0}}));
    EXPECT_EQ(HitsOf("a", Q("aa")), (std::vector<THit>{{0, 1, 0}, {1, 2, 0}}));
}

TEST(HitRanges, TermsOfTagsAreListed) {
    TaaSearchParser parser(Q("G25 and m/V-PAI* and love and h430"), nullptr, nullptr, SearchOptions({false, true}));
    TVsRef ref;
    parser.CollectHitRanges(u"love", ref);
    EXPECT_EQ(ref.StrongTerms, (std::vector<std::string>{"G25", "H430"}));
    EXPECT_EQ(ref.MorphTerms, (std::vector<QString>{Q("V-PAI*")}));
    EXPECT_TRUE(ref.MorphFold);
    EXPECT_EQ(Hits(ref), (std::vector<THit>{{0, 4, 0}}));
}

TEST(HitRanges, EightBitText) {
    TaaSearchParser parser(Q("élie or lov*"), nullptr, nullptr, SearchOptions({false, true}));
    TVsRef ref;
    parser.CollectHitRanges8Bit(GlobalUtils::WideToCodePage(Q("ÉLIE loved Élie"), 1252), ref);
    EXPECT_EQ(Hits(ref), (std::vector<THit>{{0, 4, 0}, {5, 10, 1}, {11, 15, 0}}));
}

// A wildcard word of many stars makes the matcher give up on a long word
// (its limits): that verse holds no hit, and the search goes on.
TEST(HitRanges, AWordTooComplexForTheMatcherFindsNothing) {
    const std::string query = std::string(30, '*') + "x";
    const QString verse = Q("In the beginning x");
    EXPECT_TRUE(HitsOf(query.c_str(), verse).empty());
    EXPECT_FALSE(Holds("In the beginning x", query.c_str()));
    EXPECT_FALSE(Holds("In the beginning x", (query + " near x").c_str()));
}

} // namespace
