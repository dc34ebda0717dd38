// Raster pictures of 10000 x 10000 of every kind decoded by the picture
// helper at 1000 x 1000 (as a view shows them) and at a pixel (their own
// size alone): the wall-clock time of the answer, and the helper's peak of
// resident memory for it (a fresh helper each time; its start, some 21 MB,
// and the picture's bytes, which it holds, included).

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

} // namespace
