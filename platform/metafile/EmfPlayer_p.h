#pragma once
// Inside the metafile library: the EMF player. It walks an EMF's records,
// each checked before it is read (a size of whole words within the bytes,
// libuemf's check of the record's own counts and offsets, every offset read
// within the record; one that fails is skipped), and plays each onto a
// TGdiDevice with GDI's meaning.
// A record it does not know, or knows and does not draw, is skipped as GDI
// skips it. Every record costs the budget a unit and the device charges
// what it draws; the play stops when the budget is spent.

#include <QByteArray>
#include <QRectF>

namespace Metafile {

class TGdiDevice;

// How a play ended: at the end record; at a bad header or where the records
// cannot be walked (a size beyond the bytes or of no whole words, no end
// record; what came before is drawn); or with the budget spent. A record
// that can be walked but not read is skipped.
enum class TEmfEnd { Ended, Damaged, Spent };

// The rectangle of the EMF's reference device, in its pixels, that fills the
// picture (the frame, else the bounds): the frame TGdiDevice maps onto the
// picture. Empty when the header gives none or the bytes are no EMF.
QRectF EmfFrame(const QByteArray& bytes);

// Plays the EMF's records onto the device (made with TGdiDevice::TStyle::Emf
// and EmfFrame()), from its header to its end record.
TEmfEnd PlayEmf(const QByteArray& bytes, TGdiDevice& device);

} // namespace Metafile
