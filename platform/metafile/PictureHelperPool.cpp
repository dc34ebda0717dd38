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

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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
// The most often a helper's progress is read from /proc.
constexpr int ProgressLookMs = 250;
// The shares of memory of a helper that asks again for a picture its share
// was too small for (fewer helpers run while it does).
constexpr int LargeUnits = 2;

struct THelper {
    pid_t Pid = -1;
    int Socket = -1; // ours, non-blocking, closed on exec
    int Units = 1;   // its shares of the helpers' memory
    qint64 Serial = 0; // its start's number, counted from 1 in the order taken
};

// How an exchange with a helper ended.
enum class TOutcome {
    Done,      // the frame went or came whole
    Ended,     // the helper's end closed, or the socket failed
    Stopped,   // the drawings were stopped
    GivenUp,   // the asking thread gave the picture up (TGivingUp)
    Hung,      // it stopped using the processor without answering
    Malformed, // the helper said what is not believed
};

// What /proc tells of a helper's progress: its processor time (all its
// threads, in clock ticks), and whether a thread of it runs or waits to
// run (R) or waits on the disk (D), so that it is kept from running, not
// hung.
struct TProgress {
    qint64 Ticks = -1;
    bool Busy = false;
};

// The state, and the processor time when asked, of a /proc stat line:
// "pid (name) state ppid ...", the name ending at the last ')'.
bool ReadStat(const char* path, char& state, qint64* ticks) {
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char line[1024];
    const ssize_t got = ::read(file, line, sizeof line - 1);
    ::close(file);
    if (got <= 0)
        return false;
    line[got] = '\0';
    const char* at = std::strrchr(line, ')');
    if (!at || at[1] != ' ' || at[2] == '\0')
        return false;
    at += 2;
    state = *at;
    if (!ticks)
        return true;
    // User and system time: the 12th and 13th fields after the state.
    for (int field = 0; field < 11 && at; ++field)
        if ((at = std::strchr(at, ' ')))
            ++at;
    if (!at)
        return false;
    char* end = nullptr;
    const long long user = std::strtoll(at, &end, 10);
    const long long system = std::strtoll(end, &end, 10);
    *ticks = user + system;
    return true;
}

TProgress ProgressOf(pid_t pid) {
    TProgress progress;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    char state = 0;
    if (!ReadStat(path, state, &progress.Ticks))
        return progress;
    progress.Busy = state == 'R' || state == 'D';
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    DIR* tasks = ::opendir(path);
    if (!tasks)
        return progress;
    while (!progress.Busy) {
        const dirent* task = ::readdir(tasks);
        if (!task)
            break;
        if (task->d_name[0] < '0' || task->d_name[0] > '9')
            continue;
        char taskPath[320];
        std::snprintf(taskPath, sizeof taskPath, "/proc/%d/task/%s/stat", int(pid), task->d_name);
        char taskState = 0;
        progress.Busy = ReadStat(taskPath, taskState, nullptr) && (taskState == 'R' || taskState == 'D');
    }
    ::closedir(tasks);
    return progress;
}

// The watch of a helper that owes an answer: hung once, for hungMs, none of
// its threads ran, waited to run or waited on the disk at a look, and its
// processor time grew by less than a twentieth of the time (asleep without
// answering, or stopped: a thread that wakes now and then for a moment, as
// the sanitizer's, is no progress). A helper that runs, or waits its turn
// on a busy machine, is never hung, however short the watch.
class TWatch {
public:
    TWatch(pid_t pid, int hungMs)
        : FPid(pid), FHung(std::max(0, hungMs)), FEvery(std::clamp(hungMs / 4, 1, ProgressLookMs)) {}

    // How long a wait may sleep between looks.
    int PollMs() const { return std::min(StopPollMs, int(FEvery.count())); }

    bool Hung() {
        const TClock::time_point now = TClock::now();
        if (FLooked && now - *FLooked < FEvery)
            return false;
        FLooked = now;
        const TProgress progress = ProgressOf(FPid);
        const qint64 watched = std::chrono::duration_cast<std::chrono::milliseconds>(now - FSince).count();
        static const qint64 tickMs = std::max(1L, 1000 / std::max(1L, ::sysconf(_SC_CLK_TCK)));
        if (FTicks < -1 || progress.Busy || (progress.Ticks - FTicks) * tickMs * 20 >= watched) {
            FTicks = progress.Ticks;
            FSince = now;
            return false;
        }
        return now - FSince >= FHung;
    }

private:
    const pid_t FPid;
    const std::chrono::milliseconds FHung;
    const std::chrono::milliseconds FEvery;
    qint64 FTicks = -2; // at the last progress; none read yet
    TClock::time_point FSince;
    std::optional<TClock::time_point> FLooked;
};

// Until the socket is ready for events, the helper hangs, or a stop.
TOutcome WaitFor(int socket, short events, TWatch& watch) {
    for (;;) {
        if (Metafile::DrawingsStopped())
            return TOutcome::Stopped;
        if (GivingUp())
            return TOutcome::GivenUp;
        pollfd ready{socket, events, 0};
        const int answer = ::poll(&ready, 1, watch.PollMs());
        if (answer < 0 && errno != EINTR)
            return TOutcome::Ended;
        if (answer > 0)
            return TOutcome::Done; // also a hang-up or an error: the read or write tells
        // Asleep may also mean done: what it sent before it slept is there.
        ready.revents = 0;
        if (watch.Hung() && ::poll(&ready, 1, 0) == 0)
            return TOutcome::Hung;
    }
}

// Reads and writes of exactly so many bytes while the helper goes on
// answering; a failure leaves its outcome.
class TChannel {
public:
    TChannel(int socket, TWatch& watch) : FSocket(socket), FWatch(watch) {}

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
            if (const TOutcome wait = WaitFor(FSocket, POLLIN, FWatch); wait != TOutcome::Done)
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
            if (const TOutcome wait = WaitFor(FSocket, POLLOUT, FWatch); wait != TOutcome::Done)
                return Fail(wait);
        }
        return true;
    }

    bool Fail(TOutcome outcome) {
        FOutcome = outcome;
        return false;
    }

    const int FSocket;
    TWatch& FWatch;
    TOutcome FOutcome = TOutcome::Done;
};

bool IsExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// A helper's share of memory in MiB for so many units of the limits.
qint64 ShareMb(const TLimits& limits, int units) {
    return std::max<qint64>(1, limits.MemoryTotalMb * units / std::max(1, limits.MaxHelpers));
}

// The helpers: idle ones kept for the next picture; the shares of memory of
// those alive (idle, busy or starting) held to the limits' total, a unit a
// helper and LargeUnits for one that asks again for a picture its share
// was too small for. Touched by every thread that asks for a picture:
// guarded by FLock.
class TPool {
public:
    // Never destroyed: a request on another thread may still use it while
    // the program ends (its helpers end when their sockets close with it).
    static TPool& Get() {
        static auto* pool = new TPool;
        return *pool;
    }

    // A helper of so many units for one request: an idle one (of one unit),
    // else a new one while the shares leave room, else the next one given
    // back. None when the drawings were stopped or the picture given up
    // (why says so), or when there is no helper to be had (noHelper): it
    // is missing, or a start failed within the last RetryStartMs, whose
    // pictures are drawn in this process. A request of more units waits
    // first: the idle helpers end for it, and others take none meanwhile.
    std::optional<THelper> Take(int units, TRefusal& why, bool& noHelper) {
        noHelper = false;
        std::unique_lock lock(FLock);
        const bool large = units > 1;
        FLargeWaiting += large ? 1 : 0;
        const auto taken = [this, large](std::optional<THelper> helper) {
            FLargeWaiting -= large ? 1 : 0;
            FFreed.notify_all();
            return helper;
        };
        for (;;) {
            if (Metafile::DrawingsStopped()) {
                why = TRefusal::TooComplex;
                return taken(std::nullopt);
            }
            if (GivingUp()) {
                why = TRefusal::Pending;
                return taken(std::nullopt);
            }
            if (FNoHelperUntil && TClock::now() < *FNoHelperUntil) {
                noHelper = true;
                return taken(std::nullopt);
            }
            ReapLeftOvers();
            const int need = std::min(units, std::max(1, FLimits.MaxHelpers));
            while (!FIdle.empty() && (!large ? FLargeWaiting == 0 : FUnits + need > FLimits.MaxHelpers)) {
                const THelper helper = FIdle.back();
                FIdle.pop_back();
                if (!large && Idle(helper))
                    return taken(helper);
                // Ended while idle (killed from outside: not this picture's
                // doing), or ended to make room.
                Close(helper, true);
                Freed(helper);
            }
            if (FUnits + need <= std::max(1, FLimits.MaxHelpers) && (large || FLargeWaiting == 0)) {
                FUnits += need;
                ++FRunning;
                const qint64 serial = ++FSerials;
                FAlive.push_back(serial);
                const TLimits limits = FLimits;
                lock.unlock();
                bool failed = false;
                std::optional<THelper> helper = Start(need, limits, why, failed);
                lock.lock();
                if (!helper) {
                    FUnits -= need;
                    --FRunning;
                    std::erase(FAlive, serial);
                    std::erase(FRetiring, serial);
                    if (failed) {
                        // Not paid again at every picture: a start fails
                        // again for as long as the install stays as it is.
                        FNoHelperUntil = TClock::now() + std::chrono::milliseconds(limits.RetryStartMs);
                        noHelper = true;
                    }
                } else {
                    helper->Serial = serial;
                    FNoHelperUntil.reset();
                    ++FCounts.Started;
                }
                return taken(helper);
            }
            FFreed.wait_for(lock, std::chrono::milliseconds(StopPollMs));
        }
    }

    // A helper done with its picture: kept for the next one, but one of
    // more than a unit (its shares go back to the others).
    void Give(const THelper& helper) {
        std::unique_lock lock(FLock);
        if (helper.Units > 1 ||
            std::find(FRetiring.begin(), FRetiring.end(), helper.Serial) != FRetiring.end()) {
            lock.unlock();
            return Discard(helper, false, false);
        }
        FIdle.push_back(helper);
        FFreed.notify_all();
    }

    // A helper that is done with: closed, killed unless it ends by itself,
    // reaped now or at a later take.
    void Discard(const THelper& helper, bool kill, bool onPicture) {
        const std::lock_guard lock(FLock);
        Close(helper, kill);
        Freed(helper);
        if (onPicture)
            ++FCounts.Ended;
        FFreed.notify_all();
    }

    // A picture drawn in this process, for want of a helper: no more at
    // once than helpers would draw. False when the drawings were stopped or
    // the picture given up meanwhile (why says so).
    bool EnterHere(TRefusal& why) {
        std::unique_lock lock(FLock);
        for (;;) {
            if (Metafile::DrawingsStopped()) {
                why = TRefusal::TooComplex;
                return false;
            }
            if (GivingUp()) {
                why = TRefusal::Pending;
                return false;
            }
            if (FHere < std::max(1, FLimits.MaxHelpers)) {
                ++FHere;
                ++FCounts.DrawnHere;
                return true;
            }
            FFreed.wait_for(lock, std::chrono::milliseconds(StopPollMs));
        }
    }

    void LeaveHere() {
        const std::lock_guard lock(FLock);
        --FHere;
        FFreed.notify_all();
    }

    void Counted() {
        const std::lock_guard lock(FLock);
        ++FCounts.Requests;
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
            for (const THelper& helper : idle)
                Freed(helper);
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

    // The number the next helper's start takes.
    qint64 NextSerial() {
        const std::lock_guard lock(FLock);
        return FSerials + 1;
    }

    // The helpers started from that number on retire: the idle ones end now
    // (their sockets closed, reaped at a later take, so that the caller
    // never waits for them), a busy or starting one once it is given back.
    void Retire(qint64 first) {
        const std::lock_guard lock(FLock);
        std::erase_if(FIdle, [&](const THelper& helper) {
            if (helper.Serial < first)
                return false;
            Close(helper, false);
            Freed(helper);
            return true;
        });
        for (const qint64 serial : FAlive)
            if (serial >= first && std::find(FRetiring.begin(), FRetiring.end(), serial) == FRetiring.end())
                FRetiring.push_back(serial);
        FFreed.notify_all();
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

    // Under the lock: its shares free for the others.
    void Freed(const THelper& helper) {
        FUnits -= helper.Units;
        --FRunning;
        std::erase(FAlive, helper.Serial);
        std::erase(FRetiring, helper.Serial);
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

    // A new helper with its share of memory, ready once it said hello (its
    // limits are set by then). failed: there is no helper to be had
    // (missing, it does not start, or it did not say it was ready); else
    // why says why there is none (the drawings were stopped, the picture
    // given up).
    static std::optional<THelper> Start(int units, const TLimits& limits, TRefusal& why, bool& failed) {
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
        const qint64 shareMb = ShareMb(limits, units);
        const QByteArray program = QFile::encodeName(path);
        QByteArray memory = MemoryArgument + QByteArray::number(shareMb);
        char serve[] = "--serve";
        char* argv[] = {const_cast<char*>(program.constData()), serve, memory.data(), nullptr};
#if defined(ORVANTO_ADDRESS_SANITIZER)
        // The sanitizer's limit on resident memory, for this share.
        std::vector<QByteArray> variables;
        QByteArray options = "ASAN_OPTIONS=";
        for (char** variable = environ; *variable; ++variable) {
            if (std::strncmp(*variable, "ASAN_OPTIONS=", 13) == 0)
                options = QByteArray(*variable) + ':';
            else
                variables.emplace_back(*variable);
        }
        variables.push_back(options + "soft_rss_limit_mb=" + QByteArray::number(SanitizerRssMb(shareMb)));
        std::vector<char*> environment;
        for (QByteArray& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        char** const helperEnvironment = environment.data();
#else
        char** const helperEnvironment = environ;
#endif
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
        const int failure = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, helperEnvironment);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(sockets[1]);
        if (failure != 0) {
            ::close(sockets[0]);
            SayWhyNoHelper(
                QStringLiteral("(%1) does not start: %2").arg(path, QString::fromLocal8Bit(std::strerror(failure))));
            return std::nullopt;
        }
        const THelper helper{pid, sockets[0], units};
        ::fcntl(helper.Socket, F_SETFL, ::fcntl(helper.Socket, F_GETFL) | O_NONBLOCK);
        TWatch watch(pid, limits.HungMs);
        TChannel channel(helper.Socket, watch);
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
        } else {
            SayWhyNoHelper(QStringLiteral("(%1) started but did not say it was ready").arg(path));
        }
        return std::nullopt;
    }

    std::mutex FLock;
    std::condition_variable FFreed;
    std::vector<THelper> FIdle;
    int FRunning = 0;      // helpers idle, busy and starting
    int FUnits = 0;        // their shares of memory
    int FLargeWaiting = 0; // requests waiting for a helper of more than a share
    int FHere = 0;         // pictures drawn in this process now
    std::vector<pid_t> FUnreaped;
    qint64 FSerials = 0;           // helpers' starts taken so far
    std::vector<qint64> FAlive;    // the serials of the helpers idle, busy and starting
    std::vector<qint64> FRetiring; // of these, the busy or starting ones that end when given back
    TLimits FLimits;
    TCounts FCounts;
    // Until when pictures are drawn in this process, after a start failed.
    std::optional<TClock::time_point> FNoHelperUntil;
};

// What a helper's end says of the picture it had: a limit reached (the
// processor time's signal, a kill, its memory) is too complex, as the
// budget's refusal is; anything else (a crash, an abort, a sanitizer's
// report, an exit without a whole reply) is the drawing's failure, the
// program's fault: the picture is not said to be damaged for it.
TRefusal EndReason(int status) {
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return TRefusal::TooComplex;
    if (WIFEXITED(status) && WEXITSTATUS(status) == OutOfMemoryExit)
        return TRefusal::TooComplex;
    return TRefusal::Failed;
}

QString StatusText(int status) {
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
}

Frames::TReply RefusalReply(TRefusal why) {
    Frames::TReply reply;
    reply.Refusal = why;
    return reply;
}

// Without a helper: the picture drawn or decoded in this process, by the
// helper's own answer and within its bounds (a raster picture's budget, and
// the memory of a helper's share; what the helper's hard limits hold
// beyond them is not held here), no more at once than helpers would.
Frames::TReply DrawnHere(const Frames::TRequest& request) {
    TPool& pool = TPool::Get();
    TRefusal why = TRefusal::TooComplex;
    if (!pool.EnterHere(why))
        return RefusalReply(why);
    Frames::TReply reply;
    try {
        const TLimits limits = pool.Limits();
        reply = Answer(request, limits.MemoryTotalMb / std::max(1, limits.MaxHelpers));
    } catch (const std::bad_alloc&) {
        reply = RefusalReply(TRefusal::TooComplex);
    }
    pool.LeaveHere();
    return reply;
}

// One picture through the helper taken for it; outOfMemory when its share
// was too small for it.
Frames::TReply Exchange(const THelper& helper, const Frames::TRequest& request, bool& outOfMemory) {
    TPool& pool = TPool::Get();
    pool.Counted();
    outOfMemory = false;
    const int hungMs = pool.Limits().HungMs;
    TWatch watch(helper.Pid, hungMs);
    TChannel channel(helper.Socket, watch);
    Frames::TReply reply;
    Frames::TResult read = Frames::TResult::Ended;
    if (Frames::WriteRequest(channel.Writer(), request))
        read = Frames::ReadReply(channel.Reader(), request, reply);
    if (read == Frames::TResult::Read) {
        if (reply.Retire)
            pool.Discard(helper, false, false);
        else
            pool.Give(helper);
        outOfMemory = reply.OutOfMemory;
        if (!reply.Image.isNull())
            reply.Refusal = TRefusal::None;
        return reply;
    }
    reply = Frames::TReply();
    switch (read == Frames::TResult::Malformed ? TOutcome::Malformed : channel.Outcome()) {
    case TOutcome::GivenUp:
        // Not the picture's doing: its helper ends, the next starts afresh.
        reply.Refusal = TRefusal::Pending;
        pool.Discard(helper, true, false);
        break;
    case TOutcome::Stopped:
        reply.Refusal = TRefusal::TooComplex;
        pool.Discard(helper, true, true);
        break;
    case TOutcome::Hung:
        reply.Refusal = TRefusal::TooComplex;
        qCWarning(lcPictureHelper,
                  "The picture helper stopped answering (asleep or stopped, its processor time still for %d ms): "
                  "it was ended",
                  hungMs);
        pool.Discard(helper, true, true);
        break;
    case TOutcome::Malformed:
        reply.Refusal = TRefusal::Damaged;
        qCWarning(lcPictureHelper, "The picture helper answered what cannot be: it was ended");
        pool.Discard(helper, true, true);
        break;
    case TOutcome::Done:
    case TOutcome::Ended: {
        int status = 0;
        if (TPool::EndStatus(helper.Pid, EndStatusMs, status)) {
            reply.Refusal = EndReason(status);
            outOfMemory = WIFEXITED(status) && WEXITSTATUS(status) == OutOfMemoryExit;
            qCWarning(lcPictureHelper, "The picture helper ended on a picture (%s): it is refused",
                      qPrintable(StatusText(status)));
            pool.Discard(helper, false, true);
        } else {
            reply.Refusal = Metafile::DrawingsStopped() ? TRefusal::TooComplex : TRefusal::Failed;
            pool.Discard(helper, true, true);
        }
        break;
    }
    }
    return reply;
}

// One picture through a helper, or here without one; a picture refused for
// its memory asked again, once, of a helper with more shares (while fewer
// others run).
Frames::TReply Served(const Frames::TRequest& request) {
    TPool& pool = TPool::Get();
    for (int units = 1;;) {
        TRefusal why = TRefusal::TooComplex;
        bool noHelper = false;
        const std::optional<THelper> taken = pool.Take(units, why, noHelper);
        if (noHelper)
            return DrawnHere(request);
        if (!taken)
            return RefusalReply(why);
        bool outOfMemory = false;
        const Frames::TReply reply = Exchange(*taken, request, outOfMemory);
        const int larger = std::min(LargeUnits, std::max(1, pool.Limits().MaxHelpers));
        if (!outOfMemory || taken->Units >= larger)
            return reply;
        units = larger;
    }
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

Frames::TReply Serve(const Frames::TRequest& request) {
    return Served(request);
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

qint64 NextSerial() {
    return TPool::Get().NextSerial();
}

void Retire(qint64 first) {
    TPool::Get().Retire(first);
}

} // namespace Pool

} // namespace PictureHelper
