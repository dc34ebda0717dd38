// Raster pictures asked at a size, answered as the picture helper answers
// them (PictureHelper::Answer: PNG, GIF, BMP, ICO and progressive JPEG by
// its own readers a row at a time, a baseline JPEG by Qt's): the first
// byte picks the size asked (bits 0-2), the clip (bits 3-4) and the
// format's name (bits 5-7: by the bytes, or a name, also another kind's);
// the rest is the picture. A picture is refused or made at exactly the
// size of the clip (else of the size), its premultiplied colours within
// their alpha; never a crash. Its own size is asked first (the header
// alone); pictures that say more than 512 a side or 2^18 pixels are left
// out, so that each input is decided in milliseconds (the program's are
// bounded by the helper's limits), and so are bytes of no kind these
// readers take, which Qt's other readers would read. A PNG's chunks (an
// icon's PNG's too) have their CRCs made good before it is read, so that a
// mutated chunk reaches libpng's rows rather than its check.

#include "FuzzSupport.h"

#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/PictureHelperServe.h"

#include <QtEndian>

#include <cstring>
#include <zlib.h>

namespace {

// Bytes of a kind the helper's own readers take (or Qt's JPEG reader).
bool OfOurKinds(const QByteArray& bytes) {
    for (const char* start : {"\x89PNG", "GIF8", "BM", "\xff\xd8\xff"})
        if (bytes.startsWith(start))
            return true;
    return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0;
}

// The CRC of each whole chunk of the PNG at `at` made good.
void MakeCrcsGood(QByteArray& bytes, qsizetype at) {
    if (at < 0 || at > bytes.size() || !QByteArrayView(bytes).sliced(at).startsWith("\x89PNG\r\n\x1a\n"))
        return;
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    for (at += 8; at + 12 <= bytes.size();) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (length > quint32(bytes.size() - at - 12))
            return;
        const uLong crc = crc32(crc32(0, nullptr, 0), data + at + 4, uInt(length + 4));
        qToBigEndian<quint32>(quint32(crc), data + at + 8 + length);
        at += 12 + qsizetype(length);
    }
}

PictureHelperFrames::TReply Ask(const QByteArray& bytes, const char* format, QSize size, QRect clip,
                                bool ownSizeAlone = false) {
    PictureHelperFrames::TRequest request;
    request.Kind = PictureHelperFrames::TKind::Raster;
    request.Data = bytes;
    request.Format = format;
    request.Size = size;
    request.Part = clip;
    request.OwnSizeAlone = ownSizeAlone;
    return PictureHelper::Answer(request);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static const QSize sizes[] = {{16, 12}, {1, 1}, {40, 3}, {3, 40}, {7, 7}, {64, 48}, {33, 100}, {2, 1}};
    static const QRect clips[] = {{}, {2, 1, 8, 6}, {10, 8, 30, 30}, {-3, -2, 5, 5}};
    static const char* const formats[] = {"", "png", "gif", "bmp", "ico", "jpeg", "cur", "jpg"};
    const QSize asked = sizes[data[0] & 7];
    const QRect clip = clips[(data[0] >> 3) & 3];
    const char* format = formats[data[0] >> 5];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!OfOurKinds(bytes))
        return 0;
    MakeCrcsGood(bytes, 0);
    if (bytes.size() >= 22 && bytes[0] == 0) // an icon: its first picture's
        MakeCrcsGood(bytes, qsizetype(qFromLittleEndian<quint32>(bytes.constData() + 18)));
    const PictureHelperFrames::TReply own = Ask(bytes, format, QSize(1, 1), {}, true);
    FUZZ_CHECK(own.Image.isNull() == (own.Refusal != Metafile::TRefusal::None));
    const QSize natural = own.Natural;
    if (!natural.isValid() || natural.width() > 512 || natural.height() > 512 ||
        qint64(natural.width()) * natural.height() > (1 << 18))
        return 0;
    const PictureHelperFrames::TReply reply = Ask(bytes, format, asked, clip);
    FUZZ_CHECK(reply.Image.isNull() == (reply.Refusal != Metafile::TRefusal::None));
    FUZZ_CHECK(!reply.OutOfMemory || reply.Refusal == Metafile::TRefusal::TooComplex);
    if (reply.Image.isNull())
        return 0;
    FUZZ_CHECK(reply.Image.size() == (clip.isEmpty() ? asked : clip.size()));
    FUZZ_CHECK(reply.Natural == natural);
    if (reply.Image.format() == QImage::Format_ARGB32_Premultiplied)
        for (int y = 0; y < reply.Image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(reply.Image.constScanLine(y));
            for (int x = 0; x < reply.Image.width(); ++x)
                FUZZ_CHECK(qRed(row[x]) <= qAlpha(row[x]) && qGreen(row[x]) <= qAlpha(row[x]) &&
                           qBlue(row[x]) <= qAlpha(row[x]));
        }
    return 0;
}
