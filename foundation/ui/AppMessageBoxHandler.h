#pragma once
// The program's message boxes on screen: a QMessageBox for each request of
// the message-box service (foundation/system/MessageBoxService.h), with the buttons,
// icon and default button its Windows flags ask for, the answer as the
// Windows button code, and IDTIMEOUT when its time-out ends it first. Escape
// and the window's close answer Cancel, or OK in a box with OK alone; a box
// with neither cannot be escaped. The window that was active before the box
// is made active again afterwards.

#include <QString>

struct TMessageBoxRequest;

// The language's text of the button of the answer ("rc_SMsgDlgYes" ...
// "rc_SMsgDlgHelp"), and the title of a box without a caption of its own by
// its icon ("rc_SMsgDlgWarning", "rc_SMsgDlgError", "rc_SMsgDlgInformation",
// "rc_SMsgDlgConfirm"); empty when the language has no such message (the
// box keeps its built-in text then) and for any other answer or icon.
QString MessageBoxButtonText(int answer);
QString MessageBoxTitleText(int flags);

// Shows the box and waits for the answer.
int ShowQtMessageBox(const TMessageBoxRequest& request);

// Makes ShowQtMessageBox the service's handler (once the application object
// exists).
void InstallAppMessageBoxHandler();
