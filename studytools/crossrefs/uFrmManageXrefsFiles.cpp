/*
 * Keeps one dialog that lists the files of the user's cross-reference sets and passes additions
 * and removals on to the user data manager. EnsureCreated makes the window on first use, and each
 * showing runs Prepare, which appends the files the store reports and the list lacks. A row
 * carries its path in Qt::UserRole, and comparisons and store calls use that stored path rather
 * than the text shown. Adding and stopping change the store first and the row afterwards, so a
 * store call that throws leaves the list as it was.
 */
#include "studytools/crossrefs/uFrmManageXrefsFiles.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/uUtilsUI.h"
#include "store/TUserDataManager.h"
#include "studytools/crossrefs/XrefRules.h"
#include "studytools/crossrefs/XrefSets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Turns null by itself when the owner destroys the dialog, so EnsureCreated never hands out a dead
// window and the exit routine has nothing left to delete.
QPointer<TfrmManageXrefsFiles> ManageFilesInstance;
} // namespace

TfrmManageXrefsFiles::TfrmManageXrefsFiles(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmManageXrefsFiles"));
    setWindowTitle(QStringLiteral("Manage cross-references files"));
    resize(520, 300);
    setSizeGripEnabled(true);

    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setItemDelegate(new TPathEllipsisDelegate(lstFiles));
    ShowPathOnDoubleClick(lstFiles);
    cmdAdd = new QPushButton(QStringLiteral("Add new file..."), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdStop = new QPushButton(QStringLiteral("Stop using file..."), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    // A new list has no current row; the currentRowChanged handler below enables the button once
    // there is one.
    cmdStop->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdStop);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lstFiles, 1);
    layout->addLayout(buttons);

    connect(lstFiles, &QListWidget::currentRowChanged, this,
            [this](int row) { cmdStop->setEnabled(row >= 0); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddFile(); });
    connect(cmdStop, &QPushButton::clicked, this, &TfrmManageXrefsFiles::StopUsingSelected);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    // Comes last so that the widgets and their object names exist when Translate runs.
    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmManageXrefsFiles::~TfrmManageXrefsFiles() = default;

TfrmManageXrefsFiles& TfrmManageXrefsFiles::EnsureCreated() {
    if (!ManageFilesInstance) {
        const Utils::TWaitCursor wait;
        ManageFilesInstance = new TfrmManageXrefsFiles(ApplicationMainForm());
        // Runs while the application object is being destroyed, so a dialog still alive then goes
        // before Qt itself does. If the owner has already deleted it, the pointer is null and the
        // delete does nothing.
        qAddPostRoutine([] { delete ManageFilesInstance.data(); });
    }
    return *ManageFilesInstance;
}

void TfrmManageXrefsFiles::showEvent(QShowEvent* event) {
    Prepare();
    TOVForm::showEvent(event);
}

void TfrmManageXrefsFiles::Prepare() {
    for (const QString& path : UserXrefFiles(UserDataManager())) {
        bool listed = false;
        // The stored path is compared, since the shown text has native separators: on Windows
        // "C:/a/x.ovm" is shown as "C:\a\x.ovm" and would not match.
        for (int row = 0; row < lstFiles->count() && !listed; ++row)
            listed = lstFiles->item(row)->data(Qt::UserRole).toString() == path;
        if (listed)
            continue;
        auto* item = new QListWidgetItem(QDir::toNativeSeparators(path), lstFiles);
        item->setData(Qt::UserRole, path);
    }
    cmdStop->setEnabled(lstFiles->currentRow() >= 0);
}

bool TfrmManageXrefsFiles::AddFile() {
    const QString chosen =
        ChooseXrefFile(this, {false, XrefFilesFilter(true), QStringLiteral("xrefs.ovm"), {}});
    // An empty string means that no file was chosen; it must not reach the overload, where
    // absoluteFilePath would be asked to resolve it.
    return !chosen.isEmpty() && AddFile(chosen);
}

bool TfrmManageXrefsFiles::AddFile(const QString& chosen) {
    // Made absolute so that a relative spelling of a listed file matches its row; a file already
    // listed is refused without a message.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    for (int row = 0; row < lstFiles->count(); ++row)
        if (lstFiles->item(row)->data(Qt::UserRole).toString() == path)
            return false;
    // A missing path or a folder is ruled out first, so IsXrefsFile is asked only about an
    // existing file.
    if (!QFileInfo(path).isFile() || !TUserDataManager::IsXrefsFile(path)) {
        AppMessageBox(FormatMessage(GetMessageText("rc_xref_invalid_file"), {QDir::toNativeSeparators(path)}),
                      MB_ICONWARNING, this);
        return false;
    }
    TUserDataManager* manager = UserDataManager();
    if (!manager)
        return false;
    try {
        manager->AddXrefsFile(path, true);
    } catch (const std::exception& e) {
        AppMessageBox(GetMessageText("rc_xrefs_op_failed") + QString::fromUtf8(e.what()), MB_ICONERROR, this);
        return false;
    }
    // The row is made only after the store took the file, so a failed call adds no entry.
    auto* item = new QListWidgetItem(QDir::toNativeSeparators(path), lstFiles);
    item->setData(Qt::UserRole, path);
    return true;
}

bool TfrmManageXrefsFiles::StopUsingSelected() {
    QListWidgetItem* item = lstFiles->currentItem();
    if (!item)
        return false;
    // Copied out of the item because the row is deleted further down.
    const QString path = item->data(Qt::UserRole).toString();
    const QString userFolder = GetUserDataFolder();
    // Files in the user data folder cannot be dropped from use; the message names that folder.
    if (IsFileInFolder(path, userFolder)) {
        AppMessageBox(FormatMessage(GetMessageText("rc_xref_cannot_stop_using"),
                                    {QDir::toNativeSeparators(userFolder)}),
                      MB_ICONWARNING, this);
        return false;
    }
    // Cancel is the default button, so pressing Enter by habit changes nothing.
    if (AppMessageBox(
            FormatMessage(GetMessageText("rc_xref_stop_using_confirm"), {QDir::toNativeSeparators(path)}),
            MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, this) != IDOK)
        return false;
    if (TUserDataManager* manager = UserDataManager()) {
        try {
            manager->RemoveXrefsFile(path);
        } catch (const std::exception& e) {
            AppMessageBox(GetMessageText("rc_xrefs_op_failed") + QString::fromUtf8(e.what()), MB_ICONERROR,
                          this);
            return false;
        }
    }
    // Deleting a QListWidgetItem also takes it out of its list. The current row may move to a
    // neighbour, so the button is set again from the row that results.
    delete item;
    cmdStop->setEnabled(lstFiles->currentRow() >= 0);
    return true;
}
