#include "platform/metafile/PictureOrientation.h"

#include <QTransform>
#include <QtEndian>
#include <cstring>

namespace PictureHelper {

namespace {

const uchar* BytesOf(QByteArrayView data) {
    return reinterpret_cast<const uchar*>(data.data());
}

// A TIFF structure's numbers in its byte order ("II" little, "MM" big).
struct TTiffOrder {
    bool Big = false;
    quint16 Short(const uchar* at) const {
        return Big ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
    }
    quint32 Long(const uchar* at) const {
        return Big ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    }
};

constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ShortType = 3;
constexpr qsizetype TiffHeaderBytes = 8, IfdEntryBytes = 12;

// A JPEG's APP1 "Exif\0\0" before its scan: the markers' segments walked
// by their lengths, each within the bytes.
TOrientation JpegOrientation(QByteArrayView data) {
    const uchar* at = BytesOf(data);
    const qsizetype size = data.size();
    qsizetype pos = 2; // after SOI
    for (;;) {
        if (pos >= size || at[pos] != 0xFF)
            return TOrientation::Upright;
        // Fill bytes before a marker.
        while (pos < size && at[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return TOrientation::Upright;
        const uchar marker = at[pos++];
        // Markers without a segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        // The scan, or the end: no Exif is read beyond.
        if (marker == 0xDA || marker == 0xD9 || pos + 2 > size)
            return TOrientation::Upright;
        const qsizetype length = qFromBigEndian<quint16>(at + pos);
        if (length < 2 || pos + length > size)
            return TOrientation::Upright;
        if (marker == 0xE1 && length >= 2 + 6 && std::memcmp(at + pos + 2, "Exif\0\0", 6) == 0)
            return ExifOrientation(data.sliced(pos + 2 + 6, length - 2 - 6));
        pos += length;
    }
}

// A PNG's eXIf chunk before its image data: the chunks walked by their
// lengths, each within the bytes.
TOrientation PngOrientation(QByteArrayView data) {
    const uchar* at = BytesOf(data);
    const qsizetype size = data.size();
    qsizetype pos = 8; // after the signature
    // A chunk: its length, type, data and CRC.
    while (pos + 12 <= size) {
        const quint32 length = qFromBigEndian<quint32>(at + pos);
        if (length > quint32(size - pos - 12))
            return TOrientation::Upright;
        const uchar* type = at + pos + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return TOrientation::Upright;
        if (std::memcmp(type, "eXIf", 4) == 0)
            return ExifOrientation(data.sliced(pos + 8, qsizetype(length)));
        pos += 12 + qsizetype(length);
    }
    return TOrientation::Upright;
}

} // namespace

TOrientation ExifOrientation(QByteArrayView tiff) {
    const uchar* at = BytesOf(tiff);
    const qsizetype size = tiff.size();
    if (size < TiffHeaderBytes)
        return TOrientation::Upright;
    TTiffOrder order;
    if (std::memcmp(at, "MM", 2) == 0)
        order.Big = true;
    else if (std::memcmp(at, "II", 2) != 0)
        return TOrientation::Upright;
    if (order.Short(at + 2) != 42)
        return TOrientation::Upright;
    // The first IFD, after the header; the ones after it are not read.
    const quint32 ifd = order.Long(at + 4);
    if (ifd < TiffHeaderBytes || ifd > quint32(size - 2))
        return TOrientation::Upright;
    const qsizetype count = order.Short(at + ifd);
    // The entries that lie within the bytes.
    const qsizetype within = (size - qsizetype(ifd) - 2) / IfdEntryBytes;
    for (qsizetype i = 0; i < std::min(count, within); ++i) {
        const uchar* entry = at + ifd + 2 + i * IfdEntryBytes;
        if (order.Short(entry) != OrientationTag)
            continue;
        if (order.Short(entry + 2) != ShortType || order.Long(entry + 4) != 1)
            return TOrientation::Upright;
        // A SHORT of count 1 lies in the first two bytes of the value.
        const quint16 value = order.Short(entry + 8);
        return value >= 1 && value <= 8 ? TOrientation(value) : TOrientation::Upright;
    }
    return TOrientation::Upright;
}

TOrientation OrientationOf(QByteArrayView data) {
    const uchar* at = BytesOf(data);
    if (data.size() >= 3 && at[0] == 0xFF && at[1] == 0xD8 && at[2] == 0xFF)
        return JpegOrientation(data);
    if (data.size() >= 8 && std::memcmp(at, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PngOrientation(data);
    return TOrientation::Upright;
}

bool SwapsSides(TOrientation orientation) {
    return orientation >= TOrientation::Transposed;
}

QSize Turned(QSize size, TOrientation orientation) {
    return SwapsSides(orientation) ? size.transposed() : size;
}

namespace {

// Whether the stored picture's columns, and its rows, run the other way
// than the upright picture's (after the sides are swapped, for 5 to 8).
bool FlipsAcross(TOrientation orientation) {
    return orientation == TOrientation::Mirrored || orientation == TOrientation::Turned180 ||
           orientation == TOrientation::Transversed || orientation == TOrientation::Turned270;
}
bool FlipsDown(TOrientation orientation) {
    return orientation == TOrientation::Turned180 || orientation == TOrientation::Flipped ||
           orientation == TOrientation::Turned90 || orientation == TOrientation::Transversed;
}

} // namespace

QRect StoredRect(QRect upright, QSize uprightSize, TOrientation orientation) {
    const QSize stored = Turned(uprightSize, orientation);
    // Edges as [first, past) in 64 bits: a clip may reach beyond the
    // picture on any side.
    qint64 left = upright.left(), right = qint64(upright.left()) + upright.width();
    qint64 top = upright.top(), bottom = qint64(upright.top()) + upright.height();
    if (SwapsSides(orientation)) {
        std::swap(left, top);
        std::swap(right, bottom);
    }
    if (FlipsAcross(orientation)) {
        const qint64 first = stored.width() - right;
        right = stored.width() - left;
        left = first;
    }
    if (FlipsDown(orientation)) {
        const qint64 first = stored.height() - bottom;
        bottom = stored.height() - top;
        top = first;
    }
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

QImage Turned(QImage stored, TOrientation orientation) {
    switch (orientation) {
    case TOrientation::Upright:
        break;
    case TOrientation::Mirrored:
        stored.mirror(true, false);
        break;
    case TOrientation::Turned180:
        stored.mirror(true, true);
        break;
    case TOrientation::Flipped:
        stored.mirror(false, true);
        break;
    case TOrientation::Turned90:
    case TOrientation::Transposed:
        stored = stored.transformed(QTransform().rotate(90));
        break;
    case TOrientation::Turned270:
    case TOrientation::Transversed:
        stored = stored.transformed(QTransform().rotate(270));
        break;
    }
    // The turned copy is this function's own: mirrored in place.
    if (orientation == TOrientation::Transposed || orientation == TOrientation::Transversed)
        stored.mirror(true, false);
    return stored;
}

} // namespace PictureHelper
