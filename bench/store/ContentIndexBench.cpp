// The content search index of a generated dictionary of 5 000 RTF topics
// (a heading and two paragraphs each, half of them compressed): a full
// rebuild, as the book search starts one on a module without a current
// index.

#include "store/TModule.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

// Times the building of a content search index on a dictionary made for the run. MakeDictionary
// writes the topics and closes its connection on return; the benchmark then opens the file anew,
// reads its config and moves both into a TBenchModule, which adds nothing to TModule but the
// dictionary kind. The same module is indexed again in each iteration, so generating and opening
// the file stay outside the timing.
class TBenchModule : public TModule {
public:
    TBenchModule(TSqlConnection db, TModuleConfig config, const QString& path)
        : TModule(TModuleKind::Dictionary, std::move(db), std::move(config), path) {}
};

constexpr int TopicCount = 5000;

std::string TopicBody(int n) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\b Entry " + std::to_string(n) +
           "\\b0\\par The word of entry " + std::to_string(n) +
           " tells of the land, the people and the cities named in it, with the places where the name "
           "is found.\\par See also the entries before and after it, and the \\i notes\\i0  at the end.}";
}

QString MakeDictionary(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("generated.dct.ovm"));
    TNewModuleInfo info;
    info.Title = QStringLiteral("Generated");
    info.ContentType = "rtf";
    TSqlConnection db = ModuleFormat::CreateModuleFile(TModuleKind::Dictionary, path, info);
    // Locals go in reverse order: the statements are finalized first, then the transaction ends,
    // and the connection closes last.
    TSqlTransaction transaction(db.get());
    TSqlStatement topic = sql_prepare(db.get(), "insert into topics(id, subject, rel_order) values(?,?,?)");
    TSqlStatement content = sql_prepare(db.get(), "insert into content(topic_id, data) values(?,?)");
    // SQLite has no compress() of its own, so the connection must have it registered before this
    // is prepared.
    TSqlStatement packed = sql_prepare(db.get(), "insert into content(topic_id, data) values(?,compress(?))");
    for (int n = 1; n <= TopicCount; ++n) {
        sql_bind_int(topic.get(), 1, n);
        sql_bind_text(topic.get(), 2, "Entry " + std::to_string(n));
        sql_bind_int(topic.get(), 3, n);
        sql_step(topic.get());
        sql_reset(topic.get());
        // Odd topics are stored plain and even ones compressed, 2 500 of each.
        sqlite3_stmt* insert = n % 2 ? content.get() : packed.get();
        // A named string keeps the bytes alive until the step is done, whether or not the binding
        // copies them.
        const std::string body = TopicBody(n);
        sql_bind_int(insert, 1, n);
        sql_bind_blob(insert, 2, body.data(), int(body.size()));
        sql_step(insert);
        sql_reset(insert);
    }
    transaction.Commit();
    return path;
}

void BuildContentSearchIndex5000(benchmark::State& state) {
    // Declared first so that the folder is removed last, after the module has closed its file.
    const QTemporaryDir dir;
    const QString path = MakeDictionary(dir);
    TSqlConnection db = sql_open(path);
    TModuleConfig config = ReadModuleConfig(db.get());
    TBenchModule module(std::move(db), std::move(config), path);
    for (auto _ : state)
        benchmark::DoNotOptimize(module.BuildContentSearchIndex(true, true));
    state.SetItemsProcessed(state.iterations() * TopicCount);
}
BENCHMARK(BuildContentSearchIndex5000)->Unit(benchmark::kMillisecond);

} // namespace
