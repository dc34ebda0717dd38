/*
 * Appends timed lines to a log file when logging is switched on. The switch and the time of the
 * last line share one state under one lock, which is held through the write, so lines from several
 * threads stay whole and their intervals follow the file's order.
 */
#include "foundation/system/DebugLog.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/TextUtils.h"

#include <exception>
#include <mutex>

namespace {

struct DebugLogState {
    std::mutex lock;
    bool on = false;
    uint32_t lastTick = 0;
};

DebugLogState& State() {
    static DebugLogState state;
    return state;
}

} // namespace

bool DebugMode() {
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    return state.on;
}

void SetDebugMode(bool on) {
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    state.on = on;
}

QString DebugLogFileName() {
    const QString folder = GlobalUtils::GetTempFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1String("ov.debug.log");
}

void DebugLog(const QString& text) {
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    // Read directly, since DebugMode would take the same non-recursive lock again and hang.
    if (!state.on)
        return;
    const QString fileName = DebugLogFileName();
    if (fileName.isEmpty())
        return;
    const uint32_t now = GetTickCount();
    // Unsigned subtraction survives the wrap of the tick count: from 4294967290 to 4 gives 10 ms.
    const QString entry =
        u'[' + QString::number(now - state.lastTick) + QLatin1String("ms] ") + text + QLatin1String("\r\n");
    // Never through a link: the name is fixed, so a planted link must not
    // redirect the writes.
    if (AppendToFile(fileName, GlobalUtils::WideToRawBytes(entry)))
        state.lastTick = now;
}

void DebugLogCaught(const QString& context) {
    QString what;
    try {
        // Rethrown only to learn its type; with no exception being handled this would end the
        // program.
        throw;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
        what = QStringLiteral("an exception of an unknown type");
    }
    DebugLog(context + QStringLiteral(": ") + what);
}

void ResetDebugLog() {
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    state.on = false;
    state.lastTick = 0;
}
