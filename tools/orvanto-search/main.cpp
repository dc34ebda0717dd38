// orvanto-search [--bible NAME] [--regex] [--any] QUERY...
//
// Searches every verse of a Bible with the search library's Bible search
// run, as the Bible search view will: the Bibles are those the program finds (the default
// one unless --bible names another), the query is the Boolean query
// language (words joined by AND, or by OR with --any) or with --regex a
// regular expression, case and diacritics are ignored, NEAR counts 3
// verses within a book or 30 words. Each hit is printed as its reference
// and its verse text with the words found in [ ], then the number of hits
// and the time the search took. A query that cannot be read prints the
// reason and ends with status 2; no Bible, status 1.

#include "foundation/base/ScopedHook.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/BookNames.h"
#include "search/BibleSearch.h"
#include "search/SearchBnfParser.h"
#include "search/run/VolumeSearch.h"
#include "store/StartupServices.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "tools/support/ConsoleStartup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <numeric>
#include <optional>

namespace {

const char* const Usage = "usage: orvanto-search [--bible NAME] [--regex] [--any] QUERY...\n"
                          "Searches the default Bible (or the one named) for the query and prints every\n"
                          "verse found with the words found in [ ]. --regex: the query is a regular\n"
                          "expression; --any: words side by side are joined by OR instead of AND.\n";

// The status of a query that cannot be read, or of a wrong command line.
constexpr int BadQuery = 2;

void PrintLine(std::FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", TerminalText(text).toLocal8Bit().constData());
}

struct TArguments {
    QString Bible;
    bool Regex = false;
    bool Any = false;
    QString Query;
};

// The arguments, or none (after the reason) when they make no command.
std::optional<TArguments> ParseArguments(const QStringList& arguments) {
    TArguments result;
    QStringList words;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!words.isEmpty() || !a.startsWith(QLatin1String("--")))
            words.append(a);
        else if (a == QLatin1String("--regex"))
            result.Regex = true;
        else if (a == QLatin1String("--any"))
            result.Any = true;
        else if (a == QLatin1String("--bible") && i + 1 < arguments.size())
            result.Bible = arguments[++i];
        else if (a == QLatin1String("--bible")) {
            PrintLine(stderr, QStringLiteral("orvanto-search: --bible needs the name of a Bible"));
            return std::nullopt;
        } else {
            PrintLine(stderr, QStringLiteral("orvanto-search: unknown option \"%1\"").arg(a));
            return std::nullopt;
        }
    }
    result.Query = words.join(u' ');
    if (result.Query.trimmed().isEmpty())
        return std::nullopt;
    return result;
}

// The text with every hit in [ ]; overlapping hits share one pair.
QString MarkHits(const TVerseHits& verse) {
    const std::vector<int32_t>& starts = verse.Hits.HitStarts;
    const std::vector<int32_t>& ends = verse.Hits.HitEnds;
    std::vector<size_t> order(starts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return starts[a] < starts[b]; });
    const QString& text = verse.Text;
    QString out;
    int done = 0;
    for (size_t k = 0; k < order.size();) {
        const int start = std::clamp(starts[order[k]], done, int(text.size()));
        int end = ends[order[k]];
        for (++k; k < order.size() && starts[order[k]] < end; ++k)
            end = std::max(end, ends[order[k]]);
        end = std::clamp(end, start, int(text.size()));
        out += QStringView(text).mid(done, start - done) + u'[' + QStringView(text).mid(start, end - start) + u']';
        done = end;
    }
    return out + QStringView(text).mid(done);
}

int Search(const TArguments& arguments) {
    TVolumeManager& volumes = CreateVolumeManager();
    if (volumes.Terminated() || volumes.Count() == 0) {
        PrintLine(stderr, QStringLiteral("orvanto-search: no Bible text found"));
        return 1;
    }
    const TVolumePtr volume = arguments.Bible.isEmpty() ? volumes.DefaultVolume() : volumes.FindByName(arguments.Bible);
    if (!volume) {
        QStringList names;
        for (const TVolumePtr& v : volumes.Volumes())
            names.append(v->Name());
        PrintLine(stderr, QStringLiteral("orvanto-search: no Bible named \"%1\"; there are: %2")
                              .arg(arguments.Bible, names.join(QLatin1String(", "))));
        return 1;
    }
    TSearchParams params;
    params.Query = arguments.Query;
    params.IsRegex = arguments.Regex;
    params.DefaultOr = arguments.Any;
    std::unique_ptr<TBibleSearch> search;
    try {
        search = std::make_unique<TBibleSearch>(VolumeSearchBibles({volume}), params);
    } catch (const BooleanSearchParseException& e) {
        PrintLine(stderr, QString::fromUtf8(e.what()));
        return BadQuery;
    } catch (const ERegexException& e) {
        PrintLine(stderr, QString::fromUtf8(e.what()));
        return BadQuery;
    }
    QElapsedTimer timer;
    timer.start();
    const TBibleSearchOutcome outcome = search->Run(TVerseMask::EntireBible());
    const qint64 searched = timer.elapsed();
    // A query without any term searches nothing and finds nothing.
    static const std::vector<TBSearchRec> none;
    const std::vector<TBSearchRec>& hits = outcome.Results.empty() ? none : outcome.Results.front().Hits();
    for (const TBSearchRec& hit : hits) {
        QStringList texts;
        for (int v = hit.VerseIndex; v <= hit.VerseIndex + hit.Span; ++v)
            texts.append(MarkHits(outcome.Results.front().VerseHits(v)));
        const QString reference = GlobalUtils::VerseIndexRangeToDisplayText(
            hit.VerseIndex, 3, hit.Span > 0 ? hit.VerseIndex + hit.Span : 0);
        PrintLine(stdout, reference + QLatin1String(": ") + texts.join(u' '));
    }
    PrintLine(stdout, QStringLiteral("%1 verse(s) found in %2").arg(hits.size()).arg(volume->ShortTitle()));
    PrintLine(stdout, QStringLiteral("Searched in %1 ms").arg(searched));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The program's own command line is the executable alone: the query
    // is not an option of the program.
    const std::unique_ptr<TProgramGlobals> globals = TProgramGlobals::Start(1, argv);
    if (!globals)
        return 1;
    QCoreApplication app(argc, argv);
    const std::optional<TArguments> arguments = ParseArguments(QCoreApplication::arguments());
    if (!arguments) {
        std::fputs(Usage, stderr);
        return BadQuery;
    }
    int result = 0;
    try {
        RegisterFindSearchWord();
        TConsoleStartup startup;
        const TScopedHook<IStartupServices*> registered(SetStartupServices, &startup);
        TFileManager::Initialize();
        result = Search(*arguments);
    } catch (const std::exception& e) {
        PrintLine(stderr, QString::fromUtf8(e.what()));
        result = 1;
    }
    FreeVolumeManager();
    TFileManager::Finalize();
    return result;
}
