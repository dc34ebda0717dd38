/*
 * Switches the window between its normal docks and a single panel filling the middle. The command
 * and the panels' buttons enter through actMaximizeViewExecute, which decides between maximising
 * and restoring, and ToggleViewMaximized does the work on the docks. The view host holds which
 * panel is maximised, while this object remembers where the panel came from and what was hidden
 * for it. Both must change together, so the home data is recorded before the panel moves and
 * cleared once it is back.
 */
#include "shell/views/MaximizedView.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "platform/docking/MultiDock.h"
#include "shell/ActionList.h"
#include "shell/views/DockSites.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"

#include <QAction>
#include <QMainWindow>

namespace {

// Freezes the window's drawing while the docks change.
class TFrozenDrawing {
public:
    // Drawing resumes in the destructor, so early returns and exceptions cannot leave the window
    // frozen.
    explicit TFrozenDrawing(QWidget* window) : FWindow(window) { FWindow->setUpdatesEnabled(false); }
    ~TFrozenDrawing() { FWindow->setUpdatesEnabled(true); }
    TFrozenDrawing(const TFrozenDrawing&) = delete;
    TFrozenDrawing& operator=(const TFrozenDrawing&) = delete;

private:
    QWidget* FWindow;
};

} // namespace

TMaximizedView::TMaximizedView(TViewHost& views, TDockSites& docks, TActionList& actions)
    : FViews(views), FDocks(docks), FActions(actions) {}

void TMaximizedView::Build() {
    FBuilt = true;
    FViews.OnMaximizeView = [this](TTbxDockablePanelEx& panel) { actMaximizeViewExecute(&panel); };
    QAction* maximize = FActions.Ensure("actMaximizeView", QStringLiteral("Maximize current view"));
    maximize->setCheckable(true);
    connect(maximize, &QAction::triggered, this, [this, maximize] { actMaximizeViewExecute(maximize); });
}

void TMaximizedView::actMaximizeViewExecute(QObject* sender) {
    QAction* maximize = FActions.Action("actMaximizeView");
    // While something is maximised, a request from whatever sender means restore. The sender is
    // not looked at, so the button of another panel also restores the first one.
    if (FActionPanel || FViews.MaximizedPanel()) {
        maximize->setChecked(false);
        // FActionPanel is empty when the panel was maximised without the command or has been
        // destroyed since; the view host's pointer then stands in.
        if (TTbxDockablePanelEx* panel = FActionPanel ? FActionPanel.data() : FViews.MaximizedPanel())
            ToggleViewMaximized(*panel);
        FActionPanel = nullptr;
        return;
    }
    auto* panel = qobject_cast<TTbxDockablePanelEx*>(sender);
    if (!panel)
        panel = FViews.ActivePanel();
    if (!panel) {
        maximize->setChecked(false);
        AppMessageBox(GetMessageText("rc_maximuze_view_warn"), MB_OK | MB_ICONWARNING);
        return;
    }
    FActionPanel = panel;
    ToggleViewMaximized(*panel);
    // ToggleViewMaximized may refuse, as it does for a floating panel. The check mark therefore
    // follows what happened rather than what was asked, and FActionPanel is dropped again.
    maximize->setChecked(FViews.MaximizedPanel() != nullptr);
    if (!FViews.MaximizedPanel())
        FActionPanel = nullptr;
}

void TMaximizedView::ToggleViewMaximized(TTbxDockablePanelEx& panel) {
    // When restoring, the argument is ignored: the panel held by the view host is the one put
    // back.
    if (FViews.MaximizedPanel()) {
        TFrozenDrawing frozen(&FDocks.Window());
        for (TMultiDock* dock : {FDocks.mdckLeft, FDocks.mdckRight, FDocks.mdckTop, FDocks.mdckBottom})
            dock->show();
        TTbxDockablePanelEx* maximized = FViews.MaximizedPanel();
        TMultiDock* home = FHomeDock;
        // A panel that lived in the middle dock was not moved, so it needs no docking back.
        if (home && maximized->CurrentDock() != home)
            maximized->DockTo(home, FHomeIndex);
        maximized->SetMaximized(false);
        // The former sizes are applied after docking, once the panel is in its side dock again. A
        // panel at home in the middle dock is left as it is.
        if (home && home != FDocks.mdckMain) {
            maximized->SetDockedWidth(FFormerWidth);
            maximized->SetDockedHeight(FFormerHeight);
        }
        for (const QPointer<TTbxDockablePanelEx>& hidden : FHiddenMainPanels)
            if (hidden)
                hidden->show();
        FHiddenMainPanels.clear();
        FHomeDock = nullptr;
        FViews.SetMaximizedPanel(nullptr);
        return;
    }
    if (panel.Floating()) {
        AppMessageBox(GetMessageText("rc_maximize_floating_warn"), MB_OK | MB_ICONWARNING);
        return;
    }
    TFrozenDrawing frozen(&FDocks.Window());
    for (TMultiDock* dock : {FDocks.mdckLeft, FDocks.mdckRight, FDocks.mdckTop, FDocks.mdckBottom})
        dock->hide();
    FHiddenMainPanels.clear();
    for (TDockablePanel* other : FDocks.mdckMain->Panels())
        if (auto* otherPanel = qobject_cast<TTbxDockablePanelEx*>(other); otherPanel && otherPanel != &panel) {
            // Only panels that were visible are noted, so one the user had hidden earlier stays
            // hidden after the restore.
            if (!otherPanel->isHidden())
                FHiddenMainPanels << otherPanel;
            otherPanel->hide();
        }
    // Recorded before DockTo below, which changes the current dock and with it the index.
    FHomeDock = panel.CurrentDock();
    FHomeIndex = panel.CurrentDock() ? panel.CurrentDock()->IndexOf(&panel) : -1;
    FFormerWidth = panel.DockedWidth();
    FFormerHeight = panel.DockedHeight();
    FViews.SetMaximizedPanel(&panel);
    if (panel.CurrentDock() != FDocks.mdckMain)
        panel.DockTo(FDocks.mdckMain);
    panel.show();
    panel.SetMaximized(true);
}

void TMaximizedView::RestoreMaximizedView() {
    if (TTbxDockablePanelEx* panel = FViews.MaximizedPanel()) {
        // With the command checked, the restore goes through it so that the check mark and
        // FActionPanel are cleared too. Otherwise the docks are switched back directly.
        if (QAction* maximize = FActions.Find("actMaximizeView"); FBuilt && maximize && maximize->isChecked())
            actMaximizeViewExecute(panel);
        else
            ToggleViewMaximized(*panel);
    }
}

void TMaximizedView::MaximizeViewByPanelName(const QString& panelName) {
    QList<IShellView*> views;
    for (IBibleView* view : FViews.BibleViews())
        views << view;
    for (IBookView* view : FViews.BookViews())
        views << view;
    for (IBibleSearchView* view : FViews.SearchViews())
        views << view;
    for (IBookSearchView* view : FViews.BookSearchViews())
        views << view;
    // The views are gathered into a list of their own before the first call. Since
    // actMaximizeViewExecute toggles, naming a panel while one is maximised restores instead.
    for (IShellView* view : views)
        if (TTbxDockablePanelEx* panel = TViewHost::PanelOf(view->Frame()); panel && panel->objectName() == panelName)
            actMaximizeViewExecute(panel);
}
