#pragma once
// The book search view (TfmBookSearch): the frame in which the user searches
// dictionaries, commentaries, books and the other modules. A one-line query
// box with the module-choice button at its left (what to search: the
// current module, the active book view's modules, the modules ticked in the
// library, a saved set, a book-tab layout or all modules), a toolbar
// (Options, Expand/Collapse, Clear, New window, the result line) and the
// results: a row per module with hits and a row per topic found under it.
//
// The main window knows it as an IBookSearchView (shell/api/ShellViews.h)
// and answers its events. A chosen topic goes to a book view with the words
// to mark (TSearchParams, search/BibleSearch.h); resting the mouse on one
// previews it in the shared hover pop-up.
//
// The search runs on the GUI thread, one SQL statement per module through
// the SQL function Locate (search/views/BookSearchRules.h), and can be
// cancelled with Esc between two modules (TEscWatch).

#include "search/BibleSearch.h"
#include "search/views/BookSearchRules.h"
#include "shell/api/ShellViews.h"

#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEscWatch;
class TFormPopup;
class TRichViewEdit;
class TbsPolyglotTranslator;
class TfrmBookSearchOptions;
class TfrmLibrary;

// One topic found.
struct TSearchRec {
    int TopicId = 0;
};
using TSearchRecs = std::vector<TSearchRec>;

class TfmBookSearch : public QWidget, public IBookSearchView {
    Q_OBJECT
public:
    explicit TfmBookSearch(QWidget* owner = nullptr);
    ~TfmBookSearch() override;

    // --- As the main window sees it --------------------------------------------------------------
    QWidget* Frame() override { return this; }
    void SetViewNumber(int number) override { FViewNumber = number; }
    void SetSettingsSection(const QString& section) override { FSettingsSection = section; }
    void LoadSettings(TTntCustomIniFile& ini) override;
    void SaveSettings(TTntCustomIniFile& ini) override;
    void StartSearch() override { cmdSearchClick(); }
    void SetEvents(const TBookSearchViewEvents& events) override { FEvents = events; }
    // Puts the text into the query box and searches.
    void SearchFor(const QString& text) override;
    // The results (and the query) go when a row belongs to the module.
    void ClearIfModuleSearched(TModule* module) override;
    void FocusQueryInput() override { FocusInput(); }

    // Selects the query (or shows the prompt) and focuses the query box.
    void FocusInput();
    const QString& SettingsSection() const { return FSettingsSection; }

    // --- The query box -------------------------------------------------------------------------
    // The plain text without line breaks (the prompt while it shows it).
    QString GetInputText() const;
    void SetInputText(const QString& text);
    bool ShowsPrompt() const;
    const QString& PromptText() const { return FPrompt; }

    // --- Options and the choice of modules ------------------------------------------------------
    TBookSearchOptions Options() const { return FOptions; }
    void SetOptions(const TBookSearchOptions& options) { FOptions = options; }
    TBookSearchWhat SearchWhat() const { return FSearchWhat; }
    void SetSearchWhat(TBookSearchWhat what) { FSearchWhat = what; }
    const QString& SavedSetName() const { return FSavedSetName; }
    const QString& LayoutName() const { return FLayoutName; }
    // "Options": the pop-up under the toolbar; its closing reads it back
    // (and opens it again when nothing is to be searched in).
    void ShowOptions();
    void OptionsClosed();
    // The module-choice menu afresh, and a click on a saved set's or
    // layout's item (10000 + index, 20000 + index).
    void popupSearchWhatPopup();
    void SelectSavedChoice(int number);
    // "Select manually the modules to search...": the library pop-up.
    void ChooseModulesManually();
    // The library pop-up closes: its size and its selection are saved.
    void LibraryClosed();
    TfrmBookSearchOptions* OptionsForm() const { return FOptionsForm; }
    TfrmLibrary* LibraryForm() const { return FLibrary; }

    // --- The run -------------------------------------------------------------------------------
    void cmdSearchClick();
    TModules GetModulesToSearch();
    void SearchModule(TModule* module);
    // The statement for the module over the view's words and options;
    // BuildSql fills Words from the query first.
    TBookSearchSql BuildSql(TModule* module);
    const QStringList& Words() const { return FWords; }
    TModule* CurrentModule() const { return FCurrentModule; }
    // Where the run lets events run and asks whether Esc came; tests set
    // it to press Esc during a given module.
    std::function<void(TModule* searched)> OnModuleSearched;
    // The Esc watch of the run going on; none between runs.
    TEscWatch* EscWatch() const { return FEscWatch; }

    // --- Results -------------------------------------------------------------------------------
    const std::vector<TSearchRecs>& ResultGroups() const { return FResultGroups; }
    const std::vector<std::unique_ptr<TSearchParams>>& ResultParams() const { return FResultParams; }
    // Empties the results; from the user also the query, which takes the
    // focus.
    void ClearResults(bool byUser);
    // The selected rows as the export takes them: modules once each, in the
    // order met, with their topic ids.
    void SelectedTopics(TModules& modules, std::vector<std::vector<int>>& topicIds) const;
    void cmdExportTopicsClick();
    // A topic row chosen: the book view shows it, marked.
    void vtFocusChanged(QTreeWidgetItem* row);
    // The preview of the topic row under the point (viewport coordinates).
    void PreviewRowAt(const QPoint& at, Qt::KeyboardModifiers modifiers);

    // --- Controls ------------------------------------------------------------------------------
    QWidget* pnlTop;
    TRichViewEdit* rvInput;
    QToolButton* cmdSearchWhat;
    QToolButton* cmdSearch;
    QToolBar* tlbxSearch;
    QAction* cmdOptions;
    QAction* cmdExpandAll;
    QAction* cmdClear;
    QAction* cmdNewWindow;
    QLabel* lblInfo;
    QTreeWidget* vt;
    QWidget* pnlESC;
    QLabel* lblESC;
    QMenu* popupContext;
    QAction* cmdExportTopics;
    QAction* cmdCloseView;
    QMenu* popupSearchWhat;
    QAction* cmdSWCurMod;
    QAction* cmdSWUserSet;
    QAction* cmdSWAllMods;
    QAction* cmdSWCurModsOfBKV;
    QMenu* cmdSWSavedSet;
    QMenu* cmdSWSavedLayout;
    TFormPopup* fpOptions;
    TFormPopup* fpLibrary;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int QueryStyle = 0;
    static constexpr int PromptStyle = 1;

    void BuildControls();
    void WireHandlers();
    void ShowPrompt();
    void rvInputEnter();
    void rvInputExit();
    void rvInputChange();
    void AfterTranslate();
    void vtContextMenu(const QPoint& at);
    void AddResultGroup(TModule* module, TSearchRecs hits);
    void SetInfo(const QString& text);
    // The layout of the library pop-up, else the one in the view's section.
    TModules ModulesOfLibrary();
    TModules ModulesOfSavedLayout(const QString& section, const QString& prefix, bool firstOnly);

    TBookSearchViewEvents FEvents;
    TbsPolyglotTranslator* polTr;
    int FViewNumber = 0;
    QString FSettingsSection;
    QString FPrompt;
    TBookSearchOptions FOptions;
    TBookSearchWhat FSearchWhat = TBookSearchWhat::CurrentModule;
    QString FSavedSetName;
    QString FLayoutName;
    QStringList FWords;
    std::vector<TSearchRecs> FResultGroups;
    std::vector<std::unique_ptr<TSearchParams>> FResultParams;
    TModule* FCurrentModule = nullptr;
    TfrmBookSearchOptions* FOptionsForm = nullptr;
    TfrmLibrary* FLibrary = nullptr;
    TEscWatch* FEscWatch = nullptr;
    bool FEnteredByClick = false;
};

// The factory the program registers: a view with its frame owned as given.
IBookSearchView* MakeBookSearchView(QWidget* owner);
