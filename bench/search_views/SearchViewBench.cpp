// The Bible search view's work, in-process on the sample Bible: a whole-Bible
// run through the view's runner (worker thread, one search per Bible, the
// text rules of a Bible view's display options), for a word, a phrase, AND,
// NEAR and a regular expression; goal under 10 ms for the Boolean queries.
// Then the steps of filling the expanded results tree for a query that hits
// most verses ("the OR of", offscreen): the model reset, expanding every row, the first
// paint and fitting the first column; goal no step over 16 ms.

#include "bench/support/SampleProgram.h"
#include "markup/rtf/uFilters.h"
#include "search/SearchBnfParser.h"
#include "search/views/BibleSearchRun.h"
#include "search/views/SearchResultsModel.h"
#include "search/views/SearchResultsTree.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

TSampleProgram* Sample = nullptr;

TVolumePtr SampleVolume() { return Sample->Ready() ? Sample->Volumes(1).front() : nullptr; }

TBibleSearchJob Job(const char* query, bool regex) {
    TBibleSearchJob job;
    job.Params.Query = QString::fromUtf8(query);
    job.Params.IsRegex = regex;
    job.Mask = TVerseMask::EntireBible();
    job.Volumes = {SampleVolume()};
    job.Helper = std::make_shared<TParsingHelper>();
    return job;
}

// The run's sets, or none (the benchmark skipped) without the sample Bible.
std::vector<TSearchResultSet> RunOnce(const char* query, bool regex) {
    TBibleSearchRunner runner;
    std::vector<TSearchResultSet> sets;
    runner.OnFinished = [&sets](TBibleSearchRunOutcome& outcome) { sets = std::move(outcome.Sets); };
    runner.Start(Job(query, regex));
    runner.Wait();
    return sets;
}

void Run(benchmark::State& state, const char* query, bool regex) {
    if (!Sample->Ready()) {
        state.SkipWithError("no sample Bible");
        return;
    }
    size_t hits = 0;
    for (auto _ : state) {
        const std::vector<TSearchResultSet> sets = RunOnce(query, regex);
        hits = sets.empty() ? 0 : sets.front().Results.Hits().size();
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK_CAPTURE(Run, Word, "faith", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Phrase, "\"love one another\"", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Words, "love one another", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, And, "faith AND hope", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Near, "faith NEAR2 hope", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, Regex, "lov(e|eth|ed) (one|his)", true)->Unit(benchmark::kMillisecond);

// --- Filling the tree -------------------------------------------------------------------------------

enum TStep { stepReset, stepExpand, stepPaint, stepFitColumn };

void FillTree(benchmark::State& state) {
    if (!Sample->Ready()) {
        state.SkipWithError("no sample Bible");
        return;
    }
    static const std::vector<TSearchResultSet> most = RunOnce("the OR of", false);
    const auto step = TStep(state.range(0));
    TSearchResultsTree tree;
    tree.resize(400, 700);
    tree.show();
    QApplication::processEvents();
    for (auto _ : state) {
        tree.ResultsModel()->SetResults({});
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        tree.ResultsModel()->SetResults(most);
        if (step == stepReset)
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        tree.expandAll();
        if (step == stepExpand)
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        benchmark::DoNotOptimize(tree.viewport()->grab());
        if (step == stepPaint)
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        tree.resizeColumnToContents(0);
        if (step == stepFitColumn)
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["hits"] = most.empty() ? 0.0 : double(most.front().Results.Hits().size());
}
BENCHMARK(FillTree)
    ->ArgName("step")
    ->Arg(stepReset)
    ->Arg(stepExpand)
    ->Arg(stepPaint)
    ->Arg(stepFitColumn)
    ->UseManualTime()
    // Each iteration does every step; only one is timed.
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSampleProgram sample({QStringLiteral("kjv")}, QStringLiteral(ORVANTO_SAMPLE_MODULES));
    RegisterFindSearchWord();
    Sample = &sample;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
