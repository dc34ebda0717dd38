/*
 * Runs one transfer at a time through a chain of callbacks. StartDownload sets up a component for
 * the file at FIndex; its OnDoneFile leads to FileDone and NextFile, its OnError to DownloadFailed
 * and the question, and either may call StartDownload again. FIndex is the cursor they share, and
 * a value equal to the list's size means that no file is current. The chain ends in Finish, which
 * closes the dialog, and Run then returns FFiles with what the callbacks wrote into it.
 */
#include "modules/download/uFrmDownloadFiles.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "platform/http/HTTPGet.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

namespace {

class TTimerTicker final : public TDownloadTicker {
public:
    void Start(std::function<void()> tick) override {
        // Drops the connection of the last Start. Without this the second file would tick twice a
        // second, the third three times.
        FTimer.disconnect();
        QObject::connect(&FTimer, &QTimer::timeout, std::move(tick));
        FTimer.start(1000);
    }
    void Stop() override { FTimer.stop(); }
    bool Running() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

// A long title or address is cut with an ellipsis at its end.
void SetElided(QLabel* label, const QString& text) {
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
}

} // namespace

TfrmDownloadFiles::TfrmDownloadFiles(QWidget* owner)
    : TOVForm(owner), FTicker(std::make_unique<TTimerTicker>()), FTempFolder(GlobalUtils::GetTempFolder()),
      FDraw([] { return QRandomGenerator::global()->bounded(2000000000u); }) {
    setObjectName(QStringLiteral("frmDownloadFiles"));
    setWindowTitle(QStringLiteral("Download files"));
    // A fixed dialog without a close box: Cancel is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblTitle = Named(new QLabel(QStringLiteral("Title:"), this), "lblTitle");
    lblTitle2 = Named(new QLabel(this), "lblTitle2");
    lblURL = Named(new QLabel(QStringLiteral("URL:"), this), "lblURL");
    lblUrl2 = Named(new QLabel(this), "lblUrl2");
    lblFileSize = Named(new QLabel(QStringLiteral("File size:"), this), "lblFileSize");
    lblFileSize2 = Named(new QLabel(QStringLiteral("-"), this), "lblFileSize2");
    lblDownloaded = Named(new QLabel(QStringLiteral("Downloaded:"), this), "lblDownloaded");
    lblDownloaded2 = Named(new QLabel(QStringLiteral("-"), this), "lblDownloaded2");
    lblSpeed = Named(new QLabel(QStringLiteral("Speed:"), this), "lblSpeed");
    lblSpeed2 = Named(new QLabel(QStringLiteral("-"), this), "lblSpeed2");
    prg = Named(new QProgressBar(this), "prg");
    prg->setTextVisible(false);
    lblDownloading = Named(new QLabel(QStringLiteral("Downloading files..."), this), "lblDownloading");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel download(s)"), this), "cmdCancel");
    cmdCancel->setDefault(true);
    for (QLabel* value : {lblTitle2, lblUrl2}) {
        // SetElided cuts texts to this width, and the window, sized by its layout, does not jump
        // from one title to the next.
        value->setFixedWidth(360);
        // Titles and addresses come from the caller; QLabel would otherwise take text that looks
        // like markup for rich text.
        value->setTextFormat(Qt::PlainText);
    }

    auto* grid = new QGridLayout;
    const QList<std::pair<QLabel*, QLabel*>> rows = {{lblTitle, lblTitle2}, {lblURL, lblUrl2},
                                                     {lblFileSize, lblFileSize2}, {lblDownloaded, lblDownloaded2},
                                                     {lblSpeed, lblSpeed2}};
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(rows[row].first, row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    grid->setColumnStretch(1, 1);
    auto* pnlGridBottom = Named(new QWidget(this), "pnlGridBottom");
    auto* bottom = new QHBoxLayout(pnlGridBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(lblDownloading, 1);
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(prg);
    layout->addWidget(pnlGridBottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });

    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    ResetProgress();
}

TfrmDownloadFiles::~TfrmDownloadFiles() = default;

void TfrmDownloadFiles::SetTicker(std::unique_ptr<TDownloadTicker> ticker) { FTicker = std::move(ticker); }

TDownloadFileInfos TfrmDownloadFiles::Run(const TDownloadFileInfos& files, bool compact) {
    FFiles = files;
    FFinished = false;
    if (compact)
        ApplyCompactLayout();
    if (!FFiles.isEmpty())
        StartDownload(0);
    // A chain that ended inside StartDownload has already called done(); an exec() begun after
    // that would wait with nothing left to close it.
    if (!FFinished)
        exec();
    return FFiles;
}

void TfrmDownloadFiles::ApplyCompactLayout() {
    lblTitle->hide();
    lblURL->hide();
    // Relies on the constructor adding the grid as the outer layout's first item. The title then
    // moves from cell (0, 1) to span both columns, and its fixed width is lifted so that it can
    // fill them.
    auto* grid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    grid->removeWidget(lblTitle2);
    grid->addWidget(lblTitle2, 0, 0, 1, 2);
    lblTitle2->setMinimumWidth(0);
    lblTitle2->setMaximumWidth(QWIDGETSIZE_MAX);
    QFont font = lblTitle2->font();
    font.setPointSize(10);
    lblTitle2->setFont(font);
}

void TfrmDownloadFiles::ResetProgress() {
    FSpeed.Reset();
    lblDownloaded2->setText(QStringLiteral("-"));
    lblSpeed2->setText(QStringLiteral("-"));
    lblDownloading->clear();
    // Progress leaves a maximum of 0 for a file of unknown size, which shows as busy; 100 and 0
    // bring back an empty bar.
    prg->setMaximum(100);
    prg->setValue(0);
    if (FTicker)
        FTicker->Stop();
}

void TfrmDownloadFiles::StartDownload(int index) {
    FIndex = index;
    if (index < 0 || index >= FFiles.size())
        return;
    const TDownloadFileInfo& file = FFiles[index];
    SetElided(lblTitle2, file.Title);
    SetElided(lblUrl2, file.Url);
    lblUrl2->setToolTip(file.Url);
    if (FHttp) {
        // The callbacks go before Cancel, so that the old component cannot report a failure or a
        // finished file that would be taken for the one at the new index.
        FHttp->OnDoneString = nullptr;
        FHttp->OnError = nullptr;
        FHttp->OnDoneFile = nullptr;
        FHttp->Cancel();
    }
    // A new component per file and per retry; the window owns them all.
    FHttp = new THTTPGet(this);
    FHttp->OnError = [this](THTTPGet*) { DownloadFailed(); };
    FHttp->OnDoneFile = [this](THTTPGet*, const QString& name, int64_t) { FileDone(name); };
    FHttp->OnProgress = [this](THTTPGet*, int64_t total, int64_t readed) { Progress(total, readed); };
    FHttp->SetURL(file.Url.toStdString());
    FHttp->SetCertificateAuthorities(FCertificateAuthorities);
    try {
        FHttp->SetFileName(DownloadFiles::TargetPath(FTempFolder, DownloadFiles::FileNameFromUrl(file.Url), FDraw));
    } catch (const EFileError& e) {
        DebugLog(QString::fromUtf8(e.what()));
        // The question of a failed download follows, as for any failure.
        QTimer::singleShot(0, this, [this, http = FHttp] {
            // The event loop runs this later. If a new component has taken over by then, the
            // failure is no longer current. After a cancel FIndex is past the end and
            // DownloadFailed returns before asking.
            if (http == FHttp)
                DownloadFailed();
        });
        return;
    }
    FHttp->DownloadToFile();
    // Has to come before the caption and the ticker, since it clears the one and stops the other.
    ResetProgress();
    lblDownloading->setText(FormatMessage(GetMessageText("rc_dlf_downloading"),
                                          {QString::number(index + 1), QString::number(FFiles.size())}));
    FTicker->Start([this] { SpeedTick(); });
}

void TfrmDownloadFiles::Progress(int64_t total, int64_t readed) {
    if (total > 0) {
        lblFileSize2->setText(DownloadFiles::FileSizeText(total));
        lblDownloaded2->setText(DownloadFiles::DownloadedText(readed, total));
        if (readed == total)
            FTicker->Stop();
    }
    FSpeed.Progress(readed);
    // The bar counts in kilobytes when the size is beyond an int; without a
    // size (0) it shows that it is busy.
    const int shift = total > INT32_MAX || readed > INT32_MAX ? 10 : 0;
    // For example, 3000000000 bytes are beyond an int, so the shift of 10 gives a maximum of
    // 2929687. The value is held to the total, so an unknown size gives 0 for both.
    prg->setMaximum(int(total >> shift));
    prg->setValue(int(std::min(readed, total) >> shift));
}

void TfrmDownloadFiles::SpeedTick() {
    FSpeed.Tick();
    lblSpeed2->setText(FSpeed.Text());
    lblSpeed2->repaint();
}

void TfrmDownloadFiles::FileDone(const QString& fileName) {
    // An empty text means accepted. A refused file is deleted and handled as a failed transfer, so
    // it can be retried; ResultPath is set only for a file that passed.
    const QString wrong = DownloadFiles::CheckArrivedFile(fileName, FFiles[FIndex]);
    if (!wrong.isEmpty()) {
        DebugLog(wrong);
        QFile::remove(fileName);
        DownloadFailed();
        return;
    }
    FFiles[FIndex].ResultPath = fileName;
    ResetProgress();
    NextFile();
}

void TfrmDownloadFiles::NextFile() {
    if (FIndex + 1 >= FFiles.size()) {
        FIndex = int(FFiles.size());
        Finish();
        return;
    }
    StartDownload(FIndex + 1);
}

void TfrmDownloadFiles::DownloadFailed() {
    // value() tolerates an index outside the list, which is tested only below. A file refused by
    // FileDone was already logged there.
    if (FHttp && !FHttp->ErrorText().isEmpty())
        DebugLog(QStringLiteral("Download of %1 failed: %2").arg(FFiles.value(FIndex).Url, FHttp->ErrorText()));
    ResetProgress();
    if (FIndex < 0 || FIndex >= FFiles.size())
        return;
    const QString question = FormatMessage(GetMessageText("rc_dlf_err"), {FFiles[FIndex].Title});
    switch (AppMessageBox(question, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONERROR, this)) {
    case IDRETRY:
        StartDownload(FIndex);
        break;
    case IDIGNORE:
        NextFile();
        break;
    default: // Abort
        DeleteDownloadedFiles();
        Finish();
    }
}

void TfrmDownloadFiles::cmdCancelClick() {
    if (FFinished)
        return;
    // Only a transfer held here is let go again when the answer is No.
    const bool running = FHttp && FHttp->Busy();
    if (running)
        FHttp->Pause();
    if (AppMessageBox(GetMessageText("rc_dlf_cancel"), MB_YESNO | MB_ICONQUESTION, this) != IDYES) {
        if (running && FHttp)
            FHttp->Resume();
        return;
    }
    // Past the end, so a failure that still arrives finds no file to ask about.
    FIndex = int(FFiles.size());
    if (FHttp) {
        FHttp->OnError = nullptr;
        FHttp->OnDoneFile = nullptr;
        FHttp->Cancel();
        // Releases the Pause above only after cancelling and with the callbacks gone, so nothing
        // can go on to the next file.
        FHttp->Resume();
    }
    ResetProgress();
    DeleteDownloadedFiles();
    Finish();
}

void TfrmDownloadFiles::reject() { cmdCancelClick(); }

void TfrmDownloadFiles::DeleteDownloadedFiles() {
    for (TDownloadFileInfo& file : FFiles) {
        if (file.ResultPath.isEmpty())
            continue;
        QFile::remove(file.ResultPath);
        file.ResultPath.clear();
    }
}

// Accepted is the result even after Abort or Cancel: Run ignores it, and the cleared paths tell
// the outcome.
void TfrmDownloadFiles::Finish() {
    FFinished = true;
    FTicker->Stop();
    done(QDialog::Accepted);
}
