/*
 * Checks how footnotes and cross-references leave the verse text and come back as marks, links,
 * appended notes or topics of a footnote dictionary. FootnotesPos and XrefsPos choose the place,
 * XrefsNumbering chooses the automatic marks, and XrefsMerge joins neighbouring references.
 * BeginVerse starts a verse, while Reset starts a document, clearing collected notes and
 * restarting the numbering. Counters live on the helper between calls, so several expected numbers
 * depend on the conversions made earlier in the same test.
 */
#include "tests/markup_rtf/ParsingHelperTestSupport.h"

#include "foundation/text/TextUtils.h"
#include "foundation/versification/BookNames.h"
#include "store/TDictionary.h"

#include <QByteArray>

namespace {

// The superscript mark of a footnote that is not a link.
std::string FootnoteMark(const std::string& mark) {
    return NoLink("\\super\\cf5\\i\\fs18\\f4 " + mark + " \\b0");
}

// A single reference: the formatting sits in a group inside the result, and text brings its own
// italic group or spacing.
std::string XrefLink(const std::string& target, const std::string& text) {
    return "{\\field{\\*\\fldinst HYPERLINK \"ov://bible.*?id=" + target + "|_IGNORE_\"}{\\fldrslt {\\super\\cf6\\f4\\fs18 " +
           text + "}}}";
}

// A merged link differs from XrefLink in that the formatting follows \fldrslt directly and the
// flags have to be part of target, because their set depends on how many references were joined.
std::string MergedLink(const std::string& target, const std::string& mark) {
    return "{\\field{\\*\\fldinst HYPERLINK \"ov://bible.*?id=" + target +
           "\"}{\\fldrslt\\super\\cf6\\fs18\\i\\f4 " + mark + " \\b0}}";
}

// Leaves FootnotesPos at its default, which gives popup links; tests of other places set the
// position themselves.
class FootnoteTest : public ParsingHelperTest {
protected:
    void SetUp() override {
        Options().ShowFootnotes = true;
        h.BaseFontName = QStringLiteral("Base");
    }
    // The dictionary's id is asked from the helper rather than written out, so the link is tied to
    // the dictionary the topics are stored in.
    std::string PopupLink(int topic, const std::string& mark) {
        return "{\\field{\\*\\fldinst HYPERLINK \"ov://" + WideToUTF8(h.FootnoteDictionary()->Id()) +
               "?tid=" + std::to_string(topic) + "|_IGNORE_|_BIBLEVIEWPOPUP_\"}{\\fldrslt \\super\\cf5\\fs18\\i\\f4 " +
               mark + " \\b0}}";
    }
};

TEST_F(FootnoteTest, PopupFootnotesBecomeTopicsNumberedThroughTheDocument) {
    // Reset marks the start of a document, so the first topic is number 1.
    h.Reset();
    const std::string first = Convert("word<RF>a note<Rf> more");
    ASSERT_EQ(first, "word" + PopupLink(1, "1") + " more");
    const std::optional<QByteArray> topic = h.FootnoteDictionary()->ReadTopicContent(1, false);
    ASSERT_TRUE(topic);
    // The topic holds a complete RTF document at size 10, not a fragment, so it can be shown
    // without the text it came from.
    EXPECT_EQ(topic->toStdString(), h.BuildRtfDocument("{\\f4 a note}", 10));
    const std::string second = Convert("next<RF>another<Rf>");
    EXPECT_EQ(second, "next" + PopupLink(2, "2"));

    // The old topic 1 has to be gone after a reset; otherwise a link numbered 1 in the new
    // document could open a note of the previous one.
    h.Reset();
    EXPECT_FALSE(h.FootnoteDictionary()->ReadTopicContent(1, false));
    EXPECT_EQ(Convert("again<RF>n<Rf>"), "again" + PopupLink(1, "1"));
}

TEST_F(FootnoteTest, MarksOfTheOpeningTag) {
    Options().FootnotesPos = 2;
    // A mark given with q is used as it stands; attributes without q, or a bare space, give an
    // empty mark and not a number. A brace must reach the RTF escaped, so q=} and the already
    // escaped form both end as \}, without doubling the backslash.
    struct {
        const char* text;
        const char* mark;
    } const cases[] = {
        {"a<RF q=*>n<Rf>", "*"},
        {"a<RF x=1>n<Rf>", ""},
        {"a<RF >n<Rf>", ""},
        {"a<RF q=\"\\}\">n<Rf>", "\\}"},
        {"a<RF q=}>n<Rf>", "\\}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Convert(c.text), "a" + FootnoteMark(c.mark) + " {\\super\\cf5\\f4\\b " + c.mark + "\\b0}{\\fs18\\cf5\\f4 n}")
            << c.text;
        // Only automatic marks use up a number, so the counter stays at 0 for given and empty
        // marks.
        EXPECT_EQ(h.FootnoteCounter, 0) << c.text;
    }
}

TEST_F(FootnoteTest, InlineFootnotesTakeTheFootnoteColour) {
    Options().FootnotesPos = 1;
    // A note's own \cf0 would return to the text colour in the middle of the note, so it is
    // replaced by \cf5.
    EXPECT_EQ(Convert("a<RF>n\\cf0 x<Rf>b"),
              "a{\\field{\\*\\fldinst HYPERLINK \"_NOLINK_|_IGNORE_\"}{\\fldrslt\\fs18\\f4 {\\super\\cf5\\f4 n\\cf5 x}}}b");
}

TEST_F(FootnoteTest, FootnotesAfterTheVerse) {
    // Position 3 leaves a mark in the text and collects the notes behind a \par at the end of the
    // verse, in the order of their marks.
    Options().FootnotesPos = 3;
    EXPECT_EQ(Convert("a<RF>n<Rf>b<RF>m<Rf>"), "a" + FootnoteMark("1") + "b" + FootnoteMark("2") +
                                                  "\\par  {\\super\\cf5\\f4\\b 1\\b0}{\\fs18\\cf5\\f4 n\\par }"
                                                  " {\\super\\cf5\\f4\\b 2\\b0}{\\fs18\\cf5\\f4 m\\par }");
    // Position 5 lays the verse and its notes out as a row of two cells. The note text passes
    // through the same layout, which is why a nested row with an empty second cell appears. The
    // mark is 3, since the two notes above already used 1 and 2 and no Reset came between.
    Options().FootnotesPos = 5;
    EXPECT_EQ(Convert("a<RF>n<Rf>"),
              "{\\trowd\\cellx\\cellx{{\\intbl a" + FootnoteMark("3") +
                  "\\cell}{\\intbl {\\cf5\\f4\\b\\super 3\\b0}{\\fs18\\cf5\\f4 "
                  "{\\trowd\\cellx\\cellx{{\\intbl n\\cell}{\\intbl \\cell}}\\intbl\\row}}\\par\\cell}}\\intbl\\row}");
}

TEST_F(FootnoteTest, FootnotesOfTheWholeDocumentAccumulate) {
    // Position 4 returns only the marks with each verse; the notes gather in FootnoteList across
    // verses until the caller takes them, and Reset empties the list.
    Options().FootnotesPos = 4;
    h.Reset();
    EXPECT_EQ(Convert("a<RF>n<Rf>"), "a" + FootnoteMark("1"));
    EXPECT_EQ(Convert("b<RF>m<Rf>"), "b" + FootnoteMark("2"));
    EXPECT_EQ(h.FootnoteList, "{\\cf5\\f4\\b\\super 1\\b0}{\\fs18\\cf5\\f4 n}\\par"
                              "{\\cf5\\f4\\b\\super 2\\b0}{\\fs18\\cf5\\f4 m}\\par");
    h.Reset();
    EXPECT_EQ(h.FootnoteList, "");
    EXPECT_EQ(h.TagStack.Count(), 0);
}

TEST_F(FootnoteTest, HiddenOrUnplacedFootnotesLeaveNothing) {
    // A position without a meaning drops both the note and its mark.
    Options().FootnotesPos = 9;
    EXPECT_EQ(Convert("a<RF>n<Rf>b"), "ab");
    Options().ShowFootnotes = false;
    Options().FootnotesPos = 0;
    EXPECT_EQ(Convert("a<RF>n<Rf>b"), "ab");
    EXPECT_FALSE(h.HasFootnotes);
}

TEST_F(FootnoteTest, AnUnclosedFootnoteStaysAsWritten) {
    Options().FootnotesPos = 2;
    // Without a closing tag nothing is converted, not even the opening tag.
    EXPECT_EQ(Convert("a<RF>n"), "a<RF>n");
    // The next verse does not begin inside that footnote.
    h.RightToLeft = true;
    // If the unclosed note still counted as open, PI2 would be treated as part of a footnote and
    // give \li900 in place of \qr\ri900.
    EXPECT_EQ(Convert("<PI2>x"), "\\qr\\ri900\\fi0 x");
}

// Turns merging off so that each reference makes its own link; tests of merged runs switch it on
// again.
class XrefTest : public ParsingHelperTest {
protected:
    void SetUp() override {
        Options().ShowXrefs = true;
        Options().XrefsMerge = false;
    }
    // The span, the number of verses that follow the first, is combined into the low bits of the
    // packed reference. The helpers below expect MakeBCV to leave those bits empty.
    static std::string Packed(int book, int chapter, int verse, int span = 0) {
        return std::to_string(MakeBCV(book, chapter, verse) | TBCV(span));
    }
};

TEST_F(XrefTest, OneReferenceAMarkLink) {
    Options().XrefsNumbering = TXrefsNumbering::AlphaVerse;
    // The 0 after the colon says that there is no end verse. An automatic mark is preceded by an
    // extra space, as in " a", while a mark given with q, such as +, is not.
    EXPECT_EQ(Convert("x<RX 43.3.16>y"),
              "x" + XrefLink("43.3.16|_XREF_" + Packed(43, 3, 16) + ":0", "{\\i  a}") + "y");
    EXPECT_EQ(h.XrefTargets, std::vector<TBCV>{MakeBCV(43, 3, 16)});
    Options().XrefsNumbering = TXrefsNumbering::Marks;
    EXPECT_EQ(Convert("<RX 43.3.16 q=+>"), XrefLink("43.3.16|_XREF_" + Packed(43, 3, 16) + ":0", "{\\i +}"));
    EXPECT_EQ(Convert("<RX 43.3.16>"), XrefLink("43.3.16|_XREF_" + Packed(43, 3, 16) + ":0", "{\\i  *}"));
}

TEST_F(XrefTest, RangesCountTheFollowingVerses) {
    const std::string target = "43.3.16-43.3.18|_XREF_" + Packed(43, 3, 16, 2) + ":" + Packed(43, 3, 18);
    // The four spellings mean the same range: - and . name the last verse, 18, while + and : count
    // the verses after the first, 2. All give a span of 2 and the end verse 18.
    for (const char* tag : {"<RX 43.3.16-18>", "<RX 43.3.16.18>", "<RX 43.3.16+2>", "<RX 43.3.16:2>"}) {
        EXPECT_EQ(Convert(tag), XrefLink(target, "{\\i  *}")) << tag;
        EXPECT_EQ(h.XrefTargets, std::vector<TBCV>{MakeBCV(43, 3, 16) | 2}) << tag;
    }
}

TEST_F(XrefTest, ReferencesOutsideTheBibleDisappear) {
    // A book, chapter, verse or range end that does not exist, a reference that cannot be read and
    // a stray closing tag each vanish without a link or a target.
    for (const char* tag : {"<RX 70.1.1>", "<RX 43.99.1>", "<RX 43.3.999>", "<RX 43.3.16-300>", "<RX x>", "<Rx>"})
        EXPECT_EQ(Convert(std::string("a") + tag + "b"), "ab") << tag;
    EXPECT_TRUE(h.XrefTargets.empty());
}

TEST_F(XrefTest, ReferencesAsLinkText) {
    Options().XrefsPos = 1;
    // The expected text is built with the program's own function, so the test does not depend on
    // how book names are spelled.
    const std::string text = WideToUTF8(GlobalUtils::BCVRToDisplayText({MakeBCV(43, 3, 16), 0}, 3));
    EXPECT_EQ(Convert("<RX 43.3.16>"), XrefLink("43.3.16|_XREF_" + Packed(43, 3, 16) + ":0", " " + text + ";"));
}

TEST_F(XrefTest, ReferencesAfterTheVerseAreNumbered) {
    // After the verse the references are numbered 1, 2 even though letters are chosen, so
    // AlphaVerse has no effect at this position. The text keeps the numbers, and each reference
    // follows at the end behind the same number.
    Options().XrefsPos = 2;
    Options().XrefsNumbering = TXrefsNumbering::AlphaVerse;
    const std::string first = WideToUTF8(GlobalUtils::BCVRToDisplayText({MakeBCV(43, 3, 16), 0}, 3));
    const std::string second = WideToUTF8(GlobalUtils::BCVRToDisplayText({MakeBCV(1, 1, 1), 0}, 3));
    EXPECT_EQ(Convert("a<RX 43.3.16>b<RX 1.1.1>"),
              "a{\\super\\cf6\\f4\\i 1 }b{\\super\\cf6\\f4\\i 2 }"
              "   {\\super\\cf6\\i\\fs18 1}{\\field{\\*\\fldinst HYPERLINK \"ov://bible.*?id=43.3.16|_XREF_" +
                  Packed(43, 3, 16) + ":0|_IGNORE_\"}{\\fldrslt \\cf6\\f1\\fs16 " + first +
                  "; }} {\\super\\cf6\\i\\fs18 2}{\\field{\\*\\fldinst HYPERLINK \"ov://bible.*?id=1.1.1|_XREF_" +
                  Packed(1, 1, 1) + ":0|_IGNORE_\"}{\\fldrslt \\cf6\\f1\\fs16 " + second + "; }}");
}

TEST_F(XrefTest, RemovedFromTheTextUnderOtherPositionsOrWhenHidden) {
    Options().XrefsPos = 3;
    EXPECT_EQ(Convert("a<RX 43.3.16>b"), "ab");
    Options().XrefsPos = 0;
    Options().ShowXrefs = false;
    EXPECT_EQ(Convert("a<RX 43.3.16>b"), "ab");
    Options().ShowXrefs = true;
    // Hides the volume's references although ShowXrefs is on.
    Options().HideOriginalXrefs = true;
    EXPECT_EQ(Convert("a<RX 43.3.16>b"), "ab");
}

TEST_F(XrefTest, MergedRunsBecomeOneLink) {
    Options().XrefsNumbering = TXrefsNumbering::AlphaVerse;
    EXPECT_EQ(Convert("a<RX 43.3.16> <RX 1.1.1>b"),
              "a" + XrefLink("43.3.16|_XREF_" + Packed(43, 3, 16) + ":0", "{\\i  a}") + " " +
                  XrefLink("1.1.1|_XREF_" + Packed(1, 1, 1) + ":0", "{\\i  b}") + "b");
    Options().XrefsMerge = true;
    // The space between the two references does not break the run; it comes out behind the joined
    // link. The single mark a stands for both targets, which are listed in the order of the text.
    EXPECT_EQ(Convert("a<RX 43.3.16> <RX 1.1.1>b"),
              "a" + MergedLink("43.3.16,1.1.1|_XREFMULTI_|_IGNORE_|_ACTIVATEONCLICK_", " a") + " b");
    EXPECT_EQ(h.XrefTargets, (std::vector<TBCV>{MakeBCV(43, 3, 16), MakeBCV(1, 1, 1)}));
    // A mark given on a later reference still becomes the mark of the whole run, in place of the
    // automatic one.
    EXPECT_EQ(Convert("<RX 43.3.16><RX 1.1.1 q=R>"),
              MergedLink("43.3.16,1.1.1|_XREFMULTI_|_IGNORE_|_ACTIVATEONCLICK_", "R"));
    // With one target the _ACTIVATEONCLICK_ flag is left out.
    EXPECT_EQ(Convert("<RX 43.3.16>"), MergedLink("43.3.16|_XREFMULTI_|_IGNORE_", " a"));
    // Linked all the same, unlike a single reference.
    EXPECT_EQ(Convert("<RX 70.1.1>"), MergedLink("70.1.1|_XREFMULTI_|_IGNORE_", " a"));
    // A reference that cannot be read still makes a merged link, with an empty id.
    EXPECT_EQ(Convert("<RX x>"), MergedLink("|_XREFMULTI_|_IGNORE_", " a"));
}

TEST_F(XrefTest, AutomaticMarksOfTheChapter) {
    Options().XrefsNumbering = TXrefsNumbering::AlphaChapter;
    h.Reset();
    std::vector<std::string> marks;
    // One letter gives 26 marks and two letters 26*26 = 676, so the 702 marks at indexes 0 to 701
    // run from a to zz and the 703rd, at index 702, is aaa. BeginVerse runs before each mark to
    // show that this scheme does not restart with a verse.
    for (int i = 0; i < 703; ++i) {
        h.BeginVerse();
        marks.push_back(h.NextXrefMark());
    }
    EXPECT_EQ(marks[0], "a");
    EXPECT_EQ(marks[25], "z");
    EXPECT_EQ(marks[26], "aa");
    EXPECT_EQ(marks[27], "ab");
    EXPECT_EQ(marks[51], "az");
    EXPECT_EQ(marks[52], "ba");
    EXPECT_EQ(marks[701], "zz");
    EXPECT_EQ(marks[702], "aaa");
    for (const std::string& mark : marks)
        EXPECT_EQ(mark.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << mark;
}

TEST_F(XrefTest, MarksRestartPerVerseOrDocument) {
    // The field second is the first mark of the second verse, after one mark was taken in the
    // first; afterReset is the first mark of a new document. Verse schemes therefore give a twice,
    // and chapter schemes give b and then a.
    struct {
        TXrefsNumbering scheme;
        const char* second;
        const char* afterReset;
    } const cases[] = {
        {TXrefsNumbering::AlphaVerse, "a", "a"},
        {TXrefsNumbering::AlphaChapter, "b", "a"},
        {TXrefsNumbering::NumberVerse, "1", "1"},
        {TXrefsNumbering::NumberChapter, "2", "1"},
        {TXrefsNumbering::Marks, "*", "*"},
    };
    for (const auto& c : cases) {
        Options().XrefsNumbering = c.scheme;
        h.Reset();
        h.BeginVerse();
        h.NextXrefMark();
        h.BeginVerse();
        EXPECT_EQ(h.NextXrefMark(), c.second) << int(c.scheme);
        h.Reset();
        EXPECT_EQ(h.NextXrefMark(), c.afterReset) << int(c.scheme);
    }
}

TEST_F(XrefTest, CrossReferencesInsideAFootnoteBecomeLinks) {
    Options().ShowFootnotes = true;
    Options().FootnotesPos = 2;
    // The note's text is converted as well, so the reference inside it becomes a link nested in
    // the note and not raw tag text.
    EXPECT_EQ(Convert("a<RF>see <RX 1.1.1><Rf>"),
              "a" + FootnoteMark("1") + " {\\super\\cf5\\f4\\b 1\\b0}{\\fs18\\cf5\\f4 see " +
                  XrefLink("1.1.1|_XREF_" + Packed(1, 1, 1) + ":0", "{\\i  *}") + "}");
}

} // namespace

namespace {

TEST_F(XrefTest, DamagedTextAroundAReferenceIsNoError) {
    std::string rtf;
    // \xff and \xfe occur nowhere in UTF-8, and \xc3 begins a character that never ends. Such
    // bytes around and inside the tag must not raise an error or cost the reference its link.
    ASSERT_NO_THROW(rtf = Convert("\xff<RX 1.1.1 q=\xfe>\xc3"));
    EXPECT_NE(rtf.find("ov://bible.*?id=1.1.1|_XREF_"), std::string::npos) << rtf;
    Options().XrefsMerge = true;
    ASSERT_NO_THROW(rtf = Convert("\xff<RX 1.1.1 q=\xfe>\xc3"));
    EXPECT_NE(rtf.find("ov://bible.*?id=1.1.1|_XREFMULTI_"), std::string::npos) << rtf;
}

} // namespace
