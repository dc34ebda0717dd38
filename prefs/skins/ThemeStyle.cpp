/*
 * Lets toolbar themes paint ordinary Qt widgets by standing as a proxy in front of the
 * application's style. Each drawing call asks the registry for the current theme; with none to
 * apply, or for an element not handled here, the call goes on to the base style. Otherwise the
 * style option is turned into the theme's own records, the theme paints on an off-screen image
 * through Through, and that image is drawn at the widget's rectangle. Text and icons are mostly
 * left to the base style, drawn afterwards on top with the theme's text colour. ShowToolbarTheme
 * selects the theme first, then installs the style if it is not yet in place, then repaints the
 * visible windows.
 */
#include "prefs/skins/ThemeStyle.h"

#include "foundation/ui/SystemColors.h"
#include "platform/docking/DockablePanel.h"
#include "prefs/skins/ThemeColors.h"
#include "prefs/skins/ThemeInfo.h"
#include "prefs/skins/ToolbarTheme.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// Symbolic colours such as clBtnFace are resolved to red, green and blue first. clNone has no such
// value, so callers test for it before they come here.
QColor ToColor(TColor color) {
    const TColor c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The theme paints on an image of the rectangle's size, item-local, over
// the view's colour (none: over nothing, for parts that only add lines);
// the image then goes where the rectangle is.
template <class Paint>
void Through(QPainter* painter, const QRect& rect, TColor background, Paint paint) {
    // An empty rectangle would give a null image with nothing to paint on, so the paint callback
    // is not run at all then.
    if (!painter || rect.isEmpty())
        return;
    // With a background the image is opaque and replaces what the painter had there; with clNone
    // it needs an alpha channel, so that untouched pixels let the existing content show.
    QImage image(rect.size(), background == clNone ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(background == clNone ? QColor(Qt::transparent) : ToColor(background));
    TThemeCanvas canvas(image);
    // The callback sees a rectangle starting at 0, 0 with right and bottom excluded: a 20 × 10
    // item at (50, 30) is painted as {0, 0, 20, 10}, and only drawImage brings it back to (50,
    // 30). A clip set on the painter beforehand still limits what arrives, which the frame cases
    // rely on.
    paint(canvas, TThemeRect{0, 0, rect.width(), rect.height()});
    painter->drawImage(rect.topLeft(), image);
}

// Looks at the direct parent alone: a button nested in a container widget inside a tool bar does
// not count.
bool InToolBar(const QWidget* widget) {
    return widget && qobject_cast<const QToolBar*>(widget->parentWidget());
}

// The view a tool button sits on: a tool bar, or a form or panel (embedded).
int ButtonViewType(const QWidget* widget) {
    // Only a real tool button outside both a tool bar and a dock panel is embedded. A null widget,
    // or one of another class, fails the first cast and gets the plain tool bar view.
    if (qobject_cast<const QToolButton*>(widget) && !InToolBar(widget) &&
        !DockablePanelOf(const_cast<QWidget*>(widget)))
        return ViewKind::Toolbar | ViewKind::Embedded;
    return ViewKind::Toolbar;
}

// The view an edit field or a check box sits on: a popup menu, a tool bar
// or dock panel, else a form (embedded).
int ControlViewType(const QWidget* widget) {
    // The walk goes outwards and the nearest match wins, so a field in a menu that itself belongs
    // to a tool bar gets the popup view. The dock panel is asked for only after no menu or tool
    // bar was found; a null widget ends as embedded.
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (qobject_cast<const QMenu*>(w))
            return ViewKind::PopupMenu;
        if (qobject_cast<const QToolBar*>(w))
            return ViewKind::Toolbar;
    }
    if (widget && DockablePanelOf(const_cast<QWidget*>(widget)))
        return ViewKind::Toolbar;
    return ViewKind::Toolbar | ViewKind::Embedded;
}

// An item that is hot without the mouse over it was reached with the keys
// (without a widget, as the mouse's).
THoverKind HoverOf(const QWidget* widget, const QRect& rect) {
    // The cursor is read at paint time and mapped into the widget, so rect must be in the widget's
    // coordinates. An item reached with the keys while the mouse happens to rest on it counts as
    // the mouse's.
    if (!widget)
        return hkMouse;
    if (rect.contains(widget->mapFromGlobal(QCursor::pos())))
        return hkMouse;
    return hkKeyboard;
}

// Translates Qt's state bits into the theme's item record. The mouse takes precedence over the
// focus, and focus alone makes an item hot only when it came from the keyboard or when the widget
// is a line edit. Menu items carry their highlight in State_Selected, which is not read here, so
// the menu cases set HoverKind themselves.
TThemeItemInfo ItemOf(const QStyleOption* option, int viewType, const QWidget* widget = nullptr) {
    TThemeItemInfo item;
    item.ViewType = viewType;
    item.ItemOptions = ItemOptions::ToolbarStyle;
    item.Enabled = option->state & QStyle::State_Enabled;
    item.Pushed = option->state & QStyle::State_Sunken;
    item.Selected = option->state & QStyle::State_On;
    if (option->state & QStyle::State_MouseOver)
        item.HoverKind = hkMouse;
    else if ((option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange))
        item.HoverKind = hkKeyboard;
    // A focused edit field is being typed into.
    else if (widget && (option->state & QStyle::State_HasFocus) && widget->inherits("QLineEdit"))
        item.HoverKind = hkKeyboard;
    return item;
}

// The item that opened a popup menu (the menu-bar item, the parent menu's
// item or the tool button), in the popup's coordinates; empty when none is
// open for it. An edge that touches the popup's is taken as overlapping it
// by a pixel, as the join lines expect.
TThemeRect ParentItemOf(const QWidget* widget) {
    // Other widgets, a null one and a menu not yet on screen give the empty rectangle, which the
    // theme takes as a popup without an opener.
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (!menu || !menu->isVisible())
        return {};
    // A menu's action knows the menu bars and parent menus it was added to. The same action can
    // sit in several of them, so only one where it is the active item now can be the opener.
    QAction* action = menu->menuAction();
    QRect global;
    for (QObject* object : action->associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(object); bar && bar->activeAction() == action)
            global = QRect(bar->mapToGlobal(bar->actionGeometry(action).topLeft()),
                           bar->actionGeometry(action).size());
        else if (auto* parent = qobject_cast<QMenu*>(object);
                 parent && parent != menu && parent->isVisible() && parent->activeAction() == action)
            global = QRect(parent->mapToGlobal(parent->actionGeometry(action).topLeft()),
                           parent->actionGeometry(action).size());
    }
    // A tool button holding the menu need not be among the action's associated objects, so it is
    // searched for among all widgets, and only when the first search found nothing. The button
    // stays down while its menu is open, which tells it from others sharing the same menu.
    if (global.isEmpty())
        for (QWidget* candidate : QApplication::allWidgets())
            if (auto* button = qobject_cast<QToolButton*>(candidate);
                button && button->isDown() && button->isVisible() &&
                (button->menu() == menu ||
                 (button->defaultAction() && button->defaultAction()->menu() == menu)))
                global = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (global.isEmpty())
        return {};
    const QRect local = global.translated(-menu->mapToGlobal(QPoint(0, 0)));
    // Right and bottom are computed from the size because QRect's own right() and bottom() are one
    // less, while the theme's rectangle excludes them.
    TThemeRect p{local.left(), local.top(), local.left() + local.width(), local.top() + local.height()};
    const int w = menu->width(), h = menu->height();
    // A 20-pixel-high item directly above the popup has Top -20 and Bottom 0, so Bottom becomes 1.
    // When the popup opened upwards the item starts at Top == h and is moved to h - 1. The
    // horizontal edges below are handled alike for submenus opening to either side.
    if (p.Bottom == 0)
        p.Bottom = 1;
    else if (p.Top == h)
        p.Top = h - 1;
    if (p.Right == 0)
        p.Right = 1;
    else if (p.Left == w)
        p.Left = w - 1;
    return p;
}

// The view kind keeps its default, the popup menu; only the opener has to be found.
TThemePopupInfo PopupOf(const QWidget* widget) {
    TThemePopupInfo info;
    info.ParentItem = ParentItemOf(widget);
    return info;
}

// The state bits of the theme's check boxes and radio buttons.
int FrameControlState(const QStyleOption* option) {
    // The bits add up: checked 1, partly checked 2, disabled 4, hot 8, pressed 16. A checked box
    // under the mouse gives 1 + 8 = 9, a disabled, partly checked one 2 + 4 = 6.
    int state = 0;
    if (option->state & QStyle::State_On)
        state |= 1;
    if (option->state & QStyle::State_NoChange)
        state |= 2;
    if (!(option->state & QStyle::State_Enabled))
        state |= 4;
    if (option->state & QStyle::State_MouseOver)
        state |= 8;
    if (option->state & QStyle::State_Sunken)
        state |= 16;
    return state;
}

// The option drawn by the base style without its highlight and in the
// theme's text colour.
template <class Option>
Option InTextColour(const Option& option, TColor text) {
    // Works on a copy, as the caller's option is const and shared with the widget. Each text role
    // is set because base styles differ in which one they use for a given element; the transparent
    // highlight and button brushes keep the base from covering what the theme has just painted.
    Option copy = option;
    const QColor color = ToColor(text);
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
        copy.palette.setColor(role, color);
    copy.palette.setColor(QPalette::Highlight, Qt::transparent);
    copy.palette.setBrush(QPalette::Button, Qt::transparent);
    return copy;
}

} // namespace

// QProxyStyle takes ownership of the base style, so the caller must not delete it. The registry is
// held by reference and has to outlive this style.
TThemeStyle::TThemeStyle(QStyle* base, TThemeRegistry& registry) : QProxyStyle(base), FRegistry(registry) {
    FRegistry.WatchPalette();
}

// Null stands for the theme named Default and sends the drawing calls to the base style. The
// registry is asked on each call, so a change of theme shows at the next paint without a new
// style.
TTBXTheme* TThemeStyle::Theme() const {
    TTBXTheme& theme = FRegistry.CurrentTheme();
    return theme.Name() == QLatin1String("Default") ? nullptr : &theme;
}

// Cases that paint the element completely return; those that break, and elements not listed, reach
// the base style at the end. The view colour given to Through must match the view the item sits
// on, because the image is opaque and covers that area.
void TThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    TTBXTheme* theme = Theme();
    if (!theme || !option || !painter) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect& rect = option->rect;
    switch (element) {
    case PE_PanelButtonTool: {
        const TThemeItemInfo item = ItemOf(option, ButtonViewType(widget));
        Through(painter, rect, theme->GetViewColor(item.ViewType),
                [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintButton(canvas, r, item); });
        return;
    }
    case PE_IndicatorButtonDropDown: {
        TThemeItemInfo item = ItemOf(option, ButtonViewType(widget));
        item.ComboPart = cpSplitRight;
        // The split part reaches one pixel into the button it belongs to.
        const QRect part = rect.adjusted(1, 0, 0, 0);
        Through(painter, part, theme->GetViewColor(item.ViewType),
                [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintButton(canvas, r, item); });
        return;
    }
    // Only a button with a separate menu part drops the arrow, since PE_IndicatorButtonDropDown
    // has drawn it. Other arrows still come from the base style.
    case PE_IndicatorArrowDown:
        // The theme's split part has its arrow.
        if (const auto* button = qobject_cast<const QToolButton*>(widget);
            button && button->popupMode() == QToolButton::MenuButtonPopup)
            return;
        break;
    case PE_PanelMenu: {
        const TThemePopupInfo popup = PopupOf(widget);
        Through(
            painter, rect, theme->GetViewColor(ViewKind::PopupMenu),
            [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintPopupNCArea(canvas, r, popup); });
        return;
    }
    // Paints the same border area as PE_PanelMenu, but clipped to a ring w pixels wide: with w = 2
    // on a 100 × 60 menu the inner 96 × 56 pixels stay untouched. The clip replaces the painter's
    // own, hence the save and restore around it.
    case PE_FrameMenu: {
        // Only the frame: the items are painted already.
        const int w = pixelMetric(PM_MenuPanelWidth, option, widget);
        painter->save();
        painter->setClipRegion(QRegion(rect).subtracted(QRegion(rect.adjusted(w, w, -w, -w))));
        const TThemePopupInfo popup = PopupOf(widget);
        Through(
            painter, rect, theme->GetViewColor(ViewKind::PopupMenu),
            [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintPopupNCArea(canvas, r, popup); });
        painter->restore();
        return;
    }
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
    case PE_IndicatorItemViewItemCheck: {
        // The theme's kinds: 1 a check box, also for the check marks in item views, 2 a radio
        // button.
        const int kind = element == PE_IndicatorRadioButton ? 2 : 1;
        const int state = FrameControlState(option);
        // Over what is there: an idle box draws only its outline.
        Through(painter, rect, clNone, [&](TThemeCanvas& canvas, const TThemeRect& r) {
            theme->PaintFrameControl(canvas, r, kind, state);
        });
        return;
    }
    case PE_PanelLineEdit:
    case PE_FrameLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // A line edit without a frame is the text part of a combo or spin
        // box, which paints the field.
        if (!frame || frame->lineWidth <= 0)
            break;
        const TThemeItemInfo item = ItemOf(option, ControlViewType(widget), widget);
        painter->save();
        // The frame alone keeps the text area as it is.
        if (element == PE_FrameLineEdit) {
            // The ring is one pixel wider than the theme's metric, and 2 when the metric is zero
            // or negative: a metric of 3 gives 4. PE_PanelLineEdit sets no clip, so there the
            // whole field is painted.
            const int w = theme->GetIntegerMetric(60) > 0 ? theme->GetIntegerMetric(60) + 1 : 2;
            painter->setClipRegion(QRegion(rect).subtracted(QRegion(rect.adjusted(w, w, -w, -w))));
        }
        Through(painter, rect, theme->GetViewColor(item.ViewType),
                [&](TThemeCanvas& canvas, const TThemeRect& r) {
                    // The default record has both button widths at 0, so the field is painted
                    // without a button. Combo and spin boxes pass their button in
                    // drawComplexControl.
                    theme->PaintEditFrame(canvas, r, item, TThemeEditInfo{});
                });
        painter->restore();
        return;
    }
    case PE_PanelMenuBar:
        painter->fillRect(rect, ToColor(theme->GetViewColor(ViewKind::MenuBar)));
        return;
    case PE_IndicatorToolBarHandle: {
        TThemeToolbarInfo info;
        info.IsVertical = !(option->state & State_Horizontal);
        // The handle is a part of the tool bar with no border of its own. Its rectangle is all
        // grip, so the grip size is its extent along the bar: 10 for a handle 10 wide and 24 high
        // on a horizontal bar.
        info.BorderStyle = 0;
        info.GripSize = info.IsVertical ? rect.height() : rect.width();
        info.Brush = theme->GetViewColor(ViewKind::Toolbar);
        Through(
            painter, rect, theme->GetViewColor(ViewKind::Toolbar),
            [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintToolbarNCArea(canvas, r, info); });
        return;
    }
    case PE_IndicatorToolBarSeparator: {
        TThemeItemInfo item = ItemOf(option, ViewKind::Toolbar);
        // A separator looks the same in a disabled tool bar.
        item.Enabled = true;
        // A horizontal tool bar separates with a vertical line.
        const bool horizontal = !(option->state & State_Horizontal);
        Through(painter, rect, theme->GetViewColor(ViewKind::Toolbar),
                [&](TThemeCanvas& canvas, const TThemeRect& r) {
                    theme->PaintSeparator(canvas, r, item, horizontal);
                });
        return;
    }
    case PE_PanelStatusBar:
        Through(painter, rect, clBtnFace,
                [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintStatusBar(canvas, r, 0); });
        return;
    case PE_FrameStatusBarItem: {
        // The pane with the theme's pane margins around the item; its
        // separator falls in the right margin.
        const TThemeRect m = theme->GetMargins(3);
        // With margins of 2 left and 4 right, the painted pane starts 2 pixels before the item and
        // ends 4 after it. No background is filled, as the bar itself has been painted there
        // already.
        Through(painter, rect.adjusted(-m.Left, 0, m.Right, 0), clNone,
                [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintStatusBar(canvas, r, 1); });
        return;
    }
    case PE_FrameDockWidget: {
        TThemeWindowInfo info;
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // The option's line width counts when it is positive, else the style's own frame metric.
        const int w = frame && frame->lineWidth > 0 ? frame->lineWidth
                                                    : pixelMetric(PM_DockWidgetFrameWidth, option, widget);
        info.BorderSize = {w, w};
        info.ShowCaption = false;
        info.RedrawPart = 1;
        // Border and client must add up to the rectangle: 200 × 100 with w = 3 leaves a client of
        // 194 × 94. Only the border is asked for, and the clip below keeps the panel's content
        // from being overpainted.
        info.ClientWidth = rect.width() - 2 * w;
        info.ClientHeight = rect.height() - 2 * w;
        info.Brush = clBtnFace;
        painter->save();
        painter->setClipRegion(QRegion(rect).subtracted(QRegion(rect.adjusted(w, w, -w, -w))));
        Through(painter, rect, clBtnFace, [&](TThemeCanvas& canvas, const TThemeRect& r) {
            theme->PaintFloatingBorder(canvas, r, info);
        });
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Follows the same pattern as drawPrimitive. Where a control has text, the theme paints the
// background first and the text goes on top; the reverse order would hide it under the opaque
// image.
void TThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    TTBXTheme* theme = Theme();
    if (!theme || !option || !painter) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect& rect = option->rect;
    switch (element) {
    case CE_ToolButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            // The button's face has been painted through PE_PanelButtonTool, so only the colour is
            // the theme's here; the layout of icon and caption stays with the base style.
            const TThemeItemInfo item = ItemOf(option, ButtonViewType(widget));
            const QStyleOptionToolButton plain = InTextColour(*button, theme->GetItemTextColor(item));
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
        break;
    case CE_MenuItem:
        if (const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            TThemeItemInfo item;
            item.ViewType = ViewKind::PopupMenu;
            item.Enabled = option->state & State_Enabled;
            item.HoverKind = (option->state & State_Selected) ? HoverOf(widget, rect) : hkNone;
            const TColor background = theme->GetViewColor(ViewKind::PopupMenu);
            // Separators need neither check mark nor text and leave before the item's margins are
            // worked out.
            if (menuItem->menuItemType == QStyleOptionMenuItem::Separator) {
                Through(painter, rect, background, [&](TThemeCanvas& canvas, const TThemeRect& r) {
                    theme->PaintSeparator(canvas, r, item, true);
                });
                return;
            }
            const bool checked =
                menuItem->checkType != QStyleOptionMenuItem::NotCheckable && menuItem->checked;
            item.Selected = checked;
            item.ImageWidth = menuItem->icon.isNull() ? 0 : menuItem->maxIconWidth;
            // The icon column is at least as wide as a small icon, so a check mark has room in a
            // menu without icons: with no icons and a 16-pixel small icon it is 16 + 4 = 20, with
            // 24-pixel icons 28.
            item.PopupMargin =
                std::max(menuItem->maxIconWidth, pixelMetric(PM_SmallIconSize, option, widget)) + 4;
            if (menuItem->menuItemType == QStyleOptionMenuItem::SubMenu)
                item.ItemOptions |= ItemOptions::HasSubmenu;
            Through(painter, rect, background, [&](TThemeCanvas& canvas, const TThemeRect& r) {
                theme->PaintMenuItem(canvas, r, item);
                // An item with its own icon gets no check mark, since both would take the same
                // column; its checked state reaches the theme through Selected.
                if (checked && menuItem->icon.isNull())
                    theme->PaintCheckMark(canvas, {r.Left, r.Top, r.Left + item.PopupMargin, r.Bottom}, item);
            });
            // The text, shortcut and icon by the base style, without its
            // highlight, check or arrow.
            QStyleOptionMenuItem plain = InTextColour(*menuItem, theme->GetItemTextColor(item));
            plain.state &= ~State_Selected;
            plain.checked = false;
            plain.checkType = QStyleOptionMenuItem::NotCheckable;
            if (plain.menuItemType == QStyleOptionMenuItem::SubMenu)
                plain.menuItemType = QStyleOptionMenuItem::Normal;
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
        break;
    case CE_MenuBarItem:
        if (const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            TThemeItemInfo item = ItemOf(option, ViewKind::MenuBar);
            // Menu-bar items read as menu text, not grey.
            item.ItemOptions |= ItemOptions::MenuBarText;
            // Replaces the hover ItemOf worked out: a menu bar marks its current item with
            // State_Selected, whether the mouse or the keys chose it. Enabled and Pushed are kept
            // from ItemOf.
            item.HoverKind = (option->state & State_Selected) ? HoverOf(widget, rect) : hkNone;
            item.Selected = false;
            Through(painter, rect, theme->GetViewColor(ViewKind::MenuBar),
                    [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintButton(canvas, r, item); });
            // The base style would fill the item again: the text alone.
            const QPalette palette = InTextColour(*menuItem, theme->GetItemTextColor(item)).palette;
            drawItemText(painter, rect,
                         Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine,
                         palette, item.Enabled, menuItem->text, QPalette::ButtonText);
            return;
        }
        break;
    case CE_MenuBarEmptyArea:
    case CE_MenuEmptyArea:
        painter->fillRect(rect,
                          ToColor(theme->GetViewColor(element == CE_MenuBarEmptyArea ? ViewKind::MenuBar
                                                                                     : ViewKind::PopupMenu)));
        return;
    case CE_ToolBar: {
        TThemeToolbarInfo info;
        // Docked tool bars have a raised border.
        info.ViewType = ViewKind::Toolbar | 0x0001;
        info.IsVertical = !(option->state & State_Horizontal);
        // The handle is drawn on its own as PE_IndicatorToolBarHandle, so a grip here would appear
        // twice.
        info.AllowDrag = false;
        Through(
            painter, rect, theme->GetViewColor(ViewKind::Toolbar),
            [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintToolbarNCArea(canvas, r, info); });
        return;
    }
    case CE_SizeGrip: {
        // In a status bar the grip lies on the bar's graded bottom lines.
        const bool onStatusBar = widget && qobject_cast<const QStatusBar*>(widget->parentWidget());
        Through(painter, rect, clBtnFace, [&](TThemeCanvas& canvas, const TThemeRect& r) {
            // The bar's background is painted as if it began 1000 pixels higher, with the same
            // bottom. For a 16-pixel grip only the last 16 rows of that tall bar fall on the
            // image, so its lower lines continue through the grip. The grip must come second, on
            // top.
            if (onStatusBar)
                theme->PaintStatusBar(canvas, {r.Left, r.Top - 1000, r.Right, r.Bottom}, 0);
            theme->PaintStatusBar(canvas, r, 3);
        });
        return;
    }
    case CE_DockWidgetTitle:
        if (const auto* dock = qstyleoption_cast<const QStyleOptionDockWidget*>(option)) {
            // The caption is the whole rectangle: the panel's frame lies
            // outside it, the client below.
            TThemeDockPanelInfo info;
            info.IsVertical = !dock->verticalTitleBar;
            if (const auto* panel = qobject_cast<const TDockablePanel*>(widget))
                info.Color = FromQColor(panel->OwnColor());
            // The panel's own colour wins; a widget that is not a TDockablePanel keeps none and
            // gets the theme's dock panel colour.
            info.EffectiveColor =
                info.Color != clNone ? info.Color : theme->GetViewColor(ViewKind::DockPanel);
            TThemeEnvironment& env = ThemeEnvironment();
            // The theme takes the caption's height from the shared environment, not from the
            // record. It is set to this title bar's thickness, 20 for a bar 200 wide and 20 high,
            // for this one painting and put back afterwards, because other painting reads the same
            // value.
            const int saved = env.SmallCaptionHeight;
            env.SmallCaptionHeight = info.IsVertical ? rect.height() : rect.width();
            Through(painter, rect, theme->GetViewColor(ViewKind::DockPanel),
                    [&](TThemeCanvas& canvas, const TThemeRect& r) {
                        theme->PaintDockPanelNCArea(canvas, r.Inflated(1), info);
                    });
            env.SmallCaptionHeight = saved;
            // info.Caption was left empty, so the title is drawn here. It is shortened to the same
            // inset rectangle it is drawn in: a 100-pixel bar leaves 92 for the text.
            if (!dock->title.isEmpty()) {
                QStyleOptionDockWidget plain = InTextColour(*dock, ThemeColors::clBtnText);
                plain.rect = rect.adjusted(4, 0, -4, 0);
                QProxyStyle::drawItemText(
                    painter, plain.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, plain.palette,
                    true, painter->fontMetrics().elidedText(dock->title, Qt::ElideRight, plain.rect.width()),
                    QPalette::WindowText);
            }
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Paints only the field and its button. A combo box draws its text afterwards as a separate label
// element, and the text of a spin box or editable combo is a line edit of its own, which
// drawPrimitive leaves without a second frame.
void TThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    TTBXTheme* theme = Theme();
    if (!theme || !option || !painter || (control != CC_ComboBox && control != CC_SpinBox)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Combo and spin boxes are edit fields with their button at the right.
    const TThemeItemInfo item = ItemOf(option, ControlViewType(widget), widget);
    TThemeEditInfo edit;
    QRect button;
    int state = item.Enabled ? 0 : 1;
    // Hot means the mouse is anywhere over the control, not just over its button.
    if (option->state & State_MouseOver)
        state |= 2;
    const bool sunken = option->state & State_Sunken;
    if (control == CC_ComboBox) {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        // A box asked for without a frame is left to the base style entirely, since the theme
        // would paint a full field with a border.
        if (combo && !combo->frame) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        button = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
        edit.RightBtnInfo.ButtonType = 1;
        if (sunken && (option->activeSubControls & SC_ComboBoxArrow))
            state |= 4;
    } else {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (spin && !spin->frame) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The button's place comes from the base style's layout, so the painted part and the part
        // that reacts to clicks agree. The two spin halves are joined into one area, and the state
        // tells them apart: hot with the down half pressed gives 2 + 8 = 10.
        button = subControlRect(CC_SpinBox, option, SC_SpinBoxUp, widget)
                     .united(subControlRect(CC_SpinBox, option, SC_SpinBoxDown, widget));
        edit.RightBtnInfo.ButtonType = 2;
        if (sunken && (option->activeSubControls & SC_SpinBoxUp))
            state |= 4;
        if (sunken && (option->activeSubControls & SC_SpinBoxDown))
            state |= 8;
    }
    edit.RightBtnInfo.ButtonState = state;
    const QRect& rect = option->rect;
    // The width runs from the button's left edge to the field's right edge, including any gap
    // after the button: a field of 100 pixels with the button at 83 gives 99 + 1 - 83 = 17. A spin
    // box without buttons has no valid rectangle and gets 0.
    edit.RightBtnWidth = button.isValid() ? rect.right() + 1 - button.left() : 0;
    Through(painter, rect, theme->GetViewColor(item.ViewType),
            [&](TThemeCanvas& canvas, const TThemeRect& r) { theme->PaintEditFrame(canvas, r, item, edit); });
}

int TThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (Theme()) {
        switch (metric) {
        case PM_ButtonShiftHorizontal:
        case PM_ButtonShiftVertical:
            // Pressed and checked tool buttons shift their caption.
            if (qobject_cast<const QToolButton*>(widget))
                return 1;
            break;
        case PM_MenuPanelWidth:
            // Only the horizontal border is used, as Qt has one width for all four sides.
            // PE_FrameMenu clips with the same value, so the frame and the items' area meet.
            return Theme()->GetViewBorder(ViewKind::PopupMenu).x();
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            // The themes' check boxes and radio buttons are laid out for a
            // 13-pixel box.
            return 13;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// Widgets ask SH_PaintsDockPanels to learn whether a theme is at work; under the Default theme the
// answer is 0.
int TThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    if (hint == SH_PaintsDockPanels)
        return Theme() ? 1 : 0;
    // The keys stop on disabled items too: the themes paint them hot.
    if (hint == SH_Menu_AllowActiveAndDisabled && Theme())
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// A name the registry refuses returns false before the style or a window is touched.
bool ShowToolbarTheme(const QString& name) {
    if (!ThemeRegistry().SetCurrentTheme(name))
        return false;
    // Without a QApplication there are no widgets to style; the theme is still selected, so this
    // counts as success.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    // Installed once only: a second call finds the style in place, and wrapping it again would
    // stack one proxy on another.
    if (!qobject_cast<TThemeStyle*>(QApplication::style())) {
        QStyle* base = QApplication::style();
        // The theme style takes the current style over; the application
        // must not free it with the change.
        QApplication::setStyle(new TThemeStyle(base, ThemeRegistry()));
    }
    // A change of theme alone does not make Qt repaint. Hidden windows are passed over, as they
    // paint with the new theme when they are shown.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->update();
    return true;
}
