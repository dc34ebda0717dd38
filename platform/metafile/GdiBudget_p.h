#pragma once
// Inside the metafile library: the budget of a drawing's work
// (TMetafileBudget, its weights, one named for each kind of step) and what
// the charges of shapes use to follow Qt's rasteriser (TRasterWork). Every
// step of the device asks the budget before it runs: the device's rooms
// charge what they do (GdiBudget.cpp the shapes, outlines, fills and clips;
// GdiText.cpp the text; GdiRaster.cpp the raster operations), the weights
// and the clock stay here.

#include "platform/metafile/Metafile.h"

#include <QPointF>
#include <memory>
#include <utility>
#include <vector>

namespace Metafile {

// The work of a drawing, in units that do not depend on the machine: the
// same bytes at the same size spend the same units everywhere, and the
// units alone decide whether a picture is drawn. A unit is about 10 ns of
// one processor here whatever step it pays for: each kind of step is charged
// what it was measured to cost with Qt's raster engine, all the process's
// threads counted (bench/metafile "UnitsBench" prints the units each kind
// spends a microsecond; they agree within about 2x). The clock (the
// process's processor time, TimeLimitMs) is only a backstop, far behind the
// budget's worth: it stops a drawing whose units were misjudged, never one
// they accept on a machine several times slower than this one. A loaded
// machine, whose drawing waits, does not refuse for that.
class TMetafileBudget {
public:
    // ---- Records, points, objects.
    static constexpr qint64 RecordUnits = 1;    // a WMF record walked, read or skipped
    static constexpr qint64 EmfRecordUnits = 2; // an EMF record walked and checked by libuemf
    static constexpr qint64 StateUnits = 2;     // a state saved or restored
    static constexpr qint64 ObjectUnits = 5;    // an object made or selected
    static constexpr qint64 PointUnits = 3;     // a point given (read, mapped, put in a path)
    // A path's elements copied (a saved state's path, copied whole when the
    // path changes after the save).
    static constexpr double PathCopyElementsPerUnit = 4;
    // ---- What a step hands Qt's painter.
    // A shape drawn (the painter's own work for a call).
    static constexpr qint64 DrawUnits = 150;
    static constexpr qint64 RectUnits = 50;   // a rectangle filled (a pixel, a text's background)
    static constexpr qint64 BlitUnits = 70;   // a bitmap drawn
    static constexpr qint64 SegmentUnits = 3; // a segment of a line or of a flattened curve handed to Qt
    // ---- Filled shapes (and clip paths, which Qt makes the same way).
    // Pixels filled with a solid brush, with a hatch or a pattern (Qt fills
    // those a pixel at a time), and under a ROP2 (Qt's raster operations).
    static constexpr double PixelsPerUnit = 36;
    static constexpr double PatternPixelsPerUnit = 6;
    static constexpr double RopFillPixelsPerUnit = 12;
    // A picture of so many pixels or more fills at half these rates (its
    // pixels do not stay in the processor's caches); a smaller one in
    // proportion.
    static constexpr double LargePicturePixels = 16'777'216;
    // Qt's antialiasing rasteriser works a shape in bands of rows (at least
    // RasterBandRows, at most RasterBands of them), halving a band whose
    // cells overflow its pool (RasterPoolCells, grown to hold the fullest
    // row); every band visits every segment of the shape and walks whole
    // every edge that reaches into it (a slanted one cell by cell, an upright
    // one row by row), and a row's cells are kept in a list that each new
    // cell walks (the square of the edges crossing the row, and of the cells
    // an edge going right puts into each row). So a long slanted edge costs
    // the square of its length, a nearly level one going right the square of
    // its cells in a row, and small shapes spread over many rows their
    // segments once for each band.
    static constexpr double BandSegmentsPerUnit = 1.5; // segments visited, summed over the bands
    static constexpr double BandCellsPerUnit = 1.3;    // a slanted edge's cells walked, over the bands
    static constexpr double BandRowsPerUnit = 190;     // an upright edge's rows walked, over the bands
    static constexpr double RowCrossingsPerUnit = 8;   // the square of the edges crossing a row, summed
    // The square of a rightward edge's cells in a row, summed.
    static constexpr double RightwardCellsPerUnit = 5;
    // An edge is walked whole by every band it reaches into, also where it
    // lies beyond the picture, whose cells are only passed over there: its
    // rows above or below the picture (or beside it) one by one, its
    // columns beyond the sides each (slivers from 150,000 rows above the
    // picture to as far below: 7.5 ns a row and band; nearly level edges
    // reaching 150,000 pixels beyond each side: 2 ns a column). Qt does not
    // walk an upright edge's rows so (bars from as far above to as far
    // below cost what they cost within), and clips to the picture a shape
    // reaching beyond RasterCoordLimit (its raster's fixed point) before it
    // walks anything.
    // Each row a filled shape's edges reach within the picture is swept for
    // its cells and its spans blended, however narrow the shape: a shape
    // pays its pixels or so many units a row, whichever is more (bars 2
    // pixels wide and 1500 high: 49 ns a row, 52 at 20 wide, 88 at 200,
    // where the pixels and the walks paid 11 for the narrow ones).
    static constexpr qint64 SweptRowUnits = 4;
    static constexpr double FarRowsPerUnit = 1.3;
    static constexpr double FarCellsPerUnit = 5;
    // An edge going both across and down steps from cell to cell within a
    // row and from row to row at once, each step of the smaller of its
    // width and height worth so many cells more, within the picture and
    // beyond it (slivers at 45 degrees across a picture of 2000 x 1500 cost
    // twice what upright ones do a cell, from 150,000 rows above it to as
    // far below two and a half times; a text's background turned by 30
    // degrees and 7.7 million pixels long, 1.1 s).
    static constexpr double SlantedStepCells = 1;
    static constexpr double RasterCoordLimit = (1 << 23) - 1;
    static constexpr int RasterBandRows = 42;
    static constexpr int RasterBands = 39;
    static constexpr double RasterPoolCells = 341;
    // A row of more cells than the pool holds makes Qt render the shape
    // again from its start with a pool twice as large, each time: a try
    // given up costs some share of a whole one (it stops at the first row
    // too full).
    static constexpr double RasterRetryShare = 0.5;
    // ---- Outlines.
    // The length of a thin outline (a pen of a pixel, drawn by Qt's cosmetic
    // line drawing pixel by pixel), and besides the length of its level
    // edges on the middles of the pixels' rows (which Qt draws slower, a
    // pixel at a time); a wide straight line of flat or square ends (Qt's
    // line rasteriser); a wide pen's dashes (each made and filled as a shape
    // of its own). Other wide outlines are filled as the shape Qt's stroker
    // makes of them (above).
    static constexpr double StrokePixelsPerUnit = 0.2;
    static constexpr double SteepStrokePixelsPerUnit = 0.27; // of edges more upright than level
    static constexpr double LevelStrokePixelsPerUnit = 0.08;
    static constexpr double WideLinePixelsPerUnit = 0.35;
    static constexpr qint64 DashUnits = 15;
    // Qt's stroker making the shape of a wide outline, for each element of
    // the path (a line, a curve's point) and each round join or end.
    static constexpr qint64 StrokerUnits = 50;
    // ---- Text.
    // A character laid out by Qt's text engine (drawn or not: a text's
    // glyphs beyond the picture cost little more), and one shaped: of a
    // script Qt shapes (joined or reordered: Arabic, Syriac, the Indic
    // scripts, Thai ...), or of right-to-left text (or text read so), which
    // is ordered, shaped and placed in its cell (GdiText.cpp).
    static constexpr qint64 GlyphUnits = 5;
    static constexpr qint64 ShapedGlyphUnits = 90;
    // A run of one script in a text (its common characters, spaces and
    // digits, go with it), which Qt shapes on its own.
    static constexpr qint64 ScriptRunUnits = 200;
    // A glyph drawn within the picture from Qt's glyph cache, and the pixels
    // of the text's cell there (its glyphs blended).
    static constexpr qint64 DrawnGlyphUnits = 20;
    static constexpr double GlyphPixelsPerUnit = 9;
    // A glyph of a text Qt draws that lands beyond the picture: shaped,
    // placed and looked up in the glyph cache all the same (lines of 2,000
    // characters mostly beyond the picture's right side: 1 us a character
    // where 5 units were charged). A text or a character that cannot land
    // on the picture is not handed to Qt at all.
    static constexpr qint64 BeyondGlyphUnits = 50;
    // A character of a script no face here holds, laid out by Qt's text
    // engine (drawn or not): Qt looks for it in each of its fallback faces
    // before it draws a box (texts of 2,000 Chinese characters where no face
    // holds Chinese, mostly far beyond the picture: 2.3 us a character where
    // about a unit was charged).
    static constexpr qint64 UnheldGlyphUnits = 200;
    // A text handed to Qt's painter (laid out by its text engine).
    static constexpr qint64 TextDrawUnits = 150;
    static constexpr qint64 NewGlyphUnits = 2500; // a character drawn first in its font (rendered and cached)
    static constexpr qint64 FontUnits = 25'000;   // a font first used (matched by fontconfig, loaded)
    static constexpr qint64 FaceUnits = 35'000;   // a face name first asked for (fontconfig's match of it)
    // A script first met in a font: its face found among the font's
    // fallbacks (fontconfig's sorted list of faces for it) and loaded.
    static constexpr qint64 ScriptUnits = 50'000;
    // Whether any face here holds a script Qt shapes through OpenType, first
    // asked in the drawing (Qt's list of faces by writing system).
    static constexpr qint64 WritingSystemUnits = 1000;
    // Glyphs taller than 64 pixels are drawn as outlines, all those of a text
    // as one shape: a glyph, each row of its height (within the picture), and
    // for each row the product of the glyphs sharing it (their edges cross
    // the same rows).
    static constexpr qint64 OutlineGlyphUnits = 2000;
    static constexpr qint64 OutlineGlyphRowUnits = 8;
    static constexpr double OutlineGlyphPairRowsPerUnit = 0.33;
    // Besides, Qt's rasteriser works a glyph outline's slanted and curved
    // edges row by row within the picture at a cost that grows with the
    // square of its rows there (three 'M's of 400 pixels: 5 ms; one of 4,000
    // pixels cut to 1,500 rows, 27 ms; three of 600 cut to 48, 0.1 ms; a
    // Latin text's glyphs, of fewer slants, a third of an 'M').
    static constexpr double OutlineGlyphSquaredRowsPerUnit = 2;
    // A glyph's outline made by the device (a glyph drawn as its outline,
    // or put in a path), whether or not it lands on the picture: FreeType
    // loads and hints the glyph at its face's own size each time (DejaVu
    // Sans, 40 us a glyph at any pixel size).
    static constexpr qint64 OutlineMadeUnits = 4000;
    // Text of bytes read in a code page: its converter first made in the
    // drawing (glibc's modules loaded, a single-byte page's table made), and
    // each byte of a page of several bytes a character (through iconv, a
    // character at a time; a single-byte page's read through its table as
    // points are).
    static constexpr qint64 CodePageUnits = 200'000;
    static constexpr qint64 CodePageByteUnits = 80;
    // ---- Bitmaps.
    static constexpr double DecodedPixelsPerUnit = 9;    // pixels of a bitmap decoded
    static constexpr double EmbeddedPixelsPerUnit = 1.2; // pixels of a JPEG or PNG inside a bitmap decoded
    static constexpr double BitmapPixelsPerUnit = 15;    // pixels a bitmap is copied onto
    // Pixels a bitmap is stretched onto smoothed (HALFTONE), and its own
    // pixels read to smooth it.
    static constexpr double SmoothPixelsPerUnit = 1;
    static constexpr double SmoothedPixelsPerUnit = 12;
    static constexpr double BlendPixelsPerUnit = 6; // pixels a bitmap of its own alpha is blended onto
    static constexpr double RopPixelsPerUnit = 1;   // pixels worked by a raster operation
    // Pixels of a gradient: a rectangle's (a row's colours worked out, then
    // copied) and a triangle's (each pixel's colour worked out from its
    // corners', then filled as a pattern).
    static constexpr double GradientPixelsPerUnit = 6;
    static constexpr double ShadedPixelsPerUnit = 2;
    // A triangle worked out, and each row of it within the picture (where
    // its edges cross the row: a sliver's rows cost their few pixels, not
    // its box); under a clip, the clip's coverage made once for the
    // triangles that follow until it changes, its pixels so many a unit.
    static constexpr qint64 ShadedTriangleUnits = 20;
    static constexpr double ShadedRowsPerUnit = 0.5;
    static constexpr double ShadedMaskPixelsPerUnit = 20;
    // Besides, a rectangle's colours worked out (a row's, or a column's) and
    // each row of it drawn by Qt (a column a pixel wide and 4096 high: 40
    // us); and under a clip of many spans, besides the spans each row
    // crosses (ClipSpansPerUnit), each piece of a row of a gradient's image
    // between them is fetched and blended on its own (a row of 4096 pixels
    // under 1024 spans: 51 us).
    static constexpr double GradientColoursPerUnit = 2;
    static constexpr double GradientRowsPerUnit = 1;
    static constexpr double ShadedClipSpansPerUnit = 0.2;
    // A pattern brush's pixels, made ready for Qt when it first fills (again
    // when a monochrome one's colours change).
    static constexpr double PatternSetupPixelsPerUnit = 1.3;
    // ---- Regions and clips.
    static constexpr qint64 RegionRectUnits = 2; // a rectangle of a region given, filled or framed
    // A clip region combined with another by Qt's region code: every band
    // (a run of rows its rectangles share) and every rectangle of both and
    // of the result walked (RegionWork).
    static constexpr double RegionRectsPerUnit = 5;
    static constexpr double RegionBandsPerUnit = 1.5;
    // A clip's spans (a run of a row inside it) that a drawing meets in the
    // rows it covers: each is crossed for every row drawn.
    static constexpr double ClipSpansPerUnit = 1.5;
    // A fill that is no solid colour (a pattern, a hatch, a bitmap, a blend,
    // a ROP2) is fetched and blended on its own for each piece of a row
    // between a clip's spans: besides the spans crossed, each piece (a
    // rectangle over a comb of 500 stripes: 50 to 58 ns a piece for such a
    // fill, 21 for a solid one).
    static constexpr double TexturedClipSpansPerUnit = 0.3;
    // A bitmap's pieces so (stretched, blended or left out where it has a
    // colour, Qt's threads fetching each piece: 150 ns of the process's
    // time a piece).
    static constexpr double ImageClipSpansPerUnit = 0.1;
    // A clip path laid out aliased (a ROP2's fills are drawn so, and Qt lays
    // the clip out again whenever antialiasing is switched): its scan
    // converter sorts the edges crossing each row, the square of them (a
    // clip path of 125 rectangles over 1500 rows: 0.28 s).
    static constexpr double AliasedClipCrossingsPerUnit = 3;
    // The spans of every row of a clip of more than one rectangle, laid out
    // by Qt each time the clip is set on the painter (a comb of 512 stripes
    // over 2048 rows, a million spans, set before a small rectangle: 1.6 ms;
    // 500 stripes over 1500 rows before a fill of 25 pixels, 6.4 ms).
    static constexpr double ClipMadeSpansPerUnit = 2;
    // A thin line is drawn by Qt pixel by pixel, and under a clip of many
    // spans a row each pixel of one going across (the two rows of each
    // taking turns) crosses the clip's spans of its row from the row's
    // start, each row of one going down once: the length of the line times
    // the clip's spans in its rows (2000 pixels across under 500 spans a
    // row: 3.5 ms; 2048 pixels under 512, 1.7 ms).
    static constexpr double ClipWalkPixelSpansPerUnit = 5;
    // A glyph drawn from Qt's cache under a clip of many spans is blended
    // on its own, each of its rows crossing the clip's spans of that row
    // from the row's start: each glyph the spans of its cell's rows (70
    // lines of 150 glyphs of 20 pixels under a comb of 512 stripes: 0.13
    // s, charged 18 ms as one crossing a text; 1 ns a glyph's row and span).
    static constexpr double GlyphClipSpansPerUnit = 10;
    static constexpr qint64 ClipRowUnits = 2; // a row of a clip path or a text's clipping rectangle made
    static constexpr qint64 DefaultUnits = MaxWork;
    // The backstop (0: none, as the tests that compare the units with the
    // clock ask), in milliseconds of the process's processor time.
    static constexpr qint64 TimeLimitMs = 30'000;

    // The memory the drawing may hold at once (MaxMemory).
    static constexpr qint64 DefaultMemory = MaxMemory;

    // firstUses: the work of text's first uses taken before units (TBounds).
    explicit TMetafileBudget(qint64 units = DefaultUnits, qint64 timeLimitMs = TimeLimitMs,
                             qint64 memory = DefaultMemory, qint64 firstUses = 0);
    TMetafileBudget(const TMetafileBudget&) = delete;
    TMetafileBudget& operator=(const TMetafileBudget&) = delete;

    // Takes the units; false when they are beyond what is left (or the clock
    // has run out), and from then on the budget is spent for good.
    bool Spend(qint64 units);
    bool Record(qint64 units = RecordUnits) { return Spend(units); }
    // Takes the units of text's first uses (a face, a font, a script met, a
    // code page's converter, new glyphs, a writing system): from the first
    // uses' own work while it lasts, the rest as Spend.
    bool FirstUse(qint64 units);
    // Reads the clock (a long step asks it as it goes); false once the
    // budget is spent.
    bool InTime();
    // The units of so many pixels (or other things) at so many a unit (a
    // fraction rounds up; clipped to the picture by the caller).
    static qint64 PixelUnits(double pixels, double perUnit = PixelsPerUnit);

    // ---- Memory, beside the units: what the drawing holds at once.
    // Whether so many bytes more (a bitmap or a path about to be made, kept
    // or not) fit beside what is held; when they do not, the budget is
    // spent and the picture refused, before they are made.
    bool Fits(qint64 bytes);
    // Bytes held (a brush's bitmap in the object table, a pattern made ready,
    // what a saved state holds) until the last copy of the hold goes: what
    // keeps them keeps a copy, as QImage's copies share their pixels. Null,
    // and the budget spent, when they do not fit.
    class THeld;
    using THold = std::shared_ptr<const THeld>;
    THold Hold(qint64 bytes);

    bool Spent() const { return FSpent; }
    // Whether the clock, not the units, spent it.
    bool TimedOut() const { return FTimedOut; }
    qint64 Used() const { return FUsed; }
    qint64 Limit() const { return FLimit; }
    qint64 Held() const { return FHeld; }
    // The most held at once, with what was about to be made.
    qint64 MostHeld() const { return FMostHeld; }
    qint64 Memory() const { return FMemory; }
    // Whether shapes reaching far beyond the picture are cut to it before
    // Qt draws them (the drawing's cost bounded so; what is drawn within
    // the picture is the same). The tests that prove it leave it out.
    bool Cutting() const { return FCutting; }
    void SetCutting(bool cutting) { FCutting = cutting; }

private:
    qint64 FMemory;
    qint64 FHeld = 0;
    qint64 FMostHeld = 0;
    qint64 FLimit;
    qint64 FUsed = 0;
    qint64 FFirstUses; // left of the first uses' own work
    qint64 FTimeLimitMs;
    qint64 FCalls = 0;
    qint64 FReadAt = 0; // the units used when the clock was last read
    bool FSpent = false;
    bool FTimedOut = false;
    bool FCutting = true;
    qint64 FStartMs; // the process's processor time at the start
};

// Render's drawing within the budget given (the tests switch its clock off,
// the benchmark reads the units used).
QImage RenderWithin(const QByteArray& data, QSize size, TMetafileBudget& budget, TRefusal* refusal = nullptr);
// RenderPart's drawing within the budget given.
QImage RenderPartWithin(const QByteArray& data, QSize size, QRect part, TMetafileBudget& budget,
                        TRefusal* refusal = nullptr);

// The work of Qt's antialiasing rasteriser (its gray raster) for a shape:
// the edges it is given, one by one, then the units (TMetafileBudget's
// weights say how it goes). Linear in the edges and the shape's rows.
class TRasterWork {
public:
    // Rows of the picture: [0, rows); far: whether Qt walks the edges'
    // parts beyond the picture (not where it clips the shape first, nor for
    // its line rasteriser, which clips each line).
    void Start(double rows, bool far = true);
    bool WalksFar() const { return FWalksFar; }
    // An edge from a to b (pixels) of so many segments handed to Qt, in so
    // many pieces one after another (a curve's control polygon carries its
    // flattened segments, a dashed line its dashes): a band walks the
    // pieces that reach into it, not the whole.
    // share: the part of its length the edge stands for (a curve is shorter
    // than its control polygon).
    void Edge(QPointF a, QPointF b, double segments = 1, double pieces = 1, double share = 1);
    // The walk of an edge's part beyond the picture, so many units, paid by
    // every band its rows [top, bottom) reach into.
    void Far(double top, double bottom, double units);
    // The units of the work given: the segments visited by every band, the
    // edges walked by the bands they reach into, and the square of the
    // edges crossing each row.
    qint64 Units();
    // The rows the edges reach within the picture, that Units() counted.
    double Swept() const { return FSwept; }

private:
    // Each edge is counted into the rows it reaches as it comes (no edge is
    // kept: a shape of millions of them would cost more to keep than Qt
    // spends on them): the rows' tables cover [FBase, FBase + FSpan), grown
    // as the edges reach further.
    void Reach(qint64 from, qint64 to);
    double FRows = 1;
    bool FWalksFar = true;
    double FSegments = 0;
    double FRightward = 0;
    bool FAny = false;
    double FFirst = 0, FLast = 0; // the rows the edges reach
    double FUpright = 0, FSlanted = 0;
    qint64 FBase = 0;
    size_t FSpan = 0;
    // By row, as differences: cells and crossings starting and ending, what
    // the edges' walks add up to ending at and starting at a row, and the
    // share of a walk in pieces that each row holds.
    std::vector<double> FCells, FCrossings, FUprightEnds, FUprightStarts, FSlantedEnds, FSlantedStarts;
    std::vector<double> FUprightSpread, FSlantedSpread;
    std::vector<double> FFarEnds, FFarStarts;
    double FFar = 0;
    double FSwept = 0;
    std::vector<double> FCellSums, FUprightSums, FSlantedSums;
    std::vector<std::pair<size_t, size_t>> FPending;
};

} // namespace Metafile
