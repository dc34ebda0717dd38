/*
 * Builds the frame of docks around the central area and keeps it consistent while panels move. The
 * constructor lays out the docks and hangs the handlers on them, and from then on the docks drive
 * the code: a drag asks one of the request methods, a resize recomputes the limits, and a panel's
 * change of dock arrives in GeneralDockChanged. Limits go both ways, because each dock's panels
 * are capped by the size of the opposite dock while the window's minimum size follows from both.
 * The caption state is read from the shared actions, so actShowHideDockCaptions must exist before
 * a panel changes its dock.
 */
#include "shell/views/DockSites.h"

#include "platform/docking/DockablePanel.h"
#include "platform/docking/MultiDock.h"
#include "shell/ActionList.h"
#include "shell/rules/DockSiteRules.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uDockInfoUtil.h"

#include <QAction>
#include <QBoxLayout>
#include <QMainWindow>
#include <QStatusBar>

namespace {

QRect DockScreenRectOf(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

TDockSites::TDockSites(QMainWindow& window, TActionList& actions) : FWindow(window), FActions(actions) {
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto makeDock = [](TDockPosition position, const char* name, QWidget* parentWidget) {
        auto* dock = new TMultiDock(position, parentWidget);
        dock->setObjectName(QLatin1String(name));
        return dock;
    };
    mdckTop = makeDock(TDockPosition::dpTop, "mdckTop", central);
    column->addWidget(mdckTop);
    // The middle row holds left, centre and right. Its stretch of 1 in the column gives it the
    // spare height, and the centre's stretch of 1 in the row gives it the spare width, so the
    // docks at the edges keep to their own size.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row, 1);
    mdckLeft = makeDock(TDockPosition::dpLeft, "mdckLeft", central);
    row->addWidget(mdckLeft);
    pnlBibleMain = new QMainWindow(central);
    // A QMainWindow is a top-level window by default; the plain Widget flag makes it an ordinary
    // child that the row layout can hold.
    pnlBibleMain->setWindowFlags(Qt::Widget);
    pnlBibleMain->setObjectName(QStringLiteral("pnlBibleMain"));
    mdckMain = makeDock(TDockPosition::dpClient, "mdckMain", pnlBibleMain);
    pnlBibleMain->setCentralWidget(mdckMain);
    row->addWidget(pnlBibleMain, 1);
    mdckRight = makeDock(TDockPosition::dpRight, "mdckRight", central);
    row->addWidget(mdckRight);
    mdckBottom = makeDock(TDockPosition::dpBottom, "mdckBottom", central);
    column->addWidget(mdckBottom);
    window.setCentralWidget(central);

    FDockSystemMenu = std::make_unique<TCustomizeDockSystemMenu>(*this);
    for (TMultiDock* dock : {mdckLeft, mdckRight, mdckTop, mdckBottom})
        dock->OnRequestDock = [this](TMultiDock& d, TDockablePanel& p, const QPoint& at) {
            return SideRequestDock(d, p, at);
        };
    mdckMain->OnRequestDock = [this](TMultiDock& d, TDockablePanel& p, const QPoint& at) {
        return MainRequestDock(d, p, at);
    };
    mdckLeft->OnResize = [this](TMultiDock&) { VerticaldockResize(); };
    mdckRight->OnResize = [this](TMultiDock&) { VerticaldockResize(); };
    mdckBottom->OnResize = [this](TMultiDock&) { HorizontalDockResize(); };
}

// Defined here because the header only forward-declares TCustomizeDockSystemMenu, and unique_ptr
// needs the complete type to delete it.
TDockSites::~TDockSites() = default;

ICustomizeDockSystemMenu* TDockSites::DockSystemMenu() const {
    return FDockSystemMenu.get();
}

// --- Dock requests ----------------------------------------------------------------------------

bool TDockSites::SideRequestDock(TMultiDock&, TDockablePanel& panel, const QPoint&) {
    return panel.DockMode() != TDockMode::dmCannotFloat;
}

bool TDockSites::MainRequestDock(TMultiDock& dock, TDockablePanel& panel, const QPoint& pointer) {
    // The pointer matters only for a floating panel. One that is already docked skips this test
    // and goes straight to the general check.
    if (panel.Floating() && !DockRules::CentralDropAccepted(DockScreenRectOf(pnlBibleMain), pointer))
        return false;
    return DockAcceptsPanel(&panel, &dock);
}

// --- Size limits -----------------------------------------------------------------------------------

void TDockSites::VerticaldockResize() {
    // The limit of one column depends on the width the other takes. It is held at 1 or more
    // because 0 is the value that resets the limit, as for a panel whose current dock is a
    // different one.
    const auto limit = [this](TMultiDock* dock, TMultiDock* other) {
        for (TDockablePanel* panel : dock->Panels())
            panel->SetMaxClientWidth(panel->CurrentDock() == dock
                                         ? std::max(DockRules::ColumnMaxClientWidth(FWindow.width(), other->width()), 1)
                                         : 0);
    };
    limit(mdckLeft, mdckRight);
    limit(mdckRight, mdckLeft);
    const int least = DockRules::MinWindowWidth(mdckLeft->width(), mdckRight->width());
    // Set only when it differs, so a resize that changes nothing does not touch the window's
    // geometry again.
    if (FWindow.minimumWidth() != least)
        FWindow.setMinimumWidth(least);
}

void TDockSites::HorizontalDockResize() {
    // The top toolbar dock is everything above the central area: the menu
    // bar and the toolbars at the top.
    const int toolbars = FWindow.centralWidget() ? FWindow.centralWidget()->y() : 0;
    QStatusBar* statusBar = FWindow.findChild<QStatusBar*>(QStringLiteral("stBar"), Qt::FindDirectChildrenOnly);
    // A hidden status bar takes no room, so it counts as 0 rather than by the height it last had.
    const int status = statusBar && !statusBar->isHidden() ? statusBar->height() : 0;
    const auto limit = [&](TMultiDock* dock, TMultiDock* other) {
        const int most = DockRules::RowMaxClientHeight(FWindow.height(), other->height(), toolbars, status);
        for (TDockablePanel* panel : dock->Panels())
            panel->SetMaxClientHeight(std::max(most, 1));
    };
    limit(mdckTop, mdckBottom);
    limit(mdckBottom, mdckTop);
    const int least = DockRules::MinWindowHeight(mdckTop->height(), mdckBottom->height(), toolbars, status);
    if (FWindow.minimumHeight() != least)
        FWindow.setMinimumHeight(least);
}

// --- A panel changed its dock ----------------------------------------------------------------------

void TDockSites::GeneralDockChanged(TDockablePanel& panel) {
    auto* ex = qobject_cast<TTbxDockablePanelEx*>(&panel);
    if (!ex)
        return;
    // The limits were computed for the dock the panel has left. They are cleared first, and the
    // resize handlers set new ones where they apply.
    ex->SetMaxClientWidth(0);
    ex->SetMaxClientHeight(0);
    if (OnPanelDocked)
        OnPanelDocked(*ex);
    // In the middle dock a panel is not resizable; in the side docks and when floating it is.
    ex->SetResizable(ex->CurrentDock() != mdckMain);
    const bool captions = FActions.Action("actShowHideDockCaptions")->isChecked();
    ex->SetShowCaptionWhenDocked(captions);
    // A floating panel shows its caption whatever the command says; a docked one follows the check
    // mark.
    ex->SetCaptionVisible(ex->Floating() || captions);

    // The dock it left and the one it joined count their panels anew.
    const auto kindOf = [this](const TMultiDock* dock) {
        return dock == mdckLeft     ? DockRules::dkLeft
               : dock == mdckRight  ? DockRules::dkRight
               : dock == mdckTop    ? DockRules::dkTop
               : dock == mdckBottom ? DockRules::dkBottom
                                    : DockRules::dkMiddle;
    };
    const auto apply = [](TDockablePanel* p, DockRules::TMinMaxButtons buttons) {
        p->MinimizeButton()->setEnabled(buttons.Minimize);
        p->MaximizeButton()->setEnabled(buttons.Maximize);
    };
    for (TMultiDock* dock : {mdckLeft, mdckRight, mdckTop, mdckBottom, mdckMain}) {
        // The count decides which buttons make sense, so panels that did not move are updated as
        // well: when one of two leaves, the other is now judged with a count of 1.
        const QList<TDockablePanel*> panels = dock->Panels();
        for (TDockablePanel* p : panels)
            apply(p, DockRules::MinMaxButtons(kindOf(dock), int(panels.size()), false));
    }
    // Done after the loop so that the floating rule has the last word for this panel, whatever a
    // dock's list gave it.
    if (ex->Floating())
        apply(ex, DockRules::MinMaxButtons(DockRules::dkMiddle, 0, true));
}
