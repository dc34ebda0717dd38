// Topic routing and the fan-outs of the book and search views: which book
// view shows a topic asked for anywhere, the book view's look-up, the
// views' events wired to the main window, what a changed or removed module
// means to every view, and cloning book and search views.

#include "shell/uMainReaderForm.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/rules/ReaderNavRules.h"
#include "shell/views/uFrmDockGuide.h"
#include "store/TModule.h"
#include "store/TReadingPlan.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>

namespace {

// Decides which book view shows a topic, spreads module and layout changes over the views, and
// clones views through the settings. The wiring methods fill a structure of handlers and give it
// to a view, so requests from the views come back here as calls on the main window. Topic requests
// and look-ups try the open views in a fixed order and, when none shows the topic, end in one
// shared offer to add a tab or make a new view. FViews supplies the open and active views
// throughout, and FSettings carries a view's state to its clone.
const QString Prefix = QStringLiteral("tlbx.");

// The dock guide over a view's panel while a question points at it, hidden
// again whatever the answer.
class TGuideOver {
public:
    // Uses the frame itself when the view has no dockable panel, and converts to screen
    // coordinates because the guide is not a child of the view.
    explicit TGuideOver(QWidget* frame) {
        QWidget* shown = TViewHost::PanelOf(frame);
        if (!shown)
            shown = frame;
        TfrmDockGuide::Instance()->ShowAt(QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()));
    }
    // Asks for an existing guide only, so that hiding never creates one.
    ~TGuideOver() {
        if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
            guide->HideGuide();
    }
    // A copy would hide the guide in its destructor while the question of the first object is
    // still open.
    TGuideOver(const TGuideOver&) = delete;
    TGuideOver& operator=(const TGuideOver&) = delete;
};

// The first view other than the requester that can take more tabs, else
// the active view when it can.
IBookView* OtherTakingTabs(const QList<IBookView*>& views, const IShellView* requester, IBookView* active) {
    // A requester that is not a book view matches none of these, so then each book view is a
    // candidate; the same holds for a null requester.
    for (IBookView* view : views)
        if (view != requester && view->CanAddModuleTabs())
            return view;
    // This may be the requester itself: when it is active and no other view has room, its own tabs
    // are the last resort.
    return active && active->CanAddModuleTabs() ? active : nullptr;
}

// Puts the module's title into the message. An answer other than yes, such as closing the box,
// counts as no.
bool AskYes(const char* key, const TModule* module) {
    const QString text = FormatMessage(GetMessageText(key), {module->Title()});
    return AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

} // namespace

// --- DisplayTopic -------------------------------------------------------------------------------

void TMainReaderForm::DisplayTopic(IShellView* requester, TModule* module, const TSearchParams* params,
                                   const QString& anchor, int topicId) {
    // A request without a module is how a caller clears the search marks; it touches the active
    // view only and opens none.
    if (!module) {
        if (FViews->ActiveBookView())
            FViews->ActiveBookView()->ClearSearchMarks();
        return;
    }
    if (!FViews->ActiveBookView())
        FViews->NewBookView(QString(), true);
    IBookView* active = FViews->ActiveBookView();
    if (!active)
        return;
    // Runs one attempt with the request's fixed topic, parameters and anchor; only the ask and
    // force flags change from round to round. A true result ends the whole search, so the order of
    // the rounds below is the order of preference.
    const auto show = [&](IBookView* view, bool ask, bool force) {
        return view->ShowTopic(module, topicId, ask, force, params, anchor);
    };
    const QList<IBookView*> views = FViews->BookViews();
    // The cast gives null for a null requester as well, which then counts as not coming from a
    // Bible view.
    const bool fromBible = dynamic_cast<IBibleView*>(requester) != nullptr;

    // First come the unforced rounds, the active view and then the others, so a view that accepts
    // the topic without force wins over one that would have to be forced.
    if (show(active, false, false))
        return;
    for (IBookView* view : views)
        if (view != active && show(view, false, false))
            return;
    // Then come the forced rounds for views linked to the module. IsLinkedModule gets true for the
    // active view and false for the others, so the two tests are not interchangeable.
    if (active->IsLinkedModule(module, true) && show(active, false, true))
        return;
    for (IBookView* view : views)
        if (view != active && view->IsLinkedModule(module, false) && show(view, false, true))
            return;
    // From here views are forced without a link, and the order turns round: the others come before
    // the active view, which keeps its content as long as another view can show the topic. The ask
    // flag is set only for requests from a Bible view.
    for (IBookView* view : views)
        if (view != active && show(view, fromBible, true))
            return;
    if (show(active, fromBible, true))
        return;

    IBookView* target = nullptr;
    // Requests from a Bible or book search view prefer the active book view and then the first
    // with room. A request from a book view avoids its requester: if A asks while A is active and
    // B has room, the tab is offered in B; with A alone, it is offered in A.
    if (fromBible || dynamic_cast<IBookSearchView*>(requester)) {
        if (active->CanAddModuleTabs())
            target = active;
        else
            for (IBookView* view : views)
                if (view->CanAddModuleTabs()) {
                    target = view;
                    break;
                }
    } else {
        target = OtherTakingTabs(views, requester, active);
    }
    // The user has agreed by the time show runs, so it forces the topic without asking again. A
    // null target leads to the offer of a new view.
    OfferModule(target, module, [&](IBookView* view) { return show(view, false, true); });
}

// Finds a view for a looked-up word. useThisView only moves the requester in the order: it is
// tried first when set and last when not, never twice, and the other views come in between.
void TMainReaderForm::BookViewLookup(IBookView* requester, TModule* module, int topicId, const QString& text,
                                     bool useThisView) {
    if (!module)
        return;
    const QList<IBookView*> views = FViews->BookViews();
    const auto showAndFollow = [&](IBookView* view) {
        if (!view->ShowTopic(module, topicId, false, true, nullptr, QString()))
            return false;
        // Follows the word only after the topic was shown. The second argument is true for a view
        // other than the requester, so the view where the look-up began is told apart.
        view->SyncToWord(text, view != requester);
        return true;
    };
    if (useThisView && requester && showAndFollow(requester))
        return;
    for (IBookView* view : views)
        if (view != requester && showAndFollow(view))
            return;
    if (!useThisView && requester && showAndFollow(requester))
        return;

    // With useThisView the tab is offered in the active view, which need not be the requester. If
    // that view has no room, the choice falls back to another view that does.
    IBookView* active = FViews->ActiveBookView();
    IBookView* const target = useThisView && active && active->CanAddModuleTabs()
                                  ? active
                                  : OtherTakingTabs(views, requester, active);
    OfferModule(target, module, showAndFollow);
}

// Last step of both searches. A given target is offered a tab and a null one leads to the offer of
// a new view; declining the first does not bring up the second.
void TMainReaderForm::OfferModule(IBookView* target, TModule* module, const std::function<bool(IBookView*)>& show) {
    if (target) {
        bool add = false;
        {
            // The inner block ends the guide's life as soon as the question is answered, so it is
            // hidden before the new tab changes the view.
            TGuideOver guide(target->Frame());
            add = AskYes("rc_display_topic_no_view", module);
        }
        if (add) {
            // The tab has to exist before show runs, because earlier attempts on the open views
            // found no place for the module. The result of show is not used; there is no further
            // fallback.
            target->AddModuleTab(module);
            show(target);
        }
        return;
    }
    if (!AskYes("rc_display_topic_no_view_create", module))
        return;
    if (IBookView* made = FViews->NewBookView(QString(), true)) {
        // The new view gets a layout with just this module before the topic is shown in it.
        made->SetSingleModuleLayout(module);
        show(made);
    }
}

// --- Fan-outs -----------------------------------------------------------------------------------

void TMainReaderForm::ModuleRemoved(TModule* module) {
    // Tells the Bible views, the book search views and the book views, in that order. The book
    // view that reported the removal is not skipped, so its own tab goes by the same call. The
    // module is not deleted here.
    for (IBibleView* view : FViews->BibleViews())
        view->ModuleChanged(module);
    for (IBookSearchView* view : FViews->BookSearchViews())
        view->ClearIfModuleSearched(module);
    for (IBookView* view : FViews->BookViews())
        view->RemoveModuleTab(module);
}

// The sender is left out because it reported the layout itself. The settings file is updated once,
// after the other views have reloaded.
void TMainReaderForm::BookLayoutChanged(IBookView* sender, const QString& layout) {
    for (IBookView* view : FViews->BookViews())
        if (view != sender)
            view->ReloadLayoutIfShown(layout);
    FSettings.UpdateFile();
}

// Only a view's current module counts as use. A module that merely sits in a background tab is
// unloaded too.
void TMainReaderForm::ReleaseModuleIfUnused(TModule* module) {
    if (!module)
        return;
    for (IBookView* view : FViews->BookViews())
        if (view->CurrentModule() == module)
            return;
    module->UnloadTopics();
}

// --- Wiring -----------------------------------------------------------------------------------

void TMainReaderForm::WireBookView(IBookView* view) {
    // The handlers capture the main window, so it must outlive their use by the view. Parameters a
    // handler does not need are left unnamed.
    TBookViewEvents events;
    events.OnShowVerses = [this](IBookView*, const TVsRefArray& refs, const TReadingPlanSession* session,
                                 const TVolumePtr& volume) { GoToReference(refs, true, session, volume); };
    events.OnVerseChanged = [this](IBookView*, const TBCVR& range) {
        if (stBarCmt)
            stBarCmt->setText(ReaderNav::VerseStatusText(range));
    };
    events.OnWordChanged = [this](IBookView*, const QString& text) {
        // After a language change the last text is shown again in the new words.
        const QString shown = text == QLatin1String("_LANG_CHANGE_") ? FLastWordStatus : text;
        // One text is kept for all book views, so a language change repeats the last word reported
        // by whichever view spoke last. It is stored even when there is no status label. After
        // "grace", the marker _LANG_CHANGE_ leaves "grace" stored and only words the label anew.
        FLastWordStatus = shown;
        if (stBarDct)
            stBarDct->setText(ReaderNav::WordStatusText(shown));
    };
    events.OnNewWindow = [this](IBookView* sender) { CloneBookView(sender); };
    events.OnTopicsOrderChanged = [this](IBookView* sender, TModule* module) {
        // A view is told when the module is current or merely in one of its tabs; the sender
        // already has the new order.
        for (IBookView* other : FViews->BookViews())
            if (other != sender && (other->CurrentModule() == module || other->TabModules().contains(module)))
                other->SyncTopicsOrder(module);
    };
    // Unloads the module just left, unless another view still has it current. The sender is not
    // counted, unlike in ReleaseModuleIfUnused, which looks at each book view. The old module may
    // be null, and the actions are bound again either way.
    events.OnModuleSwitched = [this](IBookView* sender, TModule* oldModule) {
        bool shownElsewhere = false;
        for (IBookView* other : FViews->BookViews())
            shownElsewhere = shownElsewhere || (other != sender && other->CurrentModule() == oldModule);
        if (oldModule && !shownElsewhere)
            oldModule->UnloadTopics();
        PostBindBookViewActions(true);
    };
    events.OnGetBibleContext = [this](IBookView*, TVolumePtr& volume, QString& section) {
        volume = CurrentVolume();
        section = GetActiveBibleViewSection();
    };
    events.OnCloseRequest = [](IBookView* sender) { TViewHost::ClosePanelOf(sender->Frame()); };
    events.OnFind = [this](IBookView*, const QString& text, TModule*) {
        // A search view made here gets a round of event processing first, so work already queued
        // for it runs before the search text arrives. The active view is checked again below
        // because creation may have given none.
        if (FViews->BookSearchViews().isEmpty()) {
            FViews->NewBookSearchView(QString(), true);
            QCoreApplication::processEvents();
        }
        if (FViews->MaximizedPanel())
            FViews->MaximizeView(*FViews->MaximizedPanel());
        if (FViews->ActiveBookSearchView())
            FViews->ActiveBookSearchView()->SearchFor(text);
    };
    events.OnFindInBible = [this](IBookView*, const QString& text) {
        if (FViews->SearchViews().isEmpty())
            FViews->NewSearchView(QString(), true);
        if (FViews->MaximizedPanel())
            FViews->MaximizeView(*FViews->MaximizedPanel());
        if (FViews->ActiveSearchView())
            FViews->ActiveSearchView()->Search(text, nullptr);
    };
    events.OnLookup = [this](IBookView* sender, TModule* module, int topicId, const QString& text, bool useThis) {
        BookViewLookup(sender, module, topicId, text, useThis);
    };
    events.OnTopicChanged = [this](IBookView* sender, TModule* module, const QString& topicTitle) {
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(sender->Frame());
        if (!panel)
            return;
        // The view's number is the last part of its frame's object name after an underscore: a
        // name ending in _12 gives 12, and a last part that is not a number gives 0. The module
        // may be null, in which case an empty abbreviation is passed.
        const QString caption =
            ReaderNav::BookViewCaption(sender->Frame()->objectName().section(u'_', -1).toInt(), sender->LayoutCaption(), module != nullptr,
                                       module ? module->Abbreviation() : QString(), topicTitle);
        panel->SetCaption(caption);
        sender->Frame()->setToolTip(caption);
    };
    events.OnOpenTopicElsewhere = [this](IBookView* sender, TModule* module, const QString& topicId,
                                         const QString& anchor) {
        // The topic id arrives as text; text that is not a number becomes topic 0.
        DisplayTopic(sender, module, nullptr, anchor, topicId.toInt());
    };
    events.OnCommentaryEntryChanged = [this](IBookView*, TModule* module, const TBCVR& range) {
        for (IBibleView* view : FViews->BibleViews())
            view->RefreshIfUserLayerChanged(module, range);
    };
    events.OnTopicsChanged = [this](IBookView*, const QList<TModule*>& modules, const QList<IBookView*>& except) {
        // Each view not excepted gets one call per module: with three views, one of them excepted,
        // and two modules, that makes four calls.
        for (IBookView* other : FViews->BookViews())
            if (!except.contains(other))
                for (TModule* module : modules)
                    other->RefreshTopicsOfModule(module);
    };
    events.OnModuleChanged = [this](IBookView*, TModule* module) {
        // The sender is not skipped here, nor for changed properties below, so it is refreshed by
        // the same call as the rest.
        for (IBookView* other : FViews->BookViews())
            other->RefreshModuleDisplay(module);
    };
    events.OnModulePropsChanged = [this](IBookView*, TModule* module) {
        for (IBookView* other : FViews->BookViews())
            other->ReloadModuleTopics(module);
    };
    events.OnLayoutNamed = [this](IBookView* sender, const QString& layout) { BookLayoutChanged(sender, layout); };
    events.OnModuleRemoved = [this](IBookView*, TModule* module) { ModuleRemoved(module); };
    view->SetEvents(events);
}

void TMainReaderForm::WireSearchView(IBibleSearchView* view) {
    TBibleSearchViewEvents events;
    events.OnGetSearchVolume = [this](IBibleSearchView*, TVolumePtr& volume, int& book, QString& section) {
        // The window's current volume is only the fallback; the active Bible view's own current
        // volume replaces it when there is one.
        volume = CurrentVolume();
        if (FViews->ActiveBibleView()) {
            TVolumes tabs, parallel;
            TVolumePtr current, defaultVolume;
            FViews->ActiveBibleView()->GetVolumes(tabs, parallel, current, defaultVolume);
            if (current)
                volume = current;
        }
        // Verse indexes count from 1, so 0 or less means no current verse and gives book 0.
        book = FCurrentVerse.VerseIndex >= 1 ? GlobalUtils::BookOfVerseIndex(FCurrentVerse.VerseIndex) : 0;
        section = GetActiveBibleViewSection();
    };
    events.OnGetSearchVolumeInfo = [this](IBibleSearchView*, TVolumes& volumes, QString& section) {
        // Cleared first, so without an active Bible view the caller gets an empty list and not its
        // old contents; the section is then left untouched.
        volumes.clear();
        if (!FViews->ActiveBibleView())
            return;
        TVolumes parallel;
        TVolumePtr current, defaultVolume;
        FViews->ActiveBibleView()->GetVolumes(volumes, parallel, current, defaultVolume);
        section = GetActiveBibleViewSection();
    };
    events.OnSearchResultClick = [this](IBibleSearchView*, const TVsRefArray& refs, const TVolumes& volumes,
                                        const QString& text, bool useThatBible) {
        // A result from exactly one volume is an ordinary jump, which names that volume only when
        // useThatBible is set and otherwise passes null. Other counts, zero included, go to the
        // parallel display, for which a Bible view is made active first.
        if (volumes.size() == 1) {
            GoToReference(refs, false, nullptr, useThatBible ? volumes.front() : nullptr);
            return;
        }
        EnsureActiveBibleView();
        if (FViews->ActiveBibleView())
            FViews->ActiveBibleView()->ShowParallel(refs, volumes, text);
    };
    events.OnPasteVersesToList = [this](IBibleSearchView*, const std::vector<std::uint32_t>& verses,
                                        const TVolumes& volumes) {
        if (IBibleView* active = GetOrCreateActiveBibleView())
            active->AddVersesToList(verses, volumes);
    };
    events.OnNewWindow = [this](IBibleSearchView* sender) { CloneSearchView(sender); };
    events.OnCloseView = [](IBibleSearchView* sender) { TViewHost::ClosePanelOf(sender->Frame()); };
    view->SetEvents(events);
}

void TMainReaderForm::WireBookSearchView(IBookSearchView* view) {
    TBookSearchViewEvents events;
    events.OnGetActiveBookModule = [this](IBookSearchView*) {
        // Without an active book view this gives null, and the tab list below is empty; neither
        // query opens a view. Only OnGetBookView does.
        return FViews->ActiveBookView() ? FViews->ActiveBookView()->CurrentModule() : nullptr;
    };
    events.OnGetActiveBookTabModules = [this](IBookSearchView*) {
        return FViews->ActiveBookView() ? FViews->ActiveBookView()->TabModules() : QList<TModule*>();
    };
    events.OnShowTopic = [this](IBookSearchView* sender, TModule* module, const TSearchParams* params,
                                const QString& anchor, int topicId) {
        // Passing the search view as sender makes DisplayTopic prefer the active book view when it
        // has to offer a new tab.
        DisplayTopic(sender, module, params, anchor, topicId);
    };
    events.OnNewWindow = [this](IBookSearchView* sender) { CloneBookSearchView(sender); };
    events.OnCloseView = [](IBookSearchView* sender) { TViewHost::ClosePanelOf(sender->Frame()); };
    events.OnGetBookView = [this](IBookSearchView*) {
        if (!FViews->ActiveBookView())
            FViews->NewBookView(QString(), true);
        return FViews->ActiveBookView();
    };
    view->SetEvents(events);
}

// --- Clones -------------------------------------------------------------------------------------

IBookView* TMainReaderForm::CloneBookView(IBookView* sender) {
    // The new view is made first, so a failure leaves the settings untouched. The sender then
    // saves its present state and the clone reads that same section; nothing is copied to a
    // section of the clone's own.
    IBookView* view = FViews->NewBookView(QString(), true);
    if (!view)
        return nullptr;
    const QString from = Prefix + sender->Frame()->objectName();
    sender->SaveSettings(FSettings, from);
    view->LoadSettings(FSettings, from);
    return view;
}

IBibleSearchView* TMainReaderForm::CloneSearchView(IBibleSearchView* sender) {
    IBibleSearchView* view = FViews->NewSearchView(QString(), true);
    if (!view)
        return nullptr;
    // Each view's section is the prefix plus its frame's object name, so frames v_1 and v_2 use
    // tlbx.v_1 and tlbx.v_2. The order is fixed: save the sender, copy its section, then load the
    // clone; copying first would hand over settings older than what the sender shows.
    const QString from = Prefix + sender->Frame()->objectName();
    const QString to = Prefix + view->Frame()->objectName();
    sender->SaveSettings(FSettings, from);
    GlobalUtils::CopyIniSection(FSettings, from, nullptr, to);
    view->LoadSettings(FSettings, to);
    return view;
}

IBookSearchView* TMainReaderForm::CloneBookSearchView(IBookSearchView* sender) {
    IBookSearchView* view = FViews->NewBookSearchView(QString(), true);
    if (!view)
        return nullptr;
    const QString from = Prefix + sender->Frame()->objectName();
    const QString to = Prefix + view->Frame()->objectName();
    // These views take no section name when saving and loading. The copy between the two calls
    // therefore works only as long as they use the prefix plus the frame's object name themselves.
    sender->SaveSettings(FSettings);
    GlobalUtils::CopyIniSection(FSettings, from, nullptr, to);
    view->LoadSettings(FSettings);
    return view;
}
