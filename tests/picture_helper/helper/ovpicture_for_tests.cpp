// The picture helper as the tests build it: the program's own helper, but a
// picture whose bytes end in "ORVANTO-HELPER-TEST:<what>" makes it
// misbehave as a picture could make it: crash, spin past its processor
// time, ask for more memory than its share ("eat"; "eat-stop" stops itself
// once it has all it can get and goes on, refused, when continued), hang
// asleep, stop itself (SIGSTOP), lie in its reply or end in the middle of
// it; "slow <ms>" makes it spin that long, then draw it; "until <file>"
// makes it spin until the file exists (made by the test when it wants the
// picture), then draw it: a drawing that lasts as long as the test needs,
// on any machine. With ORVANTO_TEST_HELPER_BROKEN set it ends before it
// says hello, as a broken helper does ("hang": it sleeps instead). The
// program's own helper (app/ovpicture) has none of this.

#include "platform/metafile/PictureHelperFrames.h"
#include "platform/metafile/PictureHelperServe.h"

#include <QtEndian>
#include <chrono>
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
    } else if (what == "eat" || what == "eat-stop") {
        // Held where the optimiser sees them kept: memory nothing keeps may
        // be left unallocated (clang drops such a malloc and its memset). An
        // array, so that only the chunks are asked for: an allocation of
        // its own could be the one refused, and operator new is no malloc
        // that answers null.
        constexpr size_t Chunk = 4 << 20;
        [[maybe_unused]] static void* volatile eaten[1024];
        for (int i = 0; i < 1024; ++i) { // 4 GB at most, far beyond a share
            void* bytes = std::malloc(Chunk);
            if (!bytes)
                break;
            std::memset(bytes, i + 1, Chunk);
            eaten[i] = bytes;
        }
        if (what == "eat-stop")
            std::raise(SIGSTOP);
        throw std::bad_alloc();
    } else if (what.startsWith("slow ")) {
        // A picture that takes so many milliseconds of the processor's
        // work, as long as a drawing takes, then drawn as usual.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(what.mid(5).toInt());
        volatile unsigned long turns = 0;
        while (std::chrono::steady_clock::now() < until)
            turns = turns + 1;
    } else if (what.startsWith("until ")) {
        // Busy, as a drawing is (asleep, the program would take it for
        // hung), and looking for the file every few milliseconds; the
        // processor time of a picture still bounds it.
        const QByteArray file = what.mid(6);
        while (::access(file.constData(), F_OK) != 0) {
            const auto look = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
            volatile unsigned long turns = 0;
            while (std::chrono::steady_clock::now() < look)
                turns = turns + 1;
        }
    } else if (what == "stop") {
        std::raise(SIGSTOP);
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
    if (qEnvironmentVariableIsSet("ORVANTO_TEST_HELPER_BROKEN")) {
        if (qgetenv("ORVANTO_TEST_HELPER_BROKEN") == "hang")
            Hang();
        return 1;
    }
    return PictureHelper::Serve(argc, argv, Misbehave);
}
