#pragma once
// The Bible search view's run: the verses tested on a worker thread through
// the search library's TBibleSearch, one search per Bible, so that the
// Bibles searched before a query error keep their results.
//
// The view hands the run a snapshot (TBibleSearchJob) of everything it
// needs: the worker reads no widget and no setting. Progress and the end of
// the run come back as queued calls on the thread that made the runner; the
// runner throttles progress to one call per whole percent and 10 ms.

#include "search/BibleSearch.h"
#include "store/TVolumes.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TParsingHelper;

// What a run needs, taken from the view when it starts.
struct TBibleSearchJob {
    TSearchParams Params;
    TVerseMask Mask;
    // The Bibles in search order.
    TVolumes Volumes;
    // The active Bible view's display conditions, a copy of the run's own:
    // which text rules apply to the verses searched (none: every rule).
    std::shared_ptr<TParsingHelper> Helper;
};

// One searched Bible's hits as the view keeps them, with the reader the run
// used (the hit positions are read through it when a row shows).
struct TSearchResultSet {
    TVolumePtr Volume;
    ISearchBiblePtr Bible;
    TSearchResults Results;
};

struct TBibleSearchRunOutcome {
    // One per Bible searched, in search order; also the one the run was
    // cancelled in, with what it found so far.
    std::vector<TSearchResultSet> Sets;
    bool Cancelled = false;
    // Why the run ended early or searched a Bible not at all: the message
    // of a query that cannot be read or of a Bible that cannot be.
    QString Error;
};

// Where a run is, with the Bible's short title.
struct TBibleSearchRunProgress {
    QString BibleName;
    int Percent = 0;
    int Hits = 0;
};

class TBibleSearchRunner final : public QObject {
    Q_OBJECT
public:
    explicit TBibleSearchRunner(QObject* parent = nullptr);
    // A run still going is cancelled and waited for; its end is not reported.
    ~TBibleSearchRunner() override;

    // Starts a run on a worker thread; a run still going is cancelled and
    // waited for first, and its end is not reported.
    void Start(TBibleSearchJob job);
    bool Running() const { return FRunning; }

    // The worker waits before its next verse until Resume or Cancel.
    void Pause();
    void Resume();
    // Ends the run before its next verse; what it found so far is kept.
    void Cancel();
    // Waits for the worker and delivers its end now (closing, tests).
    void Wait();

    // Called on the runner's thread.
    std::function<void(const TBibleSearchRunProgress&)> OnProgress;
    std::function<void(TBibleSearchRunOutcome&)> OnFinished;
    // Called on the worker at each whole percent, before the throttle (a
    // test holds the run at a place with Pause).
    std::function<void(const TBibleSearchRunProgress&)> OnWorkerProgress;

private:
    void Work(const TBibleSearchJob& job, unsigned generation);
    bool CheckCancelled();
    void Join();

    std::thread FWorker;
    bool FRunning = false;
    unsigned FGeneration = 0;
    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FPaused{false};
    std::mutex FPauseLock;
    std::condition_variable FPauseWake;
};

// Where the hits lie in a verse as the renderer marks them: the positions
// of TSearchResults::VerseHits, lowered by the blanks that stripping the
// tags put where a paragraph or line tag stood (the rendered text has none
// there). The positions name no Bible: they are the set's.
TVsRef DisplayHits(const TSearchResultSet& set, int verseIndex);
