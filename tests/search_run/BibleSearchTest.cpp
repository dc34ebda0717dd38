/*
 * Runs the Bible search over small volumes written for each test and checks the hits, the ranges
 * inside a verse, and how a run reports progress, is cancelled or fails. The fixture writes and
 * opens a volume, wraps it as a search Bible, builds a search from the query and runs it over a
 * verse mask; the outcome holds one result per Bible searched. A bad query fails when the search
 * is built, before any run. A hit is a first verse and a span, the number of verses the match
 * reaches beyond it. The last tests check that a run reads each verse once and that two threads
 * can search one volume.
 */
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/ovConst.h"
#include "search/SearchBnfParser.h"
#include "search/run/VolumeSearch.h"
#include "tests/store/VolumeTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

// Stands outside the unnamed namespace so that gtest can find it when it prints a failed
// comparison. "{1+2}" is a match over verses 1 to 3.
std::ostream& operator<<(std::ostream& out, const TBSearchRec& hit) {
    return out << "{" << hit.VerseIndex << "+" << hit.Span << "}";
}

namespace {

// Genesis 50:25 and 50:26, the last verses of a book, and Exodus 1:1 and 1:2.
const int GenesisLast = FirstVerseOfBook(2) - 1;
const int ExodusOne = FirstVerseOfBook(2);

// A whole Bible ("vN" on every other line) with these verses.
std::map<int, std::string> EnglishVerses() {
    // The expected hits in the tests below rest on these words. Verse 4 has "God" without the
    // Strong's number, which tells a text term from a tag term. The words alpha, omega, beta and
    // gamma lie on both sides of the border between two books, for the NEAR tests.
    return {
        {1, "In the beginning God<WH430> created<WH1254> the heaven<WH8064>"},
        {2, "And the earth was without form"},
        {3, "And God<WH430> said, Let there be light<WH216>"},
        {4, "And God saw the light, that it was good"},
        {GenesisLast - 1, "alpha omega"},
        {GenesisLast, "so Joseph died"},
        {ExodusOne, "beta gamma"},
        {ExodusOne + 1, "Reuben, Simeon, Levi, and Judah, alpha"},
    };
}

// The same kind of Bible in code page 1251 (charset 204).
std::map<int, std::string> RussianVerses() {
    // The literals here are UTF-8, so they are converted to the bytes a volume of this code page
    // stores. The tags are plain ASCII and come through unchanged.
    auto cp1251 = [](const char* text) { return GlobalUtils::WideToCodePage(QString::fromUtf8(text), 1251); };
    return {
        {1, cp1251("В начале сотворил Бог<WH430> небо и землю")},
        {2, cp1251("Земля же была безвидна и пуста")},
        {3, cp1251("И сказал Бог: да будет свет")},
    };
}

class BibleSearchTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
    }

    // Writes the file and opens it at each call, so a test calls it once and shares the pointer.
    TVolumePtr English() {
        return OpenVolume(WriteBible(QStringLiteral("en.ont"), BibleText(WholeBibleLines, EnglishVerses())));
    }
    TVolumePtr Russian() {
        return OpenVolume(WriteBible(QStringLiteral("ru.ont"),
                                     BibleText(WholeBibleLines, RussianVerses(), "charset=204\n", false)));
    }
    TVolumePtr NewTestament() {
        return OpenVolume(WriteBible(QStringLiteral("nt.nt"), BibleText(NewTestamentLines)));
    }

    static TBibleSearchOutcome Run(const TVolumes& volumes, const TSearchParams& params,
                                   const TVerseMask& range = TVerseMask::EntireBible(),
                                   const TSearchCallbacks& callbacks = {}) {
        // The search is a temporary and gone when this returns. The outcome must stand without it,
        // because tests ask it for the hits of single verses later.
        return TBibleSearch(VolumeSearchBibles(volumes), params).Run(range, callbacks);
    }
    static TSearchParams Query(const char* query) {
        TSearchParams params;
        params.Query = QString::fromUtf8(query);
        return params;
    }
    // The hits of the one Bible searched.
    static std::vector<TBSearchRec> Hits(const TBibleSearchOutcome& outcome) {
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The next line therefore has to guard against an empty list itself.
        EXPECT_EQ(outcome.Results.size(), 1u);
        return outcome.Results.empty() ? std::vector<TBSearchRec>() : outcome.Results.front().Hits();
    }
};

// Positions in the plain text of a verse; the end is one past the last character.
struct TRange {
    int start;
    int end;
    bool operator==(const TRange&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TRange& r) {
    return out << "[" << r.start << "," << r.end << ")";
}

std::vector<TRange> Ranges(const TVerseHits& verse) {
    // Starts and ends are two lists that belong together by index, so they must be equally long
    // before the loop pairs them.
    EXPECT_EQ(verse.Hits.HitStarts.size(), verse.Hits.HitEnds.size());
    std::vector<TRange> ranges;
    for (size_t i = 0; i < verse.Hits.HitStarts.size(); ++i)
        ranges.push_back({verse.Hits.HitStarts[i], verse.Hits.HitEnds[i]});
    return ranges;
}

TEST_F(BibleSearchTest, QueriesFindTheirVerses) {
    const TVolumePtr bible = English();
    // "beginning" is in verse 1 and "light" in verses 3 and 4. With near2 verse 1 reaches verse 3,
    // which gives a span of 2; with near1 nothing is in reach. "alpha" also stands two verses
    // before Exodus 1:1, but in Genesis, so near2 finds only the one in Exodus. The nearw form
    // counts words: from "omega" over "so" to "Joseph" is two, which is in reach although a verse
    // ends between them.
    const struct {
        const char* query;
        std::vector<TBSearchRec> hits;
    } cases[] = {
        {"god", {{1, 0}, {3, 0}, {4, 0}}},
        {"god and light", {{3, 0}, {4, 0}}},
        {"god not light", {{1, 0}}},
        {"H430", {{1, 0}, {3, 0}}},
        {"H430 tr god", {{1, 0}, {3, 0}}},
        {"h430 and not light", {{1, 0}}},
        {"\"god said\"", {{3, 0}}},
        {"jos*", {{GenesisLast, 0}}},
        {"zebra", {}},
        // NEAR counts verses: a match that begins in an earlier verse is
        // listed from there, once.
        {"light near2 beginning", {{1, 2}}},
        {"light near1 beginning", {}},
        {"beta near1 alpha", {{ExodusOne, 1}}},
        // not across the book
        {"alpha near2 beta", {{ExodusOne, 1}}},
        {"died nearw3 beta", {}},
        {"omega nearw2 joseph", {{GenesisLast - 1, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hits(Run({bible}, Query(c.query))), c.hits) << c.query;
}

TEST_F(BibleSearchTest, NearBreaksAtBooksChaptersOrNowhere) {
    const TVolumePtr bible = English();
    // Without breaks Exodus 1:1 joins the alpha two verses back and the one after it into a match
    // from GenesisLast - 1 with span 3. Exodus 1:2 has alpha itself and finds beta one verse back,
    // which gives the second hit.
    const struct {
        TNearBreak breaks;
        std::vector<TBSearchRec> hits;
    } cases[] = {
        {TNearBreak::Books, {{ExodusOne, 1}}},
        {TNearBreak::Chapters, {{ExodusOne, 1}}},
        // Exodus 1:1 finds alpha two verses back and one on.
        {TNearBreak::None, {{GenesisLast - 1, 3}, {ExodusOne, 1}}},
    };
    for (const auto& c : cases) {
        TSearchParams params = Query("alpha near2 beta");
        params.NearBreak = c.breaks;
        EXPECT_EQ(Hits(Run({bible}, params)), c.hits) << int(c.breaks);
    }
    // Chapters break where books do not: Genesis 1:31 and 2:1.
    const int chapterTwo = FirstVerseOfChapter(2);
    const TVolumePtr chapters =
        OpenVolume(WriteBible(QStringLiteral("ch.ont"),
                              BibleText(WholeBibleLines, {{chapterTwo - 1, "alpha"}, {chapterTwo, "beta"}})));
    for (const TNearBreak breaks : {TNearBreak::Books, TNearBreak::Chapters}) {
        TSearchParams params = Query("alpha near1 beta");
        params.NearBreak = breaks;
        EXPECT_EQ(Hits(Run({chapters}, params)).size(), breaks == TNearBreak::Books ? 1u : 0u) << int(breaks);
    }
}

TEST_F(BibleSearchTest, OptionsReachTheQuery) {
    const TVolumePtr bible = English();
    // The lambdas capture nothing, which lets them be stored as plain function pointers. A NEAR
    // without a number takes its distance from the parameters: with 1, "light" in verse 3 is out
    // of reach of verse 1. With NearMeansVerses off, near2 counts words as nearw2 does.
    const struct {
        const char* name;
        const char* query;
        void (*set)(TSearchParams&);
        std::vector<TBSearchRec> hits;
    } cases[] = {
        {"default AND", "god heaven", [](TSearchParams&) {}, {{1, 0}}},
        {"default OR", "god heaven", [](TSearchParams& p) { p.DefaultOr = true; }, {{1, 0}, {3, 0}, {4, 0}}},
        {"whole words", "ligh", [](TSearchParams& p) { p.WholeWords = true; }, {}},
        {"case", "God", [](TSearchParams& p) { p.IgnoreCase = false; }, {{1, 0}, {3, 0}, {4, 0}}},
        {"case kept", "god", [](TSearchParams& p) { p.IgnoreCase = false; }, {}},
        {"NEAR distance", "light near beginning", [](TSearchParams& p) { p.NearVerseDistance = 1; }, {}},
        {"NEAR in words",
         "omega near2 joseph",
         [](TSearchParams& p) { p.NearMeansVerses = false; },
         {{GenesisLast - 1, 1}}},
        {"regex", "li.ht|heav", [](TSearchParams& p) { p.IsRegex = true; }, {{1, 0}, {3, 0}, {4, 0}}},
        {"regex keeps case",
         "GOD",
         [](TSearchParams& p) {
             p.IsRegex = true;
             p.IgnoreCase = false;
         },
         {}},
    };
    for (const auto& c : cases) {
        TSearchParams params = Query(c.query);
        // Changes the parameters after the query is set and before the search is built, which is
        // when they are read.
        c.set(params);
        EXPECT_EQ(Hits(Run({bible}, params)), c.hits) << c.name;
    }
}

TEST_F(BibleSearchTest, HitRangesInThePlainText) {
    const TVolumePtr bible = English();
    // "In the beginning " is 17 characters long, so "God" is [17,20). The tags are not part of
    // this text and must not shift the ranges. A prefix query covers the whole word it finds:
    // "jos*" gives [3,9) for "Joseph", not [3,6). A Strong's number has no place in the text and
    // gives no range.
    const struct {
        const char* query;
        bool regex;
        int verse;
        const char* text;
        std::vector<TRange> ranges;
    } cases[] = {
        {"god", false, 1, "In the beginning God created the heaven", {{17, 20}}},
        {"god light", false, 4, "And God saw the light, that it was good", {{4, 7}, {16, 21}}},
        {"H430", false, 3, "And God said, Let there be light", {}},
        {"lig.t|GOD", true, 4, "And God saw the light, that it was good", {{4, 7}, {16, 21}}},
        {"jos*", false, GenesisLast, "so Joseph died", {{3, 9}}},
        // any verse, not only a hit
        {"god", false, 2, "And the earth was without form", {}},
    };
    for (const auto& c : cases) {
        TSearchParams params = Query(c.query);
        params.IsRegex = c.regex;
        const TBibleSearchOutcome outcome = Run({bible}, params);
        ASSERT_EQ(outcome.Results.size(), 1u) << c.query;
        // The ranges are asked for one verse at a time, apart from the list of hits.
        const TVerseHits verse = outcome.Results.front().VerseHits(c.verse);
        EXPECT_EQ(verse.Text, QString::fromUtf8(c.text)) << c.query;
        EXPECT_EQ(Ranges(verse), c.ranges) << c.query;
        EXPECT_EQ(verse.Hits.VerseIndex, c.verse) << c.query;
    }
    // The query's Strong's numbers come with the ranges, for marking tags.
    const TBibleSearchOutcome strongs = Run({bible}, Query("H430 or light"));
    // Only the tag term is listed; "light" is a text term and shows up as a range.
    EXPECT_EQ(strongs.Results.front().VerseHits(3).Hits.StrongTerms, std::vector<std::string>{"H430"});
    EXPECT_THROW(strongs.Results.front().VerseHits(0), ERangeError);
}

// A Bible in a code page is searched as its stored bytes; the ranges come
// back as positions in its wide text.
TEST_F(BibleSearchTest, CodePageBible) {
    const TVolumePtr bible = Russian();
    // Makes sure the volume really is in a code page, or the cases below would test nothing new.
    ASSERT_FALSE(bible->IsUtf8());
    // In the stored line "небо" begins at byte 29, because the seven bytes of the tag stand before
    // it; in the plain text it begins at 22. For "бог near1 земля" verse 2 finds "бог" on both
    // sides, which gives {1, 2}, and verse 3 finds "земля" one verse back, which gives {2, 1}. The
    // "землю" in verse 1 is another form and does not match.
    const struct {
        const char* query;
        bool regex;
        std::vector<TBSearchRec> hits;
        std::vector<TRange> rangesInFirst;
    } cases[] = {
        {"бог", false, {{1, 0}, {3, 0}}, {{18, 21}}},
        {"БОГ небо", false, {{1, 0}}, {{18, 21}, {22, 26}}},
        {"H430", false, {{1, 0}}, {}},
        {"бог near1 земля", false, {{1, 2}, {2, 1}}, {{18, 21}}},
        {"св.т|бог", true, {{1, 0}, {3, 0}}, {{18, 21}}},
    };
    for (const auto& c : cases) {
        TSearchParams params = Query(c.query);
        params.IsRegex = c.regex;
        const TBibleSearchOutcome outcome = Run({bible}, params);
        EXPECT_EQ(Hits(outcome), c.hits) << c.query;
        ASSERT_EQ(outcome.Results.size(), 1u) << c.query;
        const TVerseHits first = outcome.Results.front().VerseHits(1);
        EXPECT_EQ(first.Text, QString::fromUtf8("В начале сотворил Бог небо и землю")) << c.query;
        EXPECT_EQ(Ranges(first), c.rangesInFirst) << c.query;
    }
}

TEST_F(BibleSearchTest, RangeAndSeveralBibles) {
    const TVolumePtr english = English(), nt = NewTestament();
    TVerseMask exodus;
    exodus.AddBook(2);
    // The New Testament has no verse in Exodus but still gets its result, an empty one, so results
    // stay in step with the Bibles given. A Bible listed twice is searched twice.
    const TBibleSearchOutcome outcome = Run({nt, english, english}, Query("alpha"), exodus);
    ASSERT_EQ(outcome.Results.size(), 3u);
    EXPECT_TRUE(outcome.Results[0].Hits().empty());
    for (size_t i = 0; i < outcome.Results.size(); ++i)
        EXPECT_EQ(outcome.Results[i].BibleIndex(), i);
    EXPECT_EQ(outcome.Results[1].Hits(), (std::vector<TBSearchRec>{{ExodusOne + 1, 0}}));
    EXPECT_EQ(outcome.Results[2].Hits(), outcome.Results[1].Hits());
    // NEAR reaches outside the range.
    EXPECT_EQ(Hits(Run({english}, Query("died near1 omega"), RangeToVerseMask({{MakeBCV(1, 50, 26), 0}}))),
              (std::vector<TBSearchRec>{{GenesisLast - 1, 1}}));
    // Verse 1 finds light in verses 3 and 4, verse 3 (the last tested) back
    // to verse 1 only: the longer span stays.
    TVerseMask firstThree;
    firstThree.AddVerses(1, 3);
    EXPECT_EQ(Hits(Run({english}, Query("beginning near3 light"), firstThree)),
              (std::vector<TBSearchRec>{{1, 3}}));
    // A query without any term searches no Bible.
    EXPECT_TRUE(Run({english, nt}, Query("\"\" alpha")).Results.empty());
}

TEST_F(BibleSearchTest, MalformedQueriesGiveTheirError) {
    const TVolumePtr bible = English();
    const struct {
        const char* query;
        bool regex;
        const char* error;
    } cases[] = {
        {"(faith", false, "TaaSearchParser: missing close parenthesis in phrase"},
        {"faith and", false, "TaaSearchParser: missing final search word"},
        {"and", false, "TaaSearchParser: operator used as search word"},
        {"(faith", true, "Invalid Pattern '(faith'"},
    };
    for (const auto& c : cases) {
        TSearchParams params = Query(c.query);
        params.IsRegex = c.regex;
        try {
            // The error has to come from building the search, since nothing is run here.
            const TBibleSearch search(VolumeSearchBibles({bible, bible}), params);
            ADD_FAILURE() << c.query << ": no error";
        } catch (const BooleanSearchParseException& e) {
            // Each kind of query must fail with its own exception type; the flag shows whether the
            // right handler was reached.
            EXPECT_FALSE(c.regex) << c.query;
            EXPECT_STREQ(e.what(), c.error);
        } catch (const ERegexException& e) {
            EXPECT_TRUE(c.regex) << c.query;
            // Compares only as many characters as the expected text has, so the message may go on
            // with details after it.
            EXPECT_EQ(std::string(e.what()).substr(0, strlen(c.error)), c.error);
        }
    }
}

TEST_F(BibleSearchTest, CancelEndsTheRunWithWhatWasFound) {
    const TVolumePtr bible = English();
    int asked = 0;
    TSearchCallbacks callbacks;
    // Answers true only once, at the hundredth call. A run that went on asking after that would
    // carry on and raise the counter past 100.
    callbacks.Cancelled = [&asked] { return ++asked == 100; };
    // "v" is in every verse but 2 to 4.
    const TBibleSearchOutcome outcome = Run({bible, bible}, Query("v"), TVerseMask::EntireBible(), callbacks);
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_EQ(asked, 100);
    ASSERT_EQ(outcome.Results.size(), 1u);
    const std::vector<TBSearchRec>& hits = outcome.Results.front().Hits();
    // The question comes before a verse is tested, so verses 1 to 99 are done when the run stops.
    // Without verses 2 to 4 that makes 96 hits. The second Bible is never begun and has no result.
    ASSERT_EQ(hits.size(), 96u);
    EXPECT_EQ(hits.front().VerseIndex, 1);
    EXPECT_EQ(hits.back().VerseIndex, 99);
}

TEST_F(BibleSearchTest, ProgressAtEachPercent) {
    const TVolumePtr english = English(), nt = NewTestament();
    std::vector<TSearchProgress> reports;
    TSearchCallbacks callbacks;
    callbacks.Progress = [&reports](const TSearchProgress& p) { reports.push_back(p); };
    TVerseMask range = TVerseMask::EntireBible();
    const TBibleSearchOutcome outcome = Run({english, nt}, Query("v1*"), range, callbacks);
    ASSERT_EQ(outcome.Results.size(), 2u);

    // The reports of both Bibles lie in one list, so they are parted by index first; each Bible
    // starts again at 1 percent.
    for (const size_t bible : {size_t(0), size_t(1)}) {
        std::vector<TSearchProgress> of;
        for (const TSearchProgress& p : reports)
            if (p.Bible == bible)
                of.push_back(p);
        ASSERT_FALSE(of.empty()) << bible;
        EXPECT_LE(of.size(), 101u) << bible;
        for (size_t i = 1; i < of.size(); ++i) {
            EXPECT_LT(of[i - 1].Tested, of[i].Tested);
            EXPECT_LE(of[i - 1].Hits, of[i].Hits);
            EXPECT_EQ(of[i].Count, BibleVerseCount);
            EXPECT_EQ(of[i].Percent, of[i - 1].Percent + 1);
        }
        // Each percent is reported at the first verse past the one before.
        for (const TSearchProgress& p : of) {
            // The percentage is rounded up. Of 31102 verses, 311 still give 1 percent, as 31100 is
            // not above 31102, and verse 312 is the first to give 2.
            EXPECT_GT(int64_t(p.Tested) * 100, int64_t(p.Percent - 1) * p.Count);
            EXPECT_LE(int64_t(p.Tested - 1) * 100, int64_t(p.Percent - 1) * p.Count);
        }
        EXPECT_EQ(of.front().Tested, 1) << bible;
        EXPECT_EQ(of.front().Percent, 1) << bible;
        EXPECT_GT(of.back().Hits, 0) << bible;
        // The last report can come before the last verse, so the hits it counts may be fewer than
        // those in the result.
        EXPECT_LE(size_t(of.back().Hits), outcome.Results[bible].Hits().size()) << bible;
    }
    // A New Testament counts all the range's verses but tests its own: its
    // 7957 of 31102 verses end at 26 percent (25.6 rounded up).
    EXPECT_EQ(reports.back().Percent, 26);
    std::vector<TSearchProgress> english0;
    for (const TSearchProgress& p : reports)
        if (p.Bible == 0)
            english0.push_back(p);
    // The whole Bible reaches 100 at the first verse past 99 percent.
    EXPECT_EQ(english0.back().Percent, 100);
    // 99 percent of 31102 is 30790.98, so the report of 100 comes at verse 30791 and the remaining
    // 311 verses bring no other.
    EXPECT_LT(english0.back().Tested, BibleVerseCount);
    EXPECT_EQ(english0.size(), 100u);
}

// Morphology codes compare without regard to case unless the Bible says
// "morph.case.sensitive".
TEST_F(BibleSearchTest, MorphologyCaseFollowsTheBible) {
    // The star is needed in the queries because the stored code goes on after "V-PAI" with "-3S".
    const std::map<int, std::string> verses{{1, "love<WG25><WTV-PAI-3S> ye<WTP-2NP>"}};
    const TVolumePtr anyCase = OpenVolume(WriteBible(QStringLiteral("any.ont"), BibleText(WholeBibleLines, verses)));
    const TVolumePtr exact = OpenVolume(
        WriteBible(QStringLiteral("exact.ont"), BibleText(WholeBibleLines, verses, "morph.case.sensitive=1\n")));
    ASSERT_TRUE(anyCase && exact);
    const std::vector<TBSearchRec> first{{1, 0}};
    EXPECT_EQ(Hits(Run({anyCase}, Query("m/v-pai*"))), first);
    // The same lower-case query that finds the verse in the other Bible must find nothing here,
    // and the next line shows that the code itself is there.
    EXPECT_TRUE(Hits(Run({exact}, Query("m/v-pai*"))).empty());
    EXPECT_EQ(Hits(Run({exact}, Query("m/V-PAI*"))), first);
}

// Counts the verses read and hands them on.
class TCountingBible final : public ISearchBible {
public:
    explicit TCountingBible(ISearchBiblePtr bible) : FBible(std::move(bible)) {}

    int FirstVerseIndex() const override { return FBible->FirstVerseIndex(); }
    int LastVerseIndex() const override { return FBible->LastVerseIndex(); }
    bool IsUtf8() const override { return FBible->IsUtf8(); }
    int CodePage() const override { return FBible->CodePage(); }
    TSearchVerse<QString> VerseWide(int v, bool withTags) const override {
        Count(v, withTags);
        return FBible->VerseWide(v, withTags);
    }
    TSearchVerse<std::string> Verse8Bit(int v, bool withTags) const override {
        Count(v, withTags);
        return FBible->Verse8Bit(v, withTags);
    }

    // Mutable because the methods of the interface that read verses are const. Nothing guards the
    // counters against several threads, so one object should serve one run at a time.
    mutable std::map<int, int> reads;
    mutable int untagged = 0;

private:
    // Both ways of reading a verse go through here, so a verse read once as wide text and once as
    // bytes would count as two reads.
    void Count(int v, bool withTags) const {
        ++reads[v];
        untagged += withTags ? 0 : 1;
    }
    ISearchBiblePtr FBible;
};

// NEAR and the tag terms read their verses from the run's cache: each verse
// once, with its tags when the query has tag terms.
TEST_F(BibleSearchTest, EachVerseIsReadOnce) {
    // The Russian volume is in a code page, so the cache is checked for stored bytes as well.
    for (const TVolumePtr& volume : {English(), Russian()}) {
        for (const char* query :
             {"H430 or god near2 light", "light near3 not gamma", "earth nearw40 light", "god"}) {
            // A new counter for each query, since reads add up over the life of the object.
            const auto counting =
                std::make_shared<TCountingBible>(std::make_shared<TVolumeSearchBible>(volume));
            TBibleSearch({counting}, Query(query)).Run(TVerseMask::EntireBible());
            // The whole Bible is searched, so every verse must have been read, also those without
            // a hit. Together with the maximum of 1 below, this proves exactly one read each.
            EXPECT_EQ(counting->reads.size(), size_t(BibleVerseCount)) << query;
            int most = 0;
            for (const auto& [verse, count] : counting->reads)
                most = std::max(most, count);
            EXPECT_EQ(most, 1) << query;
            // Works in both directions: with the tag term no read may leave out the tags, and
            // without one some read must.
            EXPECT_EQ(counting->untagged == 0, QString::fromUtf8(query).contains(u"H430")) << query;
        }
    }
}

// Runs on worker threads, two at once over one volume, find what a run on
// this thread finds.
TEST_F(BibleSearchTest, RunsOnWorkerThreads) {
    const TVolumePtr bible = English();
    const TSearchParams params = Query("god near1 light or H430 or v12*");
    const std::vector<TBSearchRec> expected = Hits(Run({bible}, params));
    // Two empty lists would be equal as well, so the comparison at the end means something only
    // when there are hits.
    ASSERT_FALSE(expected.empty());
    std::vector<TBSearchRec> found[2];
    std::vector<std::thread> workers;
    for (std::vector<TBSearchRec>* hits : {&found[0], &found[1]}) {
        // The pointer is captured by value because the loop variable changes with each round, and
        // each thread writes to its own list. The volume and the parameters are shared by
        // reference and outlive the threads, which are joined below. Each thread builds a search
        // of its own.
        workers.emplace_back([&bible, &params, hits] {
            *hits = TBibleSearch(VolumeSearchBibles({bible}), params)
                        .Run(TVerseMask::EntireBible())
                        .Results.front()
                        .Hits();
        });
    }
    // The lists may be read only after the join. A thread still joinable when the vector is
    // destroyed would end the program.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(found[0], expected);
    EXPECT_EQ(found[1], expected);
}

} // namespace
