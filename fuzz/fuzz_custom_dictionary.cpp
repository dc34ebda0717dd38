// The custom spelling dictionary (UTF-16LE lines) read from any bytes: an
// odd length is refused, anything else gives words that write and read
// back as themselves.

#include "FuzzSupport.h"

#include "studytools/spelling/ovSpell.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    QStringList words{QStringLiteral("kept")};
    const bool read = ParseCustomDictionary(bytes, words);
    FUZZ_CHECK(read == (size % 2 == 0));
    if (!read) {
        FUZZ_CHECK(words == QStringList{QStringLiteral("kept")});
        return 0;
    }
    for (const QString& word : words)
        FUZZ_CHECK(!word.isEmpty() && word == word.trimmed());
    QStringList again;
    FUZZ_CHECK(ParseCustomDictionary(CustomDictionaryBytes(words), again));
    FUZZ_CHECK(again == words);
    return 0;
}
