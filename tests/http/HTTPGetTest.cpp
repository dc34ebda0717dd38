// Transfers against servers started here on 127.0.0.1 (HTTPS with a
// certificate made by the test).

#include "LocalHttpServer.h"
#include "platform/http/HTTPGet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {

// A server answering from a table of replies by path (404 for others),
// recording the requests.
class Server {
public:
    // Without a certificate the server speaks plain HTTP. The handler captures this, so requests
    // are answered by the object built here, which must stay in place while the server runs.
    explicit Server(std::optional<TServerCertificate> tls = std::nullopt)
        : server([this](const TServedRequest& request) { return Answer(request); }, std::move(tls)) {}

    // May be called while the server is running. A second call for the same path replaces the
    // earlier reply.
    void Set(const std::string& path, TServedReply reply) {
        std::lock_guard lock(mutex);
        replies[path] = std::move(reply);
    }
    std::string URL(const std::string& path) const { return server.BaseURL() + path; }
    // Returns a copy taken under the lock, so a test can look through it while further requests
    // are being recorded.
    std::vector<TServedRequest> Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }

private:
    TServedReply Answer(const TServedRequest& request) {
        std::lock_guard lock(mutex);
        // Recorded before the lookup, so requests that end in a 404 are counted too. The lookup
        // needs an exact match with the path.
        requests.push_back(request);
        const auto found = replies.find(request.Path);
        if (found != replies.end())
            return found->second;
        TServedReply missing;
        missing.Status = 404;
        missing.Body = "missing";
        return missing;
    }

    // Guards replies and requests, which the test and the request handler both use.
    std::mutex mutex;
    std::map<std::string, TServedReply> replies;
    std::vector<TServedRequest> requests;
    // Declared last so that it is built after the mutex and tables and destroyed before them. The
    // handler uses all three and must not run without them.
    TLocalHttpServer server;
};

// Fields not set here keep their defaults. Tests that need a wrong or absent length change the
// returned reply.
TServedReply Reply(std::string body, int status = 200) {
    TServedReply reply;
    reply.Status = status;
    reply.Body = std::move(body);
    return reply;
}

// Sends slowly enough for a test to step in while the transfer runs: 200 * 1024 bytes make 200
// chunks, which at 20 ms a pause take about 4 seconds.
TServedReply Trickle(size_t size) {
    TServedReply reply = Reply(std::string(size, 'x'));
    reply.ChunkSize = 1024;
    reply.ChunkPause = std::chrono::milliseconds(20);
    return reply;
}

// What a component reported, and on which thread.
struct Events {
    // The callbacks hold this, so the object has to stay alive and in place until the transfer has
    // ended. OnProgress is left for the test to set.
    explicit Events(THTTPGet& get) {
        get.OnDoneFile = [this](THTTPGet*, const QString& name, int64_t size) {
            done = true;
            file = name;
            fileSize = size;
            onMainThread = QThread::currentThread() == qApp->thread();
        };
        get.OnDoneString = [this](THTTPGet*, const std::string& body) {
            done = true;
            text = body;
            onMainThread = QThread::currentThread() == qApp->thread();
        };
        get.OnError = [this](THTTPGet*) {
            failed = true;
            onMainThread = QThread::currentThread() == qApp->thread();
        };
    }
    bool Ended() const { return done || failed; }
    bool done = false, failed = false, onMainThread = false;
    QString file;
    // -1 means no file was reported, which differs from a reported file of 0 bytes.
    int64_t fileSize = -1;
    std::string text;
};

// Runs the Qt event loop while waiting, because reports to the main thread are delivered there and
// a plain sleep would hold them up. With a predicate that returns false throughout, this is a
// fixed wait of ms milliseconds.
template <class Predicate>
bool RunUntil(Predicate predicate, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!predicate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met in the last round before the deadline still counts.
    return predicate();
}

class Transfers : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a usable
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Target(const QString& name = u"module.ovm"_s) const { return dir.filePath(name); }
    static std::string Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
    }
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would show
    // up.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    Server server;
};

TEST_F(Transfers, RequestsCarryAgentAcceptAndForm) {
    server.Set("/check.php", Reply("valid=true"));
    // An empty query has to give a GET without a form header, a filled one a POST with the query
    // as its body.
    for (const std::string post : {"", "inst=1&ver=2.0"}) {
        SCOPED_TRACE(post);
        THTTPGet get;
        Events events(get);
        get.SetURL(server.URL("/check.php"));
        get.SetPostQuery(post);
        get.DownloadToString();
        ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
        EXPECT_TRUE(events.done);
        EXPECT_EQ(events.text, "valid=true");
        EXPECT_EQ(get.StringResult(), "valid=true");
        // The request list grows over both passes, so the last entry belongs to the transfer that
        // has just ended.
        const TServedRequest request = server.Requests().back();
        EXPECT_EQ(request.Method, post.empty() ? "GET" : "POST");
        EXPECT_EQ(request.Body, post);
        EXPECT_EQ(request.Header("Content-Type"), post.empty() ? "" : "application/x-www-form-urlencoded");
        EXPECT_EQ(request.Header("User-Agent"), "Orvanto HTTPGet");
        EXPECT_EQ(request.Header("Accept"), "*/*");
        EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    }
}

TEST_F(Transfers, AgentMayBeLeftOut) {
    server.Set("/a", Reply("a"));
    THTTPGet get;
    get.SetAgent("");
    get.SetURL(server.URL("/a"));
    // FetchString returns once the transfer is over, so the result can be read without running the
    // event loop.
    get.FetchString();
    EXPECT_EQ(get.StringResult(), "a");
    EXPECT_EQ(server.Requests().back().Header("User-Agent"), "");
}

// Each reply in file and string mode: what arrives, and what is left on disk.
TEST_F(Transfers, WhichRepliesSucceed) {
    TServedReply shortBody = Reply(std::string(50, 'x'));
    // Announces 100 bytes but sends 50, so the transfer ends before the promised length is
    // reached.
    shortBody.AnnouncedLength = 100;
    TServedReply unannounced = Reply("body");
    // Without a length, the client can't tell from the headers whether the body arrived whole.
    // That is accepted for ordinary data but fails once SetBinaryData(true) is set.
    unannounced.AnnounceLength = false;
    TServedReply unannouncedEmpty = Reply("");
    // An empty body of unknown length still makes a valid empty file, but counts as a failure in
    // string mode.
    unannouncedEmpty.AnnounceLength = false;
    TServedReply badLength = Reply("body");
    badLength.Headers.emplace_back("Content-Length", "lots");
    // Turned off so that the server doesn't send a correct length beside the unreadable one.
    badLength.AnnounceLength = false;
    struct Case {
        const char* name;
        TServedReply reply;
        bool binaryData;
        bool fileOk, stringOk;
    } cases[] = {
        {"whole", Reply("0123456789"), false, true, true},
        // A body cut short is a transport error in both modes.
        {"short", shortBody, false, false, false},
        {"unannounced", unannounced, false, true, true},
        {"unannounced binary", unannounced, true, false, false},
        {"unannounced empty", unannouncedEmpty, false, true, false},
        {"length no number", badLength, false, false, false},
        {"404", Reply("not here", 404), false, false, false},
        {"500", Reply("broken", 500), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = "/" + std::string(c.name);
        // A blank can't stand in a request path, so "unannounced binary" is served as
        // /unannounced_binary.
        std::replace(path.begin(), path.end(), ' ', '_');
        server.Set(path, c.reply);
        for (const bool toFile : {true, false}) {
            SCOPED_TRACE(toFile ? "file" : "string");
            const QString target = Target(u"t.ovm"_s);
            // A file left by an earlier successful case would make a failing case look as if it
            // had written one.
            QFile::remove(target);
            THTTPGet get;
            Events events(get);
            get.SetURL(server.URL(path));
            get.SetBinaryData(c.binaryData);
            get.SetFileName(target);
            toFile ? get.DownloadToFile() : get.DownloadToString();
            ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
            const bool ok = toFile ? c.fileOk : c.stringOk;
            EXPECT_EQ(events.done, ok) << get.ErrorText().toStdString();
            // Together with the line before, this requires one outcome and rules out a report of
            // both success and failure.
            EXPECT_EQ(events.failed, !ok);
            EXPECT_EQ(get.Succeeded(), ok);
            if (toFile) {
                // Nothing half-written is left behind.
                EXPECT_EQ(Files(), ok ? QStringList{u"t.ovm"_s} : QStringList{});
                if (ok) {
                    EXPECT_EQ(events.file, target);
                    EXPECT_EQ(Read(target), c.reply.Body);
                }
            } else if (ok) {
                EXPECT_EQ(events.text, c.reply.Body);
            }
        }
    }
}

TEST_F(Transfers, FailedTransferLeavesEarlierFileWhole) {
    QFile old(Target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    THTTPGet get;
    Events events(get);
    // No reply is set for this path, so the server answers 404 with the body "missing". Neither
    // that text nor an empty file may replace the old content.
    get.SetURL(server.URL("/nothing"));
    get.SetFileName(Target());
    get.SetWaitThread(true);
    get.DownloadToFile();
    // WaitThread: the call returns when the transfer has ended.
    EXPECT_TRUE(events.failed);
    EXPECT_EQ(Read(Target()), "old");
}

TEST_F(Transfers, ServedFileNameReplacesNamePart) {
    // The directory given to SetFileName is kept and only the name part changes. Colon, question
    // mark and slash become underscores, so ../escape.zip stays inside the directory as
    // .._escape.zip. The name .. is refused and module.ovm stays.
    struct Case {
        const char* disposition;
        QString stored;
    } cases[] = {
        {R"(attachment; filename="a b.zip")", u"a b.zip"_s},
        {"attachment; filename=x:y?.zip", u"x_y_.zip"_s},
        {"attachment; filename=../escape.zip", u".._escape.zip"_s},
        {"attachment; filename=..", u"module.ovm"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposition);
        TServedReply reply = Reply("zip bytes");
        reply.Headers.emplace_back("Content-Disposition", c.disposition);
        // The key includes the query, as replies are looked up by the whole requested path.
        server.Set("/get.php?id=5", reply);
        THTTPGet get;
        Events events(get);
        get.SetURL(server.URL("/get.php?id=5"));
        get.SetFileName(Target());
        get.DownloadToFile();
        ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
        ASSERT_TRUE(events.done);
        EXPECT_EQ(events.file, dir.filePath(c.stored));
        EXPECT_EQ(events.fileSize, 9);
        EXPECT_EQ(Read(events.file), "zip bytes");
        QFile::remove(events.file);
    }
}

TEST_F(Transfers, RefusedConnectionAndUnknownSchemeFail) {
    std::string closed;
    {
        // Destroyed at the end of this block, which leaves an address whose port no longer has
        // this server listening.
        Server gone;
        closed = gone.URL("/x");
    }
    for (const std::string& url : {closed, std::string("ftp://127.0.0.1/x"), std::string("127.0.0.1/x")}) {
        SCOPED_TRACE(url);
        THTTPGet get;
        Events events(get);
        get.SetURL(url);
        get.DownloadToString();
        ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
        EXPECT_TRUE(events.failed);
        // The same object is used again, to check that the blocking call also ends with an empty
        // result.
        get.FetchString();
        EXPECT_EQ(get.StringResult(), "");
    }
}

TEST_F(Transfers, CertificatesAreChecked) {
    const TServerCertificate certificate = MakeLoopbackCertificate();
    // Serves HTTPS, while the fixture's own server stays on plain HTTP. The redirects below lead
    // from one to the other.
    Server secure(certificate);
    secure.Set("/file", Reply("secret"));
    // A redirect from https down to http is not followed.
    TServedReply down = Reply("", 302);
    down.Headers.emplace_back("Location", server.URL("/plain"));
    secure.Set("/down", down);
    TServedReply up = Reply("", 302);
    up.Headers.emplace_back("Location", secure.URL("/file"));
    server.Set("/up", up);
    server.Set("/plain", Reply("plain"));
    const QString authority = dir.filePath(u"ca.pem"_s);
    {
        // The block closes the file, so the whole certificate is on disk before a transfer reads
        // it.
        QFile file(authority);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(certificate.CertificatePem.data(), qint64(certificate.CertificatePem.size()));
    }
    struct Case {
        const char* name;
        std::string url;
        bool trusted;
        std::string body; // empty: fails
    } cases[] = {
        {"untrusted", secure.URL("/file"), false, ""},
        {"trusted", secure.URL("/file"), true, "secret"},
        {"https to http", secure.URL("/down"), true, ""},
        {"http to https", server.URL("/up"), true, "secret"},
        {"http to https untrusted", server.URL("/up"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THTTPGet get;
        // The test's certificate is accepted only when it is named as an authority. Following a
        // redirect from http doesn't relax this, as the last case shows.
        if (c.trusted)
            get.SetCertificateAuthorities(authority);
        get.SetURL(c.url);
        get.FetchString();
        EXPECT_EQ(get.StringResult(), c.body) << get.ErrorText().toStdString();
    }
}

TEST_F(Transfers, CancelMidFileFailsOnMainThreadAndLeavesNoFile) {
    server.Set("/big", Trickle(200 * 1024));
    THTTPGet get;
    Events events(get);
    int progress = 0;
    get.OnProgress = [&](THTTPGet* sender, int64_t total, int64_t readed) {
        EXPECT_EQ(sender, &get);
        EXPECT_EQ(total, 200 * 1024);
        EXPECT_GT(readed, 0);
        // Cancels from inside the callback, at the second report, when data has arrived but most
        // of the 200 chunks are still to come.
        if (++progress == 2)
            get.Cancel();
    };
    get.SetURL(server.URL("/big"));
    get.SetFileName(Target());
    get.DownloadToFile();
    ASSERT_TRUE(RunUntil([&] { return events.Ended(); }, 5000));
    EXPECT_TRUE(events.failed);
    EXPECT_TRUE(events.onMainThread);
    // By the time the error is reported the component must already be free for another transfer.
    EXPECT_FALSE(get.Busy());
    EXPECT_EQ(Files(), QStringList{});
    // OnProgress is cleared by the end of every transfer.
    EXPECT_FALSE(get.OnProgress);
}

TEST_F(Transfers, PauseHoldsTheTransferUntilResumed) {
    server.Set("/big", Trickle(64 * 1024));
    THTTPGet get;
    Events events(get);
    int64_t lastRead = 0;
    get.OnProgress = [&](THTTPGet*, int64_t, int64_t readed) { lastRead = readed; };
    get.SetURL(server.URL("/big"));
    get.SetFileName(Target());
    get.DownloadToFile();
    // Waits for the first bytes, so that Pause meets a transfer that is already running.
    ASSERT_TRUE(RunUntil([&] { return lastRead > 0; }));
    get.Pause();
    RunUntil([] { return false; }, 300); // what was under way arrives
    const int64_t held = lastRead;
    // At 1024 bytes every 20 ms, a transfer that wasn't held would bring about 25 more chunks in
    // this time.
    RunUntil([] { return false; }, 500);
    EXPECT_EQ(lastRead, held);
    EXPECT_FALSE(events.Ended());
    get.Resume();
    ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
    EXPECT_TRUE(events.done);
    // The last progress report has to cover the whole body, so nothing was lost over the pause.
    EXPECT_EQ(lastRead, 64 * 1024);
    EXPECT_EQ(QFile(Target()).size(), 64 * 1024);
}

TEST_F(Transfers, ProgressMustBeSetForEachTransfer) {
    server.Set("/a", Reply("abc"));
    THTTPGet get;
    Events events(get);
    int calls = 0;
    get.OnProgress = [&](THTTPGet*, int64_t total, int64_t readed) {
        ++calls;
        EXPECT_EQ(total, 3);
        EXPECT_EQ(readed, 3);
    };
    get.SetURL(server.URL("/a"));
    get.DownloadToString();
    ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(get.OnProgress);
    // Reset by hand, or the next wait would end at once on the result of the first transfer.
    events.done = false;
    get.DownloadToString();
    ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
    // Still 1, because the first transfer cleared OnProgress and it wasn't set again.
    EXPECT_EQ(calls, 1);
}

TEST_F(Transfers, StartingWhileBusyDoesNothing) {
    server.Set("/big", Trickle(16 * 1024));
    THTTPGet get;
    Events events(get);
    get.SetURL(server.URL("/big"));
    get.DownloadToString();
    // Neither call may touch the running transfer. Had the second one started, /other would have
    // shown up as another request and answered 404.
    get.SetURL(server.URL("/other"));
    get.DownloadToString();
    ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
    EXPECT_EQ(events.text.size(), 16u * 1024);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(Transfers, DestroyedMidTransferReportsNothing) {
    server.Set("/big", Trickle(200 * 1024));
    // Declared outside the block because the callback refers to it and it is read after the
    // component is gone.
    bool reported = false;
    {
        THTTPGet get;
        get.OnError = [&](THTTPGet*) { reported = true; };
        get.OnProgress = [&](THTTPGet*, int64_t, int64_t) {};
        get.SetURL(server.URL("/big"));
        get.SetFileName(Target());
        get.DownloadToFile();
        // Long enough for the transfer to get going, but far short of the 4 seconds or so it
        // needs.
        RunUntil([] { return false; }, 100);
    }
    // Gives any report still queued at destruction a chance to be delivered, which would set the
    // flag.
    RunUntil([] { return false; }, 200);
    EXPECT_FALSE(reported);
    EXPECT_EQ(Files(), QStringList{});
}

TEST_F(Transfers, StartedFromAnotherThreadReportsOnOwnersThread) {
    server.Set("/a", Reply("abc"));
    THTTPGet get;
    Events events(get);
    get.SetURL(server.URL("/a"));
    // The join waits only for the starting call. The report arrives later, through the event loop
    // of the thread that created the component.
    std::thread([&] { get.DownloadToString(); }).join();
    ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
    EXPECT_TRUE(events.done);
    EXPECT_TRUE(events.onMainThread);
}

TEST_F(Transfers, FetchStringReportsProgressOnCallingThread) {
    server.Set("/a", Reply("abcdef"));
    THTTPGet get;
    Events events(get);
    int64_t readed = 0;
    get.OnProgress = [&](THTTPGet*, int64_t, int64_t r) {
        readed = r;
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
    };
    get.SetURL(server.URL("/a"));
    get.FetchString();
    EXPECT_EQ(get.StringResult(), "abcdef");
    EXPECT_EQ(readed, 6);
    // Lets stray events arrive, to show that FetchString calls neither OnDoneString nor OnError,
    // even afterwards.
    RunUntil([] { return false; }, 50);
    EXPECT_FALSE(events.Ended());
}

// A size limit fails a body announced larger, or arriving larger without
// an announced length, in string and file transfers; a body of exactly the
// limit passes.
TEST_F(Transfers, SizeLimitFailsLargerBodies) {
    TServedReply announced = Reply("abc");
    // Only 3 bytes are sent, so the expected message shows that the announced 11 alone break the
    // limit, before the short body can count as an error.
    announced.AnnouncedLength = 11;
    // One byte over the limit and no length in the headers, so the excess can only be noticed
    // while the body arrives.
    TServedReply unannounced = Reply(std::string(11, 'x'));
    unannounced.AnnounceLength = false;
    server.Set("/announced", announced);
    server.Set("/unannounced", unannounced);
    server.Set("/fits", Reply(std::string(10, 'y')));
    THTTPGet get;
    // Set once and kept for every transfer of this object, including the file transfer at the end.
    get.SetMaxSize(10);
    for (const char* path : {"/announced", "/unannounced"}) {
        get.SetURL(server.URL(path));
        get.FetchString();
        EXPECT_TRUE(get.StringResult().empty()) << path;
        EXPECT_TRUE(get.ErrorText().contains(u"larger than 10 bytes"_s))
            << path << " " << get.ErrorText().toStdString();
    }
    get.SetURL(server.URL("/fits"));
    get.FetchString();
    EXPECT_EQ(get.StringResult(), std::string(10, 'y'));

    Events events(get);
    get.SetURL(server.URL("/unannounced"));
    get.SetFileName(Target());
    get.DownloadToFile();
    ASSERT_TRUE(RunUntil([&] { return events.Ended(); }));
    EXPECT_TRUE(events.failed);
    EXPECT_TRUE(Files().isEmpty());
}

} // namespace
