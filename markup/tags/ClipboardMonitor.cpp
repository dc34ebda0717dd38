#include "markup/tags/ClipboardMonitor.h"

#include <QCoreApplication>

#include <utility>

namespace Utils2 {

namespace {

TClipboardMonitorHooks& MonitorHooks() {
    static TClipboardMonitorHooks hooks;
    return hooks;
}

} // namespace

TClipboardMonitorHooks SetClipboardMonitorHooks(TClipboardMonitorHooks hooks) {
    return std::exchange(MonitorHooks(), std::move(hooks));
}

void SuspendClipboardMonitor() {
    if (MonitorHooks().Suspend)
        MonitorHooks().Suspend();
}

void ResumeClipboardMonitorLater() {
    if (MonitorHooks().ResumeLater)
        MonitorHooks().ResumeLater();
}

TClipboardMonitorBracket::TClipboardMonitorBracket(bool active) : FActive(active) {
    if (FActive)
        SuspendClipboardMonitor();
}

TClipboardMonitorBracket::~TClipboardMonitorBracket() {
    if (!FActive)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    ResumeClipboardMonitorLater();
}

} // namespace Utils2
