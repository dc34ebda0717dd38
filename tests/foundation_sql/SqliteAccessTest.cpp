/*
 * Exercises the thin layer over SQLite: typed parameter binding, column readers, error texts,
 * schema lookups, nested transactions and the lookup of library entry points. Most tests make
 * their own tables on the fixture's fresh connection and read the results back through the same
 * layer, so a fault in a reader can also show up in a binding test. The transaction tests hang a
 * trace callback on that connection and compare the logged begin, commit and rollback statements
 * with the calls made, which shows which nesting levels reach the database. Failures are mostly
 * compared as the message text that ErrorOf takes from the exception.
 */
#include "SqliteTestSupport.h"

#include "foundation/base/ovExceptions.h"

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <type_traits>

namespace {

// Compared as a whole string, so a change of the wording in the binder must be made here too.
const char UnknownType[] = "Unknown type in sql_exec_params method. Please, check";

TEST_F(SqliteTest, ExecParamsBindsEachKindAtItsPosition) {
    // Columns without a declared type have no affinity: SQLite stores the values as bound, and
    // typeof shows the binding itself, not a conversion by the column.
    sql_exec(db.get(), "create table t(a, b, c, d, e, f, g, h, i, j)");
    // The zero at the start would end a C string at once; getting 00FF10 back shows that the
    // length comes from the count of 3.
    const unsigned char bytes[] = {0x00, 0xFF, 0x10};
    // The cast picks the blob kind. A plain const unsigned char* is no accepted value, as the
    // static_assert below holds.
    sql_exec_params(db.get(), "insert into t values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {42, true, false, 'x', std::string("abc"), QStringLiteral("Ωmega"), std::string(), QString(),
                     static_cast<const void*>(bytes), 3});
    // The byte count after the pointer consumes parameter 10, which stays NULL.
    const struct {
        const char* column;
        // Storage class as typeof names it.
        const char* type;
        // Expected text: hex digits for the blob, and the word NULL that Query gives for a null
        // column.
        const char* value;
    } cases[] = {
        {"a", "integer", "42"}, {"b", "integer", "1"},      {"c", "integer", "0"},
        {"d", "text", "x"},     {"e", "text", "abc"},       {"f", "text", "\xCE\xA9mega"},
        {"g", "null", "NULL"},  {"h", "null", "NULL"},      {"i", "blob", "00FF10"},
        {"j", "null", "NULL"},
    };
    for (const auto& c : cases) {
        const std::string col = c.column;
        EXPECT_EQ(Query("select typeof(" + col + ") from t"), c.type) << col;
        // The blob's bytes are no readable text, so they are compared as hex. The other kinds go
        // through SQLite's own conversion: true is stored as the integer 1 and read as "1".
        EXPECT_EQ(Query("select case when typeof(" + col + ")='blob' then hex(" + col + ") else " + col + " end from t"),
                  c.value)
            << col;
    }
}

// Types the value list does not take do not compile, rather than reaching
// a supported kind by a conversion.
template <typename... T>
constexpr bool NoneIsAValue = (!std::is_constructible_v<TSqlValue, T> && ...);
// The fold is true only if not one of these types can construct a TSqlValue. A constructor that
// let a double in as an int would drop its fraction, and a 64-bit number could lose its upper
// bits; this stops the build instead.
static_assert(NoneIsAValue<double, float, int64_t, long long, unsigned, uint32_t, uint64_t, char16_t, QChar,
                           const unsigned char*, const int*, QByteArray>);
// const char (&)[4] is the type of a three-letter literal such as "abc".
static_assert(std::is_constructible_v<TSqlValue, const char (&)[4]> && std::is_constructible_v<TSqlValue, int16_t> &&
                  std::is_constructible_v<TSqlValue, uint8_t>,
              "a literal and a short still bind as text and integer");

TEST_F(SqliteTest, ExecParamsRefusesABlobWithoutItsByteCount) {
    sql_exec(db.get(), "create table t(a, b)");
    // The first list ends right after the pointer; the second has text where the integer count
    // belongs.
    const std::vector<std::vector<TSqlValue>> refused = {
        {static_cast<const void*>("x")},
        {static_cast<const void*>("x"), "1"},
    };
    // The statement takes two parameters, so neither list can be refused for holding too many
    // values.
    for (const auto& values : refused)
        EXPECT_EQ(ErrorOf([&] { sql_exec_params(db.get(), "insert into t values(?, ?)", values); }), UnknownType);
    // The refusal leaves no half-bound row behind.
    EXPECT_EQ(Query("select count(*) from t"), "0");
}

// The result tells only whether the step gave a row. A successful insert returns false, so false
// is no sign of failure; errors come as exceptions.
TEST_F(SqliteTest, ExecParamsTellsWhetherARowCameBack) {
    sql_exec(db.get(), "create table t(a)");
    EXPECT_FALSE(sql_exec_params(db.get(), "insert into t values(?)", {1}));
    EXPECT_TRUE(sql_exec_params(db.get(), "select a from t where a=?", {1}));
    EXPECT_FALSE(sql_exec_params(db.get(), "select a from t where a=?", {2}));
}

TEST_F(SqliteTest, QueriesReadTheFirstColumnOrTheDefault) {
    sql_exec(db.get(), "create table t(a, b); insert into t values(null, 'x');");
    // The default stands for a missing row, not for a NULL: a NULL in the first row reads as empty
    // text here and as 0 for the integer query below.
    EXPECT_EQ(sql_query_string(db.get(), "select a from t", "default"), "");
    EXPECT_EQ(sql_query_string(db.get(), "select b from t", "default"), "x");
    // "where 0" is false for the row, so the result is empty and the default is returned.
    EXPECT_EQ(sql_query_string(db.get(), "select b from t where 0", "default"), "default");
    EXPECT_EQ(sql_query_int(db.get(), "select a from t", 9), 0);
    EXPECT_EQ(sql_query_int(db.get(), "select 5", 9), 5);
    EXPECT_EQ(sql_query_int(db.get(), "select 5 where 0", 9), 9);
}

TEST_F(SqliteTest, StatementsAndReaders) {
    sql_exec(db.get(), "create table t(n, s, b); insert into t values(7, 'text', x'0001'); "
                       "insert into t values(null, null, null);");
    // "is" treats two NULLs as equal, where "=" would not. The same condition can thus find the
    // row with 7 here and the row of NULLs further down.
    TSqlStatement stmt = sql_prepare(db.get(), "select n, s, b from t where n is ? order by rowid");
    sql_bind_int(stmt.get(), 1, 7);
    ASSERT_TRUE(sql_step(stmt.get()));
    EXPECT_EQ(sql_column_int(stmt.get(), 0), 7);
    EXPECT_TRUE(sql_column_bool(stmt.get(), 0));
    EXPECT_EQ(sql_column_text(stmt.get(), 1), "text");
    // The length has to be given: measured as a C string, the literal would end at its first byte.
    EXPECT_EQ(sql_column_blob(stmt.get(), 2), QByteArray("\x00\x01", 2));
    EXPECT_FALSE(sql_column_is_null(stmt.get(), 2));
    EXPECT_FALSE(sql_step(stmt.get()));
    // The call also empties the caller's handle, so the variable can take the next statement.
    sql_finalize(db.get(), stmt);
    EXPECT_EQ(stmt, nullptr);

    stmt = sql_prepare(db.get(), "select n, s, b from t where n is ?");
    ASSERT_TRUE(sql_step(stmt.get())) << "an unbound parameter is NULL";
    EXPECT_TRUE(sql_column_is_null(stmt.get(), 0));
    // Text and blob readers give empty values for NULL. Only sql_column_is_null tells a NULL from
    // a stored empty value.
    EXPECT_EQ(sql_column_text(stmt.get(), 1), "");
    EXPECT_EQ(sql_column_blob(stmt.get(), 2), QByteArray());
}

TEST_F(SqliteTest, EmptyTextAndBytesBindNothing) {
    // Parameters count from 1 and result columns from 0, so parameter 3 is read at column 2.
    TSqlStatement stmt = sql_prepare(db.get(), "select ? is null, ? is null, typeof(?), typeof(?)");
    sql_bind_text(stmt.get(), 1, "");
    sql_bind_bytes(stmt.get(), 2, QByteArray());
    // One zero byte is not empty, so it is bound as a blob and not as NULL.
    sql_bind_bytes(stmt.get(), 3, QByteArray("\0", 1));
    // With a valid pointer a length of 0 gives an empty blob; SQLite would take a null pointer as
    // NULL. This is where sql_bind_blob differs from sql_bind_bytes.
    sql_bind_blob(stmt.get(), 4, "", 0);
    ASSERT_TRUE(sql_step(stmt.get()));
    EXPECT_TRUE(sql_column_bool(stmt.get(), 0));
    EXPECT_TRUE(sql_column_bool(stmt.get(), 1));
    EXPECT_EQ(sql_column_text(stmt.get(), 2), "blob");
    EXPECT_EQ(sql_column_text(stmt.get(), 3), "blob");
}

// Bytes bound where they are (a topic's text, not copied) are stored as
// they are: none as a blob of none, as sql_bind_blob binds them, never NULL.
TEST_F(SqliteTest, BytesBoundWhereTheyAreAreStoredAsTheyAre) {
    sql_exec(db.get(), "create table kept(k integer, b blob)");
    // The explicit 4 keeps the bytes after the embedded zero.
    const std::string binary("a\0b\xFF", 4);
    // Above SQLite's largest page size of 65536 bytes, so the value has to spread over several
    // pages.
    const std::string large(300000, '\x5A');
    const struct {
        const char* Name;
        // The views point into binary and large, which outlive the loop, as bytes bound without a
        // copy require. A default view has a null data pointer, which sqlite3_bind_blob would turn
        // into NULL; that case must still give an empty blob.
        std::string_view Bytes;
        const char* Type;
    } cases[] = {
        {"none, from a string", std::string_view(binary.data(), 0), "blob"},
        {"none, from no string", std::string_view(), "blob"},
        {"with a zero byte", binary, "blob"},
        {"larger than a page", large, "blob"},
    };
    for (int k = 0; const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            // The inner block finalizes the insert, and with it the use of the bound bytes, before
            // the row is read.
            TSqlStatement insert = sql_prepare(db.get(), "insert into kept values(?, ?)");
            // k is raised here, so the rows get the keys 1 to 4 and the read below uses the same
            // k.
            sql_bind_int(insert.get(), 1, ++k);
            sql_bind_blob_kept(insert.get(), 2, c.Bytes);
            sql_step(insert.get());
        }
        TSqlStatement read = sql_prepare(db.get(), "select typeof(b), b from kept where k=?");
        sql_bind_int(read.get(), 1, k);
        ASSERT_TRUE(sql_step(read.get()));
        EXPECT_EQ(sql_column_text(read.get(), 0), c.Type);
        EXPECT_EQ(sql_column_blob(read.get(), 1), QByteArray(c.Bytes.data(), qsizetype(c.Bytes.size())));
    }
}

// A value read where it is stored, by its row, is the column's value; none
// where it cannot be read so, which the caller then reads as a column.
TEST_F(SqliteTest, AValueReadByItsRowIsTheColumns) {
    // An integer primary key is the rowid itself, so the Row of a case is the id inserted.
    sql_exec(db.get(), "create table c(id integer primary key, data)");
    // This table has no rowid to address a value by: the read gives nothing although a row with id
    // 1 exists.
    sql_exec(db.get(), "create table w(id integer primary key, data) without rowid");
    const std::string large(300000, '\x5A');
    // Bound from a std::string and so stored as text; the read must give its bytes just as it does
    // for a blob.
    sql_exec_params(db.get(), "insert into c values(1, ?)", {large});
    sql_exec(db.get(), "insert into c values(2, x'00ff00'), (3, 'text'), (4, x''), (5, null)");
    sql_exec(db.get(), "insert into w values(1, x'01')");
    const struct {
        const char* Name;
        const char* Table;
        long long Row;
        // nullopt sends the caller to the column reader, while an empty array is a real value of
        // no bytes. Rows 4 and 5 keep the two apart.
        std::optional<QByteArray> Read;
    } cases[] = {
        {"larger than a page", "c", 1, QByteArray::fromStdString(large)},
        {"bytes with a zero", "c", 2, QByteArray("\0\xFF\0", 3)},
        {"text", "c", 3, QByteArray("text")},
        {"none", "c", 4, QByteArray()},
        {"NULL", "c", 5, std::nullopt},
        {"no such row", "c", 6, std::nullopt},
        {"a table without rowids", "w", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(sql_read_blob(db.get(), c.Table, "data", c.Row), c.Read);
    }
}

TEST_F(SqliteTest, FailuresCarryTheLibraryCodeAndMessage) {
    sql_exec(db.get(), "create table t(a unique)");
    // The number in brackets is SQLite's result code: 1 for a general error, 19 for a broken
    // constraint.
    EXPECT_EQ(ErrorOf([&] { sql_exec(db.get(), "selec 1"); }), "[1]: near \"selec\": syntax error");
    EXPECT_EQ(ErrorOf([&] { sql_prepare(db.get(), "select * from missing"); }), "[1]: no such table: missing");
    sql_exec(db.get(), "insert into t values(1)");
    EXPECT_EQ(ErrorOf([&] { sql_exec_params(db.get(), "insert into t values(?)", {1}); }),
              "[19]: UNIQUE constraint failed: t.a");
    // SQLITE_DONE is not zero, yet it reports a finished statement and must not raise.
    EXPECT_NO_THROW(sql_check(db.get(), SQLITE_DONE));
    // No call really ended with busy here, so only the code is compared and not the text after it.
    EXPECT_EQ(ErrorOf([&] { sql_check(db.get(), SQLITE_BUSY); }).substr(0, 5), "[5]: ");
}

TEST(SqliteOpen, AFileThatCannotBeOpenedIsReported) {
    QTemporaryDir dir;
    // SQLite creates a missing file but not the folders above it.
    EXPECT_EQ(ErrorOf([&] { sql_open(dir.filePath(QStringLiteral("no/such/folder/x.db"))); }),
              "Error opening database: unable to open database file");
}

TEST(SqliteOpen, WideFileNamesAndTheBusyTimeOut) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ἰησοῦς.db"));
    TSqlConnection db = sql_open(path);
    // SQLite may put off creating the file until it is needed; making a table forces it onto the
    // disk.
    sql_exec(db.get(), "create table t(a)");
    // Qt finds the file under the same name, so the Greek letters reached SQLite in the encoding
    // the file system uses.
    EXPECT_TRUE(QFile::exists(path));
    // In milliseconds: a locked database is retried for ten seconds. SQLite's own default is 0,
    // which fails at once.
    EXPECT_EQ(sql_query_int(db.get(), "pragma busy_timeout", 0), 10000);
}

TEST_F(SqliteTest, TableExistsForAnySchemaObjectInAnyCase) {
    sql_exec(db.get(), "create table Topics(id, name); create index topics_by_name on Topics(name); "
                       "create view TopicView as select id from Topics;");
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"Topics", true},   {"TOPICS", true}, {"topics_by_name", true}, {"topicview", true},
        {"missing", false}, {"name", false}, // the name is a value, never a column of the query
        {"x\") or (\"1", false},
    };
    // The last name holds quotes and an "or". Pasted into the query's text it could change the
    // condition; as a value it is only a name that nothing has.
    for (const auto& c : cases)
        EXPECT_EQ(sql_table_exists(db.get(), c.name), c.exists) << c.name;
}

TEST_F(SqliteTest, ColumnExistsForTheWholeColumnName) {
    // A doubled quote inside a quoted name stands for one, so the second table is called odd
    // "name.
    sql_exec(db.get(), "create table topic_links(topic_id integer, \"Ref Text\" text);"
                       "create table \"odd \"\"name\"(id)");
    const struct {
        const char* table;
        const char* column;
        bool exists;
    } cases[] = {
        {"topic_links", "topic_id", true}, {"topic_links", "TOPIC_ID", true}, {"topic_links", "ref text", true},
        {"topic_links", "id", false},      {"topic_links", "topic", false},   {"topic_links", "integer", false},
        {"missing", "id", false},          {"odd \"name", "id", true},
    };
    // "id", "topic" and "integer" do occur in the text of the create statement, so a search of
    // that text would wrongly find them.
    for (const auto& c : cases)
        EXPECT_EQ(sql_column_exists(db.get(), c.table, c.column), c.exists) << c.table << "." << c.column;
}

// Records the transaction statements the library runs on the connection.
class SqliteTransactionTest : public SqliteTest {
protected:
    void SetUp() override {
        SqliteTest::SetUp();
        sql_exec(db.get(), "create table t(a)");
        // SQLite hands the address of the log back to Trace as its second argument. The trace is
        // set after the table is made, so the log begins empty.
        sqlite3_trace_v2(db.get(), SQLITE_TRACE_STMT, &SqliteTransactionTest::Trace, &executed);
    }

    // Static because SQLite calls a plain function pointer. For a statement event the last
    // argument is the SQL text.
    static int Trace(unsigned, void* log, void*, void* sql) {
        const std::string text = static_cast<const char*>(sql);
        // The match is exact, in lower case and without a semicolon; inserts, selects and schema
        // changes go unlogged.
        if (text == "begin" || text == "commit" || text == "rollback")
            static_cast<std::vector<std::string>*>(log)->push_back(text);
        return 0;
    }

    void Insert() { sql_exec(db.get(), "insert into t values(1)"); }
    // count(*) gives 0 or more, so -1 could only mean that no row came back.
    int Rows() { return sql_query_int(db.get(), "select count(*) from t", -1); }

    std::vector<std::string> executed;
};

TEST_F(SqliteTransactionTest, OnlyTheOutermostLevelReachesTheDatabase) {
    sql_begin_transaction(db.get());
    // The second begin only deepens the nest. SQLite itself would refuse a begin inside a
    // transaction.
    sql_begin_transaction(db.get());
    Insert();
    sql_commit_transaction(db.get());
    // sqlite3_get_autocommit is 0 while a transaction is open.
    EXPECT_FALSE(sqlite3_get_autocommit(db.get())) << "still inside the outer level";
    sql_commit_transaction(db.get());
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "commit"}));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SqliteTransactionTest, AnInnerRollbackCondemnsTheNest) {
    sql_begin_transaction(db.get());
    sql_begin_transaction(db.get());
    Insert();
    sql_rollback_transaction(db.get());
    // The outer commit has to raise: its caller would otherwise take the discarded insert for
    // saved.
    EXPECT_EQ(ErrorOf([&] { sql_commit_transaction(db.get()); }), "Intermediate rolllback: transaction aborted");
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "rollback"}));
    EXPECT_EQ(Rows(), 0);

    // The next outermost begin starts afresh with the mark clear.
    executed.clear();
    sql_begin_transaction(db.get());
    Insert();
    sql_commit_transaction(db.get());
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "commit"}));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SqliteTransactionTest, AnInnerRollbackAfterTheLibraryEndedTheTransaction) {
    sql_begin_transaction(db.get());
    sql_begin_transaction(db.get());
    Insert();
    // Sent past the layer, so the layer still counts two open levels while SQLite has none.
    sql_exec(db.get(), "rollback"); // as the library does after a full disk
    sql_rollback_transaction(db.get());
    // The caller gets the layer's own message, not an SQLite complaint that no transaction is
    // active.
    EXPECT_EQ(ErrorOf([&] { sql_commit_transaction(db.get()); }), "Intermediate rolllback: transaction aborted");
    EXPECT_EQ(Rows(), 0);
}

TEST_F(SqliteTransactionTest, OutermostRollbackAndStrayCalls) {
    sql_begin_transaction(db.get());
    Insert();
    sql_rollback_transaction(db.get());
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "rollback"}));
    EXPECT_EQ(Rows(), 0);

    // A commit or rollback without an open transaction changes nothing, so
    // the next nest still works.
    executed.clear();
    sql_commit_transaction(db.get());
    sql_rollback_transaction(db.get());
    sql_begin_transaction(db.get());
    Insert();
    sql_commit_transaction(db.get());
    // Had a stray call pushed the nesting count below zero, this begin would not count as the
    // outermost and would be missing from the log.
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "commit"}));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SqliteTransactionTest, NestsBelongToTheirConnection) {
    TSqlConnection other = sql_open(dir.filePath(QStringLiteral("other.db")));
    sql_begin_transaction(db.get());
    sql_begin_transaction(other.get());
    // With a count and a mark shared by connections this would be an inner rollback, and the
    // commit on db below would raise.
    sql_rollback_transaction(other.get());
    Insert();
    EXPECT_NO_THROW(sql_commit_transaction(db.get()));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SqliteTransactionTest, AFailedCommitLeavesTheTransactionToTheRollback) {
    sql_exec(db.get(), "pragma foreign_keys=on; create table p(id primary key);"
                       "create table c(p references p(id) deferrable initially deferred);");
    executed.clear();
    sql_begin_transaction(db.get());
    sql_exec(db.get(), "insert into c values(5)");
    EXPECT_EQ(ErrorOf([&] { sql_commit_transaction(db.get()); }), "[19]: FOREIGN KEY constraint failed");
    // SQLite keeps the transaction open after such a commit. The level must stay counted, or this
    // rollback would be taken for a stray one and never be sent.
    sql_rollback_transaction(db.get());
    EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
    // The trace fires when a statement starts, so the failed commit is logged too.
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "commit", "rollback"}));
    EXPECT_EQ(sql_query_int(db.get(), "select count(*) from c", -1), 0);
}

TEST_F(SqliteTransactionTest, GuardCommitsOrRollsBackWhenItGoes) {
    {
        TSqlTransaction transaction(db.get());
        Insert();
        transaction.Commit();
        transaction.Commit(); // once only: no outer level is touched
    }
    EXPECT_EQ(Rows(), 1);
    {
        TSqlTransaction transaction(db.get());
        // Without Commit the guard's end rolls the row back, and the count stays at 1.
        Insert();
    }
    EXPECT_EQ(Rows(), 1);
    // Unwinding destroys the guard before the exception reaches the test, which gives the third
    // begin and rollback in the log.
    EXPECT_THROW(
        {
            TSqlTransaction transaction(db.get());
            Insert();
            throw Exception("stop");
        },
        Exception);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "commit", "begin", "rollback", "begin", "rollback"}));
}

TEST_F(SqliteTransactionTest, NestedGuardsFollowTheNest) {
    {
        TSqlTransaction outer(db.get());
        {
            TSqlTransaction inner(db.get());
            Insert();
            // The inner Commit only closes its own level; the row is not permanent until the outer
            // one commits.
            inner.Commit();
        }
        EXPECT_FALSE(sqlite3_get_autocommit(db.get())) << "still inside the outer level";
        outer.Commit();
    }
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "commit"}));

    // An inner guard that goes without Commit condemns the outer one.
    executed.clear();
    {
        TSqlTransaction outer(db.get());
        Insert();
        {
            TSqlTransaction inner(db.get());
            Insert();
        }
        EXPECT_EQ(ErrorOf([&] { outer.Commit(); }), "Intermediate rolllback: transaction aborted");
    }
    // The one row is from the first half; both inserts of the second nest are gone.
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
    // Just one rollback is logged, so the end of the outer guard after its failed Commit sends no
    // second one.
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "rollback"}));
}

TEST_F(SqliteTransactionTest, GuardWhoseCommitFailsRollsBack) {
    sql_exec(db.get(), "pragma foreign_keys=on; create table p(id primary key);"
                       "create table c(p references p(id) deferrable initially deferred);");
    executed.clear();
    {
        TSqlTransaction transaction(db.get());
        sql_exec(db.get(), "insert into c values(5)");
        // ErrorOf would give only the text; the code and the library's message are needed
        // separately here.
        try {
            transaction.Commit();
            ADD_FAILURE() << "the commit did not fail";
        } catch (const ESqlError& e) {
            EXPECT_EQ(e.Code(), SQLITE_CONSTRAINT);
            EXPECT_EQ(e.LibraryMessage(), "FOREIGN KEY constraint failed");
            EXPECT_STREQ(e.what(), "[19]: FOREIGN KEY constraint failed");
        }
    }
    // The failed Commit did not disarm the guard: its end sent the rollback that closes the
    // transaction.
    EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "commit", "rollback"}));
    EXPECT_EQ(sql_query_int(db.get(), "select count(*) from c", -1), 0);

    // The next guard starts afresh.
    executed.clear();
    TSqlTransaction transaction(db.get());
    Insert();
    transaction.Commit();
    EXPECT_EQ(executed, (std::vector<std::string>{"begin", "commit"}));
}

TEST_F(SqliteTransactionTest, GuardThatCannotBeginRaisesAndLeavesNothingToRollBack) {
    // The layer does not count this begin, so the guard takes itself for the outermost level and
    // sends its own.
    sql_exec(db.get(), "begin"); // a transaction outside the nest
    // A constructor that throws gets no destructor call, so no rollback of the guard's can end the
    // outside transaction.
    EXPECT_EQ(ErrorOf([&] { TSqlTransaction transaction(db.get()); }),
              "[1]: cannot start a transaction within a transaction");
    EXPECT_FALSE(sqlite3_get_autocommit(db.get())) << "the outside transaction is not the guard's";
    sql_exec(db.get(), "rollback");
}

TEST(SqliteLibrary, PathAndEntryPoints) {
    Sqlite3SetLibraryPath(QStringLiteral("libsqlite3.so.0"));
    // Naming the same library again must be accepted.
    Sqlite3SetLibraryPath(QStringLiteral("libsqlite3.so.0"));
    EXPECT_EQ(Sqlite3LibraryPath(), QStringLiteral("libsqlite3.so.0"));
    // The looked-up address equals the one this program is linked to, so both use the same loaded
    // copy of SQLite.
    EXPECT_EQ(Sqlite3GetProc("sqlite3_libversion"), reinterpret_cast<void*>(&sqlite3_libversion));
    EXPECT_EQ(ErrorOf([] { Sqlite3GetProc("sqlite3_no_such_function"); }),
              "sqlite missing function sqlite3_no_such_function");
}

} // namespace
