#pragma once
// Which module tabs of a book view have something for the verse or the word
// the view follows. Looking a word or a verse up in every module can take
// long, so each view owns a thread of its own that marks the modules one by
// one and hands the marks back to the GUI thread; a new request abandons the
// pass in progress, and only a complete pass is reported.
//
// The request lies under the thread's lock, which the thread holds while it
// marks one module; so a module that the manager takes out is dropped from
// the request (ForgetModule) before it is freed, never while it is read.
// The completion runs on the thread that made the object (the GUI thread),
// as a blocking queued call: the worker waits until it has run.

#include "foundation/versification/ovConst.h"
#include "store/TModule.h"

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;

// The mark of a module tab.
enum class TMarkedStyle : uint8_t {
    msNone = 0,  // nothing for the verse or word
    msExact = 1, // an entry of the word, a comment on exactly the verse
    msFuzzy = 2, // an entry found only through word forms, a comment on a wider range
};
using TMarkedStyles = std::vector<TMarkedStyle>;

// What a request asks: a word (empty for a verse request) and a verse range
// (First 0 for a word request).
struct TMarkRequest {
    QString Word;
    TBCVR Verse;
    // Dictionaries may match through word forms.
    bool Fuzzy = false;
};

// The module's mark for the request, or none where the request does not
// apply to it (reading plans never; a word only to dictionaries that do not
// follow the verse, a verse only to modules that do). Raises what the
// module's look-ups raise. Safe on any thread.
std::optional<TMarkedStyle> MarkModule(const TModule& module, const TMarkRequest& request);

class TMarkModulesThread {
public:
    // Runs on the GUI thread with the request's modules and their marks, in
    // the same order.
    using TCompletion = std::function<void(const TModules& modules, const TMarkedStyles& marks)>;
    // How one module is marked (MarkModule, unless a test times it).
    using TMarker = std::function<std::optional<TMarkedStyle>(const TModule& module, const TMarkRequest& request)>;

    // Starts the thread at once, waiting for requests.
    explicit TMarkModulesThread(TMarker marker = MarkModule);
    // Shuts the thread down and waits for it to end; a completion it is
    // about to hand over is dropped.
    ~TMarkModulesThread();
    TMarkModulesThread(const TMarkModulesThread&) = delete;
    TMarkModulesThread& operator=(const TMarkModulesThread&) = delete;

    // GUI thread. Replaces the request and wakes the thread; a request
    // with neither word nor verse is ignored. A module of the request before
    // keeps its mark until the pass gives it a new one; a new module starts
    // unmarked.
    void Request(const TModules& modules, const QString& word, TCompletion completion, bool fuzzy,
                 const TBCVR& verse);
    // GUI thread. Drops the module from the request, waiting while the
    // thread marks it; afterwards the thread no longer reads it.
    void ForgetModule(const TModule* module);
    // No completion runs any more; the thread ends.
    void Shutdown();

private:
    void Run();
    // On the GUI thread, the worker waiting.
    void Complete();

    TMarker FMarker;
    // The completion's home on the GUI thread.
    std::unique_ptr<QObject> FReceiver;

    // Guarded by FLock: the request and the thread's state. FModules may
    // hold none where a module was forgotten.
    std::mutex FLock;
    std::condition_variable FWake;
    bool FNewRequest = false;
    bool FTerminated = false;
    bool FFinished = false;
    TModules FModules;
    TMarkedStyles FMarks;
    TMarkRequest FRequest;
    TCompletion FCompletion;

    std::thread FThread;
};
