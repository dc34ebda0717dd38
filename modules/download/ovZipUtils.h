#pragma once
// Looking into archives and taking single entries out of them, for the
// module installer, over libarchive (linked; Get7zDllPath names it). The
// archive kind is found from the content, whatever the file's extension
// says: zip (".zip", ".ovzip", self-extracting), 7z, rar, tar, cpio, iso,
// cab, lha, xar, ar (".deb") and rpm, each also compressed (gzip, bzip2, xz,
// lzma, lzip, zstd, compress), and a single gzip, bzip2 or xz compressed
// file, listed under the archive's name without that extension. What
// libarchive cannot read goes to an outside program, with the same checks
// as the rest: a rar archive (encrypted) to lsar/unar (ovUnar), anything
// else to 7-Zip's program (ovSevenZip: installers made with NSIS, encrypted
// 7z archives, WIM, ARJ, CHM, UDF, HFS, DMG, compound files, LZMA, split
// archives ...). Such a program is waited on with events, Cancel and a
// bound on its silence (TArchiveSession); one that is missing or does not
// answer throws EArchiveToolError, naming it.
//
// Archives are outside input. Only plain files are listed and extracted:
// links, devices and other special entries never reach the disk, and an
// entry whose path is absolute, climbs out with "..", has a "~" folder or
// lies below a link of the archive is refused, as is a destination that,
// with links resolved, lies outside the destination folder. Paths inside archives are given with "/" ("\" of
// archives made on Windows is taken as a separator).

#include "foundation/base/ovExceptions.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

// The archive kinds, numbered as the format byte of the classic archive
// handlers; None: the archive was not opened.
enum class TArchiveFormat : uint8_t {
    None = 0x00,
    Zip = 0x01,
    BZip2 = 0x02,
    Rar = 0x03,
    Lzh = 0x06,
    SevenZip = 0x07,
    Cab = 0x08,
    Arj = 0x04,  // this and the others marked "7-Zip": read by 7-Zip only
    Nsis = 0x09, // 7-Zip
    Lzma = 0x0A, // 7-Zip
    Xz = 0x0C,
    Udf = 0xE0,      // 7-Zip
    Hfs = 0xE3,      // 7-Zip
    Dmg = 0xE4,      // 7-Zip
    Compound = 0xE5, // 7-Zip
    Wim = 0xE6,      // 7-Zip
    Chm = 0xE9,      // 7-Zip
    Split = 0xEA,    // 7-Zip: an archive in volumes (".001")
    Xar = 0xE1,
    Iso = 0xE7,
    Rpm = 0xEB,
    Deb = 0xEC,
    Cpio = 0xED,
    Tar = 0xEE,
    GZip = 0xEF,
    // 7-Zip: any other kind it reads, or one libarchive failed on.
    Other = 0xFF,
};

// Status answers of the callbacks: go on, or give the operation up.
constexpr int32_t ARCHIVE_S_OK = 0;
constexpr int32_t ARCHIVE_E_ABORT = int32_t(0x80004004);

// Asked for the password of an encrypted entry; sender: the archive's
// path. ARCHIVE_S_OK goes on with the password now in the parameter.
using TArchivePasswordCallback = std::function<int32_t(const QString& sender, QString& password)>;
// The entry's size (total set) before its data, then the bytes written so
// far.
using TArchiveProgressCallback = std::function<int32_t(bool total, int64_t bytes)>;

// The archive library failed where no archive was to blame.
class EArchiveError : public Exception {
public:
    using Exception::Exception;
};

// An outside program the archive needs (7-Zip, lsar, unar) is not installed,
// or wrote nothing for the session's bound and was ended.
class EArchiveToolError : public EArchiveError {
public:
    enum class TReason { Missing, Silent };
    EArchiveToolError(TReason reason, const QString& program, const QString& package, const QString& archive);
    TReason Reason;
    // The program's name ("7zz"), its Debian package ("7zip"), the archive.
    QString Program;
    QString Package;
    QString Archive;
};

// How long an outside program may write nothing before it is ended.
constexpr int DefaultToolSilenceSeconds = 60;

// One examination or installation run over archives: how the outside
// programs are waited on, and their listings, kept so that an archive is
// listed once per run however many of its entries are taken out (again
// when the file changed).
class TArchiveSession {
public:
    TArchiveSession();
    ~TArchiveSession();
    TArchiveSession(const TArchiveSession&) = delete;
    TArchiveSession& operator=(const TArchiveSession&) = delete;
    // Asked about every 100 ms while a listing waits on a program, and
    // about every 50 ms while libarchive reads the archive to list it (a
    // listing of tens of thousands of entries, a large compressed stream);
    // false ends the program, or the reading, at once (an extraction asks
    // its progress callback).
    std::function<bool()> Waiting;
    // A program that writes nothing for this long is ended.
    int SilenceMs = DefaultToolSilenceSeconds * 1000;
    // A wait of the session was given up (Waiting or the progress callback
    // said so).
    bool Cancelled = false;
    // The last ListArchiveItems of the session gave nothing because the
    // password given for the names was wrong (not refused).
    bool WrongPassword = false;
    // The last ListArchiveItems of the session gave nothing because the
    // password its names need was not given (Cancel at the question): the
    // user's choice, not a fault of the archive.
    bool PasswordRefused = false;

    struct TListings;
    std::unique_ptr<TListings> Listings;
};

// Appends the path of every plain file of the archive, in archive order,
// and answers the kind the archive was opened as; None (the list as it
// was) for a missing file, a file no kind reads, a damaged archive, a
// refused or wrong password (session->PasswordRefused or
// session->WrongPassword set) or a cancel (session->Cancelled set). Throws EArchiveToolError when the
// program it needs is missing or silent.
TArchiveFormat ListArchiveItems(const QString& archivePath, QStringList& items,
                                const TArchivePasswordCallback& password = {},
                                TArchiveSession* session = nullptr);

// Bounds on what one entry may unpack to; 0 leaves a bound off.
struct TArchiveLimits {
    // The entry's size, declared and written.
    int64_t MaxSize = 0;
    // The entry, with what was already taken out of the same archive
    // (Unpacked), may be at most this many times the archive's size (or
    // RatioFloor, for small archives).
    int64_t MaxRatio = 0;
    int64_t Unpacked = 0;
    // Space that must stay free on the destination's disk.
    int64_t KeepFree = 0;
};
// Archives smaller than this are measured as if they were this large.
constexpr int64_t RatioFloor = 1024 * 1024;

enum class TExtractStatus {
    Extracted,
    Missing,       // no such archive or entry
    Refused,       // not a plain file, or it would leave its folder
    Damaged,       // bad data, a wrong size, a failed write
    WrongPassword, // a password that did not decrypt the entry, or that an outside program refused (no file is left)
    NoPassword,    // the password was asked for and not given (no file is left)
    Cancelled,     // the progress callback gave up
    TooLarge,      // larger than MaxSize
    TooCompressed, // past MaxRatio
    NoSpace,       // the disk would keep less than KeepFree
};

struct TExtractResult {
    TExtractStatus Status = TExtractStatus::Missing;
    // The bound that was broken (bytes, or the ratio), for the message.
    int64_t Limit = 0;
    // The bytes written (the file's size when extracted).
    int64_t Size = 0;
    explicit operator bool() const { return Status == TExtractStatus::Extracted; }
    // The entry broke one of the limits.
    bool OverLimit() const {
        return Status == TExtractStatus::TooLarge || Status == TExtractStatus::TooCompressed ||
               Status == TExtractStatus::NoSpace;
    }
};

// Writes the entry listed as itemPath into the destination folder, below it
// with the entry's folders (keepFolders) or under its bare name, with the
// entry's modification time, streaming its data to disk. Extracted when it
// was written and, for an entry of non-zero size, the file has exactly that
// size. The limits are checked against the declared size before anything
// is written and against the data while it is written; an entry that
// breaks one, or whose progress callback gives up, leaves no file, and the
// size reported is what was written before it stopped (never past a
// bound). An encrypted entry that does not decrypt (WrongPassword), or
// whose password was not given (NoPassword), leaves no file either. Other damaged data leaves the file written so far (the
// installer's retry expects it), but for an entry an outside program gave,
// which leaves nothing. The session keeps the programs' listings (none: the
// archive is listed for this call). Throws EArchiveError when the archive
// cannot be opened as the kind it was listed as, EArchiveToolError when the
// program it needs is missing or silent.
TExtractResult ExtractArchiveItem(const QString& archivePath, TArchiveFormat format, const QString& itemPath,
                                  const TArchivePasswordCallback& password,
                                  const TArchiveProgressCallback& progress, bool keepFolders,
                                  const QString& destinationFolder, const TArchiveLimits& limits = {},
                                  TArchiveSession* session = nullptr);

constexpr bool IsArchiveFormatSet(TArchiveFormat format) { return format != TArchiveFormat::None; }

// The entry path may be written below a folder: relative, no ".." or "~",
// no empty name.
bool IsSafeArchivePath(const QString& itemPath);
// The path, with the links of its existing folders resolved, lies in the
// folder (or is it).
bool IsResolvedPathInside(const QString& path, const QString& folder);
