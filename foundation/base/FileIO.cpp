#include "foundation/base/FileIO.h"

#include "foundation/base/ovExceptions.h"

#include <QFile>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The bytes written to the file, fewer only when writing fails.
size_t WriteAll(int fd, const std::string& bytes) {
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

void WriteFileAtomically(const QString& fileName, const std::string& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
        throw EFCreateError(QStringLiteral("Unable to write to %1. %2").arg(fileName, file.errorString()));
}

void WriteCacheFileAtomically(const QString& fileName, const std::string& bytes) {
    static std::atomic<unsigned> serial = 0;
    const QByteArray target = QFile::encodeName(fileName);
    QByteArray temporary;
    int fd = -1;
    // A name of this process's own, made with the mode the user's mask
    // gives any new file.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target + ".tmp." + QByteArray::number(getpid()) + '.' + QByteArray::number(serial++);
        fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    const size_t done = WriteAll(fd, bytes);
    int error = done == bytes.size() ? 0 : (errno != 0 ? errno : EIO);
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.constData());
        throw EFCreateError(
            QStringLiteral("Unable to write to %1. %2").arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
    }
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
