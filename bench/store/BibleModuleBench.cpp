// The line index of the sample Bible (the King James Version with Strong's
// numbers, 31 102 verses): building it, opening a current one, reading every
// verse through it (book by book, verse by verse in order and shuffled); a
// plain read of the
// whole file for comparison.

#include "store/TBibleModule.h"

#include "foundation/base/FileIO.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

const QString& SamplePath() {
    static const QString path = QStringLiteral(ORVANTO_SAMPLE_BIBLE);
    return path;
}

bool HaveSample(benchmark::State& state) {
    if (QFileInfo::exists(SamplePath()))
        return true;
    state.SkipWithError("no sample Bible");
    return false;
}

const QTemporaryDir& CacheDir() {
    static const QTemporaryDir dir;
    return dir;
}

QString IndexPath() {
    return CacheDir().filePath(QStringLiteral("kjv.idx"));
}

void PlainRead(benchmark::State& state) {
    if (!HaveSample(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFileBytes(SamplePath()));
    state.SetBytesProcessed(state.iterations() * QFileInfo(SamplePath()).size());
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);

// A new module and no index each time, as at a first start.
void BuildIndex(benchmark::State& state) {
    if (!HaveSample(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(IndexPath());
        state.ResumeTiming();
        TBibleModule module(SamplePath(), false, {}, IndexPath());
        module.BuildIndex();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(SamplePath()).size());
}
BENCHMARK(BuildIndex)->Unit(benchmark::kMillisecond);

void OpenCurrentIndex(benchmark::State& state) {
    if (!HaveSample(state))
        return;
    TBibleModule(SamplePath(), true, {}, IndexPath());
    for (auto _ : state) {
        TBibleModule module(SamplePath(), true, {}, IndexPath());
        benchmark::DoNotOptimize(module.IndexRebuilt());
    }
}
BENCHMARK(OpenCurrentIndex)->Unit(benchmark::kMillisecond);

// As a reader of many verses does: each book held, its verses read from it.
void ReadEveryVerse(benchmark::State& state) {
    if (!HaveSample(state))
        return;
    for (auto _ : state) {
        TBibleModule module(SamplePath(), true, {}, IndexPath());
        size_t bytes = 0;
        for (int b = 1; b <= 66; ++b) {
            const std::shared_ptr<const TBookBytes> book = module.LoadBook(b);
            for (int v = book->FirstVerse(); v <= book->LastVerse(); ++v)
                bytes += book->Verse(v).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(SamplePath()).size());
}
BENCHMARK(ReadEveryVerse)->Unit(benchmark::kMillisecond);

// Every verse asked for on its own, as its own copy.
void ReadEveryVerseOneByOne(benchmark::State& state) {
    if (!HaveSample(state))
        return;
    for (auto _ : state) {
        TBibleModule module(SamplePath(), true, {}, IndexPath());
        size_t bytes = 0;
        for (int v = 1; v <= 31102; ++v)
            bytes += module.GetVerse(v).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(SamplePath()).size());
}
BENCHMARK(ReadEveryVerseOneByOne)->Unit(benchmark::kMillisecond);

// Every verse asked for on its own in a shuffled order, as a search result
// list or a cross-reference pane does: within a small factor of the reads
// in order.
void ReadEveryVerseShuffled(benchmark::State& state) {
    if (!HaveSample(state))
        return;
    std::vector<int> order(31102);
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(31102));
    for (auto _ : state) {
        TBibleModule module(SamplePath(), true, {}, IndexPath());
        size_t bytes = 0;
        for (int v : order)
            bytes += module.GetVerse(v).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(SamplePath()).size());
}
BENCHMARK(ReadEveryVerseShuffled)->Unit(benchmark::kMillisecond);

} // namespace
