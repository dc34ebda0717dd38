// The picture helper's raster readers at a size (PNG, GIF, BMP, ICO, JPEG;
// platform/metafile/RasterRead_p.h): the first byte picks the size asked
// (bits 0-2), the clip (bits 3-4) and the format's name (bits 5-7: by the
// bytes, or a name, also another kind's); the rest is the picture. A
// picture is refused or made at exactly the size of the clip (else of the
// size), in RGB32 or premultiplied ARGB whose colours stand within their
// alpha; never a crash. Pictures whose header says more than 512 a side
// or 2^18 pixels are left out, so that each input is decided in a few
// milliseconds (the program's are bounded by the helper's limits).

#include "FuzzSupport.h"

#include "platform/metafile/RasterRead_p.h"

namespace Raster = Metafile::Raster;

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
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const Raster::TType type = Raster::TypeOf(bytes, formats[data[0] >> 5]);
    if (type == Raster::TType::Other)
        return 0;
    const Raster::THeader header = Raster::HeaderOf(type, bytes);
    if (!header.Size.isValid() || header.Size.isEmpty())
        return 0;
    if (header.Size.width() > 512 || header.Size.height() > 512 ||
        qint64(header.Size.width()) * header.Size.height() > (1 << 18))
        return 0;
    const Raster::TDecoded decoded = Raster::Decode(type, bytes, header, asked, clip);
    FUZZ_CHECK(decoded.Image.isNull() == (decoded.Refusal != Metafile::TRefusal::None));
    FUZZ_CHECK(!decoded.OutOfMemory || decoded.Refusal == Metafile::TRefusal::TooComplex);
    if (decoded.Image.isNull())
        return 0;
    FUZZ_CHECK(decoded.Image.size() == (clip.isEmpty() ? asked : clip.size()));
    FUZZ_CHECK(decoded.Image.format() == (header.Alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32));
    if (header.Alpha)
        for (int y = 0; y < decoded.Image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(decoded.Image.constScanLine(y));
            for (int x = 0; x < decoded.Image.width(); ++x)
                FUZZ_CHECK(qRed(row[x]) <= qAlpha(row[x]) && qGreen(row[x]) <= qAlpha(row[x]) &&
                           qBlue(row[x]) <= qAlpha(row[x]));
        }
    return 0;
}
