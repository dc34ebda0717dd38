#pragma once
// The views the main window hosts, as the main window sees them: four small
// interfaces over the Bible view, the book view, the Bible search view and
// the book search view, and the factories that make them. The libraries
// that build the views register their factories (app/ does it at start-up);
// a kind without a factory makes no view.
//
// A view is a frame widget (Frame) that its dockable panel owns; the
// interface object lives exactly as long as that frame (the frame itself
// implements it). The Bible view's interface and its events live with the
// view, in bibleview/IBibleView.h.

#include "bibleview/IBibleView.h"
#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QWidget;
class TDockablePanel;
class TModule;
class TTntCustomIniFile;
class TRichViewEdit;
struct TReadingPlanSession;
struct TSearchParams;
class IBookView;
class IBibleSearchView;
class IBookSearchView;

// --- Events of the views -------------------------------------------------------------------------
// As the Bible view's (bibleview/IBibleView.h): set by the main window when
// it makes the view; an empty handler is not called; the sender comes first.

struct TBookViewEvents {
    // Verses to show in the verse targets, with the reading of a plan (or
    // none) and a Bible (or none).
    std::function<void(IBookView*, const TVsRefArray& refs, const TReadingPlanSession* session,
                       const TVolumePtr& volume)>
        OnShowVerses;
    std::function<void(IBookView*, const TBCVR& range)> OnVerseChanged;
    std::function<void(IBookView*, const QString& text)> OnWordChanged;
    std::function<void(IBookView*)> OnNewWindow;
    std::function<void(IBookView*, TModule* module)> OnTopicsOrderChanged;
    std::function<void(IBookView*, TModule* oldModule)> OnModuleSwitched;
    std::function<void(IBookView*, TVolumePtr& volume, QString& section)> OnGetBibleContext;
    std::function<void(IBookView*)> OnCloseRequest;
    std::function<void(IBookView*, const QString& text, TModule* module)> OnFind;
    std::function<void(IBookView*, const QString& text)> OnFindInBible;
    std::function<void(IBookView*, TModule* module, int topicId, const QString& text, bool useThisView)> OnLookup;
    // The topic (and module) it shows now; the title is empty without a
    // topic, the module none without one.
    std::function<void(IBookView*, TModule* module, const QString& topicTitle)> OnTopicChanged;
    std::function<void(IBookView*, TModule* module, const QString& topicId, const QString& anchor)>
        OnOpenTopicElsewhere;
    std::function<void(IBookView*, TModule* module, const TBCVR& range)> OnCommentaryEntryChanged;
    // It wrote what its reader holds into the topic.
    std::function<void(IBookView*, TModule* module, int topicId)> OnTopicSaved;
    std::function<void(IBookView*, const QList<TModule*>& modules, const QList<IBookView*>& except)> OnTopicsChanged;
    std::function<void(IBookView*, TModule* module)> OnModuleChanged;
    std::function<void(IBookView*, TModule* module)> OnModulePropsChanged;
    std::function<void(IBookView*, const QString& layout)> OnLayoutNamed;
    std::function<void(IBookView*, TModule* module)> OnModuleRemoved;
};

struct TBibleSearchViewEvents {
    // The Bible to search, the book of the current verse and the section
    // of the Bible view whose options apply.
    std::function<void(IBibleSearchView*, TVolumePtr& volume, int& book, QString& section)> OnGetSearchVolume;
    std::function<void(IBibleSearchView*, TVolumes& volumes, QString& section)> OnGetSearchVolumeInfo;
    std::function<void(IBibleSearchView*, const TVsRefArray& refs, const TVolumes& volumes, const QString& text,
                       bool useThatBible)>
        OnSearchResultClick;
    std::function<void(IBibleSearchView*, const std::vector<std::uint32_t>& verses, const TVolumes& volumes)>
        OnPasteVersesToList;
    std::function<void(IBibleSearchView*)> OnNewWindow;
    std::function<void(IBibleSearchView*)> OnCloseView;
};

struct TBookSearchViewEvents {
    std::function<TModule*(IBookSearchView*)> OnGetActiveBookModule;
    std::function<QList<TModule*>(IBookSearchView*)> OnGetActiveBookTabModules;
    std::function<void(IBookSearchView*, TModule* module, const TSearchParams* params, const QString& anchor,
                       int topicId)>
        OnShowTopic;
    std::function<void(IBookSearchView*)> OnNewWindow;
    std::function<void(IBookSearchView*)> OnCloseView;
    std::function<IBookView*(IBookSearchView*)> OnGetBookView;
};

class IBookView : public IShellView {
public:
    virtual void LoadSettings(TTntCustomIniFile& ini, const QString& section) = 0;
    virtual void SaveSettings(TTntCustomIniFile& ini, const QString& section) = 0;
    // Commits pending edits (when a layout replaces the view).
    virtual void CommitEdits() = 0;
    // Its reader takes the keyboard focus.
    virtual void FocusReader() = 0;
    // The view's own top toolbar area, where the formatting toolbar goes
    // while the view floats; none when it has none.
    virtual QMainWindow* TopDock() { return nullptr; }
    // The view of the custom welcome page, which is neither saved nor freed
    // when its panel closes.
    virtual bool IsWelcomePage() const { return false; }

    // --- Events and what the main window asks of it -------------------------------
    virtual void SetEvents(const TBookViewEvents& /*events*/) {}
    // Shows the topic; without force only when it follows the module's kind,
    // with force switching to the module's tab when it has one; with ask it
    // may first offer to switch its linking on. True when it showed it.
    virtual bool ShowTopic(TModule* /*module*/, int /*topicId*/, bool /*ask*/, bool /*force*/,
                           const TSearchParams* /*params*/, const QString& /*anchor*/) {
        return false;
    }
    // It follows the module (asActive: judged as the active view).
    virtual bool IsLinkedModule(TModule* /*module*/, bool /*asActive*/) const { return false; }
    virtual bool CanAddModuleTabs() const { return false; }
    virtual void AddModuleTab(TModule* /*module*/) {}
    virtual void RemoveModuleTab(TModule* /*module*/) {}
    // A tab layout of the one module.
    virtual void SetSingleModuleLayout(TModule* /*module*/) {}
    virtual void ClearSearchMarks() {}
    // Its "Link this view even if inactive" item is checked.
    virtual bool LinksEvenIfInactive() const { return false; }
    virtual void SyncToVerse(int /*verseIndex*/) {}
    // fromElsewhere: the request came from another view.
    virtual void SyncToWord(const QString& /*word*/, bool /*fromElsewhere*/) {}
    virtual TModule* CurrentModule() const { return nullptr; }
    virtual QList<TModule*> TabModules() const { return {}; }
    virtual void SyncTopicsOrder(TModule* /*module*/) {}
    virtual void RefreshTopicsOfModule(TModule* /*module*/) {}
    virtual void RefreshModuleDisplay(TModule* /*module*/) {}
    // Another view wrote the topic: shown here and not changed here since,
    // it is shown as written.
    virtual void ShowSavedTopic(TModule* /*module*/, int /*topicId*/) {}
    virtual void ReloadModuleTopics(TModule* /*module*/) {}
    virtual void ReloadLayoutIfShown(const QString& /*layout*/) {}
    // The day page of the session's plan is drawn again when it shows it.
    virtual void UpdateReadingPlanDay(const TReadingPlanSession& /*session*/) {}
    // The caption of its named tab layout, empty for none.
    virtual QString LayoutCaption() const { return {}; }
    // Runs its print command.
    virtual void Print() {}
    // Custom welcome page: makes it the page's read-only view, after which
    // IsWelcomePage answers true.
    virtual void MarkAsWelcomePage() {}

    // --- Keys and the book formatting toolbar (shortcuts, action binding) ---
    virtual void FocusReferenceBox() {}
    virtual void NewTopic() {}
    virtual void EditTopicTitle() {}
    // Its delete item (the current topic).
    virtual void DeleteClick() {}
    // Its editor, which the main window's editing actions work on; none
    // when it has none.
    virtual TRichViewEdit* Editor() const { return nullptr; }
    // The buttons of its own toolbar get the main window's actions.
    virtual void SetEditActions(QAction* /*cut*/, QAction* /*copy*/, QAction* /*paste*/, QAction* /*selectAll*/,
                                QAction* /*hyperlink*/) {}
    // Its menus find the main window's other editing actions by name (the
    // action, or none when the window has no action of the name).
    using TEditorActionLookup = std::function<QAction*(const QString& name)>;
    virtual void SetEditorActionLookup(TEditorActionLookup /*lookup*/) {}

    // --- Layouts and view infos ---
    // The id of the topic it shows (0: none).
    virtual int CurrentTopicId() const { return 0; }

    // --- Preferences applied, new modules announced --------------------------------
    // Its editor re-reads whether it takes the Tab key.
    virtual void UpdateWantTabs() {}
    virtual void RestartLiveSpelling() {}
    // Rebuilds its virtual tab layout so that it holds the module when its
    // layout takes the module's kind; true when it shows it as a tab now.
    virtual bool RebuildVirtualLayoutFor(TModule* /*module*/) { return false; }
};

class IBibleSearchView : public IShellView {
public:
    virtual void LoadSettings(TTntCustomIniFile& ini, const QString& section) = 0;
    virtual void SaveSettings(TTntCustomIniFile& ini, const QString& section) = 0;

    virtual void SetEvents(const TBibleSearchViewEvents& /*events*/) {}
    // The Bible it searches may have changed.
    virtual void BibleChanged() {}
    // Searches the text (in the Bible, or in its own choice when none).
    virtual void Search(const QString& /*text*/, const TVolumePtr& /*volume*/) {}
    // What it searches: a description of its Bibles and the first one.
    // (Evaluating the choice asks the main window for the current Bible.)
    virtual void GetSearchInfo(QString& /*description*/, TVolumePtr& /*firstVolume*/) {}
    // Its query input takes the focus (keyboard shortcuts).
    virtual void FocusQueryInput() {}
};

class IBookSearchView : public IShellView {
public:
    // The section of its own settings ("tlbx." + its frame name).
    virtual void SetSettingsSection(const QString& section) = 0;
    virtual void LoadSettings(TTntCustomIniFile& ini) = 0;
    virtual void SaveSettings(TTntCustomIniFile& ini) = 0;
    // Runs its search.
    virtual void StartSearch() = 0;

    virtual void SetEvents(const TBookSearchViewEvents& /*events*/) {}
    // Searches the text over the modules of its own choice.
    virtual void SearchFor(const QString& /*text*/) {}
    // Its results go when the module was among those searched.
    virtual void ClearIfModuleSearched(TModule* /*module*/) {}
    // Its query input takes the focus (keyboard shortcuts).
    virtual void FocusQueryInput() {}
};

// Each makes a view whose frame has the given owner.
struct TViewFactories {
    std::function<IBibleView*(QWidget* owner)> BibleView;
    std::function<IBookView*(QWidget* owner)> BookView;
    std::function<IBibleSearchView*(QWidget* owner)> SearchView;
    std::function<IBookSearchView*(QWidget* owner)> BookSearchView;
};

// The process-wide registry; RegisterViewFactories returns the previous one.
TViewFactories RegisterViewFactories(TViewFactories factories);
const TViewFactories& ViewFactories();

// The dockable panels a view keeps inside its own frame (the book view's
// topics): the main window's kind of panel once the program registers its
// maker, the docking layer's plain panel before. The view owns the panel.
using TViewPanelFactory = std::function<TDockablePanel*(QWidget* owner)>;
// Returns the previous maker; an empty one restores the plain panel.
TViewPanelFactory RegisterViewPanelFactory(TViewPanelFactory factory);
TDockablePanel* MakeViewPanel(QWidget* owner);

// The shade laid over a window while the user is asked something about it
// (a book view asked to show a topic its links would refuse): the dock
// guide once the program registers it, nothing before.
struct TWindowShade {
    std::function<void(QWidget* window)> Show;
    std::function<void()> Hide;
};
// Returns the previous one; an empty one restores no shade.
TWindowShade RegisterWindowShade(TWindowShade shade);
void ShadeWindow(QWidget* window);
void UnshadeWindow();
