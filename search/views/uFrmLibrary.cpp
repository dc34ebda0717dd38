/*
 * Shows modules in a tree with check boxes, where the user ticks what to search, and keeps named
 * sets of ticks in the settings. FLayout owns the ticks; the rows are built from it and point back
 * to its items by index. A tick made in the tree goes through vtChecked into FLayout, while
 * regrouping or loading a set changes the layout first and then refills the tree in SetLayout.
 * FFilling keeps the two directions apart, so that building rows does not write back into the
 * layout.
 */
#include "search/views/uFrmLibrary.h"

#include "bookview/layouts/uTabsLayout.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "search/views/BookSearchRules.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Holds the item's index in FLayout->Items(). It is valid only for the layout the row was built
// from, so a new layout needs new rows.
constexpr int LibraryItemRole = Qt::UserRole;
// Groups nest no deeper than this; a layout whose ids loop stops there.
constexpr int MaxLibraryDepth = 8;

QColor LibraryKindColor(const TModule* module) {
    const TModuleKind kind = module->GetModuleKind();
    // The test relies on the order of the enumerators: kinds from Book to ReadingPlan have a
    // colour, and values outside that span turn gray without a lookup.
    if (kind < TModuleKind::Book || kind > TModuleKind::ReadingPlan)
        return Qt::gray;
    return ToQColor(TModule::GetKindColor(kind));
}

QToolButton* MenuButton(QWidget* parent, QMenu* menu, const char* name) {
    auto* button = Named(new QToolButton(parent), name);
    button->setMenu(menu);
    // The menu's own action supplies the button's caption, so a translated menu title shows on the
    // button too.
    button->setDefaultAction(menu->menuAction());
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

} // namespace

// FLayout exists from the start, because the first Regroup already copies ticks from it.
TfrmLibrary::TfrmLibrary(QWidget* owner) : QWidget(owner), FLayout(std::make_unique<TTabsLayout>()) {
    setObjectName(QStringLiteral("frmLibrary"));
    setWindowTitle(QStringLiteral("Book library"));
    resize(300, 400);
    lblModules =
        Named(new QLabel(QStringLiteral("Check the modules you want to search"), this), "lblModules");
    cmdClear = Named(new QToolButton(this), "cmdClear");
    cmdClear->setText(QStringLiteral("Clear"));
    cmdGroup = Named(new QMenu(QStringLiteral("Group"), this), "cmdGroup");
    optGroupByType = Named(cmdGroup->addAction(QStringLiteral("by type")), "optGroupByType");
    optGroupAlpha = Named(cmdGroup->addAction(QStringLiteral("alphabetically")), "optGroupAlpha");
    optGroupFlat = Named(cmdGroup->addAction(QStringLiteral("flat (no grouping)")), "optGroupFlat");
    // An action group is exclusive by default, so choosing one grouping unticks the others, and
    // Regroup can test them one by one.
    FGrouping = new QActionGroup(this);
    for (QAction* option : {optGroupByType, optGroupAlpha, optGroupFlat}) {
        option->setCheckable(true);
        FGrouping->addAction(option);
    }
    optGroupByType->setChecked(true);

    cmdSetsActions = Named(new QMenu(QStringLiteral("Sets"), this), "cmdSetsActions");
    mnuLoad = Named(cmdSetsActions->addMenu(QStringLiteral("Load saved one")), "mnuLoad");
    mnuSave = Named(cmdSetsActions->addMenu(QStringLiteral("Save current")), "mnuSave");
    mnuDelete = Named(cmdSetsActions->addMenu(QStringLiteral("Delete a set")), "mnuDelete");
    lblNewSet =
        Named(mnuSave->addAction(QStringLiteral("Create a new set by entering a name and pressing enter")),
              "lblNewSet");
    // A disabled action serves as a plain caption inside the menu; lblOverwrite works the same
    // way.
    lblNewSet->setEnabled(false);
    txtSetName = Named(new QLineEdit, "txtSetName");
    txtSetName->setPlaceholderText(QStringLiteral("Set name:"));
    auto* nameItem = new QWidgetAction(mnuSave);
    // The widget action takes ownership of the edit box, which is why txtSetName is created
    // without a parent.
    nameItem->setDefaultWidget(txtSetName);
    mnuSave->addAction(nameItem);
    mnuSave->addSeparator();
    lblOverwrite = Named(mnuSave->addAction(QStringLiteral(", or overwrite one of the existing sets below:")),
                         "lblOverwrite");
    lblOverwrite->setEnabled(false);

    cmdClose = Named(new QPushButton(QStringLiteral("OK"), this), "cmdClose");
    vt = Named(new QTreeWidget(this), "vt");
    vt->setHeaderHidden(true);
    vt->setColumnCount(2);
    vt->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto* bar = new QHBoxLayout;
    bar->addWidget(cmdClear);
    bar->addWidget(MenuButton(this, cmdGroup, "cmdGroupButton"));
    bar->addWidget(MenuButton(this, cmdSetsActions, "cmdSetsButton"));
    bar->addStretch(1);
    bar->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lblModules);
    layout->addWidget(vt, 1);
    layout->addLayout(bar);

    connect(cmdClear, &QToolButton::clicked, this, [this] { ApplyTicks(FLayout.get()); });
    connect(FGrouping, &QActionGroup::triggered, this, [this] { Regroup(); });
    connect(cmdSetsActions, &QMenu::aboutToShow, this, [this] { cmdSetsActionsPopup(); });
    // The menu closes only when the name is accepted; after a refused name it stays open for
    // another try.
    connect(txtSetName, &QLineEdit::returnPressed, this, [this] {
        if (SaveNewSet(txtSetName->text()))
            cmdSetsActions->close();
    });
    connect(vt, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { vtChecked(row); });

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // Ticking optGroupByType from code does not emit triggered, so the first fill has to be
    // started by hand.
    Regroup();
}

TfrmLibrary::~TfrmLibrary() = default;

void TfrmLibrary::Regroup() {
    auto layout = std::make_unique<TTabsLayout>();
    // Grouping by type is the fallback when neither of the other two options is checked.
    if (optGroupAlpha->isChecked())
        layout->BuildAlphabetical(0);
    else if (optGroupFlat->isChecked())
        layout->BuildFlat(0);
    else
        layout->BuildByModuleType(0);
    SetLayout(std::move(layout));
}

void TfrmLibrary::SetLayout(std::unique_ptr<TTabsLayout> layout) {
    // A null layout means "keep the current one and just refill the rows", as ApplyTicks asks for.
    if (layout && layout.get() != FLayout.get()) {
        // The ticks must be copied before the move, because the assignment destroys the old
        // layout.
        BookSearchRules::CopyTicks(FLayout.get(), *layout);
        FLayout = std::move(layout);
    }
    // Setting texts, colours and check states emits itemChanged; with this flag up, vtChecked
    // ignores those signals.
    FFilling = true;
    vt->setUpdatesEnabled(false);
    vt->clear();
    FillRows(nullptr, QString(), 0);
    vt->expandAll();
    vt->setUpdatesEnabled(true);
    FFilling = false;
}

void TfrmLibrary::FillRows(QTreeWidgetItem* parent, const QString& parentId, int depth) {
    const TTabLayoutRecs& items = FLayout->Items();
    for (int i = 0; i < int(items.size()); ++i) {
        const TTabLayoutRec& item = items[size_t(i)];
        // Each call scans the whole flat item list for the children of one parent. The first call
        // passes an empty id and so picks the top-level items; a group with Id "x" is then filled
        // by a call with parentId "x".
        if (item.ParentId != parentId)
            continue;
        auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(vt);
        // Stores the position in the flat list, not among the siblings, since vtChecked looks the
        // item up there.
        row->setData(0, LibraryItemRole, i);
        row->setText(0, item.Caption);
        if (item.Module) {
            row->setForeground(0, LibraryKindColor(item.Module));
            row->setCheckState(0, item.Visible ? Qt::Checked : Qt::Unchecked);
        } else {
            QFont bold = row->font(0);
            bold.setBold(true);
            row->setFont(0, bold);
            row->setForeground(0, Qt::gray);
            row->setCheckState(0, Qt::Unchecked);
            // Groups at depths 0 to 7 fill their children, so depth 8 is the last level to get
            // rows. A group with an empty Id, for example, would match the top-level items again
            // and recurse endlessly without this test.
            if (depth < MaxLibraryDepth)
                FillRows(row, item.Id, depth + 1);
        }
        // With this flag a top-level group's box reflects its children, and ticking it ticks its
        // direct children; each module row among them then reports its own change to vtChecked.
        if (!parent)
            row->setFlags(row->flags() | Qt::ItemIsAutoTristate);
        if (row->childCount() > 0) {
            // Counts direct children only, so a nested group adds one, however many modules it
            // holds.
            row->setText(1, QStringLiteral("(%1)").arg(row->childCount()));
            row->setForeground(1, QColor(0, 128, 0));
        }
    }
}

void TfrmLibrary::vtChecked(QTreeWidgetItem* row) {
    if (FFilling)
        return;
    const int index = row->data(0, LibraryItemRole).toInt();
    // Group rows have no module and are ignored; only module ticks are stored in the layout.
    if (index < 0 || index >= int(FLayout->Items().size()) || !FLayout->Items()[size_t(index)].Module)
        return;
    FLayout->SetItemVisible(index, row->checkState(0) == Qt::Checked);
}

void TfrmLibrary::ApplyTicks(const TTabsLayout* layout) {
    BookSearchRules::CopyTicks(layout, *FLayout);
    // Passing null keeps the current grouping and redraws the rows with the new ticks.
    SetLayout(nullptr);
}

void TfrmLibrary::cmdSetsActionsPopup() {
    mnuLoad->clear();
    mnuDelete->clear();
    const QList<QAction*> saveItems = mnuSave->actions();
    // The first four entries, 0 to 3, are fixed: the caption, the name box, the separator and
    // lblOverwrite. Deleting starts after them, so adding another fixed entry means raising the 4.
    // The list is a copy, so it keeps its indexes while the menu loses actions.
    for (int i = 4; i < saveItems.size(); ++i)
        delete saveItems[i];
    TTntMemIniFileEx* ini = GetConfigIni();
    // Without settings the list is empty, which disables the load and delete menus below.
    const QList<TLayoutListEntry> sets =
        ini ? TTabsLayout::ListLayouts(*ini, false, BookSearchRules::SetsPrefix) : QList<TLayoutListEntry>();
    for (const TLayoutListEntry& set : sets) {
        const QString name = set.Name;
        // The name is captured by value, since the handlers run long after the loop variable is
        // gone.
        connect(mnuLoad->addAction(name), &QAction::triggered, this, [this, name] { LoadSet(name); });
        connect(mnuDelete->addAction(name), &QAction::triggered, this, [this, name] { DeleteSet(name); });
        connect(mnuSave->addAction(name), &QAction::triggered, this, [this, name] { SaveSet(name); });
    }
    mnuLoad->setEnabled(!sets.isEmpty());
    mnuDelete->setEnabled(!sets.isEmpty());
    txtSetName->clear();
}

void TfrmLibrary::LoadSet(const QString& name) {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    // A temporary layout that only supplies the ticks; the grouping on screen stays as the user
    // chose it.
    TTabsLayout layout;
    layout.LoadFromIni(*ini, BookSearchRules::SetsPrefix + name, BookSearchRules::SetsPrefix);
    ApplyTicks(&layout);
}

void TfrmLibrary::SaveSet(const QString& name) {
    if (TTntMemIniFileEx* ini = GetConfigIni())
        FLayout->SaveToIni(*ini, BookSearchRules::SetsPrefix + name);
}

void TfrmLibrary::DeleteSet(const QString& name) {
    // Removes the stored set only; the ticks in the tree stay as they are.
    if (TTntMemIniFileEx* ini = GetConfigIni())
        ini->EraseSection(BookSearchRules::SetsPrefix + name);
}

bool TfrmLibrary::SaveNewSet(const QString& name) {
    // Only typed names are checked here; the overwrite entries call SaveSet directly with names
    // taken from the stored sets.
    if (!BookSearchRules::IsValidSetName(name))
        return false;
    SaveSet(name);
    return true;
}
