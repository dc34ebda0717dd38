/*
 * Gives access to the verses of a Bible text file that holds one verse per line, through an index
 * of the offset and length of each line. The index is read from a cache file if it still matches
 * the text, and otherwise built again. Verses then come from single reads at first and later from
 * a copy of the text in memory. FLock guards opening, building and loading. Two atomic flags are
 * set last, after the data they announce, so that readers who see them set can go on without the
 * lock.
 */
#include "store/TBibleModule.h"

#include "foundation/base/FileIO.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/ovConst.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/program/ovGlobals.h"
#include "store/BibleTextCheck.h"
#include "store/TTextFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>


namespace {

constexpr char IndexMagic[] = "OVIDXBMOD";
// Leaves out the terminating zero of the array; the version byte follows directly in the file.
constexpr int IndexMagicSize = 9;
// Four bytes of offset and two of length, as EncodeIndex writes them.
constexpr int EntrySize = 6;
constexpr int NewTestamentStart = 23146;

uint16_t GetU16(const char* p) {
    // Low byte first, whatever the machine's own order. The cast to uint8_t comes before the
    // widening, because a negative char such as 0xFF would otherwise fill the upper bits.
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

uint32_t GetU32(const char* p) {
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

void PutU16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// The header takes 9 + 3 + 4 + 4 + 2 = 22 bytes. ReadCurrentBibleIndex reads the fields back at
// fixed positions (9, 10, 11, 12, 16, 20), so both must change together, along with the version.
std::string EncodeIndex(const TBibleIndexHeader& header, const std::vector<TBibleIndexEntry>& entries) {
    std::string out;
    out.reserve(size_t(TBibleIndexHeader::Size) + entries.size() * EntrySize);
    out.append(IndexMagic, IndexMagicSize);
    out += char(header.Version);
    out += char(header.Utf8);
    out += char(header.Kind);
    PutU32(out, uint32_t(header.TextSize));
    PutU32(out, uint32_t(header.DosDateTime));
    PutU16(out, header.LongestLine);
    for (const TBibleIndexEntry& e : entries) {
        PutU32(out, e.Offset);
        PutU16(out, e.Length);
    }
    return out;
}

// Entries in line order, each line starting after the previous one's bytes
// and its line end, the first right after the byte-order mark, the last
// ending inside the file: what every index this program builds satisfies,
// and what keeps the book reads inside the file.
bool EntriesValid(const std::vector<TBibleIndexEntry>& entries, bool utf8, int64_t textSize) {
    if (entries.empty() || entries.front().Offset != (utf8 ? 3u : 0u))
        return false;
    // The + 1 is the shortest line end. After an entry at 3 with length 10 the next may start at
    // 14, or at 15 when the line ends in CR LF. The 64-bit sum cannot wrap around.
    for (size_t i = 1; i < entries.size(); ++i)
        if (int64_t(entries[i].Offset) < int64_t(entries[i - 1].Offset) + entries[i - 1].Length + 1)
            return false;
    return int64_t(entries.back().Offset) + entries.back().Length <= textSize;
}

// The index holds the text's size as a signed and its offsets as unsigned
// 32-bit numbers: a larger text cannot be indexed.
int32_t CheckTextSize(const QString& path) {
    // A missing file gives -1 and passes; the limit concerns large files only.
    const int64_t size = GetFileSizeByName(path);
    if (size > INT32_MAX)
        throw EFileError(QStringLiteral("The Bible file \"%1\" is too large (%2 bytes; at most %3)")
                             .arg(path)
                             .arg(size)
                             .arg(INT32_MAX));
    return int32_t(size);
}

bool StartsWithUtf16Mark(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mark = file.read(2);
    return mark == QByteArrayLiteral("\xFF\xFE") || mark == QByteArrayLiteral("\xFE\xFF");
}

// Maps a verse index to its 1-based line, for any verse and not just the first of a book. In a New
// Testament file 23146 gives 1 and 23150 gives 5; in the other kinds line and index are equal. The
// caller must have checked that the file has the verse.
int BookFirstLine(uint8_t kind, int verseIndex) {
    return kind == bkNewTestament ? verseIndex - NewTestamentStart + 1 : verseIndex;
}

} // namespace

namespace {

// The whole file in one read, as it is now; the number of bytes read.
size_t ReadWholeFile(const QString& path, TTextBuffer& bytes) {
    const TTextFile file(path);
    const auto size = size_t(file.Size());
    bytes = MakeTextBuffer(size);
    // May be less than the size of the buffer, so the caller limits its view to this number.
    return file.Read(0, size, bytes.get());
}

} // namespace

// Decided by the name alone, in any letter case. A name with neither suffix counts as a New
// Testament.
TBibleKind BibleKindOfFile(const QString& path) {
    const QString suffix = QFileInfo(path).fileName().toLower();
    if (suffix.endsWith(QLatin1String(".ont")))
        return bkWholeBible;
    if (suffix.endsWith(QLatin1String(".ot")))
        return bkOldTestament;
    return bkNewTestament;
}

int BibleLineCount(uint8_t kind) {
    switch (kind) {
    case bkOldTestament:
        // 23145 lines, the verses before the first one of the New Testament.
        return NewTestamentStart - 1;
    case bkNewTestament:
        return BibleVerseCount - NewTestamentStart + 1;
    default:
        return BibleVerseCount;
    }
}

int64_t GetFileSizeByName(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return -1;
    return info.size();
}

int32_t GetFileDosDateTime(const QString& path, bool localTime) {
    return GetFileDosDateTime(QFileInfo(path), localTime);
}

// The date is in the upper 16 bits (year since 1980, month, day) and the time in the lower (hour,
// minute, seconds halved). 15 March 2024, 10:20:30 gives 44 << 9 | 3 << 5 | 15 = 22639 and 10 <<
// 11 | 20 << 5 | 15 = 21135. Times within the same two seconds are equal.
int32_t GetFileDosDateTime(const QFileInfo& info, bool localTime) {
    if (!info.exists() || info.isDir())
        return -1;
    const QDateTime t = localTime ? info.lastModified().toLocalTime() : info.lastModified().toUTC();
    const QDate d = t.date();
    const QTime tm = t.time();
    if (d.year() < 1980)
        return int32_t((1 << 5 | 1) << 16);
    // The year has seven bits, so years after 2107 are held at 127. From 2044 on the top bit is
    // set and the signed result is negative.
    const uint32_t date = uint32_t(std::min(d.year() - 1980, 127)) << 9 | uint32_t(d.month()) << 5 | uint32_t(d.day());
    const uint32_t time = uint32_t(tm.hour()) << 11 | uint32_t(tm.minute()) << 5 | uint32_t(tm.second() / 2);
    return int32_t(date << 16 | time);
}

int BreakInLines(std::string_view bytes, uint32_t scanStart, int maxLines, std::vector<TBibleIndexEntry>& entries,
                 uint16_t& longest) {
    int written = 0;
    size_t lineStart = 0;
    // Stops after the wanted lines, so text behind the last verse gets no entry. A line end at the
    // very end of the bytes does not open another, empty line.
    while (written < maxLines && lineStart < bytes.size()) {
        const void* found = std::memchr(bytes.data() + lineStart, '\n', bytes.size() - lineStart);
        // The last line may end at the end of the bytes.
        const size_t end = found ? size_t(static_cast<const char*>(found) - bytes.data()) : bytes.size();
        // Cut to what the 16-bit field holds with the line end counted in,
        // then the line end taken off.
        size_t length = std::min<size_t>(end - lineStart + (found ? 1 : 0), 32767);
        if (found) {
            // "abc" with CR LF counts 5 bytes and is reduced to 3. A line cut to 32767 loses the
            // same bytes and ends at 32766 or 32765.
            --length;
            // The first condition keeps an empty line from looking at the byte before its own
            // start.
            if (end > lineStart && bytes[end - 1] == '\r')
                --length;
        }
        // The bytes may begin behind the byte-order mark; scanStart makes the offset count from
        // the start of the file again.
        entries.push_back({uint32_t(scanStart + lineStart), uint16_t(length)});
        longest = std::max(longest, uint16_t(length));
        ++written;
        // Continues after the real line end even when the length was cut, so an overlong line does
        // not shift the verses after it. After an unfinished last line this passes the end and
        // stops the loop.
        lineStart = end + 1;
    }
    return written;
}

// True also means that the file has no UTF-16 mark and needed no conversion. False covers files
// that cannot be opened, read or written and those shorter than two bytes.
bool ConvertUtf16FileToUtf8(const QString& source, const QString& target) {
    try {
        const bool inPlace =
            target.isEmpty() || QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath();
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray mark = file.read(2);
        if (mark.size() < 2)
            return false;
        const bool littleEndian = mark == QByteArrayLiteral("\xFF\xFE");
        const bool bigEndian = mark == QByteArrayLiteral("\xFE\xFF");
        if (!littleEndian && !bigEndian) {
            // Without a mark there is nothing to convert, but a separate target still needs its
            // copy.
            if (!inPlace)
                CopyFileIfNeeded(source, target, true);
            return true;
        }
        // In place the mark is converted too, so the result begins with EF BB BF.
        const QByteArray bytes = inPlace ? mark + file.readAll() : file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        // Closed before the write, which in place replaces this very file.
        file.close();
        // Two bytes per unit; an odd last byte is dropped.
        QString wide(bytes.size() / 2, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(wide.data());
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            // The byte order decides which of the two is low. In both orders the mark becomes
            // U+FEFF, which UTF-8 writes as EF BB BF.
            const auto lo = uint8_t(bytes[i + (bigEndian ? 1 : 0)]);
            const auto hi = uint8_t(bytes[i + (bigEndian ? 0 : 1)]);
            *out++ = char16_t(lo | hi << 8);
        }
        WriteFileAtomically(inPlace ? source : target, WideToUTF8(wide));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

TBibleModule::TBibleModule(const QString& textPath, bool openNow, TBuildNotification onBuild,
                           const QString& indexPath)
    : FTextPath(textPath), FIndexPath(indexPath), FOnBuild(std::move(onBuild)) {
    // The kind follows from the name, so the range of verses is known
    // before the index is open.
    FHeader.Kind = BibleKindOfFile(textPath);
    // Otherwise the first access that needs the index opens it.
    if (openNow)
        OpenIndex();
}

TBibleModule::~TBibleModule() = default;

int TBibleModule::FirstVerseIndex() const {
    return FHeader.Kind == bkNewTestament ? NewTestamentStart : 1;
}

int TBibleModule::LastVerseIndex() const {
    return FHeader.Kind == bkOldTestament ? NewTestamentStart - 1 : BibleVerseCount;
}

// Needs the kind alone, so it can be asked before the index is open.
bool TBibleModule::HasVerse(int verseIndex) const {
    return verseIndex >= FirstVerseIndex() && verseIndex <= LastVerseIndex();
}

void TBibleModule::OpenIndex() {
    std::lock_guard guard(FLock);
    OpenIndexLocked();
}

// The acquire here pairs with the release at the end of OpenIndexLocked: a thread that sees the
// flag also sees the header, the entries and the text file.
void TBibleModule::EnsureOpen() {
    if (FIndexOpen.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(FLock);
    OpenIndexLocked();
}

// The caller holds FLock.
void TBibleModule::OpenIndexLocked() {
    // Tested again, since another thread may have opened the index while this one waited. Relaxed
    // is enough under the lock.
    if (FIndexOpen.load(std::memory_order_relaxed))
        return;
    if (FIndexPath.isEmpty())
        FIndexPath = GetCacheFileName(FTextPath, QStringLiteral(".idx"));
    if (!ReadCurrentBibleIndex(FIndexPath, FTextPath, GetFileSizeByName(FTextPath), GetFileDosDateTime(FTextPath),
                               FHeader, FEntries))
        BuildIndexLocked(QString());
    OpenTextFile();
    // Set last. If building or opening raised, the flag is still false and the next access tries
    // again.
    FIndexOpen.store(true, std::memory_order_release);
}

bool ReadCurrentBibleIndex(const QString& indexPath, const QString& textPath, int64_t textSize, int32_t textTime,
                           TBibleIndexHeader& header, std::vector<TBibleIndexEntry>& entries) {
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const uint8_t kind = BibleKindOfFile(textPath);
    const int lines = BibleLineCount(kind);
    const qint64 expected = TBibleIndexHeader::Size + qint64(lines) * EntrySize;
    // One byte more than a valid index has, so that a longer file is seen.
    const QByteArray data = file.read(expected + 1);
    // The length is fixed by the kind of Bible: an Old Testament index has 22 + 23145 * 6 = 138892
    // bytes.
    if (data.size() != expected || !data.startsWith(QByteArrayView(IndexMagic, IndexMagicSize)))
        return false;
    const char* p = data.constData();
    TBibleIndexHeader read;
    read.Version = uint8_t(p[9]);
    read.Utf8 = uint8_t(p[10]);
    read.Kind = uint8_t(p[11]);
    read.TextSize = int32_t(GetU32(p + 12));
    read.DosDateTime = int32_t(GetU32(p + 16));
    read.LongestLine = GetU16(p + 20);
    // Size and time tie the index to the text as it is now. A difference of one time unit, two
    // seconds, is tolerated, and the subtraction is done in 64 bits because it could overflow an
    // int.
    if (read.Version != TBibleIndexHeader::CurrentVersion || read.Kind != kind || read.Utf8 > 1 ||
        read.TextSize < 0 || read.TextSize != textSize || std::abs(int64_t(read.DosDateTime) - int64_t(textTime)) > 1)
        return false;
    std::vector<TBibleIndexEntry> readEntries(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        const char* e = p + TBibleIndexHeader::Size + i * EntrySize;
        readEntries[size_t(i)] = {GetU32(e), GetU16(e + 4)};
    }
    if (!EntriesValid(readEntries, read.Utf8 != 0, textSize))
        return false;
    // The results are handed over after the last check, so a refused index leaves the caller's
    // header and entries unchanged.
    header = read;
    entries = std::move(readEntries);
    return true;
}

void TBibleModule::BuildIndex(const QString& targetPath) {
    std::lock_guard guard(FLock);
    BuildIndexLocked(targetPath);
}

// The caller holds FLock. An empty target means the module's own index, which also replaces the
// entries and text in memory; another target just gets a file.
void TBibleModule::BuildIndexLocked(const QString& targetPath) {
    // Runs with FLock held and before the text file is touched.
    if (FOnBuild)
        FOnBuild(*this);
    CheckTextSize(FTextPath);
    // A false answer alone is not fatal, since a file of fewer than two bytes gives it too; it
    // counts only when the UTF-16 mark is still there.
    if (!ConvertUtf16FileToUtf8(FTextPath, QString()) && StartsWithUtf16Mark(FTextPath))
        // Indexed as it is, the UTF-16 bytes would read as 8-bit garbage.
        throw EFileError(QStringLiteral("Cannot rewrite the UTF-16 file \"%1\" as UTF-8").arg(FTextPath));
    // One read serves the checks, the line scan and, for the module's own
    // index, the verse reads that follow.
    // The UTF-8 rewrite may have made the text larger.
    CheckTextSize(FTextPath);
    TTextBuffer text;
    const size_t textSize = ReadWholeFile(FTextPath, text);
    const std::string_view bytes(text.get(), textSize);
    const int lines = BibleLineCount(BibleKindOfFile(FTextPath));
    CheckBibleText(bytes, lines);
    const bool utf8 = bytes.starts_with("\xEF\xBB\xBF");

    TBibleIndexHeader header;
    header.Version = TBibleIndexHeader::CurrentVersion;
    header.Utf8 = utf8 ? 1 : 0;
    header.Kind = BibleKindOfFile(FTextPath);
    // Size and time are taken after the possible rewrite, so they describe the file that was read
    // here and will be compared at the next open.
    header.TextSize = int32_t(textSize);
    header.DosDateTime = GetFileDosDateTime(FTextPath);
    std::vector<TBibleIndexEntry> entries;
    entries.reserve(size_t(lines));
    const uint32_t scanStart = utf8 ? 3 : 0;
    // Raised before a member holding the index or the text changes, so a module already open keeps
    // working with its old data.
    if (BreakInLines(bytes.substr(scanStart), scanStart, lines, entries, header.LongestLine) < lines)
        throw Exception(QStringLiteral("Bible file contains less lines than expected [%1]").arg(FTextPath));

    if (FIndexPath.isEmpty())
        FIndexPath = GetCacheFileName(FTextPath, QStringLiteral(".idx"));
    const QString target = targetPath.isEmpty() ? FIndexPath : targetPath;
    if (target == FIndexPath)
        WriteCacheFileAtomically(target, EncodeIndex(header, entries));
    else
        WriteFileAtomically(target, EncodeIndex(header, entries));
    if (target == FIndexPath) {
        FHeader = header;
        FEntries = std::move(entries);
        // The verse lines just read are the ones indexed: kept for the reads.
        FText = std::move(text);
        // Ends with the last verse, so the properties behind it are not part of what VerseText
        // answers, though the buffer holds them.
        FTextSize = size_t(FEntries.back().Offset) + FEntries.back().Length;
        // Follows FText and FTextSize, which readers use without the lock once they see the flag.
        FTextLoaded.store(true, std::memory_order_release);
        // A text file opened before the build may have been replaced by the
        // UTF-8 rewrite.
        if (FTextFile)
            OpenTextFile();
    }
    FIndexRebuilt = true;
}

void TBibleModule::OpenTextFile() {
    FTextFile = std::make_unique<TTextFile>(FTextPath);
}

void TBibleModule::ReadText(uint32_t offset, size_t size, char* out) const {
    // A short read means that the file no longer matches its index; passing it on would give a
    // verse padded with zeros.
    if (FTextFile->Read(offset, size, out) != size)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". It ends before its indexed text").arg(FTextPath));
}

// Loads the text once for all threads. The view points into FText, so it holds until a rebuild
// replaces the buffer.
std::string_view TBibleModule::VerseText() {
    if (!FTextLoaded.load(std::memory_order_acquire)) {
        std::lock_guard guard(FLock);
        OpenIndexLocked();
        // Asked again because OpenIndexLocked may just have built the index and kept the text.
        if (!FTextLoaded.load(std::memory_order_relaxed)) {
            const TBibleIndexEntry& last = FEntries.back();
            FTextSize = size_t(last.Offset) + last.Length;
            FText = MakeTextBuffer(FTextSize);
            try {
                // Read from offset 0, byte-order mark included, so the offsets of the entries
                // apply to the buffer directly.
                ReadText(0, FTextSize, FText.get());
            } catch (...) {
                // The flag is still unset, so the next call starts the load afresh.
                FText.reset();
                throw;
            }
            FTextLoaded.store(true, std::memory_order_release);
        }
    }
    return {FText.get(), FTextSize};
}

std::string TBibleModule::GetTrailingProperties() {
    EnsureOpen();
    const TBibleIndexEntry& last = FEntries.back();
    // The length excludes the line end, so + 1 steps over one character of it. After CR LF the
    // block begins with the LF, which GetProperty reads as an empty line.
    const int64_t start = int64_t(last.Offset) + last.Length + 1;
    const int64_t size = FTextFile->Size();
    if (start >= size)
        return {};
    std::string block(size_t(size - start), '\0');
    // Cut to what was really read, in case the file ends earlier than its size said.
    block.resize(FTextFile->Read(start, block.size(), block.data()));
    return block;
}

QString TBibleModule::GetProperty(const QString& name) {
    // Also opens the index, which IsUtf8 below relies on.
    const std::string block = GetTrailingProperties();
    const std::string key = name.toStdString();
    auto lookup = [&block](std::string_view wanted, std::string& value) {
        size_t i = 0;
        while (i < block.size()) {
            // Either character ends a line; CR LF just adds an empty line, which has no '=' and is
            // passed over.
            size_t end = block.find_first_of("\r\n", i);
            if (end == std::string::npos)
                end = block.size();
            const std::string_view line(block.data() + i, end - i);
            const size_t eq = line.find('=');
            // The name must fill the line up to the '=': "Charset=204" has it at 7, the length of
            // "charset", and matches in any letter case. Blanks are not trimmed, and the first
            // matching line wins.
            if (eq != std::string_view::npos && eq == wanted.size() &&
                QString::fromLatin1(line.data(), qsizetype(eq))
                        .compare(QString::fromLatin1(wanted.data(), qsizetype(wanted.size())), Qt::CaseInsensitive) ==
                    0) {
                value = std::string(line.substr(eq + 1));
                return true;
            }
            i = end + 1;
        }
        return false;
    };
    std::string value;
    if (!lookup(key, value))
        return {};
    if (IsUtf8())
        return UTF8ToWide(value);
    // Without a charset line, or with one that is no number, the system's own code page is used.
    int codePage = CP_ACP;
    std::string charset;
    if (lookup("charset", charset)) {
        bool ok = false;
        const int number = QString::fromLatin1(charset).trimmed().toInt(&ok);
        if (ok)
            codePage = GlobalUtils::CharsetToCodePage(number);
    }
    return GlobalUtils::CodePageToWide(value, codePage);
}

std::shared_ptr<const TBookBytes> TBibleModule::LoadBook(int book) {
    if (book < 1 || book > BibleBookCount)
        throw ERangeError(QStringLiteral("Book %1 is outside the Bible").arg(book));
    EnsureOpen();
    const int first = FirstVerseOfBook(book);
    // The last verse is the one before the next book, so for the last book FirstVerseOfBook must
    // answer for the number after it.
    const int last = FirstVerseOfBook(book + 1) - 1;
    // Testing the first verse is enough, because the three kinds of file begin and end at book
    // borders.
    if (!HasVerse(first))
        throw ERangeError(QStringLiteral("Book %1 is not in \"%2\"").arg(book).arg(FTextPath));
    const int firstLine = BookFirstLine(FHeader.Kind, first);
    const int lastLine = BookFirstLine(FHeader.Kind, last);
    const TBibleIndexEntry& from = FEntries[size_t(firstLine - 1)];
    const TBibleIndexEntry& to = FEntries[size_t(lastLine - 1)];
    // From the start of the first verse to the end of the last, with the line ends between them.
    const size_t size = size_t(to.Offset) + to.Length - from.Offset;
    const std::string_view bytes = VerseText();
    auto text = std::make_shared<TBookBytes>();
    text->FData = std::make_unique_for_overwrite<char[]>(size);
    text->FSize = size;
    // The book gets its own copy, so it stays usable when the module is rebuilt or destroyed.
    std::memcpy(text->FData.get(), bytes.data() + from.Offset, size);
    text->FFirstVerse = first;
    text->FVerses.reserve(size_t(lastLine - firstLine + 1));
    for (int line = firstLine; line <= lastLine; ++line) {
        const TBibleIndexEntry& entry = FEntries[size_t(line - 1)];
        // Offsets count from the start of the book: with the book at 1000, a verse at 1040 is
        // stored as 40.
        text->FVerses.push_back({entry.Offset - from.Offset, entry.Length});
    }
    return text;
}

std::string TBibleModule::GetVerse(int verseIndex) {
    // An index outside the Bible raises, while a verse of the other testament, which this file
    // lacks, gives an empty string below.
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        throw ERangeError(QStringLiteral("Verse index %1 is outside the Bible").arg(verseIndex));
    EnsureOpen();
    if (!HasVerse(verseIndex))
        return {};
    const TBibleIndexEntry& entry = FEntries[size_t(BookFirstLine(FHeader.Kind, verseIndex) - 1)];
    // The first few requests read their verse from the file, so that a lookup or two does not load
    // the whole text. The counter moves only while the text is not loaded; after DirectVerseReads
    // requests the text is loaded instead.
    if (!FTextLoaded.load(std::memory_order_acquire) &&
        FDirectReads.fetch_add(1, std::memory_order_relaxed) < DirectVerseReads) {
        std::lock_guard guard(FLock);
        // Another thread may have loaded the text while this one waited; then the copy below
        // serves.
        if (!FTextLoaded.load(std::memory_order_relaxed)) {
            std::string verse(entry.Length, '\0');
            ReadText(entry.Offset, entry.Length, verse.data());
            return verse;
        }
    }
    const std::string_view bytes = VerseText();
    return std::string(bytes.substr(entry.Offset, entry.Length));
}

// Answers the length in bytes without the line end. It does not open the index: before that, and
// for a verse the file lacks, the answer is 0.
int TBibleModule::VerseLength(int verseIndex) const {
    // Until the open the entries may still change.
    std::unique_lock guard(FLock, std::defer_lock);
    if (!IndexOpen())
        guard.lock();
    if (FEntries.empty() || !HasVerse(verseIndex))
        return 0;
    return FEntries[size_t(BookFirstLine(FHeader.Kind, verseIndex) - 1)].Length;
}
