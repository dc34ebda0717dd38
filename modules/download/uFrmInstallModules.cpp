#include "modules/download/uFrmInstallModules.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/FormUtils.h"
#include "modules/download/uFrmDownloadFiles.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmInstallModules::TfrmInstallModules(QWidget* owner)
    : TOVForm(owner), FInstaller(*this), FRestart([] { Utils::RestartProgram(); }) {
    setObjectName(QStringLiteral("frmInstallModules"));
    setWindowTitle(QStringLiteral("Install Modules"));
    setAcceptDrops(true);

    txtInstallDir = Named(new QLineEdit(this), "txtInstallDir");
    txtInstallDir->setReadOnly(true);
    lstFiles = Named(new QListWidget(this), "lstFiles");
    lstFiles->setMinimumSize(480, 200);
    lblFiles = Named(new QLabel(this), "lblFiles");
    lblLeftOut = Named(new QLabel(this), "lblLeftOut");
    lblLeftOut->setWordWrap(true);
    lblLeftOut->setTextFormat(Qt::PlainText);
    lblProgress = Named(new QLabel(this), "lblProgress");
    ProgressBar = Named(new QProgressBar(this), "ProgressBar");
    ProgressBar->setTextVisible(false);
    cmdBrowse = Named(new QPushButton(QStringLiteral("Browse from local disk..."), this), "cmdBrowse");
    cmdDownload = Named(new QPushButton(QStringLiteral("Download from url..."), this), "cmdDownload");
    cmdInstallSelected = Named(new QPushButton(QStringLiteral("Install selected modules..."), this), "cmdInstallSelected");
    lblClearList = Named(new QPushButton(QStringLiteral("Clear list"), this), "lblClearList");
    lblClearList->setFlat(true);
    cmdClose = Named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    cmdCancelInstall = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancelInstall");
    // Return installs, wherever the focus is; Escape closes.
    for (QPushButton* button : {cmdBrowse, cmdDownload, lblClearList, cmdClose, cmdCancelInstall})
        button->setAutoDefault(false);
    cmdInstallSelected->setDefault(true);
    auto* lblInstallDir = Named(new QLabel(QStringLiteral("Install location:"), this), "lblInstallDir");
    auto* lblList = Named(new QLabel(QStringLiteral("Files to install:"), this), "lblList");

    auto* commands = new QHBoxLayout;
    commands->addWidget(cmdBrowse);
    commands->addWidget(cmdDownload);
    commands->addStretch(1);
    auto* listHeader = new QHBoxLayout;
    listHeader->addWidget(lblList, 1);
    listHeader->addWidget(lblClearList);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdInstallSelected);
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInstallDir);
    layout->addWidget(txtInstallDir);
    layout->addLayout(commands);
    layout->addLayout(listHeader);
    layout->addWidget(lstFiles, 1);
    layout->addWidget(lblFiles);
    layout->addWidget(lblLeftOut);
    layout->addWidget(lblProgress);
    auto* progress = new QHBoxLayout;
    progress->addWidget(ProgressBar, 1);
    progress->addWidget(cmdCancelInstall);
    layout->addLayout(progress);
    layout->addLayout(bottom);
    lblProgress->hide();
    lblLeftOut->hide();
    ProgressBar->hide();
    cmdCancelInstall->hide();

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowseClick(); });
    connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownloadClick(); });
    connect(cmdInstallSelected, &QPushButton::clicked, this, [this] { cmdInstallSelectedClick(); });
    connect(lblClearList, &QPushButton::clicked, this, [this] { lblClearListClick(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdCancelInstall, &QPushButton::clicked, this, [this] { CancelInstall(); });
    connect(lstFiles, &QListWidget::itemChanged, this, [this] { lstFilesClickCheck(); });

    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { polTrAfterTranslate(); };
    FLastEvents.start();
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmInstallModules::~TfrmInstallModules() = default;

void TfrmInstallModules::polTrAfterTranslate() {
    if (const QString cancel = GetMessageText("rc_SMsgDlgCancel");
        !cancel.isEmpty() && cancel != QLatin1String("..."))
        cmdCancelInstall->setText(cancel);
    FOpenFilter = GetMessageText("rc_instmod_browsefilter_allsupported") +
                  QStringLiteral(" (*.ont *.ot *.nt *.ovm *.zip *.ovzip *.7z *.rar *.gz *.tar *.iso *.rpm *.deb "
                                 "*.cab *.exe);;") +
                  GetMessageText("rc_instmod_filter_ovmods") +
                  QStringLiteral(" (*.ont *.ot *.nt *.ovm);;") + GetMessageText("rc_instmod_filter_allarch") +
                  QStringLiteral(" (*.zip *.ovzip *.7z *.rar *.bz2 *.gz *.tar *.iso *.rpm *.deb *.cab *.exe);;") +
                  GetMessageText("rc_instmod_browsefilter_all") + QStringLiteral(" (*)");
}

// --- Questions ----------------------------------------------------------------------------------

int TfrmInstallModules::Message(const QString& text, int flags) { return AppMessageBox(text, flags, this); }

bool TfrmInstallModules::AskPassword(QString& password) {
    FPasswordAsked = true;
    bool ok = false;
    password = QInputDialog::getText(this, GetMessageText("rc_instmod_passmsgtitle"),
                                     GetMessageText("rc_instmod_passmsg"), QLineEdit::Password, QString(), &ok);
    return ok;
}

void TfrmInstallModules::ShowExtracting(const QString& text) {
    lblProgress->setText(text);
    lblProgress->setVisible(!text.isEmpty());
    ProgressBar->setVisible(!text.isEmpty());
    cmdCancelInstall->setVisible(!text.isEmpty());
    ProgressBar->setValue(0);
}

void TfrmInstallModules::ShowReading(const QString& text) {
    // No range: the bar shows that something goes on.
    ProgressBar->setRange(0, text.isEmpty() ? 1 : 0);
    lblProgress->setText(text);
    lblProgress->setVisible(!text.isEmpty());
    ProgressBar->setVisible(!text.isEmpty());
    cmdCancelInstall->setVisible(!text.isEmpty());
}

bool TfrmInstallModules::Progress(bool total, int64_t bytes) {
    // The bar counts in kilobytes, so entries past 2 GB fit its range.
    const int value = int(std::min<int64_t>(bytes / 1024, INT32_MAX));
    if (total)
        ProgressBar->setMaximum(std::max(value, 1));
    else
        ProgressBar->setValue(std::min(value, ProgressBar->maximum()));
    // Events are let through a few times a second: the bar repaints and
    // Cancel is heard; the rest of the window is disabled meanwhile.
    if (FLastEvents.elapsed() >= 50)
        return Waiting();
    return !FCancelRequested;
}

bool TfrmInstallModules::Waiting() {
    // Not paced a second time here: the reading asks every 50 ms from the
    // start of its last wait, and a pace of this window's own, counted
    // from the end of its last let-through, let only every other one
    // through (a reading of 20,000 entries painted once, late, and never
    // heard its Cancel).
    QApplication::processEvents();
    FLastEvents.restart();
    return !FCancelRequested;
}

void TfrmInstallModules::LeftOut(const QString& archive) {
    const QString line = FormatMessage(GetMessageText("rc_instmod_nopassword"), {archive});
    lblLeftOut->setText(lblLeftOut->text().isEmpty() ? line : lblLeftOut->text() + u'\n' + line);
    lblLeftOut->show();
}

void TfrmInstallModules::ClearLeftOut() {
    lblLeftOut->clear();
    lblLeftOut->hide();
}

// Closing (Close, Esc, the close box) while a run installs or files are
// examined stops it first; the window stays open until it has stopped.
void TfrmInstallModules::reject() {
    if (Busy()) {
        CancelInstall();
        return;
    }
    TOVForm::reject();
}

// --- The list -----------------------------------------------------------------------------------

void TfrmInstallModules::RefreshList() {
    FRefreshing = true;
    lstFiles->clear();
    for (const TInstallEntry& entry : FInstaller.Entries()) {
        auto* item = new QListWidgetItem(entry.Caption, lstFiles);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
    }
    FRefreshing = false;
    lstFilesClickCheck();
}

void TfrmInstallModules::lstFilesClickCheck() {
    if (FRefreshing)
        return;
    std::vector<TInstallEntry>& entries = FInstaller.Entries();
    for (int i = 0; i < lstFiles->count() && i < int(entries.size()); ++i)
        entries[size_t(i)].Checked = lstFiles->item(i)->checkState() == Qt::Checked;
    // One module has a form of its own.
    const char* const key = entries.size() == 1 ? "rc_instmod_lblfiles_one" : "rc_instmod_lblfiles";
    lblFiles->setText(entries.empty()
                          ? QString()
                          : FormatMessage(GetMessageText(key), {QString::number(entries.size()),
                                                                QString::number(FInstaller.CheckedCount())}));
    cmdInstallSelected->setEnabled(!entries.empty());
}

void TfrmInstallModules::LockControls(bool locked) {
    for (QWidget* widget : std::initializer_list<QWidget*>{lstFiles, cmdBrowse, cmdDownload,
                                                           cmdInstallSelected, lblClearList, cmdClose})
        widget->setEnabled(!locked);
}

void TfrmInstallModules::ExamineFiles(const QStringList& paths) {
    if (Busy())
        return;
    // An outside program that reads an archive is waited on with the
    // window's events let through (Progress): it paints, and Cancel,
    // Escape or closing it end the program.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FExamining = true;
    FCancelRequested = false;
    FPasswordAsked = false;
    ClearLeftOut();
    LockControls(true);
    struct TUnlock {
        TfrmInstallModules& Form;
        ~TUnlock() {
            Form.FExamining = false;
            Form.LockControls(false);
            Form.ShowReading(QString());
            QApplication::restoreOverrideCursor();
        }
    };
    {
        const TUnlock unlock{*this};
        FInstaller.ExamineFiles(paths);
    }
    RefreshList();
    // Files handed in meanwhile wait for the examination's end.
    if (!FQueue.isEmpty())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !Busy())
                ExamineQueue();
        });
    if (FAutoInstall && !FInstaller.Entries().empty())
        cmdInstallSelectedClick();
}

void TfrmInstallModules::lblClearListClick() {
    FInstaller.Clear();
    RefreshList();
}

void TfrmInstallModules::AddFile(const QString& path) {
    FQueue.append(path);
    // A file handed in while a run installs or files are examined waits
    // for its end: the list is not changed under it.
    if (isVisible() && !Busy())
        ExamineQueue();
}

void TfrmInstallModules::ExamineQueue() {
    if (Busy())
        return;
    const QStringList queue = FQueue;
    FQueue.clear();
    ExamineFiles(queue);
}

// --- Commands -----------------------------------------------------------------------------------

void TfrmInstallModules::cmdInstallSelectedClick() {
    if (Busy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FInstalling = true;
    FCancelRequested = false;
    ClearLeftOut();
    LockControls(true);
    TModuleInstaller::TRunResult run;
    try {
        run = FInstaller.InstallSelected(FAutoInstall);
    } catch (...) {
        FInstalling = false;
        LockControls(false);
        QApplication::restoreOverrideCursor();
        throw;
    }
    FInstalling = false;
    LockControls(false);
    QApplication::restoreOverrideCursor();
    if (!FQueue.isEmpty())
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                ExamineQueue();
        });
    // A cancelled run took back what it wrote: the list stays to choose
    // from again.
    if (run.Cancelled)
        return;
    if (run.Installed > 0) {
        QString text = FormatMessage(GetMessageText("rc_instmod_instsuccess"), {QString::number(run.Installed)});
        if (run.Deferred)
            text += GetMessageText("rc_instmod_instsuccess_more");
        text += GetMessageText("rc_instmod_askrestart");
        if (Message(text, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            hide();
            if (FRestart)
                FRestart();
            done(QDialog::Accepted);
            return;
        }
    }
    // An archive left out for its password stays listed, checked, to try
    // again; what the run went through is unchecked.
    if (!run.LeftOut.isEmpty()) {
        for (TInstallEntry& entry : FInstaller.Entries())
            entry.Checked = entry.Extract && run.LeftOut.contains(entry.Extract->ArchiveFile);
        RefreshList();
        return;
    }
    close();
}

void TfrmInstallModules::cmdBrowseClick() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), QString(), FOpenFilter, nullptr, QFileDialog::ReadOnly);
    if (!files.isEmpty())
        ExamineFiles(files);
}

void TfrmInstallModules::cmdDownloadClick() {
    for (;;) {
        bool ok = false;
        const QString url = QInputDialog::getText(this, QStringLiteral("Orvanto"), GetMessageText("rc_instmod_enterurl"),
                                                  QLineEdit::Normal, FLastUrl, &ok);
        if (!ok)
            return;
        FLastUrl = url;
        TfrmDownloadFiles download;
        TDownloadFileInfo file;
        file.Title = QStringLiteral("...");
        file.Url = QString::fromStdString(GlobalUtils::URLDecode(url.toStdString()));
        const TDownloadFileInfos result = download.Run({file}, false);
        bool examined = false;
        if (result.size() == 1 && !result[0].ResultPath.isEmpty()) {
            const QFileInfo arrived(result[0].ResultPath);
            if (arrived.isFile() && arrived.size() > 0) {
                ExamineFiles({arrived.absoluteFilePath()});
                examined = true;
            }
            if (arrived.exists())
                FDownloaded.append(arrived.absoluteFilePath());
        }
        if (examined)
            return;
        AppMessageBox(GetMessageText("rc_instmod_invalidurl"), MB_OK);
    }
}

// --- Life ---------------------------------------------------------------------------------------

void TfrmInstallModules::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    if (!event->spontaneous())
        TntFormShow();
}

void TfrmInstallModules::TntFormShow() {
    ClearLeftOut();
    FInstaller.ForgetPasswords();
    FInstaller.Clear();
    RefreshList();
    FInstaller.SetInstallLocation(GetCommonDataFolder());
    txtInstallDir->setText(FInstaller.InstallLocation());
    cmdInstallSelected->setEnabled(false);
    // Files handed in before the window opened: examined once it shows, and
    // a window that found nothing in them and asked nothing closes again
    // (what it found wrong was said in boxes). One that asked for a
    // password stays, with the line of an archive whose password was not
    // given, as after a run or a file added to the open window. A file
    // handed in meanwhile may have started the examination already (this
    // step then runs inside it, with its events let through): it is left to
    // its end, not closed, which would cancel it.
    if (!FQueue.isEmpty())
        QTimer::singleShot(0, this, [this] {
            ExamineQueue();
            if (!Busy() && FQueue.isEmpty() && FInstaller.Entries().empty() && !FPasswordAsked)
                close();
        });
}

void TfrmInstallModules::FormEnding(int result) {
    FInstaller.Clear();
    FInstaller.ForgetPasswords();
    RefreshList();
    TOVForm::FormEnding(result);
}

void TfrmInstallModules::hideEvent(QHideEvent* event) {
    TOVForm::hideEvent(event);
    if (event->spontaneous())
        return;
    FAutoInstall = false;
    for (const QString& file : FDownloaded)
        QFile::remove(file);
    FDownloaded.clear();
}

void TfrmInstallModules::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmInstallModules::dropEvent(QDropEvent* event) {
    if (Busy()) {
        event->ignore();
        return;
    }
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files.append(url.toLocalFile());
    event->acceptProposedAction();
    if (!files.isEmpty())
        ExamineFiles(files);
}
