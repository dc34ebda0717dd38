// The tray icon's and the status bar's small commands, and the commands that
// open other subsystems' dialogs or the maker's web pages.

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "markup/ui/HtmlClipboard.h"
#include "platform/docking/FloatingWindow.h"
#include "platform/docking/MultiDock.h"
#include "shell/WebCommands.h"
#include "shell/api/ShellServices.h"
#include "shell/ActionList.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/rules/StatusHints.h"
#include "shell/uMainReaderFormPrefs_p.h"

#include <QLabel>
#include <QStatusBar>

// --- Small commands -----------------------------------------------------------------------------------

void TMainReaderForm::FormDeactivate(QWidget* nowActive) {
    if (!qobject_cast<TFloatingWindowParent*>(nowActive) || !txtVRef || !txtVRef->isVisible())
        return;
    // Keys typed once the main window is active again go to the reference box.
    txtVRef->setFocus(Qt::OtherFocusReason);
}

void TMainReaderForm::stBarCurVerseClick() {
    if (!stBarCurVerse)
        return;
    const QString text = StatusHints::CurrentVerseCopyText(stBarCurVerse->text(), CtrlHeld && CtrlHeld());
    try {
        Utils2::CopyHtmlToClipboard(text.toHtmlEscaped().toStdString(), 0, true);
    } catch (const std::exception&) {
        // The clipboard may be held by another program; nothing is lost.
    }
}

void TMainReaderForm::txtVRefEnter() {
    if (txtVRef)
        txtVRef->SelectAllLater();
}

void TMainReaderForm::actBookPropertiesExecute() {
    IBookView* view = BoundBookView();
    if (TModule* module = view ? view->CurrentModule() : nullptr)
        ModuleManagement().ShowModuleProperties(this, module);
}

void TMainReaderForm::actInstallModulesExecute() { ModuleManagement().ShowInstallModules(this); }

void TMainReaderForm::cmdWelcomeScreenClick() {
    if (OnShowWelcomeScreen)
        OnShowWelcomeScreen();
    else
        ShowWelcomeScreen(false);
}

void TMainReaderForm::cmdForumClick() { OpenProgramAddress(ForumAddress()); }

void TMainReaderForm::cmdHomePageClick() { OpenProgramAddress(HomePageAddress()); }
