/*
 * Turns the hello, the request and the reply exchanged with the picture helper into bytes and
 * back, moving them through the TRead and TWrite callbacks it is handed. A frame is a fixed
 * little-endian header, followed where needed by the picture's bytes, or by a colour table and raw
 * pixels. The readers check magic, ranges and lengths before they allocate what a frame announces,
 * and a reply is also measured against its request. Offsets are written out in both writer and
 * reader, so a field must move in both at once. Nothing is kept between calls.
 */
#include "platform/metafile/PictureHelperFrames.h"

#include <QPixelFormat>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace PictureHelperFrames {

namespace {

constexpr quint32 HelloMagic = 0x4850564F;   // "OVPH"
constexpr quint32 RequestMagic = 0x5150564F; // "OVPQ"
constexpr quint32 ReplyMagic = 0x5250564F;   // "OVPR"
constexpr int HelloSize = 8;
constexpr int RequestSize = 40 + MaxFormatLength + 1;
// The flag sits right behind the full name field, so its place does not depend on how long the
// name is.
constexpr int OwnSizeAloneAt = 40 + MaxFormatLength;
constexpr int ReplySize = 40;

// Fields put and taken at fixed offsets of a header; on the stack, so that
// a refusal is sent also when memory has run out.
class THeader {
public:
    explicit THeader(int size) : FSize(size) {}
    char* Data() { return F.data(); }
    const char* Data() const { return F.data(); }
    qint64 Size() const { return FSize; }

    template <typename T> void Put(int at, T value) { qToLittleEndian<T>(value, F.data() + at); }
    template <typename T> T Take(int at) const { return qFromLittleEndian<T>(F.data() + at); }

private:
    // Zeroed, because fields a writer leaves out must arrive as zeros: the readers refuse a hello,
    // a name's padding or a refusal with anything else there.
    std::array<char, 64> F{};
    int FSize;
};
// FSize bytes are read into and written from the 64-byte array without a further check, so a
// longer header has to fail here.
static_assert(RequestSize <= 64 && ReplySize <= 64 && HelloSize <= 64);

bool IsIndexed(QImage::Format format) {
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

// The bytes of a line as QImage lays it out (32-bit aligned), for a format
// and width already within their bounds.
qint64 LineBytes(QImage::Format format, int width) {
    const qint64 depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rounds the bits up to whole 32-bit words: 33 pixels at 1 bit give (33 + 31) / 32 = 2 words,
    // 8 bytes; 5 pixels at 24 bits give 151 / 32 = 4 words, 16 bytes.
    return (qint64(width) * depth + 31) / 32 * 4;
}

// A colour for every index the pixels use (opaque black for those the table
// lacks, as Qt's conversions take them): Qt looks some up unchecked.
void CoverEveryIndex(QImage& image) {
    // One more than the highest index found, 0 for a format without a table. With 3 colours and a
    // pixel of 9 it becomes 10, and entries 3 to 9 are added as black.
    int used = 0;
    if (image.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < image.height() && used < 256; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                used = std::max(used, line[x] + 1);
        }
    } else if (IsIndexed(image.format())) {
        // One bit a pixel can name just 0 and 1, so the pixels need no scan.
        used = 2;
    }
    if (used <= image.colorCount())
        return;
    QList<QRgb> colours = image.colorTable();
    colours.resize(used, qRgb(0, 0, 0));
    image.setColorTable(colours);
}

// Within the bounds of a drawing (a metafile's, a raster picture asked at
// a size).
bool WithinDrawing(qint32 width, qint32 height) {
    // Multiplied in 64 bits so that the product cannot wrap. Zero and negative sides pass here;
    // callers refuse them first.
    return width <= Metafile::MaxSide && height <= Metafile::MaxSide && qint64(width) * height <= Metafile::MaxPixels;
}

bool KnownRefusal(quint8 value) {
    using Metafile::TRefusal;
    // None is not among them: a refusal without a reason is malformed.
    return value == quint8(TRefusal::NoMetafile) || value == quint8(TRefusal::Damaged) ||
           value == quint8(TRefusal::TooComplex);
}

} // namespace

qint64 MaxData(TKind kind) {
    return kind == TKind::Metafile ? qint64(Metafile::MaxBytes) : MaxRasterBytes;
}

bool ValidFormatName(const QByteArray& name) {
    // An empty name passes and means that no format is named.
    if (name.size() > MaxFormatLength)
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool SizedRequest(const TRequest& request) {
    // Decides which bounds ReadReply holds a raster picture to: those of a drawing when a size or
    // part was asked, else the larger raster sides.
    return !request.Size.isEmpty() || !request.Part.isEmpty();
}

bool ValidRequest(const TRequest& request) {
    // Negative values are let through because an unset QSize is -1 x -1.
    const auto within = [](int value) { return value >= -MaxCoordinate && value <= MaxCoordinate; };
    return ValidFormatName(request.Format) && request.Data.size() <= MaxData(request.Kind) &&
           (request.Kind == TKind::Raster || request.Format.isEmpty()) && within(request.Size.width()) &&
           within(request.Size.height()) && within(request.Part.x()) && within(request.Part.y()) &&
           within(request.Part.width()) && within(request.Part.height()) &&
           (!request.OwnSizeAlone ||
            (request.Kind == TKind::Raster && request.Size == QSize(1, 1) && request.Part.isNull()));
}

bool WriteHello(const TWrite& write) {
    THeader header(HelloSize);
    header.Put<quint32>(0, HelloMagic);
    header.Put<quint16>(4, Version);
    return write(header.Data(), header.Size());
}

TResult ReadHello(const TRead& read) {
    THeader header(HelloSize);
    if (!read(header.Data(), header.Size()))
        return TResult::Ended;
    return header.Take<quint32>(0) == HelloMagic && header.Take<quint16>(4) == Version &&
                   header.Take<quint16>(6) == 0
               ? TResult::Read
               : TResult::Malformed;
}

bool WriteRequest(const TWrite& write, const TRequest& request) {
    // An invalid request fails before a byte goes out, so the stream is still at the start of a
    // frame.
    if (!ValidRequest(request))
        return false;
    THeader header(RequestSize);
    header.Put<quint32>(0, RequestMagic);
    header.Put<quint16>(4, Version);
    header.Put<quint8>(6, quint8(request.Kind));
    header.Put<quint8>(7, quint8(request.Format.size()));
    header.Put<qint32>(8, request.Size.width());
    header.Put<qint32>(12, request.Size.height());
    header.Put<qint32>(16, request.Part.x());
    header.Put<qint32>(20, request.Part.y());
    header.Put<qint32>(24, request.Part.width());
    header.Put<qint32>(28, request.Part.height());
    header.Put<quint64>(32, quint64(request.Data.size()));
    std::memcpy(header.Data() + 40, request.Format.constData(), size_t(request.Format.size()));
    header.Put<quint8>(OwnSizeAloneAt, request.OwnSizeAlone ? 1 : 0);
    return write(header.Data(), header.Size()) && write(request.Data.constData(), request.Data.size());
}

// Fills the request as it goes, so its contents count only when Read is returned. After Malformed
// the announced data is still unread, and the stream can no longer be relied on to stand at a
// frame's start.
TResult ReadRequest(const TRead& read, TRequest& request) {
    request = TRequest();
    THeader header(RequestSize);
    if (!read(header.Data(), header.Size()))
        return TResult::Ended;
    const quint8 kind = header.Take<quint8>(6);
    const int formatLength = header.Take<quint8>(7);
    if (header.Take<quint32>(0) != RequestMagic || header.Take<quint16>(4) != Version ||
        (kind != quint8(TKind::Metafile) && kind != quint8(TKind::Raster)) || formatLength > MaxFormatLength)
        return TResult::Malformed;
    request.Kind = TKind(kind);
    // The six signed fields from 8 to 28 are checked raw, before QRect computes its far edges from
    // them.
    for (int at = 8; at < 32; at += 4)
        if (header.Take<qint32>(at) < -MaxCoordinate || header.Take<qint32>(at) > MaxCoordinate)
            return TResult::Malformed;
    request.Size = QSize(header.Take<qint32>(8), header.Take<qint32>(12));
    request.Part = QRect(header.Take<qint32>(16), header.Take<qint32>(20), header.Take<qint32>(24),
                         header.Take<qint32>(28));
    request.Format = QByteArray(header.Data() + 40, formatLength);
    const quint8 ownSizeAlone = header.Take<quint8>(OwnSizeAloneAt);
    if (ownSizeAlone > 1)
        return TResult::Malformed;
    request.OwnSizeAlone = ownSizeAlone == 1;
    const quint64 length = header.Take<quint64>(32);
    // Data is still empty here, so ValidRequest says nothing about its size; the announced length
    // is held to the kind's bound separately, before the allocation below.
    if (length > quint64(MaxData(request.Kind)) || !ValidRequest(request))
        return TResult::Malformed;
    // The padding after the name is zeros: a frame has one spelling.
    for (int i = 40 + formatLength; i < OwnSizeAloneAt; ++i)
        if (header.Data()[i] != 0)
            return TResult::Malformed;
    request.Data = QByteArray(qsizetype(length), Qt::Uninitialized);
    if (!read(request.Data.data(), request.Data.size()))
        return TResult::Ended;
    return TResult::Read;
}

// Natural and Retire go with a picture and a refusal alike, so they are set before the two part.
// An unknown natural size stays 0 x 0.
bool WriteReply(const TWrite& write, const TReply& reply) {
    THeader header(ReplySize);
    header.Put<quint32>(0, ReplyMagic);
    const QImage& image = reply.Image;
    header.Put<quint8>(6, reply.Retire ? 1 : 0);
    if (reply.Natural.isValid() && !reply.Natural.isEmpty()) {
        header.Put<qint32>(32, reply.Natural.width());
        header.Put<qint32>(36, reply.Natural.height());
    }
    if (image.isNull()) {
        header.Put<quint8>(4, 1);
        header.Put<quint8>(5, quint8(reply.Refusal));
        // Sent with TooComplex alone, since ReadReply takes the flag beside another reason as
        // malformed.
        header.Put<quint8>(7, reply.OutOfMemory && reply.Refusal == Metafile::TRefusal::TooComplex ? 1 : 0);
        return write(header.Data(), header.Size());
    }
    const QList<QRgb> colours = IsIndexed(image.format()) ? image.colorTable() : QList<QRgb>();
    header.Put<quint32>(8, quint32(image.format()));
    header.Put<qint32>(12, image.width());
    header.Put<qint32>(16, image.height());
    header.Put<quint32>(20, quint32(colours.size()));
    header.Put<quint64>(24, quint64(image.sizeInBytes()));
    QByteArray table(colours.size() * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < colours.size(); ++i)
        qToLittleEndian<quint32>(colours[i], table.data() + i * 4);
    // Pixels go as they lie in memory, line padding included, unlike the table, which is
    // little-endian. An Indexed8 picture of 10 x 3 with 4 colours takes 40 + 16 + 36 = 92 bytes.
    // Without colours the table's write has length 0, which the callback must accept.
    return write(header.Data(), header.Size()) && write(table.constData(), table.size()) &&
           write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

TResult ReadReply(const TRead& read, const TRequest& request, TReply& reply) {
    reply = TReply();
    THeader header(ReplySize);
    if (!read(header.Data(), header.Size()))
        return TResult::Ended;
    const quint8 status = header.Take<quint8>(4);
    const quint8 refusal = header.Take<quint8>(5);
    const quint8 retire = header.Take<quint8>(6);
    const quint8 outOfMemory = header.Take<quint8>(7);
    const quint32 format = header.Take<quint32>(8);
    const qint32 width = header.Take<qint32>(12);
    const qint32 height = header.Take<qint32>(16);
    const quint32 colours = header.Take<quint32>(20);
    const quint64 bytes = header.Take<quint64>(24);
    const qint32 naturalWidth = header.Take<qint32>(32);
    const qint32 naturalHeight = header.Take<qint32>(36);
    if (header.Take<quint32>(0) != ReplyMagic || retire > 1 || outOfMemory > 1)
        return TResult::Malformed;
    reply.Retire = retire == 1;
    // The natural size: not known, or within what a picture of the kind can
    // be drawn or decoded at.
    const bool metafile = request.Kind == TKind::Metafile;
    // Both zero means unknown; a single zero is malformed.
    if (naturalWidth != 0 || naturalHeight != 0) {
        if (naturalWidth <= 0 || naturalHeight <= 0 ||
            (metafile ? !WithinDrawing(naturalWidth, naturalHeight)
                      : naturalWidth > MaxRasterSide || naturalHeight > MaxRasterSide))
            return TResult::Malformed;
        reply.Natural = QSize(naturalWidth, naturalHeight);
    }
    if (status == 1) {
        // A refusal has its reason (out of memory only as too complex) and
        // no picture.
        if (!KnownRefusal(refusal) || format != 0 || width != 0 || height != 0 || colours != 0 || bytes != 0 ||
            (outOfMemory == 1 && refusal != quint8(Metafile::TRefusal::TooComplex)))
            return TResult::Malformed;
        reply.Refusal = Metafile::TRefusal(refusal);
        reply.OutOfMemory = outOfMemory == 1;
        return TResult::Read;
    }
    if (status != 0 || refusal != quint8(Metafile::TRefusal::None) || outOfMemory != 0)
        return TResult::Malformed;

    // The size and format within the bounds of the request, before anything
    // is allocated.
    if (format <= quint32(QImage::Format_Invalid) || format >= quint32(QImage::NImageFormats) || width <= 0 ||
        height <= 0)
        return TResult::Malformed;
    const auto imageFormat = QImage::Format(format);
    // A metafile's drawing is accepted in this one format; a raster picture keeps the format it
    // was decoded in.
    if (metafile && imageFormat != QImage::Format_ARGB32_Premultiplied)
        return TResult::Malformed;
    // The || binds tighter than the ?, so a metafile or a sized request takes the first bound.
    if (metafile || SizedRequest(request) ? !WithinDrawing(width, height)
                                          : width > MaxRasterSide || height > MaxRasterSide)
        return TResult::Malformed;
    // In 64 bits, as sides within bounds can still be far too much together: 32767 x 32767 at 4
    // bytes is 4,294,705,156, refused against the 268,435,456 allowed.
    const qint64 expected = LineBytes(imageFormat, width) * height;
    const quint32 maxColours = imageFormat == QImage::Format_Indexed8 ? 256 : IsIndexed(imageFormat) ? 2 : 0;
    // The announced byte count must match the computed one exactly; it is the computed one that is
    // read below.
    if (expected <= 0 || expected > MaxRasterBytes || bytes != quint64(expected) || colours > maxColours)
        return TResult::Malformed;

    QByteArray table(qsizetype(colours) * 4, Qt::Uninitialized);
    if (!read(table.data(), table.size()))
        return TResult::Ended;
    QImage image(width, height, imageFormat);
    if (image.isNull() || image.sizeInBytes() != expected)
        return TResult::Malformed; // not this process's layout: never the case
    if (colours > 0) {
        QList<QRgb> list(colours);
        for (quint32 i = 0; i < colours; ++i)
            list[i] = qFromLittleEndian<quint32>(table.constData() + i * 4);
        image.setColorTable(list);
    }
    if (!read(reinterpret_cast<char*>(image.bits()), expected))
        return TResult::Ended;
    // After the pixels are read, since it scans them for the highest index. A table shorter than
    // the pixels need is therefore accepted above and filled up here.
    CoverEveryIndex(image);
    // Set last, so a reply that broke off midway has no half-read picture.
    reply.Image = image;
    return TResult::Read;
}

// Holds references, so bytes and at must outlive the reader. A read beyond the end copies nothing
// and leaves at in place: with 10 bytes and at 8, asking for 3 fails and at stays 8.
TRead ReadFrom(const QByteArray& bytes, qint64& at) {
    return [&bytes, &at](char* into, qint64 length) {
        if (length < 0 || length > bytes.size() - at)
            return false;
        std::memcpy(into, bytes.constData() + at, size_t(length));
        at += length;
        return true;
    };
}

// Holds a reference to bytes, which must outlive the writer; what is there already is kept and
// frames are added behind it.
TWrite AppendTo(QByteArray& bytes) {
    return [&bytes](const char* from, qint64 length) {
        bytes.append(from, qsizetype(length));
        return true;
    };
}

} // namespace PictureHelperFrames
