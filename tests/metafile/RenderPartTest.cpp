// A part of a picture drawn alone: the same pixels as that part of the
// whole drawing, also where a blit reads what lies beneath it across the
// part's edge, and beyond the largest picture drawn whole (paper).

#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/MetafileBytes.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace Metafile;

namespace {

// One of each kind of record (hatches, a pattern brush, text, a bitmap, a
// clip region, a world transform, a path), then blits that read the
// destination over what is drawn: a hatched PATINVERT across the middle
// and a bitmap stretched with SRCINVERT over the left half, 64 units a
// pixel. (Qt steps through a stretched bitmap in fixed point from the
// first pixel it draws, on a part the part's edge: where a bitmap's pixel
// is no power of two of the picture's, its edges may fall a pixel apart.)
QByteArray Fixture() {
    using namespace EmfBytes;
    const QByteArray dib =
        EmfBytes::Dib(3, 2, 24, {}, QByteArray::fromHex("0000ffff000000ff0000000000ff00ffffff000000000000"));
    QByteArray r = Brush(20, 2, 0x00A000, 2) + Select(20) +
                   BitBltOf(QRect(30, 140, 340, 21), {}, 0, 0x005A0049) +
                   StretchBltOf(QRect(4, 96, 192, 128), dib, 40, 3, 2, 0x00660046);
    const QByteArray picture = OneOfEach();
    // The blits go before the end record.
    return EmfBytes::Picture(picture.mid(88, picture.size() - 88 - 20) + r, 400, 300);
}

// The largest difference of a channel between the two images (of one size).
int Difference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(int((a.pixel(x, y) >> shift) & 0xFF) -
                                               int((b.pixel(x, y) >> shift) & 0xFF)));
    return most;
}

TEST(RenderPart, IsThatPartOfTheWholeDrawing) {
    const QByteArray wmf = MetafileBytes::WmfOneOfEach(), emf = Fixture();
    const struct {
        const char* Name;
        const QByteArray& Bytes;
        QSize Size;
        QRect Part;
    } cases[] = {
        {"WMF, at its corner", wmf, {400, 300}, {0, 0, 150, 120}},
        {"WMF, odd offsets across the hatch, the text and the region", wmf, {400, 300}, {37, 153, 301, 97}},
        {"WMF, three times larger, across the bitmap", wmf, {1200, 900}, {871, 190, 200, 333}},
        {"EMF, the blits' edges inside the part", emf, {400, 300}, {1, 90, 250, 120}},
        {"EMF, a part cutting the blits", emf, {400, 300}, {101, 151, 99, 31}},
        {"EMF, a size of no whole scale", emf, {537, 403}, {263, 129, 181, 211}},
        {"EMF, one pixel", emf, {400, 300}, {123, 150, 1, 1}},
        {"EMF, a part reaching beyond the picture", emf, {400, 300}, {350, 250, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRefusal why = TRefusal::NoMetafile;
        const QImage part = RenderPart(c.Bytes, c.Size, c.Part, &why);
        EXPECT_EQ(why, TRefusal::None);
        ASSERT_EQ(part.size(), c.Part.size());
        QImage expected(c.Part.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter(&expected).drawImage(-c.Part.topLeft(), Render(c.Bytes, c.Size));
        EXPECT_EQ(Difference(part, expected), 0);
    }
}

// Parts that tile a picture make the whole drawing, and the units of each
// part are the whole's records and the pixels that land on it.
TEST(RenderPart, PartsTileTheWhole) {
    const QByteArray emf = Fixture();
    const QSize size(800, 600);
    TMetafileBudget wholeBudget(MaxWork, 0);
    const QImage whole = RenderWithin(emf, size, wholeBudget);
    ASSERT_FALSE(whole.isNull());
    QImage tiled(size, QImage::Format_ARGB32_Premultiplied);
    tiled.fill(Qt::transparent);
    qint64 units = 0;
    for (int top = 0; top < size.height(); top += 256)
        for (int left = 0; left < size.width(); left += 300) {
            const QRect part = QRect(left, top, 300, 256) & QRect(QPoint(), size);
            TMetafileBudget budget(MaxWork, 0);
            const QImage image = RenderPartWithin(emf, size, part, budget);
            ASSERT_EQ(image.size(), part.size());
            QPainter painter(&tiled);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(part.topLeft(), image);
            EXPECT_LT(budget.Used(), wholeBudget.Used());
            units += budget.Used();
        }
    EXPECT_EQ(Difference(tiled, whole), 0);
    EXPECT_GT(units, wholeBudget.Used());
}

TEST(RenderPart, BeyondTheLargestWholeDrawing) {
    // A picture 8 inches by 1 at 1200 dots an inch: 9600 x 1200 pixels, a
    // black box from 7 to 7.5 inches.
    QByteArray records = MetafileBytes::WmfStart(800, 100, 0x000000);
    records += MetafileBytes::WmfRec(0x041B, {100, 750, 0, 700});
    const QByteArray wmf = MetafileBytes::WmfOf(records, 800, 100, 100, 1);
    const QSize size(9600, 1200);
    TRefusal why = TRefusal::NoMetafile;
    const QImage part = RenderPart(wmf, size, QRect(8300, 500, 1000, 100), &why);
    ASSERT_EQ(part.size(), QSize(1000, 100)) << int(why);
    // The box spans 8400 to 9000.
    EXPECT_EQ(qAlpha(part.pixel(90, 50)), 0);
    EXPECT_EQ(part.pixelColor(110, 50), QColor(Qt::black));
    EXPECT_EQ(part.pixelColor(690, 50), QColor(Qt::black));
    EXPECT_EQ(qAlpha(part.pixel(710, 50)), 0);
    // Beyond the paper's bounds the size is made smaller, as a whole
    // drawing's is beyond its own.
    EXPECT_EQ(BoundedPaperSize(QSize(40000, 5000)), QSize(MaxPaperSide, MaxPaperSide / 8));
    const QSize square = BoundedPaperSize(QSize(12000, 12000));
    EXPECT_LE(qint64(square.width()) * square.height(), MaxPaperPixels);
    EXPECT_EQ(square.width(), square.height());
}

TEST(RenderPart, RefusesAsTheWholeIsRefused) {
    const QByteArray emf = Fixture();
    QByteArray cut = emf.left(emf.size() - 10);
    const QByteArray beyond = MetafileBytes::WmfBeyondTheBudget();
    const struct {
        const char* Name;
        QByteArray Bytes;
        QRect Part;
        TRefusal Refusal;
    } cases[] = {
        {"no metafile", "not a picture", {0, 0, 10, 10}, TRefusal::NoMetafile},
        {"damaged", cut, {0, 0, 10, 10}, TRefusal::Damaged},
        {"beyond the budget in any part", beyond, {0, 0, 10, 10}, TRefusal::TooComplex},
        {"a part wider than a drawing's image", emf, {0, 0, MaxSide + 1, 10}, TRefusal::TooComplex},
        {"a part of more pixels than a drawing's image", emf, {0, 0, 4096, 4097}, TRefusal::TooComplex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRefusal why = TRefusal::None;
        EXPECT_TRUE(RenderPart(c.Bytes, QSize(8000, 6000), c.Part, &why).isNull());
        EXPECT_EQ(why, c.Refusal);
    }
}

TEST(PaperParts, BandsAcrossANarrowPictureSquaresOfAWideOne) {
    EXPECT_TRUE(PaperParts(QSize()).empty());
    EXPECT_EQ(PaperParts(QSize(300, 200)), std::vector<QRect>{QRect(0, 0, 300, 200)});
    EXPECT_EQ(PaperParts(QSize(4016, 6000)),
              (std::vector<QRect>{QRect(0, 0, 4016, 4096), QRect(0, 4096, 4016, 1904)}));
    EXPECT_EQ(PaperParts(QSize(4096 + 10, 100)),
              (std::vector<QRect>{QRect(0, 0, 4096, 100), QRect(4096, 0, 10, 100)}));
    // Every pixel in one part, none beyond the picture.
    const QSize size(9001, 5003);
    qint64 pixels = 0;
    for (const QRect& part : PaperParts(size)) {
        EXPECT_TRUE(QRect(QPoint(), size).contains(part));
        EXPECT_LE(qint64(part.width()) * part.height(), MaxPixels);
        pixels += qint64(part.width()) * part.height();
    }
    EXPECT_EQ(pixels, qint64(size.width()) * size.height());
}

} // namespace
