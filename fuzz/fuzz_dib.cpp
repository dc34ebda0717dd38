// Bitmaps inside metafile records (see Dib_p.h): the first byte chooses what
// the colour table holds and whether alpha is kept, the rest is a packed
// bitmap, and also a record whose first two words give the offsets of its
// header and bits. Any image read stays within the largest picture.

#include "FuzzSupport.h"

#include "platform/metafile/Dib_p.h"
#include "platform/metafile/Metafile.h"

#include <QtEndian>

namespace {

void Check(const QImage& image) {
    FUZZ_CHECK(image.isNull() || qint64(image.width()) * image.height() <= Metafile::MaxPixels);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const quint32 usage = data[0] & 3;
    const bool alpha = data[0] & 4;
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    Check(Metafile::Dib::DecodePacked(rest, usage, alpha));
    if (rest.size() >= 8) {
        const quint64 infoOffset = qFromLittleEndian<quint16>(rest.data());
        const quint64 bitsOffset = qFromLittleEndian<quint16>(rest.data() + 2);
        const quint64 infoSize = qFromLittleEndian<quint16>(rest.data() + 4);
        const quint64 bitsSize = qFromLittleEndian<quint16>(rest.data() + 6);
        Check(Metafile::Dib::Decode(rest, infoOffset, infoSize, bitsOffset, bitsSize, usage, alpha));
    }
    return 0;
}
