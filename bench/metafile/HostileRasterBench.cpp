// Raster pictures of a few bytes that claim a great deal of work
// (tests/support/HostileRasters.h), through the picture helper and in this
// process as the program decodes them where no helper starts: the
// wall-clock time of the answer, whether it was refused, and the peak of
// resident memory (the helper's, or this process's from before the answer).

#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/PictureHelperServe.h"
#include "tests/support/HostileRasters.h"
#include "tests/support/PictureHelperProcesses.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <functional>

namespace {

namespace HR = HostileRasters;

// One row per picture: the label, a function that builds the bytes, and the size asked for. The
// bytes are made only when a row is run. The row's position is the benchmark's first argument, and
// the registration takes the row count from the array, so a new row is run without further
// changes.
const struct {
    const char* Name;
    std::function<QByteArray()> Make;
    QSize Size; // asked at
} Hostile[] = {
    {"GIF frame of 65535 x 65535 on a screen of 1 x 1",
     [] { return HR::GifOfLongStrings({1, 1}, {0, 0, 65535, 65535}); }, {1, 1}},
    {"GIF frame of 65535 x 65535 on a screen of 1 x 1, interlaced",
     [] { return HR::GifOfLongStrings({1, 1}, {0, 0, 65535, 65535}, true); }, {1, 1}},
    {"GIF frame of 65535 x 20000 on a screen of 4000 x 4000",
     [] { return HR::GifOfLongStrings({4000, 4000}, {0, 0, 65535, 20000}); }, {400, 400}},
    {"JPEG progressive grey of 499 scans claiming 12000 x 12000",
     [] { return HR::JpegOfScans({12000, 12000}, 499); }, {1000, 1000}},
    {"JPEG progressive grey of 8 scans claiming 16384 x 16384",
     [] { return HR::JpegOfScans({16384, 16384}, 8); }, {1000, 1000}},
    // Read by Qt's reader at an eighth, outside the budget.
    {"JPEG baseline grey of 16 x 16 claiming 32000 x 32000",
     [] {
         // A real 16 x 16 picture whose frame header is then overwritten. After the two marker
         // bytes come two of length and one of precision, so height lies at offsets 5 and 6 and
         // width at 7 and 8, high byte first. 32000 is 0x7D00, written as 0x7D and 0x00. The
         // compressed data still holds only 16 x 16 pixels.
         QByteArray jpeg = LargePictures::Jpeg(16, 16, false, true);
         const qsizetype frame = jpeg.indexOf("\xff\xc0");
         jpeg[frame + 5] = char(32000 >> 8);
         jpeg[frame + 6] = char(32000 & 0xFF);
         jpeg[frame + 7] = char(32000 >> 8);
         jpeg[frame + 8] = char(32000 & 0xFF);
         return jpeg;
     },
     {1000, 1000}},
};

// The peak resident memory of this process in bytes, or 0 where the status file cannot be opened
// or has no such line. The kernel gives it in units of 1024 bytes: "VmHWM: 1234 kB" is split at
// the spaces, field 1 is 1234, and the result is 1263616.
qint64 OwnPeak() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.simplified().split(' ').value(1).toLongLong() * 1024;
    return 0;
}

// Writing 5 sets the kernel's peak mark back to the memory resident now. Without it OwnPeak would
// still report the largest earlier picture. If the file cannot be opened, the old mark stays.
void ResetOwnPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Arg 0: the picture; arg 1: 1 through the helper, 0 in this process.
void HostileRaster(benchmark::State& state) {
    const auto& hostile = Hostile[state.range(0)];
    const bool helper = state.range(1) == 1;
    state.SetLabel(std::string(hostile.Name) + (helper ? ", helper" : ", here"));
    const QByteArray bytes = hostile.Make();
    qint64 peak = 0;
    bool refused = false;
    for (auto _ : state) {
        // Ending helpers and resetting the mark happen with the clock stopped, so neither counts
        // towards the answer's time.
        state.PauseTiming();
        PictureHelper::EndIdleHelpers();
        ResetOwnPeak();
        state.ResumeTiming();
        if (helper) {
            PictureHelper::TAsk ask;
            ask.Kind = PictureHelper::TPictureKind::Raster;
            ask.Data = bytes;
            ask.Size = hostile.Size;
            // A null image counts as refused, and one refusal in any iteration keeps the flag set.
            refused = PictureHelper::Answer(ask).Image.isNull() || refused;
        } else {
            PictureHelperFrames::TRequest request;
            request.Kind = PictureHelperFrames::TKind::Raster;
            request.Data = bytes;
            request.Size = hostile.Size;
            refused = PictureHelper::Answer(request).Image.isNull() || refused;
        }
        state.PauseTiming();
        // A helper's peak is read from its own status entry, which exists only as long as the
        // process does, so this must come before helpers are ended again. With several running,
        // the largest peak is kept.
        if (helper) {
            for (const TPictureHelperProcess& process : PictureHelperProcesses())
                peak = std::max(peak,
                                ProcLine(process.Pid, "status", "VmHWM:").split(' ').value(1).toLongLong() * 1024);
        } else {
            peak = std::max(peak, OwnPeak());
        }
        state.ResumeTiming();
    }
    state.counters["bytes KB"] = double(bytes.size()) / 1e3;
    state.counters["peak MB"] = double(peak) / 1e6;
    state.counters["refused"] = refused ? 1 : 0;
}
// Each picture is run twice, first through the helper and then here. Wall-clock time is needed
// because work done in another process does not show in this one's CPU time.
BENCHMARK(HostileRaster)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(Hostile)) - 1, 1), {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

// The units of a raster decoding's budget each kind of picture spends a
// microsecond, decoded in this process at 600 x 600 from 6000 x 6000 (the
// weights of TRasterBudget aim at some 100 a microsecond).
#include "platform/metafile/RasterRead_p.h"
#include "platform/metafile/RasterScale_p.h"
#include "tests/support/LargePictures.h"

namespace {

namespace LP = LargePictures;

const struct {
    const char* Name;
    std::function<QByteArray()> Make;
} Honest[] = {
    {"PNG RGB 8", [] { return LP::Png(6000, 6000, {PNG_COLOR_TYPE_RGB, 8, false, false}); }},
    {"PNG grey 1", [] { return LP::Png(6000, 6000, {PNG_COLOR_TYPE_GRAY, 1, false, false}); }},
    {"PNG RGBA 16", [] { return LP::Png(6000, 6000, {PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false}); }},
    {"GIF of a code a pixel", [] { return LP::Gif(6000, 6000, {}); }},
    {"GIF of long strings", [] { return HR::GifOfLongStrings({6000, 6000}, {0, 0, 6000, 6000}); }},
    {"BMP 8", [] { return LP::Bmp(6000, 6000, {8, false, false}); }},
    {"BMP RLE8", [] { return LP::Bmp(6000, 6000, {8, false, true}); }},
    {"JPEG progressive", [] { return LP::Jpeg(6000, 6000, true); }},
    {"JPEG progressive grey of 100 scans", [] { return HR::JpegOfScans({6000, 6000}, 100); }},
};

// Type and header are read once before the loop, so the timing covers the decoding alone.
void RasterUnits(benchmark::State& state) {
    namespace Raster = Metafile::Raster;
    const auto& kind = Honest[state.range(0)];
    state.SetLabel(kind.Name);
    const QByteArray bytes = kind.Make();
    const Raster::TType type = Raster::TypeOf(bytes, {});
    const Raster::THeader header = Raster::HeaderOf(type, bytes);
    qint64 units = 0;
    for (auto _ : state) {
        // A new budget for each decoding, so that Used() counts this one only and units can add
        // them up.
        Raster::TRasterBudget budget(qint64(1) << 50, 0);
        Raster::Decode(type, bytes, header, {600, 600}, {}, budget, qint64(1) << 40);
        units += budget.Used();
    }
    // kIsRate divides by the elapsed seconds, and the division by 1e6 turns that into units per
    // microsecond: 50 million units in half a second give 50 / 0.5 = 100.
    state.counters["units/us"] = benchmark::Counter(double(units) / 1e6, benchmark::Counter::kIsRate);
}
// DenseRange includes its upper end, hence the size less one.
BENCHMARK(RasterUnits)
    ->DenseRange(0, int(std::size(Honest)) - 1, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
