/*
 * Checks the colour and font tables behind the converted text and the RTF document built around
 * it. Tags that name a colour or a font append to ColorList and FontNames on the helper and write
 * the index into the text, and BuildRtfDocument later writes the tables from those same lists. An
 * index is therefore only right while the lists keep their order between conversion and building.
 * BuildColorList fills the first eleven colours, which the fixed colour numbers of the other tags
 * rely on.
 */
#include "tests/markup_rtf/ParsingHelperTestSupport.h"

#include "markup/rtf/BibleStyles.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"

namespace {

const TColor Red = RGB(0xFF, 0, 0);
const TColor Green = RGB(0, 0xFF, 0);
const TColor Blue = RGB(0, 0, 0xFF);
const TColor Yellow = RGB(0xFF, 0xFF, 0);

class FontColourTest : public ParsingHelperTest {};

TEST_F(FontColourTest, FontTagsAddColoursAndFonts) {
    // Fonts 0 to 5 belong to the document itself, so the first added font is \f6. ColorList starts
    // empty here, so red becomes colour 0.
    EXPECT_EQ(Convert("<font color=red size=+1 name=Arial>x</font>"), "{\\cf0 \\fs24 \\f6 x}");
    EXPECT_EQ(h.ColorList, std::vector<TColor>{Red});
    EXPECT_EQ(h.FontNames, QStringList{QStringLiteral("arial")});
    // Found again, whatever the case.
    EXPECT_EQ(Convert("<font color=#FF0000 name=ARIAL size=2>x</font>"), "{\\cf0 \\fs24 \\f6 x}");
    h.FontSizeDelta = 2;
    EXPECT_EQ(Convert("<font size=-1 name=[greek]>x</font>"), "{\\fs20 \\f2 x}");
    // Bracketed names choose one of the document's own fonts without adding any. A size that is
    // not a number leaves just the opening brace, so that a closing tag still has a group to
    // close.
    EXPECT_EQ(Convert("<font name=[Hebrew]><font name=[default]><font size=big>"), "{\\f3 {\\f5 {");
    // The second added name after arial, hence \f7.
    EXPECT_EQ(Convert("<font name=Gentium>"), "{\\f7 ");
    EXPECT_EQ(h.ColorList.size(), 1u);
}

TEST_F(FontColourTest, DefaultColoursByNumber) {
    h.ColorList.assign(11, 0);
    EXPECT_EQ(Convert("<font color=defclr5>"), "{\\cf5 ");
    EXPECT_EQ(h.ColorList.size(), 11u);
    // With five entries index 5 does not exist yet, so the list is filled up with 0 until it does;
    // the colours already there stay.
    h.ColorList.assign(5, Red);
    EXPECT_EQ(Convert("<font color=DEFCLR5>"), "{\\cf5 ");
    EXPECT_EQ(h.ColorList.back(), 0);
}

TEST_F(FontColourTest, SpanStyles) {
    h.ColorList = {0, Red};
    Options().ThickUnderline = false;
    // The cases share one ColorList, so their order matters: green is added as 2, blue as 3 and
    // yellow as 4, while red is found at 1. Styles that are not understood, such as foo or
    // font-weight, add nothing, but the groups are still opened and closed.
    const struct {
        const char* style;
        const char* rtf;
    } cases[] = {
        {"color:#00ff00", "{{\\cf2 x}}"},
        {"COLOR: blue", "{{\\cf3 x}}"},
        {"background:#ffff00", "{{\\chcbpat4 x}}"},
        {"foo", "{{x}}"},
        {"border-bottom:2px ridge red;", "{{\\uldb\\ulc1 x}}"},
        {"border-bottom:1px solid blue", "{{\\ul\\ulc3 x}}"},
        {"border-bottom:1px dashed red", "{{\\uldash\\ulc1 x}}"},
        {"border-bottom:1px dotted red", "{{\\uld\\ulc1 x}}"},
        {"font-weight:bold; color:red", "{{\\cf1 x}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(std::string("<span style=\"") + c.style + "\">x</span>"), c.rtf) << c.style;
    // Blue and red are used several times and are stored once.
    EXPECT_EQ(h.ColorList, (std::vector<TColor>{0, Red, Green, Blue, Yellow}));
    Options().ThickUnderline = true;
    EXPECT_EQ(Convert("<span style=\"border-bottom:1px dotted red\">x</span>"), "{{\\ulthd\\ulc1 x}}");
    EXPECT_EQ(Convert("<span>x</span>"), "{{x}}");
}

TEST_F(FontColourTest, HtmlColours) {
    // The # may be missing, and names ignore case. An unknown name, bad digits, too many digits or
    // an empty text all give 0, which callers cannot tell from black.
    const struct {
        const char* text;
        TColor color;
    } cases[] = {
        {"silver", RGB(0xC0, 0xC0, 0xC0)}, {"#c0c0c0", RGB(0xC0, 0xC0, 0xC0)}, {"Navy", RGB(0, 0, 0x80)},
        {"fuchsia", RGB(0xFF, 0, 0xFF)},   {"123456", RGB(0x12, 0x34, 0x56)},  {"#zz", 0},
        {"", 0},                           {"#", 0},                           {"beige", 0},
        {"#123456789", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlColorToColor(c.text), c.color) << c.text;
}

// Gives each font place its own name, so a wrong place shows up in the font table.
class DocumentTest : public ParsingHelperTest {
protected:
    void SetUp() override {
        h.BaseFontName = QStringLiteral("Base");
        Options().OthersFontName = QStringLiteral("Others");
        Options().GreekFontName = QStringLiteral("Greek");
        Options().HebrewFontName = QStringLiteral("Hebrew");
        Options().FontName = QStringLiteral("View");
    }
    // The six fixed fonts in the order the \f numbers count on. The caller passes the name for
    // \f4, the font of notes, as it depends on an option; further fonts follow from \f6 on.
    static std::string Fonts(const char* note, const std::string& more = {}) {
        return std::string("{\\fonttbl{\\f0\\fcharset0 Base;}{\\f1\\fcharset0 Others;}{\\f2\\fcharset161 Greek;}"
                           "{\\f3\\fcharset177 Hebrew;}{\\f4\\fcharset0 ") +
               note + ";}{\\f5\\fcharset0 View;}" + more + "}";
    }
};

TEST_F(DocumentTest, ADocumentAroundConvertedText) {
    // The size is given in points and written in half-points, so 10 becomes \fs20. With an empty
    // ColorList no colour table is written.
    EXPECT_EQ(h.BuildRtfDocument("x", 10), "{\\rtf1\\ansi\\ansicpg0\\deff0\\deflang0" + Fonts("Base") + "{\\fs20\\cf0 x}}");
    // This option moves \f4 from the base font to the font for other text.
    Options().NbeFontStandard = true;
    // The system colour has to be resolved to red, green and blue values for the colour table; the
    // expected values are black.
    h.ColorList = {Red, clWindowText};
    h.FontNames = {QStringLiteral("arial")};
    EXPECT_EQ(h.BuildRtfDocument("λ\\par", 12),
              "{\\rtf1\\ansi\\ansicpg0\\deff0\\deflang0" + Fonts("Others", "{\\f6\\fcharset0 arial;}") +
                  "{\\colortbl \\red255\\green0\\blue0;\\red0\\green0\\blue0;}{\\fs24\\cf0 \\u955?\\par}}");
    // An empty name falls back to the base font, so the table has no nameless entry.
    Options().OthersFontName.clear();
    EXPECT_NE(h.BuildRtfDocument("x", 10).find("{\\f1\\fcharset0 Base;}"), std::string::npos);
}

TEST_F(DocumentTest, HeadingsOfATableAreEscaped) {
    Options().ShowWordsOfChrist = true;
    // Braces and backslashes of the heading are escaped as plain text, while its tags are still
    // converted, so FR gives the \cf2 group. δ is U+03B4, decimal 948.
    EXPECT_EQ(h.HeadingRtf(QStringLiteral("A {b}\\ <FR>c<Fr> δ"), 1, false),
              h.BuildRtfDocument("\\sb120" + NoLink("\\ql\\b\\fs24\\cf7 A \\{b\\}\\\\ {\\cf2 c} \\u948? "), 10));
    // Level 2 has the smaller space of 40 above it. Sizes shrink with the level: 24 at level 2, 22
    // at level 3 and none at level 4.
    EXPECT_NE(h.HeadingRtf(QStringLiteral("T"), 2, true).find("\\sb40{\\field"), std::string::npos);
    EXPECT_NE(h.HeadingRtf(QStringLiteral("T"), 2, true).find("\\fldrslt \\qr\\rtlpar\\fs24\\cf7 T }}"),
              std::string::npos);
    EXPECT_NE(h.HeadingRtf(QStringLiteral("T"), 3, false).find("\\fldrslt \\ql\\fs22\\cf7 T }}"), std::string::npos);
    EXPECT_NE(h.HeadingRtf(QStringLiteral("T"), 4, false).find("\\fldrslt \\ql\\cf7 T }}"), std::string::npos);
}

TEST_F(DocumentTest, RawRtfOfAModuleIsReadWithoutEmbeddedObjects) {
    // The raw RTF holds an embedded object with a replacement text in its \result group.
    const std::string verse = "before <rtf tag=\"{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 01050000}"
                              "{\\result shown}}\">after";
    const std::string rtf = h.BuildRtfDocument(h.ConvertVerse(verse), 10);
    TRVStyle sheet;
    TRVDocument doc(sheet);
    ASSERT_TRUE(LoadRTF(doc, rtf)) << rtf;
    QString text;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        // Text items have a style number of 0 or more, while items such as pictures and objects
        // have negative ones.
        EXPECT_GE(doc.GetItemStyle(i), 0) << i;
        text += doc.GetItemText(i);
    }
    // The word shown is missing as well: the whole object group is skipped, including its result.
    EXPECT_EQ(text, QStringLiteral("before after"));
}

TEST(BuildColorListTest, TheElevenColoursInTheirOrder) {
    TParsingHelper h;
    TBibleFormatOptions& o = h.FormatOptions;
    // Eleven different values, so that a colour in the wrong place fails and none has to be moved
    // for being equal to another.
    o.FontColor = 1;
    o.AddedColor = 2;
    o.WordsOfChristColor = 3;
    o.StrongsColor = 4;
    o.MorphColor = 5;
    o.FootnotesColor = 6;
    o.XrefsColor = 7;
    o.HeadingsColor = 8;
    o.OTQuotesColor = 9;
    o.LinkColor = 10;
    o.HeaderColor = 11;
    BuildColorList(h);
    EXPECT_EQ(h.ColorList, (std::vector<TColor>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(BuildColorListTest, EqualColoursAreMadeDistinct) {
    TParsingHelper h;
    TBibleFormatOptions& o = h.FormatOptions;
    for (TColor* c : {&o.FontColor, &o.AddedColor, &o.WordsOfChristColor, &o.StrongsColor, &o.MorphColor,
                      &o.FootnotesColor, &o.XrefsColor, &o.HeadingsColor, &o.OTQuotesColor, &o.LinkColor,
                      &o.HeaderColor})
        *c = RGB(1, 1, 1);
    // Three groups of equal colours: the bluish one at indexes 1 to 3, black at 0 and 8, and
    // RGB(1, 1, 1) on the remaining six.
    o.AddedColor = o.WordsOfChristColor = o.StrongsColor = RGB(5, 6, 200);
    o.FontColor = o.OTQuotesColor = 0;
    BuildColorList(h);
    EXPECT_EQ(h.ColorList[0], 0);
    // The first of equal colours keeps its value and later ones move in blue by 1 until they are
    // free. A blue below 127 goes up, so black becomes 0x00010000; one of 200 goes down, to 199
    // and then 198.
    EXPECT_EQ(h.ColorList[8], 0x00010000);
    EXPECT_EQ(h.ColorList[1], RGB(5, 6, 200));
    EXPECT_EQ(h.ColorList[2], RGB(5, 6, 199));
    EXPECT_EQ(h.ColorList[3], RGB(5, 6, 198));
    // Covers the colours not checked above, including the six that began as RGB(1, 1, 1).
    for (size_t i = 0; i < h.ColorList.size(); ++i)
        for (size_t j = i + 1; j < h.ColorList.size(); ++j)
            EXPECT_NE(h.ColorList[i], h.ColorList[j]) << i << " " << j;
}

TEST(BuildColorListTest, ASystemColourIsResolvedWhenMoved) {
    TParsingHelper h;
    h.ColorList = {clWindowText};
    h.FormatOptions.FontColor = clWindowText;
    BuildColorList(h);
    const TColor text = ColorToRGB(clWindowText);
    // Entry 0 keeps the system colour as it is. Entry 1 would be equal to it and has to be
    // resolved first, as its blue part can only be changed in a real RGB value; for black text the
    // result is RGB(0, 0, 1).
    EXPECT_EQ(h.ColorList[0], clWindowText);
    EXPECT_EQ(h.ColorList[1], RGB(GetRValue(text), GetGValue(text),
                                  GetBValue(text) < 127 ? GetBValue(text) + 1 : GetBValue(text) - 1));
}

} // namespace
