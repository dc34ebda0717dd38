// A Bible's property block and its verse rules: read from any bytes, and
// applying the rules to any verse never raises; damaged rules or verses cost
// only themselves.
// Input: property block NUL verse text; the first byte: UTF-8 or not.

#include "FuzzSupport.h"

#include "foundation/base/ovExceptions.h"
#include "store/TBibleProperties.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8000)
        return 0;
    const auto [block, verse] = Fuzz::SplitAt(Fuzz::Bytes(data + 1, size - 1), std::string_view("\0", 1));
    TBibleProperties properties;
    try {
        properties.LoadProperties(block, data[0] & 1, QStringLiteral("fuzz"), {});
    } catch (const Exception&) {
        return 0; // a damaged value: the store's clear error
    }
    for (int mode : {1, 2}) {
        properties.ApplyTextRules(std::string(verse), 1, {}, mode);
        properties.ApplyTextRules(std::string(verse) + "\xFF", 2, {}, mode);
    }
    return 0;
}
