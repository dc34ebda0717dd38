// The budget of a drawing (its clock and its stop) and what the steps that
// draw shapes cost: the segments Qt is handed, the pixels filled, the work
// of Qt's rasteriser (TRasterWork), outlines thin and wide, clips. Each
// charge follows what Qt's raster engine does with the step, as measured
// (bench/metafile "UnitsBench").

#include "platform/metafile/GdiDeviceImpl_p.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>

namespace Metafile {

using namespace Gdi;
using namespace GdiParts;

namespace BudgetParts {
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
} // namespace BudgetParts

using namespace BudgetParts;

bool SetDrawingsStopped(bool stopped) {
    return BudgetParts::DrawingsStopped.exchange(stopped);
}

bool DrawingsStopped() {
    return BudgetParts::DrawingsStopped.load(std::memory_order_relaxed);
}

TMetafileBudget::TMetafileBudget(qint64 units, qint64 timeLimitMs, qint64 memory, qint64 firstUses)
    : FMemory(memory), FLimit(units), FFirstUses(std::max<qint64>(0, firstUses)), FTimeLimitMs(timeLimitMs),
      FStartMs(timeLimitMs > 0 ? ProcessMs() : 0) {}

// A hold of memory: given back to its budget when the last copy goes. The
// budget outlives what holds it (the device and the players are gone before
// Render's budget).
class TMetafileBudget::THeld {
public:
    THeld(TMetafileBudget& budget, qint64 bytes) : FBudget(budget), FBytes(bytes) { FBudget.FHeld += bytes; }
    ~THeld() { FBudget.FHeld -= FBytes; }
    THeld(const THeld&) = delete;
    THeld& operator=(const THeld&) = delete;

private:
    TMetafileBudget& FBudget;
    qint64 FBytes;
};

bool TMetafileBudget::Fits(qint64 bytes) {
    if (FSpent)
        return false;
    if (bytes < 0 || bytes > FMemory - FHeld) {
        FSpent = true;
        return false;
    }
    FMostHeld = std::max(FMostHeld, FHeld + bytes);
    return true;
}

TMetafileBudget::THold TMetafileBudget::Hold(qint64 bytes) {
    if (!Fits(bytes))
        return nullptr;
    return std::make_shared<const THeld>(*this, bytes);
}

bool TMetafileBudget::Spend(qint64 units) {
    if (FSpent)
        return false;
    if (units > FLimit - FUsed || BudgetParts::DrawingsStopped.load(std::memory_order_relaxed)) {
        FSpent = true;
        return false;
    }
    FUsed += std::max<qint64>(0, units);
    if (++FCalls % ClockCalls == 0 || FUsed - FReadAt >= ClockUnits)
        return InTime();
    return true;
}

bool TMetafileBudget::FirstUse(qint64 units) {
    const qint64 own = FSpent ? 0 : std::clamp<qint64>(units, 0, FFirstUses);
    FFirstUses -= own;
    return Spend(units - own);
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

bool GdiParts::ClipSegment(QPointF a, QPointF b, const QRectF& r, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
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
    return clip(-dx, a.x() - r.left()) && clip(dx, r.right() - a.x()) && clip(-dy, a.y() - r.top()) &&
           clip(dy, r.bottom() - a.y());
}

double GdiParts::ClippedLength(QPointF a, QPointF b, const QRectF& r) {
    double t0 = 0, t1 = 1;
    if (!ClipSegment(a, b, r, t0, t1))
        return 0;
    return std::hypot(b.x() - a.x(), b.y() - a.y()) * std::max(0.0, t1 - t0);
}

qint64 GdiParts::RegionWork(const QRegion& region) {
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

// ---------------------------------------------------------------- Qt's rasteriser

void TRasterWork::Start(double rows, bool far) {
    FRows = std::max(1.0, std::ceil(rows));
    FWalksFar = far;
    FSegments = 0;
    FRightward = 0;
    FAny = false;
    FUpright = FSlanted = FFar = 0;
    FSpan = 0;
}

void TRasterWork::Reach(qint64 from, qint64 to) {
    // The tables hold a row more than the last an edge ends at (the walks'
    // sums run one beyond).
    to += 2;
    if (FSpan > 0 && from >= FBase && to <= FBase + qint64(FSpan))
        return;
    qint64 base = FSpan > 0 ? std::min(from, FBase) : from;
    qint64 end = FSpan > 0 ? std::max(to, FBase + qint64(FSpan)) : to;
    if (FSpan > 0) { // grown by half as much again, within the picture's rows
        const qint64 more = (end - base) / 2;
        if (base < FBase)
            base = std::max<qint64>(std::min<qint64>(0, base), base - more);
        if (end > FBase + qint64(FSpan))
            end = std::min<qint64>(std::max<qint64>(qint64(FRows) + 2, end), end + more);
    }
    const size_t span = size_t(end - base), offset = size_t(FSpan > 0 ? FBase - base : 0);
    for (std::vector<double>* v :
         {&FCells, &FCrossings, &FUprightEnds, &FUprightStarts, &FSlantedEnds, &FSlantedStarts,
          &FUprightSpread, &FSlantedSpread, &FFarEnds, &FFarStarts}) {
        if (FSpan == 0) {
            v->assign(span, 0);
            continue;
        }
        std::vector<double> grown(span, 0);
        std::copy(v->begin(), v->begin() + qsizetype(FSpan), grown.begin() + qsizetype(offset));
        v->swap(grown);
    }
    FBase = base;
    FSpan = span;
}

void TRasterWork::Edge(QPointF a, QPointF b, double segments, double pieces, double share) {
    FSegments += segments;
    double top = a.y(), bottom = b.y();
    if (top > bottom)
        std::swap(top, bottom);
    // A level edge of a curve's control polygon stands for the curve's
    // flattest pieces, nearly level in the row it touches.
    if (pieces > 1 && bottom == top && std::abs(b.x() - a.x()) > 1)
        bottom = top + 1;
    // Qt skips a level edge; one that no row of the picture meets is
    // visited but not walked.
    if (!(bottom > top) || !std::isfinite(top) || !std::isfinite(bottom) || bottom <= 0 || top >= FRows)
        return;
    const double dx = std::abs(b.x() - a.x()), dy = bottom - top;
    if (!std::isfinite(dx))
        return;
    const double from = std::max(top, 0.0), to = std::min(bottom, FRows);
    const double cells =
        share * (dx + dy + TMetafileBudget::SlantedStepCells * std::min(dx, dy)) * (to - from) / dy;
    const bool upright = std::floor(a.x()) == std::floor(b.x());
    pieces = std::max(1.0, pieces);
    FFirst = FAny ? std::min(FFirst, from) : from;
    FLast = FAny ? std::max(FLast, to) : to;
    FAny = true;
    // Its rows [r0, r1): the cells it puts into each and its crossing;
    // whole, for each band it reaches into, in pieces, those within the
    // band's rows and one at each of its ends.
    const qint64 r0 = qint64(std::floor(from)), r1 = std::max(r0 + 1, qint64(std::ceil(to)));
    Reach(r0, r1);
    const size_t i0 = size_t(r0 - FBase), i1 = size_t(r1 - FBase);
    const double spanned = double(r1 - r0), perRow = cells / spanned + 1;
    FCells[i0] += perRow;
    FCells[i1] -= perRow;
    FCrossings[i0] += share;
    FCrossings[i1] -= share;
    const double all = upright ? spanned : cells;
    const double walk = pieces > 1 ? std::min(all, 2 * all / pieces) : all;
    (upright ? FUprightEnds : FSlantedEnds)[i1] += walk;
    (upright ? FUprightStarts : FSlantedStarts)[i0] += walk;
    (upright ? FUpright : FSlanted) += walk;
    if (pieces > 1) {
        std::vector<double>& spread = upright ? FUprightSpread : FSlantedSpread;
        spread[i0] += all / spanned;
        spread[i1] -= all / spanned;
    }
    // Cells put into a row left to right each walk the row's list to
    // its end: the square of an edge's cells in a row, for a whole edge
    // that goes right through more than one row (fewer once a row holds
    // more than the pool: Qt's raster then works it otherwise).
    const double rows = std::ceil(to) - std::floor(from), pool = TMetafileBudget::RasterPoolCells;
    const auto squared = [pool](double inRow) {
        return inRow <= pool ? inRow * inRow : pool * pool * (pool / inRow) * (pool / inRow);
    };
    if (b.x() > a.x() && rows >= 2 && pieces <= 1) {
        FRightward += rows * squared(cells / rows);
    } else if (b.x() > a.x() && pieces > 1) {
        // A curve's pieces going right, each nearly level where the curve is
        // flat: the square of each piece's cells in each of its rows (an
        // ellipse 40 pixels high and 2,000 wide: 1.6 ms, where its pixels
        // and walks paid 45 us).
        const double pieceRows = std::max(1.0, std::ceil(rows / pieces));
        FRightward += pieces * pieceRows * squared(cells / pieces / pieceRows);
    }
}

void TRasterWork::Far(double top, double bottom, double units) {
    if (top > bottom)
        std::swap(top, bottom);
    if (!(units > 0) || !(bottom > top) || !std::isfinite(top) || !std::isfinite(bottom) || bottom <= 0 ||
        top >= FRows)
        return;
    const double from = std::max(top, 0.0), to = std::min(bottom, FRows);
    FFirst = FAny ? std::min(FFirst, from) : from;
    FLast = FAny ? std::max(FLast, to) : to;
    FAny = true;
    const qint64 r0 = qint64(std::floor(from)), r1 = std::max(r0 + 1, qint64(std::ceil(to)));
    Reach(r0, r1);
    units = std::min(units, 1e15);
    FFarEnds[size_t(r1 - FBase)] += units;
    FFarStarts[size_t(r0 - FBase)] += units;
    FFar += units;
}

qint64 TRasterWork::Units() {
    FSwept = 0;
    if (!FAny)
        return TMetafileBudget::PixelUnits(FSegments, TMetafileBudget::BandSegmentsPerUnit);
    const qint64 rightward = TMetafileBudget::PixelUnits(FRightward, TMetafileBudget::RightwardCellsPerUnit);
    const qint64 base = qint64(std::floor(FFirst));
    const size_t rows = size_t(std::max<qint64>(1, qint64(std::ceil(FLast)) - base));
    // The tables from the first row the edges reach.
    Reach(base, base + qint64(rows));
    const size_t at = size_t(base - FBase);
    double* const cells = FCells.data() + at;
    double* const crossings = FCrossings.data() + at;
    double* const uprightEnds = FUprightEnds.data() + at;
    double* const uprightStarts = FUprightStarts.data() + at;
    double* const slantedEnds = FSlantedEnds.data() + at;
    double* const slantedStarts = FSlantedStarts.data() + at;
    const double* const uprightSpread = FUprightSpread.data() + at;
    const double* const slantedSpread = FSlantedSpread.data() + at;
    double* const farEnds = FFarEnds.data() + at;
    double* const farStarts = FFarStarts.data() + at;
    const double upright = FUpright, slanted = FSlanted, far = FFar;
    // The cells of each row and their running sum; the square of the
    // crossings.
    double inRow = 0, fullest = 0, squares = 0, uprightInRow = 0, slantedInRow = 0, crossing = 0, swept = 0;
    std::vector<double>& sums = FCellSums;
    sums.assign(rows + 1, 0);
    FUprightSums.assign(rows + 1, 0);
    FSlantedSums.assign(rows + 1, 0);
    for (size_t r = 0; r < rows; ++r) {
        inRow += cells[r];
        crossing += crossings[r];
        fullest = std::max(fullest, inRow);
        squares += crossing * crossing;
        swept += inRow > 0.5 ? 1 : 0;
        sums[r + 1] = sums[r] + inRow;
        uprightInRow += uprightSpread[r];
        slantedInRow += slantedSpread[r];
        FUprightSums[r + 1] = FUprightSums[r] + uprightInRow;
        FSlantedSums[r + 1] = FSlantedSums[r] + slantedInRow;
    }
    FSwept = swept;
    // Walked by a band [a, b): what does not end at or before a nor start
    // at or after b.
    for (size_t r = 1; r < rows + 2; ++r) {
        uprightEnds[r] += uprightEnds[r - 1];
        slantedEnds[r] += slantedEnds[r - 1];
        farEnds[r] += farEnds[r - 1];
    }
    for (size_t r = rows + 1; r-- > 0;) {
        uprightStarts[r] += uprightStarts[r + 1];
        slantedStarts[r] += slantedStarts[r + 1];
        farStarts[r] += farStarts[r + 1];
    }
    const double pool = std::max(TMetafileBudget::RasterPoolCells, fullest);
    const size_t bandRows =
        std::max<size_t>(size_t(TMetafileBudget::RasterBandRows),
                         (rows + TMetafileBudget::RasterBands - 1) / TMetafileBudget::RasterBands);
    double bands = 0, uprightWalked = 0, slantedWalked = 0, farWalked = 0;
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
            uprightWalked +=
                share * (upright - uprightEnds[a] - uprightStarts[b] + FUprightSums[b] - FUprightSums[a]);
            slantedWalked +=
                share * (slanted - slantedEnds[a] - slantedStarts[b] + FSlantedSums[b] - FSlantedSums[a]);
            farWalked += share * (far - farEnds[a] - farStarts[b]);
            if (overflows) {
                const size_t middle = a + (b - a) / 2;
                pending.push_back({middle, b});
                pending.push_back({a, middle});
            }
        }
    }
    // A row whose cells overflow the raster's first pool makes Qt give the
    // whole shape up and render it again with a pool twice as large, each
    // time (a polygon of 400 points whose edges cross the picture's rows
    // some 300 times each, cut to it: 6.8 s where its walks were charged 2
    // s): each try paid as the last.
    const double tries =
        1 + (fullest > TMetafileBudget::RasterPoolCells
                 ? std::ceil(std::log2(std::min(fullest, 1e15) / TMetafileBudget::RasterPoolCells)) *
                       TMetafileBudget::RasterRetryShare
                 : 0);
    return rightward +
           TMetafileBudget::PixelUnits(tries * FSegments * bands, TMetafileBudget::BandSegmentsPerUnit) +
           TMetafileBudget::PixelUnits(tries * slantedWalked, TMetafileBudget::BandCellsPerUnit) +
           TMetafileBudget::PixelUnits(tries * uprightWalked, TMetafileBudget::BandRowsPerUnit) +
           TMetafileBudget::PixelUnits(squares, TMetafileBudget::RowCrossingsPerUnit) +
           TMetafileBudget::PixelUnits(tries * farWalked, 1);
}

// ---------------------------------------------------------------- the charges of shapes

qint64 TGdiDevice::TImpl::PatternUnits(const TGdiBrush& brush) const {
    if (brush.Pattern.isNull() || brush.Style == BS_SOLID || brush.Style == BS_HATCHED || PatternReady(brush))
        return 0;
    return TMetafileBudget::PixelUnits(double(brush.Pattern.width()) * brush.Pattern.height(),
                                       TMetafileBudget::PatternSetupPixelsPerUnit);
}

double TGdiDevice::TImpl::ClipSpansWithin(const QRectF& bounds) const {
    if (Measuring || !S.Clipped || !S.ClipRowSpans || !Finite(bounds))
        return 0;
    const std::vector<qint64>& sums = *S.ClipRowSpans;
    const qint64 rows = qint64(sums.size()) - 1;
    const qint64 top = qint64(std::clamp(std::floor(bounds.top()), 0.0, double(rows)));
    const qint64 bottom = qint64(std::clamp(std::ceil(bounds.bottom()) + 1, 0.0, double(rows)));
    return bottom > top ? double(sums[size_t(bottom)] - sums[size_t(top)]) : 0;
}

qint64 TGdiDevice::TImpl::ClipUnits(const QRectF& bounds, bool made) const {
    if (Measuring || !S.Clipped || !S.ClipRowSpans || !Finite(bounds))
        return 0;
    // Qt lays out the spans of every row of a clip of more than one
    // rectangle when it is set on the painter (ApplyClip, the first drawing
    // after a change or a restore), however little is drawn under it.
    const qint64 laidOut = made && !ClipApplied ? TMetafileBudget::PixelUnits(double(S.ClipRowSpans->back()),
                                                                             TMetafileBudget::ClipMadeSpansPerUnit)
                                                : 0;
    return laidOut + TMetafileBudget::PixelUnits(ClipSpansWithin(bounds), TMetafileBudget::ClipSpansPerUnit);
}

qint64 TGdiDevice::TImpl::TexturedClipUnits(const QRectF& bounds, double perUnit) const {
    const QRectF within = bounds.normalized().intersected(Picture);
    const double spans = within.isValid() ? ClipSpansInRow(within.top(), within.bottom()) : 0;
    if (!(spans > 0))
        return 0;
    // Each row is drawn in as many pieces as the spans it meets (those
    // within its share of the picture's width, and one more).
    const double pieces = std::min(spans, spans * within.width() / std::max(1.0, Picture.width()) + 1);
    return TMetafileBudget::PixelUnits(pieces * std::ceil(within.height()), perUnit);
}

bool TGdiDevice::TImpl::AntialiasedRop2() const {
    switch (S.Rop2) {
    case R2_XORPEN:
    case R2_NOT:
    case 9:  // R2_MASKPEN
    case 15: // R2_MERGEPEN
    case 4:  // R2_NOTCOPYPEN
        return false;
    default:
        return true;
    }
}

qint64 TGdiDevice::TImpl::HintUnits(bool antialiased) const {
    if (Measuring || !S.Clipped || antialiased || Aliased)
        return 0;
    // Laid out aliased now and antialiased again later: the clip's making
    // and its spans, each time, and the aliased scan converter's crossings.
    const qint64 once =
        S.ClipMakeUnits + (S.ClipRowSpans ? TMetafileBudget::PixelUnits(double(S.ClipRowSpans->back()),
                                                                        TMetafileBudget::ClipMadeSpansPerUnit)
                                          : 0);
    return 2 * once + S.ClipAliasedUnits;
}

double TGdiDevice::TImpl::ClipSpansInRow(double top, double bottom) const {
    if (Measuring || !S.Clipped || !S.ClipRowSpans || !std::isfinite(top) || !std::isfinite(bottom))
        return 0;
    const std::vector<qint64>& sums = *S.ClipRowSpans;
    const qint64 rows = qint64(sums.size()) - 1;
    const qint64 from = qint64(std::clamp(std::floor(std::min(top, bottom)), 0.0, double(rows)));
    const qint64 to = qint64(std::clamp(std::ceil(std::max(top, bottom)) + 1, 0.0, double(rows)));
    return to > from ? double(sums[size_t(to)] - sums[size_t(from)]) / double(to - from) : 0;
}

qint64 TGdiDevice::TImpl::ShadedClipUnits(const QRect& pixels) const {
    // Each row crosses the clip's spans to its end, and is drawn in as many
    // pieces as the spans it meets (those within its share of the picture's
    // width, and one more).
    const double spans = ClipSpansInRow(pixels.top(), pixels.bottom());
    if (!(spans > 0))
        return ClipUnits(pixels);
    const double pieces = std::min(spans, spans * pixels.width() / std::max(1.0, Picture.width()) + 1);
    return ClipUnits(pixels) +
           TMetafileBudget::PixelUnits(pieces * pixels.height(), TMetafileBudget::ShadedClipSpansPerUnit);
}

double TGdiDevice::TImpl::CurveSegments(QPointF from, QPointF c1, QPointF c2, QPointF to) {
    const double bend = std::max(Length(from - 2 * c1 + c2), Length(c1 - 2 * c2 + to));
    return std::clamp(std::ceil(std::sqrt(std::isfinite(bend) ? bend : 1e12)) + 1, 1.0, 1e6);
}

qint64 TGdiDevice::TImpl::Segments(const QPainterPath& path) const {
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

template <typename TEdgeF, typename TPointF>
void TGdiDevice::TImpl::Walk(const QPainterPath& path, bool close, TEdgeF f, TPointF g) {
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

double TGdiDevice::TImpl::LengthWithin(const QPainterPath& path, const QRectF& within) {
    double length = 0;
    Walk(
        path, false,
        [&](QPointF a, QPointF b, double, double share) { length += share * ClippedLength(a, b, within); },
        [](QPointF, QPointF, QPointF) {});
    return length;
}

double TGdiDevice::TImpl::FilledPixels(const QPainterPath& path) const {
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

bool TGdiDevice::TImpl::RasterWalksFar(const QRectF& reach) {
    // Qt's outline of a shape reaching beyond its raster's fixed point is
    // first clipped to the picture.
    constexpr double limit = TMetafileBudget::RasterCoordLimit;
    return reach.left() >= -limit && reach.right() <= limit && reach.top() >= -limit &&
           reach.bottom() <= limit && reach.width() <= limit && reach.height() <= limit;
}

void TGdiDevice::TImpl::RasterEdge(QPointF a, QPointF b, double segments, double pieces, double share) const {
    if (pieces == 0)
        pieces = segments;
    // Qt walks the whole edge in each band it reaches into (the rows beyond
    // the picture one by one, the columns beyond its sides each), but an
    // upright one. A level edge of a curve's control polygon stands for
    // pieces of the curve that are nearly level, not level: walked so.
    const double dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    if (Raster.WalksFar() && (dy > 0 || pieces > 1) && std::lround(a.x() * 64) != std::lround(b.x() * 64) &&
        std::isfinite(dx) && std::isfinite(dy)) {
        const QRectF box = Picture.adjusted(-1, 0, 1, 0);
        double rows = 0, columns = 0;
        const double inside = ClippedLength(a, b, box), length = Length(b - a);
        if (inside > 0 && length > 0) {
            rows = dy * inside / length;
            columns = dx * inside / length;
        }
        const double whole =
            share * ((dy + TMetafileBudget::SlantedStepCells * std::min(dx, dy)) / TMetafileBudget::FarRowsPerUnit +
                     dx / TMetafileBudget::FarCellsPerUnit);
        const double far =
            share * ((dy - rows + TMetafileBudget::SlantedStepCells * std::min(dx - columns, dy - rows)) /
                         TMetafileBudget::FarRowsPerUnit +
                     (dx - columns) / TMetafileBudget::FarCellsPerUnit);
        // In pieces (a curve's, a dash's) a band walks whole only those at
        // its ends, and those within its rows: all of a flat curve's, whose
        // pieces share a band's rows (an ellipse squashed 50,000 times wider
        // than high, reaching millions of pixels beside the picture: 0.5 s
        // a fill, where a band was charged two of its 1,700 pieces).
        const double band = std::max(double(TMetafileBudget::RasterBandRows),
                                     Picture.height() / TMetafileBudget::RasterBands);
        const double inBand = pieces > 1 ? std::min(1.0, std::max(2 / pieces, band / dy)) : 1;
        Raster.Far(a.y(), dy > 0 ? b.y() : a.y() + 1, std::min(far, whole * inBand));
    }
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

qint64 TGdiDevice::TImpl::FillUnits(const QPainterPath& path, bool byTheBrush, bool clip) const {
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
    Raster.Start(Picture.height(), RasterWalksFar(path.controlPointRect()));
    Walk(
        path, true,
        [&](QPointF a, QPointF b, double segments, double share) { RasterEdge(a, b, segments, 0, share); },
        [](QPointF, QPointF, QPointF) {});
    const qint64 raster = RasterUnits();
    // A narrow shape's rows cost more than its pixels say.
    if (!clip)
        units = std::max(units, qint64(Raster.Swept()) * TMetafileBudget::SweptRowUnits);
    return pattern + units + raster;
}

qint64 TGdiDevice::TImpl::WideUnits(const QPainterPath& path, const QPen& pen, double width) const {
    const QRectF reach = Picture.adjusted(-width, -width, width, width);
    const double length = LengthWithin(path, reach);
    const double ends = std::min(width * width, Picture.width() * Picture.height());
    const qint64 area = PixelsCost(length * width);
    const double half = width / 2;
    if (pen.style() != Qt::SolidLine) {
        const bool roundEnds = pen.capStyle() == Qt::RoundCap;
        std::vector<double> pattern; // the dashes and gaps, in pixels
        double period = 0;
        for (qreal dash : pen.dashPattern()) {
            pattern.push_back(std::max(0.1, dash * width));
            period += pattern.back();
        }
        if (pattern.size() < 2)
            pattern = {std::max(period, 1.0), 0.0};
        const double pairs = double(pattern.size() / 2);
        double dashes = 0;
        Walk(
            path, false,
            [&](QPointF a, QPointF b, double, double share) {
                dashes += std::ceil(share * Length(b - a) / std::max(period, 0.1) * pairs);
            },
            [](QPointF, QPointF, QPointF) {});
        dashes = std::min(dashes, 1e12);
        // Lines each a figure of its own (the path's elements a move and a
        // line in turn), ends not round: Qt's line rasteriser draws each
        // dash alone, its two sides and two ends, and each dash crosses the
        // clip's spans of its own rows.
        if (!roundEnds && EachALine(path)) {
            double clip = 0;
            Raster.Start(Picture.height(), false);
            Walk(
                path, false,
                [&](QPointF a, QPointF b, double, double share) {
                    const double l = share * Length(b - a), n = std::ceil(l / std::max(period, 0.1) * pairs);
                    const QPointF normal =
                        l > 0 ? QPointF(-(b - a).y(), (b - a).x()) * (half / l) : QPointF(0, half);
                    RasterEdge(a + normal, b + normal, n / 2, n, share);
                    RasterEdge(a - normal, b - normal, n / 2, n, share);
                    // A dash's rows: its length down and its width.
                    const double rows = std::abs((b - a).y()) / std::max(n, 1.0) + width + 1;
                    clip += n * rows *
                            ClipSpansInRow(std::min(a.y(), b.y()) - half, std::max(a.y(), b.y()) + half);
                },
                [](QPointF, QPointF, QPointF) {});
            return area + qint64(dashes) * TMetafileBudget::DashUnits + RasterUnits() +
                   TMetafileBudget::PixelUnits(std::min(clip, 1e15), TMetafileBudget::ClipSpansPerUnit);
        }
        // Otherwise Qt's dasher makes each dash a figure of its own (the
        // stroker's work for each, and for each piece of its round ends) and
        // the whole is filled as one shape, the dashes' sides and ends its
        // edges, so that many dashes in the same rows make long lists of
        // cells there. Beyond what the budget can still pay for, the dashes
        // alone refuse it.
        const double endSegments = roundEnds ? std::ceil(std::sqrt(width)) + 1 : 1;
        const qint64 made =
            qint64(dashes) * TMetafileBudget::StrokerUnits * (roundEnds ? 1 + 2 * qint64(endSegments) : 1);
        if (made >= Budget.Limit() - Budget.Used())
            return area + made;
        const QRectF reachable = Picture.adjusted(-width, -width, width, width);
        Raster.Start(Picture.height(),
                     RasterWalksFar(path.controlPointRect().adjusted(-width, -width, width, width)));
        Walk(
            path, false,
            [&](QPointF a, QPointF b, double, double share) {
                const double chord = Length(b - a), l = share * chord;
                if (!(l > 0) || !std::isfinite(l) || ClippedLength(a, b, reachable) <= 0)
                    return;
                const QPointF along = (b - a) / chord, normal = QPointF(-along.y(), along.x()) * half;
                double at = 0;
                for (size_t k = 0; at < l; ++k) {
                    const double step = pattern[k % pattern.size()];
                    if (k % 2 == 0) {
                        const QPointF from = a + along * at, to = a + along * std::min(l, at + step);
                        if (reachable.intersects(
                                QRectF(from, to).normalized().adjusted(-half, -half, half, half))) {
                            RasterEdge(from + normal, to + normal, 1);
                            RasterEdge(to + normal, to - normal, endSegments);
                            RasterEdge(to - normal, from - normal, 1);
                            RasterEdge(from - normal, from + normal, endSegments);
                        }
                    }
                    at += std::max(step, 0.1);
                }
            },
            [](QPointF, QPointF, QPointF) {});
        return area + made + RasterUnits();
    }
    // Straight lines each a figure of their own, ends not round: Qt's line
    // rasteriser, each line clipped to the picture first.
    if (pen.capStyle() != Qt::RoundCap && EachALine(path))
        return area + TMetafileBudget::PixelUnits(length, TMetafileBudget::WideLinePixelsPerUnit);
    const bool mitred = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
    const double joinSegments = pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap
                                    ? std::ceil(std::sqrt(width)) + 1
                                    : 2;
    double points = 0, arcs = 0;
    const bool round = pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap;
    // A miter's point reaches as far as the limit lets it.
    const double miter = mitred ? half * std::max(1.0, pen.miterLimit()) : width;
    Raster.Start(Picture.height(),
                 RasterWalksFar(path.controlPointRect().adjusted(-miter, -miter, miter, miter)));
    Walk(
        path, false,
        [&](QPointF a, QPointF b, double segments, double share) {
            const double l = Length(b - a);
            const QPointF normal = l > 0 ? QPointF(-(b - a).y(), (b - a).x()) * (half / l) : QPointF(0, half);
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

bool GdiParts::EachALine(const QPainterPath& path) {
    // Qt's lines: the elements a move and a line in turn.
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).type != (i % 2 ? QPainterPath::LineToElement : QPainterPath::MoveToElement))
            return false;
    return path.elementCount() >= 2;
}

bool TGdiDevice::TImpl::QtClipsOutline(const QPainterPath& outline, const QPen& pen, double width) {
    return width <= 1 || (pen.capStyle() != Qt::RoundCap && EachALine(outline));
}

qint64 TGdiDevice::TImpl::StrokedSegments(const QPainterPath& outline, const QPen& pen, double width) const {
    // Two sides of each segment, and at each point a join (an arc's pieces
    // for a round one).
    const bool round = pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap;
    const double joins = round ? std::ceil(std::sqrt(width)) + 1 : 2;
    return qint64(std::min(2 * double(Segments(outline)) + double(outline.elementCount()) * joins, 1e15));
}

qint64 TGdiDevice::TImpl::StrokerUnitsOf(const QPainterPath& outline, const QPen& pen) {
    const bool round = pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap;
    return qint64(std::min(double(outline.elementCount()) * (round ? 2 : 1), 1e13)) *
           TMetafileBudget::StrokerUnits;
}

qint64 TGdiDevice::TImpl::CostOf(const QPainterPath& path, bool filled, const QPen* pen, double width,
                                 bool box) const {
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
        double level = 0, length = 0, steep = 0, walked = 0;
        Walk(
            path, false,
            [&](QPointF a, QPointF b, double, double share) {
                const double l = share * ClippedLength(a, b, within);
                const bool across = std::abs(b.y() - a.y()) <= std::abs(b.x() - a.x());
                (across ? length : steep) += l;
                if (a.y() == b.y() && (box || a.y() == std::floor(a.y())))
                    level += l;
                // Under a clip of many spans a row, each pixel of a line
                // going across crosses the spans of its row, and each row
                // of one going down (every segment's rows, not once for the
                // shape's).
                if (l > 0)
                    walked += l * ClipSpansInRow(a.y(), b.y());
            },
            [](QPointF, QPointF, QPointF) {});
        // A styled pen's dashes (its gaps drawn too in the opaque mode).
        const bool styled = pen->style() != Qt::SolidLine;
        const qint64 stroke = TMetafileBudget::PixelUnits(length, TMetafileBudget::StrokePixelsPerUnit) +
                              TMetafileBudget::PixelUnits(steep, TMetafileBudget::SteepStrokePixelsPerUnit) +
                              TMetafileBudget::PixelUnits(level, TMetafileBudget::LevelStrokePixelsPerUnit);
        const qint64 clip =
            TMetafileBudget::PixelUnits(std::min(walked, 1e15), TMetafileBudget::ClipWalkPixelSpansPerUnit);
        return units + (styled ? stroke * 7 / 5 + clip * 2 : stroke + clip);
    }
    return units + WideUnits(path, *pen, width);
}

qint64 TGdiDevice::TImpl::StateBytes(const TState& state) {
    constexpr qint64 Element = sizeof(QPainterPath::Element);
    qint64 bytes = sizeof(TState) + state.Path.elementCount() * Element +
                   qint64(state.ClipRegion.rectCount()) * qint64(sizeof(QRect));
    for (const QPainterPath& path : state.ClipPaths)
        bytes += path.elementCount() * Element;
    if (state.ClipRowSpans)
        bytes += qint64(state.ClipRowSpans->size() * sizeof(qint64));
    return bytes;
}

} // namespace Metafile
