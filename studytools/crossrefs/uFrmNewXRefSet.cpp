/*
 * Collects what is needed to make a cross-reference set (a name, a target file and an optional
 * source) without creating anything itself. The caller runs Prepare to fill the lists, shows the
 * dialog, and after acceptance reads Name, TargetFile and Source. Changes to the name, the options
 * and the list rows lead to UpdateControls, which allows OK only when the three answers are
 * complete. FSources runs parallel to the rows of lstSources, so the two must be filled in the
 * same order.
 */
#include "studytools/crossrefs/uFrmNewXRefSet.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "store/TBXrefs.h"
#include "store/TUserDataManager.h"
#include "studytools/crossrefs/XrefRules.h"
#include "studytools/crossrefs/XrefSets.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmNewXRefSet::TfrmNewXRefSet(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmNewXRefSet"));
    setWindowTitle(QStringLiteral("New cross-references set"));
    resize(460, 520);

    auto* lblName = new QLabel(QStringLiteral("&Name of the new set:"), this);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    lblName->setBuddy(txtName);

    optExistingFile =
        new QRadioButton(QStringLiteral("Store this set in the following existing file:"), this);
    optExistingFile->setObjectName(QStringLiteral("optExistingFile"));
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setItemDelegate(new TPathEllipsisDelegate(lstFiles));
    ShowPathOnDoubleClick(lstFiles);
    optNewFile = new QRadioButton(QStringLiteral("Create a new file to store this set"), this);
    optNewFile->setObjectName(QStringLiteral("optNewFile"));
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    lblNewFile = new QLabel(this);
    lblNewFile->setObjectName(QStringLiteral("lblNewFile"));
    lblNewFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Radio buttons with the same parent exclude one another by default. The two groups keep the
    // file choice and the content choice apart; without them, picking "copy" would uncheck the
    // file option.
    auto* files = new QButtonGroup(this);
    files->addButton(optExistingFile);
    files->addButton(optNewFile);

    optEmpty = new QRadioButton(QStringLiteral("Create a new, empty cross-references set"), this);
    optEmpty->setObjectName(QStringLiteral("optEmpty"));
    optCopy = new QRadioButton(QStringLiteral("Create a new set as a copy of the following:"), this);
    optCopy->setObjectName(QStringLiteral("optCopy"));
    lstSources = new QListWidget(this);
    lstSources->setObjectName(QStringLiteral("lstSources"));
    auto* sources = new QButtonGroup(this);
    sources->addButton(optEmpty);
    sources->addButton(optCopy);
    // Checked before any signal is connected, because UpdateControls uses FButtons, which does not
    // exist yet at this point.
    optEmpty->setChecked(true);

    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOk"));
    FButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblName);
    layout->addWidget(txtName);
    layout->addSpacing(8);
    layout->addWidget(optExistingFile);
    layout->addWidget(lstFiles, 1);
    layout->addWidget(optNewFile);
    auto* browse = new QHBoxLayout;
    browse->addWidget(cmdBrowse);
    browse->addWidget(lblNewFile, 1);
    layout->addLayout(browse);
    layout->addSpacing(8);
    layout->addWidget(optEmpty);
    layout->addWidget(optCopy);
    layout->addWidget(lstSources, 1);
    layout->addWidget(FButtons);

    connect(txtName, &QLineEdit::textChanged, this, &TfrmNewXRefSet::UpdateControls);
    connect(optExistingFile, &QRadioButton::toggled, this, [this](bool on) {
        // Choosing the option with no row current takes the first file, so the choice is complete
        // at once. A row already current is kept.
        if (on && !lstFiles->currentItem() && lstFiles->count() > 0)
            lstFiles->setCurrentRow(0);
        UpdateControls();
    });
    connect(optNewFile, &QRadioButton::toggled, this, &TfrmNewXRefSet::UpdateControls);
    connect(optCopy, &QRadioButton::toggled, this, &TfrmNewXRefSet::UpdateControls);
    // Clicking a file implies storing the set there, even if the new file option was checked
    // before.
    connect(lstFiles, &QListWidget::itemClicked, this, [this] { optExistingFile->setChecked(true); });
    connect(lstFiles, &QListWidget::currentRowChanged, this, &TfrmNewXRefSet::UpdateControls);
    connect(lstSources, &QListWidget::currentRowChanged, this, &TfrmNewXRefSet::UpdateControls);
    connect(cmdBrowse, &QPushButton::clicked, this, &TfrmNewXRefSet::Browse);

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmNewXRefSet::~TfrmNewXRefSet() = default;

void TfrmNewXRefSet::Prepare(const TUserDataManager* manager) {
    QStringList descriptions;
    lstSources->clear();
    FSources.clear();
    // User sets go first and Bible sets after them, in the list and in FSources alike. With 2 user
    // sets and 3 Bibles, row 3 is the second Bible's set, FSources[3].
    for (TBXrefs* set : UserXrefSets(manager)) {
        descriptions << set->Description();
        lstSources->addItem(set->Description());
        FSources.push_back(set);
    }
    for (const TBibleXrefSet& bible : BibleXrefSets()) {
        lstSources->addItem(bible.Title);
        FSources.push_back(bible.Set);
    }
    // Only the descriptions of the user's sets are passed on for the proposal; Bible titles are
    // left out.
    txtName->setText(ProposeXrefSetName(GetMessageText("rc_xref_user_description"), descriptions));
    lstFiles->clear();
    for (const QString& path : UserXrefFiles(manager)) {
        auto* item = new QListWidgetItem(QDir::toNativeSeparators(path), lstFiles);
        // The row shows native separators, but TargetFile and Browse work with the path kept here.
        item->setData(Qt::UserRole, path);
    }
    FChosenFile.clear();
    lblNewFile->clear();
    // With no file to offer, the new file option is the only one that can be completed, so it
    // becomes the start choice.
    if (lstFiles->count() > 0)
        optExistingFile->setChecked(true);
    else
        optNewFile->setChecked(true);
    UpdateControls();
}

QString TfrmNewXRefSet::Name() const {
    return txtName->text();
}

QString TfrmNewXRefSet::TargetFile() const {
    // Empty while the file is undecided: no row is current, or no new file has been chosen.
    // UpdateControls keeps OK disabled in both cases, so an accepted dialog gives a path.
    if (optExistingFile->isChecked())
        return lstFiles->currentItem() ? lstFiles->currentItem()->data(Qt::UserRole).toString() : QString();
    return optNewFile->isChecked() ? FChosenFile : QString();
}

TBXrefs* TfrmNewXRefSet::Source() const {
    const int row = lstSources->currentRow();
    // Null means an empty set is wanted. A row picked earlier stays current when the user goes
    // back to "empty", so the option is tested as well as the row.
    if (!optCopy->isChecked() || row < 0 || size_t(row) >= FSources.size())
        return nullptr;
    return FSources[size_t(row)];
}

void TfrmNewXRefSet::Browse() {
    const QString chosen = ChooseXrefFile(
        this, {true, XrefFilesFilter(false), QStringLiteral("xrefs.ovm"), GetUserDataFolder()});
    if (chosen.isEmpty())
        return;
    // Brought to the same absolute form as the stored paths before the comparison.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    for (int row = 0; row < lstFiles->count(); ++row)
        if (lstFiles->item(row)->data(Qt::UserRole).toString() == path) {
            // Checking the option may select row 0 through its toggled handler, so the matching
            // row has to be set after it.
            optExistingFile->setChecked(true);
            lstFiles->setCurrentRow(row);
            UpdateControls();
            return;
        }
    optNewFile->setChecked(true);
    // Kept when the user switches to an existing file, so switching back needs no second Browse.
    FChosenFile = path;
    lblNewFile->setText(QDir::toNativeSeparators(path));
    UpdateControls();
}

bool TfrmNewXRefSet::OkEnabled() const {
    return FButtons->button(QDialogButtonBox::Ok)->isEnabled();
}

void TfrmNewXRefSet::UpdateControls() {
    cmdBrowse->setEnabled(optNewFile->isChecked());
    lblNewFile->setEnabled(optNewFile->isChecked());
    lstSources->setEnabled(optCopy->isChecked());
    // Each file option counts only with its own answer: a chosen new file does not help while
    // "existing file" is checked with no row current.
    const bool fileDecided = (optExistingFile->isChecked() && lstFiles->currentItem()) ||
                             (optNewFile->isChecked() && !FChosenFile.isEmpty());
    // "Empty" needs no source, while "copy" needs a current row. With a name, a file and "copy"
    // but no row, OK stays disabled.
    const bool sourceDecided = !optCopy->isChecked() || lstSources->currentRow() >= 0;
    FButtons->button(QDialogButtonBox::Ok)
        ->setEnabled(!txtName->text().isEmpty() && fileDecided && sourceDecided);
}
