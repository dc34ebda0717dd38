// Search folding over a Bible-sized text: the wide fold (warm table) and the
// 8-bit fold through a code-page table.

#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"

#include <benchmark/benchmark.h>

namespace {

// About 4 MB of verse-like text with capitals, Greek accents and breathings,
// Hebrew points and curly quotes.
const QString& FoldSample() {
    static const QString text = [] {
        const QString pieces[] = {
            QStringLiteral("And GOD said, “Let there be light”: and there was light. "),
            QStringLiteral("Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν. "),
            QStringLiteral("בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ "),
            QStringLiteral("Café, naïve ÉLOHIM — don’t fear. "),
        };
        QString out;
        for (size_t i = 0; WideToUTF8(out).size() < 4 * 1024 * 1024; ++i) {
            for (int k = 0; k < 1000; ++k)
                out += pieces[(i + size_t(k)) % 4];
        }
        return out;
    }();
    return text;
}

void BM_FoldTextBible(benchmark::State& state) {
    const QString& text = FoldSample();
    benchmark::DoNotOptimize(Foldings::FoldText(text)); // warm the table
    for (auto _ : state) {
        QString folded = Foldings::FoldText(text, state.range(0) != 0);
        benchmark::DoNotOptimize(folded.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 2);
    state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_FoldTextBible)->Arg(0)->Arg(1)->ArgName("quotes")->Unit(benchmark::kMillisecond);

void BM_FoldAnsiTextBible(benchmark::State& state) {
    const std::string text = GlobalUtils::WideToCodePage(FoldSample(), 1253);
    benchmark::DoNotOptimize(Foldings::GetAnsiFoldTable(1253));
    for (auto _ : state) {
        std::string folded = Foldings::FoldAnsiText(text, 1253);
        benchmark::DoNotOptimize(folded.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FoldAnsiTextBible)->Unit(benchmark::kMillisecond);

} // namespace
