// The Bible view's moves through the Bible, its history, zoom, and what a
// click in its reader does. The rules are in BibleViewHistory and
// BibleViewLinks; here the view carries them out.

#include "bibleview/BibleViewHistory.h"
#include "bibleview/BibleViewLinks.h"
#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/uFmBibleView.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/ui/FormUtils.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/links/ovURLs.h"
#include "markup/render/PopupRenderer.h"
#include "markup/rtf/uFilters.h"
#include "markup/ui/SharedImages.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/StoreSettings.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "store/TVolume.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// Falls back in steps: the default name, then the second entry of Names, then the bare number. A
// book 40 with no default name and fewer than two names is shown as "40".
QString BookName(int book) {
    const TBookInfo& info = BookInfos(book);
    if (!info.DefaultName.isEmpty())
        return info.DefaultName;
    return info.Names.size() > 1 ? info.Names[1] : QString::number(book);
}

} // namespace

// ---------------------------------------------------------------------------
// The commands

QAction* TfmBibleView::AddNavAction(QToolBar* bar, const char* name, const QString& caption, int icon,
                                    std::function<void()> handler) {
    // The view is the context object of the connection, so the handler is dropped when the view
    // goes and cannot run on a dead one.
    QAction* action = bar->addAction(caption, this, std::move(handler));
    action->setObjectName(QString::fromLatin1(name));
    action->setIcon(SharedImages::SmallIcon(icon));
    return action;
}

// The menu belongs to the view, since QAction::setMenu takes no ownership. It is filled anew
// through the member pointer each time it is about to show, so nothing has to update it when the
// history or the book changes.
void TfmBibleView::AddDropDown(QToolBar* bar, QAction* action, void (TfmBibleView::*fill)(QMenu*)) {
    auto* menu = new QMenu(this);
    menu->setObjectName(action->objectName() + QStringLiteral("Menu"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu, fill] { (this->*fill)(menu); });
    action->setMenu(menu);
    // With MenuButtonPopup a click on the button still triggers the action; the arrow beside it
    // opens the menu. The cast gives null if the bar made no tool button for the action, and the
    // mode is then left alone.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
}

// Builds the actions first, then their connections, the hidden copies and the menus, because those
// steps use the action members. UpdateNavButtons and UpdateHistoryButtons need these members too,
// so neither may run before the actions exist.
void TfmBibleView::CreateNavigation() {
    using namespace SharedImages;
    QToolBar* bar = tlbxBible;
    actBibleHistoryBack =
        AddNavAction(bar, "actBibleHistoryBack", QStringLiteral("Back"), siHistoryBack, [this] { HistoryBack(); });
    actBibleHistoryNext =
        AddNavAction(bar, "actBibleHistoryNext", QStringLiteral("Next"), siHistoryNext, [this] { HistoryNext(); });
    bar->addSeparator();
    // The book, chapter and verse buttons start with an empty handler; what they do is connected
    // further down.
    actBiblePrevBook = AddNavAction(bar, "actBiblePrevBook", QStringLiteral("Previous book"), siPrevBook, [] {});
    actBiblePrevChapter =
        AddNavAction(bar, "actBiblePrevChapter", QStringLiteral("Previous chapter"), siPrevChapter, [] {});
    actBibleNextChapter =
        AddNavAction(bar, "actBibleNextChapter", QStringLiteral("Next chapter"), siNextChapter, [] {});
    actBibleNextBook = AddNavAction(bar, "actBibleNextBook", QStringLiteral("Next book"), siNextBook, [] {});
    bar->addSeparator();
    actBibleZoomIn = AddNavAction(bar, "actBibleZoomIn", QStringLiteral("Zoom in"), siZoomIn, [this] { ZoomIn(); });
    actBibleZoomOut =
        AddNavAction(bar, "actBibleZoomOut", QStringLiteral("Zoom out"), siZoomOut, [this] { ZoomOut(); });

    // The verse buttons have a bar of their own, hidden until asked for.
    tbxVerseNav = new QToolBar(this);
    tbxVerseNav->setObjectName(QStringLiteral("tbxVerseNav"));
    tbxVerseNav->setOrientation(Qt::Vertical);
    tbxVerseNav->hide();
    actBiblePrevVerse =
        AddNavAction(tbxVerseNav, "actBiblePrevVerse", QStringLiteral("Previous verse"), siPrevVerse, [] {});
    actBibleNextVerse =
        AddNavAction(tbxVerseNav, "actBibleNextVerse", QStringLiteral("Next verse"), siNextVerse, [] {});

    // The handlers read the book, chapter and verse when the button is pressed, not now, so they
    // always step from the passage then shown.
    connect(actBiblePrevBook, &QAction::triggered, this, [this] { SetBook(FBook - 1); });
    connect(actBibleNextBook, &QAction::triggered, this, [this] { SetBook(FBook + 1); });
    connect(actBiblePrevChapter, &QAction::triggered, this, [this] { SetChapter(Chapter() - 1); });
    connect(actBibleNextChapter, &QAction::triggered, this, [this] { SetChapter(Chapter() + 1); });
    connect(actBiblePrevVerse, &QAction::triggered, this, [this] { SetVerse(Verse() - 1); });
    connect(actBibleNextVerse, &QAction::triggered, this, [this] { SetVerse(Verse() + 1); });

    // The two hidden chapter items: copies of the chapter buttons on the
    // view's toolbar, with the same pictures of the shared list.
    const auto hiddenItem = [this, bar](const char* name, QAction* command) {
        // The picture follows from comparing the command with the previous-chapter action; any
        // other command gets the next-chapter picture.
        QAction* item = AddNavAction(bar, name, command->text(),
                                     command == actBiblePrevChapter ? siPrevChapter : siNextChapter,
                                     [command] { command->trigger(); });
        item->setVisible(false);
        // enabledChanged reports later changes only, so the state of this moment is copied before
        // the connection takes over.
        item->setEnabled(command->isEnabled());
        connect(command, &QAction::enabledChanged, item, &QAction::setEnabled);
        return item;
    };
    cmdBiblePrevChapter = hiddenItem("cmdBiblePrevChapter", actBiblePrevChapter);
    cmdBibleNextChapter = hiddenItem("cmdBibleNextChapter", actBibleNextChapter);

    AddDropDown(bar, actBibleHistoryBack, &TfmBibleView::FillHistoryBackMenu);
    AddDropDown(bar, actBibleHistoryNext, &TfmBibleView::FillHistoryNextMenu);
    AddDropDown(bar, actBiblePrevBook, &TfmBibleView::FillPrevBookMenu);
    AddDropDown(bar, actBibleNextBook, &TfmBibleView::FillNextBookMenu);
    // Comes last, when both history actions exist, and gives them the state that fits the history
    // as it is now.
    UpdateHistoryButtons();
}

// Works out all six states from the absolute verse index, so it has to run after the current verse
// has moved, as MoveToVerse and readerRVMouseDown do. Called earlier, it would leave the buttons
// at the state of the old verse.
void TfmBibleView::UpdateNavButtons() {
    const BibleViewNav::TNavEnabling enabled = BibleViewNav::NavEnabling(VerseAbsolute());
    actBiblePrevBook->setEnabled(enabled.PrevBook);
    actBibleNextBook->setEnabled(enabled.NextBook);
    actBiblePrevChapter->setEnabled(enabled.PrevChapter);
    actBibleNextChapter->setEnabled(enabled.NextChapter);
    actBiblePrevVerse->setEnabled(enabled.PrevVerse);
    actBibleNextVerse->setEnabled(enabled.NextVerse);
}

// Must follow whatever moves the position in the history, or a button could stay enabled with
// nowhere to go.
void TfmBibleView::UpdateHistoryButtons() {
    actBibleHistoryBack->setEnabled(FHistory.CanGoBack());
    actBibleHistoryNext->setEnabled(FHistory.CanGoNext());
}

// ---------------------------------------------------------------------------
// Book, chapter and verse

void TfmBibleView::SetBook(int book) {
    // BookTarget turns the number into an absolute verse index, and 0 means there is nowhere to
    // go. This lets the buttons and keys pass FBook - 1 or FBook + 1 without looking at the ends
    // of the Bible.
    if (const int verse = BibleViewNav::BookTarget(book))
        ShowVerseAbsolute(verse);
}

int TfmBibleView::Chapter() const { return GlobalUtils::ChapterNumberOfChapterIndex(FChapterIndex); }

// The chapter counts within FBook. From chapter 1 the previous-chapter button passes 0, and
// ChapterTarget alone decides whether that leads anywhere; a result of 0 leaves the view as it is.
void TfmBibleView::SetChapter(int chapter) {
    if (const int verse = BibleViewNav::ChapterTarget(FBook, chapter))
        ShowVerseAbsolute(verse);
}

// The verse number counts within the shown chapter. VerseTarget sorts the move: Mark stays in the
// text already shown and only moves the current verse and scrolls, Show loads another passage, and
// anything else does nothing. No view-changed event is raised here; SetVerseAbsolute does that
// after its call.
void TfmBibleView::MoveToVerse(int verse) {
    const BibleViewNav::TVerseMove move = BibleViewNav::VerseTarget(FChapterIndex, verse);
    if (move.Kind == BibleViewNav::TVerseMove::Mark && !FVsRef.empty()) {
        BibleViewRules::MoveCurrentVerse(FVsRef, move.VerseIndex);
        ScrollToVerse(verse, true, -1);
        UpdateNavButtons();
    } else if (move.Kind == BibleViewNav::TVerseMove::Show) {
        ShowVerseAbsolute(move.VerseIndex);
    }
}

// The references must not be empty, as front() on an empty vector is undefined. Listeners receive
// the first reference together with the volume and the view type.
void TfmBibleView::RaiseViewChanged() {
    if (FEvents.OnViewChanged && !FVsRef.empty())
        FEvents.OnViewChanged(this, FVsRef.front(), FCurrentVolume, FViewType);
}

void TfmBibleView::SetVerseAbsolute(int index) {
    if (FViewType != TViewType::vtSingle && FViewType != TViewType::vtParallel)
        return;
    // An index inside the shown chapter is turned into a verse number and goes through
    // MoveToVerse, which can mark it without loading the text again. An index in another chapter
    // needs the full showing.
    if (index >= 1 && index <= BibleVerseCount && GlobalUtils::ChapterIndexOfVerseIndex(index) == FChapterIndex)
        MoveToVerse(GlobalUtils::VerseNumberOfVerseIndex(index));
    else if (index >= 1 && index <= BibleVerseCount)
        ShowVerseAbsolute(index);
    // Raised after the branches, so listeners see the references as they stand after the move.
    RaiseViewChanged();
}

// ---------------------------------------------------------------------------
// History

void TfmBibleView::GoToHistoryEntry(const TBibleHistoryData& entry) {
    const TBibleHistoryData shown = entry; // the showing rewrites the history
    // A single entry brings back its own volume. A compared one is shown with the volumes the view
    // compares now, which may differ from those at the time of the visit.
    if (shown.ViewType == TViewType::vtSingle)
        ShowSingle(shown.Refs, shown.Volume, true);
    else
        ShowCompared(shown.Refs, FParallelVolumes, {}, true);
    // An entry never left has no position of its own: it stays at its verse.
    if (shown.ScrollPos >= 0)
        reader->SetVScrollPos(shown.ScrollPos);
}

// A null entry means there is nothing to go back to, and the text stays. The buttons are updated
// in both cases, after the entry has been shown.
void TfmBibleView::HistoryBack() {
    if (const TBibleHistoryData* entry = FHistory.Back())
        GoToHistoryEntry(*entry);
    UpdateHistoryButtons();
}

void TfmBibleView::HistoryNext() {
    if (const TBibleHistoryData* entry = FHistory.Next())
        GoToHistoryEntry(*entry);
    UpdateHistoryButtons();
}

// Tells the caller whether the input was a history move: false for None leaves it to be handled
// otherwise. The move goes through the toolbar's action, so it takes the same path as a click on
// the button.
bool TfmBibleView::MoveInHistory(BibleViewNav::THistoryMove move) {
    if (move == BibleViewNav::THistoryMove::None)
        return false;
    (move == BibleViewNav::THistoryMove::Back ? actBibleHistoryBack : actBibleHistoryNext)->trigger();
    return true;
}

// The positions are indexes into FHistory.Entries and are used unchecked, so they must come fresh
// from the history, as the two callers below take them. Clearing first removes the items of the
// last opening along with their handlers.
void TfmBibleView::FillHistoryMenu(QMenu* menu, const std::vector<int>& positions) {
    menu->clear();
    for (const int position : positions) {
        const TBibleHistoryData& entry = FHistory.Entries[size_t(position)];
        QAction* item = menu->addAction(BibleViewNav::HistoryCaption(entry));
        item->setData(position);
        const int image = BibleViewNav::BookImage(GlobalUtils::BookOfVerseIndex(entry.VerseIndex()));
        item->setProperty("imageIndex", image);
        item->setIcon(SharedImages::SmallIcon(image));
        // The handler keeps the position and not the entry, because a reference into Entries could
        // dangle once the history changes. GoTo looks the entry up again, and a null result shows
        // nothing.
        connect(item, &QAction::triggered, this, [this, position] {
            if (const TBibleHistoryData* target = FHistory.GoTo(position))
                GoToHistoryEntry(*target);
            UpdateHistoryButtons();
        });
    }
}

void TfmBibleView::FillHistoryBackMenu(QMenu* menu) { FillHistoryMenu(menu, FHistory.BackPositions()); }

void TfmBibleView::FillHistoryNextMenu(QMenu* menu) { FillHistoryMenu(menu, FHistory.NextPositions()); }

// One filler for both drop-downs; the flag picks the books before or after FBook. With no chapter
// shown there is no book to count from, so it returns before touching the menu.
void TfmBibleView::FillBookMenu(QMenu* menu, bool previous) {
    if (FChapterIndex < 1)
        return;
    menu->clear();
    for (const int book : BibleViewNav::BookMenuBooks(FBook, previous)) {
        QAction* item = menu->addAction(BookName(book));
        item->setData(book);
        item->setProperty("imageIndex", BibleViewNav::BookImage(book));
        item->setIcon(SharedImages::SmallIcon(BibleViewNav::BookImage(book)));
        connect(item, &QAction::triggered, this, [this, book] { SetBook(book); });
    }
}

void TfmBibleView::FillPrevBookMenu(QMenu* menu) { FillBookMenu(menu, true); }

void TfmBibleView::FillNextBookMenu(QMenu* menu) { FillBookMenu(menu, false); }

// ---------------------------------------------------------------------------
// Hovering links

IHoverPopup* TfmBibleView::Popup(bool make) const {
    // A popup set on this view goes before the shared one. With make false the shared popup is
    // returned only if it already exists, so the result may be null and callers have to test it.
    if (HoverPopup)
        return HoverPopup;
    return make ? SharedHoverPopup() : ExistingHoverPopup();
}

// ---------------------------------------------------------------------------
// Links

void TfmBibleView::readerJump(TRichView* sender, int id) {
    using namespace BibleViewLinks;
    // GetJumpPointItem fills these in from the id of the clicked link. If the link can't be found,
    // the click is dropped.
    TRVDocument* part = nullptr;
    int itemNo = 0;
    if (!sender || !sender->GetJumpPointItem(id, part, itemNo) || !part)
        return;
    const QString itemText = part->GetItemText(itemNo);
    // Asks for an existing popup only: finding out whether one is visible should not create it.
    // popupVisible also implies that popup is not null, which the HidePopup call further down
    // relies on.
    IHoverPopup* popup = Popup(false);
    const bool popupVisible = popup && popup->PopupVisible();
    // DecideJump chooses what the link means from its target, its text and the popup's state; the
    // switch then only carries out the choice.
    const TJumpDecision jump = DecideJump(LinkTarget(part->GetItemTag(itemNo), itemText), itemText, popupVisible,
                                          FIniSection);
    switch (jump.Kind) {
    case TJumpKind::None:
        break;
    case TJumpKind::ViewChapter:
        // FFollowedLink ties the mouse handlers together: readerRVMouseDown clears it, a link that
        // changes the passage sets it here, and readerRVMouseUp takes it and then skips the word
        // click. It is set before the showing, so it already holds if the showing lets other
        // events run.
        FFollowedLink = true;
        ShowVerseAbsolute(FirstVerseOfChapter(jump.Number));
        break;
    case TJumpKind::ParallelSelect:
        if (ParallelSelect)
            ParallelSelect(this);
        break;
    case TJumpKind::ScrollToTop:
        sender->Deselect();
        sender->ScrollTo(0);
        break;
    case TJumpKind::ReadingPlanClose:
        FFollowedLink = true;
        // The session is emptied before the refresh, so that the text is built without the closed
        // reading.
        ReadingPlanSession = {};
        RefreshView();
        break;
    case TJumpKind::ReadingPlanDone:
        FFollowedLink = true;
        ReadingDone();
        break;
    case TJumpKind::ActivatePopup:
        popup->ActivatePopup();
        // Puts the pointer five pixels inside the popup's corner, so that it rests on the popup
        // and not on the link any more.
        QCursor::setPos(popup->PopupTopLeft() + QPoint(5, 5));
        break;
    case TJumpKind::ModuleTopic:
        if (FEvents.OnBookTopic)
            FEvents.OnBookTopic(this, jump.Url->GetModule(), jump.Url->GetTopicId(),
                                jump.Url->GetAnchorStart().toStdString());
        break;
    case TJumpKind::BibleLink: {
        bool handled = false;
        TBCVR range = jump.Url->GetRange();
        // The listener may take the link over by setting handled. The view then neither moves nor
        // hides the popup, and FFollowedLink stays false.
        if (FEvents.OnVerseLink)
            FEvents.OnVerseLink(this, range.First, nullptr, handled);
        if (handled)
            break;
        const TVolumePtr volume = jump.Url->GetVolume();
        if (popupVisible)
            popup->HidePopup(0);
        // Has to come before the conversion, which works on the first verse of the range as
        // expanded. An index below 1 means there is no such verse to show, and the link is
        // dropped.
        ExpandChapterBCVR(range);
        const int verse = BCVToVerseIndex(range.First);
        if (verse < 1)
            break;
        FFollowedLink = true;
        // A link that names a volume opens there; otherwise the verse is shown in what the view
        // has open.
        if (volume)
            ShowVerseInVolume(verse, volume);
        else
            ShowVerseAbsolute(verse);
        break;
    }
    case TJumpKind::Address:
        // In strict mode QUrl does not repair a malformed address: the result is an invalid URL
        // rather than a guess at what was meant.
        if (OpenExternal)
            OpenExternal(QUrl(jump.Text, QUrl::StrictMode));
        break;
    case TJumpKind::Reference: {
        bool handled = false;
        // The decision carries an absolute verse index, while the listener and the choice of
        // volume want book, chapter and verse.
        const TBCV bcv = VerseIndexToBCV(jump.Number);
        if (FEvents.OnVerseLink)
            FEvents.OnVerseLink(this, bcv, nullptr, handled);
        FFollowedLink = !handled;
        // The modifier keys are read at the moment of the click, so holding one down can influence
        // which volume the reference opens in.
        if (!handled)
            ShowVerseInVolume(jump.Number, TVolume::ChooseVolumeForVerse(
                                               FCurrentVolume, FDefaultVolume, false, bcv,
                                               QApplication::keyboardModifiers(),
                                               Config::Read(StoreSettings::kReverseBibleSelectionLogic)));
        break;
    }
    case TJumpKind::File:
        OpenLinkedFile(jump.Text, *part, itemNo);
        break;
    }
}

void TfmBibleView::OpenLinkedFile(const QString& name, const TRVDocument& part, int itemNo) {
    // A file may only be opened from the folder of the module whose inline
    // text holds the link.
    QString folder;
    // The module is found from the id that stands before the link in the text, which is looked for
    // only when inline comments are shown. A module stored as /modules/notes/a.dat gives the
    // folder /modules/notes. In all other cases folder stays empty, and LinkedFilePath gets it
    // that way.
    if (FHelper->FormatOptions.ShowInlineCmts) {
        const QString id = BibleViewLinks::ModuleIdBefore(part, itemNo);
        if (TModuleManager* modules = ModuleManager(); modules && !id.isEmpty())
            if (const TModule* module = modules->FindModule(id, TModuleKind::Any, true))
                folder = QFileInfo(module->Path()).absolutePath();
    }
    const std::optional<QString> path = BibleViewLinks::LinkedFilePath(name, folder);
    // No path means the file is refused: the user is told which name it was, and nothing is
    // opened. The false marks a plain message, where the true below asks a question whose answer
    // counts.
    if (!path) {
        if (AskUser)
            AskUser(FormatMessage(GetMessageText("rc_link_file_refused"), {name}), false);
        return;
    }
    // The conditions are tested from left to right: without a way to ask, or without a yes,
    // OpenExternal is not reached.
    if (AskUser && AskUser(FormatMessage(GetMessageText("rc_link_file_open"), {*path}), true) && OpenExternal)
        OpenExternal(QUrl::fromLocalFile(*path));
}

// The order matters. The plan is stored first, so a failure leaves the session open and nothing is
// announced. Then the listener gets the session while it is still filled, and only after that is
// it emptied and the text refreshed. A session without a plan skips the storing and is completed
// directly.
void TfmBibleView::ReadingDone() {
    if (ReadingPlanSession.Plan) {
        try {
            ReadingPlanSession.Plan->SetSessionsStatus(ReadingPlanSession.Sid, true);
        } catch (const std::exception& e) {
            // The reading stays open: the user can mark it again.
            if (AskUser)
                AskUser(QString::fromUtf8(e.what()), false);
            return;
        }
    }
    FSessionCompleted = true;
    if (FEvents.OnReadingDone)
        FEvents.OnReadingDone(this, ReadingPlanSession);
    ReadingPlanSession = {};
    RefreshView();
}

// ---------------------------------------------------------------------------
// Clicks

void TfmBibleView::readerRVMouseDown(TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int, int x,
                                     int y) {
    if (sender != reader)
        return;
    // Cleared at each press, so that a link followed earlier can't suppress the word click of this
    // one.
    FFollowedLink = false;
    // Only a press on a border of the verse table turns the reader writable,
    // so that the border can be dragged.
    if (button == Qt::LeftButton) {
        // A negative number means there is no border under the pointer. The reader stays writable
        // until readerRVMouseUp makes it read-only again and stores the new widths.
        const int table = reader->TableColumnBorderAt(QPoint(x, y));
        if (table >= 0 && reader->Document().GetTable(table))
            reader->SetReadOnly(false);
    }
    if (button != Qt::LeftButton)
        return;
    // update() only schedules the painting, which happens after this handler has moved the current
    // verse.
    reader->viewport()->update();
    const int verse = VerseAtPoint(x, y);
    if (verse > 0 && verse <= VersesPerChapter(FChapterIndex) && !FVsRef.empty()) {
        // The clicked number counts from 1 within the chapter, hence the minus one: if the
        // chapter's first verse has index 32, verse 5 becomes 32 + 5 - 1 = 36. The test above
        // keeps the sum from running into the next chapter. Unlike MoveToVerse this does not
        // scroll, as the verse is already under the pointer.
        BibleViewRules::MoveCurrentVerse(FVsRef, FirstVerseOfChapter(FChapterIndex) + verse - 1);
        UpdateNavButtons();
        RaiseViewChanged();
    }
}

// Reads the widths back from the table in the document and keeps them per layout: one set for the
// single view and one for each direction of the parallel view, so that dragging in one leaves the
// others alone. Other view types store nothing, and an empty result does not overwrite the widths
// kept before.
void TfmBibleView::StoreColumnWidths() {
    const int table = FHelper->TableItemNo;
    // The item number must still lie within the document; a negative one means there is no table.
    if (table < 0 || table >= reader->Document().ItemCount())
        return;
    std::string widths;
    RvBibleUtil::GetColumnWidths(reader->Document(), table, widths);
    if (widths.empty())
        return;
    if (FViewType == TViewType::vtSingle)
        ColWidthsSingle = widths;
    else if (FViewType == TViewType::vtParallel)
        (actParHorizontal->isChecked() ? ColWidthsParallelHor : ColWidthsParallelVer) = widths;
}

void TfmBibleView::readerRVMouseUp(TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int, int x,
                                   int y) {
    if (sender != reader)
        return;
    // A writable reader here means that the press began on a table border. It is locked again
    // before the widths are read, so that typing can't alter the text after a drag.
    if (!reader->ReadOnly()) {
        reader->SetReadOnly(true);
        StoreColumnWidths();
    }
    if (button == Qt::RightButton) {
        if (ContextMenu)
            ContextMenu(this, QPoint(x, y));
        return;
    }
    // A link that showed another passage leaves no word under the pointer.
    const bool followed = std::exchange(FFollowedLink, false);
    TTntMemIniFileEx* ini = GetConfigIni();
    TRVDocument* part = nullptr;
    int itemNo = 0, offset = 0;
    // Word clicks need a listener, the configuration and an item under the pointer. GetItemAt
    // comes after the cheaper tests and fills in part and itemNo, which the lines below use.
    if (followed || !FEvents.OnWordClick || !ini || !reader->GetItemAt(QPoint(x, y), part, itemNo, offset, true) || !part)
        return;
    // The text is passed as a function, so it is fetched only if WordClickTerms asks for it. A
    // selection goes before the word under the pointer.
    const std::vector<QString> terms =
        BibleViewLinks::WordClickTerms(part->GetItemTag(itemNo), *ini, FIniSection, [&] {
            return reader->SelectionExists() ? reader->GetSelText() : RvGetWordAt(*reader, x, y);
        });
    // One click can give several terms, and the listener is called once for each, in their order;
    // with no terms it is not called.
    for (const QString& term : terms)
        FEvents.OnWordClick(this, term);
}
