// The literal syntax of language-file values ('quoted' parts, #nn codes).

#include "FuzzSupport.h"

#include "foundation/lang/TbsCorePolyglot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string decoded = DecodeLiteral(Fuzz::Bytes(data, size));
    // Every byte of the value gives at most one byte.
    FUZZ_CHECK(decoded.size() <= size);
    return 0;
}
