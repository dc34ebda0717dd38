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
