#pragma once
// Small services that windows of every subsystem call: finding the running
// instance of the program, restarting the program through its restart
// launcher, starting a process, the status text of the main window, colour
// luminance, code-page locales and reading one value of a plain INI file.
// The routines that need widgets (the redraw lock, the drop-down width of a
// combo box) are in foundation/ui/uUtilsUI.h; the verse-reference readers in
// foundation/refs/VerseRefDetection.h.

#include "foundation/base/ovColors.h"
#include "foundation/program/InstanceChannel.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

namespace Utils {

// The class name of the main window, by which a running instance is found:
// its instance channel (foundation/program/InstanceChannel.h) carries this name.
inline const QString MainWindowClassName = QStringLiteral("Orvanto.0f2ba8a0-906d-11e1-b0c4-0800200c9a66.UnicodeClass");

// The address of the program's instance: the main window's class name, with
// the owner file "config.ini.instance" beside the settings file, so that one
// instance runs for each settings folder, whatever temporary folder each
// start sees, and copies with settings of their own each have theirs.
TInstanceAddress ProgramInstance();

// A start that hands a request to the program owning its settings (a file
// of "-install", the window to the front for a plain start): the connection
// and the write wait HandOverConnectMs each, and the owner is waited for
// HandOverPatienceMs in all (20 s; ORVANTO_HANDOVER_PATIENCE_MS, which the
// tests set, may only shorten it).
constexpr int HandOverConnectMs = 3000;
int HandOverPatienceMs();

// The process id of the running instance of the program (of this user, on
// these settings); 0 when none answers.
int64_t FindRunningInstance();
// The process id of another process answering as the instance; 0 when none
// does or when this process itself listens there. Safe from any thread
// (the update check calls it).
int64_t FindOtherWindowOfClass(const TInstanceAddress& instance);

// --- Restart ----------------------------------------------------------------

// The main window's close query, which a restart runs before the program
// ends (its answer is not used). The main window registers it; returns the
// previous one.
using TCloseQuery = std::function<void()>;
TCloseQuery SetCloseQuery(TCloseQuery closeQuery);

// Where the restart launcher is written: "ovrestart.exe" in the cache
// folder, or in the user's private temporary folder when the cache folder
// is not the user's own (others could replace the file before it runs).
QString RestartLauncherPath();
// Writes the restart launcher from the resource ":/RESTART_EXE" (anew every
// time), makes it executable and starts it with the process id and the
// program as its two arguments, so a path with blanks stays whole. True
// when the launcher started; false, starting nothing, when it could not be
// written.
bool StartRestartLauncher(int64_t processId, const QString& programPath);
// Starts the launcher for this process and its executable, runs the close
// query and ends the event loop; the program ends even when the launcher
// could not be started.
void RestartProgram();

// Starts a program (arguments[0], searched on PATH when it holds no "/")
// with the arguments that follow, without a shell; true when it started.
// Without waitIdle it runs on its own; with waitIdle and waitExit the call
// waits until it has ended (a program's readiness for input cannot be seen
// here: waitIdle alone waits for nothing more than its start). hidden has
// no meaning here.
bool run_program(const QStringList& arguments, bool hidden, bool waitIdle, bool waitExit);
// The same for a command line, split as the launcher splits one: blanks
// separate, double quotes group and are removed.
bool run_program(const QString& commandLine, bool hidden, bool waitIdle, bool waitExit);

// --- Status text ------------------------------------------------------------

// The main window's status area, which the main window registers.
class IStatusTextReceiver {
public:
    virtual ~IStatusTextReceiver() = default;
    // Shows the text in bold in the main status area at once.
    virtual void ShowStatusText(const QString& text) = 0;
    // Brings back the area's normal caption.
    virtual void RestoreStatusText() = 0;
};
// None (the default) makes the two calls below do nothing. Returns the
// previous receiver; the receiver unregisters itself before it is freed.
IStatusTextReceiver* SetStatusTextReceiver(IStatusTextReceiver* receiver);
// Shows the text now (a long operation's progress).
void ShowStatusText(const QString& text);
// Restores the caption once the events queued so far have been handled.
void RestoreStatusText();

// --- Colours, system values, files ---------------------------------------------

// The colour (system colours resolved) with another luminance on the 0..240
// scale; hue and saturation kept.
TColor SetColorLuminance(TColor color, int luminance);
int GetColorLuminance(TColor color);

// The Windows version code the program's branches ask for: 11 (version 6),
// the modern system's.
constexpr int GetWindowsVersion() { return 11; }

// The locale identifier of an ANSI code page: 874 1054, 932 1041, 936 2052,
// 949 1042, 950 1028, 1250 1029, 1251 1026, 1252 1033, 1253 1032, 1254
// 1055, 1255 1037, 1256 1025, 1257 1061, 1258 1066; the user's locale
// for any other.
int CodePageToLCID(int codePage);

// The value of the key in the section of a plain INI file read as 8-bit
// lines: "#" lines are comments, section and key names compare without
// regard to ASCII case, the first matching key wins and a value ending in
// "\" continues on the next line. The default when the file, section or key
// is missing; never throws.
std::string ReadIniFileValue(const QString& fileName, const std::string& section, const std::string& key,
                             const std::string& defaultValue);

// The clipboard formats of the copy and paste code (MIME types).
inline const QString HtmlClipboardFormat = QStringLiteral("text/html");
inline const QString RtfClipboardFormat = QStringLiteral("text/rtf");

} // namespace Utils
