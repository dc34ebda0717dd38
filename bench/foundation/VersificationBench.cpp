// Packed references against absolute verse indexes over the whole
// versification, and the parsing of the dotted reference texts that
// settings, links and files store.

#include "foundation/versification/ovConst.h"

#include <benchmark/benchmark.h>

namespace {

// Each verse index is turned into its packed reference and straight back, so one iteration makes
// two conversions per verse. Indexes count from 1 and the last is BibleVerseCount itself. The sum
// has no meaning of its own; handing it to DoNotOptimize keeps the calls from being dropped.
void BM_EveryVerseIndexToBCVAndBack(benchmark::State& state) {
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 1; i <= BibleVerseCount; ++i)
            sum += BCVToVerseIndex(VerseIndexToBCV(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * BibleVerseCount);
}
BENCHMARK(BM_EveryVerseIndexToBCVAndBack)->Unit(benchmark::kMicrosecond);

// 100 000 texts in every form the parser reads.
const std::vector<std::string>& DottedTexts() {
    // Built once, on the first call, which the benchmark makes before its timed loop.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (int i = 0; out.size() < 100000; ++i) {
            // The stride spreads neighbouring texts over the books: i = 0 gives verses 1 and 41, i
            // = 1 gives 7920 and 7960. The remainder plus 1 stays within 1 to BibleVerseCount, and
            // the largest product, 99999 * 7919, still fits an int.
            const TBCV a = VerseIndexToBCV(1 + (i * 7919) % BibleVerseCount);
            const TBCV b = VerseIndexToBCV(1 + (i * 7919 + 40) % BibleVerseCount);
            switch (i % 4) {
            case 0:
                out.push_back(BCVToDottedStr(a));
                break;
            case 1:
                out.push_back(BCVRToDottedStr({a, b}));
                break;
            case 2:
                out.push_back(std::to_string(BCVBook(a)) + '.' + std::to_string(BCVChapter(a)));
                break;
            default:
                out.push_back(std::to_string(BCVBook(a)) + '_' + std::to_string(BCVChapter(a)) + '_' +
                              std::to_string(BCVVerse(a)) + '_' + std::to_string(BCVVerse(a) + 2));
            }
        }
        return out;
    }();
    return texts;
}

void BM_Parse100000DottedTexts(benchmark::State& state) {
    const auto& texts = DottedTexts();
    for (auto _ : state) {
        TBCV sum = 0;
        for (const auto& text : texts)
            sum += DottedStrToBCVR(text).Last;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(BM_Parse100000DottedTexts)->Unit(benchmark::kMillisecond);

} // namespace
