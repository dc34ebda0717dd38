// The main window's dock sites: which dock takes a dragged panel, the size
// limits that keep room for the centre, what a panel's change of dock does,
// the panels' captions, the toolbars' display modes, View > Toolbars, the
// toolbars' right-click menu and Window > Close. The rules themselves are in
// DockSiteRules.

#include "shell/uMainReaderForm.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/ui/uUtilsUI.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/MenuItems.h"
#include "platform/docking/MultiDock.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/api/MainMessages.h"
#include "shell/ActionList.h"
#include "shell/ovTBXDkPanelsEx.h"
#include "shell/rules/DockSiteRules.h"
#include "shell/uDockInfoUtil.h"
#include "shell/uFrmDockGuide.h"
#include "store/TModule.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

QRect ScreenRectOf(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

template <class View>
bool AnyFrameHolds(const QList<View*>& views, const QWidget* widget) {
    for (View* view : views)
        if (view->Frame() && view->Frame()->isAncestorOf(widget))
            return true;
    return false;
}

} // namespace

void TMainReaderForm::InitDockSites() {
    FDockSystemMenu = std::make_unique<TCustomizeDockSystemMenu>(*this);
    DockSystemMenu = FDockSystemMenu.get();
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
    OnGeneralDockChanged = [this](TDockablePanel& panel) { GeneralDockChanged(panel); };
    connect(FActions->Action("actShowHideDockCaptions"), &QAction::triggered, this,
            [this] { actShowHideDockCaptionsExecute(); });
}

// --- Dock requests ----------------------------------------------------------------------------

bool TMainReaderForm::SideRequestDock(TMultiDock&, TDockablePanel& panel, const QPoint&) {
    return panel.DockMode() != TDockMode::dmCannotFloat;
}

bool TMainReaderForm::MainRequestDock(TMultiDock& dock, TDockablePanel& panel, const QPoint& pointer) {
    if (panel.Floating() && !DockRules::CentralDropAccepted(ScreenRectOf(pnlBibleMain), pointer))
        return false;
    return DockAcceptsPanel(&panel, &dock);
}

// --- Size limits -----------------------------------------------------------------------------------

void TMainReaderForm::VerticaldockResize() {
    const auto limit = [this](TMultiDock* dock, TMultiDock* other) {
        for (TDockablePanel* panel : dock->Panels())
            panel->SetMaxClientWidth(panel->CurrentDock() == dock
                                         ? std::max(DockRules::ColumnMaxClientWidth(width(), other->width()), 1)
                                         : 0);
    };
    limit(mdckLeft, mdckRight);
    limit(mdckRight, mdckLeft);
    const int least = DockRules::MinWindowWidth(mdckLeft->width(), mdckRight->width());
    if (minimumWidth() != least)
        setMinimumWidth(least);
}

void TMainReaderForm::HorizontalDockResize() {
    // The top toolbar dock is everything above the central area: the menu
    // bar and the toolbars at the top.
    const int toolbars = centralWidget() ? centralWidget()->y() : 0;
    const int status = stBar && !stBar->isHidden() ? stBar->height() : 0;
    const auto limit = [&](TMultiDock* dock, TMultiDock* other) {
        const int most = DockRules::RowMaxClientHeight(height(), other->height(), toolbars, status);
        for (TDockablePanel* panel : dock->Panels())
            panel->SetMaxClientHeight(std::max(most, 1));
    };
    limit(mdckTop, mdckBottom);
    limit(mdckBottom, mdckTop);
    const int least = DockRules::MinWindowHeight(mdckTop->height(), mdckBottom->height(), toolbars, status);
    if (minimumHeight() != least)
        setMinimumHeight(least);
}

// --- A panel changed its dock ----------------------------------------------------------------------

void TMainReaderForm::GeneralDockChanged(TDockablePanel& panel) {
    auto* ex = qobject_cast<TTbxDockablePanelEx*>(&panel);
    if (!ex)
        return;
    ex->SetMaxClientWidth(0);
    ex->SetMaxClientHeight(0);
    DockBookFormatToolbar(ex);
    ex->SetResizable(ex->CurrentDock() != mdckMain);
    const bool captions = FActions->Action("actShowHideDockCaptions")->isChecked();
    ex->SetShowCaptionWhenDocked(captions);
    ex->SetCaptionVisible(ex->Floating() || captions);

    // The dock it left and the one it joined count their panels anew.
    const auto kindOf = [this](const TMultiDock* dock) {
        return dock == mdckLeft    ? DockRules::dkLeft
               : dock == mdckRight ? DockRules::dkRight
               : dock == mdckTop   ? DockRules::dkTop
               : dock == mdckBottom ? DockRules::dkBottom
                                    : DockRules::dkMiddle;
    };
    const auto apply = [](TDockablePanel* p, DockRules::TMinMaxButtons buttons) {
        p->MinimizeButton()->setEnabled(buttons.Minimize);
        p->MaximizeButton()->setEnabled(buttons.Maximize);
    };
    for (TMultiDock* dock : {mdckLeft, mdckRight, mdckTop, mdckBottom, mdckMain}) {
        const QList<TDockablePanel*> panels = dock->Panels();
        for (TDockablePanel* p : panels)
            apply(p, DockRules::MinMaxButtons(kindOf(dock), int(panels.size()), false));
    }
    if (ex->Floating())
        apply(ex, DockRules::MinMaxButtons(DockRules::dkMiddle, 0, true));
}

// --- Captions ------------------------------------------------------------------------------------

void TMainReaderForm::actShowHideDockCaptionsExecute() {
    const bool lock = !FApplyingLayout;
    QWidget* window = this;
    if (lock)
        Utils::LockRedraw(window, true);
    const bool show = FActions->Action("actShowHideDockCaptions")->isChecked();
    const auto apply = [show](IShellView* view) {
        TTbxDockablePanelEx* panel = PanelOf(view->Frame());
        if (!panel)
            return;
        if (panel->Floating())
            panel->SetShowCaptionWhenDocked(show);
        else
            panel->SetCaptionVisible(show);
        panel->update();
    };
    for (IBibleView* view : FBibleViews)
        apply(view);
    for (IBibleSearchView* view : FSearchViews)
        apply(view);
    for (IBookView* view : FBookViews)
        apply(view);
    for (IBookSearchView* view : FBookSearchViews)
        apply(view);
    if (BibleTreePanel && !BibleTreePanel->Floating())
        BibleTreePanel->SetShowCaptionWhenDocked(show);
    if (lock)
        Utils::LockRedraw(window, false);
}

// --- Toolbars ------------------------------------------------------------------------------------

void TMainReaderForm::UpdateToolbarDisplayMode(QToolBar* toolbar) {
    if (!toolbar)
        return;
    auto* host = qobject_cast<QMainWindow*>(toolbar->parentWidget());
    const Qt::ToolBarArea area = host ? host->toolBarArea(toolbar) : Qt::NoToolBarArea;
    const bool column = !toolbar->isFloating() && (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea);
    switch (DockRules::ToolbarDisplay(false, column)) {
    case DockRules::TToolbarDisplay::ImageAboveCaption:
        toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        break;
    case DockRules::TToolbarDisplay::ImageOnly:
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case DockRules::TToolbarDisplay::SelectiveCaption:
        // None of the book editor's commands is marked to show its caption.
        toolbar->setToolButtonStyle(toolbar == tlbxFormat ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        break;
    }
}

void TMainReaderForm::cmdViewTlbBFmtClick(bool on) {
    if (!tlbxFmt || !tlbxFormat)
        return;
    if (!on) {
        tlbxFmt->hide();
        tlbxFormat->hide();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<TRichViewEdit*>(focus)) {
        if (AnyFrameHolds(FBookViews, focus))
            tlbxFormat->show();
        else if (AnyFrameHolds(FBibleViews, focus))
            tlbxFmt->show();
    }
    if (tlbxFmt->isHidden() && tlbxFormat->isHidden())
        tlbxFmt->show();
}

QMenu* TMainReaderForm::createPopupMenu() {
    // View > Toolbars' own items, not copies, so their checks stay one.
    auto* toolbars = findChild<QMenu*>(QStringLiteral("mnuViewToolbars"));
    if (!toolbars)
        return QMainWindow::createPopupMenu();
    auto* menu = new QMenu(this);
    menu->addActions(toolbars->actions());
    return menu;
}

// --- Window > Close ------------------------------------------------------------------------------

void TMainReaderForm::cmdWindowClosePopup() {
    if (!cmdWindowClose)
        return;
    for (QAction* action : cmdWindowClose->actions()) {
        cmdWindowClose->removeAction(action);
        if (action->parent() == cmdWindowClose)
            action->deleteLater();
    }
    QList<QStringList> captions(4);
    QList<QList<TTbxDockablePanelEx*>> panels(4);
    const auto collect = [&](int group, IShellView* view) {
        TTbxDockablePanelEx* panel = PanelOf(view->Frame());
        if (!panel)
            return;
        captions[group] << panel->Caption();
        panels[group] << panel;
    };
    for (IBibleView* view : FBibleViews)
        collect(DockRules::cgBible, view);
    for (IBookView* view : FBookViews)
        collect(DockRules::cgBook, view);
    for (IBibleSearchView* view : FSearchViews)
        collect(DockRules::cgSearch, view);
    for (IBookSearchView* view : FBookSearchViews)
        collect(DockRules::cgBookSearch, view);
    const bool tree = BibleTreePanel && !BibleTreePanel->isHidden();
    const QString treeCaption = BibleTreePanel ? BibleTreePanel->Caption() : QString();
    for (const DockRules::TCloseEntry& entry : DockRules::WindowCloseEntries(captions, tree, treeCaption)) {
        if (entry.Separator) {
            cmdWindowClose->addSeparator();
            continue;
        }
        QString text = entry.Caption;
        if (!entry.ShortcutText.isEmpty())
            text += u'\t' + entry.ShortcutText;
        QAction* item = cmdWindowClose->addAction(text);
        TTbxDockablePanelEx* panel = entry.Group == DockRules::cgBibleTree ? BibleTreePanel
                                                                          : panels[entry.Group][entry.Index];
        SetItemObject(item, panel);
        ConnectItemSelect(item, [](QAction& selected) {
            if (auto* p = qobject_cast<QWidget*>(ItemObject(&selected)))
                TfrmDockGuide::Instance()->ShowAt(ScreenRectOf(p));
        });
        const bool isTree = entry.Group == DockRules::cgBibleTree;
        connect(item, &QAction::triggered, this, [this, item, isTree] {
            if (isTree) {
                FActions->Action("actViewBibleTree")->setChecked(false);
                return;
            }
            if (auto* p = qobject_cast<QWidget*>(ItemObject(item)))
                p->close();
        });
    }
}

void TMainReaderForm::cmdWindowCloseClosePopup() {
    if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
        guide->HideGuide();
}

// --- View infos ----------------------------------------------------------------------------------

intptr_t TMainReaderForm::GetViewInfos(int kind, TViewInfos* fill) {
    QList<IShellView*> views;
    if (kind == 0) {
        for (IBibleView* view : FBibleViews)
            views << view;
    } else if (kind == 1) {
        return fill ? 0 : intptr_t(FBookViews.size());
    } else if (kind == 2) {
        for (IBookView* view : FBookViews) {
            TModule* module = view->CurrentModule();
            if (module && module->GetIsUserModule() && view->CurrentTopicId() != 0)
                views << view;
        }
    } else {
        return 0;
    }
    if (!fill)
        return intptr_t(views.size());
    for (size_t i = 0; i < size_t(views.size()) && i < fill->size(); ++i) {
        QWidget* frame = views[qsizetype(i)]->Frame();
        TTbxDockablePanelEx* panel = PanelOf(frame);
        (*fill)[i] = TViewInfo{frame, panel ? panel->Caption() : QString()};
    }
    return intptr_t(views.size());
}
