// Dotted references ("43.3.16-43.3.18") from files and links: read from
// any text, written and read again. What is written reads back as it was:
// every range of the versification, and every range read from any text (an
// end left unset reads back as the start).

#include "FuzzSupport.h"

#include "foundation/versification/ovConst.h"

namespace {

TBCV VerseOf(const uint8_t* bytes) {
    const int index = 1 + (bytes[0] << 8 | bytes[1]) % BibleVerseCount;
    const TBCV bcv = VerseIndexToBCV(index);
    // The high bit asks for the chapter alone.
    return bytes[0] & 0x80 ? WithVerse(bcv, 0) : bcv;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TBCVR range = DottedStrToBCVR(Fuzz::Bytes(data, size));
    TBCVR expected = range;
    if (!expected.Last)
        expected.Last = expected.First;
    FUZZ_CHECK(DottedStrToBCVR(BCVRToDottedStr(range)) == expected);

    if (size >= 4) {
        const TBCVR written{VerseOf(data), VerseOf(data + 2)};
        FUZZ_CHECK(DottedStrToBCVR(BCVRToDottedStr(written)) == written);
    }
    return 0;
}
