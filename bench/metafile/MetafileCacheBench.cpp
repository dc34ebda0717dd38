// A metafile drawing given again by the program's drawings (a hit): the cost
// is the SHA-256 of the bytes, so it grows with them and not with the
// records. A small picture, and the topic's picture of 650,000 ellipses
// (15.6 MB, refused, and remembered as refused).

#include "platform/metafile/MetafileCache.h"
#include "tests/support/MetafileBytes.h"

#include <benchmark/benchmark.h>

namespace {

void DrawingGivenAgain(benchmark::State& state) {
    const QByteArray bytes =
        state.range(0) == 0 ? MetafileBytes::Wmf(2880, 1440, 1440, 0x0000FF)
                            : MetafileBytes::EmfOf(MetafileBytes::EmfStart(0x0000FF) + MetafileBytes::EmfEllipses(650'000),
                                                   5080, 2540);
    Metafile::TDrawings drawings;
    drawings.Render(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(drawings.Render(bytes));
    state.counters["bytes"] = double(bytes.size());
    state.counters["drawings"] = double(drawings.Counts().Misses);
}
BENCHMARK(DrawingGivenAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
