#pragma once
// The main window as the host of the views: the four kinds of view with
// their panels, the factories that make them, the templates through which a
// new view starts from the last closed one, the restoring of views at
// start, what closing a view's panel does, which view is active, and what
// asks after every view: Window > Close, the panels' captions and the view
// infos.
//
// Views are named "_bible_view_", "_book_view_", "_search_view_" and
// "_book_search_view_" followed by their number, inside panels named the same
// with "_dock_" before the number; the view's settings section is "tlbx." +
// its frame name, its panel's "tlbx." + the panel name.
//
// The rooms above learn of the views through the hooks at the end; the host
// never calls them.

#include "shell/api/ShellViews.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QMainWindow;
class QMenu;
class QMenuBar;
class TActionList;
class TDockSites;
class TDockablePanel;
class TMultiDock;
class TTbxDockablePanelEx;
class TTntCustomIniFile;
struct TViewInfo;

class TViewHost : public QObject {
public:
    TViewHost(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TDockSites& docks);
    ~TViewHost() override;

    // --- Factories -----------------------------------------------------------------------------
    // The name is a panel name when a saved view is restored (its number is
    // the number after the last "_"; anything else throws EConvertError),
    // empty for a new one. Only a new view (made by the user) uses the
    // templates. Each answers none when no factory of its kind is
    // registered.
    IBibleView* NewBibleView(const QString& name, bool isNew);
    // Owner none: the main window; dock none: placed by rule.
    IBookView* NewBookView(const QString& name, bool isNew, QWidget* owner = nullptr, TMultiDock* dock = nullptr);
    IBibleSearchView* NewSearchView(const QString& name, bool isNew);
    IBookSearchView* NewBookSearchView(const QString& name, bool isNew);
    // Creates the views that the settings hold, kind by kind. A section
    // whose number is no positive integer, or one another view of its kind
    // took already, is skipped and logged.
    void RestoreViews();
    // Whether Shift is held as a view is made (the view then floats).
    std::function<bool()> ShiftHeld;

    // --- The views and the active ones ---------------------------------------------------------
    const QList<IBibleView*>& BibleViews() const { return FBibleViews; }
    const QList<IBookView*>& BookViews() const { return FBookViews; }
    const QList<IBibleSearchView*>& SearchViews() const { return FSearchViews; }
    const QList<IBookSearchView*>& BookSearchViews() const { return FBookSearchViews; }
    IBibleView* ActiveBibleView() const { return FActiveBibleView; }
    IBookView* ActiveBookView() const { return FActiveBookView; }
    IBibleSearchView* ActiveSearchView() const { return FActiveSearchView; }
    IBookSearchView* ActiveBookSearchView() const { return FActiveBookSearchView; }
    void SetActiveBibleView(IBibleView* view) { FActiveBibleView = view; }
    void SetActiveSearchView(IBibleSearchView* view) { FActiveSearchView = view; }
    void SetActiveBookSearchView(IBookSearchView* view) { FActiveBookSearchView = view; }
    TTbxDockablePanelEx* ActivePanel() const { return FActivePanel; }
    // The panel that holds the frame, or none.
    static TTbxDockablePanelEx* PanelOf(QWidget* frame);
    // Asks the view's panel to close once the current handler has run.
    static void ClosePanelOf(QWidget* frame);

    // The views of the kind whose frame has the name: their panels (and a
    // Bible view itself) become active; when none has it, the first Bible
    // view of a non-empty list does.
    void ActivateViewByName(const QList<IBibleView*>& views, const QString& name);
    void ActivateViewByName(const QList<IBookView*>& views, const QString& name);
    void ActivateViewByName(const QList<IBibleSearchView*>& views, const QString& name);
    void ActivateViewByName(const QList<IBookSearchView*>& views, const QString& name);
    // Once the views of a start or a layout are activated by name, the
    // active Bible view (which took the keyboard focus) is the window's
    // active view: its panel is activated last, so that the toolbars are
    // its own and not those of a book view activated by name after it.
    void ActivateBibleViewPanel();

    // Set while a layout is applied: views closed and made then leave no
    // templates and take no focus, and the panels' activation stands still.
    bool Restoring() const { return FRestoring; }
    void SetRestoring(bool restoring) { FRestoring = restoring; }
    // Closes every view for a layout, each once over a list taken first; a
    // closed panel loses its name at once (Forgotten) until it is freed.
    void CloseAllViews();
    static bool Forgotten(const QObject* panel);
    // After a layout made its views: the named ones become the active ones
    // (else the first of their kind), as the panels' activation stood still.
    void TakeActiveViews(const QString& bible, const QString& book, const QString& search,
                         const QString& bookSearch);

    // --- Panel events --------------------------------------------------------------------------
    void BibleViewPanelClose(TDockablePanel& panel);
    bool BibleViewPanelCloseQuery(TDockablePanel& panel);
    void BookViewPanelClose(TDockablePanel& panel);
    void SearchPanelClose(TDockablePanel& panel);
    void BookSearchPanelClose(TDockablePanel& panel);

    // --- Maximise --------------------------------------------------------------------------------
    // The panel that fills the window, or none; the maximize command
    // toggles it through OnMaximizeView.
    TTbxDockablePanelEx* MaximizedPanel() const { return FMaximizedPanel; }
    void SetMaximizedPanel(TTbxDockablePanelEx* panel) { FMaximizedPanel = panel; }
    void MaximizeView(TTbxDockablePanelEx& panel);
    std::function<void(TTbxDockablePanelEx& panel)> OnMaximizeView;

    // --- Bible views' links --------------------------------------------------------------------
    // The views whose ids the view's section lists become its links.
    void LinkByStoredIds(IBibleView* view);
    // "Synchronize with" is offered while there are two views (and checked
    // as each view links).
    void UpdateSyncActions(bool checkToo);
    QString NewBibleViewId() const;

    // --- Commands and what asks after every view ---------------------------------------------------
    void actBookSearchExecute();
    // View > Bible search and Book search are checked while the first view
    // of their kind shows.
    void mnuViewPopup();
    // Checked: docked view panels show their captions.
    void actShowHideDockCaptionsExecute();
    // The Bible tree's panel, which Window > Close and the captions know too.
    void SetBibleTreePanel(TTbxDockablePanelEx* panel);
    // Window > Close with its submenu, in the menu bar's Window menu.
    void BuildWindowCloseMenu(QMenuBar& menuBar);
    QMenu* cmdWindowClose = nullptr;
    void cmdWindowClosePopup();
    void cmdWindowCloseClosePopup();
    // The answer to WM_OV_GETVIEWINFOS: kind 0 every Bible view, 1 the
    // number of book views (nothing filled), 2 the book views showing a
    // topic of a user module. fill none: the count.
    intptr_t GetViewInfos(int kind, std::vector<TViewInfo>* fill);

    // --- What the rooms above learn; each is called when set ----------------------------------
    // A view was made (before it is placed).
    std::function<void(IBibleView* view)> OnBibleViewMade;
    std::function<void(IBookView* view)> OnBookViewMade;
    std::function<void(IBibleSearchView* view)> OnSearchViewMade;
    std::function<void(IBookSearchView* view)> OnBookSearchViewMade;
    // Another Bible view (or none) became the active one.
    std::function<void()> OnActiveBibleViewChanged;
    // A Bible or book view's panel became active (not while restoring).
    std::function<void(TTbxDockablePanelEx& panel)> OnBibleViewActivated;
    std::function<void(TTbxDockablePanelEx& panel)> OnBookViewActivated;
    // A book view the user made has loaded the settings it starts from (the
    // template, else the view active before it) and is the active one.
    std::function<void(IBookView* view)> OnNewBookViewLoaded;
    // A book view's panel is about to close.
    std::function<void(IBookView* view, TDockablePanel& panel)> OnBookViewClosing;

    // What tells the four kinds of view apart (names, colours, templates).
    struct TKind;

private:
    void BibleViewPanelActivate(TTbxDockablePanelEx& panel);
    void BookViewPanelActivate(TTbxDockablePanelEx& panel);
    void SearchPanelActivate(TTbxDockablePanelEx& panel);
    void BookSearchPanelActivate(TTbxDockablePanelEx& panel);
    TTbxDockablePanelEx* MakePanel(const TKind& kind, int n, QWidget* owner);
    int ViewNumber(const TKind& kind, const QString& name);
    void PlaceBibleOrBookPanel(TTbxDockablePanelEx* panel);
    void PlaceSearchPanel(TTbxDockablePanelEx* panel);
    void ApplyDockTemplate(TTbxDockablePanelEx* panel, const QString& dockTemplate);
    void WriteTemplates(TDockablePanel& panel, const QString& viewSection, const TKind& kind);
    void FloatIfShiftHeld(TTbxDockablePanelEx* panel);
    void ForgetPanel(TDockablePanel& panel, bool free);
    template <class View>
    View* MakeView(const TKind& kind, const QString& name, QWidget* owner,
                   const std::function<View*(QWidget*)>& factory, QList<View*>& views, TTbxDockablePanelEx*& panel);
    // The kind's templates copied into the new view's section (the fallback
    // section when there is no view template), then erased; answers the
    // view's section.
    QString CopyViewTemplates(const TKind& kind, TTbxDockablePanelEx* panel, const QString& fallback);
    void PlaceSearchKindPanel(const TKind& kind, TTbxDockablePanelEx* panel, bool isNew);
    template <class View, class Keep>
    void CloseView(TDockablePanel& panel, QList<View*>& views, View*& active, Keep keep);
    template <class View>
    void ActivateByName(const QList<View*>& views, const QString& name);
    template <class View>
    void ActivateNext(QList<View*>& views, View* closed, View*& active);

    QMainWindow& FWindow;
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    TDockSites& FDocks;
    QList<IBibleView*> FBibleViews;
    QList<IBookView*> FBookViews;
    QList<IBibleSearchView*> FSearchViews;
    QList<IBookSearchView*> FBookSearchViews;
    IBibleView* FActiveBibleView = nullptr;
    IBookView* FActiveBookView = nullptr;
    IBibleSearchView* FActiveSearchView = nullptr;
    IBookSearchView* FActiveBookSearchView = nullptr;
    TTbxDockablePanelEx* FActivePanel = nullptr;
    TTbxDockablePanelEx* FMaximizedPanel = nullptr;
    QPointer<TTbxDockablePanelEx> FBibleTreePanel;
    int FBibleViewCounter = 0;
    int FBookViewCounter = 0;
    int FSearchViewCounter = 0;
    int FBookSearchViewCounter = 0;
    bool FRestoring = false;
};
