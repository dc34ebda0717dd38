// Marking the module tabs of the sample modules (a Strong's dictionary, a
// commentary, a topical dictionary): for John 3:16, which the commentary
// covers, and for a word that the topical dictionary has only through its
// word forms, so that every stage of the word look-up runs. "Pass" marks
// every module on this thread; "RoundTrip" hands the request to a view's
// marking thread and waits for its completion on this (the GUI) thread.

#include "bench/support/ProgramFolder.h"
#include "bookview/MarkModulesThread.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/versification/ovConst.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

// The module manager over a program folder holding copies of the sample
// modules.
class TSampleModules {
public:
    TSampleModules() : FFolder({"Modules/strongs.ovm", "Modules/mhcc.ovm", "Modules/nave.ovm"}) {
        if (!FFolder.Ready())
            return;
        InitGlobals(FFolder.Program(QStringLiteral("orvanto")), {FFolder.Program(QStringLiteral("orvanto"))});
        TFileManager::Initialize();
        FModules = CreateModuleManager().Modules();
    }
    ~TSampleModules() {
        FreeModuleManager();
        TFileManager::Finalize();
        ResetGlobals();
    }
    bool Ready() const { return FModules.size() == 3; }
    const TModules& Modules() const { return FModules; }

private:
    TProgramFolder FFolder;
    TModules FModules;
};

TSampleModules* Sample = nullptr;

TMarkRequest Request(bool verse) {
    if (verse)
        return {QString(), TBCVR{MakeBCV(43, 3, 16), 0}, true};
    return {QStringLiteral("Jerusalems"), TBCVR(), true};
}

void Pass(benchmark::State& state) {
    if (!Sample->Ready()) {
        state.SkipWithError("no sample modules");
        return;
    }
    const TMarkRequest request = Request(state.range(0) != 0);
    int marked = 0;
    for (auto _ : state)
        for (TModule* module : Sample->Modules())
            if (const auto mark = MarkModule(*module, request); mark && *mark != TMarkedStyle::msNone)
                ++marked;
    state.counters["marked"] = double(marked) / double(state.iterations());
}
BENCHMARK(Pass)->ArgName("verse")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void RoundTrip(benchmark::State& state) {
    if (!Sample->Ready()) {
        state.SkipWithError("no sample modules");
        return;
    }
    const TMarkRequest request = Request(state.range(0) != 0);
    TMarkModulesThread thread;
    int marked = 0;
    for (auto _ : state) {
        bool done = false;
        thread.Request(
            Sample->Modules(), request.Word,
            [&](const TModules&, const TMarkedStyles& marks) {
                done = true;
                marked += int(std::count_if(marks.begin(), marks.end(),
                                            [](TMarkedStyle m) { return m != TMarkedStyle::msNone; }));
            },
            request.Fuzzy, request.Verse);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["marked"] = double(marked) / double(state.iterations());
}
BENCHMARK(RoundTrip)->ArgName("verse")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSampleModules sample;
    Sample = &sample;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
