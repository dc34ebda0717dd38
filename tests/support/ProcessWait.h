#pragma once
// Waiting for a started process to end. QProcess::waitForFinished answers
// false for a process that ended while an event loop ran (Qt has taken its
// end already and reports it finished by its state): such a process is
// finished, not late.

#include <QProcess>

// True when the process has ended, now or within timeoutMs.
inline bool ProcessEnded(QProcess& process, int timeoutMs) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}
