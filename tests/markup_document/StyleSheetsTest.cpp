/*
 * Pins the built-in style sheets by position: how many text and paragraph styles the Bible, book,
 * verse list and reading plan sheets have, and the names, sizes, colours and directions found at
 * given indexes. Document items refer to their styles by number, so a style inserted or moved
 * changes what a number means and fails here. Every Make function returns a whole sheet, and the
 * tests share none of them. The last test looks at the data module, which holds a Bible sheet and
 * the flag pictures.
 */
#include "markup/document/uDataMod.h"

#include "markup/document/LanguageTable.h"

#include <gtest/gtest.h>

namespace {

TEST(StyleSheets, BibleTextStylesAtTheirIndexes) {
    const TRVStyle sheet = MakeBibleDefStyle();
    ASSERT_EQ(sheet.TextStyleCount(), 21);
    ASSERT_EQ(sheet.ParaStyleCount(), 14);
    EXPECT_EQ(sheet.HoverColor(), TColor(0x0080FF));

    struct Case {
        int index;
        const char16_t* name;
        int size;
        std::uint8_t style;
        TColor color;
        bool jump;
        TRVBiDiMode bidi;
    };
    constexpr auto U = TRVBiDiMode::Unspecified, L = TRVBiDiMode::LeftToRight, R = TRVBiDiMode::RightToLeft;
    // Twelve of the 21 styles are spelt out. Indexes 4, 7, 12 to 15, 17 and 19 are covered by the
    // count alone, and 5 by its character spacing below.
    const Case cases[] = {
        {0, u"Normal text", 10, 0, clWindowText, false, U},
        {1, u"Verse numbers", 9, fsBold, 0x000080, false, L},
        {2, u"Book name header", 12, fsBold, 0x000080, false, U},
        {3, u"Chapter links (header)", 8, fsUnderline, 0x008000, true, L},
        {6, u"Chapter headings R2L", 12, fsBold, clWindowText, false, R},
        {8, u"XRefs", 8, 0, 0xFF8000, true, U},
        {9, u"Relative Commentaries", 8, 0, 0x6500CA, true, U},
        {10, u"Bible Text", 10, 0, clWindowText, false, U},
        {11, u"Bible Text R2L", 10, 0, clWindowText, false, R},
        {16, u"Chapter links (hearer) with no link", 8, fsBold, 0x000080, false, L},
        {18, u"CM-header Gray", 10, 0, 0x808080, false, U},
        {20, u"Reading Plan Header", 11, 0, 0x000080, false, U},
    };
    for (const Case& c : cases) {
        const TRVTextStyle& s = sheet.TextStyle(c.index);
        SCOPED_TRACE(c.index);
        // Compared letter for letter, so an odd spelling such as "(hearer)" has to match the sheet
        // exactly.
        EXPECT_EQ(s.StyleName, QString::fromUtf16(c.name));
        EXPECT_EQ(s.FontName, QStringLiteral("Tahoma"));
        EXPECT_EQ(s.Size(), c.size);
        EXPECT_EQ(s.Style, c.style);
        EXPECT_EQ(s.Color, c.color);
        EXPECT_EQ(s.Jump, c.jump);
        EXPECT_EQ(s.BiDiMode, c.bidi);
        // Standard marks the styles a sheet comes with; the copies made by MakeStylesPrivate have
        // it cleared.
        EXPECT_TRUE(s.Standard);
    }
    EXPECT_EQ(sheet.TextStyle(1).VShift, 25);
    EXPECT_EQ(sheet.TextStyle(3).HoverColor, TColor(0x000080));
    EXPECT_EQ(sheet.TextStyle(5).CharSpacing, 1);
    // Compared as a whole and not by mask, so any further protection flag on the style fails as
    // well.
    EXPECT_EQ(sheet.TextStyle(2).Protection, rvprStyleProtect | rvprModifyProtect);
}

TEST(StyleSheets, BibleParagraphStylesAtTheirIndexes) {
    const TRVStyle sheet = MakeBibleDefStyle();
    const TRVParaStyle& normal = sheet.ParaStyle(0);
    EXPECT_EQ(normal.StyleName, QStringLiteral("Normal Text"));
    EXPECT_EQ(normal.LeftIndent, 3);
    EXPECT_EQ(normal.SpaceBefore, 5);
    EXPECT_EQ(normal.LineSpacingType, TRVLineSpacingType::SpaceBetween);
    EXPECT_EQ(sheet.ParaStyle(1).Alignment, TRVAlignment::Right);
    EXPECT_EQ(sheet.ParaStyle(1).LineSpacing, 90);
    const TRVParaStyle& text = sheet.ParaStyle(6);
    EXPECT_EQ(text.StyleName, QStringLiteral("Bible Text"));
    EXPECT_EQ(text.RightIndent, 3);
    EXPECT_EQ(text.SpaceBefore, 2);
    EXPECT_EQ(text.SpaceAfter, 2);
    EXPECT_EQ(text.BiDiMode, TRVBiDiMode::LeftToRight);
    EXPECT_EQ(sheet.ParaStyle(8).BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_EQ(sheet.ParaStyle(8).Alignment, TRVAlignment::Right);
    // Masked, unlike the protection check above: other options may be set on this style without
    // failing.
    EXPECT_EQ(sheet.ParaStyle(9).Options & rvpaoNoWrap, rvpaoNoWrap);
    EXPECT_EQ(sheet.ParaStyle(10).StyleName, QStringLiteral("Used for new lnes (<CM>) R2L"));
    EXPECT_EQ(sheet.ParaStyle(11).Background.Color, TColor(0xFBEEE3));
    EXPECT_EQ(sheet.ParaStyle(11).Border.VisibleBorders, rvbBottom);
    // An ASSERT, because the two reads of Tabs[0] below need an entry to exist.
    ASSERT_EQ(sheet.ParaStyle(13).Tabs.size(), 1u);
    EXPECT_EQ(sheet.ParaStyle(13).Tabs[0].Position, 500);
    EXPECT_EQ(sheet.ParaStyle(13).Tabs[0].Align, TRVTabAlign::Right);
    // No two base paragraph styles are equal: the readers would merge them.
    for (int i = 0; i < sheet.ParaStyleCount(); ++i)
        EXPECT_EQ(sheet.FindParaStyle(sheet.ParaStyle(i)), i) << i;
}

TEST(StyleSheets, OtherSheets) {
    const TRVStyle book = MakeBookDefStyle(), list = MakeVerseListStyle(), plan = MakeReadingPlanStyle();
    EXPECT_EQ(book.TextStyleCount(), 5);
    EXPECT_EQ(book.ParaStyleCount(), 3);
    // Index 4 is the last of the five text styles, and the hover colour checked next is set on the
    // style itself, not on the sheet.
    EXPECT_TRUE(book.TextStyle(4).Jump);
    EXPECT_EQ(book.TextStyle(4).HoverColor, TColor(0x800080));
    EXPECT_EQ(list.TextStyleCount(), 4);
    EXPECT_EQ(list.ParaStyleCount(), 2);
    EXPECT_EQ(list.TextStyle(1).Size(), 7);
    EXPECT_EQ(list.ParaStyle(1).StyleName, QStringLiteral("VerseListTextR2L"));
    EXPECT_EQ(plan.TextStyleCount(), 6);
    EXPECT_EQ(plan.ParaStyleCount(), 6);
    EXPECT_EQ(plan.TextStyle(0).HoverEffects, rvheUnderline);
    EXPECT_EQ(plan.TextStyle(1).Color, TColor(0xFFFFFF));
    EXPECT_EQ(plan.ParaStyle(3).LineSpacing, 110);
    // The plan sheet has no hover colour of its own; its first text style has an underline as its
    // hover effect.
    EXPECT_EQ(plan.HoverColor(), clNone);
}

TEST(StyleSheets, DataModuleHoldsTheFlags) {
    const TdataMod& mod = dataMod();
    // An ASSERT, because entry 12 is read next. The list has one picture for each language row.
    ASSERT_EQ(mod.imgListPNGFlags.size(), LanguageCount);
    // QImage compares by content, so the list may hold a picture of its own. Entry and row must
    // agree in number, since a row's FlagIndex is its own index.
    EXPECT_EQ(mod.imgListPNGFlags[12], LanguageFlag(12));
    EXPECT_EQ(mod.rvsBibleDef.TextStyle(10).StyleName, QStringLiteral("Bible Text"));
}

} // namespace
