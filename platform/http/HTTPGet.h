#pragma once
// THTTPGet: the program's one component for fetching a URL over HTTP or
// HTTPS. A file or string transfer runs on a worker thread of its own; its
// events (OnProgress, OnDoneFile, OnDoneString, OnError) are queued to the
// thread the component lives on and run there, so a component made on the
// GUI thread reports on the GUI thread even when another thread started the
// transfer. FetchString runs the transfer on the calling thread.
//
// After each transfer OnProgress is cleared: a caller that wants progress
// sets it again before the next one. Destroying the component detaches its
// events and cancels the transfer.

#include "platform/http/HTTPGetThread.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class THTTPGet;
struct THttpOwnerLink;

using TOnProgressEvent = std::function<void(THTTPGet* sender, int64_t totalSize, int64_t readed)>;
using TOnDoneFileEvent = std::function<void(THTTPGet* sender, const QString& fileName, int64_t fileSize)>;
using TOnDoneStringEvent = std::function<void(THTTPGet* sender, const std::string& result)>;
using THttpNotifyEvent = std::function<void(THTTPGet* sender)>;

class THTTPGet final : public QObject {
public:
    explicit THTTPGet(QObject* owner = nullptr);
    ~THTTPGet() override;

    const std::string& AcceptTypes() const { return FRequest.AcceptTypes; }
    void SetAcceptTypes(std::string value) { FRequest.AcceptTypes = std::move(value); }
    // "Orvanto HTTPGet" at first; empty sends no agent.
    const std::string& Agent() const { return FRequest.Agent; }
    void SetAgent(std::string value) { FRequest.Agent = std::move(value); }
    // A reply without Content-Length is not read and fails.
    bool BinaryData() const { return FRequest.BinaryData; }
    void SetBinaryData(bool value) { FRequest.BinaryData = value; }
    const std::string& URL() const { return FRequest.URL; }
    void SetURL(std::string value) { FRequest.URL = std::move(value); }
    // Clear (the default): every request asks caches for a fresh copy.
    bool UseCache() const { return FRequest.UseCache; }
    void SetUseCache(bool value) { FRequest.UseCache = value; }
    // The target of a file transfer; a name the server sends replaces its
    // name part.
    const QString& FileName() const { return FRequest.FileName; }
    void SetFileName(QString value) { FRequest.FileName = std::move(value); }
    void SetUserName(std::string value) { FRequest.UserName = std::move(value); }
    void SetPassword(std::string value) { FRequest.Password = std::move(value); }
    // Non-empty: a POST with this form body; else a GET.
    const std::string& PostQuery() const { return FRequest.PostQuery; }
    void SetPostQuery(std::string value) { FRequest.PostQuery = std::move(value); }
    void SetReferer(std::string value) { FRequest.Referer = std::move(value); }
    // Certificates trusted besides the system's (a PEM file).
    void SetCertificateAuthorities(QString file) { FRequest.CertificateAuthorities = std::move(file); }
    void SetTimeout(std::chrono::milliseconds timeout) { FRequest.Timeout = timeout; }
    // A limit for the whole transfer (0: none).
    void SetTotalTimeout(std::chrono::milliseconds timeout) { FRequest.TotalTimeout = timeout; }
    // A body larger than this fails, announced or arriving (0: no limit).
    void SetMaxSize(int64_t bytes) { FRequest.MaxSize = bytes; }
    // DownloadToFile waits (running the event loop) for the end of the
    // transfer; DownloadToString only runs the events already waiting.
    bool WaitThread() const { return FWaitThread; }
    void SetWaitThread(bool value) { FWaitThread = value; }
    // The body of the last string transfer.
    const std::string& StringResult() const { return FStringResult; }
    // Whether the last asynchronous transfer succeeded, and what went wrong.
    bool Succeeded() const { return FSuccess; }
    const QString& ErrorText() const { return FErrorText; }
    // The last transfer failed for a body larger than SetMaxSize allows.
    bool RefusedAsTooLarge() const { return FTooLarge; }
    bool Busy() const { return FWorker != nullptr; }

    TOnProgressEvent OnProgress;
    TOnDoneFileEvent OnDoneFile;
    TOnDoneStringEvent OnDoneString;
    THttpNotifyEvent OnError;

    // Nothing while a transfer runs.
    void DownloadToFile();
    void DownloadToString();
    // Synchronous, on the calling thread; StringResult holds the body
    // (empty: failed). Fires no OnDone/OnError; OnProgress runs on this thread.
    void FetchString();

    // The transfer ends as failed (OnError) at its next check.
    void Cancel();
    // Holds the transfer (no byte is read) until Resume or Cancel.
    void Pause();
    void Resume();

private:
    void Start(bool toFile);
    void TransferDone(const THttpOutcome& outcome);
    void Progress(int64_t totalSize, int64_t readed);
    void JoinFinishedThread();

    THttpRequest FRequest;
    bool FWaitThread = false;
    bool FToFile = false;
    bool FSuccess = false;
    std::string FStringResult;
    QString FErrorText;
    bool FTooLarge = false;
    // The running transfer (none when idle) and its thread.
    std::shared_ptr<THTTPGetThread> FWorker;
    std::thread FThread;
    // How the worker reaches this component; cut by the destructor.
    std::shared_ptr<THttpOwnerLink> FLink;
};
