// The verse links ("rel_refs") of a generated dictionary of 10 000 linked
// topics (a topic for every book, for 934 chapters and 9 000 verse ranges of
// one to four verses spread over the Bible): the topic of each verse of the
// Bible in turn, as the book view follows the Bible view. Most verses have
// no link of their own and fall back to their chapter or book.

#include "store/ModuleFormat.h"
#include "store/TDictionary.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int TopicCount = 10000;
constexpr int ChapterTopics = 934;
constexpr int VerseTopics = TopicCount - BibleBookCount - ChapterTopics;

struct TBenchDictionary {
    QTemporaryDir dir;
    std::unique_ptr<TDictionary> module;
};

TBenchDictionary& Dictionary() {
    static TBenchDictionary bench = [] {
        TBenchDictionary made;
        const QString path = made.dir.filePath(QStringLiteral("linked.dct.ovm"));
        TNewModuleInfo info;
        info.Title = QStringLiteral("Linked");
        info.ContentType = "rtf";
        TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Dictionary, path, info);
        {
            TSqlTransaction transaction(db.get());
            sql_exec(db.get(), "insert into config(name, value) values('verse.sync', '1')");
            sql_exec(db.get(), "create table rel_refs(id integer primary key, topic_id integer, topic_pos text, "
                               "fbi integer, fci integer, fvi integer, tci integer, tvi integer)");
            TSqlStatement topic = sql_prepare(db.get(), "insert into topics(id, subject, rel_order) values(?,?,?)");
            TSqlStatement link = sql_prepare(
                db.get(), "insert into rel_refs(topic_id, topic_pos, fbi, fci, fvi, tci, tvi) values(?,'',?,?,?,?,?)");
            int id = 0;
            const auto add = [&](int book, int chapter, int first, int lastChapter, int last) {
                ++id;
                sql_bind_int(topic.get(), 1, id);
                sql_bind_text(topic.get(), 2, "topic " + std::to_string(id));
                sql_bind_int(topic.get(), 3, id);
                sql_step(topic.get());
                sql_reset(topic.get());
                for (int n = 1; int value : {id, book, chapter, first, lastChapter, last})
                    sql_bind_int(link.get(), n++, value);
                sql_step(link.get());
                sql_reset(link.get());
            };
            for (int book = 1; book <= BibleBookCount; ++book)
                add(book, 0, 0, 0, 0);
            for (int chapter = 1, book = 1; chapter <= ChapterTopics; ++chapter) {
                while (FirstChapterOfBook(book + 1) <= chapter)
                    ++book;
                const int number = chapter - FirstChapterOfBook(book) + 1;
                add(book, number, 0, number, 0);
            }
            for (int n = 0; n < VerseTopics; ++n) {
                const TBCV first = VerseIndexToBCV(1 + int(long(n) * BibleVerseCount / VerseTopics));
                const int chapterIndex = FirstChapterOfBook(BCVBook(first)) + BCVChapter(first) - 1;
                const int last = std::min(BCVVerse(first) + n % 4, VersesPerChapter(chapterIndex));
                add(BCVBook(first), BCVChapter(first), BCVVerse(first), BCVChapter(first), last);
            }
            transaction.Commit();
        }
        TModuleConfig config = ReadModuleConfig(db.get());
        made.module = std::make_unique<TDictionary>(std::move(db), std::move(config), path);
        // Loaded as a book view loads it, which indexes the links.
        made.module->LoadTopicList(0);
        return made;
    }();
    return bench;
}

void TopicOfEveryVerse(benchmark::State& state) {
    const TDictionary& module = *Dictionary().module;
    long found = 0;
    for (auto _ : state) {
        for (int index = 1; index <= BibleVerseCount; ++index) {
            const TBCV verse = VerseIndexToBCV(index);
            found += module.FindTopicForVerseRef({verse, verse}) != 0;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = double(found) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * BibleVerseCount);
}
BENCHMARK(TopicOfEveryVerse)->Unit(benchmark::kMillisecond);

} // namespace
