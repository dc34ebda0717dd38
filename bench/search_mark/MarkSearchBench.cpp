// Marking every hit of a one-word search in a chapter-sized document: John
// 15 of the sample Bible laid out as a Bible view shows a chapter (a
// heading, then per verse its number and its text, 55 items) with a table
// of cross-references (three rows of two cells) after it. Each run marks a
// fresh copy; BM_CopyChapter is the cost of that copy alone.

#include "foundation/base/FileIO.h"
#include "foundation/versification/ovConst.h"
#include "markup/tags/Filters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "search/mark/ovMarkSearch.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one chapter document on first use, then times copying it and marking a word in the copy.
// The benchmarks share that chapter and its style sheet, so they work on copies and leave the
// original unmarked. Without the Bible file Chapter returns null, and each benchmark returns
// before its loop.
const QString Delimiters = QStringLiteral(" .,;:!?'\"()[]-");

// The sample Bible's lines: one per verse of the fixed versification.
std::vector<std::string> VerseLines() {
    std::vector<std::string> lines;
    const std::string text = ReadFileBytes(QStringLiteral(ORVANTO_SAMPLE_BIBLE));
    // A leading UTF-8 byte order mark is skipped, or it would become part of the first verse.
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline runs to the end of the text; a final newline adds no empty
        // line. Empty lines in between are kept, since a verse is found by its line's position.
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

QString Verse(const std::vector<std::string>& lines, int book, int chapter, int verse) {
    // Verse indexes count from 1 and lines from 0, so index 1 reads lines[0]. A file with too few
    // lines makes at() throw.
    std::string text = lines.at(size_t(GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse) - 1));
    Filters::StripTagsInPlace(text);
    // Trimming also drops the carriage return that VerseLines leaves on a line ending in CR LF.
    return QString::fromUtf8(text).trimmed();
}

struct TChapter {
    // Must stay declared before doc, which is constructed from it.
    TRVStyle sheet;
    TRVDocument doc{sheet};
};

// The static object owns the chapter, so callers must not delete the pointer. A null result is
// kept too: the file is looked for only once in a run.
TChapter* Chapter(benchmark::State& state) {
    static const std::unique_ptr<TChapter> chapter = []() -> std::unique_ptr<TChapter> {
        if (!QFileInfo::exists(QStringLiteral(ORVANTO_SAMPLE_BIBLE)))
            return nullptr;
        const std::vector<std::string> lines = VerseLines();
        auto c = std::make_unique<TChapter>();
        TRVTextStyle number;
        number.Style = fsBold;
        number.Color = 0x0000C0;
        number.SubSuperScriptType = TRVSubSuperScriptType::Superscript;
        const int numberStyle = c->sheet.AddTextStyle(number);
        TRVTextStyle heading;
        heading.Style = fsBold;
        heading.SizeDouble = 28;
        const int headingStyle = c->sheet.AddTextStyle(heading);
        c->doc.AddNL(QStringLiteral("John 15"), headingStyle, 0);
        // With the heading, 27 verses of two items each make 1 + 54 = 55 items; the table comes on
        // top.
        for (int v = 1; v <= 27; ++v) {
            c->doc.AddNL(QString::number(v) + u' ', numberStyle, 0, "verse:" + std::to_string(v));
            c->doc.Add(Verse(lines, 43, 15, v), 0);
        }
        auto table = std::make_unique<TRVTableItem>(3, 2, c->sheet);
        const int refs[3][3] = {{62, 4, 7}, {62, 4, 8}, {43, 13, 34}};
        for (int row = 0; row < 3; ++row) {
            // Each row of refs is book, chapter, verse: {43, 13, 34} is labelled "13:34 Jn", and a
            // book other than 43 gets "1 Jn".
            const auto [book, chapter, verse] = refs[row];
            table->Cells(row, 0)->Data().SetItemText(
                0, QStringLiteral("%1:%2").arg(chapter).arg(verse) + (book == 43 ? u" Jn" : u" 1 Jn"));
            table->Cells(row, 1)->Data().SetItemText(0, Verse(lines, book, chapter, verse));
        }
        // The document takes over the table here, so its cells have to be filled before this.
        c->doc.AddItem(QString(), std::move(table));
        return c;
    }();
    // Checked outside the static initialiser, which runs once, so that each benchmark is marked as
    // skipped and not just the first.
    if (!chapter)
        state.SkipWithError("no sample Bible");
    return chapter.get();
}

void BM_CopyChapter(benchmark::State& state) {
    TChapter* chapter = Chapter(state);
    if (!chapter)
        return;
    for (auto _ : state) {
        // Making and destroying the copy are both timed, as in MarkInChapter, so the difference
        // between the two is the marking.
        TRVDocument doc(chapter->sheet);
        doc.AppendCopy(chapter->doc);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    state.counters["items"] = chapter->doc.ItemCount();
}
BENCHMARK(BM_CopyChapter)->Unit(benchmark::kMicrosecond);

void MarkInChapter(benchmark::State& state, const char* word, bool wholeWords) {
    TChapter* chapter = Chapter(state);
    if (!chapter)
        return;
    int marked = 0;
    for (auto _ : state) {
        TRVDocument doc(chapter->sheet);
        doc.AppendCopy(chapter->doc);
        // Assigned, not summed: the counter shows the result of one run, however many iterations
        // there are.
        marked = MarkSearchMatches(QString::fromUtf8(word), wholeWords, true, doc, Delimiters);
    }
    state.counters["items"] = chapter->doc.ItemCount();
    state.counters["marked"] = marked;
}

void BM_MarkWordInChapter(benchmark::State& state) {
    MarkInChapter(state, "love", false);
}
BENCHMARK(BM_MarkWordInChapter)->Unit(benchmark::kMicrosecond);

void BM_MarkWholeWordInChapter(benchmark::State& state) {
    MarkInChapter(state, "love", true);
}
BENCHMARK(BM_MarkWholeWordInChapter)->Unit(benchmark::kMicrosecond);

// A word the chapter does not hold: the search alone.
void BM_MarkAbsentWordInChapter(benchmark::State& state) {
    MarkInChapter(state, "faith", false);
}
BENCHMARK(BM_MarkAbsentWordInChapter)->Unit(benchmark::kMicrosecond);

} // namespace
