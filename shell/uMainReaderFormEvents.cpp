// The Bible views' events and what the main window passes on: linked views
// follow a verse, book views follow verse and word, search views learn that
// the Bible may have changed, the Bible tree follows the testaments, and the
// caption, the view panels' captions, the status bar and the reference box
// show the position. Also the fan-outs that refresh every Bible view, the
// reading of a plan marked done, cloning a view and the "Synchronize with"
// submenu.

#include "shell/uMainReaderForm.h"

#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/versification/BookNames.h"
#include "markup/ui/uHtmlViewer.h"
#include "shell/api/ShellServices.h"
#include "shell/ActionList.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/rules/ReaderNavRules.h"
#include "shell/views/uFrmDockGuide.h"
#include "store/TReadingPlan.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>

namespace {

// Turns what one Bible view reports into calls on the other views. WireBibleView installs handlers
// that forward to the methods here, and these loop over the view lists held by FViews. A verse
// change runs through SyncToVerse: linked Bible views move first, then come captions and status
// texts, then the form's current volume, view type and verse, and last the search and book views.
// A linked view that moves can report a change of its own, so SyncDepthCounter marks such nested
// calls and they end before the form's current state is touched.
const QString General = QStringLiteral("general");
const QString Prefix = QStringLiteral("tlbx.");

// Counts the linked-view moves in progress, for all main windows of the process together. A
// counter rather than a flag, because a view that follows may itself be followed; zero means the
// change at hand is the outermost one.
int SyncDepthCounter = 0;
// Returns a reference so that SetCaptionFileName can replace the name in place. The executable's
// own file name is worked out once, on the first call.
QString& CaptionFileName() {
    static QString name = QFileInfo(RunningExecutable()).fileName();
    return name;
}

// Raised while a linked view follows, lowered also when it throws.
class TSyncDepth {
public:
    TSyncDepth() { ++SyncDepthCounter; }
    ~TSyncDepth() { --SyncDepthCounter; }
    TSyncDepth(const TSyncDepth&) = delete;
    TSyncDepth& operator=(const TSyncDepth&) = delete;
};

} // namespace

int TMainReaderForm::SyncDepth() {
    return SyncDepthCounter;
}

// Runs the handler from the event loop instead of inside the caller. OnBindBookViewActions is
// tested when the queued call arrives, so a handler set or cleared in between counts. With the
// form as context object, a call still queued when the form dies is dropped.
void TMainReaderForm::PostBindBookViewActions(bool bookView) {
    QMetaObject::invokeMethod(
        this,
        [this, bookView] {
            if (OnBindBookViewActions)
                OnBindBookViewActions(bookView);
        },
        Qt::QueuedConnection);
}

void TMainReaderForm::SetCaptionFileName(const QString& fileName) {
    CaptionFileName() = fileName;
}

// The custom caption is read from the settings on each call, so a changed setting shows with the
// next caption that is built.
QString TMainReaderForm::CaptionSuffix() const {
    return ReaderNav::CaptionSuffix(CaptionFileName(), FSettings.ReadString(General, QStringLiteral("custom.caption"), QString()));
}

// --- Wiring -----------------------------------------------------------------------------------

void TMainReaderForm::WireBibleView(IBibleView* view) {
    // The handlers capture the form and are handed over in one go by SetEvents. Most just forward,
    // with the sender kept where the target method must skip it or take data from it.
    TBibleViewEvents events;
    events.OnViewChanged = [this](IBibleView* sender, const TVsRef& vsRef, const TVolumePtr& volume, TViewType type) {
        SyncToVerse(sender, vsRef, volume, type);
    };
    events.OnWordClick = [this](IBibleView* sender, const QString& word) { SyncToWord(sender, word); };
    events.OnActivate = [this](IBibleView* sender) { BibleViewActivate(sender); };
    events.OnSetDefaultVolume = [this](IBibleView* sender, const TVolumePtr& volume) {
        SetDefaultVolume(sender, volume);
    };
    events.OnVolumeRenamed = [this](IBibleView* sender, const TVolumePtr& volume) {
        SetVolumeShortTitle(sender, volume);
    };
    // Goes through the action rather than calling the copy code, so a disabled command stays
    // without effect here too.
    events.OnCopyVerse = [this](IBibleView*) {
        if (QAction* copy = FActions->Find("actCopyVerses"))
            copy->trigger();
    };
    events.OnVolumeInfo = [this](IBibleView*, const TVolumePtr& volume) { ShowVolumeInfo(volume); };
    events.OnReorderVolumes = [this](IBibleView* sender) { BibleViewReorderVolumes(sender); };
    events.OnChapterContentChanged = [this](IBibleView* sender) { BibleViewChapterContentChanged(sender); };
    // A new selection does not change the toggle; the call with false rereads the view's state and
    // enables or disables the formatting commands.
    events.OnSelectionChanged = [this](IBibleView*) {
        if (FActions->Find("actFmtToggle"))
            actFmtToggleExecute(false);
    };
    events.OnBookTopic = [this](IBibleView* sender, TModule* module, int topicId, const std::string& anchor) {
        DisplayTopic(sender, module, nullptr, QString::fromStdString(anchor), topicId);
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
    events.OnVerseLink = [this](IBibleView* sender, TBCV bcv, const TVolumePtr& volume, bool& handled) {
        BibleViewVerseLink(sender, bcv, handled, volume);
    };
    events.OnGetAllBibleViews = [this](IBibleView*) { return FViews->BibleViews(); };
    events.OnListChanged = [this](IBibleView* sender, TVerseListAction action, int listId, const QString& title) {
        VerseListChanged(sender, action, listId, title);
    };
    events.OnReadingDone = [this](IBibleView* sender, const TReadingPlanSession& session) {
        ReadingDone(session, sender);
    };
    view->SetEvents(events);
    // The menu is filled each time it opens, because views come and go between openings. The menu
    // is the context object of both connections, so they end with it.
    if (QMenu* menu = view->SyncMenu()) {
        connect(menu, &QMenu::aboutToShow, menu, [this, view, menu] { SyncMenuPopup(view, menu); });
        connect(menu, &QMenu::aboutToHide, menu, [this] { SyncMenuClosePopup(); });
    }
}

// --- The passage ------------------------------------------------------------------------------

void TMainReaderForm::SetViewCaption(IBibleView* view, const QString& text) {
    // The frame's tooltip serves as the view's name: text "Gen 1" and tooltip "View 2" give "Gen 1
    // - View 2". A view without a dock panel puts this in the main window's title, over whatever
    // title was there.
    const QString caption = text + QStringLiteral(" - ") + view->Frame()->toolTip();
    if (TTbxDockablePanelEx* panel = TViewHost::PanelOf(view->Frame()))
        panel->SetCaption(caption);
    else
        setWindowTitle(caption);
}

// Entered once for the view the user moved, and again for a follower if its move raises the event.
// Links are held by the follower: a view moves when its linking is on and its own list contains
// the sender.
void TMainReaderForm::SyncToVerse(IBibleView* sender, const TVsRef& vsRef, const TVolumePtr& volume,
                                  TViewType viewType) {
    const int verse = vsRef.VerseIndex;
    // A view that is the verse target drives neither linked Bible views nor book views.
    const bool senderIsTarget = sender->IsVerseTarget();
    if (!senderIsTarget) {
        // The loop walks a copy of the list, so a view opened or closed while another one moves
        // cannot upset the iteration.
        for (IBibleView* view : QList<IBibleView*>(FViews->BibleViews())) {
            // The test for an equal verse also ends circles. With two views linked to each other,
            // the first moves to verse 100 and takes the second there; when the second reports
            // back, the first already stands at 100 and is skipped.
            if (view == sender || !view->LinkingOn() || !view->LinkedViews().contains(sender) ||
                view->VerseAbsolute() == verse)
                continue;
            // Lives for one SetVerseAbsolute call, so events raised inside that call see a depth
            // above zero.
            TSyncDepth depth;
            view->SetVerseAbsolute(verse);
        }
    }

    // Volume may be null; the texts then use the current Bible's short title, or an empty one if
    // there is none either.
    const TVolumePtr bible = volume ? volume : CurrentVolume();
    const ReaderNav::TViewChangeTexts texts =
        ReaderNav::ViewChangeTexts(viewType, verse, bible ? bible->ShortTitle() : QString(), CaptionSuffix());
    // Followers and verse-target navigation leave the window's title, status and reference box to
    // the view that started the change.
    if (SyncDepthCounter == 0 && !VerseTargetNavigation()) {
        if (stBarCurVerse)
            stBarCurVerse->setText(texts.Status);
        if (!texts.Caption.isEmpty())
            setWindowTitle(texts.Caption);
        // The reference box shows the place too, unless the user is in it.
        const bool inUse = txtVRef && (txtVRef->hasFocus() || txtVRef->PopupVisible());
        // A verse list has no single place to show, and a verse below 1 is no position, so in both
        // cases the box keeps its text.
        if (txtVRef && !inUse && viewType != TViewType::vtVerseList && verse >= 1)
            txtVRef->SetTextEx(GlobalUtils::VerseIndexRangeToDisplayText(verse, 3));
    }
    // Done before the early return below, so a follower's own panel gets its new caption as well.
    // Without a panel this replaces the window title set above.
    SetViewCaption(sender, texts.Panel);
    if (stBarActiveBV)
        stBarActiveBV->setText(GetMessageText("rc_statusbar_active") + QStringLiteral(": ") +
                               sender->Frame()->toolTip());
    // From here on the form's own state changes. A follower must not get past this point, or the
    // current verse and volume would end up as those of the last linked view instead of the one
    // the user moved.
    if (VerseTargetNavigation() || SyncDepthCounter > 0)
        return;

    // The current volume changes just for a single-Bible view that names one; other kinds of view
    // leave it as it was.
    if (viewType == TViewType::vtSingle && volume) {
        FCurrentVolume = volume;
        if (fmBibleTree) {
            fmBibleTree->SetVolume(volume);
            // GetTestaments may throw. The tree has its new volume by then, and the remaining
            // steps of the change must still run.
            try {
                fmBibleTree->SetTreeMode(volume->GetTestaments());
            } catch (const std::exception&) {
                // The tree keeps its books.
            }
        }
    } else if (fmBibleTree) {
        fmBibleTree->SetTreeMode(2);
    }
    // Must be set before actFmtToggleExecute, which enables the formatting commands by
    // FCurrentViewType.
    FCurrentViewType = viewType;
    FCurrentVerse = vsRef;
    // The Bible-text formatting commands follow the kind of view.
    if (FActions->Find("actFmtToggle"))
        actFmtToggleExecute(false);
    // Sent on each outermost change, also when the Bible stayed the same.
    for (IBibleSearchView* view : FViews->SearchViews())
        view->BibleChanged();
    // The active book view follows in any case, the others if they are set to link while inactive.
    // SyncToWord uses the same rule.
    if (!senderIsTarget)
        for (IBookView* view : FViews->BookViews())
            if (view == FViews->ActiveBookView() || view->LinksEvenIfInactive())
                view->SyncToVerse(verse);
}

void TMainReaderForm::SyncToWord(IBibleView*, const QString& word) {
    for (IBookView* view : FViews->BookViews())
        if (view == FViews->ActiveBookView() || view->LinksEvenIfInactive())
            view->SyncToWord(word, false);
}

void TMainReaderForm::BibleViewActivate(IBibleView* view) {
    // The new view becomes the active one before the others are switched off, so there is no
    // moment without an active view in between. Views that are not active are left alone.
    FViews->SetActiveBibleView(view);
    for (IBibleView* other : FViews->BibleViews())
        if (other != view && other->Active())
            other->SetActive(false);
    UpdateBibleTreeVolume();
}

// --- Bibles -----------------------------------------------------------------------------------

void TMainReaderForm::SetDefaultVolume(IBibleView* sender, const TVolumePtr& volume) {
    // Null is ignored, so a default once set cannot be cleared through here.
    if (!volume)
        return;
    if (TVolumeManager* manager = VolumeManager())
        manager->SetDefaultVolume(volume);
    // The sender is skipped. RestoreDefaultVolume passes a null sender, which equals no view, so
    // all of them receive the volume.
    for (IBibleView* view : FViews->BibleViews())
        if (view != sender)
            view->SetDefaultVolume(volume);
    FDefaultVolume = volume;
}

void TMainReaderForm::SetVolumeShortTitle(IBibleView* sender, const TVolumePtr& volume) {
    if (!volume)
        return;
    // One settings section per Bible: a volume named "abc" has its title under "short.title" in
    // "bible:abc".
    FSettings.WriteString(QStringLiteral("bible:") + volume->Name(), QStringLiteral("short.title"),
                          volume->ShortTitle());
    for (IBibleView* view : FViews->BibleViews())
        if (view != sender)
            view->UpdateVolumeTabCaption(volume);
}

void TMainReaderForm::RestoreDefaultVolume() {
    TVolumeManager* manager = VolumeManager();
    if (!manager)
        return;
    // A stored name that matches no volume leaves the present default in place.
    if (TVolumePtr volume = manager->FindByName(FSettings.ReadString(General, QStringLiteral("vol.default"), {})))
        SetDefaultVolume(nullptr, volume);
}

void TMainReaderForm::RefreshBibleViewVolumes() {
    TVolumeManager* manager = VolumeManager();
    if (!manager)
        return;
    const TVolumes& visible = manager->VisibleVolumes();
    // Compared by pointer. A default that is no longer among the visible volumes gives way to the
    // manager's, and this must come before DefaultVolume() is asked below, so that the tab bars
    // are built with the valid one.
    if (FDefaultVolume && std::find(visible.begin(), visible.end(), FDefaultVolume) == visible.end())
        FDefaultVolume = manager->DefaultVolume();
    const TVolumePtr defaultVolume = DefaultVolume();
    for (IBibleView* view : FViews->BibleViews()) {
        // The tabs are rebuilt first, then the view drops the volumes that are gone.
        view->BuildTabBar(visible, defaultVolume);
        view->DropMissingVolumes();
    }
}

void TMainReaderForm::RedisplayVolume(const TVolumePtr& volume) {
    for (IBibleView* view : FViews->BibleViews())
        view->RefreshIfShowsVolume(volume);
}

void TMainReaderForm::ShowVolumeInfo(const TVolumePtr& volume) {
    if (!volume)
        return;
    // Created on first use and kept as a child of the form. As the window is reused, its labels
    // and fields are shown or hidden anew for each volume.
    if (!FInfoWindow)
        FInfoWindow = new TfrmHtmlViewer(this);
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
    // An about text that starts with "@" names a file: "@about.htm" opens about.htm. Other text is
    // shown as it is, and an empty one is replaced by the short title.
    std::string text = properties.About();
    if (text.empty())
        text = volume->ShortTitle().toStdString();
    if (!text.empty() && text.front() == '@')
        window.ShowFile(text.substr(1));
    else
        window.ShowText(text);
    window.exec();
}

void TMainReaderForm::BibleViewReorderVolumes(IBibleView*) {
    // The preferences handler is optional; the update check starts with or without it.
    if (OnShowBiblePreferences)
        OnShowBiblePreferences(CurrentVolume());
    ModuleManagement().StartAutoUpdateCheck(this);
}

// --- Fan-outs ---------------------------------------------------------------------------------

void TMainReaderForm::BibleViewChapterContentChanged(IBibleView* sender) {
    // The sender is not left out here; each view decides in RefreshIfSamePassage whether it is
    // affected.
    for (IBibleView* view : FViews->BibleViews())
        view->RefreshIfSamePassage(sender);
}

void TMainReaderForm::VerseListChanged(IBibleView* sender, TVerseListAction action, int listId,
                                       const QString& title) {
    for (IBibleView* view : FViews->BibleViews())
        if (view != sender)
            view->ApplyListChange(action, listId, title);
}

void TMainReaderForm::RefreshVerseLists() {
    // Sends a general change with list id 0 and no title. There is no sender to skip, so all views
    // get it.
    for (IBibleView* view : FViews->BibleViews())
        view->ApplyListChange(TVerseListAction::vlsAddedMany, 0, QString());
}

void TMainReaderForm::RefreshBibleViews() {
    // The active view is redrawn last, so if a refresh reports a view change, the final report is
    // the active view's.
    for (IBibleView* view : FViews->BibleViews())
        if (view != FViews->ActiveBibleView()) {
            view->RefreshView();
            view->ApplyColors();
        }
    if (FViews->ActiveBibleView()) {
        FViews->ActiveBibleView()->RefreshView();
        FViews->ActiveBibleView()->ApplyColors();
    }
}

void TMainReaderForm::AddToActiveVerseList(const std::vector<uint32_t>& verses, const TVolumes& volumes) {
    // If no view can be had, the verses are dropped, but a minimized window is still restored.
    if (IBibleView* view = GetOrCreateActiveBibleView())
        view->AddVersesToList(verses, volumes);
    if (isMinimized())
        showNormal();
}

void TMainReaderForm::ReadingDone(const TReadingPlanSession& session, IShellView* sender) {
    // The date is stored per plan, as in "p1.last.done" for a plan with id "p1", and just for a
    // finished session that has a plan. The other views receive the session in either case.
    if (session.Done && session.Plan)
        FSettings.WriteString(QStringLiteral("DailyReading"), session.Plan->Id() + QStringLiteral(".last.done"),
                              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    for (IBibleView* view : FViews->BibleViews())
        if (view != sender)
            view->TakeReadingPlanSession(session);
    for (IBookView* view : FViews->BookViews())
        if (view != sender)
            view->UpdateReadingPlanDay(session);
}

// --- Cloning, searching, closing ---------------------------------------------------------------

IBibleView* TMainReaderForm::CloneBibleView(IBibleView* sender, bool show, TViewType viewType,
                                            const TVolumePtr& volume) {
    IBibleView* view = FViews->NewBibleView(QString(), true);
    if (!view)
        return nullptr;
    // The state travels through the settings: the sender saves its section, the section is copied
    // under the clone's frame name, and the clone loads it. The order matters, since otherwise the
    // clone would get the state of the sender's last save.
    const QString from = Prefix + sender->Frame()->objectName();
    const QString to = Prefix + view->Frame()->objectName();
    sender->SaveState(FSettings, from);
    GlobalUtils::CopyIniSection(FSettings, from, nullptr, to);
    view->LoadState(FSettings, to);
    // The copied section carries the sender's id: links to the sender must
    // not attach to the clone.
    view->SetId(FViews->NewBibleViewId());
    if (show) {
        // The clone's loaded verse comes first, the sender's is the fallback. Outside 1 to
        // BibleVerseCount nothing is shown and the clone keeps its loaded state.
        const int verse = view->VerseAbsolute() >= 1 ? view->VerseAbsolute() : sender->VerseAbsolute();
        if (verse >= 1 && verse <= BibleVerseCount) {
            const TVsRefArray refs = VerseIndexToVsRefArray(verse);
            if (viewType == TViewType::vtSingle && volume) {
                view->ShowChapter(refs, volume);
            } else if (viewType == TViewType::vtParallel && FViews->ActiveBibleView()) {
                // The parallel Bibles are taken from the active Bible view, which need not be the
                // sender.
                TVolumes tabs, parallel;
                TVolumePtr current, defaultVolume;
                FViews->ActiveBibleView()->GetVolumes(tabs, parallel, current, defaultVolume);
                view->ShowParallel(refs, parallel, QString());
            }
        }
    }
    return view;
}

void TMainReaderForm::BibleViewSearch(IBibleView*, const QString& text, const TVolumePtr& volume) {
    // The given volume counts just when the search view is opened here. An existing search view
    // gets null instead.
    TVolumePtr bible = volume;
    if (!FViews->SearchViews().isEmpty())
        bible = nullptr; // the search view searches its own choice of Bibles
    else
        FViews->NewSearchView(QString(), true);
    if (FViews->MaximizedPanel())
        FViews->MaximizeView(*FViews->MaximizedPanel());
    // The text goes to the active search view; without one the request ends here.
    if (FViews->ActiveSearchView())
        FViews->ActiveSearchView()->Search(text, bible);
}

void TMainReaderForm::BibleViewSearchInfo(IBibleView*, QString& description, TVolumePtr& firstVolume) {
    // Both results are emptied first, so without an active search view the caller gets an empty
    // description and a null volume.
    description.clear();
    firstVolume = nullptr;
    if (FViews->ActiveSearchView())
        FViews->ActiveSearchView()->GetSearchInfo(description, firstVolume);
}

// --- "Synchronize with" ----------------------------------------------------------------------

void TMainReaderForm::SyncMenuPopup(IBibleView* owner, QMenu* menu) {
    // Clearing deletes the items of the last opening, and with them their connections and captured
    // pointers.
    menu->clear();
    for (IBibleView* other : FViews->BibleViews()) {
        if (other == owner)
            continue;
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(other->Frame());
        QAction* item = menu->addAction(panel ? panel->Caption() : other->Frame()->objectName());
        item->setCheckable(true);
        item->setChecked(owner->LinkedViews().contains(other));
        // The captured view is a plain pointer, which cannot tell that the view is gone. The
        // guarded frame pointer stands in for it and is tested before the view is used.
        const QPointer<QWidget> frame = other->Frame();
        connect(item, &QAction::hovered, this, [this, other, frame] {
            if (frame)
                SyncMenuItemSelect(other);
        });
        // Qt flips a checkable action before it emits triggered, so the check mark from before the
        // click is captured now. The owner may also have closed meanwhile, hence the lookup in the
        // list.
        connect(item, &QAction::triggered, this, [this, owner, other, frame, wasChecked = item->isChecked()] {
            if (frame && FViews->BibleViews().contains(owner))
                SyncMenuItemClick(owner, other, wasChecked);
        });
    }
}

void TMainReaderForm::SyncMenuItemSelect(IBibleView* view) {
    QWidget* frame = view->Frame();
    // Marks the view under the mouse by laying the guide over its frame, in screen coordinates.
    TfrmDockGuide::Instance()->ShowAt(QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()));
}

void TMainReaderForm::SyncMenuClosePopup() {
    // Existing() avoids creating a guide merely to hide it.
    if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
        guide->HideGuide();
}

void TMainReaderForm::SyncMenuItemClick(IBibleView* owner, IBibleView* view, bool wasChecked) {
    // Looks at the link as it is now, not just at the check mark. A checked, linked view is
    // unlinked, and removing the last link switches the sync mark off. An unlinked view is linked.
    // If the item was unchecked but the link has appeared since, nothing changes.
    const bool linked = owner->LinkedViews().contains(view);
    if (wasChecked && linked) {
        owner->RemoveLinkedView(view);
        if (owner->LinkedViews().isEmpty())
            owner->SetSyncChecked(false);
    } else if (!linked) {
        owner->AddLinkedView(view);
        owner->SetSyncChecked(true);
    }
}
