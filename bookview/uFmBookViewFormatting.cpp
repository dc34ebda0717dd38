// The reader's editing commands: "Find in topic..." and "Replace in topic..."
// (Ctrl+F and Ctrl+H), "Paragraph..." and "Paragraph Borders and
// Background...", made by the view for its reader; and the window's list and
// table actions, found by name, which the reader's menu and the "Edit"
// submenu offer as soon as the window has them. All but finding are for a
// user module only; the table submenu shows only in a table.

#include "bookview/uFmBookView.h"
#include "markup/ui/ovRvActionsFind.h"
#include "platform/richview/RVParaDialogs.h"
#include "platform/richview/ovRVALocalize2.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "store/TModule.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <array>

namespace {

// The window's actions the menus offer, by name.
constexpr const char* BulletsNumberingAction = "actBulletsNumbering";

// The table submenu and its submenus, in menu order: an entry names an
// action, a separator, or the submenu the entries after it go to.
enum class TTableMenu : std::uint8_t { Table, Select, Align, Rotation, Borders };
struct TTableEntry {
    TTableMenu Menu;
    const char* Action; // nullptr: a separator
};
constexpr TTableEntry TableEntries[] = {
    {TTableMenu::Table, "actTableInsertRowAbove"},
    {TTableMenu::Table, "actTableInsertRowBelow"},
    {TTableMenu::Table, "actTableInsertColLeft"},
    {TTableMenu::Table, "actTableInsertColRight"},
    {TTableMenu::Table, nullptr},
    {TTableMenu::Table, "actTableDeleteRows"},
    {TTableMenu::Table, "actTableDeleteCols"},
    {TTableMenu::Table, "actTableDeleteTable"},
    {TTableMenu::Table, nullptr},
    {TTableMenu::Table, "actTableMergeCells"},
    {TTableMenu::Table, "actTableSplitCells"},
    {TTableMenu::Table, nullptr},
    {TTableMenu::Select, "actTableSelectCell"},
    {TTableMenu::Select, "actTableSelectRow"},
    {TTableMenu::Select, "actTableSelectCol"},
    {TTableMenu::Select, "actTableSelectTable"},
    {TTableMenu::Align, "actTableCellVAlignTop"},
    {TTableMenu::Align, "actTableCellVAlignMiddle"},
    {TTableMenu::Align, "actTableCellVAlignBottom"},
    {TTableMenu::Align, nullptr},
    {TTableMenu::Align, "actTableCellAlignLeft"},
    {TTableMenu::Align, "actTableCellAlignCenter"},
    {TTableMenu::Align, "actTableCellAlignRight"},
    {TTableMenu::Rotation, "actTableCellRotationNone"},
    {TTableMenu::Rotation, "actTableCellRotation90"},
    {TTableMenu::Rotation, "actTableCellRotation270"},
    {TTableMenu::Borders, "actTableCellBorderLeft"},
    {TTableMenu::Borders, "actTableCellBorderTop"},
    {TTableMenu::Borders, "actTableCellBorderRight"},
    {TTableMenu::Borders, "actTableCellBorderBottom"},
    {TTableMenu::Borders, "actTableCellBorderAll"},
    {TTableMenu::Borders, "actTableCellBorderNone"},
    {TTableMenu::Borders, nullptr},
    {TTableMenu::Borders, "actTableCellBorders"},
    {TTableMenu::Table, nullptr},
    {TTableMenu::Table, "actTableCellBackground"},
    {TTableMenu::Table, "actTableProperties"},
};

// The submenus' object names and captions.
struct TTableSubmenu {
    const char* Name;
    TRVAMessageID Caption;
};
constexpr std::array<TTableSubmenu, 5> TableSubmenus{{
    {"mnuTable", rvam_menu_Table},
    {"mnuTableSelect", rvam_menu_TableSelect},
    {"mnuTableCellAlign", rvam_menu_TableCellAlign},
    {"mnuTableCellRotation", rvam_menu_TableCellRotation},
    {"mnuTableCellBorders", rvam_menu_TableCellBorders},
}};

// Marks the window's actions a menu took in, so that the next opening puts
// the current ones in their place.
constexpr const char* LookedUpMarker = "bookViewLookedUp";

void RemoveLookedUp(QMenu* menu) {
    for (QAction* item : menu->actions())
        if (item->property(LookedUpMarker).toBool())
            menu->removeAction(item);
}

void InsertLookedUp(QMenu* menu, QAction* before, QAction* action) {
    if (!action)
        return;
    action->setProperty(LookedUpMarker, true);
    menu->insertAction(before, action);
}

// Separators only between entries.
void TidySeparators(QMenu* menu) {
    QAction* last = nullptr;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() && (!last || last->isSeparator()))
            menu->removeAction(item);
        else
            last = item;
    }
    if (last && last->isSeparator())
        menu->removeAction(last);
}

} // namespace

void TFmBookView::CreateFormatCommands() {
    actFindInTopic = new TrvActionFindEx(TrvActionFindEx::TKind::Find, this);
    actFindInTopic->setObjectName(QStringLiteral("actFindInTopic"));
    actReplaceInTopic = new TrvActionFindEx(TrvActionFindEx::TKind::Replace, this);
    actReplaceInTopic->setObjectName(QStringLiteral("actReplaceInTopic"));
    actParagraph = new TrvActionParaDialog(TrvActionParaDialog::TKind::Paragraph, this);
    actParagraph->setObjectName(QStringLiteral("actParagraph"));
    actParaBorder = new TrvActionParaDialog(TrvActionParaDialog::TKind::Borders, this);
    actParaBorder->setObjectName(QStringLiteral("actParaBorder"));
    for (TrvActionFindEx* action : {actFindInTopic, actReplaceInTopic})
        action->SetControl(reader);
    for (TrvActionParaDialog* action : {actParagraph, actParaBorder}) {
        action->SetControl(reader);
        action->ExecDialog = [this](QDialog& dialog) { return ExecDialog(dialog) == QDialog::Accepted; };
        // The reader's menu shows while the dialog opens: the editor gets the
        // focus back for what the user types after it.
        connect(action, &QAction::triggered, reader, [this] { reader->setFocus(); });
    }

    // The table submenu, filled with the window's actions each time the
    // reader's menu opens.
    mnuTable = new QMenu(this);
    mnuTable->setObjectName(QLatin1String(TableSubmenus[0].Name));
    mnuTable->menuAction()->setObjectName(QStringLiteral("mnuTableItem"));
    for (std::size_t i = 1; i < TableSubmenus.size(); ++i)
        new QMenu(mnuTable); // named and captioned below

    // In the reader's menu: the table submenu and the paragraph dialogs
    // ahead of finding.
    popupReader->insertAction(cmdFind, mnuTable->menuAction());
    popupReader->insertAction(cmdFind, actParagraph);
    popupReader->insertAction(cmdFind, actParaBorder);
    popupReader->insertSeparator(cmdFind);
    connect(popupReader, &QMenu::aboutToShow, this, [this] { PrepareFormatMenu(); });

    // In the "Edit" submenu: finding and replacing, then the paragraph
    // dialogs.
    mnuEdit->addSeparator();
    mnuEdit->addActions({actFindInTopic, actReplaceInTopic});
    mnuEdit->addSeparator();
    mnuEdit->addActions({actParagraph, actParaBorder});
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] {
        UpdateFormatCommands(FCurrentModule);
        RemoveLookedUp(mnuEdit);
        if (FEditorActions)
            InsertLookedUp(mnuEdit, nullptr, FEditorActions(QLatin1String(BulletsNumberingAction)));
    });
    TranslateFormatCommands();
    UpdateFormatCommands(FCurrentModule);
}

void TFmBookView::SetEditorActionLookup(TEditorActionLookup lookup) {
    FEditorActions = std::move(lookup);
}

void TFmBookView::TranslateFormatCommands() {
    actFindInTopic->setText(RVAMsg(rvam_act_FindInTopic));
    actReplaceInTopic->setText(RVAMsg(rvam_act_ReplaceInTopic));
    actParagraph->setText(RVAMsg(rvam_act_Paragraph));
    actParaBorder->setText(RVAMsg(rvam_act_ParaBorder));
    const QList<QMenu*> submenus = mnuTable->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    mnuTable->setTitle(RVAMsg(TableSubmenus[0].Caption));
    for (std::size_t i = 1; i < TableSubmenus.size() && i <= std::size_t(submenus.size()); ++i) {
        submenus[qsizetype(i - 1)]->setObjectName(QLatin1String(TableSubmenus[i].Name));
        submenus[qsizetype(i - 1)]->setTitle(RVAMsg(TableSubmenus[i].Caption));
    }
}

void TFmBookView::UpdateFormatCommands(TModule* module) {
    // Replacing and the paragraph dialogs change the topic: a user's module
    // only.
    const bool user = module && module->GetIsUserModule() && !FReadOnlyView;
    for (QAction* action : {static_cast<QAction*>(actReplaceInTopic), static_cast<QAction*>(actParagraph),
                            static_cast<QAction*>(actParaBorder)})
        action->setEnabled(user);
}

void TFmBookView::PrepareFormatMenu() {
    UpdateFormatCommands(FCurrentModule);
    const bool editable = actParagraph->isEnabled() && !reader->ReadOnly();
    const auto lookUp = [this](const char* name) {
        return FEditorActions ? FEditorActions(QLatin1String(name)) : nullptr;
    };

    // "Bullets and Numbering..." after the paragraph dialogs.
    RemoveLookedUp(popupReader);
    QAction* bullets = lookUp(BulletsNumberingAction);
    if (bullets) {
        const QList<QAction*> items = popupReader->actions();
        InsertLookedUp(popupReader, items.value(items.indexOf(actParaBorder) + 1), bullets);
        bullets->setEnabled(editable);
    }

    // The table submenu, in a table of a topic the user may change.
    int row = 0, col = 0, rowOffset = 0, colOffset = 0, tableItem = -1;
    const bool inTable = editable && (&reader->CurrentList() != &reader->RootList() ||
                                      reader->TableCellSelection(tableItem, row, col, rowOffset, colOffset));
    const QList<QMenu*> submenus = mnuTable->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    QList<QMenu*> menus{mnuTable};
    menus += submenus;
    for (QMenu* menu : menus)
        menu->clear();
    bool any = false;
    if (inTable && FEditorActions) {
        bool submenusPlaced = false;
        for (const TTableEntry& entry : TableEntries) {
            QMenu* menu = menus.value(int(entry.Menu));
            if (!menu)
                continue;
            if (entry.Menu != TTableMenu::Table && !submenusPlaced) {
                // The submenus stand where the first of their entries does.
                for (QMenu* submenu : submenus)
                    mnuTable->addMenu(submenu);
                submenusPlaced = true;
            }
            if (!entry.Action) {
                menu->addSeparator();
            } else if (QAction* action = lookUp(entry.Action)) {
                action->setEnabled(true);
                menu->addAction(action);
                any = true;
            }
        }
        for (QMenu* menu : menus)
            TidySeparators(menu);
        for (QMenu* submenu : submenus)
            submenu->menuAction()->setVisible(!submenu->isEmpty());
    }
    mnuTable->menuAction()->setVisible(inTable && any);
}
