#pragma once
// One view filling the main window: the side docks and the middle dock's
// other panels are hidden and the panel moves into mdckMain, remembering its
// home dock, place and size until it is restored. Every way in (the View
// menu's command, the panel's own button, a layout) runs through
// actMaximizeViewExecute, so the command's check mark is always true.

#include <QList>
#include <QObject>
#include <QPointer>

class QString;
class TActionList;
class TDockSites;
class TMultiDock;
class TTbxDockablePanelEx;
class TViewHost;

class TMaximizedView : public QObject {
public:
    TMaximizedView(TViewHost& views, TDockSites& docks, TActionList& actions);

    // Connects the command (made with the View menu, else here) and the
    // panels' maximise button.
    void Build();
    // sender: a view panel, else the last activated one.
    void actMaximizeViewExecute(QObject* sender);
    void ToggleViewMaximized(TTbxDockablePanelEx& panel);
    void RestoreMaximizedView();
    void MaximizeViewByPanelName(const QString& panelName);

private:
    TViewHost& FViews;
    TDockSites& FDocks;
    TActionList& FActions;
    bool FBuilt = false;
    QPointer<TMultiDock> FHomeDock;
    int FHomeIndex = -1;
    int FFormerWidth = 0;
    int FFormerHeight = 0;
    QList<QPointer<TTbxDockablePanelEx>> FHiddenMainPanels;
    // The panel the command maximised.
    QPointer<TTbxDockablePanelEx> FActionPanel;
};
