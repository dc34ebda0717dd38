#pragma once
// The Bible view as the main window sees it, and the events it reports to
// the window. TfmBibleView implements it; the main window's tests stand in
// for it with fakes, so everything past the first block has an empty
// default.

#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewTypes.h"
#include "bibleview/IShellView.h"
#include "foundation/base/ovColors.h"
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
class QMenu;
class TBibleHL;
class TModule;
class TRichView;
class TTntCustomIniFile;
class TVolume;
struct TReadingPlanSession;
class IBibleView;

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
    // "Copy verses..." from the view's menu, with the verse the menu was
    // opened on (0: none).
    std::function<void(IBibleView*, int verse)> OnCopyVerse;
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
    // The reading of a plan shown in it was marked done; reported before the
    // view lets the session go.
    std::function<void(IBibleView*, const TReadingPlanSession& session)> OnReadingDone;
};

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
    // Re-renders what it shows; no change of place is told.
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
    // Renews the texts of its tabs (after a change of language) and tells
    // its place again, named in the new language.
    virtual void UpdateTabTexts() {}

    // --- Keys and the user's formatting (hot keys, shortcuts, formatting commands) ---
    // Its reader's key handler gets the key (a Qt::Key) with the modifiers.
    virtual void ReaderKeyDown(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) {}
    // Its own reference box takes the focus.
    virtual void FocusReferenceBox() {}
    // The selection when it lies inside one verse: the absolute verse index,
    // its start and length in characters of the verse's text.
    virtual bool GetSelectionInVerse(int& /*verseIndex*/, int& /*start*/, int& /*length*/) { return false; }
    // The selection as ranges of the verses it takes in, in order: the first
    // from where it starts, each later verse from the start of its text.
    virtual std::vector<BibleViewRules::TVerseSelection> GetSelectionInVerses() {
        int verse = 0, start = 0, length = 0;
        if (!GetSelectionInVerse(verse, start, length))
            return {};
        return {BibleViewRules::TVerseSelection{verse, start, length}};
    }
    // Shows or hides the user's formatting ("dbv.show.fmt").
    virtual void SetShowUserFormatting(bool /*show*/) {}
    // The highlights file its user formatting comes from, or none.
    virtual TBibleHL* Highlights() const { return nullptr; }
    // --- The shared hover pop-up -------------------------------------------------
    // The colour of its reader, which the pop-up takes for Bible text.
    virtual TColor ReaderColor() const { return RGB(255, 255, 255); }
    // A link clicked in the pop-up's reader, for content that set no link
    // handler of its own.
    virtual void readerJump(TRichView* /*sender*/, int /*id*/) {}
    // --- Main-window commands (copy verses, Tools menu) ---------------------------
    // The selected range; First 0 when nothing is selected.
    virtual TBCVR SelectedRange() const { return {}; }
    // Its "Bible view options" action, or none.
    virtual QAction* OptionsAction() const { return nullptr; }
};

// A Bible view over the volume manager's Bibles with the manager's default
// Bible, its frame owned by the owner: the main window's Bible-view factory.
IBibleView* MakeBibleView(QWidget* owner);
