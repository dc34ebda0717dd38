#pragma once
// TfrmInstallModules ("Install Modules"): the user picks module files or
// archives from disk, drops them on the window or downloads one from a
// typed address; other parts hand files in (AddFile). Every entry found is
// listed with a check mark; "Install selected modules..." puts the checked
// ones in their kind folders (TModuleInstaller) and offers a restart.

#include "foundation/ui/ovForms.h"
#include "modules/download/ModuleInstaller.h"

#include <QElapsedTimer>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class TfrmInstallModules : public TOVForm, public IInstallQuestions {
    Q_OBJECT
public:
    explicit TfrmInstallModules(QWidget* owner = nullptr);
    ~TfrmInstallModules() override;

    // Queues the file; a visible window examines the queue at once, a
    // hidden one when it opens.
    void AddFile(const QString& path);
    // The next examination installs what it found by itself, replacing
    // existing files without asking.
    void SetAutoInstall() { FAutoInstall = true; }
    void ClearQueue() { FQueue.clear(); }
    const QStringList& Queue() const { return FQueue; }

    TModuleInstaller& Installer() { return FInstaller; }
    // Examines the files and refreshes the list (Browse, drops, the queue).
    void ExamineFiles(const QStringList& paths);
    void cmdInstallSelectedClick();
    void cmdBrowseClick();
    void cmdDownloadClick();
    void lblClearListClick();

    // The restart after an installation; tests replace it.
    void SetRestart(std::function<void()> restart) { FRestart = std::move(restart); }

    // IInstallQuestions: message boxes owned by the window, the password
    // input box, the progress label and bar.
    int Message(const QString& text, int flags) override;
    bool AskPassword(QString& password) override;
    void ShowExtracting(const QString& text) override;
    // The label, a busy bar and Cancel while an archive is read.
    void ShowReading(const QString& text) override;
    // Keeps the window answering while an entry is extracted, so that its
    // Cancel button stops the run.
    bool Progress(bool total, int64_t bytes) override;
    // Lets the events through each time the reading asks (it paces itself),
    // so that the window paints and its Cancel stops the reading.
    bool Waiting() override;
    // Said under the list (lblLeftOut) until the next examination or run.
    void LeftOut(const QString& archive) override;

    QLineEdit* txtInstallDir;
    QListWidget* lstFiles;
    QLabel* lblFiles;
    // The archives the last examination or run left out (no password).
    QLabel* lblLeftOut;
    QLabel* lblProgress;
    QProgressBar* ProgressBar;
    QPushButton* cmdBrowse;
    QPushButton* cmdDownload;
    QPushButton* cmdInstallSelected;
    QPushButton* lblClearList;
    QPushButton* cmdClose;
    // Shown with the progress bar while a run installs: stops it.
    QPushButton* cmdCancelInstall;

    // The run or examination in progress stops at the next step (Cancel,
    // Escape, closing the window); a program it waits on is ended.
    void CancelInstall() { FCancelRequested = true; }
    bool Installing() const { return FInstalling; }
    bool Examining() const { return FExamining; }
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // What it listed and the passwords typed into it are forgotten
    // whichever way it closes.
    void FormEnding(int result) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TntFormShow();
    void ExamineQueue();
    void RefreshList();
    void lstFilesClickCheck();
    void polTrAfterTranslate();
    // The controls other than Cancel, disabled while a run or an
    // examination lets events through.
    void LockControls(bool locked);
    void ClearLeftOut();
    bool Busy() const { return FInstalling || FExamining; }

    TModuleInstaller FInstaller;
    QStringList FQueue;
    QStringList FDownloaded;
    QString FLastUrl;
    bool FAutoInstall = false;
    bool FRefreshing = false;
    bool FInstalling = false;
    bool FExamining = false;
    bool FCancelRequested = false;
    // The examination asked for a password: its window stays, with the
    // line of an archive left out, even with nothing listed.
    bool FPasswordAsked = false;
    QString FOpenFilter;
    std::function<void()> FRestart;
    QElapsedTimer FLastEvents;
};
