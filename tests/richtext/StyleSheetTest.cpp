/*
 * Checks that a style sheet compares, finds, adds and deletes text and paragraph styles correctly,
 * and that documents built on it keep pointing at the right entries. Styles are addressed by
 * position, and a new sheet already holds one of each kind at 0, so the first style a test adds
 * gets number 1. The two helpers build styles that differ from a default one in just three fields,
 * which lets a test decide exactly what makes two styles equal. The deletion tests hand the sheet
 * to a document, which then changes that same sheet.
 */
#include "foundation/base/ovExceptions.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>

namespace {

TRVTextStyle Text(const char* name, bool standard, int sizeDouble) {
    TRVTextStyle s;
    s.StyleName = QString::fromLatin1(name);
    s.Standard = standard;
    s.SizeDouble = sizeDouble;
    return s;
}

TRVParaStyle Para(const char* name, bool standard, int leftIndent) {
    TRVParaStyle p;
    p.StyleName = QString::fromLatin1(name);
    p.Standard = standard;
    p.LeftIndent = leftIndent;
    return p;
}

TEST(StyleSheet, EqualityIgnoresNameAndStandardFlagOnly) {
    TRVTextStyle a = Text("a", true, 20), b = Text("b", false, 20);
    EXPECT_TRUE(a.IsEqual(b));
    b.HoverColor = RGB(1, 2, 3);
    EXPECT_FALSE(a.IsEqual(b));

    TRVParaStyle p = Para("p", true, 5), q = Para("q", false, 5);
    EXPECT_TRUE(p.IsEqual(q));
    q.Tabs.push_back({40, TRVTabAlign::Right, {}});
    EXPECT_FALSE(p.IsEqual(q));
}

TEST(StyleSheet, AddIfNeededReusesTheFirstEqualStyleElseAppendsANonStandardOne) {
    TRVStyle sheet;
    sheet.AddTextStyle(Text("big", true, 40));
    sheet.AddTextStyle(Text("big again", true, 40));
    // Styles 1 and 2 both match; the lower number wins.
    EXPECT_EQ(sheet.AddTextStyleIfNeeded(Text("other name", true, 40)), 1);
    const int added = sheet.AddTextStyleIfNeeded(Text("huge", true, 60));
    EXPECT_EQ(added, 3);
    // The style passed in was marked standard, so the flag is cleared on appending.
    EXPECT_FALSE(sheet.TextStyle(added).Standard);

    sheet.AddParaStyle(Para("indented", true, 10));
    EXPECT_EQ(sheet.AddParaStyleIfNeeded(Para("x", true, 10)), 1);
    EXPECT_EQ(sheet.AddParaStyleIfNeeded(Para("y", true, 11)), 2);
}

// Lookups go through an index by hash, which must follow styles changed,
// appended or removed through the accessors between lookups.
TEST(StyleSheet, LookupsFollowStylesChangedBetweenThem) {
    TRVStyle sheet;
    // Sizes start at 22 because style 0 already has 20; size s lands at (s - 20) / 2, so 30 is
    // style 5.
    for (int size = 22; size < 222; size += 2)
        sheet.AddTextStyle(Text("", true, size)); // styles 1..100
    EXPECT_EQ(sheet.FindTextStyle(Text("", true, 30)), 5);
    // The write goes through a reference, so the sheet sees only the hand-out and not the change
    // itself.
    sheet.TextStyle(5).SizeDouble = 31; // handed out after a lookup
    EXPECT_EQ(sheet.FindTextStyle(Text("", true, 30)), -1);
    EXPECT_EQ(sheet.FindTextStyle(Text("", true, 31)), 5);
    sheet.TextStyle(90).SizeDouble = 31; // an equal style later in the list
    EXPECT_EQ(sheet.FindTextStyle(Text("", true, 31)), 5);
    // Style 5 stops matching 31, so the later duplicate at 90 must now be found.
    sheet.TextStyle(5).SizeDouble = 30;
    EXPECT_EQ(sheet.FindTextStyle(Text("", true, 31)), 90);
    // Each of styles 1 to 100 is recoloured three times, so style 5 still has size 30 but no
    // longer equals the probe.
    for (int i = 0; i < 300; ++i) // more hand-outs than styles
        sheet.TextStyle(1 + i % 100).Color = RGB(1, 1, 1);
    EXPECT_EQ(sheet.FindTextStyle(Text("", true, 30)), -1);
    // Erasing through the container bypasses any single-style accessor; only style 0 is left.
    sheet.TextStyles().erase(sheet.TextStyles().begin() + 1, sheet.TextStyles().end());
    EXPECT_EQ(sheet.FindTextStyle(Text("", true, 20)), 0);
    EXPECT_EQ(sheet.FindTextStyle(Text("", true, 31)), -1);
    EXPECT_EQ(sheet.AddTextStyleIfNeeded(Text("", true, 31)), 1);

    sheet.AddTextStyle(Text("named", true, 20));
    EXPECT_EQ(sheet.FindTextStyle(Text("named", true, 20)), 0);
    // With the last argument true the name must match too, which skips the otherwise equal style
    // 0.
    EXPECT_EQ(sheet.FindTextStyle(Text("named", true, 20), true), 2);
    EXPECT_EQ(sheet.FindTextStyle(Text("unnamed", true, 20), true), -1);

    sheet.AddParaStyle(Para("", true, 10));
    EXPECT_EQ(sheet.FindParaStyle(Para("", true, 10)), 1);
    sheet.ParaStyle(1).Tabs.push_back({40, TRVTabAlign::Left, {}});
    EXPECT_EQ(sheet.FindParaStyle(Para("", true, 10)), -1);
}

TEST(StyleSheet, CheckedAccessOutsideTheSheetThrows) {
    TRVStyle sheet;
    EXPECT_THROW(sheet.TextStyle(1), ERangeError);
    EXPECT_THROW(sheet.ParaStyle(-1), ERangeError);
}

// Text styles: 0 standard, 1 standard unused, 2 appended unused, 3 appended
// used in a table cell, 4 appended used by a tab item; paragraph styles:
// 0 standard, 1 appended unused, 2 appended used in a cell.
TEST(StyleSheet, DeleteUnusedStylesKeepsStandardStylesAndRenumbersEveryReference) {
    TRVStyle sheet;
    sheet.AddTextStyle(Text("standard unused", true, 22));
    sheet.AddTextStyle(Text("appended unused", false, 24));
    sheet.AddTextStyle(Text("appended in cell", false, 26));
    sheet.AddTextStyle(Text("appended tab", false, 28));
    sheet.AddParaStyle(Para("para unused", false, 1));
    sheet.AddParaStyle(Para("para in cell", false, 2));

    TRVDocument doc(sheet);
    doc.AddNL(QStringLiteral("top"), 0, 0);
    doc.AddTab(4, -1);
    auto table = std::make_unique<TRVTableItem>(1, 2, sheet);
    TRVDocument& cell = table->Cells(0, 1)->Data();
    // Emptied first so that the text added next is item 0 of the cell, as the checks at the end
    // expect.
    cell.Clear();
    cell.AddNL(QStringLiteral("in cell"), 3, 2);
    doc.AddItem(QStringLiteral("t"), std::move(table));

    doc.DeleteUnusedStyles(true, true, true);

    // Only text style 2 goes, so 3 becomes 2 and 4 becomes 3; likewise paragraph style 2 becomes
    // 1.
    ASSERT_EQ(sheet.TextStyleCount(), 4);
    EXPECT_EQ(sheet.TextStyle(1).StyleName, QStringLiteral("standard unused"));
    EXPECT_EQ(sheet.TextStyle(2).StyleName, QStringLiteral("appended in cell"));
    EXPECT_EQ(sheet.TextStyle(3).StyleName, QStringLiteral("appended tab"));
    ASSERT_EQ(sheet.ParaStyleCount(), 2);
    EXPECT_EQ(sheet.ParaStyle(1).StyleName, QStringLiteral("para in cell"));

    EXPECT_EQ(doc.GetItemStyle(0), 0);
    // The tab keeps its text style in a field of its own, which has to be renumbered as well.
    EXPECT_EQ(static_cast<const TRVTabItem&>(doc.GetItem(1)).TextStyleNo, 3);
    const TRVDocument& cellAfter = doc.GetTable(2)->Cells(0, 1)->Data();
    EXPECT_EQ(cellAfter.GetItemStyle(0), 2);
    EXPECT_EQ(cellAfter.GetItemPara(0), 1);
}

TEST(StyleSheet, DeleteUnusedStylesTouchesOnlyTheKindsAsked) {
    TRVStyle sheet;
    sheet.AddTextStyle(Text("appended", false, 24));
    sheet.AddParaStyle(Para("appended", false, 3));
    TRVDocument doc(sheet);
    // Just the paragraph style goes; the equally unused text style stays because its flag is
    // false.
    doc.DeleteUnusedStyles(false, true, false);
    EXPECT_EQ(sheet.TextStyleCount(), 2);
    EXPECT_EQ(sheet.ParaStyleCount(), 1);
}

} // namespace
