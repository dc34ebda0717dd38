#pragma once
// Shared by the book view's tests: the modules of the layouts' fixture, and
// a wait that lets the application's events run (the marking thread hands
// its marks over through them).

#include "tests/bookview_layouts/BookModulesFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

// The verse the tests follow.
inline const TBCVR John316{MakeBCV(43, 3, 16), 0};

class BookViewFixture : public BookModulesFixture {
protected:
    // Runs the events until the condition holds; false when it still does
    // not after the time given.
    template <class TCondition>
    static bool WaitFor(TCondition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > limit.count())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
};
