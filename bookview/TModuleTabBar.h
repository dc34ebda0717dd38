#pragma once
// The book view's bar of module tabs: the Bible view's tab bar (rows that
// wrap, or one row with a chevron menu) whose tabs are checkable buttons
// and whose groups are drop-down buttons with menus of their own, nested as
// deep as the layout goes. Tabs and menu entries are QActions; while they
// paint and when they show a hint they ask their owner through the hooks
// below, so that marked modules stand out.

#include "bibleview/TBibleTabBar.h"

#include <QMenu>
#include <QToolButton>
#include <functional>

class QPainter;
class QStyleOptionToolButton;

// When a hook is asked to paint: before the default painting of a bar
// button (its caption is drawn over it), or after it.
enum class TTabPaintStage { Back, Front };

// An item as the hooks see it while it paints.
struct TTabPaintItem {
    QAction* Action = nullptr;
    QRect Rect;      // in the painter's coordinates
    bool InMenu = false;
    int CaptionWidth = 0; // the caption's text width in its font
    QColor Background;    // of the bar or the menu
};

class TModuleTabBar;

// A tab or group button of the bar.
class TTabButton : public QToolButton {
    Q_OBJECT
public:
    explicit TTabButton(TModuleTabBar& bar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void initStyleOption(QStyleOptionToolButton* option) const override;

private:
    TModuleTabBar& FBar;
};

// A group's menu (and the chevron menu): its entries paint and hint
// through the bar's hooks too.
class TTabMenu : public QMenu {
    Q_OBJECT
public:
    TTabMenu(TModuleTabBar& bar, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TModuleTabBar& FBar;
};

class TModuleTabBar : public TBibleTabBar {
    Q_OBJECT
public:
    explicit TModuleTabBar(QWidget* parent = nullptr);

    // A module tab (a checkable button) or a group (a button that opens the
    // menu); answers the item's number.
    int AddModuleTab(QAction* action);
    int AddGroup(QAction* action, TTabMenu* menu);
    TTabMenu* NewMenu();

    // Shows the top-level item on the bar: in one row the item goes first
    // in the order of priority, after the first two items.
    void ScrollIntoView(QAction* action);

    QMenu* MakeOverflowMenu() override;

    // Paints over an item (DrawTabItem).
    std::function<void(QPainter& painter, const TTabPaintItem& item, TTabPaintStage stage)> DrawTabItem;
    // The caption colour of an item at rest; invalid for the default
    // (DrawTabCaption).
    std::function<QColor(QAction* action)> DrawTabCaption;
    // The hint of an item; empty for none (DrawTabHint).
    std::function<QString(QAction* action)> DrawTabHint;

    // The hook of an item's hint, shown at the point of the screen.
    void ShowHint(QAction* action, const QPoint& global, QWidget* over);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
