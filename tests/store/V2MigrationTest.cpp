// The previous version's verse lists and highlighting taken over through
// the reader of its database (a fake here): the table copier's conversions,
// ids above the file's own, Bible order, the recent-colour rows, merging,
// and the counts.

#include "store/V2Migration.h"

#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"
#include "store/TBibleHL.h"
#include "store/TVerseLists.h"
#include "tests/store/V2FakeDatabase.h"

#include <memory>

namespace {

using Str = std::string;

// The packed verse as decimal text, the form in which Rows shows an integer column.
std::string Packed(int book, int chapter, int verse) {
    return std::to_string(MakeBCV(book, chapter, verse));
}

class V2Migration : public V2DatabaseTest {
protected:
    // A fresh in-memory target for each test, for the copier tests that need no module file.
    TSqlConnection dest = sql_open(QStringLiteral(":memory:"));
};

// One column per conversion code. In the first row verse index 31102 becomes Revelation 22:21, -3
// stays as it is because it is no verse index, the comma turns into a bar, 5 becomes 15 with the
// offset 10, and the empty callback result is stored as NULL. In the second row index 0 stays 0
// and 7 becomes Genesis 1:7.
TEST_F(V2Migration, TheCopierConvertsEachColumnByItsCode) {
    const int previous = SystemCodePage();
    // Under code page 1252 the byte E9 is an e with acute accent, which must arrive as the UTF-8
    // bytes C3 A9. The setting is global, so the previous page is put back after the copy.
    SetSystemCodePage(1252);
    old.Add("t", {"a", "b", "c", "d", "e", "f"},
            {{31102, -3, Str("KJV,ASV"), 5, Str("caf\xE9"), Str("")}, {0, 7, Str("x"), 0, Str("y"), Str("z")}});
    sql_exec(dest.get(), "create table d(a, b, c, d, e, f)");
    std::vector<std::string> seen;
    const int copied = CopyV2Table(
        *OpenV2Database(oldFile), "t", dest.get(), "d", {"a", "b", "c", "d", "e", "f"}, {"a", "b", "c", "d", "e", "f"},
        {v2VerseIndex, v2VerseIndex, v2CommaToBar, v2AddOffset, v2Copy, v2Callback},
        [&seen](const std::string& column, const std::string& text, const IV2Table& row) {
            // Reads another column of the same row from inside the callback. It sees the source
            // value 5, not the 15 that is stored, so the offset applies to the copy alone.
            seen.push_back(column + "=" + text + "@" + std::to_string(row.AsInteger("d")));
            return text.empty() ? text : text + "!";
        },
        10);
    SetSystemCodePage(previous);
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(Rows(dest.get(), "select * from d"),
              (std::vector<std::string>{Packed(66, 22, 21) + "|-3|KJV|ASV|15|caf\xC3\xA9|NULL", "0|" +
                                            Packed(1, 1, 7) + "|x|10|y|z!"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"f=@5", "f=z@0"}));
}

// Three refusals: column lists of different length, a column whose type is Other, and a field the
// table does not have. The last one surfaces as EV2DatabaseError, the type the fake's cursor
// throws for an unknown field.
TEST_F(V2Migration, TheCopierRefusesWhatItCannotCopyAndLeavesNothing) {
    old.Add("t", {"a", "b"}, {{1, 2}, {3, 4}}, {TV2FieldType::Integer, TV2FieldType::Other});
    sql_exec(dest.get(), "create table d(a, b)");
    const std::unique_ptr<IV2Database> db = OpenV2Database(oldFile);
    EXPECT_THROW(CopyV2Table(*db, "t", dest.get(), "d", {"a"}, {"a", "b"}, {0, 0}), EAssertionFailed);
    EXPECT_THROW(CopyV2Table(*db, "t", dest.get(), "d", {"a", "b"}, {"a", "b"}, {0, 0}), EAssertionFailed);
    EXPECT_THROW(CopyV2Table(*db, "t", dest.get(), "d", {"a", "b"}, {"a", "missing"}, {0, 0}), EV2DatabaseError);
    // Column a could be read in all three calls, so an empty target shows that no partial row was
    // stored on the way.
    EXPECT_TRUE(Rows(dest.get(), "select * from d").empty());
}

TEST_F(V2Migration, VerseListsMoveAboveTheFilesOwnAndKeepTheirBibleOrder) {
    // Three saved lists take the ids 1 to 3, so the old lists 1 and 2 have to become 4 and 5.
    TVerseLists lists(PathOf(QStringLiteral("my.vsls.ovm")), nullptr, "verselists", true, QString());
    for (int i = 1; i <= 3; ++i)
        lists.SaveList(-1, QStringLiteral("mine %1").arg(i), 1, "", QStringLiteral("KJV"), {{int(MakeBCV(1, 1, i)), 0, 0}});
    old.Add("vl_default", {"title", "columns", "bibleorder", "vlid"},
            {{Str("Old one"), 2, Str("KJV,ASV"), 1}, {Str("Old two"), 1, Str("ASV"), 2}});
    // The vlid here must be shifted by the same 3 as in the master table, or the verses would end
    // up in the user's own lists. A viTo of 0 stands for no end and stays 0, while 1 to 3 becomes
    // Genesis 1:1 to 1:3.
    old.Add("vl_verses_default", {"vlid", "viFrom", "viTo", "vol"}, {{1, 31102, 0, 0}, {2, 1, 3, 1}});

    MigrateV2VerseLists(oldFile, lists.Connection(), "verselists_master", "verselists");

    TNamedIds titles;
    lists.GetListTitles(titles);
    ASSERT_EQ(titles.size(), 5u);
    // The list's own three titles fill the places 0 to 2, so the old ones follow them in their old
    // order.
    EXPECT_EQ(titles[3], (TNamedId{QStringLiteral("Old one"), 4}));
    EXPECT_EQ(titles[4], (TNamedId{QStringLiteral("Old two"), 5}));
    int columns = 0;
    std::string widths;
    QString order;
    TVLRecs entries;
    lists.LoadList(4, columns, widths, order, entries);
    EXPECT_EQ(columns, 2);
    // The Bible order comes over with its commas turned into bars and its sequence unchanged.
    EXPECT_EQ(order, QStringLiteral("KJV|ASV"));
    EXPECT_EQ(entries, (TVLRecs{{int(MakeBCV(66, 22, 21)), 0, 0}}));
    entries.clear();
    lists.LoadList(5, columns, widths, order, entries);
    EXPECT_EQ(entries, (TVLRecs{{int(MakeBCV(1, 1, 1)), int(MakeBCV(1, 1, 3)), 1}}));
}

TEST_F(V2Migration, NoOldDatabaseMigratesNothing) {
    TVerseLists lists(PathOf(QStringLiteral("my.vsls.ovm")), nullptr, "verselists", true, QString());
    MigrateV2VerseLists(PathOf(QStringLiteral("none.edb")), lists.Connection(), "verselists_master", "verselists");
    TBibleHL marks(PathOf(QStringLiteral("my.bhls.ovm")), nullptr, "highlight", true, QString());
    MigrateV2Highlights(PathOf(QStringLiteral("none.edb")), marks.Connection(), true, "highlight_master", "highlight");
    // The fake would have answered for this path too, so an empty record shows that both
    // migrations stopped at the absent file before asking for a reader.
    EXPECT_TRUE(old.opened.empty());
    EXPECT_TRUE(Rows(lists.Connection(), "select * from verselists_master").empty());
    EXPECT_TRUE(Rows(marks.Connection(), "select * from highlight_master").empty());
    EXPECT_EQ(Rows(marks.Connection(), "select count(*) from sqlite_master where name like '%tmp'"),
              std::vector<std::string>{"0"});
    TV2Counts counts;
    // Set beforehand to show that a failed count clears old numbers and does not leave them
    // standing.
    counts.Footnotes = 3;
    EXPECT_FALSE(CountV2UserData(PathOf(QStringLiteral("none.edb")), counts));
    EXPECT_EQ(counts.Footnotes + counts.VerseLists + counts.Highlights + counts.VerseNotes + counts.SubjectNotes, 0);
}

class V2Highlights : public V2Migration {
protected:
    // Two highlights in two Bibles: verse index 23146 is Matthew 1:1, the first verse after the
    // 23145 of the Old Testament, and index 1 is Genesis 1:1. The highlights name their Bible by
    // volume_id, which hl_volumes resolves to a name.
    void SetUp() override {
        V2Migration::SetUp();
        marks = std::make_unique<TBibleHL>(PathOf(QStringLiteral("my.bhls.ovm")), nullptr, "highlight", true,
                                           QString());
        old.Add("hl", {"volume_id", "typ", "verse_idx", "pos1", "pos2", "value"},
                {{1, 2, 23146, 0, 5, Str("#FF0000")}, {2, 3, 1, 1, 4, Str("")}});
        old.Add("hl_volumes", {"volume_id", "descr"}, {{1, Str("KJV")}, {2, Str("ASV")}});
        old.Add("config", {"name", "value"},
                {{Str("fmt.backclr"), Str("#FF0000,#00FF00")}, {Str("fmt.fontclr"), Str("#0000FF")},
                 {Str("other"), Str("x")}});
    }

    // Gives the marks of one verse as "kind:value", so a mark without a value reads "3:".
    std::vector<std::string> Marks(const QString& bible, TBCV verse) {
        TTagDataList list;
        marks->GetVerseMarks(bible, verse, list);
        std::vector<std::string> texts;
        for (const TTagData& mark : list)
            texts.push_back(std::to_string(mark.Kind) + ":" + mark.Value);
        return texts;
    }

    std::unique_ptr<TBibleHL> marks;
};

// Run with merging off. The marks are looked up by Bible name, which proves that volume ids were
// resolved on the way.
TEST_F(V2Highlights, RangesBiblesAndRecentColoursReachTheFile) {
    MigrateV2Highlights(oldFile, marks->Connection(), false, "highlight_master", "highlight");
    EXPECT_EQ(Marks(QStringLiteral("KJV"), MakeBCV(40, 1, 1)), std::vector<std::string>{"2:#FF0000"});
    EXPECT_EQ(Marks(QStringLiteral("ASV"), MakeBCV(1, 1, 1)), std::vector<std::string>{"3:"});
    EXPECT_EQ(marks->GetRecentList("fmt.backclr"), "#FF0000,#00FF00");
    // The rows are stored under the table's name as a prefix, "highlight.fmt.backclr", while
    // GetRecentList is asked for the bare name.
    EXPECT_EQ(Rows(marks->Connection(), "select name, value from config where name like '%fmt.%' order by name"),
              (std::vector<std::string>{"highlight.fmt.backclr|#FF0000,#00FF00", "highlight.fmt.fontclr|#0000FF"}));
    EXPECT_EQ(Rows(marks->Connection(), "select count(*) from sqlite_master where name like '%tmp%'"),
              std::vector<std::string>{"0"});
}

// The file already knows KJV, so the old KJV marks must join that entry and ASV alone is added:
// two master rows, not three. The file's own mark on John 3:16 survives.
TEST_F(V2Highlights, MergingJoinsTheBiblesTheFileKnowsAndKeepsItsRecentColours) {
    marks->SaveVerseMarks(QStringLiteral("KJV"), MakeBCV(43, 3, 16), {TTagData("#00FF00", 0, 3, 2)});
    marks->AddToRecentList("fmt.backclr", "#123456");
    MigrateV2Highlights(oldFile, marks->Connection(), true, "highlight_master", "highlight");
    EXPECT_EQ(Rows(marks->Connection(), "select descr from highlight_master order by volumeid"),
              (std::vector<std::string>{"KJV", "ASV"}));
    EXPECT_EQ(Marks(QStringLiteral("KJV"), MakeBCV(43, 3, 16)), std::vector<std::string>{"2:#00FF00"});
    EXPECT_EQ(Marks(QStringLiteral("KJV"), MakeBCV(40, 1, 1)), std::vector<std::string>{"2:#FF0000"});
    EXPECT_EQ(Marks(QStringLiteral("ASV"), MakeBCV(1, 1, 1)), std::vector<std::string>{"3:"});
    // Recent colours are decided per name: the background list exists in the file and stays, the
    // font list does not and is taken from the old database.
    EXPECT_EQ(marks->GetRecentList("fmt.backclr"), "#123456");
    EXPECT_EQ(marks->GetRecentList("fmt.fontclr"), "#0000FF");
    EXPECT_EQ(Rows(marks->Connection(), "select count(*) from sqlite_master where name like '%tmp%'"),
              std::vector<std::string>{"0"});
}

// With nothing to merge with, the merging path has to give the same marks and colours as the plain
// one.
TEST_F(V2Highlights, MergingIntoAnEmptyFileStoresTheRowsToo) {
    MigrateV2Highlights(oldFile, marks->Connection(), true, "highlight_master", "highlight");
    EXPECT_EQ(Marks(QStringLiteral("KJV"), MakeBCV(40, 1, 1)), std::vector<std::string>{"2:#FF0000"});
    EXPECT_EQ(Marks(QStringLiteral("ASV"), MakeBCV(1, 1, 1)), std::vector<std::string>{"3:"});
    EXPECT_EQ(marks->GetRecentList("fmt.backclr"), "#FF0000,#00FF00");
    EXPECT_EQ(Rows(marks->Connection(), "select count(*) from sqlite_master where name like '%tmp%'"),
              std::vector<std::string>{"0"});
}

// Without hl_volumes the fake throws when that table is opened. The migration does not pass the
// exception on, so the checks that follow are what shows the outcome: the one saved mark is still
// there and no temporary table remains, with merging off and on.
TEST_F(V2Highlights, AFailureLeavesTheFileAsItWas) {
    marks->SaveVerseMarks(QStringLiteral("KJV"), MakeBCV(43, 3, 16), {TTagData("#00FF00", 0, 3, 2)});
    old.tables.erase("hl_volumes");
    for (bool merge : {false, true}) {
        MigrateV2Highlights(oldFile, marks->Connection(), merge, "highlight_master", "highlight");
        EXPECT_EQ(Rows(marks->Connection(), "select count(*) from highlight"), std::vector<std::string>{"1"});
        EXPECT_EQ(Rows(marks->Connection(), "select count(*) from sqlite_master where name like '%tmp%'"),
                  std::vector<std::string>{"0"});
    }
}

TEST_F(V2Migration, CountsOfEachKind) {
    old.Add("vl_default", {"vlid"}, {{1}, {2}});
    old.Add("hl", {"volume_id"}, {{1}, {1}, {2}});
    old.Add("fn_default", {"id"}, {{1}});
    old.Add("sn_default", {"id"}, {{1}, {2}});
    // The type letter decides the count: B and C are added to the two verse notes, giving 4, and
    // the three G rows are the subject notes.
    old.Add("sub_default", {"type"}, {{Str("B")}, {Str("C")}, {Str("G")}, {Str("G")}, {Str("G")}});
    TV2Counts counts;
    ASSERT_TRUE(CountV2UserData(oldFile, counts));
    EXPECT_EQ(counts.VerseLists, 2);
    EXPECT_EQ(counts.Highlights, 3);
    EXPECT_EQ(counts.Footnotes, 1);
    EXPECT_EQ(counts.VerseNotes, 4);
    EXPECT_EQ(counts.SubjectNotes, 3);
    // One absent table makes the whole count fail, and even the verse lists counted as 2 before go
    // back to 0.
    old.tables.erase("fn_default");
    EXPECT_FALSE(CountV2UserData(oldFile, counts));
    EXPECT_EQ(counts.VerseLists, 0);
}

TEST(V2Database, WithoutAReaderAnOldDatabaseIsReportedUnreadable) {
    // Installs an empty opener for the length of the test. The test uses no fixture, so no fake is
    // installed underneath.
    const TScopedHook<TV2DatabaseOpener> none(SetV2DatabaseOpener, {});
    EXPECT_THROW(OpenV2Database(QStringLiteral("/tmp/user.edb")), EV2DatabaseError);
}

} // namespace
