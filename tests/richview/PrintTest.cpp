// What is printed of a view: a copy of its document without the sections
// the user left out, tables on white when asked; the shown document stays
// as it is.

#include "platform/richview/RVPrint.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richview/TRichView.h"

#include <gtest/gtest.h>

namespace {

// Builds a small chapter in a view, makes print copies of it under different TPrintOptions and
// checks both what each copy holds and that the shown document has not changed. Sections are named
// by checkpoints: the same name stands before and after a section's text, and the options list the
// names. Texts are compared through SaveText, colours directly on the table items.
const QString Header = QStringLiteral("_HEADER_SECTION_");
const QString Footer = QStringLiteral("_FOOTER_SECTION_");

// A chapter as the Bible view shows it: a header between two header marks,
// a coloured table of verses, a footer between two footer marks.
void FillChapter(TRVDocument& doc) {
    doc.AddNamedCheckpoint(Header);
    doc.AddNL(QStringLiteral("John 3"), 0, 0);
    doc.AddNL(QStringLiteral("1 2 3 4"), 0, 0);
    doc.AddNamedCheckpoint(Header);
    // Takes the document's style, so the view must have been given its style sheet before the
    // chapter is filled.
    auto table = std::make_unique<TRVTableItem>(1, 2, doc.Style());
    table->Color = RGB(200, 200, 255);
    table->Cells(0, 0)->Data().AddNL(QStringLiteral("16"), 0, 0);
    table->Cells(0, 1)->Data().AddNL(QStringLiteral("For God so loved"), 0, 0);
    // Only this cell gets a colour of its own, so a copy has both a table's and a cell's colour to
    // turn white.
    table->Cells(0, 1)->Color = RGB(255, 240, 200);
    // The table is moved into the document here; its cells have to be filled before this line.
    doc.AddItem(QStringLiteral("bible_view_table"), std::move(table));
    doc.AddNL(QString(), 0, 0);
    doc.AddNamedCheckpoint(Footer);
    doc.AddNL(QStringLiteral("Next chapter"), 0, 0);
    doc.AddNamedCheckpoint(Footer);
}

class PrintCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.SetStyle(&sheet);
        FillChapter(view.Document());
        view.Format();
    }
    // GetTable gives null for items that are not tables, so the first hit in document order is
    // returned, or null if there is none. The table belongs to the document and must not be used
    // after it.
    static const TRVTableItem* FirstTable(const TRVDocument& doc) {
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (const TRVTableItem* table = doc.GetTable(i))
                return table;
        return nullptr;
    }

    TRVStyle sheet;
    TRichView view;
};

TEST_F(PrintCopyTest, SectionsLeftOutOrKept) {
    // The last two fields say whether the header and the footer should be found in the copy. A
    // name that no checkpoint bears removes nothing.
    const struct {
        QStringList sections;
        bool print;
        bool header, footer;
    } cases[] = {
        {{Header, Footer}, true, true, true},
        {{Header, Footer}, false, false, false},
        {{Footer}, false, true, false},
        {{QStringLiteral("_NOT_THERE_")}, false, true, true},
    };
    for (const auto& c : cases) {
        TPrintOptions options;
        options.Sections = c.sections;
        options.PrintSections = c.print;
        // Each case copies the same view again, so a copy that cut its source would show up later:
        // the second case drops both sections, yet the last expects both.
        const TPrintCopy copy(view, options);
        const QString text = SaveText(copy.View().Document());
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(text.contains(QStringLiteral("John 3")), c.header);
        EXPECT_EQ(text.contains(QStringLiteral("1 2 3 4")), c.header);
        EXPECT_EQ(text.contains(QStringLiteral("Next chapter")), c.footer);
        EXPECT_TRUE(text.contains(QStringLiteral("For God so loved"))) << "the verses are always printed";
    }
    EXPECT_TRUE(SaveText(view.Document()).contains(QStringLiteral("John 3"))) << "the shown document keeps all";
}

TEST_F(PrintCopyTest, TablesOnWhiteOnlyWhenAsked) {
    for (const bool white : {false, true}) {
        TPrintOptions options;
        options.WhiteTables = white;
        const TPrintCopy copy(view, options);
        const TRVTableItem* table = FirstTable(copy.View().Document());
        ASSERT_TRUE(table);
        EXPECT_EQ(table->Color, white ? RGB(255, 255, 255) : RGB(200, 200, 255));
        EXPECT_EQ(table->Cells(0, 1)->Color, white ? RGB(255, 255, 255) : RGB(255, 240, 200));
    }
    // Checked after the white copy was made, so the shown table must have kept its colour through
    // it.
    EXPECT_EQ(FirstTable(view.Document())->Color, RGB(200, 200, 255));
}

} // namespace
