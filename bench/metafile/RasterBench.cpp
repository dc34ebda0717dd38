// Raster pictures of 10000 x 10000 of every kind decoded by the picture
// helper at 1000 x 1000 (as a view shows them) and at a pixel (their own
// size alone): the wall-clock time of the answer, and the helper's peak of
// resident memory for it (a fresh helper each time; its start, some 21 MB,
// and the picture's bytes, which it holds, included); and PNGs whose cost
// is not in their size, alike.

#include "platform/metafile/PictureHelper.h"
#include "tests/support/LargePictures.h"
#include "tests/support/PictureHelperProcesses.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>

namespace {

namespace LP = LargePictures;

constexpr int Side = 10000;

const struct {
    const char* Name;
    std::function<QByteArray()> Make;
} Kinds[] = {
    {"PNG RGB 8", [] { return LP::Png(Side, Side, {PNG_COLOR_TYPE_RGB, 8, false, false}); }},
    {"PNG palette 8", [] { return LP::Png(Side, Side, {PNG_COLOR_TYPE_PALETTE, 8, false, false}); }},
    {"PNG grey 16", [] { return LP::Png(Side, Side, {PNG_COLOR_TYPE_GRAY, 16, false, false}); }},
    {"PNG RGBA 16", [] { return LP::Png(Side, Side, {PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false}); }},
    {"PNG RGBA 8 interlaced", [] { return LP::Png(Side, Side, {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false}); }},
    {"GIF", [] { return LP::Gif(Side, Side, {}); }},
    {"GIF interlaced", [] { return LP::Gif(Side, Side, {true, -1, {}}); }},
    {"BMP 8", [] { return LP::Bmp(Side, Side, {8, false, false}); }},
    {"BMP RLE8", [] { return LP::Bmp(Side, Side, {8, false, true}); }},
    {"ICO of a PNG", [] { return LP::Ico(Side, Side, LP::Png(Side, Side, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false})); }},
    {"JPEG baseline", [] { return LP::Jpeg(Side, Side, false); }},
    {"JPEG progressive", [] { return LP::Jpeg(Side, Side, true); }},
};

// Each picture made once, when first asked (one at a time: they are large).
const QByteArray& Picture(int kind) {
    static std::map<int, QByteArray> made;
    if (made.count(kind) == 0) {
        made.clear();
        made[kind] = Kinds[kind].Make();
    }
    return made[kind];
}

// Arg 0: the kind; arg 1: 1000 (the size shown) or 1 (its own size alone).
void RasterOf10000(benchmark::State& state) {
    const int kind = int(state.range(0));
    state.SetLabel(Kinds[kind].Name);
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    ask.Data = Picture(kind);
    ask.Size = QSize(int(state.range(1)), int(state.range(1)));
    if (state.range(1) == 1)
        ask = PictureHelper::OwnSizeAsk(ask);
    qint64 peak = 0;
    bool refused = false;
    for (auto _ : state) {
        state.PauseTiming();
        PictureHelper::EndIdleHelpers();
        PictureHelper::Decode(LP::Png(4, 4, {}), "png"); // a fresh helper, started
        state.ResumeTiming();
        const PictureHelper::TAnswer answer = PictureHelper::Answer(ask);
        state.PauseTiming();
        refused = refused || answer.Image.isNull();
        for (const TPictureHelperProcess& helper : PictureHelperProcesses())
            peak = std::max(peak, ProcLine(helper.Pid, "status", "VmHWM:").split(' ').value(1).toLongLong() * 1024);
        state.ResumeTiming();
    }
    state.counters["bytes MB"] = double(ask.Data.size()) / 1e6;
    state.counters["helper peak MB"] = double(peak) / 1e6;
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(RasterOf10000)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(Kinds)) - 1, 1), {1000, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// PNGs whose cost was not what is shown, asked as a view asks them: arg 0
// 16 x 16 whose data goes on to 1 GB of zeros beyond its rows (at its
// size), 1 a 16-bit RGBA Adam7 of 8000 x 8000 (at 4096 x 4096, the largest
// drawing: six bands of sums in floats), 2 that one's top eighth (a clip),
// 3 an Adam7 of 3 x 2 made 4096 x 4096 (made larger: read once a band).
void RasterHostilePng(benchmark::State& state) {
    static const char* const names[] = {"PNG 16 x 16, 1 GB of zeros beyond its rows",
                                        "PNG RGBA 16 Adam7 8000 x 8000 at 4096", "the same, its top eighth",
                                        "PNG Adam7 3 x 2 at 4096"};
    const int kind = int(state.range(0));
    state.SetLabel(names[kind]);
    static QByteArray surplus, interlaced;
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    if (kind == 0) {
        if (surplus.isEmpty())
            surplus = LP::RowsPng(16, 16, false, 1LL << 30);
        ask.Data = surplus;
        ask.Size = QSize(16, 16);
    } else if (kind == 3) {
        ask.Data = LP::RowsPng(3, 2, true);
        ask.Size = QSize(4096, 4096);
    } else {
        if (interlaced.isEmpty())
            interlaced = LP::Png(8000, 8000, {PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false});
        ask.Data = interlaced;
        ask.Size = QSize(4096, 4096);
        if (kind == 2)
            ask.Part = QRect(0, 0, 4096, 512);
    }
    qint64 peak = 0;
    bool refused = false;
    for (auto _ : state) {
        state.PauseTiming();
        PictureHelper::EndIdleHelpers();
        PictureHelper::Decode(LP::Png(4, 4, {}), "png"); // a fresh helper, started
        state.ResumeTiming();
        const PictureHelper::TAnswer answer = PictureHelper::Answer(ask);
        state.PauseTiming();
        refused = refused || answer.Image.isNull();
        for (const TPictureHelperProcess& helper : PictureHelperProcesses())
            peak = std::max(peak, ProcLine(helper.Pid, "status", "VmHWM:").split(' ').value(1).toLongLong() * 1024);
        state.ResumeTiming();
    }
    state.counters["bytes MB"] = double(ask.Data.size()) / 1e6;
    state.counters["helper peak MB"] = double(peak) / 1e6;
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(RasterHostilePng)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
