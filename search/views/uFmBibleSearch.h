#pragma once
// The Bible search view (TfmBibleSearch): the frame the main window makes
// inside a dockable panel, any number of them at once. Three tabs over
// stacked pages: Fast (the query row, the tool bar with the search history,
// the results tree), Detailed (the query row again with the search options
// and the range list) and Options (the view's options and those of the
// history). The query row (pnlHeader) and the parsed-expression box
// (pnlFooter) move between the Fast and the Detailed page.
//
// The main window knows it as an IBibleSearchView (shell/api/ShellViews.h),
// which it implements itself, and answers its events (TBibleSearchViewEvents).
// Its settings live in the section the main window gives LoadSettings and
// SaveSettings ("dsv." keys); its history is its own or the one all views
// share (search/views/SearchHistory.h). Which Bibles it searches is its
// Bible choice (search/views/BibleSearchRules.h), picked from the menu of
// the button inside the query box.
//
// The query box shows the prompt "Search the Bible (F3)" while it is empty
// and has no focus; Enter runs the search as the search button does. A
// search takes the query, the Bibles and the options into the view's
// SearchParams and its history, then tests the verses on a worker thread
// (search/views/BibleSearchRun.h); Esc pauses it and asks whether to stop.
// The results tree (vt, search/views/SearchResultsTree.h) shows a row per
// Bible, book and hit; in text mode the hit rows show their verses, drawn
// by an editor off screen, with the words found marked.
//
// While the user types, the box "Is this what you are looking for?" shows
// how the query reads (pink when it does not), the query font fits the
// script and the keywords of the query language show bold and green. The
// commands on the results (uFmBibleSearchCommands.cpp): a focused hit row
// shows its verse in the Bible view, the right-click menu (built as data,
// search/views/SearchResultsMenu.h) copies verses, adds them to a verse
// list or pastes them into an editable book view; rows drag as verses.

#include "foundation/base/ovColors.h"
#include "foundation/program/Settings.h"
#include "markup/links/BibleDisplayOptions.h"
#include "platform/metafile/PictureHelper.h"
#include "search/views/BibleSearchRules.h"
#include "search/views/BibleSearchRun.h"
#include "search/views/SearchHistory.h"
#include "search/views/SearchResultsMenu.h"
#include "shell/api/ShellViews.h"

#include <QImage>
#include <QModelIndexList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class ISelectBibles;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class TFormPopup;
class TPopupForm;
class TaaSearchParser;
class TDraggedVerses;
class TRVStyle;
class TSearchResultsModel;
class TSearchResultsTree;
class TRichView;
class TRichViewEdit;
class TbsPolyglotTranslator;
class TfrmDefineRanges;

// What an item of the "This Bible" menu stands for: its Bible and the icon
// stored for it in the active Bible view's section (the binary value
// "icon.png." + the Bible's name, a PNG picture); none when there is no
// value or it is no picture that loads. The icon is decoded by the picture
// helper without waiting and given to the item when it comes (given up when
// the record goes). Owned by the submenu.
class TTransInfoRec : public QObject {
    Q_OBJECT
public:
    TTransInfoRec(QObject* owner, TVolumePtr volume, TTntCustomIniFile* ini, const QString& section,
                  QAction* item = nullptr);

    const QImage& Icon() const { return FIcon; }
    // The stored icon is still being decoded.
    bool IconComing() const { return FComing != nullptr; }
    const TVolumePtr& Volume() const { return FVolume; }

private:
    QImage FIcon;
    TVolumePtr FVolume;
    PictureHelper::TTicket FComing;
};

class TfmBibleSearch : public QWidget, public IBibleSearchView {
    Q_OBJECT
public:
    explicit TfmBibleSearch(QWidget* owner = nullptr);
    ~TfmBibleSearch() override;

    // --- As the main window sees it --------------------------------------------------------------
    QWidget* Frame() override { return this; }
    void SetViewNumber(int number) override { FViewNumber = number; }
    void LoadSettings(TTntCustomIniFile& ini, const QString& section) override;
    void SaveSettings(TTntCustomIniFile& ini, const QString& section) override;
    void SetEvents(const TBibleSearchViewEvents& events) override { FEvents = events; }
    void BibleChanged() override { SearchVolumeChanged(); }
    void Search(const QString& text, const TVolumePtr& volume) override { SearchFor(text, volume); }
    // The description of its Bibles and its first Bible (none when it
    // searches the current Bible).
    void GetSearchInfo(QString& description, TVolumePtr& firstVolume) override;
    void FocusQueryInput() override { FocusInput(); }

    // --- Entry points --------------------------------------------------------------------------------
    // Searches the text; with a Bible the choice becomes the current Bible.
    void SearchFor(const QString& text, const TVolumePtr& volume = nullptr);
    // Leaves the Options tab, selects the query (or shows the prompt) and
    // focuses the query box.
    void FocusInput();
    // The active Bible view or its Bible changed.
    void SearchVolumeChanged();
    // The first Bible of the choice; none when noneForCurrent and the choice
    // is the current Bible.
    TVolumePtr GetSearchVolume(bool noneForCurrent);
    // The Bibles of the choice; a choice that names no installed Bible
    // falls back to the current Bible (and the choice becomes that).
    TVolumes GetSearchVolumes();
    QString GetSearchVolumesDescription();

    // The search (the search button, Enter, a history item, SearchFor; no
    // sender when started in code). Ctrl held with a sender opens a new
    // search view instead. The verses are tested on a worker thread: the
    // call returns while the run goes on.
    void cmdDetailedSearchClick(QObject* sender);
    bool Searching() const;
    // Waits until the run ends and shows its results (closing, tests).
    void WaitForSearch();
    // Esc during a run: the run waits while "Cancel searching?" is asked;
    // Yes ends it and shows what was found, No lets it go on.
    void AskCancelSearch();
    // The run, for tests that hold it at a given place.
    TBibleSearchRunner& Runner() { return *FRunner; }
    // The query without line breaks and zero-width spaces (the prompt when
    // the box shows it).
    QString GetInputText() const;
    void SetInputText(const QString& text);
    bool ShowsPrompt() const;
    const QString& PromptText() const { return FPrompt; }
    // The font of the query box and its size (FitQueryFont sets it).
    static inline const QString FallbackQueryFont = QStringLiteral("MS Sans Serif");
    // The font itself, or when empty the program's query font
    // (SearchViewsSettings::ProgramQueryFont).
    static QString FontOrProgramFont(const QString& font);
    QString QueryFont() const;
    void SetQueryFont(const QString& name);
    int QueryFontSize() const;
    // Every paragraph after the first joins it; true when any did.
    bool JoinInputParagraphs();
    // Message 1265: the query font fits the text (its size, the box's
    // height) and the keywords are marked; posted by every change.
    void FitQueryFont();
    void PostFitQueryFont();
    // The keywords of the query box drawn bold and green (their items).
    QStringList MarkedKeywords() const;
    // The parser of the query for the Bible with the view's options; none
    // when the query does not parse.
    std::unique_ptr<TaaSearchParser> CreateParser(const TVolumePtr& volume) const;

    // --- State ---------------------------------------------------------------------------------------
    TSearchBiblesChoice SearchBiblesChoice() const { return FSearchBibles; }
    void SetSearchBiblesChoice(TSearchBiblesChoice choice);
    const SearchParams& LastSearchParams() const { return FSearchParams; }
    // The view's own history, and the list in use (own or shared).
    TSearchHistory& OwnHistory() { return FHistory; }
    TSearchHistory& GetHistoryList();
    int HistoryLimit() const;
    const TBCVRs& CustomRange() const { return FCustomRange; }
    void SetCustomRange(const TBCVRs& ranges);
    // The active Bible view's section, book and display options, as the
    // last OnGetSearchVolume gave them.
    const QString& ActiveViewSection() const { return FActiveViewSection; }
    int CurrentBook() const { return FCurrentBook; }
    const TBibleFormatOptions& DisplayOptions() const { return FDisplayOptions; }
    bool TextMode() const { return FTextMode; }
    // The zoom of the verse rows in pixels per inch (56..400).
    int RowPixelsPerInch() const { return FPixelsPerInch; }
    int BookNameForm() const { return FBookNameForm; }
    // The section LoadSettings was given.
    const QString& IniSection() const { return FIniSection; }
    // The background of the parsed-expression box when the query does not
    // read.
    static constexpr TColor ParsedErrorColor = TColor(0x00F9F9FF); // RGB(255,249,249)

    // --- Results -------------------------------------------------------------------------------------
    TSearchResultsModel& Results() const;
    // Empties the tree and frees the results; or fills the tree with the
    // run's results.
    void ShowResults(bool clear);
    // The Bible a hit row's verses are shown in: the current Bible when the
    // text follows it and one Bible was searched, else the row's own.
    TVolumePtr GetRenderVolume(const QModelIndex& row);
    // Where the hits of a row's verses lie, worked out on first need and
    // kept; empty in another Bible than the searched one.
    TVsRefArray HitRefs(const QModelIndex& row, const TVolumePtr& renderVolume);
    // The row's verses rendered into the document.
    void RenderVerseInto(TRichView& editor, const QModelIndex& row);
    // The picture of a hit row's verses at the width, cached by hit and
    // Bible (up to 100).
    QImage RenderVerseBitmap(const QModelIndex& row, int width);
    // Ctrl+wheel over the tree: a turn down (negative) lowers the zoom by 8
    // down to 56, up raises it by 8 up to 400; 0 only measures the rows
    // again.
    void ZoomRows(int delta);
    // The shared hover pop-up shows the verses of the hit row under the
    // point (the tree's viewport coordinates).
    void ShowRowTooltip(const QPoint& at);
    void cmdShowTextClick(bool on);
    void cmdExpandAllClick(bool on);
    // A click on a column header: another column sorts descending, the
    // same column again reverses.
    void vtHeaderClick(int column);

    // --- Tabs ----------------------------------------------------------------------------------------
    enum TTab { tabFast = 0, tabDetailed = 1, tabOptions = 2 };
    void tabsActiveTabChange(int index);

    // --- Commands on the results --------------------------------------------------------------------
    // The focused row changed: a hit row shows its verse.
    void vtFocusChanged(const QModelIndex& row);
    // Every searched Bible with a hit at the verse gives its reference;
    // Alt or Ctrl keeps the Bible view's Bible.
    void RaiseSearchResultClick(const TVolumes& volumes, int verseIndex);
    // The right-click menu at a point of the tree's viewport (made anew;
    // shown at the pointer unless told not to, as tests do).
    void vtContextMenu(const QPoint& at, bool show = true);
    QMenu* ResultsMenu() const { return FResultsMenu; }
    // Copy (or add to the list) the verses of a book or hit row, or of the
    // selected rows (tag 1 copy, 2 add to the list).
    void CopyOrAddRows(const QModelIndex& row, bool copy);
    void CopyOrAddSelectedRows(int tag);
    // A book row's hits as ranges, each from its first verse over its span.
    TBCVRs GetBookRanges(const QModelIndex& bookRow);
    void FillEditorSubmenu(QMenu* submenu, const QModelIndex& row);
    void FillSelectedEditorSubmenu(QMenu* submenu);
    // The keys of the tree; true when taken.
    bool vtKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The verses a drag of the selected rows carries; none when no book or
    // hit row is selected.
    std::unique_ptr<TDraggedVerses> MakeDraggedVerses();
    // The rows selected, in tree order, all of one level.
    QModelIndexList SelectedRows() const;
    // Empties the query box and the results (the toolbar's "Clear all", the
    // menu's Clear, the "Clear search results" command).
    void ClearSearch();

    // --- Handlers ------------------------------------------------------------------------------------
    void rvInputChange();
    // An operator button of the Detailed tab.
    void cmdOpClick(BibleSearchRules::TQueryOperator op);
    // Boolean or regular-expression mode, and the NEAR break: which options
    // apply.
    void optBooleanClick();
    // The on-screen keyboard below the query box, and its keys.
    void cmdVirtualKeyboardClick();
    void InsertVirtualKey(int code);
    void chkShowParsedBoxClick();
    void txtNearRangeExit();
    void txtNearWRangeExit();
    void txtSearchHistoryItemsExit();
    // The history submenu opens; an item of it (by its place) is clicked;
    // the history is cleared.
    void cmdHistoryPopup();
    void HistoryItemClick(int index);
    void cmdSearchHistoryClearClick();
    // The range list: its items afresh; the custom-range dialog.
    void FillRangeList();
    void lnkRangeClick();
    // The Bible choice's menus and the selection pop-up.
    void popupSearchWhatPopup();
    void cmdSearchSinglePopup();
    void cmdSearchSelectClick();
    void lblSelectBiblesClick();
    // The selection pop-up's list, made on first use.
    ISelectBibles& SelectBiblesForm();
    // Makes the selection list; by default the plain list over all Bibles.
    std::function<std::unique_ptr<ISelectBibles>()> CreateSelectBibles;
    // Runs the custom-range dialog modally (tests answer it); true for OK.
    std::function<bool(TfrmDefineRanges& dialog)> ExecDefineRanges;
    // The modifier keys held down (tests hold them).
    std::function<Qt::KeyboardModifiers()> KeyState;

    // --- Controls ------------------------------------------------------------------------------------
    QTabBar* tabs;
    QStackedWidget* pages;
    QWidget* pnlFast;
    QScrollArea* tbScrDetailed;
    QWidget* pnlDetailed;
    QScrollArea* tbScrOptions;
    QWidget* scrollBox;
    // The query row.
    QWidget* pnlHeader;
    TRichViewEdit* rvInput;
    QToolButton* cmdSearchWhat;
    QToolButton* cmdDetailedSearch;
    QProgressBar* prg;
    QLabel* lblResults;
    // The parsed-expression box.
    QWidget* pnlFooter;
    QLabel* lblParsed;
    TRichView* rvParsed;
    // The Fast page's tool bar and results.
    QToolBar* tlbxSearch;
    QMenu* cmdHistory;
    QAction* cmdSearchHistoryClear;
    QAction* cmdExpandAll;
    QAction* cmdShowText;
    QMenu* cmdOptions;
    QAction* cmdNewWindow;
    QAction* cmdZoomIn;
    QAction* cmdZoomOut;
    QAction* cmdVirtualKeyboard;
    QAction* cmdClear;
    QLabel* lblESC;
    TSearchResultsTree* vt;
    // The Detailed page.
    QRadioButton* optBoolean;
    QRadioButton* optRegEx;
    QRadioButton* optDefOR;
    QRadioButton* optDefAND;
    QCheckBox* chkBreakNEAR;
    QRadioButton* optBreakBKs;
    QRadioButton* optBreakCHs;
    QCheckBox* chkWholeWord;
    QCheckBox* chkIgnoreCase;
    QLabel* lblRanges;
    QLabel* lnkRange;
    QAction* cmdRange;
    QComboBox* cmbRange;
    QLabel* lblSelectBibles;
    // The operator toolbar.
    QToolBar* tbxOps;
    QAction* cmdOpAND;
    QAction* cmdOpOR;
    QAction* cmdOpNOT;
    QAction* cmdOpNear;
    QAction* cmdOpNearW;
    QAction* cmdOpXOR;
    QAction* cmdOpTR;
    QAction* cmdOpMorph;
    QAction* cmdOpPar;
    QAction* cmdOpPhrase;
    QAction* cmdVirtualKeyboard2;
    QAction* cmdOpCLEAR;
    // The English captions of the first 15 range items (comma text).
    QLabel* RangeItems;
    // The Options page.
    QCheckBox* chkAutoExpand;
    QCheckBox* chkTooltips;
    QCheckBox* chkNoTooltipsInTextMode;
    QCheckBox* chkShortBookNames;
    QCheckBox* chkCopyAllVersesFromRanges;
    QCheckBox* chkSyncVerseText;
    QCheckBox* chkJumpToOrig;
    QCheckBox* chkShowParsedBox;
    QCheckBox* chkShowParsedBoxAlways;
    QCheckBox* chkAutoSizeFont;
    QRadioButton* optNearDefWords;
    QRadioButton* optNearDefVerses;
    QLineEdit* txtNearRange;
    QLineEdit* txtNearWRange;
    QCheckBox* cmdSearchHistorySeparate;
    QCheckBox* cmdDeleteSearchHistoryOnExit;
    QLineEdit* txtSearchHistoryItems;
    // The Bible choice.
    QMenu* popupSearchWhat;
    QAction* cmdSearchCurrent;
    QAction* cmdSearchDefault;
    QMenu* cmdSearchSingle;
    QAction* cmdSearchSelect;
    QAction* cmdSearchAll;
    QMenu* cmdSearchSavedSet;
    TFormPopup* fpBibles;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The text styles of the query box: the query, the prompt in grey, a
    // keyword in bold green.
    static constexpr int QueryStyle = 0;
    static constexpr int PromptStyle = 1;
    static constexpr int KeywordStyle = 2;

    void BuildHeader();
    void BuildFast();
    void BuildDetailed();
    void BuildOptions();
    void BuildSearchWhat();
    void WireHandlers();
    void BeforeTranslate();
    void AfterTranslate();

    void ShowPrompt();
    void rvInputEnter();
    void rvInputExit();
    void rvInputPaste();
    void rvInputRVMouseUp();
    void BuildOps();
    void ShowParsedRtf(const std::string& rtf);
    // The description of the searched Bibles for the parsed box (RTF).
    QString ParsedDescription();
    // A hit's references with the positions of its hits, kept per set and
    // hit (the rows and the clicks share them).
    const TVsRefArray& SetHitRefs(const TSearchResultSet& set, int hitIndex);
    // The Bibles of the selection and their hits, in tree order.
    struct TRowHit {
        const TSearchResultSet* Set;
        TBSearchRec Hit;
    };
    std::vector<TRowHit> HitsOfRow(const QModelIndex& row);
    void SelectAllOfLevel(const QModelIndex& row);
    void FitFooter();
    // Raises OnGetSearchVolume; the view keeps the section, the book and
    // the display options of the answer.
    TVolumePtr AskSearchVolume();
    void SetChoiceAndRefresh(TSearchBiblesChoice choice);
    void fpBiblesClosePopup();
    // A setting of the view's own section in the program's settings.
    void WriteViewKey(const Config::TStringPattern& key, const QString& value);
    QString ReadViewKey(const Config::TStringPattern& key) const;
    // The place of the menu or pop-up below the Bible-choice button.
    QPoint BelowSearchWhat() const;

    TBibleSearchViewEvents FEvents;
    TbsPolyglotTranslator* polTr;
    int FViewNumber = 0;
    QString FIniSection;
    QString FPrompt;
    bool FTextMode = false;
    int FBookNameForm = 3;
    TSearchBiblesChoice FSearchBibles = TSearchBiblesChoice::Current;
    SearchParams FSearchParams;
    TSearchHistory FHistory;
    TBCVRs FCustomRange;
    // What OnGetSearchVolume last gave.
    QString FActiveViewSection;
    int FCurrentBook = 0;
    TBibleFormatOptions FDisplayOptions;
    TParsingHelperFields FDisplayFields;
    std::unique_ptr<ISelectBibles> FSelectBibles;
    TfrmDefineRanges* FDefineRanges = nullptr;
    bool FAutoExpand = false;
    // The zoom of verse rows ("dsv.pixelsperinch").
    int FPixelsPerInch = 96;

    // The run and what it shows.
    void BuildResults();
    TBibleSearchJob MakeSearchJob(const TVolumes& volumes);
    TVerseMask SearchRange();
    void SearchProgress(const TBibleSearchRunProgress& progress);
    void SearchFinished(TBibleSearchRunOutcome& outcome);
    void SetSearchDisplay(bool searching);
    void ShowParsedError(const QString& message);
    void ShowParsedText(const QString& text);
    void ClearRowCache();
    TBibleSearchRunner* FRunner = nullptr;
    // The editor off screen that renders verse rows, and its style sheet.
    TRichView* FRVE = nullptr;
    std::unique_ptr<TRVStyle> FRowStyle;
    std::map<std::pair<int, const TVolume*>, QImage> FRowImages;
    std::map<std::pair<const TSearchResultSet*, int>, TVsRefArray> FHitRefs;
    QPoint FMouseDown;
    QMenu* FResultsMenu = nullptr;
    QPointer<TPopupForm> FKeyboard;
    // The caret's place before the query was marked again.
    int FFitCaret = 0;
    bool FHeaderClicked = false;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::DescendingOrder;
    bool FAskingCancel = false;
};

// The factory the program registers: a view with its frame owned as given.
IBibleSearchView* MakeBibleSearchView(QWidget* owner);
