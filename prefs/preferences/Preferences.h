#pragma once
// The Preferences dialog as the appearance service hands it to the shell:
// one dialog, made on first use and kept, shown modally on the page last
// shown ("General" the first time), on the "Bible texts" page with a Bible
// selected, or on a page named by its caller (the clipboard monitor's
// "tabClip").

#include "store/TVolumes.h"

#include <QPointer>
#include <functional>
#include <memory>

class IPreferencesHost;
class QDialog;
class QWidget;
class TfrmClipViewOptions;

class TPreferencesService {
public:
    // The host stays the caller's and lives longer than the service.
    explicit TPreferencesService(IPreferencesHost& host);
    ~TPreferencesService();

    // With a Bible: on the "Bible texts" page, that Bible selected.
    void Show(QWidget* mainWindow, const TVolumePtr& volume);
    // On the page of that name; true when the dialog ended with OK.
    bool ShowPage(QWidget* mainWindow, const QString& page);

    // The dialog (none before first use).
    TfrmClipViewOptions* Dialog() const;
    // Runs the dialog modally (default: exec); tests answer without a loop.
    std::function<int(QDialog& dialog)> ExecDialog;

private:
    TfrmClipViewOptions& EnsureCreated(QWidget* mainWindow);
    bool Run();

    IPreferencesHost& FHost;
    QPointer<TfrmClipViewOptions> FDialog;
};
