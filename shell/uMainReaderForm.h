#pragma once
// The main window. It owns every widget and action, and keeps its state and
// work in rooms, one shell subfolder each, reached through an accessor:
// views/ (Views(), Docks(), Maximized()), nav/ (Nav(), BibleTree(),
// ViewEvents(), Topics()), layouts/ (Layouts()), format/ (Bookmarks(),
// HotKeys(), BibleFormatting()), window/ (Welcome(), Skins()); every action is in Actions(), by object
// name. What is declared below is what the window still does itself: its
// life, messages, menu commands, preferences, the keyboard map and the book
// formatting.

#include "foundation/base/ovColors.h"
#include "shell/api/ShellViews.h"

#include <QMainWindow>
#include <QPointer>
#include <QByteArray>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IBibleSearchView;
class IBibleView;
class IBookSearchView;
class IBookView;
class ICustomizeDockSystemMenu;
class QComboBox;
class QAction;
class QTimer;
class QMenu;
class QMenuBar;
class QKeyEvent;
class QSystemTrayIcon;
class QToolBar;
class QToolButton;
class TActionList;
class TBibleTreePane;
class TReaderNav;
class TTopicRouting;
class TViewEvents;
class IShellView;
struct TReadingPlanSession;
class TWindowLayouts;
class TBookmarks;
class THotKeys;
class TBibleFormatting;
class TDockSites;
class TMaximizedView;
class TViewHost;
class TWelcome;
class TWindowSkins;
class TCustomColorSet;
class TInstanceServer;
class TRichViewEdit;
class TSpTbxFontComboBox;
class TbsPolyglotTranslator;
class TDockablePanel;
class TCustomizeDockSystemMenu;
class TEditItem;
class TMainMessageTable;
class TModule;
class TTbxDockablePanelEx;
class TTntCustomIniFile;
class TVolume;

class TMainReaderForm : public QMainWindow {
    Q_OBJECT
public:
    // The settings object is the program's (the caller keeps it alive).
    explicit TMainReaderForm(TTntCustomIniFile& settings, QWidget* parent = nullptr);
    ~TMainReaderForm() override;

    TTntCustomIniFile& Settings() const { return FSettings; }
    // Every action of the window, by object name.
    TActionList& Actions() const { return *FActions; }
    // The views, their panels and the dock sites they stand in.
    TViewHost& Views() const { return *FViews; }
    TDockSites& Docks() const { return *FDocks; }
    TMaximizedView& Maximized() const { return *FMaximized; }
    // Verse navigation, the reference box and the status bar; the Bible
    // tree; the views' events; the topic routing.
    TReaderNav& Nav() const { return *FNav; }
    TBibleTreePane& BibleTree() const { return *FTree; }
    TViewEvents& ViewEvents() const { return *FEvents; }
    TTopicRouting& Topics() const { return *FTopics; }
    // The window layouts and their menus.
    TWindowLayouts& Layouts() const { return *FLayouts; }
    // The Bible bookmarks.
    TBookmarks& Bookmarks() const { return *FBookmarks; }
    // The system-wide hot keys.
    THotKeys& HotKeys() const { return *FHotKeys; }
    // The formatting of Bible text.
    TBibleFormatting& BibleFormatting() const { return *FFormatting; }
    // The layout welcome screen and the custom welcome page.
    TWelcome& Welcome() const { return *FWelcome; }
    // The Skin menu and its preview.
    TWindowSkins& Skins() const { return *FSkins; }

    // The book formatting toolbar and the Bible one (none until they are
    // made); a book view's activation swaps them.
    QToolBar* tlbxFormat = nullptr;
    QToolBar* tlbxFmt = nullptr;

    // Puts the visible formatting toolbar into the active book view's own
    // top dock while the view floats (given its panel), and back where it
    // came from once it stands in a view panel otherwise.
    void DockBookFormatToolbar(TTbxDockablePanelEx* panel);
    // Set while a book view's activation swaps the formatting toolbars.
    static bool ToolbarSwapping();


    // --- Construction, show and shutdown ------------------------------------------------
    // The window proper, once the stores exist: menus, toolbars, reference
    // box, status bar, Bible tree, tray icon, the restored views and
    // toolbars, and the single-instance check. Views of the kinds with a
    // registered factory are restored; without a default Bible the window
    // stays without views and Bible tree.
    void Build();
    bool Built() const { return FBuilt; }
    // Asks every Bible view's verse list (a refusal keeps the window open),
    // then saves the state of the window, its views, toolbars and panels
    // and the module list. Each saving step is guarded on its own: one that
    // fails is reported and the others still run.
    bool FormCloseQuery();
    // The saving steps of the close query without its questions: the
    // session ends or the process is asked to terminate.
    void SaveWithoutQuestions();
    // The run ends (the close query agreed, or the process is asked to
    // terminate): the window stops taking other instances' requests, and a
    // start of the program waits until this one has written its settings.
    void EndRun();
    // The start's instance (ProgramMain): listening when this program owns
    // the instance name, none when another does. Given before Build, it
    // decides whether this window is the first instance; without it Build
    // asks the channel itself.
    void SetInstanceServer(std::unique_ptr<TInstanceServer> server);
    // The window has closed (its close query agreed): the program ends with
    // it, whatever other windows are still shown.
    std::function<void()> OnClosed;
    // An exception that reached the event loop: always logged; shown when
    // debugging is on or when it came from saving the user's data.
    void OnException(const std::exception& e);

    // Empty, "non-unique" (another instance runs) or "delete-on-exit"
    // (this portable instance registered the file types and removes them).
    const QString& InstanceMark() const { return FInstanceMark; }
    // The help file in the program folder for the current language: the
    // first of "orvanto.<code>.chm", "orvanto_<code>.chm", "orvanto.chm"
    // that exists; empty when none does.
    static QString FindHelpFile();


    QMenuBar* tlbxMainMenu = nullptr;
    QToolBar* tlbxApp = nullptr;
    QToolBar* tlbxBkm = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;

    // --- Messages, other instances' requests, post-start reports, web, print and titles ----
    // The handlers of the window's private messages (MainMessages.h),
    // registered as the program's message table once the window is built.
    TMainMessageTable* MessageTable() const;
    // Makes the message table, the status text receiver and the commands
    // below (called by Build once the menus exist).
    void BuildMessageCommands();
    // A request of another instance (InstanceRequests.h): the window comes to
    // the front and the request is carried out once the reply has gone.
    std::optional<QByteArray> WMCopyData(uint32_t kind, const QByteArray& data);
    // A module file the program does not list goes to the install dialog; a
    // listed Bible shows the current passage; a listed module is shown in a
    // book view.
    void OpenModuleFile(const QString& path);
    void PostStartup();
    void FailedModulesReport();
    void NewModulesReport();
    void OpenInstallSwitchFile();
    void ShowDailyReadingIfDue();
    void UpdateCheckResult(bool received, bool asked);
    void actWebUpdateExecute();
    void actOVHelpExecute();
    void actInternetHelpExecute();
    void actInternetBiblesExecute();
    void cmdCheckForUpdateOnLngFilesClick();
    void cmdPrintPopup();
    void actNewReadingPlanExecute();
    void actDailyReadingExecute();
    // Message 1271: a session of a reading plan was ticked or unticked
    // (w: the session, valid during the call; l: the sending view or 0).
    // Every other view takes it and the daily-reading page is rebuilt.
    void ReadingDone(const TReadingPlanSession& session, IShellView* sender);
    // sender: cmdCheckForUpdatesOnModules, cmdCheckNewTitles, cmdNewTitles
    // or anything else (the download window's own first view).
    void actAddTitlesExecute(QObject* sender);

    QMenu* cmdPrint = nullptr;
    // "New Titles...", shown when an update check found titles.
    QToolButton* cmdNewTitles = nullptr;

    // What other parts of the window provide to the requests and reports;
    // filled with the nearest the window has until they are there.
    // Shows the verse in the active Bible view (in the Bible when given; in
    // the verse targets when asked).
    std::function<void(int verseIndex, bool verseTargets, const std::shared_ptr<TVolume>& volume)> GoToReferenceSeam;
    // The book views that follow the Bible look the word up.
    std::function<void(const QString& word)> SyncToWordSeam;
    // Makes the module visible in a book view (announcing it; batch when more
    // follow); the view, or none. stopped: the user ended the announcements.
    std::function<IBookView*(TModule* module, bool batch, bool& stopped)> ShowModuleInBookViewSeam;
    // Forgets the "yes to all" answer of the announcements.
    std::function<void()> ResetAnnounceAnswerSeam;
    // --- The window's own parts: formatting, font box, translation, hooks ---------------
    // Bible-text formatting: the toggle (its data is 1 while the program
    // itself sets colours), the colour commands (their data is the colour)
    // and their palettes.
    // The book view's colour buttons (data: the selected colour), the
    // background colour's palette and the recent colours of each.
    QList<TColor> BkvBackColorRecent;
    QList<TColor> BkvForeColorRecent;
    TSpTbxFontComboBox* cmbFonts = nullptr;

    // Switches the program's language to the item's (its objectName), checks
    // it alone in its menu and renews what shows translated texts.
    void SelectLanguage(QAction* item);

    // Filled by the parts of the window built elsewhere; each is called
    // when set. Bookmark actions renewed (at construction and after a
    // language switch):
    std::function<void()> OnRefreshBookmarks;
    // A status tip (hint) of a control under the pointer; empty: none.
    std::function<void(const QString& hint)> OnAppHint;
    // A key pressed while the window is active, before the actions see it;
    // true when it was taken.
    std::function<bool(QKeyEvent& key)> OnAppShortCut;
    // Hot keys registered (at construction) and released (when the window
    // goes); the window's THotKeys unless set first.
    std::function<void()> OnRegisterHotKeys;
    std::function<void()> OnUnregisterHotKeys;

    // === Toolbars, the layout menus, the Window menu's Close submenu ==================
    // (shell/uMainReaderFormDocks.cpp)
    // Makes the layout menus, the Window menu's Close submenu, the
    // toolbars' display modes and the view-info answer (called by Build).
    void BuildLayoutsAndDockCommands();
    // The toolbars' display modes and View > Toolbars' formatting item.
    void UpdateToolbarDisplayMode(QToolBar* toolbar);
    void cmdViewTlbBFmtClick(bool on);

protected:
    QMenu* createPopupMenu() override;

public:
    // === Keyboard map, book-view binding ===================================
    // (shell/uMainReaderFormKeys.cpp, uMainReaderFormBinding.cpp)
    // The application-wide filter (Alt with a digit, L or P to the active
    // Bible view) and the window's key handler, which also gets the keys of
    // floating views; true when the key was taken.
    bool AppShortCut(QKeyEvent& key);
    bool FormKeyDown(QKeyEvent& key);
    // Whether AltGr (the level-3 shift) is held; by default as the keys
    // seen say.
    std::function<bool()> AltGrHeld;




    // The book formatting toolbar and its binding to a book view.
    // None also once the view has gone.
    IBookView* BoundBookView() const;
    void BindBookViewActions(bool bookView);
    void rvActionSelectAll2Execute();
    // The book view's colour buttons: the button itself (colour none: its
    // own), a palette's colour, "None", "Other color...", clear the list.
    void BkvColorApply(bool background, std::optional<TColor> color);
    void BkvColorNone(bool background);
    void BkvColorOther(bool background);
    void BkvColorClear(bool background);
    // A size typed into the size box and confirmed; false when the text is
    // no number (the key then goes on).
    bool ApplyTypedFontSize(const QString& text);
    void SetFontSize(int size);
    void ApplyFontName(const QString& name);
    void UpdateFontBoxes();
    // The editing actions' captions and hints from the rich-text messages
    // of the current language.
    void LocalizeEditorActions();
    // The checked editing actions follow the format at the bound editor's caret.
    void UpdateFormatChecks();
    // The picture dialog: the file chosen, or empty on cancel.
    std::function<QString()> ChoosePictureFile;
    // A picture file chosen by the user goes in at the caret; one that cannot
    // be read is reported.
    void InsertPictureInto(TRichViewEdit& editor);
    QComboBox* cmbFontsSize = nullptr;
    bool UpdatingCombos() const { return FUpdatingCombos; }

    // Called by the window's event filter for every key event; true when
    // the key was taken.
    bool FormKeyDownFilter(QObject* watched, QKeyEvent& key);
    // Enter in the font box is swallowed; in the size box it applies the
    // size typed (a text that is no number lets the key go on).
    bool FontBoxKey(QObject* watched, QKeyEvent& key);

private:
    void BuildKeysAndCommands();
    void BuildBookFormatting();
    void SetDesignShortcuts();
    void ReloadLanguage();
    void ReloadBibles();
    void RunFormattingKeyCommand(int command, int slot);
    void DeveloperVerseBox();
    template <class View>
    void ActivateNextOf(const QList<View*>& views, View* active, const std::function<void(View*)>& focus);
    bool FAltGrDown = false;
    IBookView* FBoundBookView = nullptr;
    // The font box goes before it (the size box's item).
    QAction* FFontBoxBefore = nullptr;
    bool FUpdatingCombos = false;
    QMetaObject::Connection FCaretWatch;
    // ====================================================================================

private:
    // Binds the book-view actions to a book view (true) or the Bible view
    // once the current handler has run.
    void PostBindBookViewActions(bool bookView);
    void SwapFormattingToolbarsForBible(TTbxDockablePanelEx& panel);
    void SwapFormattingToolbarsForBook(TTbxDockablePanelEx& panel);
    // A formatting toolbar that a view's panel holds goes back to the
    // window it was lent from, shown or hidden as it is.
    void TakeBackFormattingToolbar(QToolBar* toolbar);
    // ====================================================================================

    // === Preferences, hints, menu commands, new modules, maximise and tray ======================
    // (shell/uMainReaderFormPrefs.cpp, uMainReaderFormCommands.cpp,
    // uMainReaderFormMaximize.cpp)
public:
    // Makes the menus, commands and hooks below (called by Build after the
    // message commands).
    void BuildPrefsCommands();
    // After the Preferences dialog saved, or the clipboard monitor switched.
    void ApplyPreferences();
    // The status bar and the tray icon's hint follow whether the clipboard
    // monitor is switched off.
    void FollowClipboardMonitorState();
    // Every book view restarts live spelling.
    void RestartLiveSpelling();
    // Around every translation of the window (at construction and after
    // each change of language).
    void polTrBeforeTranslate();
    void polTrAfterTranslate();
    // A status tip of a control under the pointer (on one line, cut).
    void AppHint(const QString& hint);
    // Translates the actions made in code from the language file's
    // "TMainReaderForm" section (name + ".Caption", ".Hint").
    void TranslateCodeActions(const QList<QAction*>& actions);

    void actAboutExecute();
    void actOptionsExecute();
    // The active view's selection, else the given verse (a view's menu was
    // opened on it), else the view's current verse.
    void actCopyVersesExecute(int menuVerse = 0);
    // The cross-reference organiser for the active Bible view; the Bible
    // views are refreshed when sets changed. Message 1149 runs it too.
    void actOrganizeXRefsExecute();
    void mnuToolsPopup();
    void mnuLangsPopup();
    void mnuBibleInfoPopup();
    void actSearchExecute();
    void mnuTrayPopup();
    void mnuTrayClipMonClick();

    void cmdNewCmtClick();
    void actImportNotesExecute();
    // Makes the module visible in a book view and tells the user where (not
    // silent); view: the view found or made, or none. False when the user
    // stopped a batch.
    bool ShowModuleInBookView(TModule* module, IBookView*& view, bool silent, bool batch);

    void actBookPropertiesExecute();
    void actInstallModulesExecute();
    void cmdForumClick();
    void cmdHomePageClick();

    // ====================================================================================

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The state of the message handlers and of the preference commands
    // (their own files hold it).
    struct TMessages;
    struct TMessagesDeleter {
        void operator()(TMessages* messages) const;
    };
    std::unique_ptr<TMessages, TMessagesDeleter> FMessages;
    struct TPrefs;
    struct TPrefsDeleter {
        void operator()(TPrefs* prefs) const;
    };
    std::unique_ptr<TPrefs, TPrefsDeleter> FPrefs;
    TCustomColorSet* clrPalBackColorBKV = nullptr;
    TbsPolyglotTranslator* polTr = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuLangs = nullptr;
    QMenu* mnuBibleInfo = nullptr;
    // Hooks only the window fills, each with the nearest it has.
    // Binds the book-view actions to the active view (true) or the Bible
    // view (false); posted when a book view becomes active.
    std::function<void(bool bookView)> OnBindBookViewActions;
    // Requests of other instances over the instance channel (kind, data);
    // none answers "not handled".
    std::function<std::optional<QByteArray>(uint32_t kind, const QByteArray& data)> OnInstanceRequest;
    // The default Bible of the settings applied again after new modules.
    std::function<void()> RestoreDefaultVolumeSeam;
    // Ctrl+Shift+S: save over the last used user layout after asking.
    std::function<void()> OnUpdateCurrentLayout;
    // "View/Set current verse index": the answer typed, empty on cancel.
    std::function<QString(const QString& title, const QString& prompt, const QString& proposal)> InputQuery;
    // The predefined layouts submenu rebuilt after a change of language.
    std::function<void()> OnRebuildPredefinedLayouts;
    TTntCustomIniFile& FSettings;
    std::unique_ptr<TActionList> FActions;
    std::unique_ptr<TDockSites> FDocks;
    std::unique_ptr<TViewHost> FViews;
    std::unique_ptr<TMaximizedView> FMaximized;
    std::unique_ptr<TTopicRouting> FTopics;
    std::unique_ptr<TReaderNav> FNav;
    std::unique_ptr<TBibleTreePane> FTree;
    std::unique_ptr<TViewEvents> FEvents;
    std::unique_ptr<TWindowLayouts> FLayouts;
    std::unique_ptr<TBookmarks> FBookmarks;
    std::unique_ptr<THotKeys> FHotKeys;
    std::unique_ptr<TBibleFormatting> FFormatting;
    std::unique_ptr<TWelcome> FWelcome;
    std::unique_ptr<TWindowSkins> FSkins;
    void BuildMenusAndToolbars();
    void CheckSingleInstance();
    void FormShow();
    void SaveState();
    void BuildFormatting();
    void ReadFormattingColors();
    void ReadFontBoxSettings();
    // The font box is made when its toolbar is first shown: listing the
    // fonts costs start-up time that a window without a book view never needs.
    void EnsureFontBox();
    void SaveFormattingAndFontBox();
    void RestorePictureViewer();
    void TrayIconDblClick();
    bool TakeAppShortcut(QObject* watched, QKeyEvent* key);
    // The Bible-text formatting commands follow the active view.
    void FollowBibleFormatting();

    QPointer<QMainWindow> FFormatToolbarHome;
    std::unique_ptr<TInstanceServer> FInstanceServer;
    bool FInstanceGiven = false;
    QString FInstanceMark;
    // The tick count when the window was first shown.
    qint64 FShownAt = -1;
    bool FBuilt = false;
    bool FShownOnce = false;
    bool FClosing = false;
    // The formatting colours and the font box's settings were read.
    bool FOptionsRead = false;
    // The font box's settings until the box is made.
    QString FRecentFonts;
    int FFontsPopupWidth = 0;
    int FFontsPopupHeight = 0;
    // A key the shortcut hook took: its key press goes nowhere.
    int FTakenShortcutKey = 0;
    Qt::ToolBarArea FFormatToolbarArea = Qt::TopToolBarArea;
};
