// References in 100 000 characters of text with a reference about every 200
// characters and numbers that are no references between them: as copied
// text the clipboard monitor searches (every numeric run), and as a user's
// text whose every reference is linked in an editor (one undo step).

#include "EnglishBookNames.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "studytools/clipboard/ClipboardRefs.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <climits>

namespace {

QString Text(int length) {
    const char* const references[] = {"John 3:16-18", "Gen 1:1; 2:3", "Ps 119:105", "1 Cor 13:4-7, 13",
                                      "Rom 8:28",     "Jude 5",       "2 Tim 3:16", "Rev 22:20-21"};
    const QString filler =
        QStringLiteral(" was read on day 12 by 3 of the 40 people, who spoke of it until "
                       "the evening and after, as the text goes on from one line to the next ");
    QString text;
    for (size_t i = 0; text.size() < length; ++i)
        text += QString::fromUtf8(references[i % std::size(references)]) + filler + filler.left(59) + u' ';
    text.truncate(length);
    return text;
}

void BM_FindClipboardRefs100K(benchmark::State& state) {
    // About 500 references and 1500 numbers that name no book.
    LoadEnglishBookNames();
    const QString text = Text(100000);
    size_t entries = 0;
    for (auto _ : state) {
        // The whole text, past what the window shows.
        entries = ClipboardRefs::FindClipboardRefs(text, nullptr, INT_MAX, INT_MAX).size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_FindClipboardRefs100K)->Unit(benchmark::kMillisecond);

void BM_DetectAllInEditor100K(benchmark::State& state) {
    LoadEnglishBookNames();
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    const QString text = Text(100000);
    for (auto _ : state) {
        state.PauseTiming();
        TRichViewEdit editor;
        // Paragraphs of about 1000 characters.
        for (int at = 0; at < text.size(); at += 1000)
            editor.Document().AddNL(text.mid(at, 1000), 0, 0);
        editor.Format();
        state.ResumeTiming();
        ovDetectVerseRefs::DetectVerseRefsInEditor(editor, true, 0, 0);
    }
}
BENCHMARK(BM_DetectAllInEditor100K)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
