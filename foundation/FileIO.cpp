/*
 * Reads and writes whole files as raw bytes, turning failures into exceptions that carry the file
 * name and the system's reason.
 */
#include "foundation/FileIO.h"

#include "foundation/ovExceptions.h"

#include <QFile>
#include <QSaveFile>

std::string ReadFileBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    // readAll has no failure result of its own, so a partial read shows only in the error state.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    return data.toStdString();
}

void WriteFileAtomically(const QString& fileName, const std::string& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // The data goes to a temporary file that commit renames over the target. When the write falls
    // short, commit is skipped and the old file stays as it was.
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
        throw EFCreateError(QStringLiteral("Unable to write to %1. %2").arg(fileName, file.errorString()));
}
