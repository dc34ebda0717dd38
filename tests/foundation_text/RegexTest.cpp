/*
 * Compiles short patterns through the RegexCreate family, runs them on literal subjects and
 * compares offsets, texts and messages with values worked out by hand. Matching, groups,
 * replacement, splitting, pattern information and error texts come first; the RegexLocale tests
 * then cover the character tables that a locale name selects. Offsets and lengths count bytes,
 * also in UTF-8 mode. Two helpers serve the tests: one copies a string collection into a vector,
 * the other turns an expected exception into its message. The library header is included as well,
 * because one test compares our tables with those the library builds itself.
 */
#include "foundation/text/RegexLocale.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"

#include <gtest/gtest.h>

// Must stand before the include: pcre2.h refuses to compile without a width, and 8 makes the plain
// names such as pcre2_maketables stand for the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <clocale>
#include <cstring>
#include <vector>

namespace {

// Copies the items out in order, so that a whole result can be compared, and printed on failure,
// as one vector.
std::vector<std::string> Pieces(const IStringCollection& c) {
    std::vector<std::string> result;
    for (int i = 0; i < c.Count(); ++i)
        result.push_back(c.Item(i));
    return result;
}

// Returns the message of an E, or of a class derived from it, thrown by f. An exception of another
// type passes through and fails the test; no exception at all gives a marker text that matches no
// expected message.
template <typename E>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception>";
}

TEST(Regex, MatchReportsGroupsAndTheTextAroundTheMatch) {
    auto re = RegexCreate("(\\d+)-(x)?(\\d+)");
    auto m = re->Match("ab12-34cd");
    ASSERT_TRUE(m->Success());
    // The match covers bytes 2 to 6 of "ab12-34cd": "12" at 2, the dash at 4, "34" at 5.
    EXPECT_EQ(m->Index(), 2);
    EXPECT_EQ(m->Length(), 5);
    EXPECT_EQ(m->Value(), "12-34");
    auto g = m->Groups();
    // Group 0, the whole match, plus the three in the pattern. Group 2 is counted although it took
    // no part.
    EXPECT_EQ(g->Count(), 4);
    EXPECT_EQ(g->Item(1)->Value(), "12");
    EXPECT_EQ(g->Item(3)->Index(), 5);
    EXPECT_FALSE(g->Item(2)->Success()) << "a group that did not take part";
    EXPECT_EQ(g->Item(2)->Index(), -1);
    EXPECT_EQ(g->Item(2)->Value(), "");
    // Two negative numbers name the text around the match: -1 what comes before it, -2 what
    // follows it.
    EXPECT_EQ(g->Item(-1)->Value(), "ab");
    EXPECT_EQ(g->Item(-2)->Value(), "cd");
    // A group number past the last gives an unsuccessful group, whereas an item past the end of a
    // match collection throws.
    EXPECT_FALSE(g->Item(4)->Success());
}

TEST(Regex, StartOffsetPastTheEndFailsQuietly) {
    // This pattern can match empty at the end, so offset 3, equal to the length, is a legal start
    // that succeeds. Offsets 4 and -1 lie outside the subject and give an unsuccessful match, not
    // an exception.
    auto re = RegexCreate("c?$");
    EXPECT_FALSE(re->Match("abc", 4)->Success());
    EXPECT_FALSE(re->Match("abc", -1)->Success());
    // A failed match has no groups, not even group 0.
    EXPECT_EQ(re->Match("abc", 4)->Groups()->Count(), 0);
    auto atEnd = re->Match("abc", 3);
    ASSERT_TRUE(atEnd->Success());
    EXPECT_EQ(atEnd->Index(), 3);
    EXPECT_EQ(atEnd->Length(), 0);
    EXPECT_TRUE(re->IsMatch("abc"));
    EXPECT_FALSE(RegexCreate("z")->IsMatch("abc"));
}

TEST(Regex, MatchOutlivesRegexAndSubject) {
    IMatchPtr m;
    std::shared_ptr<ICaptureGroup> group;
    {
        std::string subject = "key=value";
        auto re = RegexCreate("(\\w+)=(\\w+)");
        m = re->Match(subject);
        group = m->Groups()->Item(2);
        // Overwrites the text with a longer one before the string is destroyed: a group still
        // pointing into the caller's string could not read "value" afterwards.
        subject.assign("xxxxxxxxxxxxxxxxxxxxxxxx");
    }
    // With regex, subject and match all released, the group by itself has to keep the matched text
    // alive.
    m.reset();
    EXPECT_EQ(group->Value(), "value");
}

TEST(Regex, SuccessiveMatchesStepOverEmptyMatches) {
    // On "axb" this matches empty before "a", then "x" at 1, then empty at 2 and at the end, 3.
    // Replacing these four gives a dash, "a", two dashes, "b" and a dash.
    auto re = RegexCreate("x*");
    auto all = re->Matches("axb");
    ASSERT_EQ(all->Count(), 4);
    const int indexes[] = {0, 1, 2, 3};
    const int lengths[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(all->Item(i)->Index(), indexes[i]) << i;
        EXPECT_EQ(all->Item(i)->Length(), lengths[i]) << i;
    }
    EXPECT_THROW(all->Item(4), ERangeError);
    EXPECT_EQ(re->Replace("axb", "-"), "-a--b-");

    std::vector<int> seen;
    re->ForEachMatch("axb", [&](const IMatchPtr& m) { seen.push_back(m->Index()); });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    re->ForEachMatch("axb", TRegexMatchCallback()); // no callback: nothing happens
}

// An empty match found beyond the start of a search is reported once: the
// next search starts one character after it, not after the previous start.
TEST(Regex, EmptyMatchesAfterTheSearchStartAreReportedOnce) {
    // For "(?=b)" on "aab" the search from 0 finds the empty match at 2; a next search from 1
    // would find it again and write a second mark. In the Greek row the step after the match at
    // byte 2 has to cover both bytes of the second letter.
    const struct {
        const char* pattern;
        uint16_t options;
        const char* subject;
        const char* expected;
    } cases[] = {
        {"$", 0, "abc", "abc#"},
        {"(?=b)", 0, "aab", "aa#b"},
        {"\\b", 0, "ab cd", "#ab# #cd#"},
        {"(?=\xCE\xB2)", RegexOptions::UTF8, "\xCE\xB1\xCE\xB2", "\xCE\xB1#\xCE\xB2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegexCreateWithOptions(c.pattern, c.options)->Replace(c.subject, "#"), c.expected) << c.pattern;
    EXPECT_EQ(RegexCreate("(?=b)")->Matches("aab")->Count(), 1);
    std::vector<int> seen;
    // Starting at 1 drops the boundary at 0. Position 1 itself is no boundary, because the "a"
    // before the start offset is still seen.
    RegexCreate("\\b")->ForEachMatch("ab cd", 1, TRegexExecFlags::None,
                                      [&](const IMatchPtr& m) { seen.push_back(m->Index()); });
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 5})) << "from a start offset";
}

TEST(Regex, EmptyMatchInUTF8StepsOverWholeCharacters) {
    // The matches lie at bytes 0, 2, 3 and 5. Stepping a single byte after the empty match at 0
    // would land inside the two-byte letter.
    auto re = RegexCreateWithOptions("x*", RegexOptions::UTF8);
    EXPECT_EQ(re->Replace("\xCE\xB1x\xCE\xB2", "-"), "-\xCE\xB1--\xCE\xB2-");
}

TEST(Regex, Split) {
    // Texts captured by groups are placed between the pieces, while IncludeMatches places the
    // whole match there. In the last row group 1 took no part and adds nothing, not even an empty
    // piece. Empty pieces at the edges are kept, and an empty subject gives one empty piece.
    const struct {
        const char* pattern;
        const char* subject;
        uint8_t options;
        std::vector<std::string> expected;
    } cases[] = {
        {",", "a,b", 0, {"a", "b"}},
        {"(,)", "a,b", 0, {"a", ",", "b"}},
        {",", "a,b", RegexSplitOptions::IncludeMatches, {"a", ",", "b"}},
        {",", "", 0, {""}},
        {",", "abc", 0, {"abc"}},
        {",", ",a,", 0, {"", "a", ""}},
        {"(;)|(,)", "a,b", 0, {"a", ",", "b"}}, // only groups that took part
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pieces(*RegexCreate(c.pattern)->Split(c.subject, c.options)), c.expected)
            << c.pattern << " on " << c.subject;
}

TEST(Regex, ReplaceTemplateVariables) {
    // The text after the match is written with two apostrophes; a dollar with one apostrophe,
    // before an unknown letter or at the end is copied as it stands. "$+" takes the
    // highest-numbered group: the whole match where the pattern has none, and empty in the
    // "(a)(b)?" row, where group 2 took no part.
    const struct {
        const char* pattern;
        const char* subject;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"(\\w+) (\\w+)", "hello world", "$2-$1", "world-hello"},
        {"(\\w+) (\\w+)", "hello world", "$0!", "hello world!"},
        {"b", "abc", "[$$]", "a[$]c"},
        {"b", "abc", "[$&]", "a[b]c"},
        {"b", "abc", "[$`]", "a[a]c"},
        {"b", "abc", "[$'']", "a[c]c"},
        {"b", "abc", "[$']", "a[$']c"},
        {"b", "abc", "[$_]", "a[abc]c"},
        {"b", "abc", "[$+]", "a[b]c"},
        {"(a)(b)?", "a", "[$+]", "[]"},
        {"b", "abc", "[$x$]", "a[$x$]c"},
        {"(?P<y>\\d+)", "v12w", "<${y}>", "v<12>w"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegexCreate(c.pattern)->Replace(c.subject, c.replacement), c.expected)
            << c.pattern << " / " << c.replacement;
}

TEST(Regex, ReplaceTemplateErrors) {
    auto words = RegexCreate("(\\w+) (\\w+)");
    // The pattern has groups 1 and 2, so 3 is refused as soon as a match makes the template count.
    EXPECT_EQ(MessageOf<ERegexInvalidSubstitutionGroup>([&] { words->Replace("hello world", "$3"); }),
              "Invalid substitution variable $3");
    auto named = RegexCreate("(?P<y>\\d+)");
    EXPECT_EQ(MessageOf<ERegexBadGroupName>([&] { named->Replace("12", "${z}"); }), "Invalid group name 'z'");
    // A subject without a match never evaluates the template.
    EXPECT_EQ(words->Replace("nothing", "$9"), "nothing");
}

TEST(Regex, ReplaceWithEvaluator) {
    auto re = RegexCreate("\\d+");
    auto doubled = [](const IMatchPtr& m) { return std::to_string(2 * std::stoi(m->Value())); };
    EXPECT_EQ(re->Replace("a1b20c", TRegexMatchEvaluator(doubled)), "a2b40c");
    // An empty evaluator leaves the matches as they are.
    EXPECT_EQ(re->Replace("a1b20c", TRegexMatchEvaluator()), "a1b20c");
}

TEST(Regex, ReplaceWithinStopsAtItsLimit) {
    auto everyPlace = RegexCreate("");
    // The limit applies to the length of the whole result and is inclusive: "-a-b-" has 5
    // characters, so 5 passes and 4 throws. In the long case below ten copies of the subject
    // already make 1000000.
    EXPECT_EQ(everyPlace->ReplaceWithin("ab", "-", 5), "-a-b-");
    EXPECT_THROW(everyPlace->ReplaceWithin("ab", "-", 4), ERangeError);
    // The whole subject at every place: stopped long before the square of
    // the subject's length is built.
    EXPECT_THROW(everyPlace->ReplaceWithin(std::string(100000, 'a'), "$_", 1000000), ERangeError);
}

TEST(Regex, NamedGroupsAreCaseSensitive) {
    auto re = RegexCreate("(?P<Year>\\d{4})-(?P<Month>\\d\\d)");
    auto m = re->Match("on 2024-05");
    EXPECT_EQ(m->Groups()->ItemByName("Year")->Value(), "2024");
    EXPECT_EQ(m->Groups()->ItemByName("Month")->Index(), 8);
    // An unknown name must not end up as group number -1, which stands for the text before the
    // match, here "on ".
    auto missing = m->Groups()->ItemByName("year");
    EXPECT_FALSE(missing->Success());
    EXPECT_EQ(missing->Value(), "") << "not the text before the match";

    // The pattern information sits behind a second interface of the same object, reached by a cast
    // that gives null if the object lacks it.
    auto info = std::dynamic_pointer_cast<IRegexInfo>(re);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetNameCount(), 2);
    // Entries come in the order of their names, not of their group numbers: Month, group 2,
    // precedes Year, group 1.
    EXPECT_EQ(info->GetNameEntry(0), (std::pair<std::string, int>("Month", 2)));
    EXPECT_EQ(info->GetNameEntry(1), (std::pair<std::string, int>("Year", 1)));
    EXPECT_THROW(info->GetNameEntry(2), ERangeError);
    EXPECT_EQ(info->GetCaptureCount(), 2);
}

TEST(Regex, PatternInformation) {
    // In these rows -2 marks a pattern that can start only at the beginning of a line, -1 one
    // whose first byte is not fixed. A last literal of -1 means that none is recorded.
    const struct {
        const char* pattern;
        uint16_t options;
        int firstByte;
        int lastLiteral;
        int backrefMax;
    } cases[] = {
        {"abc", 0, 'a', 'c', 0},
        {"^x", RegexOptions::Multiline, -2, 'x', 0},
        {"[ab]c", 0, -1, 'c', 0},
        {"(a)\\1", 0, 'a', -1, 1},
    };
    for (const auto& c : cases) {
        auto info = std::dynamic_pointer_cast<IRegexInfo>(RegexCreateWithOptions(c.pattern, c.options));
        EXPECT_EQ(info->GetFirstByte(), c.firstByte) << c.pattern;
        EXPECT_EQ(info->GetLastLiteral(), c.lastLiteral) << c.pattern;
        EXPECT_EQ(info->GetBackrefMax(), c.backrefMax) << c.pattern;
        EXPECT_GT(info->GetCompiledSize(), 0) << c.pattern;
        EXPECT_EQ(info->GetPattern(), c.pattern);
        EXPECT_EQ(info->GetLocaleName(), "C");
    }
    auto info = std::dynamic_pointer_cast<IRegexInfo>(RegexCreate("[ab]c"));
    auto table = info->GetFirstTable();
    ASSERT_NE(table, nullptr);
    // The table holds one bit per byte value. 'a' is 97, so its bit is number 1 of byte 12; 'c' is
    // 99, bit 3 of the same byte, and stays clear because no match begins with it.
    EXPECT_TRUE(table['a' / 8] & (1 << ('a' % 8)));
    EXPECT_FALSE(table['c' / 8] & (1 << ('c' % 8)));
}

TEST(Regex, OptionsRoundTripAndChangeMatching) {
    const uint16_t options = RegexOptions::Caseless | RegexOptions::Multiline | RegexOptions::Ungreedy |
                             RegexOptions::UTF8 | RegexOptions::NoUTF8Check | RegexOptions::Extra;
    EXPECT_EQ(RegexCreateWithOptions("a", options)->GetOptions(), options);
    EXPECT_EQ(RegexCreate("^a")->GetOptions(), RegexOptions::Anchored) << "anchored by its own first item";

    EXPECT_TRUE(RegexCreateWithOptions("ABC", RegexOptions::Caseless)->IsMatch("xabc"));
    EXPECT_FALSE(RegexCreate("ABC")->IsMatch("xabc"));
    EXPECT_EQ(RegexCreateWithOptions("a+", RegexOptions::Ungreedy)->Match("aaa")->Value(), "a");
    // Extended mode skips the blanks and the comment, so the pattern is just "ab".
    EXPECT_EQ(RegexCreateWithOptions("a b # comment", RegexOptions::Extended)->Match("xab")->Index(), 1);
    EXPECT_FALSE(RegexCreateWithOptions("a", RegexOptions::Anchored)->IsMatch("ba"));
    // Plain parentheses do not capture under this option, which leaves group 0 alone.
    EXPECT_EQ(RegexCreateWithOptions("(a)|b", RegexOptions::NoAutoCapture)->Match("a")->Groups()->Count(), 1);
}

TEST(Regex, ExecFlags) {
    // Each flag takes away one alternative. NotBOL stops "^a", so "x*" matches empty at 0;
    // NotEmpty refuses that, and "b$" matches at 1; NotEOL stops this one too, and nothing is
    // left.
    auto re = RegexCreate("^a|b$|x*");
    EXPECT_EQ(re->Match("ab")->Value(), "a");
    EXPECT_EQ(re->Match("ab", TRegexExecFlags::NotBOL)->Length(), 0);
    EXPECT_EQ(re->Match("ab", TRegexExecFlags::NotBOL | TRegexExecFlags::NotEmpty)->Value(), "b");
    EXPECT_FALSE(re->IsMatch("ab", TRegexExecFlags::NotBOL | TRegexExecFlags::NotEOL | TRegexExecFlags::NotEmpty));
    auto c = RegexCreate("c");
    EXPECT_TRUE(c->IsMatch("abc", 1));
    // Anchored ties the match to the start offset: at 1 stands "b", at 2 the wanted "c".
    EXPECT_FALSE(c->IsMatch("abc", 1, TRegexExecFlags::Anchored));
    EXPECT_TRUE(c->IsMatch("abc", 2, TRegexExecFlags::Anchored));
}

TEST(Regex, CompileErrorNamesPatternPositionAndReason) {
    const std::string message = MessageOf<ERegexException>([] { RegexCreate("ab("); });
    // Searching backwards from position 0 tests for a prefix. The reason after it is the library's
    // wording, so only its presence is checked. Position 3 is the end of the pattern, where the
    // parenthesis is still open.
    EXPECT_EQ(message.rfind("Invalid Pattern 'ab(': error at position 3: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::strlen("Invalid Pattern 'ab(': error at position 3: ")) << "the library's reason";
    // Malformed UTF-8 in a pattern is refused although the options ask for no check.
    EXPECT_THROW(RegexCreateWithOptions("\xFF", RegexOptions::UTF8 | RegexOptions::NoUTF8Check), ERegexException);
}

TEST(Regex, LibraryFailuresRaiseTheirNames) {
    auto utf8 = RegexCreateWithOptions("b", RegexOptions::UTF8);
    EXPECT_EQ(MessageOf<ERegexException>([&] { utf8->Match("a\xFF" "b"); }), "PCRE_ERROR_BADUTF8");
    // Offset 1 falls between the two bytes of the first letter.
    EXPECT_EQ(MessageOf<ERegexException>([&] { utf8->Match("\xCE\xB1" "b", 1); }), "PCRE_ERROR_BADUTF8_OFFSET");
    auto partial = RegexCreateWithOptions("abc", RegexOptions::Partial);
    // The subject ends after "ab", the beginning of a possible match. With Partial set this raises
    // an error instead of counting as no match.
    EXPECT_EQ(MessageOf<ERegexException>([&] { partial->Match("xab"); }), "PCRE_ERROR_PARTIAL");
    EXPECT_TRUE(partial->IsMatch("xabc"));
    auto runaway = RegexCreate("(a+)+$");
    // The final "b" makes every way of dividing the 40 letters among the nested repeats fail.
    // There are 2 to the power 39 of them for the full run alone, so the search gives up with an
    // error.
    EXPECT_EQ(MessageOf<ERegexException>([&] { runaway->Match(std::string(40, 'a') + "b"); }),
              "PCRE_ERROR_STATEMENT_TO_COMPLEX");
}

// The tables built for the 7-bit ASCII code page are exactly what the
// library builds for the C locale: the layout is the library's.
TEST(RegexLocale, TablesHaveTheLibrarysLayout) {
    // The library builds from the C library's character classes.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    const uint8_t* library = pcre2_maketables(nullptr);
    // Restored before the first assertion, since a failing ASSERT leaves the function at once and
    // later tests would run under the changed locale.
    std::setlocale(LC_CTYPE, previous.c_str());
    auto ours = RegexTablesForCodePage(20127);
    // Checked first: our size bounds the loop below, and the library's bare pointer carries no
    // length.
    ASSERT_EQ(ours->size(), 1088u);
    for (size_t i = 0; i < ours->size(); ++i)
        ASSERT_EQ((*ours)[i], library[i]) << "offset " << i;
    pcre2_maketables_free(nullptr, library);
}

TEST(RegexLocale, NamesChooseTables) {
    // Without a locale name no tables are set.
    EXPECT_EQ(RegexCreate("a")->GetTables(), nullptr);
    // The name is a locale number in decimal. The regex is destroyed at the end of this statement;
    // what follows compares the address and does not read through it.
    const uint8_t* greek = RegexCreateWithLocale("a", 0, "1032")->GetTables();
    ASSERT_NE(greek, nullptr);
    EXPECT_EQ(greek, RegexTablesForCodePage(1253)->data()) << "shared, built once";
    // A name that is not a number falls back to 1252.
    EXPECT_EQ(RegexCreateWithLocale("a", 0, "X")->GetTables(), RegexTablesForCodePage(1252)->data());
    EXPECT_EQ(RegexCreateWithLocale("a", 0, "1033")->GetTables(), RegexTablesForCodePage(1252)->data());
    EXPECT_EQ(std::dynamic_pointer_cast<IRegexInfo>(RegexCreateWithLocale("a", 0, "1032"))->GetLocaleName(), "1032");

    // The language alone does not decide: 2074 and 3098 share their low ten bits yet need 1250 and
    // 1251, as 2052 and 1028 need 936 and 950. The last row is the fallback for 0.
    const struct {
        int lcid;
        int codePage;
    } lcids[] = {{1033, 1252}, {1032, 1253}, {1049, 1251}, {1029, 1250}, {1037, 1255}, {1025, 1256},
                 {1055, 1254}, {1061, 1257}, {1066, 1258}, {1054, 874},  {1041, 932},  {2052, 936},
                 {1028, 950},  {1042, 949},  {2074, 1250}, {3098, 1251}, {0, 1252}};
    for (const auto& c : lcids)
        EXPECT_EQ(LCIDToCodePage(c.lcid), c.codePage) << c.lcid;
}

TEST(RegexLocale, GreekCodePageMatchesCaselessly) {
    using GlobalUtils::WideToCodePage;
    // Pattern and subject have to be bytes of the same code page, since the tables classify and
    // change case one byte at a time.
    const std::string lower = WideToCodePage(u"αγάπη σ", 1253);
    const std::string upper = WideToCodePage(u"ΑΓΆΠΗ Σ", 1253);
    auto greek = RegexCreateWithLocale(lower, RegexOptions::Caseless, "1032");
    EXPECT_TRUE(greek->IsMatch("x " + upper + " y"));
    EXPECT_FALSE(RegexCreateWithOptions(lower, RegexOptions::Caseless)->IsMatch(upper)) << "C tables know no Greek";

    auto word = RegexCreateWithLocale("\\w+", 0, "1032");
    // The accented capital counts as a word character; the blank before and the exclamation mark
    // after do not.
    EXPECT_EQ(word->Match(WideToCodePage(u" ΛΌΓΟΣ!", 1253))->Value(), WideToCodePage(u"ΛΌΓΟΣ", 1253));
    EXPECT_FALSE(RegexCreateWithLocale("\\d", 0, "1032")->IsMatch("\xB2")) << "superscript two is no digit";
}

} // namespace
