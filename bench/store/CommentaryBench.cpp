// The verse lookups of a generated commentary of 10 000 rows (a row for
// every book, for 934 chapters and 9 000 verse ranges of one to four verses
// spread over the Bible): the comments of each verse of the Bible in turn,
// as the Bible view asks for the verses it shows, and the best comment of
// each verse, as the module tabs are marked.

#include "store/TCommentary.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fills a commentary module file once per process through raw SQL, then times two verse lookups on
// that shared module. Both benchmarks reach it through Commentary(), so whichever runs first pays
// for the generation before its timed loop starts. Both turn the verse indexes 1 to
// BibleVerseCount into one-verse ranges, and hand the total of hits to DoNotOptimize so that the
// lookups count as used.
constexpr int RowCount = 10000;
constexpr int ChapterRows = 934;
// What is left after one row for each book and the chapter rows: 10 000 - 66 - 934 = 9 000.
constexpr int VerseRows = RowCount - BibleBookCount - ChapterRows;

struct TBenchCommentary {
    // Declared before the module, so it is destroyed after it: the module lets go of its file
    // before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<TCommentary> module;
};

TBenchCommentary& Commentary() {
    static TBenchCommentary bench = [] {
        TBenchCommentary made;
        const QString path = made.dir.filePath(QStringLiteral("generated.cmt.ovm"));
        TNewModuleInfo info;
        info.Title = QStringLiteral("Generated");
        info.ContentType = "rtf";
        TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Commentary, path, info);
        {
            // The inner block ends the statement and the transaction before db is moved into the
            // module below.
            TSqlTransaction transaction(db.get());
            TSqlStatement insert =
                sql_prepare(db.get(), "insert into bible_refs(bi, ci, fvi, tvi) values(?,?,?,?)");
            const auto add = [&](int book, int chapter, int first, int last) {
                for (int n = 1; int value : {book, chapter, first, last})
                    sql_bind_int(insert.get(), n++, value);
                sql_step(insert.get());
                // SQLite needs the reset before the same statement can be bound and stepped again.
                sql_reset(insert.get());
            };
            for (int book = 1; book <= BibleBookCount; ++book)
                add(book, 0, 0, 0);
            for (int chapter = 1, book = 1; chapter <= ChapterRows; ++chapter) {
                // Moves on to the book that holds this chapter of the whole Bible. Genesis has 50
                // chapters, so chapter 51 makes book 2, and 51 - 51 + 1 gives its chapter 1.
                while (FirstChapterOfBook(book + 1) <= chapter)
                    ++book;
                add(book, chapter - FirstChapterOfBook(book) + 1, 0, 0);
            }
            for (int n = 0; n < VerseRows; ++n) {
                // Spaces the first verses evenly, about 3.46 verses apart: n = 0 gives verse 1, n
                // = 3 verse 11 and n = 8 999 verse 31 099.
                const TBCV first = VerseIndexToBCV(1 + int(long(n) * BibleVerseCount / VerseRows));
                const int chapterIndex = FirstChapterOfBook(BCVBook(first)) + BCVChapter(first) - 1;
                // Adds 0 to 3 verses but stops at the chapter's end, so a range never runs into
                // the next chapter.
                const int last = std::min(BCVVerse(first) + n % 4, VersesPerChapter(chapterIndex));
                add(BCVBook(first), BCVChapter(first), BCVVerse(first), last);
            }
            transaction.Commit();
        }
        // The config has to be read while db still owns the connection; the next line gives both
        // away.
        TModuleConfig config = ReadModuleConfig(db.get());
        made.module = std::make_unique<TCommentary>(std::move(db), std::move(config), path);
        return made;
    }();
    return bench;
}

void CommentsExistEveryVerse(benchmark::State& state) {
    const TCommentary& module = *Commentary().module;
    std::vector<std::string> positions;
    std::vector<int> ids;
    long found = 0;
    for (auto _ : state) {
        for (int index = 1; index <= BibleVerseCount; ++index) {
            const TBCV verse = VerseIndexToBCV(index);
            module.CommentsExist({verse, verse}, positions, ids);
            found += ids[0] != 0;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * BibleVerseCount);
}
BENCHMARK(CommentsExistEveryVerse)->Unit(benchmark::kMillisecond);

void CommentExistsEveryVerse(benchmark::State& state) {
    const TCommentary& module = *Commentary().module;
    long found = 0;
    for (auto _ : state) {
        for (int index = 1; index <= BibleVerseCount; ++index) {
            const TBCV verse = VerseIndexToBCV(index);
            TBCVR range;
            found += module.CommentExists({verse, verse}, range) != 0;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * BibleVerseCount);
}
BENCHMARK(CommentExistsEveryVerse)->Unit(benchmark::kMillisecond);

} // namespace
