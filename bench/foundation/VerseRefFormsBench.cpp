// Reading 10 000 references as people write them: book names in their
// short, long, ordinal, Roman and several-word forms, with chapters, verses,
// ranges, lists, the words between numbers and references that follow in a
// list. Each text is handed to the reader alone.

#include "EnglishBookNames.h"

#include "foundation/refs/VerseRefDetection.h"

#include <benchmark/benchmark.h>

namespace {

const std::vector<QString>& References() {
    static const std::vector<QString> references = [] {
        const char* const books[] = {
            "Gen",          "Exodus",      "Lev",        "Deut",           "Josh",
            "1 Sam",        "II Kings",    "2nd Chron",  "First Samuel",   "Neh",
            "Ps",           "Psalm",       "Prov",       "Eccl",           "Song of Solomon",
            "Song of Songs", "Isa",        "Jer",        "Ezek",           "Dan",
            "Hos",          "Zach",        "Matt.",      "Mk",             "Luke",
            "John",         "Acts",        "The Acts of the Apostles", "Rom", "1 Cor",
            "Second Corinthians", "Galations", "Eph",    "Phil",           "Col",
            "1st Thess",    "I Tim",       "Titus",      "Heb",            "Jas",
            "1 Pet",        "Third John",  "1John",      "Rev",            "Revelations",
        };
        const char* const numbers[] = {
            "1:1",          "3:16",         "3:16-18",      "2:1, 5",        "5",
            "1:1-2:3",      "4:8/9",        "3:16~17",      "1:1 through 2", "1:1 and 3",
            "3 verse 16",   "chapter 2",    "5 thru 7",     "3:4 CHAPTER 6", "2:1; 3:4",
            "1:18, 1Th 4:16", "3v21,22",    "3:11-1311Now", "1:5-7, 10",     "2 and 3",
        };
        // A fixed sequence, so that every run reads the same texts.
        uint32_t seed = 12345;
        const auto next = [&seed](size_t count) {
            seed = seed * 1103515245u + 12345u;
            return size_t(seed >> 16) % count;
        };
        std::vector<QString> out;
        out.reserve(10000);
        for (int i = 0; i < 10000; ++i)
            out.push_back(QString::fromUtf8(books[next(std::size(books))]) + u' ' +
                          QString::fromUtf8(numbers[next(std::size(numbers))]));
        return out;
    }();
    return references;
}

void BM_ParseVerseRefsVariedForms(benchmark::State& state) {
    LoadEnglishBookNames();
    const std::vector<QString>& references = References();
    size_t read = 0;
    size_t ranges = 0;
    for (auto _ : state) {
        read = ranges = 0;
        for (const QString& reference : references) {
            TBCVRs refs;
            std::vector<int> starts, ends;
            Utils::ParseVerseRefs(reference, refs, starts, ends, 0, 0);
            read += refs.empty() ? 0 : 1;
            ranges += refs.size();
        }
        benchmark::DoNotOptimize(ranges);
    }
    // A few texts name a chapter their book does not have ("Titus 5") and
    // read nothing; all others read at least one range.
    if (read < references.size() * 9 / 10)
        state.SkipWithError("references were missed");
    state.counters["read"] = double(read);
    state.counters["ranges"] = double(ranges);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(references.size()));
}
BENCHMARK(BM_ParseVerseRefsVariedForms)->Unit(benchmark::kMillisecond);

} // namespace
