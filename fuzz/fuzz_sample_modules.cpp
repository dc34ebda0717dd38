// The sample-module maker's readers, which read files a user may point it
// at: a commentary read from its compressed block files (the block list,
// the packed blocks, the index of every position), the entries and verse
// keys of an export, its OSIS references and attributes, and the entries'
// OSIS or TEI markup read into topic documents. Damaged files are
// the tool's own error (std::runtime_error), nothing else; every comment
// read lies inside its block.
// Input: one byte of modes, then index records (12 bytes each: position
// (2), block (4), offset (4), size (2)), "\n--\n", the blocks' texts
// separated by "\n==\n", "\n--\n", and (mode 1) a block list used in place
// of the one made for the blocks. The records go into an index of the New
// Testament, of two-byte sizes or (mode 2) four-byte ones; the rest of the
// input is also read as an export.

#include "FuzzSupport.h"

#include "CompressedCommentary.h"
#include "ImpToBible.h"
#include "MarkupReader.h"
#include "foundation/versification/ovConst.h"

#include <QDir>
#include <zlib.h>

#include <stdexcept>

namespace {

uint64_t GetLE(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(in[at + size_t(i)]);
    return v;
}

// Books, chapters and verses of the New Testament, as the index counts them.
size_t NewTestamentPositions() {
    size_t count = 0;
    for (int book = 40; book <= 66; ++book) {
        ++count;
        const int chapters = FirstChapterOfBook(book + 1) - FirstChapterOfBook(book);
        for (int chapter = 1; chapter <= chapters; ++chapter)
            count += 1 + size_t(VersesPerChapter(FirstChapterOfBook(book) + chapter - 1));
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 40000)
        return 0;
    const uint8_t modes = data[0];
    const std::string_view input = Fuzz::Bytes(data + 1, size - 1);
    const auto [records, rest] = Fuzz::SplitAt(input, "\n--\n");
    const auto [texts, blockList] = Fuzz::SplitAt(rest, "\n--\n");

    static const size_t positions = NewTestamentPositions();
    const int width = modes & 2 ? 12 : 10;
    std::string index((positions + 2) * size_t(width), '\0');
    for (size_t at = 0; at + 12 <= records.size(); at += 12) {
        const size_t position = GetLE(records, at, 2) % (positions + 2);
        const size_t entry = position * size_t(width);
        index.replace(entry, 8, Fuzz::LittleEndian(GetLE(records, at + 2, 4), 4) +
                                    Fuzz::LittleEndian(GetLE(records, at + 6, 4), 4));
        index.replace(entry + 8, size_t(width - 8), Fuzz::LittleEndian(GetLE(records, at + 10, 2), width - 8));
    }
    std::string packed, blocks;
    for (std::string_view left = texts; !left.empty();) {
        const auto [text, next] = Fuzz::SplitAt(left, "\n==\n");
        uLongf length = compressBound(uLong(text.size()));
        std::string block(length, '\0');
        if (compress(reinterpret_cast<Bytef*>(block.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
                     uLong(text.size())) != Z_OK)
            std::abort();
        blocks += Fuzz::LittleEndian(packed.size(), 4) + Fuzz::LittleEndian(length, 4) +
                  Fuzz::LittleEndian(text.size(), 4);
        packed.append(block.data(), length);
        left = next;
    }

    static const QString folder = [] {
        const QString path = Fuzz::TemporaryFolder() + QStringLiteral("/commentary");
        QDir().mkpath(path);
        return path;
    }();
    Fuzz::WriteFile(folder + QStringLiteral("/nt.bzs"), modes & 1 ? blockList : blocks);
    Fuzz::WriteFile(folder + QStringLiteral("/nt.bzz"), packed);
    Fuzz::WriteFile(folder + QStringLiteral("/nt.bzv"), index);
    try {
        for (const TStoredComment& comment : ReadCompressedCommentary(folder)) {
            FUZZ_CHECK(IsValidBCV(comment.Range.First) || BCVVerse(comment.Range.First) == 0);
            FUZZ_CHECK((modes & 1) || comment.Text.size() <= texts.size());
        }
    } catch (const std::runtime_error&) {
    }

    try {
        TMarkupReader reader;
        for (const TImpEntry& entry : ImpEntries(rest)) {
            OsisRefToRange(entry.Key);
            OsisAttribute(entry.Text, "osisRef");
            reader.Read(entry.Text);
        }
    } catch (const std::runtime_error&) {
    }
    try {
        for (const TImpVerse& verse : ImpVerses(rest)) {
            FUZZ_CHECK(verse.Book >= 1 && verse.Book <= 66);
            OsisToTags(verse.Text, modes & 4);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
