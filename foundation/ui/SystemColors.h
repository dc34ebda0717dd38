#pragma once
// System colours on screen: the stored colour values become QColor here, and
// the system colours of foundation/base/ovColors.h resolve through the
// application's palette once InstallPaletteColorResolver has run.

#include "foundation/base/ovColors.h"

class QColor;

// Makes the colour module read system colours from the application's
// palette (read at each call, so a changed palette counts at once). Indexes
// the palette has no role for keep the previous resolver's answer. Once, at
// start-up, after the application object exists.
void InstallPaletteColorResolver();

// The palette role's colour for a system colour index; false for an index
// without one.
bool PaletteSystemColor(int index, TColor& color);

// The colour, a system colour resolved first; clNone and clDefault give an
// invalid QColor.
QColor ToQColor(TColor color);
// The stored value of a colour; an invalid QColor gives clNone.
TColor FromQColor(const QColor& color);

// The contrast ratio of two colours, 1 (alike) to 21 (black and white): the
// lighter relative luminance + 0.05 over the darker one's + 0.05 (sRGB).
double ContrastRatio(const QColor& a, const QColor& b);
// The colour wanted for text on the background when it can be read there
// (a contrast ratio of at least 3, as for bold or large text), else the
// fallback. A palette's highlight colour is a background first; a skin may
// make it pale.
QColor ReadableTextColor(const QColor& wanted, const QColor& background, const QColor& fallback);
