// The mouse over the book view's reader: dragging the text in grab mode,
// the shared hover pop-up over links (a topic, Bible verses or the target's
// text) and notes, the reader's menu with its spelling and verse-reference
// items, and the zoom by Ctrl and the wheel.

#include "bibleview/BibleViewShell.h"
#include "bibleview/TdataModPopupVerses.h"
#include "bookview/BookViewSettings.h"
#include "bookview/uFmBookView.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TextUtils.h"
#include "foundation/ui/uUtilsUI.h"
#include "foundation/versification/BookNames.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/ovURLs.h"
#include "markup/render/PopupRenderer.h"
#include "markup/render/TopicRenderer.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "store/StoreSettings.h"
#include "store/TDictionary.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>

using namespace BookViewRules;

namespace {

// Marks the menu entries that belong to one opening of the menu, so that PrepareReaderMenu can
// find and remove them before the next.
const QString SpellingItemPrefix = QStringLiteral("_live_spelling_suggestion_");

bool IsHyperlinkItem(const TRVDocument& part, int itemNo) {
    // The item and style numbers are checked before they are used: a position may give no item,
    // and a style may be negative or beyond the sheet.
    if (itemNo < 0 || itemNo >= part.ItemCount() || !part.GetItem(itemNo).IsText())
        return false;
    const int style = part.GetItemStyle(itemNo);
    return style >= 0 && style < part.Style().TextStyleCount() && part.Style().TextStyle(style).Jump;
}

// A bookmark's name: an ASCII letter, then ASCII letters, digits or
// underscores.
bool IsBookmarkName(const QString& name) {
    // So "v12_a" is a name, while "12a", "a-b" and an empty string are not.
    if (name.isEmpty() || !(name[0].isLetter() && name[0].unicode() < 128))
        return false;
    for (const QChar c : name)
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

// Null when the viewport does not sit in a scroll area; callers then leave horizontal scrolling
// out.
QScrollBar* HorizontalBar(TRichView& view) {
    auto* area = qobject_cast<QAbstractScrollArea*>(view.viewport()->parentWidget());
    return area ? area->horizontalScrollBar() : nullptr;
}

// The bounds of the word around the offset of a text item (offsets from 1
// before the first character).
bool WordBounds(const QString& text, int offset, int& start, int& end) {
    // Apostrophes and hyphens belong to the word, so "John's" is checked and replaced as one.
    const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == u'\'' || c == u'-'; };
    int at = std::clamp(offset - 1, 0, int(text.size()));
    // An offset just behind a word still counts as in it. In "see John's", offset 4 lies on the
    // space, so the search steps back to the last letter of "see". Empty text, or no word
    // character on either side, gives false.
    if (at == int(text.size()) || !inWord(text[at])) {
        if (at == 0 || !inWord(text[at - 1]))
            return false;
        --at;
    }
    int first = at, last = at;
    while (first > 0 && inWord(text[first - 1]))
        --first;
    while (last + 1 < text.size() && inWord(text[last + 1]))
        ++last;
    // Back to offsets from 1, with the end behind the last character. In "see John's", offset 5
    // gives start 5 and end 11, and callers cut the word out as mid(start - 1, end - start), six
    // characters.
    start = first + 1;
    end = last + 2;
    return true;
}

// Whether the part is the document or a cell of one of its tables, at any
// depth: a part remembered from a press may be gone with a new topic.
bool HoldsPart(const TRVDocument& document, const TRVDocument* part) {
    // Only addresses are compared and the part itself is never read, so the pointer may belong to
    // a document that no longer exists. A null part is never found. Callers must ask here before
    // they use a remembered part.
    if (&document == part)
        return true;
    for (int i = 0; i < document.ItemCount(); ++i)
        if (const TRVTableItem* table = document.GetTable(i))
            for (int row = 0; row < table->RowCount(); ++row)
                for (int col = 0; col < table->ColCount(); ++col)
                    if (const TRVTableCell* cell = table->Cells(row, col); cell && HoldsPart(cell->Data(), part))
                        return true;
    return false;
}

} // namespace

// ---- Buttons and moves ----------------------------------------------------------------------------

void TFmBookView::readerRVMouseDown(Qt::MouseButton button, int x, int y) {
    if (cmdGrabMode->isChecked()) {
        // The scroll position and the point of the press stay fixed for the whole drag. Each move
        // is worked out from them, so rounding or missed moves do not add up.
        FGrabScrollY = reader->ScrollY();
        QScrollBar* bar = HorizontalBar(*reader);
        FGrabScrollX = bar ? bar->value() : 0;
        FGrabPoint = QPoint(x, y);
        reader->viewport()->setCursor(Qt::ClosedHandCursor);
    }
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = 0;
    const bool found = reader->GetItemAt(QPoint(x, y), part, itemNo, offset, true) && part;
    // Kept for the menu's commands, which run later and have no mouse position of their own. Null
    // and -1 mean that nothing was hit.
    FMenuPart = found ? part : nullptr;
    FMenuItem = found ? itemNo : -1;
    // Only a left press can begin a click on a link, so other buttons leave these two alone.
    if (button == Qt::LeftButton) {
        FPressedPart = FMenuPart;
        FPressedItem = FMenuItem;
    }
}

void TFmBookView::readerRVMouseUp(Qt::MouseButton button, int x, int y) {
    if (cmdGrabMode->isChecked())
        reader->viewport()->setCursor(Qt::OpenHandCursor);
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = 0;
    const bool found = reader->GetItemAt(QPoint(x, y), part, itemNo, offset, true) && part;
    if (button == Qt::LeftButton) {
        // Taken and cleared in one step, so a later release without its own press finds null and
        // cannot match an item.
        TRVDocument* pressed = std::exchange(FPressedPart, nullptr);
        const int pressedItem = std::exchange(FPressedItem, -1);
        // A click, not a drag from elsewhere that ends over a link.
        if (found && part == pressed && itemNo == pressedItem)
            ReaderLinkClick(*part, itemNo);
        return;
    }
    // A view that is read-only has no menu; otherwise the right button opens it on release, after
    // PrepareReaderMenu has fitted it to the point clicked.
    if (button != Qt::RightButton || FReadOnlyView)
        return;
    if (PrepareReaderMenu(x, y))
        popupReader->popup(reader->viewport()->mapToGlobal(QPoint(x, y)) + QPoint(3, 3));
}

void TFmBookView::readerMouseMove(Qt::MouseButtons buttons, int x, int y) {
    if (cmdGrabMode->isChecked() && (buttons & Qt::LeftButton)) {
        // The text follows the hand: a press at y 200 with the text scrolled to 1000, then a move
        // to y 150, gives 1000 - (150 - 200) = 1050. Moving down scrolls back, but not above 0.
        const int top = std::max(0, FGrabScrollY - (y - FGrabPoint.y()));
        if (top != reader->ScrollY())
            reader->ScrollTo(top);
        if (QScrollBar* bar = HorizontalBar(*reader)) {
            const int left = std::clamp(FGrabScrollX - (x - FGrabPoint.x()), 0, bar->maximum());
            if (left != bar->value())
                bar->setValue(left);
        }
        reader->viewport()->setCursor(Qt::ClosedHandCursor);
    }
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = 0;
    const bool found = reader->GetItemAt(QPoint(x, y), part, itemNo, offset, true) && part;
    // Called for each move, with a null part when the mouse is over no item, so that the hover
    // over a picture can also end.
    PictureHover(found ? part : nullptr, itemNo);
    // A link goes before a note; only an item that is neither closes the pop-up below.
    if (found && IsHyperlinkItem(*part, itemNo)) {
        LinkHover(*part, itemNo);
        return;
    }
    if (const TRVNoteItem* note = found ? NoteOf(part->GetItem(itemNo)) : nullptr) {
        NoteHover(*note);
        return;
    }
    IHoverPopup* hover = ExistingHoverPopup();
    if (hover && hover->CanShow() && hover->PopupVisible())
        hover->HidePopup(0);
}

// A link's pop-up is chosen in this order: the topic it leads to, the Bible verses it names or its
// text refers to, and last the target as plain text. The mouse reports many moves over one link,
// so each branch first compares the link with what the shared content already holds and leaves it
// alone if they agree.
void TFmBookView::LinkHover(TRVDocument& part, int itemNo) {
    IHoverPopup* hover = SharedHoverPopup();
    // Null if there is no pop-up or it may not show now, and nothing is looked up in that case.
    THoverContent* content = hover && hover->CanShow() ? hover->Content() : nullptr;
    if (!content)
        return;
    const std::string target = part.GetItemTag(itemNo);
    const Qt::KeyboardModifiers keys = HeldKeys();
    const auto show = [&](TRichView& popup) {
        popup.Format();
        // The pop-up is shared, so its link handler is set anew each time; clicks in it then act
        // on this view.
        hover->SetLinkHandler([this](TRichView* sender, int id) { readerJump(sender, id); });
        hover->PopupAtCursor(reader);
    };

    TBCVRs ranges;
    bool allowed = true;
    if (!target.empty()) {
        IURLDataPtr link;
        try {
            link = ParseURL(target, {FCurrentModule, QString(), false});
        } catch (const std::exception&) {
            // A link that cannot be read shows no topic.
        }
        // The program's setting and the module's own together give the mode, which decides with
        // the Ctrl key whether a topic may pop up.
        const int mode = PopupMode(Config::Read(BookViewSettings::kShowPopupOnLinks),
                                   FCurrentModule ? FCurrentModule->GetShowBookPopups()
                                                  : TModule::TBookPopups::ProgramSetting);
        if (link && link->IsValid() && link->ShowAsPopup() && link->IsModuleLink() && link->GetModule() &&
            ShowsTopicPopup(mode, keys & Qt::ControlModifier)) {
            TModule* module = link->GetModule();
            const int topicId = link->GetTopicId();
            // Text carried in the link is known by a key made from that text, a topic by its
            // number. The module is compared too, since two modules can have topics with the same
            // number.
            const qint64 key = link->HasText() ? InlineTextKey(QString::fromStdString(link->GetText())) : topicId;
            if (content->Key == key && content->Module == module)
                return;
            TRichView* popup = hover->PrepareContent(THoverContentKind::Book);
            if (!popup)
                return;
            *content = THoverContent();
            // Stored before the load, so that a topic that fails to load is not tried again with
            // every further move over the same link.
            content->Key = key;
            content->Module = module;
            RvBookUtil::TTopicLoad load;
            load.Fonts = RvBibleUtil::ReadTopicFonts();
            if (link->HasText()) {
                load.Text = QString::fromStdString(link->GetText());
            } else {
                load.Module = module;
                load.TopicId = topicId;
            }
            bool loaded = false;
            try {
                loaded = RvBookUtil::LoadTopic(popup->Document(), load);
            } catch (const std::exception&) {
                DebugLogCaught(QStringLiteral("Book view: a topic in the pop-up"));
            }
            if (!loaded)
                return;
            content->Anchor = QString::fromStdString(module->GetTopicAnchor(topicId));
            const QString start = link->GetAnchorStart(), end = link->GetAnchorEnd();
            // With both ends given, only the part of the topic between the two checkpoints is
            // kept. The view is formatted before the cut, and show formats it again for what is
            // left. The title is added only if the range was found; otherwise the whole topic
            // appears as loaded.
            if (!start.isEmpty() && !end.isEmpty()) {
                popup->Format();
                if (RvKeepCheckpointRange(*popup, start, end))
                    RvBookUtil::AddTopicTitle(popup->Document(), *module, topicId,
                                              RvBibleUtil::ReadTopicFonts(), 0);
            }
            show(*popup);
            // With a start alone the whole topic stays and the link's anchor replaces the topic's
            // own.
            if (!start.isEmpty() && end.isEmpty())
                content->Anchor = start;
            return;
        }
        // A link that did not lead to a topic pop-up may still name verses. If it does but is not
        // meant to pop up, allowed turns false while the ranges stay filled, so the later steps do
        // not fall back to its text or address.
        if (link && link->GetCmd().empty()) {
            ranges = link->GetRanges();
            ExpandChapterBCVRs(ranges);
            if (!ranges.empty())
                allowed = link->ShowAsPopup();
        }
        // A jump to a bookmark, such as "#intro", needs no pop-up. Other targets that begin with
        // "#" go on.
        if (target.front() == '#' && IsBookmarkName(QString::fromUtf8(target.substr(1))))
            return;
    }
    if (ranges.empty()) {
        // The target is tried before the visible text, and the first that reads as a reference
        // wins.
        for (const QString& text : {QString::fromUtf8(target), part.GetItemText(itemNo)}) {
            int16_t first = 0, last = 0;
            if (!text.isEmpty() && Utils::RefTextToVerseIndexes(text, first, last) && first > 0) {
                // A last verse that is not beyond the first is passed as 0, the form of a single
                // verse.
                ranges.push_back(VerseIndexesToBCVR(first, last > first ? last : 0));
                break;
            }
        }
    }
    if (ranges.empty()) {
        // The rfind with position 0 tests the beginning of the target only. An internal address
        // would tell the reader nothing, so it is not shown.
        if (target.empty() || target.rfind("ov://", 0) == 0)
            return;
        const QString text = QString::fromUtf8(target);
        const qint64 key = GlobalUtils::HashString(text);
        // The missing module tells this content from a topic whose number happens to equal the
        // hash.
        if (content->Key == key && !content->Module)
            return;
        TRichView* popup = hover->PrepareContent(THoverContentKind::Book);
        if (!popup)
            return;
        *content = THoverContent();
        content->Key = key;
        // The address as text, never read as markup.
        popup->Document().AddNL(text, 0, 0);
        popup->Format();
        hover->PopupAtCursor(reader);
        return;
    }
    // Verses are recognised by their first range together with a negative Key. This branch sets no
    // Key of its own and so keeps the one a new THoverContent has.
    if (!allowed || (content->Range.First == ranges.front().First && content->Range.Last == ranges.front().Last &&
                     content->Key < 0))
        return;
    TVolumePtr volume;
    QString section;
    // The Bible and section in use are only a starting point; without a handler both stay empty.
    if (FEvents.OnGetBibleContext)
        FEvents.OnGetBibleContext(this, volume, section);
    try {
        IURLDataPtr link = target.empty() ? nullptr : ParseURL(target, {FCurrentModule, QString(), false});
        // A Bible named in the link goes before any other. If not, the choice depends on the
        // current Bible, the default one, the first verse and the keys held.
        if (link && link->GetVolume())
            volume = link->GetVolume();
        else
            volume = TVolume::ChooseVolumeForVerse(
                volume, VolumeManager() ? VolumeManager()->DefaultVolume() : nullptr, false,
                ranges.front().First, keys, Config::Read(StoreSettings::kReverseBibleSelectionLogic));
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the Bible of a pop-up"));
    }
    // After an exception the volume is still the one from OnGetBibleContext, so the verses can be
    // shown from that; only without any Bible does nothing appear.
    if (!volume)
        return;
    // Asked for only now, when there is something to show, because preparing gives up what the
    // pop-up held before.
    TRichView* popup = hover->PrepareContent(THoverContentKind::Bible);
    if (!popup)
        return;
    *content = THoverContent();
    content->Volume = volume;
    content->Range = ranges.front();
    try {
        RvBibleUtil::RenderPopup(popup->Document(), volume, ranges, {}, true,
                                 RvBibleUtil::LoadViewOptions(section), RvBibleUtil::ReadPopupSettings(),
                                 true);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: verses in the pop-up"));
        return;
    }
    show(*popup);
}

void TFmBookView::NoteHover(const TRVNoteItem& note) {
    IHoverPopup* hover = SharedHoverPopup();
    THoverContent* content = hover && hover->CanShow() ? hover->Content() : nullptr;
    if (!content)
        return;
    // The note's number keys the pop-up; endnotes are counted apart, so
    // their keys lie above the footnotes'.
    qint64 key = 0;
    // The note is found by its address. Footnote 3 gets the key 3 and endnote 3 the key
    // 4294967299. Numbers start above 0, so a key of 0 means that the note was not found.
    for (const TRVNoteNumber& number : NumberNotes(reader->Document()))
        if (number.Note == &note)
            key = number.Number + (note.Kind == TRVNoteKind::Endnote ? qint64(1) << 32 : 0);
    if (key == 0 || (content->Key == key && content->Module == FCurrentModule))
        return;
    TRichView* popup = hover->PrepareContent(THoverContentKind::Book);
    if (!popup)
        return;
    *content = THoverContent();
    content->Key = key;
    content->Module = FCurrentModule;
    // The note's items with the styles they use of the reader's sheet.
    QString error;
    // The note is copied by way of the native format, so the pop-up has items of its own and does
    // not depend on the note staying in the document.
    if (!LoadRVF(popup->Document(), SaveRVF(note.Document()), &error)) {
        DebugLog(QStringLiteral("Book view: a note in the pop-up: ") + error);
        return;
    }
    popup->Format();
    hover->SetLinkHandler([this](TRichView* sender, int id) { readerJump(sender, id); });
    hover->PopupAtCursor(reader);
}

// ---- Zoom -----------------------------------------------------------------------------------------

bool TFmBookView::readerMouseWheel(Qt::KeyboardModifiers modifiers, int delta) {
    if (!(modifiers & Qt::ControlModifier))
        return false;
    delta > 0 ? cmdZoomInClick() : cmdZoomOutClick();
    // The event ends here, so the text does not scroll while it is zoomed.
    return true;
}

void TFmBookView::Zoom(bool zoomIn) {
    // ZoomStep gives no value when there is no further step, and the size then stays.
    if (const std::optional<int> ppi = ZoomStep(rvsDyna->PixelsPerInch(), zoomIn))
        SetZoom(*ppi);
}

void TFmBookView::SetZoom(int ppi) {
    const int offset = reader->VScrollPos();
    // Painting is held back until the layout is new and the scroll position restored, so the text
    // does not jump in between.
    reader->setUpdatesEnabled(false);
    rvsDyna->SetPixelsPerInch(ppi);
    rvsDefault->SetPixelsPerInch(ppi);
    // Both style sheets must have the new resolution before the layout is made, and the position
    // can be set only on the finished layout.
    reader->Reformat();
    reader->SetVScrollPos(offset);
    reader->setUpdatesEnabled(true);
    UpdateWheelStep();
}

// ---- The reader's menu ------------------------------------------------------------------------------

void TFmBookView::CreateReaderMenu() {
    // The entries are made once, in the order they appear. PrepareReaderMenu sets their captions
    // and visibility for each opening. cmdImage and actClose are only added here, so they must
    // exist before this runs.
    popupReader = new QMenu(this);
    popupReader->setObjectName(QStringLiteral("popupReader"));
    cmdIgnoreAll = Command("cmdIgnoreAll", QStringLiteral("Ignore all"));
    cmdAddToDictionary = Command("cmdAddToDictionary", QStringLiteral("Add to dictionary"));
    cmdSpelling = Command("cmdSpelling", QStringLiteral("Spelling..."));
    actUndoVREF = Command("actUndoVREF", QStringLiteral("Undo automatic verse recognition"));
    // The placeholder is filled in for each opening, from a copy of this title kept in
    // FVerseActionsCaption.
    cmdVerseLinkActions = new QMenu(QStringLiteral("Actions for [%s]"), this);
    cmdVerseLinkActions->menuAction()->setObjectName(QStringLiteral("cmdVerseLinkActions"));
    cmdAutoDetectVREFs = Command("cmdAutoDetectVREFs", QStringLiteral("Auto-detect all verse references"));
    actRemoveUserFormatting = Command("actRemoveUserFormatting", QStringLiteral("Remove user formatting..."));
    popupReader->addActions({cmdIgnoreAll, cmdAddToDictionary, cmdSpelling});
    popupReader->addSeparator();
    popupReader->addActions({actUndoVREF, cmdVerseLinkActions->menuAction(), cmdImage->menuAction()});
    popupReader->addSeparator();
    // Find and lookup of the word under the mouse (or the selection).
    cmdFind = Command("cmdFind", FormatMessage(GetMessageText("rc_bookview_find"), {QString()}));
    cmdLookup = new QMenu(FormatMessage(GetMessageText("rc_bookview_lookup"), {QString()}), this);
    cmdLookup->menuAction()->setObjectName(QStringLiteral("cmdLookup"));
    cmdFindInBible =
        Command("cmdFindInBible", FormatMessage(GetMessageText("rc_bookview_findinbible"), {QString()}));
    popupReader->addActions({cmdFind, cmdLookup->menuAction(), cmdFindInBible});
    connect(cmdFind, &QAction::triggered, this, [this] { cmdFindClick(); });
    connect(cmdFindInBible, &QAction::triggered, this, [this] { cmdFindInBibleClick(); });
    // The dictionaries are searched only when the submenu opens, not with each opening of the
    // whole menu.
    connect(cmdLookup, &QMenu::aboutToShow, this, [this] { cmdLookupPopup(cmdLookup); });
    actJumpToVerse = Command("actJumpToVerse", QStringLiteral("Jump to [%s] in active Bible view"));
    connect(actJumpToVerse, &QAction::triggered, this, [this] { actJumpToVerseExecute(); });
    connect(popupReader, &QMenu::aboutToShow, this, [this] { actJumpToVerseUpdate(); });
    popupReader->addAction(actJumpToVerse);
    popupReader->addSeparator();
    cmdBookmark = Command("cmdBookmark", GetMessageText("rc_bookview_bookmarks"));
    connect(cmdBookmark, &QAction::triggered, this, [this] {
        // The action's data holds the item number of the bookmark at the caret, or 0 when the list
        // of bookmarks is meant.
        if (ShowBookmarks)
            ShowBookmarks(this, cmdBookmark->data().toInt());
    });
    popupReader->addActions({cmdBookmark, cmdAutoDetectVREFs, actRemoveUserFormatting});
    popupReader->addSeparator();
    popupReader->addAction(actClose);
    connect(cmdIgnoreAll, &QAction::triggered, this, [this] { cmdIgnoreAllClick(); });
    connect(cmdAddToDictionary, &QAction::triggered, this, [this] { cmdAddToDictionaryClick(); });
    connect(cmdSpelling, &QAction::triggered, this, [this] { cmdSpellingClick(); });
    connect(actUndoVREF, &QAction::triggered, this, [this] { actUndoVREFExecute(); });
    connect(cmdAutoDetectVREFs, &QAction::triggered, this, [this] { cmdAutoDetectVREFsClick(); });
    connect(actRemoveUserFormatting, &QAction::triggered, this, [this] { actRemoveUserFormattingExecute(); });
    cmdImage->setVisible(false);
}

bool TFmBookView::PrepareReaderMenu(int x, int y) {
    if (FReadOnlyView)
        return false;
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = 0;
    const bool found = reader->GetItemAt(QPoint(x, y), part, itemNo, offset, true) && part;
    // Set again for the point of this opening, since the commands read these fields once an entry
    // is chosen.
    FMenuPart = found ? part : nullptr;
    FMenuItem = found ? itemNo : -1;
    const std::string target = found ? part->GetItemTag(itemNo) : std::string();
    TModule* module = FCurrentModule;
    const bool userModule = module && module->GetIsUserModule();

    // Only a link whose target carries the mark of automatic detection can be undone here; a link
    // made by hand has no such entry.
    actUndoVREF->setVisible(found && IsHyperlinkItem(*part, itemNo) &&
                            target.find(DocumentMarkers::AutoDetectFlag) != std::string::npos);

    // The verse actions of a Bible link, or of a reference in the text.
    TBCVR range;
    if (found && part->GetItem(itemNo).IsText()) {
        try {
            // Text that is no internal link is not parsed as one. A valid verse link gives its own
            // range; any other text item, module and command links included, is read as a written
            // reference.
            IURLDataPtr link = HasInternalURL(target) ? ParseURL(target, {module, QString(), false}) : nullptr;
            if (IsHyperlinkItem(*part, itemNo) && link && link->IsValid() && !link->IsModuleLink() &&
                link->GetCmd().empty()) {
                range = link->GetRange();
            } else {
                int16_t first = 0, last = 0;
                if (Utils::RefTextToVerseIndexes(part->GetItemText(itemNo), first, last) && first > 0)
                    range = VerseIndexesToBCVR(first, last > first ? last : 0);
            }
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: the verses of a link"));
        }
    }
    cmdVerseLinkActions->menuAction()->setVisible(range.First != 0);
    if (range.First != 0) {
        // The caption as translated, before it was first formatted.
        if (FVerseActionsCaption.isEmpty())
            FVerseActionsCaption = cmdVerseLinkActions->title();
        cmdVerseLinkActions->setTitle(
            FormatMessage(FVerseActionsCaption, {GlobalUtils::BCVRToDisplayText(range, 1).trimmed()}));
        // The caption names the reference as it was found, while the actions get the whole chapter
        // if the reference names only a chapter.
        TBCVR widened = range;
        ExpandChapterBCVR(widened);
        // The submenu is reused, so the actions of the previous verse must go first.
        cmdVerseLinkActions->clear();
        TdataModPopupVerses::Instance().FillPopup({widened}, cmdVerseLinkActions, {});
    }
    cmdImage->menuAction()->setVisible(found && SetImageItem(part, itemNo));
    bool original = false;
    // Only a topic of a module that is not the user's own can have an original to go back to.
    if (module && !userModule && FCurrentTopic != 0) {
        try {
            original = module->HasOriginalContent(FCurrentTopic);
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: the original of a topic"));
        }
    }
    // Formatting can be removed if an original is stored or if the reader holds changes not saved
    // yet.
    actRemoveUserFormatting->setVisible(module && !userModule && (original || reader->Modified()));
    cmdAutoDetectVREFs->setVisible(userModule);
    cmdAutoDetectVREFs->setText(GetMessageText(reader->SelectionExists() ? "rc_bookview_detectvrefsel"
                                                                         : "rc_bookview_detectvrefall"));

    // Find and lookup: nothing until a word is chosen.
    const auto setWord = [this](const QString& word) {
        const bool any = !word.isEmpty();
        cmdFind->setEnabled(any);
        cmdLookup->menuAction()->setEnabled(any);
        cmdFindInBible->setEnabled(any);
        cmdFind->setText(MenuCaption(FormatMessage(GetMessageText("rc_bookview_find"), {word})));
        cmdLookup->setTitle(MenuCaption(FormatMessage(GetMessageText("rc_bookview_lookup"), {word})));
        cmdFindInBible->setText(
            MenuCaption(FormatMessage(GetMessageText("rc_bookview_findinbible"), {word})));
    };
    // Resets what the last opening left behind, for the case that the mouse is over no item.
    setWord(QString());
    cmdBookmark->setText(GetMessageText("rc_bookview_bookmarks"));
    cmdBookmark->setData(0);
    cmdBookmark->setVisible(module && FCurrentTopic != 0);
    cmdBookmark->setEnabled(bool(ShowBookmarks));
    if (found) {
        // A click outside the selection moves the caret there.
        if (!reader->SelectionExists() || !reader->SelectionCoversItem(*part, itemNo))
            reader->SetSelectionBounds(*part, itemNo, offset, itemNo, offset);
        // The selected text, else the word at the point.
        FMenuWord = BookViewRules::MenuWord(RvGetWordAt(*reader, x, y, FWordDelimiters));
        setWord(FMenuWord);
        int caretItem = 0, caretOffset = 0;
        // The caret has just been moved to the click, so a checkpoint on its item is the bookmark
        // clicked. That item's number goes along as the action's data; without a checkpoint the
        // entry offers to insert one.
        if (reader->CaretItem(caretItem, caretOffset) && caretItem >= 0 &&
            caretItem < reader->CurrentList().ItemCount() &&
            reader->CurrentList().GetItem(caretItem).Checkpoint) {
            cmdBookmark->setText(GetMessageText("rc_bookview_editbkm"));
            cmdBookmark->setData(caretItem);
        } else {
            cmdBookmark->setText(GetMessageText("rc_bookview_insertbkm"));
        }
    }
    // Bookmarks of other modules are only listed and visited.
    if (!userModule || reader->ReadOnly()) {
        cmdBookmark->setText(GetMessageText("rc_bookview_bookmarks"));
        cmdBookmark->setData(0);
    }

    if (IHoverPopup* hover = ExistingHoverPopup())
        hover->HidePopup(0);
    // actions() returns a copy of the list, so entries can be removed from the menu inside the
    // loop.
    for (QAction* item : popupReader->actions())
        if (item->objectName().startsWith(SpellingItemPrefix)) {
            popupReader->removeAction(item);
            item->deleteLater();
        }

    // Spelling: the caret moves to the word clicked unless the selection
    // holds it.
    IStudyTools& tools = StudyTools();
    // Spelling is offered only in the user's own modules and once the checker is ready.
    const bool spelling = tools.SpellCheckerReady() && userModule;
    bool misspelled = false;
    if (spelling && found && part->GetItem(itemNo).IsText()) {
        if (!reader->SelectionExists() || !reader->SelectionCoversItem(*part, itemNo))
            reader->SetSelectionBounds(*part, itemNo, offset, itemNo, offset);
        const QString text = part->GetItemText(itemNo);
        int start = 0, end = 0;
        if (WordBounds(text, offset, start, end)) {
            const QString word = text.mid(start - 1, end - start);
            misspelled = !tools.CheckWord(word);
            if (misspelled) {
                // Fetched after the old suggestions are gone, so it is the first permanent entry.
                // The separator goes in front of it and each suggestion in front of the separator,
                // which keeps the suggestions in their order at the top.
                QAction* first = popupReader->actions().value(0);
                const QStringList suggestions = tools.SpellingSuggestions(word);
                auto* separator = new QAction(popupReader);
                separator->setSeparator(true);
                separator->setObjectName(SpellingItemPrefix + QStringLiteral("separator_1"));
                popupReader->insertAction(first, separator);
                if (suggestions.isEmpty()) {
                    auto* none = new QAction(QStringLiteral("(No Spelling Suggestions)"), popupReader);
                    none->setObjectName(SpellingItemPrefix + QStringLiteral("none"));
                    // Disabled, as it only tells that there is nothing to choose.
                    none->setEnabled(false);
                    popupReader->insertAction(separator, none);
                }
                TRVDocument* wordPart = part;
                for (int i = 0; i < suggestions.size(); ++i) {
                    auto* item = new QAction(suggestions[i], popupReader);
                    item->setObjectName(SpellingItemPrefix + QString::number(i));
                    QFont bold = item->font();
                    bold.setBold(true);
                    item->setFont(bold);
                    connect(item, &QAction::triggered, this, [this, wordPart, itemNo, start, end, item] {
                        // The menu does not block, so the text may have changed before a
                        // suggestion is chosen. The part is looked up in the current document
                        // before it is used, then the item number is checked against it.
                        if (reader->ReadOnly() || !HoldsPart(reader->Document(), wordPart) ||
                            itemNo >= wordPart->ItemCount())
                            return;
                        // The word is selected first so that the inserted text replaces it.
                        reader->SetSelectionBounds(*wordPart, itemNo, start, itemNo, end);
                        reader->InsertText(item->text());
                    });
                    popupReader->insertAction(separator, item);
                }
            }
        }
    }
    // Both act on the word at the caret and make sense only for a word the checker rejected.
    cmdIgnoreAll->setVisible(misspelled);
    cmdAddToDictionary->setVisible(misspelled);
    cmdSpelling->setVisible(spelling && !reader->ReadOnly());
    return true;
}

// ---- Commands of the menu ---------------------------------------------------------------------------

namespace {

// The word at the caret of the editor; empty for none.
QString CaretWord(TRichViewEdit& editor) {
    int item = 0, offset = 0;
    if (!editor.CaretItem(item, offset))
        return {};
    // The caret's item number counts within the list that holds the caret, which need not be the
    // document's own.
    TRVDocument& list = editor.CurrentList();
    if (item < 0 || item >= list.ItemCount() || !list.GetItem(item).IsText())
        return {};
    const QString text = list.GetItemText(item);
    int start = 0, end = 0;
    return WordBounds(text, offset, start, end) ? text.mid(start - 1, end - start) : QString();
}

} // namespace

// The word is taken from the caret, which PrepareReaderMenu moved to the word clicked unless a
// selection covered it.
void TFmBookView::cmdIgnoreAllClick() {
    const QString word = CaretWord(*reader);
    if (!word.isEmpty())
        StudyTools().IgnoreWordForRun(word);
    // Checking starts again so that the other places with this word are judged by the new state
    // too.
    RestartLiveSpelling();
}

void TFmBookView::cmdAddToDictionaryClick() {
    const QString word = CaretWord(*reader);
    if (!word.isEmpty())
        StudyTools().AddWordToDictionary(word);
    RestartLiveSpelling();
}

void TFmBookView::cmdSpellingClick() {
    StudyTools().RunSpellingDialog(this, *reader);
    RestartLiveSpelling();
}

void TFmBookView::actUndoVREFExecute() {
    // HoldsPart comes first: it accepts null or a part that is gone, while ItemCount needs one
    // that exists.
    if (!HoldsPart(reader->Document(), FMenuPart) || FMenuItem < 0 || FMenuItem >= FMenuPart->ItemCount())
        return;
    // An edit of the text like any other, undone by the editor's undo.
    StudyTools().RemoveAutoDetectedLink(*reader, *FMenuPart, FMenuItem);
}

void TFmBookView::cmdAutoDetectVREFsClick() {
    // Waiting events are handled first, so the menu can close and the text be repainted before the
    // detection keeps the program busy.
    QApplication::processEvents();
    Utils::TWaitCursor wait;
    AutoDetectVREFs();
}

void TFmBookView::AutoDetectVREFs() {
    int book = 0, chapter = 0;
    const Qt::KeyboardModifiers keys = HeldKeys();
    // With Shift and Ctrl held in a commentary, the book and chapter of the current verse go along
    // to the detection. In all other cases both are 0.
    if ((keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier) && FCurrentModule &&
        FCurrentModule->GetModuleKind() == TModuleKind::Commentary && FCurrentVerse.First != 0) {
        book = BCVBook(FCurrentVerse.First);
        chapter = BCVChapter(FCurrentVerse.First);
    }
    try {
        StudyTools().DetectVerseRefsInEditor(*reader, book, chapter);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: detecting verse references"));
    }
}

void TFmBookView::actRemoveUserFormattingExecute() {
    TModule* module = FCurrentModule;
    if (!module)
        return;
    TMessageBoxRequest request;
    request.text = GetMessageText("rc_bookview_removeuserformatting");
    // The second button, No, is the default, so pressing Enter without reading removes nothing.
    request.flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    request.owner = this;
    if (ShowMessageBox(request) == IDNO)
        return;
    // Displaying the topic again moves the text, so the position is kept and put back with
    // painting held off. Both are restored after the catch, so they also happen when the work
    // fails.
    const int offset = reader->ScrollY();
    reader->setUpdatesEnabled(false);
    try {
        // Without a stored original nothing is restored, but the topic is still displayed again.
        if (FCurrentTopic != 0 && module->HasOriginalContent(FCurrentTopic))
            module->RestoreOriginalContent(FCurrentTopic);
        DisplayTopic(FCurrentTopic, module, dtKeepEdits | dtNoHistory | dtForce);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: removing the user's formatting"));
    }
    reader->ScrollTo(offset);
    reader->setUpdatesEnabled(true);
}

// ---- Find, lookup, jump and print ----------------------------------------------------------------

void TFmBookView::cmdLookupPopup(QMenu* menu) {
    Utils::TWaitCursor wait;
    // The hint stays, first while the entries are made, then last.
    QAction* hint = nullptr;
    // The entries of the last opening belong to another word and are removed; the hint is found by
    // its name and kept.
    for (QAction* item : menu->actions()) {
        if (item->objectName() == QStringLiteral("lblLookupHint")) {
            hint = item;
            continue;
        }
        menu->removeAction(item);
        item->deleteLater();
    }
    if (!hint) {
        hint = new QAction(QStringLiteral("(press CTRL to use the current view, if possible)"), menu);
        hint->setObjectName(QStringLiteral("lblLookupHint"));
        hint->setEnabled(false);
        menu->addAction(hint);
    }
    if (menu == cmdLookup)
        lblLookupHint = hint;
    const QString word = FMenuWord;
    if (ModuleManager() && !word.isEmpty()) {
        for (TModule* dictionary : ModuleManager()->Modules()) {
            if (!dynamic_cast<TDictionary*>(dictionary))
                continue;
            // Set anew for each dictionary, so every search starts from the state of the option
            // and not from what an earlier search left.
            bool partial = cmdFuzzyMatching->isChecked();
            int found = 0;
            try {
                found = dictionary->SearchWordIndex(word, partial);
            } catch (const std::exception&) {
                DebugLogCaught(QStringLiteral("Book view: looking up a word"));
            }
            // 0 means no entry, and it is also what remains after an exception; one dictionary
            // that fails does not stop the others.
            if (found == 0)
                continue;
            auto* item = new QAction(
                LookupEntryCaption(dictionary->Abbreviation(), dictionary->GetTopicCaption(found)), menu);
            item->setFont(
                QFont(DefaultFontName().isEmpty() ? QApplication::font().family() : DefaultFontName()));
            // The dictionary and topic are fixed when the entry is made, while the word and the
            // Ctrl key are read when it is chosen.
            connect(item, &QAction::triggered, this, [this, dictionary, found] {
                if (FEvents.OnLookup)
                    FEvents.OnLookup(this, dictionary, found, FMenuWord, HeldKeys() & Qt::ControlModifier);
            });
            menu->addAction(item);
        }
    }
    // Taking the hint out and adding it again puts it behind the new entries.
    menu->removeAction(hint);
    menu->addAction(hint);
}

void TFmBookView::cmdFindClick() {
    if (FEvents.OnFind)
        FEvents.OnFind(this, FMenuWord, FCurrentModule);
}

void TFmBookView::cmdFindInBibleClick() {
    if (FEvents.OnFindInBible)
        FEvents.OnFindInBible(this, FMenuWord);
}

void TFmBookView::actJumpToVerseUpdate() {
    // Checked each time the menu is about to show, since the current verse changes as the topic
    // scrolls.
    const bool commentary = FCurrentModule && FCurrentModule->GetModuleKind() == TModuleKind::Commentary &&
                            FCurrentTopic != 0 && FCurrentVerse.First != 0;
    actJumpToVerse->setVisible(commentary);
    if (commentary)
        actJumpToVerse->setText(FormatMessage(GetMessageText("rc_bookview_goto"),
                                              {GlobalUtils::BCVRToDisplayText(FCurrentVerse, 3).trimmed()}));
}

void TFmBookView::actJumpToVerseExecute() {
    if (FCurrentVerse.First == 0 || !FEvents.OnShowVerses)
        return;
    // An index of 0 or less means that there is no such verse to show.
    const int verse = BCVToVerseIndex(JumpVerse(FCurrentVerse));
    if (verse <= 0)
        return;
    FEvents.OnShowVerses(this, VerseIndexToVsRefArray(verse), nullptr, nullptr);
}

void TFmBookView::cmdPrintClick() {
    if (reader->Document().ItemCount() == 0 || !PrintPreview)
        return;
    PrintPreview(*reader);
}
