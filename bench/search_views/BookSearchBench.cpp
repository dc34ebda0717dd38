// The book search view's run over the sample dictionaries (Nave's and
// Strong's): a two-word query, any word and all words, subjects and topic
// content, through the view (one bound statement per module, Locate on every
// row, the hits sorted and the results tree filled, offscreen). The search
// indexes are built before the timing.

#include "search/views/uFmBookSearch.h"
#include "store/TModuleManager.h"

#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

TModules SampleDictionaries() {
    TModules modules;
    if (TModuleManager* manager = ModuleManager())
        for (const QString& id : {QStringLiteral("nave"), QStringLiteral("strongs")})
            if (TModule* module = manager->FindModule(id, TModuleKind::Any, false))
                modules.push_back(module);
    return modules;
}

void BookSearch(benchmark::State& state, uint8_t searchType) {
    const TModules modules = SampleDictionaries();
    if (modules.size() != 2) {
        state.SkipWithError("no sample dictionaries");
        return;
    }
    TfmBookSearch view;
    TBookSearchViewEvents events;
    events.OnGetActiveBookTabModules = [&modules](IBookSearchView*) {
        return QList<TModule*>(modules.begin(), modules.end());
    };
    view.SetEvents(events);
    view.SetSearchWhat(TBookSearchWhat::ActiveViewModules);
    TBookSearchOptions options;
    options.SearchType = searchType;
    options.SearchSubjects = true;
    options.SearchContent = true;
    view.SetOptions(options);
    view.SearchFor(QStringLiteral("faith hope")); // builds the indexes once
    size_t hits = 0;
    for (auto _ : state) {
        view.SearchFor(QStringLiteral("faith hope"));
        hits = 0;
        for (const TSearchRecs& group : view.ResultGroups())
            hits += group.size();
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK_CAPTURE(BookSearch, AnyWord, uint8_t(0))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BookSearch, AllWords, uint8_t(1))->Unit(benchmark::kMillisecond);

} // namespace
