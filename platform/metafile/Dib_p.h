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

#include <functional>
#include <memory>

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

// A bitmap file's picture (a BMP's, an icon's) read a row at a time, as
// Qt's bitmap reader reads it, for a reader that does not hold it whole:
// fields' bits shifted to 8, alpha only from a bit-field header's alpha
// mask (straight), a run-length bitmap's pixels no run reaches the first
// colour's, no JPEG or PNG inside. The bytes are not copied: they outlive
// it.
class TFileRows {
public:
    TFileRows();
    ~TFileRows();
    TFileRows(const TFileRows&) = delete;
    TFileRows& operator=(const TFileRows&) = delete;

    // The BITMAPINFO at the start of bytes and its bits at bitsOffset (or
    // after its colour table, where that ends later); rows: how many of the
    // header's rows the picture is (an icon's header counts its mask's
    // too), 0 for all; fourthByteAlpha: a BI_RGB bitmap of 32 bits has its
    // alpha there (an icon's). False for a damaged header or an uncompressed
    // bitmap whose bytes end before its rows.
    bool Open(QByteArrayView bytes, quint64 bitsOffset, qint64 rows = 0, bool fourthByteAlpha = false);
    QSize Size() const;
    bool Alpha() const;
    int BitCount() const;
    bool TopDown() const;
    bool RunLength() const;
    // Where the bits start, and the bytes of an uncompressed bitmap's rows
    // (an icon's mask follows them).
    quint64 BitsOffset() const;
    quint64 BitsSize() const;
    // The colour of a run-length bitmap's pixels no run reaches.
    QRgb Unreached() const;
    // Each row of the picture once, in the order its bits hold them (the
    // bottom one first for a bottom-up bitmap), as straight ARGB, a row no
    // run reached as null (all Unreached()); false for a run beyond the
    // bytes.
    bool Rows(const std::function<void(int y, const QRgb* pixels)>& each) const;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

} // namespace Metafile::Dib

