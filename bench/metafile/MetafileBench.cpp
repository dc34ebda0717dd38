// Drawing a WMF (Metafile::Render at its natural size; the EMF pictures are
// in EmfBench.cpp): honest drawings (a map of line art, one record of each
// kind, many small shapes) and hostile ones (records that each paint a
// whole picture 4096 pixels square, long texts in a large font, a polygon
// of long shallow edges, a pen as wide as the picture, bitmaps stretched
// over it, saved states nested deep, a header that claims gigabytes). Each
// is drawn, or refused once the budget of work is spent: the counters give
// the bytes and whether a picture was drawn.

#include "bench/metafile/DrawBench.h"
#include "bench/metafile/SharedFilesBench.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "tests/support/MetafileBytes.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace MetafileBytes;
using DrawBench::Draw;

// ---- honest drawings

// A random walk of so many segments of 100 units, 2000 x 1500 pixels, a pen
// of 1 unit.
void WmfMap(benchmark::State& state) {
    Draw(state, MetafileBytes::WmfMap(int(state.range(0)), 2000, 1500));
}
BENCHMARK(WmfMap)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void WmfOneOfEach(benchmark::State& state) {
    Draw(state, MetafileBytes::WmfOneOfEach());
}
BENCHMARK(WmfOneOfEach)->Unit(benchmark::kMillisecond);

// 2000 small ellipses over a picture 4096 pixels square.
void WmfSmallEllipses(benchmark::State& state) {
    Draw(state, WmfLarge(WmfRec(0x0418, {30, 30, 10, 10}), 2000));
}
BENCHMARK(WmfSmallEllipses)->Unit(benchmark::kMillisecond);

// 19,990 records that draw nothing.
void WmfHarmless(benchmark::State& state) {
    Draw(state, WmfLarge(WmfRec(0x0102, {1}), 19'990));
}
BENCHMARK(WmfHarmless)->Unit(benchmark::kMillisecond);

// 80,000 saved states nested (held as deep as GDI's device holds them).
void WmfSavesNested(benchmark::State& state) {
    Draw(state, WmfLarge(WmfRec(0x001E), 80'000));
}
BENCHMARK(WmfSavesNested)->Unit(benchmark::kMillisecond);

// ---- hostile drawings, and as many of each as are drawn

// Ellipses each filling the picture 4096 pixels square.
void WmfFillingEllipses(benchmark::State& state) {
    Draw(state, WmfLarge(WmfEllipseOverAll(), int(state.range(0))));
}
BENCHMARK(WmfFillingEllipses)->Arg(19'990)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// Records of 2000 characters each in a font of 60 pixels.
void WmfLongTexts(benchmark::State& state) {
    Draw(state, MetafileBytes::WmfLongTexts(int(state.range(0)), 2000));
}
BENCHMARK(WmfLongTexts)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// Lines of the default pen from corner to corner.
void WmfLinesAcross(benchmark::State& state) {
    Draw(state, WmfLarge(WmfRec(0x0214, {0, 0}) + WmfRec(0x0213, {4096, 4096}), int(state.range(0))));
}
BENCHMARK(WmfLinesAcross)->Arg(9995)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Short lines of a pen 4096 pixels wide, each painting the whole picture.
void WmfWidePenLines(benchmark::State& state) {
    Draw(state,
         WmfLarge(WmfRec(0x02FA, {0, 4096, 0, 0, 0}) + WmfRec(0x012D, {1}) + WmfRec(0x0214, {2048, 2048}) +
                      WmfRec(0x0213, {2048, 2049}).repeated(int(state.range(0))),
                  1, 2));
}
BENCHMARK(WmfWidePenLines)->Arg(19'990)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

// A bitmap of 2 x 2 pixels stretched over the whole picture.
void WmfStretchedBitmaps(benchmark::State& state) {
    const QByteArray bitmap = WmfRecWith(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 4096, 4096, 0, 0},
                                         Dib24({{0x0000FF, 0x00FF00}, {0xFF0000, 0xFFFFFF}}));
    Draw(state, WmfLarge(bitmap, int(state.range(0))));
}
BENCHMARK(WmfStretchedBitmaps)->Arg(19'990)->Arg(7)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

// One polygon of that many long shallow edges zigzagging down the picture.
void WmfZigzag(benchmark::State& state) {
    const int points = int(state.range(0));
    std::vector<std::pair<int, int>> zigzag;
    for (int i = 0; i < points; ++i)
        zigzag.push_back({i % 2 ? 4096 : 0, int(qint64(i) * 4096 / points)});
    Draw(state, WmfLarge(WmfPoints(0x0324, zigzag), 1));
}
BENCHMARK(WmfZigzag)->Arg(8000)->Arg(1500)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

// A WMF of 23 bytes whose header claims records of 4 GB and 65,535 objects.
void Wmf23Bytes(benchmark::State& state) {
    QByteArray bytes;
    for (int v : {1, 9, 0x0300})
        Put16(bytes, v);
    Put32(bytes, 0x7FFFFFFF);
    Put16(bytes, 0xFFFF);
    Put32(bytes, 0xFFFFFFFF);
    Put16(bytes, 0);
    bytes += QByteArray("\x05\x00\x00", 3) + QByteArray(2, '\xFF');
    Draw(state, bytes.left(23));
}
BENCHMARK(Wmf23Bytes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The waiting forms are timed as a thread that may wait uses them (a
    // writer's); the GUI thread itself never waits for a picture.
    const PictureHelper::TWaitingFully waiting;
    SharedFilesBench::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
