// The picture helper's costs (wall-clock time: the work is in another
// process): a helper's start (started, limited, its hello, then a small
// picture), the round trip a small picture pays besides its drawing or
// decoding (a small PNG and a small WMF, each beside the same work in this
// process), a thousand icons decoded one after another, a large drawing
// whose pixels come back through the socket, and a map of line art.

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "tests/support/MetafileBytes.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

namespace {

QByteArray Png(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 16, y * 16, 120, 255 - x * 8));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray SmallWmf = MetafileBytes::Wmf(1440, 1440, 1440, 0x0000FF); // 96 x 96

void HelperStart(benchmark::State& state) {
    const QByteArray icon = Png({16, 16});
    for (auto _ : state) {
        state.PauseTiming();
        PictureHelper::EndIdleHelpers();
        state.ResumeTiming();
        benchmark::DoNotOptimize(PictureHelper::Decode(icon, "png"));
    }
    state.counters["started"] = double(PictureHelper::Counts().Started);
}
BENCHMARK(HelperStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Arg 0: in this process; 1: through the helper.
void SmallPng(benchmark::State& state) {
    const QByteArray icon = Png({16, 16});
    PictureHelper::Decode(icon, "png"); // a helper started
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) == 0 ? QImage::fromData(icon, "png")
                                                     : PictureHelper::Decode(icon, "png"));
}
BENCHMARK(SmallPng)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void SmallWmf96(benchmark::State& state) {
    PictureHelper::Render(SmallWmf, {}); // a helper started
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) == 0 ? Metafile::Render(SmallWmf)
                                                     : PictureHelper::Render(SmallWmf, {}));
}
BENCHMARK(SmallWmf96)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A thousand module icons, one after another, as a list of Bibles reads them.
void ThousandIcons(benchmark::State& state) {
    std::vector<QByteArray> icons;
    for (int i = 0; i < 1000; ++i)
        icons.push_back(Png({16, 16 - i % 4}));
    PictureHelper::Decode(icons[0], "png");
    for (auto _ : state)
        for (const QByteArray& icon : icons)
            benchmark::DoNotOptimize(state.range(0) == 0 ? QImage::fromData(icon, "png")
                                                         : PictureHelper::Decode(icon, "png"));
}
BENCHMARK(ThousandIcons)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A picture drawn at 4096 x 2048 (32 MB of pixels back through the socket).
void LargeDrawing(benchmark::State& state) {
    const QByteArray emf = MetafileBytes::Emf(108'373, 54'187, 0x00FF00);
    PictureHelper::Render(emf, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) == 0 ? Metafile::Render(emf) : PictureHelper::Render(emf, {}));
    state.counters["pixels"] = double(Metafile::Render(emf).sizeInBytes());
}
BENCHMARK(LargeDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A map of line art, 2000 x 1500 pixels of 10,000 segments: a picture from a
// module as the helper draws it, beside the same drawing in this process.
void Map(benchmark::State& state) {
    const QByteArray map = MetafileBytes::WmfMap(10'000, 2000, 1500);
    PictureHelper::Render(map, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) == 0 ? Metafile::Render(map) : PictureHelper::Render(map, {}));
}
BENCHMARK(Map)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
