// The print component: pages as laid out, page ranges, copies collated or
// not, margins and mirror margins measured on the printed pictures, and
// controls printed as pictures; all printed into PDF files.

#include "foundation/ui/ovLabelCheckBox.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichView.h"
#include "tests/support/PdfFiles.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace PdfFiles;

// Lays out a rich text document in a view, prints it through TRVPrint into a PDF in a temporary
// folder and reads that PDF back, either as the text of its pages or as the span of ink in
// millimetres. A test fills the fixture's view, formats it, hands it to the component with
// AssignSource and points a printer at a file, in that order, before it prints. Page counts are
// read from the component only after printing, and are compared with what the file holds.
class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so nothing is printed without a
        // folder to print into.
        ASSERT_TRUE(root.isValid());
        style.TextStyles().at(0).SetSize(12);
        view.SetStyle(&style);
    }

    // Paragraphs "Line N" in a 12-point style: a few pages of A4.
    void FillLines(int count) {
        TRVDocument& document = view.Document();
        for (int i = 1; i <= count; ++i)
            document.AddNL(QStringLiteral("Line%1").arg(i), 0, 0);
        view.Format();
    }

    QString PdfFile(const QString& name) const { return root.filePath(name + QStringLiteral(".pdf")); }

    QTemporaryDir root;
    // Declared before the view, so it is destroyed after it: the view is given this object's
    // address in SetUp.
    TRVStyle style;
    TRichView view;
};

TEST_F(PrintFixture, PrintsThePagesItLaysOut) {
    FillLines(150);
    TRVPrint print;
    print.AssignSource(view);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = PdfFile(QStringLiteral("all"));
    ToPdf(printer, file);
    ASSERT_TRUE(print.PrintAll(printer));
    // At least three pages, so that the first and the last page checked below are not neighbours.
    ASSERT_GT(print.PagesCount(), 2);
    EXPECT_EQ(PdfPages(file), print.PagesCount());
    const QStringList pages = PdfPageTexts(file);
    ASSERT_EQ(pages.size(), print.PagesCount());
    // "Line1" also begins "Line10" to "Line19" and "Line100" onwards, so a newline or a space has
    // to follow it for the match to mean the first line.
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Line1\n")) ||
                pages.first().contains(QStringLiteral("Line1 ")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Line150")));
}

TEST_F(PrintFixture, PageRangesAndCopies) {
    FillLines(150);
    TRVPrint print;
    print.AssignSource(view);
    // Each page tells its number in the header hook.
    print.OnPagePrepaint = [](QPainter& painter, int page, const QRectF& pageRect, const QRectF& area) {
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        // As wide as the print area and area.top() high from the page's top, with the text at its
        // bottom: on a page starting at 0 the label ends where the print area begins.
        painter.drawText(QRectF(area.left(), pageRect.top(), area.width(), area.top()),
                         Qt::AlignBottom | Qt::AlignLeft, QStringLiteral("PAGE%1").arg(page));
    };
    struct Case {
        const char* name;
        int copies;
        bool collate;
        int first, last;
        // The label each printed page must hold, in paper order; an empty list stands for the
        // whole document, not for no pages.
        std::vector<const char*> expected;
    };
    // Two copies of pages 1 to 2 give 1, 2, 1, 2 when collated and 1, 1, 2, 2 when not.
    const Case cases[] = {
        {"range", 1, true, 2, 3, {"PAGE2", "PAGE3"}},
        {"beyond", 1, true, 0, 99, {}},
        {"collated", 2, true, 1, 2, {"PAGE1", "PAGE2", "PAGE1", "PAGE2"}},
        {"uncollated", 2, false, 1, 2, {"PAGE1", "PAGE1", "PAGE2", "PAGE2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        // The case's name is also its file's name, so names must differ or one case would print
        // over another's file.
        const QString file = PdfFile(QString::fromLatin1(c.name));
        ToPdf(printer, file);
        ASSERT_TRUE(print.Print(printer, QStringLiteral("Orvanto"), c.copies, c.collate, c.first, c.last));
        const QStringList pages = PdfPageTexts(file);
        if (c.expected.empty()) {
            EXPECT_EQ(pages.size(), print.PagesCount()); // 0..99: every page
            continue;
        }
        // Fatal, because the loop below indexes the expected labels by the number of pages found.
        ASSERT_EQ(size_t(pages.size()), c.expected.size());
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(pages[i].contains(QString::fromLatin1(c.expected[size_t(i)]))) << i;
    }
}

TEST_F(PrintFixture, MarginsAndMirrorMarginsOnPaper) {
    // Lines as wide as the print area, in small letters: the ink spans the
    // area up to a letter's width.
    style.TextStyles().at(0).SetSize(5);
    TRVDocument& document = view.Document();
    for (int i = 0; i < 120; ++i)
        document.AddNL(QString(400, u'M'), 0, 0);
    view.Format();
    TRVPrint print;
    print.LeftMarginMM = 40;
    print.RightMarginMM = 10;
    print.MirrorMargins = true;
    print.AssignSource(view);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = PdfFile(QStringLiteral("margins"));
    ToPdf(printer, file);
    ASSERT_TRUE(print.PrintAll(printer));
    ASSERT_GE(print.PagesCount(), 2);
    // A pixel is 25.4 / 100, about 0.25 mm, well below the tolerances used here.
    constexpr int dpi = 100;
    const auto [left1, right1] = InkColumnsMM(PdfPicture(file, 1, dpi), dpi);
    const auto [left2, right2] = InkColumnsMM(PdfPicture(file, 2, dpi), dpi);
    EXPECT_NEAR(left1, 40, 1.5);
    // A4 is 210 mm wide, so the ink of page 1 should run from 40 to 200 mm and that of page 2 from
    // 10 to 170 mm. The right side is allowed more, as a line may end short of the edge by part of
    // a letter.
    EXPECT_NEAR(210 - right1, 10, 2.5);
    EXPECT_NEAR(left2, 10, 1.5); // even pages: the margins swap
    EXPECT_NEAR(210 - right2, 40, 2.5);
}

TEST_F(PrintFixture, ControlsPrintAsPicturesOfThemselves) {
    auto* box = new TLabelCheckBox(QStringLiteral("Done reading"), &view);
    box->resize(200, 24);
    box->SetChecked(true);
    view.Document().AddControl(QStringLiteral("done"), box, 0);
    view.Format();
    TRVPrint print;
    print.AssignSource(view);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = PdfFile(QStringLiteral("control"));
    ToPdf(printer, file);
    ASSERT_TRUE(print.PrintAll(printer));
    constexpr int dpi = 100;
    const auto [left, right] = InkColumnsMM(PdfPicture(file, 1, dpi), dpi);
    // No margin is set in this test, so the 20 mm come from the component's own defaults.
    EXPECT_NEAR(left, 20, 1.5); // the glyph at the picture's left edge
    EXPECT_GT(right, 40);       // and the caption beside it
}

} // namespace
