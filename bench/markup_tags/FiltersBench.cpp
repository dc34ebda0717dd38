// Tag removal over a whole Bible: 31 102 generated verses with the tags real
// texts carry (Strong's numbers, added words, words of Christ, headings,
// paragraph ends, footnotes).

#include "markup/tags/Filters.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int VerseCount = 31102;
// Verses from this index on get <WG numbers and may open <FR>; those before it get <WH numbers and
// no <FR>.
constexpr int FirstNewTestamentVerse = 23146;

const std::vector<std::string>& Verses()
{
    static const std::vector<std::string> verses = [] {
        static const char* words[] = {"and", "the", "LORD", "said", "unto", "Moses", "behold", "I", "will",
                                      "send", "a", "prophet", "among", "you", "of", "his", "people", "that",
                                      "they", "may", "hear", "my", "words", "for", "ever", "in", "heaven"};
        // The seed is fixed and the numbers are taken with a plain remainder, so every run strips
        // the same bytes. Each draw moves the sequence on: adding, removing or reordering one
        // changes all the text after it, and results can no longer be compared with earlier ones.
        std::mt19937 rng(31102);
        auto chance = [&rng](int percent) { return int(rng() % 100) < percent; };
        std::vector<std::string> out;
        out.reserve(VerseCount);
        for (int v = 1; v <= VerseCount; ++v) {
            const bool newTestament = v >= FirstNewTestamentVerse;
            std::string verse;
            if (chance(4))
                verse += "<TS>The Heading of a Section<Ts>";
            const int wordCount = 12 + int(rng() % 20);
            bool inWoj = false;
            for (int w = 0; w < wordCount; ++w) {
                // chance() is reached only while the first two conditions hold, so other verses
                // draw nothing here. inWoj is not cleared within a verse, so <FR> opens at most
                // once and is closed after the last word.
                if (newTestament && !inWoj && chance(3)) {
                    verse += "<FR>";
                    inWoj = true;
                }
                const bool added = chance(6);
                if (added)
                    verse += "<FI>";
                verse += words[rng() % std::size(words)];
                if (added)
                    verse += "<Fi>";
                if (chance(70)) {
                    verse += newTestament ? "<WG" : "<WH";
                    verse += std::to_string(1 + rng() % 8000);
                    verse += '>';
                }
                if (chance(1))
                    verse += "<RF>Or, a note on the word<Rf>";
                verse += ' ';
            }
            if (inWoj)
                verse += "<Fr>";
            if (chance(12))
                verse += "<CM>";
            out.push_back(std::move(verse));
        }
        return out;
    }();
    return verses;
}

// Adds up the tagged source, not the stripped output, so the byte rate tells how fast input is
// consumed. It is called after the timed loop.
int64_t TotalBytes()
{
    int64_t bytes = 0;
    for (const std::string& v : Verses())
        bytes += int64_t(v.size());
    return bytes;
}

// Stripping changes the string it is given, so each verse is first copied into text. That copy is
// part of the measured time, but text keeps its capacity from verse to verse and soon stops
// allocating.
void BM_StripTagsInPlace(benchmark::State& state)
{
    const auto& verses = Verses();
    std::string text;
    for (auto _ : state) {
        for (const std::string& verse : verses) {
            text.assign(verse);
            Filters::StripTagsInPlace(text);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * VerseCount);
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_StripTagsInPlace)->Unit(benchmark::kMillisecond);

// Here the verse is only read and the result goes to a second string, so no copy is made
// beforehand. One output string serves all verses, which keeps allocation out of most calls.
void BM_StripTagsForSearch(benchmark::State& state)
{
    const auto& verses = Verses();
    std::string text;
    for (auto _ : state) {
        for (const std::string& verse : verses) {
            Filters::StripTags(verse, text);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * VerseCount);
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_StripTagsForSearch)->Unit(benchmark::kMillisecond);

// One long text (a chapter or a commentary article) with paired blocks and
// openers left without their closers, at 1, 4 and 16 times its base length:
// the time per byte stays the same when the text is joined in one pass.
void BM_JoinPairedTagsGrowth(benchmark::State& state)
{
    // Whole verses are added until the base passes 16 KB, so it ends slightly above that. After
    // each verse come three openers with no closers, so their number grows with the text: at 16
    // times the length there are 16 times as many.
    std::string base;
    for (const std::string& verse : Verses()) {
        base += verse;
        base += "<RF q=*>a note left open <NB>and a block left open <TS>and a heading left open ";
        if (base.size() > 16 * 1024)
            break;
    }
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += base;
    std::vector<std::string> store;
    std::string work;
    for (auto _ : state) {
        // Every iteration starts again from the unjoined text; without this the second would be
        // given the result of the first. The copy is timed too, but it grows in step with the
        // length and so does not disturb the comparison between sizes.
        work = text;
        Filters::JoinPairedTags(work, store);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_JoinPairedTagsGrowth)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
