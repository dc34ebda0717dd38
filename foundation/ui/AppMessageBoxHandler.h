#pragma once
// The program's message boxes on screen: a QMessageBox for each request of
// the message-box service (foundation/system/MessageBoxService.h), with the buttons,
// icon and default button its Windows flags ask for, the answer as the
// Windows button code, and IDTIMEOUT when its time-out ends it first. Escape
// and the window's close answer Cancel, or OK in a box with OK alone; a box
// with neither cannot be escaped. The window that was active before the box
// is made active again afterwards.

struct TMessageBoxRequest;

// Shows the box and waits for the answer.
int ShowQtMessageBox(const TMessageBoxRequest& request);

// Makes ShowQtMessageBox the service's handler (once the application object
// exists).
void InstallAppMessageBoxHandler();
