// JoinPairedTags and SplitPairedTags scan by hand for speed; these tests hold
// them to the regular expressions that define them, run through PCRE2 over
// many generated texts.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "markup/tags/Filters.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The groups are numbered by their opening bracket: each alternative has a group around it and
// then opener, content and closer, which gives 2 to 4, 6 to 8 and 10 to 12. The lazy content stops
// at the first closer that fits.
constexpr const char* JoinPattern = "(<(?P<b1>TS[123456]?)>(?P<c1>.*?)<(?P<e1>Ts[123456]?)>)"
                                    "|(<(?P<b2>RF[^>]*)>(?P<c2>.*?)<(?P<e2>Rf)>)"
                                    "|(<(?P<b3>NB[^>]*)>(?P<c3>.*?)<(?P<e3>Nb)>)";
// Group 1 is the opener and group 5 the closer. The two are not tied to each other, so <TS~.~Rf>
// is a token as well, and the dots may be missing altogether.
constexpr const char* SplitPattern = "<((T)S[123456]?|(R)F[^>]*|(N)B[^>]*?)~\\.*~(Ts[123456]?|Rf|Nb)>";

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Owns a compiled pattern and one match block that each search overwrites, so the groups are
// copied out as strings before the next search.
class Pattern {
public:
    explicit Pattern(const char* pattern)
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // With no options set, a dot does not match a line end, which is what keeps a block within
        // one line.
        FCode.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset,
                                  nullptr));
        FData.reset(pcre2_match_data_create_from_pattern(FCode.get(), nullptr));
    }

    // Replaces every match, left to right; replace gets the groups (unset
    // ones empty) and returns the replacement.
    template <typename Replace>
    std::string ReplaceAll(const std::string& text, Replace replace)
    {
        std::string result;
        size_t copied = 0;
        size_t offset = 0;
        // The search goes on from the end of the last match. Both patterns need at least a < and a
        // >, so a match is never empty and the offset moves forward each time; a pattern that
        // could match nothing would loop here forever.
        while (offset <= text.size()) {
            int rc = pcre2_match(FCode.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), offset, 0,
                                 FData.get(), nullptr);
            if (rc < 0)
                break;
            PCRE2_SIZE* ov = pcre2_get_ovector_pointer(FData.get());
            std::vector<std::string> groups(pcre2_get_ovector_count(FData.get()));
            // The return value is one more than the highest group that took part. For a heading
            // block it is 5, so groups 5 to 12 are left empty, and joining the three openers into
            // one string yields the one that matched.
            for (size_t g = 0; g < groups.size(); ++g)
                if (g < size_t(rc) && ov[2 * g] != PCRE2_UNSET)
                    groups[g] = text.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]);
            result.append(text, copied, ov[0] - copied);
            result += replace(groups);
            copied = offset = ov[1];
        }
        result.append(text, copied);
        return result;
    }

    bool Valid() const { return FCode != nullptr; }

private:
    // Members are destroyed in reverse order, so the match data goes before the code it was made
    // from.
    std::unique_ptr<pcre2_code, CodeDeleter> FCode;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> FData;
};

// Texts built from the pieces that matter to the two patterns.
std::string RandomText(std::mt19937& rng)
{
    // Whole tags make complete blocks likely, while loose fragments build broken tags and
    // token-like runs. The 7 lies just outside the heading digits, and the line ends break blocks
    // apart.
    static const char* pieces[] = {"<",   ">",  "TS", "Ts", "RF", "Rf", "NB", "Nb", "1",  "6",   "7",    "~",
                                   ".",   "..", " ",  "x",  "\n", "\r", "q=a", "<TS>", "<Ts>", "<RF>", "<Rf>",
                                   "<NB>", "<Nb>", "<TS1>", "<Ts2>", "~.~", "~Rf>", "~Ts>", "~Nb>", "~Ts3>"};
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    std::string text;
    for (int n = length(rng); n > 0; --n)
        text += pieces[piece(rng)];
    return text;
}

TEST(PairedTagsPattern, JoinAndSplitMatchTheirPatterns)
{
    Pattern join(JoinPattern);
    Pattern split(SplitPattern);
    ASSERT_TRUE(join.Valid() && split.Valid());

    // The fixed seed repeats the same texts on every run, so a failure can be reproduced. The
    // distributions may differ between standard libraries, and the texts with them.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 40000; ++round) {
        const std::string text = RandomText(rng);

        std::vector<std::string> expectedStore;
        std::string expected = join.ReplaceAll(text, [&](const std::vector<std::string>& g) {
            std::string open = g[2] + g[6] + g[10];
            std::string content = g[3] + g[7] + g[11];
            std::string close = g[4] + g[8] + g[12];
            expectedStore.push_back(content);
            return "<" + open + "~" + std::string(content.size(), '.') + "~" + close + ">";
        });
        std::string joined = text;
        std::vector<std::string> store;
        Filters::JoinPairedTags(joined, store);
        ASSERT_EQ(joined, expected) << "join of " << text;
        ASSERT_EQ(store, expectedStore) << "join of " << text;

        // Split the joined text and the raw text (which may hold token-like
        // runs of its own) with enough numbered contents.
        for (const std::string& input : {joined, text}) {
            std::vector<std::string> contents;
            // The numbers show at once if contents are handed out in the wrong order. Each of the
            // at most 24 pieces holds no more than one >, so there can never be 64 tokens.
            for (int i = 0; i < 64; ++i)
                contents.push_back("#" + std::to_string(i));
            size_t counter = 0;
            std::string expectedSplit = split.ReplaceAll(input, [&](const std::vector<std::string>& g) {
                return "<" + g[1] + ">" + contents[counter++] + "<" + g[5] + ">";
            });
            std::string actual = input;
            Filters::SplitPairedTags(actual, contents);
            ASSERT_EQ(actual, expectedSplit) << "split of " << input;
        }
    }
}

} // namespace
