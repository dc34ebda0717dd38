// The keys of the Bible view's reader. The rules are in BibleViewKeys; here
// the view carries out what they ask for.

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewKeys.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/LinksSettings.h"
#include "markup/render/VerseCopy.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>

using namespace BibleViewKeys;

namespace {

// The reader's keys reach the view before the reader sees them.
class TReaderKeys final : public QObject {
public:
    // The view is the parent, so Qt deletes the filter together with it and FView stays valid for
    // as long as the filter is called.
    explicit TReaderKeys(TfmBibleView& view) : QObject(&view), FView(view) {}

    // Returning true ends the event here; returning false sends it on to the reader. Events other
    // than key presses pass untouched, so the release of a consumed key still reaches the reader.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* press = static_cast<QKeyEvent*>(event);
        // The platform name is asked for once, at the first key press. What a native scan code
        // means depends on the platform, so KeyOfEvent is told whether it runs on an X11 or
        // Wayland desktop.
        static const bool desktopScanCodes = QGuiApplication::platformName() == QLatin1String("xcb")
                                          || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        int key = KeyOfEvent(press->key(), press->nativeScanCode(), desktopScanCodes);
        // The key goes in by reference: readerKeyDown sets it to 0 when the dispatcher consumed
        // it, and that 0 is what the test below looks for.
        FView.readerKeyDown(key, press->modifiers());
        if (key != 0)
            return false;
        event->accept();
        return true;
    }

private:
    TfmBibleView& FView;
};

} // namespace

// The dispatcher is made before the filter goes in, because readerKeyDown uses FKeys without
// testing it. Call this once: a second filter would dispatch a key again whenever the first one
// let it through.
void TfmBibleView::InstallKeyHandling() {
    FKeys = std::make_unique<TKeyDispatcher>();
    // Where the reader has a focus proxy, the proxy receives the keyboard focus and so the key
    // presses; a filter on the reader itself would miss them there.
    QWidget* target = reader->focusProxy() ? reader->focusProxy() : reader;
    target->installEventFilter(new TReaderKeys(*this));
}

// Takes a snapshot of the view, lets the dispatcher decide from it, then runs the steps in the
// order given. Consuming and stepping are independent: a key may run steps and still go on to the
// reader. Since the state is read before the first step, a step that changes the verse does not
// alter what the later ones were chosen from.
void TfmBibleView::readerKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
    TKeyView state;
    state.ViewType = FViewType;
    state.VerseIndex = VerseAbsolute();
    state.HasCurrentVolume = FCurrentVolume != nullptr;
    state.HasSelection = reader->SelectionExists();
    const TKeyResult result = FKeys->Dispatch(key, modifiers, state);
    if (result.Consumed)
        key = 0;
    for (const TKeyStep& step : result.Steps)
        RunKeyStep(step);
}

// Searches the view's children at any depth by object name and gives null when there is none, in
// which case the trigger helper of RunKeyStep does nothing.
QAction* TfmBibleView::NamedAction(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

// Carries out one step through the same setters and actions that the toolbar uses. Relative moves
// pass current plus or minus one without a range check: SetBook and SetChapter leave the view
// alone when their target comes back as 0.
void TfmBibleView::RunKeyStep(const TKeyStep& step) {
    const auto trigger = [this](const char* name) {
        if (QAction* action = NamedAction(name))
            action->trigger();
    };
    switch (step.Command) {
    case TKeyCommand::ContextMenu:
        OpenContextMenuAtVerse();
        break;
    case TKeyCommand::NextVerse:
        SetVerse(Verse() + 1);
        break;
    case TKeyCommand::PrevVerse:
        SetVerse(Verse() - 1);
        break;
    case TKeyCommand::HistoryBack:
        actBibleHistoryBack->trigger();
        break;
    case TKeyCommand::HistoryNext:
        actBibleHistoryNext->trigger();
        break;
    case TKeyCommand::NextBook:
        SetBook(FBook + 1);
        break;
    case TKeyCommand::PrevBook:
        SetBook(FBook - 1);
        break;
    case TKeyCommand::NextChapter:
        SetChapter(Chapter() + 1);
        break;
    case TKeyCommand::PrevChapter:
        SetChapter(Chapter() - 1);
        break;
    case TKeyCommand::PageDown:
        PageDown();
        break;
    case TKeyCommand::Tab:
        ClickTabOfKey(step.Number);
        break;
    case TKeyCommand::CompareTab:
    case TKeyCommand::ListTab:
        if (QAction* tab = FTabs->FindTabOfKind(step.Command == TKeyCommand::CompareTab ? BibleViewTabs::tkCompare
                                                                                       : BibleViewTabs::tkList))
            FTabs->TabClick(tab, Qt::NoModifier);
        break;
    case TKeyCommand::AddToList:
        AddCurrentVerseToList();
        break;
    case TKeyCommand::CopyVerse:
        CopyCurrentVerse();
        break;
    case TKeyCommand::Options:
        trigger("actOptions");
        break;
    case TKeyCommand::Print:
        trigger("actBiblePrintText");
        break;
    case TKeyCommand::ViewerIcons:
        trigger("actShowHideViewerIcons");
        break;
    case TKeyCommand::ToggleMorphInsteadPopup:
    case TKeyCommand::ToggleStrongsInsteadPopup: {
        // The verse is read before the refresh, so that the scroll afterwards returns to it
        // whatever the refresh does to the position.
        const int verse = Verse();
        ToggleSetting(step.Command == TKeyCommand::ToggleMorphInsteadPopup
                          ? LinksSettings::kViewMorphInsteadPopup
                          : LinksSettings::kViewStrongsInsteadPopup);
        RefreshView();
        ScrollToVerse(verse, true, 1);
        break;
    }
    case TKeyCommand::ArrangeHorizontal:
        // Triggering a checkable action can turn its mark off again. The test makes the key choose
        // this arrangement rather than toggle it; pressing it twice changes nothing more.
        if (!actParHorizontal->isChecked())
            actParHorizontal->trigger();
        break;
    case TKeyCommand::ArrangeVertical:
        if (!actParVertical->isChecked())
            actParVertical->trigger();
        break;
    case TKeyCommand::ZoomIn:
        actBibleZoomIn->trigger();
        break;
    case TKeyCommand::ZoomOut:
        actBibleZoomOut->trigger();
        break;
    case TKeyCommand::Action:
        // The action's own check mark turns from the stored value.
        UpdateOptionActions();
        trigger(step.Action);
        break;
    case TKeyCommand::ToggleLetter:
        ToggleLetter(step.Letter);
        break;
    case TKeyCommand::UserFormatting:
        // The new value is the opposite of the check mark, so the mark must first agree with the
        // stored setting; a stale mark would make the key set the value it already has.
        UpdateOptionActions();
        SetShowUserFormatting(!cmdShowUserFormatting->isChecked());
        break;
    case TKeyCommand::GoToVerse:
        SetVerse(step.Number);
        break;
    case TKeyCommand::GoToChapter:
        SetChapter(step.Number);
        break;
    }
}

void TfmBibleView::OpenContextMenuAtVerse() {
    // The menu of a right click on the current verse's first words (past
    // its mark and its number).
    TRVDocument* part = nullptr;
    int itemNo = 0;
    const QString name = QString::fromStdString(DocumentMarkers::VerseCheckpointName(Verse()));
    // FindCheckpoint fills in both the part of the document and the item number at which the verse
    // starts. Without a menu handler, or when the verse has no checkpoint in the shown text, no
    // menu opens.
    if (!ContextMenu || !reader->FindCheckpoint(name, part, itemNo) || !part)
        return;
    const auto hasWord = [part](int item) {
        const QString text = part->GetItemText(item);
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    };
    // Looks at four items at most, starting with the checkpoint's own. With the checkpoint at item
    // 10 of a part of 12 items, only 10 and 11 are tried. If none holds a letter, itemNo keeps the
    // checkpoint's item and the menu opens there.
    for (int next = itemNo; next < std::min(itemNo + 4, part->ItemCount()); ++next)
        if (hasWord(next)) {
            itemNo = next;
            break;
        }
    const std::optional<QRect> rect = reader->GetItemRect(*part, itemNo);
    // Just inside the item's start: its rectangle may be no wider.
    if (rect)
        ContextMenu(this, reader->DocumentToClient(rect->topLeft() + QPoint(3, rect->height() / 2)));
}

// At the end of the text the next page is the next chapter. Otherwise the reader scrolls by one
// viewport and the current verse follows to the one now near the top.
void TfmBibleView::PageDown() {
    if (reader->VScrollPos() >= reader->VScrollMax()) {
        SetChapter(Chapter() + 1);
        return;
    }
    // The scroll position counts small steps, not pixels: a viewport 600 pixels high with a step
    // of 10 moves by 60. The division rounds down, so a page is not longer than the viewport and
    // no line is skipped.
    reader->SetVScrollPos(reader->VScrollPos() + reader->viewport()->height() / reader->VSmallStep());
    const int verse = VerseAtPoint(50, 10);
    // VerseAtPoint gives no positive number where there is no verse; the current verse then stays.
    // An unchanged verse is not set again.
    if (verse > 0 && verse != Verse())
        SetVerse(verse);
}

void TfmBibleView::ClickTabOfKey(int number) {
    // The volume tabs in their order, then Compare and List.
    std::vector<QAction*> tabs;
    // Volumes without a tab take no number, so the numbers follow the tabs that exist. With three
    // volumes of which the second has no tab, 2 clicks the third volume's tab and 3 the Compare
    // tab, if there is one.
    for (const TVolumePtr& volume : FVolumes)
        if (QAction* tab = FTabs->FindVolumeTab(volume))
            tabs.push_back(tab);
    for (const int kind : {int(BibleViewTabs::tkCompare), int(BibleViewTabs::tkList)})
        if (QAction* tab = FTabs->FindTabOfKind(kind))
            tabs.push_back(tab);
    // Key numbers start at 1 and the vector at 0. A number beyond the last tab is ignored.
    if (number >= 1 && number <= int(tabs.size()))
        FTabs->TabClick(tabs[size_t(number - 1)], Qt::NoModifier);
}

void TfmBibleView::AddCurrentVerseToList() {
    if ((FViewType != TViewType::vtSingle && FViewType != TViewType::vtParallel) || !FCurrentVolume || !FVerseList
        || VerseAbsolute() < 1)
        return;
    // Volume, verse and selection are read before EnsureVerseList, so the entry is what the user
    // had at the key press, whatever showing the list does to the view.
    const TVolumePtr volume = FCurrentVolume;
    const int verse = VerseAbsolute();
    const TBCVR selected = GetSelectedRange();
    EnsureVerseList(!Config::Read(BibleViewSettings::kJumpToVerseListOnAdd));
    // A First of 0 means that no range is selected; the current verse is added instead.
    if (selected.First != 0)
        FVerseList->AddEntry(selected, volume, true);
    else
        FVerseList->AddVerse(verse, volume);
}

void TfmBibleView::CopyCurrentVerse() {
    // VerseCommandClick is given only the command and the volume, so the verse is put into the
    // menu context first, and the command runs only if its index lies within the Bible.
    FMenuContext.ContextVerse = VerseAbsolute();
    if (FMenuContext.ContextVerse >= 1 && FMenuContext.ContextVerse <= BibleVerseCount)
        VerseCommandClick(BibleViewMenu::cmdCopyVerse, FCurrentVolume);
}

// Reads and writes under the key of this view's own ini section. Without a configuration file
// nothing changes.
void TfmBibleView::ToggleSetting(const Config::TBoolPattern& setting) {
    if (TTntMemIniFileEx* ini = GetConfigIni())
        Config::Write(*ini, setting.For(FIniSection), !Config::Read(*ini, setting.For(FIniSection)));
}

void TfmBibleView::ToggleLetter(char letter) {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    // The switchable letters are kept as one string per view section; ToggleSwitchableKey works
    // out the new string from the stored one.
    const std::string keys =
        Config::Read(*ini, LinksSettings::kViewSwitchableKeys.For(FIniSection)).toStdString();
    Config::Write(*ini, LinksSettings::kViewSwitchableKeys.For(FIniSection),
                  QString::fromStdString(ToggleSwitchableKey(keys, letter)));
    // ToggleLettersSeen holds the letters met while the text was formatted. A letter that is not
    // among them changes nothing on display: its setting is stored, but the costly refresh is
    // skipped.
    if (FHelper->FormatOptions.ToggleLettersSeen.find(letter) == std::string::npos)
        return;
    const int verse = Verse();
    RefreshView();
    ScrollToVerse(verse, true, -1);
}
