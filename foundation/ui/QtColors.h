#pragma once
// Stored colours (foundation/ovColors.h) to and from QColor, at drawing.

#include "foundation/ovColors.h"

#include <QColor>

// System colours resolved first; clNone and clDefault give an invalid QColor.
inline QColor ToQColor(TColor color) {
    if (color == clNone || color == clDefault)
        return {};
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// An invalid QColor gives clNone.
inline TColor FromQColor(const QColor& color) {
    return color.isValid() ? RGB(color.red(), color.green(), color.blue()) : clNone;
}
