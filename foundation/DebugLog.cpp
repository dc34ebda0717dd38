/*
 * Appends timed lines to a log file in the temporary folder while debug mode is on. The switch and
 * the tick of the last entry share one mutex, which DebugLog holds from the check of the switch to
 * the closing of the file, so entries of several threads neither mix nor get a wrong interval. The
 * file is opened anew for each entry, and failures drop the entry silently.
 */
#include "foundation/DebugLog.h"

#include "foundation/FileUtils.h"
#include "foundation/TextUtils.h"
#include "foundation/ovGlobals.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

struct DebugLogState {
    std::mutex lock;
    bool on = false;
    // Tick count of the last entry; at 0 the next entry shows the whole current tick count.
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

// The mutex is not recursive: nothing called from here may log or ask for DebugMode.
void DebugLog(const QString& text) {
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.on)
        return;
    const QString fileName = DebugLogFileName();
    if (fileName.isEmpty())
        return;
    // Never through a link: the name is fixed, so a planted link must not
    // redirect the writes.
    const int fd = open(QFile::encodeName(fileName).constData(),
                        O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const uint32_t now = GetTickCount();
    // The prefix is the time since the previous entry: ticks 1000 and then 1250 give "[250ms] ".
    // Unsigned subtraction stays right when the counter wraps.
    const QString entry =
        u'[' + QString::number(now - state.lastTick) + QLatin1String("ms] ") + text + QLatin1String("\r\n");
    state.lastTick = now;
    const std::string bytes = GlobalUtils::WideToRawBytes(entry);
    // A write may take only part of the bytes, so the loop goes on from where it stopped; an
    // interrupted call is repeated, any other failure gives up the rest.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
}

void ResetDebugLog() {
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    state.on = false;
    state.lastTick = 0;
}
