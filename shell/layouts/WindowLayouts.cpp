// The window's layouts: the layout text built from the current arrangement
// and applied back, the layout menus, saving as or over a user layout,
// renaming and deleting one.

#include "shell/layouts/WindowLayouts.h"

#include "bibleview/TBibleTree.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/UiSettings.h"
#include "foundation/ui/uUtilsUI.h"
#include "platform/docking/DockPositions.h"
#include "platform/docking/MenuItems.h"
#include "platform/docking/MultiDock.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/layouts/LayoutText.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/views/DockSites.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uDockInfoUtil.h"
#include "store/TLayouts.h"
#include "store/TUserDataManager.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

using namespace ShellSettings;

namespace {

using SettingsSections::General;
const QString Prefix = QStringLiteral("tlbx.");
const QString SearchHistory = QStringLiteral("Global.Search.History");
// UserLayoutItems recognises the user's entries by this beginning, so an entry named otherwise
// would be missing from the save, rename and delete menus.
const QString UserItemPrefix = QStringLiteral("__layout__");
// LayoutItemClick tells a predefined layout from a user's by this beginning alone.
const QString PredefinedItemPrefix = QStringLiteral("__deflayout__");
const QString ReplaceItemPrefix = QStringLiteral("__user_layout_save__");
const QString DeleteItemPrefix = QStringLiteral("__user_layout_delete__");
const QString RenameItemPrefix = QStringLiteral("__user_layout_rename__");
// The save submenu's fixed entries: the save-as item, the edit, a
// separator and the replace label.
constexpr int FixedSaveEntries = 4;

// The layout-being-applied state: set for the whole apply, given back also
// when an exception leaves it.
class TApplyingLayout {
public:
    // The flag belongs to the caller and is set through the reference. The views' restoring state
    // is remembered rather than assumed false, so that an apply begun during another restore does
    // not end that one early.
    TApplyingLayout(QMainWindow& window, TViewHost& views, bool& flag) : FWindow(window), FViews(views), FFlag(flag) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Utils::LockRedraw(&FWindow, true);
        FFlag = true;
        FWasRestoring = FViews.Restoring();
        FViews.SetRestoring(true);
    }
    // Undoes the constructor's steps in reverse order. Override cursors form a stack, so the one
    // restore here answers the one set there.
    ~TApplyingLayout() {
        FViews.SetRestoring(FWasRestoring);
        FFlag = false;
        Utils::LockRedraw(&FWindow, false);
        QApplication::restoreOverrideCursor();
    }
    // A copy would run the destructor twice, unlocking the redraw and popping the cursor once too
    // often.
    TApplyingLayout(const TApplyingLayout&) = delete;
    TApplyingLayout& operator=(const TApplyingLayout&) = delete;

private:
    QMainWindow& FWindow;
    TViewHost& FViews;
    bool& FFlag;
    bool FWasRestoring = false;
};

// Removes at most the given number of entries after the first ones to be kept. Only actions whose
// parent is the menu are deleted; one that belongs elsewhere is just taken out and stays usable.
void ClearMenu(QMenu* menu, int keep = 0, int most = INT_MAX) {
    // The list is a copy, so its indexes stay valid while the menu itself shrinks.
    const QList<QAction*> actions = menu->actions();
    for (int i = keep; i < actions.size() && i - keep < most; ++i) {
        menu->removeAction(actions[i]);
        if (actions[i]->parent() == menu)
            delete actions[i];
    }
}

void Report(const char* step, const std::exception& e) {
    DebugLog(QStringLiteral("Layout, %1: %2").arg(QLatin1String(step), QString::fromUtf8(e.what())));
}

} // namespace

// --- Building the menus -----------------------------------------------------------------------

TWindowLayouts::TWindowLayouts(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions,
                               TViewHost& views, TReaderNav& nav, TBibleTreePane& tree)
    : FWindow(window), FSettings(settings), FActions(actions), FViews(views), FNav(nav), FTree(tree) {}

// May be called again: the menus and their connections are made once, while the two lists of
// layouts are filled anew at each call.
void TWindowLayouts::BuildMenus(QToolBar* toolbar) {
    // A source set beforehand is kept. The fallback asks for the user data manager at every call,
    // so it also works when the manager appears only later; until then the table is null, which
    // the callers check.
    if (!OnUserLayouts)
        OnUserLayouts = [] { return UserDataManager() ? UserDataManager()->GetLayouts() : nullptr; };
    if (!OnDefaultLayouts)
        OnDefaultLayouts = [] { return UserDataManager() ? UserDataManager()->DefaultLayouts() : nullptr; };

    if (!cmdLayout) {
        const auto label = [](QMenu* menu, const char* name, const QString& caption) {
            auto* item = new TLabelItem(menu);
            item->setObjectName(QLatin1String(name));
            item->SetCaption(caption);
            item->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            menu->addAction(item);
            return item;
        };
        const auto separator = [](QMenu* menu, const char* name) {
            QAction* item = menu->addSeparator();
            item->setObjectName(QLatin1String(name));
        };
        const auto submenu = [](QMenu* menu, const char* name, const QString& caption) {
            QMenu* sub = menu->addMenu(caption);
            sub->setObjectName(QLatin1String(name));
            sub->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
            return sub;
        };
        cmdLayout = new QMenu(QStringLiteral("Layout"), &FWindow);
        cmdLayout->setObjectName(QStringLiteral("cmdLayout"));
        // BuildUserLayoutsMenu counts on this label being entry 0 and on the separator after it:
        // the user's layouts are everything between the two. An entry put in front of the label,
        // or between it and the separator, would be removed as a layout.
        label(cmdLayout, "lblLtUser", QStringLiteral("My layouts"));
        separator(cmdLayout, "sepLtUser");
        cmdPredefinedLayouts = submenu(cmdLayout, "cmdPredefinedLayouts", QStringLiteral("Predefined layouts"));
        separator(cmdLayout, "sepLtDefault");
        label(cmdLayout, "lblLtActions", QStringLiteral("Actions"));
        cmdRenameLayout = submenu(cmdLayout, "cmdRenameLayout", QStringLiteral("Rename a layout"));
        cmdDeleteLayout = submenu(cmdLayout, "cmdDeleteLayout", QStringLiteral("Delete a layout"));
        separator(cmdLayout, "sepLtActions");
        cmdSaveCurrentLayout = submenu(cmdLayout, "cmdSaveCurrentLayout", QStringLiteral("Save current layout"));

        // The text is empty for now; cmdSaveCurrentLayoutPopup fills in the caption and the
        // proposed name each time the submenu opens.
        QAction* saveAs = FActions.Add("actLtSaveAs", QString());
        connect(saveAs, &QAction::triggered, this, [this, saveAs] { actLtSaveAsExecute(saveAs); });
        cmdSaveCurrentLayout->addAction(saveAs);
        txtLtSave = new TEditItem(cmdSaveCurrentLayout);
        txtLtSave->setObjectName(QStringLiteral("txtLtSave"));
        txtLtSave->SetEditCaption(QStringLiteral("or as:"));
        txtLtSave->OnAcceptText = [this](TEditItem& sender, QString& text) {
            return txtLtSaveAcceptText(&sender, text);
        };
        cmdSaveCurrentLayout->addAction(txtLtSave);
        cmdSaveCurrentLayout->addSeparator();
        // The last of the fixed entries. One more fixed entry needs a higher FixedSaveEntries, or
        // the next opening of the submenu would clear it away.
        label(cmdSaveCurrentLayout, "lblLtReplace", QStringLiteral("or, replace the following:"));

        // The submenus are refilled as they open, so they follow the user's entries in the main
        // menu without being told of changes.
        connect(cmdLayout, &QMenu::aboutToShow, this, [this] { cmdLayoutPopup(); });
        connect(cmdSaveCurrentLayout, &QMenu::aboutToShow, this, [this] { cmdSaveCurrentLayoutPopup(); });
        connect(cmdDeleteLayout, &QMenu::aboutToShow, this, [this] { cmdDeleteLayoutPopup(); });
        connect(cmdRenameLayout, &QMenu::aboutToShow, this, [this] { cmdRenameLayoutPopup(); });

        // On the view-options toolbar and linked into the View menu.
        cmdLayout->menuAction()->setObjectName(QStringLiteral("mnuLayout"));
        if (auto* view = FWindow.findChild<QMenu*>(QStringLiteral("mnuView")))
            view->addMenu(cmdLayout);
        if (toolbar) {
            toolbar->addAction(cmdLayout->menuAction());
            // With the instant popup a click anywhere on the button opens the menu, which matters
            // as the menu's own action does nothing when triggered.
            if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(cmdLayout->menuAction())))
                button->setPopupMode(QToolButton::InstantPopup);
        }
    }
    // The user's list comes first because it may take the bold mark off the predefined entries;
    // the second call then builds those anew and marks one only if a predefined layout was used
    // last.
    BuildUserLayoutsMenu();
    BuildPredefinedLayoutsMenu();
}

// Reads the layouts back from the menu instead of the table, in menu order. The save, rename and
// delete menus and the limit on the number of layouts all rest on this list.
QList<QAction*> TWindowLayouts::UserLayoutItems() const {
    QList<QAction*> items;
    if (!cmdLayout)
        return items;
    for (QAction* action : cmdLayout->actions())
        if (action->objectName().startsWith(UserItemPrefix) && ItemTag(action) > 0)
            items << action;
    return items;
}

void TWindowLayouts::BuildUserLayoutsMenu() {
    if (!cmdLayout)
        return;
    // Entry 1 is deleted again and again until the separator has moved up to that place. The list
    // is fetched anew in each round, since the old one still holds the deleted action.
    for (QList<QAction*> actions = cmdLayout->actions(); actions.size() > 1 && !actions[1]->isSeparator();
         actions = cmdLayout->actions()) {
        cmdLayout->removeAction(actions[1]);
        delete actions[1];
    }
    const int lastId = Config::Read(FSettings, kLastUsedLayoutId);
    const bool lastDefault = Config::Read(FSettings, kLastUsedLayoutDef);
    // The old entries are already gone at this point, so without a table, or when reading it
    // fails, the menu shows no user layouts.
    TLayouts* table = OnUserLayouts ? OnUserLayouts() : nullptr;
    if (!table)
        return;
    TNamedIds layouts;
    try {
        table->GetLayoutList(layouts);
    } catch (const std::exception& e) {
        Report("user layouts", e);
        return;
    }
    layouts = LayoutText::MenuOrder(std::move(layouts));
    // With the old entries gone this is the separator after the label. Inserting each item before
    // it keeps the sorted order.
    QAction* before = cmdLayout->actions().value(1);
    for (const TNamedId& layout : layouts) {
        auto* item = new QAction(layout.Name, cmdLayout);
        item->setObjectName(UserItemPrefix + QString::number(layout.Id));
        SetItemTag(item, layout.Id);
        connect(item, &QAction::triggered, this, [this, item] { LayoutItemClick(item); });
        cmdLayout->insertAction(before, item);
        // The ids of the two tables are separate, so the id alone is not enough: the last layout
        // used must also not be a predefined one.
        if (!lastDefault && layout.Id == lastId) {
            SetItemBold(item, true);
            SetItemBold(cmdPredefinedLayouts->menuAction(), false);
            for (QAction* predefined : cmdPredefinedLayouts->actions())
                SetItemBold(predefined, false);
        }
    }
}

void TWindowLayouts::BuildPredefinedLayoutsMenu() {
    if (!cmdPredefinedLayouts)
        return;
    const int lastId = Config::Read(FSettings, kLastUsedLayoutId);
    const bool lastDefault = Config::Read(FSettings, kLastUsedLayoutDef);
    // The table is asked for before the menu is cleared, so the entries already there stay when no
    // table is available.
    TLayouts* table = OnDefaultLayouts ? OnDefaultLayouts() : nullptr;
    if (!table)
        return;
    ClearMenu(cmdPredefinedLayouts);
    TNamedIds layouts;
    try {
        table->GetLayoutList(layouts);
    } catch (const std::exception& e) {
        Report("predefined layouts", e);
        return;
    }
    // The caption goes by position, not by id: the first row gets "rc_prefefined_layouts_1"
    // whatever its id is. The table therefore has to list the layouts in the order of the
    // messages.
    for (size_t i = 0; i < layouts.size(); ++i) {
        // The stored name is not shown: the caption follows the language.
        auto* item = new QAction(GetMessageText(LayoutText::PredefinedCaptionKey(int(i) + 1)), cmdPredefinedLayouts);
        item->setObjectName(PredefinedItemPrefix + QString::number(layouts[i].Id));
        SetItemTag(item, layouts[i].Id);
        connect(item, &QAction::triggered, this, [this, item] { LayoutItemClick(item); });
        cmdPredefinedLayouts->addAction(item);
        // The submenu's own entry is marked too, so that the choice can be seen without opening
        // it.
        if (lastDefault && layouts[i].Id == lastId) {
            SetItemBold(item, true);
            SetItemBold(cmdPredefinedLayouts->menuAction(), true);
        }
    }
}

void TWindowLayouts::cmdLayoutPopup() {
    if (!cmdLayout)
        return;
    // Without user layouts there is nothing to head, rename or delete, so the label, the
    // separators around those parts and both submenus disappear together.
    const bool anyUser = !UserLayoutItems().isEmpty();
    for (const char* name : {"lblLtUser", "sepLtUser", "sepLtActions"})
        for (QAction* action : cmdLayout->actions())
            if (action->objectName() == QLatin1String(name)) {
                action->setVisible(anyUser);
                // A hidden label item's widget would stay where it was drawn,
                // over "Predefined layouts": it follows its item (shown
                // again only inside the menu, never as a window of its own).
                if (auto* item = qobject_cast<QWidgetAction*>(action))
                    if (QWidget* widget = item->defaultWidget(); widget && (!anyUser || widget->parentWidget()))
                        widget->setVisible(anyUser);
            }
    cmdRenameLayout->menuAction()->setVisible(anyUser);
    cmdDeleteLayout->menuAction()->setVisible(anyUser);
    cmdPredefinedLayouts->menuAction()->setVisible(!cmdPredefinedLayouts->actions().isEmpty());
}

// --- Choosing a layout -----------------------------------------------------------------------

void TWindowLayouts::LayoutItemClick(QAction* item) {
    if (!item)
        return;
    // The id is looked up in the table that the item's name points to, since both tables may use
    // the same number.
    ChooseLayout(int(ItemTag(item)), item->objectName().startsWith(PredefinedItemPrefix), item);
}

void TWindowLayouts::ChooseLayout(int id, bool predefined, QAction* item) {
    // One view that answers false stops the choice before anything has been changed. The loop runs
    // over a copy of the list, so it does not depend on the list staying the same while the user
    // is asked.
    for (IBibleView* view : QList<IBibleView*>(FViews.BibleViews()))
        if (!view->AskToSave())
            return;
    // A missing table or a failed read leaves the data empty. ApplyLayout then finds no view in
    // it, tells the user and answers false, so both cases end without a change to the arrangement.
    TLayouts* table = predefined ? (OnDefaultLayouts ? OnDefaultLayouts() : nullptr)
                                 : (OnUserLayouts ? OnUserLayouts() : nullptr);
    QString data;
    try {
        if (table)
            data = table->GetLayoutData(id);
    } catch (const std::exception& e) {
        Report("reading", e);
    }
    // A predefined layout arranges the views; the reader stays at the
    // passage being read (its views would start at Genesis 1:1).
    const IBibleView* active = FViews.ActiveBibleView();
    // Has to be read before ApplyLayout, which closes the views; the pointer to the active one
    // must not be used after that.
    const int reading = active ? active->VerseAbsolute() : FNav.GetCurrentVerse().VerseIndex;
    // A layout that cannot be applied is not marked as the one in use.
    if (!ApplyLayout(data))
        return;
    // An index outside 1 to BibleVerseCount, such as 0 for no verse, leaves the new views where
    // they opened. Otherwise all Bible views go to the same verse.
    if (predefined && reading >= 1 && reading <= BibleVerseCount)
        for (IBibleView* view : QList<IBibleView*>(FViews.BibleViews()))
            view->ShowVerseAbsolute(reading);
    // All marks are taken off first, in both menus, so that at most one layout is left bold.
    if (cmdLayout) {
        for (QAction* action : cmdLayout->actions())
            SetItemBold(action, false);
        for (QAction* action : cmdPredefinedLayouts->actions())
            SetItemBold(action, false);
        SetItemBold(cmdPredefinedLayouts->menuAction(), false);
    }
    // ApplyLayoutById passes null when the menu has no entry for the id; the layout is then in use
    // and remembered, but nothing is marked.
    if (item) {
        SetItemBold(item, true);
        if (predefined && cmdPredefinedLayouts)
            SetItemBold(cmdPredefinedLayouts->menuAction(), true);
    }
    // Both values belong together and are written only after success. The menus take the bold mark
    // from them, and UpdateCurrentLayout the layout to overwrite.
    Config::Write(FSettings, kLastUsedLayoutId, id);
    Config::Write(FSettings, kLastUsedLayoutDef, predefined);
}

// The id is that of a predefined layout in both cases. A preview only applies the text: it does
// not ask to save, keeps no reading place, and leaves the marks and the remembered layout alone.
void TWindowLayouts::ApplyLayoutById(int id, bool preview) {
    if (preview) {
        TLayouts* table = OnDefaultLayouts ? OnDefaultLayouts() : nullptr;
        if (!table)
            return;
        try {
            ApplyLayout(table->GetLayoutData(id));
        } catch (const std::exception& e) {
            Report("preview", e);
        }
        return;
    }
    QAction* item = nullptr;
    if (cmdPredefinedLayouts)
        for (QAction* action : cmdPredefinedLayouts->actions())
            if (ItemTag(action) == id)
                item = action;
    ChooseLayout(id, true, item);
}

// --- The layout text ----------------------------------------------------------------------------

QString TWindowLayouts::BuildLayoutText() {
    // Collects the arrangement in memory. The views write their state to the program's settings,
    // from where their sections are copied, so building the text also brings the settings up to
    // date.
    TTntMemIniFile ini{QString()};
    SaveFormPlacement(&FWindow, &ini, General);
    Config::Write(ini, kDockCaptions, FActions.Action("actShowHideDockCaptions")->isChecked());
    // A kind with no active view writes no key at all, rather than an empty name.
    const auto active = [&ini](const Config::TString& setting, IShellView* view) {
        if (view)
            Config::Write(ini, setting, view->Frame()->objectName());
    };
    active(kActiveBibleView, FViews.ActiveBibleView());
    active(kActiveSearchView, FViews.ActiveSearchView());
    active(kActiveBookView, FViews.ActiveBookView());
    active(kActiveBookSearchView, FViews.ActiveBookSearchView());
    // The tree shows no icons; its switch goes on as the settings hold it.
    Config::Write(ini, kBibleTreeIcons, Config::Read(FSettings, kBibleTreeIcons));
    if (FTree.fmBibleTree) {
        // Only two states survive: kind 3 is stored as false and every other kind as true.
        // ApplyLayout turns these back into 3 and 1, so a tree of kind 2 would return as 1.
        Config::Write(ini, kBibleTreeFullBookNames, FTree.fmBibleTree->BookNameKind() != 3);
        Config::Write(ini, kBibleTreeNumberingActive, FTree.fmBibleTree->UseCaptionFormat());
        Config::Write(ini, kBibleTreeNumberingFormat, FTree.fmBibleTree->CaptionFormat());
    }
    // A maximized panel is put back first, so that the positions written below are those of the
    // normal arrangement. The same call switches both ways and is repeated once the text is
    // complete.
    TTbxDockablePanelEx* maximized = FViews.MaximizedPanel();
    if (maximized) {
        FViews.MaximizeView(*maximized);
        Config::Write(ini, kMaximizedPanel, maximized->objectName());
    }

    // The first INI is the target and the second the source; ApplyLayout copies the other way
    // round. The section bears the name of the view's frame.
    const auto copy = [&](IShellView* view) {
        const QString section = Prefix + view->Frame()->objectName();
        GlobalUtils::CopyIniSection(ini, section, &FSettings, section);
    };
    for (IBibleView* view : FViews.BibleViews()) {
        // Saving has to come before the copy, which would otherwise take over the state of the
        // last save.
        view->SaveState(FSettings, Prefix + view->Frame()->objectName());
        copy(view);
    }
    for (IBibleSearchView* view : FViews.SearchViews()) {
        view->SaveSettings(FSettings, Prefix + view->Frame()->objectName());
        copy(view);
    }
    for (IBookView* view : FViews.BookViews()) {
        // A welcome page does not write its state; the copy then carries whatever the settings
        // already hold for that view.
        if (!view->IsWelcomePage())
            view->SaveSettings(FSettings, Prefix + view->Frame()->objectName());
        copy(view);
    }
    for (IBookSearchView* view : FViews.BookSearchViews()) {
        view->SaveSettings(FSettings);
        copy(view);
    }
    // The list of panels is not limited to this window, hence the test of the owner. A panel
    // without a name is passed over, because its section would be just "tlbx.".
    for (TTbxDockablePanelEx* panel : TTbxDockablePanelEx::AllViewPanels())
        if (panel->OwnerForm() == &FWindow && !panel->objectName().isEmpty())
            panel->SaveFloatingOption(ini, Prefix + panel->objectName());
    GlobalUtils::CopyIniSection(ini, SearchHistory, &FSettings, SearchHistory);
    SaveDockPositions(&FWindow, ini, Prefix);

    const QString text = LayoutText::FromIni(ini);
    if (maximized)
        FViews.MaximizeView(*maximized);
    return text;
}

// Answers false only for a text without views. An exception further on is logged and reported, and
// the answer is still true, as the old views may be closed by then.
bool TWindowLayouts::ApplyLayout(const QString& text) {
    QCoreApplication::processEvents();
    TTntMemIniFile layout{QString()};
    LayoutText::ToIni(text, layout);
    // A text without views would close every view and make none: the
    // user's arrangement and the views' settings stay.
    if (!LayoutText::HoldsViews(layout)) {
        DebugLog(QStringLiteral("Layout not applied: it holds no view"));
        AppMessageBox(GetMessageText("rc_lyt_not_applied"), MB_OK | MB_ICONWARNING, &FWindow);
        return false;
    }
    try {
        // The guard lives inside the try block, so the flag, the redraw lock and the cursor are
        // given back before the handler runs and before the panels are activated and raised below.
        TApplyingLayout applying(FWindow, FViews, FApplyingLayout);
        // Undoes the maximizing while the panel still exists.
        if (FViews.MaximizedPanel())
            FViews.MaximizeView(*FViews.MaximizedPanel());
        FViews.CloseAllViews();
        // Objects given to deleteLater would normally last until control returns to the event
        // loop. They are destroyed now, because the new views may take the same object names.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QAction* captions = FActions.Action("actShowHideDockCaptions");
        // Triggering instead of setting the check runs the action's own handler. It also flips the
        // state, so it is done only when the layout differs from the present one.
        if (Config::Read(layout, kDockCaptions) != captions->isChecked())
            captions->trigger();

        const auto load = [this, &layout](IShellView* view) {
            const QString section = Prefix + view->Frame()->objectName();
            // Without the erasing, keys that the layout lacks would stay from the earlier
            // arrangement. A predefined layout has no section for the view itself, so the view
            // then finds nothing stored and starts from its defaults.
            FSettings.EraseSection(section);
            GlobalUtils::CopyIniSection(FSettings, section, &layout, section);
            return section;
        };
        // One view per number: a number written twice is skipped.
        const auto makeKind = [&layout](const QString& prefix, bool visibleOnly, const auto& make) {
            QSet<int> numbers;
            for (const QString& section : LayoutText::SectionsStartingWith(layout, prefix)) {
                // The default of 0 also drops sections without the key. The Bible prefix needs
                // this, as it matches the view's own section "tlbx._bible_view_1" as well as the
                // panel's.
                if (visibleOnly && !Config::Read(layout, UiSettings::kPositionVisible.Own.For(section), 0))
                    continue;
                // From "tlbx._bible_view_dock_2" come the name "_bible_view_dock_2" and the number
                // 2. An ending that is no number gives 0, so only one such section gets through.
                const QString name = section.mid(Prefix.size());
                const int number = name.mid(name.lastIndexOf(u'_') + 1).toInt();
                if (numbers.contains(number))
                    continue;
                numbers.insert(number);
                // Caught for each view, so that one that fails does not keep the others from being
                // made. Its number is already taken and is not tried again.
                try {
                    make(name);
                } catch (const std::exception& e) {
                    Report("making a view", e);
                }
            }
        };
        makeKind(Prefix + QStringLiteral("_bible_view_"), true, [&](const QString& name) {
            // The call to load is an argument and so runs before LoadState, which finds the
            // section already in the settings. The search and book views below rely on the same
            // order.
            if (IBibleView* view = FViews.NewBibleView(name, false))
                view->LoadState(FSettings, load(view));
        });
        // A loop of its own, since a stored link may point to a view that is made later than the
        // one holding it.
        for (IBibleView* view : FViews.BibleViews())
            FViews.LinkByStoredIds(view);
        FViews.UpdateSyncActions(true);

        QCoreApplication::processEvents();
        // The history must be in the settings before it is reloaded, and both happen before the
        // search views are made.
        GlobalUtils::CopyIniSection(FSettings, SearchHistory, &layout, SearchHistory);
        if (OnReloadSearchHistory)
            OnReloadSearchHistory();

        makeKind(LayoutText::SearchViewPanels, true, [&](const QString& name) {
            if (IBibleSearchView* view = FViews.NewSearchView(name, true))
                view->LoadSettings(FSettings, load(view));
        });
        // Unlike the Bible and search views, the views of this kind and the book views are made
        // even when their panels are stored as hidden.
        makeKind(LayoutText::BookSearchViewPanels, false, [&](const QString& name) {
            if (IBookSearchView* view = FViews.NewBookSearchView(name, false)) {
                load(view);
                // This call gets no section name, so load is a separate step before it.
                view->LoadSettings(FSettings);
            }
        });
        makeKind(LayoutText::BookViewPanels, false, [&](const QString& name) {
            if (IBookView* view = FViews.NewBookView(name, false, nullptr, nullptr))
                view->LoadSettings(FSettings, load(view));
        });

        QCoreApplication::processEvents();
        // A predefined layout names only the active Bible view; the other three names then come
        // from the defaults of their settings.
        const QString activeBible = Config::Read(layout, kActiveBibleView);
        const QString activeBook = Config::Read(layout, kActiveBookView);
        const QString activeSearch = Config::Read(layout, kActiveSearchView);
        const QString activeBookSearch = Config::Read(layout, kActiveBookSearchView);
        FViews.ActivateViewByName(FViews.BibleViews(), activeBible);
        FViews.ActivateViewByName(FViews.BookViews(), activeBook);
        FViews.ActivateViewByName(FViews.SearchViews(), activeSearch);
        FViews.ActivateViewByName(FViews.BookSearchViews(), activeBookSearch);
        FViews.TakeActiveViews(activeBible, activeBook, activeSearch, activeBookSearch);

        // Panels of views already given up can still be in the list and are left out. The new
        // panels get their floating option before the positions are loaded.
        for (TTbxDockablePanelEx* panel : TTbxDockablePanelEx::AllViewPanels())
            if (panel->OwnerForm() == &FWindow && !TViewHost::Forgotten(panel))
                panel->LoadFloatingOption(layout, Prefix + panel->objectName());
        // Comes after all views are made, because a stored position needs its panel to exist.
        LoadDockPositions(&FWindow, layout, Prefix);

        // The positions just loaded may have shown or hidden the toolbar, so the check is set from
        // it. Asking for hidden rather than visible also gives the right answer while the main
        // window itself is not shown.
        if (QAction* check = FActions.Find("cmdViewTlbVerseRef"); check && FNav.tlbxVerseRef)
            check->setChecked(!FNav.tlbxVerseRef->isHidden());
        if (OnToolbarsRestored)
            OnToolbarsRestored();
        if (QAction* tree = FActions.Find("actViewBibleTree"); tree && FTree.BibleTreePanel) {
            // The check only follows the panel here; with signals on, the change would reach the
            // action's handlers as if the user had switched it.
            const QSignalBlocker quiet(tree);
            tree->setChecked(!FTree.BibleTreePanel->isHidden());
        }

        // Has its own handler, so a failure in the tree's options does not prevent the maximizing
        // below.
        try {
            Config::Write(FSettings, kBibleTreeIcons, Config::Read(layout, kBibleTreeIcons));
            if (FTree.fmBibleTree) {
                FTree.fmBibleTree->SetBookNameKind(Config::Read(layout, kBibleTreeFullBookNames) ? 1 : 3);
                FTree.fmBibleTree->SetCaptionFormat(Config::Read(layout, kBibleTreeNumberingFormat));
                FTree.fmBibleTree->SetUseCaptionFormat(Config::Read(layout, kBibleTreeNumberingActive));
            }
        } catch (const std::exception& e) {
            Report("Bible tree options", e);
        }

        // The last step, as the panel must have its normal place before it is maximized. An empty
        // name, or one that fits no panel, leaves the arrangement as it is.
        const QString maximized = Config::Read(layout, kMaximizedPanel);
        if (!maximized.isEmpty())
            if (auto* panel = FWindow.findChild<TTbxDockablePanelEx*>(maximized); panel && !TViewHost::Forgotten(panel))
                FViews.MaximizeView(*panel);
    } catch (const std::exception& e) {
        Report("applying", e);
        CrashReporter::ReportException(QString::fromUtf8(e.what()));
    }
    // The panels' activation stood still meanwhile; the active Bible view,
    // whose reader has the focus, is the active view, and its toolbars
    // take the place of those the layout showed for another kind.
    FViews.ActivateBibleViewPanel();

    // Floating windows come back in front with the main window.
    QList<QWidget*> floating;
    for (TTbxDockablePanelEx* panel : TTbxDockablePanelEx::AllViewPanels())
        if (panel->OwnerForm() == &FWindow && panel->Floating() && !TViewHost::Forgotten(panel))
            floating << panel->window();
    for (QToolBar* bar : FWindow.findChildren<QToolBar*>())
        if (bar->isFloating() && !bar->isHidden())
            floating << bar;
    // The main window is raised first and the floating ones after it; in the other order it would
    // cover them.
    if (!floating.isEmpty()) {
        FWindow.raise();
        for (QWidget* window : floating)
            if (window)
                window->raise();
    }
    return true;
}

// --- Saving ---------------------------------------------------------------------------------------

void TWindowLayouts::cmdSaveCurrentLayoutPopup() {
    if (!cmdSaveCurrentLayout)
        return;
    const QList<QAction*> users = UserLayoutItems();
    // At the limit only new layouts are refused: with a limit of 3 and three layouts the test 3 <
    // 3 fails. The entries that replace a layout stay enabled.
    const bool enabled = users.size() < Config::Read(FSettings, kMaxUserLayouts);
    txtLtSave->setEnabled(enabled);
    // Takes in the texts of all entries, including labels and submenus, so the proposed name also
    // differs from those.
    QStringList captions;
    for (QAction* action : cmdLayout->actions())
        captions << action->text();
    const QString name = LayoutText::DefaultLayoutName(GetMessageText("rc_lyt_user_layout"), captions);
    QAction* saveAs = FActions.Action("actLtSaveAs");
    saveAs->setText(GetMessageText("rc_lyt_as") + u'\'' + name + u'\'');
    // The tip holds the bare name, which actLtSaveAsExecute reads back; the visible text has words
    // and quotes around it.
    saveAs->setStatusTip(name);
    saveAs->setEnabled(enabled);
    ClearMenu(cmdSaveCurrentLayout, FixedSaveEntries, 1000);
    for (QAction* user : users) {
        auto* item = new QAction(u'\'' + user->text() + u'\'', cmdSaveCurrentLayout);
        item->setObjectName(ReplaceItemPrefix + user->objectName());
        item->setStatusTip(user->text());
        // The positive id makes txtLtSaveAcceptText overwrite this layout instead of adding one.
        SetItemTag(item, ItemTag(user));
        connect(item, &QAction::triggered, this, [this, item] { actLtSaveAsExecute(item); });
        cmdSaveCurrentLayout->addAction(item);
    }
}

void TWindowLayouts::actLtSaveAsExecute(QObject* sender) {
    auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        return;
    // Serves both the save-as action and the replace entries. The sender is passed on because it
    // decides between the two.
    QString name = item->statusTip();
    txtLtSaveAcceptText(sender, name);
}

bool TWindowLayouts::txtLtSaveAcceptText(QObject* sender, QString& newText) {
    // The trimming is for the test only; blanks around a real name are stored as typed.
    if (newText.trimmed().isEmpty()) {
        AppMessageBox(GetMessageText("rc_lyt_no_empty"), MB_OK | MB_ICONWARNING, &FWindow);
        return false;
    }
    // Checked before the text is built, since building it writes to the settings and may switch
    // the maximized panel.
    TLayouts* table = OnUserLayouts ? OnUserLayouts() : nullptr;
    if (!table)
        return false;
    const QString text = BuildLayoutText();
    auto* item = qobject_cast<QAction*>(sender);
    // A replace entry changes only the stored text: the name, the menu and the remembered layout
    // stay. With tag 7 this writes layout 7.
    if (item && item != FActions.Find("actLtSaveAs") && item != txtLtSave && ItemTag(item) > 0) {
        table->SetLayoutData(int(ItemTag(item)), text);
        return true;
    }
    const int id = table->AddLayout(newText, text, false);
    // The new layout counts as the one in use. Both values must be written before the menu is
    // rebuilt, which reads them to set the bold mark.
    Config::Write(FSettings, kLastUsedLayoutId, id);
    Config::Write(FSettings, kLastUsedLayoutDef, false);
    BuildUserLayoutsMenu();
    return true;
}

void TWindowLayouts::UpdateCurrentLayout() {
    const int id = Config::Read(FSettings, kLastUsedLayoutId);
    // A predefined layout is not overwritten, and id 0 means that no layout has been used yet.
    if (Config::Read(FSettings, kLastUsedLayoutDef) || id == 0)
        return;
    // Called directly, without the menu being opened, so that the replace entries searched below
    // match the present layouts. If the remembered layout has been deleted, none matches and no
    // question is asked.
    cmdSaveCurrentLayoutPopup();
    if (!cmdSaveCurrentLayout)
        return;
    const QList<QAction*> actions = cmdSaveCurrentLayout->actions();
    for (int i = FixedSaveEntries; i < actions.size(); ++i) {
        QAction* item = actions[i];
        if (ItemTag(item) != id)
            continue;
        if (AppMessageBox(FormatMessage(GetMessageText("rc_lyt_update"), {item->text()}),
                          MB_YESNO | MB_ICONQUESTION, &FWindow) == IDYES)
            actLtSaveAsExecute(item);
        return;
    }
}

// --- Deleting and renaming ----------------------------------------------------------------------

void TWindowLayouts::cmdDeleteLayoutPopup() {
    if (!cmdDeleteLayout)
        return;
    ClearMenu(cmdDeleteLayout);
    for (QAction* user : UserLayoutItems()) {
        auto* item = new QAction(u'\'' + user->text() + u'\'', cmdDeleteLayout);
        item->setObjectName(DeleteItemPrefix + user->objectName());
        // The entry points to the user's action in the main menu, from which the name and id are
        // taken when it is clicked.
        SetItemObject(item, user);
        connect(item, &QAction::triggered, this, [this, item] { DeleteLayoutClick(item); });
        cmdDeleteLayout->addAction(item);
    }
}

void TWindowLayouts::DeleteLayoutClick(QAction* item) {
    auto* user = qobject_cast<QAction*>(item ? ItemObject(item) : nullptr);
    TLayouts* table = OnUserLayouts ? OnUserLayouts() : nullptr;
    if (!user || !table)
        return;
    // The second button, No, is the default, so pressing Enter at once deletes nothing.
    if (AppMessageBox(FormatMessage(GetMessageText("rc_lyt_confirm_delete"), {user->text()}),
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, &FWindow) == IDNO)
        return;
    // The table comes first: if it throws, the entry stays in the menu. The remembered id is not
    // changed, even when it is that of the deleted layout.
    table->DeleteLayout(int(ItemTag(user)));
    cmdLayout->removeAction(user);
    // Already out of the menu, the action is freed only when control is back in the event loop, so
    // calls still running can finish with it.
    user->deleteLater();
}

void TWindowLayouts::cmdRenameLayoutPopup() {
    if (!cmdRenameLayout)
        return;
    ClearMenu(cmdRenameLayout);
    for (QAction* user : UserLayoutItems()) {
        auto* item = new TEditItem(cmdRenameLayout);
        item->setObjectName(RenameItemPrefix + user->objectName());
        item->SetEditCaption(QStringLiteral("» "));
        // The edit starts with the present name, and the length is limited to 80 characters.
        item->SetText(user->text());
        item->SetEditWidth(128);
        item->SetMaxLength(80);
        SetItemObject(item, user);
        item->OnAcceptText = [this](TEditItem& sender, QString& text) { return RenameLayoutAcceptText(&sender, text); };
        cmdRenameLayout->addAction(item);
    }
}

bool TWindowLayouts::RenameLayoutAcceptText(QAction* item, QString& newText) {
    if (newText.trimmed().isEmpty()) {
        AppMessageBox(GetMessageText("rc_lyt_no_empty"), MB_OK | MB_ICONWARNING, &FWindow);
        return false;
    }
    auto* user = qobject_cast<QAction*>(item ? ItemObject(item) : nullptr);
    TLayouts* table = OnUserLayouts ? OnUserLayouts() : nullptr;
    if (!user || !table)
        return false;
    table->RenameLayout(int(ItemTag(user)), newText);
    // The id is unchanged, so the bold mark returns to the same layout, now sorted under its new
    // name. The rebuild deletes the old actions, so the user's action must not be touched
    // afterwards.
    BuildUserLayoutsMenu();
    return true;
}
