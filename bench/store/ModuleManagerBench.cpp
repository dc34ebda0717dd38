// The module manager's start-up scan over 200 generated module files
// (dictionaries with a current word index, commentaries, books and reading
// plans, 20 topics each): cold, without "module.cache.dat", and warm, with
// the cache the previous run wrote.

#include "foundation/base/FileIO.h"
#include "foundation/program/ovGlobals.h"
#include "store/ModuleFormat.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Times the creation of the module manager over a folder of generated modules. Both benchmarks
// first call Ready(), which builds the folder, the environment and the globals once per process
// and remembers whether that worked. Each pass then creates the manager, asks for its count and
// frees it with the clock stopped, so that the next pass starts without one. The two differ only
// in the cache file: one deletes it before each pass, the other makes an untimed pass beforehand.
constexpr int ModuleCount = 200;
constexpr int TopicCount = 20;

void MakeModule(const QString& path, int n) {
    static const TModuleKind kinds[] = {TModuleKind::Dictionary, TModuleKind::Commentary, TModuleKind::Book,
                                        TModuleKind::ReadingPlan};
    // The kinds take turns, so 200 modules give 50 of each.
    const TModuleKind kind = kinds[n % 4];
    TNewModuleInfo info;
    info.Title = QStringLiteral("Module %1").arg(n);
    info.Abbreviation = QStringLiteral("M%1").arg(n);
    info.ContentType = "rtf";
    TSqlConnection db = ModuleFormat::CreateModuleFile(kind, path, info);
    // One transaction for all the rows saves a commit, and its disk sync, for each insert.
    TSqlTransaction transaction(db.get());
    if (kind == TModuleKind::Commentary) {
        for (int t = 1; t <= TopicCount; ++t)
            sql_exec_params(db.get(), "insert into bible_refs(bi, ci, fvi, tvi) values(?,?,?,?)", {43, t, 1, 0});
    } else if (kind != TModuleKind::ReadingPlan) {
        // Dictionaries and books come here; a reading plan gets no rows at all.
        for (int t = 1; t <= TopicCount; ++t)
            sql_exec_params(db.get(), "insert into topics(id, subject, rel_order) values(?,?,?)",
                            {t, "Topic " + std::to_string(t), t});
        // A current word index, which the scan does not build again.
        sql_exec(db.get(), "create table topics_wordindex(id integer, word text, priority integer);"
                           "insert into config(name, value) values('search.topics.index.ver', '5');");
    }
    transaction.Commit();
}

// A portable program in a temporary folder with the modules in its
// "Modules" folder, the file registry filled.
bool Ready(benchmark::State& state) {
    // The initializer runs once. A failure is kept too, so each later benchmark is skipped rather
    // than trying again.
    static const bool prepared = [] {
        // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
        // static like the application itself.
        static int argc = 1;
        static char name[] = "bench_store";
        static char* argv[] = {name, nullptr};
        static std::unique_ptr<QCoreApplication> application;
        if (!QCoreApplication::instance())
            application = std::make_unique<QCoreApplication>(argc, argv);
        static const QTemporaryDir root;
        if (!root.isValid())
            return false;
        // Points the home and XDG folders into the temporary root, replacing values already set.
        // This has to come before InitGlobals so that paths taken from them there do not lead to
        // the user's real folders.
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            const QString folder = root.filePath(QString::fromLatin1(variable));
            QDir().mkpath(folder);
            setenv(variable, QFile::encodeName(folder).constData(), 1);
        }
        // The closing slash matters: the names below are simply appended to this string.
        const QString program = root.filePath(QStringLiteral("program/"));
        QDir().mkpath(program + QStringLiteral("Modules"));
        WriteFileAtomically(program + QStringLiteral("compact"), std::string());
        InitGlobals(program + QStringLiteral("orvanto"), {program + QStringLiteral("orvanto")});
        // Numbers are padded to three digits, so n = 7 gives module007.ovm. The files must exist
        // before the file manager is initialized below.
        for (int n = 0; n < ModuleCount; ++n)
            MakeModule(program + QStringLiteral("Modules/module%1.ovm").arg(n, 3, 10, QLatin1Char('0')), n);
        TFileManager::Initialize();
        return true;
    }();
    if (!prepared)
        state.SkipWithError("no program folder");
    return prepared;
}

void ModuleScanCold(benchmark::State& state) {
    if (!Ready(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        // Needed before every pass, as an earlier one may have left a cache behind.
        QFile::remove(TModuleManager::CacheFileName());
        state.ResumeTiming();
        TModuleManager& manager = CreateModuleManager();
        benchmark::DoNotOptimize(manager.GetCount());
        state.PauseTiming();
        FreeModuleManager();
        state.ResumeTiming();
    }
}
BENCHMARK(ModuleScanCold)->Unit(benchmark::kMillisecond);

void ModuleScanWarm(benchmark::State& state) {
    if (!Ready(state))
        return;
    // This untimed pass leaves the cache in place, so that even the first timed pass is a warm
    // one.
    CreateModuleManager();
    FreeModuleManager();
    for (auto _ : state) {
        TModuleManager& manager = CreateModuleManager();
        benchmark::DoNotOptimize(manager.GetCount());
        state.PauseTiming();
        FreeModuleManager();
        state.ResumeTiming();
    }
}
BENCHMARK(ModuleScanWarm)->Unit(benchmark::kMillisecond);

} // namespace
