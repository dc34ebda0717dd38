#pragma once
// A Bible text file: one verse per line over the fixed versification, the
// module's property block after the last verse line, and the binary line
// index (".idx") beside it in the cache folder through which any verse is
// found without scanning.
//
// Text files by extension: ".ot" the Old Testament (23145 lines, verses
// 1..23145), ".nt" the New Testament (7957 lines, 23146..31102), ".ont" the
// whole Bible (31102 lines). A line ends at LF; a CR just before it is not
// part of the verse; the last line may end at the end of the file. A file
// beginning with EF BB BF is UTF-8 (the mark is not part of line 1); a
// UTF-16 file (FF FE or FE FF) is rewritten as UTF-8 before it is indexed;
// any other file is 8-bit text in the code page of its "charset" property.
//
// Index file, little-endian: "OVIDXBMOD", version 5, UTF-8 flag, kind (0 Old
// Testament, 1 New Testament, 2 both), text size (signed 32-bit), the text's
// last-write time as a DOS date-time from its UTC time stamp, the longest
// line length (16-bit); then per verse line its offset in the file (32-bit,
// the byte-order mark counted) and length (16-bit, line end excluded).
//
// An index is used only when its header matches the text file (size equal,
// time within one DOS unit) and its entries lie in order inside the file;
// anything else (stale, truncated, foreign, damaged or hostile, a prepared
// copy included) is rebuilt.
//
// The verse lines are read into memory in one piece when a verse or book is
// first asked for (a text that shrank since the open is then reported); a
// verse is then taken where its entry places it, in constant time whatever
// the order.
//
// Threads: every call may come from any thread at once, except BuildIndex
// into the module's own index, which must not overlap other calls. The lazy
// open and the first read of the text are guarded by the module's lock; the
// index and the text do not change after them.

#include "store/TextBuffer.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QFileInfo;
class TTextFile;

enum TBibleKind : uint8_t {
    bkOldTestament = 0,
    bkNewTestament = 1,
    bkWholeBible = 2,
};

struct TBibleIndexEntry {
    uint32_t Offset = 0;
    uint16_t Length = 0;
};

// The stored bytes of a whole book as TBibleModule::LoadBook hands them out,
// with the places of its verses. They stay as they are for as long as they
// are held, so a holder reads the book's verses on any thread without
// asking the module again.
class TBookBytes {
public:
    std::string_view Text() const { return {FData.get(), FSize}; }
    // The book's verses, as absolute verse indexes.
    int FirstVerse() const { return FFirstVerse; }
    int LastVerse() const { return FFirstVerse + int(FVerses.size()) - 1; }
    // The stored bytes of one of the book's verses; empty for any other.
    std::string_view Verse(int verseIndex) const {
        if (verseIndex < FFirstVerse || verseIndex > LastVerse())
            return {};
        const TBibleIndexEntry& verse = FVerses[size_t(verseIndex - FFirstVerse)];
        return {FData.get() + verse.Offset, verse.Length};
    }

private:
    friend class TBibleModule;
    std::unique_ptr<char[]> FData;
    size_t FSize = 0;
    int FFirstVerse = 0;
    std::vector<TBibleIndexEntry> FVerses; // offsets from the book's start
};

struct TBibleIndexHeader {
    static constexpr int Size = 22;
    static constexpr uint8_t CurrentVersion = 5;

    uint8_t Version = 0;
    uint8_t Utf8 = 0;
    uint8_t Kind = 0;
    int32_t TextSize = 0;
    int32_t DosDateTime = 0;
    uint16_t LongestLine = 0;
};

class TBibleModule {
public:
    // Called once just before an index build starts, under the module's
    // lock: it must not read from the module.
    using TBuildNotification = std::function<void(TBibleModule&)>;

    // With openNow the index is made current and both files opened at once;
    // errors of opening or building propagate. The index is the text file's
    // cache file with the suffix ".idx" (a prepared ".pre.idx" copy adopted),
    // unless a path is given (tools and tests keep their own).
    TBibleModule(const QString& textPath, bool openNow, TBuildNotification onBuild = {},
                 const QString& indexPath = {});
    ~TBibleModule();
    TBibleModule(const TBibleModule&) = delete;
    TBibleModule& operator=(const TBibleModule&) = delete;

    // Makes the index current (rebuilding it when it does not match the
    // text) and opens the text file. Nothing when already open.
    void OpenIndex();

    uint8_t GetKind() const { return FHeader.Kind; }
    bool IsUtf8() const { return FHeader.Utf8 != 0; }
    // True once this object has built the index.
    bool IndexRebuilt() const { return FIndexRebuilt; }
    bool IndexOpen() const { return FIndexOpen.load(std::memory_order_acquire); }
    const QString& TextPath() const { return FTextPath; }
    const QString& IndexPath() const { return FIndexPath; }

    // The verses the file holds: 1..23145, 23146..31102 or 1..31102.
    int FirstVerseIndex() const;
    int LastVerseIndex() const;
    bool HasVerse(int verseIndex) const;

    // Scans the text (after rewriting a UTF-16 file as UTF-8) and writes a
    // new index to the target, or to the index path when the target is
    // empty. Throws "Bible file contains less lines than expected [<path>]"
    // when the file holds fewer verse lines than its kind needs, EFileError
    // when a UTF-16 file cannot be rewritten or the text is larger than
    // INT32_MAX bytes; the old index is then left as it was.
    void BuildIndex(const QString& targetPath = {});

    // The raw bytes after the last verse line; empty when the file ends at
    // or before the end of that line.
    std::string GetTrailingProperties();
    // The value after the first "=" of the first property line whose name
    // equals the given one (case-insensitively), decoded as UTF-8 for a
    // UTF-8 file, else from the code page of the block's "charset" property,
    // else from the system code page. Empty when absent.
    QString GetProperty(const QString& name);

    // The stored bytes of a whole book (1..66), line ends between verses
    // included, as one piece; a book handed out is its holder's own
    // and stays valid for as long as it is kept. A reader of many verses reads them from the book it
    // holds, without a copy of each.
    // ERangeError for a book outside 1..66 or not held by the file;
    // EFileError when the text can no longer be read as indexed.
    std::shared_ptr<const TBookBytes> LoadBook(int book);
    // The stored bytes of a verse (1..31102, else ERangeError); empty for a
    // verse the file does not hold.
    std::string GetVerse(int verseIndex);
    // The stored length of a verse as the index gives it, without reading the
    // text; 0 for a verse the file does not hold or before the index is open.
    int VerseLength(int verseIndex) const;

private:
    // The operations proper, run with FLock held.
    void OpenIndexLocked();
    void BuildIndexLocked(const QString& targetPath);
    // Opens the index unless it is open; without the lock once it is.
    void EnsureOpen();
    void OpenTextFile();
    // The verse lines as read into memory (read at the first call).
    std::string_view VerseText();
    // Reads size bytes at offset into out; EFileError when the file ends
    // before them.
    void ReadText(uint32_t offset, size_t size, char* out) const;

    QString FTextPath;
    QString FIndexPath;
    TBuildNotification FOnBuild;
    std::unique_ptr<TTextFile> FTextFile;
    TTextBuffer FText; // the file up to the end of the last verse
    size_t FTextSize = 0;
    std::atomic<bool> FTextLoaded = false;
    // The first verses asked for are read from the file one by one: a start
    // shows one chapter, and the whole text costs what thousands of single
    // reads do. Past that many the whole text is read.
    static constexpr int DirectVerseReads = 256;
    std::atomic<int> FDirectReads = 0;
    TBibleIndexHeader FHeader;
    std::vector<TBibleIndexEntry> FEntries; // one per verse line
    std::atomic<bool> FIndexOpen = false;
    bool FIndexRebuilt = false;
    // Guards the open, the first read of the text and the builds.
    mutable std::mutex FLock;
};

// The kind of a text file by its lower-cased extension: ".ont" the whole
// Bible, ".ot" the Old Testament, anything else the New Testament.
TBibleKind BibleKindOfFile(const QString& path);
// Verse lines of a kind: 23145, 7957 or 31102.
int BibleLineCount(uint8_t kind);

// Rewrites a UTF-16 file (FF FE or FE FF) as UTF-8. In place (empty target
// or the source itself) the mark becomes EF BB BF and the new text replaces
// the file only when wholly written: true when it did, or when the file is
// not UTF-16 and stays as it is. Otherwise the text after the mark goes to
// the target as UTF-8 without a mark, and a file that is not UTF-16 is
// copied unchanged. Surrogate pairs become four-byte sequences, a lone
// surrogate U+FFFD. False for a file shorter than 2 bytes and on any
// failure; never throws.
bool ConvertUtf16FileToUtf8(const QString& source, const QString& target);

// The file's size; -1 when it does not exist or is a folder.
int64_t GetFileSizeByName(const QString& path);
// The file's last-write time in UTC (or local time) as a DOS date-time
// (date in the high, time in 2-second units in the low 16 bits; times before
// 1980 count as 1980-01-01 00:00); -1 when the path does not exist or is a
// folder.
int32_t GetFileDosDateTime(const QString& path, bool localTime = false);
// The same from what a directory listing already read about the file.
int32_t GetFileDosDateTime(const QFileInfo& info, bool localTime = false);

// The header and entries of the line index at indexPath when it is current
// for the text of that size and last-write time (a DOS date-time from the
// UTC time stamp), as described above; false, with both left as they were,
// when it is not.
bool ReadCurrentBibleIndex(const QString& indexPath, const QString& textPath, int64_t textSize, int32_t textTime,
                           TBibleIndexHeader& header, std::vector<TBibleIndexEntry>& entries);

// Breaks the bytes into lines until maxLines entries are written or the
// bytes end, appending one entry per line (offsets counted from scanStart);
// lengths above 32767 are cut. Raises longest to the longest length. The
// result is the number of entries written.
int BreakInLines(std::string_view bytes, uint32_t scanStart, int maxLines, std::vector<TBibleIndexEntry>& entries,
                 uint16_t& longest);
