#include "platform/metafile/PictureHelperServe.h"

#include "platform/metafile/Metafile.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <linux/landlock.h>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace PictureHelper {

namespace {

namespace Frames = PictureHelperFrames;
using Metafile::TRefusal;

bool ReadAll(char* into, qint64 length) {
    while (length > 0) {
        const ssize_t got = ::recv(ServeSocket, into, size_t(std::min<qint64>(length, 1 << 30)), 0);
        if (got > 0) {
            into += got;
            length -= got;
        } else if (got == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool WriteAll(const char* from, qint64 length) {
    while (length > 0) {
        const ssize_t put = ::send(ServeSocket, from, size_t(std::min<qint64>(length, 1 << 30)), MSG_NOSIGNAL);
        if (put > 0) {
            from += put;
            length -= put;
        } else if (put == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The processor time taken so far by all threads, in whole seconds rounded
// up (RLIMIT_CPU's unit).
rlim_t CpuSecondsUsed() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const qint64 micros = (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000 +
                          usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    return rlim_t((micros + 999'999) / 1'000'000);
}

// The next picture's processor time: SIGXCPU once it has taken more.
bool LimitCpuForPicture() {
    const rlimit cpu{std::min<rlim_t>(CpuSecondsUsed() + PerPictureCpuSeconds, LifetimeCpuSeconds),
                     LifetimeCpuSeconds};
    return ::setrlimit(RLIMIT_CPU, &cpu) == 0;
}

#if !defined(ORVANTO_ADDRESS_SANITIZER)
// The address space mapped now (VmSize).
qint64 AddressSpace() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? qint64(pages) * ::sysconf(_SC_PAGESIZE) : -1;
}
#endif

int HighestDescriptor() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int highest = -1;
    while (const dirent* entry = ::readdir(folder))
        highest = std::max(highest, std::atoi(entry->d_name));
    ::closedir(folder);
    return highest;
}

// No file made, written, truncated, removed, linked or renamed, where the
// kernel has Landlock; without it RLIMIT_FSIZE alone keeps files unwritten.
void ForbidFileChanges() {
#ifdef __NR_landlock_create_ruleset
    const long abi = ::syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return;
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                                LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                                LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_REFER
    if (abi >= 2)
        ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
#endif
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3)
        ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_TRUNCATE;
#endif
    const int rules = int(::syscall(__NR_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (rules < 0)
        return;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
        ::syscall(__NR_landlock_restrict_self, rules, 0);
    ::close(rules);
#endif
}

bool SetLimits() {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_CORE, &none) != 0 || ::setrlimit(RLIMIT_FSIZE, &none) != 0)
        return false;
    const int highest = HighestDescriptor();
    const rlimit descriptors{rlim_t(std::max(highest, ServeSocket) + 1 + FreeDescriptors),
                             rlim_t(std::max(highest, ServeSocket) + 1 + FreeDescriptors)};
    if (highest < 0 || ::setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        return false;
#if defined(ORVANTO_ADDRESS_SANITIZER)
    // The sanitizer's shadow memory reserves terabytes of address space, so
    // RLIMIT_AS cannot hold here: the sanitizer's own limit on resident
    // memory (SanitizerOptions, in the helper's main) stands in its place.
#else
    const qint64 mapped = AddressSpace();
    const rlimit memory{rlim_t(mapped + MemoryAllowance), rlim_t(mapped + MemoryAllowance)};
    if (mapped <= 0 || ::setrlimit(RLIMIT_AS, &memory) != 0)
        return false;
#endif
    if (CpuSecondsUsed() + PerPictureCpuSeconds >= rlim_t(LifetimeCpuSeconds))
        return false;
    const rlimit cpu{LifetimeCpuSeconds, LifetimeCpuSeconds};
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0)
        return false;
    ForbidFileChanges();
    return true;
}

// What every picture would pay first, paid at the start: the font database
// and a face drawn.
void Warm() {
    QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("Arial"), 9));
    painter.drawText(0, 12, QStringLiteral("Abc"));
}

// The program closed its end (it ended, or was killed): the helper ends
// too, also in the middle of a drawing.
void WatchTheSocket() {
    for (;;) {
        pollfd watched{ServeSocket, POLLRDHUP, 0};
        if (::poll(&watched, 1, -1) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
            ::_exit(0);
    }
}

// A bad_alloc that reached no handler (thrown through a library) is the
// memory limit, and says so by the exit status.
void OnTerminate() {
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            ::_exit(OutOfMemoryExit);
        } catch (...) {
        }
    }
    std::abort();
}

QImage DecodeRaster(const Frames::TRequest& request, TRefusal& why) {
    QBuffer buffer;
    buffer.setData(request.Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, request.Format);
    const QSize size = reader.size();
    const auto tooLarge = [](QSize sides, qint64 bytes) {
        return sides.width() > MaxRasterSide || sides.height() > MaxRasterSide || bytes > MaxRasterBytes;
    };
    // Four bytes a pixel: the usual decoded form, a guess of what the
    // reader's allocation limit weighs.
    if (size.isValid() && tooLarge(size, 0)) {
        why = TRefusal::TooComplex;
        return {};
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        why = size.isValid() && tooLarge(size, qint64(size.width()) * size.height() * 4) ? TRefusal::TooComplex
                                                                                          : TRefusal::Damaged;
        return {};
    }
    if (tooLarge(image.size(), image.sizeInBytes())) {
        why = TRefusal::TooComplex;
        return {};
    }
    why = TRefusal::None;
    return image;
}

} // namespace

Frames::TReply Answer(const Frames::TRequest& request) {
    Frames::TReply reply;
    if (request.Kind == Frames::TKind::Metafile) {
        reply.Image = Metafile::RenderPart(request.Data, request.Size, request.Part, &reply.Refusal);
        // A part that could not be cut from a drawing made.
        if (reply.Image.isNull() && reply.Refusal == TRefusal::None)
            reply.Refusal = TRefusal::TooComplex;
    } else {
        reply.Image = DecodeRaster(request, reply.Refusal);
    }
    if (!reply.Image.isNull())
        reply.Refusal = TRefusal::None;
    return reply;
}

int Serve(int argc, char** argv, const TMisbehave& misbehave) {
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "%s: the picture helper of Orvanto; the program starts it (--serve)\n",
                     argc > 0 ? argv[0] : "ovpicture");
        return 2;
    }
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (::getsockopt(ServeSocket, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) {
        std::fprintf(stderr, "%s: descriptor %d is not the program's socket\n", argv[0], ServeSocket);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN); // a write to a file fails rather than ending the helper
    // No core dump (nor a dump handler) for a picture that crashes it.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // One drawing at a time: two arenas, not eight a processor, each
    // reserving 64 MB of the address space.
    ::mallopt(M_ARENA_MAX, 2);
    std::set_terminate(OnTerminate);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QImageReader::setAllocationLimit(int(MaxRasterBytes / (1024 * 1024)));
    Warm();
    std::thread(WatchTheSocket).detach();
    if (!SetLimits()) {
        std::fprintf(stderr, "%s: the limits could not be set: %s\n", argv[0], std::strerror(errno));
        return 3;
    }
    if (!Frames::WriteHello(WriteAll))
        ::_exit(0);
    for (;;) {
        Frames::TReply reply;
        try {
            Frames::TRequest request;
            const Frames::TResult read = Frames::ReadRequest(ReadAll, request);
            if (read != Frames::TResult::Read)
                ::_exit(read == Frames::TResult::Ended ? 0 : 4);
            if (!LimitCpuForPicture())
                ::_exit(3);
            if (misbehave)
                misbehave(request, ServeSocket);
            reply = Answer(request);
        } catch (const std::bad_alloc&) {
            // The memory limit: this picture is too large, and the next
            // one gets a fresh helper.
            reply = Frames::TReply();
            reply.Refusal = TRefusal::TooComplex;
            reply.Retire = true;
        }
        // Near its processor time in all, it makes room for a fresh one.
        reply.Retire = reply.Retire || CpuSecondsUsed() + PerPictureCpuSeconds + 1 >= rlim_t(LifetimeCpuSeconds);
        if (!Frames::WriteReply(WriteAll, reply) || reply.Retire)
            ::_exit(0);
    }
}

} // namespace PictureHelper
