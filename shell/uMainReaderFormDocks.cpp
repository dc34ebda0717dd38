// The main window's toolbars: their display modes, View > Toolbars' Bible
// formatting item and the toolbars' right-click menu.

#include "shell/uMainReaderForm.h"

#include "platform/richview/TRichViewEdit.h"
#include "shell/rules/DockSiteRules.h"
#include "shell/views/ViewHost.h"

#include <QApplication>
#include <QMenu>
#include <QToolBar>

namespace {

template <class View>
bool AnyFrameHolds(const QList<View*>& views, const QWidget* widget) {
    for (View* view : views)
        if (view->Frame() && view->Frame()->isAncestorOf(widget))
            return true;
    return false;
}

} // namespace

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
        if (AnyFrameHolds(FViews->BookViews(), focus))
            tlbxFormat->show();
        else if (AnyFrameHolds(FViews->BibleViews(), focus))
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
