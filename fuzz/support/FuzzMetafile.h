#pragma once
// The WMF and EMF targets: a metafile of the kind is played through its
// player onto a small picture and at its own size, without a crash, never
// larger than the largest picture, and one refused is a null image.

#include "FuzzSupport.h"

#include "platform/metafile/Metafile.h"

namespace Fuzz {

inline void DrawMetafile(const uint8_t* data, size_t size, Metafile::TKind kind) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (Metafile::KindOf(bytes) != kind)
        return;
    (void)Metafile::NaturalSize(bytes);
    const QImage small = Metafile::Render(bytes, QSize(64, 48));
    FUZZ_CHECK(small.isNull() || small.size() == QSize(64, 48));
    const QImage image = Metafile::Render(bytes);
    FUZZ_CHECK(image.isNull() || (image.width() <= Metafile::MaxSide && image.height() <= Metafile::MaxSide));
    FUZZ_CHECK(image.isNull() || qint64(image.width()) * image.height() <= Metafile::MaxPixels);
}

} // namespace Fuzz
