// Verse references in free text (notes, commentaries, the clipboard) and
// reference texts: every reported reference is valid in the fixed
// versification and every position lies inside the text.
// The first two bytes choose the context book and chapter.

#include "FuzzSupport.h"

#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    Fuzz::UseEnglishBookNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4000)
        return 0;
    const int book = data[0] % 67;
    const int chapter = data[1] % 152;
    const QString text = UTF8ToWide(Fuzz::Bytes(data + 2, size - 2));
    TBCVRs refs;
    std::vector<int> starts, ends;
    Utils::ParseVerseRefs(text, refs, starts, ends, book, chapter);
    FUZZ_CHECK(starts.size() == refs.size() && ends.size() == refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        FUZZ_CHECK(IsValidBCV(refs[i].First));
        FUZZ_CHECK(refs[i].Last == 0 || IsValidBCV(refs[i].Last));
        FUZZ_CHECK(starts[i] >= 1 && starts[i] <= ends[i] && ends[i] <= text.size());
    }

    TBRef ref;
    Utils::ParseRefText(text, ref);
    int16_t first = 0, last = 0;
    Utils::RefTextToVerseIndexes(text, first, last);
    return 0;
}
