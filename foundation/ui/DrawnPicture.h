#pragma once
// Pictures drawn in code: a transparent canvas painted antialiased, so that
// icons and small pictures need no image files and stay sharp when scaled.

#include <functional>

class QIcon;
class QImage;
class QPainter;
class QSize;

namespace DrawnPicture {

using TDraw = std::function<void(QPainter&)>;

// A transparent picture of the size, drawn antialiased; one unit of the
// drawing is scale pixels.
QImage Image(const QSize& size, const TDraw& draw, double scale = 1);

// An icon drawn on a 16 x 16 grid, at 16 and at 32 pixels.
QIcon Icon(const TDraw& draw);

} // namespace DrawnPicture
