#pragma once
// Inside the metafile library: the WMF player. It walks the records of a
// WMF (with or without the placeable header), each checked against its own
// size and the bytes there, and plays them onto a TGdiDevice; records it
// does not know, and those it knows but does not draw (escapes, palettes,
// flood fills, DRAWTEXT), are skipped as GDI skips what it cannot do.

#include "platform/metafile/GdiDevice_p.h"

#include <QByteArray>
#include <QRectF>

namespace Metafile::Wmf {

// Where a WMF's records begin and what frames its picture: a placeable
// WMF's bounding box in its units per inch, else the window its records set
// (origin and extent) before anything is drawn, else none (DrawnBounds).
struct TLayout {
    qsizetype Records = 0; // the offset of the first record
    QRectF Frame;          // invalid when the WMF gives none
    int UnitsPerInch = 0;  // 0 without the placeable header
    quint16 Objects = 0;   // the object table's size the header gives
};

// False when the bytes are no WMF.
bool Layout(const QByteArray& data, TLayout& layout);

// The extent of what the records draw, in device units (a WMF that sets no
// window: its logical units, in MM_TEXT a pixel each), for the frame of a
// WMF that gives none: the records played once onto a device that only
// measures, charged to the budget as a drawing's records and calls are (no
// pixels: none are drawn). Empty when nothing is
// drawn; false when the records cannot be walked or the budget is spent.
bool DrawnBounds(const QByteArray& data, const TLayout& layout, TMetafileBudget& budget, QRectF& bounds);

// Plays the records onto the device; false when a record is damaged (shorter
// than its own header, reaching beyond the bytes, or the bytes end before
// the end record) or the device's budget is spent.
bool Play(const QByteArray& data, const TLayout& layout, TGdiDevice& device);

} // namespace Metafile::Wmf
