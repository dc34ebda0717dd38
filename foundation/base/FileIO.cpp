#include "foundation/base/FileIO.h"

#include "foundation/base/ovExceptions.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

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
        FTemporary = FTarget + ".tmp." + std::to_string(getpid()) + '.' + std::to_string(serial++);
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
