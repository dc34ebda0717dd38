#pragma once
// What a view panel asks of the main window's dock system menu: the "Dock
// to" submenu of its window menu is filled when it opens and the dock guide
// put away when it closes; each panel hands over its always-floating item
// when it is made. The submenu's cells are drawn and clicked through the
// same interface.

class QAction;
class QMenu;
class QPainter;
class QRect;
class TCellPalette;
class TTbxDockablePanelEx;

class ICustomizeDockSystemMenu {
public:
    virtual ~ICustomizeDockSystemMenu() = default;
    // Empties the submenu (its menu action's parent is the panel) and fills
    // it with the places the panel can dock.
    virtual void FillDockToMenu(QMenu& dockToMenu, bool fromLink) = 0;
    // Draws a cell's picture; the hot cell also shows the dock guide over
    // the place the panel would take.
    virtual void DrawDockCell(TCellPalette& palette, QPainter& canvas, int index, bool hot, const QRect& cellRect) = 0;
    // Docks the panel at the cell's place.
    virtual void DockCellClick(TCellPalette& palette, int index) = 0;
    virtual void DockToMenuClosed() = 0;
    virtual void RegisterPanel(QAction* alwaysFloatingItem, TTbxDockablePanelEx* panel) = 0;
};
