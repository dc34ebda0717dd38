// A query run over every verse of the sample Bible through the Bible search
// run, with the search view's default options (ignore case and diacritics,
// default AND, NEAR 3 verses within a book). The Query benchmarks read the
// verses from memory (read once through the volume: the search's text rules,
// the plain text and the text with its tags), so they measure the
// evaluation and the run around it; the Volume benchmarks read them through
// the volume as a search does.

#include "foundation/program/ovGlobals.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "search/BibleSearch.h"
#include "search/run/VolumeSearch.h"
#include "store/TBibleModule.h"
#include "store/TVolume.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int VerseCount = 31102;

TVolumePtr OpenSample() {
    static const QTemporaryDir data;
    setenv("XDG_DATA_HOME", QFile::encodeName(data.path()).constData(), 1);
    QDir().mkpath(GetCacheFolder());
    return std::make_shared<TVolume>(
        std::make_unique<TBibleModule>(QStringLiteral(ORVANTO_SAMPLE_BIBLE), true), QStringList());
}

TVolumePtr SampleVolume(benchmark::State& state) {
    static const TVolumePtr volume =
        QFileInfo::exists(QStringLiteral(ORVANTO_SAMPLE_BIBLE)) ? OpenSample() : TVolumePtr();
    if (!volume)
        state.SkipWithError("no sample Bible");
    return volume;
}

// The sample Bible's verses as the search reads them, held in memory and
// handed out as raw data (copies without reference counting), so that the
// figures are the run's own.
class TSampleVerses final : public ISearchBible {
public:
    explicit TSampleVerses(const TVolumePtr& volume)
        : FTexts(size_t(VerseCount) + 1), FVerses(size_t(VerseCount) + 1) {
        const TVolumeSearchBible bible(volume);
        for (int v = 1; v <= VerseCount; ++v) {
            FTexts[size_t(v)] = bible.VerseWide(v, true);
            const TSearchVerse<QString>& text = FTexts[size_t(v)];
            FVerses[size_t(v)] = {QString::fromRawData(text.Plain.constData(), text.Plain.size()),
                                  QString::fromRawData(text.Tagged.constData(), text.Tagged.size())};
        }
    }

    const QString& Plain(int v) const { return FVerses[size_t(v)].Plain; }

    int FirstVerseIndex() const override { return 1; }
    int LastVerseIndex() const override { return VerseCount; }
    bool IsUtf8() const override { return true; }
    int CodePage() const override { return CP_UTF8; }
    TSearchVerse<QString> VerseWide(int v, bool withTags) const override {
        const TSearchVerse<QString>& verse = FVerses[size_t(v)];
        return {verse.Plain, withTags ? verse.Tagged : QString()};
    }
    TSearchVerse<std::string> Verse8Bit(int, bool) const override { return {}; }

private:
    std::vector<TSearchVerse<QString>> FTexts;  // by verse index; 0 unused
    std::vector<TSearchVerse<QString>> FVerses; // raw views of FTexts
};

std::shared_ptr<const TSampleVerses> SampleVerses(benchmark::State& state) {
    static const std::shared_ptr<const TSampleVerses> verses =
        [&state]() -> std::shared_ptr<const TSampleVerses> {
        const TVolumePtr volume = SampleVolume(state);
        return volume ? std::make_shared<TSampleVerses>(volume) : nullptr;
    }();
    if (!verses)
        state.SkipWithError("no sample Bible");
    return verses;
}

void Run(benchmark::State& state, const ISearchBiblePtr& bible, const char* query) {
    TSearchParams params;
    params.Query = QString::fromUtf8(query);
    const TVerseMask range = TVerseMask::EntireBible();
    size_t hits = 0;
    for (auto _ : state) {
        const TBibleSearchOutcome outcome = TBibleSearch({bible}, params).Run(range);
        hits = outcome.Results.empty() ? 0 : outcome.Results.front().Hits().size();
    }
    state.counters["verses"] = VerseCount;
    state.counters["hits"] = double(hits);
}

void Query(benchmark::State& state, const char* query) {
    if (const auto verses = SampleVerses(state))
        Run(state, verses, query);
}

void Volume(benchmark::State& state, const char* query) {
    if (const TVolumePtr volume = SampleVolume(state))
        Run(state, std::make_shared<TVolumeSearchBible>(volume), query);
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

void BM_VolumeOneWord(benchmark::State& state) {
    Volume(state, "faith");
}
BENCHMARK(BM_VolumeOneWord)->Unit(benchmark::kMillisecond);

void BM_VolumeStrongs(benchmark::State& state) {
    Volume(state, "G26");
}
BENCHMARK(BM_VolumeStrongs)->Unit(benchmark::kMillisecond);

void BM_VolumeNear(benchmark::State& state) {
    Volume(state, "faith near hope");
}
BENCHMARK(BM_VolumeNear)->Unit(benchmark::kMillisecond);

// For scale: the plain text scanned once, without parser or folding.
void BM_ScanPlainText(benchmark::State& state) {
    const auto verses = SampleVerses(state);
    if (!verses)
        return;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int v = 1; v <= VerseCount; ++v)
            if (verses->Plain(v).contains(u"faith"))
                ++hits;
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_ScanPlainText)->Unit(benchmark::kMillisecond);

void BM_FoldEveryVerse(benchmark::State& state) {
    const auto verses = SampleVerses(state);
    if (!verses)
        return;
    size_t chars = 0;
    for (auto _ : state) {
        chars = 0;
        for (int v = 1; v <= VerseCount; ++v)
            chars += size_t(Foldings::FoldTextAndQuotes(verses->Plain(v)).size());
    }
    state.counters["chars"] = double(chars);
}
BENCHMARK(BM_FoldEveryVerse)->Unit(benchmark::kMillisecond);

} // namespace
