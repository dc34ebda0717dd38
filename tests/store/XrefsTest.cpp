// Cross-reference sets: indexing of "RX" tags, look-ups, statistics,
// editing, merging, and the set names a file may carry.

#include "store/TBXrefs.h"

#include "StoreTestSupport.h"

#include <memory>

namespace {

// Runs cross-reference sets through their whole life on files made for each test: pairs go in
// through IndexVerse or AddXref, are changed by deletes and merges, and are read back mostly
// through one wide range query. Results come ordered by source and then by target, so whole lists
// are compared. Some tests write rows or config entries by plain SQL to reach states the class
// itself would not make. A set is a table within a file, and one file can hold several, each
// registered in the config table.
TBCV Span(TBCV bcv, int span) {
    // The low byte of a verse code holds the number of further verses, so the code passed in must
    // have that byte zero and the span must be at most 255. With 1.1.2 and a span of 1 the result
    // covers 1.1.2 and 1.1.3.
    return bcv | TBCV(span);
}

// Gives each test its own new, empty set named "xrefs", so row counts start from zero.
class Xrefs : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        set = std::make_unique<TBXrefs>(PathOf(QStringLiteral("my.xrefs.ovm")), nullptr, "xrefs", true, QString(), true);
    }

    // The upper bound is 0x7FFFFF00, the last verse code of book 127, so rows beyond the 66 books
    // show up too. The false restricts the look-up to sources; with true a pair could come twice.
    TBCVRs All() { return set->GetXrefsInRange({MakeBCV(1, 0, 0), MakeBCV(127, 255, 255)}, false); }

    void Add(const std::vector<TBCVR>& pairs) {
        for (const TBCVR& pair : pairs)
            set->AddXref(pair.First, pair.Last);
    }

    std::unique_ptr<TBXrefs> set;
};

struct TagCase {
    const char* text;
    TBCVRs stored; // (verse, target) pairs
    bool reported;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its tag text;
// without it the struct would be printed as raw bytes.
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.text;
}

const TBCV John316 = MakeBCV(43, 3, 16);

class XrefTags : public Xrefs, public ::testing::WithParamInterface<TagCase> {};

TEST_P(XrefTags, StoresValidTargetsAndReportsTheRest) {
    MessageBoxRecorder boxes({IDNO});
    set->IndexVerse(John316, GetParam().text);
    EXPECT_EQ(All(), GetParam().stored);
    // One box at most for a verse, and none when there is nothing to report, even if the text
    // holds "RX" outside a tag.
    ASSERT_EQ(boxes.texts.size(), GetParam().reported ? 1u : 0u);
}

// The first four forms all mean John 3:16-18: an end verse after "-" or as a fourth number, or a
// count of further verses after "+" or ":". A count may run past a chapter's or book's end, as
// from 1.50.26, and is cut to 255 to fit its byte. Refused are a range running backwards, one past
// the last verse of the Bible, chapters and verses that do not exist, and a number too large for
// an int.
INSTANTIATE_TEST_SUITE_P(
    SideTables, XrefTags,
    ::testing::Values(
        TagCase{"For God <RX 43.3.16-18> so", {{John316, Span(John316, 2)}}, false},
        TagCase{"<RX 43.3.16+2>", {{John316, Span(John316, 2)}}, false},
        TagCase{"<RX 43.3.16:2>", {{John316, Span(John316, 2)}}, false},
        TagCase{"<RX 43.3.16.18>", {{John316, Span(John316, 2)}}, false},
        TagCase{"<RX 1.50.26+1>", {{John316, Span(MakeBCV(1, 50, 26), 1)}}, false},
        TagCase{"< RX43.3.16 some note >", {{John316, John316}}, false},
        TagCase{"<RX 1.1.1+300>", {{John316, Span(MakeBCV(1, 1, 1), 255)}}, false},
        TagCase{"<RX 1.1.1><RX 2.1.1>", {{John316, MakeBCV(1, 1, 1)}, {John316, MakeBCV(2, 1, 1)}}, false},
        TagCase{"<RX 43.3.18-16>", {}, true},
        TagCase{"<RX 66.22.21+1>", {}, true},
        TagCase{"<RX 43.3.300>", {}, true},
        TagCase{"<RX 43.99.1>", {}, true},
        TagCase{"<RX 99999999999.1.1>", {}, true},
        TagCase{"RX but no tag", {}, false}));

TEST_F(Xrefs, VersesInACodePageOrWithAStrayByteAreIndexed) {
    MessageBoxRecorder boxes({IDNO});
    // Neither byte is valid UTF-8 where it stands, so a strict decoding of the whole verse would
    // fail before reaching the tag.
    set->IndexVerse(John316, "caf\xE9 <RX 43.3.16> \xFF");
    EXPECT_EQ(All(), (TBCVRs{{John316, John316}}));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Xrefs, InvalidTagsAreReportedPerVerseUntilTheUserIgnoresThem) {
    // The answers are used in turn: No for the first verse keeps the reports coming, Yes for the
    // second silences the third. Hence two boxes for three verses.
    MessageBoxRecorder boxes({IDNO, IDYES});
    // The good tag between two bad ones is still stored, and both bad ones share one message.
    set->IndexVerse(MakeBCV(1, 1, 1), "<RX 1.1.9-2>a<RX 1.1.2>b<RX 0.1.1>");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Invalid XREF(s) detected during indexing of my.xrefs.ovm: "
                                             "<RX 1.1.9-2>\n<RX 0.1.1>\n\nIt will be ignored\n\n"
                                             "Would you like to ignore similar errors for this module?"));
    set->IndexVerse(MakeBCV(1, 1, 2), "<RX 1.1.9-2>");
    set->IndexVerse(MakeBCV(1, 1, 3), "<RX 1.1.9-2>");
    EXPECT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(All(), (TBCVRs{{MakeBCV(1, 1, 1), MakeBCV(1, 1, 2)}}));
}

TEST_F(Xrefs, RangeLookupBySourceOrBothWays) {
    const TBCV gen11 = MakeBCV(1, 1, 1), gen13 = MakeBCV(1, 1, 3), gen25 = MakeBCV(1, 2, 5);
    // Added out of order to show that the result is sorted. 1.2.5 lies outside the range as a
    // source but points into it, 1.1.31 sits on the inclusive upper bound, and the last pair
    // touches the range on neither side.
    Add({{gen25, gen13}, {gen11, MakeBCV(40, 1, 1)}, {gen11, gen13}, {MakeBCV(1, 1, 31), MakeBCV(2, 1, 1)},
         {MakeBCV(2, 1, 1), MakeBCV(3, 1, 1)}});
    const TBCVR genesis1{gen11, MakeBCV(1, 1, 31)};

    EXPECT_EQ(set->GetXrefsInRange(genesis1, false),
              (TBCVRs{{gen11, gen13}, {gen11, MakeBCV(40, 1, 1)}, {MakeBCV(1, 1, 31), MakeBCV(2, 1, 1)}}));
    // Both ways: also the pair whose target lies in the range; a pair
    // inside on both sides comes twice.
    EXPECT_EQ(set->GetXrefsInRange(genesis1, true),
              (TBCVRs{{gen11, gen13},
                      {gen11, gen13},
                      {gen11, MakeBCV(40, 1, 1)},
                      {MakeBCV(1, 1, 31), MakeBCV(2, 1, 1)},
                      {gen25, gen13}}));
}

TEST_F(Xrefs, AddingIsIdempotentAndDeletionsCountRows) {
    const TBCVR pair{MakeBCV(1, 1, 1), Span(MakeBCV(1, 1, 2), 1)};
    // Six pairs give five rows: the repeated one is dropped, while the same target without a span
    // counts as a different pair.
    Add({pair, pair, {MakeBCV(1, 1, 1), MakeBCV(1, 1, 2)}, {MakeBCV(1, 2, 1), MakeBCV(5, 1, 1)},
         {MakeBCV(1, 3, 1), MakeBCV(5, 1, 1)}, {MakeBCV(2, 1, 1), MakeBCV(5, 1, 1)}});
    EXPECT_EQ(All().size(), 5u);
    EXPECT_TRUE(set->XrefExists(pair));
    EXPECT_FALSE(set->XrefExists({MakeBCV(1, 1, 1), Span(MakeBCV(1, 1, 2), 2)}));

    // Each count depends on the deletions before it. After the exact pair goes, one row is left
    // for verse 1.1.1; the chapter delete ignores the verse 7 and takes 1.2.1; the book delete
    // takes 1.3.1; 2.1.1 remains for the last.
    EXPECT_EQ(set->DeleteXref({MakeBCV(9, 1, 1), MakeBCV(9, 1, 2)}), 0);
    EXPECT_EQ(set->DeleteXref(pair), 1);
    EXPECT_EQ(set->DeleteFromVerse(MakeBCV(1, 1, 1)), 1);
    EXPECT_EQ(set->DeleteChapter(MakeBCV(1, 2, 7)), 1);
    EXPECT_EQ(set->DeleteBook(MakeBCV(1, 0, 0)), 1);
    EXPECT_EQ(set->DeleteAll(), 1);
    EXPECT_TRUE(All().empty());
}

TEST_F(Xrefs, StatisticsOverTheSources) {
    const TBCV target = MakeBCV(19, 1, 1);
    // Book 1 chapter 12 against book 11 chapter 2, and verse 1.1.12 against
    // 1.11.2: the totals must tell them apart.
    Add({{MakeBCV(1, 12, 1), target}, {MakeBCV(11, 2, 1), target}, {MakeBCV(1, 1, 12), target},
         {MakeBCV(1, 1, 12), MakeBCV(20, 1, 1)}, {MakeBCV(1, 11, 2), target}, {MakeBCV(40, 1, 1), target}});

    int total = -1, books = -1, chapters = -1, verses = -1;
    set->GetTotals(total, books, chapters, verses);
    // Six pairs from books 1, 11 and 40; the two pairs from 1.1.12 share a verse, which leaves
    // five verses, in five chapters.
    EXPECT_EQ((std::vector<int>{total, books, chapters, verses}), (std::vector<int>{6, 3, 5, 5}));

    // The index is the book number less one, so book 1 with its four pairs is at 0 and book 40 at
    // 39.
    std::vector<int> expectedBooks(66, 0);
    expectedBooks[0] = 4;
    expectedBooks[10] = 1;
    expectedBooks[39] = 1;
    EXPECT_EQ(set->GetBookCounts(), expectedBooks);

    int oldTestament = -1, newTestament = -1;
    set->GetTestamentCounts(oldTestament, newTestament);
    EXPECT_EQ(oldTestament, 5);
    EXPECT_EQ(newTestament, 1);
    EXPECT_EQ(set->GetMaxPerVerse(), 2);

    EXPECT_EQ(set->CountChapters(1), 3);
    int chapter = -1;
    // Groups come in chapter order and the offset picks one of them, not a chapter number: offset
    // 1 gives chapter 11.
    const std::vector<std::pair<int, int>> chapterGroups{{1, 2}, {11, 1}, {12, 1}};
    for (int offset = 0; offset < 3; ++offset) {
        EXPECT_EQ(set->GetChapterCounts(1, offset, chapter), chapterGroups[size_t(offset)].second);
        EXPECT_EQ(chapter, chapterGroups[size_t(offset)].first);
    }
    EXPECT_EQ(set->GetChapterCounts(1, 3, chapter), 0);
    EXPECT_EQ(chapter, 12) << "unchanged when there is no group";

    int verse = -1;
    EXPECT_EQ(set->CountVerses(1, 1), 1);
    EXPECT_EQ(set->GetVerseCounts(1, 1, 0, verse), 2);
    EXPECT_EQ(verse, 12);
}

TEST_F(Xrefs, StatisticsOfAnEmptySetAndOfSourcesOutsideTheBible) {
    int oldTestament = -1, newTestament = -1;
    set->GetTestamentCounts(oldTestament, newTestament);
    EXPECT_EQ(oldTestament + newTestament, 0);
    EXPECT_EQ(set->GetMaxPerVerse(), 0);

    // 2130706432 is 0x7F000000, book 127, and -1 has every bit set. Such rows must be left out, as
    // their book would index past the 66 counters.
    sql_exec(set->Connection(), "insert into xrefs(vi1,vi2) values(2130706432, 0), (-1, 0)");
    EXPECT_EQ(set->GetBookCounts(), std::vector<int>(66, 0));
}

TEST_F(Xrefs, MergeGivesTheUnionOfBothSets) {
    const TBCVR a{MakeBCV(1, 1, 1), MakeBCV(2, 1, 1)}, b{MakeBCV(1, 1, 2), MakeBCV(2, 1, 2)},
        c{MakeBCV(1, 1, 3), MakeBCV(2, 1, 3)};
    Add({a, b});
    // A quote in the path must not change the statement.
    TBXrefs other(PathOf(QStringLiteral("it's \"theirs\".xrefs.ovm")), nullptr, "xrefs", true, QString(), true);
    other.AddXref(b.First, b.Last);
    other.AddXref(c.First, c.Last);

    set->MergeFromFile(other);
    EXPECT_EQ(All(), (TBCVRs{a, b, c}));
    set->MergeFromFile(other); // the source was detached again
    EXPECT_EQ(All(), (TBCVRs{a, b, c}));
    EXPECT_FALSE(sql_table_exists(set->Connection(), "tmptable"));

    // A second set in the same file: here source and target of the merge are tables of one
    // database.
    TBXrefs second(set->Path(), nullptr, "xrefs_1", true, QString(), true);
    second.AddXref(c.First, c.Last);
    second.MergeFromFile(*set);
    EXPECT_EQ(second.GetXrefsInRange({MakeBCV(1, 0, 0), MakeBCV(66, 255, 255)}, false), (TBCVRs{a, b, c}));

    // Doubles the three rows to six behind the class's back. Merging the set with itself must
    // bring them down to three, not empty it or double it again.
    sql_exec(set->Connection(), "insert into xrefs(vi1,vi2) select vi1,vi2 from xrefs");
    set->MergeFromFile(*set);
    EXPECT_EQ(All(), (TBCVRs{a, b, c}));
}

TEST_F(Xrefs, DropTableRemovesTheSetAndItsRegistration) {
    TBXrefs second(set->Path(), nullptr, "xrefs_1", true, QStringLiteral("Second"), true);
    second.DropTable();
    sqlite3* db = set->Connection();
    EXPECT_FALSE(sql_table_exists(db, "xrefs_1"));
    EXPECT_FALSE(sql_table_exists(db, "xrefs_1_bcv"));
    // The config table is compared whole, so any row left behind by the dropped set would fail the
    // test.
    EXPECT_EQ(Rows(db, "select name, value from config"),
              (std::vector<std::string>{"table.xrefs|xrefs", "type|10"}));
    EXPECT_TRUE(set->HasRegisteredTables());
    set->DropTable();
    EXPECT_FALSE(set->HasRegisteredTables());
}

TEST_F(Xrefs, OnlyTheSetNamesThisProgramGivesAreAccepted) {
    for (const char* name : {"xrefs", "xrefs_1", "xrefs_204"})
        EXPECT_TRUE(TBXrefs::IsValidTableName(name)) << name;
    // The name must match as a whole and in lower case: "xrefs" alone, or with an underscore and
    // digits only. A valid start followed by other text is refused.
    for (const char* name : {"", "xrefs_", "xrefs1", "xrefs_1a", "XREFS", "headings", "xrefs_1;drop table config"})
        EXPECT_FALSE(TBXrefs::IsValidTableName(name)) << name;

    TBXrefs second(set->Path(), nullptr, "xrefs_1", true, QString(), true);
    // xrefs_7 is registered but has no table, and the list leaves it out.
    sql_exec(set->Connection(), "insert into config(name,value) values('table.xrefs','xrefs_7')");
    EXPECT_EQ(TBXrefs::RegisteredTables(set->Connection()), (std::vector<std::string>{"xrefs", "xrefs_1"}));
}

TEST_F(StoreTest, FileFromElsewhereWithAnUnexpectedSetNameIsRefused) {
    const QString path = PathOf(QStringLiteral("foreign.xrefs.ovm"));
    TSharedConnection db = ShareConnection(sql_open(path));
    sql_exec(db.get(), "create table refs(id integer primary key, vi1 int, vi2 int);"
                       "create table config(name text, value text);"
                       "insert into config values('type','10'), ('table.xrefs','refs');");
    // Returns the message of the exception, or an empty string if none came, which then fails the
    // search for the quoted name.
    const std::string error = [&] {
        try {
            TBXrefs::RegisteredTables(db.get());
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    }();
    EXPECT_NE(error.find("\"refs\""), std::string::npos) << error;
    // Opening the set directly is refused as well, and the refusal leaves the file's table in
    // place.
    EXPECT_THROW(TBXrefs(path, db, "refs", false, QString(), true), Exception);
    EXPECT_TRUE(sql_table_exists(db.get(), "refs"));
}

TEST(XrefLink, NamesThePairBehindALink) {
    // 16843008 is 0x01010100, verse 1.1.1, and 33620224 is 0x02010100, verse 2.1.1. With two
    // markers the last one counts; a missing marker or a number too large for a verse code gives
    // the pair of zeros.
    const struct {
        const char* text;
        TBCVR pair;
    } cases[] = {
        {"ov://bible/1.1.1_XREF_16843008:33620224", {16843008, 33620224}},
        {"before_XREF_1:2_XREF_3:4", {3, 4}},
        {"no link", {0, 0}},
        {"_XREF_99999999999:1", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBXrefs::ParseXrefLink(QString::fromUtf8(c.text)), c.pair) << c.text;
}

} // namespace
