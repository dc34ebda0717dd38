// The picture helper as the tests build it: the program's own helper, but a
// picture whose bytes end in "ORVANTO-HELPER-TEST:<what>" makes it
// misbehave as a picture could make it: crash, spin past its processor
// time, ask for more memory than its limit, hang, lie in its reply or end
// in the middle of it; "slow <ms>" makes it take that long, then draw it. With ORVANTO_TEST_HELPER_BROKEN set it ends before
// it says hello, as a broken helper does. The program's own helper
// (app/ovpicture) has none of this.

#include "platform/metafile/PictureHelperFrames.h"
#include "platform/metafile/PictureHelperServe.h"

#include <QtEndian>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace Frames = PictureHelperFrames;

void Send(int socket, const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t put = ::send(socket, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (put <= 0)
            ::_exit(0);
        at += put;
    }
}

// A true reply of a small drawing, its header then changed at the offset.
QByteArray Reply(int offset = -1, quint64 value = 0) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    Frames::TReply reply;
    reply.Image = image;
    QByteArray bytes;
    Frames::WriteReply(Frames::AppendTo(bytes), reply);
    if (offset == 24)
        qToLittleEndian<quint64>(value, bytes.data() + offset);
    else if (offset >= 0)
        qToLittleEndian<qint32>(qint32(value), bytes.data() + offset);
    return bytes;
}

[[noreturn]] void Hang() {
    for (;;)
        ::pause();
}

void Misbehave(const Frames::TRequest& request, int socket) {
    static const QByteArray marker = "ORVANTO-HELPER-TEST:";
    const qsizetype at = request.Data.lastIndexOf(marker);
    if (at < 0)
        return;
    const QByteArray what = request.Data.mid(at + marker.size()).trimmed();
    if (what == "crash") {
        std::raise(SIGSEGV);
    } else if (what == "spin") {
        // Its own processor time made short, so that the test is: the
        // kernel's SIGXCPU ends it as it ends a picture that takes long.
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        rlimit cpu{};
        ::getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 2);
        ::setrlimit(RLIMIT_CPU, &cpu);
        volatile unsigned long turns = 0;
        for (;;)
            turns = turns + 1;
    } else if (what == "eat") {
        constexpr size_t Chunk = 64 << 20;
        // Held where the optimiser sees them kept: memory nothing keeps may
        // be left unallocated (clang drops such a malloc and its memset). An
        // array, so that only the chunks are asked for: an allocation of
        // its own could be the one refused, and operator new is no malloc
        // that answers null.
        static void* volatile eaten[64];
        for (int i = 0; i < 64; ++i) { // 4 GB at most, far beyond the limit
            void* bytes = std::malloc(Chunk);
            if (!bytes)
                throw std::bad_alloc();
            std::memset(bytes, i + 1, Chunk);
            eaten[i] = bytes;
        }
    } else if (what.startsWith("slow ")) {
        // A picture that takes so many milliseconds, then drawn as usual.
        ::usleep(useconds_t(what.mid(5).toInt()) * 1000);
    } else if (what == "hang") {
        Hang();
    } else if (what == "lie-size") {
        Send(socket, Reply(12, 100000)); // the width
        Hang();
    } else if (what == "lie-bytes") {
        Send(socket, Reply(24, 10 * 10 * 4 + 4));
        Hang();
    } else if (what == "short") {
        const QByteArray reply = Reply();
        Send(socket, reply.left(reply.size() - 50));
        ::_exit(0);
    }
}

} // namespace

#if defined(ORVANTO_ADDRESS_SANITIZER)
extern "C" const char* __asan_default_options() {
    return PictureHelper::SanitizerOptions;
}
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("ORVANTO_TEST_HELPER_BROKEN"))
        return 1;
    return PictureHelper::Serve(argc, argv, Misbehave);
}
