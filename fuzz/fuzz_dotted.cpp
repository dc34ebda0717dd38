// Dotted references ("43.3.16-43.3.18") from files and links: what reads
// writes back the same.

#include "FuzzSupport.h"

#include "foundation/versification/ovConst.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TBCVR range = DottedStrToBCVR(Fuzz::Bytes(data, size));
    const std::string text = BCVRToDottedStr(range);
    const TBCVR again = DottedStrToBCVR(text);
    FUZZ_CHECK(BCVRToDottedStr(again) == text);
    return 0;
}
