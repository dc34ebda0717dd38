// Reading and writing a 1 MB RTF document of verse-like text: runs in
// several character styles, Greek as \u escapes, links as HYPERLINK
// fields, and a small table every hundred verses. The native format of the
// same document for comparison. A copy of a note holding a picture of 23
// MB of bytes (what the print preview makes), through the native format's
// text and by its items.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRange.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

const std::string& SampleRtf() {
    static const std::string rtf = [] {
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fcharset0 Tahoma;}{\\f1\\fcharset161 "
                          "Gentium;}}{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;\\red0\\green0\\blue255;}"
                          "\\uc1\\fs20 ";
        for (int verse = 1; out.size() < 1024 * 1024; ++verse) {
            const std::string n = std::to_string(verse);
            out += "\\pard\\sa60\\li200 {\\b\\cf2 " + n + "} In the beginning God created the heaven and the earth. "
                   "{\\i And the earth was without form}, and void; {\\f1 \\u7952?\\u957?\\u7936?\\u961?\\u967?\\u8135?} "
                   "{\\field{\\*\\fldinst HYPERLINK \"ov%3A%2F%2Fbible.%2A%3Fid%3D1.1." + n + "\"}{\\fldrslt\\cf3\\ul "
                   "Gen 1:" + n + "}} and darkness was upon the face of the deep.\\par\r\n";
            if (verse % 100 == 0)
                out += "\\trowd\\cellx2000\\cellx4000\\intbl left " + n + "\\cell right\\cell\\row\\pard\r\n";
        }
        return out + "}";
    }();
    return rtf;
}

void BM_ReadRtf(benchmark::State& state) {
    const std::string& rtf = SampleRtf();
    TRVStyle sheet;
    for (auto _ : state) {
        TRVDocument doc(sheet);
        benchmark::DoNotOptimize(LoadRTF(doc, rtf));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    LoadRTF(doc, SampleRtf());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = SaveRTF(doc);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

void BM_NativeRoundTrip(benchmark::State& state) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    LoadRTF(doc, SampleRtf());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string data = SaveRVF(doc);
        TRVDocument back(sheet);
        benchmark::DoNotOptimize(LoadRVF(back, data));
        bytes += data.size();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_NativeRoundTrip)->Unit(benchmark::kMillisecond);

double HeldMB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// Arg 0: through the native format's text (as the preview copied before);
// 1: by its items, the picture's bytes shared. Counter: the memory the copy
// holds beside the note's own.
void BM_CopyANoteWithALargePicture(benchmark::State& state) {
    const bool byItems = state.range(0) == 1;
    TRVStyle sheet;
    TRVDocument note(sheet);
    note.AddNL(QStringLiteral("A map:"), 0, 0);
    auto picture = std::make_unique<TRVPictureItem>();
    // A PNG's signature, then filler: bytes the format takes as a picture
    // (nothing here decodes them).
    picture->Data = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(23 * 1024 * 1024, '\x5A');
    picture->Format = QStringLiteral("png");
    note.AddItem({}, std::move(picture));
    note.AddNL(QStringLiteral("After the map."), 0, 0);
    double held = 0;
    for (auto _ : state) {
        const double before = HeldMB();
        TRVStyle copySheet = sheet;
        TRVDocument copy(copySheet);
        if (byItems)
            copy.AppendCopy(note, TRVItemRange::Whole(note));
        else
            LoadRVF(copy, SaveRVF(note));
        held = HeldMB() - before;
        benchmark::DoNotOptimize(copy.ItemCount());
    }
    state.counters["copyHeldMB"] = held;
}
BENCHMARK(BM_CopyANoteWithALargePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
