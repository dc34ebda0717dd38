// EMF pictures drawn through Metafile::Render at their natural size: honest
// ones (one record of each kind, a map of line art) and hostile ones 4096
// pixels square (curves under a world transform, long texts in a large font,
// ellipses each filling the picture), each drawn or refused within the
// budget. The counters give the bytes and whether a picture was drawn.

#include "bench/metafile/DrawBench.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"

#include <benchmark/benchmark.h>

namespace EmfBench {

using DrawBench::Draw;

void EmfOneOfEach(benchmark::State& state) {
    Draw(state, EmfBytes::OneOfEach());
}
BENCHMARK(EmfOneOfEach)->Unit(benchmark::kMillisecond);

void EmfMap(benchmark::State& state) {
    Draw(state, EmfBytes::Map(int(state.range(0))));
}
BENCHMARK(EmfMap)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void EmfCurvesZigzag(benchmark::State& state) {
    Draw(state, EmfBytes::CurvesZigzag());
}
BENCHMARK(EmfCurvesZigzag)->Unit(benchmark::kMillisecond)->Iterations(1);

void EmfLongText(benchmark::State& state) {
    Draw(state, EmfBytes::LongText());
}
BENCHMARK(EmfLongText)->Unit(benchmark::kMillisecond)->Iterations(1);

void EmfEllipsesFillingThePicture(benchmark::State& state) {
    Draw(state, EmfBytes::FillingEllipses(int(state.range(0))));
}
BENCHMARK(EmfEllipsesFillingThePicture)->Arg(28)->Arg(19'990)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace EmfBench
