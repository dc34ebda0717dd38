// The units of the budget against the time they stand for: each kind of
// step (records, thin and wide lines, fills by area and by edges, curves,
// text by glyphs and by area, bitmaps, clips, widened paths) drawn many
// times with the clock off, and the units it spent for each microsecond of
// the drawing thread's processor time ("units/us"; they should agree within
// about 2x). "Budget" spends the whole of MaxWork on the kinds one after
// another and gives the time it takes ("ms/MaxWork").

#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/MetafileBytes.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <random>

namespace {

using namespace MetafileBytes;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// What the drawings of the benchmark's loop took, with the clock off and
// so many units: processor seconds, units spent and whether the last was
// drawn.
struct TMeasured {
    double Seconds = 0;
    double Units = 0;
    bool Drawn = false;
};
TMeasured Measure(benchmark::State& state, const QByteArray& bytes, qint64 limit) {
    TMeasured measured;
    for (auto _ : state) {
        Metafile::TMetafileBudget budget(limit, 0);
        const double start = ThreadSeconds();
        const QImage image = Metafile::RenderWithin(bytes, QSize(), budget);
        measured.Seconds += ThreadSeconds() - start;
        measured.Units += double(budget.Used());
        measured.Drawn = !image.isNull();
        benchmark::DoNotOptimize(image);
    }
    return measured;
}

// Draws the picture with the clock off and an ample budget; the counters
// give the units spent for each microsecond of processor time.
void Units(benchmark::State& state, const QByteArray& bytes) {
    const TMeasured m = Measure(state, bytes, Metafile::MaxWork * 1000);
    state.counters["units/us"] = m.Units / (m.Seconds * 1e6);
    state.counters["units"] = m.Units / double(state.iterations());
    state.counters["drawn"] = m.Drawn ? 1 : 0;
}

// A WMF of so many copies of the records, 2000 x 1500 pixels, a red brush
// and no pen selected first (object 0 and 1).
QByteArray Wmf2000(const QByteArray& start, const QByteArray& records, int count) {
    return WmfPicture(WmfBrushOf(0, 0x0000FF) + WmfRec(0x012D, {0}) + start + records.repeated(count), 2000,
                      1500, 4);
}

QByteArray NoPen() {
    return WmfPen(5, 0, 0) + WmfRec(0x012D, {1});
}

QByteArray PenOf(int width) {
    return WmfPen(0, width, 0x000000) + WmfRec(0x012D, {1});
}

// Lines from the left edge to the right one at heights drawn at random.
QByteArray LinesAcross(int count, int width) {
    std::mt19937 random(99);
    QByteArray records;
    for (int i = 0; i < count; ++i)
        records += WmfRec(0x0214, {int(random() % 1500), 0}) + WmfRec(0x0213, {int(random() % 1500), 1999});
    return Wmf2000(PenOf(width), records, 1);
}

// Short segments of 10 units going everywhere.
QByteArray ShortSegments(int count, int width) {
    std::mt19937 random(98);
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        const int x = int(random() % 1980), y = int(random() % 1480);
        records += WmfRec(0x0214, {y, x}) + WmfRec(0x0213, {y + int(random() % 8), x + 8});
    }
    return Wmf2000(PenOf(width), records, 1);
}

void ThinLongLines(benchmark::State& state) {
    Units(state, LinesAcross(2000, 1));
}
BENCHMARK(ThinLongLines)->Unit(benchmark::kMillisecond);

void ThinShortSegments(benchmark::State& state) {
    Units(state, ShortSegments(40'000, 1));
}
BENCHMARK(ThinShortSegments)->Unit(benchmark::kMillisecond);

void ThinMap(benchmark::State& state) {
    Units(state, WmfLongLines(5000, 2000, 1500));
}
BENCHMARK(ThinMap)->Unit(benchmark::kMillisecond);

void WideLongLines(benchmark::State& state) {
    Units(state, LinesAcross(500, int(state.range(0))));
}
BENCHMARK(WideLongLines)->Arg(3)->Arg(9)->Arg(50)->Unit(benchmark::kMillisecond);

void WideShortSegments(benchmark::State& state) {
    Units(state, ShortSegments(20'000, 9));
}
BENCHMARK(WideShortSegments)->Unit(benchmark::kMillisecond);

void DashedLines(benchmark::State& state) {
    std::mt19937 random(97);
    QByteArray records;
    for (int i = 0; i < 500; ++i)
        records += WmfRec(0x0214, {int(random() % 1500), 0}) + WmfRec(0x0213, {int(random() % 1500), 1999});
    Units(state, Wmf2000(WmfPen(2, 1, 0) + WmfRec(0x012D, {1}), records, 1));
}
BENCHMARK(DashedLines)->Unit(benchmark::kMillisecond);

void FilledRectangles(benchmark::State& state) {
    Units(state, Wmf2000(NoPen(), WmfRec(0x041B, {1400, 1900, 100, 100}), 200));
}
BENCHMARK(FilledRectangles)->Unit(benchmark::kMillisecond);

void FilledEllipses(benchmark::State& state) {
    Units(state, Wmf2000(NoPen(), WmfRec(0x0418, {1400, 1900, 100, 100}), 200));
}
BENCHMARK(FilledEllipses)->Unit(benchmark::kMillisecond);

void SmallEllipses(benchmark::State& state) {
    Units(state, Wmf2000(PenOf(1), WmfRec(0x0418, {40, 40, 10, 10}), 20'000));
}
BENCHMARK(SmallEllipses)->Unit(benchmark::kMillisecond);

// A polygon of shallow edges zigzagging down the picture: its edges' length.
void FilledZigzag(benchmark::State& state) {
    std::vector<std::pair<int, int>> zigzag;
    for (int i = 0; i < 4000; ++i)
        zigzag.push_back({i % 2 ? 1999 : 0, i * 1500 / 4000});
    Units(state, Wmf2000(NoPen(), WmfPoints(0x0324, zigzag), 1));
}
BENCHMARK(FilledZigzag)->Unit(benchmark::kMillisecond);

void Text(benchmark::State& state) {
    const int height = int(state.range(0));
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += char('a' + i % 26);
    QByteArray records;
    for (int i = 0; i < 100; ++i)
        records += WmfText(0, height + (i * height) % 1400, text);
    Units(state, Wmf2000(WmfFont(-height) + WmfRec(0x012D, {1}) + WmfRec(0x0102, {1}), records, 1));
}
BENCHMARK(Text)->Arg(12)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

// Right-to-left text, read right to left (EXTTEXTOUT with ETO_RTLREADING,
// in the code page of the font's character set): 0 Hebrew words in their
// own advances, 1 with every advance given, 2 Arabic (joined) with every
// advance given, 3 single Hebrew letters between spaces with advances (a
// layout for each).
void RightToLeftText(benchmark::State& state) {
    const int kind = int(state.range(0));
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += kind == 3 ? (i % 2 ? ' ' : '\xf9')
                : i % 6 == 5 ? ' '
                : kind == 2 ? "\xc8\xca\xd3\xe3\xe4"[i % 5]
                            : char(0xe0 + i % 27);
    QByteArray tail = text;
    if (kind > 0)
        for (int i = 0; i < text.size(); ++i)
            Put16(tail, 7);
    QByteArray font = WmfFont(-12);
    font[6 + 10 + 3] = char(kind == 2 ? 178 : 177); // lfCharSet
    QByteArray records;
    for (int i = 0; i < 100; ++i)
        records += WmfRecWith(0x0A32, {12 + (i * 12) % 1400, 1990, int(text.size()), 0x80}, tail);
    Units(state, Wmf2000(font + WmfRec(0x012D, {1}) + WmfRec(0x0102, {1}) + WmfRec(0x012E, {2}), records, 1));
}
BENCHMARK(RightToLeftText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void Bitmaps(benchmark::State& state) {
    // 64 x 64 pixels drawn 1000 x 1000, smoothed (HALFTONE) or not.
    std::vector<std::vector<quint32>> rows(64, std::vector<quint32>(64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            rows[size_t(y)][size_t(x)] = quint32(x * 4 << 16 | y * 4 << 8 | (x ^ y));
    const QByteArray mode = WmfRec(0x0107, {state.range(0) ? 4 : 3}); // SETSTRETCHBLTMODE
    Units(state, Wmf2000(mode, WmfStretchDib(Dib24(rows), 64, 64, 100, 100, 1000, 1000), 20));
}
BENCHMARK(Bitmaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BitmapsDecoded(benchmark::State& state) {
    // 512 x 512 pixels drawn onto 8 x 8.
    const std::vector<std::vector<quint32>> rows(512, std::vector<quint32>(512, 0x336699));
    Units(state, Wmf2000({}, WmfStretchDib(Dib24(rows), 512, 512, 100, 100, 8, 8), 20));
}
BENCHMARK(BitmapsDecoded)->Unit(benchmark::kMillisecond);

void AlphaBlends(benchmark::State& state) {
    // ALPHABLEND of 64 x 64 pixels of 32 bits with their own alpha drawn
    // 1000 x 1000: premultiplied (drawn by the painter) or not (colours
    // above their alpha, added pixel by pixel).
    QByteArray bits;
    for (quint32 y = 0; y < 64; ++y)
        for (quint32 x = 0; x < 64; ++x) {
            const quint32 alpha = x * 4, red = state.range(0) ? 0xFF : alpha;
            Put32(bits, alpha << 24 | red << 16 | y * alpha / 64);
        }
    const QByteArray dib = EmfBytes::Dib(64, 64, 32, {}, bits);
    const QByteArray blend = EmfBytes::AlphaBlendOf(QRect(100, 100, 1000, 1000), dib,
                                                    EmfBytes::DibInfoSize(dib, bits), 64, 64, 255, true);
    Units(state, EmfBytes::Picture(blend.repeated(20), 2000, 1500));
}
BENCHMARK(AlphaBlends)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A clip region of many rectangles (a comb), then rectangles drawn in it.
void ClipRegion(benchmark::State& state) {
    std::vector<std::array<int, 4>> comb;
    for (int x = 0; x < 2000; x += 4)
        comb.push_back({x, 0, x + 2, 1500});
    const QByteArray region = WmfRegion(comb) + WmfRec(0x012C, {2}); // SELECTCLIPREGION
    Units(state, Wmf2000(NoPen() + region, WmfRec(0x041B, {1400, 1900, 100, 100}), 200));
}
BENCHMARK(ClipRegion)->Unit(benchmark::kMillisecond);

void ClipPath(benchmark::State& state) {
    Units(state, EmfBytes::ClipPathThenRectangles(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(ClipPath)->Args({3000, 1})->Args({300, 200})->Unit(benchmark::kMillisecond);

void WidenedPath(benchmark::State& state) {
    Units(state, EmfBytes::WidenedPath(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(WidenedPath)->Args({1000, 1})->Args({200, 2})->Unit(benchmark::kMillisecond);

void CurvesStroked(benchmark::State& state) {
    Units(state, EmfBytes::CurvesZigzag());
}
BENCHMARK(CurvesStroked)->Unit(benchmark::kMillisecond)->Iterations(1);

void Records(benchmark::State& state) {
    Units(state, Wmf2000({}, WmfRec(0x0102, {1}), 200'000));
}
BENCHMARK(Records)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
// Honest line art: a map of long lines at 2000 x 1500, short segments at
// 4096 pixels.
void LongLinesMap(benchmark::State& state) {
    Units(state, MetafileBytes::WmfLongLines(int(state.range(0)), 2000, 1500));
}
BENCHMARK(LongLinesMap)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

namespace {
// Run-length bitmaps that say 4096 x 4096 pixels in two bytes, decoded.
void BitmapBombs(benchmark::State& state) {
    Units(state, EmfBytes::RunLengthBombs(20));
}
BENCHMARK(BitmapBombs)->Unit(benchmark::kMillisecond);

// The whole budget: hostile pictures drawn until MaxWork is spent, with the
// clock off; the time it took ("ms/MaxWork" is the same time scaled to all
// of MaxWork) and whether the units refused them.
void Budget(benchmark::State& state, const QByteArray& bytes) {
    const TMeasured m = Measure(state, bytes, Metafile::MaxWork);
    state.counters["units/us"] = m.Units / (m.Seconds * 1e6);
    state.counters["ms/MaxWork"] = m.Seconds * 1e3 / (m.Units / double(Metafile::MaxWork));
    state.counters["drawn"] = m.Drawn ? 1 : 0;
}
BENCHMARK_CAPTURE(Budget, EllipsesFilling4096, EmfBytes::FillingEllipses(19'990))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, LongLines60000, MetafileBytes::WmfLongLines(60'000, 2000, 1500))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, WidenedPath4000, EmfBytes::WidenedPath(4000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, WidenedTwice20000, EmfBytes::WidenedPath(20'000, 2))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, ClipPath60000, EmfBytes::ClipPathThenRectangles(60'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, RectanglesInClipPath, EmfBytes::ClipPathThenRectangles(30'000, 2000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, LongTexts, MetafileBytes::WmfLongTexts(50, 2000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace
