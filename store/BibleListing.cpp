#include "store/BibleListing.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "store/BibleTextCheck.h"
#include "store/TBibleModule.h"
#include "store/TTextFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>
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

// The line feeds in the bytes, sixteen bytes at a step: the count of a
// whole text is about as quick as reading it.
size_t CountLineFeeds(const char* p, size_t size) {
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

// Counts the verse lines as the line index breaks them (store/TBibleModule.h)
// and reads what follows the last one.
TBibleListing CountListing(const QString& textPath) {
    TBibleListing listing;
    const TTextFile file(textPath);
    std::vector<char> chunk(ChunkSize);
    size_t got = file.Read(0, chunk.size(), chunk.data());
    const std::string_view head(chunk.data(), std::min<size_t>(got, 3));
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
        const char* const begin = chunk.data();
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
            got = file.Read(offset, chunk.size(), chunk.data());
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
    // Read to the end as the file is now.
    for (int64_t at = blockStart;;) {
        const size_t n = file.Read(at, chunk.size(), chunk.data());
        listing.Properties.append(chunk.data(), n);
        at += int64_t(n);
        if (n < chunk.size())
            break;
    }
    return listing;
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
    listing = CountListing(textPath);
    if (!listing.Utf16)
        WriteCache(textPath, size, localDosTime, listing);
    return listing;
}

void SaveBibleListing(const QString& textPath, const TBibleListing& listing) {
    WriteCache(textPath, GetFileSizeByName(textPath), GetFileDosDateTime(textPath, true), listing);
}
