#pragma once
// Whole-file reading and safe writing. Every file the program writes goes
// through TSafeFile (WriteFileAtomically for bytes at hand): the bytes go to
// a temporary file beside the target, which replaces it only when every
// write, the flush to the disk and the close succeeded. A failure (a full
// disk, a file too large) leaves the old file as it was, removes the
// temporary file and throws EFCreateError naming the file and the system's
// reason ("No space left on device").

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <sys/types.h>

// The file's bytes; throws EFOpenError naming the path when it cannot be
// opened, EFileError when reading fails.
std::string ReadFileBytes(const QString& fileName);

// A file written in pieces, whole or not at all. The temporary file
// ("<file>.tmp.<pid>.<n>", pid the writing process's) is made at once
// (EFCreateError "Cannot create file" when it cannot be); Write
// keeps the first failure; Commit replaces the target or throws; a file
// not committed is discarded when the object goes. A target that is a link
// is written through the link; an existing target keeps its permissions.
class TSafeFile {
public:
    // durable: wait for the disk before the target is replaced.
    explicit TSafeFile(const QString& fileName, bool durable = true);
    ~TSafeFile();
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    // False once a write failed (the reason in ErrorString).
    bool Write(const char* data, size_t size);
    // Throws EFCreateError "Unable to write to <file>. <reason>" when any
    // step failed; the target is then untouched and the temporary file gone.
    void Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();
    // The system's reason of the first failure; empty while there is none.
    QString ErrorString() const;
    const QString& FileName() const { return FFileName; }

private:
    void Fail(int error);

    QString FFileName;
    std::string FTarget, FTemporary;
    bool FDurable;
    int FFd = -1;
    int FError = 0;
};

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

// The process that wrote the temporary file of TSafeFile of that name
// ("<file>.tmp.<pid>.<n>"); 0 when the name is no such file's.
pid_t TemporaryFileProcess(std::string_view name);

// Removes what TSafeFile left of writes that never ended (a process killed
// in the middle of a save): in each folder and in the folders directly in
// it, the temporary files of this user whose process no longer runs and
// which were not changed for staleSeconds (a process id says nothing of
// another machine or process namespace sharing the folder). Links are
// neither followed nor removed, and at most 100,000 entries are looked at.
// The paths removed.
QStringList RemoveStaleTemporaryFiles(const QStringList& folders, int staleSeconds);
