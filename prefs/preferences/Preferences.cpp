/*
 * Keeps one Preferences dialog and runs it modally; both entry points create it if needed, set the
 * page or Bible, then call Run.
 */
#include "prefs/preferences/Preferences.h"

#include "prefs/preferences/uFrmClipViewOptions.h"

#include <QApplication>

TPreferencesService::TPreferencesService(IPreferencesHost& host)
    : ExecDialog([](QDialog& dialog) { return dialog.exec(); }), FHost(host) {}

TPreferencesService::~TPreferencesService() {
    // The main window, as parent, may have deleted the dialog already; the QPointer is then null
    // and the delete harmless.
    delete FDialog.data();
}

TfrmClipViewOptions* TPreferencesService::Dialog() const {
    return FDialog;
}

TfrmClipViewOptions& TPreferencesService::EnsureCreated(QWidget* mainWindow) {
    if (!FDialog) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FDialog = new TfrmClipViewOptions(FHost, mainWindow);
        QApplication::restoreOverrideCursor();
    }
    return *FDialog;
}

bool TPreferencesService::Run() {
    FDialog->PrepareShow();
    const bool ok = ExecDialog(*FDialog) == QDialog::Accepted;
    // Checked again because the dialog can be destroyed during its modal loop. Clearing the Bible
    // keeps it from being selected at the next showing.
    if (FDialog)
        FDialog->SetVolumeToSelect(nullptr);
    return ok;
}

void TPreferencesService::Show(QWidget* mainWindow, const TVolumePtr& volume) {
    TfrmClipViewOptions& dialog = EnsureCreated(mainWindow);
    if (volume) {
        dialog.SetActivePageName(QStringLiteral("tabTexts"));
        dialog.SetVolumeToSelect(volume);
    }
    Run();
}

bool TPreferencesService::ShowPage(QWidget* mainWindow, const QString& page) {
    EnsureCreated(mainWindow).SetActivePageName(page);
    return Run();
}
