// The start-up's check of the user's own files (store/UserFileRepair.h):
// the files a first start makes (verse lists, highlighting, the two notes
// modules) and a notes commentary grown to 2,000 notes of 2 KB each (about
// 8 MB on disk), each opened and checked, against only opening it and
// reading one row, as the start-up does anyway.

#include "foundation/sql/ovSQLite3.h"
#include "store/TBibleHL.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TVerseLists.h"
#include "store/UserFileRepair.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Compares opening a user file with opening and checking it, for five files made once per process.
// Files() creates them in a static temporary folder and returns their paths in a fixed order; the
// benchmark argument is the index into that list. Both benchmarks open the file and run the same
// small query, so the difference between their times is the cost of CheckUserFile. Each result is
// labelled with the file's name and size.
constexpr int GrownNotes = 2000;

const std::vector<QString>& Files() {
    // Static, so the folder stays until the program ends and the paths remain valid for each
    // benchmark.
    static QTemporaryDir dir;
    static const std::vector<QString> files = [] {
        const QString lists = dir.filePath(QStringLiteral("my.vsls.ovm"));
        const QString highlights = dir.filePath(QStringLiteral("my.bhls.ovm"));
        const QString verseNotes = dir.filePath(QStringLiteral("Verse-notes.cmt.ovm"));
        const QString subjectNotes = dir.filePath(QStringLiteral("Subject-notes.gbk.ovm"));
        const QString grown = dir.filePath(QStringLiteral("Grown-notes.cmt.ovm"));
        // The object is a temporary: it makes the file and is destroyed at the end of the
        // statement. The next line works the same way.
        TVerseLists(lists, nullptr, "verselists", true, QStringLiteral("Verse lists"));
        TBibleHL(highlights, nullptr, "highlight", true, QStringLiteral("Bible formatting"));
        const QString notes = QStringLiteral("My verse notes");
        TCommentary::CreateNew(verseNotes, notes, notes, notes, "rvf");
        TNewModuleInfo info;
        info.Title = QStringLiteral("My subject notes");
        info.ContentType = "rvf";
        TBook::CreateNew(subjectNotes, info);
        {
            // The block destroys the transaction and then the module, so this connection is gone
            // before a benchmark opens the file.
            const std::unique_ptr<TCommentary> module =
                TCommentary::CreateNew(grown, notes, notes, notes, "rvf");
            // Borrowed from the module, which must outlive its use here.
            sqlite3* db = module->Connection();
            TSqlTransaction transaction(db);
            const std::string text(2048, 'n');
            for (int i = 1; i <= GrownNotes; ++i) {
                // Spreads the notes over books 1 to 3, chapters 1 to 50 and verses 1 to 30: i = 1
                // 234 gives book 2, chapter 35, verse 5. The explicit topic_id ties the row to the
                // content inserted next.
                sql_exec_params(db, "insert into bible_refs(topic_id, bi, ci, fvi, tvi) values(?,?,?,?,?)",
                                {i, 1 + i / 1000, 1 + i % 50, 1 + i % 30, 0});
                sql_exec_params(db, "insert into content(topic_id, data) values(?,?)", {i, text});
            }
            transaction.Commit();
        }
        return std::vector<QString>{lists, highlights, verseNotes, subjectNotes, grown};
    }();
    return files;
}

void Label(benchmark::State& state, const QString& path) {
    state.SetLabel(QStringLiteral("%1, %2 KB")
                       .arg(QFileInfo(path).fileName())
                       .arg(QFileInfo(path).size() / 1024)
                       .toStdString());
}

void OpenOnly(benchmark::State& state) {
    const QString& path = Files()[size_t(state.range(0))];
    for (auto _ : state) {
        TSqlConnection db = sql_open(path);
        // SQLite puts off reading a database until it is first used, so a query is needed to make
        // the opening count.
        benchmark::DoNotOptimize(sql_query_int(db.get(), "select count(*) from config", 0));
    }
    Label(state, path);
}
// The range has to match the indexes of Files(), 0 to 4; a larger one would read past the list.
BENCHMARK(OpenOnly)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void OpenAndCheck(benchmark::State& state) {
    const QString& path = Files()[size_t(state.range(0))];
    for (auto _ : state) {
        TSqlConnection db = sql_open(path);
        benchmark::DoNotOptimize(sql_query_int(db.get(), "select count(*) from config", 0));
        // The connection is handed over here and comes back in the result, so db must not be used
        // afterwards. A missing connection or a replaced file means that something other than a
        // sound file was timed, and the run is reported as an error.
        TCheckedUserFile checked = CheckUserFile(std::move(db), path);
        if (!checked.Connection || checked.Replaced)
            state.SkipWithError("the file was found damaged");
    }
    Label(state, path);
}
BENCHMARK(OpenAndCheck)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace
