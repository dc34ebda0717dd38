// The topics tree over the sample Strong's dictionary (Greek and Hebrew,
// about 14 300 topics): showing its first rows once the module's topics are
// loaded (flat and grouped on one initial), the same with the loading of
// the topic list from the file, and scrolling a page. Painted offscreen into
// a picture, as the window would paint them.

#include "bench/support/ProgramFolder.h"
#include "bookview/uFmBookTopics.h"
#include "foundation/program/ovGlobals.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

class TSampleStrongs {
public:
    TSampleStrongs() : FFolder({"Modules/strongs.ovm"}) {
        if (!FFolder.Ready())
            return;
        InitGlobals(FFolder.Program(QStringLiteral("orvanto")), {FFolder.Program(QStringLiteral("orvanto"))});
        TFileManager::Initialize();
        const TModules modules = CreateModuleManager().Modules();
        FModule = modules.size() == 1 ? modules.front() : nullptr;
    }
    ~TSampleStrongs() {
        FreeModuleManager();
        TFileManager::Finalize();
        ResetGlobals();
    }
    TModule* Module() const { return FModule; }

private:
    TProgramFolder FFolder;
    TModule* FModule = nullptr;
};

TSampleStrongs* Sample = nullptr;

// The frame as the topics panel shows it.
struct TShownTree {
    TShownTree() {
        Frame.resize(220, 600);
        Frame.show();
        Picture = QImage(Frame.size(), QImage::Format_ARGB32_Premultiplied);
    }
    void Paint() { Frame.render(&Picture); }
    TfmBookTopics Frame;
    QImage Picture;
};

void FirstRows(benchmark::State& state) {
    TModule* module = Sample->Module();
    if (!module) {
        state.SkipWithError("no sample Strong's dictionary");
        return;
    }
    module->LoadTopicList(int(state.range(0)));
    TShownTree tree;
    for (auto _ : state) {
        tree.Frame.LoadModule(module);
        tree.Paint();
    }
    state.counters["topics"] = module->Topics().Count();
    state.counters["rows"] = tree.Frame.Model()->rowCount();
}
BENCHMARK(FirstRows)->ArgName("initials")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void LoadTopicsAndFirstRows(benchmark::State& state) {
    TModule* module = Sample->Module();
    if (!module) {
        state.SkipWithError("no sample Strong's dictionary");
        return;
    }
    TShownTree tree;
    for (auto _ : state) {
        tree.Frame.LoadModule(nullptr);
        module->LoadTopicList(int(state.range(0)));
        tree.Frame.LoadModule(module);
        tree.Paint();
    }
}
BENCHMARK(LoadTopicsAndFirstRows)->ArgName("initials")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ScrollPage(benchmark::State& state) {
    TModule* module = Sample->Module();
    if (!module) {
        state.SkipWithError("no sample Strong's dictionary");
        return;
    }
    module->LoadTopicList(0);
    TShownTree tree;
    tree.Frame.LoadModule(module);
    tree.Paint();
    QScrollBar* bar = tree.Frame.vt->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        tree.Paint();
    }
}
BENCHMARK(ScrollPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSampleStrongs sample;
    Sample = &sample;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
