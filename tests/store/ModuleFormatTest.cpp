// The module file: what the creators write for each kind, the config rows as
// read, link records, the content type shown by a topic's data and the
// reading of rich-text content.

#include "ModuleTestSupport.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "foundation/base/ScopedHook.h"

#include <QFile>

namespace {

// ---- Creators ------------------------------------------------------------------

struct CreatorCase {
    // Also serves as the last part of the test's name, so each case needs its own, made of letters
    // and digits alone.
    const char* name;
    TModuleKind kind;
    std::vector<std::string> tables;     // the tables and indexes made
    std::vector<std::string> configRows; // "name|value", in row order
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of CreatorCase.
void PrintTo(const CreatorCase& c, std::ostream* os) {
    *os << c.name;
}

// Listed in name order, because the test reads sqlite_master ordered by name and compares the two
// lists element by element.
const std::vector<std::string> TopicsTables = {"config", "content", "idx_topics_rel_order", "topics"};

// The rows of a new file; about and abbreviation as the kind writes them.
std::vector<std::string> ConfigRows(const std::vector<std::string>& aboutAndAbbrev, const char* type,
                                    const char* user) {
    // The three escaped bytes are an em dash in UTF-8, so every case also shows that a title
    // outside ASCII is stored as UTF-8.
    std::vector<std::string> rows{"title|Notes \xE2\x80\x94 mine", "description|Kept by me"};
    // The kind's own rows belong between description and type. The test compares the order of the
    // rows too, so a creator that writes them elsewhere fails.
    rows.insert(rows.end(), aboutAndAbbrev.begin(), aboutAndAbbrev.end());
    rows.push_back(std::string("type|") + type);
    rows.push_back(std::string("user|") + user);
    rows.insert(rows.end(), {"content.type|rvf", "preserve.fonts|1", "schema.version|1"});
    return rows;
}

class Creator : public ModuleTest, public ::testing::WithParamInterface<CreatorCase> {};

// Creates a file of the kind, compares its schema and config rows with the case, then closes it
// and opens it again through the module class, so that writer and reader are held to the same
// format.
TEST_P(Creator, WritesTheKindsTablesAndConfigRows) {
    const CreatorCase& c = GetParam();
    // The clock is held at 18:00 on a leap day. A reading plan's create.date must then be
    // 2024-02-29, the date without the time.
    const TScopedHook clock(SetModuleClock, [] { return EncodeDate(2024, 2, 29) + 0.75; });
    const QString path = PathOf(QStringLiteral("new.ovm"));
    const TNewModuleInfo info{QString::fromUtf8("Notes \xE2\x80\x94 mine"), QStringLiteral("Kept by me"),
                              QStringLiteral("About it"), QStringLiteral("NM"), "rvf"};
    TSqlConnection db = ModuleFormat::CreateModuleFile(c.kind, path, info);

    // The filter drops the names SQLite reserves for itself, such as its automatic indexes, which
    // the creators do not name.
    EXPECT_EQ(Rows(db.get(), "select name from sqlite_master where name not like 'sqlite_%' order by name"),
              c.tables);
    // typeof shows that values made of digits, such as the type number, are stored as text as
    // well. Each row comes back as "name|value|text".
    std::vector<std::string> rows = Rows(db.get(), "select name, value, typeof(value) from config");
    // A reading plan ends with two rows that the others lack. The id differs from run to run, so
    // only its shape is checked; both rows are then cut off, leaving 8 to compare: title,
    // description, abbrev, type, user and the three common ones.
    if (c.kind == TModuleKind::ReadingPlan) {
        ASSERT_EQ(rows.size(), 10u);
        const std::string id = rows[8];
        EXPECT_EQ(id.substr(0, 3), "id|");
        EXPECT_EQ(id.size(), 3 + 32 + 5) << id; // 32 hexadecimal digits, then "|text"
        EXPECT_EQ(rows[9], "create.date|2024-02-29|text");
        rows.resize(8);
    }
    std::vector<std::string> expected;
    for (const std::string& row : c.configRows)
        expected.push_back(row + "|text");
    EXPECT_EQ(rows, expected);

    // The file opens as a module of its kind.
    db.reset();
    // The creating connection is released first, so the module has only what reached the file to
    // work from.
    const auto module = TTestModule::Open(c.kind, path);
    EXPECT_EQ(module->Title(), info.Title);
    EXPECT_EQ(module->Abbreviation(), u"NM");
    EXPECT_EQ(module->ContentType(), "rvf");
    EXPECT_EQ(ModuleKindOfFileType(ReadModuleConfig(module->Connection()).Integer("type", 0)), c.kind);
}

// The type numbers are the ones FileTypesMapToKindsAndBack expects. The reading plan stands apart:
// it gets the About text like the rest but writes no about row, and its user row is 0.
INSTANTIATE_TEST_SUITE_P(
    EachKind, Creator,
    ::testing::Values(
        CreatorCase{"Dictionary", TModuleKind::Dictionary, TopicsTables,
                    ConfigRows({"about|About it", "abbrev|NM"}, "1", "1")},
        CreatorCase{"Book", TModuleKind::Book, TopicsTables, ConfigRows({"about|About it", "abbrev|NM"}, "3", "1")},
        CreatorCase{"Media", TModuleKind::Media, TopicsTables, ConfigRows({"about|About it", "abbrev|NM"}, "4", "1")},
        CreatorCase{"Commentary",
                    TModuleKind::Commentary,
                    {"bible_refs", "config", "content", "idx_bible_refs", "idx_bible_refs_bi_ci"},
                    ConfigRows({"about|About it", "abbrev|NM"}, "2", "1")},
        CreatorCase{"ReadingPlan",
                    TModuleKind::ReadingPlan,
                    {"calendar", "config", "idx_calendar_sid", "instance", "sessions"},
                    ConfigRows({"abbrev|NM"}, "5", "0")}),
    [](const auto& info) { return std::string(info.param.name); });

// The existing file is a book and the failed call asks for a dictionary, so a type row still at 3
// proves that the config was not rewritten before the error came.
TEST_F(ModuleTest, CreatingOverAModuleFailsAndLeavesItAsItWas) {
    const QString path = MakeFile(TModuleKind::Book, QStringLiteral("book.ovm"), {{1, "Kept"}});
    EXPECT_THROW(ModuleFormat::CreateModuleFile(TModuleKind::Dictionary, path, {}), ESqlError);

    TSqlConnection db = sql_open(path);
    EXPECT_EQ(Rows(db.get(), "select subject from topics"), std::vector<std::string>{"Kept"});
    EXPECT_EQ(Rows(db.get(), "select value from config where name='type'"), std::vector<std::string>{"3"});
}

// A virtual book has no file type. The refusal has to come before the database is opened, since
// opening would leave an empty file behind.
TEST_F(ModuleTest, AKindWithoutAFileMakesNoFile) {
    const QString path = PathOf(QStringLiteral("virtual.ovm"));
    EXPECT_THROW(ModuleFormat::CreateModuleFile(TModuleKind::VirtualBook, path, {}), ERangeError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ModuleKinds, FileTypesMapToKindsAndBack) {
    const std::pair<int, TModuleKind> pairs[] = {{1, TModuleKind::Dictionary},
                                                 {2, TModuleKind::Commentary},
                                                 {3, TModuleKind::Book},
                                                 {4, TModuleKind::Media},
                                                 {5, TModuleKind::ReadingPlan}};
    for (const auto& [type, kind] : pairs) {
        EXPECT_EQ(ModuleKindOfFileType(type), kind);
        EXPECT_EQ(FileTypeOfModuleKind(kind), type);
    }
    // Numbers outside 1 to 5 give an empty result instead of an exception, which lets a caller
    // meet a file of another sort, such as the cross-reference sets of type 10, without an error.
    for (const int other : {0, 6, 10, 13})
        EXPECT_FALSE(ModuleKindOfFileType(other)) << other;
    EXPECT_THROW(FileTypeOfModuleKind(TModuleKind::Any), ERangeError);
}

// ---- Config rows -----------------------------------------------------------------

TEST_F(ModuleTest, ConfigNamesIgnoreCaseAndTheFirstRowWins) {
    TSqlConnection db = sql_open(QStringLiteral(":memory:"));
    sql_exec(db.get(), "CREATE TABLE config(name text, value text);"
                       "insert into config values('Title', 'First');"
                       "insert into config values('title', 'Second');"
                       "insert into config values('empty', null);"
                       "insert into config values('version.major', '7x');");
    // "TITLE" finds the row 'Title' and so "First". A null value counts as present but empty, and
    // '7x' gives the default 0, not its leading 7.
    TModuleConfig config = ReadModuleConfig(db.get());
    EXPECT_EQ(config.Value("TITLE"), "First");
    EXPECT_TRUE(config.Has("empty"));
    EXPECT_EQ(config.Value("empty"), "");
    EXPECT_EQ(config.Integer("version.major", 0), 0);
    // Setting a value through another spelling changes the first row in place: it keeps its
    // position and the name "Title" as it was written.
    config.Set("TITLE", "Third");
    EXPECT_EQ(config.Lines().front(), (TModuleConfig::TLine{"Title", "Third"}));
    // No row of the name may answer after this, the second one, 'title', included.
    config.Remove("title");
    EXPECT_FALSE(config.Has("title"));
}

// ---- Link records ------------------------------------------------------------------

struct MetaCase {
    const char* name;
    std::string text;
    TMetaKind kind;
    int target;
    // Tells an id that could not be read from a real number, since TargetId is 0 for "x3" as well.
    bool validId;
    std::string anchor;
};

void PrintTo(const MetaCase& c, std::ostream* os) {
    *os << c.name;
}

class MetaRecord : public ::testing::TestWithParam<MetaCase> {};

TEST_P(MetaRecord, Parses) {
    const MetaCase& c = GetParam();
    EXPECT_TRUE(ModuleFormat::IsMetaText(c.text));
    const TMetaRec rec = ModuleFormat::ParseMetaRec(c.text);
    EXPECT_EQ(rec.Kind, c.kind);
    EXPECT_EQ(rec.TargetId, c.target);
    EXPECT_EQ(rec.ValidId, c.validId);
    EXPECT_EQ(rec.Anchor, c.anchor);
}

// Records may end their lines with CR LF, CR or LF. A record of another type still counts as link
// text and gives its id, but its kind is None. An id that is no integer spoils only the id: kind
// and anchor are still read.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, MetaRecord,
    ::testing::Values(MetaCase{"CrLf", LinkRecord(12, "top", "\r\n"), TMetaKind::Link, 12, true, "top"},
                      MetaCase{"Cr", LinkRecord(12, "top", "\r"), TMetaKind::Link, 12, true, "top"},
                      MetaCase{"Lf", LinkRecord(12, "", "\n"), TMetaKind::Link, 12, true, ""},
                      MetaCase{"OtherType", "meta=_ovmgc_\r\ntype=note\r\nid=3", TMetaKind::None, 3, true,
                               ""},
                      MetaCase{"IdNoInteger", "meta=_ovmgc_\r\ntype=link\r\nid=x3\r\nanchor=a",
                               TMetaKind::Link, 0, false, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Content types -----------------------------------------------------------------

TEST(ContentType, IsShownByTheFirstLine) {
    // Only the start of the data decides. A first line of three or more integers, negative ones
    // included, means "rvf", while "1 2" has too few. What follows is not checked, so data may be
    // shown as "rvf" and still fail to load.
    const std::pair<std::string, std::string> cases[] = {
        {"{\\rtf1\\ansi text}", "rtf"},
        {"{\\rtf1\r\n\\par text}", "rtf"},
        {LinkRecord(4), "meta"},
        {LinkRecord(4, "", "\n"), "meta"},
        {"20306 1 0\r\ndoc\r\nend\r\n", "rvf"},
        {"-9 1 -1 0 0 0\r\nforeign", "rvf"},
        {"1 2\r\nonly two numbers", ""},
        {"plain text", ""},
        {"", ""},
    };
    for (const auto& [data, type] : cases)
        EXPECT_EQ(ModuleFormat::DetectContentType(data), type) << data;
}

TEST(ContentType, PicturesAndStorage) {
    for (const char* type : {"bmp", "emf", "gif", "ico", "jpeg", "jpg", "png", "wmf"})
        EXPECT_TRUE(ModuleFormat::IsPictureContentType(type)) << type;
    EXPECT_FALSE(ModuleFormat::IsPictureContentType("rtf"));
    // Either form takes exactly one bound value, so a statement built from it binds the same way
    // whether or not the content is compressed.
    EXPECT_EQ(ModuleFormat::StorageExpression(true), "compress(?)");
    EXPECT_EQ(ModuleFormat::StorageExpression(false), "?");
}

// ---- Rich-text content ---------------------------------------------------------------

class TopicDocument : public ::testing::Test {
protected:
    // Has to be declared before doc, which is constructed from it; members are initialised in the
    // order of their declaration.
    TRVStyle style;
    TRVDocument doc{style};
};

TEST_F(TopicDocument, ReadsRtfWithAndWithoutItsHeaderAndOurOwnFormat) {
    using ModuleFormat::TTopicDocumentStatus;
    EXPECT_EQ(ModuleFormat::LoadTopicDocument(doc, "{\\rtf1\\ansi Whole}", "rtf").Status,
              TTopicDocumentStatus::Loaded);
    EXPECT_EQ(ModuleFormat::LoadTopicDocument(doc, "\\b Body\\b0 only", "rtf").Status,
              TTopicDocumentStatus::Loaded);
    // An ASSERT, because item 1 is read next. "\b0" ends the bold run and the space after it
    // belongs to the control word, so "Body" is an item of its own.
    ASSERT_EQ(doc.ItemCount(), 3);
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("Body"));

    // A round trip through SaveRVF. Both documents share one style object, so the style numbers 0
    // and 0 mean the same in each.
    TRVDocument source(style);
    source.AddNL(QStringLiteral("Stored"), 0, 0);
    TRVDocument back(style);
    EXPECT_EQ(ModuleFormat::LoadTopicDocument(back, SaveRVF(source), "rvf").Status,
              TTopicDocumentStatus::Loaded);
    EXPECT_EQ(back.GetItemText(0), QStringLiteral("Stored"));
}

// Each case has a first line that passes for "rvf" and fails further on: foreign binary data, a
// line that is no record, and a text item with style number 99.
TEST_F(TopicDocument, AForeignOrDamagedDocumentIsUnreadableWithANotice) {
    using ModuleFormat::TTopicDocumentStatus;
    const std::string cases[] = {
        "-8 1 -1 0 0 0\r\n\x01\x02\x03 binary of another program",
        "20306 1 0\r\nnot a record\r\n",
        "20306 1 0\r\ndoc\r\nitem kind=text style=99 text=x para=0 start=p\r\nend\r\n",
    };
    for (const std::string& data : cases) {
        const ModuleFormat::TTopicDocumentResult result = ModuleFormat::LoadTopicDocument(doc, data, "rvf");
        EXPECT_EQ(result.Status, TTopicDocumentStatus::Unreadable) << data;
        EXPECT_EQ(result.Notice,
                  QStringLiteral("This topic is stored in a format that this program cannot read."));
        // The same document is used for each case, so a failed load must leave no items behind for
        // the next one.
        EXPECT_EQ(doc.ItemCount(), 0);
    }
    // Pictures and link records are content without a document, which is told apart from a
    // document that cannot be read.
    EXPECT_EQ(ModuleFormat::LoadTopicDocument(doc, "\x89PNG", "png").Status,
              TTopicDocumentStatus::NoDocument);
    EXPECT_EQ(ModuleFormat::LoadTopicDocument(doc, LinkRecord(2), "meta").Status,
              TTopicDocumentStatus::NoDocument);
}

} // namespace
