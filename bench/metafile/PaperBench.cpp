// Real-world metafiles on paper ("OnPaper/NAME"): each shared file (the
// folder SharedFilesBench.cpp finds) drawn as printing draws it on A4 with
// margins of 20 mm: its natural size made to fit the print area (170 x 257
// mm), at 600 dpi, in the parts Metafile::PaperParts gives, each part within
// a budget of its own. Counters: parts, units (all the parts' together),
// whole (the units of the drawing at the natural size the view shows),
// drawn (1 or 0: every part drawn).

#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Metafile;

// The print area of A4 less 20 mm margins at 96 dpi, and 600 dpi's scale.
const QSizeF PrintArea(170 / 25.4 * 96, 257 / 25.4 * 96);
constexpr double PaperScale = 600.0 / 96;

void OnPaper(benchmark::State& state, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the file cannot be read");
        return;
    }
    const QByteArray bytes = file.readAll();
    TMetafileBudget screenBudget;
    const QImage screen = RenderWithin(bytes, QSize(), screenBudget);
    if (screen.isNull()) {
        state.SkipWithError("not drawn in the view");
        return;
    }
    const double fit =
        std::min({1.0, PrintArea.width() / screen.width(), PrintArea.height() / screen.height()});
    const QSize size = BoundedPaperSize(QSize(int(std::lround(screen.width() * fit * PaperScale)),
                                              int(std::lround(screen.height() * fit * PaperScale))));
    const std::vector<QRect> parts = PaperParts(size);
    qint64 units = 0;
    bool drawn = true;
    for (auto _ : state) {
        units = 0;
        drawn = true;
        for (const QRect& part : parts) {
            TMetafileBudget budget;
            const QImage image = RenderPartWithin(bytes, size, part, budget);
            benchmark::DoNotOptimize(image);
            units += budget.Used();
            drawn = drawn && !image.isNull();
        }
    }
    state.counters["parts"] = double(parts.size());
    state.counters["units"] = double(units);
    state.counters["whole"] = double(screenBudget.Used());
    state.counters["drawn"] = drawn ? 1 : 0;
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}

// Registered at start-up from the files found, beside SharedFile/NAME.
const bool Registered = [] {
    const QByteArray named = qgetenv("ORVANTO_METAFILES");
    const QDir dir(named.isEmpty() ? QStringLiteral(ORVANTO_SOURCE_DIR "/../shared/metafiles/files")
                                   : QString::fromLocal8Bit(named));
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("*.wmf"), QStringLiteral("*.emf")}, QDir::Files | QDir::Readable,
                           QDir::Name | QDir::IgnoreCase)) {
        const QString path = info.absoluteFilePath();
        benchmark::RegisterBenchmark(("OnPaper/" + info.fileName().toStdString()).c_str(),
                                     [path](benchmark::State& state) { OnPaper(state, path); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

} // namespace
