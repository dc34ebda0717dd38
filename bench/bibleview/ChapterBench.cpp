// Showing a chapter in a Bible view (rendering and formatting it, then
// placing its verse), offscreen: every chapter in turn, with one volume
// and with 2 and 4 copies of the sample Bible side by side; and Psalm 119,
// the longest chapter. Goals: under 20, 40 and 80 ms a chapter.

#include "bench/support/SampleProgram.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/program/ovGlobals.h"
#include "store/TFileManager.h"
#include "store/TVolumeManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

TSampleProgram* Sample = nullptr;

std::unique_ptr<TfmBibleView> MakeView() {
    auto view = std::make_unique<TfmBibleView>();
    view->SetIniSection(QStringLiteral("tlbx._bible_view_1"));
    view->BuildTabBar(Sample->Volumes(4), Sample->Volumes(1).front());
    view->PushHistory = nullptr; // the history's own growth is not measured
    view->resize(900, 640);
    view->show();
    QApplication::processEvents();
    return view;
}

void Show(TfmBibleView& view, int volumes, int verseIndex) {
    const TVsRefArray refs = VerseIndexToVsRefArray(verseIndex);
    if (volumes == 1)
        view.ShowChapter(refs, Sample->Volumes(1).front());
    else
        view.ShowParallel(refs, Sample->Volumes(volumes), {});
}

// Every chapter in canonical order, one a turn.
void EveryChapter(benchmark::State& state) {
    if (!Sample->Ready()) {
        state.SkipWithError("no sample Bible");
        return;
    }
    const auto view = MakeView();
    const int volumes = int(state.range(0));
    int chapter = 0;
    for (auto _ : state) {
        Show(*view, volumes, FirstVerseOfChapter(chapter + 1));
        chapter = (chapter + 1) % BibleChapterCount;
    }
    state.counters["chapters"] = double(state.iterations());
}
BENCHMARK(EveryChapter)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(BibleChapterCount);

void Psalm119(benchmark::State& state) {
    if (!Sample->Ready()) {
        state.SkipWithError("no sample Bible");
        return;
    }
    const auto view = MakeView();
    const int volumes = int(state.range(0));
    const int verse = GlobalUtils::BookChapterVerseToVerseIndex(19, 119, 1);
    for (auto _ : state)
        Show(*view, volumes, verse);
}
BENCHMARK(Psalm119)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSampleProgram sample(
        {QStringLiteral("kjv1"), QStringLiteral("kjv2"), QStringLiteral("kjv3"), QStringLiteral("kjv4")});
    Sample = &sample;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
