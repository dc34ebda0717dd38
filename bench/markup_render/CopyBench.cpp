// One verse copy of 1000 verses (Genesis 1:1 on) of the sample Bible,
// rendered as a program pasting it asks for it: as RTF and as Unicode text,
// with the default copy settings and display options. The goal is under
// 200 ms for each.

#include "bench/support/SampleBible.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "markup/render/CopyTextRenderer.h"
#include "markup/render/VerseCopy.h"
#include "store/TBibleModule.h"
#include "store/TVolume.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

TTntMemIniFileEx& DefaultSettings() {
    static TTntMemIniFileEx settings(QDir::tempPath() + QStringLiteral("/orvanto-bench-never-written.ini"));
    return settings;
}

void RenderThousandVerses(benchmark::State& state, int kind) {
    if (!SampleBibleReady(state))
        return;
    TPendingCopy request;
    request.Volumes = {std::make_shared<TVolume>(std::make_unique<TBibleModule>(SampleBiblePath(), true), QStringList())};
    request.Range = VerseIndexesToBCVR(1, 1000);
    request.Before = QStringLiteral("%b %c:%v ");
    request.After = QStringLiteral("%n");
    request.Header = QStringLiteral("%r (%t)%n");
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray data = CopyVerses::RenderCopyFormat(request, kind, DefaultSettings());
        bytes = size_t(data.size());
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["bytes"] = double(bytes);
}

void CopyThousandVersesAsRtf(benchmark::State& state) { RenderThousandVerses(state, cfRtf); }
void CopyThousandVersesAsText(benchmark::State& state) { RenderThousandVerses(state, cfUnicodeText); }

} // namespace

BENCHMARK(CopyThousandVersesAsRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyThousandVersesAsText)->Unit(benchmark::kMillisecond);
