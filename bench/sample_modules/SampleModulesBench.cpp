// The sample modules: the time the maker takes for each (mod2imp's export
// included), and the program's start-up over a program folder holding them
// (two Bibles, a Strong's dictionary, a commentary, a topical
// dictionary): the file registry's scan, the volume manager and the module
// manager. Cold: the cache folder (line indexes, listings, the module cache)
// is emptied before every start; warm: the caches of the starts before are
// there. The operating system's page cache is warm in every variant.

#include "bench/support/ProgramFolder.h"
#include "foundation/program/ovGlobals.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TVolumeManager.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void MakeModule(benchmark::State& state, const char* name) {
    QTemporaryDir folder;
    for (auto _ : state) {
        QProcess maker;
        maker.start(QStringLiteral(MAKE_SAMPLE_MODULES), {folder.path(), QLatin1String(name)});
        if (!maker.waitForFinished(-1) || maker.exitCode() != 0) {
            state.SkipWithError("the maker failed (are the Debian packages installed?)");
            return;
        }
    }
}
BENCHMARK_CAPTURE(MakeModule, web, "web")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MakeModule, strongs, "strongs")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MakeModule, mhcc, "mhcc")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MakeModule, nave, "nave")->Unit(benchmark::kMillisecond)->Iterations(1);

void Start(const TProgramFolder& folder) {
    InitGlobals(folder.Program(QStringLiteral("orvanto")), {folder.Program(QStringLiteral("orvanto"))});
    TFileManager::Initialize();
    CreateVolumeManager();
    CreateModuleManager();
}

void Stop() {
    FreeModuleManager();
    FreeVolumeManager();
    TFileManager::Finalize();
    ResetGlobals();
}

void EmptyCacheFolder() {
    QDir cache(GetCacheFolder());
    for (const QString& name : cache.entryList(QDir::Files | QDir::Hidden))
        cache.remove(name);
}

void RunScans(benchmark::State& state, bool cold) {
    const TProgramFolder folder(
        {"Bibles/kjv.ont", "Bibles/web.ont", "Modules/strongs.ovm", "Modules/mhcc.ovm", "Modules/nave.ovm"});
    if (!folder.Ready()) {
        state.SkipWithError("no program folder with the sample modules");
        return;
    }
    // A first start makes the caches the warm starts find.
    Start(folder);
    const bool complete = VolumeManager()->Count() == 2 && ModuleManager()->GetCount() == 3;
    Stop();
    if (!complete) {
        state.SkipWithError("not every sample module was found");
        return;
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            InitGlobals(folder.Program(QStringLiteral("orvanto")), {folder.Program(QStringLiteral("orvanto"))});
            EmptyCacheFolder();
            ResetGlobals();
            state.ResumeTiming();
        }
        Start(folder);
        state.PauseTiming();
        Stop();
        state.ResumeTiming();
    }
}

void ScanCold(benchmark::State& state) {
    RunScans(state, true);
}
BENCHMARK(ScanCold)->Unit(benchmark::kMillisecond);

void ScanWarm(benchmark::State& state) {
    RunScans(state, false);
}
BENCHMARK(ScanWarm)->Unit(benchmark::kMillisecond);

} // namespace
