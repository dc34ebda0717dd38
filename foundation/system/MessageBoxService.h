#pragma once
// The program's message boxes, as a replaceable service: code below the
// widget layer asks for a box here, the widget layer installs the handler
// that shows it (QMessageBox) at start-up, and tests install one that records
// the calls. The default handler writes the text to stderr and answers as if
// the default button had been pressed.
//
// An installed handler always runs on the application's thread: a box asked
// for on another thread is handed to it and the asking thread waits for the
// answer. When the application's thread does not take the box up within the
// hand-off wait (5 seconds; it may be waiting for the asking thread, or
// shutting down), the box is withdrawn, written to stderr and answered with
// the default button, so that a box never deadlocks the program.

#include <QString>
#include <chrono>
#include <functional>
#include <span>

class QObject;

// Message-box flags and answers, kept in their Windows values because the
// program's calls and stored answers use them.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_RETRYCANCEL = 0x05;
// The program's own set (no Windows value): Yes, No and "Yes to all".
constexpr int MB_YESNOYESTOALL = 0x0E;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDYESTOALL = 14;
constexpr int IDTIMEOUT = 32000;

struct TMessageBoxRequest {
    QString text;
    QString caption;        // empty: the application's name
    int flags = MB_OK;
    int timeoutMs = 0;      // 0: no time-out
    QObject* owner = nullptr;
};

using TMessageBoxHandler = std::function<int(const TMessageBoxRequest&)>;

// Installs a handler (none restores the default) and returns the previous one.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

// Sets how long a box asked for on another thread waits to be taken up
// (tests shorten it; below zero counts as zero) and returns the previous wait.
std::chrono::milliseconds SetMessageBoxHandOffWait(std::chrono::milliseconds wait);

// The text as a terminal may show it: line ends become "\n" and every other
// control character (C0, DEL, C1) a '?', so that no file's bytes can steer
// the terminal. The message boxes of a program without windows go to the
// terminal through it.
QString TerminalText(const QString& text);

// Shows the box through the installed handler; returns the button pressed.
int ShowMessageBox(const TMessageBoxRequest& request);

// The program's start-up tells the user things before any window can show
// them (the foundation starts before the application object). While keeping
// is on, a box that only tells (OK alone) and meets no installed handler is
// kept, besides going to stderr; ShowKeptMessageBoxes stops keeping and
// shows the kept boxes in their order through the handler installed then
// (none: they were on stderr already). Questions are answered at once and
// not kept: their answer cannot wait.
void KeepMessageBoxes();
void ShowKeptMessageBoxes();
// A box with the text, the flags and no caption of its own.
int ShowMessageBox(const QString& text, int flags = MB_OK);

// The answers of the buttons of the flags' button set, in the order the
// buttons stand (MB_OKCANCEL: IDOK, IDCANCEL); an unknown set is MB_OK's.
std::span<const int> MessageBoxButtons(int flags);
// The answer of the box's default button (MB_DEFBUTTON2, MB_DEFBUTTON3; the
// first button when the flags name none or one beyond the set), for
// handlers that cannot ask.
int DefaultMessageBoxAnswer(int flags);
