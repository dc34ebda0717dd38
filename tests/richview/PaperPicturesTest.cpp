// Metafile pictures on paper: drawn for the printer (sharp where the view's
// image scaled up is blocky), a picture beyond the page made to fit it
// whole, in parts that meet without a seam; printed into PDF files and
// read back with pdftoppm.

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVPaperPictures.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/RVWaitingWork.h"
#include "platform/richview/TRichView.h"
#include "tests/richview/WindowPicture.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/PictureWait.h"
#include "tests/support/SlowPictures.h"
#include "tests/support/LargePng.h"
#include "tests/support/TurnedPictures.h"

#include <QBuffer>
#include <QMainWindow>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <map>
#include <gtest/gtest.h>

namespace {

using namespace PdfFiles;
using namespace MetafileBytes;

class PaperPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        view.SetStyle(&style);
    }

    void AddMetafile(const QByteArray& bytes, TRVItemStart start = TRVItemStart::ParaStart) {
        auto picture = std::make_unique<TRVPictureItem>();
        ASSERT_TRUE(picture->LoadFromData(bytes, QStringLiteral("wmf")));
        ASSERT_FALSE(picture->Pixels().Image.isNull());
        picture->Start = start;
        view.Document().AddItem({}, std::move(picture));
    }

    // A PNG at the size it is shown at (none: its own).
    void AddPng(const QByteArray& bytes, QSize shown) {
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = bytes;
        picture->Format = QStringLiteral("png");
        picture->Width = shown.width();
        picture->Height = shown.height();
        picture->Start = TRVItemStart::ParaStart;
        view.Document().AddItem({}, std::move(picture));
    }

    // The view printed into an A4 PDF file (margins of 20 mm).
    QString Print() {
        view.Format();
        TRVPrint print;
        print.AssignSource(view);
        QPrinter printer(QPrinter::HighResolution);
        const QString file = root.filePath(QStringLiteral("paper%1.pdf").arg(++printed));
        ToPdf(printer, file);
        EXPECT_TRUE(print.PrintAll(printer));
        return file;
    }

    QTemporaryDir root;
    TRVStyle style;
    TRichView view;
    int printed = 0;
};

bool Dark(const QImage& page, int x, int y) {
    return qGray(page.pixel(x, y)) < 128;
}

// The dark pixels' bounds within the rows from top to bottom.
QRect InkWithin(const QImage& page, int top, int bottom) {
    QRect ink;
    for (int y = std::max(0, top); y < std::min(bottom, page.height()); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (Dark(page, x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The pixels neither white nor black (an edge's grey) within the box, for
// each of its rows.
double GreyPerRow(const QImage& page, const QRect& box) {
    qint64 grey = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const int g = qGray(page.pixel(x, y));
            grey += g > 40 && g < 215;
        }
    return double(grey) / box.height();
}

// A black disc an inch across: the metafile, and below it the view's image
// of it (96 dpi) as a picture of its own, as every metafile was printed
// before. On paper (read at 600 dpi) the metafile's edge is a pixel or two
// of grey, the image's the grey of its screen pixels scaled up.
TEST_F(PaperPictures, AMetafilePrintsSharpWhereItsScreenImageIsScaledUp) {
    const QByteArray disc = WmfPicture(WmfBrushOf(0, 0x000000) + WmfRec(0x012D, {0}) + WmfPen(5, 0, 0) +
                                           WmfRec(0x012D, {1}) + WmfRec(0x0418, {96, 96, 0, 0}),
                                       96, 96, 2);
    AddMetafile(disc);
    const QImage screen = static_cast<const TRVPictureItem&>(view.Document().GetItem(0)).Pixels().Image;
    view.Document().AddNL(QStringLiteral(" "), 0, 0);
    view.Document().AddPicture({}, screen, 0);
    const QString file = Print();
    // The page's corner, 3 x 4 inches, at 600 dpi.
    constexpr int dpi = 600;
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-W"),
             QString::number(3 * dpi), QStringLiteral("-H"), QString::number(4 * dpi),
             QStringLiteral("-singlefile"), file, file});
    const QImage page(file + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const int top = InkWithin(page, 0, page.height()).top();
    const QRect metafile = InkWithin(page, top, top + dpi + dpi / 20);
    const QRect image = InkWithin(page, metafile.bottom() + dpi / 10, page.height());
    // Both an inch across, the metafile's on 20 mm margins.
    EXPECT_NEAR(metafile.width(), dpi, 8);
    EXPECT_NEAR(metafile.height(), dpi, 8);
    EXPECT_NEAR(image.width(), dpi, 8);
    EXPECT_NEAR(metafile.left() * 25.4 / dpi, 20, 0.5);
    const double sharp = GreyPerRow(page, metafile), scaled = GreyPerRow(page, image);
    EXPECT_LT(sharp, 5);
    EXPECT_GT(scaled, 3 * sharp) << sharp;
}

// A picture wider or taller than the page's printable area (A4 less 20 mm
// margins: 170 x 257 mm), a black box over all of it: printed whole on one
// page, within the area, as large as fits keeping its proportions. The
// taller ones are drawn in parts at 600 dpi (more than 4096 rows), which
// meet without a seam.
TEST_F(PaperPictures, APictureBeyondThePageIsMadeToFitIt) {
    const struct {
        const char* Name;
        int Width, Height; // hundredths of an inch
        bool WidthFits;    // the width, else the height, fills the area
    } cases[] = {
        {"12 x 2 inches", 1200, 200, true},
        {"3 x 14 inches", 300, 1400, false},
        {"12 x 20 inches", 1200, 2000, false},
    };
    constexpr int dpi = 50;
    const double mm = 25.4 / dpi;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        view.Clear();
        AddMetafile(MetafileBytes::Wmf(c.Width, c.Height, 100, 0x000000));
        const QString file = Print();
        EXPECT_EQ(PdfPages(file), 1);
        const QImage page = PdfPicture(file, 1, dpi);
        const QRect ink = InkWithin(page, 0, page.height());
        EXPECT_GE(ink.left() * mm, 19);
        EXPECT_GE(ink.top() * mm, 19);
        EXPECT_LE((ink.right() + 1) * mm, 191);
        EXPECT_LE((ink.bottom() + 1) * mm, 278);
        if (c.WidthFits)
            EXPECT_NEAR(ink.width() * mm, 170, 2);
        else
            EXPECT_NEAR(ink.height() * mm, 257, 10);
        if (c.Width > c.Height)
            EXPECT_NEAR(ink.height(), double(ink.width()) * c.Height / c.Width, 2);
        else
            EXPECT_NEAR(ink.width(), double(ink.height()) * c.Width / c.Height, 2);
        for (int y = ink.top() + 1; y < ink.bottom(); ++y)
            for (int x = ink.left() + 1; x < ink.right(); ++x)
                ASSERT_TRUE(Dark(page, x, y)) << x << "," << y;
    }
}

// What the paper cannot draw prints as before. A polygon whose 2,000 edges
// each cross every row is drawn in the view (a quarter of the budget at 96
// dpi: Qt's rasteriser meets every edge in every row) but is beyond the
// budget at 600 dpi: its view's image is printed. A picture the view could
// not draw (cut short) prints the placeholder.
TEST_F(PaperPictures, WhatPaperCannotDrawPrintsAsBefore) {
    std::vector<std::pair<int, int>> zigzag;
    for (int i = 0; i < 2000; ++i)
        zigzag.push_back({i * 96 / 2000, i % 2 ? 96 : 0});
    const QByteArray costly = WmfPicture(WmfBrushOf(0, 0x0000FF) + WmfRec(0x012D, {0}) + WmfPen(5, 0, 0) +
                                             WmfRec(0x012D, {1}) + WmfPoints(0x0324, zigzag),
                                         96, 96, 2);
    ASSERT_FALSE(Metafile::Render(costly).isNull()) << "the fixture is drawn at 96 dpi";
    ASSERT_TRUE(Metafile::RenderPart(costly, QSize(600, 600), QRect(0, 0, 600, 600)).isNull())
        << "the fixture is beyond the budget at 600 dpi";
    AddMetafile(costly);
    view.Document().AddNL(QStringLiteral(" "), 0, 0);
    const QByteArray disc = MetafileBytes::Wmf(100, 100, 100, 0x000000);
    auto cut = std::make_unique<TRVPictureItem>();
    ASSERT_TRUE(cut->LoadFromData(disc.left(disc.size() - 6), QStringLiteral("wmf")));
    ASSERT_TRUE(cut->Pixels().Image.isNull());
    view.Document().AddItem({}, std::move(cut));
    constexpr int dpi = 100;
    const QImage page = PdfPicture(Print(), 1, dpi);
    // Each an inch square on the left margin, one below the other.
    const int left = int(std::lround(20 / 25.4 * dpi));
    int top = 0;
    while (top < page.height() && qGray(page.pixel(left + dpi / 2, top)) > 250)
        ++top;
    const QColor drawn = page.pixelColor(left + dpi / 2, top + dpi / 2);
    EXPECT_GT(drawn.red(), drawn.green() + 60) << "the view's image, red";
    int below = top + dpi;
    while (below < page.height() && qGray(page.pixel(left + dpi / 2, below)) > 250)
        ++below;
    EXPECT_LT(below - top - dpi, dpi / 2);
    EXPECT_NEAR(qGray(page.pixel(left + dpi / 2, below + dpi / 2)), 224, 8) << "the placeholder";
}

// A picture made smaller to fit the page takes a line of its own at the
// size it was made, the word before it keeps a line of the text's height
// (the line breaking gave that line the picture's height: some 170 pt blank
// above and below the word), and no text is in the PDF file twice (a line
// beginning where a page ends was drawn on that page too, clipped away from
// the eye, found by a search). A4 less 20 mm margins: 170 x 257 mm.
TEST_F(PaperPictures, AFittedPictureTakesItsOwnLineAndNoTextIsPrintedTwice) {
    const struct {
        const char* Name;
        int Width, Height; // hundredths of an inch
        bool OwnLine;      // too wide to stand beside the word
    } cases[] = {
        {"wider than the page", 1200, 800, true},
        {"taller than the page", 1200, 2000, false},
    };
    constexpr int dpi = 50;
    constexpr double topMargin = 20 / 25.4 * 72; // points
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        view.Clear();
        view.Document().AddNL(QStringLiteral("Before"), 0, 0);
        AddMetafile(MetafileBytes::Wmf(c.Width, c.Height, 100, 0x000000), TRVItemStart::Continue);
        view.Document().AddNL(QStringLiteral("After"), 0, 0);
        const QString file = Print();
        const std::vector<TPdfWord> words = PdfWords(file);
        std::map<QString, std::vector<TPdfWord>> found;
        for (const TPdfWord& word : words)
            found[word.Text].push_back(word);
        ASSERT_EQ(found[QStringLiteral("Before")].size(), 1u);
        ASSERT_EQ(found[QStringLiteral("After")].size(), 1u);
        if (!c.OwnLine)
            continue;
        const QRectF before = found[QStringLiteral("Before")][0].Box;
        EXPECT_LT(before.top(), topMargin + 10) << "the word's line is as high as its text";
        // The picture's top: the first row mostly black.
        const QImage page = PdfPicture(file, 1, dpi);
        int top = 0;
        while (top < page.height() && InkWithin(page, top, top + 1).width() < page.width() / 2)
            ++top;
        EXPECT_LT(top * 72.0 / dpi - before.bottom(), 10) << "the picture right below the word";
        EXPECT_LT(found[QStringLiteral("After")][0].Box.top() - (top * 72.0 / dpi + 170 / 25.4 * 72 * c.Height / c.Width),
                  20)
            << "the word after right below the picture at its fitted height";
    }
}

// A picture taller than the room left on a page goes whole onto the next
// page, made to fit it, wherever it stands: alone in its paragraph, after
// text of its paragraph, with text after it on its line. Never cut across
// the page break.
TEST_F(PaperPictures, APictureThatDoesNotFitTheRestOfAPageGoesWholeToTheNext) {
    QImage tall(300, 1400, QImage::Format_RGB32);
    tall.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tall.save(&buffer, "PNG");
    // The text's size matters: the line the picture stands in is as high
    // as the picture and the text's descent and leading, rounded up.
    const struct {
        const char* Name;
        const char* Before; // text of its paragraph before it
        const char* After;  // text after it in its paragraph
        bool Raster;        // a PNG without a set size, else a metafile
        int Points;         // the text's size
    } cases[] = {
        {"alone", "", "", false, 10},
        {"after text", "A picture larger than the page:", "", false, 10},
        {"with text after it", "A picture larger than the page:", " and the text after it.", false, 10},
        {"a PNG with text after it, 12 pt", "A picture larger than the page:", " and the text after it.", true, 12},
        {"a PNG after text, 14 pt", "A picture larger than the page:", "", true, 14},
        {"a PNG alone, 12 pt", "", "", true, 12},
        {"a metafile with text after it, 18 pt", "Larger:", " after it.", false, 18},
    };
    constexpr int dpi = 50;
    const double mm = 25.4 / dpi;
    const QString lines = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ").repeated(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        view.Clear();
        style.TextStyle(0).SetSize(c.Points);
        view.Document().AddNL(lines, 0, 0);
        view.Document().AddNL(QString::fromLatin1(c.Before), 0, 0);
        if (c.Raster) {
            auto picture = std::make_unique<TRVPictureItem>();
            ASSERT_TRUE(picture->LoadFromData(png, QStringLiteral("png")));
            picture->Start = TRVItemStart::Continue;
            view.Document().AddItem({}, std::move(picture));
        } else {
            AddMetafile(MetafileBytes::Wmf(300, 1400, 100, 0x0000FF), TRVItemStart::Continue); // red
        }
        if (*c.After)
            view.Document().AddNL(QString::fromLatin1(c.After), 0, -1);
        const QString file = Print();
        // The red of the picture on each page: on one page alone, whole.
        QRect red;
        int pages = 0;
        for (int n = 1; n <= PdfPages(file); ++n) {
            const QImage page = PdfPicture(file, n, dpi);
            QRect found;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const QColor colour = page.pixelColor(x, y);
                    if (colour.red() > 200 && colour.green() < 80)
                        found |= QRect(x, y, 1, 1);
                }
            if (!found.isEmpty()) {
                ++pages;
                red = found;
                EXPECT_GT(n, 1) << "on the first page: " << found.top() * mm << " to " << (found.bottom() + 1) * mm
                                << " mm";
            }
        }
        EXPECT_EQ(pages, 1);
        EXPECT_GE(red.top() * mm, 19);
        EXPECT_LE((red.bottom() + 1) * mm, 278);
        EXPECT_NEAR(double(red.width()) / red.height(), 3.0 / 14, 0.02) << "whole, its proportions kept";
    }
}

// The pixels of the colour's pictures on the page: their bounds.
QRect ColourWithin(const QImage& page, QColor colour) {
    QRect found;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
                std::abs(pixel.blue() - colour.blue()) < 40)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

// A raster picture is decoded for paper by the picture helper at the size
// the page needs, as the views ask for what they show: one of 10000 x 10000
// (400 MB of pixels, beyond what an image may take in this process) prints
// at the size it is shown at, or made to fit the page at its own size (it
// printed as a grey box); a small one shown larger prints at that size.
TEST_F(PaperPictures, ARasterPictureOfAnySizePrintsInItsBox) {
    const QColor green(40, 200, 60);
    const QByteArray huge = LargePng::Make(10000, 10000, green);
    const struct {
        const char* Name;
        QByteArray Bytes;
        QSize Shown;
        double SideMM; // printed
    } cases[] = {
        {"10000 x 10000 shown at 400 x 400", huge, {400, 400}, 400 * 25.4 / 96},
        {"10000 x 10000 at its own size, made to fit the page", huge, {}, 170},
        {"40 x 40 shown at 200 x 200", LargePng::Make(40, 40, green), {200, 200}, 200 * 25.4 / 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        view.Clear();
        AddPng(c.Bytes, c.Shown);
        const QString file = Print();
        constexpr int dpi = 30;
        const QImage page = PdfPicture(file, 1, dpi);
        ASSERT_FALSE(page.isNull());
        const QRect box = ColourWithin(page, green);
        ASSERT_FALSE(box.isEmpty()) << "no picture on the page";
        EXPECT_NEAR(box.width() * 25.4 / dpi, c.SideMM, 2);
        EXPECT_NEAR(box.height() * 25.4 / dpi, c.SideMM, 2);
        EXPECT_NEAR(box.left() * 25.4 / dpi, 20, 2) << "on the left margin";
    }
}

// A photo stored turned (its Exif orientation) prints upright in the box
// of its upright size: at its own size and at a size set on it.
TEST_F(PaperPictures, APhotoStoredTurnedPrintsUpright) {
    namespace TP = TurnedPictures;
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Format;
        QSize Shown;
        QSize Printed; // pixels at 96 dpi
    } cases[] = {
        {"JPEG turned 90 degrees", TP::TurnedJpeg(TP::FormOf(PictureHelper::TOrientation::Turned90), 64), "jpeg",
         {}, {128, 192}},
        {"JPEG transposed, shown at twice its size",
         TP::TurnedJpeg(TP::FormOf(PictureHelper::TOrientation::Transposed), 64), "jpeg", {256, 384}, {256, 384}},
        {"PNG turned 270 degrees", TP::TurnedPng(TP::FormOf(PictureHelper::TOrientation::Turned270), 64), "png",
         {}, {128, 192}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        view.Clear();
        AddPng(c.Bytes, c.Shown);
        static_cast<TRVPictureItem&>(view.Document().GetItem(0)).Format = QString::fromLatin1(c.Format);
        const QString file = Print();
        constexpr int dpi = 60;
        const QImage page = PdfPicture(file, 1, dpi);
        ASSERT_FALSE(page.isNull());
        QRect box;
        for (const char letter : {'R', 'G', 'B', 'Y'})
            box |= ColourWithin(page, QColor(TP::ColourOf(letter)));
        ASSERT_FALSE(box.isEmpty()) << "no picture on the page";
        EXPECT_NEAR(box.width() * 96.0 / dpi, c.Printed.width(), 4);
        EXPECT_NEAR(box.height() * 96.0 / dpi, c.Printed.height(), 4);
        EXPECT_EQ(TP::Letters(page.copy(box)), TP::UprightLetters);
    }
}

// Six page-wide pictures (each of 3000 x 3000, 36 MB at its own size, which
// A4's width takes at 600 dpi): asked for every page at once (as the
// preview asks), they are held within PaperBytes, drawn as large as fits,
// and serve the copies laid out after (the preview's new layouts) without
// being asked again; printed, they are asked a run of pages at a time, each
// at the printer's resolution; the print component cleared gives them back.
TEST_F(PaperPictures, WhatPaperHoldsIsBoundedAsAWholeAndServesTheNextCopy) {
    std::vector<QColor> colours;
    for (int k = 0; k < 6; ++k) {
        colours.push_back(QColor::fromHsv(k * 60, 220, 220));
        AddPng(LargePng::Make(3000, 3000, colours.back()), QSize());
    }
    view.Format();
    TRVPrint print;
    print.AssignSource(view);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = root.filePath(QStringLiteral("six.pdf"));
    ToPdf(printer, file);
    print.FormatPages(printer);
    ASSERT_TRUE(print.AskPictures(printer));
    EXPECT_LE(print.PictureBytes(), RVPaper::PaperBytes);
    EXPECT_GT(print.PictureBytes(), RVPaper::PaperBytes / 2) << "drawn as large as fits";
    const qint64 before = PicturesDrawn();
    print.AssignSource(view);
    print.FormatPages(printer);
    ASSERT_TRUE(print.AskPictures(printer));
    EXPECT_EQ(PicturesDrawn(), before) << "asked again";
    const qint64 pixels = PictureHelper::Counts().PixelBytes;
    ASSERT_TRUE(print.PrintAll(printer));
    EXPECT_GE(PictureHelper::Counts().PixelBytes - pixels, 6LL * 3000 * 3000 * 4)
        << "each page's picture at the printer's resolution";
    EXPECT_LE(print.PictureBytes(), RVPaper::PaperBytes);
    ASSERT_EQ(PdfPages(file), 6);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        constexpr int dpi = 20;
        const QRect box = ColourWithin(PdfPicture(file, k + 1, dpi), colours[size_t(k)]);
        EXPECT_NEAR(box.width() * 25.4 / dpi, 170, 3);
    }
    print.Clear();
    EXPECT_EQ(print.PictureBytes(), 0);
}

// However many pictures there are (a hundred of 600 x 600, each on a page
// of its own), what paper holds of them stays within PaperBytes: asked for
// every page at once they are drawn smaller than the layout (a hundred at
// their own size would take 137 MB), printed they are asked in runs of
// pages, each picture at its own pixels.
TEST_F(PaperPictures, ManyPicturesAreHeldWithinTheBoundAtAnyCount) {
    constexpr int count = 100;
    for (int k = 0; k < count; ++k)
        AddPng(LargePng::Make(600, 600, QColor::fromHsv(k * 3, 200, 100 + k)), QSize());
    view.Format();
    TRVPrint print;
    print.AssignSource(view);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = root.filePath(QStringLiteral("many.pdf"));
    ToPdf(printer, file);
    print.FormatPages(printer);
    ASSERT_TRUE(print.AskPictures(printer));
    EXPECT_LE(print.PictureBytes(), RVPaper::PaperBytes);
    EXPECT_GT(print.PictureBytes(), RVPaper::PaperBytes / 2) << "drawn as large as fits";
    const qint64 pixels = PictureHelper::Counts().PixelBytes;
    ASSERT_TRUE(print.PrintAll(printer));
    EXPECT_GE(PictureHelper::Counts().PixelBytes - pixels, qint64(count) * 600 * 600 * 4) << "at their own pixels";
    EXPECT_LE(print.PictureBytes(), RVPaper::PaperBytes);
    EXPECT_EQ(PdfPages(file), count);
}

// A print of pages in more than one run: a Cancel while a later run's
// pictures are waited for (the first run's pages printed) makes no file,
// and leaves a file of that name as it was.
TEST_F(PaperPictures, ACancelOfALaterRunMakesNoFile) {
    for (int k = 0; k < 3; ++k)
        AddPng(LargePng::Make(3000, 3000, QColor::fromHsv(k * 100, 200, 200)), QSize()); // 36 MB each, a page each
    auto picture = std::make_unique<TRVPictureItem>();
    picture->Data = SlowPictures::Marked(MetafileBytes::Wmf(100, 100, 100, 0x000000), "hang");
    picture->Format = QStringLiteral("wmf");
    view.Document().AddItem({}, std::move(picture)); // beside the third
    view.Format();
    QWidget window;
    window.show();
    const qint64 pixels = PictureHelper::Counts().PixelBytes;
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& dialog) {
        // Once the first run's two pictures came.
        if (PictureHelper::Counts().PixelBytes - pixels >= 2LL * 3000 * 3000 * 4)
            if (auto* button = dialog.findChild<QPushButton*>())
                button->click();
    }));
    const QString file = root.filePath(QStringLiteral("older.pdf"));
    {
        QFile older(file);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    TRVPrint print;
    print.Window = &window;
    print.AssignSource(view);
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, file);
    EXPECT_FALSE(print.PrintAll(printer));
    QFile older(file);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{QStringLiteral("older.pdf")}) << "no part left";
    EXPECT_EQ(printer.outputFileName(), file);
}

// Paper's pictures are asked all at once, as the writers ask theirs: as many
// helpers draw them together as may run, the rest queued for them (six
// pictures still being drawn are on their way together), and a Cancel gives
// every one up.
TEST_F(PaperPictures, PicturesAreAskedOfSeveralHelpersAtOnce) {
    constexpr int count = 6;
    for (int k = 0; k < count; ++k) {
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = SlowPictures::Marked(MetafileBytes::Wmf(100, 100, 100, 0x000010 * k), "hang");
        picture->Format = QStringLiteral("wmf");
        picture->Start = TRVItemStart::ParaStart;
        view.Document().AddItem({}, std::move(picture));
    }
    view.Format();
    QWidget window;
    window.show();
    // The count is this print's alone: a picture an earlier print gave up
    // is on its way until the thread that served it has ended its helper,
    // which a loaded machine may not have done yet (the count then fell
    // below a mark taken now, and never came back to it).
    const auto nothingOnItsWay = [] { return PictureHelper::Counts().OnTheirWay == 0; };
    ASSERT_TRUE(WaitUntil(nothingOnItsWay));
    int most = 0;
    QElapsedTimer waited;
    waited.start();
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& dialog) {
        most = std::max(most, PictureHelper::Counts().OnTheirWay);
        // Once more than one is on their way (asked one at a time, never
        // more than one is; on a loaded machine a helper may be found hung
        // before all six are seen together), Cancel.
        if (most >= 2 || waited.elapsed() > 60'000)
            if (auto* button = dialog.findChild<QPushButton*>())
                button->click();
    }));
    TRVPrint print;
    print.Window = &window;
    print.AssignSource(view);
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, root.filePath(QStringLiteral("together.pdf")));
    print.FormatPages(printer);
    EXPECT_FALSE(print.AskPictures(printer));
    EXPECT_GE(most, 2) << "asked one at a time";
    EXPECT_TRUE(WaitUntil(nothingOnItsWay)) << "given up";
}

// The pictures paper needs are asked before it is painted, with the window
// answering: one still being drawn (the view left it on its way) is
// printed whole; one that does not come is waited for behind a progress
// dialog whose Cancel, like the window's close, prints nothing (no file).
TEST_F(PaperPictures, SlowPicturesAreWaitedForAndACancelOrACloseMakesNoFile) {
    enum class THow { Waited, Cancel, Close };
    const struct {
        const char* Name;
        const char* Mark;
        THow How;
    } cases[] = {
        {"still being drawn", "slow 300", THow::Waited},
        {"Cancel", "hang", THow::Cancel},
        {"the window closed", "hang", THow::Close},
    };
    const SlowPictures::TStillBeingDrawn onTheirWay;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        view.Clear();
        auto picture = std::make_unique<TRVPictureItem>();
        const QByteArray bytes = SlowPictures::Marked(MetafileBytes::Wmf(100, 100, 100, 0x000000), c.Mark);
        if (c.How == THow::Waited) {
            picture->LoadFromData(bytes, QStringLiteral("wmf")); // left on its way
        } else {
            picture->Data = bytes;
            picture->Format = QStringLiteral("wmf");
        }
        view.Document().AddItem({}, std::move(picture));
        view.Format();
        QWidget window;
        window.show();
        TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& dialog) {
            if (c.How == THow::Close)
                window.close();
            else if (auto* button = dialog.findChild<QPushButton*>(); button && c.How == THow::Cancel)
                button->click();
        }));
        TRVPrint print;
        print.Window = &window;
        print.AssignSource(view);
        QPrinter printer(QPrinter::HighResolution);
        const QString file = root.filePath(QStringLiteral("slow%1.pdf").arg(++printed));
        ToPdf(printer, file);
        const bool printedIt = print.PrintAll(printer);
        EXPECT_EQ(printedIt, c.How == THow::Waited);
        EXPECT_EQ(QFileInfo::exists(file), c.How == THow::Waited);
        if (c.How != THow::Waited)
            continue;
        // An inch of black on the left margin.
        const QImage page = PdfPicture(file, 1, 50);
        const QRect ink = InkWithin(page, 0, page.height());
        EXPECT_NEAR(ink.width(), 50, 2);
        EXPECT_NEAR(ink.height(), 50, 2);
    }
}

} // namespace

namespace {

// The box of the red pixels of a picture (each channel within 40 of it).
QRect RedBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 215 && qGreen(pixel) < 40 && qBlue(pixel) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A widget that paints a page of a print copy, as a page shown on screen
// would be painted.
class TPageWidget : public QWidget {
public:
    explicit TPageWidget(QTextDocument& copy) : FCopy(copy) { setFixedSize(420, 300); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        FCopy.drawContents(&painter, QRectF(rect()));
    }

private:
    QTextDocument& FCopy;
};

} // namespace

// Paper's pictures land on the device pixels of their place wherever a page
// is painted: on an image of twice the pixels, on a widget placed inside a
// window (below a tool bar, beside a margin), and in the print preview at
// twice the pixels. A page painted so used to have its picture where a
// printer's page has it, shifted by the widget's place and not scaled.
TEST_F(PaperPictures, APagePaintedOnScreenHasItsPicturesInTheirPlace) {
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    view.Document().AddNL(QStringLiteral("Before the picture"), 0, 0);
    auto picture = std::make_unique<TRVPictureItem>();
    ASSERT_TRUE(picture->LoadFromData(png, QStringLiteral("png")));
    picture->Width = 120;
    picture->Height = 80;
    view.Document().AddItem({}, std::move(picture));
    view.Document().AddNL(QStringLiteral("After the picture"), 0, 0);
    view.Format();

    // The print copy with its pictures asked for twice the layout's pixels.
    const std::unique_ptr<QTextDocument> copy = view.CreatePrintDocument();
    copy->setPageSize(QSizeF(400, 600));
    TWaitingWork waiting(nullptr);
    ASSERT_TRUE(RVPaper::AskPictures(*copy, 2, 0, 0, waiting, true));
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        copy->drawContents(&painter, QRectF(page.rect()));
    }
    const QRect place = RedBox(page);
    ASSERT_EQ(place.size(), QSize(120, 80)) << "the page at its own pixels";

    QImage twice(800, 600, QImage::Format_RGB32);
    twice.setDevicePixelRatio(2);
    twice.fill(Qt::white);
    {
        QPainter painter(&twice);
        copy->drawContents(&painter, QRectF(page.rect()));
    }
    twice.setDevicePixelRatio(1);
    EXPECT_EQ(RedBox(twice), QRect(place.topLeft() * 2, place.size() * 2)) << "an image of twice the pixels";

    QMainWindow window;
    window.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Tool"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(37, 23, 0, 0);
    auto* pageWidget = new TPageWidget(*copy);
    layout->addWidget(pageWidget, 0, Qt::AlignLeft | Qt::AlignTop);
    window.setCentralWidget(central);
    window.resize(600, 450);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return pageWidget->isVisible() && pageWidget->mapTo(&window, QPoint()).y() > 23; }));
    const QPoint at = pageWidget->mapTo(&window, QPoint());
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        EXPECT_EQ(RedBox(WindowPicture(window, ratio)),
                  QRect((place.topLeft() + at) * ratio, place.size() * ratio))
            << "a widget inside a window";
    }

    // The program's preview: the pages painted by the print component,
    // shown by Qt's preview widget, at one and at twice the pixels.
    TRVPrint print;
    print.AssignSource(view);
    QPrinter printer(QPrinter::HighResolution);
    QMainWindow previewWindow;
    previewWindow.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Tool"));
    auto* preview = new QPrintPreviewWidget(&printer, &previewWindow);
    previewWindow.setCentralWidget(preview);
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, preview,
                     [&print](QPrinter* shown) { print.PaintPreview(*shown); });
    previewWindow.resize(700, 900);
    previewWindow.show();
    ASSERT_TRUE(print.AskPictures(printer));
    preview->updatePreview();
    preview->fitInView();
    QCoreApplication::processEvents();
    const QRect once = RedBox(WindowPicture(previewWindow, 1));
    const QRect both = RedBox(WindowPicture(previewWindow, 2));
    ASSERT_FALSE(once.isEmpty());
    // Qt's preview scales the page's pixels to the zoom: a pixel's leeway.
    EXPECT_NEAR(both.left(), 2 * once.left(), 2);
    EXPECT_NEAR(both.top(), 2 * once.top(), 2);
    EXPECT_NEAR(both.width(), 2 * once.width(), 3);
    EXPECT_NEAR(both.height(), 2 * once.height(), 3);
    EXPECT_NEAR(2 * once.width(), 3 * once.height(), 6) << "its proportions";
}
