/*
 * Runs a dialog that picks a module set in one of three ways: a saved set from a list, a direct
 * choice of module kinds and order, or a tree built by dragging available modules. LoadLayout
 * fills the list, boxes and trees from a layout; FEdited only feeds the custom tree, and the edits
 * themselves live in FCustomModel. cmdOKClick validates the choice, saves it under a name if asked
 * and leaves that name in FSavedName; GetResultLayout then builds the chosen layout from the same
 * controls. Saving or deleting a set writes the settings at once, while the list's order and ticks
 * wait for OK or Apply.
 */
#include "bookview/uFrmCustomizeTabs.h"

#include "bookview/BookViewSettings.h"
#include "bookview/CustomTabsTree.h"
#include "bookview/layouts/TabsLayoutSettings.h"
#include "bookview/uFrmNewFolder.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/HintPause.h"
#include "store/TModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace CustomizeTabsRules {

// The name becomes part of a section name in the settings file, so characters that would break a
// section header or a line are refused. "My set" passes; "a=b", "[x]" and a name of blanks do not.
// Trimming is only for the emptiness test, so callers trim the name they store.
bool IsValidSetName(const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    // Other_Control covers tab, CR and LF. The Unicode line and paragraph separators belong to
    // categories of their own and need their own tests.
    for (const QChar c : name)
        if (c == u'[' || c == u']' || c == u'=' || c.category() == QChar::Other_Control ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// Draws numbers until one gives an id no item of the layout has: with "_recid_5" present and draws
// of 5 and 7 the result is "_recid_7". The draw function must sooner or later return an unused
// number, or the loop does not end.
QString NewRecordId(const TTabsLayout& layout, const std::function<int()>& draw) {
    for (;;) {
        const QString id = QStringLiteral("_recid_") + QString::number(draw());
        bool taken = false;
        for (const TTabLayoutRec& item : layout.Items())
            taken = taken || item.Id == id;
        if (!taken)
            return id;
    }
}

} // namespace CustomizeTabsRules

namespace {

namespace S = BookViewSettings;
// Goes in front of a set's bare name when its section is looked up; the names shown in the list
// are without it.
const QString& Prefix = TTabsLayout::LayoutPrefix;

} // namespace

// Only builds and connects the widgets; the list and trees stay empty until LoadLayout. Controls
// that others refer to come first: vtA before vt, which takes it as its source, and both models
// before the connections to them.
TfrmCustomizeBookTabs::TfrmCustomizeBookTabs(TTntCustomIniFile& ini, QWidget* owner)
    : TOVForm(owner), FIni(ini) {
    setObjectName(QStringLiteral("frmCustomizeBookTabs"));
    setWindowTitle(QStringLiteral("Select a set of modules or create a new one"));
    setSizeGripEnabled(true);
    // Kept as comma text until FillTrees, since the columns it applies to do not exist yet.
    FColumnWidths = Config::Read(FIni, S::kCustomizeColumnWidths);

    optChooseFromSaved =
        Named(new QRadioButton(QStringLiteral("Choose one of the saved/available sets:"), this),
              "optChooseFromSaved");
    lstLayouts = Named(new QListWidget(this), "lstLayouts");
    // Items run down the list and wrap into further columns; Adjust lays them out again when the
    // list is resized.
    lstLayouts->setFlow(QListView::TopToBottom);
    lstLayouts->setWrapping(true);
    lstLayouts->setResizeMode(QListView::Adjust);
    auto* lblTip1 =
        Named(new QLabel(QStringLiteral("Check the saved sets that you want to be accessible directly from "
                                        "the context menu (either as layouts or search sets)"),
                         this),
              "lblTip1");
    lblTip1->setWordWrap(true);
    cmdMoveUpSavedLayout = Named(new QPushButton(QStringLiteral("Move up"), this), "cmdMoveUpSavedLayout");
    cmdMoveUpSavedLayout->setToolTip(QStringLiteral("Move the selected arrangement up (CTRL+Up arrow)"));
    cmdMoveDownSavedLayout =
        Named(new QPushButton(QStringLiteral("Move down"), this), "cmdMoveDownSavedLayout");
    cmdMoveDownSavedLayout->setToolTip(
        QStringLiteral("Move the selected arrangement down (CTRL+Down arrow)"));
    cmdDeleteSavedLayout = Named(new QPushButton(QStringLiteral("Delete..."), this), "cmdDeleteSavedLayout");
    cmdDeleteSavedLayout->setToolTip(QStringLiteral("Delete selected arrangement (Del)"));
    // This button and optChooseFromSaved share a parent, which makes them exclusive. The two sort
    // buttons have grpOrder as parent and so form a separate group.
    optChooseDirectly =
        Named(new QRadioButton(QStringLiteral("or choose the types of modules you want in the set"), this),
              "optChooseDirectly");
    optChooseDirectly->setChecked(true);

    auto* grpMods =
        Named(new QGroupBox(QStringLiteral(" What module types do you want to include? "), this), "grpMods");
    const auto kind = [grpMods](const char* name, const char* caption) {
        auto* box = Named(new QCheckBox(QString::fromLatin1(caption), grpMods), name);
        box->setChecked(true);
        return box;
    };
    chkDcts = kind("chkDcts", "Dictionaries");
    chkCmts = kind("chkCmts", "Commentaries");
    chkBKs = kind("chkBKs", "Books");
    chkMaps = kind("chkMaps", "Maps");
    chkPlans = kind("chkPlans", "Reading Plans");
    auto* mods = new QVBoxLayout(grpMods);
    for (QCheckBox* box : {chkDcts, chkCmts, chkBKs, chkMaps, chkPlans})
        mods->addWidget(box);
    auto* grpOrder = Named(new QGroupBox(QStringLiteral(" Order "), this), "grpOrder");
    optSortAlpha = Named(new QRadioButton(QStringLiteral("alphabetically"), grpOrder), "optSortAlpha");
    optSortType = Named(new QRadioButton(QStringLiteral("by module type"), grpOrder), "optSortType");
    optSortAlpha->setChecked(true);
    auto* order = new QVBoxLayout(grpOrder);
    order->addWidget(new QLabel(QStringLiteral("How would you like your modules ordered?"), grpOrder));
    order->addWidget(optSortAlpha);
    order->addWidget(optSortType);
    order->addStretch(1);
    auto* lblSaveComp =
        Named(new QLabel(QStringLiteral("You can save this combination of choices so you can select "
                                        "it directly from the drop-down menu. To do so, click on the "
                                        "following button:"),
                         this),
              "lblSaveComp");
    lblSaveComp->setWordWrap(true);
    chkSaveComb = Named(new QCheckBox(QStringLiteral("Save this combination:"), this), "chkSaveComb");
    txtSaveComb = Named(new QLineEdit(this), "txtSaveComb");

    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdApply = Named(new QPushButton(QStringLiteral("Apply"), this), "cmdApply");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    // Push buttons in a QDialog are auto-default, so a focused one would take Enter for itself.
    // With that off, Enter goes to OK.
    for (QPushButton* button :
         {cmdMoveUpSavedLayout, cmdMoveDownSavedLayout, cmdDeleteSavedLayout, cmdApply, cmdCancel})
        button->setAutoDefault(false);
    cmdOK->setDefault(true);

    auto* savedButtons = new QHBoxLayout;
    savedButtons->addWidget(cmdMoveUpSavedLayout);
    savedButtons->addWidget(cmdMoveDownSavedLayout);
    savedButtons->addWidget(cmdDeleteSavedLayout);
    savedButtons->addStretch(1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(grpMods);
    groups->addWidget(grpOrder);
    auto* save = new QHBoxLayout;
    save->addWidget(chkSaveComb);
    save->addWidget(txtSaveComb, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    pages = Named(new QTabWidget(this), "pages");
    sheetChoose = Named(new QWidget(pages), "sheetChoose");
    sheetCustom = Named(new QWidget(pages), "sheetCustom");
    pages->addTab(sheetChoose, QStringLiteral("Choose existing set / select directly"));
    pages->addTab(sheetCustom, QStringLiteral("Create custom set (advanced)"));
    // Adding the widgets to this layout moves them from the dialog to sheetChoose as their parent,
    // so they show and hide with the page.
    auto* layout = new QVBoxLayout(sheetChoose);
    layout->addWidget(optChooseFromSaved);
    layout->addWidget(lstLayouts, 1);
    layout->addWidget(lblTip1);
    layout->addLayout(savedButtons);
    layout->addWidget(optChooseDirectly);
    layout->addLayout(groups);
    layout->addWidget(lblSaveComp);
    layout->addLayout(save);

    // A view does not own its model, so the dialog is made the owner of both.
    FAvailableModel = new QStandardItemModel(this);
    FCustomModel = new QStandardItemModel(this);
    vtA = Named(new TCustomTabsView(sheetCustom), "vtA");
    vtA->setModel(FAvailableModel);
    vtA->setHeaderHidden(false);
    // The available modules are a drag source only; nothing can be dropped back on them.
    vtA->setAcceptDrops(false);
    vtA->setDragDropMode(QAbstractItemView::DragOnly);
    // Qt's own sorting would also reorder the top-level groups. vtAHeaderClick sorts inside each
    // group instead.
    vtA->setSortingEnabled(false);
    vt = Named(new TCustomTabsView(sheetCustom), "vt");
    vt->setModel(FCustomModel);
    vt->SetSource(vtA);
    // Builds a layout from the tree as it stands at each call, so an id is also checked against
    // nodes added since loading and not yet saved. The upper bound is exclusive: the numbers run
    // from 1000000000 to 1999999999 and fit a 32-bit int.
    vt->NewId = [this] {
        const std::unique_ptr<TTabsLayout> shown = CustomTabsTree::BuildLayout(*FCustomModel);
        return CustomizeTabsRules::NewRecordId(
            *shown, [] { return int(QRandomGenerator::global()->bounded(1000000000, 2000000000)); });
    };
    cmdNewFolder = Named(new QPushButton(QStringLiteral("New folder..."), sheetCustom), "cmdNewFolder");
    cmdRename = Named(new QPushButton(QStringLiteral("Rename..."), sheetCustom), "cmdRename");
    // Nothing is current yet; the currentChanged handler below enables the button when a folder
    // becomes current.
    cmdRename->setEnabled(false);
    cmdDelete = Named(new QPushButton(QStringLiteral("Delete"), sheetCustom), "cmdDelete");
    cmdClear = Named(new QPushButton(QStringLiteral("Clear tree..."), sheetCustom), "cmdClear");
    cmdTemplates = Named(new QPushButton(QStringLiteral("Templates..."), sheetCustom), "cmdTemplates");
    auto* templates = Named(new QMenu(cmdTemplates), "popupTemplates");
    QAction* byType = Named(templates->addAction(QStringLiteral("group by type...")), "mnuTemplateByType");
    QAction* alphabetical =
        Named(templates->addAction(QStringLiteral("group alphabetically on first letter...")),
              "mnuTemplateAlphabetical");
    connect(byType, &QAction::triggered, this, [this] { TemplateClick(false); });
    connect(alphabetical, &QAction::triggered, this, [this] { TemplateClick(true); });
    cmdTemplates->setMenu(templates);
    chkSaveCustom = Named(new QCheckBox(QStringLiteral("Save this set:"), sheetCustom), "chkSaveCustom");
    cbxSaveCustom = Named(new QComboBox(sheetCustom), "cbxSaveCustom");
    cbxSaveCustom->setEditable(true);
    cbxSaveCustom->setEnabled(false);
    // The brackets make IsValidSetName refuse this prompt, so it cannot be saved as a name by
    // accident.
    cbxSaveCustom->setEditText(QStringLiteral("[enter a name]"));
    auto* lblTip2 =
        Named(new QLabel(QStringLiteral("TIP: Drag nodes with the mouse to rearrange them. Hold down the "
                                        "CTRL key to make copies"),
                         sheetCustom),
              "lblTip2");
    lblTip2->setWordWrap(true);
    // Makes a labelled filter box and its row. The row has no parent yet and gets one when the
    // caller adds it to a panel's layout.
    const auto filterRow = [](QWidget* panel, const char* name) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Filter:"), panel);
        auto* box = Named(new QLineEdit(panel), name);
        box->setClearButtonEnabled(true);
        label->setBuddy(box);
        row->addWidget(label);
        row->addSpacing(8);
        row->addWidget(box, 1);
        return std::pair{row, box};
    };
    splitCustom = Named(new QSplitter(Qt::Horizontal, sheetCustom), "splitCustom");
    pnlLeft = Named(new QWidget(splitCustom), "pnlLeft");
    auto* pnlRight = Named(new QWidget(splitCustom), "pnlRight");
    splitCustom->addWidget(pnlLeft);
    splitCustom->addWidget(pnlRight);
    // Neither pane can be dragged shut, so the left width that SavePlacement stores is that of a
    // pane still in view.
    splitCustom->setChildrenCollapsible(false);
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(new QLabel(QStringLiteral("Available modules:"), pnlLeft));
    left->addWidget(vtA, 1);
    const auto [leftFilter, leftBox] = filterRow(pnlLeft, "txtFilter");
    txtFilter = leftBox;
    left->addLayout(leftFilter);
    auto* right = new QVBoxLayout(pnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(new QLabel(
        QStringLiteral("Drag from the list of \"available modules\" to create your custom set:"), pnlRight));
    right->addWidget(vt, 1);
    const auto [rightFilter, rightBox] = filterRow(pnlRight, "setsFilter");
    setsFilter = rightBox;
    right->addLayout(rightFilter);
    auto* treeButtons = new QHBoxLayout;
    // As with the buttons above, auto-default is off so that Enter stays with OK.
    for (QPushButton* button : {cmdNewFolder, cmdRename, cmdDelete, cmdClear, cmdTemplates}) {
        button->setAutoDefault(false);
        treeButtons->addWidget(button);
    }
    right->addLayout(treeButtons);
    auto* saveCustom = new QHBoxLayout;
    saveCustom->addWidget(chkSaveCustom);
    saveCustom->addWidget(cbxSaveCustom, 1);
    right->addLayout(saveCustom);
    auto* custom = new QVBoxLayout(sheetCustom);
    custom->addWidget(splitCustom, 1);
    custom->addWidget(lblTip2);

    // The available modules: sorted by a header click, hints of their own.
    vtA->header()->setSectionsClickable(true);
    vtA->header()->setSortIndicatorShown(false);
    connect(vtA->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { vtAHeaderClick(column); });
    // Tooltip events of an item view arrive at its viewport, so the filter sits there. Key presses
    // go to the view itself, which is why lstLayouts and vt are watched directly further down.
    vtA->viewport()->installEventFilter(this);
    // The header one and a half lines high.
    vtA->header()->setMinimumHeight(
        qRound(1.5 * vtA->fontMetrics().boundingRect(QStringLiteral("Wq")).height()));
    connect(txtFilter, &QLineEdit::textChanged, this, [this] { txtFilterChange(); });
    connect(setsFilter, &QLineEdit::textChanged, this, [this] { setsFilterChange(); });

    popupSort = new QMenu(vt);
    QAction* sortChildren = popupSort->addAction(QStringLiteral("Sort children"));
    QAction* sortSiblings = popupSort->addAction(QStringLiteral("Sort siblings"));
    vt->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vt, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& pos) {
        // The node is held by the item in column 0. A click on the empty area gives an invalid
        // index, hence a null item and no menu.
        QStandardItem* item = FCustomModel->itemFromIndex(vt->indexAt(pos).siblingAtColumn(0));
        if (!item)
            return;
        sortChildren->setEnabled(item->hasChildren());
        // exec returns null when the menu is dismissed. With only two actions in the menu, a
        // choice other than sortSiblings means sorting the children.
        QAction* chosen = popupSort->exec(vt->viewport()->mapToGlobal(pos));
        if (chosen)
            cmdSortClick(item, chosen == sortSiblings);
    });

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages, 1);
    outer->addLayout(buttons);
    resize(GlobalUtils::ScaleFrom96DPI(760), GlobalUtils::ScaleFrom96DPI(560));

    // A tick by the user starts with an empty name. LoadLayout ticks the box with setChecked,
    // which emits no clicked, and so sets the enabled state and the name itself.
    connect(chkSaveCustom, &QCheckBox::clicked, this, [this](bool on) {
        cbxSaveCustom->setEnabled(on);
        if (on) {
            cbxSaveCustom->setEditText(QString());
            cbxSaveCustom->setFocus(Qt::OtherFocusReason);
        }
    });
    connect(cmdNewFolder, &QPushButton::clicked, this, [this] { cmdNewFolderClick(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    // Renames in place. The new text comes back through itemChanged below, which stores it as the
    // caption.
    connect(cmdRename, &QPushButton::clicked, this, [this] { vt->edit(vt->currentIndex()); });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        if (AppMessageBox(GetMessageText("rc_custtabs_cleartree"), MB_YESNO, this) == IDYES)
            FCustomModel->clear();
    });
    // The selection model is the one setModel created above. A later setModel would create
    // another, and this connection would have to be made again.
    connect(vt->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // Only folders can be renamed; a module node leaves the button disabled.
                QStandardItem* item = FCustomModel->itemFromIndex(index);
                cmdRename->setEnabled(item && !CustomTabsTree::ItemModule(item));
            });
    // setData raises itemChanged again, and the comparison ends that. Renaming "Notes" to "Study"
    // first finds the caption "Notes" and stores "Study"; the second call finds both equal and
    // does nothing.
    connect(FCustomModel, &QStandardItemModel::itemChanged, this, [](QStandardItem* item) {
        // A renamed folder keeps its new caption.
        if (!CustomTabsTree::ItemModule(item) &&
            item->data(CustomTabsTree::CaptionRole).toString() != item->text())
            item->setData(item->text(), CustomTabsTree::CaptionRole);
    });

    // Both buttons run the same slot, which looks at the current state and not at the button
    // clicked. setChecked emits no clicked, so code that switches the choice has to call the slot
    // itself.
    connect(optChooseFromSaved, &QRadioButton::clicked, this, [this] { optChooseFromSavedClick(); });
    connect(optChooseDirectly, &QRadioButton::clicked, this, [this] { optChooseFromSavedClick(); });
    connect(chkSaveComb, &QCheckBox::clicked, this, [this](bool on) {
        optChooseFromSavedClick();
        if (on)
            txtSaveComb->setFocus(Qt::OtherFocusReason);
    });
    connect(cmdMoveUpSavedLayout, &QPushButton::clicked, this, [this] { cmdMoveSavedLayout(-1); });
    connect(cmdMoveDownSavedLayout, &QPushButton::clicked, this, [this] { cmdMoveSavedLayout(1); });
    connect(cmdDeleteSavedLayout, &QPushButton::clicked, this, [this] { cmdDeleteSavedLayoutClick(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(false); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdOKClick(true); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    lstLayouts->installEventFilter(this);
    vt->installEventFilter(this);

    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmCustomizeBookTabs::~TfrmCustomizeBookTabs() = default;

// Fills the list again from the settings, which drops moves and ticks made in it but not yet
// stored by SaveOrderIfChanged.
void TfrmCustomizeBookTabs::FillLayoutList() {
    lstLayouts->clear();
    for (const TLayoutListEntry& entry : TTabsLayout::ListLayouts(FIni, true, Prefix)) {
        auto* item = new QListWidgetItem(entry.Name, lstLayouts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The tick stands for the entry's Visible flag, which SaveOrderIfChanged reads back from
        // here.
        item->setCheckState(entry.Visible ? Qt::Checked : Qt::Unchecked);
    }
    // With no saved set there is nothing to choose, so the option itself is disabled.
    optChooseFromSaved->setEnabled(lstLayouts->count() > 0);
    // The name box of the custom set offers the user's own sets.
    const QString typed = cbxSaveCustom->currentText();
    cbxSaveCustom->clear();
    for (const TLayoutListEntry& entry : TTabsLayout::ListLayouts(FIni, false, Prefix))
        cbxSaveCustom->addItem(entry.Name);
    // Clearing the box and adding its first item both change the edit text, so the user's text is
    // put back last.
    cbxSaveCustom->setEditText(typed);
}

// Sets up the dialog for a layout. A virtual one opens the first page with its kinds and order
// ticked; another one opens the tree page. FOpenedAs records the kind and name it was opened
// under, which later decides whether SaveSet asks before overwriting.
void TfrmCustomizeBookTabs::LoadLayout(const TTabsLayout& layout) {
    // A copy of its own, so the caller's layout is not tied to the dialog's.
    auto clone = layout.Clone();
    clone->SetName(layout.Name());
    const bool isVirtual = layout.IsVirtual();
    // Comes before the names are handled below: the search for a virtual set's name needs the
    // filled list.
    FillLayoutList();
    FOpenedAs.clear();
    FSavedName.clear();
    // The layout passed in is read until the end of this method, so it must not be the object
    // FEdited held before, which is let go here.
    FEdited = std::move(clone);
    // Reads FEdited, so it has to follow the assignment.
    FillTrees();
    pages->setCurrentWidget(isVirtual ? sheetChoose : sheetCustom);
    if (!isVirtual) {
        // A named set opens with saving ticked and its own name in the box, so OK writes it back
        // under that name.
        chkSaveCustom->setChecked(!layout.Name().isEmpty());
        cbxSaveCustom->setEnabled(chkSaveCustom->isChecked());
        if (!layout.Name().isEmpty()) {
            // For a set shown as "Study" this gives "custom.Study", the same text SaveNamed
            // composes from its kind and the name in the box.
            FOpenedAs = QStringLiteral("custom.") + TTabsLayout::LocalizeLayoutName(layout.Name());
            cbxSaveCustom->setEditText(TTabsLayout::LocalizeLayoutName(layout.Name()));
        }
    }
    if (isVirtual) {
        // Looks for the displayed name in the list, ignoring case. An unnamed layout gets an empty
        // result without a search, and then the direct choice is used.
        const QList<QListWidgetItem*> named =
            layout.Name().isEmpty()
                ? QList<QListWidgetItem*>()
                : lstLayouts->findItems(TTabsLayout::LocalizeLayoutName(layout.Name()), Qt::MatchFixedString);
        if (!named.isEmpty()) {
            optChooseFromSaved->setChecked(true);
            txtSaveComb->setText(named.front()->text());
            // Takes the list's own spelling, as txtSaveComb does, because SaveSet compares this
            // text with case.
            FOpenedAs = QStringLiteral("virtual.") + named.front()->text();
            lstLayouts->setCurrentItem(named.front());
        } else
            optChooseDirectly->setChecked(true);
        // One bit for each module kind; a box is ticked when its bit is set. BuildVirtualLayout
        // does the reverse.
        const TModuleKinds kinds = layout.Kinds();
        chkBKs->setChecked(kinds & ModuleKindBit(TModuleKind::Book));
        chkDcts->setChecked(kinds & ModuleKindBit(TModuleKind::Dictionary));
        chkCmts->setChecked(kinds & ModuleKindBit(TModuleKind::Commentary));
        chkMaps->setChecked(kinds & ModuleKindBit(TModuleKind::Media));
        chkPlans->setChecked(kinds & ModuleKindBit(TModuleKind::ReadingPlan));
        (layout.TypeOrder() ? optSortType : optSortAlpha)->setChecked(true);
    }
    chkSaveComb->setChecked(!txtSaveComb->text().isEmpty());
    // The checks above were set from code and emitted no clicked, so the enabled states are
    // brought into line here.
    optChooseFromSavedClick();
}

// Rebuilds both trees. The left one comes from a fresh layout grouped by module type, whatever is
// being edited; the right one comes from FEdited and stays empty when that is null or virtual.
void TfrmCustomizeBookTabs::FillTrees() {
    FAvailableModel->clear();
    // clear() removes the header labels as well, so they are set on each fill.
    FAvailableModel->setHorizontalHeaderLabels(
        {QStringLiteral("Abbrev"), QStringLiteral("Title"), QStringLiteral("Author"),
         QStringLiteral("in #sets"), QStringLiteral("ID"), QStringLiteral("Category"),
         QStringLiteral("Keywords"), QStringLiteral("Description"), QStringLiteral("Path")});
    TTabsLayout available;
    available.BuildByModuleType(0);
    CustomTabsTree::AddLayoutItems(*FAvailableModel, available, nullptr, QString(), false);
    // The other columns of each module row.
    const std::function<void(QStandardItem*)> columns = [&](QStandardItem* parent) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* item = parent->child(row);
            if (TModule* module = CustomTabsTree::ItemModule(item)) {
                // The order follows the header labels, shifted by one because column 0 is the node
                // itself: texts[0], the title, goes to column 1, and texts[2], the "0", to column
                // 3, where CountSetsPerModule replaces it.
                const QStringList texts{module->Title(),
                                        module->GetAuthor(),
                                        QStringLiteral("0"),
                                        module->Id(),
                                        module->GetConfigText("categories"),
                                        module->GetConfigText("keywords"),
                                        module->Description(),
                                        module->Path()};
                for (int column = 0; column < texts.size(); ++column) {
                    auto* cell = new QStandardItem(texts[column]);
                    // Without ItemIsEditable, so the cells are read-only.
                    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                    parent->setChild(row, column + 1, cell);
                }
            }
            columns(item);
        }
    };
    columns(FAvailableModel->invisibleRootItem());
    // Writes into the cells of column 3, so it has to run after they are made.
    CountSetsPerModule();
    vtA->expandAll();
    // The widths the user left the columns with.
    const QStringList widths = FColumnWidths.split(u',', Qt::SkipEmptyParts);
    if (widths.isEmpty())
        vtA->resizeColumnToContents(0);
    // Stops at the shorter of the two, so a stored text with too few or too many widths does no
    // harm. With "120,0,80", columns 0 and 2 are sized and column 1 keeps its width; text that is
    // no number also reads as 0.
    for (int column = 0; column < std::min(int(widths.size()), vtA->header()->count()); ++column)
        if (const int width = widths[column].trimmed().toInt(); width > 0)
            vtA->header()->resizeSection(column, width);
    // The rows are back in the order they were built in, so no column counts as sorted, and the
    // next header click starts ascending.
    FSortColumn = -1;
    vtA->header()->setSortIndicatorShown(false);
    FCustomModel->clear();
    if (FEdited && !FEdited->IsVirtual())
        CustomTabsTree::AddLayoutItems(*FCustomModel, *FEdited, nullptr, QString(), true);
    vt->expandAll();
}

// Takes over the layout and refills the trees, but leaves FOpenedAs and the name box alone. A
// template loaded into the opened set "Study" can thus be saved back as "Study" without the
// overwrite question.
void TfrmCustomizeBookTabs::LoadOwnedLayout(std::unique_ptr<TTabsLayout> layout) {
    FEdited = std::move(layout);
    FillTrees();
}

// Replaces the whole custom tree with a generated one.
void TfrmCustomizeBookTabs::TemplateClick(bool alphabetical) {
    auto layout = std::make_unique<TTabsLayout>();
    if (alphabetical)
        layout->BuildAlphabetical(0);
    else
        layout->BuildByModuleType(0);
    LoadOwnedLayout(std::move(layout));
}

// Asks for a folder's name and its position relative to a node, then puts it into the custom tree.
// The reference is the first selected node.
void TfrmCustomizeBookTabs::cmdNewFolderClick() {
    // Made on first use and kept for later calls; Prepare sets it up anew each time.
    if (!FNewFolder)
        FNewFolder = new TfrmNewFolder(this);
    // With nothing selected, the first node serves as the reference. The reference is therefore
    // null only for an empty tree.
    if (vt->selectionModel()->selectedRows().isEmpty() && FCustomModel->rowCount() > 0)
        vt->setCurrentIndex(FCustomModel->index(0, 0));
    const QModelIndexList selected = vt->selectionModel()->selectedRows();
    QStandardItem* at = selected.isEmpty() ? nullptr : FCustomModel->itemFromIndex(selected.front());
    using TReference = TfrmNewFolder::TReference;
    FNewFolder->Prepare(!at                              ? TReference::None
                        : CustomTabsTree::ItemModule(at) ? TReference::Module
                                                         : TReference::Folder);
    FNewFolder->edtAdd->setFocus(Qt::OtherFocusReason);
    if (FNewFolder->exec() != QDialog::Accepted)
        return;
    // The folder goes through a one-item layout and AddLayoutItems, so the node is made in the
    // same way as those of a loaded set.
    TTabsLayout one;
    one.Add(TTabsLayout::NewItem(vt->NewId(), QString(), true, FNewFolder->FolderName(), nullptr));
    QStandardItemModel scratch;
    CustomTabsTree::AddLayoutItems(scratch, one, nullptr, QString(), true);
    // takeItem hands the node over; left in scratch, it would be deleted at the end of this
    // method.
    CustomTabsTree::InsertNew(*FCustomModel, at, FNewFolder->Position(), scratch.takeItem(0));
    if (at)
        vt->expand(at->index());
}

// Sorts the modules within each top-level group by the clicked column. Clicks on columns 1, 1, 1
// and 3 give ascending, descending, ascending and ascending.
void TfrmCustomizeBookTabs::vtAHeaderClick(int column) {
    // Compares with the column of the previous click, so FSortColumn may change only afterwards.
    FSortOrder =
        column == FSortColumn && FSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    FSortColumn = column;
    const auto key = [column](const QStandardItem* item) -> QVariant {
        // The sort passes the node of column 0; the text to compare sits in the same row under the
        // same parent. Without such a cell the node's own text is used.
        const QStandardItem* cell = item->parent() ? item->parent()->child(item->row(), column) : nullptr;
        const QString text = cell ? cell->text() : item->text();
        // The number of sets compares as a number.
        return column == 3 ? QVariant(text.toInt()) : QVariant(text);
    };
    QStandardItem* root = FAvailableModel->invisibleRootItem();
    // Only what the groups hold is sorted; the groups themselves keep their order.
    for (int row = 0; row < root->rowCount(); ++row)
        if (!CustomTabsTree::ItemModule(root->child(row)))
            CustomTabsTree::SortChildren(root->child(row), key, FSortOrder);
    vtA->header()->setSortIndicatorShown(true);
    vtA->header()->setSortIndicator(column, FSortOrder);
    vtA->expandAll();
    // Runs the filter again over the reordered rows, so that what shows agrees with the filter
    // box.
    txtFilterChange();
}

// Sorts by caption, ascending, either the node's own children or the level the node is on. For a
// top-level node that level is the model's invisible root.
void TfrmCustomizeBookTabs::cmdSortClick(QStandardItem* item, bool siblings) {
    QStandardItem* parent =
        siblings ? (item->parent() ? item->parent() : FCustomModel->invisibleRootItem()) : item;
    // The open folders are noted before the sort and opened again after it. The indexes are
    // persistent because plain ones must not be used once rows have moved.
    QList<QPersistentModelIndex> expanded;
    const std::function<void(QStandardItem*)> remember = [&](QStandardItem* at) {
        for (int row = 0; row < at->rowCount(); ++row) {
            QStandardItem* child = at->child(row);
            if (vt->isExpanded(child->index()))
                expanded << QPersistentModelIndex(child->index());
            remember(child);
        }
    };
    remember(parent);
    CustomTabsTree::SortChildren(
        parent, [](const QStandardItem* node) { return QVariant(node->text()); }, Qt::AscendingOrder);
    for (const QPersistentModelIndex& index : expanded)
        vt->expand(index);
    // The node itself is not among those remembered, which start at its children, so it is opened
    // here to show the result.
    if (!siblings)
        vt->expand(item->index());
}

// Hides module rows that do not match and shows those that do, so a second run with another filter
// needs no reset. With allColumns the texts are the cells of the available modules' tree, so that
// flag goes with vtA; otherwise the module's caption with author is matched.
void TfrmCustomizeBookTabs::FilterRows(QTreeView* tree, QStandardItem* parent, const QString& filter,
                                       bool allColumns) {
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* item = parent->child(row);
        if (TModule* module = CustomTabsTree::ItemModule(item)) {
            QStringList texts;
            if (allColumns)
                for (int column = 0; column < FAvailableModel->columnCount(); ++column) {
                    const QStandardItem* cell = parent->child(row, column);
                    texts << (cell ? cell->text() : QString());
                }
            else
                texts << module->GetCaptionWithAuthor();
            // For the invisible root, index() is invalid, which the tree takes as its top level.
            tree->setRowHidden(row, parent->index(), !CustomTabsTree::FilterMatches(texts, filter));
        } else
            // Groups and folders stay; what they hold is filtered.
            FilterRows(tree, item, filter, allColumns);
    }
}

void TfrmCustomizeBookTabs::txtFilterChange() {
    FilterRows(vtA, FAvailableModel->invisibleRootItem(), txtFilter->text(), true);
}

void TfrmCustomizeBookTabs::setsFilterChange() {
    FilterRows(vt, FCustomModel->invisibleRootItem(), setsFilter->text(), false);
}

// Reads the user's own sets from the settings again and counts how often their items refer to a
// module. It needs the cells FillTrees has made, and must run again when a set goes, as
// cmdDeleteSavedLayoutClick does.
void TfrmCustomizeBookTabs::CountSetsPerModule() {
    QHash<const TModule*, int> counts;
    for (const TLayoutListEntry& entry : TTabsLayout::ListLayouts(FIni, false, Prefix)) {
        TTabsLayout layout;
        layout.LoadFromIni(FIni, TTabsLayout::FindLayoutSection(FIni, Prefix + entry.Name, Prefix), Prefix);
        for (const TTabLayoutRec& item : layout.Items())
            if (item.Module)
                ++counts[item.Module];
    }
    const std::function<void(QStandardItem*)> fill = [&](QStandardItem* parent) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* item = parent->child(row);
            if (TModule* module = CustomTabsTree::ItemModule(item)) {
                // A module found in no set gets 0, the default of value().
                if (QStandardItem* cell = parent->child(row, 3))
                    cell->setText(QString::number(counts.value(module)));
            } else
                fill(item);
        }
    };
    fill(FAvailableModel->invisibleRootItem());
}

// In the "in #sets" column a module's hint lists the sets holding it, such as "[Study], [Notes]"
// after the message text. Elsewhere, and on group rows, it is the cell's own text. The index must
// be valid; the event filter checks that.
QString TfrmCustomizeBookTabs::vtAGetHint(const QModelIndex& index) const {
    const QModelIndex first = index.siblingAtColumn(0);
    TModule* module = CustomTabsTree::ItemModule(FAvailableModel->itemFromIndex(first));
    if (index.column() != 3 || !module)
        return index.data().toString();
    QStringList names;
    for (const QString& name : TTabsLayout::ListLayoutsContainingModule(FIni, *module))
        names << QStringLiteral("[%1]").arg(name);
    return GetMessageText("rc_custtabs_modinsets") + names.join(QStringLiteral(", "));
}

void TfrmCustomizeBookTabs::showEvent(QShowEvent* event) {
    // Until a placement is saved the dialog stays centred on its owner.
    if (FIni.SectionExists(S::CustomizeTabsSection))
        RestoreFormPlacement(this, &FIni, S::CustomizeTabsSection, false);
    const int leftWidth = Config::Read(FIni, S::kCustomizeLeftWidth);
    // Comes after the form's size is restored, since the right pane gets what the left one leaves:
    // 700 wide with 300 stored gives 400. A stored width larger than the splitter still leaves the
    // right pane a size of 1.
    splitCustom->setSizes({leftWidth, std::max(1, splitCustom->width() - leftWidth)});
    TOVForm::showEvent(event);
}

// Stores the form's placement, the column widths and the left pane's width. FColumnWidths is
// updated too, so the next FillTrees in this dialog uses the new widths without reading the
// settings.
void TfrmCustomizeBookTabs::SavePlacement() {
    SaveFormPlacement(this, &FIni, S::CustomizeTabsSection);
    QStringList widths;
    for (int column = 0; column < vtA->header()->count(); ++column)
        widths << QString::number(vtA->header()->sectionSize(column));
    FColumnWidths = widths.join(u',');
    Config::Write(FIni, S::kCustomizeColumnWidths, FColumnWidths);
    Config::Write(FIni, S::kCustomizeLeftWidth, pnlLeft->width());
}

// accept() and reject() both end here, so the placement is kept after Cancel as well.
void TfrmCustomizeBookTabs::done(int result) {
    // Must come before the inherited done(), which hides the dialog; a dialog that was not shown
    // has no placement worth storing.
    if (isVisible())
        SavePlacement();
    // Clearing the boxes fires textChanged, which shows the hidden rows again, so the next opening
    // starts unfiltered.
    txtFilter->clear();
    setsFilter->clear();
    TOVForm::done(result);
}

// Persistent indexes follow the rows while others are removed. With a folder in row 0, its child
// and row 2 selected, removing the folder makes the child's index invalid, so it is skipped, and
// row 2 is then found as row 1.
void TfrmCustomizeBookTabs::cmdDeleteClick() {
    QList<QPersistentModelIndex> selected;
    for (const QModelIndex& index : vt->selectionModel()->selectedRows())
        selected << index;
    for (const QPersistentModelIndex& index : selected)
        if (index.isValid())
            FCustomModel->removeRow(index.row(), index.parent());
}

// Lets go of the layout and the nodes, which refer to modules. The column headers go too, so the
// dialog has to be filled again before its next use.
void TfrmCustomizeBookTabs::ClearLayouts() {
    FEdited.reset();
    FAvailableModel->clear();
    FCustomModel->clear();
}

// Enables the controls of the chosen way and disables those of the other. The name box needs both
// the direct choice and its tick.
void TfrmCustomizeBookTabs::optChooseFromSavedClick() {
    const bool direct = optChooseDirectly->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{chkDcts, chkCmts, chkBKs, chkMaps, chkPlans,
                                                           optSortAlpha, optSortType, chkSaveComb})
        widget->setEnabled(direct);
    lstLayouts->setEnabled(!direct);
    for (QPushButton* button : {cmdMoveUpSavedLayout, cmdMoveDownSavedLayout, cmdDeleteSavedLayout})
        button->setEnabled(!direct);
    txtSaveComb->setEnabled(direct && chkSaveComb->isChecked());
}

// Moves the current set by one place in the list only; SaveOrderIfChanged stores the order on OK
// or Apply. With no current row, or at either end, nothing happens: in a list of three, moving row
// 2 down would give 3 and is refused.
void TfrmCustomizeBookTabs::cmdMoveSavedLayout(int by) {
    const int row = lstLayouts->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= lstLayouts->count())
        return;
    // takeItem passes ownership to this method, and insertItem gives it back to the list.
    QListWidgetItem* item = lstLayouts->takeItem(row);
    lstLayouts->insertItem(to, item);
    lstLayouts->setCurrentRow(to);
}

// Deletes the current set from the settings as soon as the question is answered with Yes; Cancel
// does not bring it back.
void TfrmCustomizeBookTabs::cmdDeleteSavedLayoutClick() {
    QListWidgetItem* item = lstLayouts->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    if (AppMessageBox(GetMessageText("rc_custtabs_delete") + QStringLiteral("\r\n('") + name +
                          QStringLiteral("')"),
                      MB_YESNO | MB_ICONWARNING, this) != IDYES)
        return;
    // The section is looked up while it still exists, since both the mark for built-in sets and
    // the erasing need it.
    const QString section = TTabsLayout::FindLayoutSection(FIni, Prefix + name, Prefix);
    // A built-in set would be made again at the next start.
    if (section.startsWith(Prefix + QStringLiteral("rc_"), Qt::CaseInsensitive))
        Config::Write(FIni, ProgramSettings::kLayoutDeleted.For(section), true);
    FIni.EraseSection(section);
    // Read before the delete, which also takes the item out of the list.
    const int row = lstLayouts->row(item);
    delete item;
    // The next set moves up into the row and becomes current. Deleting the last of four gives
    // min(3, 2) = 2; deleting the only one gives -1, no current row.
    lstLayouts->setCurrentRow(std::min(row, lstLayouts->count() - 1));
    // With no set left, the saved choice would be a dead end, so the dialog switches to the direct
    // one.
    if (lstLayouts->count() == 0) {
        optChooseDirectly->setChecked(true);
        optChooseFromSaved->setEnabled(false);
        optChooseFromSavedClick();
    }
    CountSetsPerModule();
}

// Turns the ticked kinds and the order into a virtual layout. It gets a name only when saving is
// ticked. Both saving and GetResultLayout use it, so they work from the same choice.
std::unique_ptr<TTabsLayout> TfrmCustomizeBookTabs::BuildVirtualLayout() const {
    TModuleKinds kinds = 0;
    if (chkBKs->isChecked())
        kinds |= ModuleKindBit(TModuleKind::Book);
    if (chkDcts->isChecked())
        kinds |= ModuleKindBit(TModuleKind::Dictionary);
    if (chkCmts->isChecked())
        kinds |= ModuleKindBit(TModuleKind::Commentary);
    if (chkMaps->isChecked())
        kinds |= ModuleKindBit(TModuleKind::Media);
    if (chkPlans->isChecked())
        kinds |= ModuleKindBit(TModuleKind::ReadingPlan);
    auto layout = std::make_unique<TTabsLayout>();
    layout->BuildVirtual(kinds, optSortType->isChecked());
    if (chkSaveComb->isChecked())
        layout->SetName(txtSaveComb->text().trimmed());
    return layout;
}

// Builds the chosen layout from the controls and hands it to the caller. The page decides first,
// then the radio buttons, in line with cmdOKClick. The result is null when a saved set is to be
// used but none is current.
std::unique_ptr<TTabsLayout> TfrmCustomizeBookTabs::GetResultLayout() const {
    if (pages->currentWidget() == sheetCustom)
        return CustomTabsTree::BuildLayout(*FCustomModel);
    if (optChooseFromSaved->isChecked()) {
        QListWidgetItem* item = lstLayouts->currentItem();
        if (!item)
            return nullptr;
        auto layout = std::make_unique<TTabsLayout>();
        layout->LoadFromIni(FIni, TTabsLayout::FindLayoutSection(FIni, Prefix + item->text(), Prefix),
                            Prefix);
        return layout;
    }
    return BuildVirtualLayout();
}

// Checks the name and saves. False means the dialog has to stay open. The kind, "custom." or
// "virtual.", goes before the name to form the text compared with FOpenedAs.
bool TfrmCustomizeBookTabs::SaveNamed(const QString& name, const QString& kind, const TTabsLayout& layout,
                                      QWidget* nameBox) {
    // A name the settings file cannot hold as a section is refused as an
    // empty one is.
    if (!CustomizeTabsRules::IsValidSetName(name)) {
        AppMessageBox(GetMessageText("rc_custtabs_entername"), 0, this);
        nameBox->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return SaveSet(name, layout, kind + name);
}

// Writes the set and shows it in the list; returns false only when the user cancels.
bool TfrmCustomizeBookTabs::SaveSet(const QString& name, const TTabsLayout& layout, const QString& openedAs) {
    // Finds the name without regard to case, while the comparison with FOpenedAs below is exact. A
    // set opened as "custom.Study" saves back as "Study" unasked; "study", or a virtual set called
    // "Study", brings the question.
    const QList<QListWidgetItem*> existing = lstLayouts->findItems(name, Qt::MatchFixedString);
    if (!existing.isEmpty() && openedAs != FOpenedAs) {
        const int answer =
            AppMessageBox(GetMessageText("rc_custtabs_layoutexists"), MB_YESNOCANCEL | MB_ICONWARNING, this);
        if (answer == IDCANCEL)
            return false;
        // No means going on without saving: the result is true, so OK still closes the dialog, but
        // FSavedName stays empty.
        if (answer != IDYES)
            return true;
    }
    layout.SaveToIni(FIni, TTabsLayout::FindLayoutSection(FIni, Prefix + name, Prefix));
    FSavedName = name;
    // A new item adds itself at the end of the list through its parent; an existing one keeps its
    // place.
    QListWidgetItem* item = existing.isEmpty() ? new QListWidgetItem(name, lstLayouts) : existing.front();
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    return true;
}

// Compares names, order and ticks with the settings and writes only on a difference. It runs after
// the saving, when a new set is already in the list.
void TfrmCustomizeBookTabs::SaveOrderIfChanged() {
    QList<TLayoutListEntry> shown;
    for (int i = 0; i < lstLayouts->count(); ++i)
        shown.push_back({lstLayouts->item(i)->text(), lstLayouts->item(i)->checkState() == Qt::Checked});
    const QList<TLayoutListEntry> saved = TTabsLayout::ListLayouts(FIni, true, Prefix);
    bool same = saved.size() == shown.size();
    // Equal sizes are checked first, so the index is valid in both lists.
    for (qsizetype i = 0; same && i < shown.size(); ++i)
        same = saved[i].Name == shown[i].Name && saved[i].Visible == shown[i].Visible;
    if (!same)
        TTabsLayout::SaveLayoutOrder(shown, FIni, Prefix);
}

// Handles OK and Apply: validates, saves if asked, then closes the dialog or leaves it open. False
// means the choice was refused or saving was cancelled, and the dialog stays.
bool TfrmCustomizeBookTabs::cmdOKClick(bool apply) {
    // Cleared first, so the name is empty after a choice that is used without being saved.
    FSavedName.clear();
    if (pages->currentWidget() == sheetCustom) {
        // An empty tree is refused even when it is not to be saved.
        if (FCustomModel->rowCount() == 0) {
            AppMessageBox(GetMessageText("rc_custtabs_selmods"), 0, this);
            return false;
        }
        if (chkSaveCustom->isChecked() &&
            !SaveNamed(cbxSaveCustom->currentText().trimmed(), QStringLiteral("custom."),
                       *CustomTabsTree::BuildLayout(*FCustomModel), cbxSaveCustom))
            return false;
    } else if (optChooseDirectly->isChecked() && chkSaveComb->isChecked()) {
        if (!SaveNamed(txtSaveComb->text().trimmed(), QStringLiteral("virtual."), *BuildVirtualLayout(),
                       txtSaveComb))
            return false;
    } else if (optChooseFromSaved->isChecked()) {
        if (!lstLayouts->currentItem()) {
            AppMessageBox(GetMessageText("rc_custtabs_applysaved"), 0, this);
            lstLayouts->setFocus(Qt::OtherFocusReason);
            return false;
        }
        // A saved set is used as it is; only its name is passed on.
        FSavedName = lstLayouts->currentItem()->text();
    }
    SaveOrderIfChanged();
    if (apply) {
        // A second Apply does not save again.
        chkSaveCustom->setChecked(false);
        cbxSaveCustom->setEnabled(false);
    } else
        accept();
    return true;
}

// Adds the keys of the set list and the custom tree, and the hints of the available modules.
// Returning true keeps the event from the widget, so Ctrl+Up moves a set without the list also
// acting on the key.
bool TfrmCustomizeBookTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstLayouts && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            cmdMoveSavedLayout(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            cmdDeleteSavedLayoutClick();
            return true;
        }
    }
    if (watched == vtA->viewport() && event->type() == QEvent::ToolTip) {
        // The cell's text, wrapped to the tree's width (400 pixels at least).
        auto* help = static_cast<QHelpEvent*>(event);
        // The event was sent to the viewport, so its position is already in the coordinates
        // indexAt expects.
        const QModelIndex index = vtA->indexAt(help->pos());
        const QString hint = index.isValid() ? vtAGetHint(index) : QString();
        // An empty hint removes one still showing from another cell. Otherwise "\r\n" is replaced
        // before a single "\r"; the other way round, one line break would turn into two.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            ShowHint(help->globalPos(),
                     GlobalUtils::WordWrapText(hint, std::max(vtA->width(), 400))
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                         .replace(u'\r', u'\n'),
                     vtA->viewport());
        // Also returned when there is no hint, so the view does not show a tooltip of its own.
        return true;
    }
    if (watched == vt && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        cmdDeleteClick();
        return true;
    }
    return TOVForm::eventFilter(watched, event);
}
