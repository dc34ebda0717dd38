// orvanto-search [--bible NAME] [--regex] [--any] QUERY...
//
// Searches every verse of a Bible with the search library, as the Bible
// search view will: the Bibles are those the program finds (the default
// one unless --bible names another), the query is the Boolean query
// language (words joined by AND, or by OR with --any) or with --regex a
// regular expression, case and diacritics are ignored, NEAR counts 3
// verses within a book or 30 words. Each hit is printed as its reference
// and its verse text with the words found in [ ], then the number of hits
// and the time the search took. A query that cannot be read prints the
// reason and ends with status 2; no Bible, status 1.

#include "foundation/base/ScopedHook.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/BookNames.h"
#include "foundation/versification/ovConst.h"
#include "markup/tags/Filters.h"
#include "search/SearchBnfParser.h"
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
#include <map>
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

// Problems met while the Bibles are opened go to the terminal; no question
// is asked.
// A verse's plain text, as the search reads it, with the query's hits:
// 0-based starts and ends in the text.
struct TVerseHits {
    QString Text;
    std::vector<int> Starts;
    std::vector<int> Ends;
};

// Hits in verse v: the verse and how many verses after it took part (a
// NEAR match).
struct THit {
    int Verse = 0;
    int Span = 0;
};

// The search over one Bible, with the view's default options.
class TBibleSearch {
public:
    TBibleSearch(TVolumePtr volume, const TArguments& arguments)
        : FVolume(std::move(volume)), FUtf8(FVolume->IsUtf8()), FCodePage(FVolume->Properties().CodePage()) {
        if (arguments.Regex) {
            // Compiled as the view does; the verse is folded before it is matched.
            if (FUtf8)
                FRegex = RegexCreateWithOptions(WideToUTF8(arguments.Query),
                                                RegexOptions::UTF8 | RegexOptions::Caseless);
            else
                FRegex = RegexCreateWithLocale(GlobalUtils::WideToCodePage(arguments.Query, FCodePage),
                                               RegexOptions::Caseless, std::to_string(Utils::CodePageToLCID(FCodePage)));
            return;
        }
        TaaSearchOptions options;
        options.CodePage = FUtf8 ? CP_UTF8 : FCodePage;
        options.IgnoreCaseAndDiacritics = true;
        options.DefaultOperator = arguments.Any ? TaaDefaultOperator::Or : TaaDefaultOperator::And;
        FParser = std::make_unique<TaaSearchParser>(
            arguments.Query,
            [this](int v, int offset, bool tagged) {
                const int n = Neighbour(v, offset);
                return n == 0 ? TNeighbourText8Bit{{}, true} : TNeighbourText8Bit{Verse8Bit(n, tagged), false};
            },
            [this](int v, int offset, bool tagged) {
                const int n = Neighbour(v, offset);
                return n == 0 ? TNeighbourTextWide{{}, true} : TNeighbourTextWide{VerseWide(n, tagged), false};
            },
            options);
    }

    // Every hit in verse order; a verse taken in by a NEAR match of an
    // earlier one keeps the longer span.
    std::vector<THit> Run() {
        std::map<int, int> hits;
        if (FParser && !FParser->Root())
            return {};
        for (int v = FVolume->GetFirstVerseIndex(); v <= FVolume->GetLastVerseIndex(); ++v) {
            if (!FVolume->HasVerse(v))
                continue;
            const std::optional<TaaVerseSpan> match = Test(v);
            if (!match)
                continue;
            int& span = hits[v + match->Low];
            span = std::max(span, match->High - match->Low);
        }
        std::vector<THit> result;
        for (const auto& [verse, span] : hits)
            result.push_back({verse, span});
        return result;
    }

    TVerseHits Hits(int v) {
        TVerseHits out;
        if (FRegex) {
            if (FUtf8) {
                out.Text = VerseWide(v, false);
                const QString folded = Foldings::FoldText(out.Text);
                const std::string subject = WideToUTF8(folded);
                ForEachMatch(subject, [&](int start, int end) {
                    out.Starts.push_back(Unfold(GlobalUtils::UTF8PrefixCharCount(subject, start), folded, out.Text));
                    out.Ends.push_back(Unfold(GlobalUtils::UTF8PrefixCharCount(subject, end), folded, out.Text));
                });
                return out;
            }
            std::string text = Verse8Bit(v, false);
            std::string subject = text;
            Foldings::FoldAnsiTextWithTable(subject, Foldings::GetAnsiFoldTable(FCodePage));
            ForEachMatch(subject, [&](int start, int end) {
                out.Starts.push_back(start);
                out.Ends.push_back(end);
            });
            return From8Bit(text, out);
        }
        TVsRef ranges;
        if (FUtf8) {
            out.Text = VerseWide(v, false);
            FParser->CollectHitRanges(out.Text, ranges);
        } else {
            const std::string text = Verse8Bit(v, false);
            FParser->CollectHitRanges8Bit(text, ranges);
            out.Starts.assign(ranges.HitStarts.begin(), ranges.HitStarts.end());
            out.Ends.assign(ranges.HitEnds.begin(), ranges.HitEnds.end());
            return From8Bit(text, out);
        }
        out.Starts.assign(ranges.HitStarts.begin(), ranges.HitStarts.end());
        out.Ends.assign(ranges.HitEnds.begin(), ranges.HitEnds.end());
        return out;
    }

private:
    std::optional<TaaVerseSpan> Test(int v) {
        if (FRegex) {
            try {
                bool match;
                if (FUtf8) {
                    match = FRegex->IsMatch(WideToUTF8(Foldings::FoldText(VerseWide(v, false))));
                } else {
                    std::string text = Verse8Bit(v, false);
                    Foldings::FoldAnsiTextWithTable(text, Foldings::GetAnsiFoldTable(FCodePage));
                    match = FRegex->IsMatch(text);
                }
                return match ? std::optional<TaaVerseSpan>(TaaVerseSpan{}) : std::nullopt;
            } catch (const ERegexException&) {
                return std::nullopt; // a verse the expression cannot be run on is no hit
            }
        }
        if (FUtf8)
            return FParser->Evaluate(VerseWide(v, false), FParser->Root(), v);
        return FParser->Evaluate8Bit(Verse8Bit(v, false), FParser->Root(), v);
    }

    // The verse offset verses away, within this Bible and the book of v;
    // 0 when there is none.
    int Neighbour(int v, int offset) const {
        const int target = v + offset;
        if (target < FVolume->GetFirstVerseIndex() || target > FVolume->GetLastVerseIndex())
            return 0;
        return GlobalUtils::BookOfVerseIndex(target) == GlobalUtils::BookOfVerseIndex(v) ? target : 0;
    }

    QString VerseWide(int v, bool tagged) {
        std::string text = FVolume->GetVerseText(v, nullptr, {}, nullptr, TVolume::rulesSearch);
        if (!tagged)
            Filters::StripTagsInPlace(text);
        return UTF8ToWide(text);
    }

    std::string Verse8Bit(int v, bool tagged) {
        std::string text = FVolume->GetRawVerseText(v);
        if (!tagged)
            Filters::StripTagsInPlace(text);
        return text;
    }

    template <class Fn>
    void ForEachMatch(const std::string& subject, const Fn& fn) const {
        try {
            FRegex->ForEachMatch(subject, [&](const IMatchPtr& m) { fn(m->Index(), m->Index() + m->Length()); });
        } catch (const ERegexException&) {
        }
    }

    // A position in the folded text as a position in the text.
    static int Unfold(int folded, const QString& foldedText, const QString& text) {
        return foldedText.size() == text.size() ? folded : Foldings::FoldedPosToTextPos(folded + 1, text) - 1;
    }

    // Byte offsets into 8-bit text become offsets into its wide form.
    TVerseHits& From8Bit(const std::string& text, TVerseHits& hits) const {
        auto wide = [&](int byte) { return int(GlobalUtils::CodePageToWide(text.substr(0, size_t(byte)), FCodePage).size()); };
        hits.Text = GlobalUtils::CodePageToWide(text, FCodePage);
        for (int& s : hits.Starts)
            s = wide(s);
        for (int& e : hits.Ends)
            e = wide(e);
        return hits;
    }

    TVolumePtr FVolume;
    bool FUtf8;
    int FCodePage;
    std::unique_ptr<TaaSearchParser> FParser;
    IRegexPtr FRegex;
};

// The text with every hit in [ ]; overlapping hits share one pair.
QString MarkHits(const TVerseHits& hits) {
    std::vector<size_t> order(hits.Starts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hits.Starts[a] < hits.Starts[b]; });
    QString out;
    int done = 0;
    for (size_t k = 0; k < order.size();) {
        const int start = std::clamp(hits.Starts[order[k]], done, int(hits.Text.size()));
        int end = hits.Ends[order[k]];
        for (++k; k < order.size() && hits.Starts[order[k]] < end; ++k)
            end = std::max(end, hits.Ends[order[k]]);
        end = std::clamp(end, start, int(hits.Text.size()));
        out += QStringView(hits.Text).mid(done, start - done) + u'[' + QStringView(hits.Text).mid(start, end - start) + u']';
        done = end;
    }
    return out + QStringView(hits.Text).mid(done);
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
    std::unique_ptr<TBibleSearch> search;
    try {
        search = std::make_unique<TBibleSearch>(volume, arguments);
    } catch (const BooleanSearchParseException& e) {
        PrintLine(stderr, QString::fromUtf8(e.what()));
        return BadQuery;
    } catch (const ERegexException& e) {
        PrintLine(stderr, QString::fromUtf8(e.what()));
        return BadQuery;
    }
    QElapsedTimer timer;
    timer.start();
    const std::vector<THit> hits = search->Run();
    const qint64 searched = timer.elapsed();
    for (const THit& hit : hits) {
        QStringList texts;
        for (int v = hit.Verse; v <= hit.Verse + hit.Span; ++v)
            texts.append(MarkHits(search->Hits(v)));
        const QString reference =
            GlobalUtils::VerseIndexRangeToDisplayText(hit.Verse, 3, hit.Span > 0 ? hit.Verse + hit.Span : 0);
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
    try {
        InitGlobals(1, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QCoreApplication app(argc, argv);
    const std::optional<TArguments> arguments = ParseArguments(QCoreApplication::arguments());
    if (!arguments) {
        std::fputs(Usage, stderr);
        FinalizeGlobals();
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
    FinalizeGlobals();
    return result;
}
