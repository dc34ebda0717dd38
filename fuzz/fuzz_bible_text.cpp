// A Bible text file with its line index: any verse lines, any property
// block, any index file beside it. A damaged index is rebuilt; a damaged
// text gives the store's clear error, never a crash.
// Input: verse lines, then "\n--\n" and the property block, then "\n--\n"
// and the index file's bytes. The text is a New Testament (".nt"): the
// given lines first, the rest filled with short verses.

#include "FuzzSupport.h"

#include "foundation/base/ovExceptions.h"
#include "store/TBibleModule.h"

#include <QFile>

namespace {

constexpr int NewTestamentLines = 7957;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 60000)
        return 0;
    const auto [lines, rest] = Fuzz::SplitAt(Fuzz::Bytes(data, size), "\n--\n");
    const auto [properties, index] = Fuzz::SplitAt(rest, "\n--\n");
    std::string text(lines);
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    int count = 0;
    for (char c : text)
        count += c == '\n';
    for (; count < NewTestamentLines; ++count)
        text += "v\n";
    text += properties;

    const QString folder = Fuzz::TemporaryFolder();
    const QString textPath = folder + QStringLiteral("/fuzz.nt");
    const QString indexPath = folder + QStringLiteral("/fuzz.nt.idx");
    Fuzz::WriteFile(textPath, text);
    if (!index.empty())
        Fuzz::WriteFile(indexPath, index);
    else
        QFile::remove(indexPath);
    try {
        TBibleModule module(textPath, true, {}, indexPath);
        for (int verse = module.FirstVerseIndex(); verse <= module.FirstVerseIndex() + 40; ++verse)
            module.GetVerse(verse);
        module.GetVerse(module.LastVerseIndex());
        module.GetTrailingProperties();
        module.GetProperty(QStringLiteral("charset"));
        module.GetProperty(QStringLiteral("short.title"));
    } catch (const Exception&) {
    }
    return 0;
}
