// Text copied by other programs, as the clipboard monitor reads it: made
// ready (trimmed, cut, lines joined), then its references found. Every
// entry names a book and holds ranges inside the fixed versification, first
// not after last, and there are no more references and verses than the
// window shows; the reference expression of the editors runs over the same
// text with and without a context book.

#include "FuzzSupport.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/ovConst.h"
#include "studytools/clipboard/ClipboardRefs.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    Fuzz::UseEnglishBookNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8000)
        return 0;
    const int maxSizeK = 1 + data[0] % 4;
    const QString raw = UTF8ToWide(Fuzz::Bytes(data + 1, size - 1));
    const ClipboardRefs::TClipboardText text = ClipboardRefs::PrepareClipboardText(raw, maxSizeK);
    FUZZ_CHECK(text.Text.size() <= maxSizeK * 1024);
    const TClipRefs refs = ClipboardRefs::FindClipboardRefs(text.Text);
    FUZZ_CHECK(refs.size() <= size_t(ClipboardRefs::MaxShownRefs));
    int verses = 0;
    for (const TClipRef& ref : refs) {
        FUZZ_CHECK(ref.Book >= 1 && ref.Book <= BibleBookCount);
        FUZZ_CHECK(!ref.Ranges.empty());
        for (const TClipRange& range : ref.Ranges) {
            FUZZ_CHECK(range.FirstIndex >= 1 && range.FirstIndex <= range.LastIndex);
            FUZZ_CHECK(range.LastIndex <= BibleVerseCount);
            verses += range.LastIndex - range.FirstIndex + 1;
        }
        ClipboardRefs::EntryDisplayText(ref);
        ClipboardRefs::VerseListItems(ref);
    }
    FUZZ_CHECK(verses <= ClipboardRefs::MaxShownVerses);
    const QString normalised = ovDetectVerseRefs::NormaliseRefPunctuation(text.Text);
    FUZZ_CHECK(normalised.size() == text.Text.size());
    for (int book : {0, 43}) {
        const IRegexPtr pattern = RegexCreateWithOptions(
            WideToUTF8(ovDetectVerseRefs::BuildVerseRefPattern(book, true)), RegexOptions::UTF8);
        pattern->Match(WideToUTF8(normalised));
    }
    return 0;
}
