/*
 * Sends Bible views to a passage and, when a view reports its passage, brings the rest of the
 * window into line. Requests from the reference box, the verse menu, the Bible tree and verse
 * links become an absolute verse index, are checked against the valid range and go to one or more
 * views, mostly through GoToReference. SyncToVerse is the way back: linked views first, then
 * status bar, captions and box, and last the stored reading state and those who follow it. A
 * process-wide flag and a depth counter tell it that a view moves only as a target or a follower.
 * BuildStatusBar and BuildReferenceBox must run before WatchControls, which picks up the label and
 * the edit they made.
 */
#include "shell/nav/ReaderNav.h"

#include "bibleview/BibleViewSettings.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/HintPause.h"
#include "foundation/versification/BookNames.h"
#include "markup/ui/HtmlClipboard.h"
#include "platform/docking/FloatingWindow.h"
#include "shell/ActionList.h"
#include "shell/ShellSettings.h"
#include "shell/api/ShellViews.h"
#include "shell/nav/VerseMenuHost.h"
#include "shell/rules/ReaderNavRules.h"
#include "shell/rules/StatusHints.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/StoreSettings.h"
#include "store/TTypedReferences.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <algorithm>

using namespace ShellSettings;

namespace {

// While this is set, SyncToVerse leaves the status bar's verse, the reference box and the stored
// reading state as they are.
bool VerseTargetFlag = false;

// Sets the verse-target navigation flag while the targets move, also when
// one of them throws.
class TVerseTargetNavigation {
public:
    // The earlier value is kept rather than false assumed, so an inner guard that ends first does
    // not clear the flag for an outer one.
    TVerseTargetNavigation() : FWas(VerseTargetFlag) { VerseTargetFlag = true; }
    ~TVerseTargetNavigation() { VerseTargetFlag = FWas; }
    TVerseTargetNavigation(const TVerseTargetNavigation&) = delete;
    TVerseTargetNavigation& operator=(const TVerseTargetNavigation&) = delete;

private:
    bool FWas;
};

// A count and not a flag, because following can nest: if B follows A and C follows B, it stands at
// 2 while C moves, and must not read as finished when only C is done.
int SyncDepthCounter = 0;

// Raised while a linked view follows, lowered also when it throws.
class TSyncDepth {
public:
    TSyncDepth() { ++SyncDepthCounter; }
    ~TSyncDepth() { --SyncDepthCounter; }
    TSyncDepth(const TSyncDepth&) = delete;
    TSyncDepth& operator=(const TSyncDepth&) = delete;
};

// Built at the first call and returned by reference, so SetCaptionFileName can overwrite the same
// string that CaptionSuffix reads.
QString& CaptionFileName() {
    static QString name = QFileInfo(RunningExecutable()).fileName();
    return name;
}

// Tells a text that names a book from bare numbers: "Jn 3" matches, "3:16" does not. \p{L} takes
// letters of any script, so book names in Greek or Cyrillic count too. The pattern is compiled
// once, in UTF-8 mode, which is why the text is converted first.
bool ContainsLetter(const QString& text) {
    static const IRegexPtr letter = RegexCreateWithOptions("\\p{L}", RegexOptions::UTF8);
    return letter->IsMatch(WideToUTF8(text));
}

// The first verse a reference stands for: a book's is its chapter 1,
// verse 1, a chapter's its verse 1.
int FirstVerseOf(TBCV bcv) {
    // Chapter and verse 0 are raised to 1, so book 43 with 0 and 0 becomes 43, 1, 1. The book
    // number is not raised, so callers still have to check that the index is at least 1.
    return BCVToVerseIndex(MakeBCV(BCVBook(bcv), std::max(1, BCVChapter(bcv)), std::max(1, BCVVerse(bcv))));
}

} // namespace

TReaderNav::TReaderNav(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TViewHost& views)
    : FWindow(window), FSettings(settings), FActions(actions), FViews(views) {}

TReaderNav::~TReaderNav() {
    // The base class would drop this connection too, but only after the members are destroyed; a
    // focus change in between would run the lambda on a half-destroyed object.
    QObject::disconnect(FFocusWatch);
}

// --- Components ------------------------------------------------------------------------------------

void TReaderNav::BuildStatusBar() {
    stBar = new QStatusBar(&FWindow);
    stBar->setObjectName(QStringLiteral("stBar"));
    FWindow.setStatusBar(stBar);
    // The labels belong to the status bar, which deletes them. The one with stretch 1 takes the
    // width that those with 0 leave over.
    const auto item = [this](const char* name, const QString& text, int stretch) {
        auto* label = new QLabel(text, stBar);
        label->setObjectName(QLatin1String(name));
        // Hints and titles may hold characters such as < or &, which automatic format detection
        // could take for markup.
        label->setTextFormat(Qt::PlainText);
        stBar->addPermanentWidget(label, stretch);
        return label;
    };
    // Empty until a hint or a message has something to say.
    stBarMain = item("stBarMain", QString(), 1);
    stBarDct = item("stBarDct", QStringLiteral("Dct: -"), 0);
    stBarCmt = item("stBarCmt", QStringLiteral("Cmt: -"), 0);
    stBarActiveBV = item("stBarActiveBV", QStringLiteral("[-]"), 0);
    stBarCurVerse = item("stBarCurVerse", QStringLiteral("Gen. 1:1"), 0);
    stBarClip = item("stBarClip", QString(), 0);
    stBarClip->hide();
    // The main label starts empty, so its height is fixed from a tall capital and a letter with a
    // descender, plus 2 pixels; the bar then need not grow when the first text arrives.
    stBarMain->setMinimumHeight(QFontMetrics(stBar->font()).boundingRect(QStringLiteral("Wq")).height() + 2);
}

void TReaderNav::BuildReferenceBox() {
    tlbxVerseRef = new QToolBar(QStringLiteral("Verse reference"), &FWindow);
    tlbxVerseRef->setObjectName(QStringLiteral("tlbxVerseRef"));
    FWindow.addToolBar(Qt::TopToolBarArea, tlbxVerseRef);
    txtVRef = new TVerseSelectEdit(tlbxVerseRef);
    txtVRef->setObjectName(QStringLiteral("txtVRef"));
    txtVRef->setMinimumWidth(200);
    tlbxVerseRef->addWidget(txtVRef);
    // The edit does the typing and the list itself; through these callbacks it gets its candidates
    // from here and hands back the chosen index, so both callbacks work on the same list of
    // proposals.
    txtVRef->OnPopulate = [this](TVerseSelectEdit& edit, const QString& text, TTypedProposals& items) {
        txtVRefPopulate(edit, text, items);
    };
    txtVRef->OnSelectedItem = [this](TVerseSelectEdit& edit, const TTypedProposals& items, int index) {
        txtVRefSelectedItem(edit, items, index);
    };
    txtVRef->SetOnVerseClick(
        [this](TVerseSelectEdit&, int book, int chapter, int verse) { BibleMenuVerseClick(book, chapter, verse); });
    // Enter on a text the list was not filled for (pasted or set).
    connect(txtVRef, &QLineEdit::returnPressed, this, [this] { ShowReferenceBoxVerse(); });

    QAction* focusRef =
        FActions.Add("actFocusVerseRef", QStringLiteral("Verse reference"), TActionList::TGroup::Window);
    focusRef->setShortcut(QKeySequence(Qt::Key_F4));
    connect(focusRef, &QAction::triggered, this, [this] {
        txtVRef->setFocus();
        txtVRef->selectAll();
    });
}

void TReaderNav::WatchControls() {
    // Both are QPointers, which turn null when the widget is destroyed, so eventFilter does not
    // compare against a dead address.
    FWatchedLabel = stBarCurVerse;
    FWatchedEdit = txtVRef;
    if (FWatchedLabel)
        FWatchedLabel->installEventFilter(this);
    if (FWatchedEdit)
        FWatchedEdit->installEventFilter(this);
    // A second call would otherwise add a second focus connection and run FormDeactivate twice.
    // The event filters need no such step, as Qt only moves a filter that is already installed.
    QObject::disconnect(FFocusWatch);
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The new focus widget is null when the whole application loses the focus; then nothing is
        // done. Moves inside the main window are of no interest either.
        if (now && now->window() != &FWindow)
            FormDeactivate(now->window());
    });
}

// Only listens: the result is false in each case, so the label and the edit still handle the event
// themselves. The cast to QMouseEvent is valid because the event type is tested before it.
bool TReaderNav::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && watched == FWatchedLabel &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        stBarCurVerseClick();
    else if (event->type() == QEvent::FocusIn && watched == FWatchedEdit)
        txtVRefEnter();
    return false;
}

void TReaderNav::HostVerseMenus() {
    if (!FVerseMenuHost)
        FVerseMenuHost = std::make_unique<TVerseMenuHost>(*this);
}

// --- The reference box --------------------------------------------------------------------------

void TReaderNav::txtVRefPopulate(TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
    // Fills the list in two passes: first the completions of the text as typed, then, for a text
    // without letters, one more candidate from the book being read, put in front. A failure in the
    // second pass leaves the first list untouched.
    const TVolumePtr volume = CurrentVolume();
    const TBibleModule* module = nullptr;
    try {
        // When opening the module throws, the pointer is still null, and null is what the
        // completions get when there is no Bible at all.
        module = volume ? &volume->Module() : nullptr;
    } catch (const std::exception&) {
        // A Bible that cannot be opened: the language's book names alone.
    }
    // A name that matches no book is not a reference: no other book is
    // offered in its place.
    TTypedReferences::FillBookCompletions(text, module, items, TBookNameMatch::WholeName);
    // A bare chapter and verse while reading a book: that book's passage first.
    try {
        // A letter means the text names its own book. An index below 1 means that no passage has
        // been reported yet, so there is no book to complete with.
        if (ContainsLetter(text) || FCurrentVerse.VerseIndex < 1)
            return;
        const int book = GlobalUtils::BookOfVerseIndex(FCurrentVerse.VerseIndex);
        if (book < 1 || book > 66)
            return;
        TTypedProposals inBook;
        // With book 43 being read and "3:16" typed, the text looked up is that book's default name
        // followed by " 3:16".
        TTypedReferences::FillBookCompletions(BookInfos(book).DefaultName + u' ' + text, module, inBook,
                                              TBookNameMatch::WholeName);
        // The completions can hold verses of other books, so the first one whose index lies in the
        // current book is taken rather than simply the first.
        const auto first = std::find_if(inBook.begin(), inBook.end(), [book](const TTypedProposal& p) {
            return GlobalUtils::BookOfVerseIndex(p.Value) == book;
        });
        if (first != inBook.end())
            items.insert(items.begin(), *first);
    } catch (const std::exception&) {
        // The candidates of the text itself stand.
    }
}

void TReaderNav::RefocusActiveView() {
    IBibleView* active = FViews.ActiveBibleView();
    if (Config::Read(FSettings, BibleViewSettings::kKeepFocusOnInputBox) || !active)
        return;
    try {
        // Switched off and on again so that activation runs afresh even for the view that already
        // is the active one.
        active->SetActive(false);
        active->SetActive(true);
    } catch (const std::exception&) {
        // The focus stays where it is.
    }
}

void TReaderNav::txtVRefSelectedItem(TVerseSelectEdit& sender, const TTypedProposals& items, int index) {
    if (index < 0 || index >= int(items.size()))
        return;
    const int verse = items[size_t(index)].Value;
    // A proposal whose value is no valid verse index changes nothing: the view, the text and the
    // focus all stay.
    if (verse < 1 || verse > BibleVerseCount)
        return;
    // The view moves first. SyncToVerse skips the box while it has the focus or its list is open,
    // so the text is set here by hand, and only then does the focus go back to the reader.
    GoToReference(VerseIndexToVsRefArray(verse), false, nullptr, nullptr);
    sender.selectAll();
    sender.SetTextEx(GlobalUtils::VerseIndexRangeToDisplayText(verse, 3));
    RefocusActiveView();
}

void TReaderNav::BibleMenuVerseClick(int book, int chapter, int verse) {
    // A click on a book or chapter alone may come with 0 for the missing parts and lands on the
    // first verse; an index below 1 is dropped.
    const int index = FirstVerseOf(MakeBCV(book, chapter, verse));
    if (index < 1)
        return;
    GoToReference(VerseIndexToVsRefArray(index), false, nullptr, nullptr);
    if (txtVRef)
        txtVRef->SetTextEx(GlobalUtils::VerseIndexRangeToDisplayText(index, 3));
    RefocusActiveView();
}

// Only the start of a range counts: "John 3:16-18" goes to verse 16 and the last index is not
// used. A text that cannot be read, or that yields an index below 1, moves nothing.
void TReaderNav::ShowReferenceBoxVerse() {
    int16_t first = 0, last = 0;
    if (!Utils::RefTextToVerseIndexes(txtVRef->text(), first, last) || first < 1) {
        // Said where the reader looks, and in the status bar.
        const QString text = FormatMessage(GetMessageText("rc_verse_ref_unknown"), {txtVRef->text().trimmed()});
        if (stBarMain) {
            // The earlier text is saved only if the bar does not already show this message. With
            // "A" in the bar and two wrong entries in a row, the second finds the first one's
            // message and keeps "A" as the text to restore.
            if (FUnknownReferenceText.isEmpty() || stBarMain->text() != FUnknownReferenceText)
                FTextBeforeUnknownReference = stBarMain->text();
            stBarMain->setText(text);
            FUnknownReferenceText = text;
        }
        if (txtVRef->isVisible())
            ShowHint(txtVRef->mapToGlobal(QPoint(0, txtVRef->height())), text, txtVRef);
        // The wrong text stays readable, and the next key typed replaces it.
        txtVRef->selectAll();
        return;
    }
    GoToVerse(first);
}

void TReaderNav::txtVRefEnter() {
    // Deferred because a mouse click gives the focus before its press places the caret, which
    // would undo a selection made right here.
    if (txtVRef)
        txtVRef->SelectAllLater();
}

// Acts for floating view windows only; a dialog that takes the focus leaves the main window's
// focus widget alone. In a window that is not active, setFocus merely records which widget gets
// the keys later, so the floating view keeps them for now.
void TReaderNav::FormDeactivate(QWidget* nowActive) {
    if (!qobject_cast<TFloatingWindowParent*>(nowActive) || !txtVRef || !txtVRef->isVisible())
        return;
    // Keys typed once the main window is active again go to the reference box.
    txtVRef->setFocus(Qt::OtherFocusReason);
}

void TReaderNav::stBarCurVerseClick() {
    if (!stBarCurVerse)
        return;
    const QString text = StatusHints::CurrentVerseCopyText(stBarCurVerse->text(), CtrlHeld && CtrlHeld());
    try {
        // The clipboard function takes HTML, so the plain label text is escaped to come out
        // unchanged.
        Utils2::CopyHtmlToClipboard(text.toHtmlEscaped().toStdString(), 0, true);
    } catch (const std::exception&) {
        // The clipboard may be held by another program; nothing is lost.
    }
}

// --- Going to a passage ---------------------------------------------------------------------------

void TReaderNav::EnsureActiveBibleView() {
    // Two separate steps: a view may have to be made, and views may exist without one of them
    // being active. Callers still test for null, since neither step reports whether it succeeded.
    if (FViews.BibleViews().isEmpty())
        FViews.NewBibleView(QString(), true);
    if (!FViews.ActiveBibleView() && !FViews.BibleViews().isEmpty())
        FViews.SetActiveBibleView(FViews.BibleViews().first());
}

IBibleView* TReaderNav::GetOrCreateActiveBibleView() {
    EnsureActiveBibleView();
    return FViews.ActiveBibleView();
}

QString TReaderNav::GetActiveBibleViewSection() const {
    IBibleView* active = FViews.ActiveBibleView();
    return active ? QStringLiteral("tlbx.") + active->Frame()->objectName() : QStringLiteral("tlbx.bibleview.template");
}

void TReaderNav::ClearUnknownReference() {
    if (FUnknownReferenceText.isEmpty())
        return;
    // Only while it is still what the status bar shows (a hint may have
    // taken its place); the text from before it comes back.
    if (stBarMain && stBarMain->text() == FUnknownReferenceText)
        stBarMain->setText(FTextBeforeUnknownReference);
    // Forgotten even when another text has taken the bar meanwhile, so that an outdated text is
    // not put back at a later passage.
    FUnknownReferenceText.clear();
    FTextBeforeUnknownReference.clear();
}

void TReaderNav::GoToReference(const TVsRefArray& refs, bool useVerseTargets, const TReadingPlanSession* session,
                               const TVolumePtr& volume) {
    ClearUnknownReference();
    EnsureActiveBibleView();
    bool handled = false;
    if (useVerseTargets) {
        // The guard covers only the loop over the targets. The active view further down is moved
        // without it, so its report does reach the shared state.
        TVerseTargetNavigation navigation;
        // Runs over a copy, so a view opened or closed while a passage is being shown cannot upset
        // the iteration. SyncToVerse does the same for linked views.
        for (IBibleView* view : QList<IBibleView*>(FViews.BibleViews())) {
            if (!view->IsVerseTarget())
                continue;
            handled = true;
            if (session)
                view->SetReadingPlanSession(*session);
            if (volume)
                view->ShowChapter(refs, volume);
            else
                view->ShowReference(refs);
        }
    }
    IBibleView* active = FViews.ActiveBibleView();
    if (!active)
        return;
    // The active view gets the reading plan session even when the targets have shown the passage,
    // so this has to stay before the return for the handled case.
    if (session)
        active->SetReadingPlanSession(*session);
    if (handled)
        return;
    if (volume)
        active->ShowChapter(refs, volume);
    else
        active->ShowReference(refs);
}

void TReaderNav::GoToVerse(int verseIndex) {
    if (verseIndex >= 1 && verseIndex <= BibleVerseCount)
        GoToReference(VerseIndexToVsRefArray(verseIndex), false, nullptr, nullptr);
}

// Differs from GoToVerse in that it prefers the verse targets and brings the window forward. An
// index out of range does neither.
void TReaderNav::GotoVerseIndex(int verseIndex) {
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        return;
    GoToReference(VerseIndexToVsRefArray(verseIndex), true, nullptr, nullptr);
    // Minimised, or hidden in the tray: back as it was before.
    if (FWindow.isMinimized() || FWindow.isHidden()) {
        // Clears only the minimized bit, so a window that was maximized before comes back
        // maximized.
        FWindow.setWindowState(FWindow.windowState() & ~Qt::WindowMinimized);
        FWindow.show();
    }
    FWindow.raise();
    FWindow.activateWindow();
}

void TReaderNav::ShowInVerseTargets(int verseIndex, const TVolumePtr& volume) {
    for (IBibleView* view : QList<IBibleView*>(FViews.BibleViews()))
        if (view->IsVerseTarget()) {
            if (volume)
                view->ShowVerseInVolume(verseIndex, volume);
            else
                view->ShowVerseAbsolute(verseIndex);
        }
}

// For a verse that cannot be resolved, and on the Source route, handled is left as the caller set
// it, which leaves the link to the view it was clicked in.
void TReaderNav::BibleViewVerseLink(IBibleView* source, TBCV bcv, bool& handled, const TVolumePtr& volume) {
    const int verse = FirstVerseOf(bcv);
    if (verse < 1)
        return;
    // Bound by reference and not copied, because the next-view branch counts the views again after
    // adding one.
    const QList<IBibleView*>& views = FViews.BibleViews();
    const bool anyTarget = std::any_of(views.begin(), views.end(), [](IBibleView* view) { return view->IsVerseTarget(); });
    const bool ctrl = CtrlHeld ? CtrlHeld() : GlobalUtils::IsCtrlDown();
    switch (ReaderNav::RouteVerseLink(anyTarget, ctrl)) {
    case ReaderNav::TVerseLinkRoute::Targets:
        handled = true;
        ShowInVerseTargets(verse, volume);
        break;
    case ReaderNav::TVerseLinkRoute::NextView: {
        if (views.size() == 1)
            FViews.NewBibleView(QString(), true);
        // Must come after the new view is made: a single view has then become two, and the link
        // counts as handled.
        handled = views.size() > 1;
        if (views.isEmpty())
            break;
        const qsizetype at = views.indexOf(source);
        // Wraps round at the end: with three views and the source at 2, (2 + 1) % 3 gives 0. A
        // source that is not in the list has index -1 and also leads to the first view.
        IBibleView* next = views[(at + 1) % views.size()];
        if (volume)
            next->ShowVerseInVolume(verse, volume);
        else
            next->ShowVerseAbsolute(verse);
        break;
    }
    case ReaderNav::TVerseLinkRoute::Source:
        break;
    }
}

void TReaderNav::BibleTreeShowBCV(TBCV bcv) {
    const int index = FirstVerseOf(bcv);
    if (index >= 1)
        GoToReference(VerseIndexToVsRefArray(index), false, nullptr, nullptr);
}

// --- The passage shown ---------------------------------------------------------------------------

int TReaderNav::SyncDepth() {
    return SyncDepthCounter;
}

bool TReaderNav::VerseTargetNavigation() {
    return VerseTargetFlag;
}

void TReaderNav::SetCaptionFileName(const QString& fileName) {
    CaptionFileName() = fileName;
}

QString TReaderNav::CaptionSuffix() const {
    return ReaderNav::CaptionSuffix(CaptionFileName(), Config::Read(FSettings, kCustomCaption));
}

// A view without a dockable panel uses the window's title as its caption. SyncToVerse calls this
// after setting the title itself, so for such a view the text from here is the one that remains.
void TReaderNav::SetViewCaption(IBibleView* view, const QString& text) {
    const QString caption = text + QStringLiteral(" - ") + view->Frame()->toolTip();
    if (TTbxDockablePanelEx* panel = TViewHost::PanelOf(view->Frame()))
        panel->SetCaption(caption);
    else
        FWindow.setWindowTitle(caption);
}

// Works from the outside in: linked views, then what is displayed, then the stored state and its
// followers. Each stage has a stricter condition than the captions, so a view that only follows
// still gets its own caption but does not change the current verse.
void TReaderNav::SyncToVerse(IBibleView* sender, const TVsRef& vsRef, const TVolumePtr& volume, TViewType viewType) {
    const int verse = vsRef.VerseIndex;
    const bool senderIsTarget = sender->IsVerseTarget();
    ClearUnknownReference();
    if (!senderIsTarget) {
        for (IBibleView* view : QList<IBibleView*>(FViews.BibleViews())) {
            // The comparison of verses also ends the circle between two views linked to each
            // other: when B reports the verse it took from A, A is already there and is skipped.
            if (view == sender || !view->LinkingOn() || !view->LinkedViews().contains(sender) ||
                view->VerseAbsolute() == verse)
                continue;
            TSyncDepth depth;
            view->SetVerseAbsolute(verse);
        }
    }

    const TVolumePtr bible = volume ? volume : CurrentVolume();
    const ReaderNav::TViewChangeTexts texts =
        ReaderNav::ViewChangeTexts(viewType, verse, bible ? bible->ShortTitle() : QString(), CaptionSuffix());
    // What the window shares (the caption, the status bar, the current
    // verse, what the book and search views follow) is the active view's:
    // another view that tells its place (named in a new language, its
    // Bibles changed, a verse link sent on to it) changes only its own
    // caption. Followed, it took a note being written away from its verse
    // and back, the caret at its start.
    IBibleView* active = FViews.ActiveBibleView();
    const bool shared = !active || sender == active || sender->Active();
    // Being the active view is not enough, since the active view can itself be a follower or a
    // verse target at this moment.
    if (shared && SyncDepthCounter == 0 && !VerseTargetNavigation()) {
        if (stBarCurVerse)
            stBarCurVerse->setText(texts.Status);
        if (!texts.Caption.isEmpty())
            FWindow.setWindowTitle(texts.Caption);
        // The reference box shows the place too, unless the user is in it.
        const bool inUse = txtVRef && (txtVRef->hasFocus() || txtVRef->PopupVisible());
        // A verse list has no single place to show, and an index below 1 is no verse; the box then
        // keeps its text.
        if (txtVRef && !inUse && viewType != TViewType::vtVerseList && verse >= 1)
            txtVRef->SetTextEx(GlobalUtils::VerseIndexRangeToDisplayText(verse, 3));
    }
    SetViewCaption(sender, texts.Panel);
    if (!shared)
        return;
    if (stBarActiveBV)
        stBarActiveBV->setText(GetMessageText("rc_statusbar_active") + QStringLiteral(": ") +
                               sender->Frame()->toolTip());
    // The same test as above, needed again because the panel caption and the name of the active
    // view are updated for followers and targets as well, while the reading state is not.
    if (VerseTargetNavigation() || SyncDepthCounter > 0)
        return;

    // Only a view of a single Bible replaces the stored volume. After a view of several,
    // OnBibleFollowed gets null, yet CurrentVolume() still answers with the Bible read last.
    const bool singleBible = viewType == TViewType::vtSingle && volume;
    if (singleBible)
        FCurrentVolume = volume;
    if (OnBibleFollowed)
        OnBibleFollowed(singleBible ? volume : nullptr);
    // Stored before OnViewTypeFollowed, which carries no argument: a listener that asks
    // CurrentViewType() must find the new kind there. OnBibleFollowed, called above, still sees
    // the previous verse and kind.
    FCurrentViewType = viewType;
    FCurrentVerse = vsRef;
    // The Bible-text formatting commands follow the kind of view.
    if (OnViewTypeFollowed)
        OnViewTypeFollowed();
    for (IBibleSearchView* view : FViews.SearchViews())
        view->BibleChanged();
    // A verse target does not pull the book views along, just as it does not move linked Bible
    // views. Otherwise the active book view follows, plus those that link while inactive.
    if (!senderIsTarget)
        for (IBookView* view : FViews.BookViews())
            if (view == FViews.ActiveBookView() || view->LinksEvenIfInactive())
                view->SyncToVerse(verse);
}

void TReaderNav::ShowBookVerse(const TBCVR& range) {
    if (stBarCmt)
        stBarCmt->setText(ReaderNav::VerseStatusText(range));
}

void TReaderNav::ShowBookWord(const QString& text) {
    // After a language change the last text is shown again in the new words.
    const QString shown = text == QLatin1String("_LANG_CHANGE_") ? FLastWordStatus : text;
    // The plain word is stored, not the finished status text, so that RetranslateStatus can build
    // the text anew in another language.
    FLastWordStatus = shown;
    if (stBarDct)
        stBarDct->setText(ReaderNav::WordStatusText(shown));
}

void TReaderNav::RetranslateStatus() {
    if (stBarDct && !FLastWordStatus.isEmpty())
        stBarDct->setText(ReaderNav::WordStatusText(FLastWordStatus));
}

// --- The reading state ------------------------------------------------------------------------------

TVolumePtr TReaderNav::CurrentVolume() const {
    if (FCurrentVolume)
        return FCurrentVolume;
    TVolumeManager* manager = VolumeManager();
    return manager ? manager->DefaultVolume() : nullptr;
}

TVolumePtr TReaderNav::DefaultVolume() const {
    if (FDefaultVolume)
        return FDefaultVolume;
    TVolumeManager* manager = VolumeManager();
    return manager ? manager->DefaultVolume() : nullptr;
}

void TReaderNav::SetDefaultVolume(IBibleView* sender, const TVolumePtr& volume) {
    if (!volume)
        return;
    if (TVolumeManager* manager = VolumeManager())
        manager->SetDefaultVolume(volume);
    // The view that made the choice is skipped. A null sender, as RestoreDefaultVolume passes,
    // matches no view, so all of them are told.
    for (IBibleView* view : FViews.BibleViews())
        if (view != sender)
            view->SetDefaultVolume(volume);
    FDefaultVolume = volume;
}

void TReaderNav::RestoreDefaultVolume() {
    TVolumeManager* manager = VolumeManager();
    if (!manager)
        return;
    // When no volume has the name in the settings, the present default stays in force.
    if (TVolumePtr volume = manager->FindByName(Config::Read(FSettings, StoreSettings::kDefaultVolume)))
        SetDefaultVolume(nullptr, volume);
}

void TReaderNav::RefreshBibleViewVolumes() {
    TVolumeManager* manager = VolumeManager();
    if (!manager)
        return;
    const TVolumes& visible = manager->VisibleVolumes();
    // Without this check DefaultVolume() would go on returning a Bible that has left the visible
    // set, and the tab bars below would be built with it.
    if (FDefaultVolume && std::find(visible.begin(), visible.end(), FDefaultVolume) == visible.end())
        FDefaultVolume = manager->DefaultVolume();
    const TVolumePtr defaultVolume = DefaultVolume();
    for (IBibleView* view : FViews.BibleViews()) {
        view->BuildTabBar(visible, defaultVolume);
        view->DropMissingVolumes();
    }
}
