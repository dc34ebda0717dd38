#pragma once
// The views the main window hosts, as the main window sees them: four small
// interfaces over the Bible view, the book view, the Bible search view and
// the book search view, and the factories that make them. The libraries
// that build the views register their factories (app/ does it at start-up);
// a kind without a factory makes no view.
//
// A view is a frame widget (Frame) that its dockable panel owns; the
// interface object lives exactly as long as that frame (the frame itself
// implements it, or an adapter that the frame owns).

#include "bibleview/BibleViewTypes.h"
#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QList>
#include <QString>
#include <QtCore/qnamespace.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;
class TModule;
class TTntCustomIniFile;
class TVolume;
class TBibleHL;
class TRichViewEdit;
struct TReadingPlanSession;
struct TSearchParams;
class IBibleView;
class IBookView;
class IBibleSearchView;
class IBookSearchView;

// --- Events of the views -------------------------------------------------------------------------
// A view reports through these handlers, which the main window sets when it
// makes the view; an empty handler is not called. The sender comes first.

struct TBibleViewEvents {
    // It shows another passage, Bible or kind of view (vsRef.VerseIndex is
    // the absolute verse index; the volume is none in a parallel view).
    std::function<void(IBibleView*, const TVsRef& vsRef, const TVolumePtr& volume, TViewType viewType)> OnViewChanged;
    std::function<void(IBibleView*, const QString& word)> OnWordClick;
    std::function<void(IBibleView*)> OnActivate;
    std::function<void(IBibleView*, const TVolumePtr&)> OnSetDefaultVolume;
    std::function<void(IBibleView*, const TVolumePtr&)> OnVolumeRenamed;
    std::function<void(IBibleView*)> OnCopyVerse;
    std::function<void(IBibleView*, const TVolumePtr&)> OnVolumeInfo;
    std::function<void(IBibleView*)> OnReorderVolumes;
    std::function<void(IBibleView*)> OnSelectionChanged;
    std::function<void(IBibleView*)> OnChapterContentChanged;
    std::function<void(IBibleView*, TModule* module, int topicId, const std::string& anchor)> OnBookTopic;
    std::function<void(IBibleView*, bool show, const TVolumePtr& volume, TViewType viewType)> OnNewWindow;
    std::function<void(IBibleView*)> OnCloseView;
    std::function<void(IBibleView*, const QString& text, const TVolumePtr& volume)> OnSearch;
    std::function<void(IBibleView*, QString& description, TVolumePtr& firstVolume)> OnSearchInfo;
    // handled starts false; left false, the view shows the link itself.
    std::function<void(IBibleView*, TBCV bcv, const TVolumePtr& volume, bool& handled)> OnVerseLink;
    std::function<QList<IBibleView*>(IBibleView*)> OnGetAllBibleViews;
    // Its verse list changed a list (action, list id, title).
    std::function<void(IBibleView*, TVerseListAction action, int listId, const QString& title)> OnListChanged;
    // The reading of a plan shown in it was marked done.
    std::function<void(IBibleView*, const TReadingPlanSession& session)> OnReadingDone;
};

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

class IShellView {
public:
    virtual ~IShellView() = default;
    virtual QWidget* Frame() = 0;
    // The number the main window gave it (its tag, or its view number).
    virtual void SetViewNumber(int number) = 0;
};

// The Bible view (its adapter).
class IBibleView : public IShellView {
public:
    virtual void LoadState(TTntCustomIniFile& ini, const QString& section) = 0;
    virtual void SaveState(TTntCustomIniFile& ini, const QString& section) = 0;
    // The id other views link to it by; restored by LoadState.
    virtual QString Id() const = 0;
    virtual void SetId(const QString& id) = 0;
    // The views it synchronises with.
    virtual QList<IBibleView*> LinkedViews() const = 0;
    virtual void AddLinkedView(IBibleView* view) = 0;
    virtual void RemoveLinkedView(IBibleView* view) = 0;
    // Its linking is switched on.
    virtual bool LinkingOn() const = 0;
    // Its "Synchronize with" action.
    virtual void SetSyncEnabled(bool enabled) = 0;
    virtual void SetSyncChecked(bool checked) = 0;
    // Its published Active.
    virtual void SetActive(bool active) = 0;
    virtual bool Active() const { return false; }
    // Its verse list agrees to be closed (saved or not).
    virtual bool AskToSave() = 0;
    // Shows the chapter of the absolute verse index with the verse in view.
    virtual void GoToVerse(int /*verseIndex*/) {}
    // The Bible it shows (the reference box reads its book names, the Bible
    // tree hovers and drags its verses); none when it has none.
    virtual std::shared_ptr<TVolume> Volume() const { return nullptr; }

    // --- Events, navigation and what the main window tells it ---------------------
    virtual void SetEvents(const TBibleViewEvents& /*events*/) {}
    // Its "Synchronize with" submenu, or none.
    virtual QMenu* SyncMenu() const { return nullptr; }
    // Marked as a verse target: passages shown through the verse targets go to it.
    virtual bool IsVerseTarget() const { return false; }
    virtual TViewType ViewType() const { return TViewType::vtSingle; }
    virtual int VerseAbsolute() const { return 0; }
    // Marks the verse when it is in the shown chapter, else shows it; the
    // view then reports its view change.
    virtual void SetVerseAbsolute(int /*verseIndex*/) {}
    // The references in its current mode.
    virtual void ShowReference(const TVsRefArray& /*refs*/) {}
    // The passage in one Bible.
    virtual void ShowChapter(const TVsRefArray& /*refs*/, const TVolumePtr& /*volume*/) {}
    virtual void ShowParallel(const TVsRefArray& /*refs*/, const TVolumes& /*volumes*/, const QString& /*text*/) {}
    virtual void ShowVerseAbsolute(int /*verseIndex*/) {}
    virtual void ShowVerseInVolume(int /*verseIndex*/, const TVolumePtr& /*volume*/) {}
    // Its tab Bibles, its parallel ones, its current and its default Bible.
    virtual void GetVolumes(TVolumes& /*tabs*/, TVolumes& /*parallel*/, TVolumePtr& /*current*/,
                            TVolumePtr& /*defaultVolume*/) const {}
    // The reading of a plan shown with its passage.
    virtual void SetReadingPlanSession(const TReadingPlanSession& /*session*/) {}
    // Takes the session when one of its passages touches the shown chapter.
    virtual void TakeReadingPlanSession(const TReadingPlanSession& /*session*/) {}
    virtual bool ShowsUserFormatting() const { return false; }
    virtual void SetDefaultVolume(const TVolumePtr& /*volume*/) {}
    virtual void UpdateVolumeTabCaption(const TVolumePtr& /*volume*/) {}
    virtual void BuildTabBar(const TVolumes& /*volumes*/, const TVolumePtr& /*defaultVolume*/) {}
    virtual void DropMissingVolumes() {}
    // Re-renders when it shows the same kind, chapter and Bible as the other.
    virtual void RefreshIfSamePassage(IBibleView* /*other*/) {}
    // Re-renders when it shows the Bible (main or parallel).
    virtual void RefreshIfShowsVolume(const TVolumePtr& /*volume*/) {}
    virtual void RefreshView() {}
    virtual void ApplyColors() {}
    // A module changed or went away.
    virtual void ModuleChanged(TModule* /*module*/) {}
    // A commentary entry of the range changed.
    virtual void RefreshIfUserLayerChanged(TModule* /*module*/, const TBCVR& /*range*/) {}
    virtual void AddVersesToList(const std::vector<std::uint32_t>& /*verses*/, const TVolumes& /*volumes*/) {}
    // Another view's verse list changed a list (action, list id, title).
    virtual void ApplyListChange(TVerseListAction /*action*/, int /*listId*/, const QString& /*title*/) {}
    // Runs its print command.
    virtual void Print() {}
    // Brings its current verse into view (after the window got its size).
    virtual void ScrollToCurrentVerse() {}
    // Renews the texts of its tabs (after a change of language).
    virtual void UpdateTabTexts() {}

    // --- Keys and the user's formatting (hot keys, shortcuts, formatting commands) ---
    // Its reader's key handler gets the key (a Qt::Key) with the modifiers.
    virtual void ReaderKeyDown(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) {}
    // Its own reference box takes the focus.
    virtual void FocusReferenceBox() {}
    // The selection when it lies inside one verse: the absolute verse index,
    // its start and length in characters of the verse's text.
    virtual bool GetSelectionInVerse(int& /*verseIndex*/, int& /*start*/, int& /*length*/) { return false; }
    // Shows or hides the user's formatting ("dbv.show.fmt").
    virtual void SetShowUserFormatting(bool /*show*/) {}
    // The highlights file its user formatting comes from, or none.
    virtual TBibleHL* Highlights() const { return nullptr; }
    // --- Main-window commands (copy verses, Tools menu) ---------------------------
    // The selected range; First 0 when nothing is selected.
    virtual TBCVR SelectedRange() const { return {}; }
    // Its "Bible view options" action, or none.
    virtual QAction* OptionsAction() const { return nullptr; }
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
    virtual void GetSearchInfo(QString& /*description*/, TVolumePtr& /*firstVolume*/) const {}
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
