#pragma once
// 7-Zip's command-line program ("7zz", else "7z", on the PATH) for the
// archives libarchive cannot read: installers made with NSIS and encrypted
// 7z archives. ovZipUtils hands these to it and keeps its own checks (entry
// paths, destination, limits, cancel, progress): this unit only lists an
// archive and streams one entry's data out of it.
//
// The program is started with an argument list, never through a shell, and
// always told the archive's kind (-t), so it never tries its other readers
// on the file; an entry's data comes on its standard output (-so), never
// written to disk by 7-Zip itself. A password goes to it on its standard
// input, where it asks for one, never on its command line (which every user
// of the machine can read).

#include "modules/download/ovZipUtils.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <cstdint>
#include <memory>

namespace SevenZip {

// The program, or empty when none is installed.
QString Program();

enum class TKind { Nsis, SevenZip };

struct TEntry {
    // As 7-Zip lists it, "/" between folders.
    QString Path;
    // Neither a folder nor a link nor any other special entry.
    bool PlainFile = false;
    bool Encrypted = false;
    // The size, when the archive records it (solid NSIS installers do not
    // for every file).
    bool Sized = false;
    int64_t Size = 0;
    // Seconds since 1970 (UTC) and nanoseconds; Timed when recorded.
    bool Timed = false;
    int64_t Seconds = 0;
    int Nanoseconds = 0;
};

enum class TListStatus {
    Listed,
    NotOpened, // no program, or the archive is not of that kind or damaged
    Refused,   // the password was refused or wrong
};

struct TListing {
    TListStatus Status = TListStatus::NotOpened;
    QList<TEntry> Entries;
    // The password the listing needed (an archive whose names are
    // encrypted), to be used again for its data.
    QString Password;
    bool NeedsPassword = false;
};

// Lists the archive as the kind. When 7-Zip needs a password to read the
// names, it is asked through the callback: a refusal, the same answer twice
// or a third wrong answer give Refused.
TListing List(const QString& archivePath, TKind kind, const TArchivePasswordCallback& password);

// The listing's text (7-Zip's "-slt" form) read into entries; exposed for
// the tests.
QList<TEntry> ParseListing(const QByteArray& text);

// One entry's data as 7-Zip writes it on its standard output.
class TEntryStream {
public:
    // password: sent when 7-Zip asks (empty: none; 7-Zip then gives up).
    TEntryStream(const QString& archivePath, TKind kind, const QString& itemPath, const QString& password);
    ~TEntryStream();
    TEntryStream(const TEntryStream&) = delete;
    TEntryStream& operator=(const TEntryStream&) = delete;

    enum class TRead { Data, End, Failed, Waiting };
    // Up to size bytes into the buffer (count set); Waiting when nothing
    // came within waitMs; End when 7-Zip ended and said it succeeded.
    TRead Read(char* buffer, int64_t size, int64_t& count, int waitMs);
    // After Failed: 7-Zip said the password was wrong.
    bool WrongPassword() const { return FWrongPassword; }

private:
    std::unique_ptr<QProcess> FProcess;
    bool FWrongPassword = false;
};

} // namespace SevenZip
