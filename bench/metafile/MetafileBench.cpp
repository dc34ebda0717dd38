// Drawing a metafile (Metafile::Render at its natural size) whose records are
// mostly of one kind. The time of 80,000 save records, however they nest,
// stays within 3 times that of 80,000 harmless records; one beyond the
// bounds is refused after a walk over its records, one that paints beyond
// the bound after its painting is counted. The counters give the bytes and
// whether a picture was drawn.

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

// Pictures 4096 pixels square of 19,990 records each: harmless ones, and
// ones that each paint the whole picture (refused, their painting beyond the
// bound), and as many of those as are drawn (the argument after).
constexpr int LargeRecords = 19'990;

void WmfLargeHarmless(benchmark::State& state) {
    Draw(state, WmfLarge(WmfRec(0x0102, {1}), LargeRecords));
}
BENCHMARK(WmfLargeHarmless)->Unit(benchmark::kMillisecond);

void EmfLargeHarmless(benchmark::State& state) {
    Draw(state, EmfLarge(EmfRec({18, 12, 1}), LargeRecords)); // SETBKMODE
}
BENCHMARK(EmfLargeHarmless)->Unit(benchmark::kMillisecond);

void WmfFillingEllipses(benchmark::State& state) {
    Draw(state, WmfLarge(WmfEllipseOverAll(), int(state.range(0))));
}
BENCHMARK(WmfFillingEllipses)->Arg(LargeRecords)->Arg(28)->Unit(benchmark::kMillisecond)->Iterations(1);

void EmfFillingEllipses(benchmark::State& state) {
    Draw(state, EmfLarge(EmfEllipseOverAll(), int(state.range(0))));
}
BENCHMARK(EmfFillingEllipses)->Arg(LargeRecords)->Arg(28)->Unit(benchmark::kMillisecond)->Iterations(1);

void WmfFillingRectangles(benchmark::State& state) {
    Draw(state, WmfLarge(WmfRec(0x041B, {4096, 4096, 0, 0}), int(state.range(0))));
}
BENCHMARK(WmfFillingRectangles)->Arg(LargeRecords)->Arg(27)->Unit(benchmark::kMillisecond)->Iterations(1);

// Lines of the default pen (round ends) from corner to corner.
void WmfLinesAcross(benchmark::State& state) {
    Draw(state, WmfLarge(WmfRec(0x0214, {0, 0}) + WmfRec(0x0213, {4096, 4096}), int(state.range(0))));
}
BENCHMARK(WmfLinesAcross)->Arg(LargeRecords / 2)->Arg(23)->Unit(benchmark::kMillisecond)->Iterations(1);

// Short lines of a pen 4096 pixels wide, each painting the whole picture.
void WmfWidePenLines(benchmark::State& state) {
    Draw(state,
         WmfLarge(WmfRec(0x02FA, {0, 4096, 0, 0, 0}) + WmfRec(0x012D, {1}) + WmfRec(0x0214, {2048, 2048}) +
                      WmfRec(0x0213, {2048, 2049}).repeated(int(state.range(0))),
                  1, 2));
}
BENCHMARK(WmfWidePenLines)->Arg(LargeRecords)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

// A bitmap of 2 x 2 pixels stretched over the whole picture.
void WmfStretchedBitmaps(benchmark::State& state) {
    QByteArray bitmap =
        WmfRec(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 4096, 4096, 0, 0}); // STRETCHDIB SRCCOPY
    QByteArray info;
    PutAll32(info, {40, 2, 2});
    Put16(info, 1);
    Put16(info, 24);
    PutAll32(info, {0, 16, 0, 0, 0, 0, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
    bitmap += info;
    qToLittleEndian<quint32>(quint32(bitmap.size() / 2), bitmap.data());
    Draw(state, WmfLarge(bitmap, int(state.range(0))));
}
BENCHMARK(WmfStretchedBitmaps)->Arg(LargeRecords)->Arg(17)->Unit(benchmark::kMillisecond)->Iterations(1);

// One polygon of that many long shallow edges zigzagging down the picture
// (Qt's rasteriser is slowest on these), as many as are drawn.
void WmfZigzag(benchmark::State& state) {
    const int points = int(state.range(0));
    QByteArray polygon = WmfRec(0x0324, {points});
    for (int i = 0; i < points; ++i) {
        Put16(polygon, i % 2 ? 4096 : 0);
        Put16(polygon, int(qint64(i) * 4096 / points));
    }
    qToLittleEndian<quint32>(quint32(polygon.size() / 2), polygon.data());
    Draw(state, WmfLarge(polygon, 1));
}
BENCHMARK(WmfZigzag)->Arg(8000)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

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
