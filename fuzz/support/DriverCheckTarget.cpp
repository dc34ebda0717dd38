// A target that fails on purpose, for the regression driver's own check
// (support/CheckDriver.cmake): "throw" ends in an uncaught exception, "fault"
// in a memory fault; anything else passes.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input == "throw")
        throw std::runtime_error("failing on purpose");
    if (input == "fault") {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
    return 0;
}
