// What the print preview holds at its highest, counted at malloc in the
// picture's bytes, for a note that holds one large picture, its size known
// as a shown note's is: the bytes of a 16-bit PNG of 6000 x 4000 (64 MB,
// which the helper refuses; argument 0), an 8-bit one it draws (72 MB;
// argument 1), or an EMF of a 46 MB bitmap, drawn in parts (argument 2). Each step as the preview takes it:
// the note copied into the preview's hidden view and laid out (prepared), the print copy made, laid out on A4
// and its pictures asked (paginated), the pages painted into the preview (painted), then printed into a PDF
// file (printed); and what is kept once it printed (keptPerPicture). The pictures are drawn in the helper
// (sent: the pictures sent to it in a run): what it holds is not counted, what the program builds to send it
// and the pixels it brings back are. Printing holds some tens of MB whatever the picture (the page at the
// printer's resolution); a picture drawn is held as its pixels at the page's size (at most
// RVPaper::PaperBytes).

#include "bench/support/LargePng.h"
#include "bench/support/MallocMeter.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichView.h"
#include "tests/support/EmfBytes.h"

#include <QBuffer>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using LargePng::PictureBytes;


// An 8-bit RGB PNG of 6000 x 4000 of noise, stored without compression:
// one the helper draws (it refuses 16-bit ones).
QByteArray DrawablePng() {
    QImage image(6000, 4000, QImage::Format_RGB888);
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            line[x] = uchar(state);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return png;
}

// An EMF of 4000 x 3000 whose one record stretches a 32-bit bitmap of
// that size (46 MB) over it: a metafile the paper asks in parts.
QByteArray LargeMetafile() {
    constexpr int Width = 4000, Height = 3000;
    QByteArray bits(qsizetype(Width) * Height * 4, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (qsizetype i = 0; i < bits.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bits[i] = char(state);
    }
    const QByteArray dib = EmfBytes::Dib(Width, Height, 32, {}, bits);
    return EmfBytes::Picture(EmfBytes::StretchDib(QRect(0, 0, Width, Height), dib,
                                                  EmfBytes::DibInfoSize(dib, bits), Width, Height),
                             Width, Height);
}

std::unique_ptr<TRVPictureItem> LargePicture(int kind) {
    auto picture = std::make_unique<TRVPictureItem>();
    switch (kind) {
    case 0:
        picture->Data = LargePng::Bytes();
        picture->Format = QStringLiteral("png");
        picture->Natural = QSize(6000, 4000);
        break;
    case 1:
        picture->Data = DrawablePng();
        picture->Format = QStringLiteral("png");
        picture->Natural = QSize(6000, 4000);
        break;
    default:
        picture->Data = LargeMetafile();
        picture->Format = QStringLiteral("emf");
        picture->Width = 4000;
        picture->Height = 3000;
        break;
    }
    return picture;
}

void BM_PreviewANoteWithALargePicture(benchmark::State& state) {
    TRVStyle sheet;
    TRichView note;
    note.SetStyle(&sheet);
    note.Document().AddNL(QStringLiteral("A map:"), 0, 0);
    std::unique_ptr<TRVPictureItem> picture = LargePicture(int(state.range(0)));
    const double pictureBytes = double(picture->Data.size());
    note.Document().AddItem({}, std::move(picture));
    note.Document().AddNL(QStringLiteral("After the map."), 0, 0);
    note.Format();
    QTemporaryDir folder;
    long long prepared = 0, paginated = 0, painted = 0, printed = 0, whole = 0, kept = 0;
    const qint64 sentBefore = PictureHelper::Counts().Requests;
    for (auto _ : state) {
        long long before = 0; // held since the first step began
        // Each step measured from where it begins; the whole from the first.
        const auto step = [&before, &whole](long long& peak) {
            peak = std::max(peak, MallocMeter::Peak());
            whole = std::max(whole, before + MallocMeter::Peak());
            before += MallocMeter::Live();
            MallocMeter::Start();
        };
        MallocMeter::Start();
        TRVStyle copySheet = sheet;
        TRichView reader;
        reader.SetStyle(&copySheet);
        reader.Document().AppendCopy(note.Document(), TRVItemRange::Whole(note.Document()));
        reader.Format();
        step(prepared);
        TRVPrint print;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("preview.pdf")));
        print.AssignSource(reader);
        print.FormatPages(printer);
        print.AskPictures(printer, 0, 0, false);
        step(paginated);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                         [&print](QPrinter* pages) { print.PaintPreview(*pages); });
        preview.updatePreview();
        step(painted);
        print.PrintAll(printer);
        step(printed);
        kept = before;
    }
    const auto PerPicture = [pictureBytes](long long bytes) { return double(bytes) / pictureBytes; };
    state.counters["sent"] =
        double(PictureHelper::Counts().Requests - sentBefore) / double(state.iterations());
    state.counters["preparedPerPicture"] = PerPicture(prepared);
    state.counters["paginatedPerPicture"] = PerPicture(paginated);
    state.counters["paintedPerPicture"] = PerPicture(painted);
    state.counters["printedPerPicture"] = PerPicture(printed);
    state.counters["heldPerPicture"] = PerPicture(whole);
    state.counters["keptPerPicture"] = PerPicture(kept);
}
BENCHMARK(BM_PreviewANoteWithALargePicture)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
