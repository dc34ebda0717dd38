#pragma once
// Files, folders and system queries shared by the start-up code, the file
// registry, the installer, the restart code and the views.
//
// File masks follow the Windows rules the callers were written for: "*.*"
// matches every name, and a mask ending in ".*" also matches names without
// that extension.

#include <QChar>
#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

// Low 32 bits of the size of the first plain file the path (or mask) finds;
// 0 when none.
uint32_t FileSizeByName(const QString& path);
// Copies every plain file the mask finds into the target folder under its
// own name with CopyFileIfNeeded, when the target folder exists.
void CopyFolderFiles(const QString& sourceMask, const QString& targetFolder, bool overwrite);
// Without overwrite an existing target is left alone; otherwise the source
// is copied over it (safely). Throws EFOpenError for a source that cannot be
// opened and EFCreateError for a target that cannot be written.
void CopyFileIfNeeded(const QString& source, const QString& target, bool overwrite);

namespace GlobalUtils {

int64_t GetFileSize64(const QString& path);
// The plain files the mask finds, as full paths, in the order the system
// lists them.
QStringList FindFilesByMask(const QString& mask);

// The user's private folder for temporary and probe files, with a trailing
// separator: made once per run with access for the user alone (never a
// shared name another user could have made first).
QString GetTempFolder();

// True when the folder of the path (up to and including its last separator)
// is not writable: a probe file "<tick count>.orvanto.tmp.lock" is created
// there (exclusively, never through a link) and deleted. The answer is kept
// per folder for the rest of the run. Never throws.
bool IsFolderReadOnly(const QString& path);
// Makes the folder and its parents when missing and writes a probe file in
// it; empty when that worked, else the system's text for what failed. Not
// kept: every call probes anew. Never throws.
QString FolderWriteError(const QString& folder);
// True when the folder can be listed and holds nothing at all.
bool IsFolderEmpty(const QString& folder);
// The file's read-only attribute: no write permission for its owner.
bool IsFileReadOnly(const QString& path);

// Writes the embedded resource of that name (":/<name>") to the file;
// failures are ignored.
void SaveResourceToFile(const QString& resourceName, const QString& fileName);

// The name pattern filled with an empty text; while that file exists, the
// pattern filled with the suffix pattern filled with n = 1 .. 10000 (the
// last name is returned whether it exists or not). Both patterns hold one
// "%s".
QString MakeUniqueFileName(const QString& namePattern, const QString& suffixPattern);
// The name under which a damaged file at the path is kept as it was, beside
// it: the first of "<path>.damaged", "<path>.damaged-2", "<path>.damaged-3",
// ... that is not taken. No file kind of the program ends so, so the copy is
// never taken for a file of its kind.
QString DamagedCopyName(const QString& path);
// Keeps the bytes of the damaged file at the path beside it, under the
// first such name already holding them or else DamagedCopyName, written
// whole (WriteFileAtomically); the name kept under. A file damaged the same
// way at every start is kept once. Throws EFCreateError when the copy
// cannot be written.
QString KeepDamagedCopy(const QString& path, const std::string& bytes);

// Joins a relative path to a base folder, dropping the leading folders of
// the path that the base already ends with (whole folder names, compared
// literally, without regard to case): base /data/Modules and
// Modules/Bibles/kjv.ont give /data/Modules/Bibles/kjv.ont, base
// /data/MyModules gives /data/MyModules/Modules/Bibles/kjv.ont. An absolute path (with "\" as the
// separator: a drive or UNC path) is returned unchanged.
QString CombinePathOverlap(const QString& base, const QString& path, QChar separator = QDir::separator());

// Opens a folder (or a path that does not exist) in the desktop's file
// manager; for a file, shows its folder with the file selected where the
// desktop offers that.
void ShowInExplorer(const QString& path);
// The desktop call behind ShowInExplorer (select: show the file selected).
// The default asks the freedesktop file manager over D-Bus to select a
// file and runs xdg-open otherwise; tests install one that records.
using TDesktopOpener = std::function<void(const QString& path, bool select)>;
TDesktopOpener SetDesktopOpener(TDesktopOpener opener);

// Position (1-based) of the first command-line parameter equal to the text
// without regard to ASCII case; 0 when absent.
int ParamIndex(const QString& switchText);
// The parameter at the position (0: the program), empty past the end.
QString ParamStr(int index);
int ParamCount();
// The command line ParamIndex reads: by default the application's
// arguments, or this process's own command line before the application
// object exists. The program's start-up sets it from main's arguments.
void SetCommandLine(const QStringList& arguments);

// Questions about the Windows family, Wine and the development environment
// answer as the modern system without them, so that the program always takes
// its current code path.
constexpr bool IsWin9x() { return false; }
constexpr bool IsWin2000OrLater() { return true; }
constexpr bool IsVistaOrLater() { return true; }
constexpr bool IsWin9xArabic() { return false; }
constexpr bool IsWin9xHebrew() { return false; }
constexpr bool IsRunningUnderWine() { return false; }
constexpr bool IsDeveloperIDERunning() { return false; }

} // namespace GlobalUtils

// Message boxes with a time-out are always available here (the message-box
// service takes a time-out); kept for the start-up order of the callers.
inline void LoadMessageBoxTimeout() {}
constexpr bool MessageBoxTimeoutAvailable() { return true; }

// The developer stopwatch. ShowStopwatchOnCapsShift shows
// "[label]: Timer\r  N microsec" (below 10 ms) or "N millisecs" since
// StartStopwatch, only while the environment variable ORVANTO_STOPWATCH is
// set (the stand-in for holding Caps Lock and Shift).
void StartStopwatch();
void ShowStopwatchOnCapsShift(const QString& label);
// The stopwatch text for an elapsed time, as shown.
QString StopwatchText(const QString& label, int64_t elapsedMicroseconds);
