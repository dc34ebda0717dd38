/*
 * Checks how the style sheet of a Bible view is filled before text is drawn with it. The fixture
 * opens two small New Testament volumes, one of them with a charset and font of its own, and sets
 * the format options that the style preparation reads. The preparation works through a document
 * tied to the sheet, so the tests hand over the document and then read the sheet. The tests of
 * copied styles need no volume: they start from a fresh default sheet and depend on its number of
 * styles, because a new style is added behind the existing ones.
 */
#include "markup/render/BibleViewStyles.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "markup/document/uDataMod.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "tests/store/VolumeTestSupport.h"

#include <gtest/gtest.h>

namespace {

class BibleViewStylesTest : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        WriteBible(QStringLiteral("greek.nt"), BibleText(NewTestamentLines, {}, "charset=161\nfont=Gentium\n", false));
        WriteBible(QStringLiteral("plain.nt"), BibleText(NewTestamentLines));
        TFileManager::Initialize();
        CreateVolumeManager();
        greek = VolumeManager()->FindByName(QStringLiteral("greek"));
        plain = VolumeManager()->FindByName(QStringLiteral("plain"));
        ASSERT_TRUE(greek && plain);

        // Each colour differs from the others, so a style that took its colour from the wrong
        // option would not match by chance.
        TBibleFormatOptions& o = helper.FormatOptions;
        o.OthersFontName = QStringLiteral("Others");
        o.HeaderColor = 0x000011;
        o.LinkColor = 0x000022;
        o.HeadingsColor = 0x000033;
        o.FontColor = 0x000044;
        o.XrefsColor = 0x000055;
        o.CmtLinksColor = 0x000066;
        o.InlineCmtsTitleColor = 0x000077;
        o.InlineCmtsTitleBackColor = 0x000088;
        o.InlineCmtsIndent = 25;
        o.HoverColor = 0x000099;
        helper.BaseFontName = QStringLiteral("Base");
    }

    TVolumePtr greek, plain;
    TParsingHelper helper;
    // Must stay before the document: members are built in this order, and the document is given
    // the sheet.
    TRVStyle sheet = MakeBibleDefStyle();
    TRVDocument doc{sheet};
};

TEST_F(BibleViewStylesTest, FontsColoursAndCharsets) {
    // Gives the preparation something to clear; otherwise the check for an empty document would
    // prove nothing.
    doc.AddNL(QStringLiteral("old"), 0, 0);
    RvBibleUtil::PrepareBibleStyles(doc, greek, helper);
    EXPECT_TRUE(doc.IsEmpty()) << "cleared";
    for (int n : {tsVerseNumbers, tsBookNameHeader, tsChapterLinks, tsXrefs, tsRelativeCmts}) {
        EXPECT_EQ(sheet.TextStyle(n).Charset, 161) << n;
        EXPECT_EQ(sheet.TextStyle(n).FontName, QStringLiteral("Others")) << n;
    }
    EXPECT_EQ(sheet.TextStyle(tsReadingPlanHeader).FontName, QStringLiteral("Others"));
    EXPECT_EQ(sheet.TextStyle(tsBibleText).FontName, QStringLiteral("Base")) << "the volume's font is not installed";
    EXPECT_EQ(sheet.TextStyle(tsVerseNumbers).Size(), 8);
    EXPECT_EQ(sheet.TextStyle(tsVerseNumbers).Color, TColor(0x000011));
    EXPECT_EQ(sheet.TextStyle(tsChapterNoLink).Color, TColor(0x000011));
    EXPECT_EQ(sheet.TextStyle(tsChapterLinks).Color, TColor(0x000022));
    EXPECT_EQ(sheet.TextStyle(tsHeadings3R2L).Color, TColor(0x000033));
    EXPECT_EQ(sheet.TextStyle(tsBibleText).Color, TColor(0x000044));
    EXPECT_EQ(sheet.TextStyle(tsXrefs).Color, TColor(0x000055));
    EXPECT_EQ(sheet.TextStyle(tsRelativeCmts).Color, TColor(0x000066));
    EXPECT_EQ(sheet.TextStyle(tsUserInlineNotes).Color, TColor(0x000077));
    EXPECT_EQ(sheet.ParaStyle(psInlineCmts).Background.Color, TColor(0x000088));
    EXPECT_EQ(sheet.ParaStyle(psInlineCmts).LeftIndent, 25);
    EXPECT_EQ(sheet.ParaStyle(psInlineCmts).RightIndent, 25);
    EXPECT_EQ(sheet.ParaStyle(psInlineCmts).BiDiMode, TRVBiDiMode::LeftToRight);
    EXPECT_EQ(sheet.HoverColor(), TColor(0x000099));

    // The second preparation works on the sheet the first one left, so the charset of 161 has to
    // be replaced, not just set when missing.
    RvBibleUtil::PrepareBibleStyles(doc, plain, helper);
    EXPECT_EQ(sheet.TextStyle(tsVerseNumbers).Charset, 1) << "a UTF-8 text";
}

TEST_F(BibleViewStylesTest, FirstIndentOnlyInParagraphMode) {
    // The caller's loader hands the values down in the options.
    helper.FormatOptions.BibleFirstIndent = 33;
    helper.FormatOptions.VerseNumbersFontSize = 11;
    // Showing paragraphs does not bring the indent by itself: the 33 stays out of the four styles
    // until ParagraphMode is set as well.
    helper.FormatOptions.ShowParagraphs = true;
    RvBibleUtil::PrepareBibleStyles(doc, plain, helper);
    for (int n : {psBibleText, psNewLines, psBibleTextR2L, psNewLinesR2L})
        EXPECT_EQ(sheet.ParaStyle(n).FirstIndent, 0) << n;
    helper.FormatOptions.ParagraphMode = true;
    RvBibleUtil::PrepareBibleStyles(doc, plain, helper);
    for (int n : {psBibleText, psNewLines, psBibleTextR2L, psNewLinesR2L})
        EXPECT_EQ(sheet.ParaStyle(n).FirstIndent, 33) << n;
    EXPECT_EQ(sheet.TextStyle(tsVerseNumbers).Size(), 11);
}

TEST(BibleStyleCopies, DynamicStyles) {
    TRVStyle sheet = MakeBibleDefStyle();
    const int t = RvBibleUtil::DynamicTextStyle(sheet, tsXrefs);
    EXPECT_EQ(t, 21);
    EXPECT_EQ(sheet.TextStyle(t).StyleName, QStringLiteral("_dyna_style_8"));
    EXPECT_FALSE(sheet.TextStyle(t).Standard);
    // The copy has a generated name and still counts as equal, so the name takes no part in the
    // comparison.
    EXPECT_TRUE(sheet.TextStyle(t).IsEqual(sheet.TextStyle(tsXrefs)));
    const int p = RvBibleUtil::DynamicParaStyle(sheet, psHeader);
    EXPECT_EQ(p, 14);
    EXPECT_EQ(sheet.ParaStyle(p).StyleName, QStringLiteral("dyna_para_style_1"));
    EXPECT_FALSE(sheet.ParaStyle(p).Standard);
}

TEST(BibleStyleCopies, VerseParagraphStyles) {
    TRVStyle sheet = MakeBibleDefStyle();
    // The numbers are left indent, space after, first indent and right indent, in this order; the
    // checks below tell them apart.
    const int a = RvBibleUtil::VerseParaStyle(sheet, psBibleText, 10, 4, 0, 3);
    EXPECT_EQ(a, 14);
    const TRVParaStyle& made = sheet.ParaStyle(a);
    EXPECT_EQ(made.StyleName, QStringLiteral("Bible Text_14"));
    EXPECT_EQ(made.LeftIndent, 10);
    EXPECT_EQ(made.SpaceAfter, 4);
    EXPECT_EQ(made.RightIndent, 3);
    EXPECT_EQ(made.FirstIndent, 0);
    EXPECT_EQ(made.SpaceBefore, 2) << "the rest from the source";
    EXPECT_EQ(RvBibleUtil::VerseParaStyle(sheet, psBibleText, 10, 4, 0, 3), a) << "found again";
    // A first indent of 5 instead of 0 is the one difference, and it is enough for a new style at
    // the next index.
    EXPECT_EQ(RvBibleUtil::VerseParaStyle(sheet, psBibleText, 10, 4, 5, 3), 15);
    EXPECT_EQ(sheet.ParaStyle(15).FirstIndent, 5);
    // With no left indent, a first indent of -7 is stored as 0. The search has to compare the
    // stored form: looking for -7 would never find the style and would add another one at each
    // call.
    const int negative = RvBibleUtil::VerseParaStyle(sheet, psBibleText, 0, 4, -7, 3);
    EXPECT_EQ(sheet.ParaStyle(negative).FirstIndent, 0);
    EXPECT_EQ(RvBibleUtil::VerseParaStyle(sheet, psBibleText, 0, 4, -7, 3), negative);
    // The source itself is found when it has the values already.
    EXPECT_EQ(RvBibleUtil::VerseParaStyle(sheet, psBibleText, 0, 2, 0, 3), psBibleText);
}

} // namespace
