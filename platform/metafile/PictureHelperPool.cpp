#include "platform/metafile/PictureHelperPool_p.h"

#include "foundation/base/ProcessInfo.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelperFrames.h"
#include "platform/metafile/PictureHelperServe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace PictureHelper {

namespace {

namespace Frames = PictureHelperFrames;
using Metafile::TRefusal;
using TClock = std::chrono::steady_clock;

Q_LOGGING_CATEGORY(lcPictureHelper, "orvanto.pictures")

// How often a wait looks whether the drawings were stopped: the end of a
// request that SetDrawingsStopped ends comes within this.
constexpr int StopPollMs = 20;
// How long the status of a helper that closed its end is waited for.
constexpr int EndStatusMs = 2000;

struct THelper {
    pid_t Pid = -1;
    int Socket = -1; // ours, non-blocking, closed on exec
};

// How an exchange with a helper ended.
enum class TOutcome {
    Done,      // the frame went or came whole
    Ended,     // the helper's end closed, or the socket failed
    Stopped,   // the drawings were stopped
    GivenUp,   // the asking thread gave the picture up (TGivingUp)
    Late,      // past the wall clock
    Malformed, // the helper said what is not believed
};

int MillisecondsLeft(TClock::time_point deadline) {
    return int(std::clamp<qint64>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count(), 0, 1 << 30));
}

// Until the socket is ready for events, the deadline or a stop.
TOutcome WaitFor(int socket, short events, TClock::time_point deadline) {
    for (;;) {
        if (Metafile::DrawingsStopped())
            return TOutcome::Stopped;
        if (GivingUp())
            return TOutcome::GivenUp;
        const int left = MillisecondsLeft(deadline);
        if (left <= 0)
            return TOutcome::Late;
        pollfd ready{socket, events, 0};
        const int answer = ::poll(&ready, 1, std::min(left, StopPollMs));
        if (answer < 0 && errno != EINTR)
            return TOutcome::Ended;
        if (answer > 0)
            return TOutcome::Done; // also a hang-up or an error: the read or write tells
    }
}

// Reads and writes of exactly so many bytes within the deadline; a failure
// leaves its outcome.
class TChannel {
public:
    TChannel(int socket, TClock::time_point deadline) : FSocket(socket), FDeadline(deadline) {}

    Frames::TRead Reader() {
        return [this](char* into, qint64 length) { return Read(into, length); };
    }
    Frames::TWrite Writer() {
        return [this](const char* from, qint64 length) { return Write(from, length); };
    }
    TOutcome Outcome() const { return FOutcome; }

private:
    bool Read(char* into, qint64 length) {
        while (length > 0) {
            const ssize_t got = ::recv(FSocket, into, size_t(std::min<qint64>(length, 1 << 30)), 0);
            if (got > 0) {
                into += got;
                length -= got;
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return Fail(TOutcome::Ended);
            if (const TOutcome wait = WaitFor(FSocket, POLLIN, FDeadline); wait != TOutcome::Done)
                return Fail(wait);
        }
        return true;
    }

    bool Write(const char* from, qint64 length) {
        while (length > 0) {
            const ssize_t put = ::send(FSocket, from, size_t(std::min<qint64>(length, 1 << 30)), MSG_NOSIGNAL);
            if (put > 0) {
                from += put;
                length -= put;
                continue;
            }
            if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return Fail(TOutcome::Ended);
            if (const TOutcome wait = WaitFor(FSocket, POLLOUT, FDeadline); wait != TOutcome::Done)
                return Fail(wait);
        }
        return true;
    }

    bool Fail(TOutcome outcome) {
        FOutcome = outcome;
        return false;
    }

    const int FSocket;
    const TClock::time_point FDeadline;
    TOutcome FOutcome = TOutcome::Done;
};

bool IsExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The helpers: idle ones kept for the next picture, the count of those
// alive (idle, busy or starting) held to the limit. Touched by every thread
// that asks for a picture: guarded by FLock.
class TPool {
public:
    // Never destroyed: a request on another thread may still use it while
    // the program ends (its helpers end when their sockets close with it).
    static TPool& Get() {
        static auto* pool = new TPool;
        return *pool;
    }

    // A helper for one request: an idle one, else a new one while fewer
    // than the limit run, else the next one given back. None when the
    // drawings were stopped (why says so), or when there is no helper to be
    // had (noHelper): it is missing, or a start failed within the last
    // RetryStartMs, whose pictures are drawn in this process.
    std::optional<THelper> Take(TRefusal& why, bool& noHelper) {
        noHelper = false;
        std::unique_lock lock(FLock);
        for (;;) {
            if (Metafile::DrawingsStopped()) {
                why = TRefusal::TooComplex;
                return std::nullopt;
            }
            if (GivingUp()) {
                why = TRefusal::Pending;
                return std::nullopt;
            }
            if (FNoHelperUntil && TClock::now() < *FNoHelperUntil) {
                noHelper = true;
                return std::nullopt;
            }
            ReapLeftOvers();
            while (!FIdle.empty()) {
                const THelper helper = FIdle.back();
                FIdle.pop_back();
                if (Idle(helper))
                    return helper;
                // Ended while idle (killed from outside): not this picture's doing.
                Close(helper, true);
                --FRunning;
            }
            if (FRunning < FLimits.MaxHelpers) {
                ++FRunning;
                const int wallMs = FLimits.WallMs;
                lock.unlock();
                bool failed = false;
                std::optional<THelper> helper = Start(wallMs, why, failed);
                lock.lock();
                if (!helper) {
                    --FRunning;
                    FFreed.notify_all();
                    if (failed) {
                        // Not paid again at every picture: a start fails
                        // again for as long as the install stays as it is.
                        FNoHelperUntil = TClock::now() + std::chrono::milliseconds(FLimits.RetryStartMs);
                        noHelper = true;
                    }
                } else {
                    FNoHelperUntil.reset();
                    ++FCounts.Started;
                }
                return helper;
            }
            FFreed.wait_for(lock, std::chrono::milliseconds(StopPollMs));
        }
    }

    void Give(const THelper& helper) {
        const std::lock_guard lock(FLock);
        FIdle.push_back(helper);
        FFreed.notify_one();
    }

    // A helper that is done with: closed, killed unless it ends by itself,
    // reaped now or at a later take.
    void Discard(const THelper& helper, bool kill, bool onPicture) {
        const std::lock_guard lock(FLock);
        Close(helper, kill);
        --FRunning;
        if (onPicture)
            ++FCounts.Ended;
        FFreed.notify_one();
    }

    void Counted() {
        const std::lock_guard lock(FLock);
        ++FCounts.Requests;
    }

    void DrawnHere() {
        const std::lock_guard lock(FLock);
        ++FCounts.DrawnHere;
    }

    TCounts Counts() {
        const std::lock_guard lock(FLock);
        TCounts counts = FCounts;
        counts.Running = FRunning;
        return counts;
    }

    TLimits Limits() {
        const std::lock_guard lock(FLock);
        return FLimits;
    }

    TLimits SetLimits(const TLimits& limits) {
        const std::lock_guard lock(FLock);
        FFreed.notify_all();
        // A shorter wait before the next start holds from now.
        if (FNoHelperUntil)
            FNoHelperUntil = std::min(*FNoHelperUntil, TClock::now() + std::chrono::milliseconds(limits.RetryStartMs));
        return std::exchange(FLimits, limits);
    }

    void EndIdle() {
        std::vector<THelper> idle;
        {
            const std::lock_guard lock(FLock);
            idle.swap(FIdle);
            FRunning -= int(idle.size());
            FFreed.notify_all();
        }
        // Each ends when its socket closes; waited for, so that the next
        // picture's start is a start alone.
        for (const THelper& helper : idle) {
            ::close(helper.Socket);
            int status = 0;
            if (!EndStatus(helper.Pid, EndStatusMs, status)) {
                ::kill(helper.Pid, SIGKILL);
                ::waitpid(helper.Pid, &status, 0);
            }
        }
    }

    // The status of a helper that is ending, waited for up to ms (less when
    // the drawings are stopped); false when it has not ended by then.
    static bool EndStatus(pid_t pid, int ms, int& status) {
        const auto deadline = TClock::now() + std::chrono::milliseconds(ms);
        for (int pause = 1;; pause = std::min(pause * 2, StopPollMs)) {
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid)
                return true;
            if (ended < 0 && errno != EINTR)
                return false;
            if (Metafile::DrawingsStopped() || TClock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
    }

private:
    TPool() = default;

    // An idle helper that has said nothing and whose end is open.
    static bool Idle(const THelper& helper) {
        pollfd ready{helper.Socket, POLLIN | POLLRDHUP, 0};
        return ::poll(&ready, 1, 0) == 0;
    }

    // Under the lock.
    void Close(const THelper& helper, bool kill) {
        ::close(helper.Socket);
        if (kill)
            ::kill(helper.Pid, SIGKILL);
        if (::waitpid(helper.Pid, nullptr, WNOHANG) == 0)
            FUnreaped.push_back(helper.Pid);
    }

    // Under the lock: the helpers that have ended since.
    void ReapLeftOvers() {
        std::erase_if(FUnreaped, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    }

    // Said once a run, whatever the reason, so that errors.log tells why the
    // pictures are drawn in the program's own process.
    static void SayWhyNoHelper(const QString& why) {
        static std::once_flag said;
        std::call_once(said, [&why] {
            qCWarning(lcPictureHelper, "The picture helper \"%s\" %s: pictures from outside are drawn in the "
                                       "program's own process",
                      HelperName, qPrintable(why));
        });
    }

    // A new helper, ready once it said hello (its limits are set by then).
    // failed: there is no helper to be had (missing, it does not start, or
    // it did not say it was ready); else why says why there is none (the
    // drawings were stopped).
    static std::optional<THelper> Start(int wallMs, TRefusal& why, bool& failed) {
        failed = true;
        why = TRefusal::TooComplex;
        const QString path = HelperPath();
        if (path.isEmpty()) {
            SayWhyNoHelper(QStringLiteral("is not beside the program"));
            return std::nullopt;
        }
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
            SayWhyNoHelper(QStringLiteral("does not start: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return std::nullopt;
        }
        const QByteArray program = QFile::encodeName(path);
        char serve[] = "--serve";
        char* argv[] = {const_cast<char*>(program.constData()), serve, nullptr};
        // The helper's socket is its descriptor 3; nothing else of ours
        // goes with it. No signal blocked or ignored as here.
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_adddup2(&actions, sockets[1], ServeSocket);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, ServeSocket + 1);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int failure = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(sockets[1]);
        if (failure != 0) {
            ::close(sockets[0]);
            SayWhyNoHelper(
                QStringLiteral("(%1) does not start: %2").arg(path, QString::fromLocal8Bit(std::strerror(failure))));
            return std::nullopt;
        }
        const THelper helper{pid, sockets[0]};
        ::fcntl(helper.Socket, F_SETFL, ::fcntl(helper.Socket, F_GETFL) | O_NONBLOCK);
        TChannel channel(helper.Socket, TClock::now() + std::chrono::milliseconds(wallMs));
        const Frames::TResult hello = Frames::ReadHello(channel.Reader());
        if (hello == Frames::TResult::Read) {
            failed = false;
            return helper;
        }
        ::close(helper.Socket);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (channel.Outcome() == TOutcome::GivenUp) {
            failed = false;
            why = TRefusal::Pending;
        } else if (channel.Outcome() == TOutcome::Stopped) {
            failed = false;
        }
        else
            SayWhyNoHelper(QStringLiteral("(%1) started but did not say it was ready").arg(path));
        return std::nullopt;
    }

    std::mutex FLock;
    std::condition_variable FFreed;
    std::vector<THelper> FIdle;
    int FRunning = 0; // idle, busy and starting
    std::vector<pid_t> FUnreaped;
    TLimits FLimits;
    TCounts FCounts;
    // Until when pictures are drawn in this process, after a start failed.
    std::optional<TClock::time_point> FNoHelperUntil;
};

// What a helper's end says of the picture it had: a limit reached (the
// processor time's signal, a kill, its memory) is too complex, as the
// budget's refusal is; anything else (a crash, an abort, an exit) is no
// sound picture either: damaged.
TRefusal EndReason(int status) {
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return TRefusal::TooComplex;
    if (WIFEXITED(status) && WEXITSTATUS(status) == OutOfMemoryExit)
        return TRefusal::TooComplex;
    return TRefusal::Damaged;
}

QString StatusText(int status) {
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
}

// Without a helper: the picture drawn or decoded in this process, by the
// helper's own answer and within its bounds (what the helper's hard limits
// hold beyond them is not held here).
QImage DrawnHere(const Frames::TRequest& request, TRefusal& why) {
    TPool::Get().DrawnHere();
    try {
        const Frames::TReply reply = Answer(request);
        why = reply.Image.isNull() ? reply.Refusal : TRefusal::None;
        return reply.Image;
    } catch (const std::bad_alloc&) {
        why = TRefusal::TooComplex;
        return {};
    }
}

// One picture through a helper, or here without one.
QImage Served(const Frames::TRequest& request, TRefusal& why) {
    TPool& pool = TPool::Get();
    bool noHelper = false;
    const std::optional<THelper> taken = pool.Take(why, noHelper);
    if (noHelper)
        return DrawnHere(request, why);
    if (!taken)
        return {};
    const THelper helper = *taken;
    pool.Counted();
    TChannel channel(helper.Socket, TClock::now() + std::chrono::milliseconds(pool.Limits().WallMs));
    Frames::TReply reply;
    Frames::TResult read = Frames::TResult::Ended;
    if (Frames::WriteRequest(channel.Writer(), request))
        read = Frames::ReadReply(channel.Reader(), request.Kind, reply);
    if (read == Frames::TResult::Read) {
        if (reply.Retire)
            pool.Discard(helper, false, false);
        else
            pool.Give(helper);
        why = reply.Image.isNull() ? reply.Refusal : TRefusal::None;
        return reply.Image;
    }
    switch (read == Frames::TResult::Malformed ? TOutcome::Malformed : channel.Outcome()) {
    case TOutcome::GivenUp:
        // Not the picture's doing: its helper ends, the next starts afresh.
        why = TRefusal::Pending;
        pool.Discard(helper, true, false);
        break;
    case TOutcome::Stopped:
        why = TRefusal::TooComplex;
        pool.Discard(helper, true, true);
        break;
    case TOutcome::Late:
        why = TRefusal::TooComplex;
        qCWarning(lcPictureHelper, "The picture helper took longer than %d ms on a picture: it was ended",
                  pool.Limits().WallMs);
        pool.Discard(helper, true, true);
        break;
    case TOutcome::Malformed:
        why = TRefusal::Damaged;
        qCWarning(lcPictureHelper, "The picture helper answered what cannot be: it was ended");
        pool.Discard(helper, true, true);
        break;
    case TOutcome::Done:
    case TOutcome::Ended: {
        int status = 0;
        if (TPool::EndStatus(helper.Pid, EndStatusMs, status)) {
            why = EndReason(status);
            qCWarning(lcPictureHelper, "The picture helper ended on a picture (%s): it is refused",
                      qPrintable(StatusText(status)));
            pool.Discard(helper, false, true);
        } else {
            why = Metafile::DrawingsStopped() ? TRefusal::TooComplex : TRefusal::Damaged;
            pool.Discard(helper, true, true);
        }
        break;
    }
    }
    return {};
}

} // namespace

QString HelperPath() {
    // Asked once: any thread may be the first to ask.
    static const QString program = RunningExecutable();
    if (!program.isEmpty()) {
        const QString beside = QFileInfo(program).absolutePath() + QLatin1Char('/') + QLatin1String(HelperName);
        if (IsExecutableFile(beside))
            return beside;
    }
#ifdef ORVANTO_BUILD_FOLDER
    // A program of the build tree (a test, a tool) takes the helper the
    // build made; an installed one never looks there.
    static const QString build = QFileInfo(QStringLiteral(ORVANTO_BUILD_FOLDER)).canonicalFilePath();
    if (!build.isEmpty() && QFileInfo(program).canonicalFilePath().startsWith(build + QLatin1Char('/'))) {
        const QString built = QStringLiteral(ORVANTO_PICTURE_HELPER_BUILT);
        if (IsExecutableFile(built))
            return built;
    }
#endif
    return {};
}

namespace Pool {

QImage Serve(const Frames::TRequest& request, TRefusal& why) {
    return Served(request, why);
}

TLimits Limits() {
    return TPool::Get().Limits();
}

TLimits SetLimits(const TLimits& limits) {
    return TPool::Get().SetLimits(limits);
}

TCounts Counts() {
    return TPool::Get().Counts();
}

void EndIdle() {
    TPool::Get().EndIdle();
}

} // namespace Pool

} // namespace PictureHelper
