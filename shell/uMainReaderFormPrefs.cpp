// The main window's reactions to what changes the whole user interface: new
// preferences, a change of language and hints.

#include "bibleview/TBibleTree.h"
#include "bibleview/TVerseSelectEdit.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/versification/BookNames.h"
#include "platform/richview/ovRVALocalize2.h"
#include "shell/ShellSettings.h"
#include "shell/api/ApiSettings.h"
#include "shell/api/MainMessages.h"
#include "shell/format/HotKeys.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/rules/ReaderNavRules.h"
#include "shell/rules/StatusHints.h"
#include "shell/uMainReaderFormPrefs_p.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/window/WindowSkins.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QSystemTrayIcon>
#include <QToolTip>

using namespace ShellSettings;

namespace {


} // namespace

// This body must stay where TPrefs is a complete type; deleting through a mere forward declaration
// would not run its destructor properly.
void TMainReaderForm::TPrefsDeleter::operator()(TPrefs* prefs) const { delete prefs; }


// Reads everything from FSettings, so new preferences must be stored there before this is called.
void TMainReaderForm::ApplyPreferences() {
    for (IBookView* view : FViews->BookViews())
        view->UpdateWantTabs();
    // Both hot keys are decided together, because the switch for the clipboard monitor is weighed
    // along with each key's own setting.
    const StatusHints::TClipboardHotKeys keys = StatusHints::ClipboardHotKeys(
        Config::Read(FSettings, kClipHotKey), Config::Read(FSettings, ApiSettings::kClipboardMonitorDisable),
        Config::Read(FSettings, kClipHotKeyParse));
    // Each key is either registered or unregistered on every call, so one that was just switched
    // off is given back at once.
    keys.Paste ? FHotKeys->RegisterPasteHotKey() : FHotKeys->UnregisterPasteHotKey();
    keys.Parse ? FHotKeys->RegisterParseHotKey() : FHotKeys->UnregisterParseHotKey();
    FollowClipboardMonitorState();
    PostMainMessage(WM_OV_RESTARTLIVESPELLING);
}

void TMainReaderForm::FollowClipboardMonitorState() {
    // A monitor switched off shows nothing for what the reader copies: the
    // status bar and the tray say why.
    const bool off = Config::Read(FSettings, ApiSettings::kClipboardMonitorDisable);
    // Empty while the monitor runs, which also wipes an earlier message from the label before it
    // is hidden.
    const QString text = off ? GetMessageText("rc_clip_monitor_off") : QString();
    if (FNav->stBarClip) {
        FNav->stBarClip->setText(text);
        FNav->stBarClip->setVisible(off);
    }
    // The tray icon may not exist. With the monitor off its tip is the program's name, a dash and
    // the message; otherwise the name alone.
    if (trayIcon)
        trayIcon->setToolTip(off ? QStringLiteral("Orvanto - ") + text : QStringLiteral("Orvanto"));
}

void TMainReaderForm::RestartLiveSpelling() {
    for (IBookView* view : FViews->BookViews())
        view->RestartLiveSpelling();
}

void TMainReaderForm::AppHint(const QString& hint) {
    if (!FNav->stBarMain)
        return;
    const QString line = StatusHints::HintLine(hint);
    // The shaped line is compared, not the raw hint, so hints that come to the same line do not
    // set the label again.
    if (line != FNav->stBarMain->text())
        FNav->stBarMain->setText(line);
}

void TMainReaderForm::polTrBeforeTranslate() {
    // The program's messages are read at each lookup; the rich-text
    // actions' own table is filled from the language now.
    LoadRVActionMessages();
}

// Runs after the language has changed and renews the texts that code builds itself: captions with
// view numbers, tool tips, the separator and digits of references, and menus.
void TMainReaderForm::polTrAfterTranslate() {
    LocalizeEditorActions();
    setWindowTitle(QStringLiteral("Orvanto"));
    // Without a volume manager only the editor actions and the window title are renewed.
    if (!VolumeManager())
        return;
    // A tip still on screen would go on showing the former language.
    QToolTip::hideText();
    if (FNav->txtVRef) {
        // A reference left in the box would still be written in the former language, so it is
        // dropped and the placeholder shows instead.
        FNav->txtVRef->clear();
        FNav->txtVRef->setPlaceholderText(GetMessageText("rc_verse_ref_text"));
    }
    const TbsPolyglotManager* manager = GetPolyglotManager();
    const QString language = manager ? manager->CurrentLang() : QString();
    // Compared without regard to case. Without a language manager the name is empty, so the Greek
    // numerals are switched off.
    if (FTree->fmBibleTree)
        FTree->fmBibleTree->SetShowGreekNumerals(language.compare(QStringLiteral("greek"), Qt::CaseInsensitive) == 0);

    // The view's number is whatever follows the last underscore of its frame's object name:
    // "name_2" gives "2". A name without an underscore comes back whole. The cast is there only
    // because Frame() is not const.
    const auto number = [](const IShellView* view) {
        return const_cast<IShellView*>(view)->Frame()->objectName().section(u'_', -1);
    };
    const auto caption = [](const char* key, const QString& n) { return FormatMessage(GetMessageText(key), {n}); };
    for (IBibleSearchView* view : FViews->SearchViews())
        if (TTbxDockablePanelEx* panel = TViewHost::PanelOf(view->Frame())) {
            // The caption must be set before the tool tip, which is copied from it.
            panel->SetCaption(caption("rc_searchview_title", number(view)));
            panel->setToolTip(panel->Caption());
        }
    for (IBookSearchView* view : FViews->BookSearchViews())
        if (TTbxDockablePanelEx* panel = TViewHost::PanelOf(view->Frame())) {
            panel->SetCaption(caption("rc_booksearchview_title", number(view)));
            panel->setToolTip(panel->Caption());
        }
    // Searches all levels below the window, so it also reaches panels that hold neither kind of
    // search view.
    for (TTbxDockablePanelEx* panel : findChildren<TTbxDockablePanelEx*>())
        panel->TranslateMenus();
    FNav->RetranslateStatus();
    // Bible views carry the title and number as a tool tip on the frame itself, in the form "title
    // [2]"; their panel captions are not touched here.
    for (IBibleView* view : FViews->BibleViews())
        view->Frame()->setToolTip(QStringLiteral("%1 [%2]").arg(GetMessageText("rc_bibleview_title"), number(view)));
    if (FTree->BibleTreePanel)
        FTree->BibleTreePanel->SetCaption(GetMessageText("rc_bibletreeview_title"));

    SetChapterVerseSeparator(StatusHints::ChapterVerseSeparatorOf(GetMessageText("chapter.verse.separator")));
    // A text of another length than ten leaves the digits as they were.
    SetLocalDigits(GetMessageText("digits"));

    // Emptied so that no entry keeps a text in the former language.
    if (QMenu* skins = FSkins->Menu())
        skins->clear();
    // The callback, when set, takes the place of the window's own rebuilding; the two never both
    // run.
    if (OnRebuildPredefinedLayouts)
        OnRebuildPredefinedLayouts();
    else
        FLayouts->BuildPredefinedLayoutsMenu();
    // Runs again for the same bars at every change of language, so InstallToolbarChevron has to
    // bear repeated calls.
    for (QToolBar* bar : findChildren<QToolBar*>())
        InstallToolbarChevron(bar);
    // findChild gives null for an action that does not exist; TranslateCodeActions skips such
    // entries.
    TranslateCodeActions({findChild<QAction*>(QStringLiteral("rvActionInsertHyperlink")),
                          findChild<QAction*>(QStringLiteral("rvActionFormatPainter_BibleView"))});
}

// Looks up each action under this form's name with its object name plus a suffix as the key, for
// example "rvActionInsertHyperlink.Caption". Renaming an action therefore cuts it off from its
// translation.
void TMainReaderForm::TranslateCodeActions(const QList<QAction*>& actions) {
    const TbsPolyglotManager* manager = GetPolyglotManager();
    if (!manager)
        return;
    for (QAction* action : actions) {
        if (!action)
            continue;
        const QString name = action->objectName();
        const auto read = [&](const char* suffix, const QString& current) {
            // The present text goes along as the default for the lookup.
            return QString::fromStdString(manager->ReadString("TMainReaderForm", QString(name + QLatin1String(suffix)).toStdString(),
                                                              current.toStdString()));
        };
        action->setText(read(".Caption", action->text()));
        // The hint goes to the status tip; the action's tool tip is not set here.
        action->setStatusTip(read(".Hint", action->statusTip()));
    }
}
