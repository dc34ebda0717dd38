/*
 * Turns typed Bible references such as "jn 3:16" into book candidates, labelled proposals and
 * verse ranges, and checks each stage. Typed letters are scored against the book-name entries, the
 * matching entries yield candidate verses in order of score, and parsing builds the proposals from
 * them, with the range of the first one. Many tests walk a table of inputs and print the typed
 * text on failure. Tests that rely on the built-in book names use the fixture, which starts the
 * program first; the scoring test and the one that brings its own name list do without it.
 */
#include "store/TTypedReferences.h"

#include "foundation/versification/BookNames.h"
#include "foundation/text/TTntStringList.h"
#include "store/TBibleModule.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QString W(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Readable failures.
void PrintTo(const TTypedProposal& p, std::ostream* os) {
    *os << "{\"" << p.Text.toStdString() << "\", " << p.Value << "}";
}
// The suffix tells a single reference, whose Last is 0, from a range that starts and ends at the
// same verse. The two compare as different, so a failure message has to show which one it was.
void PrintTo(const TBCVR& r, std::ostream* os) {
    *os << BCVRToDottedStr(r) << (r.Last ? "" : " (one)");
}

namespace {

// Candidates and book completions are verse indexes, while parsed ranges hold BCV values; use this
// for the former and R for the latter.
int Vi(int book, int chapter, int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
}

// Leaving out the second triple gives Last = 0, a single reference. R(43, 3, 5) is therefore not
// equal to R(43, 3, 5, 43, 3, 5).
TBCVR R(int b1, int c1, int v1, int b2 = 0, int c2 = 0, int v2 = 0) {
    return {MakeBCV(b1, c1, v1), b2 ? MakeBCV(b2, c2, v2) : 0};
}

// The built-in English book names and patterns.
class TypedReferences : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
    }
};

// Each typed character after the first adds 100000 minus 1000 times its 1-based position in the
// entry. For "1jn" in "1.john", j stands at 3 and n at 6, which gives 97000 + 94000. A lone
// matching first character scores 1, and a character that is not found brings the whole score to
// 0.
TEST(TypedReferenceScore, BookNameMatchScore) {
    const struct {
        const char* typed;
        const char* entry;
        int score;
    } cases[] = {
        {"jn", "john", 96000},
        {"jhn", "john", 97000 + 96000}, // h is the third character of john
        {"john", "john", 98000 + 97000 + 96000},
        {"j", "john", 1},
        {"Jn", "john", 0}, // characters compare exactly
        {"jx", "john", 0},
        {"jnn", "john", 0}, // past the end of the entry
        {"1jn", "1.john", 97000 + 94000},
        {"", "john", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTypedReferences::BookNameMatchScore(W(c.typed), W(c.entry)), c.score) << c.typed << " " << c.entry;
}

TEST_F(TypedReferences, Candidates) {
    const struct {
        const char* text;
        int chapter;
        int verse;
        std::vector<int> candidates;
    } cases[] = {
        {"1jn3:5", 3, 5, {Vi(62, 3, 5)}},
        {"jn 3 16", 3, 16, {Vi(43, 3, 16)}},
        {"  1 jn 3", 3, 0, {Vi(62, 3, 1)}},
        {"Gen", 0, 0, {Vi(1, 1, 1)}}, // no entry as typed; the folded form matches
        {"jn 3", 3, 0, {Vi(43, 3, 1), Vi(32, 3, 1)}}, // the entry jn beats jonah, where n stands earlier than in john
        {"jn 3:40", 3, 40, {}},                       // matched, but no such verse
        {"jude 3", 3, 0, {Vi(65, 1, 3), Vi(7, 3, 1)}},  // one chapter: the number is the verse
        {"obad 2", 2, 0, {Vi(31, 1, 2)}},
        {"jude 1:3", 1, 3, {Vi(65, 1, 3), Vi(7, 1, 3)}},
        {"jude 2:1", 2, 1, {Vi(7, 2, 1)}}, // a chapter and verse stay what they are
        {"xq 1", 1, 0, {}},
        {"", 0, 0, {}},
    };
    for (const auto& c : cases) {
        // Starting at -1 proves that both numbers are written even when nothing matches. They
        // report what was typed: "jude 3" gives chapter 3 and verse 0, although its first
        // candidate is Jude 1:3.
        int chapter = -1, verse = -1;
        EXPECT_EQ(TTypedReferences::FindBookCandidates(W(c.text), nullptr, chapter, verse), c.candidates) << c.text;
        EXPECT_EQ(chapter, c.chapter) << c.text;
        EXPECT_EQ(verse, c.verse) << c.text;
    }
}

// The default mode falls back to shorter prefixes of the typed name, so "hezekiah" still reaches
// Hebrews through "he". WholeName switches that off but keeps the folded comparison, which is why
// "Jhn" matches and "jhon" does not.
TEST_F(TypedReferences, AWholeNameMatchesAsTypedOrFoldedOrNotAtAll) {
    const struct {
        const char* text;
        int firstByPrefixes; // 0: none
        std::vector<int> wholeName;
    } cases[] = {
        {"hezekiah 3", Vi(58, 3, 1), {}}, // "he" finds Hebrews, the whole name nothing
        {"jhon 3", Vi(43, 3, 1), {}},
        {"Jhn 3", Vi(43, 3, 1), {Vi(43, 3, 1)}}, // as folded
        {"jn 3:40", 0, {}},
    };
    for (const auto& c : cases) {
        int chapter = 0, verse = 0;
        const std::vector<int> byPrefixes = TTypedReferences::FindBookCandidates(W(c.text), nullptr, chapter, verse);
        EXPECT_EQ(byPrefixes.empty() ? 0 : byPrefixes.front(), c.firstByPrefixes) << c.text;
        EXPECT_EQ(TTypedReferences::FindBookCandidates(W(c.text), nullptr, chapter, verse, nullptr,
                                                       TBookNameMatch::WholeName),
                  c.wholeName)
            << c.text;
    }
}

TEST_F(TypedReferences, OnlyVersesTheVolumeHolds) {
    std::string text;
    // One line for each of the 7957 New Testament verses. Genesis then has no verse in this
    // volume, and "jn 3" loses its second candidate, Jonah 3:1.
    for (int i = 0; i < 7957; ++i)
        text += "v\n";
    Write(Program(QStringLiteral("nt.nt")), text);
    const TBibleModule nt(Program(QStringLiteral("nt.nt")), true);
    int chapter = 0, verse = 0;
    // An entry matched, so no shorter prefix is tried.
    EXPECT_TRUE(TTypedReferences::FindBookCandidates(W("gen"), &nt, chapter, verse).empty());
    EXPECT_EQ(TTypedReferences::FindBookCandidates(W("jn 3"), &nt, chapter, verse), std::vector<int>{Vi(43, 3, 1)});
}

TEST(TypedReferenceList, OneCandidatePerVerseWithTheBestScore) {
    TTntStringListWin9x names;
    names.SetOwnsObjects(true);
    names.SetSorted(true);
    // Spelling out std::pair once fixes the element type for the other braces. John is entered
    // twice, yet it may come back only once, ranked by the better of its two scores.
    for (const auto& [name, book] : {std::pair{"jn", 43}, {"john", 43}, {"jona", 32}})
        names.AddObject(W(name), new TBookNumber(book));
    int chapter = 0, verse = 0;
    // jn 98000 and john 96000 give John 1:1, jona 97000 Jonah 1:1.
    EXPECT_EQ(TTypedReferences::FindBookCandidates(W("jn 1:1"), nullptr, chapter, verse, &names),
              (std::vector<int>{Vi(43, 1, 1), Vi(32, 1, 1)}));
}

// The number beside each proposal is the book, and the expected range is that of the first
// proposal. An end verse past the chapter is cut back, so 3:30-45 becomes 3:30-36, but a start
// verse that does not exist leaves no proposal. With booksOnly, "jn 3" keeps verse 0 instead of
// moving to verse 1.
TEST_F(TypedReferences, Proposals) {
    const struct {
        const char* text;
        bool booksOnly;
        TTypedProposals proposals;
        TBCVR range;
    } cases[] = {
        {"jn 3:16", false, {{W("Jn 3:16"), 43}}, R(43, 3, 16)},
        {"1jn3:5", false, {{W("1Jn 3:5"), 62}}, R(62, 3, 5)},
        {"jn 3:1-5", false, {{W("John 3:1-5"), 43}, {W("Jonah 3:1-5"), 32}}, R(43, 3, 1, 43, 3, 5)},
        {"jn 3:30-45", false, {{W("John 3:30-36"), 43}}, R(43, 3, 30, 43, 3, 36)},
        {"jn 3:40-45", false, {}, {}},
        {"john 3-5", false, {{W("John 3:5"), 43}}, R(43, 3, 5, 43, 3, 5)}, // "-" separates chapter and verse
        {"jn 3:16-4:2", false, {{W("John 3:16-4:2"), 43}}, R(43, 3, 16, 43, 4, 2)},
        {"jn 3:16-4:2", true, {}, {}},
        {"jn 3:16-x", false, {}, {}},
        {"jn 3:16", true, {{W("John 3:16"), 43}}, R(43, 3, 16)},
        {"jn 3", true, {{W("John 3"), 43}, {W("Jonah 3"), 32}}, R(43, 3, 0)},
        {"john", true, {{W("John"), 43}}, R(43, 0, 0)},
        {"xq", false, {}, {}},
    };
    for (const auto& c : cases) {
        TBCVR range{1, 1};
        int chapter = 0, verse = 0;
        // The stale proposal and the range {1, 1} must be gone afterwards, also for input that
        // yields nothing.
        TTypedProposals proposals{{W("old"), 1}};
        TTypedReferences::ParseTypedReference(W(c.text), nullptr, range, c.booksOnly, chapter, verse, proposals);
        EXPECT_EQ(proposals, c.proposals) << c.text;
        EXPECT_EQ(range, c.range) << c.text;
    }

    TTypedProposals completions;
    // Completions carry a verse index as their value, where proposals carry the book number.
    TTypedReferences::FillBookCompletions(W("jn 3"), nullptr, completions);
    EXPECT_EQ(completions, (TTypedProposals{{W("Jn 3:1"), Vi(43, 3, 1)}, {W("Jonah 3:1"), Vi(32, 3, 1)}}));
}

TEST_F(TypedReferences, CompletionRange) {
    TBCVR range;
    int chapter = 0, verse = 0;
    TTypedProposals proposals;
    TTypedReferences::ParseTypedReference(W("jn 3"), nullptr, range, true, chapter, verse, proposals);
    ASSERT_EQ(proposals.size(), 2u);
    TTypedReferences::GetCompletionRange(proposals, 1, range, true, nullptr);
    EXPECT_EQ(range, R(32, 3, 0));
    // Two proposals have indexes 0 and 1, so index 2 is past the end and must clear the range left
    // by the call before.
    TTypedReferences::GetCompletionRange(proposals, 2, range, true, nullptr);
    EXPECT_EQ(range, TBCVR{});

    TTypedReferences::ParseTypedReference(W("jn 3:16-18"), nullptr, range, false, chapter, verse, proposals);
    TTypedReferences::GetCompletionRange(proposals, 0, range, false, nullptr);
    EXPECT_EQ(range, R(43, 3, 16, 43, 3, 18));
}

// Here "john 3-4" means chapters 3 to 4, whereas ParseTypedReference reads "john 3-5" as chapter
// 3, verse 5. An end without a book takes it from the start, and after a verse also the chapter:
// "Gen 1:1-3" ends at 1:3.
TEST_F(TypedReferences, Ranges) {
    const struct {
        const char* text;
        TBCVR range;
    } cases[] = {
        {"Gen 1-3", R(1, 1, 0, 1, 3, 0)},      {"Gen 1:1-3", R(1, 1, 1, 1, 1, 3)},
        {"Jn 3:16-18", R(43, 3, 16, 43, 3, 18)}, {"john 3-4", R(43, 3, 0, 43, 4, 0)},
        {"Gen 1-Ex 2", R(1, 1, 0, 2, 2, 0)},    {"Gen 1", R(1, 1, 0)},
        {"xq 1-2", {}},
    };
    for (const auto& c : cases) {
        TBCVR range{1, 1};
        TTypedReferences::ParseTypedRange(W(c.text), range);
        EXPECT_EQ(range, c.range) << c.text;
    }
}

} // namespace
