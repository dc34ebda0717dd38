/*
 * Performs one HTTP transfer with libcurl on the calling thread and returns its outcome. Execute
 * sets up the handle and blocks in curl_easy_perform, while libcurl calls back into
 * THttpTransferCallbacks for headers, body data and progress. The first body data triggers
 * StartBody, which checks the reply before a byte is stored. Other threads steer the transfer
 * through Terminate, Pause and Resume, which take effect when a callback reaches WaitWhilePaused.
 * Afterwards Execute settles on one error text, and a file is committed only when there is none.
 */
#include "platform/http/HTTPGetThread.h"

#include "platform/http/HttpReply.h"

#include "foundation/base/FileIO.h"

#include <QDir>
#include <QFileInfo>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// Several workers may start at once; call_once makes the others wait until the global setup is
// complete.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct TSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using TCurl = std::unique_ptr<CURL, TCurlDeleter>;
using TSlist = std::unique_ptr<curl_slist, TSlistDeleter>;

void Append(TSlist& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    // On failure curl_slist_append returns null and leaves the old list valid, so that line is
    // merely dropped. On success it usually returns the same head, which reset would free if it
    // were not released first.
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

} // namespace

// The state of one Execute, reached from libcurl's callbacks.
struct THttpTransferCallbacks {
    THTTPGetThread& Owner;
    const THttpRequest& Request;
    THttpOutcome& Outcome;
    THttpReplyHeaders Headers;
    bool BodyStarted = false;
    // Stays null for a string transfer, which is how Write chooses between file and memory.
    std::unique_ptr<TSafeFile> File;
    QString Refused; // why the body was refused, when it was
    // When bytes last moved, for the time-out.
    std::chrono::steady_clock::time_point LastMove = std::chrono::steady_clock::now();
    curl_off_t LastNow = 0;

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        static_cast<THttpTransferCallbacks*>(self)->Headers.AddLine(std::string_view(data, size * count));
        return size * count;
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
        return static_cast<THttpTransferCallbacks*>(self)->Write(data, size * count);
    }

    // Uploaded bytes count as well, so a long POST does not time out while it is still being sent.
    static int OnProgress(void* self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        return static_cast<THttpTransferCallbacks*>(self)->Progress(dlnow + ulnow);
    }

    // The body begins: the final reply's headers are all there.
    bool StartBody() {
        // Set before the checks, so that a refused reply is not examined a second time by Execute.
        BodyStarted = true;
        Outcome.Status = Headers.Status();
        if (!IsSuccessStatus(Headers.Status())) {
            Refused = QStringLiteral("HTTP status %1").arg(Headers.Status());
            return false;
        }
        if (Headers.HasContentLength() && !Headers.ContentLength()) {
            Refused = QStringLiteral("Content-Length is not a number");
            return false;
        }
        if (!Headers.HasContentLength() && Request.BinaryData) {
            Refused = QStringLiteral("no Content-Length");
            return false;
        }
        // 0 stands for no announced size as well as for an announced empty body.
        Outcome.AnnouncedSize = Headers.ContentLength().value_or(0);
        if (Request.MaxSize > 0 && Outcome.AnnouncedSize > Request.MaxSize) {
            Refused = TooLarge();
            Outcome.TooLarge = true;
            return false;
        }
        if (Request.ToFile)
            return OpenFile();
        return true;
    }

    QString TooLarge() const { return QStringLiteral("larger than %1 bytes").arg(Request.MaxSize); }

    bool OpenFile() {
        Outcome.FileName = Request.FileName;
        const QString served = ContentDispositionFileName(Headers.ContentDisposition());
        if (!served.isEmpty()) {
            const QString folder = QFileInfo(Request.FileName).path();
            // The served name replaces only the last part: "/tmp/a.zip" and a served "b.zip" give
            // "/tmp/b.zip". A target without a slash becomes the served name alone, without the
            // "." that path() would return.
            Outcome.FileName = Request.FileName.contains(u'/') ? QDir(folder).filePath(served) : served;
        }
        try {
            File = std::make_unique<TSafeFile>(Outcome.FileName);
        } catch (const std::exception& e) {
            Refused = QStringLiteral("cannot write %1: %2").arg(Outcome.FileName, QString::fromUtf8(e.what()));
            return false;
        }
        return true;
    }

    // Returning 0 for a chunk that holds data makes libcurl abort with a write error; Refused
    // keeps the real reason for Execute.
    size_t Write(const char* data, size_t size) {
        if (!Owner.WaitWhilePaused())
            return 0;
        if (!BodyStarted && !StartBody())
            return 0;
        // Checked before storing: with a limit of 1000 and 900 bytes held, a chunk of 200 is
        // refused whole and Total stays 900.
        if (Request.MaxSize > 0 && Outcome.Total + int64_t(size) > Request.MaxSize) {
            Refused = TooLarge();
            Outcome.TooLarge = true;
            return 0;
        }
        if (File) {
            if (!File->Write(data, size)) {
                Refused = QStringLiteral("cannot write %1: %2").arg(Outcome.FileName, File->ErrorString());
                return 0;
            }
        } else {
            Outcome.Body.append(data, size);
        }
        Outcome.Total += int64_t(size);
        if (Owner.FProgress && !Owner.Terminated())
            Owner.FProgress(Outcome.AnnouncedSize, Outcome.Total);
        return size;
    }

    int Progress(curl_off_t now) {
        if (!Owner.WaitWhilePaused())
            return 1;
        const auto clock = std::chrono::steady_clock::now();
        // Any movement restarts the idle clock, so a slow transfer goes on as long as bytes flow;
        // only TotalTimeout limits its length. libcurl also calls this while nothing arrives,
        // which lets a stalled transfer be noticed.
        if (now != LastNow) {
            LastNow = now;
            LastMove = clock;
        } else if (clock - LastMove > Request.Timeout) {
            Refused = QStringLiteral("timed out");
            return 1;
        }
        return 0;
    }
};

THTTPGetThread::THTTPGetThread(THttpRequest request) : FRequest(std::move(request)) {}

void THTTPGetThread::Terminate() {
    FTerminated = true;
    // Notifying under the lock keeps the wake-up from falling between a waiter's test of the flags
    // and its sleep, where it would be lost.
    std::lock_guard lock(FPauseLock);
    FPauseChanged.notify_all();
}

void THTTPGetThread::Pause() {
    std::lock_guard lock(FPauseLock);
    FPaused = true;
}

void THTTPGetThread::Resume() {
    std::lock_guard lock(FPauseLock);
    FPaused = false;
    FPauseChanged.notify_all();
}

// Blocks the transfer's thread inside a libcurl callback, so no more data is read meanwhile.
// Termination ends a pause too, and false tells the callback to abort.
bool THTTPGetThread::WaitWhilePaused() {
    std::unique_lock lock(FPauseLock);
    FPauseChanged.wait(lock, [this] { return !FPaused || FTerminated; });
    return !FTerminated;
}

THttpOutcome THTTPGetThread::Execute() {
    THttpOutcome outcome;
    const TSplitURL split = SplitURL(FRequest.URL);
    if (!split.Known || split.Host.empty()) {
        outcome.Error = QStringLiteral("not an http or https address");
        return outcome;
    }
    if (Terminated())
        return outcome;

    InitCurlOnce();
    TCurl curl(curl_easy_init());
    if (!curl) {
        outcome.Error = QStringLiteral("libcurl could not start");
        return outcome;
    }
    CURL* h = curl.get();
    // The timing members keep their initializers, so the idle clock starts here and covers
    // connecting too.
    THttpTransferCallbacks state{*this, FRequest, outcome, {}, false, nullptr, {}};
    const std::string url = JoinURL(split);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once secure, always secure: an https transfer follows only https.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, split.Secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // Without this libcurl may use signals for time-outs, which affect the whole process and do
    // not suit worker threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(FRequest.Timeout.count()));
    if (FRequest.TotalTimeout.count() > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(FRequest.TotalTimeout.count()));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string authorities = FRequest.CertificateAuthorities.toStdString();
    if (!authorities.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, authorities.c_str());
    if (!FRequest.Agent.empty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, FRequest.Agent.c_str());
    if (!FRequest.Referer.empty())
        curl_easy_setopt(h, CURLOPT_REFERER, FRequest.Referer.c_str());
    if (!FRequest.UserName.empty())
        curl_easy_setopt(h, CURLOPT_USERNAME, FRequest.UserName.c_str());
    if (!FRequest.Password.empty())
        curl_easy_setopt(h, CURLOPT_PASSWORD, FRequest.Password.c_str());

    TSlist headers;
    if (!FRequest.AcceptTypes.empty())
        Append(headers, "Accept: " + FRequest.AcceptTypes);
    if (!FRequest.UseCache) {
        Append(headers, "Cache-Control: no-cache");
        Append(headers, "Pragma: no-cache");
    }
    if (!FRequest.PostQuery.empty()) {
        Append(headers, "Content-Type: application/x-www-form-urlencoded");
        // Setting the fields also makes the request a POST. libcurl keeps the pointer without
        // copying, so FRequest.PostQuery must stay unchanged until the transfer ends.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, FRequest.PostQuery.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(FRequest.PostQuery.size()));
    }
    // The list is not copied either and has to live until curl_easy_perform returns.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &THttpTransferCallbacks::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &THttpTransferCallbacks::OnWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    // Progress calls are off by default; without them a stalled transfer would notice neither
    // Terminate nor the idle time-out.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &THttpTransferCallbacks::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(h);
    // Without body data OnWrite does not run, so the reply is checked here. An empty 404 thus
    // still fails with its status, and an empty file is opened so that it can be committed.
    if (!state.BodyStarted && code == CURLE_OK && !Terminated())
        (void)state.StartBody(); // an empty body
    // The order matters: a cancel or a refusal also makes libcurl report an error, and its general
    // text must not hide the real cause. A file with 1000 bytes announced and 800 received fails
    // as "800 of 1000 bytes arrived". An empty body fails a string transfer but not a file.
    if (Terminated())
        outcome.Error = QStringLiteral("cancelled");
    else if (!state.Refused.isEmpty())
        outcome.Error = state.Refused;
    else if (code != CURLE_OK)
        outcome.Error = QString::fromUtf8(*errorText ? errorText : curl_easy_strerror(code));
    else if (FRequest.ToFile && outcome.AnnouncedSize != 0 && outcome.AnnouncedSize != outcome.Total)
        outcome.Error = QStringLiteral("%1 of %2 bytes arrived").arg(outcome.Total).arg(outcome.AnnouncedSize);
    else if (!FRequest.ToFile && outcome.Total == 0)
        outcome.Error = QStringLiteral("nothing arrived");

    if (outcome.Error.isEmpty() && state.File) {
        try {
            state.File->Commit();
        } catch (const std::exception&) {
            outcome.Error = QStringLiteral("cannot write %1: %2").arg(outcome.FileName, state.File->ErrorString());
        }
    }
    // An uncommitted file is discarded: the target stays as it was.
    state.File.reset();
    // Derived last, because a failed commit also sets the error.
    outcome.Success = outcome.Error.isEmpty();
    return outcome;
}
