// Headings and paragraph marks taken from verse text, and read back per
// chapter.

#include "store/TBHeadings.h"
#include "store/TBParas.h"

#include "StoreTestSupport.h"

#include <memory>

namespace {

// A Bible's side index: both tables on one connection the test owns.
class SideIndex : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        const QString path = PathOf(QStringLiteral("kjv.idx3"));
        // Both tables share this connection, and the tests use it to read and write rows directly,
        // past the table classes.
        db = ShareConnection(sql_open(path));
        headings = std::make_unique<TBHeadings>(path, db, "headings", false, QString());
        paragraphs = std::make_unique<TBParas>(path, db, "paragraphs", false, QString());
        // The tables have to exist before IndexVerse can store anything or a chapter can be read.
        headings->CreateTable();
        paragraphs->CreateTable();
    }

    struct Heading {
        std::string content;
        int pos, level;
        bool operator==(const Heading&) const = default;
    };

    // Every heading of the verse, each checked to report the same count.
    std::vector<Heading> HeadingsOf(TBCV verse) {
        std::vector<Heading> result;
        QString content;
        int pos = 0, level = 0;
        // Headings are numbered from 1. This first call is made for the count; with none the loop
        // does not run and the result is empty.
        const int count = headings->GetVerseHeading(verse, 1, content, pos, level);
        for (int n = 1; n <= count; ++n) {
            EXPECT_EQ(headings->GetVerseHeading(verse, n, content, pos, level), count);
            result.push_back({content.toStdString(), pos, level});
        }
        return result;
    }

    // Declared before the tables, so it is destroyed after them.
    TSharedConnection db;
    std::unique_ptr<TBHeadings> headings;
    std::unique_ptr<TBParas> paragraphs;
};

// The stored rows are listed in the order in which the headings stand in the text.
struct HeadingCase {
    const char* text;
    std::vector<std::tuple<std::string, int, int>> stored; // content, pos, level
};

// Lets a failing case be named by its verse text in the test output.
void PrintTo(const HeadingCase& c, std::ostream* os) {
    *os << c.text;
}

class Headings : public SideIndex, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(Headings, TitlesLevelsAndPositionsWithoutEarlierHeadings) {
    const TBCV verse = MakeBCV(1, 1, 1);
    headings->IndexVerse(verse, GetParam().text);
    std::vector<Heading> expected;
    for (const auto& [content, pos, level] : GetParam().stored)
        expected.push_back({content, pos, level});
    EXPECT_EQ(HeadingsOf(verse), expected);
}

// Positions count from 1 in the text with earlier headings taken out. "Text one. " has 10
// characters, so Good News is at 11; in the third case only "x" precedes B, which gives 2. Titles
// are trimmed, a blank title is dropped without shifting the next, and a closing tag with no
// opening one is ignored.
INSTANTIATE_TEST_SUITE_P(
    SideTables, Headings,
    ::testing::Values(HeadingCase{"<TS>Creation<Ts>In the beginning...", {{"Creation", 1, 1}}},
                      HeadingCase{"Text one. <TS2> Good News <Ts2>Text two", {{"Good News", 11, 2}}},
                      HeadingCase{"<TS>A<Ts>x<TS3>B<Ts3>y", {{"A", 1, 1}, {"B", 2, 3}}},
                      HeadingCase{"<TS> <Ts>ab<TS>C<Ts>", {{"C", 3, 1}}},
                      HeadingCase{"<TS>One<Ts>Two<Ts>", {{"One", 1, 1}}},
                      HeadingCase{"Ts and TS but no tags", {}}));

TEST_F(SideIndex, HeadingsAreReadPerChapter) {
    headings->IndexVerse(MakeBCV(1, 1, 1), "<TS>Creation<Ts>text");
    headings->IndexVerse(MakeBCV(1, 2, 4), "<TS>Eden<Ts>text");
    // Indexing the same verse again adds to its headings and does not replace them. Each text is
    // measured by itself, so both are at position 1.
    headings->IndexVerse(MakeBCV(1, 2, 4), "<TS2>Garden<Ts2>text");

    EXPECT_EQ(HeadingsOf(MakeBCV(1, 2, 4)), (std::vector<Heading>{{"Eden", 1, 1}, {"Garden", 1, 2}}));
    EXPECT_TRUE(HeadingsOf(MakeBCV(1, 2, 5)).empty());
    EXPECT_EQ(HeadingsOf(MakeBCV(1, 1, 1)), (std::vector<Heading>{{"Creation", 1, 1}}));
    EXPECT_TRUE(HeadingsOf(MakeBCV(1, 3, 1)).empty());

    QString content = QStringLiteral("stale");
    int pos = 0, level = 0;
    // A number past the last heading still returns the count of 2, and clears the content so that
    // no old title is left in it.
    EXPECT_EQ(headings->GetVerseHeading(MakeBCV(1, 2, 4), 3, content, pos, level), 2);
    EXPECT_TRUE(content.isEmpty());
}

// A chapter costs one query, also when it has no headings: a row written
// behind the table's back shows whether it asked again.
TEST_F(SideIndex, AChapterWithoutHeadingsIsReadOnce) {
    // This read makes the table hold chapter 3 as empty. Indexing a verse does not drop what is
    // held, so the new heading stays unseen.
    EXPECT_TRUE(HeadingsOf(MakeBCV(1, 3, 1)).empty());
    headings->IndexVerse(MakeBCV(1, 3, 2), "<TS>Late<Ts>text");
    EXPECT_TRUE(HeadingsOf(MakeBCV(1, 3, 2)).empty());
    // Reading another chapter displaces chapter 3, so the next request for it queries again and
    // finds the row.
    EXPECT_TRUE(HeadingsOf(MakeBCV(1, 4, 1)).empty());
    EXPECT_EQ(HeadingsOf(MakeBCV(1, 3, 2)), (std::vector<Heading>{{"Late", 1, 1}}));
}

// Keeps the number in the typ column apart from the mark handed back, so each half of the round
// trip is checked by itself.
struct MarkCase {
    const char* text;
    int stored; // 0: nothing stored
    int read;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.text;
}

class ParagraphMarks : public SideIndex, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(ParagraphMarks, BreakAtTheVerseEndIsStoredAndReadAsTheRendererUsesIt) {
    const TBCV verse = MakeBCV(19, 119, 176);
    paragraphs->IndexVerse(verse, GetParam().text);
    // Read past TBParas, so that a verse without a break is shown to leave no row at all, not a
    // row with 0.
    const std::vector<std::string> rows = Rows(db.get(), "select typ from paragraphs");
    EXPECT_EQ(rows, GetParam().stored ? std::vector<std::string>{std::to_string(GetParam().stored)}
                                      : std::vector<std::string>{});
    EXPECT_EQ(paragraphs->GetParagraphMark(verse), GetParam().read);
}

// In these cases a break counts when at most one more tag and white space follow it: "<CM> <FI>"
// stores 1, "<CM><FI> <FR>" nothing. Of two breaks the earlier one wins, so "<CI><CM>" stores 3.
// Spelling matters too: "<CM>" gives 1 but "< cm >" gives 2, and "<p/>" gives 1 but "<P>" gives 2.
INSTANTIATE_TEST_SUITE_P(SideTables, ParagraphMarks,
                         ::testing::Values(MarkCase{"text<CM>", 1, TBParas::markParagraph},
                                           MarkCase{"text <CL><FI>", 2, TBParas::markLineBreak},
                                           MarkCase{"text<CI> ", 3, TBParas::markCI},
                                           MarkCase{"text<p/>", 1, TBParas::markParagraph},
                                           MarkCase{"text<P>", 2, TBParas::markLineBreak},
                                           MarkCase{"text< cm >", 2, TBParas::markLineBreak},
                                           MarkCase{"text<\tBr ><WH1>", 2, TBParas::markLineBreak},
                                           MarkCase{"text<WH1>", 0, TBParas::markNone},
                                           MarkCase{"a <CM> b", 0, TBParas::markNone},
                                           MarkCase{"text<a<CM>", 1, TBParas::markParagraph},
                                           MarkCase{"text<CM> <FI>", 1, TBParas::markParagraph},
                                           MarkCase{"text<CI><CM>", 3, TBParas::markCI},
                                           MarkCase{"text<CM><FI> <FR>", 0, TBParas::markNone},
                                           MarkCase{"text<CM><FI>>", 0, TBParas::markNone},
                                           MarkCase{"<CM>text<FI>", 0, TBParas::markNone},
                                           MarkCase{"text<CM>\n", 1, TBParas::markParagraph},
                                           MarkCase{"plain", 0, TBParas::markNone}));

TEST_F(SideIndex, ParagraphRowsOutsideTheChapterAreSkipped) {
    // Genesis 1 has 31 verses; verse 0 and verse 40 have no place in it.
    sql_exec(db.get(), "insert into paragraphs(vi, typ) values(" + std::to_string(MakeBCV(1, 1, 0)) + ", 1), (" +
                           std::to_string(MakeBCV(1, 1, 40)) + ", 1), (" + std::to_string(MakeBCV(1, 1, 31)) +
                           ", 3), (" + std::to_string(MakeBCV(1, 1, 2)) + ", 9)");
    // Verse 31 is the last with a place in the chapter, and its row is still read although rows
    // outside the chapter come with it.
    EXPECT_EQ(paragraphs->GetParagraphMark(MakeBCV(1, 1, 31)), TBParas::markCI);
    EXPECT_EQ(paragraphs->GetParagraphMark(MakeBCV(1, 1, 40)), TBParas::markNone);
    // The row exists, but 9 is no known type, so it reads as no mark.
    EXPECT_EQ(paragraphs->GetParagraphMark(MakeBCV(1, 1, 2)), TBParas::markNone);
    EXPECT_EQ(paragraphs->GetParagraphMark(MakeBCV(1, 1, 1)), TBParas::markNone);
    // Genesis has 50 chapters; asking for one beyond them gives no mark instead of failing.
    EXPECT_EQ(paragraphs->GetParagraphMark(MakeBCV(1, 60, 1)), TBParas::markNone);
}

} // namespace
