// What reaches far beyond the picture is cut before Qt draws it (shapes
// and their outlines, text that cannot land, clip and frame regions), and
// the cut changes nothing within the picture: each record drawn cut is the
// same picture, pixel for pixel, as the record drawn whole (the budget's
// cutting left out), and a shape whose far points are moved near along
// its edges is the same too. Points fall between Qt's 64ths of a pixel
// (a mapping of 1.373 by 1.291 pixels a unit), where an edge cut short at
// the rectangle it is cut to would be another line by a 128th of a pixel.

#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"
#include "tests/support/EmfBytes.h"

#include <gtest/gtest.h>

namespace CutTest {

using namespace Metafile;
using namespace EmfBytes;

constexpr int Width = 96, Height = 72;
constexpr quint32 OffsetClipRgn = 26; // EMR_OFFSETCLIPRGN
// Far beyond the picture (the cut takes what reaches more than four times
// its side beyond it), not so far that Qt's own clipping of what reaches
// beyond its raster's fixed point (8 million pixels) plays a part.
constexpr int Far = 100'000;

struct TDrawn {
    QImage Image;
    qint64 Units = 0;
};

TDrawn Drawn(const QByteArray& body, bool cutting) {
    TMetafileBudget budget(MaxWork, 0);
    budget.SetCutting(cutting);
    TRefusal refusal = TRefusal::None;
    TDrawn drawn;
    drawn.Image = RenderWithin(Picture(body, Width, Height), QSize(), budget, &refusal);
    drawn.Units = budget.Used();
    EXPECT_EQ(int(refusal), int(TRefusal::None));
    return drawn;
}

// The pixels of two pictures that differ, and those with any ink.
int Apart(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return apart;
}

int Inked(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return inked;
}

QByteArray Mapped(const QByteArray& records) {
    return Record(SetMapMode, {8}) + Record(SetWindowExtEx, {1000, 1000}) +
           Record(SetViewportExtEx, {1373, 1291}) + records;
}

// A region's data (RGNDATA) of the rectangles.
QByteArray Region(const QList<QRect>& rects) {
    QByteArray data = Values({32, 1, rects.size(), 16 * rects.size(), -Far, -Far, Far, Far});
    for (const QRect& r : rects)
        data += Values({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return data;
}

// PS_GEOMETRIC pens of a solid brush: ends round, square, flat; joins
// round, bevel, mitre.
enum : quint32 { Geometric = 0x10000, Square = 0x100, Flat = 0x200, Bevel = 0x1000, Mitre = 0x2000 };

QByteArray PenAndBrush(const QByteArray& pen) {
    return pen + Select(1) + Brush(2, 0, 0x3080E0) + Select(2);
}

QByteArray Wide(quint32 style, int width = 9) {
    return PenAndBrush(ExtPen(1, Geometric | style, width, 0x202020));
}

QByteArray TurnedBy(double degrees) {
    const double r = degrees * 3.14159265358979 / 180;
    return Record(SetWorldTransform, {FloatBits(float(std::cos(r))), FloatBits(float(std::sin(r))),
                                      FloatBits(float(-std::sin(r))), FloatBits(float(std::cos(r))),
                                      FloatBits(30.25f), FloatBits(-11.5f)});
}

QByteArray Text(QPoint at, const QString& text, const QList<int>& dx = {}, quint32 options = 0,
                QRect rect = QRect()) {
    return Font(3, -24, QStringLiteral("DejaVu Sans")) + Select(3) + Record(SetBkMode, {1}) +
           TextW(at, text, dx, options, rect);
}

// A font of the record's, underlined.
QByteArray Underlined(QByteArray font) {
    font[33] = 1;
    return font;
}

// Each record drawn cut and whole: the same picture, with ink.
TEST(MetafileCut, WhatIsCutDrawsWithinThePictureWhatTheWholeDraws) {
    const QList<QPoint> star{{-Far, 20}, {60, -Far}, {Far, 40}, {-Far, Far / 3}, {Far / 2, -Far / 4}};
    const QList<QPoint> mitred{{-Far, 5}, {35, 30}, {-Far, 52}};
    const QList<QPoint> zigzag{{-Far, -Far}, {20, 40}, {Far, 3}, {45, 50}, {-3 * Far, Far / 7}};
    const struct {
        const char* Name;
        QByteArray Records;
        bool Cut; // taken by the cut (charged otherwise)
    } cases[] = {
        {"a triangle from within to far left and far below",
         PenAndBrush(Pen(1, 5, 0, 0)) + Points32(Polygon, {{20, 20}, {-Far, 31}, {13, Far}}), true},
        {"a sliver through the picture, both ends far",
         PenAndBrush(Pen(1, 5, 0, 0)) +
             Points32(Polygon, {{-Far, -Far / 3}, {Far, Far / 3 + 30}, {Far, Far / 3 + 47}}),
         true},
        {"a star of far points, alternate", PenAndBrush(Pen(1, 5, 0, 0)) + Points32(Polygon, star), true},
        {"the star, winding",
         PenAndBrush(Pen(1, 5, 0, 0)) + Record(SetPolyFillMode, {2}) + Points32(Polygon, star), true},
        {"a zigzag in a wide pen of mitred joins", Wide(Mitre) + Points32(Polygon, zigzag), true},
        {"an ellipse 200,000 units wide ending within", Wide(0, 5) + Record(Ellipse, {-2 * Far, 9, 61, 57}),
         true},
        {"a chord of a far circle whose side crosses the picture",
         Wide(Bevel) + Record(Chord, {40 - 2 * Far, 30 - Far, 40, 30 + Far, 0, -20, 0, 80}), true},
        {"a pie", Wide(Mitre) + Record(Pie, {40 - 2 * Far, 30 - Far, 40, 30 + Far, 0, 80, 0, -20}), true},
        {"half an ellipse's arc",
         Wide(Square | Mitre, 7) +
             Record(Arc, {40 - 2 * Far, 30 - Far, 40, 30 + Far, 0, 30 + Far, 0, 30 - Far}),
         true},
        {"a rounded rectangle", Wide(0, 6) + Record(RoundRect, {-Far, 12, 50, Far, 40, 30}), true},
        {"a polyline's mitred point within, its ends far", Wide(Mitre, 11) + Points32(Polyline, mitred),
         true},
        {"with a miter limit of 1.5 (beveled)",
         Wide(Mitre, 11) + Record(SetMiterLimit, {FloatBits(1.5f)}) + Points32(Polyline, mitred), true},
        {"with round joins", Wide(0, 11) + Points32(Polyline, mitred), true},
        {"ends flat and square within",
         Wide(Flat | Bevel, 9) + Points32(Polyline, {{-Far, 7}, {40, 33}, {30, 9}}), true},
        {"a rectangle of PS_INSIDEFRAME",
         PenAndBrush(Pen(1, 6, 11, 0x202020)) + Record(Rectangle, {-Far, -Far, 40, 30}), true},
        {"a pen of a unit, mapped 1.37 pixels wide",
         PenAndBrush(Pen(1, 0, 1, 0x202020)) + Points32(Polyline, {{-Far, 3}, {30, 31}, {Far, 9}}), true},
        {"a thin pen (Qt's cosmetic lines)", PenAndBrush(Pen(1, 0, 0, 0x202020)) + Points32(Polyline, zigzag),
         false},
        {"straight lines of flat ends, each alone (Qt's line rasteriser)",
         Wide(Flat, 7) + Record(PolyPolyline, {0,  0,  -1,  -1, 3,  6,  2,  2,    2,  -Far, 10,
                                               50, 20, Far, 30, 10, 60, 40, -Far, 60, Far}),
         false},
        {"a path of lines and curves, stroked and filled",
         Wide(Mitre, 5) + Record(BeginPath, {}) + Record(MoveToEx, {-Far, 10}) +
             Points32(PolylineTo, {{20, 25}, {Far, -Far}}) +
             Points32(PolyBezierTo, {{Far, Far}, {-Far, Far}, {15, 50}}) + Record(CloseFigure, {}) +
             Record(EndPath, {}) + Record(StrokeAndFillPath, {0, 0, -1, -1}),
         true},
        {"a path widened and filled",
         Wide(0, 9) + Record(BeginPath, {}) + Points32(Polyline, mitred) + Record(EndPath, {}) +
             Record(WidenPath, {}) + Record(FillPath, {0, 0, -1, -1}),
         true},
        {"an XOR fill, drawn aliased",
         PenAndBrush(Pen(1, 5, 0, 0)) + Record(Rectangle, {-5, -5, 100, 100}) + Record(SetRop2, {7}) +
             Points32(Polygon, star),
         true},
        {"a hatch over the background",
         Pen(1, 5, 0, 0) + Select(1) + Brush(2, 2, 0x3080E0, 3) + Select(2) +
             Points32(Polygon, {{20, 20}, {-Far, 31}, {13, Far}}),
         true},
        {"lines on from where a far POLYLINETO and ARCTO left the position",
         Wide(Mitre, 7) + Record(MoveToEx, {10, 10}) + Points32(PolylineTo, {{-Far, 40}, {Far, -Far}}) +
             Record(LineTo, {50, 60}) + Record(ArcTo, {40 - 2 * Far, 30 - Far, 40, 30 + Far, 0, 80, 0, -20}) +
             Record(LineTo, {80, 10}),
         true},
        {"turned by the world's transform",
         TurnedBy(33) + Wide(Mitre, 7) + Points32(Polygon, {{20, 20}, {-Far, 31}, {13, Far}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray records = Mapped(c.Records);
        const TDrawn cut = Drawn(records, true), whole = Drawn(records, false);
        ASSERT_FALSE(cut.Image.isNull());
        EXPECT_GT(Inked(cut.Image), 200);
        EXPECT_EQ(Apart(cut.Image, whole.Image), 0) << "pixels apart";
        if (c.Cut) {
            EXPECT_NE(cut.Units, whole.Units) << "not cut";
        }
    }
}

// Text that cannot land on the picture is left out, but for what its
// glyphs would draw there: a character whose advances bring it in from far
// away, across or down, is drawn; and the current position moves on after
// a text left out.
TEST(MetafileCut, TextLeftOutBeyondThePictureDrawsWhatItWouldHaveDrawn) {
    const QString line = QStringLiteral("MWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMW");
    const struct {
        const char* Name;
        QByteArray Records;
    } cases[] = {
        {"a character brought in from far left by its advance",
         Text({-5000, 30}, QStringLiteral("AB"), {5040, 20})},
        {"and back past its start", Text({-5000, 30}, QStringLiteral("ABC"), {5040, -5040, 20})},
        {"a text far left over an opaque rectangle across the picture",
         Record(SetBkColor, {0x3080E0}) +
             Text({-Far, 30}, QStringLiteral("AB"), {}, 2, QRect(-10, 10, 200, 40))},
        {"a line turned down from far above", Font(3, -24, QStringLiteral("DejaVu Sans"), 400, 2700) +
                                                  Select(3) + Record(SetBkMode, {1}) +
                                                  TextW({40, -500}, line.repeated(2))},
        {"characters brought down from far above (ETO_PDY)",
         Text({30, -5000}, QStringLiteral("AB"), {0, -5030, 25, 0}, 0x2000)},
        {"the position moved on by a text ending far left (TA_UPDATECP)",
         Pen(1, 0, 3, 0x202020) + Select(1) + Record(SetTextAlign, {1}) + Record(MoveToEx, {-Far, 20}) +
             Text({0, 0}, line) + Record(LineTo, {60, 50})},
        // Glyphs of 1,500 pixels are made as outlines, each only where its
        // ink can land.
        {"outlines whose ink just reaches in from below, from the right and from above",
         Font(3, -1500, QStringLiteral("DejaVu Sans")) + Select(3) + Record(SetBkMode, {1}) +
             Record(SetTextAlign, {24}) + TextW({-700, 1150}, QStringLiteral("gjMgj")) +
             TextW({70, 40}, QStringLiteral("WAy")) + TextW({-2000, -30}, QStringLiteral("gyjqp"))},
        {"an underline beneath spaces, the glyphs beside the picture",
         Underlined(Font(3, -1500, QStringLiteral("DejaVu Sans"))) + Select(3) + Record(SetBkMode, {1}) +
             Record(SetTextAlign, {24}) + TextW({-1500, 20}, QStringLiteral("M    M"))},
        {"outlines of characters brought down from far above (ETO_PDY)",
         Font(3, -1500, QStringLiteral("DejaVu Sans")) + Select(3) + Record(SetBkMode, {1}) +
             TextW({-300, -9000}, QStringLiteral("MW"), {0, -8200, 25, 0}, 0x2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray records = Mapped(c.Records);
        const TDrawn cut = Drawn(records, true), whole = Drawn(records, false);
        ASSERT_FALSE(cut.Image.isNull());
        EXPECT_GT(Inked(cut.Image), 30);
        EXPECT_EQ(Apart(cut.Image, whole.Image), 0) << "pixels apart";
    }
}

// A region's rectangles are cut to the picture: a frame drawn round one
// cut there frames it only where the whole region has its sides, and a
// clip moved in (OFFSETCLIPRGN) uncovers the picture only where the whole
// clip does.
TEST(MetafileCut, RegionsCutToThePictureFrameAndClipAsTheWholeRegion) {
    const QByteArray reaching = Region({QRect(QPoint(-Far, 10), QPoint(50, 40))});
    const QByteArray everywhere = Region({QRect(QPoint(-Far, -Far), QPoint(Far, Far))});
    const QByteArray fill = Pen(1, 5, 0, 0) + Select(1) + Brush(2, 0, 0x3080E0) + Select(2) +
                            Record(Rectangle, {-10, -10, 200, 200});
    const struct {
        const char* Name;
        QByteArray Records;
    } cases[] = {
        {"a frame 6 units wide round a rectangle reaching far left",
         Brush(2, 0, 0x3080E0) +
             Record(FrameRgn, Values({0, 0, -1, -1, reaching.size(), 2, 6, 6}) + reaching)},
        {"a clip over everything moved in by 30 and 20",
         Record(ExtSelectClipRgn, Values({everywhere.size(), 5}) + everywhere) +
             Record(OffsetClipRgn, {30, 20}) + fill},
        {"a clip reaching far left moved right, a rectangle excluded",
         Record(ExtSelectClipRgn, Values({reaching.size(), 5}) + reaching) +
             Record(ExcludeClipRect, {5, 5, 15, 15}) + Record(OffsetClipRgn, {25, 7}) + fill},
        {"moved back and forth", Record(ExtSelectClipRgn, Values({reaching.size(), 5}) + reaching) +
                                     Record(OffsetClipRgn, {40, 0}) + Record(OffsetClipRgn, {-70, 3}) + fill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray records = Mapped(c.Records);
        const TDrawn cut = Drawn(records, true), whole = Drawn(records, false);
        ASSERT_FALSE(cut.Image.isNull());
        EXPECT_GT(Inked(cut.Image), 100);
        EXPECT_EQ(Apart(cut.Image, whole.Image), 0) << "pixels apart";
    }
}

// A bitmap stretched far beyond the picture shows there the columns (and
// rows) its twin shows: the same bitmap pixels that land on the picture,
// alone, stretched as much and placed near it by hand. Each bitmap pixel
// is so many units wide (1.373 pixels a unit): an edge between two falls
// where its twin's does, within a pixel, however far the rest reaches.
TEST(MetafileCut, BitmapsStretchedFarShowTheColumnsOfTheirNearTwins) {
    // The bitmap pixel k: its neighbours differ in red.
    const auto colour = [](int k) {
        return quint32((k & 1) ? 0xFF0000 : 0) | quint32(k % 251) << 8 | (k * 7 % 256);
    };
    // A bitmap of pixels [from, to) of a row (or a column), 24 bits.
    const auto strip = [&](int from, int to, bool across) -> QByteArray {
        const int count = to - from;
        QByteArray bits;
        const auto put = [&](quint32 c) {
            bits.append(char(c & 0xFF)).append(char(c >> 8 & 0xFF)).append(char(c >> 16 & 0xFF));
        };
        if (across) {
            for (int k = from; k < to; ++k)
                put(colour(k));
            bits.append(QByteArray((4 - bits.size() % 4) % 4, '\0'));
        } else {
            for (int k = to - 1; k >= from; --k) { // bottom up
                put(colour(k));
                bits.append('\0');
            }
        }
        return Dib(across ? count : 1, across ? 1 : count, 24, {}, bits);
    };
    enum : quint32 { SrcCopy = 0x00CC0020, SrcAnd = 0x008800C6 };
    // The whole bitmap of count pixels, each units wide, its first at start.
    const auto stretched = [&](int start, int units, int from, int to, bool across, quint32 rop) {
        const QByteArray dib = strip(from, to, across);
        const qint64 info = 40;
        const int length = (to - from) * units, first = start + from * units;
        const QRect dest = across ? QRect(first, -5, length, 70) : QRect(-5, first, 90, length);
        return StretchDib(dest, dib, info, across ? to - from : 1, across ? 1 : to - from, rop);
    };
    // The picture's units (1000 a 1373 or 1291 pixels).
    constexpr int Across = Width * 1000 / 1373 + 1, Down = Height * 1000 / 1291 + 1;
    const struct {
        const char* Name;
        int Count, Units, Start;
        bool Across;
        quint32 Rop;
    } cases[] = {
        {"4096 columns of 50 units, the picture at the 2000th", 4096, 50, -100'000 + 7, true, SrcCopy},
        {"of 500 units, the 2000th", 4096, 500, -1'000'000 + 40, true, SrcCopy},
        {"of 1000 units, the 2048th, ANDed", 4096, 1000, -2'048'000 + 30, true, SrcAnd},
        {"4096 rows of 50 units, the 2000th", 4096, 50, -100'000 + 11, false, SrcCopy},
        {"two columns of 150,000 units (200,000 pixels), the edge between them within", 2, 150'000,
         30 - 150'000, true, SrcCopy},
        {"of 1.5 million", 2, 1'500'000, 30 - 1'500'000, true, SrcCopy},
        {"of 150 million", 2, 150'000'000, 30 - 150'000'000, true, SrcCopy},
        {"ANDed", 2, 150'000'000, 30 - 150'000'000, true, SrcAnd},
        {"two rows of 150 million", 2, 150'000'000, 25 - 150'000'000, false, SrcCopy},
        {"the edge of the last within", 2, 100'000'000, 30 - 200'000'000, true, SrcCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int side = c.Across ? Across : Down;
        // The twin: the pixels that land, and one more each side, as wide;
        // or, where a bitmap pixel is wider than the picture, the two at
        // the first edge within it, each 100 units wide.
        int from = std::max(0, int(std::floor(double(-c.Start) / c.Units)) - 1),
            to = std::min(c.Count, int(std::ceil(double(side - c.Start) / c.Units)) + 1), start = c.Start,
            units = c.Units;
        if (c.Units > 100) {
            const int edge = int(std::ceil(double(-c.Start) / c.Units));
            const int at = c.Start + edge * c.Units; // within the picture
            ASSERT_LT(at, side);
            from = std::max(0, edge - 1);
            to = std::min(c.Count, edge + 1);
            units = 100;
            start = at - edge * units;
        }
        ASSERT_LT(from, to);
        const QImage far =
                         Drawn(Mapped(stretched(c.Start, c.Units, 0, c.Count, c.Across, c.Rop)), true).Image,
                     twin = Drawn(Mapped(stretched(start, units, from, to, c.Across, c.Rop)), true).Image;
        ASSERT_FALSE(far.isNull());
        // Along the middle row (or column): the runs of each colour, their
        // starts within a pixel of their twin's.
        const auto runs = [&](const QImage& image) {
            std::vector<std::pair<QRgb, int>> found;
            const int length = c.Across ? image.width() : image.height();
            for (int i = 0; i < length; ++i) {
                const QRgb pixel =
                    c.Across ? image.pixel(i, image.height() / 2) : image.pixel(image.width() / 2, i);
                if (found.empty() || found.back().first != pixel)
                    found.emplace_back(pixel, i);
            }
            return found;
        };
        const auto farRuns = runs(far), twinRuns = runs(twin);
        EXPECT_EQ(farRuns.size(), twinRuns.size());
        if (farRuns.size() != twinRuns.size())
            continue;
        EXPECT_GT(twinRuns.size(), 1U) << "an edge within";
        for (size_t i = 0; i < farRuns.size(); ++i) {
            EXPECT_EQ(farRuns[i].first, twinRuns[i].first) << "run " << i;
            EXPECT_NEAR(farRuns[i].second, twinRuns[i].second, 1) << "run " << i;
        }
    }
}

} // namespace CutTest

namespace CutTest {

// How far apart two pictures' edges lie along their rows and columns, in
// pixels: the most that the ink summed from a row's (a column's) start
// differs by. A dash moved along by s pixels is s apart; one lost or drawn
// where a gap was, its length.
double EdgesApart(const QImage& a, const QImage& b) {
    double most = 0;
    for (int across = 0; across < 2; ++across) {
        const int lines = across ? a.width() : a.height(), length = across ? a.height() : a.width();
        for (int line = 0; line < lines; ++line) {
            double sum = 0;
            for (int i = 0; i < length; ++i) {
                const int x = across ? line : i, y = across ? i : line;
                sum += (qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) / 255.0;
                most = std::max(most, std::abs(sum));
            }
        }
    }
    return most;
}

// The most two pictures' pixels differ by in a channel.
int LevelsApart(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

// A dashed line from far beyond the picture draws there the dashes of its
// near twin, the same line begun a whole number of patterns nearer: each
// edge and each dash within half a pixel, up to 1.2e8 pixels away, level
// and turned, thin and wide.
TEST(MetafileCut, DashedLinesFromFarDrawTheDashesOfTheirNearTwins) {
    constexpr quint32 Dash = 1, DashDot = 3;
    const struct {
        const char* Name;
        QByteArray Pen;
        double Pattern; // pixels
    } pens[] = {
        {"a thin dashed pen", Pen(1, Dash, 0, 0x202020), 24},
        {"a thin pen of dashes and dots", Pen(1, DashDot, 0, 0x202020), 24},
        {"a dashed pen 9 wide of flat ends", ExtPen(1, Geometric | Dash | Flat, 9, 0x202020), 24 * 9},
        {"a dashed pen 7 wide of round ends", ExtPen(1, Geometric | DashDot, 7, 0x202020), 24 * 7},
    };
    const struct {
        const char* Name;
        QByteArray Records;
    } turns[] = {
        {"level", {}},
        {"turned by 33 degrees", TurnedBy(33)},
    };
    for (const auto& pen : pens) {
        for (const auto& turn : turns) {
            for (const qint64 far : {100'000LL, 4'000'000LL, 120'000'000LL}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, from %3")
                                 .arg(QLatin1String(pen.Name), QLatin1String(turn.Name))
                                 .arg(far)
                                 .toStdString());
                // The twin begins 70 to 70 + a pattern to the left.
                const double rest = std::fmod(double(far), pen.Pattern);
                const qint64 twin = qint64(rest + std::ceil((70 - rest) / pen.Pattern) * pen.Pattern);
                const auto line = [&](qint64 from) -> QByteArray {
                    return turn.Records + Record(SetBkMode, {1}) + pen.Pen + Select(1) +
                           Points32(Polyline, {{int(-from), 33}, {90, 33}});
                };
                const TDrawn cut = Drawn(line(far), true), near = Drawn(line(twin), true);
                ASSERT_FALSE(cut.Image.isNull());
                ASSERT_FALSE(near.Image.isNull());
                EXPECT_GT(Inked(near.Image), 30);
                EXPECT_LE(EdgesApart(cut.Image, near.Image), 0.5);
            }
        }
    }
    // Cut where Qt can still dash it whole: the same dashes, every edge
    // within half a pixel, to a level or two (the dashes' ends worked out
    // from another start).
    const QList<QPoint> zigzag{{-Far, -Far}, {20, 40}, {Far, 3}, {45, 50}, {-3 * Far, Far / 7}};
    const QList<QPoint> closed{{30, 30}, {-Far, 10}, {Far, -Far / 2}, {60, 60}};
    const struct {
        const char* Name;
        QByteArray Records;
        int Levels; // apart at most
    } shapes[] = {
        {"a zigzag of far points, dashed, ends round", Wide(Dash, 5) + Points32(Polyline, zigzag), 2},
        {"ends flat", Wide(Flat | Dash, 5) + Points32(Polyline, zigzag), 2},
        // Qt joins the last dash of a closed figure to its first; cut, the
        // two are capped (the join's corner within half a pixel).
        {"a polygon of far points begun within the picture",
         Wide(Mitre | DashDot, 5) + Select(0x80000005) + Points32(Polygon, closed), 255},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        const QByteArray records = Mapped(shape.Records);
        const TDrawn cut = Drawn(records, true), whole = Drawn(records, false);
        ASSERT_FALSE(cut.Image.isNull());
        EXPECT_GT(Inked(cut.Image), 200);
        EXPECT_LE(EdgesApart(cut.Image, whole.Image), 0.5);
        EXPECT_LE(LevelsApart(cut.Image, whole.Image), shape.Levels);
        EXPECT_LT(cut.Units, whole.Units) << "not cut";
    }
}

} // namespace CutTest
