// RTF from the clipboard or a file: read without a crash, and whatever was
// read saves in the native format and loads back.

#include "FuzzSupport.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    if (!LoadRTF(doc, Fuzz::Bytes(data, size)))
        return 0;
    TRVStyle other;
    TRVDocument loaded(other);
    QString error;
    FUZZ_CHECK(LoadRVF(loaded, SaveRVF(doc), &error));
    return 0;
}
