// The hashed string list filled and looked up at 1, 4 and 16 times 4096
// lines: the time per line stays the same while the hash grows with it.

#include "foundation/text/TTntHashedStringList.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HashedStringListGrowth(benchmark::State& state) {
    const int lines = int(4096 * state.range(0));
    std::vector<QString> texts;
    texts.reserve(size_t(lines));
    for (int i = 0; i < lines; ++i)
        texts.push_back(QStringLiteral("name%1=value").arg(i));
    for (auto _ : state) {
        TTntHashedStringList list;
        for (const QString& text : texts)
            list.Add(text);
        int found = 0;
        for (const QString& text : texts)
            found += list.IndexOf(text) >= 0;
        for (int i = 0; i < lines; ++i)
            found += list.IndexOfName(QStringLiteral("NAME%1").arg(i)) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["per_line"] = benchmark::Counter(
        double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HashedStringListGrowth)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
