/*
 * Runs the RvBibleUtil helpers on small documents built in memory: emptiness, checkpoints inside
 * table cells, column widths as "120|0|80" texts, private copies of styles, trimming of empty
 * lines, and fitting pictures into a room of 400 x 400. The fixture owns the style sheet and the
 * document, and its helper adds tables whose cells tell their own place. Several tests clear the
 * document and build a second one on the same sheet, so items have to be fetched anew after each
 * clearing.
 */
#include "markup/document/RvBibleDoc.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/text/pcre5.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

class DocumentUtilsTest : public ::testing::Test {
protected:
    // A table of rows x cols whose cells hold "r.c".
    TRVTableItem& AddTable(int rows, int cols) {
        auto table = std::make_unique<TRVTableItem>(rows, cols, sheet);
        // Taken before the move, after which the pointer must not be used. The table object itself
        // stays where it is, so the reference holds as long as doc keeps the item.
        TRVTableItem& added = *table;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                table->Cells(r, c)->Data().SetItemText(0, QStringLiteral("%1.%2").arg(r).arg(c));
        doc.AddItem({}, std::move(table));
        return added;
    }

    TRVStyle sheet;
    TRVDocument doc{sheet};
};

TEST_F(DocumentUtilsTest, EmptyDocument) {
    EXPECT_TRUE(RvBibleUtil::IsDocumentEmpty(doc));
    // An item without text still leaves the document empty, while the picture added below counts
    // as content although it has no text either.
    doc.AddNL({}, 0, 0);
    EXPECT_TRUE(RvBibleUtil::IsDocumentEmpty(doc));
    doc.Clear();
    doc.AddPicture({}, QImage(4, 4, QImage::Format_RGB32), 0);
    EXPECT_FALSE(RvBibleUtil::IsDocumentEmpty(doc));
}

TEST_F(DocumentUtilsTest, CheckpointInsideATableCell) {
    doc.AddNL(QStringLiteral("before"), 0, 0);
    TRVTableItem& table = AddTable(2, 2);
    table.Cells(1, 1)->Data().SetCheckpointInfo(0, QStringLiteral("_OV_VLIDX:3"), "subject=x", false);
    doc.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:4"));
    doc.AddNL(QStringLiteral("after"), 0, 0);

    // part works both ways: going in it names the document to search, coming out the one that
    // holds the checkpoint, here a cell's.
    TRVDocument* part = &doc;
    const TRVCheckpoint* found = RvBibleUtil::FindCheckpoint("_OV_VLIDX:3", part);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Tag, "subject=x");
    EXPECT_EQ(part, &table.Cells(1, 1)->Data()) << "the fourth cell's part is handed back";

    // Set back because the first search moved part to the cell, and the next checkpoint stands in
    // doc, after the table.
    part = &doc;
    found = RvBibleUtil::FindCheckpoint("_OV_VLIDX:4", part);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(part, &doc);
    EXPECT_EQ(RvBibleUtil::FindCheckpoint("_ov_vlidx:4", part), nullptr) << "names compare with case";
}

TEST_F(DocumentUtilsTest, ColumnWidthsSetAndKept) {
    TRVTableItem& table = AddTable(2, 3);
    // One value for each column of item 0, the table. The trailing "|" does not count as a fourth
    // value, and the text read back has none.
    RvBibleUtil::SetColumnWidths(doc, 0, "120|0|80|");
    EXPECT_EQ(table.Cells(0, 0)->BestWidth, 120);
    EXPECT_EQ(table.Cells(0, 1)->BestWidth, 0) << "0 leaves the column";
    EXPECT_EQ(table.Cells(0, 2)->BestWidth, 80);
    std::string text;
    RvBibleUtil::GetColumnWidths(doc, 0, text);
    EXPECT_EQ(text, "120|0|80");

    // Two values for three columns: the text is refused as a whole, so not even the 50 reaches the
    // first column.
    RvBibleUtil::SetColumnWidths(doc, 0, "50|60");
    RvBibleUtil::GetColumnWidths(doc, 0, text);
    EXPECT_EQ(text, "120|0|80") << "fewer values than columns change nothing";

    // Widths read back are set on a new table of the same shape.
    doc.Clear();
    TRVTableItem& again = AddTable(2, 3);
    RvBibleUtil::SetColumnWidths(doc, 0, text);
    EXPECT_EQ(again.Cells(0, 0)->BestWidth, 120);
    EXPECT_EQ(again.Cells(0, 2)->BestWidth, 80);

    EXPECT_THROW(RvBibleUtil::SetColumnWidths(doc, 0, "120|x|80"), EConvertError);
    EXPECT_EQ(again.Cells(0, 0)->BestWidth, 120) << "nothing changed by the bad text";
}

TEST_F(DocumentUtilsTest, ColumnWidthsOfMergedTables) {
    // Row 0 merged: the widths come from row 1, for the columns row 0 has.
    TRVTableItem& table = AddTable(2, 3);
    // Joins two cells of row 0 and leaves it two cells for three columns. Row 1 keeps its three,
    // and the first two of them are measured: 30 and 40.
    ASSERT_TRUE(table.MergeCells(0, 1, 2, 1));
    table.Cells(1, 0)->BestWidth = 30;
    table.Cells(1, 1)->BestWidth = 40;
    std::string text = "old";
    RvBibleUtil::GetColumnWidths(doc, 0, text);
    EXPECT_EQ(text, "30|40");

    // Merged in every row: no row to measure, the text stays and nothing
    // is indexed past the cells that exist.
    doc.Clear();
    TRVTableItem& merged = AddTable(2, 2);
    // Each of the two rows now holds a single cell two columns wide.
    ASSERT_TRUE(merged.MergeCells(0, 0, 2, 1));
    ASSERT_TRUE(merged.MergeCells(1, 0, 2, 1));
    text = "old";
    RvBibleUtil::GetColumnWidths(doc, 0, text);
    EXPECT_EQ(text, "old");
    // Setting has no whole row to work on either, so it must return quietly and leave the merged
    // cell at 0.
    EXPECT_NO_THROW(RvBibleUtil::SetColumnWidths(doc, 0, "10|20"));
    EXPECT_EQ(merged.Cells(0, 0)->BestWidth, 0);

    doc.AddNL(QStringLiteral("text"), 0, 0);
    RvBibleUtil::GetColumnWidths(doc, 1, text);
    EXPECT_EQ(text, "old") << "not a table";
}

TEST_F(DocumentUtilsTest, PrivateStyles) {
    // Makes sure there is a text style 1, which lies exactly at the limit passed below.
    sheet.AddTextStyle(sheet.TextStyle(0));
    const int textCount = sheet.TextStyleCount(), paraCount = sheet.ParaStyleCount();
    doc.AddNL(QStringLiteral("a"), 0, 0);
    doc.Add(QStringLiteral("b"), 0);
    doc.Add(QStringLiteral("c"), 1);
    // Styles below the limit 1 are copied for all items, 0 to -1. Items 0 and 1 share style 0 and
    // so share one copy, which lands at index textCount; item 2 uses style 1 and keeps it. The
    // paragraph style 0 is copied in the same way to paraCount.
    RvBibleUtil::MakeStylesPrivate(doc, 0, -1, 1, 1);
    EXPECT_EQ(sheet.TextStyleCount(), textCount + 1) << "one copy per style";
    EXPECT_EQ(sheet.ParaStyleCount(), paraCount + 1);
    EXPECT_EQ(doc.GetItemStyle(0), textCount);
    EXPECT_EQ(doc.GetItemStyle(1), textCount);
    EXPECT_EQ(doc.GetItemStyle(2), 1) << "at or above the limit: kept";
    EXPECT_FALSE(sheet.TextStyle(textCount).Standard);
    EXPECT_EQ(doc.GetItemPara(2), paraCount);
}

TEST_F(DocumentUtilsTest, TrailingEmptyLines) {
    doc.AddNL(QStringLiteral("text"), 0, 0);
    // Blanks alone count as an empty line, so this item goes together with the one after it.
    doc.AddNL(QStringLiteral("  "), 0, 0);
    doc.AddNL({}, 0, 0);
    RvBibleUtil::TrimTrailingEmptyLines(doc);
    EXPECT_EQ(doc.ItemCount(), 1);
    doc.Clear();
    doc.AddNL({}, 0, 0);
    RvBibleUtil::TrimTrailingEmptyLines(doc);
    EXPECT_EQ(doc.ItemCount(), 1) << "one item stays";
}

TEST_F(DocumentUtilsTest, PicturesFitted) {
    const auto add = [&](int w, int h, const std::string& tag) {
        return doc.AddPicture({}, QImage(w, h, QImage::Format_RGB32), 0, tag);
    };
    const int big = add(1000, 500, {});
    const int small = add(200, 100, {});
    const int thin = add(20, 300, {});
    const int forced = add(20, 300, "autosize=1");
    const int never = add(1000, 500, "autosize");
    // The cast is unchecked; it holds because nothing but pictures is added in this test.
    auto pic = [&](int i) -> TRVPictureItem& { return static_cast<TRVPictureItem&>(doc.GetItem(i)); };
    // For 1000 x 500 the room allows the factors 400/1000 = 0.4 and 400/500 = 0.8. The smaller one
    // keeps both sides inside and gives 400 x 200. 200 x 100 could grow by 2 but is held at 1.
    EXPECT_TRUE(RvBibleUtil::FitPicturesToRoom(doc, 400, 400, true, 1));
    EXPECT_EQ(pic(big).Width, 400);
    EXPECT_EQ(pic(big).Height, 200);
    EXPECT_EQ(pic(small).Width, 200) << "never enlarged";
    EXPECT_EQ(pic(small).Height, 100);
    EXPECT_EQ(pic(thin).Width, 0) << "too thin, left alone";
    EXPECT_EQ(pic(forced).Height, 300) << "autosize=1 is fitted: scale 1 within the room";
    EXPECT_EQ(pic(never).Width, 0) << "autosize without =1 while resizing is allowed";

    // The last argument 0 asks for the natural size: the forced picture loses its set width, while
    // the big one keeps the 400 from the call before.
    EXPECT_TRUE(RvBibleUtil::FitPicturesToRoom(doc, 400, 400, false, 0));
    EXPECT_EQ(pic(big).Width, 400) << "not allowed: only autosize=1 pictures";
    EXPECT_EQ(pic(forced).Width, 0);

    // Natural size stops at the first picture without a set size.
    doc.Clear();
    add(1000, 500, {});
    add(1000, 500, {});
    pic(1).Width = 10;
    pic(1).Height = 5;
    // Picture 0 has no set size, so the walk ends there: the answer is false and picture 1 keeps
    // its 10 x 5.
    EXPECT_FALSE(RvBibleUtil::FitPicturesToRoom(doc, 400, 400, true, 0));
    EXPECT_EQ(pic(1).Width, 10);
}

// A picture fitted while its own size was only the one a file kept (RTF's
// \picw and \pich) is fitted anew from the own size its answer tells: the
// size fitted from the kept one is not kept (a picture of 4 x 3 kept as
// 8000 x 6000 showed at 400 x 300).
TEST_F(DocumentUtilsTest, PicturesFittedFromAKeptSizeTheirOwnContradicts) {
    const struct {
        const char* Name;
        QSize Own;
        QSize Taken; // a side 0: its own
    } cases[] = {
        {"tiny", {4, 3}, {0, 0}},
        {"smaller than the room", {200, 100}, {200, 100}},
        {"larger than the room", {1000, 500}, {400, 200}},
        {"as kept", {8000, 6000}, {400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        doc.Clear();
        const int at = doc.AddPicture({}, QImage(c.Own, QImage::Format_RGB32), 0, {});
        auto& picture = static_cast<TRVPictureItem&>(doc.GetItem(at));
        picture.Natural = QSize(8000, 6000);
        picture.NaturalKept = true;
        // 8000 x 6000 shrinks by 400/8000 = 0.05 to 400 x 300, whatever size the image really has.
        EXPECT_TRUE(RvBibleUtil::FitPicturesToRoom(doc, 400, 400, true, 1));
        EXPECT_EQ(QSize(picture.Width, picture.Height), QSize(400, 300));
        // The view learns its own size.
        picture.Natural = c.Own;
        // Width and Height still hold the 400 x 300 of the first fit. The second one must drop
        // them and start from Own: 1000 x 500 becomes 400 x 200, and 4 x 3 ends with no set size
        // at all.
        picture.NaturalKept = false;
        RvBibleUtil::FitPicturesToRoom(doc, 400, 400, true, 1);
        EXPECT_EQ(QSize(picture.Width, picture.Height), c.Taken);
    }
}

// Fitted keeping set sizes (the hover pop-up): a size the topic or the
// reader set stays where it fits the room and is made smaller where it does
// not, in its own proportions; a picture of its own size fits as before.
TEST_F(DocumentUtilsTest, PicturesFittedKeepingTheirSetSizes) {
    // Mode 1 holds both sides to the room, mode 2 the width alone: 200 x 1000 shrinks by 0.4 to 80
    // x 400 in mode 1 and stays in mode 2. Where the width alone is set, the height is the
    // picture's own and not scaled up to match: 800 x 100 is halved to 400 x 50.
    const struct {
        const char* Name;
        QSize Own;
        QSize Set; // a side 0: its own
        int Mode;
        QSize Taken;
    } cases[] = {
        {"set smaller", {200, 200}, {100, 100}, 2, {100, 100}},
        {"set smaller, its width alone", {200, 200}, {100, 0}, 2, {100, 0}},
        {"set larger than its own, fitting", {200, 100}, {300, 150}, 2, {300, 150}},
        {"set wider than the room", {200, 200}, {800, 400}, 2, {400, 200}},
        {"its width alone set wider", {200, 100}, {800, 0}, 2, {400, 50}},
        {"set taller than the room, fitting the view", {100, 100}, {200, 1000}, 1, {80, 400}},
        {"set taller than the room, fitting the width", {100, 100}, {200, 1000}, 2, {200, 1000}},
        {"its own size, wider than the room", {1000, 500}, {}, 2, {400, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        doc.Clear();
        const int at = doc.AddPicture({}, QImage(c.Own, QImage::Format_RGB32), 0, {});
        auto& picture = static_cast<TRVPictureItem&>(doc.GetItem(at));
        picture.Width = c.Set.width();
        picture.Height = c.Set.height();
        const bool changed = RvBibleUtil::FitPicturesToRoom(doc, 400, 400, true, c.Mode, RvBibleUtil::TSetSizes::Kept);
        EXPECT_EQ(QSize(picture.Width, picture.Height), c.Taken);
        // The answer has to be true exactly when the size ends up different from the one set,
        // since callers can use it to tell whether anything changed.
        EXPECT_EQ(changed, c.Taken != c.Set);
    }
}

TEST(ZeroWidthPad, OneSpacePerByteOfTheGroup) {
    // The lookbehind wants a blank before the match, so the first of the three blanks stays and
    // the group takes the other two. Each becomes a U+200B, which is E2 80 8B in UTF-8.
    const IRegexPtr re = RegexCreate("(?<=\\s)(\\s+)");
    // The expected literal is split before "b", which would otherwise be read as another digit of
    // the escape \x8B.
    EXPECT_EQ(re->Replace("a   b", [](const IMatchPtr& m) { return RvBibleUtil::ZeroWidthPadCallback(*m); }), "a \xE2\x80\x8B\xE2\x80\x8B" "b");
}

} // namespace
