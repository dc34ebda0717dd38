// The reply headers of an HTTP transfer, line by line, and the address it
// splits: whatever a server sends, the status and length read back as
// numbers, and the file name a server names never leaves the target's
// folder.

#include "FuzzSupport.h"

#include "platform/http/HttpReply.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    THttpReplyHeaders headers;
    size_t start = 0;
    while (start <= input.size()) {
        const size_t end = std::min(input.find('\n', start), input.size());
        headers.AddLine(input.substr(start, end - start + (end < input.size() ? 1 : 0)));
        start = end + 1;
    }
    FUZZ_CHECK(!headers.ContentLength() || *headers.ContentLength() >= 0);
    FUZZ_CHECK(!headers.ContentLength() || headers.HasContentLength());
    for (const std::string_view value : {std::string_view(headers.ContentDisposition()), input}) {
        const QString name = ContentDispositionFileName(value);
        FUZZ_CHECK(!name.contains(u'/') && !name.contains(QChar(0)));
        FUZZ_CHECK(name != u"." && name != u"..");
    }
    const TSplitURL url = SplitURL(input);
    FUZZ_CHECK(url.Port >= 0 && url.Port <= 65535);
    FUZZ_CHECK(url.Known || JoinURL(url).empty());
    FUZZ_CHECK(!url.Known || JoinURL(url).starts_with(url.Secure ? "https://" : "http://"));
    return 0;
}
