// EMF records played onto the device context: each kind's pixels where GDI's
// rules put them, and hostile pictures set aside or drawn within the
// budget, the same units spent every time.

#include "platform/metafile/EmfPlayer_p.h"
#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/BudgetFiles.h"
#include "tests/support/EmfBytes.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace EmfPlayerTest {

using namespace EmfBytes;
using Metafile::TEmfEnd;

struct TPlayed {
    QImage Image;
    TEmfEnd End = TEmfEnd::Damaged;
    qint64 Units = 0;
};

// The EMF played onto a transparent image of the size (its frame's, else,
// within the process's side), within the process's budget but for its clock.
TPlayed Play(const QByteArray& bytes, QSize size = QSize(), qint64 budget = Metafile::Bounds().Work) {
    const QRectF frame = Metafile::EmfFrame(bytes);
    const int side = Metafile::Bounds().Side;
    if (size.isEmpty()) {
        size = frame.size().toSize();
        if (size.width() > side || size.height() > side)
            size = size.scaled(side, side, Qt::KeepAspectRatio);
    }
    TPlayed played;
    played.Image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    played.Image.fill(Qt::transparent);
    // The clock behind the units is set far away: only the units count here.
    Metafile::TMetafileBudget units(budget, 1'000'000'000);
    {
        QPainter painter(&played.Image);
        Metafile::TGdiDevice device(painter, size, frame, units, Metafile::TGdiDevice::TStyle::Emf);
        played.End = Metafile::PlayEmf(bytes, device);
    }
    played.Units = units.Used();
    return played;
}

constexpr int Side = 192;
constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, White = 0xFFFFFFFF;

// Ink: a pixel mostly covered.
bool Inked(const QImage& image, QPoint at) {
    return qAlpha(image.pixel(at)) >= 128;
}

// The records of a shape drawn with a 3-unit black pen and a red brush.
QByteArray PenAndBrush(quint32 penStyle = 0, int width = 3) {
    return Pen(1, int(penStyle), width, 0x000000) + Select(1) + Brush(2, 0, 0x0000FF) + Select(2);
}

QByteArray NoPenRedBrush() {
    return Select(NullPen) + Brush(2, 0, 0x0000FF) + Select(2);
}

// The box of the arcs: a circle of radius 86 about (96, 96); its top
// (96, 10), left (10, 96), bottom (96, 182), right (182, 96).
QByteArray Arcish(quint32 type, QPoint start, QPoint end) {
    return Record(type, {10, 10, 182, 182, start.x(), start.y(), end.x(), end.y()});
}

// A point on the circle at the angle (degrees counter-clockwise on the
// screen from the right), a little inside the pen's 3 pixels.
QPoint OnCircle(double degrees) {
    const double radians = degrees * M_PI / 180;
    return QPoint(int(std::lround(96 + 86 * std::cos(radians))),
                  int(std::lround(96 - 86 * std::sin(radians))));
}

struct TPixelCase {
    const char* Name;
    QByteArray Records;
    std::vector<QPoint> InkedAt;
    std::vector<QPoint> EmptyAt;
    // A colour expected at a point, when the case names one.
    std::vector<std::pair<QPoint, QRgb>> Colours = {};
    // A colour a point must not have.
    std::vector<std::pair<QPoint, QRgb>> Unlike = {};
};

TEST(EmfPlayer, DrawsEachRecordWhereGdiPutsIt) {
    const QPoint centre(96, 96);
    const std::vector<QPoint> topRight = {OnCircle(45)},
                              leftAndBottom = {OnCircle(180), OnCircle(270), OnCircle(135)};
    const QByteArray clockwise = Record(SetArcDirection, {2});
    const QByteArray stretched = Dib(2, 2, 24, {}, QByteArray::fromHex("0000ffff0000000000ff00ffffff0000"));
    const qint64 stretchedInfo = 40;
    // Black, white, black, white; one bit a pixel.
    const QByteArray table = Dib(4, 1, 1, {0x000000, 0xFFFFFF}, QByteArray::fromHex("50000000"));
    const qint64 tableInfo = 48;
    QByteArray region = Values({32, 1, 1, 32, 50, 50, 100, 100, 50, 50, 100, 100});
    QByteArray clip = Record(ExtSelectClipRgn, Values({region.size(), 5}) + region);
    QByteArray fillRgn = Record(FillRgn, Values({0, 0, -1, -1, region.size(), 2}) + region);
    const TPixelCase cases[] = {
        {"ARC: counter-clockwise from the top round the left and the bottom to the right",
         PenAndBrush() + Arcish(Arc, {96, 10}, {182, 96}),
         leftAndBottom,
         {OnCircle(45), centre}},
        {"ARC after SETARCDIRECTION clockwise: the top right",
         PenAndBrush() + clockwise + Arcish(Arc, {96, 10}, {182, 96}),
         topRight,
         {OnCircle(180), OnCircle(270)}},
        {"ARCTO: the arc, and a line from the current position to its start",
         PenAndBrush() + Record(MoveToEx, {96, 96}) + Arcish(ArcTo, {96, 10}, {182, 96}),
         {OnCircle(180), QPoint(96, 60)},
         {OnCircle(45)}},
        {"CHORD: the side holding the centre filled",
         PenAndBrush() + Arcish(Chord, {96, 10}, {182, 96}),
         {centre, {30, 96}, {96, 160}},
         {{150, 45}, {5, 5}},
         {{centre, Red}}},
        {"CHORD clockwise: the small segment filled",
         PenAndBrush() + clockwise + Arcish(Chord, {96, 10}, {182, 96}),
         {{150, 42}},
         {centre, {30, 96}}},
        {"PIE: three quarters filled, the top right quarter not",
         PenAndBrush() + Arcish(Pie, {96, 10}, {182, 96}),
         {{60, 130}, {60, 60}, {130, 130}},
         {{130, 60}, {5, 5}, {187, 187}},
         {{{60, 130}, Red}}},
        {"ELLIPSE", PenAndBrush() + Record(Ellipse, {10, 10, 182, 182}), {centre, {96, 12}}, {{12, 12}}},
        {"ROUNDRECT: corners cut",
         PenAndBrush() + Record(RoundRect, {10, 10, 182, 182, 80, 80}),
         {centre, {96, 11}},
         {{12, 12}}},
        {"RECTANGLE with stock objects: a null pen, the black brush",
         Select(NullPen) + Select(BlackBrush) + Record(Rectangle, {20, 20, 100, 100}),
         {{50, 50}},
         {{120, 120}},
         {{{50, 50}, 0xFF000000}}},
        {"POLYLINE16 is never filled: its angle left empty",
         PenAndBrush() + Points16(Polyline16, {{20, 20}, {170, 170}, {20, 170}}),
         {{100, 100}, {100, 170}},
         {{60, 140}, {20, 100}}},
        {"POLYGON16 filled",
         PenAndBrush() + Points16(Polygon16, {{20, 20}, {170, 170}, {20, 170}}),
         {{60, 140}},
         {{140, 60}},
         {{{60, 140}, Red}}},
        {"POLYLINE (32-bit points)",
         PenAndBrush() + Points32(Polyline, {{20, 20}, {170, 170}, {20, 170}}),
         {{100, 100}},
         {{60, 140}, {20, 100}}},
        {"POLYPOLYGON16: two squares",
         NoPenRedBrush() + PolyPolygon16Of({{{10, 10}, {50, 10}, {50, 50}, {10, 50}},
                                            {{100, 100}, {150, 100}, {150, 150}, {100, 150}}}),
         {{30, 30}, {120, 120}},
         {{75, 75}}},
        {"MOVETOEX, LINETO, POLYLINETO16",
         PenAndBrush() + Record(MoveToEx, {20, 20}) + Record(LineTo, {170, 20}) +
             Points16(PolylineTo16, {{170, 170}}),
         {{96, 20}, {170, 96}},
         {{96, 96}}},
        {"POLYBEZIER16: a curve through its ends",
         PenAndBrush() + Points16(PolyBezier16, {{20, 96}, {20, 20}, {170, 20}, {170, 96}}),
         {{20, 95}, {96, 40}},
         {{96, 96}, {96, 20}}},
        {"a path of POLYBEZIERTO16 filled",
         NoPenRedBrush() + Record(BeginPath, {}) + Record(MoveToEx, {20, 150}) +
             Points16(PolyBezierTo16, {{20, 20}, {170, 20}, {170, 150}}) + Record(CloseFigure, {}) +
             Record(EndPath, {}) + Record(FillPath, {0, 0, -1, -1}),
         {{96, 100}},
         {{5, 5}, {96, 180}}},
        {"a path stroked, not filled",
         PenAndBrush() + Record(BeginPath, {}) + Record(MoveToEx, {20, 20}) + Record(LineTo, {170, 20}) +
             Record(LineTo, {170, 170}) + Record(EndPath, {}) + Record(StrokePath, {0, 0, -1, -1}),
         {{96, 20}},
         {{120, 60}}},
        {"a region selected for clipping",
         clip + NoPenRedBrush() + Record(Rectangle, {0, 0, 192, 192}),
         {{60, 60}, {95, 95}},
         {{40, 40}, {110, 110}, {60, 110}}},
        {"INTERSECTCLIPRECT, EXCLUDECLIPRECT",
         NoPenRedBrush() + Record(IntersectClipRect, {50, 50, 150, 150}) +
             Record(ExcludeClipRect, {90, 90, 110, 110}) + Record(Rectangle, {0, 0, 192, 192}),
         {{60, 60}, {140, 140}},
         {{40, 40}, {100, 100}}},
        {"FILLRGN with a brush",
         Brush(2, 0, 0xFF0000) + fillRgn,
         {{60, 60}},
         {{40, 40}, {110, 110}},
         {{{60, 60}, Blue}}},
        {"STRETCHDIBITS of 2 x 2 pixels stretched over 100",
         StretchDib(QRect(40, 40, 100, 100), stretched, stretchedInfo, 2, 2),
         {},
         {{20, 20}, {150, 150}},
         {{{60, 120}, Red}, {{120, 120}, Blue}, {{60, 60}, Green}, {{120, 60}, White}}},
        {"STRETCHDIBITS in the default mode: flat blocks to their edges",
         StretchDib(QRect(40, 40, 100, 100), stretched, stretchedInfo, 2, 2),
         {},
         {},
         {{{89, 60}, Green}, {{90, 60}, White}, {{60, 89}, Green}, {{60, 90}, Red}}},
        {"SETSTRETCHBLTMODE HALFTONE: the blocks blend at their edge",
         Record(SetStretchBltMode, {4}) + StretchDib(QRect(40, 40, 100, 100), stretched, stretchedInfo, 2, 2),
         {},
         {},
         {},
         {{{89, 60}, Green}, {{90, 60}, White}}},
        {"SAVEDC, SETSTRETCHBLTMODE HALFTONE, RESTOREDC: flat blocks again",
         Record(SaveDc, QByteArray()) + Record(SetStretchBltMode, {4}) + Record(RestoreDc, {-1}) +
             StretchDib(QRect(40, 40, 100, 100), stretched, stretchedInfo, 2, 2),
         {},
         {},
         {{{89, 60}, Green}, {{90, 60}, White}}},
        {"a 1-pixel line at y = 96: row 96 in the pen's colour, the rows beside untouched",
         Pen(1, 0, 0, 0xFF0000) + Select(1) + Record(MoveToEx, {20, 96}) + Record(LineTo, {170, 96}),
         {},
         {},
         {{{96, 96}, Blue}, {{96, 95}, 0}, {{96, 97}, 0}}},
        {"SETWORLDTRANSFORM: twice the size, moved",
         NoPenRedBrush() + Record(SetWorldTransform, Values({0x40000000, 0, 0, 0x40000000, 0x41200000, 0})) +
             Record(Rectangle, {10, 10, 30, 30}),
         {{50, 40}},
         {{25, 15}, {75, 75}}},
        {"MODIFYWORLDTRANSFORM then back to the identity",
         NoPenRedBrush() + Record(ModifyWorldTransform, Values({0x40000000, 0, 0, 0x40000000, 0, 0, 2})) +
             Record(ModifyWorldTransform, Values({0, 0, 0, 0, 0, 0, 1})) +
             Record(Rectangle, {10, 10, 30, 30}),
         {{20, 20}},
         {{50, 50}}},
        {"SAVEDC, RESTOREDC: the brush saved comes back",
         Select(NullPen) + Brush(2, 0, 0x0000FF) + Select(2) + Record(SaveDc, {}) + Brush(3, 0, 0xFF0000) +
             Select(3) + Record(RestoreDc, {-1}) + Record(Rectangle, {0, 0, 100, 100}),
         {{50, 50}},
         {},
         {{{50, 50}, Red}}},
        {"window and viewport: 1000 units over the picture",
         NoPenRedBrush() + Record(SetMapMode, {8}) + Record(SetWindowExtEx, {1000, 1000}) +
             Record(SetViewportExtEx, {Side, Side}) + Record(Rectangle, {500, 500, 1000, 1000}),
         {{150, 150}},
         {{50, 50}, {150, 50}}},
        {"BITBLT of a bitmap at its own size",
         BitBltOf(QRect(40, 40, 2, 2), stretched, stretchedInfo),
         {},
         {{45, 45}},
         {{{40, 41}, Red}, {{41, 41}, Blue}, {{40, 40}, Green}}},
        {"BITBLT without a bitmap: BLACKNESS",
         BitBltOf(QRect(40, 40, 50, 50), {}, 0, 0x00000042),
         {{60, 60}},
         {{100, 100}},
         {{{60, 60}, 0xFF000000}}},
        {"STRETCHBLT SRCAND of a 1-bit bitmap twice (a scanned table): its black kept, its white over "
         "nothing left transparent",
         StretchBltOf(QRect(0, 40, 192, 40), table, tableInfo, 4, 1, 0x008800C6) +
             StretchBltOf(QRect(0, 120, 192, 40), table, tableInfo, 4, 1, 0x008800C6),
         {{20, 60}, {120, 140}},
         {{70, 60}, {170, 140}, {20, 100}},
         {{{20, 60}, 0xFF000000}, {{120, 140}, 0xFF000000}}},
        {"TRANSPARENTBLT: white left out",
         TransparentBltOf(QRect(40, 40, 100, 100), stretched, stretchedInfo, 2, 2, 0xFFFFFF),
         {},
         {{120, 60}, {20, 20}},
         {{{60, 120}, Red}, {{120, 120}, Blue}, {{60, 60}, Green}}},
        {"SETDIBITSTODEVICE at its own size",
         DibitsToDevice({40, 40}, stretched, stretchedInfo, 2, 2),
         {},
         {{45, 45}},
         {{{40, 41}, Red}, {{41, 40}, White}}},
        {"CREATEDIBPATTERNBRUSHPT: the bitmap repeated",
         Select(NullPen) + DibBrush(2, stretched, stretchedInfo) + Select(2) +
             Record(Rectangle, {0, 0, 100, 100}),
         {},
         {{150, 150}},
         {{{0, 1}, Red}, {{1, 1}, Blue}, {{2, 3}, Red}, {{3, 2}, White}}},
        {"POLYDRAW16: a line and a closed curve",
         PenAndBrush() +
             PolyDraw16({{20, 20}, {170, 20}, {170, 100}, {100, 170}, {20, 170}}, {6, 2, 4, 4, 4 | 1}),
         {{96, 20}, {20, 96}},
         {{96, 96}}},
        {"ANGLEARC: a line to the arc, a half circle counter-clockwise",
         PenAndBrush() + Record(MoveToEx, {20, 96}) +
             Record(AngleArc, {96, 96, 50, FloatBits(0), FloatBits(180)}),
         {{30, 96}, {96, 46}},
         {{96, 146}}},
        {"EXTCREATEPEN of the user's dashes: a gap",
         ExtPen(1, 0x10000 | 0x200 | 7, 3, 0, {20, 20}) + Select(1) + Record(MoveToEx, {0, 96}) +
             Record(LineTo, {192, 96}),
         {{10, 96}, {50, 96}},
         {{30, 96}, {70, 96}}},
        {"FRAMERGN: the region's edge, not its inside",
         Brush(2, 0, 0xFF0000) + Record(FrameRgn, Values({0, 0, -1, -1, region.size(), 2, 3, 3}) + region),
         {{51, 75}, {75, 98}},
         {{75, 75}}},
        {"PAINTRGN with the selected brush",
         NoPenRedBrush() + Record(PaintRgn, Values({0, 0, -1, -1, region.size()}) + region),
         {{60, 60}},
         {{40, 40}},
         {{{60, 60}, Red}}},
        {"an EMF+ comment and an unknown record skipped",
         Record(70, Values({8, 0x2B464D45, 0x4001})) + Record(250, {1, 2, 3}) + NoPenRedBrush() +
             Record(Rectangle, {0, 0, 100, 100}),
         {{50, 50}},
         {{150, 150}}},
    };
    for (const TPixelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlayed played = Play(Picture(c.Records, Side, Side));
        ASSERT_EQ(played.End, TEmfEnd::Ended);
        ASSERT_EQ(played.Image.size(), QSize(Side, Side));
        for (const QPoint& at : c.InkedAt)
            EXPECT_TRUE(Inked(played.Image, at)) << at.x() << "," << at.y();
        for (const QPoint& at : c.EmptyAt)
            EXPECT_FALSE(Inked(played.Image, at)) << at.x() << "," << at.y();
        for (const auto& [at, colour] : c.Colours)
            EXPECT_EQ(played.Image.pixel(at), colour) << at.x() << "," << at.y();
        for (const auto& [at, colour] : c.Unlike)
            EXPECT_NE(played.Image.pixel(at), colour) << at.x() << "," << at.y();
    }
}

// A hatch draws lines of the brush's colour, and between them the
// background colour when the background mode is opaque, nothing when it is
// transparent.
TEST(EmfPlayer, HatchedBrushDrawsBothColours) {
    for (const bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        const TPlayed played = Play(Picture(Select(NullPen) + Record(SetBkMode, {opaque ? 2 : 1}) +
                                                Record(SetBkColor, {0x00FF00}) + Brush(2, 2, 0x0000FF, 0) +
                                                Select(2) + Record(Rectangle, {0, 0, 192, 192}),
                                            Side, Side));
        int red = 0, green = 0, empty = 0;
        for (int y = 40; y < 72; ++y) {
            const QRgb pixel = played.Image.pixel(96, y);
            red += pixel == Red;
            green += pixel == Green;
            empty += qAlpha(pixel) == 0;
        }
        EXPECT_GE(red, 2);
        EXPECT_GE(opaque ? green : empty, 16);
        EXPECT_EQ(opaque ? empty : green, 0);
    }
}

// The pixels of ink in the column through a horizontal line, each by how
// much of it is covered.
double InkRows(const QImage& image, int x) {
    double rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += qAlpha(image.pixel(x, y)) / 255.0;
    return rows;
}

TEST(EmfPlayer, PensOfThreeUnitsDrawThreePixelsWide) {
    const QByteArray line = Record(MoveToEx, {20, 96}) + Record(LineTo, {170, 96});
    const struct {
        const char* Name;
        QByteArray Records;
        int Rows;
    } cases[] = {
        {"CREATEPEN 3", Pen(1, 0, 3, 0) + Select(1) + line, 3},
        {"EXTCREATEPEN geometric 3, flat ends", ExtPen(1, 0x10000 | 0x200, 3, 0) + Select(1) + line, 3},
        {"CREATEPEN 0: one pixel", Pen(1, 0, 0, 0) + Select(1) + line, 1},
        {"CREATEPEN 3 under a world transform of 2",
         Pen(1, 0, 3, 0) + Select(1) +
             Record(SetWorldTransform, Values({0x40000000, 0, 0, 0x40000000, 0, 0})) +
             Record(MoveToEx, {10, 48}) + Record(LineTo, {85, 48}),
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlayed played = Play(Picture(c.Records, Side, Side));
        ASSERT_EQ(played.End, TEmfEnd::Ended);
        EXPECT_NEAR(InkRows(played.Image, 96), c.Rows, 0.1);
    }
}

// The ink's bounds.
QRect InkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Inked(image, QPoint(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(EmfPlayer, TextStandsAtItsAlignment) {
    // A transparent background: the ink alone (an opaque one fills the
    // characters' cells).
    const QByteArray font = Font(1, -40, QStringLiteral("DejaVu Sans")) + Select(1) + Record(SetBkMode, {1});
    const struct {
        const char* Name;
        quint32 Align;
        std::function<bool(QRect)> Where;
    } cases[] = {
        {"left, top: right of and below the point", 0,
         [](QRect r) { return r.left() >= 94 && r.top() >= 94; }},
        {"right, bottom: left of and above", 2 | 8,
         [](QRect r) { return r.right() <= 98 && r.bottom() <= 98; }},
        {"centre, baseline: about the point, above it", 6 | 24,
         [](QRect r) { return r.left() < 96 && r.right() > 96 && r.bottom() <= 100 && r.top() < 80; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlayed played = Play(Picture(
            font + Record(SetTextAlign, {c.Align}) + TextW({96, 96}, QStringLiteral("MW")), Side, Side));
        ASSERT_EQ(played.End, TEmfEnd::Ended);
        const QRect ink = InkBounds(played.Image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(c.Where(ink)) << ink.left() << "," << ink.top() << " " << ink.width() << "x"
                                  << ink.height();
    }
    // Advances of the record's own: 60 units between the characters.
    const TPlayed spaced = Play(Picture(font + TextW({10, 96}, QStringLiteral("II"), {60, 60}), Side, Side));
    const QRect ink = InkBounds(spaced.Image);
    EXPECT_GE(ink.width(), 60);
}

// The mapping of a window of Side x Side units onto the picture, each axis
// as it stands or mirrored.
QByteArray Mapping(bool mirrorX, bool mirrorY) {
    return Record(SetMapMode, {8}) + Record(SetWindowOrgEx, {mirrorX ? Side : 0, mirrorY ? Side : 0}) +
           Record(SetWindowExtEx, {mirrorX ? -Side : Side, mirrorY ? -Side : Side}) +
           Record(SetViewportExtEx, {Side, Side});
}

TEST(EmfPlayer, EscapementTurnsWithAMirroringMappingInTheCompatibleMode) {
    // Text on its baseline at the middle (the same point in every mapping):
    // reading upward it lies above the point, the characters' tops to the
    // left; reading downward below it, tops to the right.
    const auto upward = [](QRect r) { return r.bottom() <= 98 && r.right() <= 98 && r.top() < 40; };
    const auto downward = [](QRect r) { return r.top() >= 94 && r.left() >= 94 && r.bottom() > 152; };
    const struct {
        const char* Name;
        int Escapement;
        bool MirrorX, MirrorY;
        std::function<bool(QRect)> Where;
    } cases[] = {
        {"900, y down as the device's: upward", 900, false, false, upward},
        {"2700, y down: downward", 2700, false, false, downward},
        {"2700, the window flipping y (a chart's): upward", 2700, false, true, upward},
        {"900, the window flipping y: downward", 900, false, true, downward},
        {"900, the window flipping x: downward", 900, true, false, downward},
        {"900, both flipped: upward", 900, true, true, upward},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray records = Mapping(c.MirrorX, c.MirrorY) +
                                   Font(1, -40, QStringLiteral("DejaVu Sans"), 400, c.Escapement) +
                                   Select(1) + Record(SetBkMode, {1}) + Record(SetTextAlign, {24}) +
                                   TextW({96, 96}, QStringLiteral("MWMW"));
        const TPlayed played = Play(Picture(records, Side, Side));
        ASSERT_EQ(played.End, TEmfEnd::Ended);
        const QRect ink = InkBounds(played.Image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(c.Where(ink)) << ink.left() << "," << ink.top() << " " << ink.width() << "x"
                                  << ink.height();
    }
}

// A font of the face with lfPitchAndFamily and lfCharSet as given.
QByteArray FontOfFamily(const QString& face, quint8 pitchAndFamily, quint8 charset = 0) {
    QByteArray font = Font(1, -40, face);
    font[8 + 4 + 20 + 3] = char(charset);
    font[8 + 4 + 20 + 7] = char(pitchAndFamily);
    return font + Select(1) + Record(SetBkMode, {1});
}

QImage TextDrawnIn(const QString& face, quint8 pitchAndFamily, quint8 charset = 0) {
    return Play(Picture(FontOfFamily(face, pitchAndFamily, charset) +
                            TextW({10, 120}, QStringLiteral("Hamburgefons")),
                        Side, Side))
        .Image;
}

// What the font database gives for the face, with the style hint.
QString FamilyFor(const QString& face, QFont::StyleHint hint = QFont::AnyStyle) {
    QFont font;
    if (!face.isEmpty())
        font.setFamilies({face});
    font.setStyleHint(hint);
    return QFontInfo(font).family();
}

TEST(EmfPlayer, FamilyBitsChooseOnlyWhereTheFaceIsNotToBeHad) {
    constexpr quint8 roman = 0x12, swiss = 0x22, modern = 0x31;
    // A face named keeps what fontconfig gives for it (its metric twin where
    // it is not installed), whatever the family bits say.
    const struct {
        const char* Face;
        quint8 PitchAndFamily;
    } named[] = {
        {"Times New Roman", roman}, {"Arial", swiss}, {"Courier New", modern}, {"Arial Narrow", swiss}};
    for (const auto& c : named) {
        SCOPED_TRACE(c.Face);
        const QString twin = FamilyFor(QString::fromLatin1(c.Face));
        EXPECT_TRUE(TextDrawnIn(QString::fromLatin1(c.Face), c.PitchAndFamily) == TextDrawnIn(twin, 0))
            << "not in " << twin.toStdString();
    }
    // A face nobody knows, or none: the family bits choose.
    const QString missing = QStringLiteral("Orvanto Missing Face");
    EXPECT_TRUE(TextDrawnIn(missing, roman) == TextDrawnIn(FamilyFor(missing, QFont::Serif), 0));
    EXPECT_TRUE(TextDrawnIn(missing, swiss) == TextDrawnIn(FamilyFor(missing, QFont::SansSerif), 0));
    EXPECT_TRUE(TextDrawnIn(QString(), roman) == TextDrawnIn(FamilyFor(QStringLiteral("serif")), 0));
    EXPECT_FALSE(TextDrawnIn(QString(), roman) == TextDrawnIn(QString(), swiss));
}

TEST(EmfPlayer, LatinTextIsNotDrawnInADingbatFontGivenForAnotherFace) {
    // fontconfig gives Impact (and other faces it files under "fantasy")
    // URW Dingbats: their Latin text is drawn in the face the pitch and
    // family choose. Faces fontconfig knows nothing of choose the same way.
    const auto family = [](const char* generic) { return FamilyFor(QString::fromLatin1(generic)); };
    const QString sans = family("sans-serif");
    const struct {
        const char* Face;
        quint8 PitchAndFamily;
        QString DrawnIn;
    } cases[] = {
        {"Impact", 0x22, sans},                                // FF_SWISS, as it is written
        {"Impact", 0x00, sans},                                // no family: the default
        {"Impact", 0x52, sans},                                // FF_DECORATIVE: not "fantasy"
        {"Cooper Std", 0x12, family("serif")},                 // FF_ROMAN
        {"Copperplate Gothic Std", 0x31, family("monospace")}, // fixed pitch
        {"Orvanto Missing Face", 0x30, family("monospace")},   // FF_MODERN
        {"Orvanto Missing Face", 0x42, family("cursive")},     // FF_SCRIPT
        {"Orvanto Missing Face", 0x52, sans},
        {"Orvanto Missing Face", 0x01, family("monospace")},
    };
    const QImage dingbats = Play(Picture(FontOfFamily(QStringLiteral("D050000L"), 0, 2) +
                                             TextW({10, 120}, QStringLiteral("Hamburgefons")),
                                         Side, Side))
                                .Image;
    ASSERT_FALSE(InkBounds(dingbats).isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Face) + " " + std::to_string(c.PitchAndFamily));
        const QImage drawn = TextDrawnIn(QString::fromLatin1(c.Face), c.PitchAndFamily);
        EXPECT_FALSE(drawn == dingbats);
        EXPECT_TRUE(drawn == TextDrawnIn(c.DrawnIn, 0)) << "not in " << c.DrawnIn.toStdString();
    }
    // A dingbat face asked for keeps it: named so in the symbol character
    // set, or by its own name.
    EXPECT_TRUE(TextDrawnIn(QStringLiteral("Zapf Dingbats"), 0, 2) == dingbats);
    EXPECT_TRUE(TextDrawnIn(QStringLiteral("D050000L"), 0x52) == dingbats);
}

TEST(EmfPlayer, RasterOperationsOfPensDrawAliased) {
    // On a white page, a shallow line a pixel wide: one pixel a column
    // changed, each whole, as GDI draws it (antialiased, a raster operation
    // would combine the partly covered pixels whole: two a column).
    const QByteArray page =
        Select(NullPen) + Select(WhiteBrush) + Record(Rectangle, {0, 0, Side + 1, Side + 1});
    const QByteArray line =
        Pen(1, 0, 0, 0x0000FF) + Select(1) + Record(MoveToEx, {10, 20}) + Record(LineTo, {180, 63});
    const auto changed = [](const QImage& image, int x, int from, int to) {
        int count = 0;
        for (int y = from; y < to; ++y)
            count += image.pixel(x, y) != White;
        return count;
    };
    const struct {
        const char* Name;
        int Rop2;
    } cases[] = {{"R2_XORPEN", 7}, {"R2_MASKPEN", 9}, {"R2_NOTCOPYPEN", 4}, {"R2_NOT", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlayed played = Play(Picture(page + Record(SetRop2, {c.Rop2}) + line, Side, Side));
        for (int x = 20; x < 170; ++x)
            ASSERT_EQ(changed(played.Image, x, 0, Side), 1) << "column " << x;
    }
    // Back to R2_COPYPEN, a line is antialiased again: more than a pixel a
    // column touched; under a clip path too (the painter is switched back
    // only when a drawing wants it), also where a clip was selected or a
    // state restored while it drew aliased.
    QByteArray clipPath = Record(BeginPath, {}) + Record(Rectangle, {0, 0, Side, Side}) + Record(EndPath, {});
    const struct {
        const char* Name;
        QByteArray Before, Between;
    } between[] = {
        {"no clip", {}, {}},
        {"a clip path", clipPath + Record(SelectClipPath, {5}), {}},
        {"a clip path selected between", {}, clipPath + Record(SelectClipPath, {5})},
        {"a state restored between", clipPath + Record(SelectClipPath, {5}) + Record(SaveDc, {}),
         Record(RestoreDc, {-1}) + Select(1)},
    };
    for (const auto& c : between) {
        SCOPED_TRACE(c.Name);
        const TPlayed played =
            Play(Picture(page + c.Before + Record(SetRop2, {7}) + line + c.Between + Record(SetRop2, {13}) +
                             Record(MoveToEx, {10, 120}) + Record(LineTo, {180, 163}),
                         Side, Side));
        for (int x = 20; x < 170; ++x)
            ASSERT_EQ(changed(played.Image, x, 0, 100), 1) << "column " << x;
        int touched = 0;
        for (int x = 20; x < 170; ++x)
            touched += changed(played.Image, x, 100, Side);
        EXPECT_GT(touched, 200);
    }
}

TEST(EmfPlayer, AlphaBlendMixesWithWhatIsThere) {
    // A red pixel of 32 bits at half the constant alpha over blue.
    QByteArray dib = Dib(1, 1, 32, {}, Values({0x00FF0000}));
    const qint64 head = 108;
    QByteArray fields = Values({0, 0, -1, -1, 0, 0, 100, 100});
    Put32(fields, 0x00800000); // AC_SRC_OVER, no flags, constant 128, no alpha of its own
    fields += Values({0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, head, 40, head + 40, 4, 1, 1});
    const QByteArray blend = Record(AlphaBlend, fields + dib);
    const TPlayed played = Play(Picture(Select(NullPen) + Brush(2, 0, 0xFF0000) + Select(2) +
                                            Record(Rectangle, {0, 0, 192, 192}) + blend,
                                        Side, Side));
    ASSERT_EQ(played.End, TEmfEnd::Ended);
    const QRgb mixed = played.Image.pixel(50, 50);
    EXPECT_NEAR(qRed(mixed), 128, 3);
    EXPECT_NEAR(qBlue(mixed), 127, 3);
    EXPECT_EQ(played.Image.pixel(150, 150), Blue);
}

// A record that cannot be read (its counts beyond it, a second header) is
// skipped and the play goes on; records that cannot be walked (a size of no
// whole words or beyond the bytes, no end record) stop it, what came before
// drawn.
// GRADIENTFILL as GDI shades it: a rectangle from its left edge's colour to
// its right's (from the vertex that lies there, whichever index it has), or
// its top's to its bottom's; a triangle between its corners' colours; each
// channel drawn by its high byte, on whole pixels.
TEST(EmfPlayer, GradientsShadedBetweenTheirVertices) {
    constexpr QRgb Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;
    struct TPixel {
        QPoint At;
        QRgb Colour;   // opaque
        int Tolerance; // of each channel
    };
    const struct {
        const char* Name;
        QByteArray Record;
        std::vector<TPixel> Pixels;
        std::vector<QPoint> Empty;
    } cases[] = {
        {"a rectangle across, red to blue",
         Gradient(0, {{{10, 10}, Red}, {{182, 100}, Blue}}, {0, 1}),
         {{{10, 50}, 0xFF0000, 0}, {{181, 99}, 0x0100FE, 1}, {{96, 50}, 0x7F007F, 1}},
         {{9, 50}, {182, 50}, {96, 100}}},
        {"its first vertex at the right",
         Gradient(0, {{{182, 10}, Red}, {{10, 100}, Blue}}, {0, 1}),
         {{{10, 50}, 0x0000FF, 0}, {{181, 50}, 0xFE0001, 1}, {{96, 50}, 0x7F007F, 1}},
         {}},
        {"a rectangle down, green to white",
         Gradient(1, {{{10, 110}, Green}, {{182, 182}, White}}, {0, 1}),
         {{{10, 110}, 0x00FF00, 0}, {{181, 181}, 0xFCFFFC, 1}, {{96, 146}, 0x7FFF7F, 1}},
         {{96, 109}, {96, 182}}},
        {"a triangle of red, green and blue corners",
         Gradient(2, {{{10, 10}, Red}, {{182, 10}, Green}, {{96, 182}, Blue}}, {0, 1, 2}),
         {{{11, 10}, 0xFF0000, 6},
          {{180, 10}, 0x00FF00, 6},
          {{96, 180}, 0x0000FF, 6},
          {{96, 67}, 0x555555, 3}},
         {{10, 100}, {182, 100}}},
        {"an index beyond the vertices: nothing",
         Gradient(2, {{{10, 10}, Red}, {{182, 10}, Green}, {{96, 182}, Blue}}, {0, 1, 3}),
         {},
         {{96, 67}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlayed played = Play(Picture(c.Record, Side, Side));
        ASSERT_EQ(played.End, TEmfEnd::Ended);
        for (const TPixel& p : c.Pixels) {
            const QRgb pixel = played.Image.pixel(p.At);
            EXPECT_EQ(qAlpha(pixel), 255) << p.At.x() << "," << p.At.y();
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((p.Colour >> shift) & 0xFF), p.Tolerance)
                    << p.At.x() << "," << p.At.y() << " channel " << shift;
        }
        for (const QPoint& at : c.Empty)
            EXPECT_EQ(qAlpha(played.Image.pixel(at)), 0) << at.x() << "," << at.y();
    }
    // Two triangles of one colour across a square's diagonal leave no seam
    // (drawn whole pixels, as GDI draws them, not antialiased).
    const QImage square = Play(Picture(Gradient(2,
                                                {{{20, 20}, 0x336699},
                                                 {{172, 20}, 0x336699},
                                                 {{172, 172}, 0x336699},
                                                 {{20, 172}, 0x336699}},
                                                {0, 1, 2, 0, 2, 3}),
                                       Side, Side))
                              .Image;
    for (int k = 21; k < 171; ++k)
        ASSERT_EQ(square.pixel(k, k), 0xFF336699) << k;
}

// A triangle of almost no area (a sliver along the diagonal of a picture
// 1024 pixels square, its area some 2e-9 of a pixel, as a mapping that all
// but flattens the plane makes of it) covers the pixels whose middles lie
// on its long edge, or none: what it draws lies on that edge, in colours
// between its corners'. Its shares change by some 1e12 a pixel, and colours
// stepped along by as much lost all their digits (held to black or white).
TEST(EmfPlayer, GradientSliversDrawOnlyTheirPixelsInTheirColours) {
    constexpr int Big = 1024;
    constexpr qint64 N = qint64(3) << 28; // Big pixels, 786,432 units a pixel
    const QByteArray mapping =
        Record(SetMapMode, {8}) + Record(SetWindowExtEx, {N, N}) + Record(SetViewportExtEx, {Big, Big}) +
        // x' = x + y + d, y' = x + (1 + 2^-23) y + d: half a pixel in.
        Record(SetWorldTransform,
               Values({FloatBits(1), FloatBits(1), FloatBits(1), FloatBits(1.0F + 0x1p-23F),
                       FloatBits(N / 2048), FloatBits(N / 2048)}));
    const QRgb corners[3] = {0x408010, 0x509020, 0x60A030};
    const QByteArray sliver =
        Gradient(2, {{{0, 0}, corners[0]}, {{int(N - 1), 0}, corners[1]}, {{0, 16}, corners[2]}}, {0, 1, 2});
    const TPlayed played = Play(Picture(mapping + sliver, Big, Big));
    ASSERT_EQ(played.End, TEmfEnd::Ended);
    int drawn = 0;
    for (int y = 0; y < Big; ++y)
        for (int x = 0; x < Big; ++x) {
            const QRgb pixel = played.Image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++drawn;
            ASSERT_EQ(x, y) << "a pixel off the sliver's edge";
            for (int shift : {16, 8, 0}) {
                const int channel = int(pixel >> shift & 0xFF);
                EXPECT_GE(channel, int(corners[0] >> shift & 0xFF) - 1) << x << " channel " << shift;
                EXPECT_LE(channel, int(corners[2] >> shift & 0xFF) + 1) << x << " channel " << shift;
            }
        }
    EXPECT_GT(drawn, 0) << "the pixels on its edge";
    EXPECT_LE(drawn, Big);
    // The same sliver turned a little, its edge beside the pixels' middles:
    // nothing.
    const QByteArray beside =
        Gradient(2, {{{0, 4}, corners[0]}, {{int(N - 1), 4}, corners[1]}, {{0, 20}, corners[2]}}, {0, 1, 2});
    const QByteArray shifted =
        Record(SetMapMode, {8}) + Record(SetWindowExtEx, {N, N}) + Record(SetViewportExtEx, {Big, Big}) +
        Record(SetWorldTransform,
               Values({FloatBits(1), FloatBits(1), FloatBits(1), FloatBits(1.0F + 0x1p-23F),
                       FloatBits(N / 2048), FloatBits(N / 4096)}));
    const QImage none = Play(Picture(shifted + beside, Big, Big)).Image;
    for (int k = 0; k < Big; ++k)
        ASSERT_EQ(qAlpha(none.pixel(k, k)), 0) << k;
}

// Triangles are shaded onto the picture's pixels through the clip as a fill
// is drawn through it: the same pixels, the clip path's edges as partly
// covered, under a clip path, a region of many stripes and both at once.
TEST(EmfPlayer, GradientsThroughAClipCoverWhatAFillCovers) {
    constexpr quint32 Colour = 0x336699, Reference = 0x996633; // as a vertex gives it, and a brush
    QList<QRect> stripes;
    for (int x = 0; x < Side; x += 6)
        stripes << QRect(x, 0, 3, Side);
    QByteArray comb = Values({32, 1, int(stripes.size()), int(stripes.size()) * 16, 0, 0, Side, Side});
    for (const QRect& r : stripes)
        comb += Values({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    const QByteArray ellipse = Record(BeginPath, {}) + Record(Ellipse, {20, 30, 171, 150}) +
                               Record(EndPath, {}) + Record(SelectClipPath, {5});
    const struct {
        const char* Name;
        QByteArray Clip;
    } cases[] = {
        {"a clip path of an ellipse", ellipse},
        {"a region of 32 stripes", Record(ExtSelectClipRgn, Values({int(comb.size()), 5}) + comb)},
        {"the ellipse within a rectangle", ellipse + Record(IntersectClipRect, {40, 0, 150, 120})},
        {"a rectangle", Record(IntersectClipRect, {40, 20, 150, 120})},
    };
    const QByteArray fill =
        Select(NullPen) + Brush(2, 0, Reference) + Select(2) + Record(Rectangle, {-10, -10, 300, 300});
    // One triangle over all of the picture.
    const QByteArray shaded =
        Gradient(2, {{{-10, -10}, Colour}, {{500, -10}, Colour}, {{-10, 500}, Colour}}, {0, 1, 2});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage filled = Play(Picture(c.Clip + fill, Side, Side)).Image;
        const QImage gradient = Play(Picture(c.Clip + shaded, Side, Side)).Image;
        int inked = 0, partly = 0;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const QRgb a = filled.pixel(x, y), b = gradient.pixel(x, y);
                for (int shift : {24, 16, 8, 0})
                    ASSERT_NEAR(int(a >> shift & 0xFF), int(b >> shift & 0xFF), 1)
                        << x << "," << y << " channel " << shift;
                inked += qAlpha(b) > 0 ? 1 : 0;
                partly += qAlpha(b) > 0 && qAlpha(b) < 255 ? 1 : 0;
            }
        EXPECT_GT(inked, 1000);
        EXPECT_LT(inked, Side * Side * 3 / 4);
        if (c.Name == cases[0].Name) {
            EXPECT_GT(partly, 50) << "the ellipse's edge partly covered";
        }
    }
}

// A clip region's edges are rounded to the nearest pixel, as GDI rounds
// them, where a device unit is not a whole pixel: a common header's
// reference device of 1024 pixels on 271 mm makes a unit 1.00025 of a
// picture's pixel at 96 dpi. Stripes of the region keep their widths and
// their gaps, across and down.
TEST(EmfPlayer, ClipRegionEdgesRoundToTheNearestPixel) {
    constexpr int Width = 400, Height = 120;
    // The picture of width x height pixels at 96 dpi on that device.
    const auto onDevice = [](const QByteArray& body) -> QByteArray {
        QByteArray records = body;
        MetafileBytes::PutAll32(records, {14, 20, 0, 0, 20});
        QByteArray header;
        MetafileBytes::PutAll32(header, {1, 88, 0, 0, Width - 1, Height - 1, 0, 0,
                                         std::lround(Width * 2540.0 / 96), std::lround(Height * 2540.0 / 96),
                                         0x464D4520, 0x10000, 88 + records.size(), 0});
        MetafileBytes::Put16(header, 16);
        MetafileBytes::Put16(header, 0);
        MetafileBytes::PutAll32(header, {0, 0, 0, 1024, 768, 271, 203});
        return header + records;
    };
    const auto stripes = [](int on, int off, bool across) -> QByteArray {
        QList<QRect> rects;
        for (int at = 0; at + on <= (across ? Width : Height); at += on + off)
            rects << (across ? QRect(at, 0, on, Height) : QRect(0, at, Width, on));
        QByteArray data = Values({32, 1, int(rects.size()), int(rects.size()) * 16, 0, 0, Width, Height});
        for (const QRect& r : rects)
            data += Values({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        return Record(ExtSelectClipRgn, Values({int(data.size()), 5}) + data);
    };
    const QByteArray fill =
        Select(NullPen) + Brush(2, 0, 0x0000FF) + Select(2) + Record(Rectangle, {-10, -10, 1000, 1000});
    const struct {
        const char* Name;
        int On, Off;
        bool Across;
    } cases[] = {
        {"stripes of a pixel a pixel apart", 1, 1, true},
        {"of 2 pixels 2 apart", 2, 2, true},
        {"of 3 pixels a pixel apart", 3, 1, true},
        {"of 2 pixels 2 apart, down", 2, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = Play(onDevice(stripes(c.On, c.Off, c.Across) + fill)).Image;
        ASSERT_EQ(image.size(), QSize(Width, Height));
        // The runs of ink and of none along the middle row or column.
        const int length = c.Across ? Width : Height;
        std::vector<int> runs;
        bool inked = true;
        int run = 0;
        for (int i = 0; i < length; ++i) {
            const QRgb pixel = c.Across ? image.pixel(i, Height / 2) : image.pixel(Width / 2, i);
            ASSERT_TRUE(qAlpha(pixel) == 0 || qAlpha(pixel) == 255) << i << ": " << std::hex << pixel;
            if ((qAlpha(pixel) != 0) != inked) {
                runs.push_back(run);
                inked = !inked;
                run = 0;
            }
            ++run;
        }
        // Every whole run but the last of each kind (the stripes end short
        // of the picture's side) as wide as the stripes and gaps.
        ASSERT_GT(runs.size(), 10U);
        for (size_t i = 0; i + 1 < runs.size(); ++i)
            EXPECT_EQ(runs[i], i % 2 == 0 ? c.On : c.Off) << "run " << i;
    }
}

TEST(EmfPlayer, SkipsARecordItCannotReadAndStopsWhereItCannotWalk) {
    const QByteArray drawn = NoPenRedBrush() + Record(Rectangle, {0, 0, 50, 50});
    const QByteArray after = Record(Rectangle, {60, 60, 100, 100});
    QByteArray overlong = Points16(Polygon16, {{0, 0}, {100, 0}, {100, 100}});
    qToLittleEndian<quint32>(1000000, overlong.data() + 24);
    QByteArray shortDx = TextW({10, 150}, QStringLiteral("abc"), {10, 10, 10});
    shortDx.chop(8); // two advances gone, the record's size with them
    qToLittleEndian<quint32>(quint32(shortDx.size()), shortDx.data() + 4);
    QByteArray oddSize = Record(Rectangle, {60, 60, 100, 100});
    qToLittleEndian<quint32>(22, oddSize.data() + 4);
    QByteArray beyond = Record(Rectangle, {60, 60, 100, 100});
    qToLittleEndian<quint32>(0x7FFFFFF0, beyond.data() + 4);
    const struct {
        const char* Name;
        QByteArray Bytes;
        TEmfEnd End;
    } cases[] = {
        {"a count beyond the record", Picture(drawn + overlong + after, Side, Side), TEmfEnd::Ended},
        {"a second header", Picture(drawn + Picture({}, 10, 10).left(88) + after, Side, Side),
         TEmfEnd::Ended},
        {"advances shorter than the text", Picture(drawn + shortDx + after, Side, Side), TEmfEnd::Ended},
        {"a size of no whole words", Picture(drawn + oddSize, Side, Side), TEmfEnd::Damaged},
        {"a size beyond the bytes", Picture(drawn + beyond, Side, Side), TEmfEnd::Damaged},
        {"no end record", Picture(drawn, Side, Side).chopped(20), TEmfEnd::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlayed played = Play(c.Bytes);
        EXPECT_EQ(played.End, c.End);
        EXPECT_EQ(played.Image.pixel(25, 25), Red);
        if (c.End == TEmfEnd::Ended) {
            EXPECT_EQ(played.Image.pixel(80, 80), Red) << "the records after it drawn";
        }
    }
    EXPECT_EQ(Play(QByteArray(100, '\0'), QSize(10, 10)).End, TEmfEnd::Damaged);
    EXPECT_TRUE(Metafile::EmfFrame(QByteArray(100, '\0')).isEmpty());
}

// The header's fixed part ends at the smallest of its size and the
// description's and pixel format's offsets; the micrometres are read only
// when it reaches them, else the millimetres give the reference device.
TEST(EmfPlayer, ReadsTheHeadersExtensionsOnlyWhereTheyAreThere) {
    // A reference device of 1000 pixels and 100 mm a side (10 pixels a
    // millimetre), a frame of 50 mm: 500 of its pixels, filled red.
    const auto header = [](quint32 size, quint32 descriptionAt, const QByteArray& beyond88) -> QByteArray {
        QByteArray records = NoPenRedBrush() + Record(Rectangle, {0, 0, 500, 500});
        PutAll32(records, {14, 20, 0, 0, 20});
        QByteArray bytes = Values({1, size, 0, 0, 499, 499, 0, 0, 5000, 5000, 0x464D4520, 0x10000,
                                   88 + beyond88.size() + records.size(), 0});
        Put16(bytes, 8);
        Put16(bytes, 0);
        PutAll32(bytes, {descriptionAt ? 6 : 0, descriptionAt, 0, 1000, 1000, 100, 100});
        return bytes + beyond88 + records;
    };
    const QByteArray description = QByteArray::fromRawData(reinterpret_cast<const char*>(u"Clip art"), 16) +
                                   QByteArray(8, '\0'); // at 100 to 107: "ar" would be 7,340,129 um
    const QByteArray micrometres = Values({0, 0, 0, 200000, 200000}); // 200 mm: 5 pixels a millimetre
    const QByteArray pixelFormat = Values({40, 100, 0}) + QByteArray(40, 'x');
    const struct {
        const char* Name;
        QByteArray Bytes;
        double Side;
    } cases[] = {
        {"the description at 88", header(112, 88, description), 500},
        {"the pixel format's fields only", header(100, 0, Values({0, 0, 0})), 500},
        {"the micrometres", header(108, 0, micrometres), 250},
        {"the micrometres, then the description", header(132, 108, micrometres + description), 250},
        {"the pixel format at 100, where the micrometres would be", header(140, 0, pixelFormat), 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Metafile::EmfFrame(c.Bytes), QRectF(0, 0, c.Side, c.Side));
        const QImage image = Metafile::Render(c.Bytes);
        ASSERT_EQ(image.size(), QSize(189, 189)) << "50 mm at 96 dpi";
        EXPECT_EQ(image.pixel(94, 94), Red);
        EXPECT_EQ(image.pixel(186, 186), Red) << "all of the frame, not one corner enlarged";
    }
}

// --- Hostile pictures ---

// Within a hundredth of the budget and pictures of 1024 pixels a side, the
// hostile kinds with a hundredth of their records (the program's figures are
// the benchmark's).
TEST(EmfPlayer, HostilePicturesStayWithinTheBudget) {
    const BudgetFiles::TSmallBounds bounds;
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Drawn;
    } cases[] = {
        {"6 paths of 8,000 curves under a world transform of 20", CurvesZigzag(), false},
        {"200 ellipses over all of the picture", FillingEllipses(200), false},
        {"3 lines of 2,000 characters in a 60-pixel font", LongText(3), true},
        {"200 run-length bitmaps saying 4096 x 4096 pixels in 2 bytes", RunLengthBombs(200), false},
        {"a map of 1,000 segments", Map(1000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlayed first = Play(c.Bytes);
        EXPECT_EQ(first.End, c.Drawn ? TEmfEnd::Ended : TEmfEnd::Spent);
        EXPECT_LE(first.Units, Metafile::Bounds().Work);
        // The same units again: the same result on every machine.
        const TPlayed again = Play(c.Bytes);
        EXPECT_EQ(again.End, first.End);
        EXPECT_EQ(again.Units, first.Units);
        if (c.Drawn) {
            EXPECT_FALSE(InkBounds(first.Image).isEmpty());
        } else { // and the program's own drawing refuses it (with or without its clock)
            EXPECT_TRUE(Metafile::Render(c.Bytes).isNull());
        }
    }
}

} // namespace EmfPlayerTest
