// WMF records drawn where GDI's rules put them: a picture of 400 x 300
// pixels (units at 96 an inch) for each record kind, its pixels checked on
// the drawing and off it.

#include "platform/metafile/Metafile.h"
#include "tests/support/BudgetFiles.h"
#include "tests/support/MetafileBytes.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Metafile;
using namespace MetafileBytes;

namespace WmfPlayerTests {
namespace {

// Colours as GDI writes them in a record, red in the low byte and blue in the high one. The
// bitmaps built with Dib24 take their pixels the other way round: 0xFF0000 is blue for a pen or a
// brush and red in a bitmap, so these constants must not be used for bitmap pixels.
constexpr quint32 Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;
constexpr int Width = 400, Height = 300;

// Any coverage counts, however faint, and so does opaque white: a pixel is empty only where its
// alpha is 0, where nothing was drawn.
bool Inked(const QImage& image, QPoint at) {
    return qAlpha(image.pixel(at)) != 0;
}

// SELECTOBJECT takes a slot of the picture's object table, not a handle. Each object created goes
// into the lowest free slot, so the number to pass follows from how many pens, brushes, fonts and
// regions the records have created before.
QByteArray Select(int object) {
    return WmfRec(0x012D, {object});
}

// A black pen 5 units wide (object 0) and a red brush (object 1) selected.
QByteArray PenAndBrush() {
    // The order of creation gives the slots: the pen takes 0, the brush 1. An object that a case
    // creates after this prefix is therefore number 2, as the regions selected or painted below
    // are.
    return WmfPen(0, 5, 0) + Select(0) + WmfBrushOf(0, Red) + Select(1);
}

// No pen (object 0) and a red brush (object 1).
QByteArray NoPenRedBrush() {
    // Pen style 5 is PS_NULL. It still takes slot 0, so the slots are those of PenAndBrush, and
    // the edges seen are the brush's or the clipping's alone, with no outline to widen them.
    return WmfPen(5, 0, 0) + Select(0) + WmfBrushOf(0, Red) + Select(1);
}

// WMF records hold their parameters in the reverse of the GDI call's order, hence bottom, right,
// top, left. Rectangles, ellipses and the two clip rectangle records share this layout, so one
// helper serves them all.
QByteArray Box(int function, int left, int top, int right, int bottom) {
    return WmfRec(function, {bottom, right, top, left});
}

// ARC, PIE or CHORD in the box 10,10-390,290 from the radial through start
// to the one through end.
QByteArray Arcish(int function, QPoint start, QPoint end) {
    // Reversed like Box: the end point comes first, then the start, then the bounding box, each
    // with y before x. Swapping start and end would draw the rest of the ellipse, as the direction
    // is counter-clockwise.
    return WmfRec(function, {end.y(), end.x(), start.y(), start.x(), 290, 390, 10, 10});
}

// The point of the ellipse in the box 10,10-390,290 at the angle (degrees,
// counter-clockwise from the right).
QPoint OnEllipse(double degrees) {
    // The box has its centre at 200,150 and half axes of 190 and 140. The sine is subtracted
    // because y grows downward: 180 degrees gives 10,150 at the left, and 270 gives 200,290 at the
    // bottom.
    const double a = degrees * 3.14159265358979 / 180;
    return QPoint(int(std::lround(200 + 190 * std::cos(a))), int(std::lround(150 - 140 * std::sin(a))));
}

// A five-pointed star round 200,150 drawn as one closed line that crosses itself. Its middle is
// wound round twice, so the alternate rule leaves it empty and the winding rule fills it, which
// tells the two fill modes apart.
QByteArray Star(int function) {
    std::vector<std::pair<int, int>> points;
    // Every second corner in turn: 0, 2, 4, 1, 3. Taken in plain order the corners would make a
    // convex pentagon, filled alike by both rules. The first corner is 200,30 at the top, the next
    // 271,247 at the lower right.
    for (int k : {0, 2, 4, 1, 3}) {
        const double a = (-90 + 72 * k) * 3.14159265358979 / 180;
        points.push_back(
            {int(std::lround(200 + 120 * std::cos(a))), int(std::lround(150 + 120 * std::sin(a)))});
    }
    return WmfPoints(function, points);
}

// The colour within a little of another (a bitmap scaled smoothly).
bool Near(const QColor& a, const QColor& b) {
    // Alpha is compared as well, so black does not match a pixel where nothing was drawn, though
    // both have red, green and blue of 0. A difference of 3 in a channel still passes, 4 does not.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3 && std::abs(a.alpha() - b.alpha()) <= 3;
}

// One picture and what must hold of it. An empty list checks nothing, and the last two may be left
// off a case. InkedAt asks only for some ink, whatever its colour; Colours also fixes the colour
// and the opacity.
struct TPixelCase {
    const char* Name;
    QByteArray Records;
    std::vector<QPoint> InkedAt;
    std::vector<QPoint> EmptyAt;
    std::vector<std::pair<QPoint, QColor>> Colours = {};
    // A colour a point must not have (a blend of the bitmap's pixels).
    std::vector<std::pair<QPoint, QColor>> Unlike = {};
};

// Each case is a picture of its own, so object slots, modes and clipping start anew and the order
// of the table does not matter. A case that needs a state must set it in its own records.
TEST(WmfPlayer, DrawsEachRecordWhereGdiPutsIt) {
    const QPoint centre(200, 150);
    // Two squares with a gap from 150 to 250 between them, so a point at 200,100 shows whether the
    // region's parts are used or only its bounds. Its slot depends on where a case puts it: 2
    // after a pen and a brush, 0 where it comes first.
    const QByteArray region = WmfRegion({{50, 50, 150, 150}, {250, 50, 350, 150}});
    // Rows are given from the top. Stretched from 2 x 2 to 200 x 200 at 100,50, each pixel covers
    // 100 units, so the colours meet at x = 200 and y = 150: column 199 is still the left pixel's,
    // column 200 the right one's.
    const QByteArray dib = Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
    // All 64 pixels are the same red, so the expected colour does not depend on where the
    // pattern's tiles start.
    QByteArray pattern = WmfRecWith(
        0x0142, {5, 0}, Dib24(std::vector<std::vector<quint32>>(8, std::vector<quint32>(8, 0xFF0000))));
    // Right and bottom edges lie outside a box: 100,50 to 300,250 ends at column 299 and row 249.
    // A pen of even width has its extra row above the line. A window of 40 x 30 makes a unit 10
    // pixels, so a pen of 10 units at y = 15 covers about rows 100 to 200. With origin 300 and
    // extent -300 a logical y lands on row 300 - y, so a box from 0 to 100 fills the lowest
    // hundred rows.
    const TPixelCase cases[] = {
        {"POLYLINE: never filled",
         PenAndBrush() + WmfPoints(0x0325, {{50, 50}, {200, 250}, {350, 50}}),
         {{125, 150}, {275, 150}},
         {{200, 100}, {200, 200}}},
        {"ARC: counter-clockwise from the top round the left to the right",
         PenAndBrush() + Arcish(0x0817, {200, 10}, {390, 150}),
         {OnEllipse(180), OnEllipse(270), OnEllipse(135), OnEllipse(-30)},
         {OnEllipse(45), OnEllipse(20), centre}},
        {"PIE: the quarter from the right to the top",
         PenAndBrush() + Arcish(0x081A, {390, 150}, {200, 10}),
         {{260, 100}},
         {{140, 200}, {260, 200}, {140, 100}},
         {{{260, 100}, Qt::red}}},
        {"CHORD: the side holding the centre",
         PenAndBrush() + Arcish(0x0830, {200, 10}, {390, 150}),
         {centre, {60, 150}},
         {{320, 70}},
         {{centre, Qt::red}}},
        {"ELLIPSE",
         PenAndBrush() + Box(0x0418, 100, 50, 300, 250),
         {centre},
         {{110, 60}},
         {{centre, Qt::red}}},
        {"ROUNDRECT: its corners round",
         PenAndBrush() + WmfRec(0x061C, {100, 100, 250, 300, 50, 100}),
         {centre, {200, 52}},
         {{102, 52}},
         {{centre, Qt::red}}},
        {"RECTANGLE",
         PenAndBrush() + Box(0x041B, 100, 50, 300, 250),
         {centre, {100, 150}},
         {{50, 150}},
         {{centre, Qt::red}}},
        {"POLYGON, alternate: a star's middle empty", PenAndBrush() + Star(0x0324), {{200, 50}}, {centre}},
        {"POLYGON, winding: a star's middle filled",
         PenAndBrush() + WmfRec(0x0106, {2}) + Star(0x0324),
         {centre},
         {},
         {{centre, Qt::red}}},
        {"POLYPOLYGON: two squares, the gap empty",
         NoPenRedBrush() +
             WmfRecWith(0x0538,
                        {2, 4, 4, 50, 50, 150, 50, 150, 150, 50, 150, 250, 50, 350, 50, 350, 150, 250, 150},
                        {}),
         {{100, 100}, {300, 100}},
         {{200, 100}}},
        {"MOVETO, LINETO",
         PenAndBrush() + WmfRec(0x0214, {0, 0}) + WmfRec(0x0213, {300, 400}),
         {centre},
         {{300, 50}}},
        {"SETPIXEL",
         WmfRec(0x041F, {int(Blue & 0xFFFF), int(Blue >> 16), 5, 5}),
         {{5, 5}},
         {{7, 7}},
         {{{5, 5}, Qt::blue}}},
        {"pen 0 is a pixel wide",
         WmfPen(0, 0, 0) + Select(0) + WmfRec(0x0214, {150, 0}) + WmfRec(0x0213, {150, 400}),
         {{200, 150}},
         {{200, 153}, {200, 147}}},
        {"a 1-pixel line at y = 150 fills row 150 in the pen's colour, not the rows beside",
         WmfPen(0, 1, Blue) + Select(0) + WmfRec(0x0214, {150, 0}) + WmfRec(0x0213, {150, 400}),
         {},
         {{200, 149}, {200, 151}},
         {{{200, 150}, Qt::blue}}},
        {"a 3-pixel line at y = 150 fills rows 149 to 151",
         WmfPen(0, 3, Blue) + Select(0) + WmfRec(0x0214, {150, 0}) + WmfRec(0x0213, {150, 400}),
         {},
         {{200, 148}, {200, 152}},
         {{{200, 149}, Qt::blue}, {{200, 150}, Qt::blue}, {{200, 151}, Qt::blue}}},
        {"a 2-pixel line at y = 150 fills rows 149 and 150",
         WmfPen(0, 2, Blue) + Select(0) + WmfRec(0x0214, {150, 0}) + WmfRec(0x0213, {150, 400}),
         {},
         {{200, 148}, {200, 151}},
         {{{200, 149}, Qt::blue}, {{200, 150}, Qt::blue}}},
        {"RECTANGLE, a 1-pixel pen: outline on the first and last pixels inside, whole corners",
         WmfPen(0, 1, Blue) + Select(0) + WmfBrushOf(0, Red) + Select(1) + Box(0x041B, 100, 50, 300, 250),
         {},
         {{200, 49}, {200, 250}, {99, 150}, {300, 150}},
         {{{200, 50}, Qt::blue},
          {{200, 249}, Qt::blue},
          {{100, 150}, Qt::blue},
          {{299, 150}, Qt::blue},
          {{100, 50}, Qt::blue},
          {{299, 249}, Qt::blue},
          {{200, 51}, Qt::red},
          {{200, 248}, Qt::red},
          {{101, 150}, Qt::red},
          {{298, 150}, Qt::red}}},
        {"a geometric pen's width in logical units",
         WmfRec(0x020C, {30, 40}) + WmfPen(0, 10, 0) + Select(0) + WmfRec(0x0214, {15, 0}) +
             WmfRec(0x0213, {15, 40}),
         {{200, 110}, {200, 190}},
         {{200, 95}, {200, 205}}},
        {"PS_NULL and BS_NULL draw nothing",
         WmfPen(5, 9, 0) + Select(0) + WmfBrushOf(1, 0) + Select(1) + Box(0x041B, 100, 50, 300, 250),
         {},
         {centre, {100, 150}}},
        {"PS_INSIDEFRAME within the box",
         WmfPen(6, 20, 0) + Select(0) + Box(0x041B, 100, 100, 300, 200),
         {{105, 150}},
         {{95, 150}}},
        {"the window turned upward",
         NoPenRedBrush() + WmfRec(0x020B, {300, 0}) + WmfRec(0x020C, {-300, 400}) +
             Box(0x041B, 0, 0, 100, 100),
         {{50, 250}},
         {{50, 50}}},
        {"INTERSECTCLIPRECT",
         NoPenRedBrush() + Box(0x0416, 100, 100, 200, 200) + Box(0x041B, 0, 0, 400, 300),
         {{150, 150}},
         {{50, 50}, {250, 250}}},
        {"EXCLUDECLIPRECT",
         NoPenRedBrush() + Box(0x0415, 100, 100, 200, 200) + Box(0x041B, 0, 0, 400, 300),
         {{50, 50}, {250, 250}},
         {{150, 150}}},
        {"SELECTCLIPREGION",
         NoPenRedBrush() + region + WmfRec(0x012C, {2}) + Box(0x041B, 0, 0, 400, 300),
         {{100, 100}, {300, 100}},
         {{200, 100}, {100, 200}}},
        {"SAVEDC, RESTOREDC: the clipping taken back",
         NoPenRedBrush() + WmfRec(0x001E) + Box(0x0416, 100, 100, 200, 200) + WmfRec(0x0127, {0xFFFF}) +
             Box(0x041B, 0, 0, 400, 300),
         {{50, 50}, {150, 150}},
         {}},
        {"FILLREGION",
         region + WmfBrushOf(0, Red) + WmfRec(0x0228, {0, 1}),
         {{100, 100}, {300, 100}},
         {{200, 100}},
         {{{100, 100}, Qt::red}}},
        {"FRAMEREGION: the edge, not the inside",
         region + WmfBrushOf(0, Red) + WmfRec(0x0429, {0, 1, 5, 5}),
         {{52, 100}, {100, 148}},
         {{100, 100}}},
        {"PAINTREGION", NoPenRedBrush() + region + WmfRec(0x012B, {2}), {{100, 100}}, {{200, 100}}},
        {"INVERTREGION: white made black",
         WmfPen(5, 0, 0) + Select(0) + WmfBrushOf(0, 0xFFFFFF) + Select(1) + Box(0x041B, 0, 0, 400, 300) +
             region + WmfRec(0x012A, {2}),
         {},
         {},
         {{{100, 100}, Qt::black}, {{200, 100}, Qt::white}}},
        {"PATBLT with the brush",
         NoPenRedBrush() + WmfRec(0x061D, {0x0021, 0x00F0, 100, 200, 100, 100}),
         {centre},
         {{50, 50}},
         {{centre, Qt::red}}},
        {"DIBSTRETCHBLT: the bitmap's pixels where they land",
         WmfStretchDib(dib, 2, 2, 100, 50, 200, 200),
         {},
         {{50, 50}},
         {{{150, 100}, Qt::red}, {{250, 100}, Qt::green}, {{150, 200}, Qt::blue}, {{250, 200}, Qt::white}}},
        {"DIBSTRETCHBLT in the default mode: flat blocks to their edges, no blend",
         WmfStretchDib(dib, 2, 2, 100, 50, 200, 200),
         {},
         {},
         {{{199, 100}, Qt::red}, {{200, 100}, Qt::green}, {{150, 149}, Qt::red}, {{150, 150}, Qt::blue}}},
        {"SETSTRETCHBLTMODE COLORONCOLOR: flat blocks",
         WmfRec(0x0107, {3}) + WmfStretchDib(dib, 2, 2, 100, 50, 200, 200),
         {},
         {},
         {{{199, 100}, Qt::red}, {{200, 100}, Qt::green}}},
        {"SETSTRETCHBLTMODE HALFTONE: smoothed, the colours blend at the blocks' edge",
         WmfRec(0x0107, {4}) + WmfStretchDib(dib, 2, 2, 100, 50, 200, 200),
         {},
         {},
         {},
         {{{199, 100}, Qt::red}, {{199, 100}, Qt::green}, {{200, 100}, Qt::red}, {{200, 100}, Qt::green}}},
        {"SAVEDC, RESTOREDC: the stretch mode taken back",
         WmfRec(0x001E) + WmfRec(0x0107, {4}) + WmfRec(0x0127, {0xFFFF}) +
             WmfStretchDib(dib, 2, 2, 100, 50, 200, 200),
         {},
         {},
         {{{199, 100}, Qt::red}, {{200, 100}, Qt::green}}},
        {"STRETCHDIB",
         WmfRecWith(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 200, 200, 50, 100}, dib),
         {},
         {{50, 50}},
         {{{150, 100}, Qt::red}, {{250, 200}, Qt::white}}},
        {"STRETCHDIB of a pixel: its source counted from the bitmap's bottom",
         WmfRecWith(0x0F43, {0x0020, 0x00CC, 0, 1, 1, 0, 0, 100, 100, 50, 100}, dib),
         {},
         {},
         {{{150, 100}, Qt::blue}}},
        {"DIBCREATEPATTERNBRUSH",
         WmfPen(5, 0, 0) + Select(0) + pattern + Select(1) + Box(0x041B, 100, 50, 300, 250),
         {},
         {},
         {{centre, Qt::red}}},
        {"ESCAPE and an unknown record skipped",
         NoPenRedBrush() + WmfRec(0x0626, {15, 2, 0}) + WmfRec(0x0999, {1, 2}) +
             Box(0x041B, 100, 50, 300, 250),
         {centre},
         {}},
        {"EXTTEXTOUT's opaque rectangle in the background colour",
         WmfRec(0x0201, {int(Green & 0xFFFF), int(Green >> 16)}) +
             WmfRecWith(0x0A32, {50, 50, 0, 2, 50, 50, 150, 100}, {}),
         {},
         {{200, 150}},
         {{{100, 75}, Qt::green}}},
    };
    for (const TPixelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Render(WmfPicture(c.Records, Width, Height));
        // A refused picture gives a null image, so the size is asserted before a pixel is read. A
        // failure here ends the whole test, whereas a wrong pixel below is reported and the
        // remaining cases still run.
        ASSERT_EQ(image.size(), QSize(Width, Height));
        for (const QPoint& at : c.InkedAt)
            EXPECT_TRUE(Inked(image, at)) << at.x() << "," << at.y();
        for (const QPoint& at : c.EmptyAt)
            EXPECT_FALSE(Inked(image, at)) << at.x() << "," << at.y();
        for (const auto& [at, colour] : c.Colours)
            EXPECT_TRUE(Near(image.pixelColor(at), colour))
                << at.x() << "," << at.y() << ": "
                << image.pixelColor(at).name(QColor::HexArgb).toStdString();
        // The exact blend is left open: under HALFTONE the pixels on both sides of the blocks'
        // edge need only be neither plain red nor plain green.
        for (const auto& [at, colour] : c.Unlike)
            EXPECT_FALSE(Near(image.pixelColor(at), colour))
                << at.x() << "," << at.y() << ": " << colour.name(QColor::HexArgb).toStdString();
    }
}

// A hatch draws its lines in the brush's colour; the background colour fills
// the gaps only in the opaque background mode.
TEST(WmfPlayer, HatchedBrushDrawsBothColours) {
    // The brush is made and selected before the background colour and mode are set, so the fill
    // has to use those in force when the box is drawn, not those at the brush's creation.
    for (const int mode : {1, 2}) { // TRANSPARENT, OPAQUE
        SCOPED_TRACE(mode);
        const QImage image =
            Render(WmfPicture(WmfPen(5, 0, 0) + Select(0) + WmfBrushOf(2, Blue, 4) + Select(1) +
                                  WmfRec(0x0201, {int(Green & 0xFFFF), int(Green >> 16)}) +
                                  WmfRec(0x0102, {mode}) + Box(0x041B, 100, 100, 300, 200),
                              Width, Height));
        ASSERT_FALSE(image.isNull());
        int blue = 0, green = 0, empty = 0;
        // Ten pixels in from the box's edges, which leaves 180 x 80, or 14,400 pixels. The colours
        // are compared exactly, so a pixel blended at a line's edge would count as none of the
        // three.
        for (int y = 110; y < 190; ++y)
            for (int x = 110; x < 290; ++x) {
                const QRgb pixel = image.pixel(x, y);
                blue += pixel == qRgb(0, 0, 255);
                green += pixel == qRgb(0, 255, 0);
                empty += qAlpha(pixel) == 0;
            }
        EXPECT_GT(blue, 1000);
        // The gaps must be filled in one mode and bare in the other. The floors of 1000 and 5000
        // are low enough not to fix the spacing of the lines; the strict part is the zero below.
        EXPECT_GT(mode == 2 ? green : empty, 5000);
        EXPECT_EQ(mode == 2 ? empty : green, 0);
    }
}

// The diagonal hatches lean as GDI's: HS_FDIAGONAL from the top left down
// to the bottom right, HS_BDIAGONAL from the bottom left up to the top
// right.
TEST(WmfPlayer, DiagonalHatchesLeanAsGdis) {
    for (const int hatch : {2, 3}) { // HS_FDIAGONAL, HS_BDIAGONAL
        SCOPED_TRACE(hatch);
        // The transparent mode matters here: a filled background would ink the gaps too, and each
        // pixel would then have inked neighbours in both directions.
        const QImage image =
            Render(WmfPicture(WmfPen(5, 0, 0) + Select(0) + WmfBrushOf(2, Blue, hatch) + Select(1) +
                                  WmfRec(0x0102, {1}) + Box(0x041B, 100, 100, 300, 200),
                              Width, Height));
        ASSERT_FALSE(image.isNull());
        // A line leaning down to the right has its next pixel at x + 1, y + 1, one leaning up at x
        // + 1, y - 1. The neighbours read reach one pixel beyond the loop's range, still well
        // inside the box.
        int down = 0, up = 0; // inked pixels whose neighbour down right, up right is inked
        for (int y = 110; y < 190; ++y)
            for (int x = 110; x < 290; ++x)
                if (Inked(image, {x, y})) {
                    down += Inked(image, {x + 1, y + 1});
                    up += Inked(image, {x + 1, y - 1});
                }
        EXPECT_GT(hatch == 2 ? down : up, 1000);
        // Zero also demands thin lines. A line leaning down that covered three pixels of a row, x
        // to x + 2, would cover x - 1 to x + 1 in the row above, and so give the pixel at x a
        // neighbour up right.
        EXPECT_EQ(hatch == 2 ? up : down, 0);
    }
}

// A bitmap of a black and a white pixel (each stretched over 100 units
// square, 100,100 to 300,200) blitted with a raster operation, over a red
// box drawn before across the bitmap's lower half, with a blue brush
// selected: each operation's result where GDI puts it over a white page,
// and transparent where that is white over nothing drawn (so the page, or
// whatever the picture lies over, shows there).
TEST(WmfPlayer, RasterOperationsWorkAsOnAWhitePage) {
    const QByteArray dib = Dib24({{0x000000, 0xFFFFFF}});
    // The 32-bit operation is split into two words, the low one first. Then come the source's
    // height, width, y and x, and the destination's in the same order: 200 x 100 at 100,100.
    const auto blit = [&](quint32 rop) {
        return WmfRecWith(0x0B41, {int(rop & 0xFFFF), int(rop >> 16), 1, 2, 0, 0, 100, 200, 100, 100}, dib);
    };
    // The same rectangle as the blit's but with no bitmap, so its results can be checked at the
    // same four points.
    const auto patBlt = [](quint32 rop) {
        return WmfRec(0x061D, {int(rop & 0xFFFF), int(rop >> 16), 100, 200, 100, 100});
    };
    // The red box is drawn while brush 1 is selected. Only then is the blue brush, slot 2,
    // selected, so the operations that read a brush see blue and the destination stays red. The
    // box begins at y = 150, halfway down the blit.
    const QByteArray before =
        NoPenRedBrush() + Box(0x041B, 0, 150, 400, 300) + WmfBrushOf(0, Blue) + Select(2);
    const QColor none(0, 0, 0, 0), black(Qt::black), white(Qt::white), red(Qt::red), blue(Qt::blue),
        cyan(Qt::cyan);
    // The centres of the blit's four quarters: the bitmap's black and white pixel, each over bare
    // ground and over the red box.
    const QPoint blackOnNothing(150, 125), whiteOnNothing(250, 125), blackOnRed(150, 175),
        whiteOnRed(250, 175);
    // The operations work on a white page. SRCINVERT turns white over bare ground into black, and
    // white over red into cyan; black over bare ground stays white and so becomes transparent.
    // Over the red box a white result is opaque, as with MERGEPAINT, whose inverted black source
    // gives white there. A plain copy such as NOTSRCCOPY does not read the destination, and its
    // white is opaque everywhere. PATINVERT with the blue brush gives yellow over the page and
    // magenta over red.
    const struct {
        const char* Name;
        QByteArray Records;
        QColor BlackOnNothing, WhiteOnNothing, BlackOnRed, WhiteOnRed;
    } cases[] = {
        {"SRCAND: the black marks kept, the rest what lies beneath", blit(0x008800C6), black, none, black,
         red},
        {"SRCPAINT: the white over what is drawn", blit(0x00EE0086), none, none, red, white},
        {"SRCINVERT", blit(0x00660046), none, black, red, cyan},
        {"MERGEPAINT: not the source, or the destination", blit(0x00BB0226), none, none, white, red},
        {"SRCERASE: the source and not the destination", blit(0x00440328), black, black, black, cyan},
        {"NOTSRCCOPY: a copy covers what is there", blit(0x00330008), white, black, white, black},
        {"MERGECOPY: the source and the brush, a copy", blit(0x00C000CA), black, blue, black, blue},
        {"DSTINVERT through the blit, no source read", blit(0x00550009), black, black, cyan, cyan},
        {"PATBLT DSTINVERT", patBlt(0x00550009), black, black, cyan, cyan},
        {"PATBLT PATINVERT", patBlt(0x005A0049), QColor(Qt::yellow), QColor(Qt::yellow), QColor(Qt::magenta),
         QColor(Qt::magenta)},
        {"0xB8074A: the brush where the source is black, the destination where white", blit(0x00B8074A), blue,
         none, blue, red},
        {"0xE20746: the destination where the source is black, the brush where white", blit(0x00E20746), none,
         blue, red, blue},
        {"DSTINVERT clipped to the left half (INTERSECTCLIPRECT)",
         WmfRec(0x0416, {300, 200, 0, 0}) + patBlt(0x00550009), black, none, cyan, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Render(WmfPicture(before + c.Records, Width, Height));
        ASSERT_FALSE(image.isNull());
        // Only the first element names std::pair: the list's type is deduced from it, and the bare
        // braces after it are converted to that type.
        for (const auto& [at, colour] : {std::pair{blackOnNothing, c.BlackOnNothing},
                                         {whiteOnNothing, c.WhiteOnNothing},
                                         {blackOnRed, c.BlackOnRed},
                                         {whiteOnRed, c.WhiteOnRed}})
            EXPECT_TRUE(Near(image.pixelColor(at), colour))
                << at.x() << "," << at.y() << ": "
                << image.pixelColor(at).name(QColor::HexArgb).toStdString();
        EXPECT_FALSE(Inked(image, {50, 125})) << "nothing beside the blit";
        EXPECT_TRUE(Near(image.pixelColor(50, 175), red)) << "the box beside the blit as it was";
    }
}

// The inked pixels' bounds.
QRect InkOf(const QImage& image) {
    // A default QRect is null, and uniting it with another gives that other, so the first inked
    // pixel sets the bounds. An image without ink returns the null rectangle, of height 0. The
    // right and bottom of a QRect are its last column and row, not one past them.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Inked(image, {x, y}))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Text stands at its reference point as the alignment says (left, centre,
// right; top, baseline, bottom), upright also where the window turns the
// picture upward; a positive height is the cell's, a negative the
// character's.
TEST(WmfPlayer, TextStandsAtItsAlignment) {
    // Background mode 1 is transparent: the opaque mode would paint the cell behind the letters,
    // and the bounds measured would be the cell's, not the glyphs'.
    const QByteArray font = WmfFont(-40) + Select(0) + WmfRec(0x0102, {1});
    // This maps a logical y to row 300 - y, so the reference point at y = 150 stays on row 150.
    // The upward case can thus be held to the same bounds as the plain one, and letters hanging
    // below the point would fail them.
    const QByteArray upward = WmfRec(0x020B, {300, 0}) + WmfRec(0x020C, {-300, 400});
    const struct {
        const char* Name;
        QByteArray Records;
        // A plain function pointer, so the lambdas below cannot capture. The bounds leave room for
        // the font's side bearings and for the space above a capital. The letters HH have no
        // descender, so on the baseline their last row lies at the reference point itself.
        bool (*Holds)(const QRect& ink);
    } cases[] = {
        {"left, top", WmfRec(0x012E, {0}),
         [](const QRect& ink) {
             return ink.left() >= 198 && ink.left() < 210 && ink.top() >= 148 && ink.top() < 165;
         }},
        {"right, bottom", WmfRec(0x012E, {2 | 8}),
         [](const QRect& ink) { return ink.right() <= 202 && ink.right() > 185 && ink.bottom() <= 152; }},
        {"centre, baseline", WmfRec(0x012E, {6 | 24}),
         [](const QRect& ink) {
             return std::abs(ink.center().x() - 200) <= 6 && std::abs(ink.bottom() - 150) <= 2 &&
                    ink.top() < 125;
         }},
        {"centre, baseline, the window upward", upward + WmfRec(0x012E, {6 | 24}),
         [](const QRect& ink) {
             return std::abs(ink.center().x() - 200) <= 6 && std::abs(ink.bottom() - 150) <= 2 &&
                    ink.top() < 125;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Render(WmfPicture(font + c.Records + WmfText(200, 150, "HH"), Width, Height));
        ASSERT_FALSE(image.isNull());
        const QRect ink = InkOf(image);
        EXPECT_TRUE(c.Holds(ink)) << ink.left() << "," << ink.top() << " " << ink.right() << ","
                                  << ink.bottom();
    }
    // A height of -60 asks for letters of 60 units, and 60 for a cell that must also hold the
    // space above them, so the same text comes out smaller with the positive height.
    const auto heightOf = [&](int height) {
        return InkOf(Render(WmfPicture(WmfFont(height) + Select(0) + WmfText(100, 100, "HH"), Width, Height)))
            .height();
    };
    EXPECT_GT(heightOf(-60), heightOf(60)) << "the cell's height holds more than the character";
}

// A WMF without the placeable header is framed by the window it sets, else
// by the extent of what its records draw, drawn a unit a pixel; a size asked
// for (an RTF's) is the size drawn.
TEST(WmfPlayer, FramedByItsWindowOrWhatItDraws) {
    QByteArray labels = WmfFont(-16) + Select(0) + WmfRec(0x0102, {1});
    for (int i = 0; i < 22; ++i)
        labels += WmfText(40, 30 + 20 * i, "Label");
    // Cuts off the placeable header, which is 22 bytes long; that the picture also has 22 texts is
    // chance. What is left starts at the standard header and carries no frame, so the renderer has
    // to find one.
    const QImage texts = Render(WmfOf(labels, 0, 0, 96, 2).mid(22));
    ASSERT_FALSE(texts.isNull()) << "22 texts in MM_TEXT, no window";
    // The texts stand 20 units apart, so the first and the last are 420 apart, and one line's
    // height is added: 432 to 444 pixels. The next checks show that the frame starts at the text,
    // not at 0,0.
    EXPECT_GE(texts.height(), 21 * 20 + 12);
    EXPECT_LE(texts.height(), 21 * 20 + 24);
    EXPECT_GE(texts.width(), 25);
    EXPECT_LE(texts.width(), 60);
    const QRect ink = InkOf(texts);
    EXPECT_LE(ink.left(), 3);
    EXPECT_LE(ink.top(), 6);
    EXPECT_GE(ink.bottom(), texts.height() - 8);

    // The second shape reaches higher and further right than the first, and the first begins left
    // of 0, so the frame has to be the union of both with negative coordinates kept. With no pen,
    // no outline adds to it.
    const QByteArray boxes = WmfPen(5, 0, 0) + Select(0) + WmfBrushOf(0, Red) + Select(1) +
                             Box(0x041B, -20, 50, 80, 100) + Box(0x0418, 200, 10, 300, 60);
    const QImage shapes = Render(WmfOf(boxes, 0, 0, 96, 2).mid(22));
    EXPECT_EQ(shapes.size(), QSize(320, 90)) << "from -20, 10 to 300, 100";

    // Height comes before width in the record. The window takes precedence over the shapes'
    // extent, which would give 320 x 90 as above.
    const QByteArray window = WmfRec(0x020B, {0, 0}) + WmfRec(0x020C, {182, 443}) + boxes;
    const QByteArray word = WmfOf(window, 0, 0, 96, 2).mid(22);
    EXPECT_EQ(Render(word).size(), QSize(443, 182));
    EXPECT_EQ(Render(word, QSize(221, 91)).size(), QSize(221, 91));
    // Both sides shrink by the same factor: 4800 becomes 1024, and 1792 x 1024 / 4800 is 382.3, so
    // 382.
    const QByteArray twips = WmfRec(0x020B, {0, 0}) + WmfRec(0x020C, {1792, 4800}) + boxes;
    EXPECT_EQ(Render(WmfOf(twips, 0, 0, 96, 2).mid(22)).size(), QSize(1024, 382)) << "at most 1024 a side";
}

// Hostile pictures each drawn, or refused once the budget is spent, the
// same every time: picture-filling ellipses at 4096 pixels, long texts,
// saves nested deep, a header of 23 bytes that claims gigabytes; and line
// art of 10,000 segments at 2000 x 1500 drawn.
// Within a hundredth of the budget and pictures of 1024 pixels a side, the
// hostile kinds with a hundredth of their records (the program's figures
// are the benchmark's).
TEST(WmfPlayer, HostilePicturesDrawnOrRefusedByTheBudget) {
    // Not used by name again: it is declared first and lives to the end of the test, so each
    // Render here runs within its lifetime.
    const BudgetFiles::TSmallBounds bounds;
    QByteArray header;
    // A standard WMF header field by field, 18 bytes in all. The size that follows counts 16-bit
    // words, so 0x7FFFFFFF claims almost 4 GiB, and the next field 65,535 objects.
    for (int v : {1, 9, 0x0300})
        Put16(header, v);
    Put32(header, 0x7FFFFFFF);
    Put16(header, 0xFFFF);
    Put32(header, 0xFFFFFFFF);
    Put16(header, 0);
    // The length is given because the bytes hold zeros: without it the array would end at the
    // first one, and the header would come to 19 bytes instead of 23.
    header += QByteArray("\x05\x00\x00\x00\x00", 5);
    ASSERT_EQ(header.size(), 23);
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Drawn;
    } cases[] = {
        {"picture-filling ellipses, 200", WmfLarge(WmfEllipseOverAll(), 200), false},
        {"long texts of 60 pixels, 5 of 2000 characters", WmfLongTexts(5, 2000), true},
        {"saves nested 80,000 deep", WmfLarge(WmfRec(0x001E), 80'000), true},
        {"a header of 23 bytes", header, false},
        {"a map of 1,000 segments", WmfMap(1000, 1000, 750), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage first = Render(c.Bytes);
        EXPECT_EQ(!first.isNull(), c.Drawn);
        // This holds for refused pictures too, as two null images compare equal. A limit that hung
        // on elapsed time could draw a picture once and refuse it the next time.
        EXPECT_EQ(Render(c.Bytes), first) << "the same every time";
    }
    const QImage map = Render(WmfMap(1000, 1000, 750));
    ASSERT_EQ(map.size(), QSize(1000, 750));
    EXPECT_TRUE(Inked(map, {500, 375})) << "the walk's start";
    EXPECT_FALSE(Inked(map, {0, 0})) << "never filled";
}

} // namespace
} // namespace WmfPlayerTests
