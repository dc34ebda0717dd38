#pragma once
// The outside programs that read the archives libarchive cannot: 7-Zip's
// "7zz" (ovSevenZip) and lsar/unar (ovUnar). What they share lives here:
// finding the program, running it with an argument list (never through a
// shell), waiting on it with events and a Cancel, the bound on how long it
// may stay silent, and an entry's data read from its standard output.
//
// A program is never waited on blindly: while it works, the caller's
// GoOn is asked about every 100 ms (the installer lets the window's events
// through there, so it paints and its Cancel is heard), and a program that
// writes nothing for SilenceMs is ended. Cancel ends it at once (SIGKILL).

#include "modules/download/ovZipUtils.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ArchiveTool {

// A program and the Debian package that installs it.
struct TProgram {
    // The name it is looked for by on the PATH (the first that is found).
    QStringList Names;
    QString Package;
    // The name a message gives: the first of Names.
    QString Name() const { return Names.value(0); }
    // The program's path; empty when none is installed.
    QString Path() const;
};

// An entry as a program lists it.
struct TEntry {
    // As the program lists it, "/" between folders.
    QString Path;
    // The program's own number for the entry (lsar's index); -1: none.
    int64_t Index = -1;
    // Neither a folder nor a link nor any other special entry.
    bool PlainFile = false;
    bool Encrypted = false;
    // The size, when the archive records it.
    bool Sized = false;
    int64_t Size = 0;
    // Seconds since 1970 (UTC) and nanoseconds; Timed when recorded.
    bool Timed = false;
    int64_t Seconds = 0;
    int Nanoseconds = 0;
};

enum class TListStatus {
    Listed,
    NotOpened, // the archive is not of a kind the program reads, or damaged
    Refused,   // no password was given (the question was cancelled)
    WrongPassword, // the password given did not open it
    Missing,   // the program is not installed
    Cancelled, // the user gave up while the program worked
    Silent,    // the program wrote nothing for too long and was ended
};

struct TListing {
    TListStatus Status = TListStatus::NotOpened;
    QList<TEntry> Entries;
    // The kind the program read the archive as ("wim", "RAR 5").
    QString Type;
    // The password the listing needed (an archive whose names are
    // encrypted), to be used again for its data.
    QString Password;
    bool NeedsPassword = false;
    // The program that was run (or missing, or silent).
    QString Program;
};

// How a program is waited on.
struct TWait {
    // Asked about every 100 ms while the program works; false ends it.
    std::function<bool()> GoOn;
    // A program that writes nothing for this long is ended.
    int SilenceMs = 60 * 1000;
};

enum class TRunEnd { Finished, Cancelled, Silent, TooLong, NotStarted };

struct TRun {
    TRunEnd End = TRunEnd::NotStarted;
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Messages;
    // Ended by itself with one of the exit codes that mean success.
    bool Succeeded(std::initializer_list<int> codes = {0}) const;
};

// Runs the program with the arguments to its end, the input written on its
// standard input (then closed), its messages in UTF-8 and its times in
// UTC; an output past maxOutput bytes ends it (TooLong).
TRun Run(const QString& program, const QStringList& arguments, const QByteArray& input, const TWait& wait,
         qint64 maxOutput);

// An entry's data as a program writes it on its standard output.
class TStream {
public:
    // An empty program or one that does not start: every read fails.
    // success: the exit codes that mean success.
    TStream(const QString& program, const QStringList& arguments, const QByteArray& input, int silenceMs,
            std::vector<int> success = {0});
    ~TStream();
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    enum class TRead { Data, End, Failed, Waiting };
    // Up to size bytes into the buffer (count set); Waiting when nothing
    // came within waitMs; End when the program ended and said it succeeded
    // (a success code); Failed when it failed, or stayed silent
    // past its bound (Silent() then).
    TRead Read(char* buffer, int64_t size, int64_t& count, int waitMs);
    bool Silent() const { return FSilent; }
    // After the end: what the program said on its error channel.
    const QByteArray& Messages() const { return FMessages; }

private:
    std::unique_ptr<QProcess> FProcess;
    int FSilenceMs;
    std::vector<int> FSuccess;
    // Since the last data (or the start).
    QElapsedTimer FQuiet;
    bool FSilent = false;
    QByteArray FMessages;
};

// The questions for the password of an archive whose names are encrypted:
// each Next gives the next answer; false once the user refused (Cancel), or
// gave an empty answer or the same answer twice or was asked three times
// (the answers were wrong).
class TPasswordQuestions {
public:
    TPasswordQuestions(const TArchivePasswordCallback& callback, const QString& archivePath)
        : FCallback(callback), FArchive(archivePath) {}
    bool Next(QString& answer);
    // How the questions ended: Refused (no answer) or WrongPassword.
    TListStatus Ended() const { return FRefused ? TListStatus::Refused : TListStatus::WrongPassword; }

private:
    const TArchivePasswordCallback& FCallback;
    QString FArchive;
    QString FLast;
    int FAsked = 0;
    bool FRefused = false;
};

// "2026-12-15 09:42:26.1234567" (UTC, 7-Zip) or "2010-01-01 00:00:00 +0000"
// (lsar) into the entry's time; false when it is none of them.
bool ReadTime(const QString& text, TEntry& entry);

} // namespace ArchiveTool
