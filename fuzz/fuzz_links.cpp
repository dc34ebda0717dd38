// Link targets of hypertext items, which module content supplies: parsed
// whole as a chain, every part read back; no module or volume is known, so
// module links keep the default validity.

#include "FuzzSupport.h"

#include "markup/links/ovURLs.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view target = Fuzz::Bytes(data, size);
    const IURLsData chain = ParseURLList(target, {});
    FUZZ_CHECK(!chain.empty());
    size_t parts = 0;
    for (size_t at = target.find("ov://"); at != std::string_view::npos; at = target.find("ov://", at + 1))
        ++parts;
    FUZZ_CHECK(chain.size() <= std::max<size_t>(parts, 1));
    for (const IURLDataPtr& link : chain) {
        FUZZ_CHECK(!link->IsModuleLink() || link->GetModule() == nullptr);
        FUZZ_CHECK(link->GetRanges().empty() || link->GetRange() == link->GetRanges().front());
        link->GetText();
        link->GetAnchorStart();
        link->GetAnchorEnd();
        link->GetTopic();
    }
    return 0;
}
