// A photo's Exif orientation: the rest of the input is a TIFF structure,
// read alone and inside the framing of each kind that carries it (a JPEG's
// APP1 "Exif\0\0" after its JFIF segment, a PNG's eXIf chunk before its
// data); the first byte's bit 0 cuts the framed bytes short by its other
// bits, bit 1 reads the whole input as a picture's bytes instead. An answer
// is one of the eight values; a sound framing gives the TIFF's own answer.
// Its cost is bounded by the headers before the picture's data.

#include "FuzzSupport.h"
#include "platform/metafile/PictureOrientation.h"

#include <QtEndian>

namespace {

using PictureHelper::TOrientation;

bool Valid(TOrientation orientation) {
    return int(orientation) >= 1 && int(orientation) <= 8;
}

QByteArray Big16(qsizetype value) {
    char field[2];
    qToBigEndian<quint16>(quint16(value), field);
    return QByteArray(field, 2);
}
QByteArray Big32(qsizetype value) {
    char field[4];
    qToBigEndian<quint32>(quint32(value), field);
    return QByteArray(field, 4);
}

QByteArray InJpeg(const QByteArray& tiff) {
    const QByteArray jfif("\xFF\xE0\x00\x10JFIF\0\1\1\0\0\1\0\1\0\0", 18);
    return QByteArray("\xFF\xD8", 2) + jfif + QByteArray("\xFF\xE1", 2) + Big16(2 + 6 + tiff.size()) +
           QByteArray("Exif\0\0", 6) + tiff + QByteArray("\xFF\xDA\x00\x02\xFF\xD9", 6);
}

QByteArray InPng(const QByteArray& tiff) {
    // The CRCs are not read.
    const QByteArray header = Big32(1) + Big32(1) + QByteArray("\x08\x02\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IHDR" + header + Big32(0) + Big32(tiff.size()) +
           "eXIf" + tiff + Big32(0) + Big32(0) + "IEND" + Big32(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray tiff(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int modes = data[0];
    if (modes & 2) {
        FUZZ_CHECK(Valid(PictureHelper::OrientationOf(tiff)));
        return 0;
    }
    // Framed whole, a 16-bit length holds it.
    if (tiff.size() > 60000)
        return 0;
    const TOrientation alone = PictureHelper::ExifOrientation(tiff);
    FUZZ_CHECK(Valid(alone));
    for (QByteArray framed : {InJpeg(tiff), InPng(tiff)}) {
        if (modes & 1) {
            framed.chop(std::min<qsizetype>(framed.size(), modes >> 2));
            FUZZ_CHECK(Valid(PictureHelper::OrientationOf(framed)));
        } else {
            FUZZ_CHECK(PictureHelper::OrientationOf(framed) == alone);
        }
    }
    return 0;
}
