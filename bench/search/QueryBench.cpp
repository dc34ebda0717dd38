// A parsed query evaluated against every verse of the sample Bible, as the
// Bible search runs it: the verses are read once through the volume (the
// search's text rules, tags kept for Strong's numbers, the plain text with
// the tags stripped), then each benchmark parses its query once and
// evaluates it verse by verse with the search view's default options
// (ignore case and diacritics, default AND, NEAR 3 verses within a book).

#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"
#include "foundation/program/ovGlobals.h"
#include "markup/tags/Filters.h"
#include "search/SearchBnfParser.h"
#include "store/TBibleModule.h"
#include "store/TVolume.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int VerseCount = 31102;

struct TSampleVerses {
    std::vector<QString> plain;  // by verse index; 0 unused
    std::vector<QString> tagged;
};

// Verse text as the Bible search reads it.
void ReadVerse(TVolume& volume, int v, QString& plain, QString& tagged) {
    std::string text = volume.GetVerseText(v, nullptr, {}, nullptr, TVolume::rulesSearch);
    tagged = UTF8ToWide(text);
    Filters::StripTagsInPlace(text);
    plain = UTF8ToWide(text);
}

std::unique_ptr<TVolume> OpenSample() {
    static const QTemporaryDir data;
    setenv("XDG_DATA_HOME", QFile::encodeName(data.path()).constData(), 1);
    QDir().mkpath(GetCacheFolder());
    return std::make_unique<TVolume>(std::make_unique<TBibleModule>(QStringLiteral(ORVANTO_SAMPLE_BIBLE), true),
                                     QStringList());
}

const TSampleVerses* SampleVerses(benchmark::State& state) {
    static const std::unique_ptr<TSampleVerses> verses = []() -> std::unique_ptr<TSampleVerses> {
        if (!QFileInfo::exists(QStringLiteral(ORVANTO_SAMPLE_BIBLE)))
            return nullptr;
        auto volume = OpenSample();
        auto result = std::make_unique<TSampleVerses>();
        result->plain.resize(VerseCount + 1);
        result->tagged.resize(VerseCount + 1);
        for (int v = 1; v <= VerseCount; ++v)
            ReadVerse(*volume, v, result->plain[size_t(v)], result->tagged[size_t(v)]);
        return result;
    }();
    if (!verses)
        state.SkipWithError("no sample Bible");
    return verses.get();
}

TaaSearchOptions ViewDefaults() {
    TaaSearchOptions options;
    options.IgnoreCaseAndDiacritics = true;
    options.WholeWords = false;
    options.DefaultOperator = TaaDefaultOperator::And;
    options.NearVerseDistance = 3;
    options.NearWordDistance = 30;
    options.NearMeansVerses = true;
    return options;
}

void Query(benchmark::State& state, const char* query) {
    const TSampleVerses* verses = SampleVerses(state);
    if (!verses)
        return;
    // Neighbours as the search view gives them with NEAR breaking at books.
    auto neighbour = [verses](int v, int offset, bool tagged) {
        const int target = v + offset;
        if (target < 1 || target > VerseCount || GlobalUtils::BookOfVerseIndex(target) != GlobalUtils::BookOfVerseIndex(v))
            return TNeighbourTextWide{{}, true};
        return TNeighbourTextWide{tagged ? verses->tagged[size_t(target)] : verses->plain[size_t(target)], false};
    };
    TaaSearchParser parser(QString::fromUtf8(query), nullptr, neighbour, ViewDefaults());
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int v = 1; v <= VerseCount; ++v) {
            if (parser.Evaluate(verses->plain[size_t(v)], parser.Root(), v))
                ++hits;
        }
    }
    state.counters["verses"] = VerseCount;
    state.counters["hits"] = hits;
}

void BM_QueryOneWord(benchmark::State& state) {
    Query(state, "faith");
}
BENCHMARK(BM_QueryOneWord)->Unit(benchmark::kMillisecond);

void BM_QueryTwoWords(benchmark::State& state) {
    Query(state, "faith hope");
}
BENCHMARK(BM_QueryTwoWords)->Unit(benchmark::kMillisecond);

void BM_QueryPhrase(benchmark::State& state) {
    Query(state, "\"love one another\"");
}
BENCHMARK(BM_QueryPhrase)->Unit(benchmark::kMillisecond);

void BM_QueryWildcard(benchmark::State& state) {
    Query(state, "fai*h");
}
BENCHMARK(BM_QueryWildcard)->Unit(benchmark::kMillisecond);

void BM_QueryStrongs(benchmark::State& state) {
    Query(state, "G26");
}
BENCHMARK(BM_QueryStrongs)->Unit(benchmark::kMillisecond);

void BM_QueryNear(benchmark::State& state) {
    Query(state, "faith near hope");
}
BENCHMARK(BM_QueryNear)->Unit(benchmark::kMillisecond);

void BM_QueryNearWords(benchmark::State& state) {
    Query(state, "faith nearw5 hope");
}
BENCHMARK(BM_QueryNearWords)->Unit(benchmark::kMillisecond);

// For scale: the plain text scanned once, without parser or folding.
void BM_ScanPlainText(benchmark::State& state) {
    const TSampleVerses* verses = SampleVerses(state);
    if (!verses)
        return;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int v = 1; v <= VerseCount; ++v)
            if (verses->plain[size_t(v)].contains(u"faith"))
                ++hits;
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_ScanPlainText)->Unit(benchmark::kMillisecond);

void BM_FoldEveryVerse(benchmark::State& state) {
    const TSampleVerses* verses = SampleVerses(state);
    if (!verses)
        return;
    size_t chars = 0;
    for (auto _ : state) {
        chars = 0;
        for (int v = 1; v <= VerseCount; ++v)
            chars += size_t(Foldings::FoldTextAndQuotes(verses->plain[size_t(v)]).size());
    }
    state.counters["chars"] = double(chars);
}
BENCHMARK(BM_FoldEveryVerse)->Unit(benchmark::kMillisecond);

} // namespace
