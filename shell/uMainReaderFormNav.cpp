// The main window's verse navigation: the reference box's candidates and
// choice, the passage shown in the verse targets or the active Bible view,
// verse links clicked in a Bible view, the Bible tree and the Bible menu of
// the reference box.

#include "shell/uMainReaderForm.h"

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/versification/BookNames.h"
#include "shell/rules/ReaderNavRules.h"
#include "shell/views/ViewHost.h"
#include "store/TTypedReferences.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <algorithm>

namespace {

const QString General = QStringLiteral("general");
const QString KeepFocus = QStringLiteral("keep.focus.on.inputbox");

// One flag for the whole program, not one for each window. Only TVerseTargetNavigation writes it;
// code elsewhere reads it through VerseTargetNavigation().
bool VerseTargetFlag = false;

// Sets the verse-target navigation flag while the targets move, also when
// one of them throws.
class TVerseTargetNavigation {
public:
    // The former value is kept instead of assuming false, so guards can nest: an inner guard
    // remembers true and puts true back, and only the outermost one returns the flag to false.
    TVerseTargetNavigation() : FWas(VerseTargetFlag) { VerseTargetFlag = true; }
    ~TVerseTargetNavigation() { VerseTargetFlag = FWas; }
    TVerseTargetNavigation(const TVerseTargetNavigation&) = delete;
    TVerseTargetNavigation& operator=(const TVerseTargetNavigation&) = delete;

private:
    bool FWas;
};

// True for a letter of any script, not just Latin: "3:16" gives false, "Jn 3" gives true. The
// pattern is compiled once, at the first call, and matches UTF-8, hence the conversion.
bool ContainsLetter(const QString& text) {
    static const IRegexPtr letter = RegexCreateWithOptions("\\p{L}", RegexOptions::UTF8);
    return letter->IsMatch(WideToUTF8(text));
}

// The first verse a reference stands for: a book's is its chapter 1,
// verse 1, a chapter's its verse 1.
int FirstVerseOf(TBCV bcv) {
    // A chapter or verse of 0 is raised to 1, so book 43 with 0 and 0 becomes 43, 1, 1. The book
    // number goes through unchanged, which is why callers test the result for being below 1.
    return BCVToVerseIndex(MakeBCV(BCVBook(bcv), std::max(1, BCVChapter(bcv)), std::max(1, BCVVerse(bcv))));
}

} // namespace

bool TMainReaderForm::VerseTargetNavigation() {
    return VerseTargetFlag;
}

// The window's own volume wins and the manager's default stands in for it. The result is null when
// there is no manager either, so callers must test it.
TVolumePtr TMainReaderForm::CurrentVolume() const {
    if (FCurrentVolume)
        return FCurrentVolume;
    TVolumeManager* manager = VolumeManager();
    return manager ? manager->DefaultVolume() : nullptr;
}

// Same fallback as CurrentVolume, but it starts from FDefaultVolume and ignores the current
// volume.
TVolumePtr TMainReaderForm::DefaultVolume() const {
    if (FDefaultVolume)
        return FDefaultVolume;
    TVolumeManager* manager = VolumeManager();
    return manager ? manager->DefaultVolume() : nullptr;
}

// --- The reference box --------------------------------------------------------------------------

void TMainReaderForm::txtVRefPopulate(TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
    const TVolumePtr volume = CurrentVolume();
    const TBibleModule* module = nullptr;
    try {
        // Module() may throw for a Bible that cannot be opened; module then stays null and the
        // completion below still runs.
        module = volume ? &volume->Module() : nullptr;
    } catch (const std::exception&) {
        // A Bible that cannot be opened: the language's book names alone.
    }
    TTypedReferences::FillBookCompletions(text, module, items);
    // A bare chapter and verse while reading a book: that book's passage first.
    try {
        // Text with a letter may name its own book, so only input such as "3:16" goes on, and only
        // when a current verse tells which book is being read.
        if (ContainsLetter(text) || FCurrentVerse.VerseIndex < 1)
            return;
        const int book = GlobalUtils::BookOfVerseIndex(FCurrentVerse.VerseIndex);
        // Keeps BookInfos below to the book numbers 1 to 66.
        if (book < 1 || book > 66)
            return;
        TTypedProposals inBook;
        // The book's name is put in front, so "3:16" is completed as "<book> 3:16". The results go
        // into a list of their own because only one of them is wanted.
        TTypedReferences::FillBookCompletions(BookInfos(book).DefaultName + u' ' + text, module, inBook);
        // The completion may also offer other books, so the first proposal whose verse really lies
        // in the book being read is taken; if there is none, items stays as filled above.
        const auto first = std::find_if(inBook.begin(), inBook.end(), [book](const TTypedProposal& p) {
            return GlobalUtils::BookOfVerseIndex(p.Value) == book;
        });
        if (first != inBook.end())
            items.insert(items.begin(), *first);
    } catch (const std::exception&) {
        // The candidates of the text itself stand.
    }
}

void TMainReaderForm::txtVRefSelectedItem(TVerseSelectEdit& sender, const TTypedProposals& items, int index) {
    // Covers an index of -1 and an empty list, before the element is read.
    if (index < 0 || index >= int(items.size()))
        return;
    const int verse = items[size_t(index)].Value;
    if (verse < 1 || verse > BibleVerseCount)
        return;
    // The false keeps the verse targets out of it: a choice in the box moves the active Bible view
    // only, which is created if there is none.
    GoToReference(VerseIndexToVsRefArray(verse), false, nullptr, nullptr);
    sender.selectAll();
    // Replaces what was typed with the full reference of the verse actually chosen.
    sender.SetTextEx(GlobalUtils::VerseIndexRangeToDisplayText(verse, 3));
    // The setting counts as off when absent, so by default the reader leaves the box for the Bible
    // view after a choice.
    if (!FSettings.ReadBool(General, KeepFocus, false) && FViews->ActiveBibleView()) {
        try {
            // The view already counts as the active one, so it is switched off first to make the
            // following SetActive(true) a real change of state.
            FViews->ActiveBibleView()->SetActive(false);
            FViews->ActiveBibleView()->SetActive(true);
        } catch (const std::exception&) {
            // The focus stays where it is.
        }
    }
}

void TMainReaderForm::BibleMenuVerseClick(int book, int chapter, int verse) {
    // A menu entry for a whole book or chapter may carry 0 for the missing parts; FirstVerseOf
    // turns it into that book's or chapter's first verse.
    const int index = FirstVerseOf(MakeBCV(book, chapter, verse));
    if (index < 1)
        return;
    GoToReference(VerseIndexToVsRefArray(index), false, nullptr, nullptr);
    if (txtVRef)
        txtVRef->SetTextEx(GlobalUtils::VerseIndexRangeToDisplayText(index, 3));
    if (!FSettings.ReadBool(General, KeepFocus, false) && FViews->ActiveBibleView()) {
        try {
            FViews->ActiveBibleView()->SetActive(false);
            FViews->ActiveBibleView()->SetActive(true);
        } catch (const std::exception&) {
            // The focus stays where it is.
        }
    }
}

// Moves the active view like the Bible menu does, but leaves the reference box's text and the
// focus alone.
void TMainReaderForm::BibleTreeShowBCV(TBCV bcv) {
    const int index = FirstVerseOf(bcv);
    if (index >= 1)
        GoToReference(VerseIndexToVsRefArray(index), false, nullptr, nullptr);
}

IBibleView* TMainReaderForm::GetActiveBibleView() const {
    return FViews->ActiveBibleView();
}

// --- Showing passages ---------------------------------------------------------------------------

void TMainReaderForm::EnsureActiveBibleView() {
    // Two separate cases: with no view at all one is created, and with views but none active the
    // first becomes active. An active view is never replaced.
    if (FViews->BibleViews().isEmpty())
        FViews->NewBibleView(QString(), true);
    if (!FViews->ActiveBibleView() && !FViews->BibleViews().isEmpty())
        FViews->SetActiveBibleView(FViews->BibleViews().first());
}

IBibleView* TMainReaderForm::GetOrCreateActiveBibleView() {
    EnsureActiveBibleView();
    return FViews->ActiveBibleView();
}

// Each view has its own section, named after its frame's object name; without an active view the
// shared template section is used.
QString TMainReaderForm::GetActiveBibleViewSection() const {
    return FViews->ActiveBibleView() ? QStringLiteral("tlbx.") + FViews->ActiveBibleView()->Frame()->objectName()
                            : QStringLiteral("tlbx.bibleview.template");
}

// Verse targets come first when asked for; the active view shows the passage only if no target
// took it. A null session leaves the views' sessions alone, and a null volume lets each view show
// the passage in what it has open.
void TMainReaderForm::GoToReference(const TVsRefArray& refs, bool useVerseTargets, const TReadingPlanSession* session,
                                    const TVolumePtr& volume) {
    EnsureActiveBibleView();
    bool handled = false;
    if (useVerseTargets) {
        // Lives until the end of this block, so the flag is raised only while the targets move and
        // is back before the active view is handled.
        TVerseTargetNavigation navigation;
        // Walks a copy of the list, so a view opened or closed while a passage is shown cannot
        // upset the loop.
        for (IBibleView* view : QList<IBibleView*>(FViews->BibleViews())) {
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
    IBibleView* active = FViews->ActiveBibleView();
    if (!active)
        return;
    // The active view gets the session even when targets have shown the passage, and even if it is
    // no target itself.
    if (session)
        active->SetReadingPlanSession(*session);
    if (handled)
        return;
    if (volume)
        active->ShowChapter(refs, volume);
    else
        active->ShowReference(refs);
}

// Shows the verse in the targets, or in the active view if there are none, then brings the window
// to the front. An index out of range does neither.
void TMainReaderForm::GotoVerseIndex(int verseIndex) {
    if (verseIndex < 1 || verseIndex > BibleVerseCount)
        return;
    GoToReference(VerseIndexToVsRefArray(verseIndex), true, nullptr, nullptr);
    // Minimised, or hidden in the tray: back as it was before.
    if (isMinimized() || isHidden()) {
        // Clears the minimised bit only, so a maximised window comes back maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    raise();
    activateWindow();
}

// Unlike GoToReference it does not fall back to the active view: without a verse target nothing
// happens.
void TMainReaderForm::ShowInVerseTargets(int verseIndex, const TVolumePtr& volume) {
    for (IBibleView* view : QList<IBibleView*>(FViews->BibleViews()))
        if (view->IsVerseTarget()) {
            if (volume)
                view->ShowVerseInVolume(verseIndex, volume);
            else
                view->ShowVerseAbsolute(verseIndex);
        }
}

// Sends a clicked link to the verse targets, to the next Bible view or nowhere. The flag handled
// is written only on the first two routes; otherwise, and for a link without a valid verse, it
// keeps the caller's value.
void TMainReaderForm::BibleViewVerseLink(IBibleView* source, TBCV bcv, bool& handled, const TVolumePtr& volume) {
    const int verse = FirstVerseOf(bcv);
    if (verse < 1)
        return;
    const bool anyTarget =
        std::any_of(FViews->BibleViews().begin(), FViews->BibleViews().end(), [](IBibleView* view) { return view->IsVerseTarget(); });
    // CtrlHeld, when set, replaces the keyboard's real state.
    const bool ctrl = CtrlHeld ? CtrlHeld() : GlobalUtils::IsCtrlDown();
    switch (ReaderNav::RouteVerseLink(anyTarget, ctrl)) {
    case ReaderNav::TVerseLinkRoute::Targets:
        handled = true;
        ShowInVerseTargets(verse, volume);
        break;
    case ReaderNav::TVerseLinkRoute::NextView: {
        // A lone view gets a neighbour first, so that the link need not replace the page it was
        // clicked in.
        if (FViews->BibleViews().size() == 1)
            FViews->NewBibleView(QString(), true);
        handled = FViews->BibleViews().size() > 1;
        // Also protects the remainder below from a division by zero.
        if (FViews->BibleViews().isEmpty())
            break;
        const qsizetype at = FViews->BibleViews().indexOf(source);
        // Wraps round at the end: with three views and the source at 2, (2 + 1) % 3 gives view 0.
        // A source not in the list has index -1 and leads to the first view.
        IBibleView* next = FViews->BibleViews()[(at + 1) % FViews->BibleViews().size()];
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
