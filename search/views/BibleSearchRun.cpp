/*
 * Runs a search job on a worker thread, one Bible after another, and brings progress and the end
 * back to the runner's own thread as queued calls. Every run carries a generation number, and a
 * queued call whose number is no longer current is dropped, so a replaced run cannot report into
 * its successor. Pausing and cancelling work through flags the worker looks at between Bibles and
 * whenever the search asks. Apart from the runner, DisplayHits moves hit positions from the
 * stripped text to the text without its break blanks.
 */
#include "search/views/BibleSearchRun.h"

#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "markup/rtf/uFilters.h"
#include "markup/tags/Filters.h"
#include "search/SearchBnfParser.h"
#include "search/run/VolumeSearch.h"
#include "store/TVolume.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// Progress is reported at most this often.
constexpr qint64 ProgressIntervalMs = 10;

} // namespace

TBibleSearchRunner::TBibleSearchRunner(QObject* parent) : QObject(parent) {}

// The worker uses this object, so it must have ended before the members go. Cancelling first also
// wakes a paused worker, which Join would otherwise wait for without end.
TBibleSearchRunner::~TBibleSearchRunner() {
    Cancel();
    Join();
}

void TBibleSearchRunner::Start(TBibleSearchJob job) {
    // A worker that has finished but was not joined is still joinable, and assigning a new thread
    // over it would terminate the program. The flags are reset only after the join, so the old run
    // cannot miss its cancel.
    if (FWorker.joinable()) {
        Cancel();
        Join();
    }
    FCancelled = false;
    FPaused = false;
    FRunning = true;
    const unsigned generation = ++FGeneration;
    FWorker = std::thread([this, job = std::move(job), generation] { Work(job, generation); });
}

void TBibleSearchRunner::Pause() { FPaused = true; }

void TBibleSearchRunner::Resume() {
    {
        // Changing the flag under the lock keeps it from falling between the worker's test and its
        // sleep, where the wake-up would be lost.
        std::lock_guard lock(FPauseLock);
        FPaused = false;
    }
    FPauseWake.notify_all();
}

void TBibleSearchRunner::Cancel() {
    {
        std::lock_guard lock(FPauseLock);
        FCancelled = true;
    }
    FPauseWake.notify_all();
}

// Ends a run silently: its queued end finds a newer generation, so OnFinished is not called for
// it, unlike in Wait.
void TBibleSearchRunner::Join() {
    if (FWorker.joinable())
        FWorker.join();
    // A run waited for here has ended: a later end is of a newer run.
    ++FGeneration;
    FRunning = false;
}

void TBibleSearchRunner::Wait() {
    if (!FWorker.joinable())
        return;
    // The generation stays as it is, so the end delivered below still counts and OnFinished runs
    // before Wait returns. A paused run has to be resumed or cancelled, or this blocks.
    FWorker.join();
    // The worker posted its end before it returned.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool TBibleSearchRunner::CheckCancelled() {
    if (FPaused) {
        std::unique_lock lock(FPauseLock);
        // Cancelling also ends the wait, so a paused run can be stopped without being resumed.
        FPauseWake.wait(lock, [this] { return !FPaused || FCancelled; });
    }
    return FCancelled;
}

void TBibleSearchRunner::Work(const TBibleSearchJob& job, unsigned generation) {
    auto outcome = std::make_shared<TBibleSearchRunOutcome>();
    TBibleProperties::TRuleFilter filter;
    if (job.Helper)
        filter = [helper = job.Helper](const std::string& toggle) { return EvaluateToggle(*helper, toggle); };
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (const TVolumePtr& volume : job.Volumes) {
        if (CheckCancelled()) {
            outcome->Cancelled = true;
            break;
        }
        const auto bible = std::make_shared<TVolumeSearchBible>(volume, filter);
        const QString name = volume->ShortTitle();
        TSearchCallbacks callbacks;
        callbacks.Cancelled = [this] { return CheckCancelled(); };
        callbacks.Progress = [&](const TSearchProgress& progress) {
            const TBibleSearchRunProgress report{name, progress.Percent, progress.Hits};
            // Called on the worker thread for every report, ahead of the time limit that thins out
            // the queued ones.
            if (OnWorkerProgress)
                OnWorkerProgress(report);
            if (sinceReport.elapsed() < ProgressIntervalMs)
                return;
            sinceReport.restart();
            // The queued call takes its values by copy, because name and the other locals may be
            // gone when it runs.
            QMetaObject::invokeMethod(
                this,
                [this, report, generation] {
                    if (generation == FGeneration && OnProgress)
                        OnProgress(report);
                },
                Qt::QueuedConnection);
        };
        try {
            // One search per Bible: a query that cannot be read for this
            // Bible leaves the Bibles before it their results.
            TBibleSearch search({bible}, job.Params);
            TBibleSearchOutcome found = search.Run(job.Mask, callbacks);
            // Results are kept before the cancel is looked at, so hits found up to then stay in
            // the outcome.
            for (TSearchResults& results : found.Results)
                outcome->Sets.push_back({volume, bible, std::move(results)});
            if (found.Cancelled) {
                outcome->Cancelled = true;
                break;
            }
        } catch (const BooleanSearchParseException& e) {
            // This Bible is not searched; the next may read the query in
            // its own code page.
            outcome->Error = e.ReaderMessage();
        } catch (const ERegexException& e) {
            // Unlike a query that cannot be parsed, this ends the run; the sets of earlier Bibles
            // remain.
            outcome->Error = e.Message();
            break;
        } catch (const std::exception& e) {
            // A Bible whose text cannot be read ends the run.
            outcome->Error = QString::fromUtf8(e.what());
            break;
        }
    }
    // Reached on every way out of the loop, so a cancelled or failed run reports its end too.
    QMetaObject::invokeMethod(
        this,
        [this, outcome, generation] {
            if (generation != FGeneration)
                return;
            // Joined and marked as not running before the handler is called, so that OnFinished
            // may start the next run. After Wait the thread is already joined.
            if (FWorker.joinable())
                FWorker.join();
            FRunning = false;
            if (OnFinished)
                OnFinished(*outcome);
        },
        Qt::QueuedConnection);
}

TVsRef DisplayHits(const TSearchResultSet& set, int verseIndex) {
    TVsRef hits = set.Results.VerseHits(verseIndex).Hits;
    if (hits.HitStarts.empty() || !set.Bible)
        return hits;
    // The blanks stripping left where a paragraph or line tag stood, as
    // 1-based positions in the plain text.
    std::vector<int> breaks;
    if (set.Bible->IsUtf8()) {
        std::string text = WideToUTF8(set.Bible->VerseWide(verseIndex, true).Tagged);
        Filters::StripTagsInPlace(text, &breaks);
        // Turns a byte position into a character position: in "né " the blank is byte 4, the 3
        // bytes before it are 2 characters, so it becomes 3.
        for (int& at : breaks)
            at = GlobalUtils::UTF8PrefixCharCount(text, at - 1) + 1;
    } else {
        std::string text = set.Bible->Verse8Bit(verseIndex, true).Tagged;
        Filters::StripTagsInPlace(text, &breaks);
        const int codePage = set.Bible->CodePage();
        for (int& at : breaks)
            at = int(GlobalUtils::CodePageToWide(std::string_view(text).substr(0, size_t(at - 1)), codePage).size()) + 1;
    }
    if (breaks.empty())
        return hits;
    std::sort(breaks.begin(), breaks.end());
    const auto lower = [&breaks](int32_t& position) {
        // Subtracts the breaks at or before the position, which needs the sorted list: with breaks
        // at 5 and 12, position 8 becomes 7 and 14 becomes 12.
        position -= int32_t(std::upper_bound(breaks.begin(), breaks.end(), position) - breaks.begin());
    };
    std::for_each(hits.HitStarts.begin(), hits.HitStarts.end(), lower);
    std::for_each(hits.HitEnds.begin(), hits.HitEnds.end(), lower);
    return hits;
}
