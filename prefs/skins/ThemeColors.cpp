#include "prefs/skins/ThemeColors.h"

#include <algorithm>
#include <cmath>

namespace ThemeColors {

namespace {

int Clamp(int v) {
    return std::clamp(v, 0, 255);
}

constexpr double WR = 0.764706, WG = 1.52941, WB = 0.254902;

double Distance(double r1, double g1, double b1, double r2, double g2, double b2) {
    const double dr = (r1 - r2) * WR, dg = (g1 - g2) * WG, db = (b1 - b2) * WB;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

} // namespace

TColor Blend(TColor a, TColor b, int w) {
    const TColor x = ColorToRGB(a), y = ColorToRGB(b);
    const int d = w < 100 ? 100 : 1000;
    const auto ch = [&](int p, int q) { return (p * w + q * (d - w) + d / 2) / d; };
    return RGB(ch(GetRValue(x), GetRValue(y)), ch(GetGValue(x), GetGValue(y)),
               ch(GetBValue(x), GetBValue(y)));
}

TColor Mix(TColor a, TColor b, int w) {
    const TColor x = ColorToRGB(a), y = ColorToRGB(b);
    const auto ch = [&](int p, int q) { return (p * w + q * (255 - w)) / 256; };
    return RGB(ch(GetRValue(x), GetRValue(y)), ch(GetGValue(x), GetGValue(y)),
               ch(GetBValue(x), GetBValue(y)));
}

TColor Contrast(TColor color, TColor background, int threshold) {
    const TColor c = ColorToRGB(color), b = ColorToRGB(background);
    const double cr = GetRValue(c), cg = GetGValue(c), cb = GetBValue(c);
    const double br = GetRValue(b), bg = GetGValue(b), bb = GetBValue(b);
    const double bDark = Distance(br, bg, bb, 0, 0, 0);
    double t = threshold;
    if (bDark < 220)
        t = threshold * (2 - bDark / 220);
    if (Distance(cr, cg, cb, br, bg, bb) > t)
        return c;
    const double cDark = Distance(cr, cg, cb, 0, 0, 0);
    // A colour no brighter than B goes towards black when B is at least the
    // threshold bright; a brighter one only when B is at least 442 − t bright.
    const bool towardsBlack = cDark <= bDark ? bDark >= t : bDark >= 442 - t;
    // The point on the line from the origin (black or white) through C at
    // distance t from B: solve |O + s·(C − O) − B| = t for s.
    const double o = towardsBlack ? 0 : 255;
    const double dr = (cr - o) * WR, dg = (cg - o) * WG, db = (cb - o) * WB;
    const double er = (o - br) * WR, eg = (o - bg) * WG, eb = (o - bb) * WB;
    const double qa = dr * dr + dg * dg + db * db;
    const double qb = 2 * (dr * er + dg * eg + db * eb);
    const double qc = er * er + eg * eg + eb * eb - t * t;
    double s = 0;
    if (qa > 0) {
        const double disc = std::max(0.0, qb * qb - 4 * qa * qc);
        // The root nearer the origin keeps the colour on the origin's side of B.
        s = (-qb - std::sqrt(disc)) / (2 * qa);
        if (s < 0)
            s = (-qb + std::sqrt(disc)) / (2 * qa);
    }
    const auto ch = [&](double v) { return Clamp(int(std::lround(o + s * (v - o)))); };
    return RGB(ch(cr), ch(cg), ch(cb));
}

int Intensity(TColor color) {
    const TColor c = ColorToRGB(color);
    return (GetRValue(c) * 76 + GetGValue(c) * 150 + GetBValue(c) * 30) / 256;
}

TColor Lighten(TColor color, int n) {
    const TColor c = ColorToRGB(color);
    return RGB(Clamp(GetRValue(c) + n), Clamp(GetGValue(c) + n), Clamp(GetBValue(c) + n));
}

TColor Nearest(TColor c) {
    return c == clNone ? clNone : ColorToRGB(c);
}

} // namespace ThemeColors
