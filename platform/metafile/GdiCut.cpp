// Shapes reaching far beyond the picture cut to it before Qt fills them
// (TGdiDevice::TImpl::CutToRect). Qt's rasteriser walks an edge whole in
// every band of rows it reaches into, beyond the picture too, so what lies
// far beyond is replaced by edges along a rectangle a few pixels around
// the picture; and the cut changes no pixel within the picture. What Qt
// makes of a shape there is the sum of what each edge of the polygon it
// fills (its curves flattened, its points in 64ths of a pixel) puts into
// the picture's cells, and, for each row, the cover of what lies left of
// the picture. So every edge that comes near the picture is handed to Qt
// as Qt would have it, its curve's pieces flattened as Qt flattens them
// and its points where they were, and only what stays away from the
// picture is replaced, by edges that wind round it as the shape did. An
// edge cut where it crosses the rectangle would be another line by a
// 128th of a pixel at its new end, and its antialiased pixels a level or
// two off within the picture.

#include "platform/metafile/GdiDeviceImpl_p.h"

#include <array>
#include <cmath>
#include <numeric>

namespace Metafile {

using namespace GdiParts;

namespace CutParts {
namespace {

// An edge within so many pixels of the picture is handed to Qt as it is;
// the rest is clipped to the picture grown by BoxPixels, beyond them.
constexpr double NearPixels = 2;
constexpr double BoxPixels = 4;

// Qt's flattening of a curve that it fills (QOutlineMapper's, its QBezier
// halved until both control points lie within a quarter of a pixel of the
// chord, scaled by its length, at most 9 times; a curve wholly beside the
// device a line to its end), to the double: the pieces handed on are the
// pieces Qt would make.
struct TCurve {
    double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
};

std::pair<TCurve, TCurve> Split(const TCurve& c) {
    const auto mid = [](double a, double b) { return (a + b) * .5; };
    const double x12 = mid(c.X1, c.X2), y12 = mid(c.Y1, c.Y2), x23 = mid(c.X2, c.X3), y23 = mid(c.Y2, c.Y3),
                 x34 = mid(c.X3, c.X4), y34 = mid(c.Y3, c.Y4);
    const double x1223 = mid(x12, x23), y1223 = mid(y12, y23), x2334 = mid(x23, x34), y2334 = mid(y23, y34);
    const double xm = mid(x1223, x2334), ym = mid(y1223, y2334);
    return {{c.X1, c.Y1, x12, y12, x1223, y1223, xm, ym}, {xm, ym, x2334, y2334, x34, y34, c.X4, c.Y4}};
}

template <typename TPointF>
void FlattenAsQt(const TCurve& curve, const QRectF& device, TPointF point) {
    const QPointF end(curve.X4, curve.Y4);
    if (!device.contains(end)) {
        const double xs[] = {curve.X1, curve.X2, curve.X3, curve.X4},
                     ys[] = {curve.Y1, curve.Y2, curve.Y3, curve.Y4};
        double left = xs[0], right = xs[0], top = ys[0], bottom = ys[0];
        for (int i = 1; i < 4; ++i) {
            if (xs[i] < left)
                left = xs[i];
            else if (xs[i] > right)
                right = xs[i];
            if (ys[i] < top)
                top = ys[i];
            else if (ys[i] > bottom)
                bottom = ys[i];
        }
        if (!QRectF(left, top, right - left, bottom - top).intersects(device)) {
            point(end);
            return;
        }
    }
    std::array<TCurve, 10> curves;
    std::array<int, 10> levels;
    curves[0] = curve;
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        TCurve& b = curves[size_t(top)];
        const double y4y1 = b.Y4 - b.Y1, x4x1 = b.X4 - b.X1;
        double l = std::abs(x4x1) + std::abs(y4y1), d;
        if (l > 1.) {
            d = std::abs(x4x1 * (b.Y1 - b.Y2) - y4y1 * (b.X1 - b.X2)) +
                std::abs(x4x1 * (b.Y1 - b.Y3) - y4y1 * (b.X1 - b.X3));
        } else {
            d = std::abs(b.X1 - b.X2) + std::abs(b.Y1 - b.Y2) + std::abs(b.X1 - b.X3) + std::abs(b.Y1 - b.Y3);
            l = 1.;
        }
        if (d < 0.25 * l || levels[size_t(top)] == 0) {
            point(QPointF(b.X4, b.Y4));
            --top;
        } else {
            const auto [first, second] = Split(b);
            curves[size_t(top) + 1] = first;
            curves[size_t(top)] = second;
            levels[size_t(top) + 1] = --levels[size_t(top)];
            ++top;
        }
    }
}

// A point in Qt's 64ths of a pixel, as its outline mapper rounds it.
struct TFixed {
    qint64 X = 0, Y = 0;
};
constexpr double MostFixed = 4e15; // beyond, a point is not rounded here

bool ToFixed(QPointF p, TFixed& out) {
    const double x = p.x() * 64, y = p.y() * 64;
    if (!(std::abs(x) < MostFixed) || !(std::abs(y) < MostFixed))
        return false;
    out = {qRound64(x), qRound64(y)};
    return true;
}

// A stage of the polygon's clipping against one side of the rectangle
// (Sutherland and Hodgman's, a point at a time), which keeps an edge that
// comes near the picture whole: where it leaves the side, its far end is
// kept and the polygon comes back from it square to the side, then along
// the side; where it comes in, the polygon goes out to its far end so
// first. Such a way out and back lies beyond the side and winds round
// nothing within it; square to the side and along it, its edges are level
// or upright, which Qt's rasteriser walks only within the picture's rows.
struct TStage {
    int Side = 0; // left, right, top, bottom
    double At = 0;
    bool Any = false;
    QPointF First, Previous;
    bool Inside(QPointF p) const {
        switch (Side) {
        case 0:
            return p.x() >= At;
        case 1:
            return p.x() <= At;
        case 2:
            return p.y() >= At;
        default:
            return p.y() <= At;
        }
    }
    // The point of the side's line across from p.
    QPointF Across(QPointF p) const { return Side < 2 ? QPointF(At, p.y()) : QPointF(p.x(), At); }
    QPointF Crossing(QPointF a, QPointF b) const {
        if (Side < 2) {
            const double t = (At - a.x()) / (b.x() - a.x());
            return QPointF(At, a.y() + (b.y() - a.y()) * t);
        }
        const double t = (At - a.y()) / (b.y() - a.y());
        return QPointF(a.x() + (b.x() - a.x()) * t, At);
    }
};

class TShapeCut {
public:
    TShapeCut(const QRectF& r, QPainterPath& out) : FOut(out) {
        const double at[4] = {r.left(), r.right(), r.top(), r.bottom()};
        for (int i = 0; i < 4; ++i) {
            FStages[size_t(i)].Side = i;
            FStages[size_t(i)].At = at[i];
        }
    }
    // The next point, and whether the edge reaching it is kept whole (not
    // asked of a figure's first point).
    void Point(QPointF p, bool kept) { Feed(0, p, kept); }
    // The figure closed by an edge from its last point to its first.
    void Close(bool kept) { CloseFrom(0, kept); }

private:
    void Feed(int stage, QPointF p, bool kept) {
        if (stage == 4) {
            if (FPoints == 0)
                FOut.moveTo(p);
            else if (p.x() != FLast.x() || p.y() != FLast.y())
                FOut.lineTo(p);
            else
                return;
            FLast = p;
            ++FPoints;
            return;
        }
        TStage& s = FStages[size_t(stage)];
        if (!s.Any) {
            s.Any = true;
            s.First = s.Previous = p;
            if (s.Inside(p))
                Feed(stage + 1, p, false);
            return;
        }
        const QPointF a = s.Previous;
        s.Previous = p;
        Edge(stage, a, p, kept);
    }
    // The edge a to b through the stage: what it hands on.
    void Edge(int stage, QPointF a, QPointF b, bool kept) {
        const TStage& s = FStages[size_t(stage)];
        const bool in = s.Inside(a), goesIn = s.Inside(b);
        if (in && goesIn) {
            Feed(stage + 1, b, kept);
        } else if (in) {
            const QPointF x = s.Crossing(a, b);
            if (kept) {
                Feed(stage + 1, b, true);
                Feed(stage + 1, s.Across(b), false);
            }
            Feed(stage + 1, x, false);
        } else if (goesIn) {
            const QPointF x = s.Crossing(a, b);
            Feed(stage + 1, x, false);
            if (kept) {
                Feed(stage + 1, s.Across(a), false);
                Feed(stage + 1, a, false);
            }
            Feed(stage + 1, b, kept);
        }
    }
    void CloseFrom(int stage, bool kept) {
        if (stage == 4) {
            if (FPoints >= 3)
                FOut.closeSubpath();
            FPoints = 0;
            return;
        }
        TStage& s = FStages[size_t(stage)];
        bool handed = false; // whether the closing edge handed on is kept
        if (s.Any) {
            const bool in = s.Inside(s.Previous), goesIn = s.Inside(s.First);
            if (in && goesIn) {
                handed = kept; // to its first point, handed on first
            } else if (in) {
                const QPointF x = s.Crossing(s.Previous, s.First);
                if (kept) {
                    Feed(stage + 1, s.First, true);
                    Feed(stage + 1, s.Across(s.First), false);
                }
                Feed(stage + 1, x, false);
            } else if (goesIn) {
                Feed(stage + 1, s.Crossing(s.Previous, s.First), false);
                if (kept) {
                    Feed(stage + 1, s.Across(s.Previous), false);
                    Feed(stage + 1, s.Previous, false);
                    handed = true;
                }
            }
        }
        s.Any = false;
        CloseFrom(stage + 1, handed);
    }

    std::array<TStage, 4> FStages;
    QPainterPath& FOut;
    QPointF FLast;
    qint64 FPoints = 0;
};

// An edge that comes near the picture, handed on whole, but for what lies
// far beyond: its ends are moved along it to where it still lies beyond
// the picture's rows or a row's width beside its columns, onto a point of
// Qt's 64ths of a pixel exactly on the line Qt rasterises (a line between
// two such points holds them every so many of its steps), so that every
// row of the picture sees the same crossings. From there the polygon goes
// on to the far end square, upright then level, beyond what the edge
// leaves behind (no row of the picture crossed there), to be cut.
class TNearEdge {
public:
    TNearEdge(const QRectF& picture, bool moved) : FPicture(picture), FMoved(moved) {}
    // Whether a to b comes near the picture.
    bool Near(QPointF a, QPointF b) const {
        double t0 = 0, t1 = 1;
        return ClipSegment(a, b, FPicture.adjusted(-NearPixels, -NearPixels, NearPixels, NearPixels), t0, t1);
    }
    // The points of the near edge a to b after a: where it starts within
    // (or none), where it ends (or b), and b after it when it ends short.
    template <typename TPointF>
    void Hand(QPointF a, QPointF b, TPointF point) const {
        TFixed fa, fb;
        if (!FMoved || !ToFixed(a, fa) || !ToFixed(b, fb) || (fa.X == fb.X && fa.Y == fb.Y)) {
            point(b, true);
            return;
        }
        const qint64 dx = fb.X - fa.X, dy = fb.Y - fa.Y;
        const qint64 steps = std::gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
        const qint64 sx = dx / steps, sy = dy / steps;
        // Beyond the rows by more than a pixel, or beside the columns by
        // more than a pixel and a row's width.
        const double across = dy == 0 ? 0 : std::abs(double(dx) / double(dy));
        const double gx = (NearPixels + 1 + across) * 64, gy = (NearPixels + 1) * 64;
        const QRectF reach(FPicture.left() * 64 - gx, FPicture.top() * 64 - gy,
                           FPicture.width() * 64 + 2 * gx, FPicture.height() * 64 + 2 * gy);
        const auto at = [&](qint64 k) { return QPointF(double(fa.X + k * sx), double(fa.Y + k * sy)); };
        double t0 = 0, t1 = 1;
        if (!ClipSegment(at(0), at(steps), reach, t0, t1)) {
            point(b, true);
            return;
        }
        const auto beyond = [&](qint64 k) { return !reach.contains(at(k)); };
        qint64 from = qint64(std::ceil(t0 * double(steps))) - 1,
               to = qint64(std::floor(t1 * double(steps))) + 1;
        for (int tries = 0; from > 0 && !beyond(from) && tries < 4; ++tries)
            --from;
        for (int tries = 0; to < steps && !beyond(to) && tries < 4; ++tries)
            ++to;
        if (from > 0 && beyond(from)) {
            const QPointF c = at(from) / 64;
            point(QPointF(c.x(), a.y()), false);
            point(c, false);
        }
        if (to < steps && beyond(to)) {
            const QPointF c = at(to) / 64;
            point(c, true);
            point(QPointF(c.x(), b.y()), false);
            point(b, false);
        } else {
            point(b, true);
        }
    }

private:
    QRectF FPicture;
    bool FMoved;
};

} // namespace
} // namespace CutParts

using namespace CutParts;

QPainterPath TGdiDevice::TImpl::CutToRect(const QPainterPath& path, const QRectF& picture, bool moveEnds) {
    QPainterPath out;
    out.setFillRule(path.fillRule());
    TShapeCut cut(picture.adjusted(-BoxPixels, -BoxPixels, BoxPixels, BoxPixels), out);
    const TNearEdge near(picture, moveEnds);
    const int count = path.elementCount();
    // The edges from the point at, each near one handed on whole.
    QPointF at;
    const auto edge = [&](QPointF to) {
        if (near.Near(at, to))
            near.Hand(at, to, [&](QPointF p, bool kept) { cut.Point(p, kept); });
        else
            cut.Point(to, false);
        at = to;
    };
    for (int i = 0; i < count;) {
        // A figure: [i, end), closed as Qt closes it.
        int end = i + 1;
        while (end < count && !path.elementAt(end).isMoveTo())
            ++end;
        const QPointF start = path.elementAt(i);
        at = start;
        cut.Point(start, false);
        for (int k = i + 1; k < end; ++k) {
            const QPainterPath::Element e = path.elementAt(k);
            if (e.type == QPainterPath::CurveToElement && k + 2 < end) {
                const QPointF c2 = path.elementAt(k + 1), to = path.elementAt(k + 2);
                FlattenAsQt({at.x(), at.y(), e.x, e.y, c2.x(), c2.y(), to.x(), to.y()}, picture, edge);
                k += 2;
                continue;
            }
            edge(e);
        }
        // The closing edge, handed on as the others; its last part closes.
        bool kept = false;
        if (at.x() != start.x() || at.y() != start.y()) {
            if (near.Near(at, start))
                near.Hand(at, start, [&](QPointF p, bool k) {
                    if (p.x() == start.x() && p.y() == start.y())
                        kept = k;
                    else
                        cut.Point(p, k);
                });
        }
        cut.Close(kept);
        i = end;
    }
    return out;
}

std::vector<TGdiDevice::TImpl::TDashedPiece> TGdiDevice::TImpl::CutDashed(const QPainterPath& outline,
                                                                          const QRectF& reach) {
    std::vector<TDashedPiece> pieces;
    // Every curve flattened in full, wherever it lies: its length counts.
    const QRectF everywhere(QPointF(-1e300, -1e300), QPointF(1e300, 1e300));
    QPointF at;
    double along = 0;  // the figure's length up to at
    bool open = false; // whether the last piece goes on from at
    const auto edge = [&](QPointF to) {
        const double length = Length(to - at);
        double t0 = 0, t1 = 1;
        if (length > 0 && ClipSegment(at, to, reach, t0, t1) && t0 < t1) {
            if (!open || t0 > 0) {
                pieces.push_back({QPainterPath(at + (to - at) * t0), along + length * t0});
            }
            pieces.back().Path.lineTo(t1 < 1 ? at + (to - at) * t1 : to);
            open = t1 >= 1;
        } else if (length > 0) {
            open = false;
        }
        along += length;
        at = to;
    };
    const int count = outline.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        if (e.isMoveTo()) {
            at = e;
            along = 0;
            open = false;
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < count) {
            const QPointF c2 = outline.elementAt(i + 1), to = outline.elementAt(i + 2);
            FlattenAsQt({at.x(), at.y(), e.x, e.y, c2.x(), c2.y(), to.x(), to.y()}, everywhere, edge);
            i += 2;
        } else {
            edge(e);
        }
    }
    return pieces;
}

} // namespace Metafile
