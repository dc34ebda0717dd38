#pragma once
// The colour operations of the toolbar themes, over the stored colour values
// of foundation/base/ovColors.h (system colours resolve through the
// installed resolver, so tests pin them).

#include "foundation/base/ovColors.h"

namespace ThemeColors {

constexpr TColor SystemColor(int index) {
    return TColor(0x80000000u | uint32_t(index));
}
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clBlack = RGB(0, 0, 0);

// Each channel (A·W + B·(D − W) + D div 2) div D, D = 100 for W < 100, else 1000.
TColor Blend(TColor a, TColor b, int w);
// Each channel (A·W + B·(255 − W)) div 256.
TColor Mix(TColor a, TColor b, int w);
// C moved to the threshold distance from B when it lies closer (weighted RGB).
TColor Contrast(TColor c, TColor b, int threshold);
// (R·76 + G·150 + B·30) div 256.
int Intensity(TColor c);
// N added to each channel, clamped.
TColor Lighten(TColor c, int n);
// The colour the screen shows: on Linux's true-colour screens the resolved
// colour itself; none stays none.
TColor Nearest(TColor c);

} // namespace ThemeColors
