/*
 * Keeps a list widget of Bibles whose ticks and row order are the user's choice, and turns both
 * into volume lists or volume-list text for the caller. The widget itself holds the state: Fill
 * rebuilds the rows, ListedVolumes reads them back, and each command that changes the order or the
 * captions of the whole list reads first and then refills. Named sets pass as text between the
 * list and the configuration ini, and their menus are rebuilt from the ini on opening.
 * FOrderEditable decides whether a set's saved order is used and written; the box states are saved
 * only when the window is destroyed.
 */
#include "modules/bibles/uFrmSelectBibles.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/FormUtils.h"
#include "modules/bibles/BiblesSettings.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

using namespace BiblesSettings;

namespace {

// The Bible view's keys too.
const QString SetsSection = QStringLiteral("Bibles.Sets");
// A set called Study keeps its ticks under "Study" and its row order under "Study._order_", so the
// section holds keys that are not set names and UpdateSetsMenu has to filter them.
const QString OrderSuffix = QStringLiteral("._order_");
const QString BothKey = QStringLiteral("chk.hor.ver");
// The entry's volume, and its extent (TVolume::GetTestaments).
constexpr int VolumeRole = Qt::UserRole;
constexpr int TestamentsRole = Qt::UserRole + 1;
// "Save current" keeps its label, the name box, the separator and the
// overwrite label.
constexpr int FixedSaveItems = 4;

bool Holds(const TVolumes& volumes, const TVolumePtr& volume) {
    return std::find(volumes.begin(), volumes.end(), volume) != volumes.end();
}

// Without a volume manager the result is empty, and loading a set then shows the list with nothing
// ticked.
TVolumes ParseList(const QString& text) {
    TVolumes volumes;
    if (TVolumeManager* manager = VolumeManager())
        manager->ParseVolumeList(text, u',', volumes);
    return volumes;
}

// setDefaultWidget hands the label over to the action, so deleting the action deletes the label as
// well.
QWidgetAction* LabelAction(QMenu* menu, const QString& caption) {
    auto* action = new QWidgetAction(menu);
    auto* label = new QLabel(caption, menu);
    label->setContentsMargins(6, 3, 6, 3);
    action->setDefaultWidget(label);
    return action;
}

} // namespace

// --- Drawing --------------------------------------------------------------------

QColor TSelectBiblesDelegate::TestamentColor(int testaments) {
    switch (testaments) {
    case 0:
        return QColor(0, 102, 0);
    case 1:
        return QColor(128, 0, 0);
    default:
        return {};
    }
}

// Draws the entry through the style with a changed copy of the option. An item without
// TestamentsRole would read as 0 and come out in the Old Testament colour, which is why Fill
// stores the role on each item.
void TSelectBiblesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QColor color = TestamentColor(index.data(TestamentsRole).toInt());
    if (color.isValid()) {
        // Both palette roles are set so that a selected entry keeps its colour; with Text alone it
        // would turn to the normal highlight text colour.
        item.palette.setColor(QPalette::Text, color);
        item.palette.setColor(QPalette::HighlightedText, color);
    }
    item.textElideMode = Qt::ElideNone;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}

// Takes the width from the base class and replaces only the height: where the rectangle of "W" is
// 14 pixels high, the entry gets 18.
QSize TSelectBiblesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(QFontMetrics(option.font).boundingRect(QStringLiteral("W")).height() + 4);
    return size;
}

// --- The window -----------------------------------------------------------------

TfrmSelectBibles::TfrmSelectBibles(TVolumes all, QWidget* parent)
    : QWidget(parent), FAll(std::move(all)), lst(new QListWidget(this)), tlbMain(new QToolBar(this)),
      tlbOrder(new QToolBar(this)), cmdSets(new QToolButton(this)), mnuSets(new QMenu(this)),
      mnuLoad(new QMenu(QStringLiteral("Load saved one"), mnuSets)),
      mnuSave(new QMenu(QStringLiteral("Save current"), mnuSets)),
      mnuDelete(new QMenu(QStringLiteral("Delete a set"), mnuSets)), txtSetName(new QLineEdit(this)),
      chkDescr(new QCheckBox(QStringLiteral("Show descriptions"), this)), pnlHor(new QWidget(this)),
      pnlVer(new QWidget(this)), chkHor(new QCheckBox(pnlHor)), chkVer(new QCheckBox(pnlVer)) {
    // The submenus were created with mnuSets as parent and the two boxes with their panels, so in
    // the class those pointers must stay declared ahead of the members that use them: C++
    // initialises members in the order of declaration, not of this list.
    setObjectName(QStringLiteral("frmSelectBibles"));
    lst->setObjectName(QStringLiteral("lst"));
    lst->setItemDelegate(new TSelectBiblesDelegate(lst));
    lst->viewport()->installEventFilter(this);
    chkDescr->setObjectName(QStringLiteral("chkDescr"));
    chkHor->setObjectName(QStringLiteral("chkHor"));
    chkVer->setObjectName(QStringLiteral("chkVer"));
    pnlHor->setObjectName(QStringLiteral("pnlHor"));
    pnlVer->setObjectName(QStringLiteral("pnlVer"));

    // The first toolbar: the caption, Clear, Sets, OK.
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    auto* caption = new QLabel(QStringLiteral("Select Bibles"), tlbMain);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setContentsMargins(4, 0, 8, 0);
    tlbMain->addWidget(caption);
    QAction* clear = tlbMain->addAction(QStringLiteral("Clear"), this, [this] { CheckAll(false); });
    clear->setObjectName(QStringLiteral("actClear"));
    cmdSets->setObjectName(QStringLiteral("cmdSets"));
    cmdSets->setText(QStringLiteral("Sets"));
    // The button has no action of its own, so a press opens the menu straight away.
    cmdSets->setPopupMode(QToolButton::InstantPopup);
    cmdSets->setMenu(mnuSets);
    tlbMain->addWidget(cmdSets);
    // The empty expanding widget takes up the free width and pushes OK to the right end of the
    // toolbar.
    auto* spacer = new QWidget(tlbMain);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tlbMain->addWidget(spacer);
    // OK and Close have no handler of their own: they run the caller's.
    const auto close = [this] {
        // OnClose is looked up at the click, not when the window is built, so the caller may set
        // or change it at a later time; while it is unset, both buttons do nothing.
        if (OnClose)
            OnClose();
    };
    QAction* ok = tlbMain->addAction(QStringLiteral("OK"), this, close);
    ok->setObjectName(QStringLiteral("cmdClose"));

    // The "Sets" menu.
    mnuSets->setObjectName(QStringLiteral("mnuSets"));
    mnuLoad->setObjectName(QStringLiteral("mnuLoad"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    mnuSets->addMenu(mnuLoad);
    mnuSets->addMenu(mnuSave);
    mnuSets->addMenu(mnuDelete);
    // mnuSave gets four actions here: label, name row, separator, label. UpdateSetsMenu recognises
    // them by position alone, so adding or removing one means changing FixedSaveItems, or the
    // refill would delete a fixed item or leave old set names behind.
    mnuSave->addAction(
        LabelAction(mnuSave, QStringLiteral("Create a new set by entering a name and pressing enter")));
    auto* nameAction = new QWidgetAction(mnuSave);
    auto* nameRow = new QWidget(mnuSave);
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(6, 2, 6, 2);
    auto* nameLabel = new QLabel(QStringLiteral("Set name:"), nameRow);
    txtSetName->setParent(nameRow);
    txtSetName->setObjectName(QStringLiteral("txtSetName"));
    nameLabel->setBuddy(txtSetName);
    nameLayout->addWidget(nameLabel);
    nameLayout->addWidget(txtSetName, 1);
    nameAction->setDefaultWidget(nameRow);
    mnuSave->addAction(nameAction);
    mnuSave->addSeparator();
    mnuSave->addAction(
        LabelAction(mnuSave, QStringLiteral(", or overwrite one of the existing sets below:")));
    // Each caller has its own window, but all of them share one ini section. Refilling at the
    // moment of opening also shows sets that another window has saved or deleted since.
    connect(mnuSets, &QMenu::aboutToShow, this, &TfrmSelectBibles::UpdateSetsMenu);
    // The menu closes only after a set was written; a blank name leaves it open so that the user
    // can go on typing.
    connect(txtSetName, &QLineEdit::returnPressed, this, [this] {
        if (SaveNewSet(txtSetName->text()))
            mnuSets->hide();
    });

    // The second toolbar.
    tlbOrder->setObjectName(QStringLiteral("tlbOrder"));
    actUp = tlbOrder->addAction(QStringLiteral("Move up"), this, &TfrmSelectBibles::MoveUp);
    actUp->setObjectName(QStringLiteral("actUp"));
    actDown = tlbOrder->addAction(QStringLiteral("Move down"), this, &TfrmSelectBibles::MoveDown);
    actDown->setObjectName(QStringLiteral("actDown"));
    tlbOrder->addAction(QStringLiteral("Check all"), this, [this] { CheckAll(true); })
        ->setObjectName(QStringLiteral("actCheckAll"));
    tlbOrder->addAction(QStringLiteral("Uncheck all"), this, [this] { CheckAll(false); })
        ->setObjectName(QStringLiteral("actUncheckAll"));
    actReset = tlbOrder->addAction(QStringLiteral("Reset order"), this, &TfrmSelectBibles::ResetOrder);
    actReset->setObjectName(QStringLiteral("actReset"));
    tlbOrder->addAction(QStringLiteral("Close"), this, close)->setObjectName(QStringLiteral("actClose"));

    // The panels of the two arrangements; long captions wrap.
    const auto panel = [](QWidget* host, QCheckBox* box, const QString& title, const QString& caption) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 4, 0, 0);
        auto* label = new QLabel(title, host);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* row = new QHBoxLayout;
        auto* picture = new QLabel(host);
        picture->setPixmap(host->style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(24, 24));
        row->addWidget(picture, 0, Qt::AlignTop);
        row->addWidget(box, 0, Qt::AlignTop);
        // The caption is a label of its own because a QCheckBox does not wrap its text.
        auto* text = new QLabel(caption, host);
        text->setWordWrap(true);
        text->setBuddy(box);
        row->addWidget(text, 1);
        layout->addLayout(row);
        host->hide();
    };
    panel(pnlHor, chkHor, QStringLiteral("Select Bibles to display when they are arranged horizontally"),
          QStringLiteral("Use the selected Bible module also when the modules are arranged vertically"));
    panel(pnlVer, chkVer, QStringLiteral("Select Bibles to display when they are arranged vertically"),
          QStringLiteral("Use the selected Bible module also when the modules are arranged horizontally"));
    // "clicked" comes from the user's click and not from setChecked, so the two boxes can set each
    // other without calling back and forth, and SetUseInOtherArrangement and the constructor set
    // them silently.
    connect(chkHor, &QCheckBox::clicked, chkVer, &QCheckBox::setChecked);
    connect(chkVer, &QCheckBox::clicked, chkHor, &QCheckBox::setChecked);
    connect(chkDescr, &QCheckBox::clicked, this, &TfrmSelectBibles::SetShowDescriptions);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(tlbMain);
    layout->addWidget(tlbOrder);
    layout->addWidget(lst, 1);
    layout->addWidget(pnlHor);
    layout->addWidget(pnlVer);
    layout->addWidget(chkDescr);

    // Creation: order editing off, the boxes as last left.
    SetOrderEditable(false);
    chkHor->setChecked(ConfigReadBool(BothKey, SelectSection, false));
    chkVer->setChecked(chkHor->isChecked());
    chkDescr->setChecked(Config::Read(kDescriptions));
    resize(520, 380);
}

// The boxes are written here and not when clicked, so another window sees the new states only if
// it is created after this one is gone. Named sets, by contrast, go to the ini at the command.
TfrmSelectBibles::~TfrmSelectBibles() {
    // A window that never showed the panels (the search's) leaves their box
    // to the one that did.
    if (FArrangementShown)
        if (TTntMemIniFileEx* ini = GetConfigIni())
            ini->WriteBool(SelectSection, BothKey, chkHor->isChecked() || chkVer->isChecked());
    Config::Write(kDescriptions, chkDescr->isChecked());
}

// --- Loading and reading --------------------------------------------------------------

QString TfrmSelectBibles::EntryText(const TVolumePtr& volume) const {
    if (!chkDescr->isChecked())
        return volume->ShortTitle();
    return volume->ShortTitle() + QStringLiteral(" - ") + volume->Properties().Description();
}

// Replaces all rows: one per volume of "order", ticked if the volume is also in "checked". A
// ticked volume missing from "order" gets no row and so loses its tick. The old items are deleted
// by clear(), so callers must have read the order and ticks they want to keep beforehand.
void TfrmSelectBibles::Fill(const TVolumes& order, const TVolumes& checked) {
    // With sorting on, the widget would rearrange the items and the given order would be lost.
    lst->setSortingEnabled(false);
    lst->setUpdatesEnabled(false);
    lst->clear();
    for (const TVolumePtr& volume : order) {
        auto* item = new QListWidgetItem(EntryText(volume), lst);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The item carries only the bare address and keeps no volume alive; FAll does that, and
        // ListedVolumes uses the address merely to find the volume there again.
        item->setData(VolumeRole, QVariant::fromValue<void*>(volume.get()));
        int testaments = 2;
        try {
            testaments = volume->GetTestaments();
        } catch (const std::exception&) {
            // A text that cannot be opened is drawn as a whole Bible.
        }
        item->setData(TestamentsRole, testaments);
        item->setCheckState(Holds(checked, volume) ? Qt::Checked : Qt::Unchecked);
    }
    lst->setUpdatesEnabled(true);
    FitColumns();
}

// The text settles only the sequence; the ticks come from "checked" alone.
void TfrmSelectBibles::LoadOrdered(const TVolumes& checked, const QString& orderText) {
    Fill(ParallelChooser::SavedOrder(FAll, orderText), checked);
}

// The first Fill puts the ticks into the rows, because ResetOrder takes both volumes and ticks
// from the list and then builds it again in sorted order.
void TfrmSelectBibles::LoadChecked(const TVolumes& checked) {
    Fill(FAll, checked);
    ResetOrder();
}

// Returns the volumes in row order, all of them or just the ticked ones. The stored address is
// compared with those in FAll and never dereferenced; a row whose address is not found there is
// left out.
TVolumes TfrmSelectBibles::ListedVolumes(bool checkedOnly) const {
    TVolumes volumes;
    for (int row = 0; row < lst->count(); ++row) {
        const QListWidgetItem* item = lst->item(row);
        if (checkedOnly && item->checkState() != Qt::Checked)
            continue;
        const void* key = item->data(VolumeRole).value<void*>();
        const auto found =
            std::find_if(FAll.begin(), FAll.end(), [key](const TVolumePtr& v) { return v.get() == key; });
        if (found != FAll.end())
            volumes.push_back(*found);
    }
    return volumes;
}

// Unticked Bibles are included, as the order covers the whole list.
QString TfrmSelectBibles::GetOrderText() const {
    return TVolumeManager::VolumesToText(ListedVolumes(false));
}

QString TfrmSelectBibles::GetCheckedText() const {
    return TVolumeManager::VolumesToText(ListedVolumes(true));
}

TVolumes TfrmSelectBibles::GetCheckedVolumes() const {
    return ListedVolumes(true);
}

// --- Commands -----------------------------------------------------------------------

void TfrmSelectBibles::SetOrderEditable(bool on) {
    // More than the visibility of the buttons hangs on this flag: LoadSet applies a saved order
    // and OverwriteSet writes one only while it is on.
    FOrderEditable = on;
    actUp->setVisible(on);
    actDown->setVisible(on);
    actReset->setVisible(on);
}

// Moves the current row by delta if it is selected and the target exists. In an empty list the
// current row is -1, and moving row 0 up gives target -1; both end at the check before any item is
// touched.
void TfrmSelectBibles::Move(int delta) {
    const int row = lst->currentRow();
    const int target = row + delta;
    if (row < 0 || !lst->currentItem()->isSelected() || target < 0 || target >= lst->count())
        return;
    // takeItem gives up the item without deleting it, so its tick and data travel along. The
    // target needs no correction for the gap: in A B C D, moving B down takes row 1, leaves A C D,
    // and inserting at 2 gives A C B D.
    QListWidgetItem* item = lst->takeItem(row);
    lst->insertItem(target, item);
    // The moved entry becomes current again, so pressing the button repeatedly carries the same
    // Bible further.
    lst->setCurrentRow(target);
}

void TfrmSelectBibles::MoveUp() {
    Move(-1);
}

void TfrmSelectBibles::MoveDown() {
    Move(1);
}

void TfrmSelectBibles::CheckAll(bool on) {
    for (int row = 0; row < lst->count(); ++row)
        lst->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Reads volumes and ticks before Fill clears the rows. The sort key is EntryText, so descriptions
// take part in the comparison while they are shown; entries whose texts differ only in case count
// as equal and keep their present sequence.
void TfrmSelectBibles::ResetOrder() {
    // Sorted by the shown text, as the list box sorts: without regard to
    // case; the ticks stay with their Bibles.
    TVolumes order = ListedVolumes(false);
    const TVolumes checked = ListedVolumes(true);
    std::stable_sort(order.begin(), order.end(), [this](const TVolumePtr& a, const TVolumePtr& b) {
        return QString::compare(EntryText(a), EntryText(b), Qt::CaseInsensitive) < 0;
    });
    Fill(order, checked);
}

// Rebuilds the rows because their captions change, keeping the user's order and ticks. Both are
// read before the refill, and the box is set before it too, since EntryText and FitColumns look at
// the box.
void TfrmSelectBibles::SetShowDescriptions(bool on) {
    const QString order = GetOrderText();
    const TVolumes checked = GetCheckedVolumes();
    chkDescr->setChecked(on);
    LoadOrdered(checked, order);
}

bool TfrmSelectBibles::ShowDescriptions() const {
    return chkDescr->isChecked();
}

// With descriptions the list is a single column, and the empty grid size makes it lay out rows by
// their size hints again. Short titles alone are arranged in columns fitted to the list, so this
// has to run after each refill and each resize.
void TfrmSelectBibles::FitColumns() {
    if (chkDescr->isChecked()) {
        lst->setWrapping(false);
        lst->setGridSize(QSize());
        return;
    }
    GlobalUtils::FitCheckListBoxColumns(lst);
}

bool TfrmSelectBibles::eventFilter(QObject* watched, QEvent* event) {
    // The columns follow the list's own area, once it has its new size.
    if (watched == lst->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QWidget::eventFilter(watched, event);
}

void TfrmSelectBibles::ShowArrangement(bool sideBySide) {
    FArrangementShown = true;
    pnlHor->setVisible(sideBySide);
    pnlVer->setVisible(!sideBySide);
}

bool TfrmSelectBibles::UseInOtherArrangement() const {
    return chkHor->isChecked() || chkVer->isChecked();
}

void TfrmSelectBibles::SetUseInOtherArrangement(bool on) {
    chkHor->setChecked(on);
    chkVer->setChecked(on);
}

// --- Sets ----------------------------------------------------------------------------

void TfrmSelectBibles::UpdateSetsMenu() {
    // Deletes the menu's actions from position "keep" on: with six actions and keep 4, those at 4
    // and 5 go. The loop runs over a copy of the list, so removing does not shift its positions;
    // removeAction only detaches an action, hence the delete.
    const auto empty = [](QMenu* menu, int keep) {
        const QList<QAction*> actions = menu->actions();
        for (int i = keep; i < actions.size(); ++i) {
            menu->removeAction(actions[i]);
            delete actions[i];
        }
    };
    empty(mnuLoad, 0);
    empty(mnuDelete, 0);
    empty(mnuSave, FixedSaveItems);
    TTntStringList keys;
    if (TTntMemIniFileEx* ini = GetConfigIni())
        ini->ReadSection(SetsSection, keys);
    keys.Sort();
    for (int i = 0; i < keys.Count(); ++i) {
        const QString name = keys[i];
        if (!IsSetName(name))
            continue;
        // The name is captured by value, as the key list is gone by the time the user picks an
        // entry.
        mnuLoad->addAction(name, this, [this, name] { LoadSet(name); });
        mnuDelete->addAction(name, this, [this, name] { DeleteSet(name); });
        mnuSave->addAction(name, this, [this, name] { OverwriteSet(name); });
    }
    mnuLoad->menuAction()->setEnabled(keys.Count() > 0);
    mnuDelete->menuAction()->setEnabled(keys.Count() > 0);
    txtSetName->clear();
}

// Loads the set's ticks. A set that is absent or empty leaves the list as it is. The saved order
// counts only while order editing is on; otherwise, or if the set has none, the Bibles are sorted
// by their shown text.
void TfrmSelectBibles::LoadSet(const QString& name) {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    const QString set = ini->ReadString(SetsSection, name, {});
    const QString order = ini->ReadString(SetsSection, name + OrderSuffix, {});
    if (set.isEmpty())
        return;
    const TVolumes checked = ParseList(set);
    if (FOrderEditable && !order.isEmpty())
        LoadOrdered(checked, order);
    else
        LoadChecked(checked);
}

// Writes the ticks without an order. The result tells the name box whether to close the menu.
bool TfrmSelectBibles::SaveNewSet(const QString& name) {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini || name.trimmed().isEmpty())
        return false;
    ini->WriteString(SetsSection, name, GetCheckedText());
    return true;
}

// While order editing is off, an order saved earlier for the set stays untouched.
void TfrmSelectBibles::OverwriteSet(const QString& name) {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    ini->WriteString(SetsSection, name, GetCheckedText());
    if (FOrderEditable)
        ini->WriteString(SetsSection, name + OrderSuffix, GetOrderText());
}

void TfrmSelectBibles::DeleteSet(const QString& name) {
    if (TTntMemIniFileEx* ini = GetConfigIni()) {
        ini->DeleteKey(SetsSection, name);
        // The order goes too; left behind, it would be applied to a set saved later under the same
        // name.
        ini->DeleteKey(SetsSection, name + OrderSuffix);
    }
}
