// The units of the budget against the time they stand for: each kind of
// step (records, points, thin, wide and dashed lines, fills by area and by
// edges, hatches and pattern brushes, curves, text by glyphs, by area, by
// script, by the fonts it makes and the scripts it finds faces for among
// their fallbacks, bitmaps copied, stretched, smoothed, blended and worked
// by raster operations, regions, clips, widened paths, pens, gradients and fills of every kind under clips
// of many spans, gradient slivers, text beyond the picture) drawn many times with the clock off, and the units it
// spent for each microsecond of the process's processor time, all its threads ("units/us"; they should agree
// within about 2x). What Qt caches for the process (fonts, glyphs) is made anew for every run where it
// matters: a drawing in the program runs alone in a process of its own and finds nothing made. "Budget"
// spends the whole of MaxWork on hostile pictures and gives the time it takes ("ms/MaxWork");
// "SharedUnits/NAME" the share of MaxWork each real-world file spends.

#include "bench/metafile/SharedFilesBench.h"
#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/BudgetFiles.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/MetafileBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRect>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <random>

namespace {

using namespace MetafileBytes;

// The process's processor time (Qt converts and scales large images on
// threads of its own).
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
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
// The bytes are made for each run (pictures whose fonts must be new to the
// process).
TMeasured Measure(benchmark::State& state, const std::function<QByteArray()>& make, qint64 limit) {
    TMeasured measured;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray bytes = make();
        state.ResumeTiming();
        Metafile::TMetafileBudget budget(limit, 0);
        const double start = ProcessSeconds();
        const QImage image = Metafile::RenderWithin(bytes, QSize(), budget);
        measured.Seconds += ProcessSeconds() - start;
        measured.Units += double(budget.Used());
        measured.Drawn = !image.isNull();
        benchmark::DoNotOptimize(image);
    }
    return measured;
}

// Draws the picture with the clock off and an ample budget; the counters
// give the units spent for each microsecond of processor time.
void Units(benchmark::State& state, const std::function<QByteArray()>& make) {
    const TMeasured m = Measure(state, make, Metafile::MaxWork * 1000);
    state.counters["units/us"] = m.Units / (m.Seconds * 1e6);
    state.counters["units"] = m.Units / double(state.iterations());
    state.counters["drawn"] = m.Drawn ? 1 : 0;
}
void Units(benchmark::State& state, const QByteArray& bytes) {
    Units(state, [&] { return bytes; });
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

// A table's rules: level (0) and upright (1) lines of a pen of a pixel
// across the picture.
void ThinRules(benchmark::State& state) {
    QByteArray records;
    for (int i = 0; i < 1000; ++i)
        records += state.range(0) ? WmfRec(0x0214, {0, i * 2}) + WmfRec(0x0213, {1499, i * 2})
                                  : WmfRec(0x0214, {i * 3 / 2, 0}) + WmfRec(0x0213, {i * 3 / 2, 1999});
    Units(state, Wmf2000(PenOf(1), records, 1));
}
BENCHMARK(ThinRules)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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

// Gradients (GRADIENTFILL) over a picture of 2000 x 1500: 0 rectangles
// shaded across, 1 down, 2 triangles, each of them 1800 x 1300 pixels; 3
// small triangles of 10 pixels (a chart's markers: the call's own work).
void Gradients(benchmark::State& state) {
    using namespace EmfBytes;
    const int kind = int(state.range(0));
    QByteArray records;
    for (int i = 0; i < (kind < 3 ? 100 : 10'000); ++i) {
        const int x = kind < 3 ? i : (i * 37) % 1980, y = kind < 3 ? i : (i * 11) % 1480;
        const int width = kind < 3 ? 1800 : 10, height = kind < 3 ? 1300 : 10;
        records += kind < 2
                       ? Gradient(kind, {{{x, y}, 0xFF0000}, {{x + width, y + height}, 0x0000FF}}, {0, 1})
                       : Gradient(2,
                                  {{{x, y}, 0xFF0000},
                                   {{x + width, y}, 0x00FF00},
                                   {{x + width / 2, y + height}, 0x0000FF}},
                                  {0, 1, 2});
    }
    Units(state, Picture(records, 2000, 1500));
}
BENCHMARK(Gradients)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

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
        text += kind == 3    ? (i % 2 ? ' ' : '\xf9')
                : i % 6 == 5 ? ' '
                : kind == 2  ? "\xc8\xca\xd3\xe3\xe4"[i % 5]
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

// Paths of curves zigzagging across the picture under a world transform of
// 20, stroked with a 3-unit pen and filled (the hostile picture's kind, of
// fewer curves).
void CurvesStroked(benchmark::State& state) {
    using namespace EmfBytes;
    QByteArray records = Pen(1, 0, 3, 0) + Select(1) + Brush(2, 0, 0x0000FF) + Select(2) +
                         Record(SetWorldTransform, Values({FloatBits(20), 0, 0, FloatBits(20), 0, 0}));
    for (int path = 0; path < 2; ++path) {
        QList<QPoint> points;
        for (int i = 0; i < 300; ++i) {
            const int y = (i * 100 / 300 + path * 7) % 100, to = i % 2 ? 0 : 100;
            points << QPoint(50, y) << QPoint(to == 0 ? 25 : 75, y + 1) << QPoint(to, y + 1);
        }
        records += Record(BeginPath, {}) + Record(MoveToEx, {0, 0}) + Points16(PolyBezierTo16, points) +
                   Record(EndPath, {}) + Record(StrokeAndFillPath, {0, 0, -1, -1});
    }
    Units(state, Picture(records, 2000, 2000));
}
BENCHMARK(CurvesStroked)->Unit(benchmark::kMillisecond);

void Records(benchmark::State& state) {
    Units(state, Wmf2000({}, WmfRec(0x0102, {1}), 200'000));
}
BENCHMARK(Records)->Unit(benchmark::kMillisecond);

} // namespace

// ---- Kinds measured since the budget's units follow each step's cost: EMF
// pictures 2000 x 1500 pixels unless said.

namespace {

using EmfBytes::Record;
using EmfBytes::Select;
using EmfBytes::Values;

QByteArray Emf2000(const QByteArray& records) {
    return EmfBytes::Picture(records, 2000, 1500, 64);
}

// A red brush and no pen selected (objects 1 and 2).
QByteArray EmfRedNoPen() {
    return EmfBytes::Brush(1, 0, 0x0000FF) + Select(1) + Select(EmfBytes::NullPen);
}

// A number that grows for the process's life: names and sizes of fonts no
// run has made before.
int Fresh() {
    static int next = 0;
    return ++next;
}

// EXTCREATEFONTINDIRECTW of the height, width, weight, pitch and family and
// face.
QByteArray FontOf(int index, int height, int width, int weight, int pitchAndFamily, const QString& face,
                  int charset = 0) {
    QByteArray fields = Values({index, height, width, 0, 0, weight});
    fields += QByteArray(3, '\0') + char(charset) + QByteArray(3, '\0') + char(pitchAndFamily);
    QByteArray name(64, '\0');
    for (int i = 0; i < face.size() && i < 31; ++i)
        qToLittleEndian<quint16>(face[i].unicode(), name.data() + 2 * i);
    return Record(EmfBytes::ExtCreateFontIndirectW, fields + name);
}

// RGNDATA of the rectangles.
QByteArray RegionData(const QList<QRect>& rects) {
    QByteArray data = Values({32, 1, rects.size(), rects.size() * 16, 0, 0, 2000, 1500});
    for (const QRect& r : rects)
        data += Values({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return data;
}

// Small squares in a grid, so many.
QList<QRect> Squares(int count, int side, int step) {
    QList<QRect> rects;
    for (int i = 0; rects.size() < count; ++i)
        rects << QRect((i * step) % 1980, (i * step) / 1980 * step % 1480, side, side);
    return rects;
}

// A packed 24-bit bitmap of so many pixels, a pattern of colours.
QByteArray Bitmap24(int width, int height) {
    std::vector<std::vector<quint32>> rows(size_t(height), std::vector<quint32>(size_t(width), 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[size_t(y)][size_t(x)] = quint32((x * 7) % 256 << 16 | (y * 5) % 256 << 8 | ((x ^ y) & 0xFF));
    return MetafileBytes::Dib24(rows);
}

// A packed 32-bit bitmap with an alpha of its own (premultiplied).
QByteArray Bitmap32(int width, int height) {
    QByteArray bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int a = (x + y) % 256;
            bits += Values({qint64(a << 24 | (a * x % 256 * a / 255) << 16 | (a / 2) << 8 | (a / 3))});
        }
    return EmfBytes::Dib(width, height, 32, {}, bits);
}

// ---- records and points

void EmfRecords(benchmark::State& state) {
    Units(state, Emf2000(Record(EmfBytes::SetBkMode, {1}).repeated(200'000)));
}
BENCHMARK(EmfRecords)->Unit(benchmark::kMillisecond);

void SavesRestored(benchmark::State& state) {
    Units(
        state,
        Emf2000(
            QByteArray(Record(EmfBytes::SaveDc, {}) + Record(EmfBytes::RestoreDc, {-1})).repeated(100'000)));
}
BENCHMARK(SavesRestored)->Unit(benchmark::kMillisecond);

void ObjectsMade(benchmark::State& state) {
    using namespace EmfBytes;
    const QByteArray made = Pen(3, 0, 1, 0) + Select(3) + Brush(4, 2, 0xFF, 3) + Select(4) +
                            Record(DeleteObject, {3}) + Record(DeleteObject, {4});
    Units(state, Emf2000(made.repeated(40'000)));
}
BENCHMARK(ObjectsMade)->Unit(benchmark::kMillisecond);

// Points put in a path, then the path dropped (ABORTPATH).
void PointsInPaths(benchmark::State& state) {
    using namespace EmfBytes;
    const QByteArray path = Record(BeginPath, {}) + Record(MoveToEx, {0, 0}) +
                            Points16(PolylineTo16, Zigzag(10'000, 1000)) + Record(68, {});
    Units(state, Emf2000(path.repeated(20)));
}
BENCHMARK(PointsInPaths)->Unit(benchmark::kMillisecond);

// Polylines of points all in one place, drawn with a pen of a pixel.
void PointsOnASpot(benchmark::State& state) {
    using namespace EmfBytes;
    const QList<QPoint> spot(10'000, QPoint(500, 500));
    Units(state, Emf2000(Pen(1, 0, 1, 0) + Select(1) + Points16(Polyline16, spot).repeated(20)));
}
BENCHMARK(PointsOnASpot)->Unit(benchmark::kMillisecond);

void Pixels(benchmark::State& state) {
    QByteArray records;
    for (int i = 0; i < 50'000; ++i)
        records += Record(15, {(i * 37) % 2000, (i * 11) % 1500, 0x0000FF}); // SETPIXELV
    Units(state, Emf2000(records));
}
BENCHMARK(Pixels)->Unit(benchmark::kMillisecond);

// Shapes of a few pixels: what a step costs besides its pixels.
void SmallRectangles(benchmark::State& state) {
    QByteArray records = EmfRedNoPen();
    for (int i = 0; i < 20'000; ++i)
        records += Record(EmfBytes::Rectangle,
                          {(i * 37) % 1990, (i * 11) % 1490, (i * 37) % 1990 + 4, (i * 11) % 1490 + 4});
    Units(state, Emf2000(records));
}
BENCHMARK(SmallRectangles)->Unit(benchmark::kMillisecond);

// Thin polygons whose long edges are slanted: bands 9 pixels high from
// corner to corner (0); triangles whose long edge goes right through 5 rows
// (1) and left (2), which Qt's rasteriser works otherwise.
void SlantedFills(benchmark::State& state) {
    using namespace EmfBytes;
    QByteArray records = EmfRedNoPen();
    for (int i = 0; i < 200; ++i) {
        const int y = 10 + (i * 7) % 1450;
        switch (state.range(0)) {
        case 0:
            if (i < 20)
                records += Points16(Polygon16,
                                    {{0, i * 5}, {1999, 1400 + i * 5}, {1999, 1409 + i * 5}, {0, 9 + i * 5}});
            break;
        case 1:
            records += Points16(Polygon16, {{10, y}, {1410, y + 5}, {1410, y}});
            break;
        default:
            records += Points16(Polygon16, {{1410, y + 5}, {10, y}, {10, y + 5}});
            break;
        }
    }
    Units(state, Emf2000(records));
}
BENCHMARK(SlantedFills)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ---- text

// Lines of 200 characters of a script (0 Latin, 1 Hebrew, 2 Arabic, 3
// Chinese of the fallback face) in a font of 20 pixels, with advances of
// their own (spaced) or the font's; the font of a width of its own when
// given.
QByteArray ScriptText(int script, bool spaced, int lines = 100, int height = 20, int width = 0) {
    static const char16_t firsts[] = {u'a', u'\u05D0', u'\u0627', u'\u4E00'};
    static const int spans[] = {26, 27, 28, 20'000};
    const QString face = script == 3 ? QStringLiteral("Droid Sans Fallback") : QStringLiteral("DejaVu Sans");
    QByteArray records =
        FontOf(3, -height, width, 400, 0, face) + Select(3) + Record(EmfBytes::SetBkMode, {1});
    for (int line = 0; line < lines; ++line) {
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QChar(char16_t(firsts[script] + (line * 200 + i) % spans[script]));
        records +=
            EmfBytes::TextW({0, 20 + line * 14 % 1460}, text, spaced ? QList<int>(200, 9) : QList<int>());
    }
    return Emf2000(records);
}

void TextScripts(benchmark::State& state) {
    Units(state, ScriptText(int(state.range(0)), state.range(1)));
}
BENCHMARK(TextScripts)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"script", "spaced"})
    ->Unit(benchmark::kMillisecond);

// 20,000 Chinese characters each drawn once, in a font of that size no run
// has made (its width its own): each glyph new to the process, as in a
// drawing of its own.
void TextNewGlyphs(benchmark::State& state) {
    const int height = int(state.range(0));
    Units(state, [height] { return ScriptText(3, false, 100, height, height / 3 + Fresh()); });
}
BENCHMARK(TextNewGlyphs)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond);

// 20,000 Chinese characters of the same 100, in a font of 40 pixels no run
// has made: drawn from Qt's glyph cache once made.
void TextCachedGlyphs(benchmark::State& state) {
    Units(state, [] {
        QByteArray records =
            FontOf(3, -40, 13 + Fresh(), 400, 0, QStringLiteral("Droid Sans Fallback")) + Select(3);
        for (int line = 0; line < 100; ++line) {
            QString text;
            for (int i = 0; i < 200; ++i)
                text += QChar(char16_t(0x4E00 + i % 100));
            records += EmfBytes::TextW({0, 40 + line * 14 % 1460}, text);
        }
        return Emf2000(records);
    });
}
BENCHMARK(TextCachedGlyphs)->Unit(benchmark::kMillisecond);

// Glyphs drawn as outlines: 20 lines of 20 characters of that size, their
// baselines within the picture (the glyphs of 4000 pixels beyond it).
void TextHuge(benchmark::State& state) {
    const int height = int(state.range(0));
    QByteArray records = FontOf(3, -height, 0, 400, 0, QStringLiteral("DejaVu Sans")) + Select(3) +
                         Record(EmfBytes::SetBkMode, {1});
    for (int line = 0; line < 20; ++line)
        records += EmfBytes::TextW({-(line * 97) % 600, std::min(height, 1350) + line * 7},
                                   QStringLiteral("abcdefghijklmnopqrst"));
    Units(state, Emf2000(records));
}
BENCHMARK(TextHuge)->Arg(200)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Fonts made: each text of one character in a font no run has made (a
// weight and width of its own), of a face that is installed.
void FontsMade(benchmark::State& state) {
    Units(state, [] {
        QByteArray records;
        for (int i = 0; i < 300; ++i) {
            const int fresh = Fresh();
            records +=
                FontOf(3, -20, 5 + fresh % 20, 100 + fresh / 20 % 800, 0, QStringLiteral("DejaVu Sans")) +
                Select(3) + EmfBytes::TextW({(i * 37) % 1900, 20 + (i * 13) % 1400}, QStringLiteral("a"));
        }
        return Emf2000(records);
    });
}
BENCHMARK(FontsMade)->Unit(benchmark::kMillisecond);

// Faces named that are not installed, each new: fontconfig finds each a
// face (with a family's hint beside it, 1, Qt is asked what it got).
void FacesNamed(benchmark::State& state) {
    const int pitchAndFamily = state.range(0) ? 0x12 : 0;
    Units(state, [pitchAndFamily] {
        QByteArray records;
        for (int i = 0; i < 100; ++i)
            records += FontOf(3, -20, 0, 400, pitchAndFamily, QStringLiteral("Qxz Face %1").arg(Fresh())) +
                       Select(3) +
                       EmfBytes::TextW({(i * 37) % 1900, 20 + (i * 13) % 1400}, QStringLiteral("a"));
        return Emf2000(records);
    });
}
BENCHMARK(FacesNamed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Text of bytes in a double-byte code page (Shift-JIS, read a character at
// a time).
void TextCodePage(benchmark::State& state) {
    QByteArray records = MetafileBytes::WmfRecWith(0x02FB, {-12, 0, 0, 0, 400},
                                                   QByteArray(3, '\0') + char(128) + QByteArray(4, '\0') +
                                                       QByteArray("DejaVu Sans").leftJustified(32, '\0')) +
                         WmfRec(0x012D, {0}) + WmfRec(0x0102, {1});
    const QByteArray text = QByteArray("\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8").repeated(200);
    for (int i = 0; i < 50; ++i)
        records += WmfText(0, 12 + i * 20, text);
    Units(state, WmfPicture(records, 2000, 1500, 2));
}
BENCHMARK(TextCodePage)->Unit(benchmark::kMillisecond);

// Texts of no characters whose opaque rectangle (0) or clipping rectangle
// and one character (1) covers the picture.
void TextRectangles(benchmark::State& state) {
    const bool clipped = state.range(0);
    QByteArray records = FontOf(3, -20, 0, 400, 0, QStringLiteral("DejaVu Sans")) + Select(3);
    for (int i = 0; i < 200; ++i)
        records += EmfBytes::TextW({10, 20}, clipped ? QStringLiteral("a") : QString(), {},
                                   clipped ? Metafile::Gdi::ETO_CLIPPED : Metafile::Gdi::ETO_OPAQUE,
                                   QRect(0, 0, 2000, 1500));
    Units(state, Emf2000(records));
}
BENCHMARK(TextRectangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Text through scripts its face does not hold, each text in a font no run
// has made (a width and weight of its own), so that Qt finds each script's
// face among its fallbacks anew: 0 the twelve scripts of
// BudgetFiles::TwelveScripts in Liberation Sans (it holds Latin, Greek,
// Cyrillic and Hebrew); 1 the same in a face that is not installed, a name
// of its own each; 2 a word of each of four scripts Qt shapes through
// OpenType that no face here holds (Devanagari, Bengali, Tamil, Khmer),
// drawn as boxes; 3 one word of Greek, in a new face each.
void TextFallback(benchmark::State& state) {
    const int kind = int(state.range(0));
    Units(state, [kind] {
        static const QString scarce = QStringLiteral(u"\u0915\u0916\u0917 \u0995\u0996\u0997 "
                                                     u"\u0B95\u0B99\u0B9A \u1780\u1781\u1782");
        QByteArray records = Record(EmfBytes::SetBkMode, {1});
        for (int i = 0; i < 100; ++i) {
            const int fresh = Fresh();
            const QString face = kind == 1 || kind == 3 ? QStringLiteral("Qxz Fallback %1").arg(fresh)
                                                        : QStringLiteral("Liberation Sans");
            const QString text = kind == 2   ? scarce
                                 : kind == 3 ? QStringLiteral(u"\u03B1\u03B2\u03B3\u03B4\u03B5")
                                             : BudgetFiles::TwelveScripts();
            records += FontOf(3, -16, 5 + fresh % 20, 100 + fresh / 20 % 800, 0, face) + Select(3) +
                       EmfBytes::TextW({(i * 37) % 1000, 20 + (i * 13) % 1400}, text);
        }
        return Emf2000(records);
    });
}
BENCHMARK(TextFallback)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Lines through many scripts in a font made once (Qt shapes each run of
// one script on its own): 0 a word of each of ten scripts (Latin, Greek,
// Cyrillic, Armenian, Devanagari as boxes, Thai, Georgian, Hangul, kana,
// Chinese); 1 200 characters of Latin and Greek taking turns; 2 the twelve
// scripts with Hebrew and Arabic, laid out both ways a word at a time.
void TextScriptRuns(benchmark::State& state) {
    const int kind = int(state.range(0));
    QStringList words = BudgetFiles::TwelveScripts().split(QLatin1Char(' '));
    words.removeAt(5); // Arabic
    words.removeAt(4); // Hebrew
    QString text = kind == 2 ? BudgetFiles::TwelveScripts() : words.join(QLatin1Char(' '));
    if (kind == 1) {
        text.clear();
        for (int i = 0; i < 100; ++i)
            text += QChar(char16_t(u'a' + i % 26)) + QString(QChar(char16_t(0x3B1 + i % 24)));
    }
    QByteArray records = FontOf(3, -16, 0, 400, 0, QStringLiteral("Liberation Sans")) + Select(3) +
                         Record(EmfBytes::SetBkMode, {1});
    for (int i = 0; i < 1000; ++i)
        records += EmfBytes::TextW({(i * 37) % 1000, 20 + (i * 13) % 1400}, text);
    Units(state, Emf2000(records));
}
BENCHMARK(TextScriptRuns)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ---- fills of other brushes and modes

// Rectangles filled with a hatch over the background (0), an 8 x 8 bitmap
// (1), a monochrome bitmap of 1024 x 1024 pixels (2, small rectangles), and
// a solid brush under R2_XORPEN (3).
void BrushFills(benchmark::State& state) {
    using namespace EmfBytes;
    const int kind = int(state.range(0));
    QByteArray records = Select(NullPen);
    switch (kind) {
    case 0:
        records += Brush(1, 2, 0xFF0000, 4) + Select(1) + Record(SetBkMode, {2});
        break;
    case 1: {
        const QByteArray dib = Bitmap24(8, 8);
        records += DibBrush(1, dib, 40) + Select(1);
        break;
    }
    case 2: {
        const QByteArray dib = Dib(1024, 1024, 1, {0, 0xFFFFFF}, QByteArray(128 * 1024, '\x5A'));
        records += Record(CreateMonoBrush, Values({1, 0, 32, 48, 80, dib.size() - 48}) + dib) + Select(1);
        break;
    }
    default:
        records += Brush(1, 0, 0x0000FF) + Select(1) + Record(SetRop2, {7});
        break;
    }
    if (kind == 2) {
        for (int i = 0; i < 1000; ++i)
            records += Record(Rectangle,
                              {(i * 37) % 1990, (i * 11) % 1490, (i * 37) % 1990 + 8, (i * 11) % 1490 + 8});
    } else {
        records += Record(Rectangle, {100, 100, 1900, 1400}).repeated(100);
    }
    Units(state, Emf2000(records));
}
BENCHMARK(BrushFills)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// ---- pens

// Lines across the picture of a geometric pen 5 units wide with dashes and
// gaps of so many units.
void WideDashes(benchmark::State& state) {
    using namespace EmfBytes;
    const int dash = int(state.range(0));
    QByteArray records = ExtPen(1, 0x10000 | 0x200 | 7, 5, 0, {dash, dash}) + Select(1);
    std::mt19937 random(96);
    for (int i = 0; i < 200; ++i)
        records += Record(MoveToEx, {0, int(random() % 1500)}) + Record(LineTo, {1999, int(random() % 1500)});
    Units(state, Emf2000(records));
}
BENCHMARK(WideDashes)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// A polyline turning sharply to and fro in a pen 40 units wide with mitred
// joins, under a miter limit of 10 (0) or 10,000 (1).
void MiterJoins(benchmark::State& state) {
    using namespace EmfBytes;
    QList<QPoint> points;
    for (int i = 0; i < 200; ++i)
        points << QPoint(i % 2 ? 1900 : 100, 100 + i * 6);
    Units(state, Emf2000(ExtPen(1, 0x10000 | 0x2000, 40, 0) + Select(1) +
                         Record(SetMiterLimit, {state.range(0) ? 10'000 : 10}) +
                         Points16(Polyline16, points).repeated(10)));
}
BENCHMARK(MiterJoins)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- bitmaps

// A bitmap of 1024 x 1024 pixels drawn onto 200 x 200, whole pixels (0) or
// smoothed (1, HALFTONE).
void BitmapsShrunk(benchmark::State& state) {
    using namespace EmfBytes;
    const QByteArray dib = Bitmap24(1024, 1024);
    Units(state, Emf2000(Record(SetStretchBltMode, {state.range(0) ? 4 : 3}) +
                         StretchDib(QRect(100, 100, 200, 200), dib, 40, 1024, 1024).repeated(10)));
}
BENCHMARK(BitmapsShrunk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Bitmaps of 16 x 16 pixels at their size.
void SmallBitmaps(benchmark::State& state) {
    using namespace EmfBytes;
    const QByteArray dib = Bitmap24(16, 16);
    QByteArray records;
    for (int i = 0; i < 5000; ++i)
        records += StretchDib(QRect((i * 37) % 1980, (i * 11) % 1480, 16, 16), dib, 40, 16, 16);
    Units(state, Emf2000(records));
}
BENCHMARK(SmallBitmaps)->Unit(benchmark::kMillisecond);

// A bitmap of 64 x 64 pixels stretched over 1000 x 1000 by raster
// operations that read the destination: SRCAND (0), SRCINVERT (1); and
// PATBLT of PATINVERT (2) with a hatched brush.
void RasterOperations(benchmark::State& state) {
    using namespace EmfBytes;
    const QByteArray dib = Bitmap24(64, 64);
    QByteArray records =
        EmfRedNoPen() + Record(Rectangle, {0, 0, 2000, 1500}) + Brush(5, 2, 0xFF0000, 5) + Select(5);
    for (int i = 0; i < 10; ++i) {
        const QRect to(50 + i * 50, 50 + i * 30, 1000, 1000);
        switch (state.range(0)) {
        case 0:
            records += StretchDib(to, dib, 40, 64, 64, Metafile::Gdi::SRCAND);
            break;
        case 1:
            records += StretchDib(to, dib, 40, 64, 64, Metafile::Gdi::SRCINVERT);
            break;
        default:
            records += BitBltOf(to, {}, 0, Metafile::Gdi::PATINVERT);
            break;
        }
    }
    Units(state, Emf2000(records));
}
BENCHMARK(RasterOperations)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A 32-bit bitmap of 256 x 256 pixels blended over 1000 x 1000 with a
// constant alpha (0) or its own (1); and left out where it has a colour
// (TRANSPARENTBLT, 2).
void Blends(benchmark::State& state) {
    using namespace EmfBytes;
    QByteArray records = EmfRedNoPen() + Record(Rectangle, {0, 0, 2000, 1500});
    const QByteArray dib32 = Bitmap32(256, 256), dib24 = Bitmap24(256, 256);
    for (int i = 0; i < 10; ++i) {
        const QRect to(50 + i * 50, 50 + i * 30, 1000, 1000);
        if (state.range(0) < 2)
            records += AlphaBlendOf(to, dib32, 40, 256, 256, state.range(0) ? 255 : 128, state.range(0));
        else
            records += TransparentBltOf(to, dib24, 40, 256, 256, 0x000000);
    }
    Units(state, Emf2000(records));
}
BENCHMARK(Blends)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A PNG (0) or JPEG (1) of 1024 x 1024 pixels inside a bitmap, drawn onto
// 8 x 8 pixels: its decoding.
void EmbeddedImages(benchmark::State& state) {
    using namespace EmfBytes;
    QImage image(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const bool png = state.range(0) == 0;
    image.save(&buffer, png ? "PNG" : "JPEG");
    QByteArray dib = Values({40, 1024, 1024});
    Put16(dib, 1);
    Put16(dib, 0);
    PutAll32(dib, {png ? 5 : 4, encoded.size(), 0, 0, 0, 0});
    dib += encoded;
    Units(state, Emf2000(StretchDib(QRect(10, 10, 8, 8), dib, 40, 1024, 1024).repeated(5)));
}
BENCHMARK(EmbeddedImages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- regions and clips

// Regions of 1,000 small squares: filled (0), framed (1), inverted (2), and
// combined with the clip by XOR (3).
void Regions(benchmark::State& state) {
    using namespace EmfBytes;
    const QByteArray region = RegionData(Squares(1000, 6, 12));
    QByteArray records = EmfRedNoPen();
    QByteArray record;
    switch (state.range(0)) {
    case 0:
        record = Record(FillRgn, Values({0, 0, -1, -1, region.size(), 1}) + region);
        break;
    case 1:
        record = Record(FrameRgn, Values({0, 0, -1, -1, region.size(), 1, 2, 2}) + region);
        break;
    case 2:
        record = Record(InvertRgn, Values({0, 0, -1, -1, region.size()}) + region);
        break;
    default:
        record = Record(ExtSelectClipRgn, Values({region.size(), 3}) + region);
        break;
    }
    Units(state, Emf2000(records + record.repeated(100)));
}
BENCHMARK(Regions)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Clip paths of 20 points each combined by XOR, as Qt's boolean operations
// on paths combine them (beyond 256 segments their bounds are taken), a
// small rectangle drawn under each.
void ClipPathsCombined(benchmark::State& state) {
    using namespace EmfBytes;
    QByteArray records = EmfRedNoPen();
    for (int i = 0; i < 200; ++i)
        records += Record(BeginPath, {}) + Points16(Polygon16, Zigzag(20, 1000, quint32(i))) +
                   Record(EndPath, {}) + Record(SelectClipPath, {i % 8 ? 3 : 5}) +
                   Record(Rectangle, {500, 500, 510, 510});
    Units(state, Emf2000(records));
}
BENCHMARK(ClipPathsCombined)->Unit(benchmark::kMillisecond);

// Clip rectangles of a unit excluded one after another (EXCLUDECLIPRECT),
// then a bitmap over the picture, 1024 pixels square: down a diagonal, a
// unit a pixel (0) or 16 units a pixel (1, BudgetFiles::Staircase); on a
// grid of holes 8 pixels apart, as many in a row as 128 (2); at random,
// 1 to 64 pixels a side (3); and intersected (INTERSECTCLIPRECT) with
// rectangles shrinking about the middle (4).
QByteArray ClipRectangles(int kind, int count) {
    if (kind == 1)
        return BudgetFiles::Staircase(count);
    if (kind == 2)
        return BudgetFiles::HoleGrid(count);
    std::mt19937 random(97);
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        int left = i % 1024, top = i % 1024, right = left + 1, bottom = top + 1;
        if (kind == 3) {
            left = int(random() % 1000);
            top = int(random() % 1000);
            right = left + 1 + int(random() % 64);
            bottom = top + 1 + int(random() % 64);
        } else if (kind == 4) {
            left = top = (i * 512 / count);
            right = bottom = 1024 - left;
        }
        records += WmfRec(kind == 4 ? 0x0416 : 0x0415, {bottom, right, top, left});
    }
    std::vector<std::vector<quint32>> rows(64, std::vector<quint32>(64, 0x3366CC));
    records += WmfStretchDib(Dib24(rows), 64, 64, 0, 0, 1024, 1024);
    return WmfPicture(records, 1024, 1024, 2);
}
void ClipRectanglesExcluded(benchmark::State& state) {
    Units(state, ClipRectangles(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(ClipRectanglesExcluded)
    ->Args({0, 16'000})
    ->Args({1, 16'000})
    ->Args({2, 4000})
    ->Args({2, 16'000})
    ->Args({3, 16'000})
    ->Args({4, 16'000})
    ->Unit(benchmark::kMillisecond);

// ---- pens and gradients under clips of many spans

// A clip of many spans in every row over a picture of so many pixels: none
// (0); a comb of upright stripes 2 pixels wide every 4 (1, a region); a
// path of 125 upright rectangles across the picture (2); the same path
// intersected with a second one of others (3).
QByteArray ManySpans(int kind, int width = 2000, int height = 1500) {
    using namespace EmfBytes;
    switch (kind) {
    case 1: {
        QList<QRect> comb;
        for (int x = 0; x < width; x += 4)
            comb << QRect(x, 0, 2, height);
        const QByteArray region = RegionData(comb);
        return Record(ExtSelectClipRgn, Values({region.size(), 5}) + region);
    }
    case 2:
    case 3: {
        // Upright rectangles, 125 across (Qt makes a clip path of slanted
        // edges crossing every row at a cost of its own, charged as a fill).
        QByteArray records;
        const int step = std::max(4, width / 125);
        for (int path = 0; path < (kind == 3 ? 2 : 1); ++path) {
            records += Record(BeginPath, {});
            for (int x = path * step / 4; x < width; x += step)
                records += Record(Rectangle, {x, 0, x + step / 2, height});
            records += Record(EndPath, {}) + Record(SelectClipPath, {path ? 1 : 5});
        }
        return records;
    }
    default:
        return {};
    }
}

// A pen of each kind: 0 a pixel, solid; 1 a pixel, dotted (its gaps drawn
// too, opaque); 2 a geometric pen 9 wide of flat ends; 3 the same dashed;
// 4 of the user's dashes {2, 2}, 3 wide, flat ends; 5 9 wide, round ends
// and joins; 6 dashed, 9 wide, round ends.
QByteArray PenKind(int kind) {
    using namespace EmfBytes;
    using namespace Metafile::Gdi;
    switch (kind) {
    case 0:
        return Pen(1, 0, 1, 0xFF0000) + Select(1);
    case 1:
        return Pen(1, PS_DOT, 1, 0xFF0000) + Select(1);
    case 2:
        return ExtPen(1, PS_GEOMETRIC | PS_ENDCAP_FLAT, 9, 0xFF0000) + Select(1);
    case 3:
        return ExtPen(1, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH, 9, 0xFF0000) + Select(1);
    case 4:
        return ExtPen(1, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_USERSTYLE, 3, 0xFF0000, {2, 2}) + Select(1);
    case 5:
        return ExtPen(1, PS_GEOMETRIC, 9, 0xFF0000) + Select(1);
    default:
        return ExtPen(1, PS_GEOMETRIC | PS_DASH, 9, 0xFF0000) + Select(1);
    }
}

// Lines nearly level across the picture (each row met along its length),
// one line a record (0) or polylines of 20 points (1), or polylines of 20
// points zigzagging steeply down the picture (2), in a pen of each kind
// under a clip of each kind (selected once).
void ClippedPens(benchmark::State& state) {
    using namespace EmfBytes;
    const int pen = int(state.range(0)), clip = int(state.range(1)), shape = int(state.range(2));
    QByteArray records = ManySpans(clip) + PenKind(pen);
    for (int i = 0; i < 100; ++i) {
        const int y = 20 + (i * 37) % 1440;
        if (shape == 0) {
            records += Record(MoveToEx, {0, y}) + Record(LineTo, {1999, y + 7});
        } else if (shape == 1 || i % 10 == 0) {
            QList<QPoint> points;
            for (int k = 0; k < 20; ++k)
                points << QPoint(k * 105, shape == 1 ? y + (k % 2) * 7 : 20 + (k % 2) * 1400);
            records += Points16(Polyline16, points);
        }
    }
    Units(state, Emf2000(records));
}
BENCHMARK(ClippedPens)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3}, {0, 1, 2}})
    ->ArgNames({"pen", "clip", "shape"})
    ->Unit(benchmark::kMillisecond);

// Gradients of slivers and small shapes (GRADIENTFILL) over a picture of
// so many pixels square, under a clip of each kind (ManySpans), through a
// world transform of a sixteenth (a pixel is 16 units): 0 triangles from
// corner to corner of almost no area (a sixteenth of a pixel), their
// pixels along the diagonal; 1 200,000 triangles of a sixteenth of a
// pixel, 10,000 in a record; 2 triangles from corner to corner beside the pixels'
// middles, covering none; rectangles a pixel wide and the picture high
// shaded across (3) and down (4); a pixel high and the picture wide, across
// (5) and down (6); 7 triangles over half the picture; 8 slivers a pixel
// wide down a fifth of the picture, as an Office chart draws its lines
// (the clip selected again before each record of 20); 9 small triangles,
// the clip selected again before each.
QByteArray GradientShapes(int kind, int clip, int side) {
    using namespace EmfBytes;
    const int s = 16 * side;
    QByteArray records =
        ManySpans(clip, side, side) +
        Record(SetWorldTransform, Values({FloatBits(1.0F / 16), 0, 0, FloatBits(1.0F / 16), 0, 0}));
    const auto triangles = [&](const QList<TVertex>& vertices, int count) {
        QList<quint32> indices;
        for (int i = 0; i < count; ++i)
            indices << 0 << 1 << 2;
        return Gradient(2, vertices, indices);
    };
    // Some 100,000,000 units of their charge, so that the shapes' work
    // outweighs the picture's own image: a sliver's rows about 4 units each,
    // a triangle's pixels 2 a unit.
    const int many = std::max(4, int(100'000'000LL / (4 * qint64(side))));
    switch (kind) {
    case 7:
        records += triangles({{{0, 0}, 0xFF0000}, {{s, 0}, 0x00FF00}, {{0, s}, 0x0000FF}},
                             std::max(4, int(100'000'000LL * 4 / (qint64(side) * side))));
        break;
    case 8:
    case 9: {
        const QByteArray clipped = ManySpans(clip, side, side);
        const int length = kind == 8 ? side / 5 : 4;
        // The clip's coverage made again for each record: its pixels some
        // 20 a unit.
        // (A clip path's records again before each: the bytes within MaxBytes.)
        const int count =
            kind == 8 ? std::max(1, std::min(clip == 2 ? 2000 : 1'000'000, 100'000'000 / 20 / (4 * length)))
            : clip    ? std::max(4, int(100'000'000LL * 20 / (qint64(side) * side)))
                      : 100'000;
        for (int r = 0; r < count; ++r) {
            QList<TVertex> vertices;
            QList<quint32> indices;
            for (int i = 0; i < (kind == 8 ? 20 : 1); ++i) {
                const int x = ((r * 20 + i) * 37 * 16) % (s - 16 * length),
                          y = ((r * 20 + i) * 11 * 16) % (s - 16 * length);
                const int wide = kind == 8 ? 0 : 16 * length;
                vertices << TVertex{{x, y}, 0xFF0000} << TVertex{{x + 16 + wide, y}, 0x00FF00}
                         << TVertex{{x + 16 * length / 3, y + 16 * length}, 0x0000FF};
                indices << quint32(3 * i) << quint32(3 * i + 1) << quint32(3 * i + 2);
            }
            records += clipped + Gradient(2, vertices, indices);
        }
        break;
    }
    case 0:
        records +=
            triangles({{{0, 0}, 0xFF0000}, {{s, s - 16}, 0x00FF00}, {{s - 1, s - 17}, 0x0000FF}}, many);
        break;
    case 1:
        for (int r = 0; r < 20; ++r) {
            QList<TVertex> vertices;
            QList<quint32> indices;
            for (int i = 0; i < 10'000; ++i) {
                const int x = (i * 37 * 16 + r * 5) % s, y = (i * 11 * 16 + r * 3) % s;
                vertices << TVertex{{x, y}, 0xFF0000} << TVertex{{x + 1, y}, 0x00FF00}
                         << TVertex{{x, y + 1}, 0x0000FF};
                indices << quint32(3 * i) << quint32(3 * i + 1) << quint32(3 * i + 2);
            }
            records += Gradient(2, vertices, indices);
        }
        break;
    case 2:
        records += triangles({{{0, 4}, 0xFF0000}, {{s, s + 4}, 0x00FF00}, {{s, s + 5}, 0x0000FF}}, many);
        break;
    default: {
        const bool upright = kind < 5;
        QList<TVertex> vertices;
        QList<quint32> indices;
        for (int i = 0; i < 1000; ++i) {
            const int at = (i * 16 * 7) % s;
            vertices << TVertex{upright ? QPoint(at, 0) : QPoint(0, at), 0xFF0000}
                     << TVertex{upright ? QPoint(at + 16, s) : QPoint(s, at + 16), 0x0000FF};
            indices << quint32(2 * i) << quint32(2 * i + 1);
        }
        // Columns under a clip cross all its spans in every row: fewer.
        records +=
            Gradient(kind == 3 || kind == 5 ? 0 : 1, vertices, indices)
                .repeated(std::max(1, int(100'000LL / (200 + side / 6) / (clip && upright ? 100 : 1))));
        break;
    }
    }
    return EmfBytes::Picture(records, side, side);
}
void GradientSlivers(benchmark::State& state) {
    Units(state, GradientShapes(int(state.range(0)), int(state.range(1)), int(state.range(2))));
}
BENCHMARK(GradientSlivers)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2}, {4096, 256}})
    ->ArgNames({"kind", "clip", "side"})
    ->Unit(benchmark::kMillisecond);

// Fills whose edges reach so many pictures' heights (0, 1, 100) beyond a
// picture of 2000 x 1500 (POLYGON, 32-bit points): 0 slivers slanted from
// above the picture to below it, a few pixels across; 1 upright bars from
// above to below; 2 triangles nearly level reaching as far beyond the left
// and right sides; 3 triangles of one long slanted edge beside the picture
// (left of it) from above to below and two into the middle; 4 triangles of
// an upright edge from above to below and two into the picture; 5 bars of
// a step in the middle, from above to below, all their edges upright or
// level; 6 slivers at 45 degrees from above and left to below and right;
// 7 ellipses 40 pixels high reaching as far beyond the left and right sides
// (their flat curves' pieces in the same rows).
QByteArray FarEdges(int kind, int reach) {
    using namespace EmfBytes;
    const int w = 2000, h = 1500, r = reach * h;
    QByteArray records = EmfRedNoPen();
    const int count = reach > 1 ? 4 : 200;
    for (int i = 0; i < count; ++i) {
        const int x = 5 + (i * 97) % (w - 20), y = 5 + (i * 37) % (h - 10);
        QList<QPoint> points;
        switch (kind) {
        case 0:
            points = {{x, -r}, {x + 7, h + r}, {x + 9, h + r}};
            break;
        case 1:
            points = {{x, -r}, {x + 2, -r}, {x + 2, h + r}, {x, h + r}};
            break;
        case 2:
            points = {{-r, y}, {w + r, y + 5}, {w + r, y}};
            break;
        case 3:
            points = {{-100, -r}, {-90 + i % 10, h + r}, {w / 2, y}};
            break;
        case 4:
            points = {{x, -r}, {x, h + r}, {x + 40, y}};
            break;
        case 5:
            points = {{x, -r}, {x + 2, -r}, {x + 2, y}, {x + 4, y}, {x + 4, h + r}, {x, h + r}};
            break;
        case 6: // slivers at 45 degrees, from above and left to below and right
            points = {{x - r - h, -r}, {x + 9 + h + r, h + r}, {x + 4 + h + r, h + r}};
            break;
        default: // ellipses 40 pixels high reaching as far beyond the left and right sides
            records += Record(Ellipse, {-r, y - 20, w + r, y + 20});
            continue;
        }
        records += Points32(Polygon, points);
    }
    return Emf2000(records);
}
void FarFills(benchmark::State& state) {
    Units(state, FarEdges(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(FarFills)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 100}})
    ->ArgNames({"kind", "reach"})
    ->Unit(benchmark::kMillisecond);

// Wide pens whose outlines reach far beyond the picture: a polygon of 40
// points zigzagging across 1000 x 1000 pixels in a pen 50 wide through a comb
// of excluded stripes, every fifth point so many rows below the picture (0,
// 1,000, 30,000); polylines of 150 points under a window a unit wide (64 x
// 48 pixels, a unit 64 across) spread over so many units each way.
void FarWidePens(benchmark::State& state) {
    const int kind = int(state.range(0)), reach = int(state.range(1));
    Units(state,
          kind == 0 ? BudgetFiles::CombWidePolygon(40, reach) : BudgetFiles::SquashedPolylines(4, reach));
}
BENCHMARK(FarWidePens)
    ->Args({0, 0})
    ->Args({0, 1000})
    ->Args({0, 30'000})
    ->Args({1, 1000})
    ->Args({1, 30'000})
    ->ArgNames({"kind", "reach"})
    ->Unit(benchmark::kMillisecond);

// Text under a clip of each kind (ManySpans over 2048 x 1536 pixels: none, a
// comb of 512 stripes, a clip path of 125 rectangles, two such paths
// intersected): 2,000 short texts of two glyphs all over the picture (0),
// 70 lines of 150 glyphs (1), in a font of 20 pixels, transparent.
void ClippedText(benchmark::State& state) {
    const int shape = int(state.range(0)), clip = int(state.range(1));
    QByteArray records = ManySpans(clip, 2048, 1536) +
                         FontOf(3, -20, 0, 400, 0, QStringLiteral("DejaVu Sans")) + Select(3) +
                         Record(EmfBytes::SetBkMode, {1});
    const QString line =
        QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(4).left(150);
    for (int i = 0; i < (shape == 0 ? 2000 : 70); ++i)
        records += shape == 0 ? EmfBytes::TextW({(i * 97) % 2000, 20 + (i * 37) % 1500}, QStringLiteral("ab"))
                              : EmfBytes::TextW({4, 20 + i * 21}, line);
    Units(state, EmfBytes::Picture(records, 2048, 1536, 64));
}
BENCHMARK(ClippedText)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->ArgNames({"shape", "clip"})
    ->Unit(benchmark::kMillisecond);

// Fills of every kind over most of the picture (1800 x 1300 of 2000 x
// 1500), 30 of them, under a clip of each kind (ManySpans: none, a comb of
// 500 stripes, a clip path of 125 rectangles): 0 a rectangle, solid; 1 an
// ellipse; 2 a hatch over the background; 3 a pattern brush of 8 x 8; 4 a
// solid brush under R2_XORPEN; a region of 100 bars filled (5), framed
// (6), painted (7), inverted (8); gradient rectangles (9) and triangles
// (10); an empty text's opaque rectangle (11); a text of two characters
// clipped to its rectangle (12); a bitmap of 64 x 64 stretched over it
// (13), by SRCAND (14); PATINVERT of a hatch (15); a bitmap of its own
// alpha blended (16); TRANSPARENTBLT (17); a text of three glyphs of 400
// pixels (outlines) over an opaque background (18); XOR fills and solid
// ones taking turns (19: antialiasing switched at each).
QByteArray StripedFill(int kind, int clip) {
    using namespace EmfBytes;
    using namespace Metafile::Gdi;
    QByteArray records = ManySpans(clip) + EmfRedNoPen();
    const QRect area(100, 100, 1800, 1300);
    QList<QRect> bars;
    for (int i = 0; i < 100; ++i)
        bars << QRect(area.left(), area.top() + i * 13, area.width(), 8);
    const QByteArray region = RegionData(bars);
    const QByteArray dib24 = Bitmap24(64, 64), dib32 = Bitmap32(64, 64);
    QByteArray record;
    switch (kind) {
    case 0:
        record = Record(Rectangle, {100, 100, 1900, 1400});
        break;
    case 1:
        record = Record(Ellipse, {100, 100, 1900, 1400});
        break;
    case 2:
        records += Brush(3, 2, 0xFF0000, 4) + Select(3) + Record(SetBkMode, {2});
        record = Record(Rectangle, {100, 100, 1900, 1400});
        break;
    case 3:
        records += DibBrush(3, Bitmap24(8, 8), 40) + Select(3);
        record = Record(Rectangle, {100, 100, 1900, 1400});
        break;
    case 4:
        records += Record(SetRop2, {7});
        record = Record(Rectangle, {100, 100, 1900, 1400});
        break;
    case 5:
        record = Record(FillRgn, Values({0, 0, -1, -1, region.size(), 1}) + region);
        break;
    case 6:
        record = Record(FrameRgn, Values({0, 0, -1, -1, region.size(), 1, 2, 2}) + region);
        break;
    case 7:
        record = Record(PaintRgn, Values({0, 0, -1, -1, region.size()}) + region);
        break;
    case 8:
        record = Record(InvertRgn, Values({0, 0, -1, -1, region.size()}) + region);
        break;
    case 9:
        record = Gradient(0, {{{100, 100}, 0xFF0000}, {{1900, 1400}, 0x0000FF}}, {0, 1});
        break;
    case 10:
        record = Gradient(2, {{{100, 100}, 0xFF0000}, {{1900, 100}, 0x00FF00}, {{1000, 1400}, 0x0000FF}},
                          {0, 1, 2});
        break;
    case 11:
        record = TextW({100, 100}, {}, {}, ETO_OPAQUE, area);
        break;
    case 12:
        records += FontOf(3, -20, 0, 400, 0, QStringLiteral("DejaVu Sans")) + Select(3);
        record = TextW({1000, 700}, QStringLiteral("ab"), {}, ETO_CLIPPED, area);
        break;
    case 13:
        record = StretchDib(area, dib24, 40, 64, 64);
        break;
    case 14:
        record = StretchDib(area, dib24, 40, 64, 64, SRCAND);
        break;
    case 15:
        records += Brush(3, 2, 0xFF0000, 5) + Select(3);
        record = BitBltOf(area, {}, 0, PATINVERT);
        break;
    case 16:
        record = AlphaBlendOf(area, dib32, 40, 64, 64, 255, true);
        break;
    case 17:
        record = TransparentBltOf(area, dib24, 40, 64, 64, 0x000000);
        break;
    case 18:
        records += FontOf(3, -400, 0, 400, 0, QStringLiteral("DejaVu Sans")) + Select(3) +
                   Record(SetBkMode, {2}) + Record(SetBkColor, {0x00FFFF});
        record = TextW({100, 100}, QStringLiteral("MMM"));
        break;
    default:
        record = Record(SetRop2, {7}) + Record(Rectangle, {100, 100, 1900, 1400}) + Record(SetRop2, {13}) +
                 Record(Rectangle, {100, 100, 1900, 1400});
        break;
    }
    return Emf2000(records + record.repeated(30));
}
void StripedFills(benchmark::State& state) {
    Units(state, StripedFill(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(StripedFills)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 19, 1), {0, 1, 2}})
    ->ArgNames({"kind", "clip"})
    ->Unit(benchmark::kMillisecond);

// Text whose glyphs lie mostly or wholly beyond a picture of 2000 x 1500:
// 0 lines of 2,000 characters in a font of 20 pixels from the left edge
// (most run past the right one); 1 the same wholly left of the picture;
// 2 lines of 300 characters of 200 pixels (drawn as outlines) from the
// left edge, 3 wholly beyond; 4 lines of 100 characters of 3,000 pixels;
// 5 lines of 50 characters of 20 pixels, each at an escapement of its own;
// 6 the same of 40 pixels under a mapping three times wider than high
// (sheared: Qt draws them as outlines); 7 lines of 2,000 characters with
// their advances given (a text each); 8 lines of 300 characters of 200
// pixels into a path, filled; 9 the lines of 0 clipped to a small
// rectangle.
QByteArray TextBeyondPicture(int kind) {
    using namespace EmfBytes;
    using namespace Metafile::Gdi;
    const QString latin = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    const auto line = [&](int length) { return latin.repeated(length / latin.size() + 1).left(length); };
    QByteArray records = Record(SetBkMode, {1});
    const auto font = [&](int height, int escapement = 0) -> QByteArray {
        return Font(3, -height, QStringLiteral("DejaVu Sans"), 400, escapement) + Select(3);
    };
    switch (kind) {
    case 0:
    case 1:
    case 9:
        records += font(20);
        for (int i = 0; i < 60; ++i)
            records += TextW({kind == 1 ? -1'000'000 : 10, 20 + i * 24}, line(2000), {},
                             kind == 9 ? quint32(ETO_CLIPPED) : 0U, QRect(500, 500, 300, 300));
        break;
    case 2:
    case 3:
    case 8:
        records += font(200);
        for (int i = 0; i < 20; ++i) {
            const QByteArray text = TextW({kind == 3 ? -1'000'000 : 10, 200 + (i % 6) * 200}, line(300));
            records += kind == 8 ? Record(BeginPath, {}) + text + Record(EndPath, {}) + Record(FillPath, {0, 0, -1, -1})
                                 : text;
        }
        break;
    default:
        records += font(3000);
        for (int i = 0; i < 10; ++i)
            records += TextW({10, 1000}, line(100));
        break;
    case 5:
    case 6:
        if (kind == 6)
            records += Record(SetMapMode, {8}) + Record(SetWindowExtEx, {1000, 1000}) +
                       Record(SetViewportExtEx, {3000, 1000});
        for (int i = 0; i < 400; ++i)
            records += font(kind == 5 ? 20 : 40, 10 + i * 7) + TextW({kind == 5 ? 1000 : 333, 750}, line(50));
        break;
    case 10:
    case 11:
    case 12: {
        // Glyphs of many slanted edges drawn as outlines: 30 texts of three
        // 'M's of 400 pixels within the picture (10), of one of 4,000 pixels
        // whose middle the picture cuts (11), of three of 600 pixels whose
        // top 48 rows alone lie within it (12).
        const int height = kind == 10 ? 400 : kind == 11 ? 4000 : 600;
        records += font(height);
        const QByteArray text = TextW({10, kind == 10 ? 100 : kind == 11 ? -1300 : 1452},
                                      kind == 11 ? QStringLiteral("M") : QStringLiteral("MMM"));
        records += text.repeated(30);
        break;
    }
    case 7: {
        records += font(20);
        const QList<int> dx(2000, 11);
        for (int i = 0; i < 60; ++i)
            records += TextW({10, 20 + i * 24}, line(2000), dx);
        break;
    }
    }
    return Emf2000(records);
}
void TextBeyond(benchmark::State& state) {
    const int kind = int(state.range(0));
    Units(state, TextBeyondPicture(kind));
}
BENCHMARK(TextBeyond)->DenseRange(0, 12)->ArgNames({"kind"})->Unit(benchmark::kMillisecond);

// ---- paths

// A path of 1,000 points crossing the picture widened by a pen 50 units
// wide (0) or flattened (1, of curves), then dropped.
void PathsMade(benchmark::State& state) {
    using namespace EmfBytes;
    const bool widen = state.range(0) == 0;
    const QList<QPoint> points = Zigzag(999, 1000);
    const QByteArray path = Record(BeginPath, {}) + Record(MoveToEx, {0, 0}) +
                            Points16(widen ? PolylineTo16 : PolyBezierTo16, points) + Record(EndPath, {}) +
                            Record(widen ? quint32(WidenPath) : 65, {}) + Record(68, {});
    Units(state, Emf2000(Pen(1, 0, 50, 0) + Select(1) + path.repeated(10)));
}
BENCHMARK(PathsMade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
    const TMeasured m = Measure(
        state, [&] { return bytes; }, Metafile::MaxWork);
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

// Hostile pictures of the kinds charged since the units follow each step's
// cost, 4096 pixels square unless said: texts each in a face of its own (no
// run has asked for them), empty texts whose opaque rectangle covers the
// picture, small rectangles filled with a monochrome bitmap of 1024 x 1024
// pixels, bands of slanted edges across the picture, nearly level triangles
// going right, bitmaps worked by SRCINVERT over the picture, Chinese text
// of glyphs new to a font, text of bytes in Shift-JIS.
QByteArray Emf4096(const QByteArray& records) {
    return EmfBytes::Picture(records, 4096, 4096, 64);
}

QByteArray NewFaces(int count) {
    QByteArray records;
    for (int i = 0; i < count; ++i)
        records += FontOf(3, -20, 0, 400, 0x12, QStringLiteral("Hostile Face %1").arg(i)) + Select(3) +
                   EmfBytes::TextW({(i * 37) % 4000, 20 + (i * 13) % 4000}, QStringLiteral("a"));
    return Emf4096(records);
}

QByteArray OpaqueTexts(int count) {
    return Emf4096(
        FontOf(3, -20, 0, 400, 0, QStringLiteral("DejaVu Sans")) + Select(3) +
        EmfBytes::TextW({10, 20}, QString(), {}, Metafile::Gdi::ETO_OPAQUE, QRect(0, 0, 4096, 4096))
            .repeated(count));
}

QByteArray PatternFills(int count) {
    using namespace EmfBytes;
    const QByteArray dib = Dib(1024, 1024, 1, {0, 0xFFFFFF}, QByteArray(128 * 1024, '\x5A'));
    QByteArray records = Select(NullPen) +
                         Record(CreateMonoBrush, Values({1, 0, 32, 48, 80, dib.size() - 48}) + dib) +
                         Select(1);
    for (int i = 0; i < count; ++i)
        records +=
            Record(Rectangle, {(i * 37) % 4000, (i * 11) % 4000, (i * 37) % 4000 + 8, (i * 11) % 4000 + 8});
    return Emf4096(records);
}

QByteArray SlantedBands(int count) {
    QByteArray records = EmfRedNoPen();
    for (int i = 0; i < count; ++i)
        records += EmfBytes::Points16(
            EmfBytes::Polygon16,
            {{0, i % 100}, {4095, 3900 + i % 100}, {4095, 3909 + i % 100}, {0, 9 + i % 100}});
    return Emf4096(records);
}

QByteArray RightwardTriangles(int count) {
    QByteArray records = EmfRedNoPen();
    for (int i = 0; i < count; ++i) {
        const int y = 10 + (i * 7) % 4000;
        records += EmfBytes::Points16(EmfBytes::Polygon16, {{10, y}, {1410, y + 5}, {1410, y}});
    }
    return Emf4096(records);
}

QByteArray InvertedBlits(int count) {
    using namespace EmfBytes;
    return Emf4096(EmfRedNoPen() + Record(Rectangle, {0, 0, 4096, 4096}) +
                   StretchDib(QRect(0, 0, 4096, 4096), Bitmap24(64, 64), 40, 64, 64, Metafile::Gdi::SRCINVERT)
                       .repeated(count));
}

QByteArray NewGlyphs(int lines) {
    QByteArray records = FontOf(3, -40, 17, 400, 0, QStringLiteral("Droid Sans Fallback")) + Select(3);
    for (int line = 0; line < lines; ++line) {
        QString text;
        for (int i = 0; i < 100; ++i)
            text += QChar(char16_t(0x4E00 + (line * 100 + i) % 20'000));
        records += EmfBytes::TextW({0, 40 + line * 41 % 4000}, text);
    }
    return Emf4096(records);
}

QByteArray CodePageTexts(int count) {
    QByteArray records = MetafileBytes::WmfRecWith(0x02FB, {-12, 0, 0, 0, 400},
                                                   QByteArray(3, '\0') + char(128) + QByteArray(4, '\0') +
                                                       QByteArray("DejaVu Sans").leftJustified(32, '\0')) +
                         WmfRec(0x012D, {0});
    for (int i = 0; i < count; ++i)
        records += WmfText(0, 12 + i * 20 % 4000, QByteArray("\x82\xa0\x82\xa2").repeated(500));
    return WmfPicture(records, 4096, 4096, 2);
}

BENCHMARK_CAPTURE(Budget, NewFaces, NewFaces(20'000))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Budget, OpaqueTexts, OpaqueTexts(20'000))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Budget, PatternFills, PatternFills(20'000))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Budget, SlantedBands, SlantedBands(20'000))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Budget, RightwardTriangles, RightwardTriangles(100'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, InvertedBlits, InvertedBlits(2000))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Budget, NewGlyphs, NewGlyphs(2000))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Budget, CodePageTexts, CodePageTexts(2000))->Unit(benchmark::kMillisecond)->Iterations(1);

// Honest line art near the edge (the tests reach theirs within a budget
// made small): 20,000 long lines at 2000 x 1500 pixels, drawn within some
// three quarters of MaxWork.
BENCHMARK_CAPTURE(Budget, LongLines20000, MetafileBytes::WmfLongLines(20'000, 2000, 1500))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// 40 DIB pattern brushes of 4096 pixels square in 4.9 KB: refused by the
// drawing's memory at the third.
BENCHMARK_CAPTURE(Budget, PatternBrushes, BudgetFiles::PatternBrushes(40, 4096, true))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Triangles shaded over all of a picture 4096 pixels square, 2,000 of them.
BENCHMARK_CAPTURE(Budget, GradientTriangles,
                  EmfBytes::Picture(EmfBytes::Gradient(
                                        2, {{{0, 0}, 0xFF0000}, {{8192, 0}, 0x00FF00}, {{0, 8192}, 0x0000FF}},
                                        {0, 1, 2})
                                        .repeated(2000),
                                    4096, 4096))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The pictures of the budget's tests (tests/support/BudgetFiles.h), each
// decided within the budget: states saved in a path bracket of a path of
// 100,000 points, a staircase of 16,000 excluded clip rectangles then a
// bitmap, a WMF without a window (five rectangles of 30,000 units, 300
// lines of text, 10,000 long lines), a font stretched 37 times wider than
// high (a WMF, an EMF), texts through twelve scripts each in a face of its
// own (200, and 2,000 in faces no run has asked for) and 12,000 Shift-JIS
// texts each in a font made for it.
BENCHMARK_CAPTURE(Budget, SavedPaths, BudgetFiles::SavedPaths(1000, 100'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, Staircase, BudgetFiles::Staircase(16'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, HoleGrid, BudgetFiles::HoleGrid(16'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, WindowlessRectangles, BudgetFiles::WindowlessRectangles())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, WindowlessTexts, BudgetFiles::WindowlessTexts(300))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, WindowlessLines, BudgetFiles::WindowlessLines(10'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, DestinationInverted, BudgetFiles::DestinationInverted(60))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, AndedBitmaps, BudgetFiles::AndedBitmaps(10))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, MonoPatternEmf, BudgetFiles::MonoPatternEmf(4096, 100))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, MonoPatternWmf, BudgetFiles::MonoPatternWmf(4096, 100))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, DottedWidePen, BudgetFiles::DottedWidePen(100))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, StretchedWmf, BudgetFiles::StretchedWmf())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, StretchedEmf, BudgetFiles::StretchedEmf())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, FallbackTexts200, BudgetFiles::FallbackTexts(200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, FallbackTexts2000, BudgetFiles::FallbackTexts(2000, 1))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, DoubleByteTexts, BudgetFiles::DoubleByteTexts(12'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Where Qt's work grows with more than one shape's pixels (BudgetFiles):
// a comb of 512 stripes over 2048 rows selected again before each of 2,000
// small rectangles, 2,000 thin lines nearly level under it, 4,000 polylines
// of 20 points nearly level in a geometric pen 3 pixels wide of dashes {2,
// 2}, 100,000 gradients a pixel wide and 4096 pixels high.
BENCHMARK_CAPTURE(Budget, ReselectedClips, BudgetFiles::ReselectedClips(2000, 2048))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, ThinLinesUnderClip, BudgetFiles::ThinLinesUnderClip(2000, 2048))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, DashedPolylines, BudgetFiles::DashedPolylines(4000, 2048))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, GradientColumns, BudgetFiles::GradientColumns(100'000, 4096))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Fills whose edges reach far beyond the picture (Qt's rasteriser walks them
// whole in every band they reach into): 100 slivers from 100,000 rows above
// a picture of 4096 pixels to as far below, 1,000 triangles nearly level
// reaching a million pixels beyond either side; 4,000 lines of 100
// characters under a comb of 512 stripes over 2048 rows (each glyph
// crosses the spans of its rows).
BENCHMARK_CAPTURE(Budget, FarSlivers, BudgetFiles::FarFills(100, 100'000, 0, 4096))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, FarLevelTriangles, BudgetFiles::FarFills(1000, 1'000'000, 1, 4096))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, TextsUnderClip, BudgetFiles::TextsUnderClip(4000, 2048))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Glyph outlines made only where their ink can land: 100,000 texts of six
// glyphs of 4,000 pixels whose cells lie just below a picture of 1000 x
// 800, 30,000 texts of six glyphs of 20 pixels put in paths there (every
// outline made); wide dashed lines from 120 million pixels left of a
// picture of 1000 (cut to the dashes that land).
BENCHMARK_CAPTURE(Budget, GlyphsBelow, BudgetFiles::GlyphsBelow(100'000, 4000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, GlyphsInPathsBelow, BudgetFiles::GlyphsBelow(30'000, 20, 1))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, FarDashedLines, BudgetFiles::FarDashedLines(2000, 120'000'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Wide pens reaching far beyond the picture: polygons of 40 points through
// a comb of stripes in a pen 50 wide, every fifth point 30,000 rows below a
// picture of 100 pixels; polylines under a window a unit wide spread over
// 30,000 units each way.
BENCHMARK_CAPTURE(Budget, CombWidePolygons, BudgetFiles::CombWidePolygon(40, 30'000, 100, 10))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, SquashedPolylines, BudgetFiles::SquashedPolylines(20, 30'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Texts of 2,000 Chinese characters of 4,000 pixels starting 8,000,000
// pixels left of a picture of 4096 (1, 8, 20 of them), 150 of 65 pixels
// from its left edge; a comb of 200 excluded stripes under a polygon of 400
// points in a pen 50 wide reaching 30,000 units above and below it; 150
// ellipses of a window 16 units high (1.3 million pixels high, the picture
// their top), 5 of a window 2 units wide (8 million pixels wide), and
// chords, pies, arcs and rounded rectangles of the same box; 3,000 bitmaps
// of 64 pixels stretched smoothed (HALFTONE) onto 1024, and of 8 pixels onto
// the whole picture.
BENCHMARK_CAPTURE(Budget, ChineseFarLeft1, BudgetFiles::ChineseTexts(1, 2000, 4000, 8'000'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, ChineseFarLeft8, BudgetFiles::ChineseTexts(8, 2000, 4000, 8'000'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, ChineseFarLeft20, BudgetFiles::ChineseTexts(20, 2000, 4000, 8'000'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, Chinese65, BudgetFiles::ChineseTexts(150, 2000, 65, 0))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, CombPolygonBothWays, BudgetFiles::CombPolygonBothWays(400, 30'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, StretchedEllipses, BudgetFiles::StretchedShapes(150, 0, 4096, 16))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, WideEllipses, BudgetFiles::StretchedShapes(5, 0, 2, 16))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, WideEllipsesFlat, BudgetFiles::StretchedShapes(5, 0, 2, 4096))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, StretchedChords, BudgetFiles::StretchedShapes(150, 1, 4096, 16))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, StretchedPies, BudgetFiles::StretchedShapes(150, 2, 4096, 16))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, StretchedArcs, BudgetFiles::StretchedShapes(150, 3, 4096, 16))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, StretchedRoundRects, BudgetFiles::StretchedShapes(150, 4, 4096, 16))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, WideRoundRects, BudgetFiles::StretchedShapes(5, 4, 2, 4096))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, HalftoneBlits, BudgetFiles::HalftoneBlits(3000, 64, 1024))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, HalftoneBlitsOverAll, BudgetFiles::HalftoneBlits(3000, 8, 4096))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// A page of 300,000 gradient slivers at 1024 pixels (an Office chart's
// lines, BudgetFiles), and through a clip path; 6 paths of 8,000 curves
// under a world transform of 20 at 4096 pixels, and at 256 (where each
// path's charge fits and it is drawn).
BENCHMARK_CAPTURE(Budget, GradientSlivers, BudgetFiles::GradientSlivers(300'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, GradientSliversClipped, BudgetFiles::GradientSlivers(300'000, 1024, true))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Budget, CurvesZigzag, EmfBytes::CurvesZigzag())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
void CurvesZigzagSmall(benchmark::State& state) {
    const QByteArray bytes = EmfBytes::CurvesZigzag();
    TMeasured m;
    for (auto _ : state) {
        Metafile::TMetafileBudget budget(Metafile::MaxWork, 0);
        const double start = ProcessSeconds();
        const QImage image = Metafile::RenderWithin(bytes, QSize(256, 256), budget);
        m.Seconds += ProcessSeconds() - start;
        m.Units += double(budget.Used());
        m.Drawn = !image.isNull();
    }
    state.counters["units/us"] = m.Units / (m.Seconds * 1e6);
    state.counters["ms/MaxWork"] = m.Seconds * 1e3 / (m.Units / double(Metafile::MaxWork));
    state.counters["drawn"] = m.Drawn ? 1 : 0;
}
BENCHMARK(CurvesZigzagSmall)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

namespace {
// The costly real-world files (the folder "costly" beside the shared files,
// when there is one): a real chart of 13,640 gradient slivers, a WMF of a
// wide pen's polygon through a clip of 69 stripes, inputs the fuzzer grew;
// each drawn with the whole budget and the clock off ("CostlyUnits/NAME").
const bool CostlyUnitsRegistered = [] {
    const QDir costly(SharedFilesBench::Folder() + QStringLiteral("/../costly"));
    for (const QFileInfo& info : costly.entryInfoList({QStringLiteral("*.wmf"), QStringLiteral("*.emf")},
                                                      QDir::Files | QDir::Readable, QDir::Name)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const std::string name = "CostlyUnits/" + info.fileName().toStdString();
        benchmark::RegisterBenchmark(name.c_str(),
                                     [bytes](benchmark::State& state) {
                                         const TMeasured m = Measure(
                                             state, [&] { return bytes; }, Metafile::MaxWork);
                                         state.counters["units/us"] = m.Units / (m.Seconds * 1e6);
                                         state.counters["share"] = m.Units * 100 /
                                                                   double(state.iterations()) /
                                                                   double(Metafile::MaxWork);
                                         state.counters["drawn"] = m.Drawn ? 1 : 0;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();
} // namespace

namespace {
// The real-world files (SharedFilesBench.h) at their natural size: the units
// each spends and its share of MaxWork ("share", per cent).
void SharedUnits(benchmark::State& state, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the file cannot be read");
        return;
    }
    const QByteArray bytes = file.readAll();
    Units(state, bytes);
    state.counters["share"] = state.counters["units"] * 100 / double(Metafile::MaxWork);
}

const bool SharedUnitsRegistered = [] {
    for (const QFileInfo& info : SharedFilesBench::Files()) {
        const QString path = info.absoluteFilePath();
        const std::string name = "SharedUnits/" + info.fileName().toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [path](benchmark::State& state) {
            SharedUnits(state, path);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
namespace {
// Pictures made to ask 95 to 99 per cent of MaxWork, drawn as the program
// draws them (the units and the clock behind them, 30 s of the process's
// processor time): a rotating world transform, texts each in a face of its
// own, raster operations that read the picture, hatched fills. Each is made
// of so many copies of one step, so many that the units they ask (counted
// first with no limit) come to 97 per cent. Their decision and units must
// be the same on every run, idle or loaded (bench/metafile/near-edge runs
// them so); "share" is the per cent of MaxWork spent, "drawn" the decision,
// "clock" whether the clock decided.
QByteArray Rotating(int count) {
    using namespace EmfBytes;
    QByteArray records = EmfRedNoPen();
    for (int i = 0; i < count; ++i) {
        const double angle = 0.01 * i;
        const float c = float(std::cos(angle)), s = float(std::sin(angle));
        records += Record(SetWorldTransform,
                          Values({FloatBits(c), FloatBits(s), FloatBits(-s), FloatBits(c),
                                  FloatBits(2048 - 2048 * (c - s)), FloatBits(2048 - 2048 * (s + c))})) +
                   Record(Rectangle, {1500, 1500, 2600, 2600});
    }
    return Emf4096(records);
}
QByteArray Inverted(int count) {
    using namespace EmfBytes;
    QByteArray records;
    for (int i = 0; i < count; ++i)
        records += BitBltOf(QRect((i * 37) % 3000, (i * 53) % 3000, 1024, 1024), QByteArray(), 0, 0x00550009);
    return Emf4096(records);
}
QByteArray Hatched(int count) {
    using namespace EmfBytes;
    QByteArray records = Select(NullPen) + Brush(1, 2, 0x00336699, 5) + Select(1);
    for (int i = 0; i < count; ++i)
        records += Record(Rectangle,
                          {(i * 37) % 3000, (i * 53) % 3000, (i * 37) % 3000 + 900, (i * 53) % 3000 + 900});
    return Emf4096(records);
}

qint64 UnitsOf(const QByteArray& bytes) {
    Metafile::TMetafileBudget budget(Metafile::MaxWork * 1000, 0);
    Metafile::RenderWithin(bytes, QSize(), budget);
    return budget.Used();
}

void NearTheEdge(benchmark::State& state, const std::function<QByteArray(int)>& make) {
    // The units are linear in the count: two counts give the slope.
    const qint64 small = UnitsOf(make(10)), large = UnitsOf(make(110));
    const double each = double(large - small) / 100, aim = 0.97 * double(Metafile::MaxWork);
    int count = int((aim - double(small)) / each) + 10;
    // Not quite linear (a turned shape covers other rows): closer in a few
    // steps.
    for (int step = 0; step < 4; ++step) {
        const double units = double(UnitsOf(make(count)));
        if (std::abs(units - aim) < 0.015 * double(Metafile::MaxWork))
            break;
        count = std::max(1, int(count * aim / units));
    }
    const QByteArray bytes = make(count);
    double seconds = 0, share = 0;
    bool drawn = false, clock = false;
    for (auto _ : state) {
        Metafile::TMetafileBudget budget;
        const double start = ProcessSeconds();
        const QImage image = Metafile::RenderWithin(bytes, QSize(), budget);
        seconds += ProcessSeconds() - start;
        share = 100.0 * double(budget.Used()) / double(Metafile::MaxWork);
        drawn = !image.isNull();
        clock = budget.TimedOut();
    }
    state.counters["count"] = count;
    state.counters["share"] = share;
    state.counters["drawn"] = drawn ? 1 : 0;
    state.counters["clock"] = clock ? 1 : 0;
    state.counters["cpu_s"] = seconds / double(state.iterations());
}
BENCHMARK_CAPTURE(NearTheEdge, Rotating, Rotating)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(NearTheEdge, Faces, NewFaces)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(NearTheEdge, RasterOperations, Inverted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(NearTheEdge, Hatched, Hatched)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
