// The sample Bible opened as a volume: the first open, which builds the line
// index and the side index (cross-references, headings, paragraph marks from
// the text's tags), the warm open over current indexes, and every verse read
// through the volume.

#include "foundation/program/ovGlobals.h"
#include "store/TBibleModule.h"
#include "store/TVolume.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const QString& SamplePath() {
    static const QString path = QStringLiteral(ORVANTO_SAMPLE_BIBLE);
    return path;
}

// The cache folder in a temporary folder: the shared data folder follows
// $XDG_DATA_HOME, read when the cache folder is first asked for.
bool Ready(benchmark::State& state) {
    static const QTemporaryDir data;
    static const bool prepared = [] {
        setenv("XDG_DATA_HOME", QFile::encodeName(data.path()).constData(), 1);
        return QDir().mkpath(GetCacheFolder());
    }();
    if (!prepared || !GetCacheFolder().startsWith(data.path())) {
        state.SkipWithError("no private cache folder");
        return false;
    }
    if (!QFileInfo::exists(SamplePath())) {
        state.SkipWithError("no sample Bible");
        return false;
    }
    return true;
}

std::unique_ptr<TVolume> OpenSample() {
    return std::make_unique<TVolume>(std::make_unique<TBibleModule>(SamplePath(), true), QStringList());
}

void VolumeFirstOpen(benchmark::State& state) {
    if (!Ready(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        DeleteCacheFilesOf(SamplePath());
        state.ResumeTiming();
        auto volume = OpenSample();
        benchmark::DoNotOptimize(volume->HasHeadings());
    }
}
BENCHMARK(VolumeFirstOpen)->Unit(benchmark::kMillisecond);

void VolumeWarmOpen(benchmark::State& state) {
    if (!Ready(state))
        return;
    OpenSample();
    for (auto _ : state) {
        auto volume = OpenSample();
        benchmark::DoNotOptimize(volume->HasHeadings());
    }
}
BENCHMARK(VolumeWarmOpen)->Unit(benchmark::kMillisecond);

void VolumeReadEveryVerse(benchmark::State& state) {
    if (!Ready(state))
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
