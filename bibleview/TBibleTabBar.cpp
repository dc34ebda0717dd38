/*
 * Lays out Bible tabs and other widgets in one row with an overflow chevron, or in several wrapped
 * rows. Changes to the items or their looks lead to Relayout, which places the widgets, records in
 * FShown which are visible and tells the parent layout when the height no longer fits. The same
 * row computation also answers size queries without moving anything. An event filter on the items
 * handles their right clicks, hints and separators, and what does not fit in the row is offered in
 * a menu under the chevron.
 */
#include "bibleview/TBibleTabBar.h"

#include "foundation/ui/GradientFill.h"
#include "foundation/ui/HintPause.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>
#include <algorithm>

namespace {

constexpr int ChevronWidth = 14;

// System colours are turned into plain RGB first, then each channel is held within 0 to 255: 240 +
// 25 gives 255, 10 - 20 gives 0.
TColor OffsetChannels(TColor color, int offset) {
    const TColor c = ColorToRGB(color);
    const auto add = [offset](int value) { return std::clamp(value + offset, 0, 255); };
    return RGB(add(GetRValue(c)), add(GetGValue(c)), add(GetBValue(c)));
}

} // namespace

TBibleTabBar::TBibleTabBar(QWidget* parent) : QWidget(parent), FChevron(new QToolButton(this)) {
    setObjectName(QStringLiteral("tlbxBibles"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FChevron->setObjectName(QStringLiteral("chevron"));
    FChevron->setAutoRaise(true);
    FChevron->setText(QStringLiteral("\u00BB"));
    FChevron->setFixedWidth(ChevronWidth);
    FChevron->setToolTip(ChevronHint());
    // The filter lets the hint be renewed just before it is shown.
    FChevron->installEventFilter(this);
    FChevron->hide();
    connect(FChevron, &QToolButton::clicked, this, &TBibleTabBar::PopupOverflow);
}

TBibleTabBar::~TBibleTabBar() = default;

int TBibleTabBar::AddWidget(QWidget* widget) {
    widget->setParent(this);
    widget->installEventFilter(this);
    widget->show();
    // A null action marks a widget that is not a tab. Such an item gets no hint, separator or menu
    // entry from the bar and is not deleted with the items.
    FItems.push_back({widget, nullptr});
    // The priorities are kept per item index, so they start afresh whenever the number of items
    // changes.
    FPriorities.Reset(ItemCount());
    return ItemCount() - 1;
}

// A button passed in becomes the bar's own and is deleted when the tab is removed; with none
// given, a plain one is made.
int TBibleTabBar::AddTab(QAction* action, QMenu* menu, QToolButton* button) {
    if (button)
        button->setParent(this);
    else
        button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setDefaultAction(action);
    if (menu) {
        action->setMenu(menu);
        // Splits the button: the main part runs the action, the arrow opens the menu.
        // MakeOverflowMenu recognises such tabs by this mode.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    button->installEventFilter(this);
    button->show();
    FItems.push_back({button, action});
    FPriorities.Reset(ItemCount());
    // Must follow the push, because UpdateTab finds the button through FItems. The invalid colour
    // means the bar's own text colour.
    UpdateTab(action, QColor());
    return ItemCount() - 1;
}

void TBibleTabBar::RemoveItemsFrom(int item) {
    // A negative index removes everything, an index at or past the end nothing.
    while (ItemCount() > std::max(0, item)) {
        // Taken as a copy and popped before the deletion, so events during the deletion no longer
        // find the item in the list.
        const TItem last = FItems.back();
        FItems.pop_back();
        // Tab buttons belong to the bar; other widgets are only released from the filter and
        // remain its children.
        if (last.Action)
            delete last.Widget;
        else
            last.Widget->removeEventFilter(this);
    }
    FPriorities.Reset(ItemCount());
}

QAction* TBibleTabBar::ItemAction(int item) const {
    return item >= 0 && item < ItemCount() ? FItems[size_t(item)].Action : nullptr;
}

QWidget* TBibleTabBar::ItemWidget(int item) const {
    return item >= 0 && item < ItemCount() ? FItems[size_t(item)].Widget : nullptr;
}

int TBibleTabBar::IndexOfAction(const QAction* action) const {
    // The test for null matters: items without an action hold null, and a search for null would
    // otherwise find them.
    for (int i = 0; i < ItemCount(); ++i)
        if (action && FItems[size_t(i)].Action == action)
            return i;
    return -1;
}

int TBibleTabBar::ItemAt(const QPoint& pos) const {
    // Hidden items keep the rectangle of their last placing, so they must be passed over.
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemShown(i) && FItems[size_t(i)].Widget->geometry().contains(pos))
            return i;
    return -1;
}

bool TBibleTabBar::ItemShown(int item) const {
    // FShown can be shorter than the item list between adding an item and the next layout; such an
    // item counts as not shown.
    return item >= 0 && size_t(item) < FShown.size() && FShown[size_t(item)];
}

QToolButton* TBibleTabBar::TabButton(const QAction* action) const {
    const int item = IndexOfAction(action);
    return item < 0 ? nullptr : qobject_cast<QToolButton*>(FItems[size_t(item)].Widget);
}

void TBibleTabBar::SetWrapping(bool on) {
    FWrapping = on;
    // The preferred height depends on the mode, so the parent layout has to ask again.
    updateGeometry();
    Relayout();
}

void TBibleTabBar::SetChevronMoveItems(bool on) {
    FChevronMoveItems = on;
    Relayout();
}

void TBibleTabBar::SetShowIcons(bool on) {
    FShowIcons = on;
    // The caption colour is read back from the button's property, so switching the icons does not
    // lose it.
    for (const TItem& item : FItems)
        if (item.Action)
            UpdateTab(item.Action, TabButton(item.Action)->property("captionColor").value<QColor>());
    Relayout();
}

// Takes effect at the next layout, and only while SetChevronMoveItems is on.
void TBibleTabBar::RaisePriority(int item) { FPriorities.Raise(item); }

void TBibleTabBar::SetBarColor(TColor color) {
    FBarColor = color;
    update();
}

void TBibleTabBar::UpdateTab(QAction* action, const QColor& captionColor) {
    QToolButton* button = TabButton(action);
    if (!button)
        return;
    button->setProperty("captionColor", captionColor);
    // Starts from the bar's palette and not the button's, so an invalid colour takes away the one
    // set before.
    QPalette palette = this->palette();
    if (captionColor.isValid())
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(role, captionColor);
    button->setPalette(palette);
    // A tab without an icon shows text only, even with icons on, so no empty space is kept for
    // one.
    button->setToolButtonStyle(FShowIcons && !action->icon().isNull() ? Qt::ToolButtonTextBesideIcon
                                                                       : Qt::ToolButtonTextOnly);
    button->adjustSize();
    Relayout();
}

std::vector<int> TBibleTabBar::ItemWidths() const {
    std::vector<int> widths;
    widths.reserve(FItems.size());
    for (const TItem& item : FItems) {
        const QWidget* w = item.Widget;
        // Equal minimum and maximum widths mean a fixed width, which the size hint knows nothing
        // of: a widget fixed at 35 counts as 35 whatever its hint says.
        widths.push_back(w->minimumWidth() == w->maximumWidth() ? w->maximumWidth() : w->sizeHint().width());
    }
    return widths;
}

int TBibleTabBar::RowHeight() const {
    // Starting from the chevron gives even an empty bar a height.
    int height = FChevron->sizeHint().height();
    for (const TItem& item : FItems)
        height = std::max(height, item.Widget->sizeHint().height());
    return height;
}

// Answers the height the items need; places them when asked.
int TBibleTabBar::LayoutRows(int width, bool place) const {
    const std::vector<int> widths = ItemWidths();
    const int rowHeight = RowHeight();
    // Centres an item in its row: in a row 26 high, a widget of height 20 sits 3 pixels down.
    const auto put = [&](int item, int x, int y) {
        QWidget* widget = FItems[size_t(item)].Widget;
        widget->setGeometry(x, y + (rowHeight - widget->sizeHint().height()) / 2, widths[size_t(item)],
                            widget->sizeHint().height());
        widget->show();
    };
    if (FWrapping) {
        const auto rows = TabBarLayout::WrapRows(widths, width);
        if (place) {
            // FShown is written only when placing, and only Relayout asks for that. The const size
            // queries share this method and leave the state alone.
            auto& shown = const_cast<std::vector<bool>&>(FShown);
            shown.assign(FItems.size(), true);
            int y = 0;
            for (const auto& row : rows) {
                int x = 0;
                for (const int item : row) {
                    put(item, x, y);
                    x += widths[size_t(item)];
                }
                y += rowHeight;
            }
            FChevron->hide();
        }
        // An empty bar still counts as one row; three rows of 24 give 72.
        return std::max<int>(1, int(rows.size())) * rowHeight;
    }
    if (place) {
        // The order decides who gets the room: raised items first when items may move, otherwise
        // plain bar order, where the last ones drop out.
        std::vector<int> order;
        if (FChevronMoveItems)
            order = FPriorities.Order();
        else
            for (int i = 0; i < ItemCount(); ++i)
                order.push_back(i);
        auto& shown = const_cast<std::vector<bool>&>(FShown);
        shown = TabBarLayout::FitOneRow(widths, order, width, ChevronWidth);
        int x = 0;
        bool hidden = false;
        // Whatever the priority, the shown items keep their bar order and close up over the hidden
        // ones.
        for (int i = 0; i < ItemCount(); ++i) {
            if (shown[size_t(i)]) {
                put(i, x, 0);
                x += widths[size_t(i)];
            } else {
                FItems[size_t(i)].Widget->hide();
                hidden = true;
            }
        }
        FChevron->setVisible(hidden);
        // Sits at the right edge, in the width that FitOneRow was told about.
        if (hidden)
            FChevron->setGeometry(width - ChevronWidth, 0, ChevronWidth, rowHeight);
    }
    return rowHeight;
}

void TBibleTabBar::Relayout() {
    LayoutRows(width(), true);
    const int height = LayoutRows(std::max(1, width()), false);
    // Asks the parent only when the height differs; otherwise each resize would call for another
    // layout.
    if (height != this->height())
        updateGeometry();
    update();
}

QSize TBibleTabBar::sizeHint() const {
    const std::vector<int> widths = ItemWidths();
    int total = 0;
    for (const int w : widths)
        total += w;
    // The width is that of all items side by side. The height when wrapping is worked out for the
    // present width, with at least 1 for a bar not yet sized.
    return {total, FWrapping ? LayoutRows(std::max(1, width()), false) : RowHeight()};
}

QSize TBibleTabBar::minimumSizeHint() const { return {ChevronWidth * 2, RowHeight()}; }

int TBibleTabBar::heightForWidth(int width) const { return LayoutRows(width, false); }

// Builds a new menu at each call, either as a vertical list or as a row of buttons. Hidden widgets
// without an action are left out, having nothing to run.
QMenu* TBibleTabBar::MakeOverflowMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("overflow"));
    if (FVerticalPopup) {
        for (int i = 0; i < ItemCount(); ++i)
            if (!ItemShown(i) && FItems[size_t(i)].Action)
                menu->addAction(FItems[size_t(i)].Action);
        // A split tab (Compare) runs at a click as on the bar; its list
        // opens beside the entry.
        KeepSplitEntries(menu, [this](const QAction* action) {
            const QToolButton* button = TabButton(action);
            return button && button->popupMode() == QToolButton::MenuButtonPopup;
        });
        return menu;
    }
    // In a row: one button per hidden tab.
    auto* row = new QWidget(menu);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (int i = 0; i < ItemCount(); ++i) {
        QAction* action = FItems[size_t(i)].Action;
        if (ItemShown(i) || !action)
            continue;
        auto* button = new QToolButton(row);
        button->setAutoRaise(true);
        button->setDefaultAction(action);
        button->setToolButtonStyle(FShowIcons ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        // A click on a widget inside a menu does not close the menu by itself.
        connect(button, &QToolButton::triggered, menu, &QMenu::close);
        layout->addWidget(button);
    }
    auto* holder = new QWidgetAction(menu);
    // The widget action takes ownership of the row, so it goes when the menu goes.
    holder->setDefaultWidget(row);
    menu->addAction(holder);
    return menu;
}

void TBibleTabBar::PopupOverflow() {
    QMenu* menu = MakeOverflowMenu();
    // popup() returns at once, so the menu must outlive this call and delete itself on closing.
    // The tabs' actions are only listed in it and survive.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(FChevron->mapToGlobal(QPoint(0, FChevron->height())));
}

QColor TBibleTabBar::SeparatorColor() const { return palette().color(QPalette::Mid); }

void TBibleTabBar::SetBordered(bool on) {
    if (on == FBordered)
        return;
    FBordered = on;
    update();
}

void TBibleTabBar::paintEvent(QPaintEvent*) {
    if (FBarColor == clNone && !FBordered)
        return;
    QPainter painter(this);
    // The gradient goes first and the border over it, as the fill covers the whole rectangle.
    if (FBarColor != clNone)
        FillGradientRect(painter, OffsetChannels(FBarColor, -20), OffsetChannels(FBarColor, 25), rect(), 5);
    if (FBordered) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TBibleTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Runs before the layout, so what the handler changes is already counted in it.
    if (OnResize)
        OnResize();
    Relayout();
}

bool TBibleTabBar::event(QEvent* event) {
    // Arrives when a child's size hint has changed, for instance after its text was altered.
    if (event->type() == QEvent::LayoutRequest)
        Relayout();
    return QWidget::event(event);
}

void TBibleTabBar::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown();
    if (event->button() == Qt::RightButton && OnItemContextMenu) {
        // Presses on items pass through the event filter first; one that an item leaves unhandled
        // comes up to the bar, so the item is looked up by position.
        const int item = ItemAt(event->position().toPoint());
        if (item >= 0)
            OnItemContextMenu(item, event->globalPosition().toPoint());
    }
}

bool TBibleTabBar::eventFilter(QObject* watched, QEvent* event) {
    // The chevron's hint in the language of the moment.
    if (watched == FChevron) {
        if (event->type() == QEvent::ToolTip)
            FChevron->setToolTip(ChevronHint());
        // False in both cases: the button goes on to show the hint just set.
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto item = std::find_if(FItems.begin(), FItems.end(), [widget](const TItem& i) { return i.Widget == widget; });
    // The watched object is not, or no longer, an item of the bar.
    if (item == FItems.end())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (OnMouseDown)
            OnMouseDown();
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A right press on a tab is used up even without a handler, so the button does not react
        // to it. Other presses go on to the widget.
        if (mouse->button() == Qt::RightButton && item->Action) {
            if (OnItemContextMenu)
                OnItemContextMenu(int(item - FItems.begin()), mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    case QEvent::ToolTip: {
        if (!item->Action)
            return false;
        // Without a ShowHints function hints are shown. When it says no, returning true also keeps
        // the button from showing its own.
        if (ShowHints && !ShowHints()) {
            QToolTip::hideText();
            return true;
        }
        // Hints break their lines with carriage returns.
        QString hint = item->Action->toolTip();
        hint.replace(u'\r', u'\n');
        ShowHint(static_cast<QHelpEvent*>(event)->globalPos(), hint, widget);
        return true;
    }
    // A new font changes the size the item wants; false lets the widget handle the event as well.
    case QEvent::FontChange:
        Relayout();
        return false;
    // Calling event() directly goes past the event filters, so this case does not call itself
    // again. The cast is needed because QWidget makes event() protected. Returning true stops the
    // normal delivery, which would paint the tab a second time over the separator.
    case QEvent::Paint: {
        if (!item->Action)
            return false;
        // The tab paints itself, then the one-pixel separator at its right
        // edge goes over it.
        static_cast<QObject*>(widget)->event(event);
        QPainter painter(widget);
        painter.setPen(SeparatorColor());
        painter.drawLine(widget->width() - 1, 0, widget->width() - 1, widget->height() - 1);
        return true;
    }
    default:
        return false;
    }
}
