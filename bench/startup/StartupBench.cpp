// The start of the program with 2 and with 17 Bibles (copies of the sample
// King James Version with Strong's numbers, 7 MB each), as the program's
// main runs it: the foundation (folders, settings, languages), the file
// registry's scan, the volume manager, and John 3:16 read from the default
// Bible, the first verse a user sees. Cold: the cache folder is removed
// before every start (no line index, side index or listing of any Bible),
// as at a first start; warm: the caches of the starts before are there.
// The "Listed" variants stop when the volume manager is made, so they show
// what each further Bible costs.
//
// Each start is a fresh run of the globals over a portable program folder in
// a temporary folder; what follows a start (freeing the stores and the
// globals) is not timed. Times are wall-clock; the CPU column counts every
// thread of the process. The copies are files of their own, as a user's
// Bibles are (links to one file would share one copy in the page cache and
// in the processor's cache). Large blocks of memory are new to each start,
// as to a new process. The operating system's page cache is warm in every
// variant: the benchmark cannot drop it.

#include "bench/support/SampleBible.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/ovConst.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int MostBibles = 17;

// Large blocks are mapped afresh for every start and given back when freed,
// as in a new process: the C library would otherwise raise its threshold
// after the first one freed and hand the next start the pages of the last,
// whose faults a real start always pays.
[[maybe_unused]] const int FreshLargeBlocks = mallopt(M_MMAP_THRESHOLD, 128 * 1024);

// Copy i of the sample, on the disk before it is timed: the writing back
// of fresh copies would be timed with the starts.
bool PlaceCopy(const QString& folder, int i) {
    const QString path = folder + QStringLiteral("/bible%1.ont").arg(i, 2, 10, QLatin1Char('0'));
    if (!QFile::copy(SampleBiblePath(), path))
        return false;
    QFile copy(path);
    return copy.open(QIODevice::ReadWrite) && ::fsync(copy.handle()) == 0;
}

// A program folder per count of Bibles, with HOME and the XDG folders in
// the temporary folder too.
class TProgramFolder {
public:
    explicit TProgramFolder(int bibles) {
        const char* variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
        for (const char* variable : variables)
            setenv(variable, QFile::encodeName(FRoot.filePath(QString::fromLatin1(variable))).constData(), 1);
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(FRoot.path()).constData(), 1);
        const QString bibles_ = Program(QStringLiteral("Bibles"));
        FReady = FRoot.isValid() && QDir().mkpath(bibles_) && QFileInfo::exists(SampleBiblePath());
        QFile compact(Program(QStringLiteral("compact")));
        FReady = FReady && compact.open(QIODevice::WriteOnly);
        for (int i = 1; FReady && i <= bibles; ++i)
            FReady = PlaceCopy(bibles_, i);
    }

    bool Ready() const { return FReady; }
    QString Program(const QString& name) const { return FRoot.filePath(QStringLiteral("program/")) + name; }

private:
    QTemporaryDir FRoot;
    bool FReady = false;
};

// The start makes the cache folder again, as a first start does.
void RemoveCacheFolder(const TProgramFolder& folder) {
    InitGlobals(folder.Program(QStringLiteral("orvanto")), {folder.Program(QStringLiteral("orvanto"))});
    const QString cache = GetCacheFolder();
    ResetGlobals();
    if (cache.startsWith(folder.Program(QString())))
        QDir(cache).removeRecursively();
}

void Start(const TProgramFolder& folder, bool readVerse) {
    InitGlobals(folder.Program(QStringLiteral("orvanto")), {folder.Program(QStringLiteral("orvanto"))});
    TFileManager::Initialize();
    TVolumeManager& manager = CreateVolumeManager();
    if (readVerse) {
        const TVolumePtr volume = manager.DefaultVolume();
        benchmark::DoNotOptimize(volume->GetVerseText(GlobalUtils::BookChapterVerseToVerseIndex(43, 3, 16)));
    }
}

void Stop() {
    FreeVolumeManager();
    TFileManager::Finalize();
    ResetGlobals();
}

void RunStarts(benchmark::State& state, bool cold, bool readVerse) {
    const int bibles = int(state.range(0));
    const TProgramFolder folder(bibles);
    if (!folder.Ready()) {
        state.SkipWithError("no program folder with copies of the sample Bible");
        return;
    }
    // A first start makes the caches the warm starts find.
    Start(folder, true);
    if (VolumeManager()->Count() != bibles) {
        state.SkipWithError("not every Bible was listed");
        Stop();
        return;
    }
    Stop();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            RemoveCacheFolder(folder);
            state.ResumeTiming();
        }
        Start(folder, readVerse);
        state.PauseTiming();
        Stop();
        state.ResumeTiming();
    }
    state.counters["bibles"] = bibles;
}

// 2 and 17 Bibles; wall-clock times, the CPU time of every thread.
void Counts(benchmark::internal::Benchmark* b) {
    b->Arg(2)->Arg(MostBibles)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

void StartupCold(benchmark::State& state) {
    RunStarts(state, true, true);
}
BENCHMARK(StartupCold)->Apply(Counts);

void StartupWarm(benchmark::State& state) {
    RunStarts(state, false, true);
}
BENCHMARK(StartupWarm)->Apply(Counts);

void StartupListedCold(benchmark::State& state) {
    RunStarts(state, true, false);
}
BENCHMARK(StartupListedCold)->Apply(Counts);

void StartupListedWarm(benchmark::State& state) {
    RunStarts(state, false, false);
}
BENCHMARK(StartupListedWarm)->Apply(Counts);

} // namespace
