#pragma once
// Whole-file reading and safe writing. Every file the program writes goes
// through WriteFileAtomically: the bytes go to a temporary file beside the
// target, which then replaces it, so a failure leaves the old file whole.

#include <QString>
#include <string>

// The file's bytes; throws EFOpenError naming the path when it cannot be
// opened, EFileError when reading fails.
std::string ReadFileBytes(const QString& fileName);

// Throws EFCreateError naming the path when the file cannot be written.
void WriteFileAtomically(const QString& fileName, const std::string& bytes);
// The same without waiting for the disk before the file is replaced: for
// cache files, which are checked against their source when read and made
// again when they do not match, so a crash of the system that loses their
// bytes costs only a rebuild.
void WriteCacheFileAtomically(const QString& fileName, const std::string& bytes);

// Appends the bytes to the file, made with mode 0600 when missing and never
// opened through a link. Appends of several threads or processes never
// overwrite one another (logs). False when the file could not be opened or
// the bytes not written whole.
bool AppendToFile(const QString& fileName, const std::string& bytes);
