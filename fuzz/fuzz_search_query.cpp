// The query language of the Bible search (typed by the user, kept in the
// search history, passed on the command line): parsed under any options,
// then evaluated over a few verses of tagged text, wide and in a code page,
// with its hit ranges and the parsed-expression document; morphology terms
// matched against the verses' tags. A malformed query gives the parser's
// exception, nothing else; hits lie inside the verse text.
// Input: one byte of options, the query, then "\n--\n" and verse lines
// (tagged text, one verse a line; a few built-in verses when there are none).

#include "FuzzSupport.h"

#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"
#include "markup/tags/Filters.h"
#include "search/SearchBnfParser.h"

#include <vector>

namespace {

constexpr int CodePage = 1252;

struct TVerses {
    std::vector<std::string> Tagged; // UTF-8
    std::string Plain(size_t i) const {
        std::string text = Tagged[i];
        Filters::RemoveTags(text);
        return text;
    }
    // Verse index v stands for line v - 1; none outside.
    const std::string* At(int verse, int offset) const {
        const long long line = (long long)verse + offset - 1;
        return line >= 0 && line < (long long)Tagged.size() ? &Tagged[size_t(line)] : nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    RegisterFindSearchWord();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4000)
        return 0;
    const uint8_t flags = data[0];
    const auto [queryBytes, verseBytes] = Fuzz::SplitAt(Fuzz::Bytes(data + 1, size - 1), "\n--\n");
    TVerses verses;
    for (std::string_view rest = verseBytes; !rest.empty() && verses.Tagged.size() < 8;) {
        const auto [line, next] = Fuzz::SplitAt(rest, "\n");
        verses.Tagged.emplace_back(line);
        rest = next;
    }
    if (verses.Tagged.empty())
        verses.Tagged = {"In the beginning <WH7225>God<WH430> created", "For God so <WTV-AAI-3S l=\"agapao\">loved the world",
                         "faith, hope, charity, these three"};

    TaaSearchOptions options;
    options.CodePage = CodePage;
    options.WholeWords = flags & 1;
    options.IgnoreCaseAndDiacritics = flags & 2;
    options.DefaultOperator = flags & 4 ? TaaDefaultOperator::Or : TaaDefaultOperator::And;
    options.NearMeansVerses = flags & 8;
    options.NearVerseDistance = flags >> 4 & 3;
    options.NearWordDistance = 1 + (flags >> 6) * 10;

    auto wide = [&verses](int verse, int offset, bool tagged) {
        const std::string* text = verses.At(verse, offset);
        if (!text)
            return TNeighbourTextWide{{}, true};
        std::string t = *text;
        if (!tagged)
            Filters::RemoveTags(t);
        return TNeighbourTextWide{UTF8ToWide(t), false};
    };
    auto eightBit = [&verses](int verse, int offset, bool tagged) {
        const std::string* text = verses.At(verse, offset);
        if (!text)
            return TNeighbourText8Bit{{}, true};
        std::string t = *text;
        if (!tagged)
            Filters::RemoveTags(t);
        return TNeighbourText8Bit{GlobalUtils::WideToCodePage(UTF8ToWide(t), CodePage), false};
    };

    const QString query = UTF8ToWide(queryBytes);
    try {
        const TaaSearchParser parser(query, eightBit, wide, options);
        parser.GetParsedRtf("{\\rtf1 ", "Arial", flags & 0x10, "}");
        parser.NeighbourReach();
        TaaNearMemo memo(parser), memo8(parser);
        for (size_t i = 0; i < verses.Tagged.size(); ++i) {
            const int verse = int(i) + 1;
            const QString plain = UTF8ToWide(verses.Plain(i));
            const std::string plain8 = GlobalUtils::WideToCodePage(plain, CodePage);
            const std::optional<TaaVerseSpan> span = parser.Evaluate(plain, parser.Root(), verse, &memo);
            if (span)
                FUZZ_CHECK(span->Low <= 0 && span->High >= 0);
            parser.Evaluate8Bit(plain8, parser.Root(), verse, &memo8);

            TVsRef hits;
            parser.CollectHitRanges(plain, hits);
            FUZZ_CHECK(hits.HitStarts.size() == hits.HitEnds.size() && hits.HitEnds.size() == hits.HitWords.size());
            for (size_t h = 0; h < hits.HitStarts.size(); ++h)
                FUZZ_CHECK(0 <= hits.HitStarts[h] && hits.HitStarts[h] <= hits.HitEnds[h] &&
                           hits.HitEnds[h] <= plain.size());
            TVsRef hits8;
            parser.CollectHitRanges8Bit(plain8, hits8);
            for (size_t h = 0; h < hits8.HitStarts.size(); ++h)
                FUZZ_CHECK(0 <= hits8.HitStarts[h] && hits8.HitStarts[h] <= hits8.HitEnds[h] &&
                           size_t(hits8.HitEnds[h]) <= plain8.size());
        }
    } catch (const BooleanSearchParseException&) {
    }

    // The query as one morphology term against each verse's tags.
    std::vector<int> positions;
    for (const std::string& tagged : verses.Tagged) {
        const QString text = UTF8ToWide(tagged);
        TaaSearchParser::TextHasMorphTerm(text, query, flags & 2);
        TaaSearchParser::MatchMorphTerm(text, query, true, positions, flags & 2);
        for (int at : positions)
            FUZZ_CHECK(at >= 1 && at <= text.size());
        positions.clear();
    }
    return 0;
}
