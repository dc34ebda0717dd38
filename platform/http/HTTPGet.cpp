/*
 * Runs HTTP transfers for a component and brings their results back to its thread. Start copies
 * the request into a worker, runs it on a new thread and routes progress and outcome through the
 * shared link as queued calls. TransferDone then stores the result, frees the component for the
 * next transfer and fires one closing event. FWorker marks a transfer as running from Start until
 * TransferDone, not until the thread ends.
 */
#include "platform/http/HTTPGet.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <mutex>

// Guards the worker's way back to the component: a worker posts only while
// the component lives, and the component's destructor waits for a post that
// is under way. Posted events die with their receiver.
struct THttpOwnerLink {
    std::mutex Lock;
    THTTPGet* Owner = nullptr; // guarded by Lock

    template <class F>
    void Post(F&& call) {
        std::lock_guard lock(Lock);
        if (Owner)
            QMetaObject::invokeMethod(Owner, std::forward<F>(call), Qt::QueuedConnection);
    }
};

THTTPGet::THTTPGet(QObject* owner) : QObject(owner), FLink(std::make_shared<THttpOwnerLink>()) {
    FLink->Owner = this;
    FRequest.AcceptTypes = "*/*";
    FRequest.Agent = "Orvanto HTTPGet";
}

THTTPGet::~THTTPGet() {
    {
        // The lock must be free again before the join below: a worker inside Post needs it to
        // finish, so joining while holding it could wait forever.
        std::lock_guard lock(FLink->Lock);
        FLink->Owner = nullptr;
    }
    if (FWorker)
        FWorker->Terminate();
    if (FThread.joinable())
        FThread.join();
}

void THTTPGet::JoinFinishedThread() {
    // The thread ends right after it posted its outcome.
    if (FThread.joinable())
        FThread.join();
}

void THTTPGet::Start(bool toFile) {
    if (FWorker)
        return;
    // Assigning to a std::thread that is still joinable ends the program, so the previous thread
    // is joined first.
    JoinFinishedThread();
    FToFile = toFile;
    THttpRequest request = FRequest;
    request.ToFile = toFile;
    auto worker = std::make_shared<THTTPGetThread>(std::move(request));
    // The worker stores this callback, so a shared pointer in it would make the worker own itself
    // and never be freed.
    std::weak_ptr<THTTPGetThread> weak = worker;
    worker->SetProgress([link = FLink, weak](int64_t total, int64_t readed) {
        link->Post([link, weak, total, readed] {
            // Skipped once the transfer was asked to stop.
            auto running = weak.lock();
            if (running && !running->Terminated() && link->Owner)
                link->Owner->Progress(total, readed);
        });
    });
    FWorker = worker;
    // The thread holds its own reference, so the worker outlives FWorker.reset() in TransferDone.
    FThread = std::thread([worker, link = FLink] {
        THttpOutcome outcome = worker->Execute();
        link->Post([link, outcome = std::move(outcome)] {
            if (link->Owner)
                link->Owner->TransferDone(outcome);
        });
    });
}

void THTTPGet::DownloadToFile() {
    if (FWorker)
        return;
    Start(true);
    if (FWaitThread) {
        // A handler run by processEvents may delete the component; the QPointer then turns null
        // and ends the loop before FWorker is read.
        QPointer<THTTPGet> self(this);
        while (self && FWorker)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void THTTPGet::DownloadToString() {
    if (FWorker)
        return;
    Start(false);
    if (FWaitThread)
        QCoreApplication::processEvents();
}

// The worker is local and FWorker stays untouched, so Cancel, Pause and Busy do not cover this
// transfer. FSuccess keeps its earlier value.
void THTTPGet::FetchString() {
    THttpRequest request = FRequest;
    request.ToFile = false;
    THTTPGetThread worker(std::move(request));
    if (OnProgress)
        worker.SetProgress([this](int64_t total, int64_t readed) {
            if (OnProgress)
                OnProgress(this, total, readed);
        });
    THttpOutcome outcome = worker.Execute();
    FStringResult = outcome.Success ? std::move(outcome.Body) : std::string();
    FErrorText = outcome.Error;
    FTooLarge = outcome.TooLarge;
}

void THTTPGet::Cancel() {
    if (FWorker) {
        FWorker->Terminate();
        FSuccess = false;
    }
}

void THTTPGet::Pause() {
    if (FWorker)
        FWorker->Pause();
}

void THTTPGet::Resume() {
    if (FWorker)
        FWorker->Resume();
}

void THTTPGet::Progress(int64_t totalSize, int64_t readed) {
    if (OnProgress)
        OnProgress(this, totalSize, readed);
}

void THTTPGet::TransferDone(const THttpOutcome& outcome) {
    // A Cancel that comes after the worker finished but before this call still turns the outcome
    // into a failure.
    const bool cancelled = FWorker && FWorker->Terminated();
    FSuccess = outcome.Success && !cancelled;
    FErrorText = cancelled ? QStringLiteral("cancelled") : outcome.Error;
    FTooLarge = !cancelled && outcome.TooLarge;
    FStringResult = outcome.Body;
    // Idle again before the handlers run, which may start the next transfer
    // (and set OnProgress for it).
    FWorker.reset();
    OnProgress = nullptr;
    if (!FSuccess) {
        if (OnError)
            OnError(this);
    } else if (FToFile) {
        if (OnDoneFile)
            OnDoneFile(this, outcome.FileName, outcome.AnnouncedSize);
    } else if (OnDoneString) {
        OnDoneString(this, FStringResult);
    }
}
