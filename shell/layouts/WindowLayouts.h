#pragma once
// The window's layouts: the arrangement of the views, their panels and the
// toolbars as layout text (built and applied back), the user's layouts and
// the predefined ones in the Layout menu (cmdLayout, shown in the View menu
// and on the view-options toolbar), saving the arrangement as a new user
// layout or over one, renaming and deleting one. Layouts use the views and
// the navigation's components; nothing below calls them.

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class TActionList;
class TBibleTreePane;
class TEditItem;
class TLayouts;
class TReaderNav;
class TTntCustomIniFile;
class TViewHost;

class TWindowLayouts : public QObject {
public:
    TWindowLayouts(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TViewHost& views,
                   TReaderNav& nav, TBibleTreePane& tree);

    // The user's layouts table and the predefined one; none: no such table.
    // By default (once the menus are built) the user-data manager's.
    std::function<TLayouts*()> OnUserLayouts;
    std::function<TLayouts*()> OnDefaultLayouts;
    // The in-memory search history is read again from the settings file
    // (a layout brought its own).
    std::function<void()> OnReloadSearchHistory;
    // The View menu's checks of the window's own toolbars follow what the
    // layout showed or hid.
    std::function<void()> OnToolbarsRestored;

    // The current arrangement as layout text. A maximised view is written
    // as "maximized.dp" (its panel's name) and stays maximised.
    QString BuildLayoutText();
    // Rebuilds the window from the layout text, a maximised view included.
    // A text that holds no view is reported and changes nothing (false).
    bool ApplyLayout(const QString& text);
    // Set for the whole of ApplyLayout.
    bool ApplyingLayout() const { return FApplyingLayout; }
    // The user or predefined layout the item stands for: the verse lists are
    // asked first (Cancel changes nothing), then it becomes the one in bold.
    void LayoutItemClick(QAction* item);
    // The predefined layout: with preview only applied, else chosen as
    // its menu item would be (also while there are no menus).
    void ApplyLayoutById(int id, bool preview);
    // Saves over the last used user layout after asking.
    void UpdateCurrentLayout();

    // The Layout menu with its submenus (once), in the View menu and on the
    // toolbar given, then filled.
    void BuildMenus(QToolBar* toolbar);
    void BuildUserLayoutsMenu();
    void BuildPredefinedLayoutsMenu();
    void cmdLayoutPopup();
    void cmdSaveCurrentLayoutPopup();
    void cmdDeleteLayoutPopup();
    void cmdRenameLayoutPopup();
    // sender: actLtSaveAs or a replace item.
    void actLtSaveAsExecute(QObject* sender);
    // False: refused (an empty name).
    bool txtLtSaveAcceptText(QObject* sender, QString& newText);
    void DeleteLayoutClick(QAction* item);
    bool RenameLayoutAcceptText(QAction* item, QString& newText);
    QMenu* cmdLayout = nullptr;
    QMenu* cmdPredefinedLayouts = nullptr;
    QMenu* cmdRenameLayout = nullptr;
    QMenu* cmdDeleteLayout = nullptr;
    QMenu* cmdSaveCurrentLayout = nullptr;
    TEditItem* txtLtSave = nullptr;

private:
    void ChooseLayout(int id, bool predefined, QAction* item);
    QList<QAction*> UserLayoutItems() const;

    QMainWindow& FWindow;
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    TViewHost& FViews;
    TReaderNav& FNav;
    TBibleTreePane& FTree;
    bool FApplyingLayout = false;
};
