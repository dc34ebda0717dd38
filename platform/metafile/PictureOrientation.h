#pragma once
// How a raster picture's stored pixels are turned to show upright: a
// photo's JPEG is often stored as the camera held it, with the Exif
// Orientation (TIFF tag 0x0112) saying how to turn it. JPEG carries it in
// an APP1 segment "Exif\0\0", PNG in an eXIf chunk; both hold a TIFF
// structure. Only the first IFD is read, only the segments or chunks before
// the picture's data are walked: the cost is bounded by those headers, and
// no IFD offset is followed, so none can loop. Every offset and count is
// checked against the bytes; anything that does not read soundly is
// upright (the picture shows as stored, as before).
//
// The picture helper turns what it decodes (PictureHelper::Answer): the
// natural size it tells, the size asked and a clip are the upright
// picture's. What writes a picture for other programs asks whether it is
// turned (Turns), since not every reader honours the tag.

#include <QByteArrayView>
#include <QImage>
#include <QRect>
#include <QSize>

namespace PictureHelper {

// The tag's values: the turn that shows the stored pixels upright.
enum class TOrientation : quint8 {
    Upright = 1,
    Mirrored = 2, // left and right swapped
    Turned180 = 3,
    Flipped = 4,     // top and bottom swapped
    Transposed = 5,  // across the diagonal from the top left
    Turned90 = 6,    // 90 degrees clockwise
    Transversed = 7, // across the diagonal from the top right
    Turned270 = 8,   // 270 degrees clockwise
};

// The orientation a TIFF structure's first IFD gives (its tag a SHORT,
// count 1, value 1 to 8); Upright without a sound one.
TOrientation ExifOrientation(QByteArrayView tiff);

// The orientation of a JPEG (its first APP1 "Exif\0\0" before the scan) or
// a PNG (its eXIf chunk before the image data); Upright for other bytes.
TOrientation OrientationOf(QByteArrayView data);

// Whether the picture shows otherwise than stored.
inline bool Turns(TOrientation orientation) {
    return orientation != TOrientation::Upright;
}
// Whether its sides swap (5 to 8).
bool SwapsSides(TOrientation orientation);

// The upright size of a picture stored at that size, or the stored size of
// one upright at that size: the sides swapped for 5 to 8.
QSize Turned(QSize size, TOrientation orientation);

// The rectangle of the stored pixels that shows as the rectangle of the
// upright picture of that size (both at one scale): what a clip of the
// upright picture is cut from.
QRect StoredRect(QRect upright, QSize uprightSize, TOrientation orientation);

// The stored pixels turned upright, in the image's format; null where its
// memory cannot be had. Mirrored in place where the image is not shared (a
// turn by 90 or 270 degrees needs a second image).
QImage Turned(QImage stored, TOrientation orientation);

} // namespace PictureHelper
