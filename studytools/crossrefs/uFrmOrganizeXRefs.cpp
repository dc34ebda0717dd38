/*
 * Shows the user's cross-reference sets and those of the Bibles in one list and carries out the
 * commands on the selected one. FillList rebuilds the rows from the store, and SetOfRow turns a
 * row back into a live set, which the buttons and commands rely on. Commands that alter a set go
 * through EditableSelection, which refuses headers, Bible sets and read-only sets. Store failures
 * arrive as exceptions and end in a message box. The window is kept between showings, so Prepare
 * reloads it each time, and done restores a default set if none is left.
 */
#include "studytools/crossrefs/uFrmOrganizeXRefs.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/uUtilsUI.h"
#include "store/StoreSettings.h"
#include "store/TBXrefs.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "studytools/crossrefs/XrefRules.h"
#include "studytools/crossrefs/XrefSets.h"
#include "studytools/crossrefs/uFrmManageXrefsFiles.h"
#include "studytools/crossrefs/uFrmNewXRefSet.h"
#include "studytools/crossrefs/uFrmViewXRefs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Becomes null when the owner destroys the window, which tells EnsureCreated to make a new one.
QPointer<TfrmOrganizeXRefs> OrganizeInstance;

// What a row of the list holds (Qt::UserRole): a header, a user set (its
// pointer in UserRole + 1) or a Bible's set (its index among the Bibles).
enum TSetRowKind { HeaderRow = 0, UserSetRow = 1, BibleSetRow = 2 };
// FillList writes these two roles, and the delegate and SetOfRow read them, so a new kind of row
// has to be handled in all three places.
constexpr int RowKindRole = Qt::UserRole;
constexpr int RowSetRole = Qt::UserRole + 1;

// Rows one line high ("qW" + 2), headers 5 pixels taller and drawn bold and
// centred in the highlight colour on the window colour.
class TSetListDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        if (index.data(RowKindRole).toInt() != HeaderRow) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            // The style draws the row's background and selection without a caption; the text is
            // drawn separately below, 2 pixels in from the left edge.
            opt.text.clear();
            const QWidget* widget = opt.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            painter->save();
            // The text colour has to follow the selection state here, as the style no longer draws
            // the text.
            painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
            painter->drawText(opt.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            painter->restore();
            return;
        }
        // The font and pen set for a header are undone by the matching restore, so they do not
        // leak into the rows painted next.
        painter->save();
        painter->fillRect(option.rect, option.palette.color(QPalette::Window));
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        // The highlight colour where a skin has not made it too pale to read.
        painter->setPen(ReadableTextColor(option.palette.color(QPalette::Highlight),
                                          option.palette.color(QPalette::Window),
                                          option.palette.color(QPalette::WindowText)));
        painter->drawText(option.rect, Qt::AlignCenter, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // If "qW" measures 16 pixels, a set row is 18 high and a header 23.
        const int height = option.fontMetrics.boundingRect(QStringLiteral("qW")).height() + 2;
        return {option.rect.width(), index.data(RowKindRole).toInt() == HeaderRow ? height + 5 : height};
    }
};

} // namespace

TfrmOrganizeXRefs::TfrmOrganizeXRefs(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmOrganizeXRefs"));
    setWindowTitle(QStringLiteral("Organize cross references"));
    resize(520, 380);

    lstSets = new QListWidget(this);
    lstSets->setObjectName(QStringLiteral("lstSets"));
    lstSets->setItemDelegate(new TSetListDelegate(lstSets));

    const auto button = [this](const char* name, const QString& caption) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    cmdNew = button("cmdNew", QStringLiteral("&New..."));
    cmdDelete = button("cmdDelete", QStringLiteral("&Delete..."));
    cmdRename = button("cmdRename", QStringLiteral("&Rename"));
    cmdClear = button("cmdClear", QStringLiteral("C&lear..."));
    cmdCopyFrom = button("cmdCopyFrom", QStringLiteral("&Copy from"));
    cmdExplore = button("cmdExplore", QStringLiteral("&Explore..."));
    cmdManageFiles = button("cmdManageFiles", QStringLiteral("&Manage files..."));
    cmdClose = button("cmdClose", QStringLiteral("Close"));

    mnuCopyFrom = new QMenu(this);
    mnuCopyFrom->setObjectName(QStringLiteral("mnuCopyFrom"));
    // A menu has no plain text rows, so the caption is a label inside a widget action. It must
    // stay the first action, as BuildCopyMenu removes those after index 0.
    auto* copyLabel = new QWidgetAction(mnuCopyFrom);
    auto* copyCaption = new QLabel(QStringLiteral("Copy from the following set:"), mnuCopyFrom);
    copyCaption->setObjectName(QStringLiteral("lblCopyFrom"));
    QFont bold = copyCaption->font();
    bold.setBold(true);
    copyCaption->setFont(bold);
    copyCaption->setContentsMargins(6, 3, 6, 3);
    copyLabel->setDefaultWidget(copyCaption);
    mnuCopyFrom->addAction(copyLabel);
    cmdCopyFrom->setMenu(mnuCopyFrom);
    // The entries are rebuilt at each opening, so they follow the sets and the selection of that
    // moment.
    connect(mnuCopyFrom, &QMenu::aboutToShow, this, &TfrmOrganizeXRefs::BuildCopyMenu);

    mnuRename = new QMenu(this);
    mnuRename->setObjectName(QStringLiteral("mnuRename"));
    // The rename box is a small panel inside a popup menu, so Escape or a click outside closes it
    // without renaming.
    auto* renameAction = new QWidgetAction(mnuRename);
    auto* renamePanel = new QWidget(mnuRename);
    auto* renameLayout = new QVBoxLayout(renamePanel);
    renameLayout->setContentsMargins(8, 6, 8, 6);
    auto* renameCaption =
        new QLabel(QStringLiteral("Insert the new name in the text box and press enter"), renamePanel);
    renameCaption->setObjectName(QStringLiteral("lblRename"));
    renameCaption->setFont(bold);
    auto* renameRow = new QHBoxLayout;
    auto* newName = new QLabel(QStringLiteral("New name:"), renamePanel);
    newName->setObjectName(QStringLiteral("lblNewName"));
    txtRename = new QLineEdit(renamePanel);
    txtRename->setObjectName(QStringLiteral("txtRename"));
    txtRename->setMinimumWidth(240);
    renameRow->addWidget(newName);
    renameRow->addWidget(txtRename, 1);
    auto* hint = new QLabel(QStringLiteral("(press 'Escape' to cancel rename operation)"), renamePanel);
    hint->setObjectName(QStringLiteral("lblRenameHint"));
    QPalette grey = hint->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    hint->setPalette(grey);
    renameLayout->addWidget(renameCaption);
    renameLayout->addLayout(renameRow);
    renameLayout->addWidget(hint);
    renameAction->setDefaultWidget(renamePanel);
    mnuRename->addAction(renameAction);
    // The menu closes only after a successful rename; a refused or failed one leaves the typed
    // text open for correction.
    connect(txtRename, &QLineEdit::returnPressed, this, [this] {
        if (RenameSelected(txtRename->text()))
            mnuRename->close();
    });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdNew, cmdDelete, cmdRename, cmdClear, cmdCopyFrom, cmdExplore})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdManageFiles);
    buttons->addWidget(cmdClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lstSets, 1);
    layout->addLayout(buttons);

    connect(lstSets, &QListWidget::itemSelectionChanged, this, &TfrmOrganizeXRefs::UpdateButtons);
    // A double click on a user set shows the path of the file it is stored in; headers and Bible
    // sets do not react.
    connect(lstSets, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item && item->data(RowKindRole).toInt() == UserSetRow)
            if (TBXrefs* set = SetOfRow(lstSets->row(item)))
                AppMessageBox(QDir::toNativeSeparators(set->Path()), MB_ICONINFORMATION, this);
    });
    connect(cmdNew, &QPushButton::clicked, this, &TfrmOrganizeXRefs::NewSet);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmOrganizeXRefs::DeleteSelected);
    connect(cmdRename, &QPushButton::clicked, this, &TfrmOrganizeXRefs::ShowRenameMenu);
    connect(cmdClear, &QPushButton::clicked, this, &TfrmOrganizeXRefs::ClearSelected);
    connect(cmdExplore, &QPushButton::clicked, this, &TfrmOrganizeXRefs::ExploreSelected);
    connect(cmdManageFiles, &QPushButton::clicked, this, &TfrmOrganizeXRefs::ManageFiles);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    // Runs after the menus and buttons are built and named, so Translate meets the complete
    // window.
    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmOrganizeXRefs::~TfrmOrganizeXRefs() = default;

TfrmOrganizeXRefs& TfrmOrganizeXRefs::EnsureCreated() {
    if (!OrganizeInstance) {
        const Utils::TWaitCursor wait;
        OrganizeInstance = new TfrmOrganizeXRefs(ApplicationMainForm());
        // Deletes the window while the application object is going down. If the owner has deleted
        // it already, the pointer is null and nothing happens.
        qAddPostRoutine([] { delete OrganizeInstance.data(); });
    }
    return *OrganizeInstance;
}

void TfrmOrganizeXRefs::showEvent(QShowEvent* event) {
    // The list is refilled on each showing, because sets may have changed while the window was
    // hidden.
    Prepare();
    TOVForm::showEvent(event);
}

// Accepting and rejecting both pass through here, so the check holds however the dialog is closed.
// Deleting the last set is allowed meanwhile; its replacement is opened at this point. A failure
// is reported and the dialog still closes.
void TfrmOrganizeXRefs::done(int result) {
    // The store keeps at least one user set.
    if (TUserDataManager* manager = UserDataManager(); manager && manager->GetXrefsCount() == 0) {
        try {
            manager->OpenDefaultXrefs();
        } catch (const std::exception& e) {
            AppMessageBox(GetMessageText("rc_xrefs_op_failed") + QString::fromUtf8(e.what()), MB_ICONERROR,
                          this);
        }
    }
    TOVForm::done(result);
}

void TfrmOrganizeXRefs::Prepare() {
    // The window is reused, so the mark left by an earlier showing must go before new changes are
    // counted.
    FChanged = false;
    // A store without user sets gets the default one before the list is built, so that it appears
    // among the rows. If opening it fails, the list is filled with what there is.
    if (TUserDataManager* manager = UserDataManager(); manager && manager->GetXrefsCount() == 0) {
        try {
            manager->OpenDefaultXrefs();
        } catch (const std::exception& e) {
            AppMessageBox(GetMessageText("rc_xrefs_op_failed") + QString::fromUtf8(e.what()), MB_ICONERROR,
                          this);
        }
    }
    FillList();
}

void TfrmOrganizeXRefs::FillList() {
    lstSets->clear();
    // Bible rows hold indexes into FBibles, so the rows and this vector are always emptied and
    // refilled together.
    FBibles.clear();
    // -1 stands for "no such header"; each is set only when its section is added.
    FUserHeader = FBibleHeader = -1;
    const auto add = [this](const QString& text, int kind, quintptr value) {
        auto* item = new QListWidgetItem(text, lstSets);
        item->setData(RowKindRole, kind);
        item->setData(RowSetRole, QVariant::fromValue(value));
        // Enabled but not selectable, so a click on a header selects no set.
        if (kind == HeaderRow)
            item->setFlags(Qt::ItemIsEnabled);
    };
    const std::vector<TBXrefs*> userSets = UserXrefSets(UserDataManager());
    if (!userSets.empty()) {
        FUserHeader = lstSets->count();
        add(GetMessageText("rc_xrefs_list_usersets"), HeaderRow, 0);
        // The pointer is stored as a number and only compared later, so a row that outlives its
        // set does no harm.
        for (TBXrefs* set : userSets)
            add(set->Description(), UserSetRow, quintptr(set));
    }
    // The header depends on a Bible being known, not on one having a set, so it can stand with no
    // rows below it.
    if (AnyBibleKnown()) {
        FBibleHeader = lstSets->count();
        add(GetMessageText("rc_xrefs_list_bmodssets"), HeaderRow, 0);
        for (const TBibleXrefSet& bible : BibleXrefSets()) {
            // The size before push_back is the index the volume is about to get: the first Bible
            // row holds 0, the second 1. Swapping the two lines would shift each row to the next
            // Bible.
            add(bible.Title, BibleSetRow, quintptr(FBibles.size()));
            FBibles.push_back(bible.Volume);
        }
    }
    // Starts with nothing current or selected, so no command applies until the user picks a row.
    lstSets->setCurrentRow(-1);
    lstSets->clearSelection();
    UpdateButtons();
}

TBXrefs* TfrmOrganizeXRefs::SetOfRow(int row, TVolumePtr* volume) const {
    // Cleared first, so the volume is non-null afterwards only for a Bible row. Callers use that
    // to tell a Bible's set from a user set.
    if (volume)
        volume->reset();
    const QListWidgetItem* item = row >= 0 ? lstSets->item(row) : nullptr;
    if (!item)
        return nullptr;
    // Either a set's address or a Bible index; the row kind decides how it is read.
    const quintptr value = item->data(RowSetRole).value<quintptr>();
    switch (item->data(RowKindRole).toInt()) {
    // The stored address is looked up among the sets the store holds now and is not dereferenced
    // itself. A set that is gone gives null instead of a dangling pointer.
    case UserSetRow:
        // The row's set while the store still holds it.
        for (TBXrefs* set : UserXrefSets(UserDataManager()))
            if (quintptr(set) == value)
                return set;
        return nullptr;
    case BibleSetRow:
        // The index is checked against the vector. The result can still be null when the volume
        // gives no set, so callers test it even for a Bible row.
        if (value < FBibles.size()) {
            if (volume)
                *volume = FBibles[value];
            return FBibles[value]->GetXrefs();
        }
        return nullptr;
    default:
        return nullptr;
    }
}

void TfrmOrganizeXRefs::UpdateButtons() {
    const QList<QListWidgetItem*> selected = lstSets->selectedItems();
    // Goes by the selection, not the current row; with nothing selected, -1 makes SetOfRow return
    // null and the state describes no set.
    const int row = selected.isEmpty() ? -1 : lstSets->row(selected.front());
    TVolumePtr bible;
    TBXrefs* set = SetOfRow(row, &bible);
    TXrefRowState state;
    state.HasSet = set != nullptr;
    // SetOfRow fills in the volume only for Bible rows, so a set without one belongs to the user.
    state.UserSet = set && !bible;
    state.ReadOnly = set && set->IsReadOnly();
    state.UserSets = int(UserXrefSets(UserDataManager()).size());
    state.BibleSets = int(FBibles.size());
    // The rule for each button lives in XrefOrganizeButtons; this method only gathers the facts
    // and applies the answer.
    const TXrefButtons buttons = XrefOrganizeButtons(state);
    cmdCopyFrom->setEnabled(buttons.CopyFrom);
    cmdDelete->setEnabled(buttons.Delete);
    cmdRename->setEnabled(buttons.Rename);
    cmdClear->setEnabled(buttons.Clear);
    cmdExplore->setEnabled(buttons.Explore);
}

// The selected row's set when it is a user set that may be changed.
static TBXrefs* EditableSelection(const TfrmOrganizeXRefs& form) {
    TVolumePtr bible;
    TBXrefs* set = form.SetOfRow(form.lstSets->currentRow(), &bible);
    // A non-null volume marks a Bible's set, which may not be changed here. The result is null for
    // these, for read-only sets, for headers and when no row is current, so callers need a single
    // test.
    return set && !bible && !set->IsReadOnly() ? set : nullptr;
}

void TfrmOrganizeXRefs::NewSet() {
    TfrmNewXRefSet dialog(this);
    // The dialog is new and local, and its lists are empty until it is prepared.
    dialog.Prepare(UserDataManager());
    if (RunXrefDialog(dialog) != QDialog::Accepted)
        return;
    TUserDataManager* manager = UserDataManager();
    try {
        // Thrown into the handler below, so a missing manager gets the same message as a failed
        // creation.
        if (!manager)
            throw std::runtime_error("no user data");
        TBXrefs* made = manager->AddXrefsTable(dialog.Name(), dialog.TargetFile());
        // The table is made first and filled afterwards; a null source leaves it empty.
        if (const TBXrefs* source = dialog.Source()) {
            const Utils::TWaitCursor wait;
            made->MergeFromFile(*source);
        }
        FillList();
        if (TTntMemIniFileEx* ini = GetConfigIni()) {
            // The new set's name joins the "|" separated overlay list: "a|b" and "c" give "a|b|c",
            // while an empty list becomes just "c" with no leading bar.
            const auto setting = StoreSettings::kViewXrefsOverlayUserList.For(SettingsSections::General);
            const QString list = Config::Read(*ini, setting);
            Config::Write(*ini, setting, list.isEmpty() ? made->Name() : list + u'|' + made->Name());
        }
    } catch (const std::exception&) {
        AppMessageBox(GetMessageText("rc_xref_create_err"), MB_ICONERROR, this);
        // The table may already exist when the copy into it failed, so the list is read again from
        // the store.
        FillList();
    }
}

bool TfrmOrganizeXRefs::DeleteSelected() {
    TBXrefs* set = EditableSelection(*this);
    TUserDataManager* manager = UserDataManager();
    if (!set || !manager)
        return false;
    // Cancel is the default button, so Enter alone does not delete.
    if (AppMessageBox(FormatMessage(GetMessageText("rc_xref_confirm_delete"), {set->Description()}),
                      MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, this) != IDOK)
        return false;
    try {
        // The set pointer must not be used after this call. FillList then drops the row that still
        // holds its address.
        manager->DeleteXrefsTable(set);
    } catch (const std::exception& e) {
        AppMessageBox(GetMessageText("rc_xrefs_op_failed") + QString::fromUtf8(e.what()), MB_ICONERROR, this);
        // Refilled on failure too, so the rows show what the store actually holds.
        FillList();
        return false;
    }
    FChanged = true;
    FillList();
    return true;
}

void TfrmOrganizeXRefs::ShowRenameMenu() {
    TBXrefs* set = EditableSelection(*this);
    if (!set)
        return;
    // Starts from the present name, fully selected, so typing replaces it and an arrow key lets
    // the user edit it.
    txtRename->setText(set->Description());
    txtRename->selectAll();
    // Opens just below the button. popup returns at once, unlike exec, so the focus can be moved
    // to the text box while the menu is open; set earlier, the focus would go to a box not yet
    // shown.
    mnuRename->popup(cmdRename->mapToGlobal(QPoint(0, cmdRename->height())));
    txtRename->setFocus(Qt::PopupFocusReason);
}

bool TfrmOrganizeXRefs::RenameSelected(const QString& text) {
    TBXrefs* set = EditableSelection(*this);
    // Trimming is only for the test: "   " is refused, while " New " is passed on with its spaces.
    if (!set || text.trimmed().isEmpty())
        return false;
    try {
        set->SetDescription(text);
    } catch (const std::exception& e) {
        AppMessageBox(GetMessageText("rc_xrefs_op_failed") + QString::fromUtf8(e.what()), MB_ICONERROR, this);
        return false;
    }
    // Only the row's text changes, taken back from the set; a full FillList would lose the
    // selection.
    if (QListWidgetItem* item = lstSets->currentItem())
        item->setText(set->Description());
    return true;
}

bool TfrmOrganizeXRefs::ClearSelected() {
    TBXrefs* set = EditableSelection(*this);
    if (!set)
        return false;
    // Asks with Cancel as the default, since clearing removes the contents of the set. The set
    // itself and its row stay, so the list needs no refill.
    if (AppMessageBox(FormatMessage(GetMessageText("rc_xref_confirm_clear"), {set->Description()}),
                      MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, this) != IDOK)
        return false;
    try {
        const Utils::TWaitCursor wait;
        set->DeleteAll();
    } catch (const std::exception& e) {
        AppMessageBox(GetMessageText("rc_xrefs_op_failed") + QString::fromUtf8(e.what()), MB_ICONERROR, this);
        return false;
    }
    FChanged = true;
    return true;
}

void TfrmOrganizeXRefs::BuildCopyMenu() {
    // A copy of the action list, so removing entries from the menu does not disturb the loop.
    // Index 0 is the caption and is kept.
    const QList<QAction*> actions = mnuCopyFrom->actions();
    for (int i = 1; i < actions.size(); ++i) {
        mnuCopyFrom->removeAction(actions[i]);
        // Deletion waits for the event loop, so an action whose signal is still being handled is
        // not destroyed under it.
        actions[i]->deleteLater();
    }
    TBXrefs* target = EditableSelection(*this);
    int others = 0;
    for (TBXrefs* set : UserXrefSets(UserDataManager())) {
        // A set is not offered as a source for itself. With three user sets and one of them
        // selected, two entries are made.
        if (set == target)
            continue;
        ++others;
        const QString description = set->Description();
        connect(mnuCopyFrom->addAction(description + QStringLiteral("...")), &QAction::triggered, this,
                [this, set, description] {
                    // The captured pointer may be out of date by the time the entry is chosen, so
                    // it is used only if the store still lists that set.
                    for (TBXrefs* still : UserXrefSets(UserDataManager()))
                        if (still == set)
                            CopyInto(description, *set);
                });
    }
    // The line divides user sets from Bible sets and is left out when no user set stands above it.
    if (others > 0)
        mnuCopyFrom->addSeparator();
    for (const TBibleXrefSet& bible : BibleXrefSets()) {
        // The volume is captured rather than its set, and the set is asked for again when the
        // entry is chosen; a null one copies nothing.
        const TVolumePtr volume = bible.Volume;
        const QString title = bible.Title;
        connect(mnuCopyFrom->addAction(title + QStringLiteral("...")), &QAction::triggered, this,
                [this, volume, title] {
                    if (TBXrefs* set = volume->GetXrefs())
                        CopyInto(title, *set);
                });
    }
}

bool TfrmOrganizeXRefs::CopyInto(const QString& sourceDescription, const TBXrefs& source) {
    TBXrefs* target = EditableSelection(*this);
    // The target is looked up anew rather than taken from the menu's making, so a source equal to
    // the target has to be refused here as well.
    if (!target || target == &source)
        return false;
    if (AppMessageBox(
            FormatMessage(GetMessageText("rc_xref_confirm_copy"), {sourceDescription, target->Description()}),
            MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return false;
    try {
        const Utils::TWaitCursor wait;
        // The target is not cleared first: the source is merged into what it already holds.
        target->MergeFromFile(source);
    } catch (const std::exception& e) {
        AppMessageBox(GetMessageText("rc_xrefs_op_failed") + QString::fromUtf8(e.what()), MB_ICONERROR, this);
        return false;
    }
    FChanged = true;
    return true;
}

void TfrmOrganizeXRefs::ExploreSelected() {
    TVolumePtr bible;
    // Uses SetOfRow and not EditableSelection, since Bible sets and read-only sets may be looked
    // at too.
    TBXrefs* set = SetOfRow(lstSets->currentRow(), &bible);
    if (!set)
        return;
    TfrmViewXRefs viewer(this);
    viewer.SetVolume(FVolume);
    viewer.SetSection(FSection);
    viewer.Load(set);
    // Changes are allowed only in a user set that is not read-only; a volume returned for the row
    // means a Bible's set.
    viewer.SetReadOnly(bible || set->IsReadOnly());
    RunXrefDialog(viewer);
    FChanged = viewer.Changed();
}

void TfrmOrganizeXRefs::ManageFiles() {
    RunXrefDialog(TfrmManageXrefsFiles::EnsureCreated());
    // Files may have been added or dropped in that dialog, and their sets with them, so the rows
    // are rebuilt; this also clears the selection.
    FillList();
}
