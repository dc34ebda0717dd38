// Drawing a metafile (Metafile::Render at its natural size) whose records are
// mostly of one kind. The time of 80,000 save records, however they nest,
// stays within 3 times that of 80,000 harmless records; one beyond the
// bounds is refused after a walk over its records. The counters give the
// bytes and whether a picture was drawn.

#include "platform/metafile/Metafile.h"
#include "tests/support/MetafileBytes.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace MetafileBytes;

constexpr int Records = 80'000;

// 2 x 1 inch (192 x 96 pixels), the records between a brush selected and a
// rectangle filled.
QByteArray WmfAround(const QByteArray& records, int objects = 1) {
    return WmfOf(WmfStart(2880, 1440, 0x0000FF) + records + WmfRec(0x041B, {1440, 2880, 0, 0}), 2880, 1440,
                 1440, objects);
}

QByteArray EmfAround(const QByteArray& records) {
    return EmfOf(EmfStart(0x0000FF) + records + EmfRec({43, 24, 0, 0, 192, 96}), 5080, 2540);
}

void Draw(benchmark::State& state, const QByteArray& bytes) {
    bool drawn = false;
    for (auto _ : state) {
        const QImage image = Metafile::Render(bytes);
        drawn = !image.isNull();
        benchmark::DoNotOptimize(image);
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["drawn"] = drawn ? 1 : 0;
}

void WmfHarmless(benchmark::State& state) {
    Draw(state, WmfAround(WmfRec(0x0102, {1}).repeated(Records)));
}
BENCHMARK(WmfHarmless)->Unit(benchmark::kMillisecond);

void WmfSavesNested(benchmark::State& state) {
    Draw(state, WmfAround(WmfRec(0x001E).repeated(Records)));
}
BENCHMARK(WmfSavesNested)->Unit(benchmark::kMillisecond)->Iterations(1);

void WmfSavesRestoredAsTheyGo(benchmark::State& state) {
    Draw(state, WmfAround(QByteArray(WmfRec(0x001E) + WmfRec(0x0127, {0xFFFF})).repeated(Records / 2)));
}
BENCHMARK(WmfSavesRestoredAsTheyGo)->Unit(benchmark::kMillisecond);

// Nests as deep as may be held, each taken back by one restore naming the
// first saved state.
void WmfSavesDeepTakenBackAtOnce(benchmark::State& state) {
    const int depth = Metafile::MaxSaveDepth;
    Draw(state, WmfAround(QByteArray(WmfRec(0x001E).repeated(depth) + WmfRec(0x0127, {1}))
                              .repeated(Records / (depth + 1))));
}
BENCHMARK(WmfSavesDeepTakenBackAtOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

void WmfObjectsHeld(benchmark::State& state) {
    Draw(state, WmfAround(WmfRec(0x02FA, {0, 1, 0, 0, 0}).repeated(65000), 65535));
}
BENCHMARK(WmfObjectsHeld)->Unit(benchmark::kMillisecond)->Iterations(1);

// As many objects as may be held, then save records restored as they go.
void WmfObjectsHeldThenSaves(benchmark::State& state) {
    const QByteArray pens = WmfRec(0x02FA, {0, 1, 0, 0, 0}).repeated(Metafile::MaxObjects - 1);
    Draw(state, WmfAround(pens + QByteArray(WmfRec(0x001E) + WmfRec(0x0127, {0xFFFF})).repeated(Records / 2),
                          Metafile::MaxObjects));
}
BENCHMARK(WmfObjectsHeldThenSaves)->Unit(benchmark::kMillisecond)->Iterations(1);

// As many rectangles as are drawn, and one more.
void WmfMostDrawing(benchmark::State& state) {
    Draw(state,
         WmfAround(
             WmfRec(0x041B, {720, 720, 10, 10}).repeated(Metafile::MaxDrawingCost - 1 + state.range(0))));
}
BENCHMARK(WmfMostDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void EmfSavesNested(benchmark::State& state) {
    Draw(state, EmfAround(EmfRec({33, 8}).repeated(Records)));
}
BENCHMARK(EmfSavesNested)->Unit(benchmark::kMillisecond);

// A topic's picture of 650,000 ellipses, some 15.6 MB, and one of as many
// ellipses as are drawn.
void EmfEllipses(benchmark::State& state) {
    Draw(state, EmfAround(MetafileBytes::EmfEllipses(int(state.range(0)))));
}
BENCHMARK(EmfEllipses)
    ->Arg(650'000)
    ->Arg(Metafile::MaxDrawingCost - 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
