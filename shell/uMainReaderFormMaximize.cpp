// One view filling the main window, the tray icon's and the status bar's
// small commands, and the commands that open other subsystems' dialogs or
// the maker's web pages.

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "markup/ui/HtmlClipboard.h"
#include "platform/docking/FloatingWindow.h"
#include "platform/docking/MultiDock.h"
#include "shell/WebCommands.h"
#include "shell/api/ShellServices.h"
#include "shell/ActionList.h"
#include "shell/ovTBXDkPanelsEx.h"
#include "shell/rules/StatusHints.h"
#include "shell/uMainReaderFormPrefs_p.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// Freezes the window's drawing while the docks change.
class TFrozenDrawing {
public:
    explicit TFrozenDrawing(QWidget* window) : FWindow(window) { FWindow->setUpdatesEnabled(false); }
    ~TFrozenDrawing() { FWindow->setUpdatesEnabled(true); }
    TFrozenDrawing(const TFrozenDrawing&) = delete;
    TFrozenDrawing& operator=(const TFrozenDrawing&) = delete;

private:
    QWidget* FWindow;
};

} // namespace

void TMainReaderForm::actMaximizeViewExecute(QObject* sender) {
    QAction* maximize = FActions->Action("actMaximizeView");
    if (FPrefs->ActionPanel || MaximizedPanel()) {
        maximize->setChecked(false);
        if (TTbxDockablePanelEx* panel = FPrefs->ActionPanel ? FPrefs->ActionPanel.data() : MaximizedPanel())
            ToggleViewMaximized(*panel);
        FPrefs->ActionPanel = nullptr;
        return;
    }
    auto* panel = qobject_cast<TTbxDockablePanelEx*>(sender);
    if (!panel)
        panel = ActivePanel();
    if (!panel) {
        maximize->setChecked(false);
        AppMessageBox(GetMessageText("rc_maximuze_view_warn"), MB_OK | MB_ICONWARNING);
        return;
    }
    FPrefs->ActionPanel = panel;
    ToggleViewMaximized(*panel);
    maximize->setChecked(MaximizedPanel() != nullptr);
    if (!MaximizedPanel())
        FPrefs->ActionPanel = nullptr;
}

void TMainReaderForm::ToggleViewMaximized(TTbxDockablePanelEx& panel) {
    if (MaximizedPanel()) {
        TFrozenDrawing frozen(this);
        for (TMultiDock* dock : {mdckLeft, mdckRight, mdckTop, mdckBottom})
            dock->show();
        TTbxDockablePanelEx* maximized = MaximizedPanel();
        TMultiDock* home = FPrefs->HomeDock;
        if (home && maximized->CurrentDock() != home)
            maximized->DockTo(home, FPrefs->HomeIndex);
        maximized->SetMaximized(false);
        if (home && home != mdckMain) {
            maximized->SetDockedWidth(FPrefs->FormerWidth);
            maximized->SetDockedHeight(FPrefs->FormerHeight);
        }
        for (const QPointer<TTbxDockablePanelEx>& hidden : FPrefs->HiddenMainPanels)
            if (hidden)
                hidden->show();
        FPrefs->HiddenMainPanels.clear();
        FPrefs->HomeDock = nullptr;
        SetMaximizedPanel(nullptr);
        return;
    }
    if (panel.Floating()) {
        AppMessageBox(GetMessageText("rc_maximize_floating_warn"), MB_OK | MB_ICONWARNING);
        return;
    }
    TFrozenDrawing frozen(this);
    for (TMultiDock* dock : {mdckLeft, mdckRight, mdckTop, mdckBottom})
        dock->hide();
    FPrefs->HiddenMainPanels.clear();
    for (TDockablePanel* other : mdckMain->Panels())
        if (auto* otherPanel = qobject_cast<TTbxDockablePanelEx*>(other); otherPanel && otherPanel != &panel) {
            if (!otherPanel->isHidden())
                FPrefs->HiddenMainPanels << otherPanel;
            otherPanel->hide();
        }
    FPrefs->HomeDock = panel.CurrentDock();
    FPrefs->HomeIndex = panel.CurrentDock() ? panel.CurrentDock()->IndexOf(&panel) : -1;
    FPrefs->FormerWidth = panel.DockedWidth();
    FPrefs->FormerHeight = panel.DockedHeight();
    SetMaximizedPanel(&panel);
    if (panel.CurrentDock() != mdckMain)
        panel.DockTo(mdckMain);
    panel.show();
    panel.SetMaximized(true);
}

void TMainReaderForm::RestoreMaximizedView() {
    if (TTbxDockablePanelEx* panel = MaximizedPanel()) {
        if (QAction* maximize = FActions->Find("actMaximizeView"); FPrefs && maximize && maximize->isChecked())
            actMaximizeViewExecute(panel);
        else
            ToggleViewMaximized(*panel);
    }
}

void TMainReaderForm::MaximizeViewByPanelName(const QString& panelName) {
    QList<IShellView*> views;
    for (IBibleView* view : FBibleViews)
        views << view;
    for (IBookView* view : FBookViews)
        views << view;
    for (IBibleSearchView* view : FSearchViews)
        views << view;
    for (IBookSearchView* view : FBookSearchViews)
        views << view;
    for (IShellView* view : views)
        if (TTbxDockablePanelEx* panel = PanelOf(view->Frame()); panel && panel->objectName() == panelName)
            actMaximizeViewExecute(panel);
}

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
