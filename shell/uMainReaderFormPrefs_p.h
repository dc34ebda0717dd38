#pragma once
// The state behind the main window's preference, maximise and small
// menu commands, shared by the files that implement them.

#include "shell/uMainReaderForm.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class TMultiDock;
class TTbxDockablePanelEx;

struct TMainReaderForm::TPrefs {
    // What watches the application's events for the window; gone before
    // the window's widgets, whose last events it must not see.
    std::unique_ptr<QObject> HintFilter;
    // --- Announcements ------------------------------------------------------------
    // "Yes to all" answered in the running batch.
    bool YesToAll = false;
};
