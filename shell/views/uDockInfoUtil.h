#pragma once
// The main window's answers about its docks: the "Dock to" submenu of every
// view panel's window menu (a picture-menu of the five multi-docks, one
// cell per place between the panels docked there and one at the end; the
// hot cell lays the dock guide over the area the panel would take, a click
// docks it there), and the view infos other parts ask for: a view's own
// widget (standing for its window) with the caption of its panel.
//
// Dock kinds are those of DockSiteRules.h: 0 left column, 1 right column,
// 2 top row, 3 bottom row, 4 middle area.

#include "bibleview/BibleViewShell.h"
#include "shell/api/uDockInfoInterfaces.h"

#include <QHash>
#include <QRect>

class TDockSites;
class TMultiDock;

class TDockInfo {
public:
    explicit TDockInfo(const TDockSites& docks) : FDocks(docks) {}
    // 0 for a kind outside 0..4.
    int PanelCount(int kind) const;
    // None for a kind outside 0..4.
    TMultiDock* GetDock(int kind) const;
    // Where a panel inserted at the position would go, on screen.
    QRect GetTargetRect(int kind, int position) const;

private:
    const TDockSites& FDocks;
};

class TCustomizeDockSystemMenu : public ICustomizeDockSystemMenu {
public:
    explicit TCustomizeDockSystemMenu(TDockSites& docks) : FDocks(docks) {}

    void FillDockToMenu(QMenu& dockToMenu, bool fromLink) override;
    void DrawDockCell(TCellPalette& palette, QPainter& canvas, int index, bool hot, const QRect& cellRect) override;
    void DockCellClick(TCellPalette& palette, int index) override;
    void DockToMenuClosed() override;
    void RegisterPanel(QAction* alwaysFloatingItem, TTbxDockablePanelEx* panel) override;

    // The panel whose "Dock to" submenu was filled last.
    TTbxDockablePanelEx* MenuPanel() const { return FPanel; }

private:
    TDockSites& FDocks;
    QPointer<TTbxDockablePanelEx> FPanel;
    QHash<const TTbxDockablePanelEx*, QPointer<QAction>> FFloatingItems;
};

// Sends WM_OV_GETVIEWINFOS twice (the count, then the array to fill).
TViewInfos CollectViewInfos(int kind);
TViewInfos GetBibleViewInfos();
TViewInfos GetEditableBookViewInfos();
