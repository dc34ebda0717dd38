#pragma once
// The two-colour gradient fill of welcome pages, dialog headers and popups.

#include "foundation/base/ovColors.h"

class QPainter;
class QRect;

// Fills the rectangle from the first colour to the second (system colours
// resolved first) in 255 steps, step i of colour from + MulDiv(i, to - from,
// 254) per channel. Styles: 0 vertical bands, left to right; 5 horizontal
// bands, top to bottom (band i ends at MulDiv(i + 1, extent, 255)); 1, 2
// and 3 nested rectangles, rounded rectangles or ellipses shrinking inward
// one pixel a step; 4 a sweep of 360 one-degree slices from the first colour
// to the second and back. Other styles draw nothing.
void FillGradientRect(QPainter& canvas, TColor fromColor, TColor toColor, const QRect& rect, int style);
