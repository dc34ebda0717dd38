// A catalogue as large as the download window takes (the default bound of
// 100 000 modules, each element as long as a real one): read, put into the
// grid's model grouped by type, and filtered by a search text, as loading it
// in the window does. The memory counter is the process's peak.

#include "modules/download/DownloadGrid.h"
#include "modules/download/DownloadSettings.h"
#include "modules/download/ovDownloadModules.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

std::string Catalogue(int modules) {
    const char* const types[] = {"Bibles", "Commentaries", "Dictionaries", "Books"};
    const char* const languages[] = {"en", "de", "fre", "spa", "rus"};
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<modules version=\"1\" "
                       "baseurl=\"https://modules.example.org/files\">\n";
    for (int i = 0; i < modules; ++i) {
        const std::string n = std::to_string(i);
        body += "<module identifier=\"mod" + n + "\" type=\"" + types[i % 4] + "\" abbr=\"M" + n +
                "\" title=\"Module number " + n + "\" author=\"Some Author\" lang=\"" + languages[i % 5] +
                "\" url=\"mod" + n + ".zip\" descrurl=\"d/mod" + n +
                ".html\" vermajor=\"1\" verminor=\"2\" verdate=\"2024-03-15\" dlsizekb=\"1234\"/>\n";
    }
    return body + "</modules>\n";
}

double PeakMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_LoadCatalogueAtBound(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    const int modules = DownloadSettings::kCatalogueMaxModules.Default();
    const std::string body = Catalogue(modules);
    for (auto _ : state) {
        const TDLCatalogue catalogue = DownloadModules::ParseCatalogue(body, modules);
        TGridModel grid;
        TDownloadFilter filter;
        filter.setSourceModel(&grid);
        grid.SetCatalogue(catalogue.Modules, catalogue.Packages, {{QStringLiteral("mod7"), 1u << 16}});
        filter.SetFilter(QStringLiteral("number 99"), TVisibilityMode::All);
        benchmark::DoNotOptimize(filter.rowCount());
    }
    state.counters["bodyMB"] = double(body.size()) / (1024 * 1024);
    state.counters["peakMB"] = PeakMB();
}
BENCHMARK(BM_LoadCatalogueAtBound)->Unit(benchmark::kMillisecond)->Iterations(1);

// A body as large as the download takes (the default bound of 32 MB) made
// of the tags that cost most: runs of blanks in repository, module and
// package tags just within the bound on a tag, and tags past it. Both
// readers read it, as the window does with the list and a catalogue; the
// time should stay that of an ordinary body of the size.
void BM_ReadHostileTags(benchmark::State& state) {
    const std::string blanks(20000, ' ');
    const std::string huge(70 * 1024, 'a');
    const std::string tags[] = {
        "<repository " + blanks + blanks + blanks + "/ >",
        "<repository a" + blanks + blanks + blanks + "b/>",
        "<module " + blanks + "a=\"" + blanks + blanks + "/>",
        "<packages><package " + blanks + "><pmodule " + blanks + "></package" + blanks + ">",
        "<repository " + huge + "/ >",
        "<module title=\"" + huge + "\"/>",
    };
    std::string body = "<modules baseurl=\"https://modules.example.org/files\">";
    for (size_t i = 0; body.size() < size_t(DownloadSettings::kCatalogueMaxKB.Default()) * 1024; ++i)
        body += tags[i % std::size(tags)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(DownloadModules::ParseRepositories(body));
        benchmark::DoNotOptimize(DownloadModules::ParseCatalogue(body));
    }
    state.counters["bodyMB"] = double(body.size()) / (1024 * 1024);
}
BENCHMARK(BM_ReadHostileTags)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
