// Editing a module: its nested transactions, config setters that keep memory
// and file in step, the compression switches, topic deletion and the safety
// copies of changed topics.

#include "ModuleTestSupport.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "store/StoreSettings.h"
#include "tests/support/ProgramFixture.h"

namespace {

// Checks that every edit of a module reaches the file and the open object together, or neither.
// Each test builds a small module, changes it through its methods, then compares the getters with
// rows read by SQL on the module's connection; some open the file a second time to see only what
// was stored. The later tests follow a topic's text from its safety copy through edits and back,
// and the settings kept outside the file for a module that is not the user's. This helper unpacks
// the content, so its result is the same whether rows are compressed or plain.
std::vector<std::string> TopicRows(sqlite3* db) {
    return Rows(db, "select topic_id, decompress(data) from content order by topic_id");
}

// ---- Transactions ----------------------------------------------------------------

TEST_F(ModuleTest, AnInnerRollbackAbortsTheOutermostCommit) {
    const auto module = MakeModule(TModuleKind::Dictionary);
    sqlite3* db = module->Connection();
    module->BeginTransaction();
    // The second call only deepens the nest; what is written inside belongs to the one outer
    // transaction.
    module->BeginTransaction();
    sql_exec(db, "insert into topics(id, subject) values(1, 'a')");
    // Ends the inner level without raising. The nest is now marked as failed, and the outer commit
    // has to report it.
    module->RollbackTransaction();
    try {
        module->CommitTransaction();
        // Reached only if the commit returns normally, which would hide the lost insert from the
        // caller.
        FAIL() << "the commit must raise";
    } catch (const Exception& e) {
        // The text is compared letter by letter, so its spelling here must match the message that
        // is raised.
        EXPECT_STREQ(e.what(), "Intermediate rolllback: transaction aborted");
    }
    EXPECT_TRUE(Rows(db, "select id from topics").empty());
    // Nothing is left open: a new nest begins and commits.
    module->BeginTransaction();
    module->BeginTransaction();
    sql_exec(db, "insert into topics(id, subject) values(2, 'b')");
    // Closes the inner level only; the second call is the one that commits the row.
    module->CommitTransaction();
    module->CommitTransaction();
    EXPECT_EQ(Rows(db, "select id from topics"), std::vector<std::string>{"2"});
}

// ---- Config setters --------------------------------------------------------------

TEST_F(ModuleTest, AFailedConfigWriteChangesNothing) {
    // The user flag starts at 0 so that the attempt to set it is a real change. The trigger
    // refuses every config insert except one named 'x', which makes each of the setters below
    // fail.
    const auto module = MakeModule(TModuleKind::Dictionary, {},
                                   "update config set value='0' where name='user';"
                                   "create trigger refuse before insert on config when new.name<>'x' "
                                   "begin select raise(abort, 'refused'); end");
    // Taken after the setup, so the comparison at the end covers every config row, not just the
    // three that were tried.
    const std::vector<std::string> before = Rows(module->Connection(), "select name, value from config");
    // A refused write is reported by the return value, not by an exception.
    EXPECT_FALSE(module->SetDescription(QStringLiteral("Changed")));
    EXPECT_FALSE(module->SetVersionMajor(7));
    EXPECT_FALSE(module->SetIsUserModule(true));
    // The fields must still hold the old values: changing them before the row is written would
    // leave memory ahead of the file.
    EXPECT_TRUE(module->Description().isEmpty());
    EXPECT_EQ(module->VersionMajor(), 0);
    EXPECT_FALSE(module->GetIsUserModule());
    EXPECT_TRUE(module->GetConfigText("description").isEmpty());
    EXPECT_EQ(Rows(module->Connection(), "select name, value from config"), before);
}

TEST_F(ModuleTest, SettersWriteTheRowsAndTheFields) {
    const auto module = MakeModule(TModuleKind::Dictionary);
    EXPECT_TRUE(module->SetDescription(QString::fromUtf8("Caf\xC3\xA9")));
    EXPECT_TRUE(module->SetVersionMinor(3));
    EXPECT_TRUE(module->SetContentType("rvf"));
    EXPECT_TRUE(module->SetConfigText("author", QStringLiteral("Me")));
    // The second object has only the file to read from, so the values prove that the rows were
    // written; the last check looks at the first object's own field.
    const auto reopened = TTestModule::Open(TModuleKind::Dictionary, module->Path());
    EXPECT_EQ(reopened->Description(), QString::fromUtf8("Caf\xC3\xA9"));
    EXPECT_EQ(reopened->VersionMinor(), 3);
    EXPECT_EQ(reopened->ContentType(), "rvf");
    EXPECT_EQ(reopened->GetAuthor(), QStringLiteral("Me"));
    EXPECT_EQ(module->ContentType(), "rvf");
}

// ---- Compression -----------------------------------------------------------------

TEST_F(ModuleTest, CompressionSwitchedTwiceChangesTheRowsOnce) {
    // The table of safety copies is created with a plain row, because the switch has to convert it
    // along with the content.
    const auto module = MakeModule(TModuleKind::Dictionary,
                                   {{1, "a", 0, 1, {}, std::string("{\\rtf1 one}")},
                                    {2, "b", 0, 2, {}, std::string("{\\rtf1 two}"), true}},
                                   "create table content_orig(topic_id integer primary key, data blob, "
                                   "content_type text);"
                                   "insert into content_orig values(1, 'orig', 'rtf');");
    sqlite3* db = module->Connection();
    // Counts the rows still plain: 0 after switching on, 2 after switching off, whatever mixture
    // came before.
    const auto plainRows = [&] {
        return Rows(db, "select count(*) from content where not compressed(data)");
    };
    ASSERT_TRUE(module->SetCompressed(true));
    EXPECT_EQ(plainRows(), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows(db, "select compressed(data) from content_orig"), std::vector<std::string>{"1"});
    // The raw bytes are kept because unpacked text could not show whether a row had been packed a
    // second time.
    const std::vector<std::string> stored = Rows(db, "select hex(data) from content order by topic_id");
    // Switching on again must leave packed rows as they are, byte for byte.
    ASSERT_TRUE(module->SetCompressed(true));
    EXPECT_EQ(Rows(db, "select hex(data) from content order by topic_id"), stored);
    EXPECT_TRUE(module->IsCompressed());
    EXPECT_EQ(Rows(db, "select value from config where name='compressed'"), std::vector<std::string>{"1"});

    // Half compressed: switching off leaves every row plain.
    sql_exec(db, "update content set data=decompress(data) where topic_id=1");
    // Each row reads as written, plain or compressed; a damaged compressed
    // one reads as none.
    EXPECT_EQ(module->ReadTopicContent(1, false), QByteArray("{\\rtf1 one}"));
    EXPECT_EQ(module->ReadTopicContent(2, false), QByteArray("{\\rtf1 two}"));
    // Overwrites the first two bytes and keeps the rest, so the length stays right but the data
    // can no longer be unpacked.
    sql_exec(db, "update content set data=x'FFFF' || substr(data, 3) where topic_id=2");
    // A damaged row gives no value at all, which callers can tell apart from an empty text.
    EXPECT_FALSE(module->ReadTopicContent(2, false));
    // Puts readable packed data back, so that switching off meets one plain row and one compressed
    // row.
    sql_exec(db, "update content set data=compress(x'7B5C727466312074776F7D') where topic_id=2");
    // Row 1 is already plain and must be passed over, while row 2 is unpacked; both then read as
    // first written.
    ASSERT_TRUE(module->SetCompressed(false));
    EXPECT_EQ(plainRows(), std::vector<std::string>{"2"});
    EXPECT_EQ(TopicRows(db), (std::vector<std::string>{"1|{\\rtf1 one}", "2|{\\rtf1 two}"}));
    // Read without decompress, so the safety copy itself must be plain again.
    EXPECT_EQ(Rows(db, "select data from content_orig"), std::vector<std::string>{"orig"});
    ASSERT_TRUE(module->SetCompressed(false));
    EXPECT_EQ(plainRows(), std::vector<std::string>{"2"});

    // New content follows the switch.
    module->SetCompressed(true);
    // Topic 3 had no content row; the new one is compressed on writing because the switch is on.
    module->StoreTopicData(3, "{\\rtf1 three}");
    EXPECT_EQ(Rows(db, "select compressed(data), decompress(data) from content where topic_id=3"),
              std::vector<std::string>{"1|{\\rtf1 three}"});
}

TEST_F(ModuleTest, SearchDataCompressionFollowsItsSwitch) {
    const auto module = MakeModule(TModuleKind::Dictionary, {},
                                   "create table content_search(topic_id integer primary key, data blob);"
                                   "insert into content_search values(1, 'text');");
    sqlite3* db = module->Connection();
    // Search data has a switch of its own, and the rows are converted at once, not at the next
    // write.
    ASSERT_TRUE(module->SetCompressedSearchData(true));
    EXPECT_EQ(Rows(db, "select compressed(data), decompress(data) from content_search"),
              std::vector<std::string>{"1|text"});
    ASSERT_TRUE(module->SetCompressedSearchData(false));
    // The data is selected as stored, which shows that the row was really unpacked and not just
    // marked.
    EXPECT_EQ(Rows(db, "select compressed(data), data from content_search"),
              std::vector<std::string>{"0|text"});
    EXPECT_FALSE(module->IsSearchDataCompressed());
}

// ---- Topics ----------------------------------------------------------------------

TEST_F(ModuleTest, DeletingATopicRemovesItsRowsOnly) {
    // Both topics get a row in the word index, so a delete that forgets this table or clears too
    // much of it shows up below.
    const auto module =
        MakeModule(TModuleKind::Dictionary,
                   {{1, "a", 0, 1, {}, std::string("one")}, {2, "b", 0, 2, {}, std::string("two")}},
                   "create table topics_wordindex(id integer, word text, priority integer);"
                   "insert into topics_wordindex values(1, 'a', 1);"
                   "insert into topics_wordindex values(2, 'b', 1);");
    EXPECT_TRUE(module->DeleteTopic(1));
    sqlite3* db = module->Connection();
    EXPECT_EQ(Rows(db, "select id from topics"), std::vector<std::string>{"2"});
    EXPECT_EQ(TopicRows(db), std::vector<std::string>{"2|two"});
    EXPECT_EQ(Rows(db, "select id from topics_wordindex"), std::vector<std::string>{"2"});
}

TEST_F(ModuleTest, TopicIdsComeInDisplayOrderOrByContent) {
    // The numbers after the subject are parent and position. Topics 2 and 5 lie under 1, topic 3
    // lies under 2, and 3 and 5 have no content. Topic 5 follows 4 by id but comes before it in
    // the tree.
    const auto module = MakeModule(TModuleKind::Book, {{1, "A", 0, 1, {}, std::string("x")},
                                                       {2, "A.1", 1, 1, "rvf", std::string("y")},
                                                       {3, "A.1.1", 2, 1},
                                                       {4, "B", 0, 2, {}, std::string("z")},
                                                       {5, "A.2", 1, 2}});
    // The tree order comes from the loaded list, so it is empty until LoadTopicList has run.
    EXPECT_TRUE(module->GetTopicIdsInTreeOrder().empty());
    module->LoadTopicList(TopicHierarchyLevel);
    // Each topic is followed by its whole branch before the next sibling: 1, then 2 with its child
    // 3, then 5, and 4 last.
    EXPECT_EQ(module->GetTopicIdsInTreeOrder(), (std::vector<int>{1, 2, 3, 5, 4}));
    // An empty type accepts every type, but topics without content are still left out.
    EXPECT_EQ(module->GetTopicIdsWithContent(""), (std::vector<int>{1, 2, 4}));
    // Topics 1 and 4 name no type of their own and count as the module's, here rtf.
    EXPECT_EQ(module->GetTopicIdsWithContent("rtf"), (std::vector<int>{1, 4}));
    EXPECT_EQ(module->GetTopicIdsWithContent("rvf"), (std::vector<int>{2}));
}

// ---- Safety copies ---------------------------------------------------------------

TEST_F(ModuleTest, TheFirstSafetyCopyIsKeptAndRestored) {
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "a", 0, 1, "rtf", std::string("original")}});
    // Loaded so that the topic object in memory can be checked next to the rows.
    module->LoadTopicList(FlatTopicLevel);
    sqlite3* db = module->Connection();
    ASSERT_TRUE(module->BackupOriginalContent(1));
    module->StoreTopicData(1, "first edit");
    module->SetTopicContentType(1, "rvf");
    // Succeeds without storing anything: a copy taken now would hold "first edit" and lose the
    // original.
    ASSERT_TRUE(module->BackupOriginalContent(1));
    module->StoreTopicData(1, "second edit");
    EXPECT_EQ(Rows(db, "select topic_id, data, content_type from content_orig"),
              std::vector<std::string>{"1|original|rtf"});
    EXPECT_TRUE(module->HasOriginalContent(1));
    EXPECT_EQ(module->FindTopic(1)->ContentType, "rvf");

    // Writes back text and type, updates the loaded topic as well, and deletes the copy, so the
    // next edit can start a new one.
    module->RestoreOriginalContent(1);
    EXPECT_EQ(TopicRows(db), std::vector<std::string>{"1|original"});
    EXPECT_EQ(Rows(db, "select content_type from topics"), std::vector<std::string>{"rtf"});
    EXPECT_EQ(module->FindTopic(1)->ContentType, "rtf");
    EXPECT_FALSE(module->HasOriginalContent(1));
}

TEST_F(ModuleTest, ALinkTopicsCopyIsItsTargets) {
    // Topic 2 has no text of its own, only a record pointing to topic 1.
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "target", 0, 1, "rtf", std::string("text")},
                                                             {2, "link", 0, 2, "meta", LinkRecord(1)}});
    // The link is followed first, so the copy is stored under id 1 with the target's text, and it
    // is the target that then has an original.
    ASSERT_TRUE(module->BackupOriginalContent(2));
    EXPECT_EQ(Rows(module->Connection(), "select topic_id, data from content_orig"),
              std::vector<std::string>{"1|text"});
    EXPECT_TRUE(module->HasOriginalContent(1));
    // Id 0 names no topic and is answered with false.
    EXPECT_FALSE(module->HasOriginalContent(0));
}

TEST_F(ModuleTest, RestoringEverythingAndBecomingAUserModule) {
    const auto module =
        MakeModule(TModuleKind::Dictionary,
                   {{1, "a", 0, 1, "rtf", std::string("one")}, {2, "b", 0, 2, "rtf", std::string("two")}},
                   "update config set value='0' where name='user'");
    sqlite3* db = module->Connection();
    // Text and type are both changed, since restoring has to bring back both for every topic.
    for (int id : {1, 2}) {
        ASSERT_TRUE(module->BackupOriginalContent(id));
        module->StoreTopicData(id, "changed");
        module->SetTopicContentType(id, "rvf");
    }
    EXPECT_TRUE(module->RestoreAllOriginalContent());
    EXPECT_EQ(TopicRows(db), (std::vector<std::string>{"1|one", "2|two"}));
    EXPECT_EQ(Rows(db, "select content_type from topics order by id"),
              (std::vector<std::string>{"rtf", "rtf"}));
    // The copies are used up by restoring; one left behind would make the topic still count as
    // changed.
    EXPECT_TRUE(Rows(db, "select * from content_orig").empty());

    // A fresh copy gives the following switch something to remove.
    ASSERT_TRUE(module->BackupOriginalContent(1));
    // Becoming a user module drops the safety copies without restoring them; the current text
    // simply stands.
    ASSERT_TRUE(module->SetIsUserModule(true));
    EXPECT_TRUE(Rows(db, "select * from content_orig").empty());
    EXPECT_TRUE(module->GetIsUserModule());
}

// ---- The settings mirror ---------------------------------------------------------

class ModuleEditingSettings : public ProgramFixture {};

TEST_F(ModuleEditingSettings, TitleAndIdOfAModuleThatIsNotTheUsers) {
    Start();
    const QString path = Root(QStringLiteral("shared.ovm"));
    {
        TNewModuleInfo info;
        info.Title = QStringLiteral("Stored");
        // The block ends this connection before the module is opened on the same path.
        TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Book, path, info);
        // With the user flag at 0, a changed title goes to the program's settings instead of the
        // file.
        sql_exec(db.get(), "update config set value='0' where name='user'");
    }
    // Settings are filed under the module's id, here "shared". One known setting and one free key
    // are written, to see that both follow the id later.
    Config::Write(StoreSettings::kModuleAbbreviation.For(QStringLiteral("shared")), QStringLiteral("Sh"));
    GetConfigIni()->WriteString(QStringLiteral("module:shared"), QStringLiteral("level"),
                                QStringLiteral("2"));
    const auto module = TTestModule::Open(TModuleKind::Book, path);
    ASSERT_TRUE(module->SetTitle(QStringLiteral("Mine")));
    EXPECT_EQ(module->Title(), QStringLiteral("Mine"));
    // The file's own title is untouched; only the settings hold the new one.
    EXPECT_EQ(Rows(module->Connection(), "select value from config where name='title'"),
              std::vector<std::string>{"Stored"});
    EXPECT_EQ(Config::Read(StoreSettings::kModuleTitle.For(QStringLiteral("shared"))),
              QStringLiteral("Mine"));

    // The id, unlike the title, is written to the file even here. The settings must move with it,
    // or the title and abbreviation would be lost at the next opening.
    ASSERT_TRUE(module->SetModuleId(QStringLiteral("renamed")));
    EXPECT_EQ(module->Id(), QStringLiteral("renamed"));
    EXPECT_EQ(Rows(module->Connection(), "select value from config where name='id'"),
              std::vector<std::string>{"renamed"});
    // The old section is removed and not just copied, so nothing stays behind under the former id.
    EXPECT_FALSE(GetConfigIni()->SectionExists(QStringLiteral("module:shared")));
    EXPECT_EQ(Config::Read(StoreSettings::kModuleAbbreviation.For(QStringLiteral("renamed"))),
              QStringLiteral("Sh"));
    // The whole section moves, including a key that is not among the module settings used here.
    EXPECT_EQ(ConfigReadString(QStringLiteral("level"), QStringLiteral("module:renamed"), {}),
              QStringLiteral("2"));

    ASSERT_TRUE(module->SetAbbreviation(QString()));
    // Clearing the abbreviation makes the module fall back to its title, here the user's and not
    // the stored one.
    EXPECT_EQ(module->Abbreviation(), QStringLiteral("Mine"));

    // Opened again, the module shows the user's title; its file keeps its own.
    const auto again = TTestModule::Open(TModuleKind::Book, path);
    // Found through the new id read from the file, although the file is still named shared.ovm.
    EXPECT_EQ(again->Title(), QStringLiteral("Mine"));
    EXPECT_EQ(again->Abbreviation(), QStringLiteral("Mine"));
}

} // namespace
