// Writing many keys into one section of an in-memory INI file: each write
// looks its key up by name, so the hashes must follow the appended lines
// rather than be rebuilt for every write (time per key stays flat as the
// section grows). And the REGEXP filter's question per row: does the
// pattern match this text.

#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/pcre5.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WriteKeysIntoOneSection(benchmark::State& state) {
    const int keys = int(state.range(0));
    for (auto _ : state) {
        TTntMemIniFile ini{QString()};
        for (int i = 0; i < keys; ++i)
            ini.WriteString(QStringLiteral("S"), QStringLiteral("key%1").arg(i), QStringLiteral("value"));
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("S"), QStringLiteral("key0"), QString()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * keys);
}
BENCHMARK(BM_WriteKeysIntoOneSection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RegexIsMatchPerRow(benchmark::State& state) {
    const IRegexPtr regex = RegexCreateWithOptions("\\blight\\b", RegexOptions::Caseless);
    const std::string row = "And God said, Let there be a firmament in the midst of the waters, and let it divide "
                            "the waters from the waters. And God saw the Light, that it was good.";
    for (auto _ : state)
        benchmark::DoNotOptimize(regex->IsMatch(row));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RegexIsMatchPerRow);

} // namespace
