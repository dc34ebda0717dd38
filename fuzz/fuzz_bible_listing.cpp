// The Bible listing read at start-up: the property block after the last
// verse line, found from the end of the text, by the text's line index in
// the cache folder, or from the listing's own cache. Any text, index or
// cache gives a listing or the store's clear error; a cache or index that
// does not match the text is not believed.
// Input: one byte of modes, the last verse lines, "\n--\n", the property
// block, "\n--\n", the listing cache's block (used with mode 1), "\n--\n",
// six bytes that replace the index's last entry (used with mode 2). The text
// is a New Testament (".nt"): its first lines are short verses.

#include "FuzzSupport.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/program/ovGlobals.h"
#include "store/BibleListing.h"
#include "store/TBibleModule.h"

#include <QFile>

#include <vector>

namespace {

constexpr int NewTestamentLines = 7957;

// The line index as the store writes it (OVIDXBMOD, version 5), current for
// the text; the last entry replaced by the six bytes when given.
std::string LineIndex(const std::string& text, bool utf8, int32_t time, std::string_view lastEntry) {
    std::vector<TBibleIndexEntry> entries;
    uint16_t longest = 0;
    BreakInLines(text, 0, NewTestamentLines, entries, longest);
    std::string out = "OVIDXBMOD";
    out += char(TBibleIndexHeader::CurrentVersion);
    out += char(utf8);
    out += char(bkNewTestament);
    out += Fuzz::LittleEndian(uint64_t(text.size()), 4);
    out += Fuzz::LittleEndian(uint32_t(time), 4);
    out += Fuzz::LittleEndian(longest, 2);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 == entries.size() && lastEntry.size() == 6) {
            out += lastEntry;
            break;
        }
        out += Fuzz::LittleEndian(entries[i].Offset, 4);
        out += Fuzz::LittleEndian(entries[i].Length, 2);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    Fuzz::StartProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000)
        return 0;
    const uint8_t modes = data[0];
    const auto [lines, rest] = Fuzz::SplitAt(Fuzz::Bytes(data + 1, size - 1), "\n--\n");
    const auto [properties, rest2] = Fuzz::SplitAt(rest, "\n--\n");
    const auto [cached, lastEntry] = Fuzz::SplitAt(rest2, "\n--\n");

    int given = 0;
    for (char c : lines)
        given += c == '\n';
    std::string text = modes & 4 ? "\xEF\xBB\xBF" : "";
    for (int line = given + 1; line < NewTestamentLines; ++line)
        text += "v\n";
    text += lines;
    if (!lines.empty() && lines.back() != '\n')
        text += '\n';
    text += properties;

    const QString folder = Fuzz::TemporaryFolder();
    const QString textPath = folder + QStringLiteral("/fuzz.nt");
    Fuzz::WriteFile(textPath, text);
    const int32_t time = GetFileDosDateTime(textPath, true);
    const QString listCache = MakeCacheFileName(textPath, QStringLiteral(".list"));
    const QString indexCache = MakeCacheFileName(textPath, QStringLiteral(".idx"));
    QFile::remove(listCache);
    QFile::remove(indexCache);
    QFile::remove(PreparedCacheFileName(textPath, QStringLiteral(".idx")));
    if (modes & 1) {
        std::string cache = "OVLIST";
        cache += char(1);
        cache += char(modes >> 4 & 1);
        cache += Fuzz::LittleEndian(text.size(), 8);
        cache += Fuzz::LittleEndian(uint32_t(time), 4);
        cache += Fuzz::LittleEndian(cached.size(), 4);
        cache += cached;
        Fuzz::WriteFile(listCache, cache);
    }
    if (modes & 2)
        Fuzz::WriteFile(indexCache, LineIndex(text, modes & 4, GetFileDosDateTime(textPath), lastEntry));

    try {
        const TBibleListing listing = ReadBibleListing(textPath, int64_t(text.size()), time);
        FUZZ_CHECK(listing.Properties.size() <= text.size());
        // Listed again: now from the cache the first read wrote.
        ReadBibleListing(textPath);
    } catch (const Exception&) {
    }
    return 0;
}
