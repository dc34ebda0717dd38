#include "DocDump.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The grid of a table, row by row ("|" between rows): each place shows the
// text of the cell that covers it, "_" for an empty one.
std::string Grid(const TRVTableItem& table) {
    std::string out;
    for (int r = 0; r < table.RowCount(); ++r) {
        if (r > 0)
            out += "|";
        for (int c = 0; c < table.ColCount(); ++c) {
            int ownerRow = 0, ownerCol = 0;
            const TRVTableCell* cell = table.CellOwner(r, c, ownerRow, ownerCol);
            std::string text;
            for (int i = 0; cell && i < cell->Data().ItemCount(); ++i)
                text += cell->Data().GetItemText(i).toStdString();
            out += (c > 0 ? " " : "") + (text.empty() ? std::string("_") : text);
        }
    }
    return out;
}

// A 3 x 3 table of the cells "a" to "i" in a document of its own.
TRVTableItem& AddLetterTable(TRVDocument& doc) {
    auto table = std::make_unique<TRVTableItem>(3, 3, doc.Style());
    table->CellBorderWidth = 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->Cells(r, c)->Data().SetItemText(0, QString(QChar(u'a' + r * 3 + c)));
    TRVTableItem& added = *table;
    doc.AddItem({}, std::move(table));
    return added;
}

// What the document reads back as from the native format and from RTF.
void ExpectKeptByFormats(const TRVDocument& doc) {
    TRVDocument fromRvf(doc.Style()), fromRtf(doc.Style());
    QString error;
    const std::string rvf = SaveRVF(doc), rtf = SaveRTF(doc);
    ASSERT_TRUE(LoadRVF(fromRvf, rvf, &error)) << error.toStdString();
    ASSERT_TRUE(LoadRTF(fromRtf, rtf));
    fromRtf.Normalize();
    EXPECT_EQ(DumpPart(fromRvf), DumpPart(doc)) << rvf;
    EXPECT_EQ(DumpPart(fromRtf), DumpPart(doc)) << rtf;
}

// Rows and columns inserted and deleted, cells merged and split, merged
// cells among them; each result is kept by the native format and RTF.
TEST(TableEdit, RowsColumnsMergesAndSplits) {
    using Edit = std::function<bool(TRVTableItem&)>;
    const auto mergeTopLeft = [](TRVTableItem& t) { return t.MergeCells(0, 0, 2, 2); };
    struct Case {
        const char* name;
        Edit before; // a merge first, or nothing
        Edit edit;
        bool changes;
        const char* grid;
    } cases[] = {
        {"the middle row deleted", nullptr, [](TRVTableItem& t) { return t.DeleteRows(1, 1); }, true, "a b c|g h i"},
        {"a row inserted in the middle", nullptr, [](TRVTableItem& t) { return t.InsertRows(1, 1); }, true,
         "a b c|_ _ _|d e f|g h i"},
        {"a column appended", nullptr, [](TRVTableItem& t) { return t.InsertCols(3, 1); }, true,
         "a b c _|d e f _|g h i _"},
        {"the first two columns deleted", nullptr, [](TRVTableItem& t) { return t.DeleteCols(0, 2); }, true,
         "c|f|i"},
        {"two cells of a row merged", nullptr, [](TRVTableItem& t) { return t.MergeCells(1, 0, 2, 1); }, true,
         "a b c|de de f|g h i"},
        {"a merged cell grows over a row inserted inside it", mergeTopLeft,
         [](TRVTableItem& t) { return t.InsertRows(1, 1); }, true, "abde abde c|abde abde _|abde abde f|g h i"},
        {"a merged cell keeps its place when a row before it goes", nullptr,
         [](TRVTableItem& t) { return t.MergeCells(1, 1, 2, 2) && t.DeleteRows(0, 1); }, true, "d efhi efhi|g efhi efhi"},
        {"a merged cell whose first row goes moves down", mergeTopLeft,
         [](TRVTableItem& t) { return t.DeleteRows(0, 1); }, true, "abde abde f|g h i"},
        {"a merged cell split", mergeTopLeft, [](TRVTableItem& t) { return t.SplitCell(0, 0); }, true,
         "abde _ c|_ _ f|g h i"},
        {"a single cell is not split", nullptr, [](TRVTableItem& t) { return t.SplitCell(1, 1); }, false,
         "a b c|d e f|g h i"},
        {"every row is not deleted", nullptr, [](TRVTableItem& t) { return t.DeleteRows(0, 3); }, false,
         "a b c|d e f|g h i"},
        {"rows outside the table", nullptr, [](TRVTableItem& t) { return t.DeleteRows(2, 2) || t.InsertRows(4, 1); },
         false, "a b c|d e f|g h i"},
        {"a merge that cuts a merged cell", mergeTopLeft, [](TRVTableItem& t) { return t.MergeCells(1, 1, 2, 1); },
         false, "abde abde c|abde abde f|g h i"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRVStyle sheet;
        TRVDocument doc(sheet);
        TRVTableItem& table = AddLetterTable(doc);
        if (c.before) {
            ASSERT_TRUE(c.before(table));
        }
        EXPECT_EQ(c.edit(table), c.changes);
        EXPECT_EQ(Grid(table), c.grid);
        ExpectKeptByFormats(doc);
    }
}

// A cell's alignment, rotation, border and background are kept by the
// native format and RTF; cells left as they were stay so.
TEST(TableEdit, CellFormattingIsKeptByTheFormats) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    TRVTableItem& table = AddLetterTable(doc);
    TRVTableCell& middle = *table.Cells(1, 1);
    middle.VAlign = TRVCellVAlign::Bottom;
    middle.Rotation = 90;
    middle.VisibleBorders = rvbLeft | rvbBottom;
    middle.BorderWidth = 3;
    middle.BorderColor = RGB(200, 0, 0);
    middle.Color = RGB(255, 255, 0);
    table.Cells(0, 2)->Rotation = 270;
    table.Cells(2, 0)->VisibleBorders = 0;
    ExpectKeptByFormats(doc);

    // A document of before these properties reads as it did.
    const std::string rvf = SaveRVF(doc);
    EXPECT_NE(rvf.find(" rotation=90"), std::string::npos);
    TRVDocument plain(sheet);
    AddLetterTable(plain);
    for (const QString& line : QString::fromStdString(SaveRVF(plain)).split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("cell "))) {
            EXPECT_TRUE(line.endsWith(QLatin1String(" valign=0"))) << line.toStdString();
        }
    TRVDocument bad(sheet);
    std::string wrong = rvf;
    wrong.replace(wrong.find(" rotation=90"), 12, " rotation=45");
    EXPECT_FALSE(LoadRVF(bad, wrong));
    EXPECT_TRUE(bad.IsEmpty());
}

} // namespace
