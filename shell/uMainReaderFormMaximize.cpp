// The tray icon's and the status bar's small commands, the commands that
// open other subsystems' dialogs or the maker's web pages, and the new
// modules of the user's own with the announcement that shows the user where
// a new module went.

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "markup/ui/HtmlClipboard.h"
#include "platform/docking/FloatingWindow.h"
#include "platform/docking/MultiDock.h"
#include "shell/ActionList.h"
#include "shell/api/ShellServices.h"
#include "shell/rules/StatusHints.h"
#include "shell/uMainReaderFormPrefs_p.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"
#include "shell/window/WebCommands.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>

// --- Small commands -----------------------------------------------------------------------------------

void TMainReaderForm::actBookPropertiesExecute() {
    // A missing bound view and a view with no current module both end as null here, so the command
    // then does nothing.
    IBookView* view = BoundBookView();
    if (TModule* module = view ? view->CurrentModule() : nullptr)
        ModuleManagement().ShowModuleProperties(this, module);
}

void TMainReaderForm::actInstallModulesExecute() { ModuleManagement().ShowInstallModules(this); }

void TMainReaderForm::cmdForumClick() { OpenProgramAddress(ForumAddress()); }

void TMainReaderForm::cmdHomePageClick() { OpenProgramAddress(HomePageAddress()); }

// --- New modules ------------------------------------------------------------------------------------

void TMainReaderForm::cmdNewCmtClick() {
    // A null result means no module was made, and the command ends before anything is announced.
    std::unique_ptr<TModule> made = ModuleManagement().CreateUserModule(this);
    if (!made)
        return;
    // AddModule takes over ownership and empties made, so from there on the module is reached
    // through the pointer it returns.
    TModule* module = made.get();
    if (TModuleManager* manager = ModuleManager())
        module = manager->AddModule(std::move(made));
    IBookView* view = nullptr;
    FPrefs->YesToAll = false;
    ShowModuleInBookView(module, view, false, false);
}

void TMainReaderForm::actImportNotesExecute() {
    const QList<TModule*> modules = Appearance().ImportNotes(this);
    if (modules.isEmpty())
        return;
    // One message gives the total first; each module's own announcement follows from the loop
    // below.
    AppMessageBox(FormatMessage(GetMessageText("rc_v2notes_result"), {QString::number(modules.size())}),
                  MB_OK | MB_ICONINFORMATION);
    FPrefs->YesToAll = false;
    // The result can be ignored, because ShowModuleInBookView returns false only for a batch call
    // and batch is false here.
    for (TModule* module : modules) {
        IBookView* view = nullptr;
        ShowModuleInBookView(module, view, false, false);
    }
}

// Tries the bound book view, then the other views' virtual layouts, then a tab in another view,
// and last offers a new view. The result tells a batch caller whether to go on: it is false only
// when the batch question is declined. The view parameter ends as the view that took the module,
// or null.
bool TMainReaderForm::ShowModuleInBookView(TModule* module, IBookView*& view, bool silent, bool batch) {
    view = nullptr;
    if (!module)
        return true;
    // The bound book view; a view made just now is the active one until its
    // binding follows.
    const auto bookView = [this] { return BoundBookView() ? BoundBookView() : FViews->ActiveBookView(); };
    IBookView* bound = bookView();
    // With no book view at all, one is made through the same action the user has. If there is
    // still none, true is returned so that a batch does not end over it.
    if (!bound) {
        FActions->Action("actNewBookView")->trigger();
        bound = bookView();
        if (!bound)
            return true;
    }
    if (bound->CanAddModuleTabs()) {
        bound->AddModuleTab(module);
        view = bound;
    }
    if (!view) {
        // Every other view rebuilds its virtual layout; the first that took
        // the module shows it.
        for (IBookView* other : FViews->BookViews())
            if (other != bound && other->RebuildVirtualLayoutFor(module) && !view)
                view = other;
    }
    // Last try among the open views: the first other one that accepts tabs gets the module, and
    // the break keeps it from being added twice.
    if (!view)
        for (IBookView* other : FViews->BookViews())
            if (other != bound && other->CanAddModuleTabs()) {
                other->AddModuleTab(module);
                view = other;
                break;
            }

    QString text = FormatMessage(GetMessageText("rc_new_mod_details"),
                                 {module->Abbreviation(), module->Title(), QDir::toNativeSeparators(module->Path())});
    bool goOn = true;
    if (view) {
        QWidget* frame = view->Frame();
        // A frame outside a dockable panel has no panel, so the guide then marks the frame itself.
        // It goes up before the message so that the user sees the place while reading.
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(frame);
        QWidget* shown = panel ? static_cast<QWidget*>(panel) : frame;
        TfrmDockGuide::Instance()->ShowAt(ScreenRectOf(shown));
        text += QStringLiteral("\r\r") + GetMessageText("rc_new_mod_view");
        if (silent) {
            // Nothing to say.
        } else if (batch) {
            text += QStringLiteral("\r\n\r\n") + GetMessageText("rc_new_mod_continue");
            // After a yes-to-all, the rest of the batch passes without a question and goOn stays
            // true. A plain no leaves the flag false and makes the method return false.
            if (!FPrefs->YesToAll) {
                const int answer = AppMessageBox(text, MB_YESNOYESTOALL | MB_ICONQUESTION);
                FPrefs->YesToAll = answer == IDYESTOALL;
                goOn = answer == IDYES || answer == IDYESTOALL;
            }
        } else {
            AppMessageBox(text, MB_OK | MB_ICONINFORMATION);
        }
        if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
            guide->HideGuide();
        return goOn;
    }
    // No open view took the module. A silent call skips the question and opens a new view as if it
    // had been answered with yes; declining still returns true.
    text += QStringLiteral("\r\r") + GetMessageText("rc_new_mod_noview");
    if (!silent && AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    // Triggering the action gives no result, so the number of views is compared: 2 before and 2
    // after means that none was made, and view stays null.
    const qsizetype before = FViews->BookViews().size();
    FActions->Action("actNewBookView")->trigger();
    if (FViews->BookViews().size() == before)
        return true;
    // The new view is expected at the end of the list. Its layout is set to this module before
    // topic 0 is shown in it.
    IBookView* made = FViews->BookViews().back();
    made->SetSingleModuleLayout(module);
    made->ShowTopic(module, 0, false, true, nullptr, QString());
    view = made;
    return true;
}
