// Regular expressions and replacement templates from modules (verse and tag
// rules) and the search box: only the regex exception, never a crash.
// Input: pattern NUL template NUL subject; the first byte chooses options.

#include "FuzzSupport.h"

#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/pcre5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4000)
        return 0;
    const uint16_t options = uint16_t(data[0] & 0x03) | (data[0] & 0x80 ? RegexOptions::UTF8 : 0);
    const std::string_view input = Fuzz::Bytes(data + 1, size - 1);
    const auto [pattern, rest] = Fuzz::SplitAt(input, std::string_view("\0", 1));
    const auto [replacement, subject] = Fuzz::SplitAt(rest, std::string_view("\0", 1));
    try {
        const IRegexPtr regex = RegexCreateWithOptions(std::string(pattern), options);
        regex->Replace(std::string(subject), std::string(replacement));
        regex->IsMatch(std::string(subject));
    } catch (const ERegexException&) {
    }
    try {
        RegexReplace(std::string(subject), std::string(pattern), std::string(replacement), options);
    } catch (const ERegexException&) {
    }
    return 0;
}
