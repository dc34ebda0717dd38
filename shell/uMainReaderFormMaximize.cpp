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
