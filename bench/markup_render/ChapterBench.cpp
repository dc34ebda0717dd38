// Every chapter of the sample Bible rendered as a Bible view renders it
// (styles prepared, header, verses with headings and cross references,
// footer) with the default display options: one chapter an iteration, all
// 1189 in turn, on one thread and on several at once, each thread with its
// own volume, document and parsing helper as each view has. The time is
// the mean per chapter; "first_ms" is a thread's first chapter (its helper
// compiles its patterns, its volume reads its side tables first),
// "slowest_ms" the slowest of the others.

#include "bench/support/SampleBible.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/ChapterRenderer.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "store/TBibleModule.h"
#include "store/TVolume.h"

#include <QDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

const QString View = QStringLiteral("tlbx.view1");

// Settings with nothing stored: the defaults of every option.
TTntMemIniFileEx& DefaultSettings() {
    static TTntMemIniFileEx settings(QDir::tempPath() + QStringLiteral("/orvanto-bench-never-written.ini"));
    return settings;
}

struct TViewContext {
    TVolumePtr volume;
    TParsingHelper helper;
    // The options as loaded, given back to the helper before each chapter
    // as the view loads them before each rendering.
    TBibleFormatOptions options;
    TParsingHelperFields fields;
    TRVStyle sheet = MakeBibleDefStyle();
    TRVDocument document{sheet};
};

// Opening a volume (which may build its caches) and loading the options
// are done one thread at a time, as the views do on the GUI thread.
std::unique_ptr<TViewContext> MakeContext() {
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    auto context = std::make_unique<TViewContext>();
    context->volume =
        std::make_shared<TVolume>(std::make_unique<TBibleModule>(SampleBiblePath(), true), QStringList());
    RvBibleUtil::LoadDisplayOptions(context->helper.FormatOptions, context->helper, context->volume, View,
                                    &DefaultSettings());
    context->options = context->helper.FormatOptions;
    context->fields = context->helper;
    return context;
}

void RenderEveryChapter(benchmark::State& state) {
    if (!SampleBibleReady(state))
        return;
    const std::unique_ptr<TViewContext> context = MakeContext();
    int chapter = 0;
    double first = 0, slowest = 0;
    for (auto _ : state) {
        chapter = chapter % BibleChapterCount + 1;
        const auto start = std::chrono::steady_clock::now();
        context->helper.FormatOptions = context->options;
        static_cast<TParsingHelperFields&>(context->helper) = context->fields;
        context->document.Clear();
        RvBibleUtil::RenderChapter(context->document, context->volume,
                                   VerseIndexToVsRefArray(FirstVerseOfChapter(chapter)), context->helper, {});
        benchmark::DoNotOptimize(context->document.ItemCount());
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (chapter == 1)
            first = ms;
        else
            slowest = std::max(slowest, ms);
    }
    state.counters["first_ms"] = benchmark::Counter(first, benchmark::Counter::kAvgThreads);
    state.counters["slowest_ms"] = benchmark::Counter(slowest, benchmark::Counter::kAvgThreads);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RenderEveryChapter)
    ->Iterations(BibleChapterCount)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
