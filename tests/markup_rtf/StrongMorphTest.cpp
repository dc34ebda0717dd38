/*
 * Checks the links made from Strong's numbers and morphology codes, and the marks put on those
 * that match a search. A tag gives a link target into the configured dictionary, with flags
 * separated by bars, and a visible text that follows the font size, format and replacement text
 * options. Each match appends its highlight colour to the helper's ColorList and writes the new
 * index into the text, so the expected index depends on how long the list was before. Strong's
 * targets are written as they are and morphology targets percent-encoded, which is why the latter
 * are decoded before most comparisons.
 */
#include "tests/markup_rtf/ParsingHelperTestSupport.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "tests/support/ProgramFixture.h"

namespace {

class StrongMorphTest : public ParsingHelperTest {
protected:
    void SetUp() override {
        Options().ShowStrongs = true;
        Options().ShowMorph = true;
        Options().StrongsDictionary = QStringLiteral("SD");
        Options().MorphDictionary = QStringLiteral("MD");
        Options().StrongsFontSize = 20;
        Options().MorphFontSize = 18;
        // The %s takes the shown number; the two formats differ in their brackets, so the results
        // tell which one was used.
        h.UntranslatedStrongFormat = "(%s)";
        h.SameWordStrongFormat = "[%s]";
    }
    // The flags follow _IGNORE_, and result starts right behind the font size, so it must begin
    // with a control word.
    static std::string StrongField(const std::string& number, const std::string& flags, const std::string& result) {
        return "{\\field{\\*\\fldinst HYPERLINK \"ov://SD?t=" + number + "&|_STRONG_" + number + "|_IGNORE_" + flags +
               "\"}{\\fldrslt \\cf3\\fs20" + result + "}}";
    }
    // The target of a morphology link as the rich-text reader gives it back.
    static std::string MorphTarget(const std::string& rtf) {
        // Expects rtf to contain a link. The first quotation mark after the start ends the target,
        // which works because quotation marks inside it are percent-encoded.
        const std::string start = "HYPERLINK \"";
        const size_t from = rtf.find(start) + start.size();
        return GlobalUtils::URLDecode(rtf.substr(from, rtf.find('"', from) - from));
    }
};

TEST_F(StrongMorphTest, StrongsNumbersBecomeLinks) {
    EXPECT_EQ(Convert("In<WG1722>"), "In" + StrongField("G1722", "", "\\f4\\super  G1722"));
    // The suffix X selects the format for untranslated words and s the one for a repeated word,
    // each with a flag of its own; neither letter becomes part of the number.
    EXPECT_EQ(Convert("<WH7225X>"), StrongField("H7225", "|_STRONG_IN_ORIG_", "\\f4\\super  (H7225)"));
    EXPECT_EQ(Convert("<WH7225s>"), StrongField("H7225", "|_STRONG_SAME_AS_PREV_", "\\f4\\super  [H7225]"));
    // Opening only with Ctrl adds popup=2 to the query, in front of the flags.
    Options().StrongsCtrlOnly = true;
    EXPECT_EQ(Convert("<WG25>"), "{\\field{\\*\\fldinst HYPERLINK \"ov://SD?t=G25&popup=2|_STRONG_G25|_IGNORE_\"}"
                                 "{\\fldrslt \\cf3\\fs20\\f4\\super  G25}}");
    Options().ShowStrongs = false;
    EXPECT_EQ(Convert("In<WG1722>"), "In");
}

TEST_F(StrongMorphTest, FormatsThatTakeNoTextFallBack) {
    // A format is only used if it has one place for a text: %d and the version with two %s are
    // refused and replaced by (%s) and \super, while <%s> is accepted.
    h.UntranslatedStrongFormat = "%d";
    h.SameWordStrongFormat = "<%s>";
    Options().StrongFormat = QStringLiteral("\\sub %s %s");
    // Replaces the visible number only; the target still names G1.
    Options().StrongsInsteadText = QStringLiteral("s");
    EXPECT_EQ(Convert("<WG1X>"), StrongField("G1", "|_STRONG_IN_ORIG_", "\\f4\\super  (s)"));
    EXPECT_EQ(Convert("<WG1S>"), StrongField("G1", "|_STRONG_SAME_AS_PREV_", "\\f4\\super  <s>"));
    Options().StrongFormat = QStringLiteral("\\sub %s");
    EXPECT_EQ(Convert("<WG1>"), StrongField("G1", "", "\\f4\\sub s"));
}

TEST_F(StrongMorphTest, SearchedNumbersAreMarked) {
    // Two colours are present, so the highlight is appended as index 2 and appears as \chcbpat2.
    // The term g1722 matches G1722 whatever its case.
    h.ColorList = {0, 1};
    Options().StrongSearchTerms = {"G3588", "g1722"};
    EXPECT_EQ(Convert("<WG1722>"), StrongField("G1722", "", "\\f4\\uldb\\ulc4\\chcbpat2\\super  G1722"));
    ASSERT_EQ(h.ColorList.size(), 3u);
    EXPECT_EQ(h.ColorList[2], SearchHitPaletteColor(10));
    EXPECT_EQ(SearchHitPaletteColor(10), RGB(0xFF, 0x99, 0xCC));
    // Always appended, even when the colour is there already.
    Convert("<WG1722>");
    EXPECT_EQ(h.ColorList.size(), 4u);
}

TEST_F(StrongMorphTest, MorphologyCodesBecomeEncodedLinks) {
    // Case 1 turns the code into lower case and case 2 into upper case, in the target as well as
    // in the visible text.
    Options().MorphCase = 1;
    const std::string rtf = Convert("<WTV-PAI-3S>");
    EXPECT_EQ(rtf, "{\\field{\\*\\fldinst HYPERLINK \"ov%3A%2F%2FMD%3Ft%3Dv-pai-3s%26%7C_IGNORE_%7C_MORPH_v-pai-3s%7C\"}"
                   "{\\fldrslt \\ltrch\\f4\\cf4\\fs18\\super  v-pai-3s}}");
    EXPECT_EQ(MorphTarget(rtf), "ov://MD?t=v-pai-3s&|_IGNORE_|_MORPH_v-pai-3s|");
    Options().MorphCase = 2;
    Options().MorphCtrlOnly = true;
    Options().MorphInsteadText = QStringLiteral("m");
    // The query already ends in &, so adding popup=2 gives two of them in a row.
    EXPECT_EQ(MorphTarget(Convert("<WTn-nsf>")), "ov://MD?t=N-NSF&&popup=2|_IGNORE_|_MORPH_N-NSF|");
    EXPECT_NE(Convert("<WTn-nsf>").find("\\super  m}}"), std::string::npos);
    Options().ShowMorph = false;
    EXPECT_EQ(Convert("a<WTV-PAI-3S>"), "a");
}

TEST_F(StrongMorphTest, LemmasShowInTheOriginalFont) {
    // The label comes from the message table and is escaped in the same way as the program does
    // it, so the test holds for whichever language is loaded.
    const std::string rc = GlobalUtils::WideToRtfText(GetMessageText("rc_lemma"));
    h.VerseIndex = 23145;
    EXPECT_EQ(MorphTarget(Convert("<WTN l=\"λόγος\" lh=\"word\">")),
              "ov://MD?t=N&|_IGNORE_|ov://*.*?txt={\\b\\fs20 " + rc +
                  ":} \\fs28\\f2  \\u955?\\u972?\\u947?\\u959?\\u962?\\f0\\fs20  (word)|_MORPH_N|");
    h.VerseIndex = 23146;
    EXPECT_NE(MorphTarget(Convert("<WTN l=x>")).find(":} \\fs28\\f1  x|_MORPH_N|"), std::string::npos);
}

TEST_F(StrongMorphTest, SearchedMorphologyIsMarked) {
    // N-* does not match V-PAI-3S, so the mark comes from the second term. ColorList is empty
    // before, which makes the highlight colour 0.
    Options().MorphSearchTerms = {QStringLiteral("N-*"), QStringLiteral("V-PAI-3S")};
    const std::string rtf = Convert("<WTV-PAI-3S>");
    EXPECT_NE(rtf.find("\\fs18\\uldb\\ulc1\\chcbpat0\\super  V-PAI-3S}}"), std::string::npos) << rtf;
    EXPECT_EQ(h.ColorList, std::vector<TColor>{SearchHitPaletteColor(8)});
}

// The Bible's "morph.case.sensitive" decides whether a term in another case
// marks a code, in a morphology tag and in a link of the text.
TEST_F(StrongMorphTest, MorphologyMarksFollowTheBiblesCase) {
    // Lower case with a wildcard, so it can match the upper-case codes only while case is ignored.
    Options().MorphSearchTerms = {QStringLiteral("v-pai-*")};
    const struct {
        const char* text;
        bool caseSensitive;
        bool marked;
    } cases[] = {
        {"<WTV-PAI-3S>", false, true},
        {"<WTV-PAI-3S>", true, false},
        {"<a href=\"x|_MORPH_V-PAI-1P|\">we love</a>", false, true},
        {"<a href=\"x|_MORPH_V-PAI-1P|\">we love</a>", true, false},
    };
    for (const auto& c : cases) {
        h.MorphCaseSensitive = c.caseSensitive;
        const std::string rtf = Convert(c.text);
        EXPECT_EQ(rtf.find("\\uldb\\ulc1") != std::string::npos, c.marked) << c.text << ": " << rtf;
    }
}

TEST_F(StrongMorphTest, LinksOfTheTextAreMarkedToo) {
    Options().StrongSearchTerms = {"G25"};
    // A link written in the text is marked when its target holds a _STRONG_ part that matches a
    // term, here g25 against G25. The mark goes right behind \fldrslt, so it covers the whole link
    // text.
    EXPECT_EQ(Convert("<a href=\"x|_STRONG_g25|\">love</a>"),
              "{\\field{\\*\\fldinst HYPERLINK \"x%7C_STRONG_g25%7C\"}{\\fldrslt\\uldb\\ulc4\\chcbpat0 love}}");
    EXPECT_EQ(h.ColorList, std::vector<TColor>{SearchHitPaletteColor(3)});
}

// The suppression of search-hit parts comes with the options the caller
// loaded, never from the settings while a verse is converted.
TEST(SearchHitOptionsTest, SuppressedPartsAreLeftOut) {
    TBibleFormatOptions options;
    // The underline part comes first and the highlight second; each switch removes just its own
    // part.
    EXPECT_EQ(SearchHitFormat(options, "U", "H"), "UH");
    options.SuppressSearchUnderline = true;
    EXPECT_EQ(SearchHitFormat(options, "U", "H"), "H");
    options.SuppressSearchHighlight = true;
    EXPECT_EQ(SearchHitFormat(options, "U", "H"), "");

    TParsingHelper h;
    h.FormatOptions.ShowStrongs = true;
    h.FormatOptions.StrongSearchTerms = {"G1"};
    h.FormatOptions.SuppressSearchHighlight = true;
    EXPECT_EQ(h.ConvertVerse("<WG1>").find("chcbpat"), std::string::npos);
    // The colour is appended even though no text refers to it, so suppressing the highlight does
    // not shift later colour numbers.
    EXPECT_EQ(h.ColorList.size(), 1u);
}

} // namespace
