/*
 * Checks the pixels and colours of the tab painting without a window, by painting into small
 * QImages and reading single pixels back. Line and Greys turn a list of greys into a one-row
 * picture and back, so the blur cases compare as lists of numbers. The highlight and the underline
 * are painted on white and looked at where they must be full, faded or absent.
 */
#include "bookview/BookTabPainting.h"

#include "store/TModule.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace BookTabPainting;

// The grey values of a one-line picture.
QImage Line(std::initializer_list<int> greys) {
    QImage image(int(greys.size()), 1, QImage::Format_ARGB32);
    int x = 0;
    // The alpha takes the grey value too, so a blur that left the alpha out would show.
    for (const int grey : greys)
        image.setPixel(x++, 0, qRgba(grey, grey, grey, grey));
    return image;
}

std::vector<int> Greys(const QImage& image) {
    std::vector<int> greys;
    for (int x = 0; x < image.width(); ++x)
        greys.push_back(qRed(image.pixel(x, 0)));
    return greys;
}

TEST(BookTabPainting, TheBlurAveragesWithTheEdgesRepeated) {
    // Radius 1 averages three pixels, so a lone 255 becomes 85 in three places. At the left edge
    // the pixel stands in for its missing neighbour: (255 + 255 + 0) / 3 = 170. A second pass over
    // 0, 85, 85, 85, 0 gives 28, 56, 85, 56, 28.
    struct Case {
        const char* name;
        QImage image;
        int radius, passes;
        std::vector<int> want;
    } const cases[] = {
        {"a point spreads", Line({0, 0, 255, 0, 0}), 1, 1, {0, 85, 85, 85, 0}},
        {"an edge pixel counts twice", Line({255, 0, 0}), 1, 1, {170, 85, 0}},
        {"two passes spread further", Line({0, 0, 255, 0, 0}), 1, 2, {28, 56, 85, 56, 28}},
        {"radius 0 changes nothing", Line({0, 255}), 0, 2, {0, 255}},
    };
    for (const Case& c : cases) {
        // BlurBitmap works in place, so it gets a copy of the constant case.
        QImage image = c.image;
        BlurBitmap(image, c.radius, c.passes);
        EXPECT_EQ(Greys(image), c.want) << c.name;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), Greys(image)[0]) << c.name << ": the alpha is blurred too";
    }
    // Columns as well as rows.
    QImage square(3, 3, QImage::Format_ARGB32);
    square.fill(Qt::black);
    square.setPixel(1, 1, qRgb(255, 255, 255));
    BlurBitmap(square, 1, 1);
    // One direction leaves 85 and the other 28, at the corner as at the centre.
    EXPECT_EQ(qRed(square.pixel(0, 0)), 255 / 3 / 3);
    EXPECT_EQ(qRed(square.pixel(1, 1)), 255 / 3 / 3);
}

TEST(BookTabPainting, TheHighlightIsSoftAtItsEdges) {
    const QImage picture = HighlightPicture(QSize(30, 14), qRgb(255, 255, 0));
    EXPECT_EQ(qAlpha(picture.pixel(15, 7)), 255);
    EXPECT_LT(qAlpha(picture.pixel(0, 0)), 100);
    EXPECT_LT(qAlpha(picture.pixel(0, 0)), qAlpha(picture.pixel(2, 2)));
    // The softness is in the alpha alone; the corner keeps the full yellow.
    EXPECT_EQ(QColor(picture.pixel(0, 0)).rgb() & 0xFFFFFF, 0xFFFF00u);

    // Blended over white with the default opacity of 140 (of 255).
    QImage canvas(30, 14, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        DrawHighlight(painter, canvas.rect(), false, true, THighlightSettings());
    }
    // Yellow has no blue, so the white's 255 keeps 256 - 140 = 116 parts of 256, which is 115. Red
    // and green stay at 255.
    EXPECT_EQ(canvas.pixel(15, 7), qRgb(255, 255, (116 * 255) / 256));
    EXPECT_GT(qBlue(canvas.pixel(0, 0)), qBlue(canvas.pixel(15, 7)));
}

TEST(BookTabPainting, KindsHaveTheirColoursAndDots) {
    EXPECT_EQ(KindColor(TModuleKind::Commentary, false), RGB(98, 204, 255));
    EXPECT_EQ(KindColor(TModuleKind::ReadingPlan, false), RGB(255, 198, 255));
    EXPECT_EQ(KindColor(TModuleKind::Book, true), TModule::GetKindColor(TModuleKind::Book));
    struct Case {
        TModuleKind kind;
        TMarkedStyle mark;
        int want;
    } const cases[] = {
        {TModuleKind::Dictionary, TMarkedStyle::msExact, 1}, {TModuleKind::Dictionary, TMarkedStyle::msFuzzy, 0},
        {TModuleKind::Commentary, TMarkedStyle::msExact, 3}, {TModuleKind::Commentary, TMarkedStyle::msFuzzy, 2},
        {TModuleKind::Media, TMarkedStyle::msExact, 5},      {TModuleKind::Book, TMarkedStyle::msFuzzy, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DotIndex(c.kind, c.mark), c.want) << int(c.kind);
    // 150 is the first colour's share of 255, which leaves 105 for the second; the equal blues
    // stay at 100.
    EXPECT_EQ(BlendColors(RGB(255, 0, 100), RGB(0, 255, 100), 150), RGB(150, 105, 100));
}

TEST(BookTabPainting, TheUnderlineFadesToTheBackground) {
    QImage canvas(60, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        DrawUnderline(painter, canvas.rect(), RGB(0, 0, 255), RGB(255, 255, 255));
    }
    // The line lies three pixels above the bottom row, here y = 16. The kind colour has no red and
    // the background is full of it, so red tells how far the line has faded.
    const int y = canvas.height() - 1 - 3;
    EXPECT_LT(qRed(canvas.pixel(30, y)), 20) << "the kind colour in the middle";
    EXPECT_GT(qRed(canvas.pixel(3, y)), 230) << "the background at the ends";
    EXPECT_LT(qRed(canvas.pixel(30, y + 1)), 255) << "a wide tab has the second line";
    EXPECT_EQ(canvas.pixel(1, y), qRgb(255, 255, 255));
}

} // namespace
