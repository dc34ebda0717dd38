/*
 * Turns query strings into parsers and compares what they hold with literal texts, in three forms:
 * the postfix chain of items, the operator tree and the RTF rendering. Small helpers write chain
 * and tree as strings, so a table row can state a whole expected result and a failing row is named
 * by its query. Parsing happens while the parser is being constructed, so a malformed query shows
 * up as an exception and not as an empty result. Other tests cover the compiled wildcard
 * expressions, the keyword lookup and the nesting limit.
 */
#include "search/SearchBnfParser.h"

#include "foundation/text/pcre5.h"
#include "tests/support/TestStrings.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>

namespace {

// QString stores UTF-16 and toStdString converts it to UTF-8, so Greek or accented words compare
// byte for byte with the literals in the tables.
std::string Utf8(const QString& text) {
    return text.toStdString();
}

// A term or operator as the tests write it: words as parsed, Strong's
// numbers as they are, morphology terms with "m/", NEAR with its distance.
std::string ItemText(const TaaRPNNode& item) {
    // The kind decides which class the node is cast to, with no check at run time, so a new kind
    // must be added beside the class that really carries it. The "S:" and "m/" prefixes keep a tag
    // apart from a plain word of the same letters: "G25" gives "S:G25", while "G" stays "G".
    switch (item.Kind()) {
    case TaaRPNKind::Word:
        return Utf8(static_cast<const TaaRPNWord&>(item).Word());
    case TaaRPNKind::Strong:
        return "S:" + Utf8(static_cast<const TaaRPNWord&>(item).Word());
    case TaaRPNKind::Morph:
        return "m/" + Utf8(static_cast<const TaaRPNWord&>(item).Word());
    case TaaRPNKind::And:
        return "AND";
    case TaaRPNKind::Or:
        return "OR";
    case TaaRPNKind::Xor:
        return "XOR";
    case TaaRPNKind::Not:
        return "NOT";
    case TaaRPNKind::Xlat:
        return "TR";
    case TaaRPNKind::Near:
        return "NEARv" + std::to_string(static_cast<const TaaRPNOperator&>(item).Distance());
    case TaaRPNKind::NearW:
        return "NEARw" + std::to_string(static_cast<const TaaRPNOperator&>(item).Distance());
    }
    // Reached only for a kind the switch does not list. No table expects "?", so such a node fails
    // its comparison.
    return "?";
}

// The chain, items separated by "|".
std::string RpnText(const TaaSearchParser& parser) {
    std::string out;
    // An empty query has a null first item, which leaves the text empty. The separator goes in
    // only once something has been written, so there is no leading "|".
    for (const TaaRPNNode* item = parser.Items(); item; item = item->Next())
        out += (out.empty() ? "" : "|") + ItemText(*item);
    return out;
}

// The tree as OP(left, right), NOT(right).
std::string TreeText(const TaaRPNNode* item) {
    // Covers the null root of an empty query, and a missing operand too, which would show up as a
    // gap beside the comma.
    if (!item)
        return "";
    if (item->IsTerm())
        return ItemText(*item);
    // NOT keeps its single operand on the right, so the left side is not printed for it.
    if (item->Kind() == TaaRPNKind::Not)
        return "NOT(" + TreeText(item->Right()) + ")";
    // Operands are written by recursion, so brackets show the grouping: "a b or c" comes out as
    // "AND(a, OR(b, c))".
    return ItemText(*item) + "(" + TreeText(item->Left()) + ", " + TreeText(item->Right()) + ")";
}

// The two default distances differ on purpose: NEARv3 or NEARw30 in a result tells both which unit
// was chosen and that no distance was typed. Called without arguments it means AND between words,
// NEAR by verses and no folding.
TaaSearchOptions Options(bool defaultOr = false, bool nearMeansVerses = true, bool ignoreCase = false) {
    TaaSearchOptions options;
    options.DefaultOperator = defaultOr ? TaaDefaultOperator::Or : TaaDefaultOperator::And;
    options.NearMeansVerses = nearMeansVerses;
    options.IgnoreCaseAndDiacritics = ignoreCase;
    options.NearVerseDistance = 3;
    options.NearWordDistance = 30;
    return options;
}

// A malformed query throws out of this call, so the error tests wrap it directly. Elsewhere the
// result is held while raw node pointers from Items() or Root() are in use.
std::unique_ptr<TaaSearchParser> Parse(const char* query, const TaaSearchOptions& options = Options()) {
    return std::make_unique<TaaSearchParser>(Q(query), nullptr, nullptr, options);
}

// Operators group to the right, so the operands of an unbracketed query come first in the chain
// and the operators pile up behind them: "a or b and c" gives "a|b|c|AND|OR". A bracket closes its
// group early, so "(a or b) and c" puts OR before c.
TEST(QueryParser, QueriesGiveTheChainAndTheTree) {
    // Each row carries its own options, as the same text can read differently: "a near7 b" counts
    // words once nearMeansVerses is false, while "a #5 b" and "a nearv5 b" stay with verses. Case
    // matters for morphology terms: "m/N-NSM&x" keeps "&x" in the tag, "M/N-NSM&x" ends the tag at
    // the operator. "nearly" counts as NEAR unless a backslash or quotes make it a word.
    const struct {
        const char* query;
        TaaSearchOptions options;
        const char* rpn;
        const char* tree;
    } cases[] = {
        {"", Options(), "", ""},
        {"   ", Options(), "", ""},
        {"faith", Options(), "faith", "faith"},
        // side by side: the default operator
        {"a b c", Options(true), "a|b|c|OR|OR", "OR(a, OR(b, c))"},
        {"a b c", Options(), "a|b|c|AND|AND", "AND(a, AND(b, c))"},
        {"a b or c", Options(), "a|b|c|OR|AND", "AND(a, OR(b, c))"},
        // one precedence, grouping to the right
        {"a and b or c", Options(), "a|b|c|OR|AND", "AND(a, OR(b, c))"},
        {"a or b and c", Options(), "a|b|c|AND|OR", "OR(a, AND(b, c))"},
        {"(a or b) and c", Options(), "a|b|OR|c|AND", "AND(OR(a, b), c)"},
        {"(a or b) c", Options(true), "a|b|OR|c|OR", "OR(OR(a, b), c)"},
        {"a & b | c ^ d > e", Options(), "a|b|c|d|e|TR|XOR|OR|AND", "AND(a, OR(b, XOR(c, TR(d, e))))"},
        {"a XoR b", Options(), "a|b|XOR", "XOR(a, b)"},
        {"G25 tr love", Options(), "S:G25|love|TR", "TR(S:G25, love)"},
        // NOT binds to the term after it
        {"not a and b", Options(), "a|NOT|b|AND", "AND(NOT(a), b)"},
        {"a not b", Options(), "a|b|NOT|AND", "AND(a, NOT(b))"},
        {"~~a", Options(), "a|NOT|NOT", "NOT(NOT(a))"},
        {"not (a or b)", Options(), "a|b|OR|NOT", "NOT(OR(a, b))"},
        // what is left after the expression is ignored
        {"a)", Options(), "a", "a"},
        {"a) b", Options(), "a", "a"},
        // an empty phrase reads as the end of the query
        {"\"\" a", Options(), "", ""},
        {"a \"\" b", Options(), "a", "a"},
        // phrases and escapes
        {"\"love one another\" faith", Options(), "love one another|faith|AND", "AND(love one another, faith)"},
        {"\"a (b) & c", Options(), "a (b) & c", "a (b) & c"},
        {"\\and", Options(), "and", "and"},
        {"\\nearly", Options(), "nearly", "nearly"},
        {"\"\\near the sea\"", Options(), "near the sea", "near the sea"},
        // inside quotes operators and brackets are words
        {"a \")\" b", Options(), "a|)|b|AND|AND", "AND(a, AND(), b))"},
        {"(a \")\") b", Options(), "a|)|AND|b|AND", "AND(AND(a, )), b)"},
        {"\"(\" a", Options(), "(|a|AND", "AND((, a)"},
        {"\"not\" a", Options(), "not|a|AND", "AND(not, a)"},
        {"a \"~\"", Options(), "a|~|AND", "AND(a, ~)"},
        {"a \"and\" b", Options(true), "a|and|b|OR|OR", "OR(a, OR(and, b))"},
        {"\"and\"", Options(), "and", "and"},
        {"\"near the sea\"", Options(), "near the sea", "near the sea"},
        {"a \"#5\" b", Options(), "a|#5|b|AND|AND", "AND(a, AND(#5, b))"},
        {"a\\ b", Options(), "a\\|b|AND", "AND(a\\, b)"},
        {"a\\&b", Options(), "a\\&b", "a\\&b"},
        {"\\#3", Options(true, true), "#3", "#3"},
        {"a\"b", Options(), "a\"b", "a\"b"},
        {"tab\tand", Options(), "tab\tand", "tab\tand"},
        // Strong's numbers and morphology terms
        {"G25 h1234", Options(), "S:G25|S:H1234|AND", "AND(S:G25, S:H1234)"},
        {"G Gx g2x", Options(), "G|Gx|S:G2X|AND|AND", "AND(G, AND(Gx, S:G2X))"},
        {"m/N-NSM&x", Options(), "m/N-NSM&x", "m/N-NSM&x"},
        {"M/N-NSM&x", Options(), "m/N-NSM|x|AND", "AND(m/N-NSM, x)"},
        {"m/love@V-*", Options(), "m/love@V-*", "m/love@V-*"},
        {"\"G25\"", Options(), "S:G25", "S:G25"},
        {"m/", Options(), "m/", "m/"},
        // NEAR by verses and by words
        {"a near b", Options(), "a|b|NEARv3", "NEARv3(a, b)"},
        {"a # b", Options(), "a|b|NEARv3", "NEARv3(a, b)"},
        {"a NEAR0 b", Options(), "a|b|NEARv0", "NEARv0(a, b)"},
        {"a nearv5 b", Options(), "a|b|NEARv5", "NEARv5(a, b)"},
        {"a #5 b", Options(), "a|b|NEARv5", "NEARv5(a, b)"},
        {"a#5b", Options(), "a|b|NEARv5", "NEARv5(a, b)"},
        {"a nearw12 b", Options(), "a|b|NEARw12", "NEARw12(a, b)"},
        {"a @12 b", Options(), "a|b|NEARw12", "NEARw12(a, b)"},
        {"a @ b", Options(), "a|b|NEARw30", "NEARw30(a, b)"},
        {"a near b", Options(false, false), "a|b|NEARw30", "NEARw30(a, b)"},
        {"a near7 b", Options(false, false), "a|b|NEARw7", "NEARw7(a, b)"},
        {"a nearw b", Options(false, false), "a|b|NEARw30", "NEARw30(a, b)"},
        {"a nearv5 b", Options(false, false), "a|b|NEARv5", "NEARv5(a, b)"},
        {"a #5 b", Options(false, false), "a|b|NEARv5", "NEARv5(a, b)"},
        {"a nearly b", Options(), "a|b|NEARv3", "NEARv3(a, b)"},
        // distances beyond any Bible are taken as the largest
        {"a near99999999999999999999 b", Options(), "a|b|NEARv31102", "NEARv31102(a, b)"},
        {"a nearw40000 b", Options(), "a|b|NEARw32767", "NEARw32767(a, b)"},
        // folding of words, not of tags
        {"Élie M/X-É", Options(false, true, true), "elie|m/X-É|AND", "AND(elie, m/X-É)"},
        {"“Don’t”", Options(false, true, true), "'don't'", "'don't'"},
    };
    for (const auto& c : cases) {
        const auto parser = Parse(c.query, c.options);
        EXPECT_EQ(RpnText(*parser), c.rpn) << c.query;
        EXPECT_EQ(TreeText(parser->Root()), c.tree) << c.query;
        // Both texts are empty for a null pointer, but also for a node without text. This check
        // makes sure that chain and tree are null together.
        EXPECT_EQ(parser->Items() == nullptr, parser->Root() == nullptr) << c.query;
    }
}

// The errors share one exception class, so the message is compared as well. An operator at the end
// lacks its final word, while an operator where a term should stand is reported as used as a
// search word: "a and" against "a or or".
TEST(QueryParser, MalformedQueriesRaiseTheirError) {
    const char* const missingClose = "TaaSearchParser: missing close parenthesis in phrase";
    const char* const missingFinal = "TaaSearchParser: missing final search word";
    const char* const operatorUsed = "TaaSearchParser: operator used as search word";
    const struct {
        const char* query;
        // Only the last row sets this to false. The same query with NEAR by verses parses to the
        // plain word "#3" in the table of valid queries.
        bool nearMeansVerses;
        const char* error;
    } cases[] = {
        {"(a or b", true, missingClose},
        {"()", true, missingClose}, // ")" is read as a word
        {"(a \"\" b)", true, missingClose},
        {"a and", true, missingFinal},
        {"not", true, missingFinal},
        {"(", true, missingFinal},
        {"a (", true, missingFinal},
        {"come nearly", true, missingFinal},
        {"a and \"\"", true, missingFinal},
        {"and", true, operatorUsed},
        {"a or or", true, operatorUsed},
        {"not ~", true, missingFinal}, // a second NOT
        {"a near #", true, operatorUsed},
        {"(a \")\"", true, missingClose},
        {"nearly", true, operatorUsed},
        {"\\#3", false, operatorUsed}, // "#3" satisfies the unanchored NEAR-by-verses test
    };
    for (const auto& c : cases) {
        try {
            Parse(c.query, Options(false, c.nearMeansVerses));
            // Without this a query that parsed by mistake would pass unnoticed. It does not end
            // the test, so the remaining rows still run.
            ADD_FAILURE() << c.query << " parsed";
        } catch (const BooleanSearchParseException& e) {
            // Compares the characters of the two messages; EXPECT_EQ on C strings would compare
            // addresses.
            EXPECT_STREQ(e.what(), c.error) << c.query;
        }
    }
}

// Brackets, chained words and repeated NOTs all count towards the limit. The bracket cases place
// it only roughly: 200 levels must pass and 1001 must fail.
TEST(QueryParser, NestingBeyondTheLimitIsRefused) {
    const std::string deep = std::string(1001, '(') + "a" + std::string(1001, ')');
    EXPECT_THROW(Parse(deep.c_str()), BooleanSearchParseException);
    const std::string shallow = std::string(200, '(') + "a" + std::string(200, ')');
    // Brackets only group and add no item, so 200 pairs around "a" leave a chain of one word.
    EXPECT_EQ(RpnText(*Parse(shallow.c_str())), "a");

    // There are no brackets here, but the default operator groups to the right, so each further
    // word nests one level deeper.
    std::string longChain;
    for (int i = 0; i < 1200; ++i)
        longChain += "w ";
    EXPECT_THROW(Parse(longChain.c_str()), BooleanSearchParseException);
    // Each "~" takes the next one as its operand, which makes a nest of 1200 NOTs around a single
    // word.
    std::string nots(1200, '~');
    nots += "a";
    EXPECT_THROW(Parse(nots.c_str()), BooleanSearchParseException);
}

// The number goes into the tag expression unescaped. "G2\p" would leave "\p" in front of "[xs]",
// which is no valid property escape, so the query is refused; the dot in "G2." stays a working
// pattern character.
TEST(QueryParser, StrongsNumberThatIsNoPatternIsRefused) {
    EXPECT_THROW(Parse("G2\\p"), BooleanSearchParseException);
    const auto parser = Parse("G2.");
    EXPECT_EQ(static_cast<const TaaRPNTag_Strong*>(parser->Root())->TagRegex()->GetPattern(), "<WG2.[xs]?>");
}

// In the expression "*" becomes a run of letters or marks, possibly empty, and "?" exactly one,
// while other special characters are escaped. A non-letter or the start of the text must come
// before the word; what follows is only looked at and not consumed. The match pattern stays
// unescaped and gets a star at each end that has none: "a.b?" gives "*a.b?*", "lov*" gives
// "*lov*".
TEST(QueryParser, WildcardWordsCompileToAWholeWordExpression) {
    const struct {
        const char* query;
        const char* expression;
        const char* matchPattern;
    } cases[] = {
        {"lov*", R"((\p{^L}|\A)(?P<match>lov([\pL\pM]*))(?=(\p{^L}|\Z)))", "*lov*"},
        {"*ove", R"((\p{^L}|\A)(?P<match>([\pL\pM]*)ove)(?=(\p{^L}|\Z)))", "*ove*"},
        {"a.b?", R"((\p{^L}|\A)(?P<match>a\.b[\pL\pM])(?=(\p{^L}|\Z)))", "*a.b?*"},
        {"\"[x]+(y)$*\"", R"((\p{^L}|\A)(?P<match>\[x\]\+\(y\)\$([\pL\pM]*))(?=(\p{^L}|\Z)))", "*[x]+(y)$*"},
        {"ἀγ*", R"((\p{^L}|\A)(?P<match>ἀγ([\pL\pM]*))(?=(\p{^L}|\Z)))", "*ἀγ*"},
    };
    for (const auto& c : cases) {
        const auto parser = Parse(c.query);
        const auto* word = static_cast<const TaaRPNWord*>(parser->Root());
        // Has to be ASSERT: a word without wildcards has a null Regex(), and the next lines
        // dereference it.
        ASSERT_TRUE(word->Wildcard()) << c.query;
        EXPECT_EQ(word->Regex()->GetPattern(), c.expression) << c.query;
        EXPECT_EQ(Utf8(word->MatchPattern()), c.matchPattern) << c.query;
        // The mask picks out three bits and the expected value holds two of them, so this also
        // proves that Caseless is off. Other option bits are not looked at.
        EXPECT_EQ(word->Regex()->GetOptions() & (RegexOptions::UTF8 | RegexOptions::Ungreedy | RegexOptions::Caseless),
                  RegexOptions::UTF8 | RegexOptions::Ungreedy)
            << c.query;
    }
    const auto plain = Parse("love");
    EXPECT_FALSE(static_cast<const TaaRPNWord*>(plain->Root())->Wildcard());
    // Plain words get no expression at all, so callers must ask Wildcard() or test for null before
    // using Regex().
    EXPECT_EQ(static_cast<const TaaRPNWord*>(plain->Root())->Regex(), nullptr);
}

TEST(QueryParser, KeywordsAreKnownWithoutRegardToCase) {
    for (const char* word : {"and", "OR", "Xor", "not", "NEAR", "nearw", "NearV", "tr"})
        EXPECT_TRUE(TaaSearchParser::IsKeyword(Q(word))) << word;
    // The lookup takes whole keywords only. "near5" and "nearly" are refused here although the
    // parser reads both as NEAR within a query, and a symbol such as "&" is no keyword either.
    for (const char* word : {"&", "near5", "nearly", "andy", "", "t"})
        EXPECT_FALSE(TaaSearchParser::IsKeyword(Q(word))) << word;
}

// ---------------------------------------------------------------------------

const std::string RtfHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang0{\\fonttbl{\\f0\\fcharset0 Default;}"
                              "{\\f1\\fcharset0 Gentium;}{\\f2\\fcharset0 Arial;}}"
                              "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red100\\green204\\blue20;"
                              "\\red255\\green102\\blue54;\\red180\\green103\\blue51;\\red18\\green192\\blue192;"
                              "\\red130\\green130\\blue130;}";

// Strips the fixed frame from the RTF so that rows need to hold only the rendered query. The
// prefix, font and empty trailer passed here must agree with the head built below.
std::string Body(const char* query, bool large = false, const TaaSearchOptions& options = Options()) {
    const std::string rtf = Parse(query, options)->GetParsedRtf("PRE", "Gentium", large, "");
    const std::string head = RtfHeader + "\\uc1\\f0\\fs18{PRE\\f1\\fs18\\qc ";
    EXPECT_EQ(rtf.substr(0, head.size()), head) << query;
    // One brace closes the group opened before the prefix, the other the document. A trailer would
    // stand between them, so this check relies on the empty one.
    EXPECT_EQ(rtf.substr(rtf.size() - 2), "}}") << query;
    return rtf.substr(head.size(), rtf.size() - head.size() - 2);
}

// Prefix and trailer are inserted as they are, so their RTF codes keep working, whereas braces
// inside a search term are escaped. An empty query still gives the complete frame around an empty
// body.
TEST(ParsedRtf, DocumentHoldsFontsColoursPrefixAndTrailer) {
    const std::string rtf = Parse("a")->GetParsedRtf("Search {\\cf1 KJV} for:\\par ", "Gentium", false, "TRAIL");
    EXPECT_EQ(rtf, RtfHeader + "\\uc1\\f0\\fs18{Search {\\cf1 KJV} for:\\par \\f1\\fs18\\qc {\\fs20\\b0 a}}TRAIL}");
    EXPECT_EQ(Parse("")->GetParsedRtf("", "Gentium", false, ""),
              RtfHeader + "\\uc1\\f0\\fs18{\\f1\\fs18\\qc }}");
}

TEST(ParsedRtf, TermsAndOperators) {
    const struct {
        const char* query;
        bool large;
        const char* body;
    } cases[] = {
        {"a", true, "{\\fs30\\b0 a}"},
        {"not a", false, "{\\x\\fs18\\cf2 NOT} {\\fs20\\b0 a}"},
        {"a b", false, "{\\fs20\\b0 a} {\\x\\fs18\\cf2 AND} {\\fs20\\b0 b}"},
        {"a xor b", false, "{\\fs20\\b0 a} {\\x\\fs18\\cf2 XOR} {\\fs20\\b0 b}"},
        {"G25 tr m/V-PAI", false,
         "{\\cf4 {\\fs20\\b0 G25}} {\\x\\fs18\\cf2 TRANSLATED} {\\cf4 {\\fs20\\b0 morph:V-PAI}}"},
        {"a near5 b", false, "{\\fs20\\b0 a} {\\x\\fs18\\cf2 NEARv5} {\\fs20\\b0 b}"},
        {"a @7 b", false, "{\\fs20\\b0 a} {\\x\\fs18\\cf2 NEARw7} {\\fs20\\b0 b}"},
        // a blank or a no-break space quotes the term; RTF characters are
        // escaped, others than ASCII written as \u
        {"\"love one\"", false, "{\\fs20\\b0 \"love one\"}"},
        {"\"a\xC2\xA0z\"", false, "{\\fs20\\b0 \"a\\u160?z\"}"},
        {"a{b}\\c", false, "{\\fs20\\b0 a\\{b\\}\\\\c}"},
        {"λόγος", false, "{\\fs20\\b0 \\u955?\\u972?\\u947?\\u959?\\u962?}"},
        {"\"m/a b\"", false, "{\\cf4 {\\fs20\\b0 morph:\"a b\"}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(c.query, c.large), c.body) << c.query;
}

TEST(ParsedRtf, BracketsTakeAColourPerDepthFromTheSecondLevel) {
    // The outermost operator gets no brackets, so the first pair appears at depth 2.
    EXPECT_EQ(Body("a and (b or c)"), "{\\fs20\\b0 a} {\\x\\fs18\\cf2 AND} {\\fs20\\cf3 (}{\\fs20\\b0 b} "
                                      "{\\x\\fs18\\cf2 OR} {\\fs20\\b0 c}{\\fs20\\cf3)}");
    // Right-grouped chains nest one level per operator: depth 2 is colour
    // 3, then 4, 5, 6, and depth 6 comes round to colour 1.
    const std::string body = Body("a b c d e f g h");
    std::string opened, closed;
    // Stepping on by one character is enough, as the next search cannot find the same "\cf" again.
    for (size_t at = 0; (at = body.find("\\cf", at)) != std::string::npos; ++at) {
        // Reads a single digit, which is enough while the colour table has fewer than ten entries.
        const char colour = body[at + 3];
        // An opening bracket follows its colour code after a blank, a closing one directly.
        // Operators use "\cf2 " followed by a letter, so they match neither test and are left out.
        if (body.compare(at + 4, 2, " (") == 0)
            opened += colour;
        else if (body.compare(at + 4, 1, ")") == 0)
            closed += colour;
    }
    // Eight words make seven operators, and all but the outermost are bracketed, which gives six
    // pairs at depths 2 to 7. Depth 7 takes colour 2.
    EXPECT_EQ(opened, "345612");
    // All brackets close together at the end, innermost first, so the colours come back in reverse
    // order.
    EXPECT_EQ(closed, "216543");
}

} // namespace
