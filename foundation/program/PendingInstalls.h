#pragma once
// Module files the installer could not place because the running program
// held them open wait in a queue, "install.modules.list" in the user's
// cache folder: one line per file, the target path, "=", the source path.
// The next start completes the queue before any module is opened.
//
// Only lines whose target lies in one of the program's module folders (the
// user's folder, the shared data folder or the program folder) and whose
// source is a plain file (no link, no folder)
// that, links resolved, lies in one of the installer's own staging folders
// (an "ovinstmod_" folder in the folder "Install" of the cache folder, the
// user's alone) are carried out; any other line is dropped and logged. The staging folders live in the cache,
// not in the temporary folder, so that a queued file survives a logout or
// a reboot.

#include <QString>

// Moves every queued file into place: an existing target is deleted first
// (a line whose target cannot be deleted or whose file cannot be moved stays
// for the next start); a line whose source is gone is dropped; a
// staging folder left without files is deleted. The queue is deleted when
// nothing is left. Then the staging folders no one needs are deleted
// (RemoveAbandonedInstallTempFolders). Reports nothing.
void ProcessPendingModuleInstalls();

// The queue carries out a line with this target (see above); the installer
// asks before it queues one.
bool IsPendingInstallTarget(const QString& target);

// The queue's path.
QString PendingInstallsFileName();

// "Install/" in the cache folder, where the staging folders lie.
QString InstallStagingFolder();
// A fresh staging folder "ovinstmod_<tick>_<random>/" (with its trailing
// "/"), it and "Install/" open to the user alone; empty when it could not
// be made. The process holds it (a lock on the folder, which the system
// drops when the process ends) until RemoveInstallTempFolder deletes it or
// ReleaseInstallTempFolders lets go of it.
QString MakeInstallTempFolder();
// Lets go of every staging folder this process holds: called once the
// queue names what the run left in them.
void ReleaseInstallTempFolders();
// Deletes the staging folders of installations that ended without
// deleting them (a killed program's partial copies and extractions): every
// "ovinstmod_" folder in "Install/" that no program holds and that no line
// of the queue takes a file from. Nothing is deleted when the queue cannot
// be read or the file system keeps no locks.
void RemoveAbandonedInstallTempFolders();
// The path lies in "Install/" of the cache folder, in an "ovinstmod_" folder.
bool IsInstallTempPath(const QString& path);
// Deletes the staging folder that holds the path, with everything in it,
// and lets go of it; nothing when the path is not inside one.
void RemoveInstallTempFolder(const QString& path);
