// The Bible search: one searched Bible at a time (its parser or
// expression and its verse cache), the verses of the range tested in order,
// the hits kept sorted as they come.

#include "search/BibleSearch.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/program/uUtils.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "search/SearchBnfParser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace {

void CheckVerseIndex(int verseIndex) {
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        throw ERangeError(QStringLiteral("Verse index out of range: %1").arg(verseIndex));
}

// The verses of one Bible that a run has read and may still need: the verse
// under test, and the verses around it while NEAR can reach them. Those are
// kept in a ring of slots by verse index, more than two for each verse of
// reach, so that a slot is taken over only by a verse beyond that reach on
// either side (verses without words let a NEAR counted in words go further;
// such verses are read again when needed). The verse under test is held
// apart, so that no read takes its place while it is evaluated. When the
// query has tag terms a verse is read with its tags at once, so that it is
// read once.
template <class Text>
class TVerseCache {
public:
    TVerseCache(const ISearchBible& bible, bool withTags, int reach)
        : FBible(bible), FWithTags(withTags), FSlots(std::bit_ceil(size_t(std::max(reach, 1)) * 2 + 2)) {}

    // The run moves on to verse v: the verse under test from here on.
    const TSearchVerse<Text>& MoveTo(int v) {
        TSlot previous{FCurrentVerse, FCurrentTagged, std::move(FCurrent)};
        TSlot& next = Slot(v);
        if (next.Verse == v && (next.Tagged || !FWithTags)) {
            FCurrent = std::move(next.Texts);
            FCurrentTagged = next.Tagged;
            next.Verse = 0;
        } else {
            FCurrent = Read(v, FWithTags);
            FCurrentTagged = FWithTags;
        }
        FCurrentVerse = v;
        if (previous.Verse != 0)
            Slot(previous.Verse) = std::move(previous);
        return FCurrent;
    }

    // Verse v for the neighbour callbacks; the reference holds until the
    // next call.
    const TSearchVerse<Text>& Verse(int v, bool tagged) {
        if (v == FCurrentVerse) {
            if (tagged && !FCurrentTagged) {
                // The plain text stays where it is: it is being evaluated.
                FCurrent.Tagged = Read(v, true).Tagged;
                FCurrentTagged = true;
            }
            return FCurrent;
        }
        TSlot& slot = Slot(v);
        if (slot.Verse != v || (tagged && !slot.Tagged)) {
            slot.Texts = Read(v, FWithTags || tagged);
            slot.Verse = v;
            slot.Tagged = FWithTags || tagged;
        }
        return slot.Texts;
    }

private:
    struct TSlot {
        int Verse = 0; // none
        bool Tagged = false;
        TSearchVerse<Text> Texts;
    };

    TSlot& Slot(int v) { return FSlots[size_t(v) & (FSlots.size() - 1)]; }

    TSearchVerse<Text> Read(int v, bool withTags) const {
        if constexpr (std::is_same_v<Text, QString>)
            return FBible.VerseWide(v, withTags);
        else
            return FBible.Verse8Bit(v, withTags);
    }

    const ISearchBible& FBible;
    bool FWithTags;
    int FCurrentVerse = 0;
    bool FCurrentTagged = false;
    TSearchVerse<Text> FCurrent;
    std::vector<TSlot> FSlots; // a power of two of them
};

} // namespace

// ---------------------------------------------------------------------------

TVerseMask TVerseMask::EntireBible() {
    TVerseMask mask;
    mask.AddVerses(1, BibleVerseCount);
    return mask;
}

void TVerseMask::AddVerses(int first, int last) {
    if (last < first)
        return;
    CheckVerseIndex(first);
    CheckVerseIndex(last);
    for (int v = first; v <= last; ++v) {
        if (!FMarked[size_t(v)]) {
            FMarked[size_t(v)] = true;
            ++FCount;
        }
    }
}

void TVerseMask::AddBook(int book) {
    if (book < 1 || book > BibleBookCount)
        throw ERangeError(QStringLiteral("Book out of range: %1").arg(book));
    AddVerses(FirstVerseOfBook(book), FirstVerseOfBook(book + 1) - 1);
}

TVerseMask RangeToVerseMask(const TBCVRs& ranges) {
    TVerseMask mask;
    for (TBCVR range : ranges) {
        if (range.Last == 0)
            range.Last = range.First;
        CompleteBCVR(range);
        mask.AddVerses(BCVToVerseIndex(range.First), BCVToVerseIndex(range.Last));
    }
    return mask;
}

// ---------------------------------------------------------------------------

// One Bible under search: its parser (Boolean language) or its compiled
// expression, made for the Bible's code page, and during the run its verse
// cache, which the parser's neighbour callbacks read.
class TSearchedBible {
public:
    // BooleanSearchParseException or ERegexException for a query that cannot
    // be read.
    TSearchedBible(ISearchBiblePtr bible, const TSearchParams& params)
        : FBible(std::move(bible)), FUtf8(FBible->IsUtf8()), FCodePage(FBible->CodePage()),
          FIgnoreCase(params.IgnoreCase), FNearBreak(params.NearBreak),
          FFirst(std::max(1, FBible->FirstVerseIndex())),
          FLast(std::min(BibleVerseCount, FBible->LastVerseIndex())) {
        if (params.IsRegex)
            CompileExpression(params);
        else
            CreateParser(params);
    }

    // False for a query without any term: the Bible is not searched.
    bool CanSearch() const { return FRegex || FParser->Root(); }
    // The verses of the Bible's text.
    int FirstVerse() const { return FFirst; }
    int LastVerse() const { return FLast; }

    // The verses of one run: the cache lives from here to EndRun.
    void StartRun() {
        if (!FReadsNeighbours)
            return;
        const int reach = FParser->NeighbourReach();
        if (FUtf8)
            FWide.emplace(*FBible, FWithTags, reach);
        else
            F8Bit.emplace(*FBible, FWithTags, reach);
        if (FHasNear)
            FMemo.emplace(*FParser);
    }
    void EndRun() {
        FWide.reset();
        F8Bit.reset();
        FMemo.reset();
    }

    // Whether verse v matches, and the verses the match took in.
    std::optional<TaaVerseSpan> Test(int v) {
        if (FRegex)
            return MatchesExpression(v) ? std::optional<TaaVerseSpan>(TaaVerseSpan{}) : std::nullopt;
        if (!FReadsNeighbours) {
            if (FUtf8)
                return FParser->Evaluate(FBible->VerseWide(v, false).Plain, FParser->Root(), v);
            return FParser->Evaluate8Bit(FBible->Verse8Bit(v, false).Plain, FParser->Root(), v);
        }
        TaaNearMemo* memo = FMemo ? &*FMemo : nullptr;
        if (FUtf8)
            return FParser->Evaluate(FWide->MoveTo(v).Plain, FParser->Root(), v, memo);
        return FParser->Evaluate8Bit(F8Bit->MoveTo(v).Plain, FParser->Root(), v, memo);
    }

    TVerseHits VerseHits(int v) const;

private:
    void CreateParser(const TSearchParams& params) {
        TaaSearchOptions options;
        options.CodePage = FUtf8 ? CP_UTF8 : FCodePage;
        options.WholeWords = params.WholeWords;
        options.IgnoreCaseAndDiacritics = params.IgnoreCase;
        options.MorphCaseSensitive = FBible->MorphCaseSensitive();
        options.DefaultOperator = params.DefaultOr ? TaaDefaultOperator::Or : TaaDefaultOperator::And;
        options.NearVerseDistance = params.NearVerseDistance;
        options.NearWordDistance = params.NearWordDistance;
        options.NearMeansVerses = params.NearMeansVerses;
        FParser = std::make_unique<TaaSearchParser>(
            params.Query,
            [this](int v, int offset, bool tagged) {
                const int n = GetNeighbourVerseIndex(v, offset);
                if (n == 0)
                    return TNeighbourText8Bit{{}, true};
                const TSearchVerse<std::string>& verse = F8Bit->Verse(n, tagged);
                return TNeighbourText8Bit{tagged ? verse.Tagged : verse.Plain, false};
            },
            [this](int v, int offset, bool tagged) {
                const int n = GetNeighbourVerseIndex(v, offset);
                if (n == 0)
                    return TNeighbourTextWide{{}, true};
                const TSearchVerse<QString>& verse = FWide->Verse(n, tagged);
                return TNeighbourTextWide{tagged ? verse.Tagged : verse.Plain, false};
            },
            options);
        for (const TaaRPNNode* item = FParser->Items(); item; item = item->Next()) {
            const TaaRPNKind kind = item->Kind();
            FWithTags |= kind == TaaRPNKind::Strong || kind == TaaRPNKind::Morph || kind == TaaRPNKind::Xlat;
            FHasNear |= kind == TaaRPNKind::Near;
            FReadsNeighbours |= FWithTags || FHasNear || kind == TaaRPNKind::NearW;
        }
    }

    // As the Bible search view compiles it: a UTF-8 text caseless when case
    // is ignored, a text in a code page always caseless, with the character
    // tables of the code page's locale.
    void CompileExpression(const TSearchParams& params) {
        const uint16_t ungreedy = params.RegexUngreedy ? RegexOptions::Ungreedy : 0;
        if (FUtf8) {
            FRegex = RegexCreateWithOptions(WideToUTF8(params.Query),
                                            RegexOptions::UTF8 | RegexOptions::NoUTF8Check | ungreedy |
                                                (FIgnoreCase ? RegexOptions::Caseless : 0));
            return;
        }
        FRegex = RegexCreateWithLocale(GlobalUtils::WideToCodePage(params.Query, FCodePage),
                                       RegexOptions::NoUTF8Check | RegexOptions::Caseless | ungreedy,
                                       std::to_string(Utils::CodePageToLCID(FCodePage)));
        FFoldTable = &Foldings::GetAnsiFoldTable(FCodePage);
    }

    // The verses NEAR may reach from v: those of the Bible, within v's book
    // or chapter when NEAR breaks there.
    struct TBounds {
        int Verse = 0;
        int First = 0;
        int Last = 0;
    };
    TBounds NearBounds(int v) const {
        TBounds bounds{v, FFirst, FLast};
        if (FNearBreak == TNearBreak::Books) {
            const int book = GlobalUtils::BookOfVerseIndex(v);
            bounds.First = std::max(bounds.First, FirstVerseOfBook(book));
            bounds.Last = std::min(bounds.Last, FirstVerseOfBook(book + 1) - 1);
        } else if (FNearBreak == TNearBreak::Chapters) {
            const int chapter = GlobalUtils::ChapterIndexOfVerseIndex(v);
            bounds.First = std::max(bounds.First, FirstVerseOfChapter(chapter));
            bounds.Last = std::min(bounds.Last, FirstVerseOfChapter(chapter + 1) - 1);
        }
        return bounds;
    }

    // The verse offset verses from v for NEAR (v itself for a tag term), or
    // 0 when there is none: it lies outside the Bible, or beyond the book or
    // chapter break. The bounds are kept for the next neighbour of v.
    int GetNeighbourVerseIndex(int v, int offset) {
        if (offset == 0)
            return v;
        if (FNear.Verse != v)
            FNear = NearBounds(v);
        const int target = v + offset;
        return target >= FNear.First && target <= FNear.Last ? target : 0;
    }

    // The verse's plain text folded (when case is ignored) and matched; a
    // verse the expression cannot be run on is no hit.
    bool MatchesExpression(int v) const {
        try {
            if (FUtf8) {
                const QString text = FBible->VerseWide(v, false).Plain;
                return FRegex->IsMatch(WideToUTF8(FIgnoreCase ? Foldings::FoldText(text) : text));
            }
            std::string text = FBible->Verse8Bit(v, false).Plain;
            if (FIgnoreCase)
                Foldings::FoldAnsiTextWithTable(text, *FFoldTable);
            return FRegex->IsMatch(text);
        } catch (const ERegexException&) {
            return false;
        }
    }

    // Every match of the expression in subject, as byte offsets.
    template <class Fn>
    void ForEachMatch(const std::string& subject, const Fn& fn) const {
        try {
            FRegex->ForEachMatch(subject,
                                 [&](const IMatchPtr& m) { fn(m->Index(), m->Index() + m->Length()); });
        } catch (const ERegexException&) {
        }
    }

    TVerseHits ExpressionHits(int v) const;
    // Byte offsets into 8-bit text become offsets into its wide form.
    TVerseHits From8Bit(const std::string& text, TVsRef hits) const;

    ISearchBiblePtr FBible;
    bool FUtf8;
    int FCodePage;
    bool FIgnoreCase;
    TNearBreak FNearBreak;
    int FFirst;
    int FLast;
    TBounds FNear; // of the verse NEAR last asked from
    std::unique_ptr<TaaSearchParser> FParser;
    IRegexPtr FRegex;
    const TAnsiFoldTable* FFoldTable = nullptr; // a code page's, for the expression
    // The query has tag terms; it calls the neighbour callbacks (tag terms,
    // NEAR), which read the verse cache. Without them the verse under test
    // is read straight.
    bool FWithTags = false;
    bool FHasNear = false;
    bool FReadsNeighbours = false;
    std::optional<TVerseCache<QString>> FWide;
    std::optional<TVerseCache<std::string>> F8Bit;
    // What NEAR found around the verses tested, during a run.
    std::optional<TaaNearMemo> FMemo;
};

TVerseHits TSearchedBible::VerseHits(int v) const {
    if (FRegex)
        return ExpressionHits(v);
    if (FUtf8) {
        TVerseHits out{FBible->VerseWide(v, false).Plain, {}};
        FParser->CollectHitRanges(out.Text, out.Hits);
        out.Hits.VerseIndex = int16_t(v);
        return out;
    }
    const std::string text = FBible->Verse8Bit(v, false).Plain;
    TVsRef hits;
    FParser->CollectHitRanges8Bit(text, hits);
    hits.VerseIndex = int16_t(v);
    return From8Bit(text, std::move(hits));
}

TVerseHits TSearchedBible::ExpressionHits(int v) const {
    TVsRef hits;
    hits.VerseIndex = int16_t(v);
    auto add = [&hits](int start, int end) {
        hits.HitStarts.push_back(start);
        hits.HitEnds.push_back(end);
        hits.HitWords.push_back(0);
    };
    if (!FUtf8) {
        const std::string text = FBible->Verse8Bit(v, false).Plain;
        std::string subject = text;
        if (FIgnoreCase)
            Foldings::FoldAnsiTextWithTable(subject, *FFoldTable);
        ForEachMatch(subject, add);
        return From8Bit(text, std::move(hits));
    }
    TVerseHits out{FBible->VerseWide(v, false).Plain, {}};
    const QString folded = FIgnoreCase ? Foldings::FoldText(out.Text) : out.Text;
    const std::string subject = WideToUTF8(folded);
    // A position in the folded text as a position in the text.
    auto unfold = [&](int byte) {
        const int at = GlobalUtils::UTF8PrefixCharCount(subject, byte);
        return folded.size() == out.Text.size() ? at : Foldings::FoldedPosToTextPos(at + 1, out.Text) - 1;
    };
    ForEachMatch(subject, [&](int start, int end) { add(unfold(start), unfold(end)); });
    out.Hits = std::move(hits);
    return out;
}

TVerseHits TSearchedBible::From8Bit(const std::string& text, TVsRef hits) const {
    auto wide = [&](int byte) {
        return int32_t(
            GlobalUtils::CodePageToWide(std::string_view(text).substr(0, size_t(byte)), FCodePage).size());
    };
    for (int32_t& s : hits.HitStarts)
        s = wide(s);
    for (int32_t& e : hits.HitEnds)
        e = wide(e);
    return {GlobalUtils::CodePageToWide(text, FCodePage), std::move(hits)};
}

// ---------------------------------------------------------------------------

TSearchResults::TSearchResults(std::shared_ptr<const TSearchedBible> searched, size_t bibleIndex)
    : FSearched(std::move(searched)), FBibleIndex(bibleIndex) {}

TVerseHits TSearchResults::VerseHits(int verseIndex) const {
    CheckVerseIndex(verseIndex);
    return FSearched->VerseHits(verseIndex);
}

void TSearchResults::AddHit(const TBSearchRec& hit) {
    // Hits come in verse order, so the walk back is short; a NEAR match
    // that begins in an earlier verse goes back further.
    auto at = FHits.end();
    while (at != FHits.begin() && std::prev(at)->VerseIndex >= hit.VerseIndex) {
        --at;
        if (at->VerseIndex == hit.VerseIndex) {
            at->Span = std::max(at->Span, hit.Span);
            return;
        }
    }
    FHits.insert(at, hit);
}

TBibleSearch::TBibleSearch(const std::vector<ISearchBiblePtr>& bibles, const TSearchParams& params) {
    FSearched.reserve(bibles.size());
    for (const ISearchBiblePtr& bible : bibles)
        FSearched.push_back(std::make_shared<TSearchedBible>(bible, params));
}

TBibleSearch::~TBibleSearch() = default;

TBibleSearchOutcome TBibleSearch::Run(const TVerseMask& range, const TSearchCallbacks& callbacks) {
    TBibleSearchOutcome outcome;
    for (size_t b = 0; b < FSearched.size() && !outcome.Cancelled; ++b) {
        TSearchedBible& searched = *FSearched[b];
        if (!searched.CanSearch())
            continue;
        TSearchResults results(FSearched[b], b);
        TSearchProgress progress;
        progress.Bible = b;
        progress.Count = range.Count();
        searched.StartRun();
        for (int v = searched.FirstVerse(); v <= searched.LastVerse(); ++v) {
            if (!range.Contains(v))
                continue;
            outcome.Cancelled = callbacks.Cancelled && callbacks.Cancelled();
            if (outcome.Cancelled)
                break;
            ++progress.Tested;
            if (int64_t(progress.Tested) * 100 > int64_t(progress.Percent) * progress.Count) {
                ++progress.Percent;
                progress.Hits = int(results.Hits().size());
                if (callbacks.Progress)
                    callbacks.Progress(progress);
            }
            if (const std::optional<TaaVerseSpan> span = searched.Test(v))
                results.AddHit({v + span->Low, span->High - span->Low});
        }
        searched.EndRun();
        outcome.Results.push_back(std::move(results));
    }
    return outcome;
}
