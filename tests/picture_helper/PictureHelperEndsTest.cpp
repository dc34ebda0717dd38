// A picture helper that ends badly costs only the picture in hand: one that
// crashes, spins past its processor time, asks for more memory than its
// share, hangs asleep or is stopped, lies in its reply or ends in the middle
// of it refuses that picture with its reason, and the next picture is drawn
// by a fresh helper. A helper that runs, however long, is never taken for
// hung; the helpers' memory together stays within their total. The helper
// beside this program is the tests' build of it (tests/picture_helper/helper), which misbehaves when a picture's bytes
// end in the test's mark; the program starts it as it starts its own.
// Stopping the drawings ends one in progress at once; a helper whose socket
// closes (its program ended or was killed) ends; a broken or missing
// helper leaves the pictures to this process, which draws them as the
// helper would.

#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/PictureHelperFrames.h"
#include "platform/metafile/PictureHelperServe.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richview/TRichView.h"
#include "tests/picture_helper/PictureHelperFixture.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PictureHelperProcesses.h"
#include "tests/support/PictureWait.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <atomic>
#include <future>
#include <optional>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using Metafile::TRefusal;

namespace {

const QByteArray Wmf = MetafileBytes::Wmf(1440, 720, 1440, 0x0000FF); // 96 x 48, red

QByteArray Png() {
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The picture drawn or decoded through the helper.
QImage Through(const QByteArray& picture, bool metafile, TRefusal* why) {
    return metafile ? PictureHelper::Render(picture, {}, {}, why) : PictureHelper::Decode(picture, "png", why);
}

// Limits for the length of a scope.
class TScopedLimits {
public:
    explicit TScopedLimits(const PictureHelper::TLimits& limits) : FBefore(PictureHelper::SetLimits(limits)) {}
    ~TScopedLimits() { PictureHelper::SetLimits(FBefore); }

private:
    PictureHelper::TLimits FBefore;
};

// The tests' helper started by hand, its socket ours.
struct TStarted {
    pid_t Pid = -1;
    int Socket = -1;
};

TStarted StartHelper() {
    int sockets[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    const QByteArray program = QFile::encodeName(PictureHelper::HelperPath());
    char serve[] = "--serve";
    char* argv[] = {const_cast<char*>(program.constData()), serve, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], PictureHelper::ServeSocket);
    TStarted started;
    EXPECT_EQ(::posix_spawn(&started.Pid, program.constData(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    started.Socket = sockets[0];
    return started;
}

bool Read(int socket, char* into, qint64 length) {
    while (length > 0) {
        const ssize_t got = ::recv(socket, into, size_t(length), 0);
        if (got <= 0)
            return false;
        into += got;
        length -= got;
    }
    return true;
}

// Whether the process ends within the seconds (reaped if so).
bool EndsWithin(pid_t pid, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

TEST(PictureHelperMisbehaving, CostsOnlyThePicture) {
    ASSERT_EQ(QFileInfo(PictureHelper::HelperPath()).absolutePath(), QCoreApplication::applicationDirPath())
        << "the tests' helper, beside this program";
    const QByteArray png = Png();
    const QImage drawn = Metafile::Render(Wmf);
    const QImage decoded = QImage::fromData(png, "PNG");
    // Shares of 32 MiB: eaten soon.
    PictureHelper::EndIdleHelpers();
    PictureHelper::TLimits small = PictureHelper::Limits();
    small.MemoryTotalMb = 128;
    const TScopedLimits shares(small);
    const struct {
        const char* What;
        bool Metafile;
        TRefusal Refusal;
        int Started; // helpers started for it and the next picture
    } cases[] = {
        // A helper that ends is the drawing's failure, not the picture's.
        {"crash", true, TRefusal::Failed, 1},
        {"crash", false, TRefusal::Failed, 1},
        {"spin", true, TRefusal::TooComplex, 1},
        // Asked again, once, of a helper with a larger share.
        {"eat", false, TRefusal::TooComplex, 2},
        {"hang", true, TRefusal::TooComplex, 1},
        {"stop", false, TRefusal::TooComplex, 1},
        {"lie-size", true, TRefusal::Damaged, 1},
        {"lie-bytes", false, TRefusal::Damaged, 1},
        {"short", true, TRefusal::Failed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.What) + (c.Metafile ? " (metafile)" : " (raster)"));
        const QByteArray picture = c.Metafile ? Wmf : png;
        // A helper is there, started within the usual watch.
        ASSERT_FALSE(Through(picture, c.Metafile, nullptr).isNull());
        const PictureHelper::TCounts before = PictureHelper::Counts();
        TRefusal why = TRefusal::None;
        {
            // Asleep or stopped, it is ended after the watch, here short.
            PictureHelper::TLimits limits = PictureHelper::Limits();
            limits.HungMs = 300;
            const TScopedLimits shortened(limits);
            EXPECT_TRUE(Through(Misbehaving(picture, c.What), c.Metafile, &why).isNull());
        }
        EXPECT_EQ(why, c.Refusal);
        // The next picture: a fresh helper draws it.
        why = TRefusal::NoMetafile;
        EXPECT_EQ(Through(picture, c.Metafile, &why), c.Metafile ? drawn : decoded);
        EXPECT_EQ(why, TRefusal::None);
        const PictureHelper::TCounts after = PictureHelper::Counts();
        EXPECT_EQ(after.Started, before.Started + c.Started) << "fresh helpers";
        EXPECT_EQ(after.Running, before.Running) << "the ones that misbehaved are gone";
    }
}

// The watch ends a helper whose processor time stands still (asleep, or
// stopped), never one that works, however short the watch: a picture that
// takes long is drawn, however busy the machine.
TEST(PictureHelperMisbehaving, TheWatchEndsOnlyAHelperThatStopsRunning) {
    ASSERT_FALSE(PictureHelper::Render(Wmf, {}).isNull());
    const QImage drawn = Metafile::Render(Wmf);
    const struct {
        const char* What;
        int HungMs;
        bool Drawn;
    } cases[] = {
        {"slow 1500", 1, true},
        {"slow 300", 0, true},
        {"hang", 200, false},
        {"stop", 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const qint64 ended = PictureHelper::Counts().Ended;
        TRefusal why = TRefusal::Pending;
        QImage image;
        {
            PictureHelper::TLimits limits = PictureHelper::Limits();
            limits.HungMs = c.HungMs;
            const TScopedLimits shortened(limits);
            image = PictureHelper::Render(Misbehaving(Wmf, c.What), {}, {}, &why);
        }
        EXPECT_EQ(image, c.Drawn ? drawn : QImage());
        EXPECT_EQ(why, c.Drawn ? TRefusal::None : TRefusal::TooComplex);
        EXPECT_EQ(PictureHelper::Counts().Ended, ended + (c.Drawn ? 0 : 1));
    }
}

// Eight pictures at once that each eat all the memory they can get: the
// helpers' memory beyond their starts' stays within their total at every
// look (a helper stops itself once it has eaten all it can, so that /proc
// shows it at its most, and goes on when this test has looked); each
// picture is asked again, once, of a helper with two shares, then refused
// as too complex; this process is untouched.
TEST(PictureHelperMemory, TheHelpersTogetherStayWithinTheirTotal) {
    ASSERT_FALSE(PictureHelper::Decode(Png(), "png").isNull());
    // What a helper holds of its own, before any share of it is used.
    qint64 start = 0;
    for (const TPictureHelperProcess& helper : PictureHelperProcesses())
        start = std::max(start, helper.Rss);
    ASSERT_GT(start, 0);
    PictureHelper::EndIdleHelpers();
    // Shares of 32 MiB: memory the system gives slowly when it is loaded.
    PictureHelper::TLimits limits = PictureHelper::Limits();
    limits.MemoryTotalMb = 128;
    limits.HungMs = 600'000; // stopped, a helper waits for this test
    const TScopedLimits scoped(limits);
    const qint64 total = limits.MemoryTotalMb << 20;
    // Besides, a little of its start each touches later; the sanitizer's
    // shadow of an eighth and its quarantine of freed blocks in this process.
#if defined(ORVANTO_ADDRESS_SANITIZER)
    const qint64 bound = total + total / 8 + limits.MaxHelpers * (8LL << 20);
    const qint64 ownAllowance = 320LL << 20;
#else
    const qint64 bound = total + limits.MaxHelpers * (8LL << 20);
    const qint64 ownAllowance = 64LL << 20;
#endif
    const qint64 ownBefore = ProcLine(::getpid(), "status", "VmRSS:").split(' ').value(1).toLongLong() << 10;
    const PictureHelper::TCounts before = PictureHelper::Counts();
    std::vector<std::future<TRefusal>> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back(std::async(std::launch::async, [i] {
            TRefusal why = TRefusal::None;
            PictureHelper::Decode(Misbehaving(Png() + QByteArray::number(i), "eat-stop"), "png", &why);
            return why;
        }));
    const auto allAnswered = [&pictures] {
        return std::all_of(pictures.begin(), pictures.end(), [](const std::future<TRefusal>& picture) {
            return picture.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    };
    qint64 most = 0;
    int mostTogether = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!allAnswered() && std::chrono::steady_clock::now() < until) {
        const std::vector<TPictureHelperProcess> helpers = PictureHelperProcesses();
        qint64 beyond = 0;
        int stopped = 0, alive = 0;
        for (const TPictureHelperProcess& helper : helpers) {
            beyond += std::max<qint64>(0, helper.Rss - start);
            stopped += helper.State == 'T';
            alive += helper.State != 'Z' && helper.State != 'X';
        }
        EXPECT_LE(beyond, bound) << "the helpers' memory together";
        // Each at its most: all those alive have eaten what they could.
        if (stopped > 0 && stopped == alive) {
            most = std::max(most, beyond);
            mostTogether = std::max(mostTogether, stopped);
            for (const TPictureHelperProcess& helper : helpers)
                ::kill(helper.Pid, SIGCONT);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const TPictureHelperProcess& helper : PictureHelperProcesses())
        ::kill(helper.Pid, SIGCONT);
    for (std::future<TRefusal>& picture : pictures)
        EXPECT_EQ(picture.get(), TRefusal::TooComplex);
    EXPECT_GE(mostTogether, 2);
    EXPECT_GT(most, total / 4) << "they ate their shares";
    const PictureHelper::TCounts after = PictureHelper::Counts();
    EXPECT_EQ(after.Started - before.Started, 16) << "each asked again, once, of a helper with two shares";
    EXPECT_EQ(after.Ended, before.Ended);
    const qint64 ownAfter = ProcLine(::getpid(), "status", "VmRSS:").split(' ').value(1).toLongLong() << 10;
    EXPECT_LT(ownAfter - ownBefore, ownAllowance) << "this process untouched";
}

TEST(PictureHelperMisbehaving, StoppedDrawingsEndAtOnce) {
    ASSERT_FALSE(PictureHelper::Render(Wmf, {}).isNull());
    const qint64 ended = PictureHelper::Counts().Ended;
    QElapsedTimer timer;
    timer.start();
    // Not ended by the watch, here a long one: by the stop.
    PictureHelper::TLimits limits = PictureHelper::Limits();
    limits.HungMs = 600'000;
    const TScopedLimits longWatch(limits);
    const qint64 sent = PictureHelper::Counts().Requests;
    auto drawing = std::async(std::launch::async, [] {
        TRefusal why = TRefusal::None;
        const QImage image = PictureHelper::Render(Misbehaving(Wmf, "hang"), {}, {}, &why);
        return std::make_pair(image.isNull(), why);
    });
    // Stopped once the picture is with its helper (a stop before would
    // refuse it without one).
    EXPECT_TRUE(WaitUntil([sent] { return PictureHelper::Counts().Requests > sent; }))
        << "the picture never reached a helper";
    Metafile::SetDrawingsStopped(true);
    const auto [refused, why] = drawing.get();
    EXPECT_LT(timer.elapsed(), 60'000);
    EXPECT_TRUE(refused);
    EXPECT_EQ(why, TRefusal::TooComplex);
    EXPECT_EQ(PictureHelper::Counts().Ended, ended + 1);

    // Stopped, a picture is refused without a helper.
    const qint64 requests = PictureHelper::Counts().Requests;
    TRefusal after = TRefusal::None;
    EXPECT_TRUE(PictureHelper::Decode(Png(), "png", &after).isNull());
    EXPECT_EQ(after, TRefusal::TooComplex);
    EXPECT_EQ(PictureHelper::Counts().Requests, requests);

    Metafile::SetDrawingsStopped(false);
    EXPECT_EQ(PictureHelper::Render(Wmf, {}), Metafile::Render(Wmf));
}

TEST(PictureHelperEnds, WhenItsSocketCloses) {
    // Idle, after its hello; and in the middle of a picture that never ends.
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "drawing" : "idle");
        const TStarted helper = StartHelper();
        char hello[8];
        ASSERT_TRUE(Read(helper.Socket, hello, sizeof hello));
        if (busy) {
            PictureHelperFrames::TRequest request;
            request.Data = Misbehaving(Wmf, "hang");
            const int socket = helper.Socket;
            ASSERT_TRUE(PictureHelperFrames::WriteRequest(
                [socket](const char* from, qint64 length) {
                    return ::send(socket, from, size_t(length), MSG_NOSIGNAL) == length;
                },
                request));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ::close(helper.Socket);
        EXPECT_TRUE(EndsWithin(helper.Pid, 20)) << "the helper outlived its program";
    }
}

// A helper that starts but never says it is ready (it ends, or sleeps past
// the watch): the pictures are drawn in this process instead, as the helper
// draws them; the warning says why once a run, and no start is tried again
// before RetryStartMs.
TEST(PictureHelperEnds, WithoutAHelperThePicturesAreDrawnHere) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && qstrcmp(context.category, "orvanto.pictures") == 0)
                warnings.append(text);
        });
    for (const char* broken : {"1", "hang"}) {
        SCOPED_TRACE(broken);
        PictureHelper::EndIdleHelpers();
        qputenv("ORVANTO_TEST_HELPER_BROKEN", broken);
        PictureHelper::TLimits limits = PictureHelper::Limits();
        limits.HungMs = 300;
        std::optional<TScopedLimits> watch(std::in_place, limits);
        const PictureHelper::TCounts before = PictureHelper::Counts();
        Metafile::TDrawings drawings;
        TRefusal why = TRefusal::NoMetafile;
        EXPECT_EQ(drawings.Render(Wmf, {}, &why), Metafile::Render(Wmf));
        EXPECT_EQ(why, TRefusal::None);
        why = TRefusal::NoMetafile;
        EXPECT_EQ(PictureHelper::Decode(Png(), "png", &why), QImage::fromData(Png(), "PNG"));
        EXPECT_EQ(why, TRefusal::None);
        // Refused here as the helper refuses: its bounds hold.
        why = TRefusal::None;
        EXPECT_TRUE(PictureHelper::Render(MetafileBytes::WmfBeyondTheBudget(), {}, {}, &why).isNull());
        EXPECT_EQ(why, TRefusal::TooComplex);
        why = TRefusal::None;
        EXPECT_TRUE(PictureHelper::Decode("no picture", "png", &why).isNull());
        EXPECT_EQ(why, TRefusal::Damaged);
        // A document's picture as with a helper.
        TRVPictureItem item;
        EXPECT_TRUE(item.LoadFromData(Png(), QStringLiteral("png")));
        EXPECT_EQ(item.Pixels().Image, QImage::fromData(Png(), "PNG"));
        const PictureHelper::TCounts after = PictureHelper::Counts();
        EXPECT_EQ(after.DrawnHere - before.DrawnHere, 5);
        EXPECT_EQ(after.Started, before.Started);
        watch.reset();

        // A helper that would start now is not tried before RetryStartMs...
        qunsetenv("ORVANTO_TEST_HELPER_BROKEN");
        EXPECT_FALSE(PictureHelper::Decode(Png(), "png").isNull());
        EXPECT_EQ(PictureHelper::Counts().DrawnHere, after.DrawnHere + 1);
        EXPECT_EQ(PictureHelper::Counts().Started, before.Started);
        // ...and is once it has passed.
        limits = PictureHelper::Limits();
        limits.RetryStartMs = 0;
        const TScopedLimits retry(limits);
        EXPECT_EQ(PictureHelper::Render(Wmf, {}, {}, &why), Metafile::Render(Wmf));
        EXPECT_EQ(PictureHelper::Counts().Started, before.Started + 1);
        EXPECT_EQ(PictureHelper::Counts().DrawnHere, after.DrawnHere + 1);
    }
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1) << qPrintable(warnings.join(u'\n'));
    EXPECT_TRUE(warnings[0].contains(QLatin1String("did not say it was ready"))) << qPrintable(warnings[0]);
}

// The GUI thread never waits for a picture (here as outside the tests'
// waiting): a waiting form gives the picture the program's drawings keep,
// else Pending at once while it is asked for (one request however often
// it is asked), and the picture once it came; other threads wait for it,
// and the GUI thread within a TWaitingFully.
TEST(PictureHelperGuiThread, NeverWaitsAndFindsWhatCame) {
    const QByteArray png = Png();
    const QImage drawn = Metafile::Render(Wmf), decoded = QImage::fromData(png, "PNG");
    const QByteArray slowWmf = Misbehaving(Wmf, "slow 1500"), slowPng = Misbehaving(png, "slow 1500");
    // Other pictures as slow: their own bytes before the mark (the helper
    // reads only the last mark, so a name after it made them fast).
    const auto slowAnother = [](const QByteArray& picture, const char* name) {
        return Misbehaving(Misbehaving(picture, name), "slow 1500");
    };
    TRVPictureItem item;
    ASSERT_TRUE(item.LoadFromData(slowAnother(png, "item"), QStringLiteral("png")));
    const struct {
        const char* Name;
        std::function<QImage(TRefusal*)> Ask;
        QImage Expected;
    } cases[] = {
        {"a metafile", [&](TRefusal* why) { return PictureHelper::Render(slowWmf, {}, {}, why); }, drawn},
        {"through the drawings",
         [&](TRefusal* why) { return Metafile::Drawings().Render(slowAnother(Wmf, "kept"), {}, why); }, drawn},
        {"a raster picture", [&](TRefusal* why) { return PictureHelper::Decode(slowPng, "png", why); }, decoded},
        {"a document's picture",
         [&](TRefusal* why) {
             const PictureHelper::TAnswer answer = item.Pixels();
             *why = answer.Refusal;
             return answer.Image;
         },
         decoded},
    };
    Metafile::Drawings().Clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const PictureHelper::TWithoutWaiting gui;
        ASSERT_TRUE(RunUntil([] { return PictureHelper::Counts().OnTheirWay == 0; }));
        const qint64 requests = PictureHelper::Counts().Requests;
        TRefusal why = TRefusal::None;
        EXPECT_TRUE(c.Ask(&why).isNull());
        EXPECT_EQ(why, TRefusal::Pending);
        EXPECT_EQ(PictureHelper::Counts().OnTheirWay, 1) << "asked, and not waited for";
        EXPECT_TRUE(c.Ask(&why).isNull()) << "asked again on its way";
        EXPECT_EQ(why, TRefusal::Pending);
        ASSERT_TRUE(RunUntil([] { return PictureHelper::Counts().OnTheirWay == 0; })) << "it came";
        EXPECT_EQ(c.Ask(&why), c.Expected);
        EXPECT_EQ(why, TRefusal::None);
        EXPECT_EQ(PictureHelper::Counts().Requests, requests + 1) << "one drawing";
    }
    EXPECT_TRUE(PictureHelper::MayWait()) << "the tests' GUI thread waits as a writer's does";
    EXPECT_TRUE(std::async(std::launch::async, [] { return PictureHelper::MayWait(); }).get());
    const PictureHelper::TWithoutWaiting gui;
    EXPECT_FALSE(PictureHelper::MayWait());
    {
        const PictureHelper::TWaitingFully paper;
        EXPECT_TRUE(PictureHelper::MayWait());
    }
    EXPECT_FALSE(PictureHelper::MayWait());
}

// Off the GUI thread a picture is waited for, also one the GUI thread
// asked for without waiting (the same request); the GUI thread waits fully
// where asked (paper).
TEST(PictureHelperGuiThread, OtherThreadsWaitForThePicture) {
    const QByteArray slow = Misbehaving(Wmf, "slow 1500");
    const auto elsewhere = [&slow] {
        return std::async(std::launch::async, [&slow] {
            TRefusal why = TRefusal::Pending;
            const QImage image = PictureHelper::Render(slow, {}, {}, &why);
            return std::make_pair(image, why);
        });
    };
    const QImage drawn = Metafile::Render(Wmf);
    {
        const auto [image, why] = elsewhere().get();
        EXPECT_EQ(image, drawn);
        EXPECT_EQ(why, TRefusal::None);
    }
    Metafile::Drawings().Clear();
    const qint64 requests = PictureHelper::Counts().Requests;
    TRefusal why = TRefusal::None;
    {
        const PictureHelper::TWithoutWaiting gui;
        EXPECT_TRUE(PictureHelper::Render(slow, {}, {}, &why).isNull());
    }
    EXPECT_EQ(why, TRefusal::Pending);
    {
        const auto [image, elsewhereWhy] = elsewhere().get();
        EXPECT_EQ(image, drawn);
        EXPECT_EQ(elsewhereWhy, TRefusal::None);
    }
    EXPECT_EQ(PictureHelper::Counts().Requests, requests + 1) << "the one request";
    // Paper's pictures are waited for on the GUI thread.
    const PictureHelper::TWaitingFully paper;
    why = TRefusal::Pending;
    EXPECT_EQ(PictureHelper::Render(Misbehaving(slow, "slow 1500"), {}, {}, &why), drawn);
    EXPECT_EQ(why, TRefusal::None);
}

// A writer's Cancel ends its wait for a picture at once: the picture is
// given up (its helper ends, not counted against the picture), and the
// next picture gets a fresh helper.
TEST(PictureHelperGivingUp, ACancelEndsTheWaitAndTheHelper) {
    ASSERT_FALSE(PictureHelper::Render(Wmf, {}).isNull());
    const PictureHelper::TCounts before = PictureHelper::Counts();
    std::atomic<bool> cancel = false;
    std::promise<void> asked;
    auto writer = std::async(std::launch::async, [&] {
        const PictureHelper::TGivingUp giving(cancel);
        asked.set_value();
        TRefusal why = TRefusal::None;
        const QImage image = PictureHelper::Render(Misbehaving(Wmf, "hang"), {}, {}, &why);
        return std::make_pair(image.isNull(), why);
    });
    asked.get_future().wait();
    // Given up once it is with a helper.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PictureHelper::Counts().Requests == before.Requests && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(PictureHelper::Counts().Requests, before.Requests + 1);
    cancel = true;
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto [refused, why] = writer.get();
    EXPECT_TRUE(refused);
    EXPECT_EQ(why, TRefusal::Pending);
    EXPECT_EQ(PictureHelper::Counts().Ended, before.Ended) << "a picture given up is not the picture's end";
    EXPECT_EQ(PictureHelper::Render(Wmf, {}), Metafile::Render(Wmf));
}

// A picture asked for without waiting comes to its receiver by a queued
// call, never within the ask; one whose ticket is dropped is given up (its
// helper ends, not counted against the picture) and never delivered.
TEST(PictureHelperAskFor, TheAnswerComesQueuedAndAGivenUpOneNever) {
    const QImage drawn = Metafile::Render(Wmf);
    QObject receiver;
    std::vector<PictureHelper::TAnswer> came;
    const auto record = [&came](const PictureHelper::TAnswer& answer) { came.push_back(answer); };
    const auto waitFor = [&came](size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (came.size() < count && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return came.size() == count;
    };

    PictureHelper::TAsk ask;
    ask.Data = Misbehaving(Wmf, "slow 300");
    PictureHelper::TTicket ticket = PictureHelper::AskFor(ask, &receiver, record);
    EXPECT_TRUE(came.empty());
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(came[0].Image, drawn);
    EXPECT_EQ(came[0].Refusal, TRefusal::None);
    EXPECT_EQ(came[0].Natural, drawn.size());

    PictureHelper::TAsk raster;
    raster.Kind = PictureHelper::TPictureKind::Raster;
    raster.Data = Png();
    raster.Format = "png";
    raster.Size = QSize(6, 4);
    ticket = PictureHelper::AskFor(raster, &receiver, record);
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(came[1].Image.size(), QSize(6, 4)) << "decoded at the size asked";
    EXPECT_EQ(came[1].Natural, QSize(12, 8));

    const PictureHelper::TCounts before = PictureHelper::Counts();
    ask.Data = Misbehaving(Wmf, "hang");
    ticket = PictureHelper::AskFor(ask, &receiver, record);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PictureHelper::Counts().Requests == before.Requests && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ticket.reset();
    const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PictureHelper::Counts().Running > before.Running && std::chrono::steady_clock::now() < ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(PictureHelper::Counts().Running, before.Running) << "the helper of a picture given up ended";
    EXPECT_EQ(PictureHelper::Counts().Ended, before.Ended);
    {
        auto gone = std::make_unique<QObject>();
        const PictureHelper::TTicket kept = PictureHelper::AskFor(raster, gone.get(), record);
        gone.reset();
        ticket = PictureHelper::AskFor(raster, &receiver, record);
        ASSERT_TRUE(waitFor(3));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(came.size(), 3u) << "nothing for a receiver gone or a ticket dropped";
    EXPECT_TRUE(PictureHelper::OnTheirWayEnded(60'000)) << "the program's end waits for what was asked";
}

// The threads of this process.
int Threads() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

// The same ask by several holders is one request; requests are served in
// the order asked, by a bounded set of threads (here one, as one helper).
TEST(PictureHelperAskFor, OneRequestAnAskServedInTheOrderAsked) {
    PictureHelper::TLimits limits = PictureHelper::Limits();
    limits.MaxHelpers = 1;
    const TScopedLimits one(limits);
    ASSERT_TRUE(RunUntil([] { return PictureHelper::Counts().OnTheirWay == 0; }));
    const int threads = Threads();
    const PictureHelper::TCounts before = PictureHelper::Counts();
    QObject receiver;
    std::vector<int> came;
    std::vector<PictureHelper::TTicket> tickets;
    constexpr int Holders = 5, Others = 8;
    PictureHelper::TAsk shared;
    shared.Data = Misbehaving(Wmf, "slow 200");
    for (int i = 0; i < Holders; ++i)
        tickets.push_back(PictureHelper::AskFor(shared, &receiver, [&came](const PictureHelper::TAnswer& answer) {
            EXPECT_FALSE(answer.Image.isNull());
            came.push_back(0);
        }));
    for (int k = 1; k <= Others; ++k) {
        PictureHelper::TAsk other;
        other.Data = Misbehaving(Misbehaving(Wmf, QByteArray::number(k).constData()), "slow 100");
        tickets.push_back(PictureHelper::AskFor(other, &receiver, [&came, k](const PictureHelper::TAnswer& answer) {
            EXPECT_FALSE(answer.Image.isNull());
            came.push_back(k);
        }));
    }
    EXPECT_EQ(PictureHelper::Counts().OnTheirWay, 1 + Others);
    EXPECT_LE(Threads(), threads + 1) << "a thread a helper, not one a picture";
    ASSERT_TRUE(RunUntil([&came] { return came.size() == size_t(Holders + Others); }));
    std::vector<int> expected(Holders, 0);
    for (int k = 1; k <= Others; ++k)
        expected.push_back(k);
    EXPECT_EQ(came, expected) << "in the order asked";
    EXPECT_EQ(PictureHelper::Counts().Requests, before.Requests + 1 + Others);
}

// A request whose last ticket goes is given up: one waiting for a helper
// leaves the queue and is never sent; the one a helper draws ends that
// helper (not counted against the picture); what is asked next is drawn at
// once by a fresh helper.
TEST(PictureHelperAskFor, GivenUpLeavesTheQueueOrEndsItsHelper) {
    PictureHelper::TLimits limits = PictureHelper::Limits();
    limits.MaxHelpers = 1;
    const TScopedLimits one(limits);
    ASSERT_FALSE(PictureHelper::Render(Wmf, {}).isNull());
    ASSERT_TRUE(RunUntil([] { return PictureHelper::Counts().OnTheirWay == 0; }));
    const PictureHelper::TCounts before = PictureHelper::Counts();
    QObject receiver;
    std::vector<QByteArray> came;
    const auto ask = [&](const QByteArray& data, const char* name) {
        PictureHelper::TAsk picture;
        picture.Data = data;
        return PictureHelper::AskFor(picture, &receiver,
                                     [&came, name](const PictureHelper::TAnswer&) { came.push_back(name); });
    };
    PictureHelper::TTicket hanging = ask(Misbehaving(Wmf, "hang"), "hanging");
    ASSERT_TRUE(RunUntil([&] { return PictureHelper::Counts().Requests == before.Requests + 1; }));
    PictureHelper::TTicket queued = ask(Misbehaving(Wmf, "queued"), "queued");
    const PictureHelper::TTicket plain = ask(Misbehaving(Wmf, "plain"), "plain");
    EXPECT_EQ(PictureHelper::Counts().Queued, 2);
    queued.reset();
    EXPECT_EQ(PictureHelper::Counts().Queued, 1) << "out of the queue";
    hanging.reset();
    ASSERT_TRUE(RunUntil([&came] { return !came.empty(); }));
    EXPECT_EQ(came, std::vector<QByteArray>{"plain"});
    const PictureHelper::TCounts after = PictureHelper::Counts();
    EXPECT_EQ(after.Requests, before.Requests + 2) << "the queued one was never sent";
    EXPECT_EQ(after.GivenUp, before.GivenUp + 2);
    EXPECT_EQ(after.Ended, before.Ended) << "a picture given up is not the picture's end";
    EXPECT_EQ(after.Started, before.Started + 1) << "a fresh helper after the one ended";
}

// The program's end ends what is on its way at once (the watch of a hung
// helper is ten minutes), and nothing of it is kept.
TEST(PictureHelperAskFor, TheProgramsEndEndsWhatIsOnItsWay) {
    PictureHelper::TLimits limits = PictureHelper::Limits();
    limits.HungMs = 600'000;
    const TScopedLimits watch(limits);
    ASSERT_FALSE(PictureHelper::Render(Wmf, {}).isNull());
    QObject receiver;
    std::vector<PictureHelper::TTicket> tickets;
    PictureHelper::TAsk ask;
    for (const char* what : {"hang", "slow 5000"}) {
        ask.Data = Misbehaving(Misbehaving(Wmf, what), "end");
        tickets.push_back(Metafile::Drawings().AskFor(ask, &receiver, {}));
    }
    ASSERT_TRUE(RunUntil([] { return PictureHelper::Counts().OnTheirWay == 2; }));
    QElapsedTimer timer;
    timer.start();
    Metafile::SetDrawingsStopped(true);
    EXPECT_TRUE(PictureHelper::OnTheirWayEnded(20'000));
    EXPECT_LT(timer.elapsed(), 20'000);
    Metafile::SetDrawingsStopped(false);
    EXPECT_EQ(PictureHelper::Counts().OnTheirWay, 0);
    EXPECT_FALSE(Metafile::Drawings().Find(ask)) << "nothing kept";
}

// The helpers started in a TRetiringHelpers' life retire when it goes: an
// idle one at once, one busy with a picture once it is answered; one started
// after it is kept for the next picture.
TEST(PictureHelperRetiring, TheHelpersStartedInItsLifeRetireWhenItGoes) {
    ASSERT_TRUE(RunUntil(NothingOnItsWay));
    PictureHelper::EndIdleHelpers();
    ASSERT_EQ(PictureHelper::Counts().Running, 0);
    const auto alive = [] {
        const std::vector<TPictureHelperProcess> helpers = PictureHelperProcesses();
        return std::count_if(helpers.begin(), helpers.end(),
                             [](const TPictureHelperProcess& helper) { return helper.State != 'Z'; });
    };
    QObject receiver;
    int came = 0;
    const auto count = [&came](const PictureHelper::TAnswer&) { ++came; };
    const auto asked = [](const char* what) {
        PictureHelper::TAsk ask;
        ask.Data = Misbehaving(Misbehaving(Wmf, "retiring " + QByteArray(what)), what);
        return ask;
    };
    auto retiring = std::make_unique<PictureHelper::TRetiringHelpers>();
    const qint64 requests = PictureHelper::Counts().Requests;
    const PictureHelper::TTicket quick = PictureHelper::AskFor(asked("slow 100"), &receiver, count);
    const PictureHelper::TTicket busy = PictureHelper::AskFor(asked("slow 3000"), &receiver, count);
    ASSERT_TRUE(RunUntil([&] { return came == 1 && PictureHelper::Counts().Requests == requests + 2; }));
    retiring.reset();
    EXPECT_EQ(PictureHelper::Counts().Running, 1) << "the idle one ended, the busy one goes on";
    ASSERT_TRUE(RunUntil([&] { return came == 2; }));
    EXPECT_EQ(PictureHelper::Counts().Running, 0) << "retired once its picture was answered";
    EXPECT_TRUE(RunUntil([&] { return alive() == 0; })) << "their processes ended";

    const PictureHelper::TTicket after = PictureHelper::AskFor(asked("slow 1"), &receiver, count);
    ASSERT_TRUE(RunUntil([&] { return came == 3; }));
    EXPECT_EQ(PictureHelper::Counts().Running, 1) << "a helper started after it is kept";
    EXPECT_EQ(alive(), 1);
}

// An installed program finds its helper beside it and nowhere else: a copy
// of a program outside the build tree draws the pictures in its own process
// without one, saying why once, and through the program's helper beside it.
TEST(PictureHelperEnds, AnInstalledProgramFindsItsHelperBesideIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString probe = folder.filePath(QStringLiteral("picture_probe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PICTURE_PROBE), probe));
    const QString picture = folder.filePath(QStringLiteral("red.wmf"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(Wmf) == Wmf.size());
    file.close();
    QString errors;
    const auto run = [&] {
        QProcess process;
        process.start(probe, {picture, picture});
        EXPECT_TRUE(process.waitForFinished(120'000));
        errors = QString::fromLocal8Bit(process.readAllStandardError());
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(run(), QStringLiteral("drawn 96x48 here\ndrawn 96x48 here"));
    EXPECT_EQ(errors.count(QLatin1String("is not beside the program")), 1) << qPrintable(errors);
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROGRAM_HELPER), folder.filePath(QLatin1String(PictureHelper::HelperName))));
    EXPECT_EQ(run(), QStringLiteral("drawn 96x48 by a helper\ndrawn 96x48 by a helper"));
    EXPECT_FALSE(errors.contains(QLatin1String("is not beside the program"))) << qPrintable(errors);
}
