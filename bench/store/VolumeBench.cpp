// The sample Bible opened as a volume: the first open, which builds the line
// index and the side index (cross-references, headings, paragraph marks from
// the text's tags), the warm open over current indexes, and every verse read
// through the volume.

#include "bench/support/SampleBible.h"
#include "store/TBibleModule.h"
#include "store/TVolume.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<TVolume> OpenSample() {
    return std::make_unique<TVolume>(std::make_unique<TBibleModule>(SampleBiblePath(), true), QStringList());
}

void VolumeFirstOpen(benchmark::State& state) {
    if (!SampleBibleReady(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        DeleteCacheFilesOf(SampleBiblePath());
        state.ResumeTiming();
        auto volume = OpenSample();
        benchmark::DoNotOptimize(volume->HasHeadings());
    }
}
BENCHMARK(VolumeFirstOpen)->Unit(benchmark::kMillisecond);

void VolumeWarmOpen(benchmark::State& state) {
    if (!SampleBibleReady(state))
        return;
    OpenSample();
    for (auto _ : state) {
        auto volume = OpenSample();
        benchmark::DoNotOptimize(volume->HasHeadings());
    }
}
BENCHMARK(VolumeWarmOpen)->Unit(benchmark::kMillisecond);

void VolumeReadEveryVerse(benchmark::State& state) {
    if (!SampleBibleReady(state))
        return;
    auto volume = OpenSample();
    for (auto _ : state) {
        size_t bytes = 0;
        for (int v = 1; v <= 31102; ++v)
            bytes += volume->GetVerseText(v).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(VolumeReadEveryVerse)->Unit(benchmark::kMillisecond);

} // namespace
