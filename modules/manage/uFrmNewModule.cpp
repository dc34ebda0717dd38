/*
 * Collects the kind, texts and target file of a new module in a dialog, and makes that module in a
 * separate function. Typing proposes a path through UpdatePath until the user browses for a file;
 * from then on FCustomPath keeps the chosen path, and a click on the path returns to the proposal.
 * Each change of title, abbreviation or kind ends in UpdateOK, which decides whether OK is
 * enabled. exec() resets the dialog before showing it, so one instance can be run again.
 * CreateUserModuleFile reads nothing from the dialog; its caller passes the collected values as
 * arguments.
 */
#include "modules/manage/uFrmNewModule.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/PathLabel.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TFileManager.h"
#include "studytools/readingplans/ReadingPlansSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ModuleManageRules;

namespace {

bool FolderExists(const QString& folder) {
    return QFileInfo(folder).isDir();
}

// The result has forward slashes and ends in one, so a file name can be appended directly, as
// cmdBrowseClick does.
QString UserFolder() {
    QString folder = QDir::fromNativeSeparators(GetUserDataFolder());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Reads the file manager's list anew at each call, so the browse loop works with the roots as they
// are at that moment.
QStringList ScannedFolders() {
    QStringList roots;
    const TTntStringList& list = TFileManager::GetSearchRoots();
    for (int i = 0; i < list.Count(); ++i)
        roots << list[i];
    return roots;
}

} // namespace

TfrmNewModule::TfrmNewModule(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmNewModule"));
    setWindowTitle(QStringLiteral("Create new module"));
    optCmt = Named(new QRadioButton(QStringLiteral("Co&mmentary"), this), "optCmt");
    optDct = Named(new QRadioButton(QStringLiteral("&Dictionary"), this), "optDct");
    optBk = Named(new QRadioButton(QStringLiteral("Generic &book"), this), "optBk");
    optMap = Named(new QRadioButton(QStringLiteral("&Map or images"), this), "optMap");
    optCmt->setChecked(true);
    auto* lblAbbrev = Named(new QLabel(QStringLiteral("&Abbreviation:"), this), "lblAbbrev");
    auto* lblTitle = Named(new QLabel(QStringLiteral("&Title:"), this), "lblTitle");
    auto* lblDescr = Named(new QLabel(QStringLiteral("De&scription:"), this), "lblDescr");
    txtAbbrev = Named(new QLineEdit(this), "txtAbbrev");
    txtTitle = Named(new QLineEdit(this), "txtTitle");
    txtDescr = Named(new QLineEdit(this), "txtDescr");
    lblAbbrev->setBuddy(txtAbbrev);
    lblTitle->setBuddy(txtTitle);
    lblDescr->setBuddy(txtDescr);
    lblPath = Named(new QLabel(QStringLiteral("<a href=\"#\">Path:</a>"), this), "lblPath");
    lblPath->setTextFormat(Qt::RichText);
    lblPathShow = Named(new TPathLabel(this), "lblPathShow");
    lblPathShow->setText(QStringLiteral("..."));
    lblPathTip =
        Named(new QLabel(QStringLiteral("(click on Path to reset to default path)"), this), "lblPathTip");
    // Greyed while the path is only a proposal, since there is nothing to reset; cmdBrowseClick
    // enables it.
    lblPathTip->setEnabled(false);
    cmdBrowse = Named(new QPushButton(QStringLiteral("..."), this), "cmdBrowse");
    cmdBrowse->setFixedWidth(32);
    cmdOK = Named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);

    auto* kinds = new QGroupBox(this);
    auto* kindLayout = new QGridLayout(kinds);
    kindLayout->addWidget(optCmt, 0, 0);
    kindLayout->addWidget(optDct, 0, 1);
    kindLayout->addWidget(optBk, 1, 0);
    kindLayout->addWidget(optMap, 1, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(lblAbbrev, 0, 0);
    fields->addWidget(txtAbbrev, 0, 1, 1, 2);
    fields->addWidget(lblTitle, 1, 0);
    fields->addWidget(txtTitle, 1, 1, 1, 2);
    fields->addWidget(lblDescr, 2, 0);
    fields->addWidget(txtDescr, 2, 1, 1, 2);
    fields->addWidget(lblPath, 3, 0, Qt::AlignTop);
    fields->addWidget(lblPathShow, 3, 1);
    fields->addWidget(cmdBrowse, 3, 2, Qt::AlignTop);
    fields->addWidget(lblPathTip, 4, 1, 1, 2);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kinds);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, sizeHint().height());

    // clicked comes from the user's clicks and not from setChecked, which is why SetKind has to
    // call KindClick itself.
    for (QRadioButton* option : {optCmt, optDct, optBk, optMap})
        connect(option, &QRadioButton::clicked, this, [this] { KindClick(); });
    // The description has no connection here because neither the proposed path nor the OK check
    // uses it.
    connect(txtTitle, &QLineEdit::textChanged, this, [this] { UpdatePath(); });
    connect(txtAbbrev, &QLineEdit::textChanged, this, [this] { UpdatePath(); });
    connect(lblPath, &QLabel::linkActivated, this, [this] { lblPathClick(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowseClick(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    lblPathShow->installEventFilter(this);

    AskFile = [this](const QString& folder, const QString& fileName) {
        QFileDialog dialog(this, QString(), folder, QStringLiteral("Orvanto (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("ovm"));
        // The dialog's own overwrite question is off because cmdBrowseClick refuses an existing
        // file outright.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        // An accepted dialog without a selected file counts as cancelled, so callers test only for
        // an empty string.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    SearchRoots = ScannedFolders;

    // Translation has to come before the hints are copied below, or the edit fields would keep the
    // labels' earlier hints.
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // The labels' hints serve their controls.
    txtAbbrev->setToolTip(lblAbbrev->toolTip());
    txtTitle->setToolTip(lblTitle->toolTip());
    txtDescr->setToolTip(lblDescr->toolTip());
    lblPathShow->setToolTip(lblPath->toolTip());
    Prepare();
}

// Makes a mouse release on the shown path act like the "Path:" link. The event is still passed on,
// so the label handles it as usual.
bool TfrmNewModule::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblPathShow && event->type() == QEvent::MouseButtonRelease)
        lblPathClick();
    return TOVForm::eventFilter(watched, event);
}

// The flag is cleared first and the "..." is set last: clearing a filled title or abbreviation
// fires textChanged, and UpdatePath then writes a proposal into the label that has to be replaced.
void TfrmNewModule::Prepare() {
    FCustomPath = false;
    lblPathTip->setEnabled(false);
    txtAbbrev->clear();
    txtTitle->clear();
    txtDescr->clear();
    lblPathShow->setText(QStringLiteral("..."));
    UpdateOK();
}

int TfrmNewModule::exec() {
    Prepare();
    txtTitle->setFocus();
    return TOVForm::exec();
}

// Empty when no button is checked; UpdateOK passes that on to CanCreate, and KindClick then leaves
// the path alone.
std::optional<TNewModuleKind> TfrmNewModule::Kind() const {
    if (optCmt->isChecked())
        return TNewModuleKind::Commentary;
    if (optDct->isChecked())
        return TNewModuleKind::Dictionary;
    if (optBk->isChecked())
        return TNewModuleKind::Book;
    if (optMap->isChecked())
        return TNewModuleKind::Media;
    return std::nullopt;
}

void TfrmNewModule::SetKind(TNewModuleKind kind) {
    // Indexed by the enum's value, so the buttons must stand in the order of TNewModuleKind; a new
    // kind needs its button at the matching place.
    QRadioButton* options[] = {optCmt, optDct, optBk, optMap};
    options[int(kind)]->setChecked(true);
    KindClick();
}

QString TfrmNewModule::Path() const {
    return lblPathShow->text();
}

// A path chosen by browsing survives later typing; only the OK state is refreshed then.
void TfrmNewModule::UpdatePath() {
    if (!FCustomPath)
        lblPathShow->setText(ProposedPath(UserFolder(), txtTitle->text(), Kind(), FolderExists));
    UpdateOK();
}

void TfrmNewModule::UpdateOK() {
    cmdOK->setEnabled(CanCreate(txtTitle->text(), txtAbbrev->text(), Kind().has_value()));
}

// Rewrites only the suffix for the kind, and does so for a browsed path too, so the folder choice
// is not lost when the user changes the kind afterwards.
void TfrmNewModule::KindClick() {
    if (const auto kind = Kind())
        lblPathShow->setText(SwitchKindSuffix(lblPathShow->text(), *kind));
    UpdateOK();
}

// The flag must be cleared before UpdatePath, which leaves the label untouched while a custom path
// is set.
void TfrmNewModule::lblPathClick() {
    FCustomPath = false;
    UpdatePath();
    lblPathTip->setEnabled(false);
}

void TfrmNewModule::cmdBrowseClick() {
    const QString user = UserFolder();
    QString folder = user;
    const QString last = Config::Read(ReadingPlansSettings::kNewModuleFolder);
    // The remembered folder is used only when it lies below the user folder. A relative value is
    // resolved against that folder, and cleanPath removes ".." steps before the comparison: with
    // the user folder /data/user/, "../other" becomes /data/other and is not used.
    if (!last.isEmpty() && IsBelowFolder(QDir::cleanPath(QDir(user).absoluteFilePath(last)), user))
        folder = QDir(user).absoluteFilePath(last);
    QString fileName;
    // Asks until the user cancels, which changes nothing in the dialog, or picks a new file below
    // one of the scanned roots. An existing file is reported and asked for again with the same
    // proposal.
    for (;;) {
        const QString chosen = AskFile(folder, fileName);
        if (chosen.isEmpty())
            return;
        const QString full = QFileInfo(chosen).absoluteFilePath();
        if (QFileInfo::exists(full)) {
            AppMessageBox(GetMessageText("rc_newmod_fileexists"), MB_OK | MB_ICONWARNING);
            continue;
        }
        const QStringList roots = SearchRoots();
        // A module outside the scanned folders would not be among those the scan covers, so a file
        // without a matching root is refused.
        if (!MatchingRoot(full, roots).isEmpty()) {
            FCustomPath = true;
            lblPathTip->setEnabled(true);
            // The stored path is what ChosenModuleFile makes of the choice for the current kind,
            // so it can differ from the name that was tested above; cmdOKClick tests the final
            // path again.
            lblPathShow->setText(ChosenModuleFile(full, Kind()));
            Config::Write(ReadingPlansSettings::kNewModuleFolder,
                          QFileInfo(full).absolutePath() + QLatin1Char('/'));
            UpdateOK();
            return;
        }
        QString list;
        for (const QString& root : roots)
            list += QStringLiteral("  - ") + root + QLatin1Char('\n');
        AppMessageBox(FormatMessage(GetMessageText("rc_newmod_wrongdir"), {list}), MB_OK | MB_ICONWARNING);
        // After a wrong folder the next round starts in the user folder but keeps the typed name:
        // /tmp/Notes.ovm is proposed again as Notes.ovm in the user folder. Without a name the
        // title is used, and without a title "My Module".
        folder = user;
        fileName = QFileInfo(full).fileName();
        if (fileName.isEmpty())
            fileName = txtTitle->text();
        if (fileName.isEmpty())
            fileName = QStringLiteral("My Module");
        fileName = user + fileName;
    }
}

// Checks the disk at the moment of OK, because a proposed path never went through the browse loop
// and a later change of kind can alter a chosen one. On refusal the dialog stays open with its
// entries.
void TfrmNewModule::cmdOKClick() {
    if (QFileInfo::exists(Path())) {
        AppMessageBox(GetMessageText("rc_newmod_fileexists"), MB_OK | MB_ICONWARNING);
        return;
    }
    accept();
}

std::unique_ptr<TModule> CreateUserModuleFile(TNewModuleKind kind, const QString& path, const QString& title,
                                              const QString& description, const QString& abbreviation) {
    // The path is registered before the module is created, whatever its kind.
    TFileManager::AddKnownFile(path);
    TNewModuleInfo info;
    info.Title = title;
    info.Description = description;
    info.About = description;
    info.Abbreviation = abbreviation;
    info.ContentType = "rvf";
    std::unique_ptr<TModule> module;
    switch (kind) {
    case TNewModuleKind::Commentary:
        // A commentary takes its values one by one instead of the info record; the description is
        // passed twice, matching Description and About in the record.
        module = TCommentary::CreateNew(path, title, description, description, "rvf");
        break;
    case TNewModuleKind::Dictionary:
        module = TDictionary::CreateNew(path, info);
        break;
    case TNewModuleKind::Book:
        module = TBook::CreateNew(path, info);
        break;
    case TNewModuleKind::Media:
        module = TMedia::CreateNew(path, info);
        break;
    }
    // The commentary call above receives no abbreviation, so it is set here, for all kinds alike.
    // A null result is returned as it is, and the caller owns the module.
    if (module)
        module->SetAbbreviation(abbreviation);
    return module;
}
