/*
 * Fills a 4096-byte buffer from a file opened at construction; each refill overwrites the whole
 * buffer, so stepping back reaches only bytes of the current one.
 */
#include "store/TBufFileStream.h"

#include "foundation/base/ovExceptions.h"

#include <QFile>

TBufFileStream::TBufFileStream(const QString& fileName) : FFile(std::make_unique<QFile>(fileName)) {
    if (!FFile->open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, FFile->errorString()));
}

TBufFileStream::~TBufFileStream() = default;

bool TBufFileStream::Refill() {
    const qint64 n = FFile->read(reinterpret_cast<char*>(FBuffer.data()), BufferSize);
    if (n < 0)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(FFile->fileName(), FFile->errorString()));
    FCount = int(n);
    FPos = 1;
    // A short read marks the end, so no further read is tried; a file of exactly 4096 bytes takes
    // one more, empty read.
    FEof = n < BufferSize;
    return n > 0;
}

void TBufFileStream::PushBack(int count) {
    if (FPos < 4 || count < 0 || count > FPos - 1)
        throw EInvalidOperation("Cannot push back " + std::to_string(count) + " chars to stream");
    FPos -= count;
    FConsumed -= count;
}
