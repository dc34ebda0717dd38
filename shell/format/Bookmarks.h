#pragma once
// The ten Bible bookmarks: slot actions actBkm0..actBkm9 whose data is the
// slot's absolute verse index (0: empty), kept in [bookmarks] "Bookmark<n>"
// of the settings; the commands to add, add to a slot, go to, delete all and
// delete one, on the bookmarks toolbar (tlbxBkm) and the Bookmarks menu.
// The passage comes from and goes to the navigation.

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class TActionList;
class TReaderNav;
class TTntCustomIniFile;

class TBookmarks : public QObject {
public:
    TBookmarks(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TReaderNav& nav);

    // The commands and the slot buttons 1..9, 0 on the toolbar (moved to the
    // left edge), the commands at the top of the Bookmarks menu.
    void Build(QToolBar& tlbxBkm);
    // The bookmark action of slot 0..9; ERangeError "Invalid bookmark index" otherwise.
    QAction* GetBookmarkAction(int slot) const;

    // Refresh, add, add to a slot, go to, delete all, delete one.
    void UpdateBookmarkAction(QAction* slotAction);
    void UpdateBookmarkActions();
    // slot -1: the first empty one in the order 1..9, 0; else that slot
    // (asking before overwriting).
    void AddBookmark(int slot);
    void actAddBkmToExecute();
    // Goes to the verse of a filled slot.
    void GoToBookmark(int slot);
    void actGotoBkmExecute();
    void actDelAllBkmExecute();
    // The one-item menu of a right click on a filled slot's button.
    void BookmarkContextMenu(int slot);
    void DeleteBookmark(int slot);
    // The menu these commands last opened (replaced by the next).
    QMenu* BookmarkMenu() const;
    // Where the commands' menus open; by default at the mouse pointer, 5
    // pixels lower. Tests replace it.
    std::function<void(QMenu* menu)> PopupMenu;

private:
    // actBkm0..actBkm9, once made.
    QList<QAction*> BookmarkSlots() const;
    void ShowBookmarkMenu(QMenu* menu);

    QMainWindow& FWindow;
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    TReaderNav& FNav;
    QPointer<QMenu> FBookmarkMenu;
};
