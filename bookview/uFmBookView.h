#pragma once
// The book view: dictionaries, commentaries, books, media and reading plans
// beside the Bible, one topic at a time, of which the main window makes any
// number. The main window knows it as an IBookView (shell/api/ShellViews.h),
// which it implements itself, and sets its events there.
//
// Under its two toolbars (tlbxMain with the view's commands and the topic
// selector; tlbxModules, the module tabs) lies the reader, with four docks
// around it that take only the panel of the topics (dckPnlBookContents).
// The tabs come from a tab layout (bookview/layouts/uTabsLayout.h); a
// thread of the view's own (bookview/MarkModulesThread.h) works out which
// tabs have something for the verse or the word the view follows, and the
// tabs show it: a dot, a bold caption, a line in the kind's colour and a
// soft highlight (bookview/BookTabPainting.h).
//
// The topic display (uFmBookViewTopics.cpp) shows one topic, or a page in
// its place, follows the Bible (the verse for commentaries, the word for
// dictionaries), shows topics others ask for with their search words marked
// and walks those marks. The settings (uFmBookViewSettings.cpp) keep the
// view's state in its section. History, links, editing and the tab bar's
// commands are their own; the view keeps the names of its parts (the custom
// welcome page hides some).

#include "bookview/BookViewRules.h"
#include "bookview/MarkModulesThread.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/api/ShellViews.h"
#include "store/TTypedReferences.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDate;
class QImage;
class QPainter;
class QUrl;
class QDialog;
class QTimer;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolBar;
class QToolButton;
class TDockablePanel;
class TFormPopup;
class TVerseSelectEdit;
class TModuleTabBar;
class TMultiDock;
class IURLData;
class TRichView;
class TrvActionFindEx;
class TrvActionParaDialog;
class TRichViewEditEx;
class TRVDocument;
class TRVNoteItem;
struct TRVCheckpoint;
class TRVStyle;
struct TRVParaStyle;
class TTabMenu;
class TTabsLayout;
class TfmBookTopics;
class TfrmBookMargins;
class QWidgetAction;
struct TTabPaintItem;
enum class TTabPaintStage;

// What the view posts itself for Ctrl+Shift+Up and Down: the key's code
// (38 up, 40 down) says which way to the next search mark.
class TNavSearchMatchEvent : public QEvent {
public:
    static constexpr int Message = 1152; // QEvent::User + 1152
    explicit TNavSearchMatchEvent(int key) : QEvent(QEvent::Type(QEvent::User + Message)), Key(key) {}
    int Key;
};

// What the view posts itself to select a module's tab (QEvent::User +
// 1161), from the module search box's choice.
class TSelectTabEvent : public QEvent {
public:
    static constexpr int Message = 1161;
    explicit TSelectTabEvent(TModule* module)
        : QEvent(QEvent::Type(QEvent::User + Message)), Module(module) {}
    TModule* Module;
};

// Posted by the view to itself after pictures were fitted on a resize
// (QEvent::User + 1267): the reader is formatted again without fitting.
constexpr int WM_OV_BKV_REFORMAT = 1267;

class TFmBookView : public QWidget, public IBookView {
    Q_OBJECT
public:
    explicit TFmBookView(QWidget* parent = nullptr);
    // Shuts the marking thread down first; then, with a module shown,
    // OnModuleSwitched from it to none.
    ~TFmBookView() override;

    // ---- In the main window ---------------------------------------------------------------
    QWidget* Frame() override { return this; }
    void SetViewNumber(int number) override { FViewNumber = number; }
    int ViewNumber() const { return FViewNumber; }
    void SetEvents(const TBookViewEvents& events) override { FEvents = events; }
    TBookViewEvents& Events() { return FEvents; }
    // The view's "bkv." keys, its toolbar positions and its tab layout
    // ("bkv.layout" names a saved one, else the section holds it; an empty
    // one becomes every module, flat), then the module and topic it showed.
    // Raises nothing.
    void LoadSettings(TTntCustomIniFile& ini, const QString& section) override;
    void SaveSettings(TTntCustomIniFile& ini, const QString& section) override;
    // Saves the pending changes of the topic (readerExit).
    void CommitEdits() override { readerExit(true); }
    void FocusReader() override;
    QMainWindow* TopDock() override { return dckTop; }
    bool IsWelcomePage() const override { return FReadOnlyView; }
    // The reader stays read-only and offers no context menu.
    void MarkAsWelcomePage() override;
    // Takes the topic when its links follow the module's kind, or when
    // forced (asked first, with ask, when the links would refuse and the
    // module is not the first tab's; Yes switches them on); switches to the
    // module's tab, shows the topic, scrolls to the anchor and marks the
    // words of params, selecting the first. True when the view shows the
    // module now.
    bool ShowTopic(TModule* module, int topicId, bool ask, bool force, const TSearchParams* params,
                   const QString& anchor) override;
    bool IsLinkedModule(TModule* module, bool asActive) const override;
    bool LinksEvenIfInactive() const override;
    // Remembers the verse; with the commentaries linked it becomes the
    // current verse, the tabs are marked for it and a verse-bound module
    // shows its topic (or the page of a verse without one).
    void SyncToVerse(int verseIndex) override;
    // Remembers the word; with the dictionaries linked the tabs are marked
    // for it and a dictionary that follows words shows its entry.
    void SyncToWord(const QString& word, bool doNotFollow) override;
    // Linking switched on: the remembered verse and word are followed.
    void cmdLinkClick();
    void ClearSearchMarks() override;
    // Selects the next (previous) search mark, from the end (start) again.
    void NavSearchMatch(bool backwards);
    void UpdateReadingPlanDay(const TReadingPlanSession& session) override;
    void RestartLiveSpelling() override;
    TModule* CurrentModule() const override { return FCurrentModule; }
    int CurrentTopicId() const override { return FCurrentTopic; }
    QList<TModule*> TabModules() const override;
    QString LayoutCaption() const override;
    TRichViewEdit* Editor() const override;
    // The print preview of the reader's document.
    void Print() override { cmdPrintClick(); }
    // The topic selector takes the focus, its text selected.
    void FocusReferenceBox() override;

    // ---- Tabs ------------------------------------------------------------------------------
    // True when the layout is not virtual.
    bool CanAddModuleTabs() const override;
    void AddModuleTab(TModule* module) override { TryAddModuleTab(module); }
    // Makes the module a tab and selects it: a virtual layout is built again
    // when it takes the module's kind; an explicit one gets the module as its
    // first item unless it has a tab. False when no tab holds it then.
    bool TryAddModuleTab(TModule* module);
    bool RebuildVirtualLayoutFor(TModule* module) override;
    // The module goes (the manager takes it out): the marking thread forgets
    // it at once, the layout loses it, the view forgets it.
    void RemoveModuleTab(TModule* module) override;
    void SetSingleModuleLayout(TModule* module) override;
    // The module's tabs take its abbreviation and picture; the current
    // module's topic is shown again and its commands set.
    void RefreshModuleDisplay(TModule* module) override;
    void ShowSavedTopic(TModule* module, int topicId) override;
    // The module's topic list is read again; a shown tree of the current
    // module is built again.
    void ReloadModuleTopics(TModule* module) override;
    // The module set saved under the name is read again when it is the
    // view's (a set saved in another view).
    void ReloadLayoutIfShown(const QString& name) override;
    // Installs the layout (the view owns it): the checked module's tab is
    // selected again, or the view forgets the module when the layout has
    // none.
    void ApplyLayout(std::unique_ptr<TTabsLayout> layout);
    // The layout's tabs; none: every module, flat.
    void SetTabsLayout(std::unique_ptr<TTabsLayout> layout);
    const TTabsLayout& TabsLayout() const { return *FLayout; }
    // The shown name of the view's layout; empty for one without a name.
    QString GetLayoutCaption() const { return LayoutCaption(); }
    // Runs the click of the module's first tab and shows it on the bar;
    // false when no tab holds the module.
    bool SelectTab(TModule* module);
    // Checks the item (none: the module's last tab) and every group above
    // it, the others unchecked.
    void CheckModuleTab(TModule* module, QAction* item);

    // An item of the tab bar: a module tab, a group, or a caption without
    // module.
    struct TTabItem {
        QAction* Action = nullptr;
        TModule* Module = nullptr;
        int Parent = -1; // the group's index, -1 on the bar
        bool Group = false;
    };
    // Depth first, an item before its children.
    std::vector<const TTabItem*> ListTabItems(bool onlyModuleTabs) const;
    // The modules of the tabs in bar order, each once.
    TModules GetTabModules() const;
    bool HasTabForModule(const TModule* module) const;
    TModuleTabBar& TabBar() const { return *tlbxModules; }
    QAction* CurrentTabItem() const { return FCurrentTabItem; }

    // ---- The tab bar's commands (uFmBookViewTabCommands.cpp) ---------------------------------
    // The "Options" menu opens: the saved module sets are listed, the view's
    // own checked.
    void cmdOptionsPopup();
    void cmdLayoutClick(const QString& name);
    // A right click on the tab bar's item (none: off every item): the
    // module menu of its module (a group's checked tab, at any depth) opens
    // at the point of the screen; false without a module there.
    bool tlbxModulesMouseDown(QAction* item, const QPoint& globalPos);
    // The module the module menu acts on (shared by every book view); a
    // module that goes is forgotten.
    static TModule* MenuModule();
    static void ForgetMenuModule(const TModule* module);
    // The "Options" menu's choice of a module set (its shown name).
    // The module menu's abbreviation box: an empty text is refused.
    bool edtBookAbbrevAcceptText(const QString& text);
    // The module menu's module properties.
    void actBookPropertiesExecute();
    // The module search box's candidates for the typed text.
    TModules edtVolCandidates(const QString& text) const;

    // ---- Devotional readings (uFmBookViewCalendar.cpp) -------------------------------------------
    // "Calendar readings for devotional": the calendar of the current
    // module's readings (made by the study tools) in the pop-up below the
    // button, sized to the calendar.
    void cmdCalendarClick();
    // A day picked in the calendar: the pop-up closes; the module's reading
    // of that day is shown (the current half of the day's or the whole
    // day's first, else any of that day), or rc_bookview_dev_noexist says
    // there is none ("mmm d").
    void CalendarDateClick(const QDate& date);
    // The module menu's devotional items for the module (none: hidden).
    void PrepareDevotionalItems(TModule* module);
    // "Follow devotional readings on a calendar basis" of the menu's module
    // ([DailyReading] "<id>.dev.read").
    void cmdDevotionalChooseClick(bool checked);
    // "Today's Reading" of the menu's module: a reading plan's today page
    // (only scrolled to "bkm-today" when the plan's page shows already), a
    // devotional module's reading for now (the module clock's half of the
    // day, or the whole day).
    void cmdTodayReadingsClick();
    TFormPopup* popupCalendar = nullptr;
    QAction* cmdDevotionalChoose = nullptr;
    QAction* cmdTodayReadings = nullptr;
    QAction* sepTodayReadings = nullptr;

    // ---- Marks -----------------------------------------------------------------------------
    // Hands the thread the tab modules (those with devotions only when they
    // ask to follow) with the word, the range and the fuzzy option.
    void RequestModuleMarks(const QString& word, const TBCVR& range);
    TMarkedStyle ModuleMark(const TModule* module) const;
    // The module of the first tab with a comment on exactly the range, else
    // of the first with one on a wider range (the tab the marks will make
    // stand out); none when no tab has one. Looked up now, not by the thread.
    TModule* ModuleMarkedForVerse(const TBCVR& range) const;
    // Run after the marks of a pass were taken in (tests wait for it).
    std::function<void()> OnMarksShown;
    // The hint of a tab item; empty for none.
    QString TabHint(QAction* action) const;

    // ---- Topics tree and order ----------------------------------------------------------------
    // Order values: 0 flat; 1..3 grouped on initials (commentaries: 1 a
    // tree, 2 a tree with the missing nodes); 4 the module's hierarchy,
    // always for books. Stored per module as "alpha" of [module:<id>].
    // Rebuilds the tree in the order when forced, when the module's order
    // differs or when the tree is empty.
    void SetTopicsOrder(int order, bool force);
    // Rebuilds when the module's order is not the one the tree shows.
    void SyncTopicsOrder(TModule* module) override;
    void RebuildTopicsTree(TModule* module);
    // The order the tree was last built with; -1 before any.
    int ShownOrder() const { return FShownOrder; }
    // The order the tree options ask for: set by their items and the spin
    // edit; notifies the other views (OnTopicsOrderChanged) on a change.
    void cmdAlphaTreeClick();
    // Sets the tree options' items for the current module.
    void cmdTreeOptionsPopup();
    void RefreshTopicsOfModule(TModule* module) override { RefreshTopicsOfModule(module, false); }
    // For the current module: a shown topic that is gone is cleared; unless
    // withoutTree, a shown tree is rebuilt keeping its scroll offset.
    void RefreshTopicsOfModule(TModule* module, bool withoutTree);
    // After a drop between trees: the views owning them refresh.
    void TopicsDropped(TfmBookTopics* frame, TfmBookTopics* source, TfmBookTopics* target,
                       TModule* sourceModule, TModule* targetModule);

    // ---- Topic display --------------------------------------------------------------------------
    enum TDisplayFlag {
        dtSetWord = 1,   // a dictionary's caption becomes the current word
        dtKeepEdits = 2, // pending edits are not committed first
        dtNoHistory = 4,
        dtForce = 8,     // shown again even when it is the current topic
        dtNewEntry = 16, // an empty topic of a user module gets the placeholder to type over
    };
    // Shows the topic of the module (none: the current one); a topic
    // without content shows a page instead. True when it had content.
    bool DisplayTopic(int topicId, TModule* module, int flags);
    // The page without a topic: for a commentary with a current verse the
    // other commentaries that have it (a user's: ShowNoCommentPage), else
    // the request to pick a topic.
    void ShowNoTopicPage(TBCV verse, bool resetTopic);
    // A user commentary's page for a range (or topic) without comments,
    // with the links that add them; a user module's topic without content
    // gets the placeholder to type over.
    void ShowNoCommentPage(int topicId, const TBCVR& range);
    // Scrolls to the place of the range inside the topic; false when the
    // topic gives none.
    bool ScrollToVerse(int topicId, const TBCVR& range);
    // The module's topics loaded in its order and its commands set, no
    // topic shown.
    void PrepareModuleCommands(TModule* module);
    void cmdPrevEntryClick() { StepEntry(false); }
    void cmdNextEntryClick() { StepEntry(true); }
    // The reader takes the focus: the placeholder goes unmodified. (The
    // main window's font boxes follow the caret through the editor's
    // CaretFormatChanged.)
    void readerEnter();
    void UpdateWheelStep();

    // ---- History and links -----------------------------------------------------------------
    // The topic shown becomes a history entry after the one shown.
    void PushHistory();
    void UpdateHistoryButtons();
    // "Go back" and "Go forward" (Alt+Left, Alt+Right, the mouse's back and
    // forward buttons): the entry's tab, topic and scroll position.
    void GoBack();
    void GoForward();
    const BookViewRules::TBookHistory& History() const { return FHistory; }
    // Follows the link of the item: an anchor of the topic, a command of the
    // view's pages, a module topic (here, or elsewhere when the module has
    // no tab here) or Bible verses. False when the target is none of them,
    // an anchor that is missing or an "ov://" link that does not resolve.
    bool HandleLink(TRVDocument& part, int itemNo);
    void RunCommandLink(const IURLData& link);
    // A link clicked in the hover pop-up (the reader's own clicks come
    // through ReaderLinkClick, so each acts once).
    void readerJump(TRichView* sender, int jumpId);
    // A left click on a link of the reader: HandleLink, else the visible
    // text as a verse reference, else a web or mail address opened on the
    // desktop (nothing else is opened).
    void ReaderLinkClick(TRVDocument& part, int itemNo);

    // ---- Mouse, hover pop-ups, reader's menu and zoom -----------------------------------------
    // Client coordinates of the reader's viewport.
    void readerRVMouseDown(Qt::MouseButton button, int x, int y);
    void readerMouseMove(Qt::MouseButtons buttons, int x, int y);
    void readerRVMouseUp(Qt::MouseButton button, int x, int y);
    // Ctrl and the wheel zoom; true when the wheel was used up.
    bool readerMouseWheel(Qt::KeyboardModifiers modifiers, int delta);
    void cmdZoomInClick() { Zoom(true); }
    void cmdZoomOutClick() { Zoom(false); }
    void actUndoVREFExecute();
    void cmdAutoDetectVREFsClick();
    // Every reference of the reader (Ctrl+Shift in a commentary: in the
    // context of the followed verse's chapter) made a link, one undo step.
    void AutoDetectVREFs();
    void actRemoveUserFormattingExecute();
    void cmdIgnoreAllClick();
    void cmdAddToDictionaryClick();
    void cmdSpellingClick();
    // Prepares the reader's menu for the point (client coordinates); false
    // for the welcome view, which has none.
    bool PrepareReaderMenu(int x, int y);
    // The word of find and lookup (the reader's menu, the tree's menu).
    const QString& MenuWord() const { return FMenuWord; }
    // The "Lookup" submenu opens: the dictionaries that have the view's word.
    void cmdLookupPopup(QMenu* menu);
    void cmdFindClick();
    void cmdFindInBibleClick();
    // "Jump to [...] in active Bible view": shown for a commentary's topic.
    void actJumpToVerseUpdate();
    void actJumpToVerseExecute();
    void cmdPrintClick();
    // Replaceable (tests): the print preview of the reader.
    std::function<void(TRichView& reader)> PrintPreview;
    // The bookmarks dialog (tag: the item of the checkpoint to edit, 0 to
    // insert or to list): whoever makes it sets this.
    std::function<void(TFmBookView*, int tag)> ShowBookmarks;

    // ---- Topic selector (uFmBookViewSelector.cpp) ----------------------------------------------
    // The selector's candidates for the typed text (a commentary's topics
    // for a typed passage, else the module's matching subjects).
    void edtTopicsPopulate(const QString& text, TTypedProposals& items);
    void edtTopicsSelectedItem(const TTypedProposals& items, int index);
    // The drop-down with the module's topics (open or closed).
    void ShowTopicsPopup(bool show);
    bool TopicsPopupVisible() const;
    TfmBookTopics* PopupTopics() const { return fmPopupTopics; }
    // The B, C and V buttons (1 to 3), none for another number.
    QAction* GetBCVButton(int number) const;
    void ShowBCVButtons(bool show);
    void UpdateBCVButtons(int topicId);
    void BCVButtonClick(int number);

    // ---- Pictures (uFmBookViewPictures.cpp) ---------------------------------------------------
    // Shows "Auto-resize images" when the topic has a picture it may fit.
    void UpdateAutoResizeCommand();
    // Fits the pictures when auto-resizing is in effect; from a resize a
    // change formats the reader again later (WM_OV_BKV_REFORMAT). True
    // when a picture changed.
    bool AutoResizeImages(bool fromResize);
    void readerResize();
    // The picture the Image menu acts on (the item of a part); false when
    // the item is none.
    bool SetImageItem(TRVDocument* part, int itemNo);
    // The Image menu opens: its items for the remembered picture.
    void cmdImagePopup();
    // "Original size" and "Fit to page".
    void cmdZoomPicture(bool fitToPage);
    void cmdAutosizeImagePopup();
    // The allowance: none follows the module, else always or never.
    void cmdAutosizeImageClick(std::optional<bool> always);
    // The picture viewer shows the picture of the part's item.
    void ShowImageInViewer(TRVDocument* part, int itemNo);
    // The mouse moved over the reader's picture at the item (none: -1).
    void PictureHover(TRVDocument* part, int itemNo);

    // ---- Topic editing (uFmBookViewEditing.cpp) ------------------------------------------------
    // The reader of a user module's topic is editable; leaving it saves.
    // Saves the topic's pending changes (rich text and its plain text);
    // true when nothing was pending or they were saved. A failed save keeps
    // the modified flag, so the next commit tries again; reportError shows
    // rc_bookview_errupdatecontent.
    bool readerExit(bool reportError = true);
    // Before the view leaves the topic: commits, and when that failed asks
    // whether to leave the changes behind. False: the view stays.
    bool LeaveTopic();
    // "Save changes now" (Ctrl+S).
    void cmdSaveClick();
    // The editing commands of the "Edit" menu and the tree's menu.
    void actNewTopicExecute();
    void actNewTopicCmtExecute();
    // "New topic on [...]" is shown for a followed verse of a user
    // commentary that has no topic for it.
    void actNewTopicCmtUpdate();
    void actUpdateTopicSubjectExecute();
    void actUpdateTopicVREFExecute();
    // Deletes the topics selected in the tree (else the current one) in one
    // transaction; with Ctrl, Shift and Alt held without the count question.
    void actDeleteSelTopicsExecute();
    // The module menu's module: removed from the module manager, the other
    // views told (OnModuleRemoved), its file moved to the trash.
    void actDeleteModuleExecute();
    // Enables and shows the editing commands for the module and topic shown.
    void cmdEditModulePopup();
    void NewTopic() override { actNewTopicExecute(); }
    // A dictionary-like module's subject, a commentary's verse reference.
    void EditTopicTitle() override;
    void DeleteClick() override { actDeleteSelTopicsExecute(); }
    // The topic list of the dictionary-like module shown is read again (the
    // bookmarks dialog made link topics).
    void ReloadDictionaryTopics();
    // The reader's menu takes the main window's clipboard, select-all and
    // hyperlink actions.
    void SetEditActions(QAction* cut, QAction* copy, QAction* paste, QAction* selectAll,
                        QAction* hyperlink) override;
    void SetEditorActionLookup(TEditorActionLookup lookup) override;
    // The reader's document in the program's own format, and its plain text.
    std::string GetReaderRVF() const;
    QString GetReaderText() const;
    // Replaceable (tests): shows a dialog modally, answers its result.
    std::function<int(QDialog& dialog)> ExecDialog;
    QMenu* mnuEdit = nullptr;
    QAction* actNewTopic = nullptr;
    QAction* actNewTopicCmt = nullptr;
    QAction* actUpdateTopicSubject = nullptr;
    QAction* actUpdateTopicVREF = nullptr;
    QAction* actDeleteSelTopics = nullptr;
    QAction* cmdSave = nullptr;
    // The editing commands of the reader (find and replace, the paragraph
    // dialogs) and the menus that offer them with the window's list and
    // table actions.
    TrvActionFindEx* actFindInTopic = nullptr;
    TrvActionFindEx* actReplaceInTopic = nullptr;
    TrvActionParaDialog* actParagraph = nullptr;
    TrvActionParaDialog* actParaBorder = nullptr;
    QMenu* mnuTable = nullptr;

    // ---- Editor services (uFmBookViewServices.cpp) --------------------------------------------
    // Posted to itself (QEvent::User + n): the clean-up after a paste or a
    // drop (TAfterDropEvent), the reference before the caret after a typed
    // separator, and the clipboard monitor listening again after a copy.
    // The shared verse menu's send-to-editor posts PasteToEditorEvent
    // (bibleview), which pastes as Ctrl+V does.
    static constexpr int WM_OV_BKV_AFTERDROP = 1025;
    static constexpr int WM_OV_BKV_DETECTREFATCARET = 1153;
    static constexpr int WM_OV_CLIPBOARDCOPIED = 1270;
    class TAfterDropEvent : public QEvent {
    public:
        TAfterDropEvent(int first, int countBefore)
            : QEvent(QEvent::Type(QEvent::User + WM_OV_BKV_AFTERDROP)), First(first),
              CountBefore(countBefore) {}
        int First;
        int CountBefore;
    };
    // Before a paste or a drop: the place to clean from and the item count
    // are kept, and the clean-up posted 300 ms later.
    void readerPaste();
    // The pasted items after first (up to the count that came in) lose
    // foreign tags (a tag with a ":" at positions 1 to 5 stays) and, with
    // them, a link style; tables become editable and verse-position
    // checkpoints go. With Shift held, underlined "Jn_3:16" references
    // lose their "_" and every reference becomes a link. A user module's
    // styles lose their protections first. All of it joins the paste's
    // undo step.
    void AfterDropCleanup(int first, int countBefore);
    // A typed Enter, blank, ")", "]" or "}" in a user module: the reference
    // before it is linked, one undo step ("Auto-detect verse reference").
    void readerKeyPress(const QString& text);
    void DetectRefAtCaret();
    void readerCaretMove();
    void readerCopy();
    // The reader's checkpoint marks: the shared helper's bookmark mark.
    static void rvsDynaDrawCheckpoint(TRichView* sender, QPainter& painter, int x, int y,
                                      const TRVDocument& part, int itemNo, const TRVCheckpoint& checkpoint,
                                      bool& doDefault);
    // A picture pasted or dropped by location: "http://" or "https://"
    // fetched into memory (at most MaxWebPictureSize bytes, within the
    // time-out), a local file ("file://") read whole (as large at most):
    // its bytes, when they are a picture of a known kind by their header;
    // the view draws them as it shows them (nothing is decoded here). None
    // when anything fails; other locations give none too, and no error.
    static TRVImportedPicture readerImportPicture(const QUrl& location, QString* error = nullptr);
    static constexpr int64_t MaxWebPictureSize = TRichViewEdit::MaxPastedPictureSize;
    static constexpr std::chrono::milliseconds WebPictureStallTimeout{10000};
    static constexpr std::chrono::milliseconds WebPictureTimeout{30000};
    // The pictures a paste could not bring, told in one message after it.
    QList<QPair<QString, QString>> FWebPictureErrors;
    void ReportWebPictureErrors();
    // Tab goes into the text ([general] "bookview.want.tabs") in a user
    // module's editable topic without Shift; else it moves the focus.
    void UpdateWantTabs() override;
    // The live-spelling check of a word (any thread): true when misspelled.
    // The ignore options are read from atomics that the GUI thread sets
    // (UpdateSpellingOptions, at start and on preference changes); one
    // process-wide lock serialises the checker.
    static bool readerSpellingCheck(const QString& word, bool inLink);
    static void UpdateSpellingOptions();
    // "Insert Manager" and the three recent snippets of the reader's menu.
    void cmdSnippetManagerClick();
    // "Organize...": the set of module tabs chosen in the customisation dialog.
    void cmdOrganizeClick();
    // "&Insert Table...": rows and columns asked (last choice, [general]
    // "table.insert.def.row.count" and ".col.count"), the table inserted at
    // the caret, the choice written back.
    void rvActionInsertTable1Execute();
    // "Reader's background image": a picture chosen (the backgrounds folder
    // first), and its placement (4 centred, 1 stretched, 2 tiled, 0 none,
    // which forgets the picture). Saved with the view.
    QMenu* CreateBackgroundMenu();
    void cmdBackgroundSelectClick();
    void cmdBackgroundClick(int style);
    // Replaceable (tests): the picture chosen, starting in the folder.
    std::function<QString(const QString& folder)> PickBackgroundFile;
    QMenu* cmdBackgroundImage = nullptr;
    QAction* cmdBackgroundSelect = nullptr;
    QAction* rvActionInsertTable1 = nullptr;
    // "Bookmark..." (Ctrl+R): the bookmarks dialog for the topic, acting on
    // its answer (insert at the caret, update the caret's checkpoint,
    // delete the ones selected, or the topics list read again).
    void cmdBookmarkClick();
    void popSnippetClick(int index);
    void UpdateSnippetMenu();
    // Where snippets go: the editor of the main window's active book view
    // (SetActiveBookViewFinder) when it is editable, else this reader.
    TRichViewEdit* SnippetTarget() const;
    QMenu* mnuSnippets = nullptr;
    QAction* cmdSnippetManager = nullptr;
    QAction* popSnippet[3] = {};

    // ---- Keys, panning and scrolling ----------------------------------------------------------
    // The reader's key: set to 0 when used up.
    void readerKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    void cmdGrabModeClick();
    // A verse-bound module follows the verse of its part scrolled into view.
    void SyncVerseFromScroll();
    void cmdAutoResizeClick();
    // Replaceable (tests): the modifier keys held now, and the start of
    // middle-button panning (default StartMousePanning).
    std::function<Qt::KeyboardModifiers()> KeyState;
    std::function<bool(QWidget* target, QWidget* control)> StartPanning;
    // The keys of the commands that editing, bookmarks, printing and
    // finding bring run the view's action of the name ("actDeleteSelTopics",
    // "cmdSave", "cmdBookmark", "cmdPrint", "actFindInTopic",
    // "actReplaceInTopic") when it has one enabled; else the key goes on to
    // the window.
    QAction* NamedCommand(const char* name) const;

    // ---- State -------------------------------------------------------------------------------
    const TBCVR& CurrentVerse() const { return FCurrentVerse; }
    const QString& CurrentWord() const { return FCurrentWord; }
    TModule* DisplayedModule() const { return FDisplayedModule; }
    int DisplayedTopic() const { return FDisplayedTopic; }
    int FollowedVerseIndex() const { return FFollowedVerseIndex; }
    const QString& FollowedWord() const { return FFollowedWord; }
    // The reader's word delimiters: the program-wide set
    // (foundation/text/ovDelimitersConst.h), taken at creation. Words of the
    // reader end at them, and the marks of search words use them.
    const QString& WordDelimiters() const { return FWordDelimiters; }

    // ---- Parts (their names are the form's) ---------------------------------------------------
    QMainWindow* dckTop = nullptr;
    QToolBar* tlbxMain = nullptr;
    TModuleTabBar* tlbxModules = nullptr;
    QToolButton* cmdOptions = nullptr;
    TVerseSelectEdit* edtVol = nullptr;
    TVerseSelectEdit* edtTopics = nullptr;
    // The selector's drop-down button and the drop-down with the topics.
    QAction* edtTopicsButton = nullptr;
    TFormPopup* popupTopics = nullptr;
    TfmBookTopics* fmPopupTopics = nullptr;
    QAction* cmdBCV[3] = {};
    // The module menu of a right-clicked tab.
    QMenu* popupModule = nullptr;
    QAction* lblModuleOptions = nullptr;
    QLineEdit* edtBookAbbrev = nullptr;
    QAction* cmdDeleteModule = nullptr;
    QMenu* mnuModuleSets = nullptr;
    TMultiDock* mcdckBookLeft = nullptr;
    TMultiDock* mcdckBookTop = nullptr;
    TMultiDock* mcdckBookBottom = nullptr;
    TMultiDock* mcdckBookRight = nullptr;
    TDockablePanel* dckPnlBookContents = nullptr;
    TfmBookTopics* fmTopics = nullptr;
    TRichViewEditEx* reader = nullptr;

    QAction* cmdEditModule = nullptr;
    QAction* cmdHistoryPrev = nullptr;
    QAction* cmdHistoryNext = nullptr;
    QAction* cmdToggleEntries = nullptr;
    QAction* cmdCalendar = nullptr;
    QAction* cmdPrevEntry = nullptr;
    QAction* cmdNextEntry = nullptr;
    QAction* cmdPrint = nullptr;
    QAction* cmdNewWindow = nullptr;
    QAction* cmdZoomIn = nullptr;
    QAction* cmdZoomOut = nullptr;
    QAction* cmdGrabMode = nullptr;
    QAction* cmdLink = nullptr;
    QAction* cmdLinkCmt = nullptr;
    QAction* cmdLinkDct = nullptr;
    QAction* cmdLinkEvenIfInactive = nullptr;
    QAction* cmdAutoResizeImages = nullptr;
    QAction* cmdNavSearchMatch = nullptr;
    QAction* cmdTabsInMultipleRows = nullptr;
    QAction* cmdMoveChevronItems = nullptr;
    QAction* cmdFuzzyMatching = nullptr;
    QAction* cmdHighlightButtons = nullptr;
    QAction* cmdAutoResizeBoth = nullptr;
    QAction* cmdAutoResizeWidth = nullptr;
    QAction* cmdAutoResizeHeight = nullptr;
    QAction* cmdShowBCVButtons = nullptr;
    QAction* cmdTreeShowPopup = nullptr;
    QAction* cmdTreeAutoExpand = nullptr;
    // The reader's menu (the items of its mouse; the rest come with
    // editing and the find and lookup commands).
    QMenu* popupReader = nullptr;
    QAction* actUndoVREF = nullptr;
    QMenu* cmdVerseLinkActions = nullptr;
    QMenu* cmdImage = nullptr;
    QAction* cmdImageView = nullptr;
    QAction* cmdImageOriginalSize = nullptr;
    QAction* cmdImageFitToPage = nullptr;
    QMenu* cmdAutosizeImage = nullptr;
    QAction* cmdAutosizeImageFollowMod = nullptr;
    QAction* cmdAutosizeImageAlways = nullptr;
    QAction* cmdAutosizeImageNever = nullptr;
    // The floating picture button with the same menu.
    QToolButton* cmdImgView = nullptr;
    QTimer* tmrImageButton = nullptr;
    QAction* cmdFind = nullptr;
    QMenu* cmdLookup = nullptr;
    QAction* lblLookupHint = nullptr;
    QAction* cmdFindInBible = nullptr;
    QAction* actJumpToVerse = nullptr;
    QAction* cmdBookmark = nullptr;
    QAction* cmdAutoDetectVREFs = nullptr;
    QAction* actRemoveUserFormatting = nullptr;
    QAction* cmdIgnoreAll = nullptr;
    QAction* cmdAddToDictionary = nullptr;
    QAction* cmdSpelling = nullptr;
    // The reader's colour and margins.
    QMenu* mnuReaderColor = nullptr;
    QAction* cmdReaderMargins = nullptr;
    // The margins dialog, modeless, made on first use and attached to the
    // view (replaceable in tests).
    std::function<void(TFmBookView*)> ShowMarginsDialog;
    TfrmBookMargins* MarginsDialog() const;
    QAction* actBookProperties = nullptr;
    QAction* actClose = nullptr;
    // The tree's context menu: its label, find and lookup of the topic.
    QMenu* mnuTree = nullptr;
    QAction* lblTreeTopic = nullptr;
    QAction* cmdTreeFind = nullptr;
    QAction* cmdTreeFindInBible = nullptr;
    QMenu* mnuTreeLookup = nullptr;
    // "Export topics...": the selected topics of the module to the export
    // dialog (ExportTopics, replaceable in tests), all topics allowed.
    QAction* actExportTopics = nullptr;
    void actExportTopicsExecute();
    std::function<void(QWidget* owner, const TModules& modules, const std::vector<std::vector<int>>& topicIds,
                       bool allowAll)>
        ExportTopics;
    // The tree options.
    QMenu* mnuTreeOptions = nullptr;
    QAction* cmdExpandAll = nullptr;
    QAction* cmdCollapseAll = nullptr;
    QAction* cmdCmtFlat = nullptr;
    QAction* cmdCmtAsTree = nullptr;
    QAction* cmdCmtAsFullTree = nullptr;
    QWidgetAction* spnDctAsTreeItem = nullptr;
    QSpinBox* spnDctAsTree = nullptr;

    // ---- Settings ---------------------------------------------------------------------------
    // The background picture as the settings hold it: relative to the
    // program folder with "/" when it lies inside it, else as it stands.
    const QString& BackgroundImage() const { return FBackgroundImage; }
    void SetBackgroundImage(const QString& path);
    int BackgroundStyle() const { return FBackgroundStyle; }
    void SetReaderColor(std::int32_t color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateToolbars();
    void CreateBody();
    QAction* Command(const char* name, const QString& caption, bool checkable = false, bool checked = false);

    void BuildTabItems();
    QAction* NewTabAction(const QString& caption, TModule* module, bool bold);
    const TTabItem* FindTabItem(const QAction* action) const;
    void ModuleTabClick(QAction* item);
    void ClearCurrentModule();
    void ModuleMarksReady(const TModules& modules, const TMarkedStyles& marks);
    void UpdateTabFonts();
    void DrawTabItem(QPainter& painter, const TTabPaintItem& item, TTabPaintStage stage) const;
    QColor TabCaptionColor(QAction* action) const;
    bool DarkText() const;
    void tlbxMainResize();
    void CreateSettingsCommands(QMenu* options);
    // A right click on a zoom button: the reader back to 96 pixels per inch.
    bool ZoomButtonReleased(QObject* watched, QEvent* event);
    void StepEntry(bool forward);
    void cmdToggleEntriesClick(bool on);
    // Sets the editing commands and the calendar for the module.
    void UpdateModuleCommands(TModule* module);
    // The order the module's topics take: its stored "alpha", 4 for a book.
    int StoredOrder(const TModule& module) const;
    // A new page in the reader with the sheet of the view's pages.
    void BeginPage();
    void EndPage();
    void AddPageLink(const QString& text, const QString& target, bool newParagraph);
    void ShowPlaceholder(TModule* module);
    void OtherCommentariesPage(TModule* module, TBCV verse);
    void TopicChanged(TModule* module, int topicId);
    void CreateTreeOptions(QMenu* menu);
    // The tree's click and keys: the focused topic is shown.
    void TopicActivated();
    // A right click in the tree: the node becomes the selection, its topic
    // is shown and the tree's menu opens (at pos, in the tree's viewport).
    void TreeContextMenu(const QPoint& pos);
    void CreateReaderMenu();
    void CreateTopicSelector();
    void CreateTabCommands();
    void CreateCalendarCommands();
    void CreatePictureCommands();
    void CreateEditCommands();
    // The reader's editing commands (uFmBookViewFormatting.cpp): made, their
    // captions, and their state for the module shown and the caret.
    void CreateFormatCommands();
    void TranslateFormatCommands();
    void UpdateFormatCommands(TModule* module);
    void PrepareFormatMenu();
    TEditorActionLookup FEditorActions;
    void CreateServiceCommands();
    void InstallEditorServices();
    // The module's topic list read again, the tree rebuilt in its order.
    void ReloadTopicList(TModule* module);
    // A topic of the user's module without content shows the placeholder.
    bool TopicEditable() const;
    void UpdateModuleTab(TModule* module);
    void edtVolEnter();
    void edtVolExit();
    bool TopicsPopupEvent(QObject* watched, QEvent* event);
    void HidePictureButton();
    void PlaceBCVButtons();
    // WM_OV_BKV_REFORMAT: formatted again without a new fit.
    void ReformatAfterFit();
    // The items of the Lookup submenu for the view's word.
    void FillLookupMenu(QMenu* menu);
    void InstallReaderEvents();
    bool ReaderEventFilter(QObject* watched, QEvent* event);
    void Zoom(bool zoomIn);
    void SetZoom(int ppi);
    void LinkHover(TRVDocument& part, int itemNo);
    // The note's content in the hover pop-up.
    void NoteHover(const TRVNoteItem& note);
    void ShowVerseRange(const TBCVR& range, const TVolumePtr& volume, const TReadingPlanSession* session);
    // The reader's pixel position is kept while its scroll step changes.
    void SetReaderScrollStep(int pixels);
    Qt::KeyboardModifiers HeldKeys() const;
    BookViewRules::TKeyState ReaderKeyState() const;
    BookViewRules::TKeyResult DispatchReaderKey(int key, Qt::KeyboardModifiers modifiers) const;
    void ShowHistoryEntry(const BookViewRules::THistoryRec& entry);

    TBookViewEvents FEvents;
    int FViewNumber = 0;
    QString FWordDelimiters;
    QPointer<TfrmBookMargins> FMarginsDialog;
    QMetaObject::Connection FFocusConnection;

    std::unique_ptr<TRVStyle> rvsDyna;
    std::unique_ptr<TRVStyle> rvsDefault;
    std::unique_ptr<TTabsLayout> FLayout;
    std::unique_ptr<TMarkModulesThread> FMarkThread;

    // The tab items of the bar, depth first, with their actions and menus
    // (owned by FTabObjects, made anew with the bar).
    std::vector<TTabItem> FTabItems;
    QPointer<QObject> FTabObjects;
    QList<QPointer<TTabMenu>> FTabMenus;
    QAction* FCurrentTabItem = nullptr;

    TModule* FCurrentModule = nullptr;
    int FCurrentTopic = 0;
    TModule* FDisplayedModule = nullptr;
    int FDisplayedTopic = 0;
    TBCVR FCurrentVerse;
    TBCV FFollowedVerse = 0;
    int FFollowedVerseIndex = 0;
    QString FFollowedWord;
    QString FCurrentWord;
    QHash<const TModule*, TMarkedStyle> FModuleMarks;
    QHash<const TModule*, int> FLastTopics;
    bool FMarksSuppressed = false;
    bool FNoHistory = false;
    BookViewRules::TBookHistory FHistory;
    // The reader's last vertical scroll position while a topic is shown;
    // -1 before any.
    int FLastScrollPos = -1;
    // Set while a link selects a tab (no history entry), and when a display
    // added an entry.
    bool FNavigating = false;
    bool FDisplaying = false;
    bool FHistoryPushed = false;
    // The item a left press went down on: its click follows the link.
    TRVDocument* FPressedPart = nullptr;
    int FPressedItem = -1;
    // The grab start: scroll positions and the pointer at the press.
    int FGrabScrollY = 0;
    int FGrabScrollX = 0;
    QPoint FGrabPoint;
    // The verse range last taken from scrolling.
    TBCVR FScrollRange;
    // The word and the item under the mouse when the reader's menu opened.
    QString FReaderMenuWord;
    // The paste in progress: where its clean-up starts and the count before.
    QTimer* tmrPaste = nullptr;
    int FPasteFirst = 0;
    int FPasteCount = 0;
    QPointer<QDialog> FSnippets;
    TRVDocument* FMenuPart = nullptr;
    int FMenuItem = -1;
    int FPanSingleStep = 0;
    QString FVerseActionsCaption;
    // The topic sheet's first paragraph style as made: the placeholder of
    // an empty topic turns it to the module's direction for a while.
    std::unique_ptr<TRVParaStyle> FFirstPara;
    QString FBackgroundImage;
    int FBackgroundStyle = 0;
    bool FForceReselect = false;
    bool FReadOnlyView = false;
    int FShownOrder = -1;
    // The word of the find and lookup commands.
    QString FMenuWord;
    // The caption the tree last asked tab marks for.
    QString FMarkedCaption;
    // The range where a B/C navigation started; empty for none.
    TBCVR FBCVStart;
    bool FBCVNavigating = false;
    QToolButton* FBCVButtons[3] = {};
    // When a press on the selector closed the drop-down (its button's click
    // that follows only closes it); 0 for none.
    qint64 FTopicsPopupClosedAt = 0;
    // The picture of the Image menu.
    TRVDocument* FImagePart = nullptr;
    int FImageItem = -1;
    // Set while the reader is formatted after a fit (no new fit).
    bool FFormatting = false;
};

// The book view's factory for the main window (shell/api/ShellViews.h).
IBookView* MakeBookView(QWidget* owner);
// The main window's active book view, for the views' snippets (set by the
// program); answers the previous finder.
using TActiveBookViewFinder = std::function<IBookView*()>;
TActiveBookViewFinder SetActiveBookViewFinder(TActiveBookViewFinder finder);
