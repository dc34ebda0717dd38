// The module object: what it reads from the config, captions and tooltips,
// content through compression and link records, the topic list with its
// grouping and walking, and the subject search.

#include "ModuleTestSupport.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "store/StoreSettings.h"
#include "tests/support/ProgramFixture.h"

namespace {

// Runs the given SQL on an existing module file, then opens the file as a module of that kind. The
// rows must be in place before Open, because the tests look at what the fresh object took from
// them.
std::unique_ptr<TTestModule> WithConfig(const QString& path, TModuleKind kind, const std::string& sql) {
    {
        // The inner block closes this connection before the module opens its own, so the two never
        // hold the file together and the module finds the change already stored.
        TSqlConnection db = sql_open(path);
        sql_exec(db.get(), sql);
    }
    return TTestModule::Open(kind, path);
}

// ---- Construction and identity --------------------------------------------------

TEST_F(ModuleTest, ConfigWithoutRowsGivesTheDefaults) {
    // With no rows left, the file name is the only source. The id drops just the last extension
    // and keeps "easton.notes.dct". Title and abbreviation take the part before the first dot,
    // with a capital: "Easton".
    const QString path = MakeFile(TModuleKind::Dictionary, QStringLiteral("easton.notes.dct.ovm"));
    const auto module = WithConfig(path, TModuleKind::Dictionary, "delete from config");
    EXPECT_EQ(module->Id(), QStringLiteral("easton.notes.dct"));
    // The id taken from the file name does not count as one of its own, so Id() returns text while
    // HasId() is false.
    EXPECT_FALSE(module->HasId());
    EXPECT_EQ(module->Title(), QStringLiteral("Easton"));
    EXPECT_EQ(module->Abbreviation(), QStringLiteral("Easton"));
    EXPECT_EQ(module->ContentType(), "rtf");
    EXPECT_FALSE(module->IsCompressed());
    EXPECT_FALSE(module->IsSearchDataCompressed());
    EXPECT_FALSE(module->GetIsUserModule());
    EXPECT_EQ(module->SchemaVersion(), 0);
    EXPECT_FALSE(module->IsVerseBound());
    EXPECT_FALSE(module->CanHideTopics());
    EXPECT_FALSE(module->HasDevotionTable());
}

TEST_F(ModuleTest, ConfigRowsFillTheFields) {
    const QString path = MakeFile(TModuleKind::Book, QStringLiteral("b.ovm"));
    // The literals are split after \x9F because a hex escape takes in as many hex digits as
    // follow, and the "e" of "Straße" is one. The rows mix good and unusable values: 'b' is no
    // number, 'yes' is not '1', and the single byte E9 is not valid UTF-8.
    const auto module = WithConfig(path, TModuleKind::Book,
                                   "delete from config;"
                                   "insert into config values('ID', '_MEM_OBJ_7');"
                                   "insert into config values('title', 'Stra\xC3\x9F"
                                   "e');"
                                   "insert into config values('abbrev', 'St');"
                                   "insert into config values('user', '1');"
                                   "insert into config values('compressed', '1');"
                                   "insert into config values('version.major', '2');"
                                   "insert into config values('version.minor', 'b');"
                                   "insert into config values('schema.version', '1');"
                                   "insert into config values('content.type', 'rvf');"
                                   "insert into config values('about', 'caf\xE9');"
                                   "insert into config values('auto.detect.vrefs', 'yes');"
                                   "insert into config values('devotion.force.sync', '1');");
    EXPECT_EQ(module->Id(), QStringLiteral("_MEM_OBJ_7"));
    EXPECT_TRUE(module->IsMemoryModule());
    EXPECT_EQ(module->Title(), QString::fromUtf8("Stra\xC3\x9F"
                                                 "e"));
    EXPECT_EQ(module->Abbreviation(), QStringLiteral("St"));
    EXPECT_TRUE(module->GetIsUserModule());
    EXPECT_TRUE(module->IsCompressed());
    EXPECT_TRUE(module->IsSearchDataCompressed()); // follows "compressed" when it has no row
    EXPECT_EQ(module->VersionMajor(), 2);
    // 'b' cannot be read as a number and gives 0. The load goes on, as the rows that come after it
    // still fill their fields.
    EXPECT_EQ(module->VersionMinor(), 0);
    EXPECT_EQ(module->SchemaVersion(), 1);
    EXPECT_EQ(module->ContentType(), "rvf");
    EXPECT_EQ(module->About(), "caf\xE9"); // the stored bytes
    // The row says 'yes', which does not switch the flag on. The flags that come out true in this
    // test are all stored as '1'.
    EXPECT_FALSE(module->AutoDetectVerseRefs());
    EXPECT_TRUE(module->DevotionForceSync());
}

TEST_F(ModuleTest, SearchDataCompressionHasARowOfItsOwn) {
    const QString path = MakeFile(TModuleKind::Dictionary, QStringLiteral("d.ovm"));
    // These rows are added to the ones MakeFile wrote. The explicit '0' has to win over the value
    // that "compressed" would otherwise pass on, so the two flags end up different.
    const auto module = WithConfig(path, TModuleKind::Dictionary,
                                   "insert into config values('compressed', '1');"
                                   "insert into config values('compressed.search.data', '0');");
    EXPECT_TRUE(module->IsCompressed());
    EXPECT_FALSE(module->IsSearchDataCompressed());
}

// A commentary is verse-bound by its kind. A book needs two things, the verse.sync row and a
// rel_refs table. The same file is opened twice, first with the row alone and then with the table
// added, so the table is all that changes the answer.
TEST_F(ModuleTest, VerseBoundForCommentariesAndForSyncedModulesWithVerseLinks) {
    EXPECT_TRUE(MakeModule(TModuleKind::Commentary)->IsVerseBound());
    const QString synced = MakeFile(TModuleKind::Book, QStringLiteral("synced.ovm"), {},
                                    "insert into config values('verse.sync', '1');");
    EXPECT_FALSE(TTestModule::Open(TModuleKind::Book, synced)->IsVerseBound());
    EXPECT_TRUE(WithConfig(synced, TModuleKind::Book, "create table rel_refs(id integer, topic_id integer)")
                    ->IsVerseBound());
}

class ModuleSettings : public ProgramFixture {};

TEST_F(ModuleSettings, TheSettingsNameTheAbbreviationOfModulesThatAreNotTheUsers) {
    Start();
    // Both ids get the same setting, so the "user" row in each file is the only thing that can
    // make the two results differ.
    Config::Write(StoreSettings::kModuleAbbreviation.For(QStringLiteral("shared")), QStringLiteral("Mine"));
    Config::Write(StoreSettings::kModuleAbbreviation.For(QStringLiteral("own")), QStringLiteral("Mine"));
    // Builds a module file whose base name is the id that the setting is stored under, then opens
    // it. Both files carry the abbreviation "Stored", so the result shows whether the setting or
    // the file won.
    const auto open = [&](const char* id, const char* user) {
        const QString path = Root(QString::fromLatin1(id) + u".ovm");
        TNewModuleInfo info;
        info.Title = QStringLiteral("T");
        TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Book, path, info);
        // An update changes nothing when there is no such row, so this relies on CreateModuleFile
        // having written a "user" row.
        sql_exec_params(db.get(), "update config set value=? where name='user'", {user});
        sql_exec_params(db.get(), "insert into config values('abbrev', 'Stored')", {});
        // Closes the writing connection before the module opens the same file.
        db.reset();
        return TTestModule::Open(TModuleKind::Book, path);
    };
    // "shared" has user 0, so the setting replaces the stored text. "own" has user 1, so the
    // file's own abbreviation stays although a setting exists for that id.
    EXPECT_EQ(open("shared", "0")->Abbreviation(), QStringLiteral("Mine"));
    EXPECT_EQ(open("own", "1")->Abbreviation(), QStringLiteral("Stored"));
}

// One row of the caption table: four config values and the two captions expected from them. An
// empty string is stored as a row with an empty value, not left out. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct CaptionCase {
    const char* name;
    const char* abbrev;
    const char* title;
    const char* description;
    const char* author;
    QString caption;
    QString withAuthor;
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name;
}

class Caption : public ModuleTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Caption, JoinsAbbreviationTitleAuthorAndDescription) {
    const CaptionCase& c = GetParam();
    const QString path = MakeFile(TModuleKind::Dictionary, QStringLiteral("c.ovm"));
    {
        TSqlConnection db = sql_open(path);
        // Removes the rows MakeFile wrote, so that each of the four names has exactly one row and
        // no default title or abbreviation can get into the caption.
        sql_exec(db.get(), "delete from config");
        const std::pair<const char*, const char*> rows[] = {
            {"abbrev", c.abbrev}, {"title", c.title}, {"description", c.description}, {"author", c.author}};
        for (const auto& [name, value] : rows)
            sql_exec_params(db.get(), "insert into config values(?, ?)", {name, value});
    }
    const auto module = TTestModule::Open(TModuleKind::Dictionary, path);
    // Both captions come from the same opened module, so a case also shows that the author appears
    // in the second one only.
    EXPECT_EQ(module->GetCaption(), c.caption);
    EXPECT_EQ(module->GetCaptionWithAuthor(), c.withAuthor);
}

// Seventy digits, ten more than a caption keeps of a description: the expected text has the first
// 60 followed by "...".
const char* const Long70 = "0123456789012345678901234567890123456789012345678901234567890123456789";

// The description is used only when abbreviation and title give a single part between them. "KJV"
// with "King James" ignores the description "x". An empty abbreviation, or one equal to the title,
// leaves one name, and the description follows in brackets. A description equal to that name adds
// nothing and is dropped, so "Easton" three times gives "Easton", or "Easton - A" with the author.
INSTANTIATE_TEST_SUITE_P(
    Parts, Caption,
    ::testing::Values(
        CaptionCase{"AbbreviationAndTitle", "KJV", "King James", "x", "", QStringLiteral("KJV - King James"),
                    QStringLiteral("KJV - King James")},
        CaptionCase{"Author", "KJV", "King James", "", "Translators", QStringLiteral("KJV - King James"),
                    QStringLiteral("KJV - King James - Translators")},
        CaptionCase{"DescriptionWhenNothingElseTells", "", "Easton", "Bible dictionary", "",
                    QStringLiteral("Easton (Bible dictionary)"), QStringLiteral("Easton (Bible dictionary)")},
        CaptionCase{"LongDescriptionCut", "E", "E", Long70, "",
                    QStringLiteral("E (012345678901234567890123456789012345678901234567890123456789...)"),
                    QStringLiteral("E (012345678901234567890123456789012345678901234567890123456789...)")},
        CaptionCase{"DescriptionEqualToTitle", "Easton", "Easton", "Easton", "A", QStringLiteral("Easton"),
                    QStringLiteral("Easton - A")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleTest, TooltipLinesAndTheIndentedDescription) {
    const QString path = MakeFile(TModuleKind::Book, QStringLiteral("t.ovm"));
    // The description is stored with CR LF between its lines, while the tooltip separates lines
    // with a single CR. The expected text therefore also checks that the line feed is gone.
    const auto module =
        WithConfig(path, TModuleKind::Book,
                   "delete from config;"
                   "insert into config values('title', 'Title');"
                   "insert into config values('abbrev', 'T');"
                   "insert into config values('author', 'Me');"
                   "insert into config values('keywords', 'k');"
                   "insert into config values('user', '1');"
                   "insert into config values('description', 'One' || char(13, 10) || 'Two');");
    // The second line of the description is indented by the length of the whole heading, with its
    // two carriage returns counted: 13 visible characters plus 2 make 15 spaces. Changing the
    // heading's text moves the indent with it.
    const QString heading = QStringLiteral("\rDescription: \r");
    EXPECT_EQ(module->GetTooltipText(),
              QStringLiteral("Abbreviation: T\rTitle: Title\rAuthor(s): Me\rKeywords: k\r"
                             "Path: ") +
                  path + u'\r' + heading + QStringLiteral("One\r") + QString(heading.size(), u' ') +
                  QStringLiteral("Two"));
}

TEST(ModuleKindColor, PerKind) {
    const std::pair<TModuleKind, TColor> colors[] = {
        {TModuleKind::Book, 0x008000},        {TModuleKind::Dictionary, 0x394882},
        {TModuleKind::Commentary, 0xCE0000},  {TModuleKind::Media, 0x000080},
        {TModuleKind::ReadingPlan, 0xD2176B}, {TModuleKind::Any, clWindowText},
        {TModuleKind::VirtualBook, 0}};
    // The kind is printed as a number with each check, since the loop would otherwise not tell
    // which row of the table failed.
    for (const auto& [kind, color] : colors)
        EXPECT_EQ(TModule::GetKindColor(kind), color) << int(kind);
}

TEST(ModuleArrays, MembershipAndRemovalKeepTheOrder) {
    // These are made-up addresses with no module behind them. That works as long as the array
    // functions compare pointers and do not look into the modules; a change that reads a field
    // would crash here.
    auto* a = reinterpret_cast<TModule*>(0x10);
    auto* b = reinterpret_cast<TModule*>(0x20);
    auto* c = reinterpret_cast<TModule*>(0x30);
    const TModules modules{a, b, c, b};
    EXPECT_TRUE(ModuleInArray(c, modules));
    // b stands in the array twice and both entries go, while a and c keep their order. The source
    // array is const and stays whole, which is why the next check has to remove b again.
    EXPECT_EQ(RemoveModuleFromArray(b, modules), (TModules{a, c}));
    EXPECT_FALSE(ModuleInArray(b, RemoveModuleFromArray(b, modules)));
}

TEST_F(ModuleTest, WritingAConfigValueChangesFileAndMemoryOrNeither) {
    const auto module = MakeModule(TModuleKind::Book);
    EXPECT_TRUE(module->WriteConfigValue("title", "New"));
    // Exactly one row may come back. A write that added a row beside the old title would give two
    // values here.
    EXPECT_EQ(Rows(module->Connection(), "select value from config where name='title'"),
              std::vector<std::string>{"New"});
    EXPECT_EQ(module->Config().Value("title"), "New");

    // Without the table the write must fail. The value in memory then has to stay "New", so that
    // the object does not show a title the file does not hold.
    sql_exec(module->Connection(), "drop table config");
    EXPECT_FALSE(module->WriteConfigValue("title", "Lost"));
    EXPECT_EQ(module->Config().Value("title"), "New");
}

// A value written replaces the rows its name reads in any letter case: a row
// "Title" another program wrote came first at the next start, the value
// written after it lost.
TEST_F(ModuleTest, AValueWrittenIsReadAtTheNextStartWhateverTheCaseOfTheRowBefore) {
    // The file's own lower-case rows are removed first, so the rows in other spellings are the
    // only ones for these names when the module opens.
    const QString path = MakeFile(TModuleKind::Book, QStringLiteral("b.ovm"), {},
                                  "delete from config where name in ('title', 'about');"
                                  "insert into config values('Title', 'Old'), ('ABOUT', 'Old about');");
    {
        // The block ends the first module before the file is opened again, so the later checks
        // read what was stored and not what this object remembers.
        const auto module = TTestModule::Open(TModuleKind::Book, path);
        EXPECT_EQ(module->Title(), QStringLiteral("Old"));
        EXPECT_EQ(module->About(), "Old about");
        EXPECT_TRUE(module->SetTitle(QStringLiteral("New")));
        EXPECT_TRUE(module->SetAbout("New about"));
        // This name only begins like "title". The title written just before must still be there
        // after the reopening, so the delete has to match the whole name.
        EXPECT_TRUE(module->DeleteConfigValue("TITLE.english"));
    }
    const auto reopened = TTestModule::Open(TModuleKind::Book, path);
    EXPECT_EQ(reopened->Title(), QStringLiteral("New"));
    EXPECT_EQ(reopened->About(), "New about");
}

// The About is read from the file where it is shown, never held: its bytes
// as stored whatever the row holds and whatever the file's text encoding,
// the first of its rows as for every config value.
TEST_F(ModuleTest, TheAboutIsReadAsStored) {
    struct Case {
        const char* name;
        const char* encoding;
        std::string rows; // after the file's own About row is gone
        std::string about;
    };
    // The first two cases look alike but store different bytes: char(233) is a character and
    // becomes C3 A9 in a UTF-8 file, while the cast keeps the single byte E9. The number is stored
    // as the text "12" because the column is declared text. A NULL and a missing row both read as
    // empty.
    const Case cases[] = {
        {"A character beyond ASCII", "UTF-8", "insert into config values('about', 'caf' || char(233))",
         "caf\xC3\xA9"},
        {"Raw bytes", "UTF-8", "insert into config values('about', cast(x'636166e9' as text))", "caf\xE9"},
        {"The first row of two", "UTF-8", "insert into config values('About', 'first'), ('about', 'second')",
         "first"},
        {"A number", "UTF-8", "insert into config values('about', 12)", "12"},
        {"NULL", "UTF-8", "insert into config values('about', NULL)", ""},
        {"None", "UTF-8", "", ""},
        {"Text stored as UTF-16", "UTF-16le",
         "insert into config values('about', 'Stra' || char(223) || 'e')",
         "Stra\xC3\x9F"
         "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is made by hand and not with MakeFile, because the encoding has to be chosen
        // while the database is still empty.
        const QString path = PathOf(QString::fromLatin1(c.name) + QStringLiteral(".ovm"));
        {
            TSqlConnection db = sql_open(path);
            sql_exec(db.get(), std::string("pragma encoding='") + c.encoding + "'");
            sql_exec(db.get(), "create table config(name text, value text);"
                               "insert into config values('title', 'T');" +
                                   c.rows);
        }
        // The result is expected in UTF-8 even for the UTF-16 file, where SQLite converts the text
        // as it is read: char(223) comes back as C3 9F.
        EXPECT_EQ(TTestModule::Open(TModuleKind::Book, path)->About(), c.about);
    }
}

// Storing an About that is already stored writes nothing (the file keeps
// its date); any other is written, and read back byte for byte.
TEST_F(ModuleTest, AnAboutIsWrittenOnlyWhenItChanges) {
    struct Case {
        const char* name;
        std::string rows;
        std::string about;
        bool written;
    };
    // What counts is the value About() would read, not the row behind it. Empty text over NULL or
    // over no row changes nothing and is not written. With two rows the first is the one read, so
    // storing "Second" is a change although the second row already holds it.
    const Case cases[] = {
        {"The same text", "('about', 'Same')", "Same", false},
        {"Another text", "('about', 'Old')", "New", true},
        {"A longer text", "('about', 'Same')", "Same and more", true},
        {"Empty over NULL", "('about', NULL)", "", false},
        {"Empty over none", "", "", false},
        {"Empty over text", "('about', 'Old')", "", true},
        {"Text over none", "", "New", true},
        {"Bytes that are no UTF-8", "('about', 'Old')", std::string("caf\xE9\0!", 6), true},
        {"Equal to the second row only", "('about', 'first'), ('about', 'Second')", "Second", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger notes the name of each row inserted into config, which makes a write visible
        // from outside the module. It fires on inserts only.
        const QString path =
            MakeFile(TModuleKind::Book, QString::fromLatin1(c.name) + QStringLiteral(".ovm"), {},
                     "delete from config where name='about';"
                     "create table written(name text);"
                     "create trigger inserted after insert on config begin "
                     "insert into written values(new.name); end;" +
                         (c.rows.empty() ? std::string() : "insert into config values" + c.rows));
        const auto module = TTestModule::Open(TModuleKind::Book, path);
        // The trigger already exists when the case's own rows are inserted, so they are in the log
        // too. Clearing it here leaves only what SetAbout does.
        sql_exec(module->Connection(), "delete from written");
        EXPECT_TRUE(module->SetAbout(c.about));
        // A written About must show up as exactly one insert under the lower-case name, also where
        // two rows stood before. A SetAbout that changed the row with an update would leave the
        // log empty and fail the cases marked as written.
        EXPECT_EQ(Rows(module->Connection(), "select name from written"),
                  c.written ? std::vector<std::string>{"about"} : std::vector<std::string>{});
        EXPECT_EQ(module->About(), c.about);
        // A second module opens the file while the first is still open, so the text must have
        // reached the file and not be waiting in an open transaction.
        EXPECT_EQ(TTestModule::Open(TModuleKind::Book, path)->About(), c.about);
    }
}

// ---- Content ---------------------------------------------------------------------

TEST_F(ModuleTest, CompressedAndPlainRowsReadAlike) {
    const std::string big(5000, 'x');
    // The last value of a row, true for topics 2 and 3, stores the content compressed. Topic 4 has
    // a content row with no bytes and topic 5 has no content row. The reads keep the two apart: an
    // empty array for 4 and nullopt for 5, the same as for the unknown id 99.
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "plain", 0, 1, "", "{\\rtf1 plain}"},
                                                             {2, "packed", 0, 2, "", "{\\rtf1 packed}", true},
                                                             {3, "big", 0, 3, "", big, true},
                                                             {4, "empty", 0, 4, "", ""},
                                                             {5, "none"}});
    EXPECT_EQ(module->ReadTopicContent(1, true), QByteArray("{\\rtf1 plain}"));
    EXPECT_EQ(module->ReadTopicContent(2, true), QByteArray("{\\rtf1 packed}"));
    EXPECT_EQ(module->ReadTopicContent(3, false), QByteArray::fromStdString(big));
    EXPECT_EQ(module->ReadTopicContent(4, false), QByteArray());
    EXPECT_EQ(module->ReadTopicContent(5, false), std::nullopt);
    EXPECT_EQ(module->ReadTopicContent(99, false), std::nullopt);

    // "{\rtf1 plain}" is 13 bytes and is stored as it stands. Topic 3 holds 5000 equal characters,
    // which compress to a small part of that.
    EXPECT_EQ(module->GetStoredDataSize(1), 13);
    EXPECT_LT(module->GetStoredDataSize(3), 500); // the stored, compressed size
    EXPECT_EQ(module->GetStoredDataSize(5), 0);
    EXPECT_EQ(module->GetContentRowCount(), 4);

    // TopicHasContent answers from the loaded topics. Before LoadTopicList it says false even for
    // topic 1, whose content was read just above.
    EXPECT_FALSE(module->TopicHasContent(1)); // not loaded
    module->LoadTopicList(0);
    EXPECT_TRUE(module->TopicHasContent(3));
    EXPECT_FALSE(module->TopicHasContent(4));
    EXPECT_FALSE(module->TopicHasContent(5));
    // The answer is kept in the topic.
    sql_exec(module->Connection(), "delete from content");
    EXPECT_TRUE(module->TopicHasContent(3));
}

// Holds one module with the kinds of link record the tests need: a chain 1 to 2 to 3, a ring of 4
// and 5, a link to itself, a record of another type, one whose id is no number, and one that leads
// to a topic that does not exist. The records also differ in their line ends, and that of topic 5
// is compressed, so it must be unpacked before it can be read as a link.
class Links : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        module =
            MakeModule(TModuleKind::Dictionary,
                       {{1, "first", 0, 1, "meta", LinkRecord(2, "start")},
                        {2, "second", 0, 2, "meta", LinkRecord(3, "", "\r")},
                        {3, "target", 0, 3, "png", "\x89PNG"},
                        {4, "loop a", 0, 4, "meta", LinkRecord(5)},
                        {5, "loop b", 0, 5, "meta", LinkRecord(4), true},
                        {6, "self", 0, 6, "meta", LinkRecord(6)},
                        {7, "note", 0, 7, "meta", "meta=_ovmgc_\ntype=note\nid=3"},
                        {8, "bad id", 0, 8, "meta", "meta=_ovmgc_\r\ntype=link\r\nid=three\r\nanchor=here"},
                        {9, "to nothing", 0, 9, "meta", LinkRecord(99)}});
    }
    std::unique_ptr<TTestModule> module;
};

TEST_F(Links, AChainIsFollowedToItsLastTopic) {
    // The checks run once before the topic list is loaded and once after, because the answers must
    // be the same whether they come from the database or from the list in memory.
    for (bool loaded : {false, true}) {
        if (loaded)
            module->LoadTopicList(0);
        // Following the links from 1 goes over 2 to 3 and returns the picture's bytes with its
        // type "png". With false, the record of topic 1 itself is returned.
        EXPECT_EQ(module->ReadTopicContent(1, true), QByteArray("\x89PNG"));
        EXPECT_EQ(module->ReadTopicContent(1, false), QByteArray::fromStdString(LinkRecord(2, "start")));
        EXPECT_EQ(module->GetTopicContentType(1, true), "png");
        EXPECT_EQ(module->GetTopicContentType(1, false), "meta");
        EXPECT_TRUE(module->IsMetaTopic(1));
        EXPECT_EQ(module->ResolveLinkTopic(1), 3);
        EXPECT_EQ(module->ResolveLinkTopic(3), 3);
        // The anchor is the one in the topic's own record. The second link of the chain has an
        // empty anchor, which does not replace "start".
        EXPECT_EQ(module->GetTopicAnchor(1), "start");
        EXPECT_EQ(module->GetTopicAnchor(3), "");
        EXPECT_TRUE(module->IsStoredLinkTopic(2));
        EXPECT_FALSE(module->IsStoredLinkTopic(3));
        // The link of topic 9 is well formed, but topic 99 does not exist, so the result is no
        // data and not the bytes of the record.
        EXPECT_EQ(module->ReadTopicContent(9, true), std::nullopt);
    }
}

TEST_F(Links, AChainThatComesBackHasNoDataAndTheTypeMeta) {
    // From 4 the walk goes to 5 and back to 4, and 6 points at itself. Each call has to notice the
    // return and stop. ResolveLinkTopic then gives back the topic it started from, not one
    // somewhere in the ring.
    for (int id : {4, 5, 6}) {
        EXPECT_EQ(module->ReadTopicContent(id, true), std::nullopt) << id;
        EXPECT_EQ(module->GetTopicContentType(id, true), "meta") << id;
        EXPECT_EQ(module->ResolveLinkTopic(id), id) << id;
    }
}

TEST_F(Links, ARecordThatIsNoUsableLinkResolvesToItself) {
    // The record names id 3, but its type is "note" and not "link", so it is not followed and its
    // own text is the content.
    EXPECT_EQ(module->ReadTopicContent(7, true), QByteArray("meta=_ovmgc_\ntype=note\nid=3"));
    EXPECT_EQ(module->GetTopicContentType(7, true), "meta");
    EXPECT_EQ(module->ResolveLinkTopic(7), 7);
    // "three" is no number, so there is nowhere to go and topic 8 resolves to itself. The anchor
    // of the same record can still be read.
    EXPECT_EQ(module->ResolveLinkTopic(8), 8);
    EXPECT_EQ(module->GetTopicAnchor(8), "here");
    EXPECT_FALSE(module->GetTopicMetaRec(8).ValidId);
}

TEST_F(ModuleTest, CommentaryTopicsWithoutTheirVerseRowAreTypedByTheirData) {
    // Topics 1 to 4 have content but no row in bible_refs, so their type is judged by how the data
    // begins. The odd type 'xyz' is set for the module so that a fallback to it can be told from a
    // type found in the data.
    const auto module =
        MakeModule(TModuleKind::Commentary, {},
                   "update config set value='xyz' where name='content.type';"
                   "insert into content(topic_id, data) values(1, '{\\rtf1 x}');"
                   "insert into content(topic_id, data) values(2, 'meta=_ovmgc_' || char(13) || "
                   "'type=link' || char(13) || 'id=1' || char(13) || 'anchor=');"
                   "insert into content(topic_id, data) values(3, '20306 1 0' || char(13, 10) || 'doc');"
                   "insert into content(topic_id, data) values(4, 'plain');"
                   "insert into content(topic_id, data) values(5, '{\\rtf1 y}');"
                   "insert into bible_refs(topic_id, bi, ci, fvi, tvi) values(5, 43, 3, 16, 17);"
                   "insert into content(topic_id, data) values(6, '{\\rtf1 z}');"
                   "insert into bible_refs(topic_id, bi, ci, fvi, tvi, content_type) "
                   "values(6, 1, 1, 1, 0, 'rvf');");
    EXPECT_EQ(module->GetTopicContentType(1, false), "rtf");
    EXPECT_EQ(module->GetTopicContentType(2, false), "meta");
    // Topic 2 links to topic 1, so with links followed the type is that of topic 1's data.
    EXPECT_EQ(module->GetTopicContentType(2, true), "rtf");
    EXPECT_EQ(module->GetTopicContentType(3, false), "rvf");
    // 'plain' begins like none of the known formats, so the module's type is used.
    EXPECT_EQ(module->GetTopicContentType(4, false), "xyz");
    EXPECT_EQ(module->GetTopicContentType(5, false), "xyz"); // a verse row without a type: the module's
    // The type in the verse row comes before the data, which begins like RTF here.
    EXPECT_EQ(module->GetTopicContentType(6, false), "rvf");
    // A commentary topic exists through its verse row. Topic 1 has content and still does not
    // exist, and its caption is the row of dashes.
    EXPECT_TRUE(module->TopicExists(5));
    EXPECT_FALSE(module->TopicExists(1));
    // The row for topic 5 has chapter 3 and verses from 16 on, which is where "3:16" comes from.
    EXPECT_TRUE(module->GetTopicCaption(5).contains(QStringLiteral("3:16")));
    EXPECT_EQ(module->GetTopicCaption(1), QStringLiteral("- - -"));
}

TEST_F(ModuleTest, ATopicWithoutItsOwnTypeHasTheModulesAndAModuleWithoutOneRtf) {
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "a", 0, 1, ""}, {2, "b", 0, 2, "png"}},
                                   "delete from config where name='content.type'");
    // An empty type in the topic's row counts as none. With the module's row deleted as well, the
    // last resort is "rtf", and the unknown id 99 gets it too.
    EXPECT_EQ(module->GetTopicContentType(1, true), "rtf");
    EXPECT_EQ(module->GetTopicContentType(2, true), "png");
    EXPECT_EQ(module->GetTopicContentType(99, true), "rtf");
}

// ---- Captions ----------------------------------------------------------------------

TEST_F(ModuleTest, CaptionsThatAreMessageKeysShowTheMessageOrTheKey) {
    const auto module = MakeModule(TModuleKind::Dictionary,
                                   {{1, "rc_bookview_tip_title"}, {2, "rc_no_such_message"}, {3, "Plain"}});
    // The captions are asked for before and after loading, so the lookup of message keys has to
    // work both for a subject read from the database and for one held in the list.
    for (bool loaded : {false, true}) {
        if (loaded)
            module->LoadTopicList(0);
        EXPECT_EQ(module->GetTopicCaption(1), QStringLiteral("Title"));
        EXPECT_EQ(module->GetTopicCaption(2), QStringLiteral("rc_no_such_message"));
        EXPECT_EQ(module->GetTopicCaption(3), QStringLiteral("Plain"));
        EXPECT_EQ(module->GetTopicCaption(99), QString());
    }
    EXPECT_TRUE(module->TopicExists(3));
    EXPECT_FALSE(module->TopicExists(99));
}

// ---- Loading and grouping ------------------------------------------------------------

std::vector<int> ChildIds(const TModule& module, int parent) {
    std::vector<int> ids;
    for (int i = 0; i < module.GetChildTopicCount(parent); ++i)
        ids.push_back(module.GetChildTopicId(parent, i));
    return ids;
}

TEST_F(ModuleTest, TopicsWithoutParentsLoadAtTheLevelAsked) {
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "Abc", 0, 1}, {2, "Bcd", 0, 2}});
    for (int level : {0, 1, 2, 3, 4}) {
        module->LoadTopicList(level);
        EXPECT_EQ(module->AlphaTreeLevel(), level);
        EXPECT_FALSE(module->HasHierarchy());
    }
    // Levels 0 to 4 are accepted as they are. A value outside them falls back to 0, the flat list,
    // so the topics are still shown.
    module->LoadTopicList(9); // a damaged setting
    EXPECT_EQ(module->AlphaTreeLevel(), 0);
    EXPECT_EQ(module->GetFirstTopicId(), 1);
}

TEST_F(ModuleTest, OneChildMakesTheHierarchyWhichGroupingLeavesAlone) {
    // Topic 2 is the only one with a parent, and that is enough: the level asked for is ignored
    // and the module reports TopicHierarchyLevel.
    const auto module =
        MakeModule(TModuleKind::Dictionary, {{1, "Top", 0, 1}, {2, "Child", 1, 2}, {3, "Other", 0, 3}});
    module->LoadTopicList(2);
    EXPECT_EQ(module->AlphaTreeLevel(), TopicHierarchyLevel);
    EXPECT_TRUE(module->HasHierarchy());
    EXPECT_EQ(ChildIds(*module, 0), (std::vector<int>{1, 3}));
    EXPECT_EQ(ChildIds(*module, 1), (std::vector<int>{2}));
    for (int level : {4, 2}) {
        module->SetAlphaTreeLevel(level);
        EXPECT_EQ(module->AlphaTreeLevel(), TopicHierarchyLevel);
        // Still three topics: a change of level must not add group topics to a module that has its
        // own tree.
        EXPECT_EQ(module->Topics().Count(), 3);
        EXPECT_EQ(module->GetParentTopicId(2), 1);
    }
}

TEST_F(ModuleTest, BooksWalkAsATreeAtEveryLevel) {
    const auto module = MakeModule(TModuleKind::Book, {{1, "A", 0, 1}, {2, "B", 0, 2}});
    module->LoadTopicList(0);
    EXPECT_EQ(module->AlphaTreeLevel(), TopicHierarchyLevel);
    EXPECT_EQ(ChildIds(*module, 0), (std::vector<int>{1, 2}));
    // A book without parents is grouped at level 1 like other modules, here into "A" and "B", yet
    // the level it reports stays TopicHierarchyLevel. The reported level thus does not tell
    // whether there are groups.
    module->LoadTopicList(1);
    EXPECT_EQ(module->AlphaTreeLevel(), TopicHierarchyLevel);
    EXPECT_EQ(ChildIds(*module, 0), (std::vector<int>{-1, -2}));
}

TEST_F(ModuleTest, GroupingByTheFirstLettersIgnoresCaseAndKeepsTheFirstSpelling) {
    const auto module =
        MakeModule(TModuleKind::Dictionary,
                   {{1, "Aaron", 0, 1}, {2, "Abel", 0, 2}, {3, "b", 0, 3}, {4, "aardvark", 0, 4}});
    module->LoadTopicList(2);
    // Groups get the ids -1, -2 and so on, in the order in which their letters first appear.
    // "Aaron" opens "Aa", "Abel" opens "Ab", and "b" is shorter than two letters and forms a group
    // by itself. "aardvark" comes last and joins -1, whose name keeps the spelling of "Aaron".
    ASSERT_EQ(ChildIds(*module, 0), (std::vector<int>{-1, -2, -3}));
    const std::pair<int, std::string> groups[] = {{-1, "Aa"}, {-2, "Ab"}, {-3, "b"}};
    for (const auto& [id, subject] : groups) {
        const TTopic* group = module->FindTopic(id);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->Subject, subject);
        EXPECT_TRUE(module->IsGroupTopic(id));
        EXPECT_EQ(group->ParentId, 0);
    }
    EXPECT_EQ(ChildIds(*module, -1), (std::vector<int>{1, 4}));
    EXPECT_EQ(ChildIds(*module, -2), (std::vector<int>{2}));
    EXPECT_EQ(module->GetParentTopicId(4), -1);
    EXPECT_EQ(module->GetParentTopicId(3), -3);
    EXPECT_FALSE(module->IsGroupTopic(1));
    // An id that is not in the list counts as a group too, so true does not prove that such a
    // topic exists.
    EXPECT_TRUE(module->IsGroupTopic(99));

    // Back to flat: the groups go and the topics are top-level again.
    module->SetAlphaTreeLevel(0);
    EXPECT_FALSE(module->IsTopicTree());
    EXPECT_EQ(Subjects(*module), (std::vector<std::string>{"Aaron", "Abel", "b", "aardvark"}));
    EXPECT_EQ(module->GetParentTopicId(4), 0);
    EXPECT_EQ(ChildIds(*module, 0), (std::vector<int>{1, 2, 3, 4}));

    // The numbering starts again at -1 since the former groups are gone. One letter now brings
    // "Aaron", "Abel" and "aardvark" together.
    module->SetAlphaTreeLevel(1);
    EXPECT_EQ(ChildIds(*module, 0), (std::vector<int>{-1, -2}));
    EXPECT_EQ(ChildIds(*module, -1), (std::vector<int>{1, 2, 4}));
}

TEST_F(ModuleTest, InvalidStoredIdsAreDroppedWithOneWarning) {
    const QString path = PathOf(QStringLiteral("made.elsewhere.ovm"));
    {
        TSqlConnection db = sql_open(path);
        // The table is made by hand with a plain id column, so that the same id can occur twice.
        // Ids below zero would collide with those given to groups, and 0 stands for the top level,
        // so only topic 5 can be shown.
        sql_exec(db.get(),
                 "create table config(name text, value text);"
                 "insert into config values('title', 'Elsewhere');"
                 "create table topics(id integer, pid integer, subject text, rel_order, content_type);"
                 "insert into topics values(-1, 0, 'minus one', 1, null);"
                 "insert into topics values(-1, 0, 'again', 2, null);"
                 "insert into topics values(0, 0, 'zero', 3, null);"
                 "insert into topics values(5, 0, 'fine', 4, null);");
    }
    const auto module = TTestModule::Open(TModuleKind::Dictionary, path);
    MessageBoxRecorder boxes;
    module->LoadTopicList(0);
    EXPECT_EQ(Subjects(*module), std::vector<std::string>{"fine"});
    // Three rows are dropped but one box appears, and it names the first bad id.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral("The module \"Elsewhere\" holds a topic with the invalid id -1. The topic "
                             "is not shown.\r\n") +
                  path);
    // Loading the same module again finds the same rows and must not warn a second time.
    module->LoadTopicList(0);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(ModuleTest, AFailedLoadIsReportedAndKeepsWhatWasLoaded) {
    // Two devotion rows of one topic give it twice.
    const auto module =
        MakeModule(TModuleKind::Dictionary, {{1, "one", 0, 1}, {2, "two", 0, 2}, {3, "three", 0, 3}},
                   "create table devotion(topic_id, monthOfYear, dayOfMonth, morningOrEvening);"
                   "insert into devotion values(2, 1, 1, 1);"
                   "insert into devotion values(2, 1, 2, 1);");
    MessageBoxRecorder boxes;
    module->LoadTopicList(0);
    // The rows arrive as 1, 2 and 2 again. The repeated id ends the load there, so 1 and 2 stay in
    // the list and topic 3 is not reached.
    EXPECT_EQ(module->Topics().Count(), 2);
    EXPECT_EQ(module->FindTopic(3), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral("The topics of the module \"Test Title\" could not be loaded completely."));
}

TEST_F(ModuleTest, HiddenTopicsAreLeftOutUnlessTheModuleShowsThem) {
    const std::vector<TopicRow> topics{{1, "shown", 0, 1}, {2, "hidden", 0, 2}, {3, "flagged 0", 0, 3}};
    // The row with hidden set to 0 shows that being listed in topics_flags is not enough to hide a
    // topic; the value decides.
    const std::string flags = "create table topics_flags(id integer, hidden integer);"
                              "insert into topics_flags values(2, 1);"
                              "insert into topics_flags values(3, 0);";
    const auto module = MakeModule(TModuleKind::Dictionary, topics, flags);
    EXPECT_TRUE(module->CanHideTopics());
    module->LoadTopicList(0);
    EXPECT_EQ(Subjects(*module), (std::vector<std::string>{"shown", "flagged 0"}));

    // The same topics and flags again, with one config row added, so that this row alone accounts
    // for the third topic.
    const QString path = MakeFile(TModuleKind::Dictionary, QStringLiteral("all.ovm"), topics,
                                  flags + "insert into config values('show.hidden.topics', '1');");
    const auto all = TTestModule::Open(TModuleKind::Dictionary, path);
    all->LoadTopicList(0);
    EXPECT_EQ(all->Topics().Count(), 3);
}

// ---- Walking -------------------------------------------------------------------------

class TreeWalk : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // A: A1 A2; B: B1: B1a; C. Children are listed by their order.
        module = MakeModule(TModuleKind::Dictionary, {{1, "A", 0, 1},
                                                      {3, "A2", 1, 3},
                                                      {2, "A1", 1, 2},
                                                      {4, "B", 0, 4},
                                                      {5, "B1", 4, 5},
                                                      {6, "B1a", 5, 6},
                                                      {7, "C", 0, 7}});
        module->LoadTopicList(0);
    }
    std::unique_ptr<TTestModule> module;
};

TEST_F(TreeWalk, NextAndPreviousFollowTheTree) {
    ASSERT_TRUE(module->IsTopicTree());
    std::vector<int> forward;
    // Both loops rely on 0 as the end of the walk. A step that led back to an earlier topic would
    // keep them running forever.
    for (int id = 1; id != 0; id = module->GetNextTopicId(id, true))
        forward.push_back(id);
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    std::vector<int> backward;
    for (int id = 7; id != 0; id = module->GetPrevTopicId(id, true))
        backward.push_back(id);
    EXPECT_EQ(backward, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));

    // Without descending, the walk from A passes over A1 and A2 to B. From A2, the last child, it
    // goes up and on to the topic after its parent, which is B again.
    EXPECT_EQ(module->GetNextTopicId(1, false), 4);
    EXPECT_EQ(module->GetNextTopicId(3, false), 4);
    EXPECT_EQ(module->GetPrevTopicId(4, false), 6);
    EXPECT_EQ(module->GetPrevTopicId(7, false), 7);
    // An unknown id gives 0, the same answer as the end of the list.
    EXPECT_EQ(module->GetNextTopicId(99, true), 0);
}

TEST_F(TreeWalk, CountsAndChildrenOfTheTree) {
    EXPECT_EQ(ChildIds(*module, 0), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(ChildIds(*module, 1), (std::vector<int>{2, 3}));
    // The count for an unknown parent is 0, so the helper asks for no child. Asking directly by
    // index, as in the next check, does give an answer.
    EXPECT_EQ(ChildIds(*module, 99), std::vector<int>{});
    EXPECT_EQ(module->GetChildTopicId(99, 1), 4); // an unknown parent: the root
    EXPECT_EQ(module->GetChildTopicId(1, 2), 0);
    EXPECT_TRUE(module->HasChildTopics(5));
    EXPECT_FALSE(module->HasChildTopics(6));
    EXPECT_EQ(module->GetParentTopicId(6), 5);
}

TEST_F(ModuleTest, FlatModulesWalkTheList) {
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "a", 0, 1}, {2, "b", 0, 2}, {3, "c", 0, 3}});
    module->LoadTopicList(0);
    EXPECT_EQ(module->GetNextTopicId(1, true), 2);
    EXPECT_EQ(module->GetNextTopicId(3, true), 0);
    EXPECT_EQ(module->GetPrevTopicId(2, false), 1);
    EXPECT_EQ(module->GetPrevTopicId(1, true), 0);
    // In a flat module the count is that of the whole list whichever topic is given as parent.
    // HasChildTopics still says false, so it is the one to ask whether a topic can be opened.
    EXPECT_EQ(module->GetChildTopicCount(2), 3);
    EXPECT_EQ(module->GetChildTopicId(0, 2), 3);
    EXPECT_FALSE(module->HasChildTopics(1));
}

TEST_F(ModuleTest, ParentsThatFormARingEndEveryWalk) {
    // Topics 1 and 2 are each other's parent, 3 hangs below that ring, 4 is its own parent, and 5
    // names a parent that does not exist. All six stay in the list, but only topic 6 is found from
    // the top level.
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "ring a", 2, 1},
                                                             {2, "ring b", 1, 2},
                                                             {3, "into ring", 1, 3},
                                                             {4, "self", 4, 4},
                                                             {5, "orphan", 77, 5},
                                                             {6, "top", 0, 6}});
    module->LoadTopicList(0);
    EXPECT_EQ(module->Topics().Count(), 6);
    EXPECT_EQ(ChildIds(*module, 0), std::vector<int>{6});
    EXPECT_EQ(ChildIds(*module, 1), std::vector<int>{3});
    EXPECT_EQ(ChildIds(*module, 4), std::vector<int>{});
    // The results are not checked. What matters is that each call returns; a walk that followed
    // the parents 1, 2, 1 without a stop would hang the test here.
    for (int id = 1; id <= 6; ++id)
        for (bool descend : {false, true}) {
            module->GetNextTopicId(id, descend);
            module->GetPrevTopicId(id, descend);
        }
    // Going up from 3 leads into the ring and finds nothing further, so the walk ends with 0.
    // Backwards, 3 is the first child of 1, so its parent comes next.
    EXPECT_EQ(module->GetNextTopicId(3, true), 0);
    EXPECT_EQ(module->GetPrevTopicId(3, true), 1);
}

// ---- Subject search --------------------------------------------------------------------

TEST_F(ModuleTest, SubjectsBeginningWithTheTextComeFirstThenInlineMatches) {
    // The search ignores case and accents: "ab" finds "Abba" and "Ábout" at the beginning and
    // "Cab" inside. The literal is split after \x81 because the "b" that follows would be read as
    // part of the hex escape.
    const auto module = MakeModule(TModuleKind::Dictionary, {{1, "Abba", 0, 1},
                                                             {2, "Cab", 0, 2},
                                                             {3,
                                                              "\xC3\x81"
                                                              "bout",
                                                              0, 3},
                                                             {4, "Other", 0, 4}});
    module->LoadTopicList(0);
    // The line between the two parts has the id 0, which belongs to no topic, so code that uses
    // the list must not open it. When nothing matches, the line is left out as well.
    EXPECT_EQ(module->FindTopics(QStringLiteral("ab")), (TNamedIds{{QStringLiteral("Abba"), 1},
                                                                   {QString::fromUtf8("\xC3\x81"
                                                                                      "bout"),
                                                                    3},
                                                                   {QStringLiteral("- inline matches -"), 0},
                                                                   {QStringLiteral("Cab"), 2}}));
    EXPECT_EQ(module->FindTopics(QStringLiteral("zz")), TNamedIds{});
}

TEST_F(ModuleTest, SubjectSearchListsAtMostAboutTwoHundredLines) {
    std::vector<TopicRow> rows;
    // Builds a new module with some subjects that begin with "key" and some that hold it further
    // in, and returns what the search finds. The file is named after the prefix count alone, so
    // each call in this test needs a different one to get a file of its own.
    const auto fill = [&](int prefix, int inline_) {
        rows.clear();
        int id = 1;
        for (int i = 0; i < prefix; ++i, ++id)
            rows.push_back({id, "key " + std::to_string(i), 0, id});
        for (int i = 0; i < inline_; ++i, ++id)
            rows.push_back({id, "a key " + std::to_string(i), 0, id});
        const auto module =
            TTestModule::Open(TModuleKind::Dictionary,
                              MakeFile(TModuleKind::Dictionary, QStringLiteral("n%1.ovm").arg(prefix), rows));
        module->LoadTopicList(0);
        return module->FindTopics(QStringLiteral("key"));
    };
    // Exactly 200 that begin with the text: no inline line follows.
    TNamedIds found = fill(200, 5);
    EXPECT_EQ(found.size(), 200u);
    EXPECT_EQ(found.back().Name, QStringLiteral("key 199"));
    // The walk stops after the 201st.
    EXPECT_EQ(fill(250, 0).size(), 201u);
    // A few, then inline matches up to 202 entries and "...".
    found = fill(5, 300);
    // Of the 300 inline matches 197 are listed. With the 5 from the beginning that makes 202
    // topics, and the heading line and the closing "..." bring the list to 204 entries.
    ASSERT_EQ(found.size(), 5u + 1 + 197 + 1);
    EXPECT_EQ(found[5], (TNamedId{QStringLiteral("- inline matches -"), 0}));
    // The closing entry has the id 0 like the heading line and marks that more matches exist.
    EXPECT_EQ(found.back(), (TNamedId{QStringLiteral("..."), 0}));
}

} // namespace
