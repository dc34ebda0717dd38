// What saving, exporting and copying a note that holds one large picture
// (the bytes of a 6000 x 4000 PNG, its size known as a shown note's is)
// hold beside the note at their highest, counted at malloc: the counter
// heldPerPicture is that peak in the picture's bytes. Each form is written
// as the program writes it (an export within its writing's pictures, the
// native format as a topic is saved).

#include "bench/support/LargePng.h"
#include "bench/support/MallocMeter.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVDocxWriter.h"
#include "platform/richtext/RVHtmlWriter.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVPage.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"

#include <QByteArray>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using LargePng::PictureBytes;


void AddNote(TRVDocument& note) {
    note.AddNL(QStringLiteral("A map:"), 0, 0);
    auto picture = std::make_unique<TRVPictureItem>();
    picture->Data = LargePng::Bytes();
    picture->Format = QStringLiteral("png");
    picture->Natural = QSize(6000, 4000);
    note.AddItem({}, std::move(picture));
    note.AddNL(QStringLiteral("After the map."), 0, 0);
}

enum TForm { fRvf, fRtfStored, fRtfExport, fDocx, fHtml, fRvfRead, fRtfRead };

std::string Write(const TRVDocument& note, TForm form) {
    using RVPictureOut::TTarget;
    switch (form) {
    case fRvf:
        return SaveRVF(note);
    case fRtfStored: {
        RVPictureOut::TWritingPictures pictures(note, {TTarget::Rtf}, RVPictureOut::TPurpose::Stored);
        return SaveRTF(note);
    }
    case fRtfExport: {
        RVPictureOut::TWritingPictures pictures(note, {TTarget::Rtf});
        return SaveRTF(note, DefaultPage());
    }
    case fDocx: {
        RVPictureOut::TWritingPictures pictures(note, {TTarget::Docx});
        return SaveDOCX(note);
    }
    case fHtml: {
        RVPictureOut::TWritingPictures pictures(note, {TTarget::Html});
        return SaveHTML(note);
    }
    default:
        return {};
    }
}

// Arg: the form. Writing forms hold the note and measure the writing;
// reading forms hold the written text and measure the reading.
void BM_NoteWithALargePicture(benchmark::State& state) {
    const auto form = TForm(state.range(0));
    TRVStyle sheet;
    long long peak = 0;
    size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string text;
        auto note = std::make_unique<TRVDocument>(sheet);
        AddNote(*note);
        if (form == fRvfRead || form == fRtfRead) {
            text = form == fRvfRead ? SaveRVF(*note) : Write(*note, fRtfStored);
            note.reset();
        }
        state.ResumeTiming();
        MallocMeter::Start();
        if (form == fRvfRead || form == fRtfRead) {
            TRVDocument back(sheet);
            benchmark::DoNotOptimize(form == fRvfRead ? LoadRVF(back, text) : LoadRTF(back, text));
        } else {
            const std::string out = Write(*note, form);
            written = out.size();
            benchmark::DoNotOptimize(out.data());
        }
        peak = MallocMeter::Peak();
    }
    state.counters["heldPerPicture"] = double(peak) / double(PictureBytes);
    state.counters["writtenPerPicture"] = double(written) / double(PictureBytes);
}
BENCHMARK(BM_NoteWithALargePicture)
    ->ArgName("form")
    ->DenseRange(fRvf, fRtfRead)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
