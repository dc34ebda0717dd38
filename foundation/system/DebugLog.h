#pragma once
// The debug log: while debug mode is on ([general] "debug", read at
// start-up), every DebugLog call appends one line to "ov.debug.log" in the
// user's temporary folder: "[", the milliseconds since the previous line
// (for the first, since the system started), "ms] ", the text, CR LF, in
// UTF-16LE without a byte-order mark. Writing never fails the caller.

#include <QString>

bool DebugMode();
void SetDebugMode(bool on);

void DebugLog(const QString& text);

// For a handler that lets a failure go and carries on, called inside the
// catch block: writes the context, ": " and the message of the exception
// being handled, so that what was caught leaves a trace.
void DebugLogCaught(const QString& context);

// The log file's path.
QString DebugLogFileName();

// Debug mode off and the previous line's time forgotten (start of a run).
void ResetDebugLog();
