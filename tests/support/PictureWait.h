#pragma once
// A test's wait for a picture asked without waiting: the event loop runs
// (the picture's answer is a queued call) until what the test waits for
// holds. The bound is reached only on a fault, a picture that never comes:
// far beyond what a picture takes on a machine at twice CI's load.

#include "platform/metafile/PictureHelper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

constexpr int PictureComesWithinMs = 300'000;

inline bool WaitUntil(const std::function<bool()>& done, int msecs = PictureComesWithinMs) {
    const QDeadlineTimer deadline(msecs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(5);
    }
    return true;
}

// The pictures drawn or decoded so far, by a helper or in this process: a
// test counts what its views have asked for.
inline qint64 PicturesDrawn() {
    const PictureHelper::TCounts counts = PictureHelper::Counts();
    return counts.Requests + counts.DrawnHere;
}

// The picture with the mark of the tests' helper (tests/picture_helper,
// put beside the test program by orvanto_test_helper_beside): "hang", "slow
// MS", "crash" make the helper do so on it.
inline QByteArray WithHelperMark(const QByteArray& picture, const char* what) {
    return picture + "\nORVANTO-HELPER-TEST:" + what + "\n";
}

// For its life the pictures have one helper, and the watch of a hung helper
// ends no picture within a test's wait: a picture that hangs holds the
// helper until it is given up, so that what is asked next is drawn only
// then.
class TOneHelper {
public:
    TOneHelper() : FBefore(PictureHelper::Limits()) {
        PictureHelper::EndIdleHelpers();
        PictureHelper::TLimits limits = FBefore;
        limits.MaxHelpers = 1;
        limits.HungMs = 2 * PictureComesWithinMs;
        PictureHelper::SetLimits(limits);
    }
    ~TOneHelper() { PictureHelper::SetLimits(FBefore); }
    TOneHelper(const TOneHelper&) = delete;
    TOneHelper& operator=(const TOneHelper&) = delete;

private:
    PictureHelper::TLimits FBefore;
};
