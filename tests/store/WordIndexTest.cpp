// The topic word index (rows with their priorities and folded twins, the
// lookup stages, when it is outdated) and the content search index (plain
// text of RTF and "rvf" topics, the placeholder row, the prompt on topics
// that cannot be read).

#include "ModuleTestSupport.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"

#include <algorithm>

namespace {

// Takes its argument by value, so the caller's rows keep their order while the sorted copy is
// returned.
std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The query has no "order by", so the rows are sorted here to give a fixed order. Each one reads
// "word|priority", as in "wine|6". Compare the result with a list that has also been through
// Sorted.
std::vector<std::string> WordRows(const TModule& module, int id) {
    return Sorted(Rows(module.Connection(),
                       "select word, priority from topics_wordindex where id=" + std::to_string(id)));
}

// One subject and the complete set of index rows it must produce, written as "word|priority". The
// rows may be listed in any order, because the test sorts both sides; an extra or missing row
// fails it.
struct WordRowsCase {
    const char* name;
    const char* subject;
    std::vector<std::string> rows;
};

// GoogleTest finds this overload through the parameter's namespace, so it has to stay beside the
// type. Failures then show the case name in place of a dump of the struct.
void PrintTo(const WordRowsCase& c, std::ostream* os) {
    *os << c.name;
}

class WordIndexRows : public ModuleTest, public ::testing::WithParamInterface<WordRowsCase> {};

// The subject is stored as topic 1 and the index built directly, without loading the topic list.
TEST_P(WordIndexRows, AreTheWholeTextItsWordsAndTheirFoldedTwins) {
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, GetParam().subject, 0, 1}});
    module->BuildWordIndex();
    EXPECT_EQ(WordRows(*module, 1), Sorted(GetParam().rows));
}

// The expected priorities follow a pattern. The whole text has 1, and a word has the 1-based
// position of its last character plus 2: "of" in "Wine of Lebanon" ends at 7 and gets 9. Positions
// count characters, not UTF-8 bytes, so the accented spelling keeps 17. A folded twin has 500
// times its word's number (17 becomes 8500). A dotted word has 1000 added (5 becomes 1005), while
// its parts keep 5. For "Amen Amen" the second word would give 11, but the first entry's 6 stays.
INSTANTIATE_TEST_SUITE_P(
    Subjects, WordIndexRows,
    ::testing::Values(
        // Folded twins equal to their word are the same entry.
        WordRowsCase{"Words", "Wine of Lebanon", {"wine of lebanon|1", "wine|6", "of|9", "lebanon|17"}},
        WordRowsCase{"FoldedTwins",
                     "Wine of L\xC3\xA9"
                     "banon",
                     {"wine of l\xC3\xA9"
                      "banon|1",
                      "wine of lebanon|500", "wine|6", "of|9",
                      "l\xC3\xA9"
                      "banon|17",
                      "lebanon|8500"}},
        WordRowsCase{"DottedWord", "1.2 Kings", {"1.2 kings|1", "1|5", "2|5", "1.2|1005", "kings|11"}},
        WordRowsCase{"SingleWord", "Aaron", {"aaron|1"}},
        WordRowsCase{"RepeatedWordKeepsItsFirstPriority", "Amen Amen", {"amen amen|1", "amen|6"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A new module has no valid index; loading the topic list builds it and writes its version, after
// which it no longer counts as outdated.
TEST_F(ModuleTest, WordIndexIsBuiltOnLoadAndVersioned) {
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "Aaron", 0, 1}, {2, "Abel", 0, 2}});
    EXPECT_TRUE(module->WordIndexOutdated());
    module->LoadTopicList(FlatTopicLevel);
    EXPECT_FALSE(module->WordIndexOutdated());
    EXPECT_EQ(Rows(module->Connection(), "select value from config where name='search.topics.index.ver'"),
              std::vector<std::string>{"5"});
    // One-word subjects give a single row each, since the whole text and its only word are the
    // same entry.
    EXPECT_EQ(Rows(module->Connection(), "select id from topics_wordindex order by id"),
              (std::vector<std::string>{"1", "2"}));
    // Adding entries leaves the topic's existing rows alone: "abel|1" is still there beside the
    // four new ones.
    module->AddWordIndexEntries(2, "Son of Adam", 1);
    EXPECT_EQ(WordRows(*module, 2), Sorted({"abel|1", "son of adam|1", "son|5", "of|8", "adam|13"}));
}

// A module's config and table state, with the answers expected from the two index queries.
struct OutdatedCase {
    const char* name;
    const char* config; // extra config rows
    // Whether an empty topics_wordindex table is created; only its presence matters here, as the
    // module has no topics.
    bool table;
    bool outdated;
    bool canAutoBuild;
};

void PrintTo(const OutdatedCase& c, std::ostream* os) {
    *os << c.name;
}

class WordIndexOutdated : public ModuleTest, public ::testing::WithParamInterface<OutdatedCase> {};

// The cases pin down which condition wins. With the table there, versions 5 and 4 are current, but
// 4 becomes outdated once the case-sensitive flag is set. A missing table makes even version 5
// outdated. The no-autobuild flag and the id "nd4" both suppress "outdated" despite the missing
// table; "nd4" loses automatic building only when an old version is recorded.
TEST_P(WordIndexOutdated, FollowsVersionTableAndFlags) {
    const OutdatedCase& c = GetParam();
    std::string sql = c.config;
    if (c.table)
        sql += "create table topics_wordindex(id integer, word text, priority integer);";
    const auto module = MakeModule(TModuleKind::Dictionary, {}, sql);
    EXPECT_EQ(module->WordIndexOutdated(), c.outdated);
    EXPECT_EQ(module->CanAutoBuildWordIndex(), c.canAutoBuild);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, WordIndexOutdated,
    ::testing::Values(
        OutdatedCase{"Current", "insert into config values('search.topics.index.ver','5');", true, false,
                     true},
        OutdatedCase{"Version4", "insert into config values('search.topics.index.ver','4');", true, false,
                     true},
        OutdatedCase{"Version4CaseSensitive",
                     "insert into config values('search.topics.index.ver','4');"
                     "insert into config values('case.sensitive.word.index','1');",
                     true, true, true},
        OutdatedCase{"Version3", "insert into config values('search.topics.index.ver','3');", true, true,
                     true},
        OutdatedCase{"NoVersion", "", true, true, true},
        OutdatedCase{"NoTable", "insert into config values('search.topics.index.ver','5');", false, true,
                     true},
        OutdatedCase{"NoAutoBuild", "insert into config values('search.topics.no.autobuild','1');", false,
                     false, false},
        OutdatedCase{"Nd4Old",
                     "insert into config values('id','nd4');"
                     "insert into config values('search.topics.index.ver','3');",
                     false, false, false},
        OutdatedCase{"Nd4WithoutVersion", "insert into config values('id','nd4');", false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Lookup ----------------------------------------------------------------------

class WordLookup : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // The literal is split after \xA9 because a hex escape takes in every hex digit that
        // follows, and the "ba" of "banon" would be read as part of it.
        module = MakeModule(TModuleKind::Dictionary, {{1,
                                                       "Wine of L\xC3\xA9"
                                                       "banon",
                                                       0, 1},
                                                      {2, "Lebanon", 0, 2},
                                                      {3, "Jerusalem", 0, 3}});
        module->BuildWordIndex();
    }
    // GoogleTest makes a new fixture for each test, so a test may damage this module's tables
    // without affecting the others.
    std::unique_ptr<TTestModule> module;
};

TEST_F(WordLookup, RunsItsStagesInTurn) {
    // The flag works both ways: going in, it allows a partial match; coming out, it tells whether
    // the hit was one. Spaces and case are ignored here. Topics 1 and 2 both hold "lebanon", with
    // priorities 8500 and 1, and the lower number wins.
    bool partial = true;
    EXPECT_EQ(module->SearchWordIndex(QStringLiteral(" LEBANON "), partial), 2);
    EXPECT_FALSE(partial);

    // Only the folded form is indexed for this spelling.
    partial = true;
    EXPECT_EQ(module->SearchWordIndex(QString::fromUtf8("J\xC3\xA9rusalem"), partial), 3);
    EXPECT_FALSE(partial);

    // The index holds only the shorter "jerusalem", so the longer word finds topic 3 when partial
    // matches are allowed and nothing when they are not.
    partial = false;
    EXPECT_EQ(module->SearchWordIndex(QStringLiteral("Jerusalems"), partial), 0);
    partial = true;
    EXPECT_EQ(module->SearchWordIndex(QStringLiteral("Jerusalems"), partial), 3);
    EXPECT_TRUE(partial);

    // With no hit the flag stays true, so check the returned id for 0 before trusting the flag.
    partial = true;
    EXPECT_EQ(module->SearchWordIndex(QStringLiteral("x"), partial), 0);
    EXPECT_TRUE(partial);
}

TEST_F(WordLookup, ErrorsNameTheModule) {
    // Without its table the lookup's SQL fails, which is the simplest way to provoke an error that
    // must carry the module's title.
    sql_exec(module->Connection(), "drop table topics_wordindex");
    bool partial = false;
    try {
        module->SearchWordIndex(QStringLiteral("wine"), partial);
        FAIL() << "the lookup must raise";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(" - module: Test Title"), std::string::npos) << e.what();
    }
}

// "A" and "x" are too short and drop out, the hyphen stays inside its word, and the curly quotes
// are stripped. At the limit the first words are kept and the rest ignored.
TEST(SearchWords, AreFoldedWordsOfTwoOrMoreCharactersUpToTheLimit) {
    EXPECT_EQ(
        TModule::SplitSearchWords(QString::fromUtf8("A b\xC3\xA9th-el, x 12 \xE2\x80\x9Cwe\xE2\x80\x9D"), 10),
        (QStringList{QStringLiteral("beth-el"), QStringLiteral("12"), QStringLiteral("we")}));
    EXPECT_EQ(TModule::SplitSearchWords(QStringLiteral("one two three"), 2),
              (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

// ---- Content search index ----------------------------------------------------------

// topic id | the stored text read back as UTF-16.
std::vector<std::string> SearchRows(sqlite3* db) {
    std::vector<std::string> rows;
    TSqlStatement stmt =
        sql_prepare(db, "select topic_id, decompress(data) from content_search order by topic_id");
    while (sql_step(stmt.get())) {
        const QByteArray bytes = sql_column_blob(stmt.get(), 1);
        // The blob's size is in bytes, while fromUtf16 wants a count of 16-bit units, hence the
        // halving.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        rows.push_back(std::to_string(sql_column_int(stmt.get(), 0)) + "|" + text.toStdString());
    }
    return rows;
}

// Builds the content of an "rvf" topic with the program's own writer, so the test needs no
// hand-written sample of the format.
std::string NativeDocument(const QString& text) {
    TRVStyle style;
    TRVDocument doc(style);
    doc.AddNL(text, 0, 0);
    return SaveRVF(doc);
}

TEST_F(ModuleTest, AnEmptyModuleGetsThePlaceholderRow) {
    const auto module = MakeModule(TModuleKind::Dictionary);
    // With false as first argument the call only checks for a usable index and builds nothing.
    // With true it builds one, yet still returns false; true comes back only when a valid index
    // was already there.
    EXPECT_FALSE(module->BuildContentSearchIndex(false, false));
    EXPECT_FALSE(module->IsSearchIndexChecked());
    EXPECT_FALSE(module->BuildContentSearchIndex(true, false));
    EXPECT_TRUE(module->IsSearchIndexChecked());
    // The placeholder has topic id 0 and empty data.
    EXPECT_EQ(Rows(module->Connection(), "select topic_id, data from content_search"),
              std::vector<std::string>{"0|"});
    EXPECT_EQ(Rows(module->Connection(), "select value from config where name='search.index.ver'"),
              std::vector<std::string>{"4"});
    EXPECT_TRUE(module->BuildContentSearchIndex(false, false));

    // Dropping removes the table and also clears the checked state, so the two cannot disagree.
    module->DropSearchIndex();
    EXPECT_FALSE(module->IsSearchIndexChecked());
    EXPECT_FALSE(sql_table_exists(module->Connection(), "content_search"));
}

TEST_F(ModuleTest, TheContentIndexHoldsThePlainTextOfRichTopics) {
    const auto module = MakeModule(
        TModuleKind::Dictionary, {{1, "whole", 0, 1, "rtf", std::string("{\\rtf1\\ansi First\\par Second}")},
                                  {2, "body", 0, 2, {}, std::string("\\b Bold\\b0  and plain"), true},
                                  {3, "link", 0, 3, "meta", LinkRecord(1)},
                                  {4, "native", 0, 4, "rvf", NativeDocument(QStringLiteral("Ours"))},
                                  {5, "picture", 0, 5, "png", std::string("\x89PNG")},
                                  {6, "empty", 0, 6, "rtf", std::string()}});
    // Has to come before the build, as the later count expects no uncompressed row.
    ASSERT_TRUE(module->SetCompressedSearchData(true));
    MessageBoxRecorder boxes;
    EXPECT_FALSE(module->BuildContentSearchIndex(true, false));
    EXPECT_TRUE(boxes.texts.empty());
    // A paragraph break becomes "\r\n", and the body stored without an RTF header is still read as
    // RTF. The link, the picture and the empty topic leave no row and raise no prompt.
    EXPECT_EQ(SearchRows(module->Connection()),
              (std::vector<std::string>{"1|First\r\nSecond", "2|Bold and plain", "4|Ours"}));
    EXPECT_EQ(Rows(module->Connection(), "select count(*) from content_search where not compressed(data)"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(TopicContentToText("rtf", "\\b Body"), QStringLiteral("Body"));
    EXPECT_TRUE(TopicContentToText("meta", LinkRecord(1)).isEmpty());
    // Valid for the next session too.
    EXPECT_TRUE(
        TTestModule::Open(TModuleKind::Dictionary, module->Path())->BuildContentSearchIndex(false, false));
}

TEST_F(ModuleTest, APromptAnsweredNoRollsTheContentIndexBack) {
    const auto module = MakeModule(TModuleKind::Dictionary,
                                   {{1, "good", 0, 1, "rtf", std::string("{\\rtf1 Good}")},
                                    {2, "foreign", 0, 2, "rvf", std::string("-8 1 0\r\nforeign")},
                                    {3, "foreign too", 0, 3, "rvf", std::string("-8 1 0\r\nagain")}});
    {
        // Two answers are queued because No is followed by a second box. The enclosing block ends
        // this recorder before the next one is created.
        MessageBoxRecorder boxes({IDNO, IDOK});
        EXPECT_FALSE(module->BuildContentSearchIndex(true, false));
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("(error: ")));
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Test Title")));
    }
    // The row of the readable topic 1 is gone too, and no version is recorded, so the partial
    // build cannot pass for a finished index.
    EXPECT_TRUE(Rows(module->Connection(), "select * from content_search").empty());
    EXPECT_TRUE(Rows(module->Connection(), "select value from config where name='search.index.ver'").empty());
    EXPECT_FALSE(module->IsSearchIndexChecked());

    // Yes goes on and asks no more.
    MessageBoxRecorder boxes({IDYES});
    EXPECT_FALSE(module->BuildContentSearchIndex(true, false));
    // Topics 2 and 3 are both unreadable, yet there is one box: the first Yes covers the rest of
    // the build. Both are left out, and the index still counts as checked.
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(SearchRows(module->Connection()), std::vector<std::string>{"1|Good"});
    EXPECT_TRUE(module->IsSearchIndexChecked());
}

} // namespace
