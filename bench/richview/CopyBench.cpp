// What copying a note that holds one large picture holds at its highest,
// counted at malloc, in the picture's bytes (the bytes of a 6000 x 4000
// PNG, its size known as a shown note's is): the copy made as the editor
// makes it (the native format's text of the selection, RTF and HTML made
// at once), then every format asked as a clipboard manager asks
// (heldPerPicture), and what the copy holds once made (keptPerPicture).

#include "bench/support/LargePng.h"
#include "bench/support/MallocMeter.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVClipboard.h"

#include <QApplication>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using LargePng::PictureBytes;


void BM_CopyANoteWithALargePicture(benchmark::State& state) {
    TRVStyle sheet;
    TRVDocument note(sheet);
    note.AddNL(QStringLiteral("A map:"), 0, 0);
    auto picture = std::make_unique<TRVPictureItem>();
    picture->Data = LargePng::Bytes();
    picture->Format = QStringLiteral("png");
    picture->Natural = QSize(6000, 4000);
    note.AddItem({}, std::move(picture));
    note.AddNL(QStringLiteral("After the map."), 0, 0);
    long long peak = 0, kept = 0;
    for (auto _ : state) {
        MallocMeter::Start();
        std::unique_ptr<QMimeData> data(RVClipboard::MakeCopyMimeData(SaveRVF(note), nullptr));
        for (const QString& format : data->formats())
            benchmark::DoNotOptimize(data->data(format).size());
        peak = MallocMeter::Peak();
        kept = MallocMeter::Live();
    }
    state.counters["heldPerPicture"] = double(peak) / double(PictureBytes);
    state.counters["keptPerPicture"] = double(kept) / double(PictureBytes);
}
BENCHMARK(BM_CopyANoteWithALargePicture)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
