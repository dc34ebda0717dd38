/*
 * Edits a working copy of each Bible's two dictionary choices and writes it back only on OK.
 * SetVolumes reads the Bibles into FChoice, and FillGrid draws FChoice's rows one to one, so a
 * grid row number is also an FChoice row number. A click in the grid queues EditCell, which lays a
 * combo box over the cell; picking an entry runs EndEdit, which puts the choice into FChoice and
 * redraws that cell. OkClick then copies FChoice's values to the volumes kept in FVolumes.
 */
#include "prefs/options/uFrmStrongMorphAdvanced.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "prefs/options/OptionsSources.h"
#include "store/TVolume.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmStrongMorphAdvanced::TfrmStrongMorphAdvanced(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmStrongMorphAdvanced"));
    setWindowTitle(QStringLiteral("Advanced settings for Strong's numbers and morphology codes"));
    resize(720, 420);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("You can select special dictionaries for one or more Bible modules to be "
                                  "used for Strong's numbers and morphology codes"),
                   this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    FGrid = new QTreeWidget(this);
    FGrid->setObjectName(QStringLiteral("vtModules"));
    FGrid->setColumnCount(3);
    FGrid->setHeaderLabels({QStringLiteral("Bible module"), QStringLiteral("Strong dictionary"),
                            QStringLiteral("Morphology dictionary")});
    FGrid->setRootIsDecorated(false);
    FGrid->setAllColumnsShowFocus(true);
    FGrid->header()->setSectionsClickable(true);
    FGrid->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The filter sits on the viewport because a Qt scroll area receives its mouse presses there,
    // not on the tree widget itself.
    FGrid->viewport()->installEventFilter(this);
    layout->addWidget(FGrid, 1);
    auto* tip =
        new QLabel(QStringLiteral("Empty values mean that the default Bible View dictionaries will be used; "
                                  "italic values mean that the Module default dictionaries will be used (if "
                                  "defined in the module itself)."),
                   this);
    tip->setObjectName(QStringLiteral("lblTip"));
    tip->setWordWrap(true);
    layout->addWidget(tip);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The grid's own sorting stays off; FChoice sorts and the grid is refilled, which keeps row
    // numbers equal on both sides. The editor must go first: if row 2 is being edited, row 2 may
    // be another Bible after the sort, and FEditRow would still say 2. The arrow is set from
    // FChoice, which decides the direction.
    connect(FGrid->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        CancelEdit();
        FChoice.SortBy(column);
        FGrid->header()->setSortIndicatorShown(true);
        FGrid->header()->setSortIndicator(column,
                                          FChoice.Descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
        FillGrid();
    });

    // Translation runs last, when the widgets above exist with their captions and object names.
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmStrongMorphAdvanced::~TfrmStrongMorphAdvanced() = default;

// Takes a snapshot of each volume: the dictionaries named by the module itself, those in effect
// now, and whether these are the module's defaults. Each pointer must be non-null.
void TfrmStrongMorphAdvanced::SetVolumes(const TVolumes& volumes) {
    FVolumes = volumes;
    std::vector<TDictionaryChoiceVolume> rows;
    for (const TVolumePtr& volume : volumes) {
        TDictionaryChoiceVolume row;
        row.Name = volume->Name();
        row.ShortTitle = volume->ShortTitle();
        row.Description = volume->Properties().Description();
        row.OwnStrongs = volume->Properties().ModuleStrongsDictionary();
        row.OwnMorph = volume->Properties().ModuleMorphDictionary();
        row.EffectiveStrongs = volume->GetStrongsDictionary();
        row.EffectiveMorph = volume->GetMorphDictionary();
        row.StrongsIsModuleDefault = volume->IsStrongsDictionaryDefault();
        row.MorphIsModuleDefault = volume->IsMorphDictionaryDefault();
        rows.push_back(row);
    }
    SetChoiceVolumes(std::move(rows), TStoreOptionsSources().Modules());
    // SetChoiceVolumes has just emptied FVolumes, so it is filled again here; without this OkClick
    // would find no volume to write to.
    FVolumes = volumes;
}

void TfrmStrongMorphAdvanced::SetChoiceVolumes(std::vector<TDictionaryChoiceVolume> volumes,
                                               std::vector<TOptionModule> modules) {
    // An open editor belongs to a row of the old list, so it is dropped before the rows are
    // replaced.
    CancelEdit();
    FVolumes.clear();
    FChoice.SetVolumes(std::move(volumes), std::move(modules));
    FGrid->header()->setSortIndicatorShown(false);
    FillGrid();
}

void TfrmStrongMorphAdvanced::FillGrid() {
    FGrid->clear();
    for (int row = 0; row < FChoice.RowCount(); ++row) {
        auto* item = new QTreeWidgetItem(FGrid);
        for (int column = 0; column < 3; ++column) {
            item->setText(column, FChoice.Text(row, column));
            QFont font = FGrid->font();
            font.setItalic(FChoice.Italic(row, column));
            item->setFont(column, font);
        }
    }
}

// The mouse press is not consumed: it goes on to the grid, which selects the row as usual, and the
// cell's editor opens afterwards.
bool TfrmStrongMorphAdvanced::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = FGrid->indexAt(at);
        if (index.isValid()) {
            const int row = index.row();
            const int column = index.column();
            // Message 1802: after the click has been handled.
            QMetaObject::invokeMethod(
                this, [this, row, column] { EditCell(row, column); }, Qt::QueuedConnection);
        }
    } else if (watched == FEditor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Shift, Ctrl and Alt count, so Enter on the number pad, which carries the keypad
        // modifier, is still plain. Alt+Down is not and stays with the combo box.
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                      key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // The grid moves between rows; the closed list does not turn.
            QCoreApplication::postEvent(FGrid, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers()));
            return true;
        }
    }
    return TOVForm::eventFilter(watched, event);
}

// The range is tested here, not at the click, because the call arrives queued and the rows may
// have been replaced in between. The Bible's name column has no editor. An editor still open
// elsewhere is closed without storing its entry.
void TfrmStrongMorphAdvanced::EditCell(int row, int column) {
    if (row < 0 || row >= FChoice.RowCount() ||
        (column != TStrongMorphChoice::ColStrongs && column != TStrongMorphChoice::ColMorph))
        return;
    CancelEdit();
    FEditRow = row;
    FEditColumn = column;
    auto* editor = new QComboBox(FGrid->viewport());
    editor->setObjectName(QStringLiteral("cmbEditor"));
    editor->setEditable(false);
    for (const TStrongMorphChoice::TEntry& entry : FChoice.Entries(row, column))
        editor->addItem(entry.Text);
    editor->setCurrentIndex(FChoice.SelectedEntry(row, column));
    editor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // visualRect gives viewport coordinates, which fit because the editor is a child of the
    // viewport.
    editor->setGeometry(FGrid->visualRect(FGrid->model()->index(row, column)));
    editor->installEventFilter(this);
    // activated comes only from the user's choice, also when the same entry is picked again, so
    // the preselection above cannot end the edit.
    connect(editor, &QComboBox::activated, this, [this] { EndEdit(); });
    FEditor = editor;
    editor->show();
    editor->setFocus();
    editor->showPopup();
}

// Does nothing without an open editor, so OkClick can call it freely. With an empty list
// currentIndex is -1 and FChoice is left as it was.
void TfrmStrongMorphAdvanced::EndEdit() {
    if (!FEditor)
        return;
    const int entry = FEditor->currentIndex();
    if (entry >= 0)
        FChoice.Choose(FEditRow, FEditColumn, entry);
    // Only this cell is redrawn, after Choose, since its text and italics both come from FChoice.
    // A FillGrid here would lose the grid's current row.
    if (QTreeWidgetItem* item = FGrid->topLevelItem(FEditRow)) {
        item->setText(FEditColumn, FChoice.Text(FEditRow, FEditColumn));
        QFont font = FGrid->font();
        font.setItalic(FChoice.Italic(FEditRow, FEditColumn));
        item->setFont(FEditColumn, font);
    }
    CancelEdit();
    FGrid->setFocus();
}

// Deletion is deferred because EndEdit gets here from the combo box's own signal, where deleting
// it at once would destroy the sender. FEditor is cleared right away, so a second call does
// nothing.
void TfrmStrongMorphAdvanced::CancelEdit() {
    if (FEditor) {
        FEditor->hide();
        FEditor->deleteLater();
        FEditor = nullptr;
    }
}

// An entry still showing in an open editor is taken over first, so it is stored with the rest.
// Cancel skips this method and leaves the volumes untouched.
void TfrmStrongMorphAdvanced::OkClick() {
    EndEdit();
    // Rows are matched to volumes by name, since sorting may have changed their order.
    for (const TStrongMorphChoice::TStored& stored : FChoice.StoredValues())
        for (const TVolumePtr& volume : FVolumes)
            if (volume->Name() == stored.Volume) {
                volume->SetStrongsDictionary(stored.Strongs);
                volume->SetMorphDictionary(stored.Morph);
            }
    accept();
}
