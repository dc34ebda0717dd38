#pragma once
// The bar of tabs across the top of a Bible view. Its items, in order, are
// widgets (the tab menu's drop-down, the Bible search box) and tabs (actions
// shown as buttons; a tab with a menu is a split button whose arrow opens
// it). The bar either wraps its items into rows or keeps one row: then the
// items that do not fit are hidden by their priority (see
// bibleview/rules/TabBarLayout.h) and a chevron at the right end lists them in a
// menu, one below the other or in a row, where a split tab stays split. The
// chevron hints "More buttons" as every chevron does (ChevronHint). Without
// "chevron moves items" the priorities are not used and the items at the end
// go first.
//
// The bar paints its background as a vertical gradient around its colour
// when one is set; each tab ends in a one-pixel separator line.

#include "bibleview/rules/TabBarLayout.h"
#include "foundation/base/ovColors.h"

#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

class TBibleTabBar : public QWidget {
    Q_OBJECT
public:
    explicit TBibleTabBar(QWidget* parent = nullptr);
    ~TBibleTabBar() override;

    // Appends an item; answers its number. A tab's button may be one of the
    // caller's own class, which the bar takes.
    int AddWidget(QWidget* widget);
    int AddTab(QAction* action, QMenu* menu = nullptr, QToolButton* button = nullptr);
    // Removes the items from that number on (their buttons are freed; the
    // actions and widgets are their owners').
    void RemoveItemsFrom(int item);
    int ItemCount() const { return int(FItems.size()); }
    QAction* ItemAction(int item) const;
    QWidget* ItemWidget(int item) const;
    int IndexOfAction(const QAction* action) const;
    // The item under the point of the bar, -1 for none.
    int ItemAt(const QPoint& pos) const;
    // Shown on the bar itself (not in the overflow menu).
    bool ItemShown(int item) const;

    bool Wrapping() const { return FWrapping; }
    void SetWrapping(bool on);
    bool ChevronMoveItems() const { return FChevronMoveItems; }
    void SetChevronMoveItems(bool on);
    bool VerticalPopup() const { return FVerticalPopup; }
    void SetVerticalPopup(bool on) { FVerticalPopup = on; }
    // Tabs show their icons.
    bool ShowIcons() const { return FShowIcons; }
    void SetShowIcons(bool on);

    void RaisePriority(int item);
    // The items in the bar's order again, nothing raised.
    void ResetPriorities() { FPriorities.Reset(ItemCount()); }
    const TabBarLayout::TItemPriorities& Priorities() const { return FPriorities; }

    // The colour the background is painted around; clNone: the default.
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor color);
    // A single line around the bar (the active view's mark).
    bool Bordered() const { return FBordered; }
    void SetBordered(bool on);
    // The one-pixel line each tab draws at its right edge.
    QColor SeparatorColor() const;

    // The tab's caption colour (invalid: the default) after a change of the
    // action's own look.
    void UpdateTab(QAction* action, const QColor& captionColor);
    QToolButton* TabButton(const QAction* action) const;
    QToolButton* Chevron() const { return FChevron; }
    // The overflow menu as the chevron opens it (the caller owns it).
    virtual QMenu* MakeOverflowMenu();

    // Places the items again (after widths or options changed).
    void Relayout();

    // A right click on the item at the point of the screen.
    std::function<void(int item, const QPoint& global)> OnItemContextMenu;
    // Any mouse button went down on the bar or one of its tabs.
    std::function<void()> OnMouseDown;
    // The bar changed its size; the owner raises the priorities it keeps.
    std::function<void()> OnResize;
    // Whether tabs show their hints (asked at each hint).
    std::function<bool()> ShowHints;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return FWrapping; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TItem {
        QWidget* Widget = nullptr; // the item's widget or the tab's button
        QAction* Action = nullptr; // tabs only
    };
    std::vector<int> ItemWidths() const;
    int RowHeight() const;
    int LayoutRows(int width, bool place) const;
    void PopupOverflow();

    std::vector<TItem> FItems;
    std::vector<bool> FShown;
    TabBarLayout::TItemPriorities FPriorities;
    QToolButton* FChevron;
    TColor FBarColor = clNone;
    bool FWrapping = true;
    bool FChevronMoveItems = true;
    bool FVerticalPopup = true;
    bool FShowIcons = true;
    bool FBordered = false;
};
