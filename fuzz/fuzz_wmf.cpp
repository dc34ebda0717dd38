// WMF pictures from modules and documents: drawn without a crash, never
// larger than the largest picture, and a picture refused is a null image.

#include "FuzzSupport.h"

#include "platform/metafile/Metafile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (Metafile::KindOf(bytes) != Metafile::TKind::Wmf)
        return 0;
    (void)Metafile::NaturalSize(bytes);
    const QImage image = Metafile::Render(bytes);
    FUZZ_CHECK(image.isNull() || (image.width() <= Metafile::MaxSide && image.height() <= Metafile::MaxSide));
    FUZZ_CHECK(image.isNull() || qint64(image.width()) * image.height() <= Metafile::MaxPixels);
    return 0;
}
