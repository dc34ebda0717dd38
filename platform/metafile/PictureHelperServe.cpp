#include "platform/metafile/PictureHelperServe.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureOrientation.h"
#include "platform/metafile/RasterRead_p.h"
#include "platform/metafile/RasterScale_p.h"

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
namespace Raster = Metafile::Raster;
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

// The system's memory killer, short of memory, ends this helper before the
// program. Written before the helper is made undumpable (its /proc files
// are then root's).
void PreferredByTheMemoryKiller() {
    if (FILE* adjust = std::fopen("/proc/self/oom_score_adj", "w")) {
        std::fprintf(adjust, "%d", OomScoreAdj);
        std::fclose(adjust);
    }
}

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

bool SetLimits(qint64 shareMb) {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_CORE, &none) != 0 || ::setrlimit(RLIMIT_FSIZE, &none) != 0)
        return false;
    const int highest = HighestDescriptor();
    const rlimit descriptors{rlim_t(std::max(highest, ServeSocket) + 1 + FreeDescriptors),
                             rlim_t(std::max(highest, ServeSocket) + 1 + FreeDescriptors)};
    if (highest < 0 || ::setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        return false;
    // In the sanitizer build the address space holds its reservations of
    // terabytes already; beyond them it bounds the large blocks (pictures,
    // bitmaps), which it maps anew, and its limit on resident memory the
    // rest (SanitizerRssMb).
    const qint64 mapped = AddressSpace();
    const qint64 share = shareMb * 1024 * 1024;
    const rlimit memory{rlim_t(mapped + share), rlim_t(mapped + share)};
    if (mapped <= 0 || ::setrlimit(RLIMIT_AS, &memory) != 0)
        return false;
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

bool TooLarge(QSize sides, qint64 bytes) {
    return sides.width() > MaxRasterSide || sides.height() > MaxRasterSide || bytes > MaxRasterBytes;
}

// The memory a step that failed would have asked for cannot be had: the
// picture is sound, its share too small.
bool NoRoomFor(qint64 bytes) {
    // Called through a pointer the compiler cannot see through: an
    // allocation given back unused may be left out (clang does, and takes it
    // as made), and the answer would always be that there is room.
    static void* (*volatile allocate)(size_t) = std::malloc;
    void* room = allocate(size_t(std::max<qint64>(bytes, 1)));
    std::free(room);
    return room == nullptr;
}

// Smoothly scaled, converted in place first where it must be (Qt's smooth
// scaling converts a copy), so that only the decoded pixels and the scaled
// ones are held at once.
QImage Scaled(QImage image, QSize size) {
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    if (image.format() != format)
        return {};
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A raster picture decoded at the size asked (bounded as a drawing; its own
// size when none is), the clip cut from what is decoded, and its natural
// size from its reader's header (else from its pixels). At a size, PNG,
// GIF, BMP, ICO and progressive JPEG are decoded by our own readers a row
// at a time into that size (RasterRead_p.h), and for their own size alone
// only their header is read; a baseline JPEG and other kinds by Qt's readers.
// A JPEG or PNG whose Exif says it is stored turned is answered upright:
// its natural size, the size asked and the clip are the upright picture's,
// decoded as stored at the size and clip they are there, then turned.
Frames::TReply DecodeRaster(const Frames::TRequest& request, qint64 memoryMb) {
    Frames::TReply reply;
    const Raster::TType type = Raster::TypeOf(request.Data, request.Format);
    const TOrientation orientation = type == Raster::TType::Jpeg || type == Raster::TType::Png
                                         ? OrientationOf(request.Data)
                                         : TOrientation::Upright;
    const auto known = [&reply, orientation](QSize stored) {
        const QSize size = Turned(stored, orientation);
        if (!reply.Natural.isValid() && !size.isEmpty() && !TooLarge(size, 0))
            reply.Natural = size;
    };
    const QRect clip = request.Part;
    // The whole within a drawing's bounds; a clip from the picture at the
    // size asked (a piece of a picture zoomed in beyond those bounds),
    // within a raster picture's.
    const QSize size = request.Size.isEmpty() ? QSize()
                       : clip.isEmpty()       ? Metafile::BoundedSize(request.Size)
                                              : request.Size;
    // The size and the clip the stored pixels are decoded at.
    const QSize storedSize = Turned(size, orientation);
    const QRect storedClip = clip.isEmpty() ? clip : StoredRect(clip, size, orientation);
    const auto refused = [&reply](TRefusal why, bool outOfMemory = false) {
        reply.Image = QImage();
        reply.Refusal = why;
        reply.OutOfMemory = outOfMemory;
        return reply;
    };
    // The stored pixels decoded turned upright; a turn whose memory cannot
    // be had is too complex for want of memory.
    const auto upright = [&reply, &refused, orientation](QImage stored) {
        reply.Image = Turned(std::move(stored), orientation);
        if (reply.Image.isNull())
            return refused(TRefusal::TooComplex, true);
        reply.Refusal = TRefusal::None;
        return reply;
    };
    // A clip as large as a metafile's part.
    if (!clip.isEmpty() && (clip.width() > Metafile::MaxSide || clip.height() > Metafile::MaxSide ||
                            qint64(clip.width()) * clip.height() > Metafile::MaxPixels))
        return refused(TRefusal::TooComplex);
    // A size no raster picture may have (a clip of one zoomed in far).
    if (size.isValid() && TooLarge(size, 0))
        return refused(TRefusal::TooComplex);
    const Raster::THeader header =
        type == Raster::TType::Other ? Raster::THeader() : Raster::HeaderOf(type, request.Data);
    // Its own size from our reader of its header where there is one (Qt's
    // reader says an icon's directory's: 256 for a larger PNG in it).
    if (header.Size.isValid())
        known(header.Size);
    if (size.isValid() && type != Raster::TType::Other) {
        if (!header.Size.isValid() || header.Size.isEmpty())
            return refused(TRefusal::Damaged);
        if (TooLarge(header.Size, 0))
            return refused(TRefusal::TooComplex);
        // Its own size alone: the header is all that is read, and the
        // pixel no colour of the picture's.
        if (request.OwnSizeAlone) {
            reply.Image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            reply.Image.fill(Qt::transparent);
            reply.Refusal = TRefusal::None;
            return reply;
        }
        if (type != Raster::TType::Jpeg || header.Progressive) {
            Raster::TRasterBudget budget(request.Data.size());
            Raster::TDecoded decoded =
                Raster::Decode(type, request.Data, header, storedSize, storedClip, budget, memoryMb * 1024 * 1024);
            if (decoded.Image.isNull())
                return refused(decoded.Refusal, decoded.OutOfMemory);
            return upright(std::move(decoded.Image));
        }
    }
    QBuffer buffer;
    buffer.setData(request.Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, request.Format);
    // The turn is ours (above), whatever a reader would make of the tag.
    if (Turns(orientation))
        reader.setAutoTransform(false);
    const QSize natural = reader.size();
    known(natural);
    // Four bytes a pixel: the usual decoded form, a guess of what the
    // reader's allocation limit weighs.
    if (natural.isValid() && TooLarge(natural, 0))
        return refused(TRefusal::TooComplex);
    const qint64 naturalBytes = natural.isValid() ? qint64(natural.width()) * natural.height() * 4 : 0;
    QImage image;
    if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // Decoded at that size (a JPEG makes only those pixels).
        reader.setScaledSize(storedSize);
        if (!clip.isEmpty())
            reader.setScaledClipRect(storedClip);
        image = reader.read();
        if (!image.isNull())
            return upright(std::move(image));
    } else {
        image = reader.read();
        if (!image.isNull()) {
            known(image.size());
            if (TooLarge(image.size(), image.sizeInBytes()))
                return refused(TRefusal::TooComplex);
            // A turn fails only for want of memory (the decoded pixels
            // are gone by then: no room could be found for it after).
            if (Turns(orientation)) {
                image = Turned(std::move(image), orientation);
                if (image.isNull())
                    return refused(TRefusal::TooComplex, true);
            }
            if (size.isValid() && size != image.size()) {
                const qint64 scaledBytes = qint64(size.width()) * size.height() * 4;
                image = Scaled(std::move(image), size);
                if (image.isNull())
                    return refused(TRefusal::TooComplex, NoRoomFor(scaledBytes));
            }
            if (!clip.isEmpty()) {
                image = image.copy(clip);
                if (image.isNull())
                    return refused(TRefusal::TooComplex, true);
            }
        }
    }
    if (image.isNull()) {
        if (naturalBytes > 0 && TooLarge(natural, naturalBytes))
            return refused(TRefusal::TooComplex);
        if (naturalBytes > 0 && NoRoomFor(naturalBytes))
            return refused(TRefusal::TooComplex, true);
        return refused(TRefusal::Damaged);
    }
    reply.Image = image;
    reply.Refusal = TRefusal::None;
    return reply;
}

// The share of memory a helper was given on its command line (the default
// limits' without one); -1 for an argument that is not one.
qint64 ShareMb(int argc, char** argv) {
    if (argc < 3)
        return DefaultShareMb();
    const size_t prefix = std::strlen(MemoryArgument);
    if (std::strncmp(argv[2], MemoryArgument, prefix) != 0)
        return -1;
    char* end = nullptr;
    const long long mb = std::strtoll(argv[2] + prefix, &end, 10);
    return *end == '\0' && mb > 0 && mb <= 1024 * 1024 ? mb : -1;
}

} // namespace

qint64 DefaultShareMb() {
    const TLimits limits;
    return limits.MemoryTotalMb / std::max(1, limits.MaxHelpers);
}

Frames::TReply Answer(const Frames::TRequest& request, qint64 memoryMb) {
    if (request.Kind == Frames::TKind::Raster)
        return DecodeRaster(request, memoryMb);
    Frames::TReply reply;
    reply.Image = Metafile::RenderPart(request.Data, request.Size, request.Part, &reply.Refusal);
    if (!reply.Image.isNull()) {
        reply.Refusal = TRefusal::None;
        // Drawn without a size asked for, it is its natural size; else the
        // measuring (of a WMF without a window) costs no more than the
        // drawing's did.
        reply.Natural = request.Size.isEmpty() && request.Part.isEmpty() ? reply.Image.size()
                                                                         : Metafile::DrawnNaturalSize(request.Data);
        return reply;
    }
    // A part that could not be cut from a drawing made.
    if (reply.Refusal == TRefusal::None)
        reply.Refusal = TRefusal::TooComplex;
    // Refused, the header's size alone: a measuring would be refused again.
    reply.Natural = Metafile::BoundedNaturalSize(request.Data);
    return reply;
}

int Serve(int argc, char** argv, const TMisbehave& misbehave) {
    const qint64 shareMb = argc == 2 || argc == 3 ? ShareMb(argc, argv) : -1;
    if (shareMb <= 0 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "%s: the picture helper of Orvanto; the program starts it (--serve [%sN])\n",
                     argc > 0 ? argv[0] : "ovpicture", MemoryArgument);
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
    PreferredByTheMemoryKiller();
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
    if (!SetLimits(shareMb)) {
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
            reply = Answer(request, shareMb);
        } catch (const std::bad_alloc&) {
            // The memory limit: this picture is too large for the share,
            // and the next one gets a fresh helper.
            reply = Frames::TReply();
            reply.Refusal = TRefusal::TooComplex;
            reply.OutOfMemory = true;
            reply.Retire = true;
        }
        // A memory refusal leaves the helper's heap as it was at its worst.
        reply.Retire = reply.Retire || reply.OutOfMemory;
        // Near its processor time in all, it makes room for a fresh one.
        reply.Retire = reply.Retire || CpuSecondsUsed() + PerPictureCpuSeconds + 1 >= rlim_t(LifetimeCpuSeconds);
        if (!Frames::WriteReply(WriteAll, reply) || reply.Retire)
            ::_exit(0);
    }
}

} // namespace PictureHelper
