#pragma once
// The Bible view: the reading window, of which the main window makes any
// number. It shows a passage as one chapter of one volume (single), the
// same passage of several volumes in one table (parallel), or its embedded
// verse list, in a read-only rich-text reader. The view renders through the
// chapter renderer with the display options of its own settings section
// (IniSection), read at every rendering, and finds its way back from the
// document to verses and volumes only through the document's markers
// (bibleview/BibleViewRules.h).
//
// The main window knows it as an IBibleView (bibleview/IBibleView.h), which
// it implements itself, and sets its events there: single handlers, raised
// only when set, with the view as sender. Its parts (the painter, the flash
// header, the tabs and the parallel-set chooser) know it only through the
// small host interfaces of bibleview/BibleViewHosts.h. The history's own
// rules are not part of the frame: the frame asks the hook PushHistory. What a
// click on a link means is decided in bibleview/BibleViewLinks.h, the moves
// through the Bible and the history in bibleview/BibleViewHistory.h; the
// view carries them out. The flash header (bibleview/TFlashHeader.h) and the
// marks of the current verse (bibleview/BibleViewPainting.h) are objects of
// their own.

#include "bibleview/BibleOptionsDialog.h"
#include "bibleview/BibleViewContextMenu.h"
#include "bibleview/BibleViewHosts.h"
#include "bibleview/BibleViewKeys.h"
#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewTypes.h"
#include "bibleview/IBibleView.h"
#include "foundation/program/Settings.h"
#include "store/TModule.h"
#include "store/TReadingPlan.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBibleHL;
class TTntCustomIniFile;
namespace Utils2 {
class TClipboardMonitorBracket;
}
class TBibleTabBar;
class TBibleViewTabs;
class TParallelSetChooser;
class IHoverPopup;
class IHoverTimer;
class IXrefDialogs;
class QMimeData;
class QAction;
class QActionGroup;
class QHBoxLayout;
class QMenu;
class QMouseEvent;
class QToolBar;
class QUrl;
class TRichView;
struct TPrintOptions;
class TParsingHelper;
class TRVStyle;
class TFlashHeader;
class TRichViewEdit;
class TVersePainter;
class TfmBibleView;

using TfmBibleViews = std::vector<TfmBibleView*>;

// Sent to a view: add the range in the volume to its verse list.
constexpr int WM_OV_ADDVERSESTOLIST = 0x4FE;
constexpr QEvent::Type AddVersesToListEvent = QEvent::Type(QEvent::User + WM_OV_ADDVERSESTOLIST);
// Posted to a view by its reader's own copy: the clipboard monitor may
// listen again.
constexpr int WM_OV_READERCOPIED = 0x4F6;
constexpr QEvent::Type ReaderCopiedEvent = QEvent::Type(QEvent::User + WM_OV_READERCOPIED);

class TAddVersesToListEvent : public QEvent {
public:
    TAddVersesToListEvent(const TBCVR& range, TVolumePtr volume)
        : QEvent(AddVersesToListEvent), Range(range), Volume(std::move(volume)) {}
    TBCVR Range;
    TVolumePtr Volume;
};

class TfmBibleView : public QWidget,
                     public IBibleView,
                     private IVersePainterHost,
                     private IFlashHeaderHost,
                     private IBibleViewTabsHost,
                     private IParallelSetHost {
    Q_OBJECT
public:
    explicit TfmBibleView(QWidget* parent = nullptr);
    ~TfmBibleView() override;

    // ---- In the main window --------------------------------------------
    QWidget* Frame() override { return this; }
    int ViewNumber() const { return FViewNumber; }
    void SetViewNumber(int number) override { FViewNumber = number; }
    // The events it reports; SetEvents replaces them all.
    TBibleViewEvents& Events() { return FEvents; }
    void SetEvents(const TBibleViewEvents& events) override { FEvents = events; }
    // Its verse list, when it made one, agrees to be closed.
    bool AskToSave() override;
    // The view's own "Synchronize with" (actSync): linking is on while it
    // is checked; the main window enables it while there are other views.
    bool LinkingOn() const override;
    void SetSyncEnabled(bool enabled) override;
    void SetSyncChecked(bool checked) override;
    // Marked as a verse target (actVerseTarget).
    bool IsVerseTarget() const override;
    // Runs its print command.
    void Print() override;

    // ---- Parts --------------------------------------------------------
    TRichViewEdit& Reader() const { return *reader; }
    QWidget* TabBar() const override;
    // The tabs, their menu and the Bible search box.
    TBibleViewTabs& Tabs() const { return *FTabs; }
    TParallelSetChooser& ParallelChooser() const { return *FChooser; }
    QToolBar* ViewToolbar() const { return tlbxBible; }
    QAction* ParHorizontalAction() const override { return actParHorizontal; }
    QAction* ParVerticalAction() const override { return actParVertical; }
    QAction* ParallelSelectAction() const override { return actParallelSelect; }
    QAction* GrabModeAction() const { return actGrabMode; }

    // ---- Properties ---------------------------------------------------
    bool RefreshLocked() const { return FRefreshLocked; }
    void SetRefreshLocked(bool locked) { FRefreshLocked = locked; }
    bool HighlightVersesWithNotes() const { return FHighlightVersesWithNotes; }
    void SetHighlightVersesWithNotes(bool on) { FHighlightVersesWithNotes = on; }
    bool Active() const override { return FActive; }
    // Activating gives the reader the focus and frames the tab bar, then
    // raises OnActivate and OnViewChanged; the same value again does nothing.
    void SetActive(bool active) override;
    const TVolumePtr& DefaultVolume() const override { return FDefaultVolume; }
    // Nothing when the volume has no tab.
    void SetDefaultVolume(const TVolumePtr& volume) override;
    const TVolumePtr& CurrentVolume() const override { return FCurrentVolume; }
    const TVolumePtr& PreviousVolume() const { return FPreviousVolume; }
    // The single view's Bible, else its default one.
    std::shared_ptr<TVolume> Volume() const override;
    // As GetBibleViewVolumes.
    void GetVolumes(TVolumes& tabs, TVolumes& parallel, TVolumePtr& current,
                    TVolumePtr& defaultVolume) const override;
    TViewType ViewType() const override { return FViewType; }
    const TVsRefArray& VsRef() const override { return FVsRef; }
    int ChapterIndex() const { return FChapterIndex; }
    int Book() const { return FBook; }
    // The first chapter of the book (1..66; others do nothing).
    void SetBook(int book);
    // The chapter number in its book.
    int Chapter() const;
    // A chapter counted from the book's first: 0 is the previous book's
    // last, numbers past the book run into the next one.
    void SetChapter(int chapter);
    // The verse number of the current verse in its chapter.
    int Verse() const;
    // Another verse of the chapter is marked and scrolled to without
    // rendering; past the chapter's ends the verse that far on is shown.
    void SetVerse(int verse);
    int VerseAbsolute() const override { return FVsRef.empty() ? 0 : FVsRef.front().VerseIndex; }
    // In single and parallel view: marks the verse when it is in the shown
    // chapter, else shows it.
    void SetVerseAbsolute(int index) override;
    // In parallel view the volume of the column last used (else the first
    // parallel volume), otherwise the current volume.
    TVolumePtr ActiveVolume() const;
    const TVolumes& ParallelVolumes() const override { return FParallelVolumes; }
    const TVolumes& ShownParallelVolumes() const override { return FShownParallelVolumes; }
    const TVolumes& Volumes() const override { return FVolumes; }
    const QString& IniSection() const override { return FIniSection; }
    void SetIniSection(const QString& section) { FIniSection = section; }
    IVerseListFrame* VerseList() const { return FVerseList.get(); }
    TParsingHelper& ParsingHelper() const override { return *FHelper; }
    const TModules& LookupModules() const { return FLookupModules; }
    const TBibleHistory& History() const { return FHistory; }
    TBibleHistory& History() { return FHistory; }
    const QString& HorizontalSetText() const override { return FHorSetText; }
    const QString& VerticalSetText() const override { return FVerSetText; }
    // All Bibles in the order the user gave them, per arrangement.
    const QString& HorizontalOrderText() const override { return FHorOrderText; }
    const QString& VerticalOrderText() const override { return FVerOrderText; }
    void SetHorizontalSets(const QString& setText, const QString& orderText) override;
    void SetVerticalSets(const QString& setText, const QString& orderText) override;
    // The "|"-separated column widths of the verse table per layout.
    std::string ColWidthsSingle, ColWidthsParallelHor, ColWidthsParallelVer;
    // The reading shown with the passage (the main window sets it).
    TReadingPlanSession ReadingPlanSession;
    void SetReadingPlanSession(const TReadingPlanSession& session) override { ReadingPlanSession = session; }
    // The volume of the parallel column the mouse was last over.
    void SetVolumeUnderMouse(const TVolumePtr& volume) { FVolumeUnderMouse = volume; }

    // ---- Operations ---------------------------------------------------
    // The volumes that have tabs, in order, and the default one.
    void BuildTabBar(const TVolumes& volumes, const TVolumePtr& defaultVolume) override;
    // The tab's caption after the volume's short title changed.
    void UpdateVolumeTabCaption(const TVolumePtr& volume) override;
    // Another view's verse list changed a stored list: its own list follows.
    void ApplyListChange(TVerseListAction action, int listId, const QString& title) override;
    // The references in the view's mode (out of a verse list back to its
    // Bible); a view that has shown nothing yet shows them in its default
    // Bible. No references, or a first verse below 1: Genesis 1:1.
    void ShowReference(const TVsRefArray& refs) override;
    void ShowCurrentReference();
    // The verse (an absolute index) as ShowReference shows it; an index
    // outside the Bible is ignored.
    void ShowVerseAbsolute(int index) override;
    void GoToVerse(int verseIndex) override { ShowVerseAbsolute(verseIndex); }
    void ShowVerseInVolume(int index, const TVolumePtr& volume) override;
    // The passage in one Bible, or in several side by side (a set's name
    // is remembered as the arrangement's last set). No Bible for a chapter:
    // nothing; no references, or a first verse below 1: Genesis 1:1.
    void ShowChapter(const TVsRefArray& refs, const TVolumePtr& volume) override;
    void ShowParallel(const TVsRefArray& refs, const TVolumes& volumes, const QString& setName) override;
    void ShowViewKind(TViewType viewType);
    void RefreshView() override;
    void RefreshIfCommentaryChanged(const TModule* module, const TBCVR& range);
    // A changed entry of a module's user layer: as a changed commentary.
    void RefreshIfUserLayerChanged(TModule* module, const TBCVR& range) override;
    void RefreshIfShowsVolume(const TVolumePtr& volume) override;
    // Compares with another Bible view of this kind only.
    void RefreshIfSamePassage(IBibleView* other) override;
    void DropMissingVolumes() override;
    void EnsureVerseList(bool stayInMode) override;
    void AddVersesToList(const std::vector<std::uint32_t>& list, const TVolumes& volumes) override;
    void AddRangeToList(const TBCVR& range, const TVolumePtr& volume);
    TModules GetLookupModules(const TVolumePtr& volume) const;
    void UpdateWheelStep();

    // ---- Navigation and history --------------------------------------
    void UpdateNavButtons();
    void UpdateHistoryButtons();
    // Shows a history entry and restores its scroll position.
    void GoToHistoryEntry(const TBibleHistoryData& entry);
    void HistoryBack();
    void HistoryNext();
    void ZoomIn();
    void ZoomOut();

    // ---- The reader's links and clicks -------------------------------
    // A link of the reader (or of the hover pop-up's reader) was clicked.
    void readerJump(TRichView* sender, int id) override;
    void readerRVMouseDown(TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x,
                           int y);
    void readerRVMouseUp(TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x,
                         int y);
    // The reading shown was marked done with "cmd:rpDone".
    bool ReadingPlanSessionCompleted() const { return FSessionCompleted; }

    // ---- The context menu and the verse commands ---------------------
    // Builds the menu for a client point of the reader and shows it at the
    // mouse pointer (the right-click hook's default).
    void ShowContextMenu(const QPoint& point);
    // The menu for the point as data; also stores its context for the
    // commands.
    BibleViewMenu::TContextMenuModel BuildContextMenuModel(const QPoint& point);
    // One of the user's cross-reference sets the view lays over its text
    // holds the pair (the menu then offers to delete it).
    bool UserSetHoldsXref(const TBCVR& pair) const;
    // The menu last shown; none before the first.
    QMenu* ContextMenuWidget() const { return FContextMenu; }
    const BibleViewMenu::TMenuContext& MenuContext() const { return FMenuContext; }
    void SetMenuContext(const BibleViewMenu::TMenuContext& context) { FMenuContext = context; }
    // A command by its number; volume: a copy item's volume (parallel view).
    void VerseCommandClick(int tag, const TVolumePtr& volume = nullptr);
    // Copies from the context verse up to the verse (absolute index).
    void CopyUntilVerseClick(int verseIndex, const TVolumePtr& volume);
    // Add the selection (or the context verse), or the clicked reference, to
    // another view's verse list.
    void AddSelectionToViewList(TfmBibleView* target);
    void AddRangeToViewList(TfmBibleView* target);
    void DeleteXrefClick();
    void actEditFootnotesExecute();
    // Verses dragged from a verse list, a search result or the Bible tree.
    static bool AcceptsDrop(const QMimeData* data);
    void DropVerses(const QMimeData* data);
    // The cross-reference dialogs (set by the shell).
    IXrefDialogs* XrefDialogs = nullptr;

    // ---- Hover look-ups ----------------------------------------------
    // A mouse move over the reader at a client point.
    void readerMouseMove(int x, int y);
    // The delayed look-up over plain text.
    void HoverTimerFired();
    // The timer of the delayed look-up; replaceable (tests fire it).
    IHoverTimer& HoverTimer();
    void SetHoverTimer(std::unique_ptr<IHoverTimer> timer);
    // The modifier keys held and the mouse pointer in reader client
    // coordinates, as the look-ups read them; replaceable.
    std::function<Qt::KeyboardModifiers()> KeyState;
    std::function<QPoint()> CursorPos;

    // ---- Scrolling and selection -------------------------------------
    void ScrollToVerse(int verse, bool scroll, int mode = -1);
    void ScrollToCurrentVerse() override;
    int VerseAtPoint(int x, int y) override;
    static TVolumePtr VolumeOfTag(const std::string& tag, const TVolumePtr& fallback);
    bool GetSelectionInVerse(int& verse, int& start, int& length) override;
    std::vector<BibleViewRules::TVerseSelection> GetSelectionInVerses() override;
    TBCVR GetSelectedRange() const;
    TBCVR SelectedRange() const override { return GetSelectedRange(); }
    // The flash header is shown over the reader.
    bool FlashHeaderShown() const { return FFlashHeaderVisible; }
    TFlashHeader& FlashHeader() const { return *FFlashHeader; }

    // ---- Colours and painting -----------------------------------------
    // The current-verse colour and the background picture from the
    // settings (also when the palette changes).
    void ApplyColors() override;
    // The verse under the mouse in the shown chapter, 0 for none.
    int HoverVerse() const;
    TColor ReaderColor() const override;

    // ---- Saved state, activation, printing and tools ------------------
    // Restores the view from the section, which becomes IniSection.
    void LoadState(TTntCustomIniFile& ini, const QString& section) override;
    // Writes the view into the section; empty: IniSection (both empty:
    // nothing is written).
    void SaveState(TTntCustomIniFile& ini, const QString& section) override;
    // The view's identity across sessions ("dbv.unique.view.id").
    QString Id() const override { return FUniqueViewId; }
    void SetId(const QString& id) override { FUniqueViewId = id; }
    // The views it synchronises with, in the order they were linked; a view
    // that is gone drops out. Never itself, each once; only Bible views of
    // this kind are linked.
    QList<IBibleView*> LinkedViews() const override;
    void AddLinkedView(IBibleView* view) override;
    void RemoveLinkedView(IBibleView* view) override;
    QAction* SyncAction() const { return actSync; }
    // The "Synchronize with" drop-down (the main window fills it).
    QMenu* SyncMenu() const override { return FSyncMenu; }
    QAction* VerseTargetAction() const { return actVerseTarget; }
    QAction* NewWindowAction() const { return actNewWindow; }
    QAction* PrintAction() const { return actBiblePrintText; }
    QAction* OptionsAction() const override { return actOptions; }
    QAction* ShowHideViewerIconsAction() const override { return actShowHideViewerIcons; }
    // The view toolbar's right-click menu (none before the first).
    QMenu* ToolbarMenu() const { return FToolbarMenu.get(); }
    // Tab hints and captions in the present language, then the passage.
    void UpdateTabTexts() override;
    // A module is going away: it leaves the look-ups, a reading of its plan
    // goes, and a view that shows its commentaries or readings renders again.
    void ModuleChanged(TModule* module) override;
    // A changed reading is taken when it is the view's and one of its
    // passages lies in the chapter shown.
    void TakeReadingPlanSession(const TReadingPlanSession& session) override;
    // The user highlights of the rendering, and the user's first highlights
    // file, which the main window's formatting commands write to.
    TBibleHL* BibleHL() const;
    TBibleHL* Highlights() const override;
    // The reader's print preview; replaceable (tests). By default the
    // preview offers BiblePrintOptions.
    std::function<void(TRichView& reader)> PrintPreview;
    // What the print offers: the Bible header and footer as a choice when
    // the view shows them ("dbv.show.header.footer"), checked as the user
    // left it last ([print] "bible.header.footer"); tables on white.
    TPrintOptions BiblePrintOptions() const;
    // Middle-button panning of the scroll area, reported to the control;
    // by default StartMousePanning.
    std::function<bool(QWidget* target, QWidget* control)> StartPanning;

    // ---- Hooks --------------------------------------------------------
    // The flash header's height while it is shown.
    std::function<int()> FlashHeaderHeight;
    // Records a place in the history; by default BibleViewRules::PushHistoryEntry.
    std::function<void(TBibleHistory&, TBibleHistoryData)> PushHistory;
    // Makes the embedded verse list; by default the verse-list frame.
    std::function<std::unique_ptr<IVerseListFrame>(TfmBibleView&)> CreateVerseList;
    // The hover pop-up; none: the program's shared one. The main window.
    IHoverPopup* HoverPopup = nullptr;
    // The chooser of the parallel Bibles ("cmd:parallelSelectBible").
    std::function<void(TfmBibleView*)> ParallelSelect;
    // The context menu at a client point of the reader (right click).
    std::function<void(TfmBibleView*, const QPoint& point)> ContextMenu;
    // Hands an address or a file to the desktop; by default
    // QDesktopServices::openUrl.
    std::function<bool(const QUrl& url)> OpenExternal;
    // Asks the user (question: yes or no) or tells them; by default the
    // program's message box.
    std::function<bool(const QString& text, bool question)> AskUser;
    // Context menu: the view's option actions, listed in this order where
    // the menu offers the view's options (an action that carries a menu
    // shows as a submenu). Unset: only the viewer-icons switch, which an
    // action named "actShowHideViewerIcons" among them replaces.
    std::function<std::vector<QAction*>()> OptionActions;

    // ---- Events besides those of Events() ------------------------------
    std::function<void(int verseIndex)> OnEditFootNotes;
    std::function<void(const std::string& text)> OnMoveContentToNotes;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The passage in one Bible, in several, or in the view's mode, with no
    // checks beyond those of showing (see ShowChapter); fromHistory: a step
    // through the history, which records no new place.
    void ShowSingle(const TVsRefArray& refs, const TVolumePtr& volume, bool fromHistory);
    void ShowCompared(const TVsRefArray& refs, const TVolumes& volumes, const QString& setName, bool fromHistory);
    void ShowInMode(const TVsRefArray& refs);
    // What the painter and the tabs ask of the view besides its own calls.
    bool HandToolOn() const override;
    void RepaintBars() override;
    // The reader's background colour; the bars that stand on it repaint.
    void SetReaderColor(TColor color);
    void FillSetMenu(QMenu* menu) override;
    void TabBarPressed() override;
    void OpenTabInNewView(const TVolumePtr& volume, TViewType viewType) override;
    void MakeDefaultVolume(const TVolumePtr& volume) override;
    void VolumeRenamed(const TVolumePtr& volume) override;
    void ShowVolumeInfo(const TVolumePtr& volume) override;
    void ReorderVolumes() override;
    void CloseView() override;
    void SelectTab(int kind, const TVolumePtr& volume);
    void ShowMissingVerses();
    // The history after showing a place: the pending entry takes the place
    // left, then a new entry unless the place came from the history.
    void RecordHistory(const TVsRefArray& oldRefs, int oldScroll, TBibleHistoryData entry, bool fromHistory);
    void ApplyColumnWidths(const std::string& widths);
    void LoadOptions(const TVolumePtr& volume);
    void ReaderWheel(int delta, Qt::KeyboardModifiers modifiers);
    void SetZoom(int ppi);
    void CreateNavigation();
    // icon: a place of the shared small pictures (SharedImages).
    QAction* AddNavAction(QToolBar* bar, const char* name, const QString& caption, int icon,
                          std::function<void()> handler);
    void AddDropDown(QToolBar* bar, QAction* action, void (TfmBibleView::*fill)(QMenu*));
    void FillHistoryBackMenu(QMenu* menu);
    void FillHistoryNextMenu(QMenu* menu);
    void FillHistoryMenu(QMenu* menu, const std::vector<int>& positions);
    void FillPrevBookMenu(QMenu* menu);
    void FillNextBookMenu(QMenu* menu);
    void FillBookMenu(QMenu* menu, bool previous);
    // Marks a verse of the shown chapter or shows the verse; no event.
    void MoveToVerse(int verse);
    void RaiseViewChanged();
    // Triggers the back or next action; false for no move.
    bool MoveInHistory(BibleViewNav::THistoryMove move);
    // The pop-up of HoverPopup, else the shared one (made only with make).
    IHoverPopup* Popup(bool make) const;
    void OpenLinkedFile(const QString& name, const TRVDocument& part, int itemNo);
    void ReadingDone();
    void StoreColumnWidths();
    TVolumePtr CopyVolume(const TVolumePtr& itemVolume) const;
    TVolumePtr ListVolume() const;
    void CopyRange(const TVolumePtr& volume, const TBCVR& range, bool headerDefault);
    void AddXref();
    void FillContextMenu(QMenu* menu, const std::vector<BibleViewMenu::TMenuEntry>& entries);
    void FillLookupMenu(QMenu* menu, const QString& term, bool approximate);
    void LinkHover(const TRVDocument& part, int itemNo);
    TfmBibleViews AllBibleViews();

    TBibleViewEvents FEvents;
    int FViewNumber = 0;
    // Parts.
    TBibleTabBar* tlbxBibles = nullptr;
    QToolBar* tlbxBible = nullptr;
    QHBoxLayout* FBody = nullptr;
    QAction* actParallelSelect = nullptr;
    QAction* actParHorizontal = nullptr;
    QAction* actParVertical = nullptr;
    QAction* actGrabMode = nullptr;
    QAction* actBibleZoomIn = nullptr;
    QAction* actBibleZoomOut = nullptr;
    QAction* actBibleHistoryBack = nullptr;
    QAction* actBibleHistoryNext = nullptr;
    QAction* actBiblePrevBook = nullptr;
    QAction* actBibleNextBook = nullptr;
    QAction* actBiblePrevChapter = nullptr;
    QAction* actBibleNextChapter = nullptr;
    QAction* actBiblePrevVerse = nullptr;
    QAction* actBibleNextVerse = nullptr;
    // Two further chapter items of the view's toolbar, kept hidden: they
    // carry out the chapter actions and follow their enabling.
    QAction* cmdBiblePrevChapter = nullptr;
    QAction* cmdBibleNextChapter = nullptr;
    QToolBar* tbxVerseNav = nullptr;
    TRichViewEdit* reader = nullptr;
    TFlashHeader* FFlashHeader = nullptr;
    // Goes before the reader, whose paint hooks and events it uses.
    std::unique_ptr<TVersePainter> FPainter;
    std::unique_ptr<TRVStyle> FStyle;
    std::unique_ptr<TParsingHelper> FHelper;
    std::unique_ptr<IVerseListFrame> FVerseList;
    TBibleViewTabs* FTabs = nullptr;

    // State.
    TVolumes FVolumes;
    TVolumePtr FDefaultVolume, FCurrentVolume, FPreviousVolume, FVolumeUnderMouse;
    TViewType FViewType = TViewType::vtSingle;
    TVsRefArray FVsRef;
    int FChapterIndex = 1;
    int FBook = 1;
    TVolumes FParallelVolumes, FShownParallelVolumes;
    QString FHorSetText, FVerSetText, FHorOrderText, FVerOrderText;
    TModules FLookupModules;
    TBibleHistory FHistory;
    bool FRefreshLocked = false;
    bool FRefreshing = false;
    bool FHighlightVersesWithNotes = true;
    bool FActive = false;
    bool FFlashHeaderVisible = false;
    bool FSessionCompleted = false;
    // A link clicked showed another passage (no word click follows).
    bool FFollowedLink = false;
    QString FIniSection;
    // The context menu and what it was opened on.
    QMenu* FContextMenu = nullptr;
    BibleViewMenu::TMenuContext FMenuContext;
    TfmBibleViews FMenuViews;
    std::unique_ptr<IHoverTimer> FHoverTimer;
    // The hand tool.
    bool FGrabbing = false;
    int FGrabStartPos = 0;
    int FGrabStartY = 0;
    // Saved state, activation, printing and tools.
    void CreateTools();
    bool ToolsEventFilter(QObject* watched, QEvent* event);
    void actGrabModeExecute();
    void actSyncExecute();
    void actBiblePrintTextExecute();
    void tlbxBibleMouseDown(QMouseEvent* mouse, QWidget* source);
    void SetReaderScrollStep(int pixels);
    // The view toolbar on or off ("dbv.tlb"); hidden anyway in list view.
    void SetToolbarShown(bool shown);
    QAction* actSync = nullptr;
    QAction* actVerseTarget = nullptr;
    QAction* actNewWindow = nullptr;
    QAction* actBiblePrintText = nullptr;
    QAction* actOptions = nullptr;
    QAction* actShowHideViewerIcons = nullptr;
    QMenu* FSyncMenu = nullptr;
    std::unique_ptr<QMenu> FToolbarMenu;
    QString FUniqueViewId;
    std::vector<QPointer<TfmBibleView>> FLinkedViews;
    // The reader's line step before panning made it one pixel.
    int FPanSingleStep = 0;
    bool FToolbarShown = true;
    // Held from the reader's own copy until the copy is through.
    std::unique_ptr<Utils2::TClipboardMonitorBracket> FCopyBracket;

    // Last: it goes first, while the view is whole, with its pop-up.
    std::unique_ptr<TParallelSetChooser> FChooser;

    // ---- Keyboard and display options (uFmBibleViewKeys.cpp, uFmBibleViewOptions.cpp)
public:
    // A key pressed in the reader, or Alt + digit, Alt+L and Alt+P sent by
    // the main window: key is 0 afterwards when the view used it up.
    void readerKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    void ReaderKeyDown(int key, Qt::KeyboardModifiers modifiers) override { readerKeyDown(key, modifiers); }
    BibleViewKeys::TKeyDispatcher& KeyDispatcher() const { return *FKeys; }
    // "Bible highlighting" ("dbv.show.fmt"): the view and its verse list
    // show the user's highlights.
    bool GetShowUserFormatting() const;
    bool ShowsUserFormatting() const override { return GetShowUserFormatting(); }
    void SetShowUserFormatting(bool value) override;
    // The check marks of the option actions from the view's settings.
    void UpdateOptionActions();
    // The view-options drop-down's menu.
    QMenu* ViewOptionsMenu() const { return FViewOptionsMenu; }
    // Opens the options dialog on its page of inline commentaries.
    void cmdChooseCommentariesClick();

private:
    void InstallKeyHandling();
    void RunKeyStep(const BibleViewKeys::TKeyStep& step);
    void OpenContextMenuAtVerse();
    void PageDown();
    void ClickTabOfKey(int number);
    void AddCurrentVerseToList();
    void CopyCurrentVerse();
    void ToggleSetting(const Config::TBoolPattern& setting);
    void ToggleLetter(char letter);
    QAction* NamedAction(const char* name) const;
    void CreateOptionActions();
    void SimpleOptionExecute(const Config::TBoolPattern& setting, bool backToVerse, bool on);
    void actInlineCmtsExecute();
    void actDctsExecute();
    void actParVerticalExecute();
    void ShowOptionsDialog(TBibleOptionsPage page);
    std::unique_ptr<BibleViewKeys::TKeyDispatcher> FKeys;
    QMenu* FViewOptionsMenu = nullptr;
    QAction* cmdShowUserFormatting = nullptr;
    QAction* actInlineCmtsOff = nullptr;
    QAction* actInlineCmtsBelow = nullptr;
    QAction* actInlineCmtsBeside = nullptr;
    QAction* actDcts = nullptr;
};

// The volumes of a view: of its tabs, its shown parallel ones (left as they
// are outside parallel view), its current and its default one.
void GetBibleViewVolumes(const TfmBibleView& view, TVolumes& tabVolumes, TVolumes& parallelVolumes,
                         TVolumePtr& currentVolume, TVolumePtr& defaultVolume);
