#pragma once
// One picture drawn from its bytes (Metafile::Render at its natural size) for
// as long as the benchmark runs; the counters give the bytes and whether it
// was drawn or refused.

#include "platform/metafile/Metafile.h"

#include <benchmark/benchmark.h>

namespace DrawBench {

inline void Draw(benchmark::State& state, const QByteArray& bytes) {
    bool drawn = false;
    for (auto _ : state) {
        const QImage image = Metafile::Render(bytes);
        drawn = !image.isNull();
        benchmark::DoNotOptimize(image);
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["drawn"] = drawn ? 1 : 0;
}

} // namespace DrawBench
