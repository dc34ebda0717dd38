#pragma once
// Inside the metafile library: the device's own state and workings
// (TGdiDevice::TImpl), shared by its rooms. Each room holds one concern:
//   GdiDevice.cpp  the state (mapping, objects, saved states, clipping, the
//                  path) and the drawing calls, handed to Qt's painter;
//   GdiBudget.cpp  the budget and what shapes, outlines, fills and clips
//                  cost (the charges: Segments, FillUnits, WideUnits,
//                  CostOf, ClipUnits, PatternUnits);
//   GdiText.cpp    text: its characters, fonts, layout and their charges;
//   GdiRaster.cpp  the raster operations (the blits, PATBLT) and theirs;
//   GdiGradient.cpp gradients (GRADIENTFILL) and theirs;
//   GdiCut.cpp     shapes reaching far beyond the picture cut to it.

#include "platform/metafile/GdiDevice_p.h"

#include <QBrush>
#include <QFontDatabase>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace GlobalUtils {
class TCodePageReader;
}

namespace Metafile {

// What the rooms share (the library is compiled in batches: names of their
// own).
namespace GdiParts {

inline bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy()) &&
           std::isfinite(t.m13()) && std::isfinite(t.m23()) && std::isfinite(t.m33());
}

inline bool Finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

inline double Length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// The part [t0, t1] of the segment from a to b within the rectangle
// (Liang-Barsky); false when none is.
bool ClipSegment(QPointF a, QPointF b, const QRectF& r, double& t0, double& t1);
// The length of the segment within the rectangle.
double ClippedLength(QPointF a, QPointF b, const QRectF& r);

inline double AreaWithin(const QRectF& r, const QRectF& picture) {
    const QRectF both = r.normalized().intersected(picture);
    return both.isValid() ? both.width() * both.height() : 0;
}

// Whether the path is straight lines each a figure of its own (Qt's
// LinesHint).
bool EachALine(const QPainterPath& path);

// What Qt's region code does with a region in an operation: it walks its
// bands, and the rectangles of each.
qint64 RegionWork(const QRegion& region);

} // namespace GdiParts

// The code pages' converters of a drawing, each made when its text first
// asks for it and kept until the drawing ends: one opened for every text or
// face (glibc loading and dropping a multi-byte page's modules each time)
// cost milliseconds where reading the text costs microseconds.
class TCodePages {
public:
    TCodePages();
    ~TCodePages();
    TCodePages(const TCodePages&) = delete;
    TCodePages& operator=(const TCodePages&) = delete;

    // The characters of the bytes in the code page (0: a symbol font's codes
    // as they stand; one not to be had here read as Windows' Western page),
    // each character's first byte in starts. A converter made is charged
    // first: nothing once the budget is spent.
    QString Read(QByteArrayView bytes, int codePage, std::vector<qsizetype>& starts, TMetafileBudget& budget);

private:
    std::map<int, std::unique_ptr<GlobalUtils::TCodePageReader>> FReaders;
};

// The scripts a drawing's text has met: in each font (Qt finds a script's
// face among the font's fallbacks once a font), and whether any face here
// holds each script.
class TScriptsMet {
public:
    // The text with the characters of scripts no face here can lay out (Qt
    // shapes them through OpenType, and no face holds them) as white
    // squares, for the boxes Qt draws in their place: Qt would try each of
    // its faces for them again in every font. A script looked up first is
    // charged: the text is null once the budget is spent.
    QString Drawable(const QString& text, TMetafileBudget& budget);
    // How many of the text's scripts (not its common characters) the font
    // meets for the first time in the drawing.
    qint64 New(quint64 font, const QString& text);
    // How many of the text's characters are of scripts no face here holds
    // (Chinese where no face has it): Qt looks for each such character in
    // every one of its fallback faces in turn as it lays the text out, to
    // draw a box at last. A script looked up first is charged: 0 once the
    // budget is spent.
    qint64 Unheld(const QString& text, TMetafileBudget& budget);

private:
    // Whether any face here holds the script (filed under that writing
    // system), asked once a drawing; none once the budget is spent.
    std::optional<bool> Held(int script, QFontDatabase::WritingSystem system, TMetafileBudget& budget);

    std::map<int, bool> FHeld;
    std::unordered_set<quint64> FMet;
};

struct TGdiDevice::TState {
    int MapMode = Gdi::MM_TEXT;
    QPointF WindowOrg, ViewportOrg;
    QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
    bool ViewportSet = false;
    QTransform World;
    int GraphicsMode = Gdi::GM_COMPATIBLE;
    TGdiPen Pen;
    TGdiBrush Brush;
    TGdiFont Font;
    int BkMode = Gdi::OPAQUE;
    quint32 BkColour = 0xFFFFFF;
    quint32 TextColour = 0;
    quint32 TextAlign = 0;
    int FillMode = Gdi::ALTERNATE;
    int Rop2 = Gdi::R2_COPYPEN;
    int StretchMode = Gdi::BLACKONWHITE;
    int ArcDirection = Gdi::AD_COUNTERCLOCKWISE;
    double MiterLimit = 10;
    QPointF BrushOrg;
    double CharExtra = 0;
    QPointF Position;
    // The clipping, in the picture's pixels: none, or a region of
    // rectangles (the picture's where only paths clip) intersected with
    // paths, each rasterised by Qt in turn (linear in its edges).
    bool Clipped = false;
    QRegion ClipRegion;
    std::vector<QPainterPath> ClipPaths;
    // What the clipping costs: making it (its rectangles, its paths filled)
    // whenever it is set on the painter, and for every drawing its spans in
    // the rows the drawing covers (ClipRowSpans: their running sum by row,
    // none for a clip of one rectangle).
    qint64 ClipMakeUnits = 0;
    std::shared_ptr<const std::vector<qint64>> ClipRowSpans;
    // What laying its paths out aliased adds (the square of their edges
    // crossing each row).
    qint64 ClipAliasedUnits = 0;
    // How the region is handed to Qt on the painter's image (QtClipOf).
    bool ClipRegionAsPath = false;
    qint64 ClipQtBytes = 0;
    // The path being made (or made), in the picture's pixels; a widened
    // one is Qt's outline of the pen, filled by the non-zero rule.
    bool InPath = false;
    bool HasPath = false;
    bool PathWidened = false;
    QPainterPath Path;
};

struct TGdiDevice::TImpl {
    TImpl(QPainter& painter, QSize size, const QRectF& frame, TMetafileBudget& budget, TStyle style,
          QRect part);

    QPainter& Painter;
    // The pixels drawn (the painter's image: the picture, or the part of it
    // asked for), and the whole picture in the image's pixels (on a part,
    // its corner off the image by the part's).
    QRectF Picture;
    // A large picture is filled slower a pixel (its pixels do not stay in
    // the processor's caches).
    double PixelFactor = 1;
    // Only the bounds of what is drawn are kept (MeasureOnly): no pixels.
    bool Measuring = false;
    qint64 PixelsCost(double pixels, double perUnit = TMetafileBudget::PixelsPerUnit) const {
        return Measuring ? 0 : TMetafileBudget::PixelUnits(pixels * PixelFactor, perUnit);
    }
    QRectF Whole;
    QRectF Frame;
    TMetafileBudget& Budget;
    TStyle Style;
    QTransform FrameToImage;
    QSizeF PixelsPerMm{96 / 25.4, 96 / 25.4};
    TState S;
    std::vector<TState> Saved;
    // What each saved state holds, held in the budget's memory (StateBytes).
    std::vector<TMetafileBudget::THold> SavedHeld;
    std::map<quint32, TGdiObject> Objects;
    quint32 ObjectLimit = 0;
    std::set<quint32> FreeSlots; // below NextSlot
    quint32 NextSlot = 0;
    bool ClipApplied = false; // the painter's clipping is S's
    // What Qt holds for the clipping set on the painter, held in the
    // budget's memory while it is set.
    TMetafileBudget::THold ClipHeld;
    // The painter draws aliased (a ROP2's fills): switched back only when a
    // drawing wants antialiasing, since Qt lays the clip out again at every
    // switch. While the clip waits to be applied it is antialiased.
    bool Aliased = false;

    // ---- mapping
    QTransform Page() const;
    QTransform ToPixels() const { return S.World * Page() * FrameToImage; }
    // The page mapping only (what text and arcs follow in the compatible
    // mode).
    QTransform PageToPixels() const { return Page() * FrameToImage; }
    bool Advanced() const { return Style == TStyle::Emf && S.GraphicsMode == Gdi::GM_ADVANCED; }

    // ---- pens and brushes
    // The pen as drawn, its width in pixels; NoPen for PS_NULL.
    QPen PenOf(double& width) const;
    bool PenIsInsideFrame() const {
        return (S.Pen.Style & Gdi::PS_STYLE_MASK) == Gdi::PS_INSIDEFRAME && S.Pen.Width > 0;
    }

    // A pattern brush's bitmap made ready for Qt (a monochrome one in the
    // text and background colours as they stand), kept for the fills that
    // follow while the brush and those colours stay: made, and paid for,
    // once; its memory held in the budget while it is kept.
    struct TReadyPattern {
        QImage Pattern;
        TMetafileBudget::THold Held;
        qint64 Key = 0;
        QRgb Text = 0, Bk = 0;
    };
    mutable TReadyPattern Ready;
    bool PatternReady(const TGdiBrush& brush) const {
        return !Ready.Pattern.isNull() && Ready.Key == brush.Pattern.cacheKey() &&
               (!brush.Monochrome ||
                (Ready.Text == ColourOf(S.TextColour).rgb() && Ready.Bk == ColourOf(S.BkColour).rgb()));
    }
    // What making the brush's pattern ready costs now: nothing once it is.
    qint64 PatternUnits(const TGdiBrush& brush) const;
    QBrush BrushOf(const TGdiBrush& brush) const;

    // ---- the painter's state
    // Sets the clipping on the painter (its making was charged when it was
    // selected or restored, ClipChanged; Qt's laying out of its spans by the
    // drawing that sets it, ClipUnits), and antialiasing as asked.
    void ApplyClip(bool antialiased = true);
    // How the clip region is handed to Qt on a device over the pixels given
    // (the picture's). Qt's clip of a region keeps a span for each of its
    // rectangles (those on the device) in every row of the device they
    // reach, met or not: 576 MB for 12,000 rectangles over 3,000 rows. A
    // path of the rectangles is laid out as the spans each row has (the
    // same pixels: the rectangles' edges are whole pixels). The region
    // goes as it is while Qt holds little for it (QtRegionBytes) or less
    // than for the path; else as the path (AsPath), what Qt holds for it
    // (Bytes) counted either way. Linear in the rectangles.
    struct TQtClip {
        bool AsPath = false;
        qint64 Bytes = 0;
        QRect Device;
    };
    TQtClip QtClipOf(const QRect& device) const;
    // Sets the clip on the painter (its transform maps the picture's
    // pixels onto its device): the region in the form given (a path of its
    // rectangles on the device made and charged), then the paths. What Qt
    // holds for it is held while held is; when the budget refuses either,
    // nothing is drawable through it (and the picture is refused).
    bool SetClipOn(QPainter& painter, const TQtClip& form, TMetafileBudget::THold& held);
    bool ClipEmpty() const;
    // What a drawing over the bounds (pixels) costs for the clip's spans in
    // the rows it covers, and for all of them when it sets the clip (made).
    qint64 ClipUnits(const QRectF& bounds, bool made = true) const;
    // The clip's spans in the rows the bounds cover.
    double ClipSpansWithin(const QRectF& bounds) const;
    // What a fill that is no solid colour costs besides for the pieces of
    // its rows between the clip's spans.
    qint64 TexturedClipUnits(const QRectF& bounds,
                             double perUnit = TMetafileBudget::TexturedClipSpansPerUnit) const;
    // What Qt's laying the clip out again costs when a drawing switches
    // antialiasing off, and back on later (paid now); nothing when the
    // painter draws so already.
    qint64 HintUnits(bool antialiased) const;
    // Whether the ROP2 is drawn antialiased (Prepare).
    bool AntialiasedRop2() const;
    // The clip's spans a row, on the mean, in the rows from top to bottom
    // (none without a clip of many).
    double ClipSpansInRow(double top, double bottom) const;
    // What a gradient's image over the pixels costs for the clip's spans.
    qint64 ShadedClipUnits(const QRect& pixels) const;
    // Sets the painter for drawing with the ROP2; false when nothing is
    // to be drawn. The colour of the pen or brush may be replaced.
    bool Prepare();
    QColor RopColour(QColor colour) const;

    // ---- the cost of drawing
    // The segments of the path as Qt flattens it: its lines, and a curve in
    // about the square root of its length in pixels.
    // The segments of a curve as Qt flattens it: it halves the curve until
    // each piece is within half a pixel of its chord, so about the square
    // root of how far the curve bends from its chord.
    static double CurveSegments(QPointF from, QPointF c1, QPointF c2, QPointF to);
    qint64 Segments(const QPainterPath& path) const;
    // Calls f(from, to, segments, share) for each edge of the path (a
    // curve's control polygon, its flattened segments spread over its three
    // edges: an edge of more than one is walked in pieces; share: the part
    // of the edge's length the curve has),
    // and g(point, out, in) for each point a pen turns at or ends at (out
    // and in: the directions of the edges leaving and reaching it, null at
    // an end; both null for a figure of one point, which a pen draws as a
    // dot).
    template <typename TEdgeF, typename TPointF>
    static void Walk(const QPainterPath& path, bool close, TEdgeF f, TPointF g);
    // The length of the path's edges within the rectangle.
    static double LengthWithin(const QPainterPath& path, const QRectF& within);
    // The pixels a shape fills at most: the boxes of its figures within the
    // picture (no more than its own box there).
    double FilledPixels(const QPainterPath& path) const;
    // Qt's rasteriser's work on the edges given to TRasterWork.
    qint64 RasterUnits() const { return Raster.Units(); }
    void RasterEdge(QPointF a, QPointF b, double segments, double pieces = 0, double share = 1) const;
    // Whether Qt walks the edges of a shape of these bounds beyond the
    // picture (TRasterWork::Start).
    static bool RasterWalksFar(const QRectF& reach);
    // A filled shape: the pixels it covers at the rate of the brush (a hatch,
    // a pattern and a ROP2 are filled a pixel at a time, and a pattern's
    // bitmap is made ready each time), and the rasteriser's work.
    // A clip path is made of the same work, its spans row by row in place of
    // the pixels.
    qint64 FillUnits(const QPainterPath& path, bool byTheBrush = true, bool clip = false) const;
    // A wide outline: a straight solid line of flat or square ends by Qt's
    // line rasteriser, a dashed one by its dashes, others as the shape Qt's
    // stroker makes (two sides of each edge, a join at each turn, the ends;
    // a mitred join's point as long as the miter limit lets it be).
    qint64 WideUnits(const QPainterPath& path, const QPen& pen, double width) const;
    // What drawing the path (in pixels) costs: the painter's call and the
    // segments Qt is handed (a curve's flattened ones); filled, FillUnits;
    // outlined, a thin outline (a pen of a pixel, drawn by Qt's cosmetic
    // line drawing) by its length within the picture, a wide one by
    // WideUnits. A box's outline of a pixel is filled as a shape of its own.
    qint64 CostOf(const QPainterPath& path, bool filled, const QPen* pen, double width,
                  bool box = false) const;
    mutable TRasterWork Raster;
    // The memory a saved state holds: its path, its clip's rectangles,
    // paths and spans (counted whole, shared or not).
    static qint64 StateBytes(const TState& state);

    // ---- drawing
    // The points a call gives, charged before anything is made of them.
    bool Given(size_t points);
    // Adds the path (pixels) to the path being made, or draws it filled with
    // the brush and outlined with the pen. A box (a rectangle, an ellipse)
    // is outlined as GDI outlines it in the compatible graphics mode, short
    // of its right and bottom edges.
    void Draw(const QPainterPath& logical, bool fill, bool stroke, bool box = false);
    // The outline of the path as GDI strokes it. GDI's pixel for a point is
    // the one whose top left corner the point is: a pen of an odd number of
    // pixels (a cosmetic one among them) is centred on the pixels' middles,
    // half a pixel down and to the right; one of an even number lies on
    // their edges. A box's outline runs through its left and top pixels
    // and the last ones inside its right and bottom edges.
    static QPainterPath StrokeOf(const QPainterPath& pixels, double width, bool box);
    // The shape (pixels) Qt fills, cut for a fill of the picture (the
    // painter's device) to a rectangle a few pixels around it (GdiCut.cpp):
    // every edge that comes near the picture handed on as Qt rasterises it
    // (a curve's pieces flattened as Qt flattens them, at most 512), those
    // reaching far moved along themselves onto a point of the line Qt
    // rasterises (moveEnds: not for a fill drawn aliased, which Qt steps from
    // its upper end), what stays away replaced by edges along the rectangle
    // that wind round the picture as the shape did. So Qt puts the same
    // coverage into every pixel of the picture. Linear in the pieces.
    static QPainterPath CutToRect(const QPainterPath& path, const QRectF& picture, bool moveEnds);
    // A dashed outline (pixels) cut to what lies within reach (the picture
    // grown by the pen's reach): open pieces, each with the length of its
    // figure before it, from which its dashes are laid (the pen's dash
    // offset), so that the dashes that land are the whole outline's. A
    // curve is measured by its pieces flattened as Qt flattens it. Linear
    // in the pieces.
    struct TDashedPiece {
        QPainterPath Path;
        double Along = 0;
    };
    static std::vector<TDashedPiece> CutDashed(const QPainterPath& outline, const QRectF& reach);
    // Whether Qt draws the outline (pixels) itself clipped to the picture:
    // a pen of a pixel (its cosmetic lines), and straight lines each a
    // figure of its own of ends not round (its line rasteriser). Others it
    // fills as the shape its stroker makes, or dashes.
    static bool QtClipsOutline(const QPainterPath& outline, const QPen& pen, double width);
    // The segments of the shape Qt's stroker makes of the outline, and
    // what making it costs.
    qint64 StrokedSegments(const QPainterPath& outline, const QPen& pen, double width) const;
    static qint64 StrokerUnitsOf(const QPainterPath& outline, const QPen& pen);
    // A shape whose bounds reach beyond the picture by more than so many
    // times its longer side is cut to it before it is charged and drawn.
    static constexpr double FarBeyond = 4;
    // A widened path (nonZero) is filled by the non-zero rule whatever the
    // mode.
    void DrawPixels(QPainterPath pixels, bool fill, bool stroke, bool box = false, bool nonZero = false);

    // A box as a record gives it (any corners), shrunk inside the pen's
    // width for PS_INSIDEFRAME.
    QRectF Box(const QRectF& box) const;

    // Qt's angle (degrees, counter-clockwise with y down) of the radial
    // through the point, for the ellipse in the box.
    static double AngleOf(const QRectF& box, QPointF point);
    // The sweep from start to end in the arc direction, as Qt's angles go.
    double Sweep(double start, double end) const;
    enum class TArc { Open, Pie, Chord };
    // The arc's path; with from, a line from there to its start first.
    QPainterPath ArcPath(const QRectF& record, QPointF start, QPointF end, TArc kind,
                         const QPointF* from = nullptr) const;

    void LinesFrom(QPainterPath& path, const std::vector<QPointF>& points, size_t from, size_t count);

    // ---- clipping
    // The rectangles (logical units, or the frame's device units) as the
    // picture's pixels: a region when the mapping keeps them upright (each
    // edge rounded to the nearest pixel, as GDI rounds it), else a path.
    // The rectangles are cut to the picture grown by beyond pixels more
    // than RegionLimit's (a frame's, by its width).
    bool RegionPixels(const TGdiRegion& region, bool deviceUnits, QRegion& rects, QPainterPath& path,
                      int beyond = 0);
    // What a region's rectangles are cut to: the picture grown by 2 pixels
    // (the budget not cutting, by 2^28, within Qt's integer rectangles).
    QRect RegionLimit() const {
        const int beyond = Budget.Cutting() ? 2 : 1 << 28;
        return Picture.toAlignedRect().adjusted(-beyond, -beyond, beyond, beyond);
    }
    QRegion PictureRegion() const { return QRegion(RegionLimit()); }
    // The clipping combined with the region (rects) or the path, as GDI's
    // ExtSelectClipRgn and SelectClipPath combine them. A region and paths
    // intersected are kept as they are (Qt clips to each in turn); a region
    // combined with a region by Qt's region operations (linear in their
    // rectangles); and paths united, xored or subtracted by Qt's boolean
    // operations on paths, whose work grows with the square of their
    // segments: beyond MostClipSegments they are taken as their bounds.
    void Combine(const QRegion* rects, const QPainterPath* path, int mode);
    // The clipping changed (or was restored): what making it costs is
    // charged now, and its spans by row are counted for the drawings (a
    // curve's spans by its control points, which it crosses no row more
    // often than).
    void ClipChanged();
    void ClipRect(const QRectF& box, int mode);

    // ---- text
    void Text(const TGdiText& text);
    // The selected font's face (a symbol font's with Symbola behind it).
    QFont FontFace(bool symbol) const;
    mutable QString FallbackFamily;
    // The faces asked of fontconfig, the fonts made and the characters drawn
    // in each by this drawing. Qt keeps what it makes for the process, but in
    // the program a drawing runs in a process of its own and finds nothing
    // made: what is first used in a drawing is charged what making it costs
    // there, and no more after.
    std::set<QString> FacesAsked;
    std::map<QString, quint64> FontsMade;
    std::unordered_set<quint64> GlyphsMade;
    // The ink of a character in a font drawn as outlines (its box in the
    // font taken for the outlines), by the font's place in FontsMade and the
    // character: a glyph whose ink misses the picture is not made.
    std::unordered_map<quint64, QRectF> InkBoxes;
    bool FaceAsked(const QString& face);
    // The faces FontFace asks for: the one named (Symbola behind a symbol
    // font's) and, where its pitch and family name a generic face that may
    // take its place, once what fontconfig gives for a face it does not
    // know (the generic faces are few, and asked again at no cost).
    bool FacesCharged(bool symbol);
    bool FontMade(const QFont& font);
    // The characters of the text not drawn before in the font.
    qint64 NewGlyphs(const QFont& font, const QString& text);
    TScriptsMet Scripts;
    TCodePages CodePages;

    // ---- raster operations
    void RasterOp(quint8 rop, const QRectF& reach,
                  const std::function<void(QPainter&, const QTransform&)>& cover, bool adds = false);
    // What RasterOp costs over the reach, besides what its cover draws: a
    // band at a time, its image and painter, the pattern filled over it,
    // then every pixel worked.
    qint64 RasterOpUnits(quint8 rop, const QRectF& reach) const;

    // ---- gradients (GdiGradient.cpp)
    // A rectangle between two corners (pixels) shaded across (horizontal) or
    // down from the first colour to the second; a triangle shaded between
    // its corners' colours.
    void ShadeRectangle(QPointF a, QPointF b, const TGdiVertex& first, const TGdiVertex& second, bool horizontal);
    void ShadeTriangle(const QPointF (&at)[3], const TGdiVertex* (&corners)[3]);
    // The clip's coverage (0 to 255 a pixel) over ShadeMaskAt within the
    // pixels given, which triangles are shaded through: made (and charged)
    // when a triangle first needs it after the clip changed; null when there
    // is no clip or the budget refused it, a null image when the clip is the
    // rectangle ShadeMaskAt whole (or leaves nothing there).
    const QImage* ShadeClip(const QRect& within);
    QImage ShadeMask;
    TMetafileBudget::THold ShadeMaskHeld; // its bytes in the drawing's memory
    QRect ShadeMaskAt;
    bool ShadeMaskMade = false;

    // ---- objects
    void Select(const TGdiObject& object);
    // A brush's bitmap held in the budget's memory while what keeps the
    // brush keeps it; false, the budget spent, when it does not fit.
    bool Held(TGdiObject& object);
};

} // namespace Metafile
