// The native "rvf" format (saved notes, the clipboard): a damaged document
// is refused with its reason, and what loads saves and loads back.

#include "FuzzSupport.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    QString error;
    if (!LoadRVF(doc, Fuzz::Bytes(data, size), &error))
        return 0;
    TRVStyle other;
    TRVDocument loaded(other);
    FUZZ_CHECK(LoadRVF(loaded, SaveRVF(doc), &error));
    return 0;
}
