// The tag markup of module text: stripping, paired blocks, highlight
// insertion. Paired blocks split back to the text they were joined from;
// inserting highlights never changes the text the tags leave.

#include "FuzzSupport.h"

#include "foundation/base/TTagData.h"
#include "markup/tags/Filters.h"
#include "markup/tags/HtmlFmt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::string text(Fuzz::Bytes(data + 2, size - 2));

    std::string stripped = text;
    std::vector<int> positions;
    Filters::StripTagsInPlace(stripped, &positions);
    std::string plain;
    Filters::StripTags(text, plain);
    Filters::ContainsHtmlTags(text);

    std::string joined = text;
    std::vector<std::string> store;
    Filters::JoinPairedTags(joined, store);
    Filters::SplitPairedTags(joined, store);
    FUZZ_CHECK(joined == text);

    std::string removed = text;
    Filters::RemoveTags(removed);
    TTagDataList list;
    std::string highlighted;
    const int from = data[0] % 64, to = from + data[1] % 64;
    HtmlFmt::AddRange(text, from, highlighted, list, uint8_t(1 + data[1] % 5), "red", to);
    if (!text.empty()) {
        Filters::RemoveTags(highlighted);
        FUZZ_CHECK(highlighted == removed);
    }
    return 0;
}
