/*
 * Paints module tabs and shows their hints, on the bar's buttons as well as in its menus. The look
 * comes from the bar's callbacks DrawTabItem, DrawTabCaption, DrawTabHint and ShowHints. Each may
 * be unset and is tested before it is called. Buttons and menus hold a reference to the bar and
 * must not outlive it.
 */
#include "bookview/TModuleTabBar.h"

#include "foundation/ui/HintPause.h"

#include <QAction>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolTip>

namespace {

// The caption as the item shows it (mnemonic marks taken out).
QString ShownCaption(const QAction* action) {
    // "&&" stands for a real ampersand, so it is parked as a control character while the single
    // marks are removed: "R&&D &Notes" becomes "R&D Notes".
    QString text = action->text();
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    return text.replace(u'\x01', u'&');
}

} // namespace

// ---- Buttons ------------------------------------------------------------------------------

TTabButton::TTabButton(TModuleTabBar& bar) : FBar(bar) {}

// The callback runs twice, before the button draws itself (Back) and after it (Front), so marks
// can lie under or over the caption.
void TTabButton::paintEvent(QPaintEvent* event) {
    const auto paint = [this](TTabPaintStage stage) {
        if (!FBar.DrawTabItem || !defaultAction())
            return;
        // Local to the lambda, so it is finished before QToolButton::paintEvent opens its own
        // painter; a widget takes only one active painter at a time.
        QPainter painter(this);
        TTabPaintItem item;
        item.Action = defaultAction();
        item.Rect = rect();
        item.CaptionWidth = fontMetrics().horizontalAdvance(ShownCaption(defaultAction()));
        item.Background = FBar.palette().color(FBar.backgroundRole());
        FBar.DrawTabItem(painter, item, stage);
    };
    paint(TTabPaintStage::Back);
    QToolButton::paintEvent(event);
    paint(TTabPaintStage::Front);
}

void TTabButton::initStyleOption(QStyleOptionToolButton* option) const {
    // The base class must fill the option first: the state tested below and the palette changed at
    // the end come from it.
    QToolButton::initStyleOption(option);
    // The caption's own colour only at rest: not hot, pushed or checked.
    if (!FBar.DrawTabCaption || !defaultAction() ||
        option->state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On))
        return;
    // An invalid colour means no wish of its own, and the caption keeps the palette's colour.
    const QColor color = FBar.DrawTabCaption(defaultAction());
    if (color.isValid())
        option->palette.setColor(QPalette::ButtonText, color);
}

// ---- Menus --------------------------------------------------------------------------------

TTabMenu::TTabMenu(TModuleTabBar& bar, QWidget* parent) : QMenu(parent), FBar(bar) {}

bool TTabMenu::event(QEvent* event) {
    // Handled here and reported as done, so that QMenu does not show a tip of its own. Over a spot
    // without an item, a tip still open is closed.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (QAction* action = actionAt(help->pos()))
            FBar.ShowHint(action, help->globalPos(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QMenu::event(event);
}

void TTabMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    if (!FBar.DrawTabItem)
        return;
    // A menu paints its whole panel, so the marks go over it, in order.
    QPainter painter(this);
    for (QAction* action : actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        TTabPaintItem item;
        item.Action = action;
        item.Rect = actionGeometry(action);
        item.InMenu = true;
        // Measured in the action's own font, which may differ from the menu's.
        item.CaptionWidth = QFontMetrics(action->font()).horizontalAdvance(ShownCaption(action));
        item.Background = palette().color(backgroundRole());
        for (const TTabPaintStage stage : {TTabPaintStage::Back, TTabPaintStage::Front}) {
            // One painter serves all items, so a pen, font or clip set by the callback must not
            // reach the next call.
            painter.save();
            FBar.DrawTabItem(painter, item, stage);
            painter.restore();
        }
    }
}

// ---- Bar ----------------------------------------------------------------------------------

TModuleTabBar::TModuleTabBar(QWidget* parent) : TBibleTabBar(parent) {
    setObjectName(QStringLiteral("tlbxModules"));
    // The chevron lists the items one below the other.
    SetVerticalPopup(true);
}

int TModuleTabBar::AddModuleTab(QAction* action) {
    action->setCheckable(true);
    // The button has to be a TTabButton: it calls the paint callbacks, and eventFilter shows hints
    // for this class only.
    return AddTab(action, nullptr, new TTabButton(*this));
}

int TModuleTabBar::AddGroup(QAction* action, TTabMenu* menu) {
    action->setCheckable(true);
    auto* button = new TTabButton(*this);
    // The pop-up mode is set after AddTab has taken the button, so it holds whatever mode was set
    // there.
    const int item = AddTab(action, menu, button);
    // A group only opens its menu.
    button->setPopupMode(QToolButton::InstantPopup);
    return item;
}

// The menu is a child of the bar, so it is deleted with the bar at the latest.
TTabMenu* TModuleTabBar::NewMenu() {
    auto* menu = new TTabMenu(*this, this);
    menu->setToolTipsVisible(true);
    return menu;
}

// Brings a tab into view by priority, not by moving it. An action that is not on the bar is
// ignored.
void TModuleTabBar::ScrollIntoView(QAction* action) {
    const int item = IndexOfAction(action);
    if (item < 0)
        return;
    // The order counts: the tab is raised first, then item 1, then item 0, so that the tab does
    // not displace these two. The layout runs once, after all of them.
    RaisePriority(item);
    // The options button and the module search box stay first.
    for (const int first : {1, 0})
        if (first < ItemCount())
            RaisePriority(first);
    Relayout();
}

// Lists the items that are not shown, in bar order. The menu gets the same QAction objects as the
// buttons, so checked state and triggering stay shared, and being a TTabMenu it paints the same
// marks and shows the same hints.
QMenu* TModuleTabBar::MakeOverflowMenu() {
    auto* menu = NewMenu();
    menu->setObjectName(QStringLiteral("overflow"));
    for (int i = 0; i < ItemCount(); ++i)
        if (!ItemShown(i) && ItemAction(i))
            menu->addAction(ItemAction(i));
    return menu;
}

void TModuleTabBar::ShowHint(QAction* action, const QPoint& global, QWidget* over) {
    // Without a ShowHints callback hints count as switched on; without DrawTabHint there is no
    // text.
    const QString hint = (!ShowHints || ShowHints()) && DrawTabHint ? DrawTabHint(action) : QString();
    if (hint.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Carriage returns become line feeds to break the lines. The "::" below is needed because this
    // method hides the free function of the same name.
    QString lines = hint;
    lines.replace(u'\r', u'\n');
    ::ShowHint(global, lines, over);
}

bool TModuleTabBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Other watched objects go on to the base class. Returning true keeps the button from
        // showing its own tool tip over the hint.
        if (auto* button = qobject_cast<TTabButton*>(watched)) {
            ShowHint(button->defaultAction(), static_cast<QHelpEvent*>(event)->globalPos(), button);
            return true;
        }
    }
    return TBibleTabBar::eventFilter(watched, event);
}
