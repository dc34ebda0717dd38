// EMF pictures from modules and documents (see FuzzMetafile.h).

#include "FuzzMetafile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    Fuzz::DrawSmall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::DrawMetafile(data, size, Metafile::TKind::Emf);
    return 0;
}
