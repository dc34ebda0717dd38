#include "platform/metafile/GdiDevice_p.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <set>
#include <unordered_set>

namespace Metafile {

using namespace Gdi;

namespace DeviceParts {
namespace {

constexpr double Pi = 3.14159265358979323846;
// Paths united, xored or subtracted for clipping beyond this many segments
// are taken as their bounds (Qt's boolean operations on paths meet every
// segment with every other); paths intersected are clipped to one by one,
// as many as MostClipPaths (beyond, they are intersected as paths).
constexpr qint64 MostClipSegments = 256;
constexpr size_t MostClipPaths = 16;
// What widening a path costs for each of its segments (Qt's stroker makes
// two sides and a join of each), and what Qt's boolean operations on paths
// cost for each pair of their segments.
constexpr qint64 WidenedUnits = 300;
constexpr double SegmentPairsPerUnit = 2;
// Rectangles of a region that are not in GDI's order (bands from the top,
// left to right, none overlapping) united one by one beyond this many are
// taken as their bounds, and so is a clipping region of more than
// MostClipRects (overlapping rectangles may make as many as the square of
// their number).
constexpr size_t MostUnorderedRects = 256;
constexpr int MostClipRects = 65536;
// The most saved states held at once; a save beyond fails, as one does in
// GDI without room.
constexpr int MostSaves = 1024;
// The path elements the saved states hold in all (each a copy once the path
// changes after the save): some 100 MB; a save beyond refuses the picture.
constexpr qint64 MostSavedPathElements = qint64(1) << 22;
// The fewest and most pixels of a font's size as drawn.
constexpr double LargestFont = 16384;
// The size of a font whose height is 0 (GDI's default), in device units.
constexpr double DefaultFontHeight = 16;
// Glyphs of a font this many pixels or more are drawn as outlines, not from
// Qt's cache (Qt's QT_MAX_CACHED_GLYPH_SIZE).
constexpr int CachedGlyph = 64;
// A glyph Qt would cache (less than CachedGlyph high) but stretched wider
// than this is drawn as its outline: FreeType cannot render a glyph some
// thousand pixels wide into Qt's cache (a raster overflow, which Qt 6.4
// follows by copying from no bitmap at all).
constexpr int WidestCachedGlyph = 4 * CachedGlyph;

bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy()) &&
           std::isfinite(t.m13()) && std::isfinite(t.m23()) && std::isfinite(t.m33());
}

// What the characters cost laid out and drawn: those of the scripts Qt
// shapes more.
qint64 GlyphUnitsOf(const QString& text) {
    qint64 units = 0;
    for (QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Arabic:
        case QChar::Script_Syriac:
        case QChar::Script_Thaana:
        case QChar::Script_Nko:
        case QChar::Script_Mongolian:
        case QChar::Script_Devanagari:
        case QChar::Script_Bengali:
        case QChar::Script_Gurmukhi:
        case QChar::Script_Gujarati:
        case QChar::Script_Oriya:
        case QChar::Script_Tamil:
        case QChar::Script_Telugu:
        case QChar::Script_Kannada:
        case QChar::Script_Malayalam:
        case QChar::Script_Sinhala:
        case QChar::Script_Thai:
        case QChar::Script_Lao:
        case QChar::Script_Tibetan:
        case QChar::Script_Myanmar:
        case QChar::Script_Khmer:
            units += TMetafileBudget::ShapedGlyphUnits;
            break;
        default:
            units += TMetafileBudget::GlyphUnits;
            break;
        }
    }
    return units;
}

bool Finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

double Length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// The length of the segment within the rectangle (Liang-Barsky).
double ClippedLength(QPointF a, QPointF b, const QRectF& r) {
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const auto clip = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!clip(-dx, a.x() - r.left()) || !clip(dx, r.right() - a.x()) || !clip(-dy, a.y() - r.top()) ||
        !clip(dy, r.bottom() - a.y()))
        return 0;
    return std::hypot(dx, dy) * std::max(0.0, t1 - t0);
}

// The work of Qt's antialiasing rasteriser (its gray raster) for a shape:
// the edges it is given, one by one, then the units (TMetafileBudget's
// weights say how it goes). Linear in the edges and the shape's rows.
class TRasterWork {
public:
    // Rows of the picture: [0, rows).
    void Start(double rows) {
        FRows = std::max(1.0, std::ceil(rows));
        FEdges.clear();
        FSegments = 0;
        FRightward = 0;
    }
    // An edge from a to b (pixels) of so many segments handed to Qt, in so
    // many pieces one after another (a curve's control polygon carries its
    // flattened segments, a dashed line its dashes): a band walks the
    // pieces that reach into it, not the whole.
    // share: the part of its length the edge stands for (a curve is shorter
    // than its control polygon).
    void Edge(QPointF a, QPointF b, double segments = 1, double pieces = 1, double share = 1) {
        FSegments += segments;
        double top = a.y(), bottom = b.y();
        if (top > bottom)
            std::swap(top, bottom);
        // Qt skips a level edge; one that no row of the picture meets is
        // visited but not walked.
        if (!(bottom > top) || !std::isfinite(top) || !std::isfinite(bottom) || bottom <= 0 || top >= FRows)
            return;
        const double dx = std::abs(b.x() - a.x()), dy = bottom - top;
        if (!std::isfinite(dx))
            return;
        const double from = std::max(top, 0.0), to = std::min(bottom, FRows);
        const double cells = share * (dx + dy) * (to - from) / dy;
        FEdges.push_back(
            {from, to, cells, std::max(1.0, pieces), share, std::floor(a.x()) == std::floor(b.x())});
        // Cells put into a row left to right each walk the row's list to
        // its end: the square of an edge's cells in a row, for a whole edge
        // that goes right through more than one row (fewer once a row holds
        // more than the pool: Qt's raster then works it otherwise).
        const double rows = std::ceil(to) - std::floor(from);
        if (b.x() > a.x() && rows >= 2 && pieces <= 1) {
            const double inRow = cells / rows, pool = TMetafileBudget::RasterPoolCells;
            FRightward +=
                rows * (inRow <= pool ? inRow * inRow : pool * pool * (pool / inRow) * (pool / inRow));
        }
    }
    // The units of the work given: the segments visited by every band, the
    // edges walked by the bands they reach into, and the square of the
    // edges crossing each row.
    qint64 Units() {
        if (FEdges.empty())
            return TMetafileBudget::PixelUnits(FSegments, TMetafileBudget::BandSegmentsPerUnit);
        const qint64 rightward =
            TMetafileBudget::PixelUnits(FRightward, TMetafileBudget::RightwardCellsPerUnit);
        double first = FRows, last = 0;
        for (const TEdge& e : FEdges) {
            first = std::min(first, e.Top);
            last = std::max(last, e.Bottom);
        }
        const qint64 base = qint64(std::floor(first));
        const size_t rows = size_t(std::max<qint64>(1, qint64(std::ceil(last)) - base));
        FCells.assign(rows + 1, 0);
        FCrossings.assign(rows + 1, 0);
        for (std::vector<double>* v : {&FUprightEnds, &FUprightStarts, &FSlantedEnds, &FSlantedStarts,
                                       &FUprightSpread, &FSlantedSpread})
            v->assign(rows + 2, 0);
        double upright = 0, slanted = 0;
        for (const TEdge& e : FEdges) {
            const size_t r0 =
                size_t(std::clamp<qint64>(qint64(std::floor(e.Top)) - base, 0, qint64(rows) - 1));
            const size_t r1 = std::clamp<size_t>(size_t(qint64(std::ceil(e.Bottom)) - base), r0 + 1, rows);
            const double spanned = double(r1 - r0), perRow = e.Cells / spanned + 1;
            FCells[r0] += perRow;
            FCells[r1] -= perRow;
            FCrossings[r0] += e.Share;
            FCrossings[r1] -= e.Share;
            // Whole, for each band it reaches into; in pieces, those within
            // the band's rows and one at each of its ends.
            const double all = e.Upright ? spanned : e.Cells;
            const double walk = e.Pieces > 1 ? std::min(all, 2 * all / e.Pieces) : all;
            (e.Upright ? FUprightEnds : FSlantedEnds)[r1] += walk;
            (e.Upright ? FUprightStarts : FSlantedStarts)[r0] += walk;
            (e.Upright ? upright : slanted) += walk;
            if (e.Pieces > 1) {
                std::vector<double>& spread = e.Upright ? FUprightSpread : FSlantedSpread;
                spread[r0] += all / spanned;
                spread[r1] -= all / spanned;
            }
        }
        // The cells of each row and their running sum; the square of the
        // crossings.
        double inRow = 0, fullest = 0, squares = 0, uprightInRow = 0, slantedInRow = 0, crossing = 0;
        std::vector<double>& sums = FCellSums;
        sums.assign(rows + 1, 0);
        FUprightSums.assign(rows + 1, 0);
        FSlantedSums.assign(rows + 1, 0);
        for (size_t r = 0; r < rows; ++r) {
            inRow += FCells[r];
            crossing += FCrossings[r];
            fullest = std::max(fullest, inRow);
            squares += crossing * crossing;
            sums[r + 1] = sums[r] + inRow;
            uprightInRow += FUprightSpread[r];
            slantedInRow += FSlantedSpread[r];
            FUprightSums[r + 1] = FUprightSums[r] + uprightInRow;
            FSlantedSums[r + 1] = FSlantedSums[r] + slantedInRow;
        }
        // Walked by a band [a, b): what does not end at or before a nor start
        // at or after b.
        for (size_t r = 1; r < rows + 2; ++r) {
            FUprightEnds[r] += FUprightEnds[r - 1];
            FSlantedEnds[r] += FSlantedEnds[r - 1];
        }
        for (size_t r = rows + 1; r-- > 0;) {
            FUprightStarts[r] += FUprightStarts[r + 1];
            FSlantedStarts[r] += FSlantedStarts[r + 1];
        }
        const double pool = std::max(TMetafileBudget::RasterPoolCells, fullest);
        const size_t bandRows =
            std::max<size_t>(size_t(TMetafileBudget::RasterBandRows),
                             (rows + TMetafileBudget::RasterBands - 1) / TMetafileBudget::RasterBands);
        double bands = 0, uprightWalked = 0, slantedWalked = 0;
        std::vector<std::pair<size_t, size_t>>& pending = FPending;
        for (size_t from = 0; from < rows; from += bandRows) {
            pending.assign(1, {from, std::min(rows, from + bandRows)});
            while (!pending.empty()) {
                const auto [a, b] = pending.back();
                pending.pop_back();
                // A band that overflows is given up part way (half of it, as
                // it goes), then halved.
                const bool overflows = sums[b] - sums[a] > pool && b - a > 1;
                const double share = overflows ? 0.5 : 1;
                bands += share;
                uprightWalked += share * (upright - FUprightEnds[a] - FUprightStarts[b] + FUprightSums[b] -
                                          FUprightSums[a]);
                slantedWalked += share * (slanted - FSlantedEnds[a] - FSlantedStarts[b] + FSlantedSums[b] -
                                          FSlantedSums[a]);
                if (overflows) {
                    const size_t middle = a + (b - a) / 2;
                    pending.push_back({middle, b});
                    pending.push_back({a, middle});
                }
            }
        }
        return rightward +
               TMetafileBudget::PixelUnits(FSegments * bands, TMetafileBudget::BandSegmentsPerUnit) +
               TMetafileBudget::PixelUnits(slantedWalked, TMetafileBudget::BandCellsPerUnit) +
               TMetafileBudget::PixelUnits(uprightWalked, TMetafileBudget::BandRowsPerUnit) +
               TMetafileBudget::PixelUnits(squares, TMetafileBudget::RowCrossingsPerUnit);
    }

private:
    struct TEdge {
        double Top, Bottom; // rows within the picture
        double Cells;       // the cells it crosses there
        double Pieces;      // one after another
        double Share;       // of a curve's control polygon: the part the curve crosses
        bool Upright;       // within one column of pixels
    };
    double FRows = 1;
    double FSegments = 0;
    double FRightward = 0;
    std::vector<TEdge> FEdges;
    std::vector<double> FCells, FCellSums, FUprightEnds, FUprightStarts, FSlantedEnds, FSlantedStarts;
    std::vector<double> FUprightSpread, FSlantedSpread, FUprightSums, FSlantedSums;
    std::vector<double> FCrossings;
    std::vector<std::pair<size_t, size_t>> FPending;
};

double AreaWithin(const QRectF& r, const QRectF& picture) {
    const QRectF both = r.normalized().intersected(picture);
    return both.isValid() ? both.width() * both.height() : 0;
}

// Whether the rectangles are in GDI's order of a region's (and Qt's): by
// top, then left, those of a band sharing their top and bottom, none
// overlapping.
bool Banded(const std::vector<QRect>& rects) {
    for (size_t i = 1; i < rects.size(); ++i) {
        const QRect &a = rects[i - 1], &b = rects[i];
        const bool sameBand = a.top() == b.top() && a.bottom() == b.bottom();
        if (!(sameBand ? b.left() > a.right() : b.top() > a.bottom()))
            return false;
    }
    return true;
}

// What Qt's region code does with a region in an operation: it walks its
// bands, and the rectangles of each.
qint64 RegionWork(const QRegion& region) {
    qint64 bands = 0;
    int top = INT_MIN;
    for (const QRect& r : region) {
        if (r.top() != top)
            ++bands;
        top = r.top();
    }
    return TMetafileBudget::PixelUnits(double(region.rectCount()), TMetafileBudget::RegionRectsPerUnit) +
           TMetafileBudget::PixelUnits(double(bands), TMetafileBudget::RegionBandsPerUnit);
}

QRegion RegionOfRects(const std::vector<QRect>& rects, size_t from, size_t to) {
    if (to - from == 1)
        return QRegion(rects[from]);
    if (to == from)
        return {};
    const size_t middle = from + (to - from) / 2;
    return RegionOfRects(rects, from, middle).united(RegionOfRects(rects, middle, to));
}

Qt::PenCapStyle CapOf(quint32 style) {
    switch (style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE:
        return Qt::SquareCap;
    case PS_ENDCAP_FLAT:
        return Qt::FlatCap;
    default:
        return Qt::RoundCap;
    }
}

Qt::PenJoinStyle JoinOf(quint32 style) {
    switch (style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL:
        return Qt::BevelJoin;
    case PS_JOIN_MITER:
        return Qt::MiterJoin;
    default:
        return Qt::RoundJoin;
    }
}

Qt::BrushStyle HatchOf(quint32 hatch) {
    switch (hatch) {
    case HS_VERTICAL:
        return Qt::VerPattern;
    case HS_FDIAGONAL: // top left to bottom right, as Qt's forward diagonals
        return Qt::FDiagPattern;
    case HS_BDIAGONAL: // bottom left to top right
        return Qt::BDiagPattern;
    case HS_CROSS:
        return Qt::CrossPattern;
    case HS_DIAGCROSS:
        return Qt::DiagCrossPattern;
    default:
        return Qt::HorPattern;
    }
}

TGdiObject Stock(quint32 n) {
    TGdiObject object;
    const auto brush = [&](quint32 style, quint32 colour) {
        object.Kind = TGdiObject::Brush;
        object.BrushValue.Style = style;
        object.BrushValue.Colour = colour;
    };
    const auto pen = [&](quint32 style, quint32 colour) {
        object.Kind = TGdiObject::Pen;
        object.PenValue.Style = style;
        object.PenValue.Colour = colour;
    };
    switch (n) {
    case WHITE_BRUSH:
    case DC_BRUSH:
        brush(BS_SOLID, 0xFFFFFF);
        break;
    case LTGRAY_BRUSH:
        brush(BS_SOLID, 0xC0C0C0);
        break;
    case GRAY_BRUSH:
        brush(BS_SOLID, 0x808080);
        break;
    case DKGRAY_BRUSH:
        brush(BS_SOLID, 0x404040);
        break;
    case BLACK_BRUSH:
        brush(BS_SOLID, 0);
        break;
    case NULL_BRUSH:
        brush(BS_NULL, 0);
        break;
    case WHITE_PEN:
        pen(PS_SOLID, 0xFFFFFF);
        break;
    case BLACK_PEN:
    case DC_PEN:
        pen(PS_SOLID, 0);
        break;
    case NULL_PEN:
        pen(PS_NULL, 0);
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        object.Kind = TGdiObject::Font;
        object.FontValue.Face = QStringLiteral("monospace");
        object.FontValue.PitchAndFamily = 1;
        break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
        object.Kind = TGdiObject::Font;
        break;
    case DEFAULT_PALETTE:
        object.Kind = TGdiObject::Palette;
        break;
    default:
        break;
    }
    return object;
}

} // namespace
} // namespace DeviceParts

using namespace DeviceParts;

// ---------------------------------------------------------------- budget

namespace DeviceParts {
namespace {
// The processor time the process has taken, all its threads, in
// milliseconds: a monotonic clock that a loaded machine does not run on
// while the drawing waits, and that counts what Qt does for the drawing on
// threads of its own (large images converted and scaled, large fills). In
// the program a drawing runs alone in a process of its own, so the time is
// the drawing's; drawn in a process that does other work meanwhile (the
// tests, the tools, several drawings at once), that work runs it down too.
qint64 ProcessMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The clock is read every so many charges and whenever so many units have
// been spent since it was last read (a read costs some 200 ns, twenty
// records).
constexpr qint64 ClockCalls = 1024;
constexpr qint64 ClockUnits = 100'000;

std::atomic<bool> DrawingsStopped{false};
} // namespace
} // namespace DeviceParts

bool SetDrawingsStopped(bool stopped) {
    return DeviceParts::DrawingsStopped.exchange(stopped);
}

bool DrawingsStopped() {
    return DeviceParts::DrawingsStopped.load(std::memory_order_relaxed);
}

TMetafileBudget::TMetafileBudget(qint64 units, qint64 timeLimitMs)
    : FLimit(units), FTimeLimitMs(timeLimitMs), FStartMs(timeLimitMs > 0 ? ProcessMs() : 0) {}

bool TMetafileBudget::Spend(qint64 units) {
    if (FSpent)
        return false;
    if (units > FLimit - FUsed || DeviceParts::DrawingsStopped.load(std::memory_order_relaxed)) {
        FSpent = true;
        return false;
    }
    FUsed += std::max<qint64>(0, units);
    if (++FCalls % ClockCalls == 0 || FUsed - FReadAt >= ClockUnits)
        return InTime();
    return true;
}

bool TMetafileBudget::InTime() {
    FReadAt = FUsed;
    if (!FSpent && FTimeLimitMs > 0 && ProcessMs() - FStartMs > FTimeLimitMs)
        FSpent = FTimedOut = true;
    return !FSpent;
}

qint64 TMetafileBudget::PixelUnits(double pixels, double perUnit) {
    if (!(pixels > 0))
        return std::isnan(pixels) ? std::numeric_limits<qint64>::max() / 4 : 0;
    const double units = std::ceil(pixels / perUnit);
    return units >= 1e15 ? qint64(1e15) : qint64(units);
}

QColor ColourOf(quint32 colorref) {
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

QPainterPath TGdiRegion::Path() const {
    QPainterPath path;
    for (const QRectF& r : Rects)
        path.addRect(r.normalized());
    return path;
}

// ---------------------------------------------------------------- state

struct TGdiDevice::TState {
    int MapMode = MM_TEXT;
    QPointF WindowOrg, ViewportOrg;
    QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
    bool ViewportSet = false;
    QTransform World;
    int GraphicsMode = GM_COMPATIBLE;
    TGdiPen Pen;
    TGdiBrush Brush;
    TGdiFont Font;
    int BkMode = OPAQUE;
    quint32 BkColour = 0xFFFFFF;
    quint32 TextColour = 0;
    quint32 TextAlign = 0;
    int FillMode = ALTERNATE;
    int Rop2 = R2_COPYPEN;
    int StretchMode = BLACKONWHITE;
    int ArcDirection = AD_COUNTERCLOCKWISE;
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
    // The path being made (or made), in the picture's pixels; a widened
    // one is Qt's outline of the pen, filled by the non-zero rule.
    bool InPath = false;
    bool HasPath = false;
    bool PathWidened = false;
    QPainterPath Path;
};

struct TGdiDevice::TImpl {
    TImpl(QPainter& painter, QSize size, const QRectF& frame, TMetafileBudget& budget, TStyle style,
          QRect part)
        : Painter(painter), Picture(QPointF(0, 0), QSizeF(part.isEmpty() ? size : part.size())),
          Whole(QPointF(part.isEmpty() ? QPoint() : -part.topLeft()), QSizeF(size)), Frame(frame),
          Budget(budget), Style(style) {
        if (Frame.width() == 0 || Frame.height() == 0 || !Finite(Frame))
            Frame = QRectF(0, 0, 1, 1);
        FrameToImage = QTransform::fromTranslate(-Frame.left(), -Frame.top()) *
                       QTransform::fromScale(Whole.width() / Frame.width(), Whole.height() / Frame.height()) *
                       QTransform::fromTranslate(Whole.left(), Whole.top());
        // Patterns and hatches tile from the picture's corner, also on a part.
        Painter.setBrushOrigin(Whole.topLeft());
        if (Style == TStyle::Wmf) {
            S.WindowOrg = S.ViewportOrg = Frame.topLeft();
            S.WindowExt = S.ViewportExt = Frame.size();
        }
        S.Pen.Colour = 0;
        S.Brush.Colour = 0xFFFFFF;
        PixelFactor =
            1 + std::min(1.0, Picture.width() * Picture.height() / TMetafileBudget::LargePicturePixels);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Painter.setRenderHint(QPainter::TextAntialiasing);
        Painter.resetTransform();
        Painter.setClipping(false);
    }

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
    qint64 SavedPathElements = 0; // the path elements the saved states hold, summed
    std::map<quint32, TGdiObject> Objects;
    quint32 ObjectLimit = 0;
    std::set<quint32> FreeSlots; // below NextSlot
    quint32 NextSlot = 0;
    bool ClipApplied = false; // the painter's clipping is S's

    // ---- mapping
    QTransform Page() const {
        double sx = 1, sy = 1;
        QPointF wo = S.WindowOrg, vo = S.ViewportOrg;
        QSizeF we = S.WindowExt, ve = S.ViewportExt;
        const auto metric = [&](double unitsPerMm) {
            sx = PixelsPerMm.width() / unitsPerMm;
            sy = -PixelsPerMm.height() / unitsPerMm;
        };
        switch (S.MapMode) {
        case MM_LOMETRIC:
            metric(10);
            break;
        case MM_HIMETRIC:
            metric(100);
            break;
        case MM_LOENGLISH:
            metric(100 / 25.4);
            break;
        case MM_HIENGLISH:
            metric(1000 / 25.4);
            break;
        case MM_TWIPS:
            metric(1440 / 25.4);
            break;
        case MM_TEXT:
            if (Style == TStyle::Emf)
                break;
            [[fallthrough]]; // a WMF's window maps onto the picture in any mode
        default:
            sx = ve.width() / we.width();
            sy = ve.height() / we.height();
            if (S.MapMode == MM_ISOTROPIC) {
                const double both = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(both, sx);
                sy = std::copysign(both, sy);
            }
            break;
        }
        return QTransform(sx, 0, 0, sy, vo.x() - wo.x() * sx, vo.y() - wo.y() * sy);
    }
    QTransform ToPixels() const { return S.World * Page() * FrameToImage; }
    // The page mapping only (what text and arcs follow in the compatible
    // mode).
    QTransform PageToPixels() const { return Page() * FrameToImage; }
    bool Advanced() const { return Style == TStyle::Emf && S.GraphicsMode == GM_ADVANCED; }

    // ---- pens and brushes
    // The pen as drawn, its width in pixels; NoPen for PS_NULL.
    QPen PenOf(double& width) const {
        const TGdiPen& pen = S.Pen;
        const quint32 style = pen.Style & PS_STYLE_MASK;
        width = 1;
        if (style == PS_NULL)
            return QPen(Qt::NoPen);
        const QTransform t = ToPixels();
        const double scale = std::sqrt(std::abs(t.determinant()));
        const bool geometric = (pen.Style & PS_TYPE_MASK) == PS_GEOMETRIC;
        if (pen.Width > 0 && std::isfinite(pen.Width * scale))
            width = std::clamp(pen.Width * scale, 1.0, 4.0 * std::max(Whole.width(), Whole.height()) + 1);
        QPen out(ColourOf(pen.Colour), width);
        out.setCapStyle(CapOf(pen.Style));
        out.setJoinStyle(JoinOf(pen.Style));
        out.setMiterLimit(S.MiterLimit);
        // A wide pen of the old kind draws solid.
        const bool styled = geometric || width <= 1.5;
        if (styled) {
            // Cosmetic dashes in pixels; Qt's are in widths.
            const double unit = geometric ? 1.0 : 1.0 / width;
            const auto dashes = [&](std::initializer_list<double> lengths) {
                QList<qreal> pattern;
                for (double l : lengths)
                    pattern << std::max(0.1, l * unit);
                out.setDashPattern(pattern);
            };
            switch (style) {
            case PS_DASH:
                dashes({18, 6});
                break;
            case PS_DOT:
            case PS_ALTERNATE:
                dashes({3, 3});
                break;
            case PS_DASHDOT:
                dashes({9, 6, 3, 6});
                break;
            case PS_DASHDOTDOT:
                dashes({9, 3, 3, 3, 3, 3});
                break;
            case PS_USERSTYLE:
                if (pen.Dashes.size() >= 2) {
                    QList<qreal> pattern;
                    for (size_t i = 0; i < pen.Dashes.size() && i < 32; ++i) {
                        const double l = pen.Dashes[i] * scale / width;
                        pattern << (std::isfinite(l) ? std::clamp(l, 0.1, 1e4) : 1.0);
                    }
                    if (pattern.size() % 2)
                        pattern.removeLast();
                    out.setDashPattern(pattern);
                }
                break;
            default:
                break;
            }
        }
        return out;
    }
    bool PenIsInsideFrame() const {
        return (S.Pen.Style & PS_STYLE_MASK) == PS_INSIDEFRAME && S.Pen.Width > 0;
    }

    // A pattern brush's bitmap made ready for Qt (a monochrome one in the
    // text and background colours as they stand), kept for the fills that
    // follow while the brush and those colours stay: made, and paid for,
    // once.
    struct TReadyPattern {
        QImage Pattern;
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
    qint64 PatternUnits(const TGdiBrush& brush) const {
        if (brush.Pattern.isNull() || brush.Style == BS_SOLID || brush.Style == BS_HATCHED ||
            PatternReady(brush))
            return 0;
        return TMetafileBudget::PixelUnits(double(brush.Pattern.width()) * brush.Pattern.height(),
                                           TMetafileBudget::PatternSetupPixelsPerUnit);
    }
    QBrush BrushOf(const TGdiBrush& brush) const {
        switch (brush.Style) {
        case BS_SOLID:
            return QBrush(ColourOf(brush.Colour));
        case BS_HATCHED:
            return QBrush(ColourOf(brush.Colour), HatchOf(brush.Hatch));
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT: {
            if (brush.Pattern.isNull())
                return QBrush(ColourOf(brush.Colour));
            if (!PatternReady(brush)) {
                QImage pattern = brush.Pattern;
                if (brush.Monochrome) {
                    pattern = pattern.convertToFormat(QImage::Format_Mono);
                    if (pattern.colorCount() >= 2) {
                        const bool zeroIsDark = qGray(pattern.color(0)) < qGray(pattern.color(1));
                        pattern.setColor(zeroIsDark ? 0 : 1, ColourOf(S.TextColour).rgb());
                        pattern.setColor(zeroIsDark ? 1 : 0, ColourOf(S.BkColour).rgb());
                    }
                    // Qt reads a monochrome texture a pixel at a time at every fill.
                    pattern = pattern.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                }
                Ready.Pattern = pattern;
                Ready.Key = brush.Pattern.cacheKey();
                Ready.Text = ColourOf(S.TextColour).rgb();
                Ready.Bk = ColourOf(S.BkColour).rgb();
            }
            QBrush out(Ready.Pattern);
            // From the painter's brush origin (the picture's corner).
            const QPointF origin = FrameToImage.map(S.BrushOrg) - Whole.topLeft();
            out.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
            return out;
        }
        default:
            return QBrush(Qt::NoBrush);
        }
    }

    // ---- the painter's state
    // Sets the clipping on the painter (its cost was charged when it was
    // selected or restored: ClipChanged).
    void ApplyClip() {
        if (ClipApplied)
            return;
        Painter.resetTransform();
        if (!S.Clipped) {
            Painter.setClipping(false);
        } else {
            Painter.setClipRegion(S.ClipRegion);
            for (const QPainterPath& path : S.ClipPaths)
                Painter.setClipPath(path, Qt::IntersectClip);
        }
        ClipApplied = true;
    }
    bool ClipEmpty() const {
        return S.Clipped &&
               (S.ClipRegion.isEmpty() || std::any_of(S.ClipPaths.begin(), S.ClipPaths.end(),
                                                      [](const QPainterPath& p) { return p.isEmpty(); }));
    }
    // What a drawing over the bounds (pixels) costs for the clip's spans in
    // the rows it covers.
    qint64 ClipUnits(const QRectF& bounds) const {
        if (Measuring || !S.Clipped || !S.ClipRowSpans || !Finite(bounds))
            return 0;
        const std::vector<qint64>& sums = *S.ClipRowSpans;
        const qint64 rows = qint64(sums.size()) - 1;
        const qint64 top = qint64(std::clamp(std::floor(bounds.top()), 0.0, double(rows)));
        const qint64 bottom = qint64(std::clamp(std::ceil(bounds.bottom()) + 1, 0.0, double(rows)));
        return bottom > top ? TMetafileBudget::PixelUnits(double(sums[size_t(bottom)] - sums[size_t(top)]),
                                                          TMetafileBudget::ClipSpansPerUnit)
                            : 0;
    }
    // Sets the painter for drawing with the ROP2; false when nothing is
    // to be drawn. The colour of the pen or brush may be replaced.
    bool Prepare() {
        if (ClipEmpty())
            return false;
        ApplyClip();
        Painter.resetTransform();
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        switch (S.Rop2) {
        case R2_NOP:
            return false;
        case R2_XORPEN:
            mode = QPainter::RasterOp_SourceXorDestination;
            break;
        case R2_NOT:
            mode = QPainter::RasterOp_NotDestination;
            break;
        case 9: // R2_MASKPEN
            mode = QPainter::RasterOp_SourceAndDestination;
            break;
        case 15: // R2_MERGEPEN
            mode = QPainter::RasterOp_SourceOrDestination;
            break;
        case 4: // R2_NOTCOPYPEN
            mode = QPainter::RasterOp_NotSource;
            break;
        default:
            break;
        }
        Painter.setCompositionMode(mode);
        // GDI draws with a raster operation aliased: Qt's raster-op modes
        // ignore coverage, so an antialiased edge's partly covered pixels
        // would be combined whole (a one-pixel XOR line two pixels wide).
        Painter.setRenderHint(QPainter::Antialiasing, mode == QPainter::CompositionMode_SourceOver);
        return true;
    }
    QColor RopColour(QColor colour) const {
        if (S.Rop2 == R2_BLACK)
            return Qt::black;
        if (S.Rop2 == R2_WHITE)
            return Qt::white;
        return colour;
    }

    // ---- the cost of drawing
    // The segments of the path as Qt flattens it: its lines, and a curve in
    // about the square root of its length in pixels.
    // The segments of a curve as Qt flattens it: it halves the curve until
    // each piece is within half a pixel of its chord, so about the square
    // root of how far the curve bends from its chord.
    static double CurveSegments(QPointF from, QPointF c1, QPointF c2, QPointF to) {
        const double bend = std::max(Length(from - 2 * c1 + c2), Length(c1 - 2 * c2 + to));
        return std::clamp(std::ceil(std::sqrt(std::isfinite(bend) ? bend : 1e12)) + 1, 1.0, 1e6);
    }
    qint64 Segments(const QPainterPath& path) const {
        double segments = 0;
        QPointF last;
        const int count = path.elementCount();
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::CurveToElement && i + 2 < count) {
                const QPointF end = path.elementAt(i + 2);
                segments += CurveSegments(last, e, path.elementAt(i + 1), end);
                last = end;
                i += 2;
                continue;
            }
            segments += 1;
            last = QPointF(e.x, e.y);
        }
        return qint64(std::min(segments, 1e15));
    }
    // Calls f(from, to, segments, share) for each edge of the path (a
    // curve's control polygon, its flattened segments spread over its three
    // edges: an edge of more than one is walked in pieces; share: the part
    // of the edge's length the curve has),
    // and g(point, out, in) for each point a pen turns at or ends at (out
    // and in: the directions of the edges leaving and reaching it, null at
    // an end; both null for a figure of one point, which a pen draws as a
    // dot).
    template <typename TEdgeF, typename TPointF>
    static void Walk(const QPainterPath& path, bool close, TEdgeF f, TPointF g) {
        QPointF last, figure, firstOut, lastIn;
        bool open = false, alone = false;
        const auto end = [&] {
            // A figure of one point: a pen's two ends there (a dot).
            if (alone)
                g(figure, QPointF(), QPointF());
            alone = false;
            if (!open)
                return;
            if (close && last != figure) {
                f(last, figure, 1.0, 1.0);
                g(last, figure - last, lastIn);
                g(figure, firstOut, figure - last);
            } else {
                g(last, QPointF(), lastIn);
                g(figure, firstOut, QPointF());
            }
            open = false;
        };
        const auto to = [&](QPointF p, double segments, double share) {
            alone = false;
            if (!open) {
                firstOut = p - last;
            } else if (!lastIn.isNull()) {
                g(last, p - last, lastIn);
            }
            f(last, p, segments, share);
            lastIn = p - last;
            last = p;
            open = true;
        };
        const int count = path.elementCount();
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF point(e.x, e.y);
            if (e.isMoveTo()) {
                end();
                last = figure = point;
                lastIn = firstOut = QPointF();
                alone = true;
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < count) {
                const QPointF c2 = path.elementAt(i + 1), stop = path.elementAt(i + 2);
                const double segments = CurveSegments(last, point, c2, stop) / 3;
                // The curve is about as long as its chord and its control
                // polygon together halved.
                const double polygon = Length(point - last) + Length(c2 - point) + Length(stop - c2);
                const double share = polygon > 0 ? (Length(stop - last) + polygon) / 2 / polygon : 1;
                to(point, segments, share);
                to(c2, segments, share);
                to(stop, segments, share);
                i += 2;
            } else {
                to(point, 1.0, 1.0);
            }
        }
        end();
    }
    // The length of the path's edges within the rectangle.
    static double LengthWithin(const QPainterPath& path, const QRectF& within) {
        double length = 0;
        Walk(
            path, false,
            [&](QPointF a, QPointF b, double, double share) {
                length += share * ClippedLength(a, b, within);
            },
            [](QPointF, QPointF, QPointF) {});
        return length;
    }
    // The pixels a shape fills at most: the boxes of its figures within the
    // picture (no more than its own box there).
    double FilledPixels(const QPainterPath& path) const {
        double pixels = 0;
        QRectF figure;
        bool any = false;
        const int count = path.elementCount();
        for (int i = 0; i <= count; ++i) {
            if (i == count || path.elementAt(i).isMoveTo()) {
                if (any)
                    pixels += AreaWithin(figure, Picture);
                if (i == count)
                    break;
                any = false;
            }
            const QPainterPath::Element e = path.elementAt(i);
            figure = any ? QRectF(QPointF(std::min(figure.left(), e.x), std::min(figure.top(), e.y)),
                                  QPointF(std::max(figure.right(), e.x), std::max(figure.bottom(), e.y)))
                         : QRectF(e.x, e.y, 0, 0);
            any = true;
        }
        return std::min(pixels, AreaWithin(path.controlPointRect(), Picture));
    }
    // Qt's rasteriser's work on the edges given to TRasterWork.
    qint64 RasterUnits() const { return Raster.Units(); }
    void RasterEdge(QPointF a, QPointF b, double segments, double pieces = 0, double share = 1) const {
        if (pieces == 0)
            pieces = segments;
        // The cells an edge crosses within the picture's columns.
        const double length = Length(b - a), within = ClippedLength(a, b, Picture.adjusted(-1, -1e9, 1, 1e9));
        if (length > 0 && within < length) {
            if (!(within > 0)) { // beside the picture: visited only
                Raster.Edge(a, a, segments, pieces, share);
                return;
            }
            const double t0 = std::clamp((Picture.left() - a.x()) / (b.x() - a.x()), 0.0, 1.0),
                         t1 = std::clamp((Picture.right() - a.x()) / (b.x() - a.x()), 0.0, 1.0);
            const QPointF from = a + (b - a) * std::min(t0, t1), to = a + (b - a) * std::max(t0, t1);
            Raster.Edge(from, to, segments, pieces, share);
            return;
        }
        Raster.Edge(a, b, segments, pieces, share);
    }
    // A filled shape: the pixels it covers at the rate of the brush (a hatch,
    // a pattern and a ROP2 are filled a pixel at a time, and a pattern's
    // bitmap is made ready each time), and the rasteriser's work.
    // A clip path is made of the same work, its spans row by row in place of
    // the pixels.
    qint64 FillUnits(const QPainterPath& path, bool byTheBrush = true, bool clip = false) const {
        const qint64 pattern = byTheBrush ? PatternUnits(S.Brush) : 0;
        if (Measuring)
            return pattern;
        const double rate = !byTheBrush                 ? TMetafileBudget::PixelsPerUnit
                            : S.Brush.Style != BS_SOLID ? TMetafileBudget::PatternPixelsPerUnit
                            : S.Rop2 != R2_COPYPEN      ? TMetafileBudget::RopFillPixelsPerUnit
                                                        : TMetafileBudget::PixelsPerUnit;
        const QRectF rows = path.controlPointRect().intersected(Picture);
        qint64 units = !clip            ? PixelsCost(FilledPixels(path), rate)
                       : rows.isValid() ? qint64(std::ceil(rows.height())) * TMetafileBudget::ClipRowUnits
                                        : 0;
        units += pattern;
        Raster.Start(Picture.height());
        Walk(
            path, true,
            [&](QPointF a, QPointF b, double segments, double share) {
                RasterEdge(a, b, segments, 0, share);
            },
            [](QPointF, QPointF, QPointF) {});
        return units + RasterUnits();
    }
    // A wide outline: a straight solid line of flat or square ends by Qt's
    // line rasteriser, a dashed one by its dashes, others as the shape Qt's
    // stroker makes (two sides of each edge, a join at each turn, the ends;
    // a mitred join's point as long as the miter limit lets it be).
    qint64 WideUnits(const QPainterPath& path, const QPen& pen, double width) const {
        const QRectF reach = Picture.adjusted(-width, -width, width, width);
        const double length = LengthWithin(path, reach);
        const double ends = std::min(width * width, Picture.width() * Picture.height());
        const qint64 area = PixelsCost(length * width);
        const double half = width / 2;
        if (pen.style() != Qt::SolidLine) {
            // Each dash made by Qt's dasher and filled, all of them as one
            // shape: two sides and two ends of each (its segments as one, as
            // measured), round ends besides as the half circles' flattened
            // segments.
            const double perDash =
                1 + (pen.capStyle() == Qt::RoundCap ? 2 * (std::ceil(std::sqrt(width)) + 1) : 0);
            double period = 0;
            for (qreal dash : pen.dashPattern())
                period += dash * width;
            const double pairs = double(pen.dashPattern().size() / 2);
            double dashes = 0;
            Raster.Start(Picture.height());
            Walk(
                path, false,
                [&](QPointF a, QPointF b, double, double share) {
                    const double l = share * Length(b - a), n = std::ceil(l / std::max(period, 0.1) * pairs);
                    const QPointF normal =
                        l > 0 ? QPointF(-(b - a).y(), (b - a).x()) * (half / l) : QPointF(0, half);
                    dashes += n;
                    RasterEdge(a + normal, b + normal, n * perDash / 2, n, share);
                    RasterEdge(a - normal, b - normal, n * perDash / 2, n, share);
                },
                [](QPointF, QPointF, QPointF) {});
            return area + qint64(std::min(dashes, 1e12)) * TMetafileBudget::DashUnits + RasterUnits();
        }
        if (path.elementCount() == 2 && path.elementAt(1).isLineTo() && pen.capStyle() != Qt::RoundCap)
            return area + TMetafileBudget::PixelUnits(length, TMetafileBudget::WideLinePixelsPerUnit);
        const bool mitred = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
        const double joinSegments = pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap
                                        ? std::ceil(std::sqrt(width)) + 1
                                        : 2;
        double points = 0, arcs = 0;
        const bool round = pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap;
        Raster.Start(Picture.height());
        Walk(
            path, false,
            [&](QPointF a, QPointF b, double segments, double share) {
                const double l = Length(b - a);
                const QPointF normal =
                    l > 0 ? QPointF(-(b - a).y(), (b - a).x()) * (half / l) : QPointF(0, half);
                RasterEdge(a + normal, b + normal, segments, 0, share);
                RasterEdge(a - normal, b - normal, segments, 0, share);
            },
            [&](QPointF p, QPointF out, QPointF in) {
                points += 1;
                arcs += round ? 1 : 0;
                RasterEdge(p + QPointF(-half, -half), p + QPointF(half, half), joinSegments);
                RasterEdge(p + QPointF(half, -half), p + QPointF(-half, half), joinSegments);
                const double lin = Length(in), lout = Length(out);
                if (!mitred || lin == 0 || lout == 0)
                    return;
                // The point of the miter: half the width over the sine of
                // half the angle between the edges, unless beyond the limit.
                const double cosine = std::clamp(-QPointF::dotProduct(in, out) / (lin * lout), -1.0, 1.0);
                const double sine = std::sqrt((1 - cosine) / 2);
                if (!(sine > 0) || 1 / sine > pen.miterLimit())
                    return;
                const QPointF along = in / lin - out / lout;
                const double l = Length(along);
                if (l > 0) {
                    const QPointF tip = p + along * (half / sine / l);
                    RasterEdge(p + QPointF(-half, 0), tip, 1);
                    RasterEdge(p + QPointF(half, 0), tip, 1);
                }
            });
        const double stroker = double(path.elementCount()) + arcs;
        return area + qint64(std::min(stroker, 1e13)) * TMetafileBudget::StrokerUnits +
               PixelsCost(std::min(points * ends, 1e15)) + RasterUnits();
    }
    // What drawing the path (in pixels) costs: the painter's call and the
    // segments Qt is handed (a curve's flattened ones); filled, FillUnits;
    // outlined, a thin outline (a pen of a pixel, drawn by Qt's cosmetic
    // line drawing) by its length within the picture, a wide one by
    // WideUnits. A box's outline of a pixel is filled as a shape of its own.
    qint64 CostOf(const QPainterPath& path, bool filled, const QPen* pen, double width,
                  bool box = false) const {
        qint64 units = TMetafileBudget::DrawUnits + Segments(path) * TMetafileBudget::SegmentUnits;
        if (Measuring)
            return units;
        if (filled)
            units += FillUnits(path);
        if (!pen)
            return units;
        if (box && std::lround(width) == 1 && pen->style() == Qt::SolidLine) {
            QPen frame = *pen;
            frame.setJoinStyle(Qt::MiterJoin);
            return units + TMetafileBudget::DrawUnits + WideUnits(path, frame, 1);
        }
        if (width <= 1.5) {
            const QRectF within = Picture.adjusted(-2, -2, 2, 2);
            // Drawn half a pixel down (StrokeOf): a level edge at a whole y
            // (a box's at any) lies on the middles of a row's pixels.
            double level = 0, length = 0, steep = 0;
            Walk(
                path, false,
                [&](QPointF a, QPointF b, double, double share) {
                    const double l = share * ClippedLength(a, b, within);
                    (std::abs(b.y() - a.y()) > std::abs(b.x() - a.x()) ? steep : length) += l;
                    if (a.y() == b.y() && (box || a.y() == std::floor(a.y())))
                        level += l;
                },
                [](QPointF, QPointF, QPointF) {});
            // A styled pen's dashes (its gaps drawn too in the opaque mode).
            const bool styled = pen->style() != Qt::SolidLine;
            const qint64 stroke =
                TMetafileBudget::PixelUnits(length, TMetafileBudget::StrokePixelsPerUnit) +
                TMetafileBudget::PixelUnits(steep, TMetafileBudget::SteepStrokePixelsPerUnit) +
                TMetafileBudget::PixelUnits(level, TMetafileBudget::LevelStrokePixelsPerUnit);
            return units + (styled ? stroke * 7 / 5 : stroke);
        }
        return units + WideUnits(path, *pen, width);
    }
    mutable TRasterWork Raster;

    // ---- drawing
    // The points a call gives, charged before anything is made of them.
    bool Given(size_t points) {
        return Budget.Spend(qint64(std::min<size_t>(points, size_t(1) << 50)) * TMetafileBudget::PointUnits);
    }
    // Adds the path (pixels) to the path being made, or draws it filled with
    // the brush and outlined with the pen. A box (a rectangle, an ellipse)
    // is outlined as GDI outlines it in the compatible graphics mode, short
    // of its right and bottom edges.
    void Draw(const QPainterPath& logical, bool fill, bool stroke, bool box = false) {
        const QTransform t = ToPixels();
        if (!Finite(t))
            return;
        QPainterPath pixels = t.map(logical);
        if (S.InPath) {
            if (!Budget.Spend(TMetafileBudget::PointUnits * pixels.elementCount()))
                return;
            pixels.setFillRule(Qt::OddEvenFill);
            S.Path.addPath(pixels);
            S.HasPath = true;
            return;
        }
        DrawPixels(pixels, fill, stroke, box && !Advanced());
    }
    // The outline of the path as GDI strokes it. GDI's pixel for a point is
    // the one whose top left corner the point is: a pen of an odd number of
    // pixels (a cosmetic one among them) is centred on the pixels' middles,
    // half a pixel down and to the right; one of an even number lies on
    // their edges. A box's outline runs through its left and top pixels
    // and the last ones inside its right and bottom edges.
    static QPainterPath StrokeOf(const QPainterPath& pixels, double width, bool box) {
        if (std::lround(width) % 2 == 0)
            return pixels;
        const QRectF bounds = pixels.controlPointRect();
        if (box && bounds.width() >= 1 && bounds.height() >= 1) {
            const double sx = (bounds.width() - 1) / bounds.width(),
                         sy = (bounds.height() - 1) / bounds.height();
            return QTransform(sx, 0, 0, sy, bounds.left() * (1 - sx) + 0.5, bounds.top() * (1 - sy) + 0.5)
                .map(pixels);
        }
        return pixels.translated(0.5, 0.5);
    }
    // A widened path (nonZero) is filled by the non-zero rule whatever the
    // mode.
    void DrawPixels(QPainterPath pixels, bool fill, bool stroke, bool box = false, bool nonZero = false) {
        if (!Finite(pixels.controlPointRect()))
            return;
        pixels.setFillRule(S.FillMode == WINDING || nonZero ? Qt::WindingFill : Qt::OddEvenFill);
        double width = 1;
        QPen pen = stroke ? PenOf(width) : QPen(Qt::NoPen);
        const bool outlined = pen.style() != Qt::NoPen;
        const bool filled = fill && S.Brush.Style != BS_NULL;
        if (!filled && !outlined)
            return;
        // A hatch over an opaque background is filled twice.
        const bool underlay = filled && S.Brush.Style == BS_HATCHED && S.BkMode == OPAQUE;
        const QRectF reach = pixels.controlPointRect().adjusted(-width, -width, width, width);
        if (!Budget.Spend((CostOf(pixels, filled, outlined ? &pen : nullptr, width, box) + ClipUnits(reach)) *
                          (underlay ? 2 : 1)))
            return;
        if (!Prepare())
            return;
        if (filled) {
            if (underlay)
                Painter.fillPath(pixels, RopColour(ColourOf(S.BkColour)));
            QBrush brush = BrushOf(S.Brush);
            if (S.Rop2 == R2_BLACK || S.Rop2 == R2_WHITE)
                brush = QBrush(RopColour(Qt::black));
            Painter.fillPath(pixels, brush);
        }
        if (outlined) {
            pixels = StrokeOf(pixels, width, box);
            pen.setColor(RopColour(pen.color()));
            // A cosmetic pen's gaps in the background colour.
            if (pen.style() != Qt::SolidLine && S.BkMode == OPAQUE &&
                (S.Pen.Style & PS_TYPE_MASK) != PS_GEOMETRIC) {
                QPen gaps = pen;
                gaps.setStyle(Qt::SolidLine);
                gaps.setColor(RopColour(ColourOf(S.BkColour)));
                Painter.strokePath(pixels, gaps);
            }
            if (box && std::lround(width) == 1 && pen.style() == Qt::SolidLine) {
                // Qt's pixel-wide lines meet at a box's corners in pixels
                // partly covered; the outline filled as a shape of its own
                // has GDI's whole ones.
                pen.setJoinStyle(Qt::MiterJoin);
                Painter.fillPath(QPainterPathStroker(pen).createStroke(pixels), pen.color());
            } else {
                // A pen of a pixel is drawn by Qt's cosmetic line drawing,
                // pixel by pixel along the line, where the outline of a
                // wider pen is filled as a shape.
                pen.setCosmetic(width <= 1.5);
                Painter.strokePath(pixels, pen);
            }
        }
        Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        Painter.setRenderHint(QPainter::Antialiasing);
    }

    // A box as a record gives it (any corners), shrunk inside the pen's
    // width for PS_INSIDEFRAME.
    QRectF Box(const QRectF& box) const {
        QRectF r = box.normalized();
        if (PenIsInsideFrame()) {
            const double half = S.Pen.Width / 2;
            if (r.width() > 2 * half && r.height() > 2 * half)
                r.adjust(half, half, -half, -half);
        }
        return r;
    }

    // Qt's angle (degrees, counter-clockwise with y down) of the radial
    // through the point, for the ellipse in the box.
    static double AngleOf(const QRectF& box, QPointF point) {
        const QPointF c = box.center();
        const double rx = box.width() / 2, ry = box.height() / 2;
        if (rx <= 0 || ry <= 0)
            return 0;
        return -std::atan2((point.y() - c.y()) / ry, (point.x() - c.x()) / rx) * 180 / Pi;
    }
    // The sweep from start to end in the arc direction, as Qt's angles go.
    double Sweep(double start, double end) const {
        bool counterClockwise = Style == TStyle::Wmf || S.ArcDirection != AD_CLOCKWISE;
        // In the compatible mode the direction is the device's: a mapping
        // that flips the picture turns it.
        if (!Advanced() && PageToPixels().determinant() < 0)
            counterClockwise = !counterClockwise;
        double sweep =
            counterClockwise ? std::fmod(end - start + 720, 360) : -std::fmod(start - end + 720, 360);
        if (std::abs(sweep) < 1e-9)
            sweep = counterClockwise ? 360 : -360;
        return sweep;
    }
    enum class TArc { Open, Pie, Chord };
    // The arc's path; with from, a line from there to its start first.
    QPainterPath ArcPath(const QRectF& record, QPointF start, QPointF end, TArc kind,
                         const QPointF* from = nullptr) const {
        const QRectF box = Box(record);
        const double a = AngleOf(box, start), sweep = Sweep(a, AngleOf(box, end));
        QPainterPath path;
        if (from)
            path.moveTo(*from);
        else if (kind == TArc::Pie)
            path.moveTo(box.center());
        else
            path.arcMoveTo(box, a);
        path.arcTo(box, a, sweep); // a line from where the path is to the arc's start
        if (kind != TArc::Open)
            path.closeSubpath();
        return path;
    }

    void LinesFrom(QPainterPath& path, const std::vector<QPointF>& points, size_t from, size_t count) {
        path.moveTo(points[from]);
        for (size_t i = from + 1; i < from + count; ++i)
            path.lineTo(points[i]);
    }

    // ---- clipping
    // The rectangles (logical units, or the frame's device units) as the
    // picture's pixels: a region when the mapping keeps them upright, else
    // a path.
    bool RegionPixels(const TGdiRegion& region, bool deviceUnits, QRegion& rects, QPainterPath& path) {
        const QTransform t = deviceUnits ? FrameToImage : ToPixels();
        if (!Finite(t) || !Budget.Spend(qint64(region.Rects.size()) * TMetafileBudget::RegionRectUnits))
            return false;
        if (t.isAffine() && t.m12() == 0 && t.m21() == 0) {
            std::vector<QRect> out;
            out.reserve(region.Rects.size());
            const QRectF limit = Picture.adjusted(-2, -2, 2, 2);
            for (const QRectF& r : region.Rects) {
                const QRectF mapped = t.mapRect(r.normalized()).intersected(limit);
                if (mapped.isValid() && Finite(mapped))
                    out.push_back(mapped.toAlignedRect());
            }
            if (Banded(out)) {
                rects.setRects(out.data(), int(std::min<size_t>(out.size(), INT_MAX)));
            } else if (out.size() <= MostUnorderedRects) {
                rects = RegionOfRects(out, 0, out.size());
            } else {
                QRect bounds;
                for (const QRect& r : out)
                    bounds |= r;
                rects = QRegion(bounds);
            }
            return true;
        }
        path = t.map(region.Path());
        return true;
    }
    QRegion PictureRegion() const { return QRegion(Picture.toAlignedRect().adjusted(-2, -2, 2, 2)); }
    // The clipping combined with the region (rects) or the path, as GDI's
    // ExtSelectClipRgn and SelectClipPath combine them. A region and paths
    // intersected are kept as they are (Qt clips to each in turn); a region
    // combined with a region by Qt's region operations (linear in their
    // rectangles); and paths united, xored or subtracted by Qt's boolean
    // operations on paths, whose work grows with the square of their
    // segments: beyond MostClipSegments they are taken as their bounds.
    void Combine(const QRegion* rects, const QPainterPath* path, int mode) {
        if (mode < RGN_AND || mode > RGN_COPY)
            return;
        if (mode == RGN_COPY) {
            S.Clipped = true;
            S.ClipPaths.clear();
            S.ClipRegion = path ? PictureRegion() : *rects;
            if (path)
                S.ClipPaths.push_back(*path);
            ClipChanged();
            return;
        }
        if (!S.Clipped) {
            if (mode == RGN_OR)
                return; // all of the picture already
            S.Clipped = true;
            S.ClipPaths.clear();
            S.ClipRegion = PictureRegion();
        }
        if (path && mode == RGN_AND && S.ClipPaths.size() < MostClipPaths) {
            S.ClipPaths.push_back(*path);
            ClipChanged();
            return;
        }
        // (R and P) and r is (R and r) and P; (R and P) less r is (R less r) and P.
        if (!path && (S.ClipPaths.empty() || mode == RGN_AND || mode == RGN_DIFF)) {
            QRegion& clip = S.ClipRegion;
            // Xored as two differences, then those united.
            if (!Budget.Spend((RegionWork(clip) + RegionWork(*rects)) * (mode == RGN_XOR ? 4 : 1)))
                return;
            switch (mode) {
            case RGN_AND:
                clip = clip.intersected(*rects);
                break;
            case RGN_OR:
                clip = clip.united(*rects);
                break;
            case RGN_XOR:
                clip = clip.xored(*rects);
                break;
            case RGN_DIFF:
                clip = clip.subtracted(*rects);
                break;
            default:
                break;
            }
            if (!Budget.Spend(RegionWork(clip)) || clip.rectCount() > MostClipRects)
                clip = QRegion(clip.boundingRect());
            ClipChanged();
            return;
        }
        QPainterPath current;
        current.addRegion(S.ClipRegion);
        QPainterPath other;
        if (path)
            other = *path;
        else
            other.addRegion(*rects);
        qint64 segments = Segments(current) + Segments(other);
        for (const QPainterPath& p : S.ClipPaths)
            segments += Segments(p);
        const bool bounded = segments > MostClipSegments;
        if (bounded) { // taken as their bounds
            QRectF bounds = current.boundingRect();
            for (const QPainterPath& p : S.ClipPaths)
                bounds &= p.boundingRect();
            current = QPainterPath();
            current.addRect(bounds);
            const QRectF otherBounds = other.boundingRect();
            other = QPainterPath();
            other.addRect(otherBounds);
            segments = 8;
        }
        // The boolean operations may meet every segment with every other.
        if (!Budget.Spend(
                TMetafileBudget::PixelUnits(double(segments) * double(segments), SegmentPairsPerUnit)))
            return;
        if (!bounded) {
            for (const QPainterPath& p : S.ClipPaths)
                current = current.intersected(p);
        }
        switch (mode) {
        case RGN_AND:
            current = current.intersected(other);
            break;
        case RGN_OR:
            current = current.united(other);
            break;
        case RGN_XOR:
            current = current.united(other).subtracted(current.intersected(other));
            break;
        case RGN_DIFF:
            current = current.subtracted(other);
            break;
        default:
            break;
        }
        S.ClipRegion = PictureRegion();
        S.ClipPaths = {current};
        ClipChanged();
    }
    // The clipping changed (or was restored): what making it costs is
    // charged now, and its spans by row are counted for the drawings (a
    // curve's spans by its control points, which it crosses no row more
    // often than).
    void ClipChanged() {
        ClipApplied = false;
        S.ClipMakeUnits = 0;
        S.ClipRowSpans.reset();
        if (!S.Clipped)
            return;
        qint64 units = RegionWork(S.ClipRegion);
        for (const QPainterPath& p : S.ClipPaths)
            units += TMetafileBudget::DrawUnits + Segments(p) * TMetafileBudget::SegmentUnits +
                     FillUnits(p, false, true);
        S.ClipMakeUnits = units;
        if (!Budget.Spend(units) || Measuring || (S.ClipPaths.empty() && S.ClipRegion.rectCount() <= 1))
            return;
        const qint64 rows = qint64(std::ceil(Picture.height()));
        std::vector<qint64> starts(size_t(rows) + 1, 0); // spans starting less ending at each row
        const auto span = [&](double y0, double y1) {
            if (!std::isfinite(y0) || !std::isfinite(y1))
                return;
            if (y0 > y1)
                std::swap(y0, y1);
            const qint64 top = qint64(std::clamp(std::floor(y0), 0.0, double(rows)));
            const qint64 bottom = qint64(std::clamp(std::ceil(y1) + 1, 0.0, double(rows)));
            if (bottom > top) {
                ++starts[size_t(top)];
                --starts[size_t(bottom)];
            }
        };
        for (const QRect& r : S.ClipRegion)
            span(r.top(), r.bottom());
        for (const QPainterPath& p : S.ClipPaths) {
            QPointF last;
            const int count = p.elementCount();
            for (int i = 0; i < count; ++i) {
                const QPainterPath::Element e = p.elementAt(i);
                if (!e.isMoveTo())
                    span(last.y(), e.y);
                last = QPointF(e.x, e.y);
            }
        }
        // The spans of each row, and their running sum.
        std::vector<qint64> sums(size_t(rows) + 1, 0);
        qint64 inRow = 0;
        for (size_t row = 0; row < size_t(rows); ++row) {
            inRow += starts[row];
            sums[row + 1] = sums[row] + inRow;
        }
        S.ClipRowSpans = std::make_shared<const std::vector<qint64>>(std::move(sums));
    }
    void ClipRect(const QRectF& box, int mode) {
        TGdiRegion region;
        region.Rects.push_back(box);
        QRegion rects;
        QPainterPath path;
        if (RegionPixels(region, false, rects, path))
            Combine(path.isEmpty() ? &rects : nullptr, path.isEmpty() ? nullptr : &path, mode);
    }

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
    bool FaceAsked(const QString& face) {
        if (FacesAsked.insert(face.toCaseFolded()).second)
            return Budget.Spend(TMetafileBudget::FaceUnits);
        return !Budget.Spent();
    }
    // The faces FontFace asks for: the one named (Symbola behind a symbol
    // font's), once what fontconfig gives for a face it does not know, and
    // the face again where its pitch and family choose in its place.
    bool FacesCharged(bool symbol) {
        const bool named = !symbol && !S.Font.Face.isEmpty();
        return FaceAsked(S.Font.Face) && (!symbol || FaceAsked(QStringLiteral("Symbola"))) &&
               (!named || (FaceAsked(QStringLiteral("Orvanto No Such Face")) &&
                           FaceAsked(S.Font.Face + QChar(0) + QString::number(S.Font.PitchAndFamily))));
    }
    bool FontMade(const QFont& font) {
        if (FontsMade.emplace(font.key(), quint64(FontsMade.size())).second)
            return Budget.Spend(TMetafileBudget::FontUnits);
        return !Budget.Spent();
    }
    // The characters of the text not drawn before in the font.
    qint64 NewGlyphs(const QFont& font, const QString& text) {
        const auto made = FontsMade.emplace(font.key(), quint64(FontsMade.size())).first;
        qint64 fresh = 0;
        for (QChar c : text)
            fresh += GlyphsMade.insert(made->second << 32 | c.unicode()).second ? 1 : 0;
        return fresh;
    }

    // ---- raster operations
    void RasterOp(quint8 rop, const QRectF& reach,
                  const std::function<void(QPainter&, const QTransform&)>& cover, bool adds = false);
    // What RasterOp costs over the reach, besides what its cover draws: a
    // band at a time, its image and painter, the pattern filled over it,
    // then every pixel worked.
    qint64 RasterOpUnits(quint8 rop, const QRectF& reach) const;

    // ---- objects
    void Select(const TGdiObject& object) {
        switch (object.Kind) {
        case TGdiObject::Pen:
            S.Pen = object.PenValue;
            break;
        case TGdiObject::Brush:
            S.Brush = object.BrushValue;
            break;
        case TGdiObject::Font:
            S.Font = object.FontValue;
            break;
        case TGdiObject::Region: { // SelectObject of a region: SelectClipRgn
            QRegion rects;
            QPainterPath path;
            if (RegionPixels(object.RegionValue, false, rects, path))
                Combine(path.isEmpty() ? &rects : nullptr, path.isEmpty() ? nullptr : &path, RGN_COPY);
            break;
        }
        default:
            break;
        }
    }
};

// ---------------------------------------------------------------- text

namespace {

// The generic family GDI's font mapper would take by a LOGFONT's
// lfPitchAndFamily where the face named is not to be had: fixed pitch
// first, then the family (FF_ROMAN, FF_SWISS, FF_MODERN, FF_SCRIPT); none
// for FF_DONTCARE and FF_DECORATIVE (fontconfig's "fantasy" is a dingbat
// font here).
QString GenericFamily(quint8 pitchAndFamily) {
    if ((pitchAndFamily & 3) == 1)
        return QStringLiteral("monospace");
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return QStringLiteral("serif");
    case 0x20:
        return QStringLiteral("sans-serif");
    case 0x30:
        return QStringLiteral("monospace");
    case 0x40:
        return QStringLiteral("cursive");
    default:
        return {};
    }
}

// True for a font of pictographs or signs in place of letters (URW
// Dingbats, Standard Symbols): Qt files it under the symbol writing system.
bool IsSymbolFamily(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
}

} // namespace

QFont TGdiDevice::TImpl::FontFace(bool symbol) const {
    QFont font;
    if (symbol) {
        font.setFamilies({S.Font.Face, QStringLiteral("Symbola")});
        return font;
    }
    const QString generic = GenericFamily(S.Font.PitchAndFamily);
    if (S.Font.Face.isEmpty()) {
        if (!generic.isEmpty())
            font.setFamilies({generic});
        return font;
    }
    font.setFamilies({S.Font.Face});
    // A face fontconfig knows (installed, or its metric twin such as
    // Liberation Serif for Times New Roman) is kept: a family beside it may
    // put the family's default (DejaVu, wider) in its place. Two matches are
    // refused and the pitch and family choose: the default fontconfig gives
    // a name it knows nothing of, and a symbol or dingbat font given for a
    // face that is not one (Impact is "fantasy", URW Dingbats here, and its
    // Latin text would be drawn as stars and crosses). A face in the symbol
    // character set, or the symbol font itself, keeps its match.
    const QFontInfo named(font);
    const QString matched = named.family();
    const QString matchedFace = matched.section(QStringLiteral(" ["), 0, 0);
    const bool pictographs = S.Font.CharSet != 2 && IsSymbolFamily(matched) &&
                             matchedFace.compare(S.Font.Face.trimmed(), Qt::CaseInsensitive) != 0;
    if (pictographs) {
        QString fallback = generic;
        if (fallback.isEmpty() || IsSymbolFamily(QFontInfo(QFont(fallback)).family()))
            fallback = QStringLiteral("sans-serif");
        font.setFamilies({fallback});
        return font;
    }
    if (generic.isEmpty())
        return font;
    if (FallbackFamily.isEmpty()) // what fontconfig gives for a face it does not know
        FallbackFamily = QFontInfo(QFont(QStringLiteral("Orvanto No Such Face"))).family();
    if (!named.exactMatch() && matched == FallbackFamily)
        font.setFamilies({generic});
    return font;
}

void TGdiDevice::TImpl::Text(const TGdiText& given) {
    // A symbol font's codes as the characters it draws, from a font that
    // holds them.
    const bool symbol = IsSymbolFont(S.Font);
    TGdiText mapped;
    if (symbol) {
        mapped = given;
        mapped.Text = SymbolFontText(given.Text, S.Font, mapped.Dx, given.Options & ETO_PDY);
    }
    const TGdiText& text = symbol ? mapped : given;
    const qsizetype glyphs = text.Text.size();
    // Right-to-left text and text read so through the bidirectional
    // ordering and shaping (GdiText.cpp); glyph indices name glyphs of the
    // font the picture was made with, which cannot be known here: their
    // cells are laid out and nothing is drawn in them.
    const bool bidirectional = LaidOutBidirectionally(text.Text, text.Options, S.TextAlign);
    const bool glyphIndices = text.Options & ETO_GLYPH_INDEX;
    if (!Budget.Spend(bidirectional ? TMetafileBudget::ShapedGlyphUnits * glyphs : GlyphUnitsOf(text.Text)) ||
        !FacesCharged(symbol))
        return;
    const QTransform all = ToPixels();
    const bool advanced = text.GraphicsMode ? text.GraphicsMode == GM_ADVANCED : Advanced();
    const QTransform& toPixels = all;
    if (!Finite(all))
        return;
    const QPointF reference = (S.TextAlign & TA_UPDATECP) ? S.Position : text.At;
    const QPointF at = toPixels.map(reference);
    // The glyphs' own frame: pixels of the font, y down, the reference point
    // at the origin; mapped onto the picture upright (in the compatible mode
    // the mapping's scale only; in the advanced one its whole linear part,
    // a flip of y taken out so that the text stays upright).
    QTransform linear(toPixels.m11(), toPixels.m12(), toPixels.m21(), toPixels.m22(), 0, 0);
    if (!advanced)
        linear = QTransform::fromScale(Length(linear.map(QPointF(1, 0))), Length(linear.map(QPointF(0, 1))));
    else if (linear.determinant() < 0)
        linear = QTransform::fromScale(1, -1) * linear;
    const double yScale = Length(linear.map(QPointF(0, 1)));
    if (!(yScale > 0) || !std::isfinite(yScale))
        return;
    const QTransform normal = linear * QTransform::fromScale(1 / yScale, 1 / yScale);
    // In the compatible mode the glyphs stay upright whatever the mapping,
    // and a mapping that mirrors one axis turns the escapement the other way
    // (270 degrees reads upward when the window flips y).
    const bool mirrored = toPixels.m11() * toPixels.m22() - toPixels.m12() * toPixels.m21() < 0;
    const double escapement = S.Font.Escapement / 10.0 * (!advanced && mirrored ? -1 : 1);
    const QTransform glyphs2Pixels =
        QTransform().rotate(-escapement) * normal * QTransform::fromTranslate(at.x(), at.y());

    QFont font = FontFace(symbol);
    double em = S.Font.Height == 0 ? DefaultFontHeight * std::abs(FrameToImage.m22()) / yScale
                                   : std::abs(double(S.Font.Height));
    em *= yScale;
    font.setPixelSize(int(std::clamp(std::round(em), 1.0, LargestFont)));
    if (S.Font.Height > 0) { // the cell's height: the character's is less by its internal leading
        if (!FontMade(font))
            return;
        const QFontMetricsF cell(font);
        const double ratio = font.pixelSize() / std::max(1.0, cell.ascent() + cell.descent());
        font.setPixelSize(int(std::clamp(std::round(em * ratio), 1.0, LargestFont)));
    }
    if (S.Font.Weight > 0)
        font.setWeight(QFont::Weight(std::clamp(int(S.Font.Weight), 100, 900)));
    font.setItalic(S.Font.Italic);
    font.setUnderline(S.Font.Underline);
    font.setStrikeOut(S.Font.StrikeOut);
    font.setKerning(false);
    if (!FontMade(font))
        return;
    const QFontMetricsF metrics(font);
    if (S.Font.Width > 0) {
        const double wanted = S.Font.Width * yScale;
        const double own = std::max(1.0, metrics.averageCharWidth());
        font.setStretch(int(std::clamp(wanted / own * 100, 1.0, 4000.0)));
        if (!FontMade(font))
            return;
    }
    const QFontMetricsF fm(font);
    // Where each character goes along the baseline (and below it).
    std::vector<QPointF> positions;
    positions.reserve(size_t(glyphs) + 1);
    const bool pdy = text.Options & ETO_PDY;
    const double extra = S.CharExtra * yScale;
    const double ySign = toPixels.m22() < 0 && !advanced ? -1 : 1;
    QPointF pen(0, 0);
    const auto advance = [&](size_t k) {
        const size_t at = pdy ? 2 * k : k;
        const double dx = at < text.Dx.size() ? text.Dx[at] : 0;
        const double dy = pdy && at + 1 < text.Dx.size() ? text.Dx[at + 1] : 0;
        return QPointF(dx * yScale, -dy * yScale * ySign);
    };
    TLaidText laid;
    if (bidirectional) {
        std::vector<QPointF> advances;
        if (!text.Dx.empty()) {
            advances.reserve(size_t(glyphs));
            for (qsizetype i = 0; i < glyphs; ++i)
                advances.push_back(advance(size_t(i)));
        }
        const bool rightToLeft = (text.Options & ETO_RTLREADING) || (S.TextAlign & TA_RTLREADING);
        laid = LayOutBidirectionally(text.Text, font, rightToLeft, advances, extra);
        pen = laid.Advance;
    } else {
        for (qsizetype i = 0; i < glyphs; ++i) {
            positions.push_back(pen);
            if (!text.Dx.empty())
                pen += advance(size_t(i));
            else if (!glyphIndices)
                pen += QPointF(fm.horizontalAdvance(text.Text.at(i)) + extra, 0);
        }
    }
    const double width = pen.x();
    double x = 0, y = 0;
    switch (S.TextAlign & TA_CENTER) {
    case TA_RIGHT:
        x = -width;
        break;
    case TA_CENTER:
        x = -width / 2;
        break;
    default:
        break;
    }
    switch (S.TextAlign & TA_BASELINE) {
    case TA_BASELINE:
        break;
    case TA_BOTTOM:
        y = -fm.descent();
        break;
    default:
        y = fm.ascent();
        break;
    }
    const QRectF cell(x, y - fm.ascent(), width, fm.ascent() + fm.descent());
    const QRectF cellPixels = glyphs2Pixels.mapRect(cell);
    const double area = AreaWithin(cellPixels, Picture);
    // Glyphs as outlines, filled one by one: those within the picture, each
    // the square of its height there.
    const QRectF seen = cellPixels.intersected(Picture);
    const double shown = seen.isValid() && cellPixels.width() > 0 ? seen.width() / cellPixels.width() : 0;
    const double tall = std::min(fm.height(), seen.isValid() ? seen.height() : 0.0);
    // Qt draws glyphs of CachedGlyph pixels and more as outlines; the device
    // those stretched wide.
    const bool asOutlines =
        font.pixelSize()<CachedGlyph&& double(font.pixelSize()) * font.stretch() / 100> WidestCachedGlyph;
    const double outlined =
        font.pixelSize() >= CachedGlyph || asOutlines ? std::ceil(double(glyphs) * shown) : 0;
    // The text drawn at once, or a character at a time where its advances
    // are given; a background, an opaque rectangle, a clipping one.
    const qint64 calls = text.Dx.empty() && extra == 0 ? 1 : glyphs;
    qint64 boxes = 0;
    if ((text.Options & (ETO_OPAQUE | ETO_CLIPPED)) && text.HasRect && Finite(all)) {
        // Filled; a clip of it, a rectangle unless the mapping turns it.
        QPainterPath box;
        box.addRect(text.Rect.normalized());
        const qint64 fill = FillUnits(all.map(box), false);
        if (text.Options & ETO_OPAQUE)
            boxes += TMetafileBudget::DrawUnits + fill;
        if (text.Options & ETO_CLIPPED) {
            const QRectF rows = all.map(box).controlPointRect().intersected(Picture);
            boxes += TMetafileBudget::DrawUnits +
                     (rows.isValid() ? qint64(std::ceil(rows.height())) * TMetafileBudget::ClipRowUnits : 0) +
                     (all.isRotating() ? fill - PixelsCost(FilledPixels(all.map(box))) : 0);
        }
    }
    // Measured only, the text is laid out and no glyph drawn.
    const qint64 drawn = Measuring ? 0 : 1;
    if (!Budget.Spend(TMetafileBudget::TextDrawUnits * calls + boxes +
                      drawn * qint64(std::ceil(double(glyphs) * shown)) * TMetafileBudget::DrawnGlyphUnits +
                      PixelsCost(area, outlined > 0 ? TMetafileBudget::PixelsPerUnit
                                                    : TMetafileBudget::GlyphPixelsPerUnit) +
                      (S.BkMode == OPAQUE ? TMetafileBudget::RectUnits : 0) +
                      drawn * (TMetafileBudget::NewGlyphUnits * NewGlyphs(font, text.Text) +
                               qint64(outlined) * (TMetafileBudget::OutlineGlyphUnits +
                                                   qint64(tall) * TMetafileBudget::OutlineGlyphRowUnits) +
                               TMetafileBudget::PixelUnits(outlined * outlined * tall,
                                                           TMetafileBudget::OutlineGlyphPairRowsPerUnit)) +
                      ClipUnits(cellPixels)))
        return;
    if (S.TextAlign & TA_UPDATECP) {
        const double to = (S.TextAlign & TA_CENTER) == TA_RIGHT  ? x
                          : (S.TextAlign & TA_CENTER) == TA_LEFT ? x + width
                                                                 : 0;
        if (to != 0) {
            const QPointF moved = glyphs2Pixels.map(QPointF(to, 0));
            bool invertible = false;
            const QTransform back = toPixels.inverted(&invertible);
            if (invertible)
                S.Position = back.map(moved);
        }
    }
    // The glyphs' outlines in their own frame.
    const auto outlines = [&] {
        QPainterPath outline;
        if (bidirectional) {
            for (const QGlyphRun& run : laid.Runs) {
                const QList<quint32> indices = run.glyphIndexes();
                const QList<QPointF> at = run.positions();
                for (qsizetype g = 0; g < indices.size() && g < at.size(); ++g)
                    outline.addPath(run.rawFont().pathForGlyph(indices[g]).translated(at[g] + QPointF(x, y)));
            }
        } else if (!glyphIndices) {
            for (qsizetype i = 0; i < glyphs; ++i) {
                const QChar c = text.Text.at(i);
                if (c.isLowSurrogate())
                    continue;
                const qsizetype n = c.isHighSurrogate() && i + 1 < glyphs ? 2 : 1;
                outline.addText(positions[size_t(i)] + QPointF(x, y), font, text.Text.mid(i, n));
            }
        }
        return outline;
    };
    if (S.InPath) {
        S.Path.addPath(glyphs2Pixels.map(outlines()));
        S.HasPath = true;
        return;
    }
    if (ClipEmpty())
        return;
    ApplyClip();
    Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool clipped = (text.Options & ETO_CLIPPED) && text.HasRect;
    if (clipped || ((text.Options & ETO_OPAQUE) && text.HasRect)) {
        const QPainterPath box = all.map([&] {
            QPainterPath p;
            p.addRect(text.Rect.normalized());
            return p;
        }());
        if (!Finite(box.controlPointRect()))
            return;
        Painter.save();
        if (text.Options & ETO_OPAQUE)
            Painter.fillPath(box, ColourOf(S.BkColour));
        if (clipped)
            Painter.setClipPath(box, Qt::IntersectClip);
    }
    Painter.setTransform(glyphs2Pixels);
    if (S.BkMode == OPAQUE)
        Painter.fillRect(cell, ColourOf(S.BkColour));
    Painter.setFont(font);
    Painter.setPen(ColourOf(S.TextColour));
    if (asOutlines) {
        Painter.fillPath(outlines(), ColourOf(S.TextColour));
    } else if (bidirectional) {
        // A device that keeps the bounds of what is drawn (a WMF's
        // measuring) learns of glyphs given as glyphs nothing but their
        // origin: it is given their cell, as drawn text gives it.
        if (Painter.paintEngine() && Painter.paintEngine()->type() != QPaintEngine::Raster)
            Painter.fillRect(cell, Qt::transparent);
        for (const QGlyphRun& run : laid.Runs)
            Painter.drawGlyphRun(QPointF(x, y), run);
    } else if (glyphIndices) { // their cells only
    } else if (text.Dx.empty() && extra == 0 && !(text.Options & ETO_IGNORELANGUAGE)) {
        Painter.drawText(QPointF(x, y), text.Text);
    } else { // each character at its advance, in the order given
        for (qsizetype i = 0; i < glyphs; ++i) {
            const QChar c = text.Text.at(i);
            if (c.isLowSurrogate())
                continue;
            const qsizetype n = c.isHighSurrogate() && i + 1 < glyphs ? 2 : 1;
            Painter.drawText(positions[size_t(i)] + QPointF(x, y), text.Text.mid(i, n));
        }
    }
    Painter.resetTransform();
    if (clipped || ((text.Options & ETO_OPAQUE) && text.HasRect))
        Painter.restore();
}

// ---------------------------------------------------------------- the device

TGdiDevice::TGdiDevice(QPainter& painter, QSize size, const QRectF& frame, TMetafileBudget& budget,
                       TStyle style, QRect part)
    : FImpl(std::make_unique<TImpl>(painter, size, frame, budget, style, part)), FBudget(budget) {}

void TGdiDevice::MeasureOnly() {
    FImpl->Measuring = true;
}

TGdiDevice::~TGdiDevice() {
    FImpl->Painter.resetTransform();
    FImpl->Painter.setClipping(false);
    FImpl->Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGdiDevice::SetDeviceMetrics(QSizeF pixels, QSizeF millimetres) {
    if (pixels.width() > 0 && pixels.height() > 0 && millimetres.width() > 0 && millimetres.height() > 0)
        FImpl->PixelsPerMm =
            QSizeF(pixels.width() / millimetres.width(), pixels.height() / millimetres.height());
}

void TGdiDevice::SetMapMode(int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    TImpl& d = *FImpl;
    TState& s = d.S;
    // Into the scaled modes from a metric one an EMF's extents are the
    // metric mode's, as GDI leaves them.
    const bool metric = s.MapMode >= MM_LOMETRIC && s.MapMode <= MM_TWIPS;
    if (d.Style == TStyle::Emf && metric && (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC)) {
        const QTransform page = d.Page();
        s.WindowExt = QSizeF(1000, 1000);
        s.ViewportExt = QSizeF(page.m11() * 1000, page.m22() * 1000);
    }
    s.MapMode = mode;
}

int TGdiDevice::MapMode() const {
    return FImpl->S.MapMode;
}

void TGdiDevice::SetWindowOrg(QPointF org) {
    if (std::isfinite(org.x()) && std::isfinite(org.y()))
        FImpl->S.WindowOrg = org;
}

void TGdiDevice::SetWindowExt(QSizeF ext) {
    if (ext.width() != 0 && ext.height() != 0 && std::isfinite(ext.width()) && std::isfinite(ext.height()))
        FImpl->S.WindowExt = ext;
}

void TGdiDevice::SetViewportOrg(QPointF org) {
    if (std::isfinite(org.x()) && std::isfinite(org.y()))
        FImpl->S.ViewportOrg = org;
}

void TGdiDevice::SetViewportExt(QSizeF ext) {
    if (ext.width() != 0 && ext.height() != 0 && std::isfinite(ext.width()) && std::isfinite(ext.height())) {
        FImpl->S.ViewportExt = ext;
        FImpl->S.ViewportSet = true;
    }
}

void TGdiDevice::OffsetWindowOrg(QPointF by) {
    SetWindowOrg(FImpl->S.WindowOrg + by);
}

void TGdiDevice::OffsetViewportOrg(QPointF by) {
    SetViewportOrg(FImpl->S.ViewportOrg + by);
}

void TGdiDevice::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0)
        SetWindowExt(
            QSizeF(FImpl->S.WindowExt.width() * xNum / xDenom, FImpl->S.WindowExt.height() * yNum / yDenom));
}

void TGdiDevice::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0)
        SetViewportExt(QSizeF(FImpl->S.ViewportExt.width() * xNum / xDenom,
                              FImpl->S.ViewportExt.height() * yNum / yDenom));
}

void TGdiDevice::SetWorldTransform(const QTransform& transform) {
    if (Finite(transform) && transform.isAffine() && transform.determinant() != 0 &&
        std::isfinite(transform.determinant()))
        FImpl->S.World = transform;
}

void TGdiDevice::ModifyWorldTransform(const QTransform& transform, int mode) {
    TState& s = FImpl->S;
    switch (mode) {
    case MWT_IDENTITY:
        s.World = QTransform();
        break;
    case MWT_LEFTMULTIPLY: // the given one first, then the world's
        SetWorldTransform(transform * s.World);
        break;
    case MWT_RIGHTMULTIPLY:
        SetWorldTransform(s.World * transform);
        break;
    case MWT_SET:
        SetWorldTransform(transform);
        break;
    default:
        break;
    }
}

void TGdiDevice::SetGraphicsMode(int mode) {
    if (mode == GM_COMPATIBLE || mode == GM_ADVANCED)
        FImpl->S.GraphicsMode = mode;
}

QTransform TGdiDevice::LogicalToPixels() const {
    return FImpl->ToPixels();
}

void TGdiDevice::SetObjectLimit(quint32 count) {
    FImpl->ObjectLimit = count;
}

void TGdiDevice::CreateObject(TGdiObject object) {
    TImpl& d = *FImpl;
    if (!d.Budget.Spend(TMetafileBudget::ObjectUnits))
        return;
    quint32 slot = d.NextSlot;
    if (!d.FreeSlots.empty()) {
        slot = *d.FreeSlots.begin();
        d.FreeSlots.erase(d.FreeSlots.begin());
    } else if (d.NextSlot < d.ObjectLimit) {
        ++d.NextSlot;
    } else {
        return; // no room: the record creates nothing
    }
    d.Objects[slot] = std::move(object);
}

void TGdiDevice::CreateObjectAt(quint32 index, TGdiObject object) {
    if (index == 0 || (index & STOCK_OBJECT) || !FBudget.Spend(TMetafileBudget::ObjectUnits))
        return;
    FImpl->Objects[index] = std::move(object);
}

void TGdiDevice::SelectObject(quint32 index) {
    TImpl& d = *FImpl;
    if (!d.Budget.Spend(TMetafileBudget::ObjectUnits))
        return;
    if (d.Style == TStyle::Emf && (index & STOCK_OBJECT)) {
        d.Select(Stock(index & ~STOCK_OBJECT));
        return;
    }
    const auto found = d.Objects.find(index);
    if (found != d.Objects.end())
        d.Select(found->second);
}

void TGdiDevice::DeleteObject(quint32 index) {
    TImpl& d = *FImpl;
    if (d.Objects.erase(index) && d.Style == TStyle::Wmf && index < d.NextSlot)
        d.FreeSlots.insert(index);
}

const TGdiRegion* TGdiDevice::RegionObject(quint32 index) const {
    const auto found = FImpl->Objects.find(index);
    return found != FImpl->Objects.end() && found->second.Kind == TGdiObject::Region
               ? &found->second.RegionValue
               : nullptr;
}

const TGdiBrush* TGdiDevice::BrushObject(quint32 index) const {
    if (FImpl->Style == TStyle::Emf && (index & STOCK_OBJECT)) {
        static const TGdiObject stock[] = {Stock(0), Stock(1), Stock(2), Stock(3), Stock(4), Stock(5)};
        const quint32 n = index & ~STOCK_OBJECT;
        return n <= NULL_BRUSH ? &stock[n].BrushValue : nullptr;
    }
    const auto found = FImpl->Objects.find(index);
    return found != FImpl->Objects.end() && found->second.Kind == TGdiObject::Brush
               ? &found->second.BrushValue
               : nullptr;
}

const TGdiFont& TGdiDevice::SelectedFont() const {
    return FImpl->S.Font;
}

void TGdiDevice::SetBkMode(int mode) {
    if (mode == TRANSPARENT || mode == OPAQUE)
        FImpl->S.BkMode = mode;
}

void TGdiDevice::SetBkColour(quint32 colorref) {
    FImpl->S.BkColour = colorref;
}

void TGdiDevice::SetTextColour(quint32 colorref) {
    FImpl->S.TextColour = colorref;
}

void TGdiDevice::SetTextAlign(quint32 align) {
    FImpl->S.TextAlign = align;
}

void TGdiDevice::SetPolyFillMode(int mode) {
    if (mode == ALTERNATE || mode == WINDING)
        FImpl->S.FillMode = mode;
}

void TGdiDevice::SetRop2(int rop) {
    if (rop >= 1 && rop <= 16)
        FImpl->S.Rop2 = rop;
}

void TGdiDevice::SetStretchMode(int mode) {
    if (mode >= BLACKONWHITE && mode <= HALFTONE)
        FImpl->S.StretchMode = mode;
}

void TGdiDevice::SetArcDirection(int direction) {
    if (direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE)
        FImpl->S.ArcDirection = direction;
}

void TGdiDevice::SetMiterLimit(double limit) {
    if (limit >= 1 && std::isfinite(limit))
        FImpl->S.MiterLimit = std::min(limit, 1e4);
}

void TGdiDevice::SetBrushOrg(QPointF org) {
    if (std::isfinite(org.x()) && std::isfinite(org.y()))
        FImpl->S.BrushOrg = org;
}

void TGdiDevice::SetTextCharacterExtra(double extra) {
    if (std::isfinite(extra))
        FImpl->S.CharExtra = std::clamp(extra, -1e4, 1e4);
}

bool TGdiDevice::SaveDc() {
    TImpl& d = *FImpl;
    // A path saved is shared until the path changes (the next point given
    // in a path bracket), then copied whole: the copy is paid for here,
    // before it is made, and the elements all saved states hold are bounded.
    const qint64 elements = d.S.Path.elementCount();
    if (d.SavedPathElements + elements > MostSavedPathElements) {
        d.Budget.Spend(std::numeric_limits<qint64>::max());
        return false;
    }
    if (!d.Budget.Spend(
            TMetafileBudget::StateUnits +
            TMetafileBudget::PixelUnits(double(elements), TMetafileBudget::PathCopyElementsPerUnit)) ||
        d.Saved.size() >= size_t(MostSaves))
        return false;
    d.Saved.push_back(d.S);
    d.SavedPathElements += elements;
    return true;
}

bool TGdiDevice::RestoreDc(int which) {
    TImpl& d = *FImpl;
    const qint64 depth = qint64(d.Saved.size());
    qint64 to = -1; // the index of the state taken back
    if (which < 0 && -qint64(which) <= depth)
        to = depth + which;
    else if (which > 0 && which <= depth)
        to = which - 1;
    if (to < 0)
        return false;
    for (size_t i = size_t(to); i < d.Saved.size(); ++i)
        d.SavedPathElements -= d.Saved[i].Path.elementCount();
    d.S = std::move(d.Saved[size_t(to)]);
    d.Saved.resize(size_t(to));
    d.ClipApplied = false;
    // The clipping restored is made again.
    d.Budget.Spend(TMetafileBudget::StateUnits + d.S.ClipMakeUnits);
    return true;
}

void TGdiDevice::MoveTo(QPointF point) {
    TImpl& d = *FImpl;
    d.S.Position = point;
    if (d.S.InPath) {
        const QPointF p = d.ToPixels().map(point);
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            d.S.Path.moveTo(p);
    }
}

void TGdiDevice::LineTo(QPointF point) {
    TImpl& d = *FImpl;
    if (d.S.InPath) {
        const QTransform t = d.ToPixels();
        const QPointF from = t.map(d.S.Position), to = t.map(point);
        if (d.S.Path.elementCount() == 0 || d.S.Path.currentPosition() != from)
            d.S.Path.moveTo(from);
        d.S.Path.lineTo(to);
        d.S.HasPath = true;
    } else {
        QPainterPath path;
        path.moveTo(d.S.Position);
        path.lineTo(point);
        d.Draw(path, false, true);
    }
    d.S.Position = point;
}

QPointF TGdiDevice::CurrentPosition() const {
    return FImpl->S.Position;
}

void TGdiDevice::Polyline(const std::vector<QPointF>& points) {
    if (!FImpl->Given(points.size()))
        return;
    if (points.size() < 2)
        return;
    QPainterPath path;
    FImpl->LinesFrom(path, points, 0, points.size());
    FImpl->Draw(path, false, true);
}

void TGdiDevice::PolylineTo(const std::vector<QPointF>& points) {
    if (points.empty() || !FImpl->Given(points.size()))
        return;
    std::vector<QPointF> all;
    all.reserve(points.size() + 1);
    all.push_back(FImpl->S.Position);
    all.insert(all.end(), points.begin(), points.end());
    if (FImpl->S.InPath) {
        // Each mapped on its own.
        if (!FImpl->Given(points.size()))
            return;
        for (const QPointF& p : points)
            LineTo(p);
        return;
    }
    Polyline(all);
    FImpl->S.Position = points.back();
}

void TGdiDevice::Polygon(const std::vector<QPointF>& points) {
    if (!FImpl->Given(points.size()))
        return;
    if (points.size() < 2)
        return;
    QPainterPath path;
    FImpl->LinesFrom(path, points, 0, points.size());
    path.closeSubpath();
    FImpl->Draw(path, true, true);
}

void TGdiDevice::PolyPolygon(const std::vector<QPointF>& points, const std::vector<quint32>& counts) {
    if (!FImpl->Given(points.size()))
        return;
    QPainterPath path;
    size_t at = 0;
    for (quint32 count : counts) {
        if (count > points.size() - at)
            break;
        if (count >= 2) {
            FImpl->LinesFrom(path, points, at, count);
            path.closeSubpath();
        }
        at += count;
    }
    FImpl->Draw(path, true, true);
}

void TGdiDevice::PolyPolyline(const std::vector<QPointF>& points, const std::vector<quint32>& counts) {
    if (!FImpl->Given(points.size()))
        return;
    QPainterPath path;
    size_t at = 0;
    for (quint32 count : counts) {
        if (count > points.size() - at)
            break;
        if (count >= 2)
            FImpl->LinesFrom(path, points, at, count);
        at += count;
    }
    FImpl->Draw(path, false, true);
}

void TGdiDevice::PolyBezier(const std::vector<QPointF>& points) {
    if (!FImpl->Given(points.size()))
        return;
    if (points.size() < 4)
        return;
    QPainterPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    FImpl->Draw(path, false, true);
}

void TGdiDevice::PolyBezierTo(const std::vector<QPointF>& points) {
    if (points.size() < 3 || !FImpl->Given(points.size()))
        return;
    TImpl& d = *FImpl;
    if (d.S.InPath) {
        const QTransform t = d.ToPixels();
        const QPointF from = t.map(d.S.Position);
        if (d.S.Path.elementCount() == 0 || d.S.Path.currentPosition() != from)
            d.S.Path.moveTo(from);
        for (size_t i = 0; i + 2 < points.size(); i += 3)
            d.S.Path.cubicTo(t.map(points[i]), t.map(points[i + 1]), t.map(points[i + 2]));
        d.S.HasPath = true;
        if (!d.Budget.Spend(qint64(points.size()) * TMetafileBudget::PointUnits))
            return;
    } else {
        QPainterPath path;
        path.moveTo(d.S.Position);
        for (size_t i = 0; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        d.Draw(path, false, true);
    }
    d.S.Position = points[points.size() - 1 - (points.size() % 3)];
}

void TGdiDevice::PolyDraw(const std::vector<QPointF>& points, const std::vector<quint8>& types) {
    if (!FImpl->Given(points.size()))
        return;
    TImpl& d = *FImpl;
    const size_t count = std::min(points.size(), types.size());
    QPainterPath path;
    path.moveTo(d.S.Position);
    QPointF figure = d.S.Position;
    for (size_t i = 0; i < count; ++i) {
        const quint8 type = types[i] & ~PT_CLOSEFIGURE;
        if (type == PT_MOVETO) {
            path.moveTo(points[i]);
            figure = points[i];
        } else if (type == PT_LINETO) {
            path.lineTo(points[i]);
        } else if (type == PT_BEZIERTO && i + 2 < count) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            break; // GDI draws nothing more of a wrong type
        }
        if (types[i] & PT_CLOSEFIGURE) {
            path.closeSubpath();
            path.moveTo(figure);
        }
    }
    d.S.Position = path.currentPosition();
    if (d.S.InPath) {
        const QTransform t = d.ToPixels();
        d.S.Path.addPath(t.map(path));
        d.S.HasPath = true;
        return;
    }
    d.Draw(path, false, true);
}

void TGdiDevice::Rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(FImpl->Box(box));
    FImpl->Draw(path, true, true, true);
}

void TGdiDevice::RoundRect(const QRectF& box, QSizeF corner) {
    const QRectF r = FImpl->Box(box);
    QPainterPath path;
    path.addRoundedRect(r, std::min(std::abs(corner.width()) / 2, r.width() / 2),
                        std::min(std::abs(corner.height()) / 2, r.height() / 2));
    FImpl->Draw(path, true, true, true);
}

void TGdiDevice::Ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(FImpl->Box(box));
    FImpl->Draw(path, true, true, true);
}

void TGdiDevice::Arc(const QRectF& box, QPointF start, QPointF end) {
    FImpl->Draw(FImpl->ArcPath(box, start, end, TImpl::TArc::Open), false, true);
}

void TGdiDevice::ArcTo(const QRectF& box, QPointF start, QPointF end) {
    TImpl& d = *FImpl;
    const QPointF from = d.S.Position;
    const QPainterPath path = d.ArcPath(box, start, end, TImpl::TArc::Open, &from);
    const QPointF last = path.currentPosition();
    d.Draw(path, false, true);
    d.S.Position = last;
}

void TGdiDevice::AngleArc(QPointF centre, double radius, double startAngle, double sweepAngle) {
    TImpl& d = *FImpl;
    if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    sweepAngle = std::clamp(sweepAngle, -3600.0, 3600.0);
    QPainterPath path;
    path.moveTo(d.S.Position);
    path.arcTo(box, startAngle, sweepAngle); // a line to the arc's start first
    const QPointF last = path.currentPosition();
    d.Draw(path, false, true);
    d.S.Position = last;
}

void TGdiDevice::Pie(const QRectF& box, QPointF start, QPointF end) {
    FImpl->Draw(FImpl->ArcPath(box, start, end, TImpl::TArc::Pie), true, true);
}

void TGdiDevice::Chord(const QRectF& box, QPointF start, QPointF end) {
    FImpl->Draw(FImpl->ArcPath(box, start, end, TImpl::TArc::Chord), true, true);
}

void TGdiDevice::SetPixel(QPointF point, quint32 colorref) {
    TImpl& d = *FImpl;
    const QPointF p = d.ToPixels().map(point);
    const double w = std::max(1.0, std::abs(d.FrameToImage.m11())),
                 h = std::max(1.0, std::abs(d.FrameToImage.m22()));
    const QRectF pixel(std::floor(p.x()), std::floor(p.y()), std::ceil(w), std::ceil(h));
    if (!Finite(pixel) ||
        !d.Budget.Spend(TMetafileBudget::PointUnits + TMetafileBudget::RectUnits +
                        (d.Measuring ? 0 : TMetafileBudget::PixelUnits(w * h)) + d.ClipUnits(pixel)) ||
        !d.Prepare())
        return;
    d.Painter.setCompositionMode(QPainter::CompositionMode_Source);
    d.Painter.fillRect(pixel, ColourOf(colorref));
    d.Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGdiDevice::ExtTextOut(const TGdiText& text) {
    FImpl->Text(text);
}

void TGdiDevice::FillRegion(const TGdiRegion& region, const TGdiBrush& brush) {
    TImpl& d = *FImpl;
    const TGdiBrush selected = d.S.Brush;
    const TGdiPen pen = d.S.Pen;
    d.S.Brush = brush;
    d.Draw(region.Path(), true, false);
    d.S.Brush = selected;
    d.S.Pen = pen;
}

void TGdiDevice::FrameRegion(const TGdiRegion& region, const TGdiBrush& brush, QSizeF stroke) {
    TImpl& d = *FImpl;
    QRegion rects;
    QPainterPath path;
    if (!d.RegionPixels(region, false, rects, path))
        return;
    const QTransform t = d.ToPixels();
    const int w = std::max(1, int(std::min(1e4, std::abs(stroke.width() * std::abs(t.m11()))))),
              h = std::max(1, int(std::min(1e4, std::abs(stroke.height() * std::abs(t.m22())))));
    QPainterPath frame;
    if (path.isEmpty()) {
        // Nine operations on the region's rectangles (some on twice as many).
        if (!d.Budget.Spend(qint64(rects.rectCount()) * 14 * TMetafileBudget::RegionRectUnits))
            return;
        const QRegion inner = rects.translated(w, 0) & rects.translated(-w, 0) & rects.translated(0, h) &
                              rects.translated(0, -h) & rects;
        frame.addRegion(rects.subtracted(inner));
    } else {
        // The outline twice as wide within the region, by Qt's boolean
        // operations while they stay small (their work grows with the
        // square of the segments); beyond, the outline centred on the edges.
        QPainterPathStroker stroker;
        const qint64 segments = d.Segments(path);
        const bool within = segments <= MostClipSegments / 4;
        stroker.setWidth(within ? 2 * std::min(w, h) : std::min(w, h));
        if (!d.Budget.Spend(WidenedUnits * segments +
                            (within ? TMetafileBudget::PixelUnits(4.0 * double(segments) * double(segments),
                                                                  SegmentPairsPerUnit)
                                    : 0)))
            return;
        frame = stroker.createStroke(path);
        if (within)
            frame = frame.intersected(path);
    }
    const TGdiBrush selected = d.S.Brush;
    d.S.Brush = brush;
    d.DrawPixels(frame, true, false);
    d.S.Brush = selected;
}

void TGdiDevice::PaintRegion(const TGdiRegion& region) {
    FImpl->Draw(region.Path(), true, false);
}

void TGdiDevice::InvertRegion(const TGdiRegion& region) {
    TImpl& d = *FImpl;
    const int rop = d.S.Rop2;
    const TGdiBrush selected = d.S.Brush;
    d.S.Rop2 = R2_NOT;
    d.S.Brush = TGdiBrush();
    d.Draw(region.Path(), true, false);
    d.S.Rop2 = rop;
    d.S.Brush = selected;
}

void TGdiDevice::IntersectClipRect(const QRectF& box) {
    FImpl->ClipRect(box, RGN_AND);
}

void TGdiDevice::ExcludeClipRect(const QRectF& box) {
    FImpl->ClipRect(box, RGN_DIFF);
}

void TGdiDevice::OffsetClipRegion(QPointF by) {
    TImpl& d = *FImpl;
    if (!d.S.Clipped)
        return;
    const QTransform t = d.ToPixels();
    const QPointF shift = t.map(by) - t.map(QPointF(0, 0));
    if (!std::isfinite(shift.x()) || !std::isfinite(shift.y()) || std::abs(shift.x()) > 1e6 ||
        std::abs(shift.y()) > 1e6)
        return;
    d.S.ClipRegion.translate(int(std::round(shift.x())), int(std::round(shift.y())));
    for (QPainterPath& path : d.S.ClipPaths)
        path.translate(shift);
    d.ClipChanged();
}

void TGdiDevice::SelectClipRegion(const TGdiRegion* region, int mode, bool deviceUnits) {
    TImpl& d = *FImpl;
    if (!region) {
        if (mode == RGN_COPY) {
            d.S.Clipped = false;
            d.ClipChanged();
        }
        return;
    }
    QRegion rects;
    QPainterPath path;
    if (d.RegionPixels(*region, deviceUnits, rects, path))
        d.Combine(path.isEmpty() ? &rects : nullptr, path.isEmpty() ? nullptr : &path, mode);
}

void TGdiDevice::SelectClipPath(int mode) {
    TImpl& d = *FImpl;
    if (!d.S.HasPath || d.S.InPath)
        return;
    QPainterPath path = d.S.Path;
    path.setFillRule(d.S.FillMode == WINDING || d.S.PathWidened ? Qt::WindingFill : Qt::OddEvenFill);
    d.Combine(nullptr, &path, mode);
    d.S.Path = QPainterPath();
    d.S.HasPath = false;
}

void TGdiDevice::BeginPath() {
    TImpl& d = *FImpl;
    d.S.Path = QPainterPath();
    d.S.InPath = true;
    d.S.HasPath = d.S.PathWidened = false;
}

void TGdiDevice::EndPath() {
    TImpl& d = *FImpl;
    if (d.S.InPath) {
        d.S.InPath = false;
        d.S.HasPath = true;
    }
}

void TGdiDevice::CloseFigure() {
    if (FImpl->S.InPath)
        FImpl->S.Path.closeSubpath();
}

void TGdiDevice::AbortPath() {
    TImpl& d = *FImpl;
    d.S.InPath = d.S.HasPath = d.S.PathWidened = false;
    d.S.Path = QPainterPath();
}

// The path closed by EndPath drawn (filled, outlined or both) and gone.
void TGdiDevice::DrawPath(bool fill, bool stroke) {
    TImpl& d = *FImpl;
    if (!d.S.HasPath || d.S.InPath)
        return;
    d.DrawPixels(d.S.Path, fill, stroke, false, d.S.PathWidened);
    AbortPath();
}

void TGdiDevice::FillPath() {
    DrawPath(true, false);
}
void TGdiDevice::StrokePath() {
    DrawPath(false, true);
}
void TGdiDevice::StrokeAndFillPath() {
    DrawPath(true, true);
}

void TGdiDevice::FlattenPath() {
    TImpl& d = *FImpl;
    if (!d.S.HasPath || d.S.InPath)
        return;
    if (!d.Budget.Spend(d.Segments(d.S.Path) * TMetafileBudget::SegmentUnits))
        return;
    QPainterPath flat;
    for (const QPolygonF& polygon : d.S.Path.toSubpathPolygons())
        flat.addPolygon(polygon);
    d.S.Path = flat;
}

void TGdiDevice::WidenPath() {
    TImpl& d = *FImpl;
    if (!d.S.HasPath || d.S.InPath)
        return;
    double width = 1;
    const QPen pen = d.PenOf(width);
    // Qt's stroker walks the path once, making for every segment its two
    // sides and a join (an arc for a round one): linear in the segments.
    // Its outline overlaps itself where the path crosses itself; it is
    // kept so, filled by the non-zero rule (all it covers, as GDI's widened
    // path fills), not made simple by Qt's boolean operations, whose work
    // grows with the square of the crossings.
    if (pen.style() == Qt::NoPen || !d.Budget.Spend(WidenedUnits * d.Segments(d.S.Path)))
        return;
    QPainterPathStroker stroker(pen);
    stroker.setDashPattern(Qt::SolidLine);
    d.S.Path = stroker.createStroke(d.S.Path);
    d.S.Path.setFillRule(Qt::WindingFill);
    d.S.PathWidened = true;
}

// ---------------------------------------------------------------- raster operations

namespace DeviceParts {
namespace {

// A ternary raster operation is its byte (the ROP3's bits 16 to 23; the
// low word only says how GDI's own code computes it): bit k is the result
// for the pattern, source and destination bits (k >> 2, (k >> 1) & 1,
// k & 1).
quint8 RopByte(quint32 rop) {
    return quint8(rop >> 16);
}
constexpr quint8 RopSourceCopy = 0xCC, RopPatternCopy = 0xF0, RopDestination = 0xAA, RopBlack = 0x00,
                 RopWhite = 0xFF;

// Whether the result changes with the destination, the source, the pattern.
bool ReadsDestination(quint8 rop) {
    return ((rop ^ (rop >> 1)) & 0x55) != 0;
}
bool ReadsSource(quint8 rop) {
    return ((rop ^ (rop >> 2)) & 0x33) != 0;
}
bool ReadsPattern(quint8 rop) {
    return ((rop ^ (rop >> 4)) & 0x0F) != 0;
}

constexpr quint32 WhiteRgb = 0xFFFFFF;
// Rows of the picture worked on at once (the cover and the pattern of a
// band are so many rows of the picture's width).
constexpr int RasterBand = 64;

// The operation on each bit of three colours at once: the union of the
// minterms the byte sets.
quint32 Ternary(quint8 rop, quint32 pattern, quint32 source, quint32 destination) {
    quint32 result = 0;
    for (int k = 0; k < 8; ++k)
        if ((rop >> k) & 1)
            result |= ((k & 4) ? pattern : ~pattern) & ((k & 2) ? source : ~source) &
                      ((k & 1) ? destination : ~destination);
    return result & WhiteRgb;
}

// Premultiplied x weighted weight / 255 and y the rest.
QRgb Mix(QRgb x, QRgb y, int weight) {
    QRgb out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const quint32 c =
            (((x >> shift) & 0xFF) * quint32(weight) + ((y >> shift) & 0xFF) * quint32(255 - weight) + 127) /
            255;
        out |= c << shift;
    }
    return out;
}

// The pixel after the operation, as on the page the picture lies on: what
// is drawn at the pixel is the destination where it is drawn, and the
// page's white where nothing is; a result of white over nothing stays
// nothing, so the page (or whatever the picture lies over) shows there. An
// operation that does not read the destination covers it.
QRgb RopPixel(quint8 rop, quint32 pattern, quint32 source, QRgb destination, bool readsDestination) {
    if (!readsDestination)
        return 0xFF000000 | Ternary(rop, pattern, source, 0);
    const int drawn = qAlpha(destination);
    QRgb overPage = 0;
    if (drawn < 255) {
        const quint32 result = Ternary(rop, pattern, source, WhiteRgb);
        overPage = result == WhiteRgb ? 0 : 0xFF000000 | result;
    }
    if (drawn == 0)
        return overPage;
    const QRgb overDrawn = 0xFF000000 | Ternary(rop, pattern, source, qUnpremultiply(destination));
    return drawn == 255 ? overDrawn : Mix(overDrawn, overPage, drawn);
}

// GDI's AlphaBlend of a source pixel (premultiplied) over the destination:
// each channel the source's plus what the destination keeps (1 less the
// source's alpha), held at 255. A colour above its alpha (a source that is
// not premultiplied) so brightens what it lands on; the picture keeps no
// colour above its alpha, which is the same over the white page where
// nothing is drawn yet.
QRgb AddedOver(QRgb source, QRgb destination) {
    const quint32 keeps = 255 - qAlpha(source);
    // What the destination keeps, two channels at a time (x * keeps / 255
    // rounded, as Qt's own blending works it).
    quint32 redBlue = (destination & 0x00FF00FF) * keeps;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FF) + 0x00800080) >> 8) & 0x00FF00FF;
    quint32 alphaGreen = ((destination >> 8) & 0x00FF00FF) * keeps;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00FF00FF) + 0x00800080) & 0xFF00FF00;
    const QRgb kept = redBlue | alphaGreen;
    const quint32 alpha = quint32(qAlpha(source) + qAlpha(kept)); // at most 255
    const auto channel = [&](int shift) {
        return std::min(((source >> shift) & 0xFF) + ((kept >> shift) & 0xFF), alpha) << shift;
    };
    return alpha << 24 | channel(16) | channel(8) | channel(0);
}

// Whether a pixel of the image within the rectangle holds a colour above
// its alpha (an alpha blend's source not premultiplied).
bool AboveAlpha(const QImage& image, const QRect& within) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRect rect = within & image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (qRed(row[x]) > alpha || qGreen(row[x]) > alpha || qBlue(row[x]) > alpha)
                return true;
        }
    }
    return false;
}

} // namespace
} // namespace DeviceParts

// Works the operation on the pixels of the picture (the painter's image)
// within reach (pixels), the picture and the clip: cover paints onto a
// band of the picture, through the transform given and the clip, what the
// blit covers (its alpha) and its source colours. The pattern is the
// selected brush, tiled from the picture's corner. A device that is no
// premultiplied ARGB image of its own (Render's is) gets nothing. With
// adds, no operation: the covered colours are added over the pixels as
// GDI's AlphaBlend adds them (AddedOver). All of it is in the image's
// pixels: on a part, the destination read is what the part holds, which
// is what the whole picture holds there.
void TGdiDevice::TImpl::RasterOp(quint8 rop, const QRectF& reach,
                                 const std::function<void(QPainter&, const QTransform&)>& cover, bool adds) {
    auto* target = dynamic_cast<QImage*>(Painter.device());
    if (!target || target->format() != QImage::Format_ARGB32_Premultiplied || !target->isDetached())
        return;
    const bool readsPattern = ReadsPattern(rop), readsDestination = ReadsDestination(rop);
    if (readsPattern && S.Brush.Style == BS_NULL)
        return;
    QRect bounds = reach.intersected(Picture).toAlignedRect() & target->rect();
    if (S.Clipped) {
        bounds &= S.ClipRegion.boundingRect();
        for (const QPainterPath& path : S.ClipPaths)
            bounds &= path.controlPointRect().toAlignedRect();
    }
    if (bounds.isEmpty())
        return;
    const bool solid = S.Brush.Style == BS_SOLID || (S.Brush.Style != BS_HATCHED && S.Brush.Pattern.isNull());
    const quint32 solidColour = ColourOf(S.Brush.Colour).rgb() & WhiteRgb;
    uchar* const bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    for (int top = bounds.top(); top <= bounds.bottom(); top += RasterBand) {
        const QRect band(bounds.left(), top, bounds.width(), std::min(RasterBand, bounds.bottom() + 1 - top));
        const QTransform toBand = QTransform::fromTranslate(-band.left(), -band.top());
        QImage covered(band.size(), QImage::Format_ARGB32_Premultiplied);
        QImage pattern;
        if (covered.isNull())
            return;
        covered.fill(Qt::transparent);
        {
            QPainter painter(&covered);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setTransform(toBand);
            if (S.Clipped) { // in the picture's pixels, through the transform onto the band
                painter.setClipRegion(S.ClipRegion);
                for (const QPainterPath& path : S.ClipPaths)
                    painter.setClipPath(path, Qt::IntersectClip);
            }
            cover(painter, toBand);
        }
        if (readsPattern && !solid) {
            pattern = QImage(band.size(), QImage::Format_RGB32);
            if (pattern.isNull())
                return;
            QPainter painter(&pattern);
            painter.setTransform(toBand);
            painter.setBrushOrigin(Whole.topLeft());
            painter.fillRect(band, ColourOf(S.BkColour));
            painter.fillRect(band, BrushOf(S.Brush));
        }
        for (int y = 0; y < band.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(covered.constScanLine(y));
            const auto* brush =
                pattern.isNull() ? nullptr : reinterpret_cast<const QRgb*>(pattern.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(bits + (band.top() + y) * stride) + band.left();
            for (int x = 0; x < band.width(); ++x) {
                if (adds) {
                    if (from[x])
                        to[x] = AddedOver(from[x], to[x]);
                    continue;
                }
                const int weight = qAlpha(from[x]);
                if (weight == 0)
                    continue;
                const QRgb result = RopPixel(rop, brush ? brush[x] & WhiteRgb : solidColour,
                                             qUnpremultiply(from[x]) & WhiteRgb, to[x], readsDestination);
                to[x] = weight == 255 ? result : Mix(result, to[x], weight);
            }
        }
    }
}

qint64 TGdiDevice::TImpl::RasterOpUnits(quint8 rop, const QRectF& reach) const {
    const QRectF within = reach.normalized().intersected(Picture);
    if (Measuring || !within.isValid())
        return 0;
    const double area = within.width() * within.height(), bands = std::ceil(within.height() / RasterBand);
    qint64 units = qint64(bands) * 2 * TMetafileBudget::DrawUnits +
                   TMetafileBudget::PixelUnits(area, TMetafileBudget::RopPixelsPerUnit);
    if (ReadsPattern(rop) && S.Brush.Style != BS_SOLID) {
        units += PixelsCost(area, TMetafileBudget::PatternPixelsPerUnit) + PatternUnits(S.Brush);
    }
    return units;
}

void TGdiDevice::DrawImage(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop) {
    TImpl& d = *FImpl;
    const quint8 op = RopByte(rop);
    if (!ReadsSource(op)) {
        PatBlt(dest, rop);
        return;
    }
    if (image.isNull() || source.width() == 0 || source.height() == 0 || dest.width() == 0 ||
        dest.height() == 0)
        return;
    const QRectF src = source.normalized().intersected(QRectF(image.rect()));
    if (!src.isValid())
        return;
    // Source pixels onto logical units, then onto the picture.
    const double sx = dest.width() / source.width(), sy = dest.height() / source.height();
    const QTransform toLogical(sx, 0, 0, sy, dest.left() - source.left() * sx,
                               dest.top() - source.top() * sy);
    const QTransform all = toLogical * d.ToPixels();
    if (!Finite(all))
        return;
    const QRectF landing = all.mapRect(src);
    // A copy is drawn by the painter (a bitmap of its own alpha blended);
    // another operation, and a copy of colours above their alpha (added as
    // GDI's AlphaBlend adds them, which the painter cannot), draws the
    // bitmap onto bands of its own and works each pixel it lands on as well.
    // The bitmap's own pixels are read (a monochrome one made ready).
    const double area = AreaWithin(landing, d.Picture);
    const bool adds = op == RopSourceCopy && AboveAlpha(image, src.toAlignedRect());
    const bool copy = op == RopSourceCopy && !adds;
    if (!Finite(landing) ||
        !d.Budget.Spend(TMetafileBudget::BlitUnits +
                        d.PixelsCost(area, d.S.StretchMode == HALFTONE ? TMetafileBudget::SmoothPixelsPerUnit
                                           : image.hasAlphaChannel()   ? TMetafileBudget::BlendPixelsPerUnit
                                                                     : TMetafileBudget::BitmapPixelsPerUnit) +
                        (copy ? 0 : d.RasterOpUnits(op, landing)) +
                        TMetafileBudget::PixelUnits(src.width() * src.height(),
                                                    d.S.StretchMode == HALFTONE
                                                        ? TMetafileBudget::SmoothedPixelsPerUnit
                                                        : TMetafileBudget::PixelsPerUnit) +
                        d.ClipUnits(landing)))
        return;
    if (d.ClipEmpty())
        return;
    // Only HALFTONE smooths; the other modes copy whole pixels.
    const bool smooth = d.S.StretchMode == HALFTONE;
    if (!copy) {
        d.RasterOp(
            op, landing,
            [&](QPainter& painter, const QTransform& toBand) {
                painter.setTransform(all * toBand);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                if (adds) // the colours kept as they stand
                    painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(src.topLeft(), image, src);
            },
            adds);
        return;
    }
    d.ApplyClip();
    d.Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.Painter.setTransform(all);
    d.Painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    d.Painter.drawImage(src.topLeft(), image, src);
    d.Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    d.Painter.resetTransform();
}

void TGdiDevice::PatBlt(const QRectF& dest, quint32 rop) {
    TImpl& d = *FImpl;
    const quint8 op = RopByte(rop);
    // Nothing in a path; nothing for what needs a source it does not have,
    // nor for what leaves the destination as it is.
    if (d.S.InPath || ReadsSource(op) || op == RopDestination)
        return;
    QPainterPath path;
    path.addRect(dest.normalized());
    if (op == RopPatternCopy || op == RopBlack || op == RopWhite) {
        // A fill (the ROP2 plays no part in a blit).
        const TGdiBrush selected = d.S.Brush;
        const int rop2 = d.S.Rop2;
        if (op != RopPatternCopy) {
            d.S.Brush = TGdiBrush();
            d.S.Brush.Colour = op == RopBlack ? 0 : WhiteRgb;
        }
        d.S.Rop2 = R2_COPYPEN;
        d.Draw(path, true, false);
        d.S.Brush = selected;
        d.S.Rop2 = rop2;
        return;
    }
    const QTransform t = d.ToPixels();
    if (!Finite(t))
        return;
    const QPainterPath pixels = t.map(path);
    const QRectF box = pixels.controlPointRect();
    if (!Finite(box) ||
        !d.Budget.Spend(TMetafileBudget::DrawUnits + d.FillUnits(pixels, false) + d.RasterOpUnits(op, box) +
                        d.ClipUnits(box)) ||
        d.ClipEmpty())
        return;
    d.RasterOp(op, box, [&](QPainter& painter, const QTransform&) { painter.fillPath(pixels, Qt::white); });
}

} // namespace Metafile
