/*
 * Holds one pair of hooks for the whole program, which the bracket's constructor and destructor
 * each look up afresh.
 */
#include "markup/tags/ClipboardMonitor.h"

#include <QCoreApplication>

#include <utility>

namespace Utils2 {

namespace {

// Built on the first call, so static initialisers elsewhere can already use it.
TClipboardMonitorHooks& MonitorHooks() {
    static TClipboardMonitorHooks hooks;
    return hooks;
}

} // namespace

TClipboardMonitorHooks SetClipboardMonitorHooks(TClipboardMonitorHooks hooks) {
    return std::exchange(MonitorHooks(), std::move(hooks));
}

TClipboardMonitorBracket::TClipboardMonitorBracket(bool active) : FActive(active) {
    if (FActive && MonitorHooks().Suspend)
        MonitorHooks().Suspend();
}

TClipboardMonitorBracket::~TClipboardMonitorBracket() {
    if (!FActive)
        return;
    // Without an application object event processing is skipped, but the resume hook still runs.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (MonitorHooks().ResumeLater)
        MonitorHooks().ResumeLater();
}

} // namespace Utils2
