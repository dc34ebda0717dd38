#pragma once
// The views' events and what the main window passes on: each view made is
// wired here. Book views follow a word; a view that became active takes the
// others' place; the Bibles' changes, verse lists, readings of a plan and a
// changed chapter reach every Bible view; views are cloned; search requests
// go to the search views; and the "Synchronize with" submenu of a Bible view
// links it to others. The passage itself is the navigation's (TReaderNav),
// topics go to the topic routing.

#include "shell/api/ShellViews.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QMainWindow;
class QMenu;
class TActionList;
class TBibleTreePane;
class TReaderNav;
class TTntCustomIniFile;
class TTopicRouting;
class TViewHost;
class TfrmHtmlViewer;

class TViewEvents : public QObject {
public:
    TViewEvents(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TViewHost& views,
                TReaderNav& nav, TTopicRouting& topics, TBibleTreePane& tree);
    ~TViewEvents() override;

    void WireBibleView(IBibleView* view);
    void WireBookView(IBookView* view);
    void WireSearchView(IBibleSearchView* view);
    void WireBookSearchView(IBookSearchView* view);

    // --- Bible views -----------------------------------------------------------------------------
    void SyncToWord(IBibleView* sender, const QString& word);
    void BibleViewActivate(IBibleView* view);
    void SetVolumeShortTitle(IBibleView* sender, const TVolumePtr& volume);
    void ShowVolumeInfo(const TVolumePtr& volume);
    void BibleViewReorderVolumes(IBibleView* sender);
    void BibleViewChapterContentChanged(IBibleView* sender);
    IBibleView* CloneBibleView(IBibleView* sender, bool show, TViewType viewType, const TVolumePtr& volume);
    void BibleViewSearch(IBibleView* sender, const QString& text, const TVolumePtr& volume);
    void BibleViewSearchInfo(IBibleView* sender, QString& description, TVolumePtr& firstVolume);
    void VerseListChanged(IBibleView* sender, TVerseListAction action, int listId, const QString& title);
    void RedisplayVolume(const TVolumePtr& volume);
    void AddToActiveVerseList(const std::vector<uint32_t>& verses, const TVolumes& volumes);
    // Every Bible view but the active one re-renders and re-applies its
    // colours, then the active one.
    void RefreshBibleViews();
    void RefreshVerseLists();
    // A reading of a plan was marked done in the sender.
    void ReadingDone(const TReadingPlanSession& session, IShellView* sender);
    // The Preferences dialog on its "Bible texts" page with the Bible
    // selected; none until the preferences have a dialog.
    std::function<void(const TVolumePtr& volume)> OnShowBiblePreferences;

    // --- The other views ---------------------------------------------------------------------------
    IBookView* CloneBookView(IBookView* sender);
    IBibleSearchView* CloneSearchView(IBibleSearchView* sender);
    IBookSearchView* CloneBookSearchView(IBookSearchView* sender);

    // --- "Synchronize with" ---------------------------------------------------------------------
    // The submenu of a Bible view: the other views, checked when the view
    // links to them; links are one-way.
    void SyncMenuPopup(IBibleView* owner, QMenu* menu);
    void SyncMenuClosePopup();
    void SyncMenuItemSelect(IBibleView* view);
    void SyncMenuItemClick(IBibleView* owner, IBibleView* view, bool wasChecked);

    // --- What the rooms above learn; each is called when set ------------------------------------
    // The selection of a Bible view changed (the formatting commands follow).
    std::function<void()> OnBibleSelectionChanged;
    // "Copy verses..." from a Bible view's menu, for the verse it was opened
    // on (0: the view's own); none: the window's action runs.
    std::function<void(int verse)> OnCopyVerses;
    // A book view shows another module (the book formatting follows it).
    std::function<void()> OnBookModuleSwitched;

private:
    QMainWindow& FWindow;
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    TViewHost& FViews;
    TReaderNav& FNav;
    TTopicRouting& FTopics;
    TBibleTreePane& FTree;
    QPointer<TfrmHtmlViewer> FInfoWindow;
};
