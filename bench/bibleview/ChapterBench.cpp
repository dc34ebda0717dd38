// Showing a chapter in a Bible view (rendering and formatting it, then
// placing its verse), offscreen: every chapter in turn, with one volume
// and with 2 and 4 copies of the sample Bible side by side; and Psalm 119,
// the longest chapter. Goals: under 20, 40 and 80 ms a chapter.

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

// A portable program folder with 4 copies of the sample Bible, HOME and
// the XDG folders in the temporary folder too; the volume manager over it.
class TSampleViews {
public:
    TSampleViews() {
        const char* variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
        for (const char* variable : variables)
            setenv(variable, QFile::encodeName(FRoot.filePath(QString::fromLatin1(variable))).constData(), 1);
        bool ready = FRoot.isValid() && QDir().mkpath(Program(QStringLiteral("Bibles")));
        QFile compact(Program(QStringLiteral("compact")));
        ready = ready && compact.open(QIODevice::WriteOnly);
        for (int i = 1; i <= 4 && ready; ++i)
            ready = QFile::copy(QStringLiteral(ORVANTO_SAMPLE_BIBLE),
                                Program(QStringLiteral("Bibles/kjv%1.ont").arg(i)));
        if (!ready)
            return;
        InitGlobals(Program(QStringLiteral("orvanto")), {Program(QStringLiteral("orvanto"))});
        TFileManager::Initialize();
        TVolumeManager& manager = CreateVolumeManager();
        for (int i = 1; i <= 4; ++i)
            if (TVolumePtr volume = manager.FindByName(QStringLiteral("kjv%1").arg(i)))
                FVolumes.push_back(volume);
    }
    ~TSampleViews() {
        FVolumes.clear();
        FreeVolumeManager();
        TFileManager::Finalize();
        ResetGlobals();
    }
    bool Ready() const { return FVolumes.size() == 4; }
    TVolumes Volumes(int count) const { return TVolumes(FVolumes.begin(), FVolumes.begin() + count); }

private:
    QString Program(const QString& name) const { return FRoot.filePath(QStringLiteral("program/")) + name; }
    QTemporaryDir FRoot;
    TVolumes FVolumes;
};

TSampleViews* Sample = nullptr;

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
    TSampleViews sample;
    Sample = &sample;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
