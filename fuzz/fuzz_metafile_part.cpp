// Parts of WMF and EMF pictures (paper's drawings): a part of a picture
// larger than a whole drawing, across its middle and at its edge, and a part
// of the picture at its own size, each the part's size or refused.

#include "FuzzMetafile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    Fuzz::DrawSmall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (Metafile::KindOf(bytes) == Metafile::TKind::None)
        return 0;
    for (const Fuzz::TDrawing& part : Fuzz::PartDrawings) {
        Metafile::TRefusal why = Metafile::TRefusal::None;
        const QImage image = Fuzz::Draw(bytes, part, &why);
        FUZZ_CHECK(image.isNull() ? why != Metafile::TRefusal::None : image.size() == part.Part.size());
    }
    return 0;
}
