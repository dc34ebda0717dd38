// What storing a note that holds one large picture holds at its highest
// beside the note's text, counted at malloc (heldPerPicture: that peak in
// the picture's bytes): the native format's text of a note with 64 MB of a
// picture's bytes saved into a user's commentary, compressed as the
// program's own notes are, and read back (the text read, which holds its
// base64: 1.33 of the picture's bytes).

#include "bench/support/MallocMeter.h"
#include "store/TCommentary.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr size_t PictureBytes = 64 * 1024 * 1024;

// A note's text as the native format writes it: the picture's base64 (4
// bytes for 3) of bytes that do not repeat.
std::string NoteText() {
    std::string text = "-8 1 0\r\nitem kind=picture format=png data=";
    text.reserve(text.size() + PictureBytes / 3 * 4 + 16);
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (size_t i = 0; i < PictureBytes / 3 * 4; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        text += Digits[state & 63];
    }
    return text + "\r\n";
}

void BM_StoreANoteWithALargePicture(benchmark::State& state) {
    QTemporaryDir dir;
    const QString notes = QStringLiteral("My verse notes");
    const std::unique_ptr<TCommentary> module =
        TCommentary::CreateNew(dir.filePath(QStringLiteral("notes.cmt.ovm")), notes, notes, notes, "rvf");
    const int topic = module->AddTopicForRange(TBCVR{MakeBCV(1, 1, 1), 0});
    const std::string text = NoteText();
    long long peak = 0;
    for (auto _ : state) {
        MallocMeter::Start();
        if (!module->SaveTopicContent(topic, text, QStringLiteral("A map")))
            state.SkipWithError("not saved");
        peak = MallocMeter::Peak();
    }
    state.counters["heldPerPicture"] = double(peak) / double(PictureBytes);
}
BENCHMARK(BM_StoreANoteWithALargePicture)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ReadANoteWithALargePicture(benchmark::State& state) {
    QTemporaryDir dir;
    const QString notes = QStringLiteral("My verse notes");
    const std::unique_ptr<TCommentary> module =
        TCommentary::CreateNew(dir.filePath(QStringLiteral("notes.cmt.ovm")), notes, notes, notes, "rvf");
    const int topic = module->AddTopicForRange(TBCVR{MakeBCV(1, 1, 1), 0});
    module->SaveTopicContent(topic, NoteText(), QStringLiteral("A map"));
    long long peak = 0;
    for (auto _ : state) {
        MallocMeter::Start();
        const std::optional<QByteArray> read = module->ReadTopicContent(topic, true);
        peak = MallocMeter::Peak();
        if (!read || size_t(read->size()) < PictureBytes)
            state.SkipWithError("not read");
    }
    state.counters["heldPerPicture"] = double(peak) / double(PictureBytes);
}
BENCHMARK(BM_ReadANoteWithALargePicture)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
