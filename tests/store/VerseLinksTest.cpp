// Verse links of dictionary, book and media topics ("rel_refs"): the
// nearest link of a passage with the chapter and book fallbacks, the
// bookmarks of a range, and the links of one topic.

#include "ModuleTestSupport.h"

namespace {

// One row of "rel_refs": topic, position, first book, chapter and verse,
// last chapter and verse. The rows get the ids 1, 2, ... in the order given.
struct Link {
    int topic;
    std::string position;
    // There is no last book, so a link stays within one book. A verse of 0 makes it a link to
    // whole chapters, a chapter of 0 a link to the whole book.
    int fbi, fci, fvi, tci, tvi;
};

class VerseLinksTest : public ModuleTest {
protected:
    // A dictionary with the config rows ("name=value", blank-separated) and,
    // unless withTable is off, the links.
    std::unique_ptr<TTestModule> MakeLinked(const std::vector<Link>& links,
                                            const std::string& config = "verse.sync=1",
                                            bool withTable = true) {
        std::string sql = withTable
                              ? "create table rel_refs(id integer primary key, topic_id integer, topic_pos "
                                "text, fbi integer, fci integer, fvi integer, tci integer, tvi integer);"
                              : "";
        // The counter gives each module its own file name, so one test can hold several open at
        // once.
        const QString file =
            MakeFile(TModuleKind::Dictionary, QStringLiteral("linked%1.dct.ovm").arg(++files), {}, sql);
        TSqlConnection db = sql_open(file);
        // Blanks separate the rows and "=" the name from the value, so a value cannot contain
        // either. An empty string adds no rows.
        for (const QString& line : QString::fromStdString(config).split(u' ', Qt::SkipEmptyParts)) {
            const QStringList pair = line.split(u'=');
            sql_exec_params(db.get(), "insert into config(name, value) values(?, ?)", {pair[0], pair[1]});
        }
        if (withTable) {
            TSqlStatement insert = sql_prepare(
                db.get(),
                "insert into rel_refs(topic_id, topic_pos, fbi, fci, fvi, tci, tvi) values(?,?,?,?,?,?,?)");
            for (const Link& l : links) {
                sql_bind_int(insert.get(), 1, l.topic);
                sql_bind_text(insert.get(), 2, l.position);
                int n = 3;
                for (int value : {l.fbi, l.fci, l.fvi, l.tci, l.tvi})
                    sql_bind_int(insert.get(), n++, value);
                sql_step(insert.get());
                // SQLite takes new bindings for a statement that was stepped only after a reset.
                sql_reset(insert.get());
            }
        }
        // Closes the writing connection before the module opens the file. The insert statement has
        // already ended with its block, as it must before its connection.
        db.reset();
        return TTestModule::Open(TModuleKind::Dictionary, file);
    }

private:
    int files = 0;
};

// A range inside one chapter; the same verse twice stands for a single verse.
TBCVR Verses(int b, int c, int v, int lastVerse) {
    return {MakeBCV(b, c, v), MakeBCV(b, c, lastVerse)};
}

TEST_F(VerseLinksTest, AModuleThatDoesNotFollowTheVerseAnswersNothing) {
    const std::vector<Link> links = {{7, "bkm:a", 1, 1, 1, 1, 3}};
    const std::unique_ptr<TTestModule> modules[] = {MakeLinked(links, ""),
                                                    MakeLinked(links, "verse.sync=1", false)};
    for (const auto& module : modules) {
        ASSERT_FALSE(module->IsVerseBound());
        // The outputs are filled beforehand to show which ones are touched: the found range and
        // the records stay as they were, while CommentsExist resizes its lists to one blank entry
        // for each of the three verses.
        TBCVR found{1, 1};
        EXPECT_EQ(module->CommentExists(Verses(1, 1, 2, 2), found), 0);
        EXPECT_EQ(found, (TBCVR{1, 1}));
        std::vector<std::string> positions{"x"};
        std::vector<int> ids{5};
        module->CommentsExist(Verses(1, 1, 1, 3), positions, ids);
        EXPECT_EQ(ids, (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(positions, std::vector<std::string>(3));
        TRelRefRecs recs(1);
        recs[0].Id = 99;
        module->GetTopicRelRefs(7, {}, recs);
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].Id, 99);
        EXPECT_EQ(module->GetTopicVerseRange(7), TBCVR{});
        EXPECT_EQ(module->GetRelRefPosition(7, Verses(1, 1, 2, 2)), "");
    }
}

// A book view's load indexes the links by book, once; the answers stay.
TEST_F(VerseLinksTest, LoadingTheTopicsIndexesTheLinks) {
    auto m = MakeLinked({{10, "", 1, 1, 1, 1, 5}, {40, "", 1, 0, 0, 0, 0}});
    EXPECT_FALSE(sql_table_exists(m->Connection(), "idx_rel_refs"));
    m->LoadTopicList(0);
    EXPECT_TRUE(sql_table_exists(m->Connection(), "idx_rel_refs"));
    // The second load meets an index that is already there and must get by with it.
    m->LoadTopicList(0);
    TBCVR found;
    // Verse 1:2 lies inside the link on 1:1-5, whereas 2:2 has no closer link and falls back to
    // the one on the whole book.
    EXPECT_EQ(m->CommentExists(Verses(1, 1, 2, 2), found), 10);
    EXPECT_EQ(m->CommentExists(Verses(1, 2, 2, 2), found), 40);
}

TEST_F(VerseLinksTest, TheNearestLinkComesFirstThenTheChapterThenTheBook) {
    // 1: topic 10 on 1:1-5, 2: topic 20 on 1:3, 3: topic 30 on chapters 1-2,
    // 4: topic 40 on book 1, 5: topic 50 on book 2.
    auto m = MakeLinked({{10, "p10", 1, 1, 1, 1, 5},
                         {20, "p20", 1, 1, 3, 1, 3},
                         {30, "", 1, 1, 0, 2, 0},
                         {40, "", 1, 0, 0, 0, 0},
                         {50, "", 2, 0, 0, 0, 0}});
    ASSERT_TRUE(m->IsVerseBound());
    struct Case {
        TBCVR asked;
        int topic;
        TBCVR found;
    };
    // Verse 1:3 is covered by topics 10 and 20, and the narrower link wins. Chapter 2 has no verse
    // link, so the chapter link answers; chapter 5 is left to the book link. The range found is
    // the link's own, not the one asked for, with zeros for what it leaves open.
    const Case cases[] = {
        {Verses(1, 1, 3, 3), 20, Verses(1, 1, 3, 3)},
        {Verses(1, 1, 4, 4), 10, Verses(1, 1, 1, 5)},
        {Verses(1, 2, 4, 4), 30, {MakeBCV(1, 1, 0), MakeBCV(1, 2, 0)}},
        {{MakeBCV(1, 2, 0), MakeBCV(1, 3, 0)}, 30, {MakeBCV(1, 1, 0), MakeBCV(1, 2, 0)}},
        {Verses(1, 5, 1, 1), 40, {MakeBCV(1, 0, 0), MakeBCV(1, 0, 0)}},
        {{MakeBCV(2, 1, 1), 0}, 50, {MakeBCV(2, 0, 0), MakeBCV(2, 0, 0)}}, // no end: the verse
        {Verses(3, 1, 1, 1), 0, {}},
    };
    for (const Case& k : cases) {
        TBCVR found;
        EXPECT_EQ(m->CommentExists(k.asked, found), k.topic)
            << BCVBook(k.asked.First) << "." << BCVChapter(k.asked.First);
        EXPECT_EQ(found, k.found);
        EXPECT_EQ(m->FindTopicForVerseRef(k.asked), k.topic);
    }
    // One topic's links only, with the row that answered.
    TBCVR found;
    int row = 0;
    // Restricted to topic 10, the search passes over the nearer link of topic 20 and reports row
    // 1, the id of the link that answered.
    EXPECT_EQ(m->CommentExists(Verses(1, 1, 3, 3), found, 10, row), 10);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(m->GetRelRefPosition(10, Verses(1, 1, 3, 3)), "p10");
    // Topic 0 means no restriction, so the nearest link's position is given.
    EXPECT_EQ(m->GetRelRefPosition(0, Verses(1, 1, 3, 3)), "p20");
    EXPECT_EQ(m->GetRelRefPosition(0, Verses(3, 1, 1, 1)), "");
}

// With the chapter fallback off, verse 1:3 skips topic 30 and still reaches the book link. With
// the book fallback off, chapter 2 is outside topic 30's chapter and nothing is left. With both
// off, a verse without a link of its own has no answer.
TEST_F(VerseLinksTest, TheConfigTurnsTheFallbacksOff) {
    const std::vector<Link> links = {{30, "", 1, 1, 0, 1, 0}, {40, "", 1, 0, 0, 0, 0}};
    TBCVR found;
    EXPECT_EQ(MakeLinked(links, "verse.sync=1 no.fallback.to.chapter.comments=1")
                  ->CommentExists(Verses(1, 1, 3, 3), found),
              40);
    EXPECT_EQ(MakeLinked(links, "verse.sync=1 no.fallback.to.book.comments=1")
                  ->CommentExists(Verses(1, 2, 3, 3), found),
              0);
    EXPECT_EQ(
        MakeLinked(links, "verse.sync=1 no.fallback.to.chapter.comments=1 no.fallback.to.book.comments=1")
            ->CommentExists(Verses(1, 1, 3, 3), found),
        0);
}

// One answer for each verse of the range. Verse 1 goes to "a", as the narrower link there has no
// name; verse 2 goes to the narrower "b"; verse 3 goes back to "a", since "note" is no bookmark.
// The "bkm:" prefix is cut off.
TEST_F(VerseLinksTest, CommentsExistGivesTheBookmarksOfTheNarrowestLinks) {
    auto m = MakeLinked({{1, "bkm:a", 1, 1, 1, 1, 3},
                         {2, "bkm:b", 1, 1, 2, 1, 2},
                         {3, "bkm:", 1, 1, 1, 1, 1},       // no name
                         {4, "note", 1, 1, 3, 1, 3},       // no bookmark
                         {5, "bkm:wide", 1, 1, 1, 1, 9}}); // beyond the range
    std::vector<std::string> positions;
    std::vector<int> ids;
    m->CommentsExist(Verses(1, 1, 1, 3), positions, ids);
    EXPECT_EQ(positions, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 1}));

    try {
        // A range that runs backwards, from verse 3 to verse 1, is an error. The exception that
        // arrives names the method, the module and the class of the original error in its text.
        m->CommentsExist(Verses(1, 1, 3, 1), positions, ids);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral(
            "\"TModule.CommentsExist\" method for module \"Test Title\" raised exception: ERangeError: ")))
            << e.what();
    }
}

TEST_F(VerseLinksTest, TheLinksOfATopicAreCutByThePrefixAndKept) {
    auto m = MakeLinked({{7, "note12", 1, 2, 3, 2, 4},
                         {7, "bkm:x", 1, 5, 0, 5, 0},
                         {7, "notX_1", 1, 1, 1, 1, 1},
                         {8, "note", 2, 1, 1, 1, 1}});
    // The range comes from the first row, 2:3-4, although the third row's 1:1 stands earlier in
    // the Bible.
    EXPECT_EQ(m->GetTopicVerseRange(7), Verses(1, 2, 3, 4));
    TRelRefRecs recs;
    m->GetTopicRelRefs(7, "note", recs);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Id, 1);
    EXPECT_EQ(recs[0].TopicId, 7);
    // The prefix is cut from what is returned: "note12" becomes "12".
    EXPECT_EQ(recs[0].Position, QStringLiteral("12"));
    EXPECT_EQ(recs[0].Range, Verses(1, 2, 3, 4));

    // The same question is answered from memory.
    sql_exec(m->Connection(), "delete from rel_refs where topic_id=7");
    m->GetTopicRelRefs(7, "note", recs);
    EXPECT_EQ(recs.size(), 1u);
    m->GetTopicRelRefs(7, {}, recs);
    EXPECT_TRUE(recs.empty());

    // The prefix is matched as it stands, "_" included; a position as long as
    // the prefix stays whole.
    m->GetTopicRelRefs(8, "not_", recs);
    EXPECT_TRUE(recs.empty());
    m->GetTopicRelRefs(8, "note", recs);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Position, QStringLiteral("note"));
}

TEST_F(VerseLinksTest, ANumberAboveAByteIsARangeError) {
    // The last verse 300 is above 255, the most a byte holds, so the link is refused and not cut
    // down to a wrong verse.
    auto m = MakeLinked({{7, "", 1, 2, 3, 2, 300}});
    TRelRefRecs recs;
    EXPECT_THROW(m->GetTopicRelRefs(7, {}, recs), ERangeError);
    TBCVR found;
    EXPECT_THROW(m->CommentExists(Verses(1, 2, 3, 3), found), Exception);
}

} // namespace
