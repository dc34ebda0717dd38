#pragma once
// The program's own picture (windows, task bar, tray): an open book on a
// blue tile, drawn in code at the sizes desktops ask for.

class QIcon;

QIcon ProgramIcon();
