// What a module whose About holds one large picture (its RTF: the hex of 64
// MB of a picture's bytes, as the module properties store it) costs at its
// highest, counted at malloc (heldPerPicture: that peak in the picture's
// bytes), and how long it takes:
// - its start: the file opened and its module made as the start-up scan
//   makes it (config read, module object), and what the module holds
//   afterwards (keptPerPicture);
// - its About read, as the module properties show it;
// - its About stored, as the module properties' OK stores it (the RTF
//   already made by the caller).

#include "bench/support/MallocMeter.h"
#include "store/ModuleFormat.h"
#include "store/TCommentary.h"
#include "store/TModuleManager.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr size_t PictureBytes = 64 * 1024 * 1024;

// An About as the RTF writer makes it: a line of text and the picture's
// hex in lines of 128 digits (bytes that do not repeat).
std::string AboutText(unsigned seed) {
    std::string text = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}}\\pard A map "
                       "{\\pict\\pngblip\\picw6000\\pich4000\\picwgoal90000\\pichgoal60000\r\n";
    text.reserve(text.size() + PictureBytes * 2 + PictureBytes / 64 * 2 + 16);
    static constexpr char Digits[] = "0123456789abcdef";
    quint64 state = 0x9E3779B97F4A7C15ULL + seed;
    for (size_t i = 0; i < PictureBytes; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        text += Digits[state & 15];
        text += Digits[(state >> 4) & 15];
        if (i % 64 == 63)
            text += "\r\n";
    }
    return text + "}\\par}";
}

// A user's commentary with that About.
QString MakeModule(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("notes.cmt.ovm"));
    const QString notes = QStringLiteral("My verse notes");
    const std::unique_ptr<TCommentary> module = TCommentary::CreateNew(path, notes, notes, notes, "rtf");
    module->SetAbout(AboutText(0));
    return path;
}

std::unique_ptr<TModule> StartModule(const QString& path) {
    TSqlConnection db = sql_open(path);
    TModuleConfig config = ReadModuleConfig(db.get());
    return CreateModuleObject(FileTypeOfModuleKind(TModuleKind::Commentary), std::move(db), std::move(config),
                              path);
}

void BM_StartAModuleWithALargeAbout(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = MakeModule(dir);
    long long peak = 0, kept = 0;
    for (auto _ : state) {
        MallocMeter::Start();
        std::unique_ptr<TModule> module = StartModule(path);
        peak = MallocMeter::Peak();
        kept = MallocMeter::Live();
        benchmark::DoNotOptimize(module.get());
    }
    state.counters["heldPerPicture"] = double(peak) / double(PictureBytes);
    state.counters["keptPerPicture"] = double(kept) / double(PictureBytes);
}
BENCHMARK(BM_StartAModuleWithALargeAbout)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ReadALargeAbout(benchmark::State& state) {
    QTemporaryDir dir;
    const std::unique_ptr<TModule> module = StartModule(MakeModule(dir));
    long long peak = 0;
    for (auto _ : state) {
        MallocMeter::Start();
        const std::string about = module->About();
        peak = MallocMeter::Peak();
        if (about.size() < PictureBytes * 2)
            state.SkipWithError("not read");
    }
    state.counters["heldPerPicture"] = double(peak) / double(PictureBytes);
}
BENCHMARK(BM_ReadALargeAbout)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_StoreALargeAbout(benchmark::State& state) {
    QTemporaryDir dir;
    const std::unique_ptr<TModule> module = StartModule(MakeModule(dir));
    unsigned seed = 0;
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string about = AboutText(++seed); // another About each time: it is written
        state.ResumeTiming();
        MallocMeter::Start();
        if (!module->SetAbout(about))
            state.SkipWithError("not stored");
        peak = MallocMeter::Peak();
    }
    state.counters["heldPerPicture"] = double(peak) / double(PictureBytes);
}
BENCHMARK(BM_StoreALargeAbout)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
