// The sample-module tool's reader of a compressed SWORD commentary, on a
// New Testament of a few entries written by the test: the ranges of shared
// texts, both index widths, and damaged files ending in the reader's error.

#include "CompressedCommentary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Where one text lies: its block, and its offset and size within that block once unpacked. All
// three zero stands for a position without text.
struct TIndexEntry {
    uint32_t Block, Offset, Size;
};

// The New Testament's index: two headers, then Matthew (book, chapter 1,
// its 25 verses, chapter 2, ...) and the rest of the books.
constexpr int MatthewBook = 2, Matthew1 = 3, Matthew1Verse1 = 4, Matthew2Verse1 = 30;

// Two headers, 27 books, and the chapters and verses from Matthew (book 40) to the end. The + 1
// counts the first chapter and the first verse themselves. The index must hold exactly this many
// entries: the damage test expects one that is a byte short to be refused.
int NewTestamentEntries() {
    return 2 + 27 + (BibleChapterCount - FirstChapterOfBook(40) + 1) + (BibleVerseCount - FirstVerseOfBook(40) + 1);
}

// Writes the lowest byte first and drops what does not fit in width bytes: 200 in two bytes
// becomes C8 00. The width must not exceed 4, as a shift by 32 or more is undefined for a 32-bit
// number.
void AppendLittleEndian(std::string& bytes, uint32_t n, int width) {
    for (int i = 0; i < width; ++i)
        bytes += char((n >> (8 * i)) & 0xFF);
}

// The three files of a testament, as bytes the cases may damage.
struct TTestamentFiles {
    // Blocks holds a 12-byte record for each block, Data the packed blocks end to end, Index an
    // entry of 10 or 12 bytes for each position of the testament. The damage cases compute their
    // byte positions from these sizes.
    std::string Blocks, Data, Index;

    // Packs each text block by itself and records it, then lays out the whole index. The width is
    // the size of an index entry in bytes, 10 or 12.
    TTestamentFiles(const std::vector<std::string>& blocks, const std::map<int, TIndexEntry>& entries, int width) {
        for (const std::string& block : blocks) {
            uLongf packed = compressBound(uLong(block.size()));
            std::string bytes(packed, '\0');
            compress(reinterpret_cast<Bytef*>(bytes.data()), &packed, reinterpret_cast<const Bytef*>(block.data()),
                     uLong(block.size()));
            // The record is offset, packed size, unpacked size. The offset is the length of Data
            // so far, so it has to be taken before the block is appended.
            AppendLittleEndian(Blocks, uint32_t(Data.size()), 4);
            AppendLittleEndian(Blocks, uint32_t(packed), 4);
            AppendLittleEndian(Blocks, uint32_t(block.size()), 4);
            // The buffer was sized for zlib's worst case; compress has set packed to the bytes
            // really used, and only those belong in the file.
            Data += bytes.substr(0, packed);
        }
        // An entry is found by its position alone, so the positions the map leaves out are written
        // too, as zeros.
        for (int i = 0; i < NewTestamentEntries(); ++i) {
            const auto e = entries.find(i);
            const TIndexEntry entry = e == entries.end() ? TIndexEntry{0, 0, 0} : e->second;
            AppendLittleEndian(Index, entry.Block, 4);
            AppendLittleEndian(Index, entry.Offset, 4);
            // The block and the offset take eight bytes; the size gets the rest, two bytes in a
            // 10-byte entry and four in a 12-byte one.
            AppendLittleEndian(Index, entry.Size, width - 8);
        }
    }

    // A failed ASSERT_TRUE leaves only this function: the calling test is marked as failed but
    // runs on with the files written so far.
    void Write(const QString& folder) const {
        const std::pair<const char*, const std::string*> files[] = {
            {"nt.bzs", &Blocks}, {"nt.bzz", &Data}, {"nt.bzv", &Index}};
        for (const auto& [name, bytes] : files) {
            QFile file(folder + u'/' + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes->data(), qint64(bytes->size()));
        }
    }
};

// Block 0 holds the module's header, block 1 the book, its first chapter
// and comments, block 2 one more comment.
TTestamentFiles Fixture(int width) {
    // Block 1 unpacks to 13 bytes: BOOK at 0, CH1 at 4, ABCD at 7 and EF at 11. Verses share a
    // text by having the same block, offset and size.
    return TTestamentFiles({"header", "BOOKCH1ABCDEF", "GH"},
                           {
                               {1, {0, 0, 6}},
                               {MatthewBook, {1, 0, 4}},
                               {Matthew1, {1, 4, 3}},
                               // 1:1-3 share one text
                               {Matthew1Verse1, {1, 7, 4}},
                               {Matthew1Verse1 + 1, {1, 7, 4}},
                               {Matthew1Verse1 + 2, {1, 7, 4}},
                               // 1:5, and 1:7 after a verse without text
                               {Matthew1Verse1 + 4, {1, 11, 2}},
                               {Matthew1Verse1 + 6, {1, 11, 2}},
                               // 1:25 and 2:1: one text, two chapters
                               {Matthew1Verse1 + 24, {2, 0, 2}},
                               {Matthew2Verse1, {2, 0, 2}},
                               // block 1 again
                               {Matthew2Verse1 + 1, {1, 11, 2}},
                           },
                           width);
}

// Turns the comments into pairs of strings, so that a whole reading is compared in one step and a
// mismatch prints readably.
std::vector<std::pair<std::string, std::string>> Read(const QString& folder) {
    std::vector<std::pair<std::string, std::string>> read;
    for (const TStoredComment& c : ReadCompressedCommentary(folder))
        read.push_back({BCVRToDottedStr(c.Range), c.Text});
    return read;
}

TEST(CompressedCommentary, SharedTextsBecomeRangesWithEitherIndexWidth) {
    // Verses 1:1 to 1:3 become one range. The empty 1:6 keeps 1:5 and 1:7 apart, and the chapter
    // border does the same for 1:25 and 2:1, though each pair shares a text. The header's text in
    // entry 1 is not among the comments.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"40.0.0", "BOOK"}, {"40.1.0", "CH1"}, {"40.1.1-40.1.3", "ABCD"}, {"40.1.5", "EF"},
        {"40.1.7", "EF"},   {"40.1.25", "GH"}, {"40.2.1", "GH"},          {"40.2.2", "EF"},
    };
    for (const int width : {10, 12}) {
        QTemporaryDir folder;
        Fixture(width).Write(folder.path());
        EXPECT_EQ(Read(folder.path()), expected) << "entries of " << width << " bytes";
    }
    QTemporaryDir empty;
    EXPECT_TRUE(Read(empty.path()).empty()) << "a commentary without files";
}

TEST(CompressedCommentary, DamagedFilesAreTheReadersClearError) {
    // Positions are those of the 10-byte index: Matthew's entry starts at byte 20, its size at
    // byte 28. A size of 200 overruns the 13 bytes of block 1, and block 9 does not exist, as
    // there are only 0 to 2. Cutting three bytes off the data hurts block 2 alone, since it comes
    // last. The flipped byte, sixth from the end, lies in the packed data of block 2, before
    // zlib's four-byte checksum.
    const struct {
        const char* name;
        std::function<void(TTestamentFiles&)> damage;
        const char* message;
    } cases[] = {
        {"index one byte short", [](TTestamentFiles& f) { f.Index.pop_back(); }, "no index of"},
        {"block index not in records", [](TTestamentFiles& f) { f.Blocks.pop_back(); }, "is no block index"},
        {"entry beyond its block", [](TTestamentFiles& f) { f.Index[MatthewBook * 10 + 8] = char(200); },
         "lies outside block 1"},
        {"block not in the index",
         [](TTestamentFiles& f) { f.Index[MatthewBook * 10] = 9; }, "block 9 is not in the block index"},
        {"block beyond the data", [](TTestamentFiles& f) { f.Data.resize(f.Data.size() - 3); },
         "block 2 does not fit the file"},
        {"unpacked size beyond zlib's reach",
         [](TTestamentFiles& f) {
             // The record of block 1 starts at byte 12 and its unpacked size at byte 8 of that, so
             // bytes 20 to 23 become FF, a size of 4294967295. The error expected is the one for a
             // misfit, not for failed unpacking.
             for (int i = 8; i < 12; ++i)
                 f.Blocks[12 + i] = char(0xFF);
         },
         "block 1 does not fit the file"},
        {"unpacked size wrong", [](TTestamentFiles& f) { f.Blocks[12 + 8] = char(f.Blocks[12 + 8] + 1); },
         "block 1 cannot be unpacked"},
        {"block not compressed", [](TTestamentFiles& f) { f.Data[f.Data.size() - 6] ^= 0x55; },
         "block 2 cannot be unpacked"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        // Each case damages a fresh fixture in a folder of its own, so its error comes from that
        // one change.
        TTestamentFiles files = Fixture(10);
        c.damage(files);
        files.Write(folder.path());
        try {
            ReadCompressedCommentary(folder.path());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }

    // One file missing beside the other two is an error, while a folder with none of them reads as
    // an empty commentary.
    QTemporaryDir folder;
    Fixture(10).Write(folder.path());
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("nt.bzz"))));
    try {
        ReadCompressedCommentary(folder.path());
        ADD_FAILURE() << "a testament without its data: no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot read"), std::string::npos) << e.what();
    }
}

} // namespace
