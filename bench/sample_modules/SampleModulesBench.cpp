// The sample modules: the time the maker takes for each (mod2imp's export
// included), and the program's start-up over a program folder holding them
// (two Bibles, a Strong's dictionary, a commentary, a topical
// dictionary): the file registry's scan, the volume manager and the module
// manager. Cold: the cache folder (line indexes, listings, the module cache)
// is emptied before every start; warm: the caches of the starts before are
// there. The operating system's page cache is warm in every variant.

#include "foundation/program/ovGlobals.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "store/TVolumeManager.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const char* const SampleFiles[] = {"Bibles/kjv.ont", "Bibles/web.ont", "Modules/strongs.ovm", "Modules/mhcc.ovm",
                                   "Modules/nave.ovm"};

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

// A portable program folder with copies of the sample modules, HOME and the
// XDG folders in the temporary folder too.
class TProgramFolder {
public:
    TProgramFolder() {
        const char* variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
        for (const char* variable : variables)
            setenv(variable, QFile::encodeName(FRoot.filePath(QString::fromLatin1(variable))).constData(), 1);
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(FRoot.path()).constData(), 1);
        FReady = FRoot.isValid() && QDir().mkpath(Program(QString()));
        QFile compact(Program(QStringLiteral("compact")));
        FReady = FReady && compact.open(QIODevice::WriteOnly);
        const QString source = QStringLiteral(ORVANTO_PROGRAM_FOLDER "/");
        for (const char* name : SampleFiles) {
            const QString target = Program(QLatin1String(name));
            FReady = FReady && QDir().mkpath(QFileInfo(target).path()) &&
                     QFile::copy(source + QLatin1String(name), target);
        }
    }

    bool Ready() const { return FReady; }
    QString Program(const QString& name) const { return FRoot.filePath(QStringLiteral("program/")) + name; }

private:
    QTemporaryDir FRoot;
    bool FReady = false;
};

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
    const TProgramFolder folder;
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
