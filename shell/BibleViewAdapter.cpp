/*
 * Turns the main window's IBibleView calls into calls on one TfmBibleView, checking verse numbers,
 * empty references and null volumes where a rule applies before the view is reached. Another view
 * passed in is unwrapped through its Frame, and views handed back are wrapped by finding their
 * adapter with Of. In the other direction SetEvents puts relaying lambdas on the view's events,
 * while a finished reading arrives through a small bridge object. Both relay paths stay silent
 * until SetEvents has stored the handlers.
 */
#include "shell/BibleViewAdapter.h"

#include "bibleview/BibleViewShell.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QMenu>

// The view's calls to its host, passed on as the adapter's events.
class TBibleViewAdapter::TShellBridge final : public IBibleViewShell {
public:
    explicit TShellBridge(TBibleViewAdapter& adapter) : FAdapter(adapter) {}
    // Looks the handler up at the time of the call, so a later SetEvents takes effect without
    // touching the bridge.
    void ReadingDone(const TReadingPlanSession& session, TfmBibleView*) override {
        if (FAdapter.FEvents.OnReadingDone)
            FAdapter.FEvents.OnReadingDone(&FAdapter, session);
    }

private:
    TBibleViewAdapter& FAdapter;
};

// Making the view the QObject parent ties the lifetimes together and is also what lets Of find the
// adapter. The bridge only stores the reference to the half-built adapter; the view gets a plain
// pointer to it, and FShell keeps the ownership.
TBibleViewAdapter::TBibleViewAdapter(TfmBibleView& view)
    : QObject(&view), FView(view), FShell(std::make_unique<TShellBridge>(*this)) {
    setObjectName(QStringLiteral("BibleViewAdapter"));
    FView.Shell = FShell.get();
}

// Dies with the view (its child), which calls its host no more then.
TBibleViewAdapter::~TBibleViewAdapter() = default;

TBibleViewAdapter* TBibleViewAdapter::Of(const TfmBibleView* view) {
    // The empty name matches children by type alone. Looking at direct children only keeps the
    // adapter of a view nested deeper from being returned for this one.
    return view ? view->findChild<TBibleViewAdapter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QAction* TBibleViewAdapter::SyncAction() const {
    return FView.SyncAction();
}

QMenu* TBibleViewAdapter::SyncMenu() const {
    return FView.SyncMenu();
}

QAction* TBibleViewAdapter::VerseTargetAction() const {
    return FView.VerseTargetAction();
}

QWidget* TBibleViewAdapter::Frame() {
    return &FView;
}

void TBibleViewAdapter::LoadState(TTntCustomIniFile& ini, const QString& section) {
    FView.LoadState(ini, section);
}

void TBibleViewAdapter::SaveState(TTntCustomIniFile& ini, const QString& section) {
    FView.SaveState(ini, section);
}

QString TBibleViewAdapter::Id() const {
    return FView.UniqueViewId();
}

void TBibleViewAdapter::SetId(const QString& id) {
    FView.SetUniqueViewId(id);
}

// A linked view without an adapter has no IBibleView to stand for it and is left out, so the
// result can be shorter than the view's own list.
QList<IBibleView*> TBibleViewAdapter::LinkedViews() const {
    QList<IBibleView*> views;
    for (TfmBibleView* linked : FView.LinkedViews())
        if (TBibleViewAdapter* adapter = Of(linked))
            views << adapter;
    return views;
}

void TBibleViewAdapter::RemoveLinkedView(IBibleView* view) {
    // Null, or a view whose frame is another kind of widget, gives a null frame and the call does
    // nothing.
    if (auto* frame = view ? qobject_cast<TfmBibleView*>(view->Frame()) : nullptr)
        FView.RemoveLinkedView(frame);
}

void TBibleViewAdapter::AddLinkedView(IBibleView* view) {
    if (auto* frame = view ? qobject_cast<TfmBibleView*>(view->Frame()) : nullptr)
        FView.AddLinkedView(frame);
}

// The tick of the sync action is the linking state itself; no copy is kept here. Disabling the
// action through SetSyncEnabled leaves the tick alone, so linking can be on while the action is
// greyed out.
bool TBibleViewAdapter::LinkingOn() const {
    return FView.SyncAction()->isChecked();
}

void TBibleViewAdapter::SetSyncEnabled(bool enabled) {
    FView.SyncAction()->setEnabled(enabled);
}

void TBibleViewAdapter::SetSyncChecked(bool checked) {
    // On a real change of state this emits the action's toggled signal but not triggered, as
    // setChecked does for any checkable action.
    FView.SyncAction()->setChecked(checked);
}

void TBibleViewAdapter::SetActive(bool active) {
    FView.SetActive(active);
}

bool TBibleViewAdapter::Active() const {
    return FView.Active();
}

bool TBibleViewAdapter::AskToSave() {
    IVerseListFrame* list = FView.VerseList();
    // With no verse list there is nothing to save, so the answer is true and the caller may go on.
    return !list || list->AskToSave();
}

void TBibleViewAdapter::GoToVerse(int verseIndex) {
    // Verse indexes are absolute and start at 1, so 0 and BibleVerseCount + 1 are both ignored.
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        return;
    // A single view with no current volume has no Bible to move within, so the verse's chapter is
    // opened in the default one. Without a default the call ends with nothing shown.
    if (FView.ViewType() == TViewType::vtSingle && !FView.CurrentVolume()) {
        if (TVolumePtr volume = FView.DefaultVolume())
            FView.ShowChapter(VerseIndexToVsRefArray(verseIndex), volume, false);
        return;
    }
    FView.ShowVerseAbsolute(verseIndex);
}

std::shared_ptr<TVolume> TBibleViewAdapter::Volume() const {
    return FView.CurrentVolume() ? FView.CurrentVolume() : FView.DefaultVolume();
}

// Argument types are deduced from each view event, so one template serves handlers of different
// signatures; the view's own pointer is dropped and the remaining arguments are forwarded.
template <class ViewEvent, class Handler>
void TBibleViewAdapter::Relay(ViewEvent& event, const Handler& handler) {
    // The view's event reaches the handler with the adapter as sender; a
    // handler the host leaves empty leaves the event unset.
    if (!handler) {
        // Clearing matters when SetEvents runs again with this handler now empty: the lambda from
        // the earlier call would otherwise stay on the view.
        event = nullptr;
        return;
    }
    // The lambda holds its own copy of the handler, so changing FEvents alone would not alter what
    // the view calls.
    event = [this, handler](TfmBibleView*, auto&&... args) { handler(this, std::forward<decltype(args)>(args)...); };
}

void TBibleViewAdapter::SetEvents(const TBibleViewEvents& events) {
    // Stored first because the relays below are made from this copy, and because the reading-done
    // and all-views events read it again when they fire.
    FEvents = events;
    TfmBibleView& v = FView;
    Relay(v.OnViewChanged, FEvents.OnViewChanged);
    Relay(v.OnWordClick, FEvents.OnWordClick);
    Relay(v.OnActivate, FEvents.OnActivate);
    Relay(v.OnSetDefaultVolume, FEvents.OnSetDefaultVolume);
    Relay(v.OnVolumeRenamed, FEvents.OnVolumeRenamed);
    Relay(v.OnCopyVerse, FEvents.OnCopyVerse);
    Relay(v.OnVolumeInfo, FEvents.OnVolumeInfo);
    Relay(v.OnReorderVolumes, FEvents.OnReorderVolumes);
    Relay(v.OnSelectionChanged, FEvents.OnSelectionChanged);
    Relay(v.OnChapterContentChanged, FEvents.OnChapterContentChanged);
    Relay(v.OnBookTopic, FEvents.OnBookTopic);
    Relay(v.OnNewWindow, FEvents.OnNewWindow);
    Relay(v.OnCloseView, FEvents.OnCloseView);
    Relay(v.OnSearch, FEvents.OnSearch);
    Relay(v.OnSearchInfo, FEvents.OnSearchInfo);
    Relay(v.OnVerseLink, FEvents.OnVerseLink);
    Relay(v.OnListChanged, FEvents.OnListChanged);
    v.OnGetAllBibleViews = nullptr;
    // This event can't use Relay: the host returns IBibleView pointers, while the view wants its
    // own frame type filled into a list.
    if (FEvents.OnGetAllBibleViews)
        v.OnGetAllBibleViews = [this](TfmBibleView*, TfmBibleViews& views) {
            // The host's answer replaces whatever the list held. Views whose frame is no
            // TfmBibleView are dropped, so a host with three views, one of another kind, yields
            // two.
            views.clear();
            for (IBibleView* view : FEvents.OnGetAllBibleViews(this))
                if (auto* frame = qobject_cast<TfmBibleView*>(view->Frame()))
                    views.push_back(frame);
        };
}

bool TBibleViewAdapter::IsVerseTarget() const {
    return FView.VerseTargetAction()->isChecked();
}

TViewType TBibleViewAdapter::ViewType() const {
    return FView.ViewType();
}

int TBibleViewAdapter::VerseAbsolute() const {
    return FView.VerseAbsolute();
}

void TBibleViewAdapter::SetVerseAbsolute(int verseIndex) {
    FView.SetVerseAbsolute(verseIndex);
}

void TBibleViewAdapter::ShowReference(const TVsRefArray& refs) {
    if (refs.empty())
        return;
    // Same fallback as in GoToVerse, but it keeps the whole set of references instead of one
    // verse.
    if (FView.ViewType() == TViewType::vtSingle && !FView.CurrentVolume()) {
        if (TVolumePtr volume = FView.DefaultVolume())
            FView.ShowChapter(refs, volume, false);
        return;
    }
    FView.ShowReference(refs);
}

void TBibleViewAdapter::ShowChapter(const TVsRefArray& refs, const TVolumePtr& volume) {
    if (!refs.empty() && volume)
        FView.ShowChapter(refs, volume, false);
}

void TBibleViewAdapter::ShowParallel(const TVsRefArray& refs, const TVolumes& volumes, const QString& text) {
    // Only the references are checked; the volumes go on as given, even when the list is empty.
    if (!refs.empty())
        FView.ShowParallel(refs, volumes, text, false);
}

void TBibleViewAdapter::ShowVerseAbsolute(int verseIndex) {
    // Shares GoToVerse so that the range check and the default Bible apply here as well.
    GoToVerse(verseIndex);
}

void TBibleViewAdapter::ShowVerseInVolume(int verseIndex, const TVolumePtr& volume) {
    // The volume is named by the caller, so there is no fallback: a null one or an index outside 1
    // to BibleVerseCount changes nothing.
    if (verseIndex >= 1 && verseIndex <= BibleVerseCount && volume)
        FView.ShowVerseInVolume(verseIndex, volume);
}

void TBibleViewAdapter::GetVolumes(TVolumes& tabs, TVolumes& parallel, TVolumePtr& current,
                                   TVolumePtr& defaultVolume) const {
    GetBibleViewVolumes(FView, tabs, parallel, current, defaultVolume);
}

void TBibleViewAdapter::SetReadingPlanSession(const TReadingPlanSession& session) {
    // Plain assignment to the view's field, unlike TakeReadingPlanSession, which goes through the
    // view's own method.
    FView.ReadingPlanSession = session;
}

void TBibleViewAdapter::TakeReadingPlanSession(const TReadingPlanSession& session) {
    FView.TakeReadingPlanSession(session);
}

void TBibleViewAdapter::ModuleChanged(TModule* module) {
    FView.ModuleChanged(module);
}

void TBibleViewAdapter::UpdateTabTexts() {
    FView.UpdateTabTexts();
}

void TBibleViewAdapter::SetDefaultVolume(const TVolumePtr& volume) {
    FView.SetDefaultVolume(volume);
}

void TBibleViewAdapter::BuildTabBar(const TVolumes& volumes, const TVolumePtr& defaultVolume) {
    FView.BuildTabBar(volumes, defaultVolume);
}

void TBibleViewAdapter::DropMissingVolumes() {
    FView.DropMissingVolumes();
}

void TBibleViewAdapter::RefreshIfSamePassage(IBibleView* other) {
    if (auto* frame = other ? qobject_cast<TfmBibleView*>(other->Frame()) : nullptr)
        FView.RefreshIfSamePassage(*frame);
}

void TBibleViewAdapter::RefreshIfShowsVolume(const TVolumePtr& volume) {
    FView.RefreshIfShowsVolume(volume);
}

void TBibleViewAdapter::RefreshView() {
    FView.RefreshView();
}

void TBibleViewAdapter::ApplyColors() {
    FView.ApplyColors();
}

void TBibleViewAdapter::RefreshIfUserLayerChanged(TModule* module, const TBCVR& range) {
    // A changed user layer reaches the view through its commentary check, with the module and
    // verse range unchanged.
    FView.RefreshIfCommentaryChanged(module, range);
}

void TBibleViewAdapter::UpdateVolumeTabCaption(const TVolumePtr& volume) {
    FView.UpdateVolumeTabCaption(volume);
}

void TBibleViewAdapter::ApplyListChange(TVerseListAction action, int listId, const QString& title) {
    FView.ApplyListChange(action, listId, title);
}

void TBibleViewAdapter::AddVersesToList(const std::vector<std::uint32_t>& verses, const TVolumes& volumes) {
    FView.AddVersesToList(verses, volumes);
}

void TBibleViewAdapter::Print() {
    // Triggers the view's own print action, so printing from the main window takes the same route
    // as the view's command.
    FView.PrintAction()->trigger();
}

void TBibleViewAdapter::ScrollToCurrentVerse() {
    FView.ScrollToCurrentVerse();
}

// --- Keys and the user's formatting ----------------------------------------------------------

void TBibleViewAdapter::ReaderKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    FView.readerKeyDown(key, modifiers);
}

bool TBibleViewAdapter::GetSelectionInVerse(int& verseIndex, int& start, int& length) {
    return FView.GetSelectionInVerse(verseIndex, start, length);
}

bool TBibleViewAdapter::ShowsUserFormatting() const {
    return FView.GetShowUserFormatting();
}

void TBibleViewAdapter::SetShowUserFormatting(bool show) {
    FView.SetShowUserFormatting(show);
}

TBibleHL* TBibleViewAdapter::Highlights() const {
    const TUserDataManager* manager = UserDataManager();
    // The count is tested before index 0 is asked for; with no manager or no highlight file the
    // result is null, which callers must expect.
    return manager && manager->GetHighlightsCount() > 0 ? manager->GetHighlights(0) : nullptr;
}

IBibleView* MakeBibleView(QWidget* owner) {
    auto* view = new TfmBibleView(owner);
    // The tabs are built before the adapter exists, so events raised meanwhile reach no host.
    // Without a volume manager the view starts with no tabs built here.
    if (TVolumeManager* manager = VolumeManager())
        view->BuildTabBar(manager->Volumes(), manager->DefaultVolume());
    // The adapter becomes the view's child, so the caller must not delete the returned pointer
    // separately; deleting the view removes both.
    return new TBibleViewAdapter(*view);
}

void RegisterBibleViewFactory() {
    // Starts from the registered set and replaces one member; registering a fresh set would lose
    // the other factories.
    TViewFactories factories = ViewFactories();
    factories.BibleView = MakeBibleView;
    RegisterViewFactories(factories);
}

TBCVR TBibleViewAdapter::SelectedRange() const { return FView.GetSelectedRange(); }
