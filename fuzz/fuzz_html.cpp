// HTML imported into the document model: no crash, and the document saves
// in the native format and loads back (the import keeps the native loader's
// limits).

#include "FuzzSupport.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVHtmlImport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 20000) // Qt's HTML reader is slow on long inputs; depth, not length, finds faults
        return 0;
    TRVStyle sheet;
    TRVDocument doc(sheet);
    ImportHtml(doc, QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), Fuzz::TemporaryFolder());
    TRVStyle other;
    TRVDocument loaded(other);
    QString error;
    FUZZ_CHECK(LoadRVF(loaded, SaveRVF(doc), &error));
    return 0;
}
