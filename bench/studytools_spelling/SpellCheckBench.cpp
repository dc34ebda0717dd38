// Checking words with Debian's en_US dictionary: 10 000 words of ordinary
// text with a few misspellings, through the checker as the editors use it
// (ignore-all and custom lists, the dictionary, the ignore rules).

#include "foundation/ini/TTntMemIniFileEx.h"
#include "studytools/spelling/ovSpell.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QStringList Words(int count) {
    const QStringList text =
        QStringLiteral("In the begining God created the heaven and the earth And the earth was without form and "
                       "void and darknes was upon the face of the deep And the Spirit of God moved upon the face "
                       "of the waters And God said Let there be light and there was light Recieve NASA verse12")
            .split(u' ');
    QStringList words;
    while (words.size() < count)
        words << text[words.size() % text.size()];
    return words;
}

void BM_CheckWords(benchmark::State& state) {
    QTemporaryDir dir;
    TTntMemIniFileEx ini(dir.filePath(QStringLiteral("config.ini")));
    TRVHunSpellEx checker(&ini);
    checker.SetLibrary(HunspellLibrary());
    checker.LoadDictionaries({QStringLiteral("/usr/share/hunspell/en_US.dic")});
    if (checker.Languages().isEmpty()) {
        state.SkipWithError("en_US not installed (hunspell-en-us)");
        return;
    }
    const QStringList words = Words(10000);
    int wrong = 0;
    for (auto _ : state) {
        wrong = 0;
        for (const QString& word : words)
            wrong += !checker.CheckWord(word);
        benchmark::DoNotOptimize(wrong);
    }
    state.counters["misspelt"] = wrong;
    state.SetItemsProcessed(state.iterations() * words.size());
}
BENCHMARK(BM_CheckWords)->Unit(benchmark::kMillisecond);

} // namespace
