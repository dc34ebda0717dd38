// References typed into the reference box, with their completions.

#include "FuzzSupport.h"

#include "foundation/text/TextUtils.h"
#include "store/TTypedReferences.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    Fuzz::UseEnglishBookNames();
    return 0;
}

// There is no FUZZ_CHECK or try block here, so an input fails by crashing or by letting an
// exception escape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2000)
        return 0;
    const QString text = UTF8ToWide(Fuzz::Bytes(data, size));
    for (bool booksOnly : {false, true}) {
        // Declared inside the loop so that the booksOnly pass starts without the proposals,
        // chapter or verse of the first pass.
        TBCVR range;
        int chapter = 0, verse = 0;
        TTypedProposals proposals;
        TTypedReferences::ParseTypedReference(text, nullptr, range, booksOnly, chapter, verse, proposals);
        // Each index is below proposals.size(), so text that yields no proposals asks for no
        // completion.
        for (int i = 0; i < int(proposals.size()); ++i)
            TTypedReferences::GetCompletionRange(proposals, i, range, booksOnly, nullptr);
    }
    return 0;
}
