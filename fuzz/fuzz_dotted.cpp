// Dotted references ("43.3.16-43.3.18") from files and links: read from
// any text, written and read again.

#include "FuzzSupport.h"

#include "foundation/versification/ovConst.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TBCVR range = DottedStrToBCVR(Fuzz::Bytes(data, size));
    const std::string text = BCVRToDottedStr(range);
    DottedStrToBCVR(text);
    return 0;
}
