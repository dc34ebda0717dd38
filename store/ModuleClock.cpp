/*
 * Gives the local date and time, from a replaceable function when one is set.
 */
#include "store/ModuleClock.h"

#include <QDateTime>
#include <QTime>

namespace {

TModuleClock& Clock() {
    // Built on first use, so it is ready even during static initialisation.
    static TModuleClock clock;
    return clock;
}

} // namespace

TDateTime ModuleClockNow() {
    if (const TModuleClock& clock = Clock())
        return clock();
    const QDateTime now = QDateTime::currentDateTime();
    return FromQDate(now.date()) + now.time().msecsSinceStartOfDay() / MSecsPerDay;
}

TModuleClock SetModuleClock(TModuleClock clock) {
    TModuleClock previous = std::move(Clock());
    Clock() = std::move(clock);
    return previous;
}
