#include "store/BibleListing.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "store/BibleTextCheck.h"
#include "store/TBibleModule.h"
#include "store/TBibleProperties.h"
#include "store/TTextFile.h"

#include <QFile>
#include <QFileInfo>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>


namespace {

constexpr char Magic[] = "OVLIST";
constexpr size_t MagicSize = 6;
constexpr uint8_t Version = 1;
constexpr size_t HeaderSize = MagicSize + 1 + 1 + 8 + 4 + 4;
// Large enough for few reads, small enough to stay in the cache while counted.
constexpr size_t ChunkSize = 256 * 1024;

QString CachePath(const QString& textPath) {
    return MakeCacheFileName(textPath, QStringLiteral(".list"));
}

uint64_t GetLE(const char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(p[i]);
    return v;
}

void PutLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// The line feeds in the bytes, sixteen bytes at a step.
size_t CountLineFeedsBy16(const char* p, size_t size) {
    using TBytes = uint8_t __attribute__((vector_size(16)));
    size_t total = 0;
    while (size >= sizeof(TBytes)) {
        // Byte counters of 255 steps at most, so none overflows.
        const size_t steps = std::min<size_t>(size / sizeof(TBytes), 255);
        TBytes counts = {};
        for (size_t i = 0; i < steps; ++i) {
            TBytes bytes;
            std::memcpy(&bytes, p + i * sizeof(TBytes), sizeof bytes);
            // A true comparison is all ones: minus one.
            counts -= reinterpret_cast<TBytes>(bytes == '\n');
        }
        for (size_t lane = 0; lane < sizeof(TBytes); ++lane)
            total += counts[lane];
        p += steps * sizeof(TBytes);
        size -= steps * sizeof(TBytes);
    }
    for (size_t i = 0; i < size; ++i)
        total += p[i] == '\n' ? 1 : 0;
    return total;
}

#if defined(__x86_64__)
// Thirty-two bytes at a step, about four times the pace: the count of a
// whole text then costs a fraction of reading it.
[[gnu::target("avx2,popcnt")]] size_t CountLineFeedsBy32(const char* p, size_t size) {
    const __m256i feed = _mm256_set1_epi8('\n');
    size_t total = 0;
    for (; size >= 32; p += 32, size -= 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        total += size_t(__builtin_popcount(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, feed)))));
    }
    return total + CountLineFeedsBy16(p, size);
}
#endif

size_t CountLineFeeds(const char* p, size_t size) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (wide)
        return CountLineFeedsBy32(p, size);
#endif
    return CountLineFeedsBy16(p, size);
}

bool ReadCache(const QString& textPath, int64_t size, int32_t time, TBibleListing& listing) {
    QFile file(CachePath(textPath));
    // The block is part of the text: a cache larger than the text and its
    // header is damaged, and not read whole.
    if (!file.open(QIODevice::ReadOnly) || file.size() > int64_t(HeaderSize) + size)
        return false;
    const QByteArray data = file.readAll();
    if (size_t(data.size()) < HeaderSize)
        return false;
    const char* p = data.constData();
    if (std::memcmp(p, Magic, MagicSize) != 0 || uint8_t(p[6]) != Version || uint8_t(p[7]) > 1 ||
        int64_t(GetLE(p + 8, 8)) != size || int32_t(GetLE(p + 16, 4)) != time ||
        GetLE(p + 20, 4) != uint64_t(data.size()) - HeaderSize)
        return false;
    listing.Utf8 = p[7] != 0;
    listing.Utf16 = false;
    listing.Properties.assign(p + HeaderSize, size_t(data.size()) - HeaderSize);
    return true;
}

void WriteCache(const QString& textPath, int64_t size, int32_t time, const TBibleListing& listing) {
    std::string out(Magic, MagicSize);
    out += char(Version);
    out += char(listing.Utf8 ? 1 : 0);
    PutLE(out, uint64_t(size), 8);
    PutLE(out, uint32_t(time), 4);
    PutLE(out, listing.Properties.size(), 4);
    out += listing.Properties;
    try {
        WriteCacheFileAtomically(CachePath(textPath), out);
    } catch (const Exception& e) {
        DebugLog(e.Message());
    }
}

// A read buffer of ChunkSize bytes.
using TChunk = std::unique_ptr<char[]>;

TChunk MakeChunk() {
    return std::make_unique_for_overwrite<char[]>(ChunkSize);
}

// The bytes from the offset to the end of the file as it is now.
std::string ReadToEnd(const TTextFile& file, int64_t offset, const TChunk& chunk) {
    std::string bytes;
    for (int64_t at = offset;;) {
        const size_t n = file.Read(at, ChunkSize, chunk.get());
        bytes.append(chunk.get(), n);
        at += int64_t(n);
        if (n < ChunkSize)
            return bytes;
    }
}

// Counts the verse lines as the line index breaks them (store/TBibleModule.h)
// and reads what follows the last one.
TBibleListing CountListing(const QString& textPath, const TChunk& chunk) {
    TBibleListing listing;
    const TTextFile file(textPath);
    size_t got = file.Read(0, ChunkSize, chunk.get());
    const std::string_view head(chunk.get(), std::min<size_t>(got, 3));
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
        listing.Utf16 = true;
        return listing;
    }
    listing.Utf8 = head == "\xEF\xBB\xBF";
    const int lines = BibleLineCount(BibleKindOfFile(textPath));

    // The last verse line runs from lastStart; it ends at lastEnd (its line
    // feed), or at the end of the file when that comes first.
    int64_t lineStart = listing.Utf8 ? 3 : 0;
    int64_t lastStart = -1, lastEnd = -1;
    int found = 0;
    int64_t offset = 0;
    while (got > 0 && lastStart < 0) {
        const char* const begin = chunk.get();
        const char* p = begin + (offset == 0 && listing.Utf8 ? 3 : 0);
        const char* const end = begin + got;
        // Chunks short of the last line are only counted.
        const size_t inChunk = CountLineFeeds(p, size_t(end - p));
        if (found + inChunk < size_t(lines)) {
            found += int(inChunk);
            if (inChunk > 0) {
                const char* last = end - 1;
                while (*last != '\n')
                    --last;
                lineStart = offset + (last - begin) + 1;
            }
            p = end;
        }
        while (p < end) {
            const auto* feed = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!feed)
                break;
            if (++found == lines) {
                lastStart = lineStart;
                lastEnd = offset + (feed - begin);
                break;
            }
            lineStart = offset + (feed - begin) + 1;
            p = feed + 1;
        }
        if (lastStart < 0) {
            offset += int64_t(got);
            got = file.Read(offset, ChunkSize, chunk.get());
        }
    }
    int64_t blockStart = 0;
    if (lastStart >= 0) {
        // The line index cuts a line to 32767 bytes, its line feed counted,
        // and leaves out a CR before the line feed.
        int64_t length = std::min<int64_t>(lastEnd - lastStart + 1, 32767) - 1;
        char before = 0;
        if (lastEnd > lastStart && file.Read(lastEnd - 1, 1, &before) == 1 && before == '\r')
            --length;
        blockStart = lastStart + length + 1;
    } else if (found == lines - 1 && offset > lineStart) {
        // The last verse line ends the file, cut as any other.
        blockStart = lineStart + std::min<int64_t>(offset - lineStart, 32767) + 1;
    } else {
        // Too few lines: the checks say so in the user's words (or find
        // what they see first).
        CheckBibleText(textPath, lines);
        throw EBibleTextError(FormatMessage(GetMessageText("rc_msg_bible_text_cut"), {QString::number(found)}));
    }
    listing.Properties = ReadToEnd(file, blockStart, chunk);
    return listing;
}

// The listing as the line index places the block, when the index the
// text's first open would use (a prepared copy before the cache file) is
// current for it: only the block is read.
bool ListFromLineIndex(const QString& textPath, int64_t size, TBibleListing& listing) {
    const QString prepared = PreparedCacheFileName(textPath, QStringLiteral(".idx"));
    const QString index = QFileInfo::exists(prepared) ? prepared : MakeCacheFileName(textPath, QStringLiteral(".idx"));
    // A first start finds no index: the text's time is not asked for then.
    if (index != prepared && !QFileInfo::exists(index))
        return false;
    TBibleIndexHeader header;
    std::vector<TBibleIndexEntry> entries;
    if (!ReadCurrentBibleIndex(index, textPath, size, GetFileDosDateTime(textPath), header, entries))
        return false;
    const TBibleIndexEntry& last = entries.back();
    listing.Utf8 = header.Utf8 != 0;
    listing.Utf16 = false;
    listing.Properties = ReadToEnd(TTextFile(textPath), int64_t(last.Offset) + last.Length + 1, MakeChunk());
    return true;
}


// --- The block read from the end of the text -----------------------------

// How much of the end is read to find the block, tried in turn.
constexpr size_t TailSizes[] = {64 * 1024, 512 * 1024};
// The verse bytes before the block that must hold no line the properties
// would read.
constexpr size_t LookBack = 16 * 1024;
// The longest verse line the line index keeps whole (its line feed counted).
constexpr size_t LongestLine = 32767;

enum class TTailFinding { Found, Unsure, TooShort };

// Where the block begins in the tail (the last bytes of the text; atStart
// when they begin with its first verse line), when the tail shows it beyond
// doubt. Walking back from the end, the block's lines are the empty ones,
// those the properties read, and those continued from the line before;
// the first other line is taken for the last verse line. That is sure
// only when the verse bytes before it hold no line the properties would
// read (a block with such a line further up, or a verse that looks like
// one) and nothing could join it to the block. Anything else (lone
// carriage returns, overlong lines, no verse line at all) leaves it to the
// count.
TTailFinding FindBlockInTail(std::string_view tail, bool atStart, size_t& blockStart) {
    // The line ending at end (a line feed or the end of the tail): its
    // start, or npos when it begins before the tail.
    const auto lineStart = [&](size_t end) -> size_t {
        const size_t feed = end == 0 ? std::string_view::npos : tail.rfind('\n', end - 1);
        if (feed != std::string_view::npos)
            return feed + 1;
        return atStart ? 0 : std::string_view::npos;
    };
    // The line's bytes without the carriage return before its line feed.
    const auto content = [&](size_t start, size_t end) {
        std::string_view line = tail.substr(start, end - start);
        if (end < tail.size() && line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    };
    // Whether the nearest non-empty line before start ends with "\".
    const auto continued = [&](size_t start) {
        for (size_t end = start; end > 0;) {
            const size_t from = lineStart(end - 1);
            if (from == std::string_view::npos)
                return false;
            const std::string_view line = content(from, end - 1);
            if (!line.empty())
                return line.back() == '\\';
            end = from;
        }
        return false;
    };

    using TUse = TBibleProperties::TLineUse;
    // The final line feed ends the last line; nothing follows it.
    size_t end = tail.ends_with('\n') ? tail.size() - 1 : tail.size();
    size_t verseStart = 0;
    for (;;) {
        const size_t start = lineStart(end);
        if (start == std::string_view::npos)
            return TTailFinding::TooShort;
        const std::string_view line = content(start, end);
        if (line.find('\r') != std::string_view::npos)
            return TTailFinding::Unsure;
        const bool inBlock = line.empty() || TBibleProperties::LineUse(line) == TUse::Read || continued(start);
        if (!inBlock) {
            if (line.back() == '\\' || TBibleProperties::LineUse(line) != TUse::None ||
                line.size() + 1 >= LongestLine)
                return TTailFinding::Unsure;
            verseStart = start;
            blockStart = std::min(start + line.size() + 1, tail.size());
            break;
        }
        if (start == 0)
            // Only block lines, or no verse line seen: counted.
            return atStart ? TTailFinding::Unsure : TTailFinding::TooShort;
        end = start - 1;
    }
    // The verse lines before the block.
    for (size_t at = verseStart, seen = 0; seen < LookBack;) {
        if (at == 0)
            return atStart ? TTailFinding::Found : TTailFinding::TooShort;
        const size_t start = lineStart(at - 1);
        if (start == std::string_view::npos)
            return TTailFinding::TooShort;
        const std::string_view line = content(start, at - 1);
        if (line.find('\r') != std::string_view::npos || line.ends_with('\\') ||
            TBibleProperties::LineUse(line) != TUse::None)
            return TTailFinding::Unsure;
        seen += at - start;
        at = start;
    }
    return TTailFinding::Found;
}

// The listing as read from the end of the text, when its end shows the
// block beyond doubt (see FindBlockInTail); a UTF-16 text is only marked.
bool ListFromTail(const QString& textPath, int64_t size, TBibleListing& listing) {
    const TTextFile file(textPath);
    char head[3] = {};
    const std::string_view mark(head, file.Read(0, sizeof head, head));
    if (mark.starts_with("\xFF\xFE") || mark.starts_with("\xFE\xFF")) {
        listing = {};
        listing.Utf16 = true;
        return true;
    }
    const bool utf8 = mark == "\xEF\xBB\xBF";
    const int64_t textStart = utf8 ? 3 : 0;
    // Too few bytes for the line feeds of its verse lines: cut for certain,
    // and counted (which costs little then), so the start says so at once.
    if (size - textStart < BibleLineCount(BibleKindOfFile(textPath)) - 1)
        return false;
    for (const size_t tailSize : TailSizes) {
        const int64_t from = std::max<int64_t>(textStart, size - int64_t(tailSize));
        if (from >= size)
            return false;
        std::string tail(size_t(size - from), '\0');
        if (file.Read(from, tail.size(), tail.data()) != tail.size())
            return false;
        size_t blockStart = 0;
        switch (FindBlockInTail(tail, from == textStart, blockStart)) {
        case TTailFinding::Found:
            listing.Utf8 = utf8;
            listing.Utf16 = false;
            listing.Properties = tail.substr(blockStart);
            return true;
        case TTailFinding::Unsure:
            return false;
        case TTailFinding::TooShort:
            if (from == textStart)
                return false;
            break;
        }
    }
    return false;
}

} // namespace

TBibleListing ReadBibleListing(const QString& textPath, int64_t size, int32_t localDosTime) {
    if (size < 0 || localDosTime == -1) {
        size = GetFileSizeByName(textPath);
        localDosTime = GetFileDosDateTime(textPath, true);
    }
    TBibleListing listing;
    if (size >= 0 && ReadCache(textPath, size, localDosTime, listing))
        return listing;
    if (size < 0 || (!ListFromLineIndex(textPath, size, listing) && !ListFromTail(textPath, size, listing)))
        listing = CountListing(textPath, MakeChunk());
    if (!listing.Utf16)
        WriteCache(textPath, size, localDosTime, listing);
    return listing;
}

void SaveBibleListing(const QString& textPath, const TBibleListing& listing) {
    WriteCache(textPath, GetFileSizeByName(textPath), GetFileDosDateTime(textPath, true), listing);
}
