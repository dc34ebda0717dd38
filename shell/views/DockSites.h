#pragma once
// The main window's dock sites: mdckTop, mdckLeft, mdckRight and mdckBottom
// round pnlBibleMain, whose centre is mdckMain. Which dock takes a dragged
// panel, the size limits that keep room for the centre, what a panel's
// change of dock does to it and to the buttons of the docks' panels, and
// the "Dock to" submenu of every view panel. The rules themselves are in
// DockSiteRules.

#include <functional>
#include <memory>

class ICustomizeDockSystemMenu;
class QMainWindow;
class QPoint;
class TActionList;
class TCustomizeDockSystemMenu;
class TDockablePanel;
class TMultiDock;
class TTbxDockablePanelEx;

class TDockSites {
public:
    // Made into the window's central widget.
    TDockSites(QMainWindow& window, TActionList& actions);
    ~TDockSites();
    TDockSites(const TDockSites&) = delete;
    TDockSites& operator=(const TDockSites&) = delete;

    QMainWindow& Window() const { return FWindow; }
    // What every view panel's window menu offers under "Dock to".
    ICustomizeDockSystemMenu* DockSystemMenu() const;

    TMultiDock* mdckTop = nullptr;
    TMultiDock* mdckLeft = nullptr;
    TMultiDock* mdckRight = nullptr;
    TMultiDock* mdckBottom = nullptr;
    TMultiDock* mdckMain = nullptr;
    QMainWindow* pnlBibleMain = nullptr;

    // The request-dock rules: a side takes what may float; the centre a
    // floating panel only when the pointer is over its drop area.
    bool SideRequestDock(TMultiDock& dock, TDockablePanel& panel, const QPoint& pointer);
    bool MainRequestDock(TMultiDock& dock, TDockablePanel& panel, const QPoint& pointer);
    // The columns and rows keep room for the centre, and the window for them.
    void VerticaldockResize();
    void HorizontalDockResize();
    // A panel joined a dock or floats: its caption, its resizing and the
    // minimise and maximise buttons of every dock's panels.
    void GeneralDockChanged(TDockablePanel& panel);
    // After GeneralDockChanged has placed the panel (the book formatting
    // toolbar follows a floating book view).
    std::function<void(TTbxDockablePanelEx& panel)> OnPanelDocked;

private:
    QMainWindow& FWindow;
    TActionList& FActions;
    std::unique_ptr<TCustomizeDockSystemMenu> FDockSystemMenu;
};
