// The SQL function Locate with the search library's matcher over a
// Bible's worth of verses (31 102 rows of UTF-16 text), as the book search
// runs it over module content.

#include "foundation/sql/ovSQLite3.h"
#include "search/SearchBnfParser.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

// Times a counting query that calls Locate on each row of one in-memory table. The table is built
// on the first call to VerseDatabase, outside the timed loop, and both benchmarks then share it.
// Each iteration prepares, binds and steps a new statement, so those costs are in the figure along
// with the scan.
constexpr int VerseCount = 31102;

TSqlConnection& VerseDatabase() {
    static TSqlConnection db = [] {
        RegisterFindSearchWord();
        TSqlConnection db = sql_open(QStringLiteral(":memory:"));
        sql_exec(db.get(), "create table verses(id integer primary key, data blob)");
        const QString pieces[] = {
            QStringLiteral("And GOD said, Let there be light: and there was light. "),
            QStringLiteral("Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν. "),
            QStringLiteral("בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם "),
            QStringLiteral("And the earth was without form, and void; "),
        };
        sql_begin_transaction(db.get());
        for (int i = 0; i < VerseCount; ++i) {
            // The two indexes give 16 pairs of pieces and the row number keeps each verse
            // distinct: i = 6 joins pieces[2], pieces[1] and "6".
            const QString verse = pieces[i % 4] + pieces[(i / 4) % 4] + QString::number(i);
            // The length is in bytes, hence twice the count of UTF-16 units.
            const QByteArray data(reinterpret_cast<const char*>(verse.utf16()), verse.size() * 2);
            sql_exec_params(db.get(), "insert into verses(data) values(?)",
                            {static_cast<const void*>(data.constData()), int(data.size())});
        }
        sql_commit_transaction(db.get());
        return db;
    }();
    return db;
}

void Locate(benchmark::State& state, const char* query) {
    sqlite3* db = VerseDatabase().get();
    int found = 0;
    for (auto _ : state) {
        TSqlStatement stmt = sql_prepare(db, "select count(*) from verses where Locate(data, ?)");
        sql_bind_text(stmt.get(), 1, query);
        // A count(*) without grouping yields one row, so this single step scans the whole table.
        sql_step(stmt.get());
        found = sql_column_int(stmt.get(), 0);
    }
    state.counters["rows"] = VerseCount;
    state.counters["found"] = found;
    // Makes the reported rate one of rows, not of queries.
    state.SetItemsProcessed(int64_t(state.iterations()) * VerseCount);
}

void BM_LocatePlain(benchmark::State& state) {
    Locate(state, "000light");
}
BENCHMARK(BM_LocatePlain)->Unit(benchmark::kMillisecond);

void BM_LocateFoldedWholeWord(benchmark::State& state) {
    Locate(state, "110λογος");
}
BENCHMARK(BM_LocateFoldedWholeWord)->Unit(benchmark::kMillisecond);

} // namespace
