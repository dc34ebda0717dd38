#include "foundation/base/FileIO.h"

#include "foundation/base/ovExceptions.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes written to the file, fewer only when writing fails.
size_t WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return done;
}

constexpr std::string_view TemporaryMark = ".tmp.";

// The name of a temporary file of TSafeFile: "<target>.tmp.<pid>.<n>".
std::string TemporaryFileName(const std::string& target, unsigned serial) {
    return target + std::string(TemporaryMark) + std::to_string(getpid()) + '.' + std::to_string(serial);
}

// The digits at the end of the text, taken off it; nothing when it does not
// end in one to ten digits.
std::optional<unsigned long> TakeNumber(std::string_view& text) {
    size_t digits = 0;
    while (digits < text.size() && digits <= 10 && text[text.size() - 1 - digits] >= '0' &&
           text[text.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 10)
        return std::nullopt;
    unsigned long value = 0;
    std::from_chars(text.data() + text.size() - digits, text.data() + text.size(), value);
    text.remove_suffix(digits);
    return value;
}

} // namespace

pid_t TemporaryFileProcess(std::string_view name) {
    if (!TakeNumber(name) || !name.ends_with('.'))
        return 0;
    name.remove_suffix(1);
    const std::optional<unsigned long> pid = TakeNumber(name);
    // kill() reads 0 and negative ids as process groups.
    if (!pid || *pid == 0 || *pid > 0x7FFFFFFFul || name.size() <= TemporaryMark.size() ||
        !name.ends_with(TemporaryMark))
        return 0;
    return pid_t(*pid);
}

std::string ReadFileBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    return data.toStdString();
}

TSafeFile::TSafeFile(const QString& fileName, bool durable) : FFileName(fileName), FDurable(durable) {
    static std::atomic<unsigned> serial = 0;
    // Through a link, the file it names is replaced, not the link.
    const QFileInfo info(fileName);
    FTarget = QFile::encodeName(info.isSymLink() ? info.symLinkTarget() : fileName).toStdString();
    struct stat existing {};
    const bool exists = stat(FTarget.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A name of this process's own, made with the mode the user's mask
    // gives any new file.
    for (int attempt = 0; FFd < 0 && attempt < 100; ++attempt) {
        FTemporary = TemporaryFileName(FTarget, serial++);
        FFd = open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (FFd < 0 && errno != EEXIST)
            break;
    }
    if (FFd < 0)
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    if (exists)
        (void)fchmod(FFd, existing.st_mode & 07777); // the permissions the file had
}

TSafeFile::~TSafeFile() {
    Discard();
}

void TSafeFile::Fail(int error) {
    if (FError == 0)
        FError = error != 0 ? error : EIO;
}

bool TSafeFile::Write(const char* data, size_t size) {
    if (FFd < 0 || FError != 0)
        return false;
    errno = 0;
    if (WriteAll(FFd, std::string_view(data, size)) != size)
        Fail(errno);
    return FError == 0;
}

void TSafeFile::Discard() {
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
        unlink(FTemporary.c_str());
    }
}

void TSafeFile::Commit() {
    if (FFd < 0 && FError == 0)
        Fail(EBADF); // committed or discarded already
    if (FFd >= 0) {
        // Some file systems cannot flush a single file: nothing is lost
        // there that the close would not report.
        if (FError == 0 && FDurable && fsync(FFd) != 0 && errno != EINVAL && errno != ENOTSUP)
            Fail(errno);
        if (close(FFd) != 0)
            Fail(errno);
        FFd = -1;
        if (FError == 0 && rename(FTemporary.c_str(), FTarget.c_str()) != 0)
            Fail(errno);
        if (FError != 0)
            unlink(FTemporary.c_str());
    }
    if (FError != 0)
        throw EFCreateError(QStringLiteral("Unable to write to %1. %2").arg(FFileName, ErrorString()));
    if (FDurable) {
        // The new name on the disk too.
        const std::string folder = QFile::encodeName(QFileInfo(QFile::decodeName(FTarget.c_str())).path()).toStdString();
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)fsync(dir);
            close(dir);
        }
    }
}

QString TSafeFile::ErrorString() const {
    return FError == 0 ? QString() : QString::fromLocal8Bit(std::strerror(FError));
}

namespace {

void WriteSafely(const QString& fileName, const std::string& bytes, bool durable) {
    TSafeFile file(fileName, durable);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

} // namespace

void WriteFileAtomically(const QString& fileName, const std::string& bytes) {
    WriteSafely(fileName, bytes, true);
}

void WriteCacheFileAtomically(const QString& fileName, const std::string& bytes) {
    WriteSafely(fileName, bytes, false);
}

bool AppendToFile(const QString& fileName, const std::string& bytes) {
    const int fd = open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                        0600);
    if (fd < 0)
        return false;
    const size_t done = WriteAll(fd, bytes);
    const bool closed = close(fd) == 0;
    return done == bytes.size() && closed;
}

namespace {

struct TSweep {
    std::set<std::pair<dev_t, ino_t>> seen; // folders swept
    size_t budget = 0;                      // entries still to be looked at
    time_t before = 0;                      // files changed since are kept
    QStringList removed;
};

// Sweeps the open folder, and with depth > 0 the folders in it; closes it.
void SweepFolder(int folder, const QString& path, int depth, TSweep& sweep) {
    struct stat info {};
    DIR* dir = fstat(folder, &info) == 0 && sweep.seen.insert({info.st_dev, info.st_ino}).second
                   ? fdopendir(folder)
                   : nullptr;
    if (!dir) {
        close(folder);
        return;
    }
    while (sweep.budget > 0) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        --sweep.budget;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Links are neither followed nor removed.
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (depth > 0) {
                const int inner =
                    openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner >= 0)
                    SweepFolder(inner, path + QFile::decodeName(entry->d_name) + u'/', depth - 1, sweep);
            }
            continue;
        }
        const pid_t pid = TemporaryFileProcess(name);
        // Only this user's files, of a process that is gone, not changed
        // lately: a process id says nothing of another machine sharing the
        // folder, or of another process namespace.
        if (pid == 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() || pid == getpid() ||
            info.st_mtime > sweep.before || kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        if (unlinkat(folder, entry->d_name, 0) == 0)
            sweep.removed.append(path + QFile::decodeName(entry->d_name));
    }
    closedir(dir); // closes the folder too
}

} // namespace

QStringList RemoveStaleTemporaryFiles(const QStringList& folders, int staleSeconds) {
    TSweep sweep;
    sweep.budget = 100000;
    sweep.before = std::time(nullptr) - staleSeconds;
    for (QString path : folders) {
        if (path.isEmpty())
            continue;
        if (!path.endsWith(u'/'))
            path += u'/';
        const int folder = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0)
            SweepFolder(folder, path, 1, sweep);
    }
    return sweep.removed;
}
