/*
 * Ties the views of the main window together: the four Wire methods fill a table of handlers and
 * give it to a view, whose events then arrive in lambdas. A handler passes the request to the
 * navigation or the topic routing, or fans it out over the lists of the view host, often leaving
 * out the sender because it has the change already. Clones are made through the settings: the
 * sender saves its state, and the new view loads it. The lambdas keep a bare pointer to this
 * object, so a wired view must raise no event once it is gone.
 */
#include "shell/nav/ViewEvents.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/versification/BookNames.h"
#include "markup/ui/uHtmlViewer.h"
#include "shell/ActionList.h"
#include "shell/api/ApiSettings.h"
#include "shell/api/ShellServices.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/nav/TopicRouting.h"
#include "shell/rules/ReaderNavRules.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"
#include "store/ModuleClock.h"
#include "store/StoreSettings.h"
#include "store/TModule.h"
#include "store/TReadingPlan.h"
#include "store/TVolume.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

namespace {

// A view's settings section is this prefix followed by the object name of its frame; the clone
// methods build both their source and their target from it.
const QString Prefix = QStringLiteral("tlbx.");

} // namespace

// All seven arguments are kept as references and none is owned, so they have to outlive this
// object.
TViewEvents::TViewEvents(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TViewHost& views,
                         TReaderNav& nav, TTopicRouting& topics, TBibleTreePane& tree)
    : FWindow(window), FSettings(settings), FActions(actions), FViews(views), FNav(nav), FTopics(topics),
      FTree(tree) {}

TViewEvents::~TViewEvents() = default;

// --- Wiring --------------------------------------------------------------------------------------

void TViewEvents::WireBibleView(IBibleView* view) {
    TBibleViewEvents events;
    events.OnViewChanged = [this](IBibleView* sender, const TVsRef& vsRef, const TVolumePtr& volume, TViewType type) {
        FNav.SyncToVerse(sender, vsRef, volume, type);
    };
    events.OnWordClick = [this](IBibleView* sender, const QString& word) { SyncToWord(sender, word); };
    events.OnActivate = [this](IBibleView* sender) { BibleViewActivate(sender); };
    events.OnSetDefaultVolume = [this](IBibleView* sender, const TVolumePtr& volume) {
        FNav.SetDefaultVolume(sender, volume);
    };
    events.OnVolumeRenamed = [this](IBibleView* sender, const TVolumePtr& volume) {
        SetVolumeShortTitle(sender, volume);
    };
    // The action takes no argument, so on that path the verse number from the menu is not passed
    // along.
    events.OnCopyVerse = [this](IBibleView*, int verse) {
        if (OnCopyVerses)
            OnCopyVerses(verse);
        else if (QAction* copy = FActions.Find("actCopyVerses"))
            copy->trigger();
    };
    events.OnVolumeInfo = [this](IBibleView*, const TVolumePtr& volume) { ShowVolumeInfo(volume); };
    events.OnReorderVolumes = [this](IBibleView* sender) { BibleViewReorderVolumes(sender); };
    events.OnChapterContentChanged = [this](IBibleView* sender) { BibleViewChapterContentChanged(sender); };
    events.OnSelectionChanged = [this](IBibleView*) {
        if (OnBibleSelectionChanged)
            OnBibleSelectionChanged();
    };
    // A link is no search, hence the null search parameters; the anchor is converted from UTF-8.
    events.OnBookTopic = [this](IBibleView* sender, TModule* module, int topicId, const std::string& anchor) {
        FTopics.DisplayTopic(sender, module, nullptr, QString::fromStdString(anchor), topicId);
    };
    events.OnNewWindow = [this](IBibleView* sender, bool show, const TVolumePtr& volume, TViewType type) {
        CloneBibleView(sender, show, type, volume);
    };
    events.OnCloseView = [](IBibleView* sender) { TViewHost::ClosePanelOf(sender->Frame()); };
    events.OnSearch = [this](IBibleView* sender, const QString& text, const TVolumePtr& volume) {
        BibleViewSearch(sender, text, volume);
    };
    events.OnSearchInfo = [this](IBibleView* sender, QString& description, TVolumePtr& first) {
        BibleViewSearchInfo(sender, description, first);
    };
    // The flag handled goes on by reference, so the navigation's answer is in the view's variable
    // when the event returns.
    events.OnVerseLink = [this](IBibleView* sender, TBCV bcv, const TVolumePtr& volume, bool& handled) {
        FNav.BibleViewVerseLink(sender, bcv, handled, volume);
    };
    events.OnGetAllBibleViews = [this](IBibleView*) { return FViews.BibleViews(); };
    events.OnListChanged = [this](IBibleView* sender, TVerseListAction action, int listId, const QString& title) {
        VerseListChanged(sender, action, listId, title);
    };
    events.OnReadingDone = [this](IBibleView* sender, const TReadingPlanSession& session) {
        ReadingDone(session, sender);
    };
    view->SetEvents(events);
    // The submenu is filled anew at every opening, because views, captions and links may have
    // changed since the last one. A view without such a menu is left unconnected.
    if (QMenu* menu = view->SyncMenu()) {
        connect(menu, &QMenu::aboutToShow, this, [this, view, menu] { SyncMenuPopup(view, menu); });
        connect(menu, &QMenu::aboutToHide, this, [this] { SyncMenuClosePopup(); });
    }
}

void TViewEvents::WireBookView(IBookView* view) {
    TBookViewEvents events;
    events.OnShowVerses = [this](IBookView*, const TVsRefArray& refs, const TReadingPlanSession* session,
                                 const TVolumePtr& volume) { FNav.GoToReference(refs, true, session, volume); };
    events.OnVerseChanged = [this](IBookView*, const TBCVR& range) { FNav.ShowBookVerse(range); };
    events.OnWordChanged = [this](IBookView*, const QString& text) { FNav.ShowBookWord(text); };
    events.OnNewWindow = [this](IBookView* sender) { CloneBookView(sender); };
    // A module can wait in a tab without being the current one, so both are looked at; otherwise a
    // hidden tab would keep the old order.
    events.OnTopicsOrderChanged = [this](IBookView* sender, TModule* module) {
        for (IBookView* other : FViews.BookViews())
            if (other != sender && (other->CurrentModule() == module || other->TabModules().contains(module)))
                other->SyncTopicsOrder(module);
    };
    // Topics are unloaded only when the last view showing the module leaves it. With two views on
    // the same module, the first switch finds the other view still on it and keeps the topics; the
    // second switch finds none and unloads them. A module merely held in a tab elsewhere does not
    // count as shown.
    events.OnModuleSwitched = [this](IBookView* sender, TModule* oldModule) {
        bool shownElsewhere = false;
        for (IBookView* other : FViews.BookViews())
            shownElsewhere = shownElsewhere || (other != sender && other->CurrentModule() == oldModule);
        // The null test matters for a view that had no module before: there is nothing to unload
        // then, whatever the loop found.
        if (oldModule && !shownElsewhere)
            oldModule->UnloadTopics();
        if (OnBookModuleSwitched)
            OnBookModuleSwitched();
    };
    events.OnGetBibleContext = [this](IBookView*, TVolumePtr& volume, QString& section) {
        volume = FNav.CurrentVolume();
        section = FNav.GetActiveBibleViewSection();
    };
    events.OnCloseRequest = [](IBookView* sender) { TViewHost::ClosePanelOf(sender->Frame()); };
    // Reuses an open book search view and makes one only when there is none. The module the book
    // view names is not used; only the text goes on.
    events.OnFind = [this](IBookView*, const QString& text, TModule*) {
        if (FViews.BookSearchViews().isEmpty()) {
            FViews.NewBookSearchView(QString(), true);
            // Lets the events pending after the creation run before the new view is asked to
            // search.
            QCoreApplication::processEvents();
        }
        if (FViews.MaximizedPanel())
            FViews.MaximizeView(*FViews.MaximizedPanel());
        // Asked again after the steps above, since there may still be no active view; the request
        // is then dropped.
        if (FViews.ActiveBookSearchView())
            FViews.ActiveBookSearchView()->SearchFor(text);
    };
    // The null volume names no Bible, even when the search view was made just now; BibleViewSearch
    // differs there and passes its Bible to a new view.
    events.OnFindInBible = [this](IBookView*, const QString& text) {
        if (FViews.SearchViews().isEmpty())
            FViews.NewSearchView(QString(), true);
        if (FViews.MaximizedPanel())
            FViews.MaximizeView(*FViews.MaximizedPanel());
        if (FViews.ActiveSearchView())
            FViews.ActiveSearchView()->Search(text, nullptr);
    };
    events.OnLookup = [this](IBookView* sender, TModule* module, int topicId, const QString& text, bool useThis) {
        FTopics.BookViewLookup(sender, module, topicId, text, useThis);
    };
    events.OnTopicChanged = [](IBookView* sender, TModule* module, const QString& topicTitle) {
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(sender->Frame());
        if (!panel)
            return;
        // The view's number is what follows the last underscore in the frame's object name: a name
        // ending in _3 gives 3, and an ending that is no number gives 0.
        const QString caption =
            ReaderNav::BookViewCaption(sender->Frame()->objectName().section(u'_', -1).toInt(), sender->LayoutCaption(), module != nullptr,
                                       module ? module->Abbreviation() : QString(), topicTitle);
        panel->SetCaption(caption);
        sender->Frame()->setToolTip(caption);
    };
    events.OnOpenTopicElsewhere = [this](IBookView* sender, TModule* module, const QString& topicId,
                                         const QString& anchor) {
        // The topic id arrives as text here, and toInt makes 0 of anything that is not a number.
        FTopics.DisplayTopic(sender, module, nullptr, anchor, topicId.toInt());
    };
    // Every Bible view is told, and each decides by module and verse range whether it has to
    // refresh.
    events.OnCommentaryEntryChanged = [this](IBookView*, TModule* module, const TBCVR& range) {
        for (IBibleView* view : FViews.BibleViews())
            view->RefreshIfUserLayerChanged(module, range);
    };
    events.OnTopicSaved = [this](IBookView* sender, TModule* module, int topicId) {
        for (IBookView* other : FViews.BookViews())
            if (other != sender)
                other->ShowSavedTopic(module, topicId);
    };
    // The sender is not left out by itself: only the views in the except list are, so a sender
    // that must not refresh has to be listed there.
    events.OnTopicsChanged = [this](IBookView*, const QList<TModule*>& modules, const QList<IBookView*>& except) {
        for (IBookView* other : FViews.BookViews())
            if (!except.contains(other))
                for (TModule* module : modules)
                    other->RefreshTopicsOfModule(module);
    };
    // This event and the next leave nobody out, so the view that made the change is refreshed like
    // the others.
    events.OnModuleChanged = [this](IBookView*, TModule* module) {
        for (IBookView* other : FViews.BookViews())
            other->RefreshModuleDisplay(module);
    };
    events.OnModulePropsChanged = [this](IBookView*, TModule* module) {
        for (IBookView* other : FViews.BookViews())
            other->ReloadModuleTopics(module);
    };
    events.OnLayoutNamed = [this](IBookView* sender, const QString& layout) { FTopics.BookLayoutChanged(sender, layout); };
    events.OnModuleRemoved = [this](IBookView*, TModule* module) { FTopics.ModuleRemoved(module); };
    view->SetEvents(events);
}

void TViewEvents::WireSearchView(IBibleSearchView* view) {
    TBibleSearchViewEvents events;
    // The navigation's volume is the fallback; the current volume of the active Bible view
    // replaces it when there is one.
    events.OnGetSearchVolume = [this](IBibleSearchView*, TVolumePtr& volume, int& book, QString& section) {
        volume = FNav.CurrentVolume();
        if (FViews.ActiveBibleView()) {
            TVolumes tabs, parallel;
            TVolumePtr current, defaultVolume;
            FViews.ActiveBibleView()->GetVolumes(tabs, parallel, current, defaultVolume);
            if (current)
                volume = current;
        }
        // A verse index below 1 means no current verse. The book is then 0, and the index is never
        // looked up.
        const int verse = FNav.GetCurrentVerse().VerseIndex;
        book = verse >= 1 ? GlobalUtils::BookOfVerseIndex(verse) : 0;
        section = FNav.GetActiveBibleViewSection();
    };
    // Without an active Bible view the list comes back empty and the section keeps the caller's
    // value. Otherwise the list holds the view's tabs; the parallel, current and default volumes
    // are fetched only because the call demands them.
    events.OnGetSearchVolumeInfo = [this](IBibleSearchView*, TVolumes& volumes, QString& section) {
        volumes.clear();
        if (!FViews.ActiveBibleView())
            return;
        TVolumes parallel;
        TVolumePtr current, defaultVolume;
        FViews.ActiveBibleView()->GetVolumes(volumes, parallel, current, defaultVolume);
        section = FNav.GetActiveBibleViewSection();
    };
    events.OnSearchResultClick = [this](IBibleSearchView*, const TVsRefArray& refs, const TVolumes& volumes,
                                        const QString& text, bool useThatBible) {
        // Exactly one Bible takes the ordinary way through the navigation, which is told of that
        // Bible only if useThatBible is set and otherwise gets null. Several Bibles, and also an
        // empty list, go to the parallel display below.
        if (volumes.size() == 1) {
            FNav.GoToReference(refs, false, nullptr, useThatBible ? volumes.front() : nullptr);
            return;
        }
        // ShowParallel is called on the view itself, not through the navigation, so an active view
        // has to be there first.
        FNav.EnsureActiveBibleView();
        if (FViews.ActiveBibleView())
            FViews.ActiveBibleView()->ShowParallel(refs, volumes, text);
    };
    events.OnPasteVersesToList = [this](IBibleSearchView*, const std::vector<std::uint32_t>& verses,
                                        const TVolumes& volumes) {
        if (IBibleView* active = FNav.GetOrCreateActiveBibleView())
            active->AddVersesToList(verses, volumes);
    };
    events.OnNewWindow = [this](IBibleSearchView* sender) { CloneSearchView(sender); };
    events.OnCloseView = [](IBibleSearchView* sender) { TViewHost::ClosePanelOf(sender->Frame()); };
    view->SetEvents(events);
}

void TViewEvents::WireBookSearchView(IBookSearchView* view) {
    TBookSearchViewEvents events;
    events.OnGetActiveBookModule = [this](IBookSearchView*) {
        return FViews.ActiveBookView() ? FViews.ActiveBookView()->CurrentModule() : nullptr;
    };
    events.OnGetActiveBookTabModules = [this](IBookSearchView*) {
        return FViews.ActiveBookView() ? FViews.ActiveBookView()->TabModules() : QList<TModule*>();
    };
    events.OnShowTopic = [this](IBookSearchView* sender, TModule* module, const TSearchParams* params,
                                const QString& anchor, int topicId) {
        FTopics.DisplayTopic(sender, module, params, anchor, topicId);
    };
    events.OnNewWindow = [this](IBookSearchView* sender) { CloneBookSearchView(sender); };
    events.OnCloseView = [](IBookSearchView* sender) { TViewHost::ClosePanelOf(sender->Frame()); };
    // Unlike the two getters above, which answer with nothing, this one makes a book view when
    // none is active. The result can still be null if none became active.
    events.OnGetBookView = [this](IBookSearchView*) {
        if (!FViews.ActiveBookView())
            FViews.NewBookView(QString(), true);
        return FViews.ActiveBookView();
    };
    view->SetEvents(events);
}

// --- Bible views ---------------------------------------------------------------------------------

void TViewEvents::SyncToWord(IBibleView*, const QString& word) {
    // The active book view always follows the word; the others only if they are set to link while
    // inactive.
    for (IBookView* view : FViews.BookViews())
        if (view == FViews.ActiveBookView() || view->LinksEvenIfInactive())
            view->SyncToWord(word, false);
}

void TViewEvents::BibleViewActivate(IBibleView* view) {
    // The host learns of the new active view before the others are switched off, so that code
    // asking it meanwhile is not given the old one. The tree follows last, when the change is
    // complete.
    FViews.SetActiveBibleView(view);
    for (IBibleView* other : FViews.BibleViews())
        if (other != view && other->Active())
            other->SetActive(false);
    FTree.FollowActiveBibleView();
}

void TViewEvents::SetVolumeShortTitle(IBibleView* sender, const TVolumePtr& volume) {
    if (!volume)
        return;
    // The title is stored under the volume's name, so it belongs to the Bible and not to one view.
    // The sender is skipped below, as the renaming came from there.
    Config::Write(FSettings, StoreSettings::kBibleShortTitle.For(volume->Name()), volume->ShortTitle());
    for (IBibleView* view : FViews.BibleViews())
        if (view != sender)
            view->UpdateVolumeTabCaption(volume);
}

void TViewEvents::RedisplayVolume(const TVolumePtr& volume) {
    for (IBibleView* view : FViews.BibleViews())
        view->RefreshIfShowsVolume(volume);
}

void TViewEvents::ShowVolumeInfo(const TVolumePtr& volume) {
    if (!volume)
        return;
    // The window is made on first use, owned by the main window and kept for later calls. The
    // QPointer turns null if it is destroyed, and the next call then makes a new one.
    if (!FInfoWindow)
        FInfoWindow = new TfrmHtmlViewer(&FWindow);
    TfrmHtmlViewer& window = *FInfoWindow;
    for (QLabel* label : {window.lblModuleVersion, window.lblVer, window.lblIdentifier, window.lblID,
                          window.lblFilePath})
        label->show();
    window.txtPath->show();
    window.cmdFileOpen->show();
    window.lblVerInfo->hide();
    const TBibleProperties& properties = volume->Properties();
    window.lblVer->setText(QString::number(properties.VersionMajor()) + u'.' +
                           QString::number(properties.VersionMinor()));
    window.lblID->setText(volume->Id());
    window.txtPath->setText(QFileInfo(volume->GetFileName()).absoluteFilePath());
    // The about text has three cases: empty, and the short title stands in for it; starting with
    // @, and the rest names a file, so "@about.htm" calls ShowFile with "about.htm"; anything else
    // is shown as it is.
    std::string text = properties.About();
    if (text.empty())
        text = volume->ShortTitle().toStdString();
    if (!text.empty() && text.front() == '@')
        window.ShowFile(text.substr(1));
    else
        window.ShowText(text);
    // Blocks until the user closes the window, so all fields have to be filled before.
    window.exec();
}

void TViewEvents::BibleViewReorderVolumes(IBibleView*) {
    // The update check below is started even when no preferences dialog is connected.
    if (OnShowBiblePreferences)
        OnShowBiblePreferences(FNav.CurrentVolume());
    ModuleManagement().StartAutoUpdateCheck(&FWindow);
}

// --- Fan-outs ------------------------------------------------------------------------------------

void TViewEvents::BibleViewChapterContentChanged(IBibleView* sender) {
    // The sender itself is in this loop too; each view compares its passage with the sender's and
    // decides.
    for (IBibleView* view : FViews.BibleViews())
        view->RefreshIfSamePassage(sender);
}

void TViewEvents::VerseListChanged(IBibleView* sender, TVerseListAction action, int listId,
                                       const QString& title) {
    // The sender made the change itself, so applying it there again would do it twice.
    for (IBibleView* view : FViews.BibleViews())
        if (view != sender)
            view->ApplyListChange(action, listId, title);
}

void TViewEvents::RefreshVerseLists() {
    // No single list is meant here, so the action for many added lists goes out with id 0 and no
    // title, and there is no sender to leave out.
    for (IBibleView* view : FViews.BibleViews())
        view->ApplyListChange(TVerseListAction::vlsAddedMany, 0, QString());
}

void TViewEvents::RefreshBibleViews() {
    for (IBibleView* view : FViews.BibleViews())
        if (view != FViews.ActiveBibleView()) {
            view->RefreshView();
            view->ApplyColors();
        }
    // With no active view the loop has already refreshed them all.
    if (FViews.ActiveBibleView()) {
        FViews.ActiveBibleView()->RefreshView();
        FViews.ActiveBibleView()->ApplyColors();
    }
}

void TViewEvents::AddToActiveVerseList(const std::vector<uint32_t>& verses, const TVolumes& volumes) {
    if (IBibleView* view = FNav.GetOrCreateActiveBibleView())
        view->AddVersesToList(verses, volumes);
    // Runs even if no view took the verses: a minimized window is brought back in either case.
    if (FWindow.isMinimized())
        FWindow.showNormal();
}

void TViewEvents::ReadingDone(const TReadingPlanSession& session, IShellView* sender) {
    // Only a finished reading writes the date; one taken back leaves the stored day as it is,
    // while the views below are told in both cases.
    if (session.Done && session.Plan)
        // The day of the module clock, as the plan's own dates are.
        Config::Write(FSettings, ApiSettings::kPlanLastDone.For(session.Plan->Id()),
                      DateOf(ModuleClockNow()).toString(QStringLiteral("yyyy-MM-dd")));
    // The sender may be a Bible view or a book view. Both derive from IShellView, so the same
    // comparison works in this loop and the next, and the sender is skipped in whichever holds it.
    for (IBibleView* view : FViews.BibleViews())
        if (view != sender)
            view->TakeReadingPlanSession(session);
    for (IBookView* view : FViews.BookViews())
        if (view != sender)
            view->UpdateReadingPlanDay(session);
    // The page is rebuilt only while it is visible.
    if (StudyTools().DailyReadingVisible())
        StudyTools().RebuildDailyReadingPage();
}

// --- Clones --------------------------------------------------------------------------------------

IBibleView* TViewEvents::CloneBibleView(IBibleView* sender, bool show, TViewType viewType,
                                            const TVolumePtr& volume) {
    // The clone has to exist before anything is saved, as its frame's name gives the section the
    // state is copied to.
    IBibleView* view = FViews.NewBibleView(QString(), true);
    if (!view)
        return nullptr;
    const QString from = Prefix + sender->Frame()->objectName();
    const QString to = Prefix + view->Frame()->objectName();
    // For frames named A and B the state goes to tlbx.A, is copied to tlbx.B and is loaded from
    // there. Saving first makes the copy hold the sender's present state and not that of an
    // earlier save.
    sender->SaveState(FSettings, from);
    GlobalUtils::CopyIniSection(FSettings, from, nullptr, to);
    view->LoadState(FSettings, to);
    // The copied section carries the sender's id: links to the sender must
    // not attach to the clone.
    view->SetId(FViews.NewBibleViewId());
    if (show) {
        // The clone's own verse counts if loading gave it one, else the sender's. With 0 in the
        // clone and 1234 in the sender, 1234 is shown; with 0 in both, the range test fails and
        // the clone stays as loaded.
        const int verse = view->VerseAbsolute() >= 1 ? view->VerseAbsolute() : sender->VerseAbsolute();
        if (verse >= 1 && verse <= BibleVerseCount) {
            const TVsRefArray refs = VerseIndexToVsRefArray(verse);
            if (viewType == TViewType::vtSingle && volume) {
                view->ShowChapter(refs, volume);
            } else if (viewType == TViewType::vtParallel && FViews.ActiveBibleView()) {
                // The Bibles come from the parallel set of the active view, which need not be the
                // sender; the volume argument plays no part here.
                TVolumes tabs, parallel;
                TVolumePtr current, defaultVolume;
                FViews.ActiveBibleView()->GetVolumes(tabs, parallel, current, defaultVolume);
                view->ShowParallel(refs, parallel, QString());
            }
        }
    }
    return view;
}

IBookView* TViewEvents::CloneBookView(IBookView* sender) {
    IBookView* view = FViews.NewBookView(QString(), true);
    if (!view)
        return nullptr;
    // No copy is made here, unlike in the other clone methods: the new view reads the sender's
    // section directly, and its own is not written by this method.
    const QString from = Prefix + sender->Frame()->objectName();
    sender->SaveSettings(FSettings, from);
    view->LoadSettings(FSettings, from);
    return view;
}

IBibleSearchView* TViewEvents::CloneSearchView(IBibleSearchView* sender) {
    IBibleSearchView* view = FViews.NewSearchView(QString(), true);
    if (!view)
        return nullptr;
    const QString from = Prefix + sender->Frame()->objectName();
    const QString to = Prefix + view->Frame()->objectName();
    // Save, copy, load: each step reads what the one before it wrote, so the order is fixed.
    sender->SaveSettings(FSettings, from);
    GlobalUtils::CopyIniSection(FSettings, from, nullptr, to);
    view->LoadSettings(FSettings, to);
    return view;
}

IBookSearchView* TViewEvents::CloneBookSearchView(IBookSearchView* sender) {
    IBookSearchView* view = FViews.NewBookSearchView(QString(), true);
    if (!view)
        return nullptr;
    const QString from = Prefix + sender->Frame()->objectName();
    const QString to = Prefix + view->Frame()->objectName();
    // Saving and loading take no section name here, so the view chooses it. The copy between them
    // works only as long as that choice is the prefix plus the frame's name.
    sender->SaveSettings(FSettings);
    GlobalUtils::CopyIniSection(FSettings, from, nullptr, to);
    view->LoadSettings(FSettings);
    return view;
}

// --- Searching -----------------------------------------------------------------------------------

void TViewEvents::BibleViewSearch(IBibleView*, const QString& text, const TVolumePtr& volume) {
    // The Bible of the request is used only for a search view made here: with none open, Search
    // gets the given volume; with one open, it gets null. The list must therefore be tested before
    // a view is created.
    TVolumePtr bible = volume;
    if (!FViews.SearchViews().isEmpty())
        bible = nullptr; // the search view searches its own choice of Bibles
    else
        FViews.NewSearchView(QString(), true);
    if (FViews.MaximizedPanel())
        FViews.MaximizeView(*FViews.MaximizedPanel());
    if (FViews.ActiveSearchView())
        FViews.ActiveSearchView()->Search(text, bible);
}

void TViewEvents::BibleViewSearchInfo(IBibleView*, QString& description, TVolumePtr& firstVolume) {
    // Both results are emptied first, so a caller never reads old values when no search view is
    // active.
    description.clear();
    firstVolume = nullptr;
    if (FViews.ActiveSearchView())
        FViews.ActiveSearchView()->GetSearchInfo(description, firstVolume);
}

// --- "Synchronize with" --------------------------------------------------------------------------

void TViewEvents::SyncMenuPopup(IBibleView* owner, QMenu* menu) {
    // Clearing deletes the menu's own old items, and their connections go with them, so repeated
    // openings do not pile up handlers.
    menu->clear();
    for (IBibleView* other : FViews.BibleViews()) {
        if (other == owner)
            continue;
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(other->Frame());
        QAction* item = menu->addAction(panel ? panel->Caption() : other->Frame()->objectName());
        item->setCheckable(true);
        item->setChecked(owner->LinkedViews().contains(other));
        // The view pointer in the handlers is bare and cannot tell that its view was closed. The
        // guarded frame pointer turns null when the frame is destroyed, so it is tested before the
        // view is touched.
        const QPointer<QWidget> frame = other->Frame();
        connect(item, &QAction::hovered, this, [this, other, frame] {
            if (frame)
                SyncMenuItemSelect(other);
        });
        // Qt flips the mark of a checkable item before it emits triggered, so the state at the
        // opening of the menu is captured here and not read in the handler. The owner is looked up
        // in the list of views, a test that does not touch the pointer's target.
        connect(item, &QAction::triggered, this, [this, owner, other, frame, wasChecked = item->isChecked()] {
            if (frame && FViews.BibleViews().contains(owner))
                SyncMenuItemClick(owner, other, wasChecked);
        });
    }
}

void TViewEvents::SyncMenuItemSelect(IBibleView* view) {
    // Frames the view on the screen while the mouse is over its item, so that views with similar
    // captions can be told apart.
    QWidget* frame = view->Frame();
    TfrmDockGuide::Instance()->ShowAt(ScreenRectOf(frame));
}

void TViewEvents::SyncMenuClosePopup() {
    // Runs whenever the submenu closes, also without a choice; if no item was hovered there may be
    // no guide yet.
    if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
        guide->HideGuide();
}

void TViewEvents::SyncMenuItemClick(IBibleView* owner, IBibleView* view, bool wasChecked) {
    // The link is read afresh, as it may have changed since the menu opened. Checked and still
    // linked removes it; not linked adds it, whatever the mark was; unchecked but linked meanwhile
    // changes nothing.
    const bool linked = owner->LinkedViews().contains(view);
    if (wasChecked && linked) {
        owner->RemoveLinkedView(view);
        // The sync mark goes only with the last link: with links to two views, removing the first
        // leaves it on, and removing the second clears it.
        if (owner->LinkedViews().isEmpty())
            owner->SetSyncChecked(false);
    } else if (!linked) {
        owner->AddLinkedView(view);
        owner->SetSyncChecked(true);
    }
}
