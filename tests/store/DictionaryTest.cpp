// Dictionaries, books and media collections: new files, topics added, moved,
// changed and deleted with the order shared by the whole table, the
// in-memory dictionary and the original words of a Strong's dictionary.

#include "ModuleTestSupport.h"
#include "store/TDictionary.h"

#include <QFile>

namespace {

// Exercises dictionaries, books and in-memory dictionaries by changing them through their own
// methods and comparing two views of the result. One view is the topic list in memory, which has
// to be loaded first; the other is the rows read by SQL over the module's own connection. Most
// file-based tests build a small table with known ids and orders, so the expected values can be
// worked out by hand. Failing writes are provoked with SQL triggers to check that a change is made
// completely or not at all. OpenAs reads the configuration before it moves the connection into the
// module, since the connection is gone from the local variable afterwards.
template <class T>
std::unique_ptr<T> OpenAs(const QString& path) {
    TSqlConnection db = sql_open(path);
    TModuleConfig config = ReadModuleConfig(db.get());
    return std::make_unique<T>(std::move(db), std::move(config), path);
}

// "id:rel_order" of every topic, by order.
std::vector<std::string> Orders(sqlite3* db) {
    // The id breaks ties, so two topics with an equal order still give a repeatable list.
    return Rows(db, "select id || ':' || rel_order from topics order by rel_order, id");
}

// Shows the list in memory, in its current sequence; Orders shows the file. A change to a loaded
// module has to reach both.
std::vector<int> LoadedIds(const TModule& module) {
    std::vector<int> ids;
    for (int i = 0; i < module.Topics().Count(); ++i)
        ids.push_back(module.Topics().Items(i).Id);
    return ids;
}

// Parent 0 gives the topics of the top level.
std::vector<int> ChildIds(const TModule& module, int parent) {
    std::vector<int> ids;
    for (int i = 0; i < module.GetChildTopicCount(parent); ++i)
        ids.push_back(module.GetChildTopicId(parent, i));
    return ids;
}

class DictionaryTest : public ModuleTest {
protected:
    std::unique_ptr<TDictionary> NewDictionary() {
        return TDictionary::CreateNew(PathOf(QStringLiteral("new.ovm")),
                                      {QStringLiteral("Words"), QString(), QString(), QString(), "rtf"});
    }
    // Topics 1..n, each with the order of its id, at the top level.
    std::unique_ptr<TDictionary> WithTopics(int n) {
        // Id and order are equal at the start, so any later difference between them in a test
        // comes from the operation under test.
        std::vector<TopicRow> rows;
        for (int id = 1; id <= n; ++id)
            rows.push_back({id, "t" + std::to_string(id), 0, id});
        auto module = OpenAs<TDictionary>(MakeFile(TModuleKind::Dictionary, QStringLiteral("d.ovm"), rows));
        module->BuildWordIndex();
        return module;
    }
    // The file name is fixed, so a test that needs a second, fresh book has to close the first one
    // and remove its file.
    std::unique_ptr<TBook> Book(const std::vector<TopicRow>& rows, const std::string& extraSql = {}) {
        return OpenAs<TBook>(MakeFile(TModuleKind::Book, QStringLiteral("b.ovm"), rows, extraSql));
    }
};

// ---- New files -------------------------------------------------------------------

TEST_F(DictionaryTest, NewFilesOfEachKindAreReadyToUse) {
    const TNewModuleInfo info{QStringLiteral("T"), QString(), QString(), QString(), "rtf"};
    const auto dictionary = TDictionary::CreateNew(PathOf(QStringLiteral("d.ovm")), info);
    const auto book = TBook::CreateNew(PathOf(QStringLiteral("b.ovm")), info);
    const auto media = TMedia::CreateNew(PathOf(QStringLiteral("m.ovm")), info);
    // The pairs only borrow the modules; the three owners above outlive the loop.
    const std::pair<TModule*, std::string> cases[] = {
        {dictionary.get(), "1"}, {book.get(), "3"}, {media.get(), "4"}};
    for (const auto& [module, type] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(module->Config().Value("type"), type);
        // The value is read from the file as well, since a type set only in memory would be lost
        // on reopening.
        EXPECT_EQ(Rows(module->Connection(), "select value from config where name='type'"),
                  std::vector<std::string>{type});
        EXPECT_TRUE(module->GetIsUserModule());
        EXPECT_FALSE(module->WordIndexOutdated());
        EXPECT_TRUE(module->IsSearchIndexChecked());
    }
    EXPECT_EQ(dictionary->GetModuleKind(), TModuleKind::Dictionary);
    EXPECT_EQ(book->GetModuleKind(), TModuleKind::Book);
    EXPECT_EQ(media->GetModuleKind(), TModuleKind::Media);
}

// ---- Adding and moving -----------------------------------------------------------

TEST_F(DictionaryTest, AddedTopicsTakeTheirPlaceAndShiftTheOthers) {
    const auto module = WithTopics(9);
    sqlite3* db = module->Connection();
    // After topic 7: its order + 1, and everything behind moves up by one.
    const int after = module->AddTopic(QStringLiteral("after"), "{\\rtf1 a}", QString(), 7, false, false, {});
    // The id is asserted because the expected lists below spell it out. New ids follow the highest
    // one, here 9.
    ASSERT_EQ(after, 10);
    EXPECT_EQ(Orders(db), (std::vector<std::string>{"1:1", "2:2", "3:3", "4:4", "5:5", "6:6", "7:7", "10:8",
                                                    "8:9", "9:10"}));
    // Before topic 7: its order, and topic 7 moves up.
    const int before = module->AddTopic(QStringLiteral("before"), {}, QString(), 7, true, false, {});
    ASSERT_EQ(before, 11);
    // Four topics shift by one: 7 goes from 7 to 8, 10 from 8 to 9, 8 from 9 to 10 and 9 from 10
    // to 11.
    EXPECT_EQ(Orders(db), (std::vector<std::string>{"1:1", "2:2", "3:3", "4:4", "5:5", "6:6", "11:7", "7:8",
                                                    "10:9", "8:10", "9:11"}));
    // Content, search text and the subject's word rows came with the topic;
    // a topic without content has no row.
    EXPECT_EQ(module->ReadTopicContent(after, false), QByteArray("{\\rtf1 a}"));
    // The result is an optional, so a topic without a content row can be told from one whose
    // content is empty.
    EXPECT_FALSE(module->ReadTopicContent(before, false));
    bool partial = false;
    EXPECT_EQ(module->SearchWordIndex(QStringLiteral("After"), partial), after);
}

// When the second flag is set, the given topic is the parent and not the neighbour. The place
// among the children then depends on those already there.
TEST_F(DictionaryTest, ChildrenGoBehindTheLastChild) {
    const auto module = WithTopics(3);
    sqlite3* db = module->Connection();
    // The first child of a topic keeps its own order.
    const int first = module->AddTopic(QStringLiteral("c1"), {}, QString(), 1, false, true, {});
    const int second = module->AddTopic(QStringLiteral("c2"), {}, QString(), 1, false, true, {});
    // With both flags set the topic goes in front of the last child instead of behind it, so c3
    // lands between c1 and c2.
    const int third = module->AddTopic(QStringLiteral("c3"), {}, QString(), 1, true, true, {});
    EXPECT_EQ(
        Rows(db, "select id from topics where pid=1 order by rel_order"),
        (std::vector<std::string>{std::to_string(first), std::to_string(third), std::to_string(second)}));
    // The list is first loaded here, so this checks that the stored orders alone reproduce the
    // sequence.
    module->LoadTopicList(0);
    EXPECT_EQ(ChildIds(*module, 1), (std::vector<int>{first, third, second}));
}

TEST_F(DictionaryTest, MovesToTheStartAndTheEndOfTheTable) {
    const auto module = WithTopics(3);
    sqlite3* db = module->Connection();
    // Target 0 means the whole table and not a topic; the flag chooses its start or its end. At
    // the start topic 3 takes order 1 and the other two move up.
    EXPECT_TRUE(module->MoveTopic(3, 0, true));
    EXPECT_EQ(Orders(db), (std::vector<std::string>{"3:1", "1:2", "2:3"}));
    // After the end: the highest order + 1 is the reference, the topic gets
    // one more.
    EXPECT_TRUE(module->MoveTopic(3, 0, false));
    // The highest order was 3, so the reference is 4 and topic 3 gets 5. Orders 1 and 4 stay
    // vacant: orders have to rise but need not be consecutive.
    EXPECT_EQ(Orders(db), (std::vector<std::string>{"1:2", "2:3", "3:5"}));
    // A target without an order is no place.
    sql_exec(db, "insert into topics(id, subject) values(9, 'x')");
    // Topic 9 was inserted without rel_order, which is therefore NULL, and topic 42 does not
    // exist. Both must be refused.
    EXPECT_FALSE(module->MoveTopic(1, 9, false));
    EXPECT_FALSE(module->MoveTopic(1, 42, false));
}

TEST_F(DictionaryTest, LoadedSiblingsMoveWithTheFile) {
    const auto module = WithTopics(4);
    // The list has to be loaded before the move; otherwise the checks would read a fresh list and
    // not the one the move has to maintain.
    module->LoadTopicList(0);
    ASSERT_TRUE(module->MoveTopic(4, 1, false));
    EXPECT_EQ(LoadedIds(*module), (std::vector<int>{1, 4, 2, 3}));
    EXPECT_EQ(ChildIds(*module, 0), (std::vector<int>{1, 4, 2, 3}));
    // Topic 4 takes order 2, right after topic 1, which pushes topic 2 to 3 and topic 3 to 4. The
    // loaded records must carry these numbers too, not just stand in the right sequence.
    EXPECT_EQ(module->FindTopic(4)->Order, 2);
    EXPECT_EQ(module->FindTopic(3)->Order, 4);
    ASSERT_TRUE(module->MoveTopic(1, 3, false));
    EXPECT_EQ(LoadedIds(*module), (std::vector<int>{4, 2, 3, 1}));
    // The loaded list is the list a new load gives.
    const std::vector<int> inMemory = LoadedIds(*module);
    module->LoadTopicList(0);
    EXPECT_EQ(LoadedIds(*module), inMemory);
}

// A non-empty anchor as the last argument turns the new topic into a link. The reference topic is
// then its target as well as its neighbour, and the content and search text passed in are dropped.
TEST_F(DictionaryTest, ALinkTopicStoresOnlyItsRecord) {
    const auto module = NewDictionary();
    const int target = module->AddTopic(QStringLiteral("Target"), "{\\rtf1 body}", QStringLiteral("body"), 0,
                                        false, false, {});
    ASSERT_GT(target, 0);
    const int link = module->AddTopic(QStringLiteral("Link"), "{\\rtf1 ignored}", QStringLiteral("ignored"),
                                      target, false, false, "sec2");
    ASSERT_GT(link, 0);
    sqlite3* db = module->Connection();
    EXPECT_EQ(Rows(db, "select content_type from topics where id=" + std::to_string(link)),
              std::vector<std::string>{"meta"});
    // Read without following links, the topic gives its own record: one key=value per line,
    // separated by CR LF, with no line end after the last.
    EXPECT_EQ(
        module->ReadTopicContent(link, false),
        QByteArray("meta=_ovmgc_\r\ntype=link\r\nid=" + QByteArray::number(target) + "\r\nanchor=sec2"));
    // With no search row, the text of the target is not found a second time through the link.
    EXPECT_TRUE(
        Rows(db, "select topic_id from content_search where topic_id=" + std::to_string(link)).empty());
    EXPECT_EQ(module->GetTopicAnchor(link), "sec2");
    // The second argument makes the read follow the link and return the target's content.
    EXPECT_EQ(module->ReadTopicContent(link, true), QByteArray("{\\rtf1 body}"));
}

TEST_F(DictionaryTest, AFailedAddLeavesNothing) {
    const auto module = WithTopics(2);
    sqlite3* db = module->Connection();
    // The trigger makes the insert into content fail, so the add breaks off although its topic row
    // and the shifted orders need no content to succeed.
    sql_exec(db, "create trigger refuse before insert on content begin select raise(abort, 'refused'); end");
    const std::vector<std::string> before = Orders(db);
    EXPECT_EQ(module->AddTopic(QStringLiteral("x"), "data", QString(), 1, false, false, {}), 0);
    // An add behind topic 1 would have moved topic 2 from order 2 to 3, so unchanged orders prove
    // that the shift was undone as well.
    EXPECT_EQ(Orders(db), before);
    EXPECT_TRUE(Rows(db, "select id from topics_wordindex where word='x'").empty());
    // The connection is usable again.
    sql_exec(db, "drop trigger refuse");
    // The same call succeeds once the trigger is gone, which shows that the failure left no open
    // transaction in the way.
    EXPECT_GT(module->AddTopic(QStringLiteral("x"), "data", QString(), 1, false, false, {}), 0);
}

// ---- Updating ----------------------------------------------------------------------

TEST_F(DictionaryTest, UpdatesSaveSubjectAndContentApart) {
    const auto module = NewDictionary();
    const int id =
        module->AddTopic(QStringLiteral("Old"), "{\\rtf1 old}", QStringLiteral("old"), 0, false, false, {});
    module->LoadTopicList(0);
    sqlite3* db = module->Connection();

    // The two flags choose what is saved, subject first and content second. Arguments of a part
    // that is not chosen are ignored, so the empty content here must not delete the stored one.
    EXPECT_TRUE(module->UpdateTopic(id, QStringLiteral("New"), {}, QString(), true, false));
    EXPECT_EQ(module->FindTopic(id)->Subject, "New");
    EXPECT_EQ(module->ReadTopicContent(id, false), QByteArray("{\\rtf1 old}")); // untouched
    bool partial = false;
    EXPECT_EQ(module->SearchWordIndex(QStringLiteral("new"), partial), id);
    // A renamed topic has to lose its old word rows, or the search would still lead to it under
    // its former name.
    EXPECT_EQ(module->SearchWordIndex(QStringLiteral("old"), partial), 0);

    EXPECT_TRUE(module->UpdateTopic(id, QString(), "doc", QStringLiteral("text"), false, true));
    EXPECT_EQ(module->ReadTopicContent(id, false), QByteArray("doc"));
    // The topic was added as RTF; saving content changes its type to rvf, and the loaded record
    // and the file must agree on it.
    EXPECT_EQ(module->FindTopic(id)->ContentType, "rvf");
    EXPECT_EQ(Rows(db, "select content_type from topics where id=" + std::to_string(id)),
              std::vector<std::string>{"rvf"});
    EXPECT_TRUE(module->TopicHasContent(id));

    // Empty content deletes the row and marks the topic empty.
    EXPECT_TRUE(module->UpdateTopic(id, QString(), {}, QString(), false, true));
    EXPECT_FALSE(module->ReadTopicContent(id, false));
    EXPECT_TRUE(Rows(db, "select topic_id from content_search where topic_id=" + std::to_string(id)).empty());
    EXPECT_FALSE(module->TopicHasContent(id));
}

// Saving content through a link writes to the target and leaves the link's own record alone. If
// the record were overwritten, the link would turn into an ordinary topic, which the last check
// rules out.
TEST_F(DictionaryTest, ALinkTopicSavesIntoItsTarget) {
    const auto module = NewDictionary();
    const int target = module->AddTopic(QStringLiteral("T"), "a", QString(), 0, false, false, {});
    const int link = module->AddTopic(QStringLiteral("L"), {}, QString(), target, false, false, "x");
    EXPECT_TRUE(module->UpdateTopic(link, QString(), "b", QString(), false, true));
    EXPECT_EQ(module->ReadTopicContent(target, false), QByteArray("b"));
    EXPECT_TRUE(module->IsMetaTopic(link));
}

// ---- Books: branches and parents -------------------------------------------------

TEST_F(DictionaryTest, BranchesAreDeletedWholeOrTheirChildrenMoveUp) {
    // 1 > 2 > 3, 1 > 4, and 5 apart.
    const std::vector<TopicRow> rows{{1, "a", 0, 1, {}, std::string("x")},
                                     {2, "b", 1, 2, {}, std::string("x")},
                                     {3, "c", 2, 3},
                                     {4, "d", 1, 4},
                                     {5, "e", 0, 5}};
    {
        // The inner block destroys this book and closes its connection before the file is removed,
        // so that the second half can build it again under the same name.
        const auto book = Book(rows);
        // With true the whole branch goes: 2 and 4 as children of 1, and 3 as a grandchild. Their
        // content rows must go too.
        EXPECT_TRUE(book->DeleteTopicBranch(1, true));
        EXPECT_EQ(Rows(book->Connection(), "select id from topics"), std::vector<std::string>{"5"});
        EXPECT_TRUE(Rows(book->Connection(), "select topic_id from content").empty());
    }
    QFile::remove(PathOf(QStringLiteral("b.ovm")));
    const auto book = Book(rows);
    // With false only topic 2 is deleted, and its child 3 moves to the deleted topic's parent, 1.
    EXPECT_TRUE(book->DeleteTopicBranch(2, false));
    EXPECT_EQ(Rows(book->Connection(), "select id, pid from topics order by id"),
              (std::vector<std::string>{"1|0", "3|1", "4|1", "5|0"}));
    // 0 is the parent value of the top level and not a topic; taking it as a branch would delete
    // the whole table.
    EXPECT_FALSE(book->DeleteTopicBranch(0, true));
}

TEST_F(DictionaryTest, ABranchThatCannotBeDeletedWholeStays) {
    // Only the deepest topic refuses to go, so the call fails on a part of the branch and has to
    // restore anything it has already deleted.
    const auto book = Book({{1, "a", 0, 1}, {2, "b", 1, 2}, {3, "c", 2, 3}},
                           "create trigger refuse before delete on topics when old.id=3 "
                           "begin select raise(abort, 'refused'); end");
    EXPECT_FALSE(book->DeleteTopicBranch(1, true));
    EXPECT_EQ(Rows(book->Connection(), "select id from topics order by id"),
              (std::vector<std::string>{"1", "2", "3"}));
}

// Topics 1 and 2 are each other's parent. Collecting the branch must skip topics it has already
// seen, or it would never end. Topic 3 lies outside the ring and stays.
TEST_F(DictionaryTest, ARingOfParentsIsDeletedOnce) {
    const auto book = Book({{1, "a", 2, 1}, {2, "b", 1, 2}, {3, "c", 0, 3}});
    EXPECT_TRUE(book->DeleteTopicBranch(1, true));
    EXPECT_EQ(Rows(book->Connection(), "select id from topics"), std::vector<std::string>{"3"});
}

TEST_F(DictionaryTest, NewParentsInMemoryAndFile) {
    const auto book = Book({{1, "a", 0, 1}, {2, "b", 1, 2}, {3, "c", 0, 3}});
    book->LoadTopicList(4);
    // The children of both the old and the new parent are checked, since a move has to take the
    // topic out of one list and put it into the other.
    EXPECT_TRUE(book->SetTopicParent(3, 1));
    EXPECT_EQ(ChildIds(*book, 1), (std::vector<int>{2, 3}));
    EXPECT_EQ(ChildIds(*book, 0), std::vector<int>{1});
    EXPECT_TRUE(book->SetTopicParent(2, 0));
    // Topic 2 returns to the top level behind topic 1, where its order puts it.
    EXPECT_EQ(ChildIds(*book, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(Rows(book->Connection(), "select id, pid from topics order by id"),
              (std::vector<std::string>{"1|0", "2|0", "3|1"}));
    // Under itself or its own descendant: refused, nothing changes.
    EXPECT_FALSE(book->SetTopicParent(1, 3));
    // Topic 3 is a child of 1 by now, so either of these moves would close a ring and cut the
    // branch off from the top level.
    EXPECT_FALSE(book->SetTopicParent(1, 1));
    EXPECT_FALSE(book->SetTopicParent(42, 0));
    EXPECT_EQ(Rows(book->Connection(), "select pid from topics where id=1"), std::vector<std::string>{"0"});
    // Tree order is depth first: topic 1, then its child 3, and only then topic 2, although 2 has
    // the lower order.
    EXPECT_EQ(book->GetTopicIdsInTreeOrder(), (std::vector<int>{1, 3, 2}));
}

// ---- Strong's dictionaries -------------------------------------------------------

TEST_F(DictionaryTest, OriginalWordsByKeyThenByTheNextKey) {
    // The file is turned into a Strong's dictionary by hand: the extra column holds the original
    // words, and the strong entry in config marks the kind. Subjects are compared as text, which
    // works as a sequence because the numbers are padded with zeros.
    const QString path = MakeFile(TModuleKind::Dictionary, QStringLiteral("s.ovm"), {},
                                  "alter table topics add column strong_orig_word text;"
                                  "update config set value='1' where name='user';"
                                  "insert into config values('strong', '1');"
                                  "insert into topics(id, subject, strong_orig_word) values"
                                  "(1, 'G0025', 'ἀγαπάω'), (2, 'G0100', 'ἀλήθεια');");
    const auto strong = OpenAs<TStrongDictionary>(path);
    EXPECT_TRUE(strong->IsStrongDictionary());
    EXPECT_FALSE(strong->IsMorphDictionary());
    EXPECT_EQ(strong->LookupOriginalWord(QStringLiteral("G0025")), QString::fromUtf8("ἀγαπάω"));
    // No such subject: the first entry at or after it.
    EXPECT_EQ(strong->LookupOriginalWord(QStringLiteral("G0099")), QString::fromUtf8("ἀλήθεια"));
    // Nothing at or after it: the key itself.
    EXPECT_EQ(strong->LookupOriginalWord(QStringLiteral("H0001")), QStringLiteral("H0001"));
    // A key is a value, never SQL.
    const QString hostile = QStringLiteral("z\" or 1=1 or subject=\"z");
    // The key sorts behind both subjects, so the answer is the key itself. Pasted between double
    // quotes into a statement, its "or 1=1" would match every row and return a Greek word.
    EXPECT_EQ(strong->LookupOriginalWord(hostile), hostile);
    // SQLite reads a double-quoted name as a column if there is one, so this word would match each
    // row if it were not bound as a value.
    EXPECT_EQ(strong->LookupOriginalWord(QStringLiteral("subject")), QStringLiteral("subject"));
    // With no rows left even a key that was found before falls back to itself.
    sql_exec(strong->Connection(), "delete from topics");
    EXPECT_EQ(strong->LookupOriginalWord(QStringLiteral("G0025")), QStringLiteral("G0025"));
}

// ---- In-memory dictionaries ------------------------------------------------------

TEST_F(DictionaryTest, InMemoryDictionariesHoldEntriesUntilCleared) {
    TMemDictionary memory;
    EXPECT_TRUE(memory.Id().startsWith(QStringLiteral("_mem_obj_")));
    EXPECT_TRUE(memory.IsMemoryModule());
    EXPECT_EQ(memory.GetModuleKind(), TModuleKind::Dictionary);
    const int first = memory.AddEntry(QStringLiteral("One"), "{\\rtf1 1}");
    const int second = memory.AddEntry(QStringLiteral("Two"), "{\\rtf1 2}");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Entries go into the module's tables first; the list shows them only after a load.
    memory.LoadTopicList(0);
    EXPECT_EQ(Subjects(memory), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(memory.ReadTopicContent(second, true), QByteArray("{\\rtf1 2}"));
    // An entry of another content type keeps it; the others stay the
    // module's own (RTF).
    const int native = memory.AddEntry(QStringLiteral("Native"), "20306 1 0\r\n", "rvf");
    ASSERT_GT(native, 0);
    EXPECT_EQ(memory.GetTopicContentType(native, true), "rvf");
    // Topic 0 asks for the module's own content type, which an entry added without a type has to
    // share.
    EXPECT_EQ(memory.GetTopicContentType(first, true), memory.GetTopicContentType(0, true));
    EXPECT_NE(memory.GetTopicContentType(first, true), "rvf");
    memory.Clear();
    memory.LoadTopicList(0);
    // Loading an empty table does not count as loaded, so TopicsLoaded cannot serve as a sign that
    // LoadTopicList was called.
    EXPECT_FALSE(memory.TopicsLoaded());
    // Numbering starts again at 1 after Clear, so an id kept from before could now mean a
    // different entry.
    EXPECT_EQ(memory.AddEntry(QStringLiteral("Three"), "3"), 1);
    bool partial = false;
    // Clear has to empty the word index too; a row left for "One" would point to id 1, which now
    // belongs to "Three".
    EXPECT_EQ(memory.SearchWordIndex(QStringLiteral("one"), partial), 0);
}

} // namespace
