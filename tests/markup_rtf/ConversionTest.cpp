/*
 * Feeds short verses with inline tags through the parsing helper and compares the RTF that comes
 * back, nearly always as a whole string. A test sets flags on the helper or its options and then
 * calls Convert, which runs BeginVerse before ConvertVerse. Options are read during conversion, so
 * one test can flip a flag between two calls and see both results. The helper lives for a whole
 * test, so options and recorded toggles carry over from one call to the next, and the order of the
 * statements matters.
 */
#include "tests/markup_rtf/ParsingHelperTestSupport.h"

#include "store/TParseRule.h"

#include <vector>

namespace {

// The name is only printed on failure; text goes into Convert and rtf must equal the result
// exactly, including the space that ends a control word.
struct TConversionCase {
    const char* name;
    const char* text;
    const char* rtf;
};

// Colour 2 is the place BuildColorList gives WordsOfChristColor. With the option off the tags
// vanish without leaving a group, but the words stay.
TEST_F(ParsingHelperTest, WordsOfChristFollowTheirOption) {
    Options().ShowWordsOfChrist = true;
    EXPECT_EQ(Convert("<FR>Jesus<Fr> said"), "{\\cf2 Jesus} said");
    Options().ShowWordsOfChrist = false;
    EXPECT_EQ(Convert("<FR>Jesus<Fr> said"), "Jesus said");
}

TEST_F(ParsingHelperTest, TagTableGivesItsRtf) {
    // Indents come in steps of 300: PI without a digit counts as 1 and gives (1+1)*300 = 600, PI7
    // gives (7+1)*300 = 2400, while Pi0 goes back to 0. First lines use n*300, so PF7 gives 2100,
    // except that PF0 gives -15. PI8 and lower-case cm match no entry and are dropped like any
    // unknown tag.
    const TConversionCase cases[] = {
        {"indent", "<PI>a", "\\li600\\fi0 a"},
        {"indent 7", "<PI7>a", "\\li2400\\fi0 a"},
        {"no indent", "<Pi0>a", "\\li0\\fi0 a"},
        {"first line", "<PF>a", "\\fi300 a"},
        {"first line 0", "<PF0>a", "\\fi-15 a"},
        {"first line 7", "<PF7>a", "\\fi2100 a"},
        {"paragraph end", "a<CM>b", "a\\par\\sb140\\ b"},
        {"line break", "a<CL>b", "a\\line\\ b"},
        {"small paragraph", "a<CI>b", "a\\par\\sb20\\sa20\\ b"},
        {"br", "a<br>b", "a\\line\\ b"},
        {"p", "a<p>b", "a\\par\\sb140 b"},
        {"underlined", "<FU>a<Fu>", "{\\ul a}"},
        {"html", "<b>a</b><i>b</i><u>c</u><s>d</s>", "{\\b a}{\\i b}{\\ul c}{\\strike d}"},
        {"raised and lowered", "<sup>1</sup><sub>2</sub>", "{\\super 1}{\\sub 2}"},
        {"direction", "<rtl>a</rtl><ltr>b</ltr>", "{\\rtlch a}{\\ltrch b}"},
        {"unknown dropped", "a<xyz>b", "ab"},
        {"case matters", "a<PI8>b<cm>c", "abc"},
        {"old testament quote off", "<FO>a<Fo>", "a"},
        {"link", "<a href=\"ov://x y\">t</a>", "{\\field{\\*\\fldinst HYPERLINK \"ov%3A%2F%2Fx%20y\"}{\\fldrslt t}}"},
        {"raw rtf", "<rtf tag=\"{\\b x} \">y</rtf>", "{\\b x} y}"},
    };
    for (const TConversionCase& c : cases)
        EXPECT_EQ(Convert(c.text), c.rtf) << c.name;
}

// The volume's flag turns dropping into copying: the unknown tag comes out with its angle
// brackets.
TEST_F(ParsingHelperTest, UnknownTagsStayWhenTheVolumeKeepsThem) {
    h.KeepUnknownTags = true;
    EXPECT_EQ(Convert("a<xyz>b"), "a<xyz>b");
}

TEST_F(ParsingHelperTest, AddedWordsAndQuotations) {
    Options().AddedItalic = true;
    EXPECT_EQ(Convert("<FI>the<Fi>"), "{\\cf1\\i the}");
    Options().AddedItalic = false;
    Options().AddedBrackets = true;
    // Each bracket sits in its own pseudo-link and repeats colour 1, because the group around the
    // words does not reach it.
    EXPECT_EQ(Convert("<FI>the<Fi>"), NoLink("\\cf1 [") + "{\\cf1 the}" + NoLink("\\cf1 ]"));
    // The same tag pair left no trace in the tag table test, where this option was off.
    Options().OTQuotesBold = true;
    EXPECT_EQ(Convert("<FO>a<Fo>"), "{\\b a}");
}

// Added words under a highlight their colour cannot be read on (the
// default grey on yellow) take the text's colour and stay italic, whichever
// of the two opens first; a colour that can be read stays, and so do added
// words outside the highlight.
TEST_F(ParsingHelperTest, AddedWordsOnAHighlightStayReadable) {
    Options().AddedItalic = true;
    // Both are spans with a style, but only the background one counts as a highlight; the
    // underline serves as the counter-example.
    const std::string yellow = "<span style=\"background:#FFFF00\">",
                      underline = "<span style=\"border-bottom:2px solid #FF0000\">";
    // The colours are written with blue in the highest byte, so 0xFF0000 is blue and not red. A
    // null in the last field skips the check for absent text; the case with grey opened first
    // needs that, since \cf1 is already written before the highlight begins.
    const struct {
        const char* name;
        TColor added;
        std::string verse;
        const char* expected; // found in the conversion
        const char* absent;
    } cases[] = {
        {"grey inside the highlight", 0x808080, yellow + "<FI>was<Fi></span>", "{\\cf0\\i was}", "\\cf1"},
        {"highlight inside grey", 0x808080, "<FI>" + yellow + "was</span><Fi>", " \\cf0 was}}}", nullptr},
        {"blue can be read on yellow", 0xFF0000, yellow + "<FI>was<Fi></span>", "{\\cf1\\i was}", "\\cf0"},
        {"after the highlight", 0x808080, yellow + "a</span> <FI>was<Fi>", "{\\cf1\\i was}", "\\cf0"},
        {"an underline is no highlight", 0x808080, underline + "<FI>was<Fi></span>", "{\\cf1\\i was}",
         "\\cf0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options().AddedColor = c.added;
        const std::string rtf = Convert(c.verse);
        EXPECT_NE(rtf.find(c.expected), std::string::npos) << rtf;
        if (c.absent) {
            EXPECT_EQ(rtf.find(c.absent), std::string::npos) << rtf;
        }
    }
    // The next verse starts outside any highlight.
    Options().AddedColor = 0x808080;
    // The span is left open on purpose. If BeginVerse did not clear the highlight, the grey words
    // of the next verse would come out as \cf0.
    Convert(yellow + "open");
    EXPECT_EQ(Convert("<FI>was<Fi>"), "{\\cf1\\i was}");
}

// The indent moves from \li to \ri together with \qr, and \qr is repeated after each \par and
// \line. PF2 stays \fi600, as a first-line indent has no side of its own here.
TEST_F(ParsingHelperTest, RightToLeftVolumesAlignRight) {
    h.RightToLeft = true;
    EXPECT_EQ(Convert("<PI2>text"), "\\qr\\ri900\\fi0 text");
    EXPECT_EQ(Convert("a<CM>b"), "a\\par\\qr\\sb140\\ b");
    EXPECT_EQ(Convert("a<CL>b<p>"), "a\\line\\qr\\ b\\par\\qr\\sb140 ");
    EXPECT_EQ(Convert("<PF2>x"), "\\fi600 x");
    // Inside a footnote the paragraph belongs to the note.
    std::string out;
    // ConvertTag is called directly because Convert would start a new verse and so leave the
    // footnote state. With the flag set, PI2 gives the left indent \li900 although the volume runs
    // right to left.
    h.InFootnote = true;
    ASSERT_EQ(h.ConvertTag("PI2", out), TTagAction::Replace);
    EXPECT_EQ(out, "\\li900\\fi0 ");
}

// A leading ^ negates the toggle, so ^footnotes shows its block just when footnotes are off. Shown
// NB text is wrapped in a pseudo-link, ST text is not. A name that is neither a known option nor
// switched on, such as abc, counts as off.
TEST_F(ParsingHelperTest, ConditionalBlocksFollowTheirToggles) {
    Options().ShowFootnotes = true;
    EXPECT_EQ(Convert("a<NB toggle=^footnotes>note<Nb>b"), "ab");
    Options().ShowFootnotes = false;
    EXPECT_EQ(Convert("a<NB toggle=^footnotes>note<Nb>b"), "a" + NoLink("note") + "b");
    EXPECT_EQ(Convert("<NB>x<Nb>"), NoLink("x"));
    EXPECT_EQ(Convert("<ST toggle=abc>x<St>y"), "y");
    EXPECT_EQ(Convert("<ST toggle=^abc>x<St>y"), "xy");
}

TEST_F(ParsingHelperTest, UserTogglesAreRecordedOnce) {
    // Q and q are one toggle, recorded once in lower case. Both blocks are hidden because no key
    // is switched on yet, and the letter is recorded all the same.
    EXPECT_EQ(Convert("<ST toggle=Q>x<St><ST toggle=q>y<St>"), "");
    EXPECT_EQ(Options().ToggleLettersSeen, "q");
    // Each character of this string is a key that is switched on; q is among them, so the block
    // now shows.
    Options().SwitchableKeys = "aq";
    EXPECT_EQ(Convert("<ST toggle=Q>x<St>"), "x");
    EXPECT_EQ(Options().ToggleLettersSeen, "q");
    // A lone ^ shows its block and is recorded as a character of its own. ^q hides its block, as q
    // is on, and adds nothing new to the record.
    EXPECT_EQ(Convert("<ST toggle=^>x<St><ST toggle=^q>y<St>"), "x");
    EXPECT_EQ(Options().ToggleLettersSeen, "q^");
}

TEST_F(ParsingHelperTest, NamedTogglesReadTheirOptions) {
    // Pointers to members let one loop switch each option by name. XREFS in capitals shows that
    // the names are matched without regard to case.
    struct {
        const char* toggle;
        bool TBibleFormatOptions::*option;
    } const named[] = {
        {"footnotes", &TBibleFormatOptions::ShowFootnotes}, {"XREFS", &TBibleFormatOptions::ShowXrefs},
        {"cmts", &TBibleFormatOptions::ShowCmtLinks},       {"strong", &TBibleFormatOptions::ShowStrongs},
        {"morph", &TBibleFormatOptions::ShowMorph},         {"woj", &TBibleFormatOptions::ShowWordsOfChrist},
        {"headings", &TBibleFormatOptions::ShowHeadings},   {"paragraphs", &TBibleFormatOptions::ParagraphMode},
    };
    for (const auto& n : named) {
        // Each option is set to false first, so the result does not depend on its default.
        Options().*n.option = false;
        EXPECT_FALSE(EvaluateToggle(h, n.toggle)) << n.toggle;
        EXPECT_TRUE(EvaluateToggle(h, std::string("^") + n.toggle)) << n.toggle;
        Options().*n.option = true;
        EXPECT_TRUE(EvaluateToggle(h, n.toggle)) << n.toggle;
    }
    // This toggle has no flag behind it: it is on while the added words' colour differs from the
    // font colour.
    Options().AddedColor = 1;
    EXPECT_TRUE(EvaluateToggle(h, "added"));
    Options().AddedColor = Options().FontColor;
    EXPECT_FALSE(EvaluateToggle(h, "added"));
    // An empty toggle counts as on, which fits a plain NB block being shown.
    EXPECT_TRUE(EvaluateToggle(h, ""));
}

TEST_F(ParsingHelperTest, HeadingsBreakOnlyAfterText) {
    Options().ShowHeadings = true;
    // TS without a digit looks like TS1: bold at \fs24. TS2 loses the bold, and TS3 also drops to
    // \fs22.
    const std::string a = NoLink("\\ql\\b\\fs24\\cf7 A") + "\\par ";
    const std::string b = NoLink("\\ql\\b\\fs24\\cf7 B") + "\\par ";
    // The break before a heading is written once for the pair, since no text stands between them.
    // In the next check the x does stand between, so the second heading gets its own \par\sb120.
    EXPECT_EQ(Convert("<TS>A<Ts><TS>B<Ts>"), "\\par\\sb120 " + a + b);
    EXPECT_EQ(Convert("<TS2>A<Ts2>x<TS3>B<Ts3>"), "\\par\\sb120 " + NoLink("\\ql\\fs24\\cf7 A") + "\\par x\\par\\sb120 " +
                                                      NoLink("\\ql\\fs22\\cf7 B") + "\\par ");
    // The heading aligns right inside its group, and a further \qr follows its \par so that the
    // text after it does too.
    h.RightToLeft = true;
    EXPECT_EQ(Convert("<TS1>A<Ts1>"), "\\par\\sb120 " + NoLink("\\qr\\b\\fs24\\cf7 A") + "\\par \\qr ");
}

TEST_F(ParsingHelperTest, HiddenHeadingsLeaveNothing) {
    Options().ShowHeadings = false;
    EXPECT_EQ(Convert("<TS3>Title<Ts3>x"), "x");
    Options().ShowHeadings = true;
    // Headings from another source suppress the volume's own, even with ShowHeadings on.
    Options().AltHeadingsInUse = true;
    EXPECT_EQ(Convert("<TS3>Title<Ts3>x"), "x");
    Options().AltHeadingsInUse = false;
    // The count has to be set between BeginVerse and ConvertVerse, so Convert cannot be used. One
    // pending heading swallows the first heading and falls to 0; the second heading is then
    // written as usual.
    h.BeginVerse();
    h.PendingHeadings = 1;
    EXPECT_EQ(h.ConvertVerse("<TS3>Title<Ts3>x<TS>B<Ts>"), "x\\par\\sb120 " + NoLink("\\ql\\b\\fs24\\cf7 B") + "\\par ");
    EXPECT_EQ(h.PendingHeadings, 0);
}

// A rule applies when its name and the tag agree over the shorter of the two and its pattern
// matches; the replacement is then read as the tag. A rule without a name agrees with any tag, so
// its pattern ^$ alone limits it to the empty tag. Wa differs from WT in the second character and
// is dropped as unknown.
TEST_F(ParsingHelperTest, TagRulesRewriteTagsWhoseKeyAgrees) {
    TParseRule toBold;
    toBold.Name = "WT";
    toBold.Pattern = "^.*$";
    toBold.Replacement = "b";
    TParseRule empty;
    empty.Pattern = "^$";
    empty.Replacement = "i";
    TParseRule broken;
    broken.Name = "x";
    broken.Pattern = "(";
    h.TagRules = {toBold, empty, broken};
    // "WT" agrees with "WTx" over two characters and with "W" over one.
    EXPECT_EQ(Convert("<WTx>a</b>"), "{\\b a}");
    EXPECT_EQ(Convert("<W>a</b>"), "{\\b a}");
    EXPECT_EQ(Convert("<Wa>a"), "a");
    EXPECT_EQ(Convert("<>a</i>"), "{\\i a}");
    EXPECT_EQ(Convert("<x>a"), "a");
    // Compiled says that compiling was tried, not that it worked. For the pattern "(" Regex stays
    // empty, so code using a rule has to test Regex as well.
    EXPECT_TRUE(h.TagRules[2].Compiled);
    EXPECT_FALSE(h.TagRules[2].Regex);
}

TEST_F(ParsingHelperTest, TagTextIsUnescapedBeforeItIsRead) {
    // In the verse the braces and the backslash each carry an escaping backslash; one level is
    // removed before the attribute is read, which leaves a working RTF group.
    EXPECT_EQ(Convert("<rtf tag=\"\\{\\\\b x\\}\">"), "{\\b x}");
}

} // namespace
