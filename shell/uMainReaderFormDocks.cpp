// The main window's toolbars: their display modes, View > Toolbars' Bible
// formatting item and the toolbars' right-click menu; the layout menus, the
// Window menu's Close submenu and the view-info answer are made here.

#include "shell/uMainReaderForm.h"

#include "platform/docking/MultiDock.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ActionList.h"
#include "shell/api/MainMessages.h"
#include "shell/layouts/WindowLayouts.h"
#include "shell/nav/BibleTreePane.h"
#include "shell/nav/ReaderNav.h"
#include "shell/views/DockSites.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uDockInfoUtil.h"
#include "shell/rules/DockSiteRules.h"
#include "shell/views/ViewHost.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMenu>
#include <QToolBar>

namespace {

// Tells whether the widget lies inside the frame of one of the views. Views without a frame are
// skipped, and an empty list gives false.
template <class View>
bool AnyFrameHolds(const QList<View*>& views, const QWidget* widget) {
    for (View* view : views)
        if (view->Frame() && view->Frame()->isAncestorOf(widget))
            return true;
    return false;
}

} // namespace

// --- Building ------------------------------------------------------------------------------------

void TMainReaderForm::BuildLayoutsAndDockCommands() {
    // Brings the View items back in line after a layout has changed the toolbars. isHidden is
    // asked instead of isVisible because a toolbar in a window not yet shown is not visible,
    // though it was never hidden.
    FLayouts->OnToolbarsRestored = [this] {
        if (QAction* check = FActions->Find("cmdViewTlbOptions"); check && tlbxApp)
            check->setChecked(!tlbxApp->isHidden());
        // One item stands for both formatting toolbars, so it is checked when at least one of them
        // is not hidden.
        if (QAction* check = FActions->Find("cmdViewTlbBFmt"))
            check->setChecked((tlbxFmt && !tlbxFmt->isHidden()) || (tlbxFormat && !tlbxFormat->isHidden()));
        if (QAction* check = FActions->Find("cmdViewTlbBkms"); check && tlbxBkm)
            check->setChecked(!tlbxBkm->isHidden());
    };
    FLayouts->BuildMenus(tlbxApp);
    if (tlbxMainMenu)
        FViews->BuildWindowCloseMenu(*tlbxMainMenu);

    for (QToolBar* bar : {tlbxApp, tlbxFmt, tlbxFormat}) {
        // The property marks a toolbar as connected, so running this method again does not connect
        // it twice.
        if (!bar || bar->property("displayModeHooked").toBool())
            continue;
        bar->setProperty("displayModeHooked", true);
        connect(bar, &QToolBar::topLevelChanged, this, [this, bar] { UpdateToolbarDisplayMode(bar); });
        connect(bar, &QToolBar::orientationChanged, this, [this, bar] { UpdateToolbarDisplayMode(bar); });
        // The signals report only changes, so the style for the starting position is set here.
        UpdateToolbarDisplayMode(bar);
    }
    if (FNav->tlbxVerseRef)
        FNav->tlbxVerseRef->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    QAction* formatting = FActions->Find("cmdViewTlbBFmt");
    if (formatting && tlbxFmt && !formatting->property("formattingHooked").toBool()) {
        formatting->setProperty("formattingHooked", true);
        // Cuts the item's direct link to tlbxFmt, since cmdViewTlbBFmtClick now chooses between
        // two toolbars. It listens to triggered, so the setChecked in OnToolbarsRestored does not
        // run it.
        disconnect(formatting, &QAction::toggled, tlbxFmt, nullptr);
        connect(formatting, &QAction::triggered, this, [this](bool on) { cmdViewTlbBFmtClick(on); });
    }
    if (FTree->BibleTreePanel)
        FTree->BibleTreePanel->OnDockedResizing = [this](TDockablePanel& panel, const QSize& size) {
            // False only when the panel sits in mdckMain and its height would change. There, going
            // from 200x400 to 250x400 gives true and to 200x450 gives false.
            return panel.CurrentDock() != FDocks->mdckMain || size.height() == panel.height();
        };
    if (TMainMessageTable* table = MessageTable())
        table->SetHandler(WM_OV_GETVIEWINFOS, [this](const TMainMessageEvent& m) {
            // LParam carries a pointer to the sender's TViewInfos, which must stay valid during
            // the call.
            return FViews->GetViewInfos(int(m.WParam()), reinterpret_cast<TViewInfos*>(m.LParam()));
        });

    FNav->HostVerseMenus();

}


// --- Toolbars ------------------------------------------------------------------------------------

void TMainReaderForm::UpdateToolbarDisplayMode(QToolBar* toolbar) {
    if (!toolbar)
        return;
    auto* host = qobject_cast<QMainWindow*>(toolbar->parentWidget());
    const Qt::ToolBarArea area = host ? host->toolBarArea(toolbar) : Qt::NoToolBarArea;
    // Only a toolbar docked at the left or right edge counts as a column. A floating one does not,
    // whatever area the window reports for it.
    const bool column = !toolbar->isFloating() && (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea);
    switch (DockRules::ToolbarDisplay(false, column)) {
    case DockRules::TToolbarDisplay::ImageAboveCaption:
        toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        break;
    case DockRules::TToolbarDisplay::ImageOnly:
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case DockRules::TToolbarDisplay::SelectiveCaption:
        // The formatting commands show their pictures only (each has one,
        // the Bible formatting switch too): with a caption beside each, the
        // Bible formatting toolbar went past the window's width and its
        // underlines, Bold and Italic were behind its chevron. The views'
        // commands keep their captions.
        toolbar->setToolButtonStyle(toolbar == tlbxFormat || toolbar == tlbxFmt ? Qt::ToolButtonIconOnly
                                                                                : Qt::ToolButtonTextBesideIcon);
        break;
    }
}

void TMainReaderForm::cmdViewTlbBFmtClick(bool on) {
    // Both toolbars must exist, for turning off as well as on, or the click does nothing.
    if (!tlbxFmt || !tlbxFormat)
        return;
    if (!on) {
        tlbxFmt->hide();
        tlbxFormat->hide();
        return;
    }
    // The focused editor decides which toolbar appears: tlbxFormat inside a book view, tlbxFmt
    // inside a Bible view. A null focus fails the cast and falls through to the default below.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<TRichViewEdit*>(focus)) {
        if (AnyFrameHolds(FViews->BookViews(), focus))
            tlbxFormat->show();
        else if (AnyFrameHolds(FViews->BibleViews(), focus))
            tlbxFmt->show();
    }
    // With the focus elsewhere, say in a search field, neither was shown above. tlbxFmt then
    // appears, so a checked item has a toolbar to go with it.
    if (tlbxFmt->isHidden() && tlbxFormat->isHidden())
        tlbxFmt->show();
}

QMenu* TMainReaderForm::createPopupMenu() {
    // View > Toolbars' own items, not copies, so their checks stay one.
    auto* toolbars = findChild<QMenu*>(QStringLiteral("mnuViewToolbars"));
    // Without that menu, Qt's standard list of toolbars and dock widgets is offered instead.
    if (!toolbars)
        return QMainWindow::createPopupMenu();
    // Qt asks for a new menu at each right click and the caller takes it over. Adding actions does
    // not transfer their ownership, so deleting this menu leaves the View items intact.
    auto* menu = new QMenu(this);
    menu->addActions(toolbars->actions());
    return menu;
}
