// Showing one topic in a book view (DisplayTopic, forced, so that the
// content is read and laid out every time): the longest entry of the sample
// commentary and an entry of the sample Strong's dictionary. Goal: 30 ms.
// And a topic of an EMF of 650,000 ellipses (some 15.6 MB, beyond what is
// drawn: the placeholder shows), as a picture topic and inside a topic's
// text: its time, and the memory it takes at its peak beyond what the
// process held before ("peak_mb").

#include "bench/support/ProgramFolder.h"
#include "bench/support/ResidentMemory.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookView.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/sql/ovSQLite3.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TDictionary.h"
#include "store/TFileManager.h"
#include "store/TModuleManager.h"
#include "tests/support/MetafileBytes.h"

#include <QApplication>
#include <QTemporaryDir>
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

void LargeMetafileTopic(benchmark::State& state) {
    using namespace MetafileBytes;
    const QByteArray emf = EmfOf(EmfStart(0x0000FF) + EmfEllipses(650'000), 5080, 2540);
    const bool inText = state.range(0) != 0;
    std::string content(emf.constData(), size_t(emf.size()));
    if (inText) {
        TRVStyle sheet;
        TRVDocument doc(sheet);
        doc.AddNL(QStringLiteral("A large EMF:"), 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = emf;
        picture->Format = QStringLiteral("emf");
        doc.AddItem(QString(), std::move(picture));
        content = SaveRTF(doc);
    }
    QTemporaryDir dir;
    TNewModuleInfo info;
    info.Title = QStringLiteral("Pictures");
    info.ContentType = "rtf";
    const std::unique_ptr<TBook> book = TBook::CreateNew(dir.filePath(QStringLiteral("pictures.ovm")), info);
    const int topic = book->AddTopic(QStringLiteral("EMF"), content, QString(), 0, false, false, {});
    if (!inText)
        book->SetTopicContentType(topic, "emf");
    content = std::string();
    TFmBookView view;
    view.resize(700, 600);
    view.show();
    view.SetTabsLayout(nullptr);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.Editor()->Clear();
        const TResidentRise rise;
        state.ResumeTiming();
        view.DisplayTopic(topic, book.get(), TFmBookView::dtForce);
        peak = std::max(peak, double(rise.Peak()) / (1024 * 1024));
    }
    state.counters["bytes"] = double(emf.size());
    state.counters["peak_mb"] = peak;
    state.counters["items"] = view.Editor()->Document().ItemCount();
}
BENCHMARK(LargeMetafileTopic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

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
