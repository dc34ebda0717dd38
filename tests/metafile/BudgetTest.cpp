// The budget decides: hostile paths and clips (widened paths that cross
// themselves thousands of times, clip paths of thousands of curves) are
// refused by their units as too complex, honest line art is drawn, each kind
// of step pays what it costs, and the clock behind the units never changes
// the result the units give. The cases reach the edge of a budget made small
// for the test (BudgetFiles::TSmallBounds: a hundredth of the work, pictures
// of 1024 pixels a side), with pictures sized to it; pictures near the
// program's edge are the benchmark's (bench/metafile "Budget",
// "NearTheEdge").

#include "platform/metafile/GdiDevice_p.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "tests/support/BudgetFiles.h"
#include "tests/support/EmfBytes.h"
#include "tests/support/MetafileBytes.h"

#include <QFontDatabase>
#include <future>
#include <gtest/gtest.h>

namespace BudgetTest {

using namespace Metafile;

struct TResult {
    QImage Image;
    TRefusal Refusal = TRefusal::None;
    bool TimedOut = false;
};

// Drawn by the units alone (the clock switched off), within the process's
// bounds (a test's TSmallBounds, else the program's).
TResult ByTheUnits(const QByteArray& bytes, QSize size = QSize(), qint64* mostHeld = nullptr) {
    TMetafileBudget budget(Bounds().Work, 0, Bounds().Memory);
    TResult result;
    result.Image = RenderWithin(bytes, size, budget, &result.Refusal);
    result.TimedOut = budget.TimedOut();
    if (mostHeld)
        *mostHeld = budget.MostHeld();
    return result;
}

// As the program draws: the units, and the clock behind them.
TResult AsDrawn(const QByteArray& bytes, QSize size = QSize()) {
    TResult result;
    result.Image = Render(bytes, size, &result.Refusal);
    return result;
}

// The pixels with any ink.
int Inked(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

const char* NameOf(TRefusal refusal) {
    switch (refusal) {
    case TRefusal::None:
        return "drawn";
    case TRefusal::NoMetafile:
        return "no metafile";
    case TRefusal::Damaged:
        return "damaged";
    case TRefusal::TooComplex:
        return "too complex";
    case TRefusal::Pending:
        return "still being drawn";
    case TRefusal::Failed:
        return "failed";
    }
    return "?";
}

// Each refused one is said to be too complex (a sound file), a damaged one
// damaged; the clock gives the same result as the units alone.
TEST(MetafileBudget, HostilePathsAndClipsRefusedByTheirUnits) {
    using namespace EmfBytes;
    const BudgetFiles::TSmallBounds bounds;
    const QByteArray sound = WidenedPath(2);
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"a path of 1,000 points crossing itself, widened", WidenedPath(1000), TRefusal::TooComplex},
        {"4,000 points, widened (16 KB)", WidenedPath(4000), TRefusal::TooComplex},
        {"2,000 points, widened twice", WidenedPath(2000, 2), TRefusal::TooComplex},
        {"a clip path of 10,000 curve points, a rectangle", ClipPathThenRectangles(10'000),
         TRefusal::TooComplex},
        {"30,000", ClipPathThenRectangles(30'000), TRefusal::TooComplex},
        {"60,000", ClipPathThenRectangles(60'000), TRefusal::TooComplex},
        {"2,000 rectangles in a clip path of 30,000", ClipPathThenRectangles(30'000, 2000),
         TRefusal::TooComplex},
        {"a path of 2 points, widened", sound, TRefusal::None},
        {"a clip path of 30 curve points, 20 rectangles", ClipPathThenRectangles(30, 20), TRefusal::None},
        {"damaged: cut in its records", sound.left(sound.size() - 30), TRefusal::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
        const TResult drawn = AsDrawn(c.Bytes);
        EXPECT_STREQ(NameOf(drawn.Refusal), NameOf(c.Refusal)) << "with the clock";
    }
}

// A widened path fills the band its pen covers around the path, corners
// where it turns included, and nothing beyond; a clip path keeps what is
// drawn inside it.
TEST(MetafileBudget, WidenedPathsAndClipPathsDrawnAsGdiDrawsThem) {
    using namespace EmfBytes;
    const QList<QPoint> zigzag = Zigzag(2, 1000); // from (0, 0) down the left edge, then across
    const QImage widened = ByTheUnits(WidenedPath(2)).Image;
    ASSERT_FALSE(widened.isNull());
    const QPoint down(10, zigzag[0].y() / 2);
    const QPointF across = (QPointF(zigzag[0]) + QPointF(zigzag[1])) / 2;
    EXPECT_EQ(widened.pixel(down), 0xFFFF0000) << "within 25 pixels of the edge it runs along";
    EXPECT_EQ(widened.pixel(across.toPoint()), 0xFFFF0000) << "on the way across";
    EXPECT_EQ(qAlpha(widened.pixel(40, zigzag[0].y() / 2)), 0) << "beyond the pen's half width";

    // The clip path's curves zigzag across the picture: what is drawn lies
    // within the bounds the curves reach, and the rectangle over all of it
    // is drawn only there.
    const QImage clipped = ByTheUnits(ClipPathThenRectangles(30, 1)).Image;
    ASSERT_FALSE(clipped.isNull());
    int inked = 0;
    for (int y = 0; y < clipped.height(); y += 10)
        for (int x = 0; x < clipped.width(); x += 10)
            inked += qAlpha(clipped.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, 100 * 100) << "not the whole rectangle";
}

// Honest line art is drawn by the units (with room to spare), and at every
// size of the family the clock gives the result the units give: long lines
// at 2000 x 1500 units and short segments at 4096 (drawn at 1024 pixels),
// some hundredth of what the program's budget takes (20,000 long lines at
// 2000 x 1500 pixels spend 73 % of it: the benchmark's
// "Budget/LongLines20000").
TEST(MetafileBudget, TheUnitsDecideLineArtNotTheClock) {
    const BudgetFiles::TSmallBounds bounds;
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Drawn;
    } cases[] = {
        {"100 long lines", MetafileBytes::WmfLongLines(100, 2000, 1500), true},
        {"300 long lines", MetafileBytes::WmfLongLines(300, 2000, 1500), true},
        {"800 long lines", MetafileBytes::WmfLongLines(800, 2000, 1500), false},
        {"1,600 long lines", MetafileBytes::WmfLongLines(1600, 2000, 1500), false},
        {"400 short segments at 4096", MetafileBytes::WmfMap(400, 4096, 4096), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_EQ(!units.Image.isNull(), c.Drawn);
        EXPECT_STREQ(NameOf(units.Refusal), c.Drawn ? "drawn" : "too complex");
        const TResult drawn = AsDrawn(c.Bytes);
        EXPECT_STREQ(NameOf(drawn.Refusal), NameOf(units.Refusal)) << "the clock decided";
        if (c.Drawn) {
            EXPECT_EQ(drawn.Image, units.Image);
        }
    }
    // 300 long lines with room to spare: within 3/4 of the budget.
    TMetafileBudget budget(Bounds().Work * 3 / 4, 0);
    EXPECT_FALSE(RenderWithin(MetafileBytes::WmfLongLines(300, 2000, 1500), QSize(), budget).isNull());
}

// Each kind of step pays what it costs: what was charged far below its
// cost is refused now (texts each in a face of its own, which fontconfig
// matches anew, some 0.3 ms each; empty texts whose opaque rectangle covers
// the picture), and what was charged far above it is drawn (records that
// only set a mode, some 10 ns each; small rectangles filled with a large
// monochrome bitmap, made ready for Qt once and paid for once).
TEST(MetafileBudget, EachKindPaysWhatItCosts) {
    using namespace EmfBytes;
    const BudgetFiles::TSmallBounds bounds;
    const auto font = [](int index, const QString& face) {
        QByteArray fields = Values({index, -20, 0, 0, 0, 400}) + QByteArray(8, '\0');
        QByteArray name(64, '\0');
        for (int i = 0; i < face.size() && i < 31; ++i)
            qToLittleEndian<quint16>(face[i].unicode(), name.data() + 2 * i);
        return Record(ExtCreateFontIndirectW, fields + name);
    };
    QByteArray faces, boxes, patterned;
    for (int i = 0; i < 200; ++i)
        faces += font(1, QStringLiteral("Budget Test Face %1").arg(i)) + Select(1) +
                 TextW({i % 900, 20 + i % 900}, QStringLiteral("a"));
    boxes = TextW({10, 20}, QString(), {}, Metafile::Gdi::ETO_OPAQUE, QRect(0, 0, 1000, 1000)).repeated(200);
    const QByteArray mono = Dib(1024, 1024, 1, {0, 0xFFFFFF}, QByteArray(128 * 1024, '\x5A'));
    patterned = Select(NullPen) +
                Record(CreateMonoBrush, Values({1, 0, 32, 48, 80, mono.size() - 48}) + mono) + Select(1);
    for (int i = 0; i < 200; ++i)
        patterned += Record(Rectangle, {i % 990, i * 7 % 990, i % 990 + 8, i * 7 % 990 + 8});
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"200 texts, each in a face of its own", Picture(faces, 1000, 1000), TRefusal::TooComplex},
        {"200 empty texts, their opaque rectangle over the picture", Picture(boxes, 1000, 1000),
         TRefusal::TooComplex},
        {"200 small rectangles of a monochrome bitmap 1024 pixels square", Picture(patterned, 1000, 1000),
         TRefusal::None},
        {"25,000 records that set a mode (300 KB)",
         Picture(Record(SetBkMode, {1}).repeated(25'000), 100, 100), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_STREQ(NameOf(ByTheUnits(c.Bytes).Refusal), NameOf(c.Refusal));
    }
}

// Made pictures of each kind (tests/support/BudgetFiles.h, which the
// benchmark times) are decided by their units as the weights decide: what
// reads the picture as often as 60 times over 4096 x 4096 pixels is
// refused, a monochrome pattern of that size is made once for all its
// fills, a path saved a thousand times is refused before its copies are
// made (with a few it draws), a staircase of clip rectangles costs what
// Qt's region code does with it, a WMF without a window is measured without
// the pixels of a drawing it does not make, and a font stretched far wider
// than high draws its glyph as an outline (FreeType cannot cache it).
TEST(MetafileBudget, MadePicturesOfEachKindDecidedByTheirUnits) {
    using namespace BudgetFiles;
    const TSmallBounds bounds;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"60 DSTINVERTs over all of it (4096 units drawn at 1024 pixels)", DestinationInverted(60),
         TRefusal::TooComplex},
        {"a bitmap ANDed over it", AndedBitmaps(1), TRefusal::None},
        {"a monochrome pattern 1024 pixels square, 100 rectangles of 2 x 2 units", MonoPatternEmf(1024, 100),
         TRefusal::None},
        {"the same of a BITMAP16 (WMF)", MonoPatternWmf(1024, 100), TRefusal::None},
        {"a geometric pen 3 pixels wide of dashes {1, 1}, 100 points across 1024 pixels",
         DottedWidePen(100, 1024), TRefusal::TooComplex},
        {"1,000 states saved in a path of 100,000 points", SavedPaths(1000, 100'000), TRefusal::TooComplex},
        {"10 states saved in a path of 30 points", SavedPaths(10, 30), TRefusal::None},
        {"500 clip rectangles excluded down a diagonal, then a bitmap", Staircase(500), TRefusal::None},
        {"1,600 excluded on a grid, 128 in a row", HoleGrid(1600), TRefusal::None},
        {"five rectangles of 30,000 units, no window", WindowlessRectangles(), TRefusal::None},
        {"300 lines of text, no window", WindowlessTexts(300), TRefusal::None},
        {"100 long lines, no window", WindowlessLines(100), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
    }
}

// Where Qt's work grows with more than one shape's pixels, the charge
// follows it: a clip of many spans is laid out again whenever it is set
// (selected again before every small rectangle), a thin line going across
// under it crosses its spans at every pixel, dashes of a wide pen along a
// polyline are filled as one shape of hundreds of figures in the same
// rows, and a gradient a pixel wide draws a row of the picture for each of
// its pixels. Charged once a shape, each was drawn at many times the time
// its units stand for; a few of each are drawn.
TEST(MetafileBudget, ClipsDashesAndThinGradientsPayWhatTheyCost) {
    using namespace BudgetFiles;
    const TSmallBounds bounds;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"a comb of 256 stripes selected before each of 100 rectangles", ReselectedClips(100),
         TRefusal::TooComplex},
        {"before each of 2", ReselectedClips(2), TRefusal::None},
        {"100 thin lines nearly level under the comb", ThinLinesUnderClip(100), TRefusal::TooComplex},
        {"5 of them", ThinLinesUnderClip(5), TRefusal::None},
        {"40 polylines of 20 points in a pen of dashes {2, 2} 3 wide", DashedPolylines(40),
         TRefusal::TooComplex},
        {"2 of them", DashedPolylines(2), TRefusal::None},
        {"2,000 gradients a pixel wide and 1024 high", GradientColumns(2000), TRefusal::TooComplex},
        {"200 of them", GradientColumns(200), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
        EXPECT_STREQ(NameOf(AsDrawn(c.Bytes).Refusal), NameOf(c.Refusal)) << "with the clock";
    }
    // What is drawn is drawn as before: the thin lines within the comb's
    // stripes (a share of what the same lines draw without it), the gradients
    // shaded red to blue down the picture.
    const QImage lines = ByTheUnits(ThinLinesUnderClip(5)).Image;
    const QImage whole = ByTheUnits(ThinLinesUnderClip(5, 1024, false)).Image;
    ASSERT_FALSE(lines.isNull());
    ASSERT_FALSE(whole.isNull());
    const double share = double(Inked(lines)) / std::max(1, Inked(whole));
    EXPECT_GT(share, 0.3);
    EXPECT_LT(share, 0.85);
    const QImage columns = ByTheUnits(GradientColumns(200)).Image;
    ASSERT_FALSE(columns.isNull());
    EXPECT_GT(qRed(columns.pixel(100, 2)), 250);
    EXPECT_GT(qBlue(columns.pixel(100, 1021)), 250);
    EXPECT_EQ(qAlpha(columns.pixel(300, 500)), 0);
}

// Qt's rasteriser walks an edge whole in every band of rows it reaches into,
// beyond the picture too (a sliver from 100,000 rows above a picture of
// 1024 to as far below took some 50 ms, charged as its 1024 rows; a polygon
// of 400 points in a pen 50 wide through a comb of stripes, some of its
// points 30,000 rows below a picture of 300, 20 s charged 0.3 s; 30
// polylines under a window a unit wide, 11 s charged 6 ms): such shapes
// are cut to the picture first now, and drawn in milliseconds, but for the
// edges that cross the picture, which Qt is handed whole (cut, they would
// be other lines by a 128th of a pixel) and walks whole: slivers reaching
// 100,000 rows beyond (0.44 s for 4) and triangles nearly level reaching a
// million pixels beside pay for it as before the cut. It sweeps
// every row a shape reaches however narrow (1,000 bars 2 pixels wide and
// 1024 high, 73 ms charged 11), and a glyph drawn from Qt's cache under a
// clip of many spans crosses the spans of its rows on its own (a text
// crossed them once in its charge). Refused when many, drawn when few.
TEST(MetafileBudget, FarEdgesAndTextUnderClipsPayWhatTheyCost) {
    using namespace BudgetFiles;
    const TSmallBounds bounds;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"4 slivers reaching 100,000 rows above and below", FarFills(4, 100'000), TRefusal::TooComplex},
        {"4 reaching 1,000 rows", FarFills(4, 1000), TRefusal::None},
        {"4 reaching 10,000,000 rows, clipped by Qt first", FarFills(4, 10'000'000), TRefusal::None},
        {"8 triangles nearly level reaching a million pixels beside", FarFills(8, 1'000'000, 1),
         TRefusal::TooComplex},
        {"1 of them", FarFills(1, 1'000'000, 1), TRefusal::None},
        {"1,000 upright bars 2 pixels wide, the picture's height", FarFills(1000, 0, 2),
         TRefusal::TooComplex},
        {"100 of them", FarFills(100, 0, 2), TRefusal::None},
        {"a polygon of 40 points through a comb in a pen 50 wide, reaching 30,000 rows below 100",
         CombWidePolygon(40, 30'000, 100), TRefusal::None},
        {"of 10 points reaching 50 rows below 300 units square", CombWidePolygon(10, 50, 300),
         TRefusal::None},
        {"30 polylines under a window a unit wide, spread over 30,000 units", SquashedPolylines(30, 30'000),
         TRefusal::None},
        {"1 of them", SquashedPolylines(1, 30'000), TRefusal::None},
        {"1 spread over 1,000", SquashedPolylines(1, 1000), TRefusal::None},
        {"60 lines of 100 characters under the comb", TextsUnderClip(60), TRefusal::TooComplex},
        {"5 of them", TextsUnderClip(5), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
        EXPECT_STREQ(NameOf(AsDrawn(c.Bytes).Refusal), NameOf(c.Refusal)) << "with the clock";
    }
    // What is drawn is drawn as before: the slivers Qt clipped across the
    // picture, the text in the comb's stripes alone.
    const QImage slivers = ByTheUnits(FarFills(4, 10'000'000)).Image;
    ASSERT_FALSE(slivers.isNull());
    // The first a pixel wide there, from x = 11.5 to 12.5.
    EXPECT_NEAR(qAlpha(slivers.pixel(11, 512)) + qAlpha(slivers.pixel(12, 512)), 255, 8);
    EXPECT_EQ(qAlpha(slivers.pixel(40, 512)), 0);
    const QImage text = ByTheUnits(TextsUnderClip(5)).Image;
    const QImage whole = ByTheUnits(TextsUnderClip(5, 1024, false)).Image;
    ASSERT_FALSE(text.isNull());
    ASSERT_FALSE(whole.isNull());
    const double share = double(Inked(text)) / std::max(1, Inked(whole));
    EXPECT_GT(share, 0.3);
    EXPECT_LT(share, 0.85);
}

// Fills under a clip of many spans are fetched and blended a piece at a
// time between its spans (a pattern brush, a bitmap: 50 to 150 ns a piece,
// charged as a solid fill's crossing), an opaque text's rectangle crosses
// the spans of its rows, and a ROP2's aliased fill makes Qt lay a clip path
// out again whenever antialiasing is switched (17 s for 30 XOR fills under
// a clip path of 125 stripes, charged 0.3 s: now switched once for fills
// that follow and paid); text beyond the picture is shaped and placed by Qt
// all the same (1 us a character, charged 50 ns), and a glyph outline's
// slanted edges cost the square of its rows. Refused when many, drawn when
// few.
TEST(MetafileBudget, StripedClipsAndTextBeyondThePicturePayWhatTheyCost) {
    using namespace BudgetFiles;
    const TSmallBounds bounds;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"3 pattern fills over the picture under the comb", StripedFills(3, 0), TRefusal::TooComplex},
        {"1 of them", StripedFills(1, 0), TRefusal::None},
        {"12 opaque rectangles of empty texts under the comb", StripedFills(12, 1), TRefusal::TooComplex},
        {"2 of them", StripedFills(2, 1), TRefusal::None},
        {"3 bitmaps stretched over 512 pixels under the comb", StripedFills(3, 2, 512), TRefusal::TooComplex},
        {"1 of them", StripedFills(1, 2, 512), TRefusal::None},
        {"3 XOR fills taking turns with solid ones under a clip path", ToggledRop2Fills(3), TRefusal::TooComplex},
        {"1 pair of them", ToggledRop2Fills(1), TRefusal::None},
        {"20 lines of 2,000 characters mostly beyond the picture", TextsBeyond(20, 0), TRefusal::TooComplex},
        {"4 of them", TextsBeyond(4, 0), TRefusal::None},
        {"6 texts of three 'M's of 400 pixels", TextsBeyond(6, 1), TRefusal::TooComplex},
        {"2 of them", TextsBeyond(2, 1), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
    }
}

// A character drawn alone (its advance given) that cannot land on the
// picture is left out, and so is a glyph of a text drawn as outlines: the
// picture is the one the characters that land there draw, also a glyph
// whose origin lies far beyond the picture but whose ink reaches into it.
TEST(MetafileBudget, TextThatCannotLandIsLeftOutAndTheRestDrawnAsBefore) {
    using namespace EmfBytes;
    const QString letters = QStringLiteral("MWMWMWMWMWMWMWMWMWMWMWMWMW");
    const struct {
        const char* Name;
        int Height, Advance, From;
        qsizetype First, Count; // a run of the letters holding all that land
    } cases[] = {
        {"cached glyphs of 40 pixels", 40, 40, -500, 8, 12},
        {"outlines of 1,500 pixels", 1500, 1200, -3000, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto drawn = [&](qsizetype first, qsizetype count) {
            const QPoint at(c.From + int(first) * c.Advance, 10 - c.Height / 3);
            const QByteArray records = Font(1, -c.Height, QStringLiteral("DejaVu Sans")) + Select(1) +
                                       Record(SetBkMode, {1}) +
                                       TextW(at, letters.mid(first, count), QList<int>(count, c.Advance));
            return ByTheUnits(Picture(records, 256, 256)).Image;
        };
        const QImage whole = drawn(0, letters.size());
        ASSERT_FALSE(whole.isNull());
        EXPECT_GT(Inked(whole), 1000);
        EXPECT_TRUE(whole == drawn(c.First, c.Count));
    }
}

// A glyph's outline (FreeType loads and hints it anew each time: some 40
// us) is made only where its ink can land, and each made is paid for:
// 1,000 texts of six glyphs of 20 pixels put in a path far below the
// picture (every glyph of a path is made) are refused, 40 drawn; at the
// program's bounds the picture, 100,000 texts of six glyphs of
// 4,000 pixels whose cells lie just below a picture of 1000 x 800 (its
// glyphs made as outlines), is drawn blank at a small share of the work,
// in this process and in the helper (it took 30 s, its outlines made
// unpaid).
TEST(MetafileBudget, GlyphOutlinesMadeWhereTheyLandEachPaidFor) {
    using namespace BudgetFiles;
    {
        const TSmallBounds bounds;
        const struct {
            const char* Name;
            QByteArray Bytes;
            TRefusal Refusal;
        } cases[] = {
            {"1,000 texts in a path below the picture", GlyphsBelow(1000, 20, 1), TRefusal::TooComplex},
            {"40 of them", GlyphsBelow(40, 20, 1), TRefusal::None},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            EXPECT_STREQ(NameOf(ByTheUnits(c.Bytes).Refusal), NameOf(c.Refusal));
        }
    }
    const QByteArray below = GlyphsBelow(100'000, 4000);
    TMetafileBudget budget(MaxWork, 0);
    TRefusal refusal = TRefusal::TooComplex;
    const QImage image = RenderWithin(below, QSize(), budget, &refusal);
    EXPECT_STREQ(NameOf(refusal), "drawn");
    EXPECT_EQ(image.size(), QSize(1000, 800));
    EXPECT_EQ(Inked(image), 0);
    EXPECT_LT(budget.Used(), MaxWork / 4);
    std::future<TRefusal> helper = std::async(std::launch::async, [&] {
        TRefusal why = TRefusal::TooComplex;
        (void)PictureHelper::Render(below, QSize(), QRect(), &why);
        return why;
    });
    EXPECT_STREQ(NameOf(helper.get()), "drawn") << "in the helper";
}

// Gradient slivers (an Office chart's lines, each a band of an eighth of a
// pixel between points hundreds of pixels apart) pay for their rows and the
// few pixels in them, not for their boxes, hundreds of times their area: a
// page of them was refused as too complex (a real chart of 13,640 spent a
// third of the budget, three times over it was refused), and is drawn at a
// small share of it, also through a clip path; many more are still refused.
TEST(MetafileBudget, GradientSliversPayTheirRowsNotTheirBoxes) {
    using namespace BudgetFiles;
    const TSmallBounds bounds;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
        double Share; // of the work, at most
    } cases[] = {
        {"1,000 slivers", GradientSlivers(1000), TRefusal::None, 0.6},
        {"1,000 through a clip path", GradientSlivers(1000, 1024, true), TRefusal::None, 0.6},
        {"10,000", GradientSlivers(10'000), TRefusal::TooComplex, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMetafileBudget budget(Bounds().Work, 0, Bounds().Memory);
        TRefusal refusal = TRefusal::None;
        const QImage image = RenderWithin(c.Bytes, QSize(), budget, &refusal);
        EXPECT_STREQ(NameOf(refusal), NameOf(c.Refusal));
        EXPECT_LE(double(budget.Used()), c.Share * double(Bounds().Work));
        if (c.Refusal != TRefusal::None)
            continue;
        // The slivers drawn: a pixel or so of each row along each line, in
        // colours between their ends', none outside the clip.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                ++inked;
                if (qAlpha(pixel) == 255) {
                    ASSERT_GE(qBlue(pixel), 0x9F - 1) << x << "," << y;
                }
                if (c.Name == cases[1].Name) {
                    const double dx = (x + 0.5 - 512) / 384, dy = (y + 0.5 - 448) / 320;
                    ASSERT_LE(dx * dx + dy * dy, 1.02) << x << "," << y << " outside the clip";
                }
            }
        EXPECT_GT(inked, 1000) << "the slivers' pixels";
        EXPECT_STREQ(NameOf(AsDrawn(c.Bytes).Refusal), "drawn") << "with the clock";
    }
}

// Text-heavy pictures are decided by their units, the clock behind them not
// reached: texts through twelve scripts each in a face of its own (Qt finds
// the face fontconfig gives for each name and, for every script the face
// lacks, one among its fallbacks), and Shift-JIS texts each in a font made
// for it (the code page's converter made once for the drawing: opened for
// every face and text, it took 30 s).
TEST(MetafileBudget, TextHeavyPicturesDecidedByTheirUnits) {
    using namespace BudgetFiles;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"200 texts through twelve scripts, each in a face of its own", FallbackTexts(200), TRefusal::None},
        {"2,000 of them", FallbackTexts(2000, 1), TRefusal::None},
        {"12,000 Shift-JIS texts, each in a font made for it", DoubleByteTexts(12'000), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_STREQ(NameOf(ByTheUnits(c.Bytes).Refusal), NameOf(c.Refusal));
        TMetafileBudget budget; // as the program draws: the clock behind the units
        TRefusal refusal = TRefusal::None;
        const QImage drawn = RenderWithin(c.Bytes, QSize(), budget, &refusal);
        EXPECT_FALSE(budget.TimedOut()) << "the clock decided";
        EXPECT_STREQ(NameOf(refusal), NameOf(c.Refusal));
        EXPECT_EQ(drawn.isNull(), c.Refusal != TRefusal::None);
    }
}

// A character of a script no face here holds (Chinese where no face has
// it) is looked for in each of Qt's fallback faces as its text is laid out,
// also where the text lands far beyond the picture (2.3 us a character,
// charged about 1 unit): texts of 2,000 such characters of 4,000 pixels
// ending at the left side of a picture of 4096 are drawn when few and
// refused when many (700 took some 3 s before).
TEST(MetafileBudget, CharactersNoFaceHoldsPayTheSearchForThem) {
    if (!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        GTEST_SKIP() << "a face here holds Chinese";
    using namespace BudgetFiles;
    const struct {
        int Texts;
        TRefusal Refusal;
    } cases[] = {{20, TRefusal::None}, {700, TRefusal::TooComplex}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Texts);
        const TResult units = ByTheUnits(ChineseTexts(c.Texts, 2000, 4000, 8'000'000));
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
    }
}

// Text's first uses (faces, fonts, scripts met, code pages' converters, new
// glyphs) are paid from work of their own before the drawing's where the
// bounds give them some (the fuzz targets: a two-thousandth of the work,
// five times that for first uses), else from the drawing's work as the
// program pays them: within the small work alone a Shift-JIS text is refused
// at its code page's converter; with first uses of their own it is drawn,
// pixel for pixel as within the program's bounds; and their own work is
// bounded, so texts each in a face of its own are still refused.
TEST(MetafileBudget, FirstUsesOfTextPaidFromTheirOwnWork) {
    using namespace EmfBytes;
    const TBounds small{MaxWork / 2000, 128 * 1024, 128};
    TBounds ownFirstUses = small;
    ownFirstUses.FirstUses = MaxWork / 400;
    EXPECT_EQ(TBounds().FirstUses, 0) << "the program's bounds: first uses are the drawing's work";
    QByteArray faces;
    for (int i = 0; i < 40; ++i)
        faces += Font(1, -12, QStringLiteral("First Use Face %1").arg(i)) + Select(1) +
                 TextW({2, 2 + i * 3}, QStringLiteral("a"));
    const QByteArray shiftJis = BudgetFiles::DoubleByteTexts(1);
    const QSize size(100, 100);
    const QImage asTheProgramDraws = ByTheUnits(shiftJis, size).Image;
    ASSERT_FALSE(asTheProgramDraws.isNull());
    {
        const BudgetFiles::TSmallBounds bounds(small);
        EXPECT_STREQ(NameOf(ByTheUnits(shiftJis, size).Refusal), "too complex");
    }
    const BudgetFiles::TSmallBounds bounds(ownFirstUses);
    TResult drawn = AsDrawn(shiftJis, size);
    EXPECT_STREQ(NameOf(drawn.Refusal), "drawn");
    EXPECT_EQ(drawn.Image, asTheProgramDraws);
    EXPECT_STREQ(NameOf(AsDrawn(Picture(faces, 120, 120), size).Refusal), "too complex")
        << "40 faces, each a match of its own";
    EXPECT_STREQ(NameOf(AsDrawn(Picture(faces.left(faces.size() / 8), 120, 120), size).Refusal), "drawn")
        << "5 faces";
}

// A Chinese character of many strokes in a font of 54 pixels stretched to
// 2000 units wide is drawn, as an outline: FreeType cannot render it into
// Qt's glyph cache (a raster overflow), and Qt 6.4 would then copy from no
// bitmap at all. Narrower, the glyph is drawn from the cache as before.
// The same holds for glyphs the mapping stretches.
TEST(MetafileBudget, FontsStretchedFarWiderThanHighDrawn) {
    using namespace BudgetFiles;
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"WMF, Arial in GBK, 2000 wide", StretchedWmf()},
        {"EMF, Droid Sans Fallback, 2000 wide", StretchedEmf()},
        {"WMF, 63 pixels high, 1200 wide", StretchedWmf(-63, 1200)},
        {"EMF, 48 pixels high, 900 wide", StretchedEmf(-48, 900)},
        {"EMF, 54 pixels high, 200 wide", StretchedEmf(-54, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult drawn = ByTheUnits(c.Bytes);
        ASSERT_FALSE(drawn.Image.isNull());
        int inked = 0;
        for (int y = 0; y < drawn.Image.height(); y += 2)
            for (int x = 0; x < drawn.Image.width(); x += 2)
                inked += qAlpha(drawn.Image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(inked, 20) << "the character";
    }
    // So is text the mapping stretches (Qt would cache a glyph a pixel high
    // mapped 2000 pixels wide, and FreeType cannot render it there).
    const QImage mapped = ByTheUnits(MappedWideEmf()).Image;
    ASSERT_FALSE(mapped.isNull());
    int inked = 0;
    for (int y = 0; y < mapped.height(); ++y)
        for (int x = 0; x < mapped.width(); ++x)
            inked += qAlpha(mapped.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(inked, 0) << "the glyphs' one row";

    // A font a pixel high given a hundredth of its width, and one a
    // twentieth, where the mapping stretches 1200 times wider than high:
    // FreeType takes a width of less than a pixel as none (the glyph a pixel
    // high and 1200 wide, beyond what it can render into Qt's cache), which
    // crashed as above (the EMF fuzzer's find).
    for (const int width : {1, 5}) {
        SCOPED_TRACE(width);
        using namespace EmfBytes;
        QByteArray font = Values({1, -1, width, 0, 0, 400}) + QByteArray(8, '\0');
        QByteArray face(64, '\0');
        face.replace(0, 10, QByteArray("A\0r\0i\0a\0l\0", 10));
        const QByteArray narrowed =
            Picture(Record(SetMapMode, {8}) + Record(SetWindowExtEx, {10, 9000}) +
                        Record(SetViewportExtEx, {120, 90}) + Record(ExtCreateFontIndirectW, font + face) +
                        Select(1) + TextW({1, 4500}, QStringLiteral("A\u0200")),
                    120, 90);
        EXPECT_FALSE(ByTheUnits(narrowed).Image.isNull());
    }
}

// A WMF's bitmap of the old kind (BITMAP16, one bit a pixel) is held to the
// largest picture as every other bitmap is, and paid for before it is made:
// one of more pixels draws nothing (though its bytes hold all its rows), one
// within it draws.
TEST(MetafileBudget, OldBitmapsHeldToTheLargestPicture) {
    const auto blit = [](int width, int height) {
        QByteArray bitmap;
        for (int v : {0, width, height, (width + 7) / 8 + 1})
            MetafileBytes::Put16(bitmap, v);
        bitmap += QByteArray("\x01\x01", 2) + QByteArray(qsizetype((width + 7) / 8 + 1) * height, '\0');
        return MetafileBytes::WmfRecWith(0x0922, {0x0020, 0x00CC, 0, 0, 100, 100, 0, 0}, bitmap);
    };
    const auto inked = [](const QByteArray& records) {
        const QImage image = ByTheUnits(MetafileBytes::WmfPicture(records, 200, 200)).Image;
        return !image.isNull() && qAlpha(image.pixel(50, 50)) != 0;
    };
    EXPECT_TRUE(inked(blit(64, 64)));
    EXPECT_FALSE(inked(blit(8192, 2049))) << "16,785,408 pixels";
}

// The clock is a backstop: a budget of ample units whose clock is all but
// gone is spent by the clock and says so; switched off, it never is.
TEST(MetafileBudget, TheClockOnlyStopsWhatTheUnitsMisjudge) {
    const QByteArray lines = MetafileBytes::WmfLongLines(2000, 2000, 1500);
    // Drawing 2,000 lines across the picture takes more than a millisecond.
    TMetafileBudget hurried(MaxWork * 100, 1);
    TRefusal refusal = TRefusal::None;
    EXPECT_TRUE(RenderWithin(lines, QSize(), hurried, &refusal).isNull());
    EXPECT_TRUE(hurried.TimedOut());
    EXPECT_STREQ(NameOf(refusal), "too complex");
    TMetafileBudget off(MaxWork * 100, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(RenderWithin(lines, QSize(), off).isNull());
    EXPECT_FALSE(off.TimedOut());
}

// What a drawing keeps (pattern brushes in its object table, their patterns
// made ready, its saved states, a path flattened) is held to its memory: a
// picture that would hold more is refused as too complex before it makes
// what would not fit, however few units that costs; one that keeps a few
// large brushes, or makes and deletes many one after another, is drawn.
TEST(MetafileBudget, WhatADrawingKeepsIsHeldToItsMemory) {
    using namespace BudgetFiles;
    const qint64 small = TSmallBounds::Small.Memory;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"10 brushes of 1024 pixels kept (RLE8 of their end alone)", PatternBrushes(10, 1024, true),
         TRefusal::TooComplex},
        {"the same, each deleted before the next", PatternBrushes(10, 1024, false), TRefusal::None},
        {"a WMF's 10 brushes kept", PatternBrushesWmf(10, 1024), TRefusal::TooComplex},
        {"3 brushes of 512 pixels kept, each filling a band", PatternBrushes(3, 512, true, false),
         TRefusal::None},
        {"1,000 states saved, each of a clip of its own", SavedClips(20, 1000), TRefusal::TooComplex},
        {"100 of them", SavedClips(20, 100), TRefusal::None},
        {"a path of 1,000 curves flattened", FlattenedCurves(1000), TRefusal::TooComplex},
        {"of 3", FlattenedCurves(3), TRefusal::None},
    };
    const TSmallBounds bounds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        qint64 held = 0;
        const TResult units = ByTheUnits(c.Bytes, QSize(), &held);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_LE(held, small);
        EXPECT_STREQ(NameOf(AsDrawn(c.Bytes).Refusal), NameOf(c.Refusal)) << "as the program draws it";
    }
    // The brushes' bands in their colours, the pattern's index from dark to
    // light blue.
    const QImage bands = ByTheUnits(PatternBrushes(3, 512, true, false)).Image;
    ASSERT_FALSE(bands.isNull());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bands.pixel(500, i * 333 + 160), 0xFF000000 | quint32(0x40 + i * 0x80 / 3)) << i;
}

// The picture at the program's bounds: 40 brushes of 4096 pixels
// square in 4.9 KB (each 64 MiB decoded) are refused once the bitmaps held
// would pass MaxMemory, after two, in this process and in the helper alike.
TEST(MetafileBudget, FortyLargeBrushesRefusedAtTheProgramsBounds) {
    const QByteArray brushes = BudgetFiles::PatternBrushes(40, 4096, true);
    ASSERT_LT(brushes.size(), 5000);
    TMetafileBudget budget;
    TRefusal refusal = TRefusal::None;
    EXPECT_TRUE(RenderWithin(brushes, QSize(), budget, &refusal).isNull());
    EXPECT_STREQ(NameOf(refusal), "too complex");
    EXPECT_LE(budget.MostHeld(), MaxMemory);
    EXPECT_LT(budget.Used(), MaxWork / 10) << "refused by its memory, long before its units";
    std::future<TRefusal> helper = std::async(std::launch::async, [&] {
        TRefusal why = TRefusal::None;
        (void)PictureHelper::Render(brushes, QSize(), QRect(), &why);
        return why;
    });
    EXPECT_STREQ(NameOf(helper.get()), "too complex") << "in the helper";
}

} // namespace BudgetTest

namespace BudgetTest {

// Shapes reaching far beyond the picture are cut to it before Qt is asked:
// its rasteriser walks a flat curve's pieces millions of pixels long whole
// in every band of rows they reach into (5 ellipses 8 million pixels wide,
// 37 s; chords 1.3 million pixels high, 60 ms each), and a polygon whose
// edges cross the picture hundreds of times a row makes Qt render it again
// with a larger pool for each row too full (6.8 s, charged 2). So the
// stretched shapes are drawn in milliseconds by their units, and the
// polygon is refused by them; smoothed bitmaps pay the pixels they land on.
TEST(MetafileBudget, ShapesFarBeyondThePictureCutToItFirst) {
    using namespace BudgetFiles;
    const TSmallBounds bounds;
    const struct {
        const char* Name;
        QByteArray Bytes;
        TRefusal Refusal;
    } cases[] = {
        {"5 ellipses 8 million pixels wide and 1.3 million high", StretchedShapes(5, 0, 2, 16),
         TRefusal::None},
        {"5 ellipses 8 million pixels wide", StretchedShapes(5, 0, 2, 4096), TRefusal::None},
        {"5 rounded rectangles 8 million pixels wide", StretchedShapes(5, 4, 2, 4096), TRefusal::None},
        {"20 ellipses 1.3 million pixels high", StretchedShapes(20, 0, 4096, 16), TRefusal::None},
        {"20 chords of them", StretchedShapes(20, 1, 4096, 16), TRefusal::None},
        {"20 pies of them", StretchedShapes(20, 2, 4096, 16), TRefusal::None},
        {"20 arcs of them", StretchedShapes(20, 3, 4096, 16), TRefusal::None},
        {"a polygon of 400 points through a comb reaching 30,000 units above and below",
         CombPolygonBothWays(400, 30'000), TRefusal::TooComplex},
        {"of 6 points", CombPolygonBothWays(6, 30'000), TRefusal::None},
        {"60 bitmaps of 64 pixels smoothed onto 1024", HalftoneBlits(60, 64, 1024), TRefusal::TooComplex},
        {"20 of them", HalftoneBlits(20, 64, 1024), TRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult units = ByTheUnits(c.Bytes);
        EXPECT_STREQ(NameOf(units.Refusal), NameOf(c.Refusal));
        EXPECT_EQ(units.Image.isNull(), c.Refusal != TRefusal::None);
        EXPECT_STREQ(NameOf(AsDrawn(c.Bytes).Refusal), NameOf(c.Refusal)) << "with the clock";
    }
    // The ellipses' tips are drawn where they reach into the picture (8
    // million pixels wide, 5120 high: a sliver some 230 pixels high at the
    // left side's middle, here a quarter of that), nothing beyond them.
    const QImage tips = ByTheUnits(StretchedShapes(1, 0, 2, 4096)).Image;
    ASSERT_FALSE(tips.isNull());
    const int middle = tips.height() / 2;
    EXPECT_EQ(qAlpha(tips.pixel(tips.width() / 2, middle)), 255);
    EXPECT_EQ(qAlpha(tips.pixel(tips.width() / 2, middle - 40)), 0);
    EXPECT_EQ(qAlpha(tips.pixel(tips.width() / 2, 2)), 0);
}

// What is cut draws what the whole shape draws there: a quadrilateral of
// two points within the picture and two far beyond it on the lines through
// them, filled and outlined in a wide pen, equals the same shape whose far
// points lie near (on the same lines, the edge between them beyond the
// picture too), which is not cut, but for Qt's rounding of those other
// points (the same record drawn cut and whole is the same to the pixel:
// MetafileCut); an open polyline is not closed across the picture, and
// the cut's own edges along the rectangle it is cut to never show.
TEST(MetafileBudget, WhatIsCutDrawsWhatTheWholeShapeDraws) {
    using namespace EmfBytes;
    const auto shape = [](double reach, bool open) {
        const QPointF p1(120, 100), p2(120, 160), d1(-1, -0.25), d2(-1, 0.25);
        const QPoint a = (p1 + d1 * reach).toPoint(), b = (p2 + d2 * reach).toPoint();
        const QList<QPoint> points{p1.toPoint(), a, b, p2.toPoint()};
        return Picture(Pen(1, 0, 9, 0x000000) + Select(1) + Brush(2, 0, 0x0000FF) + Select(2) +
                           Points32(open ? Polyline : Polygon, points),
                       256, 256);
    };
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "a polyline" : "a polygon");
        const QImage near = ByTheUnits(shape(400, open)).Image,
                     far = ByTheUnits(shape(1'000'000, open)).Image;
        ASSERT_FALSE(near.isNull());
        ASSERT_FALSE(far.isNull());
        int inked = 0, apart = 0;
        for (int y = 0; y < near.height(); ++y)
            for (int x = 0; x < near.width(); ++x) {
                const QRgb n = near.pixel(x, y), f = far.pixel(x, y);
                inked += qAlpha(f) > 0 ? 1 : 0;
                const int most = std::max({std::abs(qRed(n) - qRed(f)), std::abs(qGreen(n) - qGreen(f)),
                                           std::abs(qBlue(n) - qBlue(f)), std::abs(qAlpha(n) - qAlpha(f))});
                apart += most > 2 ? 1 : 0;
            }
        EXPECT_GT(inked, 2000);
        EXPECT_LE(apart, 4) << "pixels more than 2 levels apart";
        // The polyline's ends are not joined: between them, nothing.
        EXPECT_EQ(qAlpha(far.pixel(120, 130)), open ? 0 : 255);
        EXPECT_EQ(qAlpha(far.pixel(2, 70)), 255) << "the lines reach the side";
        EXPECT_EQ(qAlpha(far.pixel(2, 2)), 0) << "no edge of the cut shows";
        EXPECT_EQ(qAlpha(far.pixel(2, 253)), 0);
    }
}

} // namespace BudgetTest
