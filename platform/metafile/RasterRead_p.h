#pragma once
// The picture helper's own readers of raster pictures, for a picture asked
// at a size: PNG (libpng: every colour type and depth, interlaced too), GIF
// (its first frame, LZW read here), BMP and ICO (the rows of Dib_p.h) and
// progressive JPEG (libjpeg at a fraction of its blocks), each decoded a
// row at a time into the size asked (RasterScale_p.h), so that what a
// picture holds is bounded by that size, not its own (a progressive JPEG:
// libjpeg's coefficients of the whole picture besides). Their own size
// comes from the header alone. Pixels as Qt's readers decode them, made
// smaller or larger as QImage's smooth scaling makes them, to within a few
// levels. Everything read is checked against the bytes; the work is linear
// in the bytes and the pixels decoded, and a damaged picture is refused.

#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QRect>
#include <QSize>

namespace Metafile::Raster {

class TScaler;
class TRasterBudget;

enum class TType { Other, Png, Jpeg, Gif, Bmp, Ico };

// The kind of picture the bytes are as Qt's readers would take them: by
// the format's name where one is given (a name another kind's bytes carry
// is that kind, which refuses them, as Qt's reader does), else by the
// bytes. Other: a kind these readers leave to Qt's.
TType TypeOf(QByteArrayView data, const QByteArray& format);

struct THeader {
    QSize Size;          // invalid: the header is damaged
    bool Alpha = false;  // decoded with alpha (made premultiplied)
    bool Progressive = false; // a JPEG that needs its coefficients whole (not CMYK: Qt's reader reads that)
};
// What the header says, nothing decoded.
THeader HeaderOf(TType type, QByteArrayView data);

// What a PNG's reading took: the bytes handed to libpng, the rows (of its
// passes, where it is interlaced) it decoded.
struct TPngCounts {
    qint64 Bytes = 0;
    qint64 Rows = 0;
};

struct TDecoded {
    QImage Image; // null when refused
    TRefusal Refusal = TRefusal::None;
    bool OutOfMemory = false; // too complex: a step's memory could not be had
    TPngCounts Png; // of a PNG (an icon's too)
};
// The picture decoded at size (not empty), clip (in its pixels; empty: all
// of it) kept, its work charged to the budget (spent: too complex). memory:
// the most a step may hold beside the rows (a progressive JPEG's
// coefficients); more is too complex for want of memory. The header must
// have been read sound (HeaderOf).
TDecoded Decode(TType type, QByteArrayView data, const THeader& header, QSize size, QRect clip,
                TRasterBudget& budget, qint64 memory);

// The readers of libraries: each hands the picture's rows to the scaler,
// once for each band of it (a PNG's up to the last the band needs); None,
// else why it stopped (out of memory: too complex and *outOfMemory).
TRefusal ReadPng(QByteArrayView data, TScaler& scaler, bool* outOfMemory, TPngCounts* counts = nullptr);
// A progressive JPEG's scans are charged to the scaler's budget as libjpeg
// reads them (every block of the scan's components); coefficients of more
// than memory bytes are not made.
TRefusal ReadJpeg(QByteArrayView data, QSize size, TScaler& scaler, qint64 memory, bool* outOfMemory);
// The size libjpeg decodes the picture at for a size asked (a fraction of
// its blocks no smaller than the size).
QSize JpegDecodedSize(QSize own, QSize size);

// The reader of PNG's header: its size, and whether it has alpha (an alpha
// channel or tRNS) and is interlaced.
THeader PngHeader(QByteArrayView data, bool* interlaced = nullptr);
THeader JpegHeader(QByteArrayView data);

} // namespace Metafile::Raster
