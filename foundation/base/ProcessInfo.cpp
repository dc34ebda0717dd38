/*
 * Finds the program's own file and serves the tick count and the sleep through replaceable
 * functions. Both functions share one object and one mutex; callers copy a function under the lock
 * and run the copy after releasing it, so a replacement counts from the next call on.
 */
#include "foundation/base/ProcessInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// CLOCK_BOOTTIME also counts time spent suspended. The cast keeps the low 32 bits, so the count
// restarts at 0 after 4,294,967,296 ms, about 49.7 days; unsigned subtraction of two readings
// stays right across one wrap.
uint32_t SystemTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void SystemSleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

struct TimeSources {
    std::mutex lock;
    TTickCountSource tickCount = SystemTickCount;
    TSleepFunction sleep = SystemSleep;
};

// Built on first use, so static initialisers of other units can already call it.
TimeSources& Time() {
    static TimeSources sources;
    return sources;
}

} // namespace

QString RunningExecutable() {
    // The application's answer, which falls back to the first argument
    // where /proc cannot tell.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

uint32_t GetTickCount() {
    TTickCountSource source;
    {
        std::lock_guard guard(Time().lock);
        source = Time().tickCount;
    }
    return source();
}

void Sleep(int milliseconds) {
    TSleepFunction sleep;
    {
        std::lock_guard guard(Time().lock);
        sleep = Time().sleep;
    }
    // Runs outside the lock, so a long sleep does not hold up other threads' clock readings or
    // replacements.
    sleep(milliseconds);
}

TTickCountSource SetTickCountSource(TTickCountSource source) {
    std::lock_guard guard(Time().lock);
    return std::exchange(Time().tickCount, source ? std::move(source) : TTickCountSource(SystemTickCount));
}

TSleepFunction SetSleepFunction(TSleepFunction sleep) {
    std::lock_guard guard(Time().lock);
    return std::exchange(Time().sleep, sleep ? std::move(sleep) : TSleepFunction(SystemSleep));
}
