// Commentary modules: verse lookups over their rows, adding and saving
// topics, the three topic-list layouts with their group topics, export and
// creation.

#include "ModuleTestSupport.h"
#include "foundation/versification/BookNames.h"
#include "store/TCommentary.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// One row of "bible_refs"; the rows get the ids 1, 2, ... in the order given.
struct Ref {
    // Zero widens a row: {1, 0, 0, 0} is all of book 1, {1, 1, 0, 0} its chapter 1, and {1, 1, 4,
    // 0} starts at verse 4 with an open end.
    int bi, ci, fvi, tvi;
    std::string contentType = {};
};

// A copy of the topic fields that the layouts decide, so that one EXPECT_EQ can compare a whole
// list and a wrong parent or order shows in its message.
struct TopicView {
    int id;
    std::string subject;
    int parent;
    int order;
    bool group;
    bool operator==(const TopicView&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TopicView. Without it a failed comparison prints the bytes of the struct.
void PrintTo(const TopicView& t, std::ostream* os) {
    *os << "{" << t.id << ", \"" << t.subject << "\", " << t.parent << ", " << t.order << ", " << t.group
        << "}";
}

// Captions are built from Names[3] of the book table, which outlives a single test. The fixture
// puts fixed names there for books 1 and 2, the ones the tests use, and gives the old ones back
// afterwards.
class CommentaryTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        for (int book : {1, 2})
            savedNames.push_back(BookInfos(book).Names[3]);
        BookInfos(1).Names[3] = QStringLiteral("Gen");
        BookInfos(2).Names[3] = QStringLiteral("Exod");
    }
    void TearDown() override {
        BookInfos(1).Names[3] = savedNames[0];
        BookInfos(2).Names[3] = savedNames[1];
        ModuleTest::TearDown();
    }

    // Each call makes a file of its own, so a test can hold two commentaries at once. extraSql
    // goes to MakeFile, before the rows of refs are inserted; a statement that needs those rows
    // has to run afterwards on Connection().
    std::unique_ptr<TCommentary> MakeCommentary(const std::vector<Ref>& refs,
                                                const std::string& extraSql = {}) {
        path =
            MakeFile(TModuleKind::Commentary, QStringLiteral("notes%1.cmt.ovm").arg(++files), {}, extraSql);
        TSqlConnection db = sql_open(path);
        {
            // The inner scope ends the statement and the transaction before the connection is
            // moved into the commentary.
            TSqlTransaction transaction(db.get());
            TSqlStatement insert = sql_prepare(
                db.get(), "insert into bible_refs(bi, ci, fvi, tvi, content_type) values(?,?,?,?,?)");
            for (const Ref& ref : refs) {
                sql_bind_int(insert.get(), 1, ref.bi);
                sql_bind_int(insert.get(), 2, ref.ci);
                sql_bind_int(insert.get(), 3, ref.fvi);
                sql_bind_int(insert.get(), 4, ref.tvi);
                sql_bind_text(insert.get(), 5, ref.contentType);
                sql_step(insert.get());
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                sql_reset(insert.get());
            }
            transaction.Commit();
        }
        TModuleConfig config = ReadModuleConfig(db.get());
        return std::make_unique<TCommentary>(std::move(db), std::move(config), path);
    }

    static std::vector<TopicView> View(const TModule& module) {
        std::vector<TopicView> view;
        for (int i = 0; i < module.Topics().Count(); ++i) {
            const TTopic& t = module.Topics().Items(i);
            view.push_back({t.Id, t.Subject, t.ParentId, t.Order, t.IsGroup});
        }
        return view;
    }
    // Id 0 asks for the topics directly under the root.
    static std::vector<int> ChildIds(const TModule& module, int id) {
        std::vector<int> ids;
        for (int i = 0; i < module.GetChildTopicCount(id); ++i)
            ids.push_back(module.GetChildTopicId(id, i));
        return ids;
    }

    QString path;

private:
    std::vector<QString> savedNames;
    int files = 0;
};

// A lastVerse of 0 leaves the end of the range at 0, which means an open end and not verse 0. Some
// lookups take such a range as the one verse, so Range(1, 1, 2, 0) can give the same answer as
// Range(1, 1, 2, 2).
TBCVR Range(int b, int c, int v, int lastVerse) {
    return {MakeBCV(b, c, v), lastVerse ? MakeBCV(b, c, lastVerse) : 0};
}

// ---- Lookups -----------------------------------------------------------------------

TEST_F(CommentaryTest, CommentExistsTakesTheMostSpecificRowThenChapterThenBook) {
    // 1: Gen 1:1-3, 2: Gen 1, 3: Gen, 4: Gen 1:4 with an open end.
    auto c = MakeCommentary({{1, 1, 1, 3}, {1, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 4, 0}});
    struct Case {
        TBCVR asked;
        int id;
        TBCVR found;
    };
    // Gen 1:2 lies in row 1, in the chapter row and in the book row, and the verse row wins.
    // Chapter 2 has no row of its own, so the book row answers; book 2 has none at all, which
    // gives 0 and an empty range.
    const Case cases[] = {
        {Range(1, 1, 2, 2), 1, Range(1, 1, 1, 3)},
        {Range(1, 1, 9, 9), 4, {MakeBCV(1, 1, 4), 0}}, // open to the chapter's end
        {Range(1, 2, 1, 1), 3, {MakeBCV(1, 0, 0), 0}},
        {Range(1, 1, 2, 0), 1, Range(1, 1, 1, 3)},
        {Range(2, 1, 1, 1), 0, {}},
    };
    for (const Case& k : cases) {
        // Starts as a range that is not empty, so that the last case shows CommentExists clearing
        // it when nothing is found.
        TBCVR found{1, 1};
        EXPECT_EQ(c->CommentExists(k.asked, found), k.id) << BCVVerse(k.asked.First);
        EXPECT_EQ(found, k.found);
    }
    // Without the open row the chapter's row answers for verse 5.
    auto plain = MakeCommentary({{1, 1, 1, 3}, {1, 1, 0, 0}, {1, 0, 0, 0}});
    TBCVR found;
    EXPECT_EQ(plain->CommentExists(Range(1, 1, 5, 5), found), 2);
    EXPECT_EQ(found, (TBCVR{MakeBCV(1, 1, 0), 0}));
    EXPECT_EQ(plain->FindTopicForVerseRef(Range(1, 3, 1, 1)), 3);
}

TEST_F(CommentaryTest, CommentExistForVerseTakesTheNarrowestRowOfTheVerse) {
    // 1: Gen 1:1-9, 2: Gen 1:2-3, 3: Gen 1:4 with an open end.
    auto c = MakeCommentary({{1, 1, 1, 9}, {1, 1, 2, 3}, {1, 1, 4, 0}});
    TBCVR found;
    EXPECT_EQ(c->CommentExistForVerse(MakeBCV(1, 1, 2), found), 2);
    EXPECT_EQ(found, Range(1, 1, 2, 3));
    // Row 1 covers verse 4 as well, but the open row counts as that one verse and is narrower than
    // 1-9.
    EXPECT_EQ(c->CommentExistForVerse(MakeBCV(1, 1, 4), found), 3);
    EXPECT_EQ(found, (TBCVR{MakeBCV(1, 1, 4), 0}));
    // The open row counts only for its own verse here.
    EXPECT_EQ(c->CommentExistForVerse(MakeBCV(1, 1, 6), found), 1);
    // Unlike CommentExists, a miss here leaves the caller's range as it was, so the return value
    // has to be checked before the range is used.
    found = Range(2, 2, 2, 2);
    EXPECT_EQ(c->CommentExistForVerse(MakeBCV(1, 1, 10), found), 0);
    EXPECT_EQ(found, Range(2, 2, 2, 2));
}

TEST_F(CommentaryTest, CommentsExistFillsEachVerseFromRowsInsideTheRange) {
    // 1: 1:1, 2: 1:2-3, 3: 1:4-9 (reaches beyond), 4: the chapter, 5: the book,
    // 6: 1:3 (inside, but a later first verse than row 2), 7: Gen 2:1.
    auto c = MakeCommentary(
        {{1, 1, 1, 1}, {1, 1, 2, 3}, {1, 1, 4, 9}, {1, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 3, 3}, {1, 2, 1, 1}});
    std::vector<std::string> positions;
    std::vector<int> ids;
    // The result has one entry per verse asked for, here 1 to 5. Row 2 fills verses 2 and 3, and
    // row 6 does not replace it at verse 3. Verses 4 and 5 stay 0, because row 3 ends at 9 and the
    // chapter and book rows are no fallback here.
    c->CommentsExist(Range(1, 1, 1, 5), positions, ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 2, 0, 0}));
    EXPECT_EQ(positions, std::vector<std::string>(5));

    // An open end gives a single entry, and it stays 0 although row 1 stores this very verse.
    c->CommentsExist(Range(1, 1, 1, 0), positions, ids);
    EXPECT_EQ(ids, (std::vector<int>{0}));

    // Caught by hand, since EXPECT_THROW does not look at the message. The range runs backwards
    // from verse 5 to 2, and the ERangeError comes out wrapped in a text naming the operation and
    // the module.
    try {
        c->CommentsExist(Range(1, 1, 5, 2), positions, ids);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral(
            "\"CommentExists/2\" method for module \"Test Title\" raised exception: ERangeError: ")))
            << e.what();
    }
}

TEST_F(CommentaryTest, LookupErrorsNameTheOperationTheModuleAndTheErrorsClass) {
    auto c = MakeCommentary({});
    // With the table gone, the SQL of both lookups fails inside an otherwise working module.
    sql_exec(c->Connection(), "drop table bible_refs");
    TBCVR found;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"CommentExists", [&] { c->CommentExists(Range(1, 1, 1, 1), found); }},
        {"CommentExistForVerse", [&] { c->CommentExistForVerse(MakeBCV(1, 1, 1), found); }},
    };
    for (const auto& [operation, call] : calls) {
        try {
            call();
            FAIL() << operation;
        } catch (const Exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                QStringLiteral("\"%1\" method for module \"Test Title\" raised exception: ESqlError: [")
                    .arg(QLatin1String(operation))))
                << e.what();
        }
    }
}

TEST_F(CommentaryTest, LookupsFromOtherThreadsAnswerAlike) {
    auto c = MakeCommentary({{1, 1, 1, 3}, {1, 1, 0, 0}, {1, 0, 0, 0}});
    // The threads only count wrong answers; the check is made on the main thread after both joins.
    // The joins also keep the commentary and this counter alive for as long as a thread refers to
    // them.
    std::atomic<int> wrong = 0;
    const auto lookups = [&] {
        for (int i = 0; i < 300; ++i) {
            TBCVR found;
            if (c->CommentExists(Range(1, 1, 2, 2), found) != 1 ||
                c->CommentExists(Range(1, 4, 1, 1), found) != 3)
                ++wrong;
        }
    };
    std::thread first(lookups);
    std::thread second(lookups);
    lookups();
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
}

// ---- Topics of ranges ---------------------------------------------------------------

TEST_F(CommentaryTest, AddingATopicForAStoredRangeReturnsItAndWritesNothing) {
    auto c = MakeCommentary({{1, 1, 2, 4}});
    c->LoadTopicList(CommentaryBibleLayout);
    EXPECT_EQ(c->AddTopicForRange({}), 0);

    // The open end is closed on storing: verse 1 with end 0 becomes a row whose first and last
    // verse are both 1. That is why asking later for 1:1-1 finds this topic and adds nothing.
    const int id = c->AddTopicForRange(Range(1, 1, 1, 0));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(Rows(c->Connection(), "select topic_id, bi, ci, fvi, tvi from bible_refs where topic_id=2"),
              (std::vector<std::string>{"2|1|1|1|1"}));
    EXPECT_EQ(Rows(c->Connection(), "select topic_id from content_search where topic_id=2"),
              (std::vector<std::string>{"2"}));
    // The list is loaded again at its level and holds the new topic.
    EXPECT_EQ(c->AlphaTreeLevel(), CommentaryBibleLayout);
    ASSERT_NE(c->FindTopic(id), nullptr);
    // Captions end in two blanks for verses, one for a chapter and none for a book, and
    // comparisons have to keep them.
    EXPECT_EQ(c->FindTopic(id)->Subject, "Gen 1:1  ");

    const std::vector<std::string> before = Rows(c->Connection(), "select * from bible_refs");
    EXPECT_EQ(c->AddTopicForRange(Range(1, 1, 1, 1)), id);
    EXPECT_EQ(c->AddTopicForRange(Range(1, 1, 2, 4)), 1);
    EXPECT_EQ(Rows(c->Connection(), "select * from bible_refs"), before);
    // The one row belongs to the topic added here: topic 1 came straight from the fixture, which
    // writes no content row.
    EXPECT_EQ(sql_query_int(c->Connection(), "select count(*) from content", 0), 1);
}

TEST_F(CommentaryTest, FindTopicByRangeMatchesTheStoredRangeExactly) {
    // 1: 1:3 with an open end, 2: 1:3-5, 3: 1:7-7.
    auto c = MakeCommentary({{1, 1, 3, 0}, {1, 1, 3, 5}, {1, 1, 7, 7}});
    EXPECT_EQ(c->FindTopicByRange(Range(1, 1, 3, 0)), 1);
    EXPECT_EQ(c->FindTopicByRange(Range(1, 1, 3, 5)), 2);
    EXPECT_EQ(c->FindTopicByRange(Range(1, 1, 7, 7)), 3);
    EXPECT_EQ(c->FindTopicByRange(Range(1, 1, 3, 4)), 0);
    // The book, the chapter of the start and both verse numbers agree with row 2, which is 1:3-5.
    // Only the chapter of the end differs, and that must be enough to refuse it.
    EXPECT_EQ(c->FindTopicByRange({MakeBCV(1, 1, 3), MakeBCV(1, 2, 5)}), 0);
    EXPECT_EQ(c->FindTopicByRange({}), 0);
}

TEST_F(CommentaryTest, TheRangeOfATopicIsReadAndChanged) {
    auto c = MakeCommentary({{1, 1, 2, 4}, {1, 1, 5, 0}});
    EXPECT_EQ(c->GetTopicVerseRange(1), Range(1, 1, 2, 4));
    EXPECT_EQ(c->GetTopicVerseRange(2), (TBCVR{MakeBCV(1, 1, 5), 0}));
    EXPECT_EQ(c->GetTopicVerseRange(9), TBCVR{});
    EXPECT_TRUE(c->SetTopicRange(1, Range(2, 3, 4, 6)));
    EXPECT_EQ(c->GetTopicVerseRange(1), Range(2, 3, 4, 6));
    // Even the exact range of the topic has an empty position, and GetTopicRelRefs empties the two
    // records that recs starts with.
    EXPECT_EQ(c->GetRelRefPosition(1, Range(2, 3, 4, 6)), "");
    TRelRefRecs recs(2);
    c->GetTopicRelRefs(1, {}, recs);
    EXPECT_TRUE(recs.empty());
}

TEST_F(CommentaryTest, TopicsOfABookAChapterOrAVerseAreListedWhenLoaded) {
    auto c =
        MakeCommentary({{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 3}, {1, 2, 1, 1}, {2, 1, 1, 1}});
    c->LoadTopicList(CommentaryFlatLayout);
    const auto names = [&](TBCV reference) {
        // Starts with an entry to show that ListTopicsForReference appends and does not clear the
        // list; the 0 at the head of each expected result is that entry.
        TNamedIds target{{QStringLiteral("kept"), 0}};
        c->ListTopicsForReference(target, reference);
        std::vector<int> ids;
        for (const TNamedId& item : target)
            ids.push_back(item.Id);
        return ids;
    };
    // A reference takes in what lies below it, not above: the book gives rows 1 to 5, chapter 1
    // leaves out the book row, and verse 1 leaves out the chapter row too but keeps 1:1-3.
    EXPECT_EQ(names(MakeBCV(1, 0, 0)), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(names(MakeBCV(1, 1, 0)), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(names(MakeBCV(1, 1, 1)), (std::vector<int>{0, 3, 4}));
    TNamedIds target;
    c->ListTopicsForReference(target, MakeBCV(1, 1, 1));
    EXPECT_EQ(target.front().Name, QStringLiteral("Gen 1:1  "));
}

// A topic's text is read where it is stored, by its row, whatever the
// table of a file made elsewhere is like: rows whose ids are not their
// topics', a table without rowids, compressed text, text stored as NULL.
TEST_F(CommentaryTest, ContentIsReadWhateverItsTableIsLike) {
    // In the first case the rowids run 1, 2, 3 while the topics are 3, 1, 2, so reading rowid 2
    // would give "one" for topic 2. Topic2 keeps two outcomes apart: no value when there is no
    // row, an empty array when the row holds NULL.
    const struct {
        const char* Name;
        const char* Table;
        const char* Rows;
        std::optional<QByteArray> Topic2;
    } cases[] = {
        {"rows of their own ids", "create table content(topic_id integer, data blob)",
         "insert into content values(3, 'three'), (1, 'one'), (2, 'two')", QByteArray("two")},
        {"without rowids", "create table content(topic_id integer primary key, data blob) without rowid",
         "insert into content values(1, 'one'), (2, 'two')", QByteArray("two")},
        {"compressed", "create table content(topic_id integer primary key, data blob)",
         "insert into content values(2, compress('two'))", QByteArray("two")},
        {"NULL", "create table content(topic_id integer primary key, data blob)",
         "insert into content values(2, null)", QByteArray()},
        {"no row", "create table content(topic_id integer primary key, data blob)",
         "insert into content values(1, 'one')", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto module = MakeCommentary({});
        sql_exec(module->Connection(), "drop table content");
        sql_exec(module->Connection(), c.Table);
        sql_exec(module->Connection(), c.Rows);
        EXPECT_EQ(module->ReadTopicContent(2, false), c.Topic2);
    }
}

TEST_F(CommentaryTest, SavingContentStoresTextAndSearchTextAndMarksTheType) {
    auto c = MakeCommentary({});
    c->LoadTopicList(CommentaryFlatLayout);
    const int id = c->AddTopicForRange(Range(1, 1, 1, 1));
    ASSERT_TRUE(c->IsSearchIndexChecked());
    // Id 0 is no topic, yet the call answers true; a save that fails answers false, as at the end
    // of this test.
    EXPECT_TRUE(c->SaveTopicContent(0, "x", QStringLiteral("x")));
    EXPECT_TRUE(c->SaveTopicContent(id, "{\\rtf1 In the beginning}", QStringLiteral(" In the beginning ")));
    EXPECT_EQ(c->ReadTopicContent(id, false), QByteArray("{\\rtf1 In the beginning}"));
    EXPECT_EQ(Rows(c->Connection(), "select content_type from bible_refs"),
              (std::vector<std::string>{"rvf"}));
    // The type reaches the table and the loaded topic alike, without another LoadTopicList.
    EXPECT_EQ(c->FindTopic(id)->ContentType, "rvf");
    EXPECT_TRUE(c->TopicHasContent(id));
    // Search text is stored compressed as UTF-16, so it is read back through decompress and its
    // byte count is halved to get the number of code units. The blanks around the text are kept.
    TSqlStatement search =
        sql_prepare(c->Connection(), "select decompress(data) from content_search where topic_id=?");
    sql_bind_int(search.get(), 1, id);
    ASSERT_TRUE(sql_step(search.get()));
    const QByteArray bytes = sql_column_blob(search.get(), 0);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2),
              QStringLiteral(" In the beginning "));

    // Empty text leaves the topic marked empty.
    EXPECT_TRUE(c->SaveTopicContent(id, "", QStringLiteral("  ")));
    EXPECT_FALSE(c->TopicHasContent(id));

    c.reset();
    auto broken = MakeCommentary({{1, 1, 1, 1}}, "drop table content;");
    EXPECT_FALSE(broken->SaveTopicContent(1, "x", QStringLiteral("x")));
}

// ---- Layouts ----------------------------------------------------------------------

// Genesis, Genesis 1, Genesis 1:1, Genesis 1:2-4, Exodus 2:3 (ids 1..5).
const std::vector<Ref> Example = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 2, 4}, {2, 2, 3, 3}};

// A group's id comes from its place in the list: the Exodus book group is made at order 4 and gets
// -(300000 + 4), its chapter group at order 5 gets -(400000 + 5). Groups use up order numbers like
// other topics, so the verse below them has order 6.
TEST_F(CommentaryTest, TheBibleLayoutMakesGroupsWhereBookAndChapterRowsAreMissing) {
    auto c = MakeCommentary(Example);
    c->LoadTopicList(CommentaryBibleLayout);
    EXPECT_EQ(c->AlphaTreeLevel(), CommentaryBibleLayout);
    EXPECT_EQ(View(*c), (std::vector<TopicView>{
                            {1, "Gen", 0, 0, false},
                            {2, "Gen 1 ", 1, 1, false},
                            {3, "Gen 1:1  ", 2, 2, false},
                            {4, "Gen 1:2-4  ", 2, 3, false},
                            {-300004, "Exod", 0, 4, true},
                            {-400005, "Exod 2 ", -300004, 5, true},
                            {5, "Exod 2:3  ", -400005, 6, false},
                        }));
    EXPECT_EQ(ChildIds(*c, 0), (std::vector<int>{1, -300004}));
    EXPECT_EQ(ChildIds(*c, 2), (std::vector<int>{3, 4}));
    EXPECT_EQ(ChildIds(*c, -400005), (std::vector<int>{5}));
    // A group has no row, so its range holds just its book and chapter, with the end equal to the
    // start and not 0.
    EXPECT_EQ(c->FindTopic(-300004)->Range, (TBCVR{MakeBCV(2, 0, 0), MakeBCV(2, 0, 0)}));
    EXPECT_EQ(c->FindTopic(-400005)->Range, (TBCVR{MakeBCV(2, 2, 0), MakeBCV(2, 2, 0)}));
    EXPECT_EQ(c->FindTopic(4)->Range, Range(1, 1, 2, 4));
    EXPECT_EQ(c->FindTopic(3)->ChildCount(), 0);
    EXPECT_EQ(c->GetTopicVerseRange(-400005), (TBCVR{MakeBCV(2, 2, 0), MakeBCV(2, 2, 0)}));
}

// This layout makes no groups. Exodus 2:3 has neither a chapter nor a book row, so it hangs at the
// root beside Genesis, and the orders run from 0 to 4 over the stored rows alone.
TEST_F(CommentaryTest, TheCommentsLayoutHangsVersesUnderTheirBookAndChapterRows) {
    auto c = MakeCommentary(Example);
    c->LoadTopicList(CommentaryCommentsLayout);
    EXPECT_EQ(c->AlphaTreeLevel(), CommentaryCommentsLayout);
    EXPECT_EQ(View(*c), (std::vector<TopicView>{
                            {1, "Gen", 0, 0, false},
                            {2, "Gen 1 ", 1, 1, false},
                            {3, "Gen 1:1  ", 2, 2, false},
                            {4, "Gen 1:2-4  ", 2, 3, false},
                            {5, "Exod 2:3  ", 0, 4, false},
                        }));
    EXPECT_EQ(ChildIds(*c, 0), (std::vector<int>{1, 5}));
    EXPECT_EQ(ChildIds(*c, 1), (std::vector<int>{2}));

    // Without book rows a chapter topic takes verses of the same chapter
    // number in later books.
    auto loose = MakeCommentary({{1, 1, 0, 0}, {2, 1, 5, 5}});
    loose->LoadTopicList(CommentaryCommentsLayout);
    EXPECT_EQ(loose->GetParentTopicId(2), 1);
}

TEST_F(CommentaryTest, TheFlatLayoutShowsEveryRowAndTheTreesTheFirstOfEqualRanges) {
    auto c = MakeCommentary({{1, 1, 1, 3}, {1, 1, 1, 3}, {1, 1, 4, 4}});
    c->LoadTopicList(CommentaryFlatLayout);
    EXPECT_EQ(Subjects(*c), (std::vector<std::string>{"Gen 1:1-3  ", "Gen 1:1-3  ", "Gen 1:4  "}));
    EXPECT_EQ(c->Root().ChildCount(), 3);
    // The flat layout leaves Range empty although the row stores 1:1-3, so code that reads Range
    // depends on the layout loaded.
    EXPECT_EQ(c->FindTopic(1)->Range, TBCVR{});
    for (int layout : {CommentaryCommentsLayout, CommentaryBibleLayout}) {
        c->LoadTopicList(layout);
        EXPECT_EQ(c->FindTopic(2), nullptr) << layout;
        EXPECT_NE(c->FindTopic(1), nullptr) << layout;
    }
}

TEST_F(CommentaryTest, LevelsOutsideTheLayoutsLoadTheBibleLayoutOrChangeNothing) {
    auto c = MakeCommentary(Example);
    c->LoadTopicList(CommentaryCommentsLayout);
    // 4 is no layout. SetAlphaTreeLevel ignores it and keeps the level, while LoadTopicList below
    // turns it into the Bible layout, as the group -300004 shows.
    c->SetAlphaTreeLevel(4);
    EXPECT_EQ(c->AlphaTreeLevel(), CommentaryCommentsLayout);
    c->SetAlphaTreeLevel(CommentaryFlatLayout);
    EXPECT_EQ(c->AlphaTreeLevel(), CommentaryFlatLayout);
    EXPECT_EQ(c->Topics().Count(), 5);
    c->LoadTopicList(4);
    EXPECT_EQ(c->AlphaTreeLevel(), CommentaryBibleLayout);
    EXPECT_NE(c->FindTopic(-300004), nullptr);
}

TEST_F(CommentaryTest, TheFirstLoadMakesTheIndexOfTheVerseColumns) {
    auto c = MakeCommentary(Example, "drop index idx_bible_refs;");
    ASSERT_FALSE(sql_table_exists(c->Connection(), "idx_bible_refs"));
    c->LoadTopicList(CommentaryFlatLayout);
    EXPECT_TRUE(sql_table_exists(c->Connection(), "idx_bible_refs"));
    // The second load meets the index already made and must not fail on it.
    c->LoadTopicList(CommentaryFlatLayout);
    EXPECT_EQ(c->Topics().Count(), 5);
}

TEST_F(CommentaryTest, HiddenTopicsAndInvalidIdsAreLeftOut) {
    MessageBoxRecorder boxes;
    auto c = MakeCommentary(Example, "create table topics_flags(id integer, hidden integer);"
                                     "insert into topics_flags values(3, 1);");
    // Inserted here because Ref cannot choose an id. Of the six rows the hidden topic 3 and the id
    // -1 are left out, which makes 4. Hiding is silent; the bad id shows a message.
    sql_exec(c->Connection(), "insert into bible_refs(topic_id, bi, ci, fvi, tvi) values(-1, 1, 1, 9, 9)");
    c->LoadTopicList(CommentaryCommentsLayout);
    EXPECT_EQ(c->FindTopic(3), nullptr);
    EXPECT_EQ(c->Topics().Count(), 4);
    EXPECT_EQ(boxes.texts.size(), 1u); // the invalid id, once
}

TEST_F(CommentaryTest, ANumberAboveAByteStopsTheLoadAndKeepsTheTopicsBefore) {
    MessageBoxRecorder boxes;
    // Verse numbers go up to 255, so the 300 in the second row ends the load. The message tells
    // the user that the list is incomplete.
    auto c = MakeCommentary({{1, 1, 1, 1}, {1, 1, 2, 300}, {1, 1, 3, 3}});
    c->LoadTopicList(CommentaryBibleLayout);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral("The topics of the module \"Test Title\" could not be loaded completely."));
    EXPECT_NE(c->FindTopic(1), nullptr);
    EXPECT_EQ(c->FindTopic(2), nullptr);
}

// The SQL makes 99998 Genesis rows: 255 * 255 = 65025 ranges in chapter 1 and the rest in chapter
// 2. They all differ and stay within 255, so none is dropped as a duplicate or stops the load.
// With the three Genesis groups they take orders 0 to 100000.
TEST_F(CommentaryTest, GroupIdsStayApartPastTheFirstHundredThousandTopics) {
    // The Genesis groups come first (the chapter group of chapter 1 is made
    // at order 1); the Exodus book group is made at order 100 001.
    auto c =
        MakeCommentary({}, "with recursive n(k) as (select 0 union all select k+1 from n where k < 99997) "
                           "insert into bible_refs(bi, ci, fvi, tvi) "
                           "select 1, 1 + k / 65025, 1 + (k % 65025) / 255, 1 + k % 255 from n;"
                           "insert into bible_refs(bi, ci, fvi, tvi) values(2, 1, 1, 1);");
    MessageBoxRecorder boxes;
    c->LoadTopicList(CommentaryBibleLayout);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(c->Topics().Count(), 99998 + 1 + 5); // two book groups, three chapter groups
    // The only Exodus row comes last. Its groups are reached through the parents, because their
    // ids are what is being tested.
    const TTopic& exodus = c->Topics().Items(c->Topics().Count() - 1);
    EXPECT_EQ(exodus.Subject, "Exod 1:1  ");
    const TTopic* chapter = c->FindTopic(exodus.ParentId);
    ASSERT_NE(chapter, nullptr);
    const TTopic* book = c->FindTopic(chapter->ParentId);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->Subject, "Exod");
    EXPECT_EQ(book->Order, 100001);
    // The usual sum would give -(300000 + 100001) = -400001, the id already held by the group of
    // Genesis 1 at order 1. With equal ids FindTopic could not tell the two apart.
    EXPECT_NE(book->Id, -400001);
    EXPECT_EQ(c->FindTopic(-400001)->Subject, "Gen 1 ");
}

// ---- Export and creation ---------------------------------------------------------

TEST_F(CommentaryTest, ExportWritesOneFileNamedByEachCaption) {
    auto c =
        MakeCommentary({{1, 1, 1, 1}, {1, 1, 2, 2, "meta"}, {1, 1, 3, 3}, {1, 1, 0, 0}},
                       "insert into content(topic_id, data) values(1, 'one');"
                       "insert into content(topic_id, data) values(2, 'meta=_ovmgc_\r\ntype=link\r\nid=1');"
                       "insert into content(topic_id, data) values(4, 'chapter');");
    // Four topics give two files: topic 2 is a link of type meta and topic 3 has no text. In the
    // file name the colon becomes a dot and the blanks at the end of the caption go, so "Gen 1:1
    // " is written to "Gen 1.1.rtf".
    c->LoadTopicList(CommentaryFlatLayout);
    const QString folder = PathOf(QStringLiteral("out"));
    EXPECT_FALSE(c->ExportTopicsToFolder(folder, false));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(c->ExportTopicsToFolder(folder, true));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Gen 1.1.rtf"), QStringLiteral("Gen 1.rtf")}));
    QFile file(QDir(folder).filePath(QStringLiteral("Gen 1.1.rtf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("one"));
}

TEST_F(CommentaryTest, AFailedExportWriteStopsTheWritingAndAnswersFalse) {
    auto c =
        MakeCommentary({{1, 1, 1, 1}, {1, 1, 2, 2}}, "insert into content(topic_id, data) values(1, 'one');"
                                                     "insert into content(topic_id, data) values(2, 'two');");
    c->LoadTopicList(CommentaryFlatLayout);
    const QString folder = PathOf(QStringLiteral("out"));
    // A folder where the first file would go.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Gen 1.1.rtf")));
    // A folder cannot be opened as a file for writing. That first failure ends the export, so
    // topic 2 gets no file although nothing stands in its way.
    EXPECT_FALSE(c->ExportTopicsToFolder(folder, false));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Gen 1.2.rtf")));
}

TEST_F(CommentaryTest, CreateNewMakesTheUsersCommentaryWithItsSearchIndex) {
    const QString file = PathOf(QStringLiteral("verses.cmt.ovm"));
    auto c = TCommentary::CreateNew(file, QStringLiteral("My notes"), QStringLiteral("Notes"),
                                    QStringLiteral("About"), "rvf");
    EXPECT_EQ(c->GetModuleKind(), TModuleKind::Commentary);
    EXPECT_EQ(c->Title(), QStringLiteral("My notes"));
    EXPECT_TRUE(c->GetIsUserModule());
    EXPECT_EQ(c->ContentType(), "rvf");
    EXPECT_EQ(c->Config().Value("type"), "2");
    // A new commentary has its content_search table and counts as checked from the start, with no
    // indexing run in between.
    EXPECT_TRUE(c->IsSearchIndexChecked());
    EXPECT_TRUE(sql_table_exists(c->Connection(), "content_search"));
    EXPECT_FALSE(sql_table_exists(c->Connection(), "topics_wordindex"));
    // The file exists by now, and CreateNew throws instead of writing over it.
    EXPECT_THROW(TCommentary::CreateNew(file, QStringLiteral("Again"), {}, {}, "rtf"), Exception);
}

} // namespace
