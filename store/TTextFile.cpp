/*
 * Reads raw bytes from a file held open read-only for the object's lifetime. Reads name their own
 * offset, so they do not depend on the file position that Size moves.
 */
#include "store/TTextFile.h"

#include "foundation/base/ovExceptions.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

TTextFile::TTextFile(const QString& path) : FPath(path) {
    FHandle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (FHandle < 0)
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

TTextFile::~TTextFile() {
    ::close(FHandle);
}

// The buffer must hold size bytes. A short result means the file ended: 100 bytes asked at offset
// 950 of 1000 return 50.
size_t TTextFile::Read(int64_t offset, size_t size, char* out) const {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(FHandle, out + done, size - done, off_t(offset + int64_t(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EFileError(
                QStringLiteral("Cannot read file \"%1\". %2").arg(FPath, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

// Asks the system on each call; a failed seek counts as 0.
int64_t TTextFile::Size() const {
    const off_t end = ::lseek(FHandle, 0, SEEK_END);
    return end < 0 ? 0 : int64_t(end);
}
