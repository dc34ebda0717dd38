#pragma once
// Device-independent bitmaps as metafile records carry them: a BITMAPINFO
// (BITMAPCOREHEADER, BITMAPINFOHEADER, its V4 and V5 forms) with its colour
// table, and the bits. 1, 4, 8, 16, 24 and 32 bits a pixel; uncompressed,
// run-length (RLE8, RLE4), bit fields, and JPEG or PNG read by Qt's readers;
// bottom-up and top-down; colours from the table or palette indices.
//
// Every size and count is checked against the bytes there: a damaged bitmap
// is a null image, and nothing in the header sets an allocation beyond what
// the bytes justify (an uncompressed bitmap holds at least a bit for every
// pixel); a compressed one, which may expand, is held to the largest picture
// (MaxSide, MaxPixels of Metafile.h), and so is every bitmap.

#include <QByteArrayView>
#include <QImage>

namespace Metafile {
class TMetafileBudget;
}

namespace Metafile::Dib {

// What a colour table holds (the usage field of the records).
enum TUsage : quint32 {
    RgbColours = 0,     // DIB_RGB_COLORS: colours
    PaletteColours = 1, // DIB_PAL_COLORS: 16-bit indices into the palette (the stock one here)
    MonoIndices = 2,    // DIB_PAL_INDICES: none; a 1-bit bitmap is black (0) and white (1)
};

// The bitmap whose BITMAPINFO lies at infoOffset (infoSize bytes) and whose
// bits lie at bitsOffset (bitsSize bytes) of the record, as EMF's records
// give them. Format_RGB32 (a 32-bit bitmap's fourth byte not read, as GDI's
// blits other than AlphaBlend leave it), or with alpha the bitmap as
// AlphaBlend with the source's own alpha takes it: only one of 32 bits a
// pixel (another is a null image), its alpha the fourth byte (the header's
// alpha mask where the colours are not in their usual places), its colours
// as they stand, taken as premultiplied: Format_ARGB32_Premultiplied whose
// colours may stand above their alpha (TGdiDevice::DrawImage adds such a
// pixel as GDI does). A run-length bitmap's pixels no run reaches, and a
// JPEG's or PNG's own alpha, are transparent either way. With a budget,
// its pixels are charged before the bitmap is made, and a null image is
// given when the budget cannot pay them.
QImage Decode(QByteArrayView record, quint64 infoOffset, quint64 infoSize, quint64 bitsOffset,
              quint64 bitsSize, quint32 usage, bool alpha = false, TMetafileBudget* budget = nullptr);

// The bitmap of a packed DIB: the BITMAPINFO and its colour table, then the
// bits (as WMF's records and brushes carry them).
QImage DecodePacked(QByteArrayView bytes, quint32 usage, bool alpha = false,
                    TMetafileBudget* budget = nullptr);

// Whether the BITMAPINFO at the offset holds its rows bottom-up (the first
// row of the bits the lowest of the picture), as a record's source
// rectangle counts them; false when it is no header.
bool BottomUp(QByteArrayView record, quint64 infoOffset, quint64 infoSize);

} // namespace Metafile::Dib
