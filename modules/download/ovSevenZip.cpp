#include "modules/download/ovSevenZip.h"

#include "foundation/system/DebugLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimeZone>

namespace SevenZip {

namespace {

// A listing larger than this is no archive of modules.
constexpr qint64 MaxListingBytes = 64 * 1024 * 1024;
// How long a listing may take (7-Zip reads only the archive's headers).
constexpr int ListingTimeoutMs = 5 * 60 * 1000;

QString KindSwitch(TKind kind) {
    return kind == TKind::Nsis ? QStringLiteral("-tNsis") : QStringLiteral("-t7z");
}

// 7-Zip started with the arguments: its messages in UTF-8, its times in
// UTC, nothing on its standard input but the password, when there is one.
std::unique_ptr<QProcess> StartSevenZip(const QStringList& arguments, const QString& password) {
    const QString program = Program();
    if (program.isEmpty())
        return nullptr;
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process->setProcessEnvironment(environment);
    process->setProgram(program);
    process->setArguments(arguments);
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted()) {
        DebugLog(QStringLiteral("7-Zip did not start: %1").arg(process->errorString()));
        return nullptr;
    }
    // The password answers 7-Zip's question on its standard input; a line
    // break would end it early, so such a password is never sent.
    if (!password.isEmpty() && !password.contains(u'\n') && !password.contains(u'\r'))
        process->write(password.toUtf8() + '\n');
    process->closeWriteChannel();
    return process;
}

bool Succeeded(const QProcess& process) {
    // 1: warnings only (data after the archive's end, for one).
    return process.exitStatus() == QProcess::NormalExit && (process.exitCode() == 0 || process.exitCode() == 1);
}

bool SaysWrongPassword(const QByteArray& messages) {
    return messages.contains("Wrong password");
}

bool AsksForPassword(const QByteArray& messages) {
    return messages.contains("Enter password");
}

struct TListRun {
    bool Ok = false;
    QByteArray Output;
    QByteArray Messages;
};

TListRun RunListing(const QString& archivePath, TKind kind, const QString& password) {
    TListRun run;
    const std::unique_ptr<QProcess> process =
        StartSevenZip({QStringLiteral("l"), QStringLiteral("-slt"), KindSwitch(kind), QStringLiteral("-sccUTF-8"),
                       QStringLiteral("-bd"), QStringLiteral("--"), archivePath},
                      password);
    if (!process)
        return run;
    QElapsedTimer clock;
    clock.start();
    while (process->state() != QProcess::NotRunning) {
        process->waitForFinished(100);
        run.Output += process->readAllStandardOutput();
        run.Messages += process->readAllStandardError();
        if (run.Output.size() > MaxListingBytes || clock.elapsed() > ListingTimeoutMs) {
            DebugLog(QStringLiteral("7-Zip's listing of %1 was stopped: too long").arg(archivePath));
            process->kill();
            process->waitForFinished();
            return run;
        }
    }
    run.Output += process->readAllStandardOutput();
    run.Messages += process->readAllStandardError();
    run.Ok = Succeeded(*process);
    // Questions and some errors come on the standard output.
    run.Messages += run.Output.right(4096);
    return run;
}

// "2026-12-15 09:42:26.1234567" (UTC).
void ReadTime(const QString& text, TEntry& entry) {
    const QString seconds = text.section(u'.', 0, 0);
    const QDateTime time = QDateTime::fromString(seconds, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return;
    entry.Timed = true;
    entry.Seconds = QDateTime(time.date(), time.time(), QTimeZone::utc()).toSecsSinceEpoch();
    const QString fraction = text.section(u'.', 1, 1).left(9);
    if (!fraction.isEmpty())
        entry.Nanoseconds = QString(fraction + QStringLiteral("000000000")).left(9).toInt();
}

// The attributes 7-Zip shows: the DOS letters, then the Unix mode when the
// archive records one ("A -rw-r--r--", "D drwxr-xr-x", "A lrwxrwxrwx").
bool PlainFileAttributes(const QString& attributes) {
    const QString dos = attributes.section(u' ', 0, 0);
    const QString unix = attributes.section(u' ', 1, 1);
    if (dos.contains(u'D'))
        return false;
    return unix.isEmpty() || unix.startsWith(u'-');
}

} // namespace

QString Program() {
    for (const char* name : {"7zz", "7z"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QList<TEntry> ParseListing(const QByteArray& text) {
    QList<TEntry> entries;
    // The archive's own block comes first, the entries after the rule.
    const qsizetype rule = text.indexOf("\n----------");
    if (rule < 0)
        return entries;
    const QList<QByteArray> lines = text.mid(rule + 11).split('\n');
    TEntry entry;
    bool open = false;
    bool special = false;
    const auto close = [&] {
        if (open && !entry.Path.isEmpty()) {
            entry.PlainFile = entry.PlainFile && !special;
            entries.append(entry);
        }
        entry = TEntry();
        open = special = false;
    };
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype equals = line.indexOf(" = ");
        if (equals < 0) {
            if (line.isEmpty())
                close();
            continue;
        }
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 3));
        if (key == "Path") {
            close();
            open = true;
            entry.Path = value;
            entry.PlainFile = true;
        } else if (!open) {
            continue;
        } else if (key == "Folder") {
            special = special || value == u"+";
        } else if (key == "Size") {
            bool ok = false;
            const qlonglong size = value.toLongLong(&ok);
            entry.Sized = ok && size >= 0;
            entry.Size = entry.Sized ? size : 0;
        } else if (key == "Modified") {
            ReadTime(value, entry);
        } else if (key == "Attributes") {
            special = special || !PlainFileAttributes(value);
        } else if (key == "Encrypted") {
            entry.Encrypted = value == u"+";
        } else if (key == "Symbolic Link" || key == "Hard Link") {
            special = special || !value.isEmpty();
        }
    }
    close();
    return entries;
}

TListing List(const QString& archivePath, TKind kind, const TArchivePasswordCallback& password) {
    TListing listing;
    TListRun run = RunListing(archivePath, kind, QString());
    QString last;
    int asked = 0;
    while (!run.Ok && (AsksForPassword(run.Messages) || SaysWrongPassword(run.Messages))) {
        // The names are encrypted: the password first.
        listing.NeedsPassword = true;
        QString answer;
        if (!password || asked >= 3 || password(archivePath, answer) != ARCHIVE_S_OK ||
            (asked > 0 && answer == last) || answer.isEmpty()) {
            listing.Status = TListStatus::Refused;
            return listing;
        }
        ++asked;
        last = answer;
        run = RunListing(archivePath, kind, answer);
        if (run.Ok)
            listing.Password = answer;
    }
    if (!run.Ok)
        return listing;
    listing.Entries = ParseListing(run.Output);
    listing.Status = TListStatus::Listed;
    return listing;
}

TEntryStream::TEntryStream(const QString& archivePath, TKind kind, const QString& itemPath,
                           const QString& password)
    : FProcess(StartSevenZip({QStringLiteral("e"), QStringLiteral("-so"), KindSwitch(kind), QStringLiteral("-spd"),
                              QStringLiteral("-ssc"), QStringLiteral("-sccUTF-8"), QStringLiteral("-bd"),
                              QStringLiteral("--"), archivePath, itemPath},
                             password)) {
    if (FProcess)
        FProcess->setReadChannel(QProcess::StandardOutput);
}

TEntryStream::~TEntryStream() {
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished();
    }
}

TEntryStream::TRead TEntryStream::Read(char* buffer, int64_t size, int64_t& count, int waitMs) {
    count = 0;
    if (!FProcess)
        return TRead::Failed;
    for (int round = 0; round < 2; ++round) {
        if (FProcess->bytesAvailable() > 0) {
            count = FProcess->read(buffer, size);
            return count > 0 ? TRead::Data : TRead::Failed;
        }
        if (FProcess->state() == QProcess::NotRunning) {
            if (Succeeded(*FProcess))
                return TRead::End;
            FWrongPassword = SaysWrongPassword(FProcess->readAllStandardError());
            return TRead::Failed;
        }
        if (round == 0 && !FProcess->waitForReadyRead(waitMs) && FProcess->state() != QProcess::NotRunning)
            return TRead::Waiting;
    }
    return TRead::Waiting;
}

} // namespace SevenZip
