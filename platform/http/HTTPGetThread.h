#pragma once
// One transfer over libcurl, run on whatever thread calls Execute: the
// component's worker thread, or the caller's own for a synchronous fetch.
// It holds its own copy of everything the transfer needs. Terminate, Pause
// and Resume may be called from any thread; the transfer notices them in
// libcurl's callbacks, so a stop or a pause takes effect within a second
// even while nothing arrives.
//
// A transfer succeeds only when libcurl reports no error (TLS peer and host
// verification on), the final status is 2xx and the body is whole: in file
// mode no shorter than an announced Content-Length, in string mode at least
// one byte. Redirects are followed (at most 10), never from https to http.
// In file mode the bytes go to a temporary file beside the target that
// replaces it only on success, so a failed or cancelled transfer leaves no
// half-written file.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct THttpRequest {
    std::string AcceptTypes = "*/*";
    std::string Agent;
    std::string URL;
    QString FileName;
    std::string UserName;
    std::string Password;
    std::string PostQuery;
    std::string Referer;
    // Certificates trusted besides the system's (a PEM file); empty: the
    // system's alone.
    QString CertificateAuthorities;
    bool BinaryData = false;
    bool UseCache = false;
    bool ToFile = false;
    // Without a byte moving for this long (connecting included), the
    // transfer fails.
    std::chrono::milliseconds Timeout{30000};
    // The whole transfer's limit (0: none).
    std::chrono::milliseconds TotalTimeout{0};
    // A body larger than this many bytes (announced or arriving) fails
    // (0: no limit).
    int64_t MaxSize = 0;
};

struct THttpOutcome {
    bool Success = false;
    // Content-Length, 0 when not announced.
    int64_t AnnouncedSize = 0;
    int64_t Total = 0;
    std::string Body;
    // The file written (its name may come from the server).
    QString FileName;
    int Status = 0;
    // What went wrong, for the debug log; empty on success.
    QString Error;
    // The body was refused for being larger than the request's MaxSize.
    bool TooLarge = false;
};

class THTTPGetThread {
public:
    using TProgress = std::function<void(int64_t totalSize, int64_t readed)>;

    explicit THTTPGetThread(THttpRequest request);
    THTTPGetThread(const THTTPGetThread&) = delete;
    THTTPGetThread& operator=(const THTTPGetThread&) = delete;

    // Called after every read that returned data, on the transfer's thread,
    // unless the transfer was asked to stop.
    void SetProgress(TProgress progress) { FProgress = std::move(progress); }

    THttpOutcome Execute();

    void Terminate();
    bool Terminated() const { return FTerminated; }
    void Pause();
    void Resume();

private:
    friend struct THttpTransferCallbacks;
    // Waits while paused; false when asked to stop.
    bool WaitWhilePaused();

    THttpRequest FRequest;
    TProgress FProgress;
    std::atomic<bool> FTerminated{false};
    std::mutex FPauseLock;
    std::condition_variable FPauseChanged;
    bool FPaused = false; // guarded by FPauseLock
};
