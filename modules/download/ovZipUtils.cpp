#include "modules/download/ovZipUtils.h"

#include "foundation/system/DebugLog.h"
#include "modules/download/ovSevenZip.h"
#include "modules/download/ovUnar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

// The listings the outside programs gave in one session, by the archive's
// absolute path, with the size and time the file had then.
struct TArchiveSession::TListings {
    struct TKept {
        qint64 Size = 0;
        QDateTime Modified;
        ArchiveTool::TListing Listing;
    };
    std::map<QString, TKept> Kept;
};

namespace {

// The archive file read block by block for libarchive, the session's wait
// asked between the blocks at most every 50 ms: reading a long archive (tens
// of thousands of entries, a large compressed stream) lets the caller's
// events through and hears its cancel.
struct TWaitingFile {
    static constexpr qsizetype BlockSize = 64 * 1024;
    static constexpr std::chrono::milliseconds WaitStep{50};
    ~TWaitingFile() { Close(); }
    void Close() {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }
    // False when the session's wait gave up.
    bool Wait() {
        const auto now = std::chrono::steady_clock::now();
        if (now - LastWait < WaitStep)
            return true;
        LastWait = now;
        if (!Session->Waiting || Session->Waiting())
            return true;
        Session->Cancelled = true;
        return false;
    }
    int Fd = -1;
    int64_t Size = 0;
    TArchiveSession* Session = nullptr;
    std::chrono::steady_clock::time_point LastWait = std::chrono::steady_clock::now();
    std::vector<char> Buffer = std::vector<char>(size_t(BlockSize));
};

la_ssize_t ReadWaitingFile(archive* a, void* data, const void** block) {
    auto* file = static_cast<TWaitingFile*>(data);
    if (!file->Wait()) {
        archive_set_error(a, ECANCELED, "Cancelled");
        return ARCHIVE_FATAL;
    }
    for (;;) {
        const ssize_t read = ::read(file->Fd, file->Buffer.data(), file->Buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            archive_set_error(a, errno, "Error reading the archive");
            return ARCHIVE_FATAL;
        }
        *block = file->Buffer.data();
        return read;
    }
}

la_int64_t SkipWaitingFile(archive*, void* data, la_int64_t request) {
    auto* file = static_cast<TWaitingFile*>(data);
    const off_t at = ::lseek(file->Fd, 0, SEEK_CUR);
    if (at < 0 || request <= 0)
        return 0;
    // Never past the end: libarchive counts what was skipped.
    const la_int64_t skip = std::min<la_int64_t>(request, std::max<la_int64_t>(0, file->Size - at));
    return ::lseek(file->Fd, off_t(at + skip), SEEK_SET) < 0 ? 0 : skip;
}

la_int64_t SeekWaitingFile(archive* a, void* data, la_int64_t offset, int whence) {
    auto* file = static_cast<TWaitingFile*>(data);
    const off_t at = ::lseek(file->Fd, off_t(offset), whence);
    if (at < 0) {
        archive_set_error(a, errno, "Error seeking in the archive");
        return ARCHIVE_FATAL;
    }
    return at;
}

int CloseWaitingFile(archive*, void* data) {
    static_cast<TWaitingFile*>(data)->Close();
    return ARCHIVE_OK;
}

struct TArchiveReadFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
    // Read by the reader until it is freed.
    std::shared_ptr<TWaitingFile> File;
};
using TArchiveReader = std::unique_ptr<archive, TArchiveReadFree>;

// Archives proper, or one compressed file read as it is ("raw").
enum class TZipReadMode { Archives, CompressedFile };

bool IsCompressedFileFormat(TArchiveFormat format) {
    return format == TArchiveFormat::GZip || format == TArchiveFormat::BZip2 || format == TArchiveFormat::Xz;
}

using TSupportFilter = int (*)(archive*);

// The decompression filters libarchive runs in the process. A filter it
// could only run by starting an outside program (it answers ARCHIVE_WARN
// then) is left out: archives never start programs.
const std::vector<TSupportFilter>& InProcessFilters() {
    static const std::vector<TSupportFilter> filters = [] {
        std::vector<TSupportFilter> usable;
        for (TSupportFilter filter :
             {archive_read_support_filter_gzip, archive_read_support_filter_bzip2, archive_read_support_filter_xz,
              archive_read_support_filter_lzma, archive_read_support_filter_lzip, archive_read_support_filter_zstd,
              archive_read_support_filter_compress, archive_read_support_filter_rpm,
              archive_read_support_filter_lz4}) {
            TArchiveReader probe(archive_read_new());
            if (probe && filter(probe.get()) == ARCHIVE_OK)
                usable.push_back(filter);
        }
        return usable;
    }();
    return filters;
}

// A password callback as libarchive calls it: answers until the user gives
// up, gives the same answer twice or has been asked three times, so a
// wrong password never loops. An empty answer (OK with the box empty) is a
// wrong one, not tried.
struct TZipPassphrase {
    TZipPassphrase(const TArchivePasswordCallback& asked, const QString& archive) : callback(&asked), sender(archive) {}
    const TArchivePasswordCallback* callback;
    QString sender;
    QString last;
    std::string current;
    int asked = 0;
    bool refused = false;
};

const char* AskZipPassphrase(archive*, void* data) {
    auto* state = static_cast<TZipPassphrase*>(data);
    if (!state->callback || !*state->callback || state->refused || state->asked >= 3)
        return nullptr;
    QString password;
    ++state->asked;
    if ((*state->callback)(state->sender, password) != ARCHIVE_S_OK) {
        state->refused = true;
        return nullptr;
    }
    if (password.isEmpty() || (state->asked > 1 && password == state->last))
        return nullptr;
    state->last = password;
    state->current = password.toStdString();
    return state->current.c_str();
}

// With a session, the file is read through it (TWaitingFile).
TArchiveReader OpenZipReader(TZipReadMode mode, const QString& path, TZipPassphrase* passphrase,
                             TArchiveSession* session = nullptr) {
    std::shared_ptr<TWaitingFile> file;
    if (session) {
        file = std::make_shared<TWaitingFile>();
        file->Session = session;
        file->Fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (file->Fd < 0 || ::fstat(file->Fd, &status) != 0)
            return nullptr;
        file->Size = status.st_size;
    }
    TArchiveReader reader(archive_read_new(), TArchiveReadFree{file});
    if (!reader)
        throw EArchiveError("The archive library could not make a reader");
    archive* a = reader.get();
    for (TSupportFilter filter : InProcessFilters())
        filter(a);
    if (mode == TZipReadMode::Archives) {
        // A list of kinds, not every kind: mtree, for one, names files of
        // the local disk as its entries' contents.
        archive_read_support_format_zip(a);
        archive_read_support_format_7zip(a);
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
        archive_read_support_format_tar(a);
        archive_read_support_format_cpio(a);
        archive_read_support_format_iso9660(a);
        archive_read_support_format_cab(a);
        archive_read_support_format_lha(a);
        archive_read_support_format_xar(a);
        archive_read_support_format_ar(a);
    } else {
        archive_read_support_format_raw(a);
    }
    if (passphrase)
        archive_read_set_passphrase_callback(a, passphrase, AskZipPassphrase);
    if (file) {
        archive_read_set_read_callback(a, ReadWaitingFile);
        archive_read_set_skip_callback(a, SkipWaitingFile);
        archive_read_set_seek_callback(a, SeekWaitingFile);
        archive_read_set_close_callback(a, CloseWaitingFile);
        archive_read_set_callback_data(a, file.get());
        if (archive_read_open1(a) != ARCHIVE_OK)
            return nullptr;
    } else if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        return nullptr;
    }
    return reader;
}

TArchiveFormat FormatOfZipReader(archive* a, TZipReadMode mode) {
    if (mode == TZipReadMode::CompressedFile) {
        switch (archive_filter_code(a, 0)) {
        case ARCHIVE_FILTER_GZIP:
            return TArchiveFormat::GZip;
        case ARCHIVE_FILTER_BZIP2:
            return TArchiveFormat::BZip2;
        case ARCHIVE_FILTER_XZ:
            return TArchiveFormat::Xz;
        default:
            // Raw data without compression is any file at all.
            return TArchiveFormat::None;
        }
    }
    bool rpm = false;
    for (int i = 0; i < archive_filter_count(a); ++i)
        rpm = rpm || archive_filter_code(a, i) == ARCHIVE_FILTER_RPM;
    switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
        return TArchiveFormat::Zip;
    case ARCHIVE_FORMAT_7ZIP:
        return TArchiveFormat::SevenZip;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
        return TArchiveFormat::Rar;
    case ARCHIVE_FORMAT_TAR:
        return TArchiveFormat::Tar;
    case ARCHIVE_FORMAT_CPIO:
        return rpm ? TArchiveFormat::Rpm : TArchiveFormat::Cpio;
    case ARCHIVE_FORMAT_ISO9660:
        return TArchiveFormat::Iso;
    case ARCHIVE_FORMAT_CAB:
        return TArchiveFormat::Cab;
    case ARCHIVE_FORMAT_LHA:
        return TArchiveFormat::Lzh;
    case ARCHIVE_FORMAT_XAR:
        return TArchiveFormat::Xar;
    case ARCHIVE_FORMAT_AR:
        return TArchiveFormat::Deb;
    default:
        return TArchiveFormat::None;
    }
}

// The entry's path as the program lists it: "/" between folders; a single
// compressed file is named after the archive without its last extension.
QString ZipEntryPath(archive_entry* entry, TZipReadMode mode, const QString& archivePath) {
    if (mode == TZipReadMode::CompressedFile) {
        const QFileInfo info(archivePath);
        const QString name = info.fileName().left(info.fileName().lastIndexOf(u'.'));
        return name.isEmpty() ? QStringLiteral("data") : name;
    }
    QString path;
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        path = QString::fromUtf8(utf8);
    else if (const char* bytes = archive_entry_pathname(entry))
        path = QString::fromLocal8Bit(bytes);
    path.replace(u'\\', u'/');
    return path;
}

bool IsPlainFileEntry(archive_entry* entry) {
    return archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry) &&
           !archive_entry_symlink(entry);
}

// The deepest existing folder on the way to the path, links resolved.
QString ExistingResolvedFolder(QString folder) {
    while (!folder.isEmpty() && !QFileInfo(folder).exists()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return QFileInfo(folder).canonicalFilePath();
}

bool IsInsideFolder(const QString& resolved, const QString& resolvedRoot) {
    return !resolved.isEmpty() && !resolvedRoot.isEmpty() &&
           (resolved == resolvedRoot || resolved.startsWith(resolvedRoot + u'/'));
}

void LogRefusedEntry(const QString& archivePath, const QString& itemPath, const char* reason) {
    DebugLog(QStringLiteral("Archive entry refused (%1): %2 in %3").arg(QLatin1String(reason), itemPath, archivePath));
}

// Free bytes on the disk of the open file; -1 when the system does not say.
int64_t FreeSpaceOf(int fd) {
    struct statvfs disk {};
    if (fstatvfs(fd, &disk) != 0)
        return -1;
    return int64_t(disk.f_bavail) * int64_t(disk.f_frsize);
}

// What the entry may unpack to before the ratio is broken; -1 for no bound.
int64_t RatioAllowance(const TArchiveLimits& limits, int64_t archiveSize) {
    if (limits.MaxRatio <= 0)
        return -1;
    return limits.MaxRatio * std::max(archiveSize, RatioFloor) - limits.Unpacked;
}

// Whether the entry may reach the size: the first bound it breaks, or
// Extracted. written: what the entry has on disk so far, within every bound
// (the result's size: a stopped entry never reports a size past a bound).
TExtractResult CheckEntrySize(int64_t size, int64_t written, const TArchiveLimits& limits,
                              int64_t allowance) {
    if (limits.MaxSize > 0 && size > limits.MaxSize)
        return {TExtractStatus::TooLarge, limits.MaxSize, written};
    if (allowance >= 0 && size > allowance)
        return {TExtractStatus::TooCompressed, limits.MaxRatio, written};
    return {TExtractStatus::Extracted, 0, written};
}

// How often, in bytes written, the free disk space is looked at again.
constexpr int64_t FreeSpaceStep = 8 * 1024 * 1024;

// One block of an entry's data, from libarchive or from 7-Zip: Waiting when
// nothing came for a while (the progress callback is asked then, so that a
// cancel is heard).
enum class TBlockRead { Data, End, Failed, Waiting };
struct TDataBlock {
    const void* Data = nullptr;
    size_t Length = 0;
    int64_t Offset = 0;
};
using TBlockReader = std::function<TBlockRead(TDataBlock&)>;

// Writes the entry's data at its offsets, checking the limits as it goes.
TExtractResult WriteZipEntryData(const TBlockReader& next, archive_entry* entry, int fd,
                                 const TArchiveProgressCallback& progress, const TArchiveLimits& limits,
                                 int64_t allowance) {
    const bool sized = archive_entry_size_is_set(entry);
    const int64_t size = archive_entry_size(entry);
    if (progress && sized && progress(true, size) != ARCHIVE_S_OK)
        return {TExtractStatus::Cancelled};
    int64_t written = 0;
    int64_t end = 0;
    int64_t nextSpaceCheck = FreeSpaceStep;
    for (;;) {
        TDataBlock block;
        const TBlockRead r = next(block);
        if (r == TBlockRead::End)
            return {TExtractStatus::Extracted, 0, end};
        if (r == TBlockRead::Waiting) {
            if (progress && progress(false, written) != ARCHIVE_S_OK)
                return {TExtractStatus::Cancelled, 0, end};
            continue;
        }
        if (r != TBlockRead::Data)
            return {TExtractStatus::Damaged, 0, end};
        const void* buffer = block.Data;
        const size_t length = block.Length;
        const int64_t offset = block.Offset;
        if (offset < 0 || (sized && (offset > size || int64_t(length) > size - offset)))
            return {TExtractStatus::Damaged, 0, end};
        // A hole counts as data: the file's end is what is bounded. A block
        // that would carry the file past a bound is not written.
        const int64_t reached = std::max(end, int64_t(offset) + int64_t(length));
        if (const TExtractResult over = CheckEntrySize(reached, end, limits, allowance); !over)
            return over;
        end = reached;
        const char* bytes = static_cast<const char*>(buffer);
        size_t done = 0;
        while (done < length) {
            const ssize_t n = pwrite(fd, bytes + done, length - done, off_t(offset + int64_t(done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == ENOSPC || errno == EDQUOT))
                return {TExtractStatus::NoSpace, limits.KeepFree, end};
            if (n <= 0)
                return {TExtractStatus::Damaged, 0, end};
            done += size_t(n);
        }
        written += int64_t(length);
        if (limits.KeepFree > 0 && written >= nextSpaceCheck) {
            nextSpaceCheck = written + FreeSpaceStep;
            const int64_t free = FreeSpaceOf(fd);
            if (free >= 0 && free < limits.KeepFree)
                return {TExtractStatus::NoSpace, limits.KeepFree, end};
        }
        if (progress && progress(false, written) != ARCHIVE_S_OK)
            return {TExtractStatus::Cancelled, 0, end};
    }
}

} // namespace

bool IsSafeArchivePath(const QString& itemPath) {
    if (itemPath.isEmpty() || itemPath.startsWith(u'/') || itemPath.startsWith(u'\\'))
        return false;
    // A drive ("C:") names a place of its own.
    if (itemPath.size() >= 2 && itemPath[1] == u':')
        return false;
    const QStringList parts = QString(itemPath).replace(u'\\', u'/').split(u'/');
    // "~" names a home folder wherever a path is expanded.
    for (const QString& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String("~"))
            return false;
    return !parts.last().isEmpty() && parts.last() != QLatin1String(".");
}

bool IsResolvedPathInside(const QString& path, const QString& folder) {
    const QString root = ExistingResolvedFolder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    return IsInsideFolder(ExistingResolvedFolder(QDir::cleanPath(QFileInfo(path).absoluteFilePath())), root);
}

namespace {

// The outside program that reads what libarchive cannot: lsar/unar for a
// rar archive (its signature), 7-Zip for everything else.
enum class TArchiveTool { SevenZip, Unar };

QByteArray HeadOf(const QString& archivePath) {
    QFile file(archivePath);
    return file.open(QIODevice::ReadOnly) ? file.read(8) : QByteArray();
}

bool IsSevenZipFile(const QString& archivePath) {
    return HeadOf(archivePath).startsWith(QByteArray("7z\xBC\xAF\x27\x1C", 6));
}

bool IsRarFile(const QString& archivePath) {
    // RAR 4 ("Rar!" 1A 07 00) and RAR 5 ("Rar!" 1A 07 01 00).
    return HeadOf(archivePath).startsWith(QByteArray("Rar!\x1A\x07", 6));
}

// A rar archive goes to lsar and unar whenever they are installed: they read
// RAR 4 and 5 whole, passwords included. A RAR 5 archive always does (or the
// user is told that they are missing): libarchive's reader takes the
// encrypted data of a stored file for its content.
bool IsUnarRar(const QString& archivePath) {
    if (!IsRarFile(archivePath))
        return false;
    return HeadOf(archivePath).startsWith(QByteArray("Rar!\x1A\x07\x01\x00", 8)) ||
           (!Unar::Lister().Path().isEmpty() && !Unar::Extractor().Path().isEmpty());
}

TArchiveTool ToolFor(const QString& archivePath) {
    return IsRarFile(archivePath) ? TArchiveTool::Unar : TArchiveTool::SevenZip;
}

// The kinds only an outside program reads.
bool IsToolFormat(TArchiveFormat format) {
    switch (format) {
    case TArchiveFormat::Nsis:
    case TArchiveFormat::Arj:
    case TArchiveFormat::Lzma:
    case TArchiveFormat::Udf:
    case TArchiveFormat::Hfs:
    case TArchiveFormat::Dmg:
    case TArchiveFormat::Compound:
    case TArchiveFormat::Wim:
    case TArchiveFormat::Chm:
    case TArchiveFormat::Split:
    case TArchiveFormat::Other:
        return true;
    default:
        return false;
    }
}

// The kind the program read the archive as. A kind libarchive reads too
// but failed on is Other, so that its entries go to the program again.
TArchiveFormat FormatOfToolListing(TArchiveTool tool, const QString& type) {
    if (tool == TArchiveTool::Unar)
        return TArchiveFormat::Rar;
    static const std::pair<const char*, TArchiveFormat> kinds[] = {
        {"7z", TArchiveFormat::SevenZip},       {"nsis", TArchiveFormat::Nsis},
        {"arj", TArchiveFormat::Arj},           {"lzma", TArchiveFormat::Lzma},
        {"lzma86", TArchiveFormat::Lzma},       {"udf", TArchiveFormat::Udf},
        {"hfs", TArchiveFormat::Hfs},           {"dmg", TArchiveFormat::Dmg},
        {"compound", TArchiveFormat::Compound}, {"wim", TArchiveFormat::Wim},
        {"chm", TArchiveFormat::Chm},           {"split", TArchiveFormat::Split},
    };
    for (const auto& [name, format] : kinds)
        if (type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return format;
    return TArchiveFormat::Other;
}

const ArchiveTool::TProgram& ListerOf(TArchiveTool tool) {
    return tool == TArchiveTool::Unar ? Unar::Lister() : SevenZip::Program();
}

QString ToolEntryPath(const ArchiveTool::TEntry& entry) {
    return QString(entry.Path).replace(u'\\', u'/');
}

[[noreturn]] void ThrowToolError(EArchiveToolError::TReason reason, const ArchiveTool::TProgram& program,
                                 const QString& archivePath) {
    throw EArchiveToolError(reason, program.Name(), program.Package, archivePath);
}

// The program's listing of the archive, kept in the session for the rest
// of its run while the file stays the same. A missing or silent program
// throws; Cancelled tells the session.
ArchiveTool::TListing ToolListing(TArchiveTool tool, const QString& archivePath,
                                  const TArchivePasswordCallback& password, const ArchiveTool::TWait& wait,
                                  TArchiveSession* session) {
    const QFileInfo info(archivePath);
    TArchiveSession::TListings* kept = session ? session->Listings.get() : nullptr;
    ArchiveTool::TListing listing;
    const auto found = kept ? kept->Kept.find(info.absoluteFilePath()) : decltype(kept->Kept.end())();
    if (kept && found != kept->Kept.end() && found->second.Size == info.size() &&
        found->second.Modified == info.lastModified()) {
        listing = found->second.Listing;
    } else {
        listing = tool == TArchiveTool::Unar ? Unar::List(archivePath, password, wait)
                                             : SevenZip::List(archivePath, password, wait);
        // A refused or wrong password is asked again; a cancel is no answer.
        if (kept && listing.Status != ArchiveTool::TListStatus::Refused &&
            listing.Status != ArchiveTool::TListStatus::WrongPassword &&
            listing.Status != ArchiveTool::TListStatus::Cancelled)
            kept->Kept[info.absoluteFilePath()] = {info.size(), info.lastModified(), listing};
    }
    switch (listing.Status) {
    case ArchiveTool::TListStatus::Missing:
        ThrowToolError(EArchiveToolError::TReason::Missing, ListerOf(tool), archivePath);
    case ArchiveTool::TListStatus::Silent:
        ThrowToolError(EArchiveToolError::TReason::Silent, ListerOf(tool), archivePath);
    case ArchiveTool::TListStatus::Cancelled:
        if (session)
            session->Cancelled = true;
        break;
    default:
        break;
    }
    return listing;
}

ArchiveTool::TWait ListingWait(TArchiveSession* session) {
    ArchiveTool::TWait wait;
    if (session) {
        wait.GoOn = session->Waiting;
        wait.SilenceMs = session->SilenceMs;
    }
    return wait;
}

TArchiveFormat ListWithTool(const QString& archivePath, QStringList& items,
                            const TArchivePasswordCallback& password, TArchiveSession* session) {
    const TArchiveTool tool = ToolFor(archivePath);
    const ArchiveTool::TListing listing =
        ToolListing(tool, archivePath, password, ListingWait(session), session);
    if (session) {
        session->WrongPassword = listing.Status == ArchiveTool::TListStatus::WrongPassword;
        session->PasswordRefused = listing.Status == ArchiveTool::TListStatus::Refused;
    }
    if (listing.Status != ArchiveTool::TListStatus::Listed)
        return TArchiveFormat::None;
    for (const ArchiveTool::TEntry& entry : listing.Entries)
        if (entry.PlainFile)
            items.append(ToolEntryPath(entry));
    return FormatOfToolListing(tool, listing.Type);
}

// Writes the entry found (its path, kind, size and time in the
// archive_entry) from the blocks the reader gives: the path, destination
// and limit checks of both roads. refused: the password was refused while
// the data was read. links: the archive's links met before the entry (a
// folder of that name would stand where the archive puts a link).
TExtractResult WriteArchiveEntry(const QFileInfo& archiveInfo, const QString& itemPath, archive_entry* entry,
                                 const TBlockReader& next, const bool& refused,
                                 const TArchiveProgressCallback& progress, bool keepFolders,
                                 const QString& destinationFolder, const TArchiveLimits& limits,
                                 QString* written = nullptr, const QStringList& links = {}) {
    const QString archivePath = archiveInfo.filePath();
    if (!IsPlainFileEntry(entry)) {
        LogRefusedEntry(archivePath, itemPath, "not a plain file");
        return {TExtractStatus::Refused};
    }
    if (!IsSafeArchivePath(itemPath)) {
        LogRefusedEntry(archivePath, itemPath, "outside its folder");
        return {TExtractStatus::Refused};
    }
    for (QString folder = QFileInfo(itemPath).path(); keepFolders && folder != u"." && !folder.isEmpty();
         folder = QFileInfo(folder).path()) {
        if (links.contains(QDir::cleanPath(folder))) {
            LogRefusedEntry(archivePath, itemPath, "its folder is a link of the archive");
            return {TExtractStatus::Refused};
        }
    }
    // The declared size is checked before anything is made.
    const int64_t allowance = RatioAllowance(limits, archiveInfo.size());
    const bool sized = archive_entry_size_is_set(entry);
    if (sized) {
        if (const TExtractResult over = CheckEntrySize(archive_entry_size(entry), 0, limits, allowance);
            !over) {
            LogRefusedEntry(archivePath, itemPath, "past a limit");
            return over;
        }
    }
    const QString relative = keepFolders ? itemPath : itemPath.section(u'/', -1);
    const QString root = QDir::cleanPath(QFileInfo(destinationFolder).absoluteFilePath());
    const QString target = QDir::cleanPath(root + u'/' + relative);
    const QString folder = QFileInfo(target).path();
    // Links already in the destination must not lead the file elsewhere:
    // checked before the folders are made and once they are there.
    const QString resolvedRoot = ExistingResolvedFolder(root);
    if (!IsInsideFolder(ExistingResolvedFolder(folder), resolvedRoot) || !QDir().mkpath(folder) ||
        !IsInsideFolder(QFileInfo(folder).canonicalFilePath(), resolvedRoot)) {
        LogRefusedEntry(archivePath, itemPath, "its folder lies outside the destination");
        return {TExtractStatus::Refused};
    }
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing {};
    if (lstat(targetName.constData(), &existing) == 0 && (S_ISDIR(existing.st_mode) || unlink(targetName.constData()) != 0))
        return {TExtractStatus::Damaged};
    const int fd = open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return {TExtractStatus::Damaged};
    if (written)
        *written = target;
    TExtractResult result{TExtractStatus::Extracted};
    if (limits.KeepFree > 0 && sized) {
        const int64_t free = FreeSpaceOf(fd);
        if (free >= 0 && free - archive_entry_size(entry) < limits.KeepFree)
            result = {TExtractStatus::NoSpace, limits.KeepFree};
    }
    if (result)
        result = WriteZipEntryData(next, entry, fd, progress, limits, allowance);
    if (result && refused)
        result.Status = TExtractStatus::Damaged;
    if (result && archive_entry_mtime_is_set(entry)) {
        const timespec times[2] = {{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)},
                                   {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        futimens(fd, times); // the time is a courtesy: a failure is no failed extraction
    }
    if (close(fd) != 0 && result)
        result.Status = TExtractStatus::Damaged;
    if (result.OverLimit() || result.Status == TExtractStatus::Cancelled) {
        // Nothing of an entry that was stopped stays behind.
        if (result.OverLimit())
            LogRefusedEntry(archivePath, itemPath, "past a limit");
        unlink(targetName.constData());
        return result;
    }
    if (result && sized && archive_entry_size(entry) > 0 &&
        QFileInfo(target).size() != archive_entry_size(entry))
        result.Status = TExtractStatus::Damaged;
    return result;
}

struct TArchiveEntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// The road of the outside programs: the entry looked up in the program's
// listing (once per session), its data read from the program's output, the
// checks of WriteArchiveEntry. A password is asked for when the names or
// the entry's data are encrypted. Whatever fails leaves no file: a wrong
// password gives WrongPassword (the installer then offers to try again
// with another), a program that stays silent throws, as does a missing
// one.
TExtractResult ExtractWithTool(const QFileInfo& archiveInfo, TArchiveTool tool, const QString& itemPath,
                               const TArchivePasswordCallback& password,
                               const TArchiveProgressCallback& progress, bool keepFolders,
                               const QString& destinationFolder, const TArchiveLimits& limits,
                               TArchiveSession* session) {
    const QString archivePath = archiveInfo.absoluteFilePath();
    ArchiveTool::TWait wait = ListingWait(session);
    // While a program lists or tests, the progress stays where it is.
    int64_t shown = 0;
    if (progress)
        wait.GoOn = [&progress, &shown] { return progress(false, shown) == ARCHIVE_S_OK; };
    const ArchiveTool::TListing listing = ToolListing(tool, archivePath, password, wait, session);
    switch (listing.Status) {
    case ArchiveTool::TListStatus::Listed:
        break;
    case ArchiveTool::TListStatus::Cancelled:
        return {TExtractStatus::Cancelled};
    case ArchiveTool::TListStatus::Refused:
        return {TExtractStatus::NoPassword};
    case ArchiveTool::TListStatus::WrongPassword:
        return {TExtractStatus::WrongPassword};
    default:
        throw EArchiveError("The archive " + archivePath.toStdString() + " cannot be opened");
    }
    const ArchiveTool::TEntry* found = nullptr;
    for (const ArchiveTool::TEntry& entry : listing.Entries)
        if (ToolEntryPath(entry) == itemPath) {
            found = &entry;
            break;
        }
    if (!found)
        return {TExtractStatus::Missing};
    QString secret = listing.Password;
    if (found->Encrypted && secret.isEmpty()) {
        if (!password || password(archivePath, secret) != ARCHIVE_S_OK)
            return {TExtractStatus::NoPassword};
        // OK with the box empty: a wrong password.
        if (secret.isEmpty())
            return {TExtractStatus::WrongPassword};
    }
    const ArchiveTool::TProgram& extractor =
        tool == TArchiveTool::Unar ? Unar::Extractor() : SevenZip::Program();
    if (extractor.Path().isEmpty())
        ThrowToolError(EArchiveToolError::TReason::Missing, extractor, archivePath);
    const std::unique_ptr<archive_entry, TArchiveEntryFree> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), itemPath.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), found->PlainFile ? AE_IFREG : AE_IFLNK);
    if (found->Sized)
        archive_entry_set_size(entry.get(), found->Size);
    else
        archive_entry_unset_size(entry.get());
    if (found->Timed)
        archive_entry_set_mtime(entry.get(), time_t(found->Seconds), found->Nanoseconds);
    const std::unique_ptr<ArchiveTool::TStream> stream =
        tool == TArchiveTool::Unar ? Unar::OpenEntry(archivePath, found->Index, secret, wait.SilenceMs)
                                   : SevenZip::OpenEntry(archivePath, found->Path, secret, wait.SilenceMs);
    std::vector<char> buffer(64 * 1024);
    int64_t offset = 0;
    const TBlockReader next = [&](TDataBlock& block) {
        int64_t count = 0;
        switch (stream->Read(buffer.data(), int64_t(buffer.size()), count, 100)) {
        case ArchiveTool::TStream::TRead::Data:
            block = {buffer.data(), size_t(count), offset};
            offset += count;
            return TBlockRead::Data;
        case ArchiveTool::TStream::TRead::End:
            return TBlockRead::End;
        case ArchiveTool::TStream::TRead::Waiting:
            return TBlockRead::Waiting;
        case ArchiveTool::TStream::TRead::Failed:
            break;
        }
        return TBlockRead::Failed;
    };
    const bool refused = false;
    QString written;
    TExtractResult result = WriteArchiveEntry(archiveInfo, itemPath, entry.get(), next, refused, progress,
                                              keepFolders, destinationFolder, limits, &written);
    shown = result.Size;
    const auto removeWritten = [&] {
        if (!written.isEmpty())
            QFile::remove(written);
    };
    if (stream->Silent()) {
        removeWritten();
        ThrowToolError(EArchiveToolError::TReason::Silent, extractor, archivePath);
    }
    if (tool == TArchiveTool::Unar &&
        (result || (result.Status == TExtractStatus::Damaged && found->Encrypted))) {
        // unar checks nothing of what it writes to its output: lsar's test
        // of the entry does (and tells a wrong password from damage).
        switch (Unar::Test(archivePath, found->Index, secret, wait)) {
        case Unar::TCheck::Ok:
            break;
        case Unar::TCheck::WrongPassword:
            result.Status = TExtractStatus::WrongPassword;
            break;
        case Unar::TCheck::Damaged:
            result.Status = TExtractStatus::Damaged;
            break;
        case Unar::TCheck::Cancelled:
            result.Status = TExtractStatus::Cancelled;
            break;
        case Unar::TCheck::Missing:
            removeWritten();
            ThrowToolError(EArchiveToolError::TReason::Missing, Unar::Lister(), archivePath);
        case Unar::TCheck::Silent:
            removeWritten();
            ThrowToolError(EArchiveToolError::TReason::Silent, Unar::Lister(), archivePath);
        }
    } else if (tool == TArchiveTool::SevenZip && !result && SevenZip::SaysWrongPassword(stream->Messages())) {
        result.Status = TExtractStatus::WrongPassword;
    }
    // What a failed or wrong password decrypted is no part of the entry.
    if (!result)
        removeWritten();
    return result;
}

} // namespace

EArchiveToolError::EArchiveToolError(TReason reason, const QString& program, const QString& package,
                                     const QString& archive)
    : EArchiveError(
          reason == TReason::Missing
              ? QStringLiteral("The program %1 (Debian package %2) is needed to read %3")
                    .arg(program, package, archive)
              : QStringLiteral("The program %1 did not answer while reading %2").arg(program, archive)),
      Reason(reason), Program(program), Package(package), Archive(archive) {}

TArchiveSession::TArchiveSession() : Listings(std::make_unique<TListings>()) {}
TArchiveSession::~TArchiveSession() = default;

TArchiveFormat ListArchiveItems(const QString& archivePath, QStringList& items,
                                const TArchivePasswordCallback& password, TArchiveSession* session) {
    if (session) {
        session->WrongPassword = false;
        session->PasswordRefused = false;
    }
    if (!QFileInfo(archivePath).isFile())
        return TArchiveFormat::None;
    if (IsUnarRar(archivePath))
        return ListWithTool(archivePath, items, password, session);
    const qsizetype before = items.size();
    for (const TZipReadMode mode : {TZipReadMode::Archives, TZipReadMode::CompressedFile}) {
        TZipPassphrase passphrase(password, archivePath);
        TArchiveReader reader = OpenZipReader(mode, archivePath, &passphrase, session);
        // Cancelled while libarchive read: nothing more is tried.
        if (session && session->Cancelled)
            return TArchiveFormat::None;
        if (!reader)
            continue;
        archive* a = reader.get();
        TArchiveFormat format = TArchiveFormat::None;
        bool failed = false;
        bool encrypted = false;
        for (;;) {
            archive_entry* entry = nullptr;
            const int r = archive_read_next_header(a, &entry);
            if (r == ARCHIVE_EOF)
                break;
            if (r < ARCHIVE_WARN || passphrase.refused) {
                failed = true;
                break;
            }
            format = FormatOfZipReader(a, mode);
            if (format == TArchiveFormat::None) {
                failed = true;
                break;
            }
            encrypted = encrypted || archive_entry_is_encrypted(entry);
            if (IsPlainFileEntry(entry))
                items.append(ZipEntryPath(entry, mode, archivePath));
        }
        if (session && session->Cancelled) {
            items.resize(before);
            return TArchiveFormat::None;
        }
        if (!failed && format == TArchiveFormat::None)
            format = FormatOfZipReader(a, mode);
        if (failed || passphrase.refused || format == TArchiveFormat::None) {
            items.resize(before);
            // An archive kind that opened but broke is not tried as a
            // compressed file; 7-Zip or unar may read it (encrypted names).
            if (!passphrase.refused)
                return ListWithTool(archivePath, items, password, session);
            if (session)
                session->PasswordRefused = true;
            return TArchiveFormat::None;
        }
        // libarchive lists an encrypted 7z or rar but cannot read its data.
        if ((format == TArchiveFormat::SevenZip || format == TArchiveFormat::Rar) && encrypted) {
            items.resize(before);
            return ListWithTool(archivePath, items, password, session);
        }
        return format;
    }
    return ListWithTool(archivePath, items, password, session);
}

TExtractResult ExtractArchiveItem(const QString& archivePath, TArchiveFormat format, const QString& itemPath,
                                  const TArchivePasswordCallback& password,
                                  const TArchiveProgressCallback& progress, bool keepFolders,
                                  const QString& destinationFolder, const TArchiveLimits& limits,
                                  TArchiveSession* session) {
    const QFileInfo archiveInfo(archivePath);
    if (!archiveInfo.isFile())
        return {TExtractStatus::Missing};
    if (!IsArchiveFormatSet(format))
        throw EArchiveError("No archive kind to open " + archivePath.toStdString() + " as");
    const auto withTool = [&](TArchiveTool tool) {
        return ExtractWithTool(archiveInfo, tool, itemPath, password, progress, keepFolders,
                               destinationFolder, limits, session);
    };
    if (IsToolFormat(format))
        return withTool(TArchiveTool::SevenZip);
    if (format == TArchiveFormat::Rar && IsUnarRar(archivePath))
        return withTool(TArchiveTool::Unar);
    const TZipReadMode mode = IsCompressedFileFormat(format) ? TZipReadMode::CompressedFile : TZipReadMode::Archives;
    // A 7z or rar archive that libarchive cannot read (encrypted names) or
    // whose entry is encrypted goes to 7-Zip or unar.
    const bool unar = format == TArchiveFormat::Rar && IsRarFile(archivePath);
    const bool toolCanRead = unar || (format == TArchiveFormat::SevenZip && IsSevenZipFile(archivePath));
    const TArchiveTool tool = unar ? TArchiveTool::Unar : TArchiveTool::SevenZip;
    TZipPassphrase passphrase(password, archivePath);
    TArchiveReader reader = OpenZipReader(mode, archivePath, &passphrase);
    if (!reader && toolCanRead)
        return withTool(tool);
    if (!reader)
        throw EArchiveError("The archive " + archivePath.toStdString() + " cannot be opened");
    archive* a = reader.get();
    archive_entry* entry = nullptr;
    QStringList links;
    for (;;) {
        const int r = archive_read_next_header(a, &entry);
        if (r < ARCHIVE_WARN && toolCanRead)
            return withTool(tool);
        if (r == ARCHIVE_EOF || r < ARCHIVE_WARN)
            return {TExtractStatus::Missing};
        const QString path = ZipEntryPath(entry, mode, archivePath);
        if (path == itemPath)
            break;
        if (archive_entry_filetype(entry) == AE_IFLNK || archive_entry_symlink(entry))
            links.append(QDir::cleanPath(path));
    }
    if (toolCanRead && archive_entry_is_encrypted(entry))
        return withTool(tool);
    const TBlockReader next = [a](TDataBlock& block) {
        la_int64_t offset = 0;
        const int r = archive_read_data_block(a, &block.Data, &block.Length, &offset);
        block.Offset = offset;
        if (r == ARCHIVE_EOF)
            return TBlockRead::End;
        // A warning here is a bad checksum or a wrong size: damaged data.
        return r == ARCHIVE_OK ? TBlockRead::Data : TBlockRead::Failed;
    };
    QString written;
    TExtractResult result =
        WriteArchiveEntry(archiveInfo, itemPath, entry, next, passphrase.refused, progress, keepFolders,
                          destinationFolder, limits, &written, links);
    // An encrypted entry whose data did not come out was not decrypted (a
    // wrong or refused password; damaged data looks the same): nothing of
    // it stays, and the caller may ask for another password.
    // (The password is asked for only once the file is made.)
    if (result.Status == TExtractStatus::Damaged && !written.isEmpty() &&
        (passphrase.refused || archive_entry_is_data_encrypted(entry))) {
        unlink(QFile::encodeName(written).constData());
        result = {passphrase.refused ? TExtractStatus::NoPassword : TExtractStatus::WrongPassword};
    }
    return result;
}
