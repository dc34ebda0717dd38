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

// The natural size made to fit these (as a drawing without a size asked
// for is); invalid when the header gives none.
QSize BoundedNaturalSize(const QByteArray& data);

// Bytes beyond this are not drawn.
constexpr qsizetype MaxBytes = 64 * 1024 * 1024;

// What a metafile may hold to be drawn. Its records are counted before a
// converter sees them, and one beyond any of these bounds is not drawn (a
// null image, as for a damaged one): each keeps the drawing within about a
// second on an ordinary machine and its memory within a few times its size.
//
// Records of any kind: the cheapest cost the converters well under a
// microsecond each.
constexpr qint64 MaxRecords = 1'000'000;
// Saved states held at once that a later restore takes back (a save that
// none takes back changes nothing drawn and is not given to libwmf), and a
// WMF's objects held at once: libwmf keeps one list of all it has allocated
// and searches it for every block it frees, so each record costs in
// proportion to what is held. No real drawing nests its saved states this
// deep or holds this many pens, brushes and fonts at once.
constexpr int MaxSaveDepth = 64;
constexpr int MaxObjects = 4096;
// Save and restore records: libemf2svg keeps about 200 bytes for every save
// until it ends, and each costs libwmf a copy of its whole state.
constexpr qint64 MaxSaveRecords = 100'000;
// The drawing cost: a record that draws (lines, shapes, paths, regions, text,
// clipping) costs 1 and 1 more for every 32 bytes it holds (about 8 points
// or 16 characters), one that draws a bitmap 1 and 1 more per 1024 bytes.
// Turned into SVG, parsed and painted, one unit takes some 20 to 50
// microseconds, by how much it covers.
constexpr qint64 MaxDrawingCost = 20'000;
// The painting cost, at the size the picture is drawn, after every
// transform, in pixels within the picture: a shape filled costs the pixels
// of its bounds; an outline OutlineWeight times the pixels of its bounds
// widened by its width; every straight edge, once for the filling and once
// for the outline, EdgeWeight times the pixels of its bounds (widened by the
// width) to a height of EdgeRows; a bitmap BitmapWeight times the pixels it
// lands on; a text the pixels of its bounds. Measured here: Qt's rasteriser
// fills large shapes at 1 to 3 pixels a nanosecond, but takes up to 100
// times as long a pixel for long shallow edges and outlines of round ends
// and joins, and some 8 ns a pixel to stretch a bitmap smoothly; at the
// bound the slowest of these take about a second.
constexpr double OutlineWeight = 4;
constexpr double EdgeWeight = 128;
constexpr double EdgeRows = 64;
constexpr double BitmapWeight = 8;
constexpr qint64 MaxPaintingCost = 2'500'000'000;

// The picture drawn on a transparent image of the given size; an empty size
// takes the natural size, else the size the converter gives. A null image
// when the bytes are no metafile, cannot be drawn (damaged) or hold more than
// the bounds above.
QImage Render(const QByteArray& data, QSize size = QSize());

} // namespace Metafile
