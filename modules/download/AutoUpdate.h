#pragma once
// The update check: asks the web service whether a newer program or new
// titles exist, automatically shortly after the main window shows (when the
// settings allow it) and when the user asks. A check runs on a thread of its
// own: an automatic one waits half a second, then, while another instance
// of the program is running, a minute at a time, and ends at once when
// stopped. The request itself is the HTTP component's, started on the GUI
// thread, whose reply arrives there: a valid reply is announced to the main
// window (message 1263, sent) and stored as "autoupd.dat" in the cache
// folder; the result goes to the main window as message 1147 (posted).
//
// Settings ([general]): "check.for.updates", "check.for.new.titles" (both
// default true), "check.for.updates.url", "inst.id" (made once and kept).
// There is no dial-up on this platform: its mode reads as -1 and writing it
// does nothing.

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class QDateTime;
class THTTPGet;
class TTntCustomIniFile;

struct TUpdateCheckOptions {
    // The settings the keys are read from and "inst.id" written to (none:
    // the program's).
    TTntCustomIniFile* Settings = nullptr;
    // Where "autoupd.dat" goes (empty: the program's cache folder).
    QString CacheFolder;
    // The program's version text (empty: the executable's).
    QString Version;
    // "check.for.updates.url" when the settings have none.
    QString DefaultCheckAddress;
    // Whether another instance of the program is running (default: another
    // process answers under the main window's class name).
    std::function<bool()> OtherInstanceRunning;
    // The computer's name as the installation id takes it (default the
    // host name); none: it cannot be read.
    std::function<std::optional<std::string>()> ComputerName;
    std::chrono::milliseconds FirstWait{500};
    std::chrono::milliseconds RetryWait{60000};
    // Certificates trusted besides the system's.
    QString CertificateAuthorities;
};

namespace AutoUpdate {

// "inst=" id "&ver=" version "&intr=" 1 or 0, each value percent-encoded.
std::string BuildRequestBody(const QString& installationId, const QString& version, bool interactive);
// "Orvanto AutoUpdateX " and the version.
std::string AgentText(const QString& version);
// "yymmddhhnnss" of the time, ".", the number, ".", the name part.
QString MakeInstallationId(const QDateTime& now, uint32_t number, const std::optional<std::string>& computerName);
// Each byte of the name (at most 15) as two upper-case hexadecimal digits,
// the whole reversed; "111111" for an empty name, "000000" when unreadable.
QString ComputerNamePart(const std::optional<std::string>& computerName);
// The reply's lines (UTF-8, any line ends).
QStringList ReplyLines(const std::string& reply);
// Valid when the first line named "valid" (any case) says "true".
bool IsValidReply(const QStringList& lines);
// The bytes of "autoupd.dat": UTF-16 little-endian with a byte-order mark,
// CR LF after every line.
std::string ReplyFileBytes(const QStringList& lines);
// The dial-up mode: -1, and nothing to write, on this platform.
int GetAutodialMode();
void SetAutodialMode(int mode);

} // namespace AutoUpdate

// One check. Made and freed on the GUI thread; its thread only waits and
// then has the GUI thread start the request.
class TAutoUpdateThread final : public QObject {
public:
    TAutoUpdateThread(const TUpdateCheckOptions& options, bool interactive, QObject* parent = nullptr);
    // Detaches and frees the transfer (cancelling it), stops and joins.
    ~TAutoUpdateThread() override;

    void Start();
    // Asks the thread to stop and wakes its waits.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Waits for the thread (not for a request under way).
    void WaitFor();
    bool Busy() const { return FBusy; }
    bool Interactive() const { return FInteractive; }
    const QString& InstallationId() const { return FInstallationId; }

private:
    void Execute();
    void RunCheck();
    void SendRequest();
    void ReplyArrived(const std::string& reply);
    void CheckFailed();
    // Waits on the event; false when asked to stop.
    bool Wait(std::chrono::milliseconds time);

    TUpdateCheckOptions FOptions;
    const bool FInteractive;
    QString FCheckAddress;
    QString FInstallationId;
    int FSavedDialMode = -1;
    THTTPGet* FHttp;
    std::thread FThread;
    // The event the waits end on (set by Terminate and by a reply).
    std::mutex FLock;
    std::condition_variable FEvent;
    bool FSignalled = false; // guarded by FLock
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FBusy{false};
};

// The program's one check at a time.
class TUpdateCheck {
public:
    explicit TUpdateCheck(TUpdateCheckOptions options);
    ~TUpdateCheck();

    // When the settings allow a check: replaces a check still held by a new
    // automatic one.
    void StartAutoUpdateCheck();
    // A check the user asked for, in place of any other.
    void StartUpdateCheckNow();
    // Stops the check and waits for its thread; frees it.
    void StopUpdateCheck();
    // Asks the check to stop, without waiting.
    void SignalUpdateCheckStop();

    TAutoUpdateThread* Current() const { return FThread.get(); }

private:
    TUpdateCheckOptions FOptions;
    std::unique_ptr<TAutoUpdateThread> FThread;
};
