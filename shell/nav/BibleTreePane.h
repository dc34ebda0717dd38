#pragma once
// The Bible tree in its panel (_dck_panel_bible_tree, shown by
// actViewBibleTree) with its toolbar: books, chapters and verses of the
// Bible of the active view; a node goes to its first verse. The toolbar
// collapses the tree, brings the current verse into view and holds the
// options of the book names and the numbering format.

#include "store/TVolumes.h"

#include <QObject>

class QAction;
class QLineEdit;
class QMainWindow;
class QToolBar;
class TActionList;
class TDockSites;
class TReaderNav;
class TTbxDockablePanelEx;
class TTntCustomIniFile;
class TViewHost;
class TfmBibleTree;

class TBibleTreePane : public QObject {
public:
    TBibleTreePane(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TViewHost& views,
                   TDockSites& docks, TReaderNav& nav);

    // The toolbar and its commands (before the tree exists).
    void BuildToolbar();
    // The tree of the default Bible in its panel, docked on the left.
    void Build();
    // Puts the toolbar above the tree (once the tree is made).
    void AttachBibleTreeToolbar();
    TfmBibleTree* fmBibleTree = nullptr;
    TTbxDockablePanelEx* BibleTreePanel = nullptr;
    QToolBar* tlbxBibleTree = nullptr;
    QLineEdit* edtBibleTreeNumberingFormat = nullptr;

    // The tree hovers and drags the verses of the active view's Bible.
    void FollowActiveBibleView();
    // The Bible shown by a single-Bible view (else none: both testaments).
    void FollowBible(const TVolumePtr& volume);

    void cmdCollapseAllClick();
    void cmdSyncTreeClick();
    void cmdBibleTreeNamesClick(QAction* item);
    void cmdBibleTreeShowIconsClick();
    void cmdBibleTreeNumberingActiveClick();
    void edtBibleTreeNumberingFormatAcceptText(const QString& text);
    void cmdBibleTreeNumberingFormatRestoreClick();

private:
    QMainWindow& FWindow;
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    TViewHost& FViews;
    TDockSites& FDocks;
    TReaderNav& FNav;
};
