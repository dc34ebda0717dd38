// Showing one topic in a book view (DisplayTopic, forced, so that the
// content is read and laid out every time): the longest entry of the sample
// commentary and an entry of the sample Strong's dictionary. Goal: 30 ms.

#include "bench/support/ProgramFolder.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/sql/ovSQLite3.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

class TSampleModules {
public:
    TSampleModules() : FFolder({"Modules/strongs.ovm", "Modules/mhcc.ovm"}) {
        if (!FFolder.Ready())
            return;
        InitGlobals(FFolder.Program(QStringLiteral("orvanto")), {FFolder.Program(QStringLiteral("orvanto"))});
        TFileManager::Initialize();
        CreateModuleManager();
    }
    ~TSampleModules() {
        FreeModuleManager();
        TFileManager::Finalize();
        ResetGlobals();
    }
    // The commentary, or the Strong's dictionary.
    static TModule* Find(bool commentary) {
        if (ModuleManager())
            for (TModule* module : ModuleManager()->Modules())
                if (commentary ? module->GetModuleKind() == TModuleKind::Commentary : module->IsStrongDictionary())
                    return module;
        return nullptr;
    }

private:
    TProgramFolder FFolder;
};

// The topic whose stored content is the longest.
int LongestTopic(TModule& module) {
    TSqlStatement stmt = sql_prepare(module.Connection(), "select topic_id from content order by length(data) desc limit 1");
    return sql_step(stmt.get()) ? sql_column_int(stmt.get(), 0) : 0;
}

void ShowTopic(benchmark::State& state, bool commentary) {
    TModule* module = TSampleModules::Find(commentary);
    if (!module) {
        state.SkipWithError("no sample module");
        return;
    }
    TFmBookView view;
    view.resize(700, 600);
    view.show();
    view.SetTabsLayout(nullptr);
    view.SelectTab(module);
    bool partial = false;
    const int topic = commentary ? LongestTopic(*module) : module->SearchWordIndex(QStringLiteral("G26"), partial);
    if (topic == 0) {
        state.SkipWithError("no topic");
        return;
    }
    for (auto _ : state)
        view.DisplayTopic(topic, module, TFmBookView::dtForce);
    state.counters["items"] = view.Editor()->Document().ItemCount();
}

void LongestCommentaryEntry(benchmark::State& state) {
    ShowTopic(state, true);
}
BENCHMARK(LongestCommentaryEntry)->Unit(benchmark::kMillisecond);

void StrongsEntry(benchmark::State& state) {
    ShowTopic(state, false);
}
BENCHMARK(StrongsEntry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSampleModules sample;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
