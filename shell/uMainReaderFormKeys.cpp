// The main window's keys: the application's shortcut filter that hands Alt
// combinations to the active Bible view, and the window's own key handler (also for the keys of floating views), with
// the design-time shortcuts of the window's actions. What a key does is
// decided by ShortcutRules; this file carries it out.

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ProgramSettings.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/GlobalHotKeys.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"
#include "foundation/ui/uWait.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ActionList.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/format/BibleFormatting.h"
#include "shell/format/Bookmarks.h"
#include "shell/format/HotKeys.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/nav/ReaderNav.h"
#include "shell/rules/ShortcutRules.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QToolBar>

using namespace ShortcutRules;

namespace {

// A null view gives -1 without a search, the same answer as a view that is not in the list, so
// "nothing active" and "not found" reach NextViewIndex as one value.
template <class View>
int IndexOf(const QList<View*>& views, View* view) {
    return view ? int(views.indexOf(view)) : -1;
}

} // namespace

// Works by clicking: the entry of the language menu whose object name equals the current language
// is triggered, so its ordinary handler does the reloading. Where no such entry exists,
// SelectLanguage is called directly with a temporary item.
void TMainReaderForm::ReloadLanguage() {
    TbsPolyglotManager* manager = GetPolyglotManager();
    // This has to be read before the manager's language is cleared below, or the name to select
    // again would be lost. Without a manager the stored setting is used.
    const QString current =
        manager ? manager->CurrentLang() : Config::Read(FSettings, ProgramSettings::kLanguage);
    QAction* item = nullptr;
    if (auto* menu = findChild<QMenu*>(QStringLiteral("mnuLangs"))) {
        // An empty menu gets its aboutToShow signal by hand, so that a handler which fills it on
        // opening has run before the search for the entry.
        if (menu->actions().isEmpty())
            Q_EMIT menu->aboutToShow();
        for (QAction* candidate : menu->actions())
            if (candidate->objectName() == current)
                item = candidate;
    }
    // Cleared first, so that choosing the same language reads its file again.
    if (manager)
        manager->SetCurrentLang(QString());
    DebugLog(QStringLiteral("Reloading the language ") + current);
    if (item) {
        item->trigger();
        return;
    }
    // No language menu to click: the same selection through a stand-in item.
    QAction standIn(this);
    standIn.setObjectName(current);
    SelectLanguage(&standIn);
}

// The loop runs over a copy of the view list, so a reload that changes the host's list does not
// disturb the iteration. A volume shown in two views is reloaded once for each of them.
void TMainReaderForm::ReloadBibles() {
    TVolumeManager* manager = VolumeManager();
    if (!manager)
        return;
    // Every view with an active Bible: parallel and list views too.
    for (IBibleView* view : QList<IBibleView*>(FViews->BibleViews())) {
        const TVolumePtr volume = view->Volume();
        if (!volume)
            continue;
        TfrmWait* wait = SharedWaitForm();
        // The message shows the file's name without folder and last extension: "books/a.b.ext"
        // would read "Reloading a.b...".
        wait->SetMessage(QStringLiteral("Reloading ") + QFileInfo(volume->GetFileName()).completeBaseName() +
                         QStringLiteral("..."));
        wait->show();
        try {
            // The volume comes first and the view second, for the view is to draw from the
            // reloaded text. If the reload throws, the refresh is skipped and the loop goes on
            // with the next view.
            manager->ReloadVolume(volume);
            view->RefreshView();
        } catch (const std::exception& e) {
            // Hidden before the report, because OnException may open a message box and the wait
            // window should not stay up beside it.
            wait->hide();
            OnException(e);
            continue;
        }
        wait->hide();
    }
}

// --- The application's shortcut filter ---------------------------------------------------------

bool TMainReaderForm::AppShortCut(QKeyEvent& key) {
    // The AltGrHeld hook decides when it is set. Otherwise the flag counts that FormKeyDown raises
    // on the AltGr key and FormKeyDownFilter lowers on its release.
    const bool altGr = AltGrHeld ? AltGrHeld() : FAltGrDown;
    // The rule returns the key to hand over, or 0 for a key that is not for the view. It is told
    // whether a Bible view is active, and the call below relies on that: a nonzero result must
    // imply an active view, since the pointer is not checked again.
    const int passed = ShortcutRules::AppShortCut(key.key(), key.modifiers(), altGr, isActiveWindow(),
                                                  FViews->ActiveBibleView() != nullptr);
    if (passed == 0)
        return false;
    // The view gets the key with plain Alt, whatever other modifiers the event carried.
    FViews->ActiveBibleView()->ReaderKeyDown(passed, Qt::AltModifier);
    return true;
}

// --- The window's key handler -----------------------------------------------------------------

template <class View>
void TMainReaderForm::ActivateNextOf(const QList<View*>& views, View* active,
                                     const std::function<void(View*)>& focus) {
    // A view that is not in the list enters as -1. A negative result means there is nothing to go
    // to, and the return then keeps the list from being indexed.
    const int next = NextViewIndex(IndexOf(views, active), int(views.size()));
    if (next < 0)
        return;
    View* view = views[next];
    // A frame may sit in no dockable panel; then just the focus callback runs. The callback comes
    // after the panel's activation, so that the control it focuses keeps the focus.
    if (TTbxDockablePanelEx* panel = TViewHost::PanelOf(view->Frame()))
        panel->SetActive(true);
    if (focus)
        focus(view);
}

// Takes a snapshot of the window's state, lets ShortcutRules turn key and state into one command,
// and carries that command out. The result says whether the key is used up; FormKeyDownFilter
// passes it on to the event filter.
bool TMainReaderForm::FormKeyDown(QKeyEvent& key) {
    // AltGr itself is just noted and let through. The keys pressed while it is held need the flag,
    // to be told from a real Ctrl+Alt combination.
    if (key.key() == Qt::Key_AltGr) {
        FAltGrDown = true;
        return false;
    }
    const bool altGr = AltGrHeld ? AltGrHeld() : FAltGrDown;
    QWidget* focus = QApplication::focusWidget();
    TKeyState state;
    // Several cases below use cmbFonts, cmbFontsSize and the active views without a null check.
    // They rely on the rules giving those commands only when the matching field here is true. The
    // font box is made late, by EnsureFontBox, so a visible toolbar alone does not prove that it
    // exists.
    state.FontBoxVisible = tlbxFormat && tlbxFormat->isVisible() && cmbFonts;
    state.FontSizeBoxVisible = tlbxFormat && tlbxFormat->isVisible() && cmbFontsSize;
    state.FocusInEditor = qobject_cast<TRichViewEdit*>(focus) != nullptr;
    state.ActiveBibleView = FViews->ActiveBibleView() != nullptr;
    state.ActiveBookView = FViews->ActiveBookView() != nullptr;
    state.BibleViews = int(FViews->BibleViews().size());
    state.BookViews = int(FViews->BookViews().size());
    state.SearchViews = int(FViews->SearchViews().size());
    state.BookSearchViews = int(FViews->BookSearchViews().size());
    const TKeyDecision decision = ShortcutRules::FormKeyDown(key.key(), key.modifiers(), altGr, state);
    // Commands that have an action run through it, so a disabled action does nothing here either.
    // The key can still count as consumed, since that is decided apart from the command.
    const auto run = [this](const char* name) {
        QAction* action = FActions->Find(name);
        if (action && action->isEnabled())
            action->trigger();
    };
    // Accepts null, so the close commands need no check of their own when no view of their kind is
    // active.
    const auto closePanel = [](IShellView* view) {
        if (view)
            TViewHost::ClosePanelOf(view->Frame());
    };
    switch (decision.Command) {
    case TKeyCommand::None:
        break;
    case TKeyCommand::FocusFontBox:
        cmbFonts->setFocus();
        break;
    case TKeyCommand::FocusFontSizeBox:
        cmbFontsSize->setFocus();
        break;
    case TKeyCommand::DeveloperVerseBox:
        DeveloperVerseBox();
        break;
    case TKeyCommand::ShowFocusedName:
        AppMessageBox(focus ? focus->objectName() : QString());
        break;
    case TKeyCommand::Search:
        run("actSearch");
        break;
    case TKeyCommand::FocusBibleViewRef:
        FViews->ActiveBibleView()->FocusReferenceBox();
        break;
    case TKeyCommand::BookSearch:
        run("actBookSearch");
        break;
    case TKeyCommand::FocusBookViewRef:
        FViews->ActiveBookView()->FocusReferenceBox();
        break;
    case TKeyCommand::NextSearchView:
        // The view is recorded as active before its query input takes the focus, so code that
        // reacts to the focus change already finds the right active view.
        ActivateNextOf<IBibleSearchView>(FViews->SearchViews(), FViews->ActiveSearchView(), [this](IBibleSearchView* view) {
            FViews->SetActiveSearchView(view);
            view->FocusQueryInput();
        });
        break;
    case TKeyCommand::CloseSearchView:
        closePanel(FViews->ActiveSearchView());
        break;
    case TKeyCommand::NextBookSearchView:
        ActivateNextOf<IBookSearchView>(FViews->BookSearchViews(), FViews->ActiveBookSearchView(), [this](IBookSearchView* view) {
            FViews->SetActiveBookSearchView(view);
            view->FocusQueryInput();
        });
        break;
    case TKeyCommand::CloseBookSearchView:
        closePanel(FViews->ActiveBookSearchView());
        break;
    case TKeyCommand::NextBibleView: {
        // A single view is deactivated first, so that activating it again
        // gives its reader the focus.
        if (FViews->BibleViews().size() == 1)
            FViews->BibleViews().front()->SetActive(false);
        ActivateNextOf<IBibleView>(FViews->BibleViews(), FViews->ActiveBibleView(), [](IBibleView* view) { view->SetActive(true); });
        break;
    }
    case TKeyCommand::CloseBibleView:
        closePanel(FViews->ActiveBibleView());
        break;
    case TKeyCommand::NextBookView:
        // No focus callback: for a book view activating its panel is enough, and ActivateNextOf
        // skips an empty function.
        ActivateNextOf<IBookView>(FViews->BookViews(), FViews->ActiveBookView(), {});
        break;
    case TKeyCommand::CloseBookView:
        closePanel(FViews->ActiveBookView());
        break;
    case TKeyCommand::FocusVerseRef:
        try {
            FNav->txtVRef->setFocus();
            FNav->txtVRef->selectAll();
        } catch (const std::exception&) {
            // Focusing the box is a convenience.
        }
        break;
    case TKeyCommand::GoToBookmark:
        FBookmarks->GoToBookmark(decision.Slot);
        break;
    case TKeyCommand::SetBookmark:
        FBookmarks->AddBookmark(decision.Slot);
        break;
    case TKeyCommand::BibleTree:
        run("actViewBibleTree");
        break;
    case TKeyCommand::NewTopic:
        FViews->ActiveBookView()->NewTopic();
        break;
    case TKeyCommand::EditTopicTitle:
        FViews->ActiveBookView()->EditTopicTitle();
        break;
    case TKeyCommand::DeleteTopic:
        FViews->ActiveBookView()->DeleteClick();
        break;
    case TKeyCommand::UpdateLayout:
        // A hook set by the caller replaces the window's own layout update; the two do not run
        // together.
        if (OnUpdateCurrentLayout)
            OnUpdateCurrentLayout();
        else
            FLayouts->UpdateCurrentLayout();
        break;
    }
    return decision.Consumed;
}

// Shows the current verse index and jumps to a typed one. With a volume, the numbers are counted
// from its first verse: if the first index is 101 and the current one 105, the box proposes 105 -
// 101 + 1 = 5, and typing 5 leads back to 101 + 5 - 1 = 105. Without a volume the absolute index
// is used both ways.
void TMainReaderForm::DeveloperVerseBox() {
    const int v = FNav->GetCurrentVerse().VerseIndex;
    const TVolumePtr volume = FViews->ActiveBibleView() ? FViews->ActiveBibleView()->Volume() : nullptr;
    const int first = volume ? volume->GetFirstVerseIndex() : 1;
    QWidget* focus = QApplication::focusWidget();
    const QString prompt = QStringLiteral("Current verse index: %1, NT: %2\rActive control: %3\r\r"
                                          "Insert verse number (file line number):")
                               .arg(v)
                               .arg(v - 23145)
                               .arg(focus ? focus->objectName() : QString());
    const QString proposal = QString::number(volume ? v - first + 1 : v);
    const QString title = QStringLiteral("View/Set current verse index");
    QString answer;
    // The hook stands in for the dialog and has no cancel flag. An empty answer from it ends the
    // method below, as it is no number.
    if (InputQuery) {
        answer = InputQuery(title, prompt, proposal);
    } else {
        bool ok = false;
        answer = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, proposal, &ok);
        if (!ok)
            return;
    }
    bool isNumber = false;
    const int n = answer.trimmed().toInt(&isNumber);
    // The active view is asked for again because the dialog ran its own event loop, in which the
    // view may have been closed.
    if (!isNumber || !FViews->ActiveBibleView())
        return;
    const int target = volume ? first + n - 1 : n;
    // Numbers outside 1 to BibleVerseCount are dropped without a message.
    if (target >= 1 && target <= BibleVerseCount)
        FViews->ActiveBibleView()->ShowVerseAbsolute(target);
}

// --- Design-time shortcuts ---------------------------------------------------------------------

void TMainReaderForm::SetDesignShortcuts() {
    struct TShortcut {
        const char* Action;
        QKeyCombination First;
        QKeyCombination Second;
    };
    // F1 and F8 are also given to actOVHelp and actViewBibleTree when BuildMenusAndToolbars makes
    // them, so a change of either key belongs in both places.
    const TShortcut shortcuts[] = {
        {"actCopyVerses", Qt::Key_F5, {}},
        {"actNewBibleView", Qt::Key_F11, Qt::SHIFT | Qt::Key_F11},
        {"actNewSearchView", Qt::Key_F10, Qt::SHIFT | Qt::Key_F10},
        {"actNewBookView", Qt::Key_F12, Qt::SHIFT | Qt::Key_F12},
        {"actNewBookSearchView", Qt::Key_F9, Qt::SHIFT | Qt::Key_F9},
        {"actOVHelp", Qt::Key_F1, {}},
        {"actShowHideDockCaptions", Qt::CTRL | Qt::Key_F6, {}},
        {"actViewBibleTree", Qt::Key_F8, {}},
        {"actSearch", Qt::Key_F3, {}},
        {"actBookSearch", Qt::Key_F2, {}},
        {"actAddBkm", Qt::CTRL | Qt::SHIFT | Qt::Key_B, {}},
    };
    for (const TShortcut& shortcut : shortcuts) {
        QList<QKeySequence> keys{QKeySequence(shortcut.First)};
        // An empty second entry holds no real key and is left out: actCopyVerses gets F5 alone,
        // while actNewBibleView gets F11 and Shift+F11.
        if (shortcut.Second.key() != Qt::Key_unknown && shortcut.Second.key() != Qt::Key(0))
            keys << QKeySequence(shortcut.Second);
        // The shortcuts work while the action is in no visible menu.
        FActions->SetWindowShortcuts(shortcut.Action, keys);
    }
}

// --- Installing --------------------------------------------------------------------------------

void TMainReaderForm::BuildKeysAndCommands() {
    // Hooks a caller set before the window was built stay its own.
    if (!OnRegisterHotKeys)
        OnRegisterHotKeys = [this] { FHotKeys->RegisterHotKeys(); };
    if (!OnUnregisterHotKeys)
        OnUnregisterHotKeys = [this] { FHotKeys->UnregisterHotKeys(); };
    // The event filter looks at application shortcuts only while this hook is set, so this default
    // is what puts AppShortCut in the path of the keys.
    if (!OnAppShortCut)
        OnAppShortCut = [this](QKeyEvent& key) { return AppShortCut(key); };
    if (!OnRefreshBookmarks)
        OnRefreshBookmarks = [this] { FBookmarks->UpdateBookmarkActions(); };
    if (!OnBindBookViewActions)
        OnBindBookViewActions = [this](bool bookView) { BindBookViewActions(bookView); };

    // The tray's parse item.
    if (!FActions->Find("mnuParseClipboard")) {
        QAction* parse = FActions->Add("mnuParseClipboard", QStringLiteral("Parse clipboard"));
        connect(parse, &QAction::triggered, this, [] { StudyTools().ParseClipboardNow(); });
        // The tray icon has to exist by now for the item to reach its menu; Build makes it before
        // this call. The item goes in front of the first entry, and in an empty menu value(0) is
        // null, which makes insertAction append.
        if (trayIcon && trayIcon->contextMenu()) {
            QMenu* menu = trayIcon->contextMenu();
            menu->insertAction(menu->actions().value(0), parse);
        }
    }

    // Both toolbars are dereferenced here, so BuildMenusAndToolbars must have made them already.
    FBookmarks->Build(*tlbxBkm);
    FFormatting->Build(*tlbxFmt);
    BuildBookFormatting();
    SetDesignShortcuts();
}

// Called from the application-wide event filter. True means the key was handled here and goes no
// further; false lets it travel on to its control.
bool TMainReaderForm::FormKeyDownFilter(QObject* watched, QKeyEvent& key) {
    // Releases are looked at before the focus test, so the AltGr flag drops even when the focus
    // has moved to another control while the key was down. Otherwise later keys would still be
    // read as AltGr combinations.
    if (key.type() == QEvent::KeyRelease) {
        if (key.key() == Qt::Key_AltGr)
            FAltGrDown = false;
        return false;
    }
    // Once per key, where it is first delivered: the focused control of this
    // window or of one of its floating views (the form previews keys).
    QWidget* focus = QApplication::focusWidget();
    // The application filter sees one key several times, for instance again at a parent when the
    // child ignores it. Only the delivery to the focused control counts, or to the window itself
    // when nothing has the focus.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (focus ? widget != focus : widget != this))
        return false;
    // A control in another top-level window counts only if it lies in a dockable panel owned by
    // this form. Keys in dialogs therefore pass untouched.
    if (widget->window() != this) {
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(widget);
        if (!panel || panel->OwnerForm() != this)
            return false;
    }
    // The font box is asked first, and FormKeyDown runs only when it declines, so a key used in
    // the box does not also start a command.
    if (!FontBoxKey(watched, key) && !FormKeyDown(key))
        return false;
    key.accept();
    return true;
}
