#pragma once
// TfrmDownloadFiles ("Download files"): downloads a list of files one after
// another into the user's temporary folder, showing the current file's
// title, address, size, progress and speed, and hands the list back with
// the local path of each file that arrived. A failed file asks Abort, Retry
// or Ignore; Cancel asks first and holds the transfer meanwhile. After Abort
// or a confirmed cancel the files that had arrived are deleted and their
// paths cleared, so no caller is handed a file that is gone.

#include "foundation/ui/ovForms.h"
#include "modules/download/DownloadFilesRules.h"

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class THTTPGet;

// The one-second tick of the speed; tests tick it by hand.
class TDownloadTicker {
public:
    virtual ~TDownloadTicker() = default;
    virtual void Start(std::function<void()> tick) = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
};

class TfrmDownloadFiles : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmDownloadFiles(QWidget* owner = nullptr);
    ~TfrmDownloadFiles() override;

    // Runs the window modally over the files; the list back, in the same
    // order and length, with the result paths.
    TDownloadFileInfos Run(const TDownloadFileInfos& files, bool compact);

    // Before Run: the tick of the speed (default a timer), where files go
    // (default the user's temporary folder), the draw of folder numbers,
    // certificates trusted besides the system's.
    void SetTicker(std::unique_ptr<TDownloadTicker> ticker);
    void SetTempFolder(const QString& folder) { FTempFolder = folder; }
    void SetDraw(std::function<uint32_t()> draw) { FDraw = std::move(draw); }
    void SetCertificateAuthorities(const QString& file) { FCertificateAuthorities = file; }

    int CurrentIndex() const { return FIndex; }
    // The component of the current file (none before the first).
    THTTPGet* Transfer() const { return FHttp; }

    QLabel* lblTitle;
    QLabel* lblTitle2;
    QLabel* lblURL;
    QLabel* lblUrl2;
    QLabel* lblFileSize;
    QLabel* lblFileSize2;
    QLabel* lblDownloaded;
    QLabel* lblDownloaded2;
    QLabel* lblSpeed;
    QLabel* lblSpeed2;
    QProgressBar* prg;
    QLabel* lblDownloading;
    QPushButton* cmdCancel;

    void cmdCancelClick();
    // Escape: as Cancel.
    void reject() override;

private:
    void ApplyCompactLayout();
    void ResetProgress();
    void StartDownload(int index);
    void NextFile();
    void FileDone(const QString& fileName);
    void DownloadFailed();
    void Progress(int64_t total, int64_t readed);
    void SpeedTick();
    void DeleteDownloadedFiles();
    void Finish();

    TDownloadFileInfos FFiles;
    int FIndex = -1;
    THTTPGet* FHttp = nullptr;
    TDownloadSpeed FSpeed;
    std::unique_ptr<TDownloadTicker> FTicker;
    QString FTempFolder;
    QString FCertificateAuthorities;
    std::function<uint32_t()> FDraw;
    bool FFinished = false;
};
