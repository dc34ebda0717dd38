/*
 * Checks the rich text document model: how items form paragraphs, where checkpoints land, which
 * indexes are refused, how tables merge and copy, and how pictures give their pixels. The fixture
 * hands each of its tests a fresh style sheet and an empty document built on it. Where structure
 * matters, a test compares the whole DumpPart text, so a change in the dump's format changes the
 * expected strings here too. The picture test needs neither sheet nor document and stands outside
 * the fixture.
 */
#include "DocDump.h"

#include "foundation/base/ovExceptions.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVTable.h"
#include "tests/support/MetafileBytes.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class Document : public ::testing::Test {
protected:
    // The tests use style numbers 0 and 1 and expect 3 to be refused, so the sheet must end up
    // with two or three styles of each kind.
    Document() {
        sheet.AddParaStyle(TRVParaStyle());
        sheet.AddTextStyle(TRVTextStyle());
    }
    // Must stay ahead of doc: members are built in the order of their declaration, and doc is
    // built on the sheet.
    TRVStyle sheet;
    TRVDocument doc{sheet};
};

TEST_F(Document, ParagraphNumberMinusOneContinuesTheParagraph) {
    doc.Add(QStringLiteral("first"), 0); // an empty part: starts a paragraph anyway
    doc.Add(QStringLiteral(" more"), 1);
    doc.AddNL(QStringLiteral("second"), 0, 1);
    doc.Add(QStringLiteral(" same"), 0);
    // A table takes a paragraph for itself, so the text added after it starts a new one although
    // it is added just like " same", which continues "second" and takes its paragraph number 1.
    doc.AddItem({}, std::make_unique<TRVTableItem>(1, 1, sheet));
    doc.Add(QStringLiteral("after table"), 0);
    // A new cell is not without items: it holds one empty text item, hence the indented line under
    // the cell.
    EXPECT_EQ(DumpPart(doc), "P p0 t0 'first'\n"
                             "C p0 t1 ' more'\n"
                             "P p1 t0 'second'\n"
                             "C p1 t0 ' same'\n"
                             "P p0 kind-60\n"
                             " table 1x1 width 0\n"
                             " cell 0,0 span 1x1 color 536870911 width 0\n"
                             "  P p0 t0 ''\n"
                             "P p0 t0 'after table'\n");
    EXPECT_TRUE(doc.IsParaStart(2));
    EXPECT_FALSE(doc.IsFromNewLine(3));
}

TEST_F(Document, ACheckpointGoesToTheNextItemOrStaysAtTheEnd) {
    doc.AddNamedCheckpoint(QStringLiteral("one"), "tag1", true);
    doc.AddNL(QStringLiteral("a"), 0, 0);
    doc.AddNamedCheckpoint(QStringLiteral("two"));
    doc.AddNamedCheckpoint(QStringLiteral("three")); // "two" gets an empty item
    EXPECT_EQ(DumpPart(doc), "P p0 t0 'a' cp=one/tag1/raise\n"
                             "C p0 t0 '' cp=two/\n"
                             "trailing cp=three\n");
    EXPECT_EQ(doc.FindCheckpoint(QStringLiteral("two")), 1);
    // "three" still waits for an item, so its index is the item count, 2, one past the last item;
    // -1 is kept for a name that is not found.
    EXPECT_EQ(doc.FindCheckpoint(QStringLiteral("three")), 2);
    EXPECT_EQ(doc.FindCheckpoint(QStringLiteral("none")), -1);
}

TEST_F(Document, IndexesAndStylesOutsideTheirRangeAreRangeErrors) {
    doc.AddNL(QStringLiteral("a"), 0, 0);
    EXPECT_THROW(doc.GetItem(1), ERangeError);
    EXPECT_THROW(doc.GetItemTag(-1), ERangeError);
    // The text style number comes first and the paragraph style number second; each is tried out
    // of range on its own.
    EXPECT_THROW(doc.AddNL(QStringLiteral("b"), 3, 0), ERangeError);
    EXPECT_THROW(doc.AddNL(QStringLiteral("b"), 0, 3), ERangeError);
    EXPECT_THROW(doc.DeleteItems(0, 2), ERangeError);
    EXPECT_THROW(TRVTableItem(0, 2, sheet), ERangeError);
    TRVTableItem table(2, 2, sheet);
    EXPECT_THROW(table.Cells(2, 0), ERangeError);
}

TEST_F(Document, ItemTextIsTheNameOfItemsThatAreNotText) {
    doc.AddPicture(QStringLiteral("start_reading_img"), QImage(4, 4, QImage::Format_ARGB32), 0, "tag");
    EXPECT_EQ(doc.GetItemText(0), QStringLiteral("start_reading_img"));
    EXPECT_EQ(doc.GetItemStyle(0), rvsPicture);
    EXPECT_EQ(doc.GetItemTag(0), "tag");
}

TEST_F(Document, MergeCellsMovesContentAndRejectsRectanglesThatCutAMerge) {
    TRVTableItem table(3, 3, sheet);
    // Clears first because a new cell already holds an empty item, which would otherwise stay
    // ahead of the text. Call it only before the merge: Cells gives null for a covered position.
    auto fill = [&](int r, int c, const char* text) {
        TRVDocument& d = table.Cells(r, c)->Data();
        d.Clear();
        d.AddNL(QString::fromLatin1(text), 0, 0);
    };
    fill(0, 1, "b");
    fill(1, 1, "e");
    ASSERT_TRUE(table.MergeCells(0, 0, 2, 2));
    EXPECT_EQ(table.Cells(0, 0)->ColSpan(), 2);
    EXPECT_EQ(table.Cells(0, 0)->RowSpan(), 2);
    EXPECT_EQ(table.Cells(0, 1), nullptr);
    EXPECT_EQ(table.Cells(1, 1), nullptr);
    // The empty top-left cell gave way to the content of the others.
    EXPECT_EQ(DumpPart(table.Cells(0, 0)->Data()), "P p0 t0 'b'\nP p0 t0 'e'\n");
    // CellOwner leads from a covered position to the cell that covers it and reports where that
    // cell starts: 1,1 gives 0,0.
    int row = -1, col = -1;
    EXPECT_EQ(table.CellOwner(1, 1, row, col), table.Cells(0, 0));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);

    EXPECT_FALSE(table.MergeCells(1, 1, 2, 1)); // starts inside the merged cell
    EXPECT_FALSE(table.MergeCells(0, 1, 2, 1));
    EXPECT_FALSE(table.MergeCells(2, 2, 2, 1)); // leaves the table
    EXPECT_FALSE(table.MergeCells(2, 2, 1, 1)); // one cell
    // A rectangle that takes in the earlier merge whole is accepted, and the nine positions end as
    // one cell.
    EXPECT_TRUE(table.MergeCells(0, 0, 3, 3));
    EXPECT_EQ(table.CellsInOrder().size(), 1u);
}

TEST_F(Document, NormalizeMendsParagraphStructure) {
    // Sets Start and ParaNo directly, so that the items can contradict each other in ways
    // Normalize has to mend.
    auto text = [&](const char* s, TRVItemStart start, int para) {
        auto item = std::make_unique<TRVTextItem>(QString::fromLatin1(s), 0);
        item->Start = start;
        item->ParaNo = para;
        return item;
    };
    doc.InsertItem(0, text("a", TRVItemStart::Continue, 1));
    doc.InsertItem(1, text("", TRVItemStart::Continue, 0));
    // Without a checkpoint the loss of this empty item would leave no trace; with one, the dump
    // shows that it moves on to "b".
    doc.GetItem(1).Checkpoint = TRVCheckpoint{QStringLiteral("kept"), {}, false};
    doc.InsertItem(2, text("b", TRVItemStart::Continue, 2));
    doc.InsertItem(3, text("", TRVItemStart::ParaStart, 1)); // an empty paragraph stays
    auto table = std::make_unique<TRVTableItem>(1, 1, sheet);
    // Leaves the cell without any item, which Normalize must make good with an empty one.
    table->Cells(0, 0)->Data().Clear();
    table->Start = TRVItemStart::Continue;
    doc.InsertItem(4, std::move(table));
    doc.InsertItem(5, text("c", TRVItemStart::Continue, 0));

    doc.Normalize();

    // The first item must start a paragraph, so "a" becomes P. "b" continues it and takes its
    // number, 1 instead of 2. The table and the text after it each start a paragraph, though both
    // were inserted as Continue.
    EXPECT_EQ(DumpPart(doc), "P p1 t0 'a'\n"
                             "C p1 t0 'b' cp=kept/\n"
                             "P p1 t0 ''\n"
                             "P p0 kind-60\n"
                             " table 1x1 width 0\n"
                             " cell 0,0 span 1x1 color 536870911 width 0\n"
                             "  P p0 t0 ''\n"
                             "P p0 t0 'c'\n");
}

TEST_F(Document, ATableCopyIsDeep) {
    auto table = std::make_unique<TRVTableItem>(1, 2, sheet);
    table->Cells(0, 0)->Data().SetItemText(0, QStringLiteral("x"));
    auto copy = table->Clone();
    // Changed only after the copy was made: if both tables shared a cell document, the copy would
    // now read "changed".
    table->Cells(0, 0)->Data().SetItemText(0, QStringLiteral("changed"));
    EXPECT_EQ(static_cast<TRVTableItem&>(*copy).Cells(0, 0)->Data().GetItemText(0), QStringLiteral("x"));
}

} // namespace

// What writes or prints a picture gets its pixels at the size it asks,
// whether the item holds an image or only the bytes it was read from.
TEST(PicturePixels, AtTheSizeAskedFromBytesOrImage) {
    // 1440 by 720 units at 1440 to the inch are 1 by 0.5 inch, thus 96 by 48 pixels at 96 to the
    // inch.
    const QByteArray wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF); // 96 x 48
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    TRVPictureItem metafile, raster, held(image), damaged;
    ASSERT_TRUE(metafile.LoadFromData(wmf, QStringLiteral("wmf")));
    ASSERT_TRUE(raster.LoadFromData(png, QStringLiteral("png")));
    // The fields are set by hand, without LoadFromData, so that the cut-off bytes are first judged
    // when Pixels is called.
    damaged.Data = wmf.left(40);
    damaged.Format = QStringLiteral("wmf");
    struct TCase {
        const char* Name;
        // A reference, so the items above must outlive the table of cases.
        const TRVPictureItem& Item;
        QSize Asked, Shown, Natural;
    };
    // A default QSize asks for the natural size. Natural does not follow the size asked: the 12 by
    // 8 raster asked for at 6 by 4 gives a 6 by 4 image and still reports 12 by 8.
    const TCase cases[] = {
        {"metafile, natural", metafile, {}, {96, 48}, {96, 48}},
        {"metafile, larger", metafile, {192, 96}, {192, 96}, {96, 48}},
        {"raster, natural", raster, {}, {12, 8}, {12, 8}},
        {"raster, smaller", raster, {6, 4}, {6, 4}, {12, 8}},
        {"image alone", held, {24, 16}, {24, 16}, {12, 8}},
    };
    for (const TCase& c : cases) {
        const PictureHelper::TAnswer answer = c.Item.Pixels(c.Asked);
        EXPECT_EQ(answer.Image.size(), c.Shown) << c.Name;
        EXPECT_EQ(answer.Natural, c.Natural) << c.Name;
        EXPECT_EQ(answer.Refusal, Metafile::TRefusal::None) << c.Name;
    }
    // Damaged bytes are reported in the answer, as a null image with a reason, and not by an
    // exception.
    const PictureHelper::TAnswer refused = damaged.Pixels();
    EXPECT_TRUE(refused.Image.isNull());
    EXPECT_EQ(refused.Refusal, Metafile::TRefusal::Damaged);
}
