#pragma once
// Module files the installer could not place because the running program
// held them open wait in a queue, "install.modules.list" in the user's
// cache folder: one line per file, the target path, "=", the source path.
// The next start completes the queue before any module is opened.
//
// Only lines whose target lies in one of the program's module folders (the
// user's folder or the shared data folder) and whose source lies in one of
// the installer's own extraction folders (an "ovinstmod_" folder in the
// user's temporary folder) are carried out; any other line is dropped and
// logged.

#include <QString>

// Moves every queued file into place: an existing target is deleted first
// (a line whose target cannot be deleted or whose file cannot be moved stays
// for the next start); a line whose source is gone is dropped; an
// extraction folder left empty goes to the trash. The queue is deleted when
// nothing is left. Reports nothing.
void ProcessPendingModuleInstalls();

// The queue's path.
QString PendingInstallsFileName();

// The path lies in the user's temporary folder, in an "ovinstmod_" folder.
bool IsInstallTempPath(const QString& path);
