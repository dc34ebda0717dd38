#pragma once
// A file open for positioned reads: they share no file position, so any
// number of threads read at once without a lock. The Bible text files are
// read through it.

#include <QString>

#include <cstddef>
#include <cstdint>

class TTextFile {
public:
    // EFOpenError naming the path when the file cannot be opened.
    explicit TTextFile(const QString& path);
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // The bytes read at the offset, fewer only at the end of the file;
    // EFileError when reading fails.
    size_t Read(int64_t offset, size_t size, char* out) const;
    // The file's size now.
    int64_t Size() const;

private:
    QString FPath;
    int FHandle = -1;
};
