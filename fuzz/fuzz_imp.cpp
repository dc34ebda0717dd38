// The sample-Bible tool's reader of an exported module: a damaged export is
// the tool's own error (std::runtime_error), nothing else.

#include "FuzzSupport.h"

#include "ImpToBible.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        ImpToVerseLines(Fuzz::Bytes(data, size));
    } catch (const std::runtime_error&) {
    }
    try {
        OsisToTags(Fuzz::Bytes(data, size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
