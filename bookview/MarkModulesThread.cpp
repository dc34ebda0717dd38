#include "bookview/MarkModulesThread.h"

#include "foundation/system/DebugLog.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <chrono>

std::optional<TMarkedStyle> MarkModule(const TModule& module, const TMarkRequest& request) {
    if (dynamic_cast<const TReadingPlan*>(&module))
        return std::nullopt;
    std::optional<TMarkedStyle> mark;
    if (!request.Word.isEmpty() && IsDictionaryClass(module) && !module.IsVerseBound()) {
        // Cleared by an exact or folded match, left set by the word forms.
        bool partial = request.Fuzzy;
        if (module.SearchWordIndex(request.Word, partial) == 0)
            mark = TMarkedStyle::msNone;
        else
            mark = partial ? TMarkedStyle::msFuzzy : TMarkedStyle::msExact;
    }
    if (request.Verse.First != 0 && module.IsVerseBound()) {
        TBCVR found;
        if (module.CommentExists(request.Verse, found) == 0)
            mark = TMarkedStyle::msNone;
        else
            mark = SameBCVR(found, request.Verse) ? TMarkedStyle::msExact : TMarkedStyle::msFuzzy;
    }
    return mark;
}

TMarkModulesThread::TMarkModulesThread(TMarker marker)
    : FMarker(std::move(marker)), FReceiver(std::make_unique<QObject>()) {
    FThread = std::thread([this] { Run(); });
}

TMarkModulesThread::~TMarkModulesThread() {
    Shutdown();
    // The worker may wait in its completion call to this thread: that call
    // runs (and does nothing now) while the worker ends.
    std::unique_lock lock(FLock);
    while (!FFinished) {
        lock.unlock();
        QCoreApplication::sendPostedEvents(FReceiver.get(), QEvent::MetaCall);
        lock.lock();
        FWake.wait_for(lock, std::chrono::milliseconds(2), [this] { return FFinished; });
    }
    lock.unlock();
    FThread.join();
}

void TMarkModulesThread::Request(const TModules& modules, const QString& word, TCompletion completion, bool fuzzy,
                                 const TBCVR& verse) {
    if (word.isEmpty() && verse.First == 0)
        return;
    {
        std::lock_guard guard(FLock);
        // A module keeps its mark from the request before: a word request
        // leaves the commentaries marked for the verse, and the other way round.
        TMarkedStyles marks(modules.size(), TMarkedStyle::msNone);
        for (size_t i = 0; i < modules.size(); ++i) {
            const auto old = std::find(FModules.begin(), FModules.end(), modules[i]);
            if (modules[i] && old != FModules.end())
                marks[i] = FMarks[size_t(old - FModules.begin())];
        }
        FModules = modules;
        FMarks = std::move(marks);
        FRequest = {word, verse, fuzzy};
        FCompletion = std::move(completion);
        FNewRequest = true;
    }
    FWake.notify_all();
}

void TMarkModulesThread::ForgetModule(const TModule* module) {
    std::lock_guard guard(FLock);
    for (size_t i = 0; i < FModules.size(); ++i)
        if (FModules[i] == module) {
            FModules[i] = nullptr;
            FMarks[i] = TMarkedStyle::msNone;
        }
}

void TMarkModulesThread::Shutdown() {
    {
        std::lock_guard guard(FLock);
        FCompletion = nullptr;
        FTerminated = true;
    }
    FWake.notify_all();
}

void TMarkModulesThread::Run() {
    const auto finish = [this] {
        std::lock_guard guard(FLock);
        FFinished = true;
        FWake.notify_all();
    };
    for (;;) {
        {
            std::unique_lock lock(FLock);
            // The flag is read under the lock, so a request made at any
            // moment of a pass is seen here, never lost.
            FWake.wait(lock, [this] { return FNewRequest || FTerminated; });
            if (FTerminated)
                break;
            FNewRequest = false;
        }
        bool complete = true;
        for (size_t i = 0;; ++i) {
            std::lock_guard guard(FLock);
            if (FTerminated) {
                complete = false;
                break;
            }
            if (FNewRequest) {
                complete = false; // the new request starts a pass of its own
                break;
            }
            if (i >= FModules.size())
                break;
            if (!FModules[i])
                continue;
            try {
                if (const std::optional<TMarkedStyle> mark = FMarker(*FModules[i], FRequest))
                    FMarks[i] = *mark;
            } catch (...) {
                DebugLogCaught(QStringLiteral("Marking the module tabs"));
            }
        }
        if (complete)
            QMetaObject::invokeMethod(FReceiver.get(), [this] { Complete(); }, Qt::BlockingQueuedConnection);
    }
    finish();
}

void TMarkModulesThread::Complete() {
    TCompletion completion;
    TModules modules;
    TMarkedStyles marks;
    {
        std::lock_guard guard(FLock);
        // A request made since the pass ended has its own pass coming.
        if (FNewRequest || FTerminated || !FCompletion)
            return;
        completion = FCompletion;
        for (size_t i = 0; i < FModules.size(); ++i)
            if (FModules[i]) {
                modules.push_back(FModules[i]);
                marks.push_back(FMarks[i]);
            }
    }
    completion(modules, marks);
}
