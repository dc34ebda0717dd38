// The check of a database file and the copy of what can be read of a
// damaged one: a small file of verse-list-like tables whose pages are
// overwritten as a failing disk or a cut write would.

#include "foundation/sql/SqlRepair.h"

#include "SqliteTestSupport.h"
#include "foundation/text/TextUtils.h"

#include <QFile>
#include <QFileInfo>
#include <set>

namespace {

constexpr int PageSize = 1024;
constexpr int EntryCount = 2000;

class SqlRepair : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Make();
    }

    void Make() {
        QFile::remove(source);
        QFile::remove(target);
        const TSqlConnection db = sql_open(source);
        sql_exec(db.get(), "pragma page_size=1024;"
                           "pragma user_version=7;"
                           "create table lists(id integer primary key autoincrement, title text);"
                           "create table entries(id integer primary key autoincrement, list int, verse int);"
                           "create table config(name text, value text);"
                           "create index entries_list on entries(list);"
                           "create view titles as select title from lists;"
                           "create trigger lists_gone after delete on lists begin delete from entries where "
                           "list=old.id; end;"
                           "insert into lists(title) values('one'),('two'),('three');"
                           "delete from lists where id=3;"
                           "insert into config values('type','11'),('tables.lists.description','Lists');");
        TSqlTransaction transaction(db.get());
        for (int i = 1; i <= EntryCount; ++i)
            sql_exec_params(db.get(), "insert into entries(list, verse) values(?, ?)", {1 + i % 2, i * 256});
        transaction.Commit();
    }

    // The pages of the table's (or index's) b-tree of the kind, in the
    // tree's order.
    std::vector<int> Pages(const std::string& name, const std::string& kind) {
        const TSqlConnection db = sql_open(source);
        std::vector<int> pages;
        TSqlStatement stmt =
            sql_prepare(db.get(), "select pageno from dbstat where name=? and pagetype=? order by path");
        sql_bind_text(stmt.get(), 1, name);
        sql_bind_text(stmt.get(), 2, kind);
        while (sql_step(stmt.get()))
            pages.push_back(sql_column_int(stmt.get(), 0));
        return pages;
    }

    // The row ids a page holds, read while the file is sound.
    std::set<int> IdsOnPage(int page) {
        const TSqlConnection db = sql_open(source);
        // A leaf's cells are its rows, and the ids, given in order, follow
        // the tree's order of the leaves.
        const int before = sql_query_int(
            db.get(),
            "select ifnull(sum(ncell), 0) from dbstat where name='entries' and pagetype='leaf' and path <"
            " (select path from dbstat where name='entries' and pageno=" +
                std::to_string(page) + ")",
            0);
        const int cells = sql_query_int(
            db.get(), "select ncell from dbstat where name='entries' and pageno=" + std::to_string(page), 0);
        std::set<int> ids;
        for (int i = before + 1; i <= before + cells; ++i)
            ids.insert(i);
        return ids;
    }

    // Overwrites the page (counted from 1) with bytes that are no b-tree page.
    void Damage(int page) {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(page - 1) * PageSize));
        ASSERT_EQ(file.write(QByteArray(PageSize, '\x5A')), PageSize);
    }

    std::vector<std::string> Problems() {
        const TSqlConnection db = sql_open(source);
        return sql_integrity_problems(db.get());
    }

    std::set<int> CopiedIds() {
        const TSqlConnection db = sql_open(target);
        std::set<int> ids;
        TSqlStatement stmt = sql_prepare(db.get(), "select id from entries");
        while (sql_step(stmt.get()))
            ids.insert(sql_column_int(stmt.get(), 0));
        return ids;
    }

    static std::set<int> AllIds() {
        std::set<int> ids;
        for (int i = 1; i <= EntryCount; ++i)
            ids.insert(i);
        return ids;
    }

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("my.vsls.ovm"));
    const QString target = dir.filePath(QStringLiteral("salvaged.ovm"));
};

TEST_F(SqlRepair, SoundFileHasNoProblemsAndIsCopiedWhole) {
    EXPECT_TRUE(Problems().empty());
    const TSqlSalvage salvage = sql_salvage(source, target);
    EXPECT_EQ(salvage.Tables, 3);
    EXPECT_EQ(salvage.Rows, 2 + 2 + EntryCount);
    EXPECT_TRUE(salvage.Incomplete.empty());
    EXPECT_EQ(CopiedIds(), AllIds());

    const TSqlConnection db = sql_open(target);
    EXPECT_TRUE(sql_integrity_problems(db.get()).empty());
    EXPECT_EQ(sql_query_int(db.get(), "pragma user_version", 0), 7);
    EXPECT_EQ(sql_query_string(db.get(), "select group_concat(title) from titles", ""), "one,two");
    EXPECT_EQ(sql_query_string(db.get(), "select group_concat(name || '=' || value) from config", ""),
              "type=11,tables.lists.description=Lists");
    // The counter keeps the id of the deleted list: it is not given again.
    sql_exec(db.get(), "insert into lists(title) values('four')");
    EXPECT_EQ(sql_query_int(db.get(), "select id from lists where title='four'", 0), 4);
    // Index and trigger came along.
    EXPECT_TRUE(sql_table_exists(db.get(), "entries_list"));
    sql_exec(db.get(), "delete from lists where id=1");
    EXPECT_EQ(sql_query_int(db.get(), "select count(*) from entries", 0), EntryCount / 2);
}

// One damaged leaf of a table costs the rows on it, wherever it lies: the
// read goes on after it, even when nothing before it could be read.
TEST_F(SqlRepair, DamagedLeafCostsOnlyItsRows) {
    const std::vector<int> leaves = Pages("entries", "leaf");
    ASSERT_GT(leaves.size(), 10u);
    const struct {
        const char* name;
        size_t leaf;
    } cases[] = {{"first", 0}, {"middle", leaves.size() / 2}, {"last", leaves.size() - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        const int page = leaves[c.leaf];
        const std::set<int> lost = IdsOnPage(page);
        ASSERT_FALSE(lost.empty());
        Damage(page);
        EXPECT_FALSE(Problems().empty());

        const TSqlSalvage salvage = sql_salvage(source, target);
        EXPECT_EQ(salvage.Incomplete, std::vector<std::string>{"entries"});
        std::set<int> expected = AllIds();
        for (const int id : lost)
            expected.erase(id);
        EXPECT_EQ(CopiedIds(), expected);
        {
            const TSqlConnection db = sql_open(target);
            EXPECT_TRUE(sql_integrity_problems(db.get()).empty());
            EXPECT_EQ(sql_query_int(db.get(), "select count(*) from lists", 0), 2);
        }
    }
}

// The second page of the file is the root of its first table: that table
// is lost, the others are read whole.
TEST_F(SqlRepair, DamagedRootLosesOnlyItsTable) {
    ASSERT_EQ(Pages("lists", "leaf"), std::vector<int>{2});
    Damage(2);
    EXPECT_FALSE(Problems().empty());
    const TSqlSalvage salvage = sql_salvage(source, target);
    EXPECT_EQ(salvage.Incomplete, std::vector<std::string>{"lists"});
    EXPECT_EQ(CopiedIds(), AllIds());
    const TSqlConnection db = sql_open(target);
    EXPECT_EQ(sql_query_int(db.get(), "select count(*) from lists", -1), 0);
    EXPECT_TRUE(sql_integrity_problems(db.get()).empty());
}

// A damaged index is made again from the rows.
TEST_F(SqlRepair, DamagedIndexIsMadeAgain) {
    const std::vector<int> leaves = Pages("entries_list", "leaf");
    ASSERT_FALSE(leaves.empty());
    Damage(leaves.front());
    EXPECT_FALSE(Problems().empty());
    const TSqlSalvage salvage = sql_salvage(source, target);
    EXPECT_TRUE(salvage.Incomplete.empty());
    EXPECT_EQ(CopiedIds(), AllIds());
    const TSqlConnection db = sql_open(target);
    EXPECT_TRUE(sql_integrity_problems(db.get()).empty());
}

// The schema of a damaged file is the file's word, not the program's: only
// entries that are one CREATE statement are made, and none attaches a file.
TEST_F(SqlRepair, SchemaEntriesRunNothingButTheirCreate) {
    const QString attached = dir.filePath(QStringLiteral("attached.db"));
    {
        const TSqlConnection db = sql_open(source);
        const std::string into = "'" + WideToUTF8(attached) + "'";
        sql_exec(db.get(), "pragma writable_schema=on");
        const struct {
            const char* name;
            std::string sql;
        } entries[] = {
            {"t1", "create table t1(a); attach " + into + " as a1"},
            {"a2", "attach " + into + " as a2"},
            {"t2", "create table t2(a) -- a comment after it is no statement"},
        };
        for (const auto& entry : entries)
            sql_exec_params(db.get(), "insert into sqlite_master values('table', ?, ?, 0, ?)",
                            {entry.name, entry.name, entry.sql});
    }
    const TSqlSalvage salvage = sql_salvage(source, target);
    EXPECT_FALSE(QFileInfo::exists(attached));
    // t2 is made, but its rows lie on no page (root page 0).
    EXPECT_EQ(salvage.Incomplete, (std::vector<std::string>{"t1", "a2", "t2"}));
    const TSqlConnection db = sql_open(target);
    EXPECT_TRUE(sql_table_exists(db.get(), "t2"));
    EXPECT_FALSE(sql_table_exists(db.get(), "t1"));
}

TEST_F(SqlRepair, FileThatIsNoDatabaseIsRefused) {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(Problems(), ESqlError);
    EXPECT_THROW(sql_salvage(source, target), Exception);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(SqlRepair, SalvageNeverWritesOverExistingTarget) {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    EXPECT_THROW(sql_salvage(source, target), EFileError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "mine");
}

} // namespace
