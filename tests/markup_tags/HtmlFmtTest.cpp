/*
 * Exercises the code that keeps a list of formatting ranges for a verse and writes them into its
 * text as HTML tags. AddRange merges a new range into the list and then produces the marked-up
 * text, while InsertTags only does the second part from a given list. Positions count the
 * characters outside tags, with the end exclusive, so the same list stays valid whatever tags the
 * text holds. The W variants do the same for QString.
 */
#include "markup/tags/HtmlFmt.h"

#include "markup/tags/Filters.h"

#include <gtest/gtest.h>

#include <QString>

#include <climits>
#include <string>
#include <vector>

namespace {

struct Range {
    uint8_t kind;
    std::string value;
    int from;
    int to;
    bool operator==(const Range&) const = default;
};

// Found by argument-dependent lookup, so it has to share the namespace of Range for gtest to print
// readable failures. The cast to int keeps a uint8_t kind from being printed as a character.
std::ostream& operator<<(std::ostream& os, const Range& r)
{
    return os << "(" << int(r.kind) << " '" << r.value << "' " << r.from << ".." << r.to << ")";
}

// Keeps the order of the list, so the comparisons also pin how AddRange sorts it: by kind, then by
// start.
std::vector<Range> Ranges(const TTagDataList& list)
{
    std::vector<Range> out;
    for (const TTagData& t : list)
        out.push_back({t.Kind, t.Value, t.StartPos, t.EndPos});
    return out;
}

// Both prefixes stop where the value begins. The background closes with a quote right after its
// value, the border with a semicolon and a quote.
const std::string Bg = "span style=\"background:";
const std::string Border = "span style=\"border-bottom:";

TEST(HtmlFmt, AddRangeMergesAndInserts)
{
    // Bold and italic have no value of their own; they are stored as a single space and toggled.
    // If the whole range has one state it flips, otherwise the first character's state is applied
    // throughout: bold on 0..5 followed by 2..8 gives 0..8, but 3..8 followed by 0..5 leaves 5..8.
    // Kinds nest by number, lower ones outside, so a font that outlasts its background span is
    // closed at the span's end and opened again.
    const struct {
        const char* name;
        std::string text;
        std::vector<Range> steps; // each added with AddRange over the text
        std::string expected;
        std::vector<Range> ranges;
    } cases[] = {
        {"bold", "Hello world", {{4, "", 0, 5}}, "<b>Hello</b> world", {{4, " ", 0, 5}}},
        {"bold twice switches it off", "Hello world", {{4, "", 0, 5}, {4, "", 0, 5}}, "Hello world", {}},
        {"toggle of a mixed range takes its first character's state",
         "Hello world",
         {{4, "", 0, 5}, {4, "", 2, 8}},
         "<b>Hello wo</b>rld",
         {{4, " ", 0, 8}}},
        {"toggle starting outside clears",
         "Hello world",
         {{4, "", 3, 8}, {4, "", 0, 5}},
         "Hello<b> wo</b>rld",
         {{4, " ", 5, 8}}},
        {"no value clears part of a background",
         "Hello world",
         {{2, "yellow", 6, 11}, {2, std::string(HtmlFmt::NoValue), 6, 8}},
         "Hello wo<" + Bg + "yellow\">rld</span>",
         {{2, "yellow", 8, 11}}},
        {"equal values touching become one run",
         "Hello world",
         {{3, "red", 0, 3}, {3, "red", 3, 6}, {3, "blue", 6, 8}},
         "<font color=\"red\">Hello </font><font color=\"blue\">wo</font>rld",
         {{3, "red", 0, 6}, {3, "blue", 6, 8}}},
        {"a later colour splits at the span that closes inside it",
         "Hello world",
         {{2, "yellow", 0, 5}, {3, "red", 3, 8}},
         "<" + Bg + "yellow\">Hel<font color=\"red\">lo</font></span><font color=\"red\"> wo</font>rld",
         {{2, "yellow", 0, 5}, {3, "red", 3, 8}}},
        {"italic inside added words goes inside their tags",
         "In <FI>the<Fi> beginning",
         {{5, "", 3, 6}},
         "In <FI><i>the</i><Fi> beginning",
         {{5, " ", 3, 6}}},
        {"earlier kinds enclose later ones",
         "Hello world",
         {{5, "", 0, 5}, {4, "", 0, 5}, {3, "red", 0, 5}, {2, "yellow", 0, 5}, {1, "2px ridge red", 0, 5}},
         "<" + Border + "2px ridge red;\"><" + Bg
             + "yellow\"><font color=\"red\"><b><i>Hello</i></b></font></span></span> world",
         {{1, "2px ridge red", 0, 5}, {2, "yellow", 0, 5}, {3, "red", 0, 5}, {4, " ", 0, 5}, {5, " ", 0, 5}}},
        {"closing tag goes before a tag at the range's end", "a<FI>b", {{4, "", 0, 1}}, "<b>a</b><FI>b", {{4, " ", 0, 1}}},
        {"other kinds are kept but insert nothing", "Hello", {{7, "x", 1, 3}}, "Hello", {{7, "x", 1, 3}}},
        {"no value on an empty list adds nothing", "Hello", {{2, std::string(HtmlFmt::NoValue), 0, 3}}, "Hello", {}},
        {"stray > counts, an unfinished tag is text",
         "1 > 0 <x",
         {{4, "", 2, 3}, {5, "", 6, 8}},
         "1 <b>></b> 0 <i><x</i>",
         {{4, " ", 2, 3}, {5, " ", 6, 8}}},
        {"ranges clamp to the verse", "Hello", {{4, "", 3, 99}}, "Hel<b>lo</b>", {{4, " ", 3, 5}}},
        {"a reversed range on a verse without marks stores nothing", "Hello", {{4, "", 4, 1}}, "Hello", {}},
        {"values that would break out of the tag insert nothing",
         "Hello",
         {{3, "red\"><x", 0, 2}, {2, "a<b", 2, 3}, {1, "c>", 3, 4}, {3, "blue", 4, 5}},
         "Hell<font color=\"blue\">o</font>",
         {{1, "c>", 3, 4}, {2, "a<b", 2, 3}, {3, "red\"><x", 0, 2}, {3, "blue", 4, 5}}},
    };
    for (const auto& c : cases) {
        TTagDataList list;
        std::string out;
        // The list carries over from step to step, while each call starts from the unmarked text,
        // so the output of the last step shows all of them.
        for (const Range& s : c.steps)
            HtmlFmt::AddRange(c.text, s.from, out, list, s.kind, s.value, s.to);
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(Ranges(list), c.ranges) << c.name;
    }
}

TEST(HtmlFmt, MergeOnlyAndInsertOnlyCalls)
{
    TTagDataList list;
    std::string out = "untouched";
    // Without a text the call merges and leaves the output alone, and the end at 5 is not clamped.
    // The later call with -1 for both positions does the reverse: it adds no range and writes the
    // two that are stored.
    HtmlFmt::AddRange("", 0, out, list, 2, "yellow", 5);
    HtmlFmt::AddRange("", 2, out, list, 4, "", 4);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{2, "yellow", 0, 5}, {4, " ", 2, 4}}));

    HtmlFmt::AddRange("Hello", -1, out, list, 4, "", -1);
    EXPECT_EQ(out, "<" + Bg + "yellow\">He<b>ll</b>o</span>");
    EXPECT_EQ(list.size(), 2u);
}

TEST(HtmlFmt, DamagedRangesNeitherAllocateNorBreakTheMarkup)
{
    // A range end from a damaged file, merged without a text to clamp it to.
    TTagDataList list;
    // The merge has to work on the ends of the ranges, since an array with a cell per character
    // would need INT_MAX cells here.
    list.emplace_back("red", 0, INT_MAX, 2);
    std::string out;
    HtmlFmt::AddRange("", 0, out, list, 2, "blue", 3);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{2, "blue", 0, 3}, {2, "red", 3, INT_MAX}}));

    // Reversed and negative ranges.
    list.clear();
    // The range 5..2 is skipped, and -3..2 is cut to 0..2, which covers "ab".
    list.emplace_back(" ", 5, 2, 4);
    list.emplace_back(" ", -3, 2, 5);
    HtmlFmt::InsertTags("ab<FI>cdef", list, out);
    EXPECT_EQ(out, "<i>ab</i><FI>cdef");
}

TEST(HtmlFmt, HighlightAfterADanglingAngleKeepsEveryCharacter)
{
    // "<b" is text to the tokenizer; a highlight inserted after it must not
    // turn it into the start of a tag that swallows the verse.
    TTagDataList list;
    // Position 3 is the c, because the dangling < and the b after it count as characters 1 and 2.
    list.emplace_back(" ", 3, 4, 4);
    std::string out;
    HtmlFmt::InsertTags("a<bc", list, out);
    EXPECT_EQ(out, "a<b<b>c</b>");
    Filters::RemoveTags(out);
    EXPECT_EQ(out, "abc");

    // A range that starts at or past the end inserts nothing.
    list.clear();
    list.emplace_back(" ", 2, 5, 4);
    HtmlFmt::InsertTags("a<", list, out);
    EXPECT_EQ(out, "a<");
}

TEST(HtmlFmt, PairedBlocksCountAsOneTag)
{
    std::string text = "In<RF q=1>a note<Rf> the<TS>Head<Ts>";
    std::vector<std::string> store;
    Filters::JoinPairedTags(text, store);
    TTagDataList list;
    // The range 0..6 is meant to cover "In the". Each joined block is a single tag and counts for
    // nothing; without the join the note's letters would count and the range would end inside the
    // note. The bold is closed before the token and opened again after it, so it never spans the
    // block.
    list.emplace_back(" ", 0, 6, 4);
    HtmlFmt::InsertTags(text, list, text);
    Filters::SplitPairedTags(text, store);
    EXPECT_EQ(text, "<b>In</b><RF q=1>a note<Rf><b> the</b><TS>Head<Ts>");
}

TEST(HtmlFmt, WideTextCountsCodeUnits)
{
    TTagDataList list;
    QString out;
    // U+1F54A is two code units.
    const QString text = QString::fromUtf8("\xF0\x9F\x95\x8A \xE1\xBC\x90\xCE\xBD <FI>\xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87<Fi>");
    // The bird takes units 0 and 1 and the space unit 2, so 3..9 covers the first Greek word with
    // its space and three of the four letters inside the tag. Counting code points would shift
    // both ends by one.
    HtmlFmt::AddRangeW(text, 3, out, list, 3, "#FF0000", 9);
    EXPECT_EQ(out, QString::fromUtf8("\xF0\x9F\x95\x8A <font color=\"#FF0000\">\xE1\xBC\x90\xCE\xBD </font><FI><font "
                                     "color=\"#FF0000\">\xE1\xBC\x80\xCF\x81\xCF\x87</font>\xE1\xBF\x87<Fi>"));

    QString inserted;
    HtmlFmt::InsertTagsW(text, list, inserted);
    EXPECT_EQ(inserted, out);
}

} // namespace
