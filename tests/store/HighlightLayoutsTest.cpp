// Bible highlighting (ranges per Bible and verse, marked verses, recent
// colour lists) and saved layouts.

#include "store/TBibleHL.h"
#include "store/TLayouts.h"

#include "StoreTestSupport.h"

#include <memory>

namespace {

// Exercises the highlight store and the layout store, each against a database file opened anew for
// every test. Marks, colour lists and layouts go in through the stores' own calls; the results are
// read back through the same stores or with plain SQL on their connection, so both the answers and
// the rows are checked. Refused writes are provoked by triggers that a second connection adds to
// the open file. Expected ids and row counts rely on each test starting with an empty store.
class Highlight : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        hl = std::make_unique<TBibleHL>(PathOf(QStringLiteral("my.bhls.ovm")), nullptr, "highlight", true, QString());
    }

    // Value, kind, start and end of every stored range of the verse.
    std::vector<std::string> MarksOf(const QString& bible, TBCV verse) {
        // GetVerseMarks appends to the list it is given, so each call starts from a fresh one.
        TTagDataList marks;
        hl->GetVerseMarks(bible, verse, marks);
        std::vector<std::string> result;
        // A background range from 0 to 3 becomes "#FF0000|2|0|3"; a kind without a value, such as
        // bold, starts with the bar: "|4|2|5".
        for (const TTagData& m : marks)
            result.push_back(m.Value + "|" + std::to_string(m.Kind) + "|" + std::to_string(m.StartPos) + "|" +
                             std::to_string(m.EndPos));
        return result;
    }

    // Counts Bibles, not ranges: highlight_master gains one row for each Bible name that has been
    // saved with marks.
    int MasterRows() { return sql_query_int(hl->Connection(), "select count(*) from highlight_master", -1); }

    // Destroyed with the fixture object, after TearDown has run but before the members of
    // StoreTest.
    std::unique_ptr<TBibleHL> hl;
};

const TBCV John316 = MakeBCV(43, 3, 16);
const QString Kjv = QStringLiteral("KJV");

TEST_F(Highlight, SavedRangesReplaceTheVersesRangesPerBible) {
    hl->SaveVerseMarks(Kjv, John316, {});
    EXPECT_EQ(MasterRows(), 0) << "nothing to store for a Bible never formatted";

    // The ranges overlap and are not sorted by start (0, 4, 2); they must come back exactly in
    // this order, neither merged nor sorted.
    hl->SaveVerseMarks(Kjv, John316,
                       {TTagData("#FF0000", 0, 3, TTagData::kindBackground),
                        TTagData("2px solid #0000FF", 4, 9, TTagData::kindBorder), TTagData("", 2, 5, TTagData::kindBold)});
    // A second verse of the same Bible reuses its master row, and must leave the ranges of John
    // 3:16 alone.
    hl->SaveVerseMarks(Kjv, MakeBCV(1, 1, 1), {TTagData("#00FF00", 1, 2, TTagData::kindFontColor)});
    EXPECT_EQ(MasterRows(), 1);
    EXPECT_EQ(MarksOf(Kjv, John316), (std::vector<std::string>{"#FF0000|2|0|3", "2px solid #0000FF|1|4|9", "|4|2|5"}));

    // The list keeps what it held; names compare with their letter case.
    TTagDataList marks{TTagData("keep", 0, 0, 5)};
    hl->GetVerseMarks(Kjv, MakeBCV(1, 1, 1), marks);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1].Value, "#00FF00");
    EXPECT_TRUE(MarksOf(QStringLiteral("kjv"), John316).empty());

    // One range replaces the three saved before, whatever their kinds were.
    hl->SaveVerseMarks(Kjv, John316, {TTagData("", 0, 1, TTagData::kindItalic)});
    EXPECT_EQ(MarksOf(Kjv, John316), std::vector<std::string>{"|5|0|1"});
    // An empty list clears the verse, yet the Bible keeps its master row, so the count below stays
    // 1.
    hl->SaveVerseMarks(Kjv, John316, {});
    EXPECT_TRUE(MarksOf(Kjv, John316).empty());
    EXPECT_EQ(MasterRows(), 1);
}

TEST_F(Highlight, BibleNameIsAValueNotPartOfTheStatement) {
    // Holds both kinds of quotes and a statement separator; it survives only if saving and reading
    // both pass it as a bound value.
    const QString name = QStringLiteral("My \"Best\" Bible'); drop table highlight; --");
    hl->SaveVerseMarks(name, John316, {TTagData("#FF0000", 0, 3, TTagData::kindBackground)});
    EXPECT_EQ(MarksOf(name, John316), std::vector<std::string>{"#FF0000|2|0|3"});
    // The highest verse index is 31102, so the vector needs 31103 entries.
    std::vector<bool> marked(31103);
    EXPECT_EQ(hl->LoadMarkedVerses(name, marked), 1);
}

TEST_F(Highlight, MarkedVersesCountRowsAndSkipReferencesOutsideTheBible) {
    const TTagData mark("", 0, 1, TTagData::kindBold);
    // Equal marks are not folded together: this stores three rows for one verse.
    hl->SaveVerseMarks(Kjv, John316, {mark, mark, mark});
    hl->SaveVerseMarks(Kjv, MakeBCV(66, 22, 21), {mark});
    hl->SaveVerseMarks(QStringLiteral("Other"), MakeBCV(1, 1, 1), {mark});
    // Rows written by another program, naming no verse of the versification.
    sql_exec(hl->Connection(), "insert into highlight(volumeid,typ,vi,pos1,pos2) values"
                               " (1,4,0,0,1), (1,4," + std::to_string(MakeBCV(66, 22, 22)) + ",0,1), (1,4,-1,0,1)");

    std::vector<bool> marked(31103);
    // Set beforehand to show that loading only adds marks and leaves earlier bits standing.
    marked[5] = true;
    // Rows are counted, not verses: 3 for John 3:16, 1 for Revelation 22:21 and the 3 foreign
    // rows. The row of the other Bible is left out.
    EXPECT_EQ(hl->LoadMarkedVerses(Kjv, marked), 7);
    std::vector<int> set;
    for (size_t i = 0; i < marked.size(); ++i)
        if (marked[i])
            set.push_back(int(i));
    // Bit 5 was preset, 26137 is John 3:16 and 31102 is Revelation 22:21; the three foreign rows
    // set no bit.
    EXPECT_EQ(set, (std::vector<int>{5, 26137, 31102}));
    EXPECT_EQ(hl->LoadMarkedVerses(QStringLiteral("Never"), marked), 0);
}

TEST_F(Highlight, FailedSaveIsReportedAndStoresNothing) {
    hl->SaveVerseMarks(Kjv, John316, {TTagData("#FF0000", 0, 3, TTagData::kindBackground)});
    TSqlConnection other = sql_open(hl->Path());
    // The trigger becomes part of the file's schema, so it also stops inserts made through the
    // store's own connection.
    sql_exec(other.get(), "create trigger refuse before insert on highlight begin select raise(abort, 'refused'); end");

    EXPECT_THROW(hl->SaveVerseMarks(Kjv, John316, {TTagData("#00FF00", 0, 3, TTagData::kindBackground)}), Exception);
    // For a new Bible the master row must be undone too, which the count of 1 below confirms.
    EXPECT_THROW(hl->SaveVerseMarks(QStringLiteral("New"), John316, {TTagData("", 0, 3, TTagData::kindBold)}),
                 Exception);
    EXPECT_EQ(MarksOf(Kjv, John316), std::vector<std::string>{"#FF0000|2|0|3"});
    EXPECT_EQ(MasterRows(), 1);
}

TEST_F(Highlight, RecentListsKeepNewestFirstWithoutDuplicates) {
    // Each step works on the list the previous one left. Adding 65280 to "255,16711680,65280"
    // moves it to the front instead of repeating it; an entry with a blank is stored in quotes.
    const struct {
        const char* add;
        const char* list;
    } steps[] = {
        {"65280", "65280"},
        {"16711680", "16711680,65280"},
        {"255", "255,16711680,65280"},
        {"65280", "65280,255,16711680"},
        {"255", "255,65280,16711680"},
        {"a b", "\"a b\",255,65280,16711680"},
    };
    for (const auto& step : steps) {
        hl->AddToRecentList("fmt.backclr", step.add);
        EXPECT_EQ(hl->GetRecentList("fmt.backclr"), step.list) << step.add;
    }
    // Six additions leave a single config row, its name being the list's name behind "highlight.".
    EXPECT_EQ(Rows(hl->Connection(), "select name from config where name like 'highlight.%'"),
              std::vector<std::string>{"highlight.fmt.backclr"});
    EXPECT_EQ(hl->GetRecentList("fmt.foreclr"), "");
    hl->ClearRecentList("fmt.backclr");
    EXPECT_EQ(hl->GetRecentList("fmt.backclr"), "");
}

TEST_F(Highlight, RecentListThatCannotBeSavedStaysAsItWas) {
    hl->AddToRecentList("fmt.backclr", "255");
    TSqlConnection other = sql_open(hl->Path());
    sql_exec(other.get(), "create trigger refuse before insert on config begin select raise(abort, 'refused'); end");
    // Unlike SaveVerseMarks, a refused write raises nothing here; the list simply keeps its last
    // saved state.
    EXPECT_NO_THROW(hl->AddToRecentList("fmt.backclr", "65280"));
    EXPECT_EQ(hl->GetRecentList("fmt.backclr"), "255");
}

class Layouts : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        layouts = std::make_unique<TLayouts>(PathOf(QStringLiteral("my.lyts.ovm")), nullptr, "layouts", true,
                                             QStringLiteral("Default user layouts"));
    }
    std::unique_ptr<TLayouts> layouts;
};

TEST_F(Layouts, AddListRenameChangeAndDelete) {
    // Contains two-byte and three-byte UTF-8 characters, to show that names and data survive
    // storage unchanged.
    const QString name = QString::fromUtf8("Studie \xC3\xBC \xE4\xB8\xAD");
    EXPECT_EQ(layouts->AddLayout(name, QStringLiteral("[dock]\nleft=1"), false), 1);
    EXPECT_EQ(layouts->AddLayout(QStringLiteral("Reading"), QStringLiteral("[dock]"), false), 2);
    EXPECT_EQ(Rows(layouts->Connection(), "select def from layouts"), (std::vector<std::string>{"0", "0"}));

    // Name and data change separately: layout 2 keeps its "[dock]" data, and layout 1 keeps its
    // name.
    layouts->RenameLayout(2, QStringLiteral("Quiet reading"));
    layouts->SetLayoutData(1, name);
    // The entry already present must stay in front, as GetLayoutList appends.
    TNamedIds list{{QStringLiteral("kept"), 9}};
    layouts->GetLayoutList(list);
    EXPECT_EQ(list, (TNamedIds{{QStringLiteral("kept"), 9}, {name, 1}, {QStringLiteral("Quiet reading"), 2}}));
    EXPECT_EQ(layouts->GetLayoutData(1), name);

    layouts->DeleteLayout(1);
    // Asking for a deleted id gives an empty string, not an exception.
    EXPECT_EQ(layouts->GetLayoutData(1), QString());
    EXPECT_EQ(layouts->GetLayoutData(2), QStringLiteral("[dock]"));
}

} // namespace
