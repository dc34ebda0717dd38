/*
 * Runs compress, decompress, compressed, REGEXP, Locate and the collation unicode_no_case through
 * real SQLite statements and checks their values, result types and error texts. Most tests share
 * the fixture's connection and its helpers, which bind parameters, step once and read the first
 * column. Locate leaves the matching to a registered hook, so its tests install a fake that
 * records its arguments in a global, to be compared after the statement has run. The thread test
 * opens two databases of its own instead.
 */
#include "SqliteTestSupport.h"

#include "foundation/text/TextUtils.h"
#include "foundation/sql/ovSQLite3F.h"

#include <QByteArray>
#include <thread>

namespace {

// These 30 bytes follow the zlib stream in a packed value, and compressed and decompress recognise
// such a value by finding them at its end.
const QByteArray Marker = QByteArray::fromHex("3751A0647817A5170109C10418C9CA0017436DDE09A7E94D306A666309F0");

class SqlFunctionsTest : public SqliteTest {
protected:
    // Returns column 0 of the first row as raw bytes. The statement has to produce a row, and
    // later rows are not read.
    QByteArray Blob(const std::string& sql, const std::vector<TSqlValue>& values = {}) {
        TSqlStatement stmt = sql_prepare(db.get(), sql);
        BindAll(stmt.get(), values);
        EXPECT_TRUE(sql_step(stmt.get())) << sql;
        return sql_column_blob(stmt.get(), 0);
    }

    int Int(const std::string& sql, const std::vector<TSqlValue>& values = {}) {
        TSqlStatement stmt = sql_prepare(db.get(), sql);
        BindAll(stmt.get(), values);
        EXPECT_TRUE(sql_step(stmt.get())) << sql;
        return sql_column_int(stmt.get(), 0);
    }

    // A byte string is bound as a blob with its explicit length, so zero bytes inside it survive;
    // a wide string is bound as UTF-8 text. SQLite numbers parameters from 1, hence i + 1.
    // SQLITE_TRANSIENT makes SQLite take its own copy, which the text branch needs because its
    // converted string is gone once the call ends.
    static void BindAll(sqlite3_stmt* stmt, const std::vector<TSqlValue>& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].Kind() == TSqlValue::TKind::String)
                sqlite3_bind_blob(stmt, int(i) + 1, values[i].String().data(), int(values[i].String().size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(stmt, int(i) + 1, WideToUTF8(values[i].WideString()).c_str(), -1, SQLITE_TRANSIENT);
        }
    }
};

// Empty input still gives a complete zlib stream of 8 bytes, and the marker's 30 make it 38. NULL
// packs to the same bytes, so it can't be told from an empty value afterwards.
TEST_F(SqlFunctionsTest, CompressedEmptyValueIsTheEmptyStreamAndTheMarker) {
    const QByteArray packed = Blob("select compress(x'')");
    EXPECT_EQ(packed, QByteArray::fromHex("78DA030000000001") + Marker);
    EXPECT_EQ(packed.size(), 38);
    EXPECT_EQ(Blob("select compress(null)"), packed);
    EXPECT_EQ(Int("select compressed(compress(x''))"), 1);
}

TEST_F(SqlFunctionsTest, DecompressGivesBackWhatWasCompressed) {
    // Some four million bytes that repeat every 97 rows, so they pack very tightly; the size check
    // below relies on that.
    std::string large;
    for (int i = 0; i < 200000; ++i)
        large += "In the beginning " + std::to_string(i % 97) + '\n';
    // The third value needs its length of 3, or the string would end at its leading zero byte.
    const std::vector<std::string> values = {"", "text", std::string("\0\xFF\0", 3), large};
    for (const auto& v : values) {
        const QByteArray packed = Blob("select compress(?)", {v});
        EXPECT_EQ(packed.right(30), Marker);
        EXPECT_EQ(Int("select compressed(?)", {packed.toStdString()}), 1);
        EXPECT_EQ(Blob("select decompress(?)", {packed.toStdString()}).toStdString(), v) << v.size();
    }
    EXPECT_LT(Blob("select compress(?)", {large}).size(), int(large.size()) / 20) << "level 9";
    EXPECT_EQ(Query("select typeof(decompress(compress('')))"), "blob") << "empty, not NULL";
    EXPECT_EQ(Query("select decompress(compress('Ἰησοῦς'))"), "Ἰησοῦς");
}

// A value counts as compressed only if a stream stands before the marker and the marker comes
// last. Anything else leaves decompress with the same bytes, though text comes back as a blob.
TEST_F(SqlFunctionsTest, ValuesWithoutTheMarkerPassUnchanged) {
    const struct {
        const char* name;
        std::string value;
    } cases[] = {
        {"the marker alone", Marker.toStdString()},
        {"marker not at the end", Marker.toStdString() + "x"},
        {"a plain text", "plain text"},
        {"a zlib stream without marker", QByteArray::fromHex("78DA030000000001").toStdString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Int("select compressed(?)", {c.value}), 0) << c.name;
        EXPECT_EQ(Blob("select decompress(?)", {c.value}).toStdString(), c.value) << c.name;
    }
    EXPECT_EQ(Query("select typeof(decompress('plain'))"), "blob");
    EXPECT_EQ(Int("select compressed(null)"), 0);
}

// Both values end in the marker, so decompress takes them for packed data and fails while
// inflating. One has a bad stream, the other just the first 6 bytes of a good one.
TEST_F(SqlFunctionsTest, ADamagedStreamFailsTheStatement) {
    const std::string damaged = QByteArray::fromHex("78DA0300FF").toStdString() + Marker.toStdString();
    const std::string truncated = Blob("select compress('some text to cut')").left(6).toStdString() + Marker.toStdString();
    for (const auto& value : {damaged, truncated}) {
        const std::string error = ErrorOf([&] {
            TSqlStatement stmt = sql_prepare(db.get(), "select decompress(?)");
            sqlite3_bind_blob(stmt.get(), 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
            sql_step(stmt.get());
        });
        // Just the result code is compared, 1 being SQLITE_ERROR; the wording after it is left
        // open.
        EXPECT_EQ(error.substr(0, 5), "[1]: ") << error;
    }
}

TEST_F(SqlFunctionsTest, DecompressStaysWithinTheConnectionsLengthLimit) {
    // Packing has to come before the limit is lowered, as the 100000 zero bytes would exceed it
    // themselves. The packed form is far smaller and can still be bound, so it is the unpacked
    // result that breaks the limit, with code 18, SQLITE_TOOBIG.
    const QByteArray packed = Blob("select compress(zeroblob(100000))");
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, 50000);
    EXPECT_EQ(ErrorOf([&] { sql_exec_params(db.get(), "select decompress(?)", {packed.toStdString()}); }),
              "[18]: string or blob too big");
}

// Case is folded, but accents are not, and ß is not expanded to ss: "é" sorts after "E", and
// "Straße" after "STRASSE".
TEST_F(SqlFunctionsTest, UnicodeNoCaseOrder) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a", "B", -1},       {"B", "a", 1},        {"abc", "ABC", 0},     {"ab", "ABC", -1},
        {"é", "E", 1},      {"ΣΟΦΙΑ", "σοφια", 0}, {"Straße", "STRASSE", 1}, {"", "", 0},
    };
    for (const auto& c : cases) {
        // Equality is asked first, then less-than, so the collation is tested through both
        // operators and 1 is what remains.
        const int sign = Int("select case when ?1 = ?2 collate unicode_no_case then 0 "
                             "when ?1 < ?2 collate unicode_no_case then -1 else 1 end",
                             {UTF8ToWide(c.a), UTF8ToWide(c.b)});
        EXPECT_EQ(sign, c.sign) << c.a << " " << c.b;
    }
    // The second sort key compares bytes and settles ties such as A and a, which the collation
    // holds equal; without it their order would be open.
    sql_exec(db.get(), "create table w(s); insert into w values('b'),('A'),('a'),('C'),('B');");
    EXPECT_EQ(Query("select group_concat(s, '') from (select s from w order by s collate unicode_no_case, s)"), "AaBbC");
}

// A null pattern matches anything, and a null text is matched as if empty, so '^$' finds it. The
// final query tests 'ab' against a, z, a and b$ in turn, giving 1, 0, 1, 1; coming back to a after
// z shows that each row uses its own pattern.
TEST_F(SqlFunctionsTest, RegexpMatchesBytesCaseSensitively) {
    const struct {
        const char* expression;
        int result;
    } cases[] = {
        {"'abc' REGEXP 'abc'", 1},
        {"'Abc' REGEXP 'abc'", 0},
        {"'xxabcxx' REGEXP 'b.'", 1},
        {"'anything' REGEXP null", 1},
        {"null REGEXP 'x'", 0},
        {"null REGEXP '^$'", 1},
        {"'\xC3\x89' REGEXP '\xC3\xA9'", 0}, // É is not é
        {"'\xC3\xA9' REGEXP '^..$'", 1},       // one byte per dot
    };
    for (const auto& c : cases)
        EXPECT_EQ(Int(std::string("select ") + c.expression), c.result) << c.expression;
    // One statement switching between patterns row by row.
    EXPECT_EQ(Query("select group_concat('ab' REGEXP p, '') from (select 'a' as p union all select 'z' "
                    "union all select 'a' union all select 'b$')"),
              "1011");
}

// Valid patterns run before and after the bad one, to show that a failed pattern does not disturb
// later matches on the same connection.
TEST_F(SqlFunctionsTest, RegexpWithABadPatternFailsTheStatement) {
    EXPECT_EQ(Int("select 'a' REGEXP 'a'"), 1);
    const std::string error = ErrorOf([&] { sql_query_int(db.get(), "select 'a' REGEXP '('", 0); });
    EXPECT_EQ(error.substr(0, 36), "[1]: Invalid Pattern '(': error at p") << error;
    EXPECT_EQ(Int("select 'a' REGEXP 'a'"), 1);
    EXPECT_EQ(Int("select 'b' REGEXP 'a'"), 0);
}

TEST(SqlFunctionsThreads, EachConnectionMatchesItsOwnPatterns) {
    // Two connections used at once from two threads, each alternating its
    // own patterns on every row: neither may see the other's expression.
    QTemporaryDir dir;
    // Even rows hold "no" with the first pattern letter, odd rows "yes" with the second. So "ny"
    // matches on every row and "yn" on none, and an expression leaking between the connections
    // would shift the counts.
    const auto run = [&dir](const char* name, const char* patterns, int* matched) {
        TSqlConnection db = sql_open(dir.filePath(QString::fromLatin1(name)));
        sql_exec(db.get(), "create table t(s, p)");
        // One transaction around the 2000 inserts saves a commit for each row.
        sql_begin_transaction(db.get());
        for (int i = 0; i < 2000; ++i)
            sql_exec_params(db.get(), "insert into t values(?, ?)",
                            {std::string(i % 2 ? "yes" : "no"), std::string(1, patterns[i % 2])});
        sql_commit_transaction(db.get());
        *matched = sql_query_int(db.get(), "select count(*) from t where s REGEXP p", -1);
    };
    // Each thread writes to its own counter, and both are read only after the joins.
    int first = 0, second = 0;
    std::thread a(run, "a.db", "ny", &first); // every row matches
    std::thread b(run, "b.db", "yn", &second); // no row matches
    a.join();
    b.join();
    EXPECT_EQ(first, 2000);
    EXPECT_EQ(second, 0);
}

// What Locate handed to the matcher.
struct LocateCall {
    QString word;
    QString text;
    bool fold = false;
    bool wholeWord = false;
    int calls = 0;
};
// The fake matcher is a plain function without access to the fixture, so it leaves its record
// here.
LocateCall gLastCall;

bool FakeFindSearchWord(const QString& word, const QString& text, bool fold, bool wholeWord) {
    // The new count is worked out from the old record before the assignment replaces it. The
    // search itself is a plain contains, which finds an empty word in any text.
    gLastCall = {word, text, fold, wholeWord, gLastCall.calls + 1};
    return text.contains(word);
}

class LocateTest : public SqlFunctionsTest {
protected:
    void SetUp() override {
        SqlFunctionsTest::SetUp();
        // Clears what an earlier test recorded.
        gLastCall = {};
        SetFindSearchWordHook(FakeFindSearchWord);
    }
    // Removes the fake, so that it does not stay registered after the test.
    void TearDown() override { SetFindSearchWordHook(nullptr); }

    // Writes the low byte of each unit first: λ, U+03BB, becomes BB 03.
    static std::string Utf16(const QString& s) {
        std::string bytes;
        for (QChar c : s) {
            bytes += char(c.unicode() & 0xFF);
            bytes += char(c.unicode() >> 8);
        }
        return bytes;
    }
};

// The query opens with three flag characters: whole word, fold, and whether the text is UTF-8
// instead of UTF-16. The word follows them. In "yes" all three letters are used up as flags, none
// of them on, which leaves an empty word. Without the third flag the bytes of "abcd" pair up as
// U+6261 and U+6463, so "ab" is not found. A query of just "1" sets the first flag and leaves the
// others off.
TEST_F(LocateTest, ReadsFlagsWordAndText) {
    const QString greek = QStringLiteral("Ἰησοῦς λέγει");
    const struct {
        const char* name;
        std::string text; // bound as a blob
        QString query;
        bool wholeWord, fold;
        // The word and text the fake should have received, after flags are stripped and bytes
        // decoded.
        QString word, seen;
        int result;
    } cases[] = {
        {"UTF-16 text", Utf16(greek), QStringLiteral("000λέγει"), false, false, QStringLiteral("λέγει"), greek, 1},
        {"flags", Utf16(greek), QStringLiteral("110x"), true, true, QStringLiteral("x"), greek, 0},
        {"only 1 is on", Utf16(greek), QStringLiteral("yes"), false, false, QString(), greek, 1},
        {"UTF-8 text", WideToUTF8(greek), QStringLiteral("001Ἰη"), false, false, QStringLiteral("Ἰη"), greek, 1},
        {"UTF-8 bytes read as UTF-16", "abcd", QStringLiteral("000ab"), false, false, QStringLiteral("ab"),
         QString::fromUtf16(u"\u6261\u6463"), 0},
        {"odd last byte ignored", std::string("a\0b", 3), QStringLiteral("000a"), false, false, QStringLiteral("a"), QStringLiteral("a"),
         1},
        {"short query", Utf16(greek), QStringLiteral("1"), true, false, QString(), greek, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Int("select Locate(?, ?)", {c.text, c.query}), c.result) << c.name;
        EXPECT_EQ(gLastCall.word, c.word) << c.name;
        EXPECT_EQ(gLastCall.text, c.seen) << c.name;
        EXPECT_EQ(gLastCall.wholeWord, c.wholeWord) << c.name;
        EXPECT_EQ(gLastCall.fold, c.fold) << c.name;
    }
}

TEST_F(LocateTest, EmptyTextIsSearchedAsEmpty) {
    EXPECT_EQ(Int("select Locate(null, '000a')"), 0);
    EXPECT_EQ(gLastCall.text, QString());
    EXPECT_EQ(Int("select Locate(x'', '001a')"), 0);
    EXPECT_EQ(gLastCall.text, QString());
}

TEST_F(LocateTest, WithoutAMatcherTheStatementFails) {
    // SetUp has already registered the fake, so it has to be taken out before the statement runs.
    SetFindSearchWordHook(nullptr);
    EXPECT_EQ(ErrorOf([&] { sql_query_int(db.get(), "select Locate('a', '000a')", 0); }),
              "[1]: Locate: no search-word matcher is registered");
}

} // namespace
