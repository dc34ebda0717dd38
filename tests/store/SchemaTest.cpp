// The files each side table creates: the schema read back from the file
// equals what the stored statement texts make, and the config rows that
// stamp the file.

#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TBibleHL.h"
#include "store/TLayouts.h"
#include "store/TVerseLists.h"

#include "StoreTestSupport.h"

#include <functional>
#include <memory>

namespace {

// The statement texts as the files must hold them ("%s" = the table name).
constexpr const char* CreateXrefs =
    "create table %s(id integer primary key, vi1 int, vi2 int);create index %s_idx_vi1 on %s(vi1);create index %s_idx_vi2 on %s(vi2);CREATE VIEW %s_bcv as \r"
    "  select id, \r"
    "   (vi1 & 2130706432)>>24 fbi, \r"
    "   (vi1 & 16711680)>>16 fci, \r"
    "   (vi1 & 65280)>>8 fvi, \r"
    "   (vi1 & 255) fspan, \r"
    "   (vi2 & 2130706432)>>24 tbi, \r"
    "   (vi2 & 16711680)>>16 tci, \r"
    "   (vi2 & 65280)>>8 tvi, \r"
    "   (vi2 & 255) tspan from %s; \r"
    "CREATE TRIGGER %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(id,vi1,vi2) values \r"
    "    (new.id, (new.fbi<<24)+(new.fci<<16)+(new.fvi<<8)+(new.fspan), \r"
    "    (new.tbi<<24)+(new.tci<<16)+(new.tvi<<8)+(new.tspan)); \r"
    "end;";

// The table's vi packs one verse into an integer: book in bits 24 to 30, chapter in bits 16 to 23,
// verse in bits 8 to 15. John 3:16 is (43<<24)+(3<<16)+(16<<8) = 721620992, and the view's masks
// and shifts give back 43, 3 and 16. In the view the name vi stands for the verse number alone,
// not the packed value.
constexpr const char* CreateHeadings =
    "create table %s(id integer primary key, vi int, pos int, level int, content text);create index %s_vi_idx on %s(vi);CREATE VIEW %s_bcv as \r"
    "  select id, \r"
    "   (vi & 2130706432)>>24 bi, \r"
    "   (vi & 16711680)>>16 ci, \r"
    "   (vi & 65280)>>8 vi, \r"
    "   pos, level, content from %s; \r"
    "CREATE TRIGGER %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(id,vi,pos,level,content) values (new.id, (new.bi<<24)+(new.ci<<16)+(new.vi<<8), \r"
    "    new.pos, new.level, new.content); \r"
    "end; ";

// Unlike the other tables, this one has no id column, so neither the view nor its trigger carries
// one. The trigger covers inserts only; SQLite refuses an update or delete through the view.
constexpr const char* CreateParagraphs =
    "create table %s(vi int, typ int);create index %s_vi_idx on %s(vi);CREATE VIEW %s_bcv as \r"
    "  select \r"
    "   (vi & 2130706432)>>24 bi, \r"
    "   (vi & 16711680)>>16 ci, \r"
    "   (vi & 65280)>>8 vi, \r"
    "   typ from %s; \r"
    "CREATE TRIGGER %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(vi,typ) values ((new.bi<<24)+(new.ci<<16)+(new.vi<<8), \r"
    "    new.typ); \r"
    "end; ";

// Two tables joined by vlid: the master has one row per list, the other the rows of the lists,
// each with two packed verses. No foreign key ties them, so SQLite itself does not remove a list's
// rows with its master row. AUTOINCREMENT also makes SQLite add its sqlite_sequence table, which
// shows up in the schema on both sides of the comparison.
constexpr const char* CreateVerseLists =
    "create table %s(id integer primary key AUTOINCREMENT, vlid int, fvi int, tvi int, vol int);create table %s_master(vlid integer primary key AUTOINCREMENT, title text, columns int, colwidths text, volorder text);create index %s_vlid_idx on %s(vlid);CREATE VIEW %s_bcv as \r"
    "  select id,vlid,\r"
    "   (fvi & 2130706432)>>24 fbi, \r"
    "   (fvi & 16711680)>>16 fci, \r"
    "   (fvi & 65280)>>8 fvi, \r"
    "   (tvi & 2130706432)>>24 tbi, \r"
    "   (tvi & 16711680)>>16 tci, \r"
    "   (tvi & 65280)>>8 tvi, \r"
    "   vol from %s; \r"
    "CREATE TRIGGER %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(id,vlid,fvi,tvi,vol) values \r"
    "    (new.id,new.vlid,(new.fbi<<24)+(new.fci<<16)+(new.fvi<<8), \r"
    "    (new.tbi<<24)+(new.tci<<16)+(new.tvi<<8), \r"
    "    new.vol); \r"
    "end; ";

// The index leads with volumeid and then vi, so it serves a search for a verse or a run of verses
// within one volume, but not a search by verse across volumes.
constexpr const char* CreateHighlight =
    "create table %s(id integer primary key AUTOINCREMENT, volumeid int, typ int, vi int, pos1 int, pos2 int, value text);create table %s_master(volumeid integer primary key AUTOINCREMENT, descr text);create index %s_volumeid_vi_idx on %s(volumeid,vi);CREATE VIEW %s_bcv as \r"
    "  select id,volumeid,typ,\r"
    "   (vi & 2130706432)>>24 bi, \r"
    "   (vi & 16711680)>>16 ci, \r"
    "   (vi & 65280)>>8 vi, \r"
    "   pos1,pos2,value from %s; \r"
    "CREATE TRIGGER %s_bcv_ins_trg instead of insert on %s_bcv \r"
    "begin \r"
    "  insert into %s(id,volumeid,typ,vi,pos1,pos2,value) values \r"
    "    (new.id,new.volumeid,new.typ,(new.bi<<24)+(new.ci<<16)+(new.vi<<8), \r"
    "    new.pos1,new.pos2,new.value); \r"
    "end; ";

// The table name is fixed and the config table is part of the text, so this one goes through
// neither WithName nor an added CreateConfig.
constexpr const char* CreateLayouts =
    "create table layouts(id integer primary key, def boolean, descr text, data text);CREATE TABLE config(name text, value text);";

// Added once per expected file, however many tables share it: a second plain CREATE TABLE config
// would fail in the scratch database.
const std::string CreateConfig = "CREATE TABLE config(name text, value text);";

// One file to create and the statements it must hold. The opener returns the base class, so a
// single test body serves every table class.
struct SchemaCase {
    const char* file;
    std::function<std::unique_ptr<TSQLTable>(const QString& path)> open;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SchemaCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const SchemaCase& c, std::ostream* os) {
    *os << c.file;
}

// StoreTest gives each case a temporary folder of its own, so the file is always new when the
// table opens it.
class Schema : public StoreTest, public ::testing::WithParamInterface<SchemaCase> {};

TEST_P(Schema, FileCreatedByTheTableHoldsExactlyItsStatements) {
    const SchemaCase& c = GetParam();
    // The openers pass a null connection, and no CreateTable call follows: construction alone has
    // to open the file and make the tables.
    const std::unique_ptr<TSQLTable> table = c.open(PathOf(QString::fromUtf8(c.file)));
    // The expected statements are run in a memory database rather than compared as plain text,
    // because SQLite rewrites the opening words of a statement when it stores it. The rest is kept
    // as written, so the carriage returns and spaces in the texts above count.
    EXPECT_EQ(SchemaOf(table->Connection()), SchemaMadeBy(c.expected));
    // The row is looked up by name because config can hold others, such as the registration of a
    // cross-reference table.
    EXPECT_EQ(Rows(table->Connection(), "select name, value from config where name='type'"),
              std::vector<std::string>{"type|" + std::to_string(table->GetFileType())});
}

// Headings and paragraphs have no case here; their schema is checked in the shared side index
// further down.
INSTANTIATE_TEST_SUITE_P(
    SideTables, Schema,
    ::testing::Values(
        SchemaCase{"my.xrefs.ovm",
                   [](const QString& p) { return std::make_unique<TBXrefs>(p, nullptr, "xrefs", true, QString(), true); },
                   WithName(CreateXrefs, "xrefs") + CreateConfig},
        SchemaCase{"my.vsls.ovm",
                   [](const QString& p) {
                       return std::make_unique<TVerseLists>(p, nullptr, "verselists", true, QString());
                   },
                   WithName(CreateVerseLists, "verselists") + CreateConfig},
        SchemaCase{"my.bhls.ovm",
                   [](const QString& p) { return std::make_unique<TBibleHL>(p, nullptr, "highlight", true, QString()); },
                   WithName(CreateHighlight, "highlight") + CreateConfig},
        SchemaCase{"my.lyts.ovm",
                   [](const QString& p) { return std::make_unique<TLayouts>(p, nullptr, "layouts", true, QString()); },
                   CreateLayouts}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a case name. Dropping the first
        // dot and cutting at the next turns "my.xrefs.ovm" into "myxrefs"; two files that shorten
        // to the same name would clash.
        std::string name = info.param.file;
        name.erase(name.find('.'), 1);
        return name.substr(0, name.find('.'));
    });

// Each class's tables on a connection it is handed (so creation is left to
// CreateTable).
using TTableOnConnection = std::function<std::unique_ptr<TSQLTable>(const QString&, TSharedConnection)>;
// The name must equal the table name given to the constructor, since the tests use it both for the
// file and to ask whether the table exists.
const struct {
    const char* name;
    TTableOnConnection open;
} EveryTableClass[] = {
    {"xrefs", [](const QString& p, TSharedConnection db) {
         return std::make_unique<TBXrefs>(p, db, "xrefs", true, QString(), true);
     }},
    {"headings", [](const QString& p, TSharedConnection db) {
         return std::make_unique<TBHeadings>(p, db, "headings", true, QString());
     }},
    {"paragraphs", [](const QString& p, TSharedConnection db) {
         return std::make_unique<TBParas>(p, db, "paragraphs", true, QString());
     }},
    {"verselists", [](const QString& p, TSharedConnection db) {
         return std::make_unique<TVerseLists>(p, db, "verselists", true, QString());
     }},
    {"highlight", [](const QString& p, TSharedConnection db) {
         return std::make_unique<TBibleHL>(p, db, "highlight", true, QString());
     }},
    {"layouts", [](const QString& p, TSharedConnection db) {
         return std::make_unique<TLayouts>(p, db, "layouts", true, QString());
     }},
};

// A file that refuses the tables (the disk is full, or it may only be read)
// is reported, and leaves no half-made schema or open transaction behind.
TEST_F(StoreTest, CreationThatFailsIsReportedAndLeavesNothing) {
    // The codes are SQLite's own: 13 is SQLITE_FULL and 8 is SQLITE_READONLY. One page is enough
    // for the schema of an empty database but leaves no room for the first table's root page.
    const struct {
        const char* refusal;
        const char* pragma;
        int code;
    } refusals[] = {
        {"full disk", "pragma max_page_count=1", 13},
        {"read-only", "pragma query_only=1", 8},
    };
    for (const auto& refusal : refusals)
        for (const auto& c : EveryTableClass) {
            SCOPED_TRACE(std::string(c.name) + ", " + refusal.refusal);
            // Each pairing of refusal and class gets its own file, so the tables made at the end
            // of one round cannot satisfy the next.
            const QString path = PathOf(QString::fromUtf8(c.name) + QString::fromUtf8(refusal.refusal) + u".ovm");
            TSharedConnection db = ShareConnection(sql_open(path));
            sql_exec(db.get(), refusal.pragma);
            const std::unique_ptr<TSQLTable> table = c.open(path, db);
            // Caught by hand instead of with EXPECT_THROW because the error's code is checked as
            // well.
            try {
                table->CreateTable();
                ADD_FAILURE() << "no error";
            } catch (const ESqlError& e) {
                EXPECT_EQ(e.Code(), refusal.code) << e.what();
            }
            // Looks at the whole schema, not just the named table, so a leftover index, view or
            // config table would show too.
            EXPECT_TRUE(SchemaOf(db.get()).empty());

            // Once the file takes them, the same connection makes them.
            sql_exec(db.get(), "pragma max_page_count=1000000; pragma query_only=0");
            // Repeated on the same table object and connection, which shows that the failure left
            // both of them usable.
            table->CreateTable();
            EXPECT_TRUE(sql_table_exists(db.get(), c.name));
        }
}

// A file that may only be read but holds its tables opens as before.
TEST_F(StoreTest, CreationInAReadOnlyFileThatHasTheTablesChangesNothing) {
    for (const auto& c : EveryTableClass) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QString::fromUtf8(c.name) + u".ovm");
        TSharedConnection db = ShareConnection(sql_open(path));
        const std::unique_ptr<TSQLTable> table = c.open(path, db);
        table->CreateTable();
        // Gathers the schema and the config rows in one list, so that a changed statement and a
        // changed or doubled registration are both noticed.
        auto contents = [&] {
            std::vector<std::string> rows = SchemaOf(db.get());
            // Selecting from a config table that does not exist would fail, so its presence is
            // asked first.
            if (sql_table_exists(db.get(), "config"))
                for (std::string& row : Rows(db.get(), "select name, value from config"))
                    rows.push_back(std::move(row));
            return rows;
        };
        const std::vector<std::string> before = contents();
        // From here on SQLite refuses changes to the database on this connection. CreateTable must
        // therefore find its tables present and finish without trying to write.
        sql_exec(db.get(), "pragma query_only=1");
        EXPECT_NO_THROW(table->CreateTable());
        EXPECT_EQ(contents(), before);
    }
}

TEST_F(StoreTest, BibleSideIndexHoldsTheThreeVerseTablesOnOneConnection) {
    const QString path = PathOf(QStringLiteral("kjv.idx3"));
    TSharedConnection db = ShareConnection(sql_open(path));
    // Both flags are false here, where the cross-reference files above pass true for both. The
    // config check at the end shows the result: the table is registered, but no type row is
    // written.
    TBXrefs xrefs(path, db, "xrefs", false, QString(), false);
    TBHeadings headings(path, db, "headings", false, QString());
    TBParas paragraphs(path, db, "paragraphs", false, QString());
    for (TSQLTable* table : std::initializer_list<TSQLTable*>{&xrefs, &headings, &paragraphs})
        table->CreateTable();

    // The order of the parts need not follow the order of creation, because SchemaOf sorts by type
    // and name.
    EXPECT_EQ(SchemaOf(db.get()), SchemaMadeBy(WithName(CreateXrefs, "xrefs") + CreateConfig +
                                               WithName(CreateHeadings, "headings") +
                                               WithName(CreateParagraphs, "paragraphs")));
    // The side index is no side-table file: no type row.
    EXPECT_EQ(Rows(db.get(), "select name, value from config"), std::vector<std::string>{"table.xrefs|xrefs"});
}

// A second set is told apart by its table name, xrefs_1, and is opened by path while the first
// still holds its own connection to the file.
TEST_F(StoreTest, FurtherSetOfACrossReferenceFileGetsItsOwnTablesAndRegistration) {
    const QString path = PathOf(QStringLiteral("my.xrefs.ovm"));
    TBXrefs first(path, nullptr, "xrefs", true, QStringLiteral("Mine"), true);
    TBXrefs second(path, nullptr, "xrefs_1", true, QStringLiteral("More"), true);

    EXPECT_EQ(SchemaOf(second.Connection()), SchemaMadeBy(WithName(CreateXrefs, "xrefs") + CreateConfig +
                                                          WithName(CreateXrefs, "xrefs_1")));
    // Both sets register under the same name, table.xrefs, with the table name as the value, so a
    // reader must expect several such rows. The description has the table name in its key instead.
    // The type row belongs to the file and is not repeated for the second set.
    EXPECT_EQ(Rows(second.Connection(), "select name, value from config"),
              (std::vector<std::string>{"table.xrefs|xrefs", "tables.xrefs.description|Mine", "type|10",
                                        "table.xrefs|xrefs_1", "tables.xrefs_1.description|More"}));

    // Creating an existing set again changes nothing.
    TBXrefs again(path, nullptr, "xrefs_1", true, QString(), true);
    // One row for xrefs and one for xrefs_1; a third would mean that reopening had registered the
    // set again.
    EXPECT_EQ(sql_query_int(again.Connection(), "select count(*) from config where name='table.xrefs'", 0), 2);
}

} // namespace
