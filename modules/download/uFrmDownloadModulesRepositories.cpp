/*
 * Lets the user keep a list of module repositories. The list dialog works on its own copy,
 * FRepositories: each button handler changes that copy first, and Refill then rebuilds the visible
 * rows from it, so a row number is also the index into the copy. New and Edit hand one entry to
 * the small details dialog and take it back only when it was accepted. Official entries are shown
 * but can't be edited or deleted. The buttons change nothing in the settings; the load and save
 * functions at the end do that, and they handle the user's own entries only.
 */
#include "modules/download/uFrmDownloadModulesRepositories.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "modules/download/DownloadSettings.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DownloadSettings;

TfrmNewDownloadRepository::TfrmNewDownloadRepository(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmNewDownloadRepository"));
    setWindowTitle(QStringLiteral("Repository details"));
    auto* lblDescr = Named(new QLabel(QStringLiteral("Repository description:"), this), "lblDescr");
    txtDescr = Named(new QLineEdit(this), "txtDescr");
    auto* lblUrl = Named(new QLabel(QStringLiteral("Repository URL:"), this), "lblUrl");
    txtUrl = Named(new QLineEdit(this), "txtUrl");
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);
    // Both fields start empty, so OK stays off until txtChange finds text in each of them.
    cmdOK->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDescr);
    layout->addWidget(txtDescr);
    layout->addWidget(lblUrl);
    layout->addWidget(txtUrl);
    layout->addLayout(buttons);
    // The height comes from the filled layout, so this has to follow the addWidget calls.
    resize(420, sizeHint().height());
    connect(txtDescr, &QLineEdit::textChanged, this, [this] { txtChange(); });
    connect(txtUrl, &QLineEdit::textChanged, this, [this] { txtChange(); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

void TfrmNewDownloadRepository::txtChange() {
    // Text of blanks only counts as empty, which matches the trimming in GetRepository: an
    // accepted entry has neither part blank.
    cmdOK->setEnabled(!txtDescr->text().trimmed().isEmpty() && !txtUrl->text().trimmed().isEmpty());
}

void TfrmNewDownloadRepository::SetRepository(const TDLRepository& repository) {
    // Filling the fields fires textChanged, so OK turns on by itself once both hold text; no extra
    // call is needed.
    txtUrl->setText(repository.URL);
    txtDescr->setText(repository.Description);
}

TDLRepository TfrmNewDownloadRepository::GetRepository() const {
    // A fresh record with just the two typed values, trimmed at both ends; nothing else of an
    // entry given to SetRepository comes back.
    TDLRepository repository;
    repository.URL = txtUrl->text().trimmed();
    repository.Description = txtDescr->text().trimmed();
    return repository;
}

TfrmDownloadModulesRepositories::TfrmDownloadModulesRepositories(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmDownloadModulesRepositories"));
    setWindowTitle(QStringLiteral("Module Repositories"));
    lblRepositories = Named(new QLabel(QStringLiteral("Repositories:"), this), "lblRepositories");
    lst = Named(new QListWidget(this), "lst");
    lst->setUniformItemSizes(true);
    cmdNew = Named(new QPushButton(QStringLiteral("New..."), this), "cmdNew");
    cmdEdit = Named(new QPushButton(QStringLiteral("Edit..."), this), "cmdEdit");
    cmdDelete = Named(new QPushButton(QStringLiteral("Delete..."), this), "cmdDelete");
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);
    auto* side = new QVBoxLayout;
    side->addWidget(cmdNew);
    side->addWidget(cmdEdit);
    side->addWidget(cmdDelete);
    side->addStretch();
    side->addWidget(cmdOK);
    side->addWidget(cmdCancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(lblRepositories, 0, 0);
    layout->addWidget(lst, 1, 0);
    layout->addLayout(side, 1, 1);
    resize(460, 300);
    connect(lst, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(lst, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (lst->row(item) > 0)
            cmdEditClick();
    });
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNewClick(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEditClick(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // With no rows yet there is no current row, so this turns Edit and Delete off at the start.
    UpdateButtons();
}

void TfrmDownloadModulesRepositories::SetRepositories(const TDLRepositories& list) {
    FRepositories = list;
    Refill();
}

void TfrmDownloadModulesRepositories::Refill() {
    // Read before clear(), which drops the selection along with the rows.
    const int current = lst->currentRow();
    lst->clear();
    for (const TDLRepository& repository : std::as_const(FRepositories)) {
        auto* item = new QListWidgetItem(repository.Description, lst);
        if (repository.Official) {
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
        }
        item->setSizeHint(QSize(0, QFontMetrics(lst->font()).height() + 5));
    }
    // Keeps the selection at the same position, or moves it to the new last row. Deleting row 2 of
    // three entries leaves two, so min(2, 1) selects row 1. Without a previous selection, or with
    // an empty list, the result is -1 and nothing is selected.
    lst->setCurrentRow(std::min(current, int(FRepositories.size()) - 1));
    UpdateButtons();
}

void TfrmDownloadModulesRepositories::UpdateButtons() {
    const int row = lst->currentRow();
    // The upper bound matters because the handlers change FRepositories before Refill, so for a
    // moment the widget can have more rows than the list has entries.
    const bool own = row >= 0 && row < FRepositories.size() && !FRepositories[row].Official;
    cmdEdit->setEnabled(own);
    cmdDelete->setEnabled(own);
}

bool TfrmDownloadModulesRepositories::RunDetails(TfrmNewDownloadRepository& dialog) {
    // ShowDetails, when set, takes the place of the modal dialog, and its result decides whether
    // the caller reads the fields.
    return ShowDetails ? ShowDetails(dialog) : dialog.exec() == QDialog::Accepted;
}

void TfrmDownloadModulesRepositories::cmdNewClick() {
    TfrmNewDownloadRepository dialog(this);
    if (!RunDetails(dialog))
        return;
    FRepositories.append(dialog.GetRepository());
    Refill();
    // Refill restores the earlier selection, so the new entry is selected afterwards: a fourth
    // entry gets row 3.
    lst->setCurrentRow(int(FRepositories.size()) - 1);
}

void TfrmDownloadModulesRepositories::cmdEditClick() {
    const int row = lst->currentRow();
    // Repeats the test of UpdateButtons, since a double click gets here without passing through
    // the Edit button.
    if (row < 0 || row >= FRepositories.size() || FRepositories[row].Official)
        return;
    TfrmNewDownloadRepository dialog(this);
    dialog.SetRepository(FRepositories[row]);
    if (!RunDetails(dialog))
        return;
    FRepositories[row] = dialog.GetRepository();
    Refill();
}

void TfrmDownloadModulesRepositories::cmdDeleteClick() {
    const int row = lst->currentRow();
    if (row < 0 || row >= FRepositories.size() || FRepositories[row].Official)
        return;
    TMessageBoxRequest request;
    request.text = FormatMessage(GetMessageText("rc_dlr_delconfirm"), {FRepositories[row].Description});
    request.flags = MB_YESNO | MB_ICONQUESTION;
    request.owner = this;
    // Any answer other than Yes keeps the entry.
    if (ShowMessageBox(request) != IDYES)
        return;
    FRepositories.removeAt(row);
    Refill();
}

TDLRepositories TfrmDownloadModulesRepositories::LoadUserRepositories(TTntCustomIniFile& settings) {
    TDLRepositories list;
    // Entries are numbered from 1, up to 99, and reading ends at the first number whose URL or
    // description is empty. With 1, 2 and 4 stored, only 1 and 2 are loaded.
    for (int n = 1; n <= 99; ++n) {
        TDLRepository repository;
        repository.URL = Config::Read(settings, kRepositoryUrl.For(QString::number(n)));
        repository.Description = Config::Read(settings, kRepositoryDescription.For(QString::number(n)));
        if (repository.URL.isEmpty() || repository.Description.isEmpty())
            break;
        list.append(repository);
    }
    return list;
}

void TfrmDownloadModulesRepositories::SaveUserRepositories(TTntCustomIniFile& settings,
                                                           const TDLRepositories& list) {
    // Clears the old entries first: if three were stored and two remain, the old number 3 would
    // otherwise be loaded again next time.
    settings.EraseSection(RepositoriesSection);
    int n = 0;
    for (const TDLRepository& repository : list) {
        if (repository.Official)
            continue;
        // Counts only the entries written, so skipped official ones leave no gap to stop
        // LoadUserRepositories early: official, A, B is stored as A under 1 and B under 2.
        ++n;
        Config::Write(settings, kRepositoryDescription.For(QString::number(n)), repository.Description);
        Config::Write(settings, kRepositoryUrl.For(QString::number(n)), repository.URL);
    }
}
