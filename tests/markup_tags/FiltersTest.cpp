/*
 * Runs tables of tagged text through each filter and compares the output string, plus flags, call
 * counts or positions where a filter reports them. ProcessTags splits the text and asks a handler
 * about each closed tag, so its tests bring small handlers whose answers show up in the output.
 * JoinPairedTags and SplitPairedTags work as a pair: the join moves block contents into a store
 * and the split puts them back in the same order, so text and store have to travel together.
 * Broken tags, such as a < without its >, appear in many tables because they count as text.
 */
#include "markup/tags/Filters.h"

#include "foundation/base/ovExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Filters;

namespace {

// Handlers that show what the tokenizer does with their answers.
TTagAction ReplaceByBrackets(const std::string&, std::string& out)
{
    // The second parameter carries the replacement, brackets included: x<y<WG25>z comes out as
    // x<y[]z.
    out = "[]";
    return TTagAction::Replace;
}

TTagAction KeepAll(const std::string&, std::string&)
{
    return TTagAction::Keep;
}

// Compares the whole tag text, so RF with attributes would not match, and case tells the opener
// from the closer. Other tags answer Keep even inside a hidden block, where they count as calls
// but are not written.
TTagAction HideFootnotes(const std::string& tag, std::string&)
{
    if (tag == "RF")
        return TTagAction::HideStart;
    if (tag == "Rf")
        return TTagAction::HideEnd;
    return TTagAction::Keep;
}

TEST(ProcessTags, AppliesHandlerResultsAndTreatsBrokenTagsAsText)
{
    const std::string longOpenTag = "a<" + std::string(40000, 'x');
    // Hiding works as a depth that starts at 0, and text between tags is normally written at 0
    // alone. In a<Rf>b<RF>c<Rf>d the stray Rf takes it to -1, so b is lost, RF brings it back to 0
    // for c, and the last Rf makes it -1 again. The d still appears, since what follows the last
    // tag is written at any depth; the same rule lets "note" through in the unclosed block.
    const struct {
        const char* name;
        std::string text;
        TTagHandler handler;
        std::string expected;
        bool hadText;
        int calls;
    } cases[] = {
        {"empty text", "", KeepAll, "", false, 0},
        {"open tag at the end is text", "a<b", ReplaceByBrackets, "a<b", true, 0},
        {"second < makes the first text", "x<y<WG25>z", ReplaceByBrackets, "x<y[]z", true, 1},
        {"stray > is text", "1 > 0", KeepAll, "1 > 0", true, 0},
        {"stray > alone sets no flag", ">", KeepAll, ">", false, 0},
        {"tag only sets no flag", "<WG1>", KeepAll, "<WG1>", false, 1},
        {"keep writes the tag as found", "a< b x=1 >c", KeepAll, "a< b x=1 >c", true, 1},
        {"hidden block", "a<RF>note<Rf>b", HideFootnotes, "ab", true, 2},
        {"unclosed hidden block hides up to its last tag", "a<RF>x<WG1>note", HideFootnotes, "anote", true, 2},
        {"text before a restarting < is written while hidden", "a<RF>n<o<Rf>b", HideFootnotes, "an<ob", true, 2},
        {"below zero writes nothing until zero again", "a<Rf>b<RF>c<Rf>d", HideFootnotes, "acd", true, 3},
        {"tag text longer than 32767 is text", longOpenTag, ReplaceByBrackets, longOpenTag, true, 0},
    };
    for (const auto& c : cases) {
        int calls = 0;
        bool hadText = false;
        // The old contents must go, even when the input is empty: the output is replaced, not
        // appended to.
        std::string out = "stale";
        ProcessTags(c.text, hadText, out, [&](const std::string& tag, std::string& o) {
            ++calls;
            return c.handler(tag, o);
        });
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(hadText, c.hadText) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST(ProcessTags, HandlerSeesTagTextAndLongTagsWhole)
{
    // The handler gets the text between the brackets, attributes included and brackets left out.
    // The second tag is 40003 characters long, which shows that a long tag is still passed whole
    // as long as its > exists.
    std::vector<std::string> seen;
    const std::string longTag = "RX " + std::string(40000, '1');
    bool hadText = false;
    std::string out;
    ProcessTags("a<RX 43.3.16 q=*>b<" + longTag + ">", hadText, out, [&](const std::string& tag, std::string&) {
        seen.push_back(tag);
        return TTagAction::Drop;
    });
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(seen, (std::vector<std::string>{"RX 43.3.16 q=*", longTag}));
}

TEST(ProcessTags, OutputMayBeTheInput)
{
    // ProcessTags discards what its output held before, so with one string in both roles it must
    // not lose input that it has yet to read.
    std::string text = "a<b>c";
    bool hadText = false;
    ProcessTags(text, hadText, text, ReplaceByBrackets);
    EXPECT_EQ(text, "a[]c");
}

TEST(StripTagsInPlace, HidesBlocksAndLeavesSeparators)
{
    // A separator tag or a hidden heading leaves one space, unless a space is already next to it
    // or the text ends there. The positions list the spaces that were added, each as the offset
    // just after the space in the stripped text: word<CM>next gives 5, the index of n. Notes and
    // NB blocks vanish without a space, along with separators inside them. A stray Rf does not
    // push the depth below zero here, so a<Rf>b<RF>c<Rf>d keeps b and d and hides only c.
    const struct {
        const char* text;
        const char* expected;
        std::vector<int> positions;
    } cases[] = {
        {"word<CM>next", "word next", {5}},
        {"word <CM>next", "word next", {}},
        {"word<CM> next", "word next", {}},
        {"a<CM>b<CL>c<CI>d", "a b c d", {2, 4, 6}},
        {"a<CM><CL>b", "a b", {2}},
        {"a< CMx q=1>b", "a b", {2}},
        {"word<CM>", "word", {}},
        {"a<TS>Title<Ts>b", "a b", {2}},
        {"a<TS4>Title<Ts4>b", "a b", {2}},
        {"a<RF q=1>note<Rf>b", "ab", {}},
        {"a<NB>x<RF>y<Rf>z<Nb>b", "ab", {}},
        {"a<NB>x<CM>y<Nb>b", "ab", {}},
        {"a<Rf>b<RF>c<Rf>d", "abd", {}},
        {"<FI>the<Fi> <WG1722>word<FR>s<Fr>", "the words", {}},
        {"1 > 0", "1 > 0", {}},
        {"1 <2", "1 <2", {}},
        {"a<b<CM>c", "a<b c", {4}},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        std::vector<int> positions;
        StripTagsInPlace(text, &positions);
        EXPECT_EQ(text, c.expected) << c.text;
        EXPECT_EQ(positions, c.positions) << c.text;
    }

    std::string longOpenTag = "a<" + std::string(40000, 'x');
    std::string text = longOpenTag;
    // The positions argument may be left out.
    StripTagsInPlace(text);
    EXPECT_EQ(text, longOpenTag);
}

TEST(RemoveTags, DropsEveryTagAndAngleBracket)
{
    // Tags go but the text inside blocks stays, so a note's words join the verse. Brackets that
    // belong to no tag are dropped too: in <R<b> the second < starts afresh, <b> is removed as a
    // tag, and of the unfinished <R only the R is left.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a<b>c", "ac"},
        {"a<RF>note<Rf>b<CM>", "anoteb"},
        {"1 > 0", "1  0"},
        {"a<b<c>d", "abd"},
        {"<R<b>", "R"},
        {"a<b", "ab"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        RemoveTags(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(StripTags, KeepsStrongsTagsAndHidesLowHeadingsNotesAndBlocks)
{
    // WG and WH tags stay in the output, while WT tags go, WTG among them. Headings TS and TS3 are
    // hidden with their text, but TS4 loses only its tags and Head runs straight into the next
    // word, as no separators are added.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"In<WG1722> the <TS4>Head<Ts4>beginning", "In<WG1722> the Headbeginning"},
        {"a<TS>H<Ts>b<TS3>H<Ts3>c", "abc"},
        {"a<RF q=1>note<Rf>b<NB toggle=x>n<Nb>c", "abc"},
        {"God<WH430x> said<WT3-VQW-3MS l=x>", "God<WH430x> said"},
        {"a<X>b<FI>c<Fi>", "abc"},
        {"a<WTG>b", "ab"},
    };
    for (const auto& c : cases) {
        std::string out;
        StripTags(c.text, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(ContainsHtmlTags, MatchesHtmlNamesIgnoringCase)
{
    // The name has to match in full, so FR and BR/ are not taken for HTML names, and neither is a
    // closing /p. A tag without its > is not looked at, and a later < restarts the search, which
    // is how <<<x <a href=x> is found.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"<P>text", true},
        {"<font color=red>", true},
        {"a <BR/> b", false}, // the name is "BR/"
        {"a <Br> b", true},
        {"<<<x <a href=x>", true},
        {"<FR>text<Fr>", false},
        {"</p>", false},
        {"<p", false},
        {"", false},
        {"<TS>Head<Ts>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsHtmlTags(c.text), c.expected) << c.text;
}

TEST(FirstWord, SkipsNonWordCharactersAndTakesTheRun)
{
    // Letters, digits, underscore, hyphen, dot and slash belong to a word, while a space, = or :
    // ends it. Anything else in front is skipped, and text without a word character gives an empty
    // string.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"RX 43.3.16", "RX"}, {"/font", "/font"}, {"br/", "br/"},     {"  *WG25 x", "WG25"},
        {"font color=red", "font"}, {"", ""}, {"!!", ""}, {"a_b-c.d/e:f", "a_b-c.d/e"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstWord(c.text), c.expected) << c.text;
}

TEST(JoinPairedTags, TurnsBlocksIntoTokensAndSplitRestoresThem)
{
    // A token keeps the opener and closer and puts one dot for each byte of content between two
    // tildes, so "note" becomes four dots. A block ends at the first matching closer and must not
    // contain a line end. Heading digits 1 to 6 need not agree, so TS1 pairs with Ts3, but TS7 or
    // a heading with attributes is no opener. Blocks inside a joined block go into the store as
    // part of its content.
    const struct {
        const char* text;
        const char* joined;
        std::vector<std::string> store;
    } cases[] = {
        {"a<RF q=a>note<Rf>b", "a<RF q=a~....~Rf>b", {"note"}},
        {"<NB toggle=x>x<Nb>", "<NB toggle=x~.~Nb>", {"x"}},
        {"<TS>Head<Ts>In<TS2>x<Ts2>", "<TS~....~Ts>In<TS2~.~Ts2>", {"Head", "x"}},
        {"<TS1>H<Ts3>", "<TS1~.~Ts3>", {"H"}},
        {"<TS1 x=1>H<Ts1>", "<TS1 x=1>H<Ts1>", {}},
        {"<TS7>H<Ts>", "<TS7>H<Ts>", {}},
        {"<RF>a\nb<Rf>", "<RF>a\nb<Rf>", {}},
        {"<RF>a<Rf>b<Rf>", "<RF~.~Rf>b<Rf>", {"a"}},
        {"<NB>x<RF>y<Rf>z<Nb>", "<NB~...........~Nb>", {"x<RF>y<Rf>z"}},
        {"<RF><Rf>", "<RF~~Rf>", {""}},
        {"<RF q=\"a b\">F<FI>x<Fi><Rf>", "<RF q=\"a b\"~..........~Rf>", {"F<FI>x<Fi>"}},
        {"plain <FI>text<Fi>", "plain <FI>text<Fi>", {}},
        // Openers left open before and between blocks, a line end between.
        {"<RF>a\n<NB>b<TS>c<RF>d<Rf>", "<RF>a\n<NB>b<TS>c<RF~.~Rf>", {"d"}},
        {"<NB>x\n<RF q=1>y<Rf><Nb>", "<NB>x\n<RF q=1~.~Rf><Nb>", {"y"}},
        {"<TS>a<TS3>b<Ts3\n<TS>c<Ts>", "<TS>a<TS3>b<Ts3\n<TS~.~Ts>", {"c"}},
        {"<RF x<NB y>z<Nb>", "<RF x<NB y~.~Nb>", {"z"}},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The join must empty the store first, or the split would hand out the old entry as the
        // first content.
        std::vector<std::string> store = {"left over"};
        JoinPairedTags(text, store);
        EXPECT_EQ(text, c.joined) << c.text;
        EXPECT_EQ(store, c.store) << c.text;
        SplitPairedTags(text, store);
        EXPECT_EQ(text, c.text) << c.text;
    }
}

TEST(SplitPairedTags, KeepsTagsInsertedAroundTokens)
{
    std::string text = "In<RF q=1>a note<Rf> the beginning<TS>Head<Ts>";
    std::vector<std::string> store;
    JoinPairedTags(text, store);
    ASSERT_EQ(text, "In<RF q=1~......~Rf> the beginning<TS~....~Ts>");
    // Tokens are found by their form and not by their offset, so markup may be inserted around
    // them between the join and the split. Their order has to stay the same, because contents are
    // handed out from left to right.
    text = "<b>In<RF q=1~......~Rf> the</b> beginning<TS~....~Ts>";
    SplitPairedTags(text, store);
    EXPECT_EQ(text, "<b>In<RF q=1>a note<Rf> the</b> beginning<TS>Head<Ts>");
}

TEST(JoinPairedTags, TextHoldingATokensFormIsLeftAsItIs)
{
    // Damaged module text: joined, it would hold a token too many.
    const char* texts[] = {
        "<RF~..~Rf>",
        "<RF>x<Rf>a<RF~..~Rf>",
        "a<RF>x<Rf>b<NB q~~Nb>",
        "<TS2~~Ts2>a<TS>h<Ts>",
    };
    for (const char* t : texts) {
        std::string text = t;
        std::vector<std::string> store = {"left over"};
        JoinPairedTags(text, store);
        EXPECT_EQ(text, t);
        EXPECT_TRUE(store.empty()) << t;
        // With an empty store the split leaves token-like text alone instead of reporting a
        // missing content, so the refused join makes a clean round trip.
        SplitPairedTags(text, store);
        EXPECT_EQ(text, t);
    }
}

TEST(SplitPairedTags, MoreTokensThanContentsIsARangeError)
{
    std::string text = "<RF~..~Rf><RF~..~Rf>";
    const std::vector<std::string> store = {"ab"};
    EXPECT_THROW(SplitPairedTags(text, store), ERangeError);
    // The first token had its content, yet even that one is not filled in: a failed split leaves
    // the text as it was.
    EXPECT_EQ(text, "<RF~..~Rf><RF~..~Rf>");
}

} // namespace
