/*
 * Runs outside programs and reads what they print, either whole (Run) or piece by piece (TStream).
 * Both start the program through StartTool, end it through EndTool and stop one that stays silent
 * too long. Run blocks until the program ends or is stopped, asking GoOn between short waits;
 * TStream::Read can return Waiting instead, which leaves the pacing to its caller.
 * TPasswordQuestions limits how often a password is asked for, and ReadTime turns a printed date
 * and time into seconds and nanoseconds.
 */
#include "modules/download/ovArchiveTool.h"

#include "foundation/system/DebugLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimeZone>

namespace ArchiveTool {

namespace {

// How long one wait on the program lasts before GoOn is asked again.
constexpr int WaitStepMs = 100;
// What is kept of a program's error channel.
constexpr qsizetype MaxToolMessages = 64 * 1024;

// The program started with the arguments: its messages in UTF-8, its times
// in UTC, the input on its standard input, which is closed then.
std::unique_ptr<QProcess> StartTool(const QString& program, const QStringList& arguments,
                                    const QByteArray& input) {
    if (program.isEmpty())
        return nullptr;
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables of the user. TZ goes with ReadTime, which
    // takes a time without a zone as UTC.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process->setProcessEnvironment(environment);
    process->setProgram(program);
    process->setArguments(arguments);
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted()) {
        DebugLog(QStringLiteral("%1 did not start: %2").arg(program, process->errorString()));
        return nullptr;
    }
    if (!input.isEmpty())
        process->write(input);
    // The channel closes once the pending input is written; a program that reads on then meets the
    // end of its input instead of waiting for more.
    process->closeWriteChannel();
    return process;
}

// Kills at once, then waits, so that the QProcess is not destroyed while its program still runs.
void EndTool(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished();
}

// Keeps the tail, where the latest messages stand: 65,000 bytes held plus 1,000 new make 66,000,
// of which the first 464 are dropped.
void KeepMessages(QByteArray& messages, const QByteArray& more) {
    messages += more;
    if (messages.size() > MaxToolMessages)
        messages = messages.right(MaxToolMessages);
}

} // namespace

QString TProgram::Path() const {
    for (const QString& name : Names) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool TRun::Succeeded(std::initializer_list<int> codes) const {
    if (End != TRunEnd::Finished)
        return false;
    for (const int code : codes)
        if (code == ExitCode)
            return true;
    return false;
}

TRun Run(const QString& program, const QStringList& arguments, const QByteArray& input, const TWait& wait,
         qint64 maxOutput) {
    TRun run;
    const std::unique_ptr<QProcess> process = StartTool(program, arguments, input);
    if (!process)
        return run;
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        // waitForFinished also returns false for a process that has already ended, hence the state
        // test. The channels are read after this, so the last output is collected before the loop
        // breaks.
        const bool finished =
            process->waitForFinished(WaitStepMs) || process->state() == QProcess::NotRunning;
        const QByteArray output = process->readAllStandardOutput();
        const QByteArray messages = process->readAllStandardError();
        if (!output.isEmpty() || !messages.isEmpty())
            silence.restart();
        run.Output += output;
        KeepMessages(run.Messages, messages);
        if (finished)
            break;
        if (run.Output.size() > maxOutput) {
            DebugLog(QStringLiteral("%1 was stopped: its output is too long").arg(program));
            run.End = TRunEnd::TooLong;
        } else if (wait.GoOn && !wait.GoOn()) {
            run.End = TRunEnd::Cancelled;
        } else if (silence.elapsed() > wait.SilenceMs) {
            DebugLog(QStringLiteral("%1 was stopped: no answer for %2 ms").arg(program).arg(wait.SilenceMs));
            run.End = TRunEnd::Silent;
        } else {
            continue;
        }
        EndTool(*process);
        return run;
    }
    // A crash gives an end other than Finished, so Succeeded refuses the run whatever its exit
    // code.
    run.End = process->exitStatus() == QProcess::NormalExit ? TRunEnd::Finished : TRunEnd::Cancelled;
    run.ExitCode = process->exitCode();
    return run;
}

TStream::TStream(const QString& program, const QStringList& arguments, const QByteArray& input, int silenceMs,
                 std::vector<int> success)
    : FProcess(StartTool(program, arguments, input)), FSilenceMs(silenceMs), FSuccess(std::move(success)) {
    FQuiet.start();
    if (FProcess)
        FProcess->setReadChannel(QProcess::StandardOutput);
}

TStream::~TStream() {
    if (FProcess)
        EndTool(*FProcess);
}

// Looks for data, waits up to waitMs if there is none, then looks once more. Data is tested before
// the program's state, so output still buffered after the exit is handed out before End or Failed
// is reported.
TStream::TRead TStream::Read(char* buffer, int64_t size, int64_t& count, int waitMs) {
    count = 0;
    if (!FProcess || FSilent)
        return TRead::Failed;
    for (int round = 0; round < 2; ++round) {
        KeepMessages(FMessages, FProcess->readAllStandardError());
        if (FProcess->bytesAvailable() > 0) {
            count = FProcess->read(buffer, size);
            FQuiet.restart();
            return count > 0 ? TRead::Data : TRead::Failed;
        }
        if (FProcess->state() == QProcess::NotRunning) {
            KeepMessages(FMessages, FProcess->readAllStandardError());
            if (FProcess->exitStatus() != QProcess::NormalExit)
                return TRead::Failed;
            for (const int code : FSuccess)
                if (code == FProcess->exitCode())
                    return TRead::End;
            return TRead::Failed;
        }
        if (round == 0 && !FProcess->waitForReadyRead(waitMs) && FProcess->state() != QProcess::NotRunning)
            break;
    }
    // Only standard output restarts FQuiet, and the clock runs on between calls. With FSilenceMs
    // at 1000 and calls waiting 100 ms each, about ten return Waiting before one fails; FSilent
    // then makes later calls fail at once.
    if (FQuiet.elapsed() > FSilenceMs) {
        DebugLog(
            QStringLiteral("%1 was stopped: no data for %2 ms").arg(FProcess->program()).arg(FSilenceMs));
        FSilent = true;
        EndTool(*FProcess);
        return TRead::Failed;
    }
    return TRead::Waiting;
}

// FRefused marks a cancelled or missing question, apart from the other false results: three
// answers used up, an empty one, or the same one twice running. After "a" and "b", a second "b"
// ends the asking, as it was already tried.
bool TPasswordQuestions::Next(QString& answer) {
    answer.clear();
    if (FAsked >= 3)
        return false;
    if (!FCallback || FCallback(FArchive, answer) != ARCHIVE_S_OK) {
        FRefused = true;
        return false;
    }
    // OK with an empty box is an answer, a wrong one: no program is asked
    // with it.
    if (answer.isEmpty() || (FAsked > 0 && answer == FLast))
        return false;
    ++FAsked;
    FLast = answer;
    return true;
}

// On false, entry is untouched. "2024-03-05 14:30:15.25 +0100" has the offset (1 * 60 + 0) * 60 =
// 3600, so Seconds stands for 13:30:15 UTC and Nanoseconds is 250000000.
bool ReadTime(const QString& text, TEntry& entry) {
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    const QString seconds = parts[1].section(u'.', 0, 0);
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(seconds, QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return false;
    int offset = 0;
    if (parts.size() == 3) {
        // "+0100": east of UTC.
        const QString zone = parts[2];
        bool hoursOk = false, minutesOk = false;
        const int hours = zone.mid(1, 2).toInt(&hoursOk);
        const int minutes = zone.mid(3, 2).toInt(&minutesOk);
        if (zone.size() != 5 || (zone[0] != u'+' && zone[0] != u'-') || !hoursOk || !minutesOk)
            return false;
        offset = (hours * 60 + minutes) * 60 * (zone[0] == u'-' ? -1 : 1);
    }
    entry.Timed = true;
    entry.Seconds = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch() - offset;
    // Up to nine digits of the second's fraction.
    const QString fraction = parts[1].section(u'.', 1, 1).left(9);
    entry.Nanoseconds = 0;
    // Missing digits count as zeros, so "5" gives 500000000. A character that is no digit drops
    // the fraction alone; the whole seconds stay and the result is still true.
    for (qsizetype i = 0; i < 9; ++i) {
        const QChar digit = i < fraction.size() ? fraction[i] : u'0';
        if (digit < u'0' || digit > u'9') {
            entry.Nanoseconds = 0;
            break;
        }
        entry.Nanoseconds = entry.Nanoseconds * 10 + (digit.unicode() - u'0');
    }
    return true;
}

} // namespace ArchiveTool
