#pragma once
// The program's process-wide ground: where its folders lie (installed or
// portable), the settings object over "config.ini" with its typed readers,
// the names of cache files, and the start-up and shutdown of the foundation
// (InitGlobals first thing in main, FinalizeGlobals at exit).
//
// Folders (each with a trailing "/"):
//   portable   everything beside the executable: settings and the user's
//              files in the program folder, "Cache/", "Backgrounds/" and
//              "Templates/" below it.
//   installed  per user, in the XDG folders: the user's files and
//              config.ini in $XDG_CONFIG_HOME/Orvanto/ ($XDG_STATE_HOME/
//              Orvanto/ when only that exists); the shared data folder (the
//              installer's target, "Cache/", "Backgrounds/", "Templates/")
//              in $XDG_DATA_HOME/Orvanto/. The shipped "Templates/" and
//              "Backgrounds/" are also looked up under $XDG_DATA_DIRS.
// The variables are read when a folder is first asked for, so tests point
// them at temporary folders and call ResetGlobals between runs.

#include <QString>
#include <functional>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>

class TTntCustomIniFile;
class TTntMemIniFileEx;

// --- Start-up state ---------------------------------------------------------

// The executable's folder with a trailing "/"; fixed by InitGlobals (before
// it, the folder of the running executable).
QString ProgramFolder();
// "config.ini".
QString ConfigFileName();
// Settings and caches lie beside the executable.
bool IsPortable();
// The settings file existed before start-up.
bool ConfigExisted();
// The settings file lacked the first-run marker [general] "ver.3".
bool FirstRun();
// True from the start until the volume manager knows a Bible text.
bool NoBibleFound();
void SetNoBibleFound(bool value);
// The main window was built in this run: from then on the exit save waits
// for it to have been shown ([general] "main.shown").
void SetMainWindowBuilt(bool value);
// The tick count taken when InitGlobals began.
uint32_t StartTickCount();

// --- The settings object ----------------------------------------------------

// The one settings object; null only before InitGlobals created it and
// after FinalizeGlobals freed it. Guarded: any thread may use it.
TTntMemIniFileEx* GetConfigIni();
// Key before section; an empty section means "general". Without a settings
// object they answer the default.
QString ConfigReadString(const QString& key, const QString& section, const QString& defaultValue);
int ConfigReadInteger(const QString& key, const QString& section, int defaultValue);
bool ConfigReadBool(const QString& key, const QString& section, bool defaultValue);

// Opens the settings file, retrying while it cannot be opened (another
// instance writing it): up to 11 attempts 100 ms apart. Then shows
// "Failed to read ini file: ..." and throws EFOpenError with the last error.
std::unique_ptr<TTntMemIniFileEx> OpenConfigFile(const QString& path);
// Adds to the target every section and key of the template that the target
// lacks, never changing an existing value, and saves the target. Only when
// both files exist; every error is ignored.
void MergeIniDefaults(const QString& targetPath, const QString& templatePath);
// Writes the default book-tab layouts the settings lack (see the .cpp);
// nothing is saved here.
void SeedBookTabLayouts(TTntCustomIniFile& ini);
// An instance whose main window has closed holds a lock beside the settings
// file from its last saving step until FinalizeGlobals has written them, so
// that a start in the meantime reads what it saved. Nothing when the lock
// cannot be had (another instance closing at the same moment, a folder that
// cannot be written).
void HoldSettingsWhileClosing();
// How long a start waits for a closing instance.
constexpr int ClosingInstanceWaitMs = 20000;
// Waits, at most timeoutMs, for a closing instance to release that lock;
// then shows that it is still closing and throws EFOpenError. The start
// calls it before it reads the settings file.
void WaitForClosingInstance(int timeoutMs);
// Called by the start that took the instance name (the first instance): it
// works on the settings saved last. An instance that owned the name before
// held its settings (HoldSettingsWhileClosing) before it let the name go, so
// this waits for them as the start's own read did (WaitForClosingInstance,
// which may throw) and reads the settings file again when it was replaced
// since the start read it.
void TakeOverSettings();
// What the user sees while a start waits for a closing instance: Show when
// the wait begins, Pump about every 50 ms while it lasts (a window keeps
// painting), Hide at its end, however it ends. The program installs one
// before it starts the foundation; without one the wait shows nothing.
struct TClosingWaitNotice {
    std::function<void()> Show;
    std::function<void()> Pump;
    std::function<void()> Hide;
};
TClosingWaitNotice SetClosingWaitNotice(TClosingWaitNotice notice);
// A start that ends because another program owns the settings (it took
// this start's file, or it does not answer): the exit save leaves the file
// to that program. What this start read may be older than what the other
// program saved since, and written back it would undo that.
void LeaveSettingsToOwner();
// The save at exit: skipped after "-exit", after LeaveSettingsToOwner, and
// after a main window that was built but never shown ([general]
// "main.shown" not set); a start that ends before it builds the window
// (console commands, no Bible) saves what it changed. Up to 9 attempts
// 100 ms apart, then "Failed to update the configuration file
// (config.ini): " + error.
void SaveConfigOnExit();

// --- Folders ----------------------------------------------------------------

QString GetProgramFolder();
// The per-user application folder; create makes it when missing.
QString GetUserAppDataFolder(bool create);
// The user's own files, config.ini included.
QString GetUserDataFolder();
QString GetCacheFolder();
QString GetBackgroundsFolder();
// The shared data folder: the installer's target.
QString GetCommonDataFolder();
// Where a first run takes its "config.ini" and other default files from.
QString GetTemplatesFolder();
// Makes the cache folder (and, installed, the user's folder). A cache
// folder that cannot be made or written is replaced, for this run, by a
// private temporary folder (removed when the globals are finalized).
void CreateCacheFolders(bool portable);
// When the cache folder could not be written: the message that names it, the
// system's reason and the folder used instead; else empty.
QString CacheFolderProblem();
// When the settings file could not be read whole (its text cut short by a
// NUL or in the middle of a line, the "general" section missing, or no
// section in it could be read), and the defaults took the place of what
// was lost: the message that names it and the copy kept of it as it
// was ("config.ini.damaged"), or why no copy could be made; else empty.
QString SettingsFileProblem();
// Creates the folder and its parents when it is not a folder yet; an empty
// path throws EFileError "Unable to create directory".
void ForceFolder(const QString& path);
// The settings file: the program folder's (portable) or the user's.
QString ConfigFilePath();

// --- Cache file names -------------------------------------------------------

// The decimal hash that cache names carry.
QString CacheNameHash(QStringView text);
// Cache folder + the source's file name + "." + hash + suffix (the suffix
// brings its dot, ".idx"). A source under the program folder is hashed by
// its path relative to that folder, so a moved portable copy keeps its
// cache names.
QString MakeCacheFileName(const QString& source, const QString& suffix);
// The name of a prepared copy of a cache file: cache folder + the source's
// file name + ".pre" + suffix.
QString PreparedCacheFileName(const QString& source, const QString& suffix);
// MakeCacheFileName, adopting a prepared copy when there is one.
QString GetCacheFileName(const QString& source, const QString& suffix);
// Deletes the source's cache files (the name of MakeCacheFileName with any
// suffix) and its prepared copies, except the file kept (a full path), when
// one is given. A same-named source elsewhere keeps its files.
void DeleteCacheFilesOf(const QString& source, const QString& keep = QString());

// True unless the copy is portable and the key store has no "Dir" under
// "Software\Orvanto" (machine-wide first, then the user's).
bool IsInstalledCopy();

// --- Start-up and shutdown --------------------------------------------------

// Folders and the portable decision, the settings file with its first-run
// seeding, the crash reporter, the book-tab defaults, debug mode, the
// language layer, the SQLite library and the verse-range separator, in
// that order. Throws when the settings file or the SQLite library cannot be
// had. Only the first call does anything.
void InitGlobals(int argc, char** argv);
// The same with the executable's path and the command line given.
void InitGlobals(const QString& executablePath, const QStringList& arguments);
// The language layer's globals, the exit save, the settings object, then
// the cached library paths and folders. Only the first call after
// InitGlobals does anything; errors are ignored.
void FinalizeGlobals();
// Drops everything InitGlobals set up, without saving, so that the next
// InitGlobals starts afresh (tests).
void ResetGlobals();

// The foundation for the length of a program's main(): made, it runs
// InitGlobals and throws what that throws (after finalizing what it had set
// up); gone, it runs FinalizeGlobals however main is left. Finalize runs it
// earlier, where the exit save must happen while the application object
// still lives.
class TProgramGlobals {
public:
    TProgramGlobals(int argc, char** argv);
    TProgramGlobals(const QString& executablePath, const QStringList& arguments);
    ~TProgramGlobals();
    TProgramGlobals(const TProgramGlobals&) = delete;
    TProgramGlobals& operator=(const TProgramGlobals&) = delete;

    void Finalize();

    // The guard; or none, when InitGlobals failed, after its message was
    // written to stderr behind the prefix (main then ends with status 1).
    static std::unique_ptr<TProgramGlobals> Start(int argc, char** argv, const char* errorPrefix = "");
};
