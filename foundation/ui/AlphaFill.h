#pragma once
// Translucent painting over whatever lies beneath: the current-verse marks
// of the Bible view and the verse list over a background picture, the
// flash header's faint copy of the text under it, and the highlight of the
// book view's marked tabs.

#include "foundation/base/ovColors.h"

class QImage;
class QPainter;
class QRect;

// Blends the source onto the target pixel by pixel, for blue, green and red:
// target + alpha x (source - target) / 256 + bias, clamped to 0..255, the
// division rounding down (the sum is written (alpha x source + (256 - alpha)
// x target) / 256, never negative). alpha is the source's weight, 0..256.
// The target becomes opaque ARGB32; only the area both images cover is
// blended.
void AlphaBlendConstant(QImage& target, const QImage& source, int alpha, int bias);

// Fills the rectangle with the colour (a system colour resolved first) so
// that what the canvas already shows there stays visible: the colour's HLS
// lightness (0..240) is the weight of the pixels beneath, so black covers
// them and white only lightens them. The caller's clip limits the painted
// pixels. clNone paints nothing.
void AlphaFillRect(QPainter& canvas, const QRect& rect, TColor color);

// Draws the picture, with the alpha of its own pixels, over what the canvas
// shows in the rectangle, and blends that onto the canvas with the weight
// alpha (0..256) as AlphaBlendConstant does.
void AlphaBlendPicture(QPainter& canvas, const QRect& rect, const QImage& picture, int alpha);
