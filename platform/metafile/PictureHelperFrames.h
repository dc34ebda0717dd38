#pragma once
// The frames between the program and its picture helper (app/ovpicture):
// a hello when the helper is ready, then one request and one reply a
// picture. Each side reads the other's frames as outside input: every
// field is checked, and every size against the bounds of its kind, before
// anything is allocated; a picture's bytes must be exactly what its size
// and format make. Little-endian, fixed headers:
//
//   hello    "OVPH" u32, version u16, 0 u16
//   request  "OVPQ" u32, version u16, kind u8, format length u8, size
//            (width, height i32), part (x, y, width, height i32), data
//            length u64, format (16 bytes, zeros after its length), own
//            size alone u8 (1: a raster picture's, at a pixel); then the
//            data
//   reply    "OVPR" u32, status u8 (0 a picture, 1 refused), refusal u8,
//            retire u8 (the helper ends after this reply), out of memory
//            u8 (1: refused as too complex because the helper's memory ran
//            out), QImage format u32, width, height i32, colours u32, pixel
//            bytes u64, natural width, height i32 (0 x 0: not known); then
//            the colour table (colours x u32) and the image's bytes (its
//            lines as QImage keeps them)

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>

namespace PictureHelperFrames {

constexpr quint16 Version = 3;

// Read exactly length bytes, or false (the stream ended, a limit, a stop).
using TRead = std::function<bool(char* into, qint64 length)>;
using TWrite = std::function<bool(const char* from, qint64 length)>;

enum class TKind : quint8 { Metafile = 1, Raster = 2 };

// The bounds of a raster picture: no side longer, no more bytes of pixels
// (Qt's image readers' allocation limit, set to the same in the helper).
using PictureHelper::MaxRasterBytes;
using PictureHelper::MaxRasterSide;
// The longest name of a format a raster request may give.
constexpr int MaxFormatLength = 16;

struct TRequest {
    TKind Kind = TKind::Metafile;
    // Drawn or decoded at, in pixels (empty: the natural size); a raster
    // picture's within Metafile::MaxSide and MaxPixels, as a metafile's, a
    // larger one made smaller keeping its proportions.
    QSize Size;
    // A metafile's part at that size, carried unchanged; a raster picture's
    // clip in the pixels decoded (QImageReader's scaled clip). Empty: all.
    QRect Part;
    QByteArray Format;  // a raster picture's format name (empty: by content)
    QByteArray Data;
    // A raster picture's own size alone (PictureHelper::TAsk's): its
    // header read, the reply a transparent pixel. Size is then a pixel and
    // Part empty.
    bool OwnSizeAlone = false;
};

struct TReply {
    QImage Image; // null when refused
    Metafile::TRefusal Refusal = Metafile::TRefusal::None;
    // The picture's own size: a metafile's as drawn without a size asked
    // for (its header's, or a WMF's window or measured extent), a raster
    // picture's from its reader's header; invalid when not known.
    QSize Natural;
    bool Retire = false;
    // Refused as too complex because the helper's memory ran out (a larger
    // share of the helpers' memory may yet draw it).
    bool OutOfMemory = false;
};

// Whether the request asks for a size or a part: its image is then within
// the bounds of a drawing (Metafile::MaxSide, MaxPixels), whatever its kind.
bool SizedRequest(const TRequest& request);

// A request that can be sent: its data within MaxData, its format's name
// valid (none for a metafile), its size's and part's numbers within
// +-MaxCoordinate (a rectangle's corners then fit an int), its own size
// alone a raster picture's at a pixel.
constexpr int MaxCoordinate = 1 << 29;
bool ValidRequest(const TRequest& request);

enum class TResult {
    Read,      // whole and sound
    Ended,     // the stream ended (or failed) before the frame did
    Malformed, // a field out of its bounds: the frame is not believed
};

// The bytes a data of this kind may have.
qint64 MaxData(TKind kind);
// A format name a request may carry: up to MaxFormatLength letters and digits.
bool ValidFormatName(const QByteArray& name);

bool WriteHello(const TWrite& write);
TResult ReadHello(const TRead& read);

bool WriteRequest(const TWrite& write, const TRequest& request);
TResult ReadRequest(const TRead& read, TRequest& request);

bool WriteReply(const TWrite& write, const TReply& reply);
// A reply to the request: a metafile's image is premultiplied ARGB, a raster
// picture's any QImage format; either within Metafile::MaxSide and
// MaxPixels where a size or part was asked (SizedRequest), else a
// metafile's too and a raster picture's within MaxRasterSide and
// MaxRasterBytes. The natural size is within the same bounds of its kind
// without a size (a raster picture's MaxRasterSide a side).
TResult ReadReply(const TRead& read, const TRequest& request, TReply& reply);

// Reads from bytes in memory (the tests and the fuzz target).
TRead ReadFrom(const QByteArray& bytes, qint64& at);
TWrite AppendTo(QByteArray& bytes);

} // namespace PictureHelperFrames
