// UTF-8 and code-page conversions: decoding is stable over a round trip,
// the position table counts the source bytes, code pages convert any bytes.

#include "FuzzSupport.h"

#include "foundation/text/TextUtils.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = Fuzz::Bytes(data, size);
    const QString wide = UTF8ToWide(bytes);
    const std::string utf8 = WideToUTF8(wide);
    FUZZ_CHECK(UTF8ToWide(utf8) == wide);
    FUZZ_CHECK(WideToUTF8(UTF8ToWide(utf8)) == utf8);
    FUZZ_CHECK(GlobalUtils::UTF8PrefixCharCount(bytes, int(size)) == wide.size());
    GlobalUtils::LooksLikeUTF8(bytes);

    const TUTF8ToWideStringPos positions{std::string(bytes)};
    for (int at : {0, 1, int(size / 3), int(size / 2), int(size) - 1, int(size), int(size) + 7})
        FUZZ_CHECK(positions.CharPos(at) == GlobalUtils::UTF8PrefixCharCount(bytes, at));

    // One code page per input, chosen by its first byte: a multi-byte page
    // opens a converter for each call, which would cost most of a run.
    static const std::vector<int> codePages = [] {
        std::vector<int> available;
        for (int codePage : {1250, 1251, 1252, 1253, 1255, 1256, 874, 932, 936, 949})
            if (GlobalUtils::IsCodePageAvailable(codePage))
                available.push_back(codePage);
        return available;
    }();
    if (size > 0 && !codePages.empty()) {
        const int codePage = codePages[data[0] % codePages.size()];
        const QString text = GlobalUtils::CodePageToWide(bytes, codePage);
        GlobalUtils::WideToCodePage(text, codePage);
        GlobalUtils::CodePageToUTF8(bytes, codePage);
    }
    return 0;
}
