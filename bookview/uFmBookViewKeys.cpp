// The book view's reader: its keys (the rules in BookViewRules), the
// mouse's back and forward buttons, middle-button panning, grab mode, and
// the verse a verse-bound module follows while its topic scrolls.

#include "bookview/uFmBookView.h"

#include "foundation/system/DebugLog.h"
#include "foundation/ui/MousePan.h"
#include "markup/ui/ovRvBibleView.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "store/TReadingPlan.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

using namespace BookViewRules;

namespace {

// The reader's scroll step outside panning.
constexpr int ReaderLineStep = 10;

} // namespace

// The view becomes the event filter of three objects: the widget that takes the reader's key
// presses, the reader's viewport and the reader itself. ReaderEventFilter tells them apart by the
// watched object. Clicks on the text come through the callbacks set here, while keys, moves, the
// wheel and panning come through the filter.
void TFmBookView::InstallReaderEvents() {
    StartPanning = [](QWidget* target, QWidget* control) { return StartMousePanning(target, control); };
    // With a focus proxy, key events go to the proxy and the reader never sees them, so the filter
    // must sit there. ReaderEventFilter works out the same widget again for each event. Without a
    // proxy this is the reader itself, and installing the same filter twice on one object does not
    // make Qt run it twice.
    QWidget* keys = reader->focusProxy() ? reader->focusProxy() : reader;
    keys->installEventFilter(this);
    reader->viewport()->installEventFilter(this);
    reader->installEventFilter(this);
    reader->SetVSmallStep(ReaderLineStep);
    reader->SetOnRVMouseDown([this](TRichView*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int x, int y) {
        readerRVMouseDown(button, x, y);
    });
    reader->SetOnRVMouseUp([this](TRichView*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int x, int y) {
        readerRVMouseUp(button, x, y);
    });
    reader->SetOnJump([this](TRichView* sender, int jumpId) { readerJump(sender, jumpId); });
    reader->SetOnVScrolled([this](TRichView*) {
        // Scrolling caused while FDisplaying is set must not count: FLastScrollPos is the position
        // PushHistory files with an entry, and it has to stay that of the topic as the user left
        // it.
        if (FCurrentModule && FCurrentTopic != 0 && !FDisplaying)
            FLastScrollPos = reader->ScrollY();
        SyncVerseFromScroll();
    });
    // An edit can move the anchors up or down without any scrolling, so the verse is looked up
    // again here too.
    reader->SetOnChange([this](TRichView*) { SyncVerseFromScroll(); });
}

Qt::KeyboardModifiers TFmBookView::HeldKeys() const {
    // KeyState, when set, takes the place of the real keyboard. Otherwise Qt is asked for the keys
    // held at this moment, not for those of the last event it delivered.
    return KeyState ? KeyState() : QApplication::queryKeyboardModifiers();
}

// True ends the event here; false lets it go on to the object that was watched.
bool TFmBookView::ReaderEventFilter(QObject* watched, QEvent* event) {
    QWidget* keys = reader->focusProxy() ? reader->focusProxy() : reader;
    const QEvent::Type type = event->type();
    if (watched == keys && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        auto* press = static_cast<QKeyEvent*>(event);
        // Qt sends ShortcutOverride ahead of the shortcuts, and accepting it makes the key arrive
        // as an ordinary KeyPress. The rules are therefore only consulted here; the command itself
        // runs once, when that KeyPress reaches readerKeyDown.
        if (type == QEvent::ShortcutOverride) {
            // The reader's own keys come before the window's shortcuts.
            const TKeyResult result = DispatchReaderKey(press->key(), press->modifiers());
            if (result.Consumed) {
                event->accept();
                return true;
            }
            return false;
        }
        // These two keys go through the history without asking the rules, whatever the state of
        // the reader.
        if (press->key() == Qt::Key_Back || press->key() == Qt::Key_Forward) {
            press->key() == Qt::Key_Back ? GoBack() : GoForward();
            return true;
        }
        // A copy, since readerKeyDown sets it to 0 to say that the key is used up. In that case no
        // text is passed to readerKeyPress and the reader does not get the event.
        int key = press->key();
        // Shift switches the reader's Tab off, so that Shift+Tab moves the
        // focus. A Tab press switches it off only for the presses after it
        // while the key is held: this one reaches the reader as it was (a
        // tab in the text, or a list paragraph's level), since the filter
        // runs before the reader decides whether Tab moves the focus.
        if (key == Qt::Key_Shift || (key == Qt::Key_Tab && press->isAutoRepeat()))
            reader->SetWantTabs(false);
        readerKeyDown(key, press->modifiers());
        if (key != 0)
            readerKeyPress(press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter
                               ? QStringLiteral("\r")
                               : press->text());
        return key == 0;
    }
    // The counterpart of the switch-off above: once a key goes up with Shift no longer held,
    // UpdateWantTabs decides about Tab afresh. The release itself still goes on to the reader.
    if (watched == keys && type == QEvent::KeyRelease &&
        !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier))
        UpdateWantTabs();
    if (watched == reader->viewport()) {
        switch (type) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The other buttons pass through and come back by way of readerRVMouseDown.
            if (mouse->button() != Qt::MiddleButton || !reader->isVisible())
                return false;
            // Panning moves the text by the line step, so the step has to be one pixel before
            // panning starts. PanningEndedEvent, handled below, brings the usual step back.
            SetReaderScrollStep(1);
            if (StartPanning)
                StartPanning(reader->viewport()->parentWidget(), reader);
            QToolTip::hideText();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // These buttons act on release, and the event stops here, so one click makes one step
            // in the history.
            if (mouse->button() == Qt::BackButton || mouse->button() == Qt::ForwardButton) {
                mouse->button() == Qt::BackButton ? GoBack() : GoForward();
                return true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            readerMouseMove(mouse->buttons(), mouse->position().toPoint().x(), mouse->position().toPoint().y());
            // The reader needs the move as well, for instance to extend a selection.
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            // A picture goes to the picture viewer.
            auto* mouse = static_cast<QMouseEvent*>(event);
            TRVDocument* part = nullptr;
            int itemNo = -1, offset = 0;
            if (mouse->button() == Qt::LeftButton &&
                reader->GetItemAt(mouse->position().toPoint(), part, itemNo, offset, true) && part)
                ShowImageInViewer(part, itemNo);
            return false;
        }
        case QEvent::ContextMenu:
            // The reader's menu opens on the button's release (readerRVMouseUp).
            return true;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // This is true only with Ctrl held, so the plain wheel still scrolls the text.
            return readerMouseWheel(wheel->modifiers(), wheel->angleDelta().y());
        }
        default:
            return false;
        }
    }
    // The event arrives at the reader, because the reader is the control that StartPanning was
    // given.
    if (watched == reader && type == PanningEndedEvent) {
        SetReaderScrollStep(ReaderLineStep);
        return true;
    }
    return false;
}

void TFmBookView::SetReaderScrollStep(int pixels) {
    // The scroll bar counts pixels: the text stays where it is; panning
    // moves it by the bar's line step.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(reader->viewport()->parentWidget())) {
        QScrollBar* bar = area->verticalScrollBar();
        // FPanSingleStep is both the saved step and the sign that panning is on; 0 means off. With
        // a bar step of 20, a call with 1 saves 20 and sets 1. A second call with 1 changes
        // nothing, or it would save the 1 and lose the 20. A call with 10 then puts back 20, not
        // 10, and clears the field.
        if (pixels == 1 && FPanSingleStep == 0) {
            FPanSingleStep = bar->singleStep();
            bar->setSingleStep(1);
        } else if (pixels != 1 && FPanSingleStep > 0) {
            bar->setSingleStep(FPanSingleStep);
            FPanSingleStep = 0;
        }
    }
    reader->SetVSmallStep(pixels);
}

namespace {

// The view's action that carries out a key's command, by its name; none for
// the commands the view carries out itself.
const char* ActionOfKey(TKeyCommand command) {
    switch (command) {
    case TKeyCommand::DeleteTopic:
        return "actDeleteSelTopics";
    case TKeyCommand::SaveNow:
        return "cmdSave";
    case TKeyCommand::Bookmark:
        return "cmdBookmark";
    case TKeyCommand::Print:
        return "cmdPrint";
    case TKeyCommand::Find:
        return "actFindInTopic";
    case TKeyCommand::Replace:
        return "actReplaceInTopic";
    default:
        return nullptr;
    }
}

} // namespace

// Null stands for a missing action as well as a disabled one, so a result that is not null can be
// triggered at once.
QAction* TFmBookView::NamedCommand(const char* name) const {
    auto* action = findChild<QAction*>(QLatin1String(name));
    return action && action->isEnabled() ? action : nullptr;
}

TKeyResult TFmBookView::DispatchReaderKey(int key, Qt::KeyboardModifiers modifiers) const {
    // A command whose action is missing or disabled is dropped with its whole result, so the key
    // is not taken from the reader for something that cannot run. Both the ShortcutOverride check
    // and readerKeyDown come through here and so judge a key alike.
    TKeyResult result = DispatchKey(key, modifiers, ReaderKeyState());
    if (const char* name = ActionOfKey(result.Command); name && !NamedCommand(name))
        result = {};
    return result;
}

TKeyState TFmBookView::ReaderKeyState() const {
    TKeyState state;
    QWidget* focused = QApplication::focusWidget();
    // The focus may lie on a child of the reader, such as its focus proxy, and that counts as
    // well.
    state.ReaderFocused = focused && (focused == reader || reader->isAncestorOf(focused));
    state.ReadOnly = reader->ReadOnly();
    state.ModuleShown = FCurrentModule != nullptr;
    state.TopicShown = FCurrentTopic != 0;
    state.UserModule = FCurrentModule && FCurrentModule->GetIsUserModule();
    state.ReadingPlan = dynamic_cast<TReadingPlan*>(FCurrentModule) != nullptr;
    auto* replace = findChild<QAction*>(QStringLiteral("actReplaceInTopic"));
    state.ReplaceEnabled = replace && replace->isEnabled();
    return state;
}

// The key goes in and out: 0 on return means that the key was used up here.
void TFmBookView::readerKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
    const TKeyResult result = DispatchReaderKey(key, modifiers);
    if (const char* name = ActionOfKey(result.Command)) {
        // DispatchReaderKey has just found this action present and enabled, so the pointer is not
        // tested again.
        NamedCommand(name)->trigger();
        key = 0;
        return;
    }
    switch (result.Command) {
    case TKeyCommand::None:
    case TKeyCommand::WantTabsOff: // the reader takes no Tab yet
    case TKeyCommand::DeleteTopic: // by their actions, above
    case TKeyCommand::SaveNow:
    case TKeyCommand::Bookmark:
    case TKeyCommand::Print:
    case TKeyCommand::Find:
    case TKeyCommand::Replace:
        break;
    case TKeyCommand::GoBack:
        GoBack();
        break;
    case TKeyCommand::GoForward:
        GoForward();
        break;
    case TKeyCommand::ZoomIn:
        cmdZoomInClick();
        break;
    case TKeyCommand::ZoomOut:
        cmdZoomOutClick();
        break;
    case TKeyCommand::PrevSearchMatch:
    case TKeyCommand::NextSearchMatch:
        // Posted, not called, so the move to the match runs from the event loop after this key
        // press is finished. Qt owns the event from here on and deletes it. The value is 38 for
        // the previous match and 40 for the next.
        QApplication::postEvent(this,
                                new TNavSearchMatchEvent(result.Command == TKeyCommand::PrevSearchMatch ? 38 : 40));
        break;
    case TKeyCommand::AutoDetectVerseRefs:
        cmdAutoDetectVREFsClick();
        break;
    case TKeyCommand::ToggleUserModule:
        try {
            // Listeners hear of the change only after the module has accepted it; an exception
            // skips them and is logged.
            FCurrentModule->SetIsUserModule(!FCurrentModule->GetIsUserModule());
            if (FEvents.OnModuleChanged)
                FEvents.OnModuleChanged(this, FCurrentModule);
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Book view: switching the user-module flag"));
        }
        break;
    case TKeyCommand::AutoLinkBackspace:
        // The return passes over the Consumed test below, so the value that key holds after this
        // call decides whether the Backspace still reaches the reader.
        StudyTools().HandleAutoLinkBackspace(*reader, key);
        return;
    }
    if (result.Consumed)
        key = 0;
}

void TFmBookView::cmdGrabModeClick() {
    // Only the selection bit changes; the reader's other options stay as they are.
    const bool grab = cmdGrabMode->isChecked();
    // Kept per view: the rich text has no switch for the whole program.
    reader->SetOptions(grab ? reader->Options() & ~unsigned(rvoAllowSelection) : reader->Options() | rvoAllowSelection);
    if (!grab) {
        reader->SetCursor(Qt::IBeamCursor);
        return;
    }
    reader->SetCursor(Qt::OpenHandCursor);
    int start = 0, length = 0;
    GetLinearSelection(*reader, start, length);
    // The selection collapses to its earlier end. A negative length means that it was made
    // backwards: start 50 with length -8 leaves the caret at 42, start 50 with length 8 leaves it
    // at 50.
    if (length != 0)
        SetLinearSelection(*reader, length < 0 ? start + length : start, 0);
}

void TFmBookView::SyncVerseFromScroll() {
    TModule* module = FCurrentModule;
    // Nothing is followed while a topic is being displayed, since the text and the scroll position
    // do not belong together yet.
    if (!module || !module->IsVerseBound() || FCurrentTopic == 0 || FDisplaying)
        return;
    TRelRefRecs links;
    try {
        module->GetTopicRelRefs(FCurrentTopic, "bkm:", links);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the verse links of a topic"));
        return;
    }
    const TRVDocument& document = reader->Document();
    const int top = reader->ScrollY();
    const int bottom = top + reader->viewport()->height();
    for (int item = 0; item < document.ItemCount(); ++item) {
        const TRVCheckpoint* checkpoint = document.GetCheckpoint(item);
        if (!checkpoint)
            continue;
        const std::optional<int> y = reader->GetCheckpointY(document, item);
        // Only checkpoints inside the visible part count. With the top at 400 and a viewport 600
        // high, one at 390 is passed over, those from 400 to 1000 are considered, and one at 1001
        // ends the loop, as the items are taken in order down the page. A checkpoint without a
        // position is skipped.
        if (!y || *y < top)
            continue;
        if (*y > bottom)
            break;
        TBCVR range;
        if (checkpoint->Name.startsWith(QLatin1String("RELREF_"))) {
            // The prefix has seven characters, so the rest of the name is the dotted reference.
            // Other names are looked up among the topic's links by their position.
            range = DottedStrToBCVR(checkpoint->Name.mid(7).toStdString());
        } else {
            for (const TRelRefRec& link : links)
                if (link.Position == checkpoint->Name)
                    range = link.Range;
        }
        if (range.First == 0 || (range.First == FScrollRange.First && range.Last == FScrollRange.Last))
            continue;
        // FScrollRange is what the next scroll is compared with. FCurrentVerse also serves the
        // menu's jump to a verse and the detection of verse references, so both are set even when
        // the marks are suppressed.
        FScrollRange = range;
        FCurrentVerse = range;
        if (!FMarksSuppressed)
            RequestModuleMarks(QString(), range);
        return;
    }
}

void TFmBookView::cmdAutoResizeClick() {
    if (!FCurrentModule)
        return;
    // Turning the option off displays the topic again, without a history entry, instead of undoing
    // the fit on the pictures in place.
    if (!cmdAutoResizeImages->isChecked() && FCurrentTopic != 0)
        DisplayTopic(FCurrentTopic, FCurrentModule, dtKeepEdits | dtNoHistory | dtForce);
    if (AutoResizeImages(false))
        ReformatAfterFit();
}
