// Every verse of the sample Bible (the King James Version with Strong's
// numbers, morphology, words of Christ and added words) converted to RTF as
// the verse pipeline does: escaped, converted and wrapped into a document,
// with a new document at every chapter.

#include "bench/support/SampleBible.h"
#include "foundation/text/MarkupEscapes.h"
#include "markup/rtf/BibleStyles.h"
#include "markup/rtf/uFilters.h"
#include "store/TBibleModule.h"
#include "store/TVolume.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The verses as the pipeline hands them over: rules applied, escaped.
std::vector<std::string> EscapedVerses() {
    TVolume volume(std::make_unique<TBibleModule>(SampleBiblePath(), true), QStringList());
    std::vector<std::string> verses;
    verses.reserve(BibleVerseCount);
    for (int v = 1; v <= BibleVerseCount; ++v)
        verses.push_back(GlobalUtils::EscapeRtf(volume.GetVerseText(v)));
    return verses;
}

void ConvertEveryVerse(benchmark::State& state, bool strongsAndMorphology) {
    if (!SampleBibleReady(state))
        return;
    const std::vector<std::string> verses = EscapedVerses();
    TParsingHelper helper;
    TBibleFormatOptions& options = helper.FormatOptions;
    options.ShowStrongs = options.ShowMorph = strongsAndMorphology;
    options.ShowFootnotes = options.ShowXrefs = options.ShowHeadings = true;
    options.ShowWordsOfChrist = options.AddedItalic = options.OTQuotesBold = true;
    options.StrongsDictionary = QStringLiteral("[strong]");
    options.MorphDictionary = QStringLiteral("[morph]");
    options.StrongsFontSize = options.MorphFontSize = 16;
    helper.BaseFontName = QStringLiteral("Serif");
    BuildColorList(helper);
    size_t bytes = 0;
    for (auto _ : state) {
        for (int v = 1; v <= BibleVerseCount; ++v) {
            if (BCVVerse(VerseIndexToBCV(v)) == 1)
                helper.Reset();
            helper.BeginVerse();
            helper.VerseIndex = v;
            bytes += helper.BuildRtfDocument(helper.ConvertVerse(verses[size_t(v - 1)]), 10).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * BibleVerseCount);
}

void ConvertEveryVersePlain(benchmark::State& state) {
    ConvertEveryVerse(state, false);
}
BENCHMARK(ConvertEveryVersePlain)->Unit(benchmark::kMillisecond);

void ConvertEveryVerseWithStrongsAndMorphology(benchmark::State& state) {
    ConvertEveryVerse(state, true);
}
BENCHMARK(ConvertEveryVerseWithStrongsAndMorphology)->Unit(benchmark::kMillisecond);

} // namespace
