// Reference detection over 1 MB of text with a reference every 200
// characters: the text comes in its 200-character stretches, each beginning
// with its reference, as a caller hands the detector one candidate at a time.

#include "EnglishBookNames.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/refs/VerseRefDetection.h"

#include <benchmark/benchmark.h>

namespace {

const std::vector<QString>& Stretches() {
    static const std::vector<QString> stretches = [] {
        const char* const references[] = {
            "John 3:16-18", "Gen 1:1; 2:3",   "Ps 119:105",       "1 Cor 13:4-7, 13", "Rom 8:28",
            "Acts xii 5",   "Jude 5",         "Isa 53:5-6; 54:1", "2 Tim 3:16",       "Rev 22:20-21",
        };
        const QString filler = QStringLiteral(" and the words that follow it speak of what was read there, "
                                              "of the people who heard it and of the days that came after, "
                                              "as the text goes on from one line to the next one ");
        std::vector<QString> out;
        qsizetype total = 0;
        for (size_t i = 0; total < 1024 * 1024; ++i) {
            QString stretch = QString::fromUtf8(references[i % std::size(references)]) + filler + filler;
            stretch.truncate(200);
            total += stretch.size();
            out.push_back(stretch);
        }
        return out;
    }();
    return stretches;
}

void BM_ParseVerseRefsOneMegabyte(benchmark::State& state) {
    LoadEnglishBookNames();
    const std::vector<QString>& stretches = Stretches();
    size_t ranges = 0;
    for (auto _ : state) {
        ranges = 0;
        for (const QString& stretch : stretches) {
            TBCVRs refs;
            std::vector<int> starts, ends;
            Utils::ParseVerseRefs(stretch, refs, starts, ends, 0, 0);
            ranges += refs.size();
        }
        benchmark::DoNotOptimize(ranges);
    }
    if (ranges < stretches.size())
        state.SkipWithError("references were missed");
    state.counters["references"] = double(stretches.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_ParseVerseRefsOneMegabyte)->Unit(benchmark::kMillisecond);



// One reference of many ranges ("John 1:1; 1:2; ..., — a dash between")
// at 1, 4 and 16 times 256 ranges: the time per range stays the same when
// each position is counted on from the last one rather than from the start
// of the text.
void BM_ParseVerseRefsGrowth(benchmark::State& state) {
    LoadEnglishBookNames();
    const int count = int(256 * state.range(0));
    QString text = QStringLiteral("\u2014 John 1:1");
    for (int i = 1; i < count; ++i)
        text += QStringLiteral("; %1:%2").arg(1 + i % 21).arg(1 + i % 25);
    size_t ranges = 0;
    for (auto _ : state) {
        TBCVRs refs;
        std::vector<int> starts, ends;
        Utils::ParseVerseRefs(text, refs, starts, ends, 0, 0);
        ranges = refs.size();
        benchmark::DoNotOptimize(ranges);
    }
    if (ranges != size_t(count))
        state.SkipWithError("ranges were missed");
    state.counters["per_range"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseVerseRefsGrowth)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
} // namespace
