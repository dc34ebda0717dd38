/*
 * Walks the index of each testament beside a generated list of verse positions and turns every
 * entry that has text into a comment. The position list and the index run in step: the n-th
 * position belongs to the n-th entry after the two headers, so the index size is checked against
 * the versification before any entry is read. Texts come out of blocks that are unpacked on
 * demand, one held at a time. Verses in a row that point at the same stored text become one
 * comment with a wider range.
 */
#include "CompressedCommentary.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace {

std::string Name(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string ReadWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + Name(path) + ": " + file.errorString().toStdString());
    // readAll has no failure result of its own and returns what it got, so the error state is
    // asked afterwards to tell a whole file from one cut short.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("cannot read " + Name(path) + ": " + file.errorString().toStdString());
    return bytes.toStdString();
}

// Reads from the highest byte down: the bytes 34 12 (hex) give 0x1234. The width may be at most 4,
// and the caller must make sure that at + width lies inside bytes. The cast to uint8_t keeps bytes
// from 0x80 up from being sign-extended.
uint32_t LittleEndian(const std::string& bytes, size_t at, size_t width) {
    uint32_t n = 0;
    for (size_t i = width; i > 0; --i)
        n = (n << 8) | uint8_t(bytes[at + i - 1]);
    return n;
}

// The positions of the testament in index order, after its two headers.
std::vector<TBCV> Positions(int firstBook, int lastBook) {
    std::vector<TBCV> positions;
    for (int book = firstBook; book <= lastBook; ++book) {
        positions.push_back(MakeBCV(book, 0, 0));
        // Chapters are numbered through the whole Bible, so the difference of two books' first
        // chapters is the chapter count; for the last book this asks for the book after it.
        const int chapters = FirstChapterOfBook(book + 1) - FirstChapterOfBook(book);
        for (int chapter = 1; chapter <= chapters; ++chapter) {
            positions.push_back(MakeBCV(book, chapter, 0));
            // Genesis has its book at 0, chapter 1 at 1 and verses 1 to 31 at 2 to 32, so chapter
            // 2 comes at 33.
            const int verses = VersesPerChapter(FirstChapterOfBook(book) + chapter - 1);
            for (int verse = 1; verse <= verses; ++verse)
                positions.push_back(MakeBCV(book, chapter, verse));
        }
    }
    return positions;
}

// Holds one testament's three files in memory, together with the block unpacked last.
class TTestament {
public:
    TTestament(const QString& stem) : FStem(stem) {
        FBlocks = ReadWhole(stem + QStringLiteral(".bzs"));
        FData = ReadWhole(stem + QStringLiteral(".bzz"));
        FIndex = ReadWhole(stem + QStringLiteral(".bzv"));
        if (FBlocks.size() % 12 != 0)
            throw std::runtime_error(Name(stem + QStringLiteral(".bzs")) + " is no block index");
    }

    // The entry's width: 10 bytes with two-byte sizes, 12 with four-byte
    // ones; which one the index size tells.
    size_t EntryWidth(size_t positions) const {
        // The two headers count as entries: 98 positions need 100 entries, so 1000 bytes mean a
        // width of 10 and 1200 bytes a width of 12.
        const size_t entries = positions + 2;
        if (FIndex.size() == entries * 10)
            return 10;
        if (FIndex.size() == entries * 12)
            return 12;
        throw std::runtime_error(Name(FStem + QStringLiteral(".bzv")) + " holds " + std::to_string(FIndex.size()) +
                                 " bytes, no index of " + std::to_string(entries) + " entries");
    }

    const std::string& Index() const { return FIndex; }

    // The text at the offset of the unpacked block.
    std::string_view Text(uint32_t block, uint32_t offset, uint32_t size) {
        const std::string& data = Block(block);
        // Compared by subtraction because offset + size could wrap in 32 bits and pass for a small
        // number.
        if (offset > data.size() || size > data.size() - offset)
            throw std::runtime_error(Name(FStem + QStringLiteral(".bzv")) + ": an entry lies outside block " +
                                     std::to_string(block));
        // The view points into the unpacked block and is valid only until another block is asked
        // for.
        return std::string_view(data).substr(offset, size);
    }

private:
    const std::string& Block(uint32_t block) {
        // Entries in a row that lie in the same block are served without unpacking it again. The
        // number is 64 bits wide so that -1, for no block, equals no 32-bit block number.
        if (FUnpackedNo == int64_t(block))
            return FUnpacked;
        const std::string where = Name(FStem + QStringLiteral(".bzz")) + ": block " + std::to_string(block);
        if (block >= FBlocks.size() / 12)
            throw std::runtime_error(where + " is not in the block index");
        // Kept in 64 bits so that the sum of offset and packed size below cannot wrap.
        const uint64_t offset = LittleEndian(FBlocks, size_t(block) * 12, 4);
        const uint64_t packed = LittleEndian(FBlocks, size_t(block) * 12 + 4, 4);
        const uint64_t unpacked = LittleEndian(FBlocks, size_t(block) * 12 + 8, 4);
        // zlib expands at most about 1032 times; a larger size is damage,
        // not a reason to allocate gigabytes.
        if (offset + packed > FData.size() || unpacked > packed * 1032 + 1024)
            throw std::runtime_error(where + " does not fit the file");
        // The buffer is about to be overwritten; if unpacking throws, it must not still count as
        // the earlier block.
        FUnpackedNo = -1;
        FUnpacked.assign(unpacked, '\0');
        // Goes in as the room in the buffer and comes back as the bytes written, so a block
        // shorter than its index says is refused too.
        uLongf length = uLongf(unpacked);
        if (uncompress(reinterpret_cast<Bytef*>(FUnpacked.data()), &length,
                       reinterpret_cast<const Bytef*>(FData.data() + offset), uLong(packed)) != Z_OK ||
            length != unpacked)
            throw std::runtime_error(where + " cannot be unpacked");
        FUnpackedNo = block;
        return FUnpacked;
    }

    QString FStem;
    std::string FBlocks, FData, FIndex;
    std::string FUnpacked;
    int64_t FUnpackedNo = -1;
};

struct TEntry {
    uint32_t Block = 0, Offset = 0, Size = 0;
    bool operator==(const TEntry&) const = default;
};

void ReadTestament(const QString& stem, int firstBook, int lastBook, std::vector<TStoredComment>& comments) {
    TTestament testament(stem);
    const std::vector<TBCV> positions = Positions(firstBook, lastBook);
    const size_t width = testament.EntryWidth(positions.size());
    const std::string& index = testament.Index();
    TEntry previous;
    for (size_t i = 0; i < positions.size(); ++i) {
        // Skips the two headers: Genesis 1:1 is position 2, thus entry 4, at byte 40 with a width
        // of 10. The size field takes what the width leaves after two 4-byte numbers, 2 or 4
        // bytes.
        const size_t at = (i + 2) * width;
        const TEntry entry{LittleEndian(index, at, 4), LittleEndian(index, at + 4, 4),
                           LittleEndian(index, at + 8, width - 8)};
        const TBCV position = positions[i];
        if (entry.Size == 0) {
            // Forgetting the entry makes a verse after a gap start a comment of its own, even if
            // it shares the text from before the gap.
            previous = {};
            continue;
        }
        TStoredComment* last = comments.empty() ? nullptr : &comments.back();
        // Verses that share the text of the verse before them widen its range.
        if (BCVVerse(position) > 1 && entry == previous && last && BCVVerse(last->Range.First) != 0 &&
            BCVBook(last->Range.First) == BCVBook(position) && BCVChapter(last->Range.First) == BCVChapter(position)) {
            // Verses 3, 4 and 5 with equal entries widen the range step by step, to 3-4 and then
            // 3-5.
            last->Range.Last = position;
            continue;
        }
        // The text is copied because the next entry may unpack another block over it.
        comments.push_back({{position, 0}, std::string(testament.Text(entry.Block, entry.Offset, entry.Size))});
        previous = entry;
    }
}

} // namespace

std::vector<TStoredComment> ReadCompressedCommentary(const QString& folder) {
    std::vector<TStoredComment> comments;
    const struct {
        const char* Name;
        int FirstBook, LastBook;
    } testaments[] = {{"ot", 1, 39}, {"nt", 40, 66}};
    for (const auto& t : testaments) {
        const QString stem = folder + u'/' + QLatin1String(t.Name);
        // One file found is enough to read the testament, so that a missing companion is reported
        // by an exception and not taken for an absent testament.
        const bool any = QFileInfo::exists(stem + QStringLiteral(".bzs")) ||
                         QFileInfo::exists(stem + QStringLiteral(".bzv")) ||
                         QFileInfo::exists(stem + QStringLiteral(".bzz"));
        if (any)
            ReadTestament(stem, t.FirstBook, t.LastBook, comments);
    }
    return comments;
}
