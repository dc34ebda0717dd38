#pragma once
// Windows metafile pictures (".wmf", ".emf"): told apart by their headers,
// their size read from the header, and drawn into an image. libwmf (WMF) and
// libemf2svg (EMF) turn the records into SVG, which Qt's SVG renderer paints.
// Safe for any bytes; calls from several threads take turns.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace Metafile {

enum class TKind { None, Wmf, Emf };

// What the bytes are by their header: a WMF with or without the placeable
// header, an EMF, or none of these.
TKind KindOf(const QByteArray& data);

// The size the picture is meant to have on a 96-dpi screen: an EMF's frame
// (hundredths of a millimetre), a placeable WMF's bounding box in its units
// per inch. Invalid when the header gives none (a WMF without the placeable
// header) or the bytes are no metafile.
QSize NaturalSize(const QByteArray& data);

// The largest picture drawn: no side longer, no more pixels (a bigger size
// asked for is made smaller, keeping its proportions).
constexpr int MaxSide = 4096;
constexpr qint64 MaxPixels = 16LL * 1024 * 1024;

// The picture drawn on a transparent image of the given size; an empty size
// takes the natural size, else the size the converter gives. A null image
// when the bytes are no metafile or cannot be drawn (damaged).
QImage Render(const QByteArray& data, QSize size = QSize());

} // namespace Metafile
