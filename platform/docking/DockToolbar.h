#pragma once
// Toolbars of the main window and the views: QToolBars in the areas of a
// QMainWindow, whose positions ToolbarPositions saves, with the display
// modes the docking packs have and an event when they reach another area.
//
// Display modes: image only; image above caption; selective caption, where
// only the items marked for it (SetSelectiveCaption) and the items without
// an image show their captions beside their images.
//
// The main menu is a toolbar holding the window's menu bar, so that it
// docks and is saved like the other toolbars; a menu bar lays out only in a
// line, so it docks at the top and the bottom.

#include <QToolBar>
#include <functional>

class QMenuBar;

enum class TToolbarDisplayMode { tbdmSelectiveCaption, tbdmImageOnly, tbdmImageAboveCaption };

class TDockToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit TDockToolbar(const QString& title, QWidget* parent = nullptr);
    ~TDockToolbar() override;

    TToolbarDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TToolbarDisplayMode mode);

    // The area of its main window it sits in; Qt::NoToolBarArea while it
    // floats or stands in no main window.
    Qt::ToolBarArea CurrentArea() const;

    // The toolbar entered another area or floated (or was placed for the
    // first time), before it is painted there: the new area, and whether it
    // floats. Once per change.
    std::function<void(TDockToolbar& sender, Qt::ToolBarArea area, bool floating)> OnDockChanging;

    // Marks an item to show its caption in the selective-caption mode.
    static void SetSelectiveCaption(QAction* item, bool show);
    static bool SelectiveCaption(const QAction* item);

protected:
    bool event(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    void CheckDockChange();
    void ApplyDisplayMode();

    TToolbarDisplayMode FDisplayMode = TToolbarDisplayMode::tbdmSelectiveCaption;
    bool FPlaced = false;
    Qt::ToolBarArea FLastArea = Qt::NoToolBarArea;
    bool FLastFloating = false;
};

class TMenuBarToolbar : public TDockToolbar {
    Q_OBJECT
public:
    explicit TMenuBarToolbar(const QString& title, QWidget* parent = nullptr);

    QMenuBar* MenuBar() const { return FMenuBar; }

private:
    QMenuBar* FMenuBar;
};
