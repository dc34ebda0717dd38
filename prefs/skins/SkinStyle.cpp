/*
 * Paints Qt's style elements from the current skin's option table. drawPrimitive and drawControl
 * pick a component, derive its state through StateOf and call Paint; PaintOption then fills the
 * body and draws the borders. Where the option has neither body nor borders, Paint returns false
 * and the call falls through to QProxyStyle, so an empty table leaves the base style's look. Menu
 * texts are still drawn by the base style, over the skin's body, from an altered copy of the style
 * option.
 */
#include "prefs/skins/SkinStyle.h"

#include "prefs/skins/SkinManager.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOption>

namespace SkinPaint {

namespace {

QColor Or(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

void Gradient(QPainter& painter, const QRect& rect, const QColor& from, const QColor& to) {
    if (rect.isEmpty() || (!from.isValid() && !to.isValid()))
        return;
    // With one valid colour both ends become equal, and the rectangle is filled flat.
    const QColor a = Or(from, to), b = Or(to, from);
    if (a == b) {
        painter.fillRect(rect, a);
        return;
    }
    // From the centre of the first row to the centre of the last.
    QLinearGradient gradient(QPointF(rect.left(), rect.top() + 0.5),
                             QPointF(rect.left(), rect.bottom() + 0.5));
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    painter.fillRect(rect, gradient);
}

// One frame: top and left in the first colour, bottom and right in the
// second; rounded frames leave the corner pixels out.
void Frame(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight,
           bool rounded) {
    if (r.width() < 1 || r.height() < 1)
        return;
    // On a rounded 10 by 10 frame at the origin the top line runs from x 1 to 8 and the left line
    // from y 1 to 8, so whatever lies below shows at the corners. On a square frame the second
    // colour is drawn later and takes the top-right and bottom-left corners.
    const int cut = rounded ? 1 : 0;
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    if (topLeft.isValid()) {
        painter.fillRect(QRect(QPoint(l + cut, t), QPoint(rr - cut, t)), topLeft);
        painter.fillRect(QRect(QPoint(l, t + cut), QPoint(l, b - cut)), topLeft);
    }
    if (bottomRight.isValid()) {
        painter.fillRect(QRect(QPoint(l + cut, b), QPoint(rr - cut, b)), bottomRight);
        painter.fillRect(QRect(QPoint(rr, t + cut), QPoint(rr, b - cut)), bottomRight);
    }
}

} // namespace

void PaintBody(QPainter& painter, const QRect& rect, const TSkinEntry& body) {
    switch (body.Type) {
    case 1:
        Gradient(painter, rect, body.Color1, body.Color2);
        break;
    case 7:
    case 9: {
        // The division rounds down and the lower part takes the remaining rows, so no gap is left.
        // A height of 23 splits into 9 and 14 rows for type 7, and into 11 and 12 for type 9.
        const int split = body.Type == 7 ? rect.height() * 2 / 5 : rect.height() / 2;
        Gradient(painter, QRect(rect.left(), rect.top(), rect.width(), split), body.Color1, body.Color2);
        Gradient(painter, QRect(rect.left(), rect.top() + split, rect.width(), rect.height() - split),
                 body.Color3, body.Color4);
        break;
    }
    // Type 0 and types not handled above fill flat with the first colour, or draw nothing when it
    // is invalid.
    default:
        if (body.Color1.isValid())
            painter.fillRect(rect, body.Color1);
        break;
    }
}

void PaintBorders(QPainter& painter, const QRect& rect, const TSkinEntry& borders) {
    // Only the outer line can be rounded. The inner one lies a pixel further in and vanishes when
    // colours 3 and 4 are invalid.
    const bool rounded = borders.Type == 1;
    Frame(painter, rect, borders.Color1, borders.Color2, rounded);
    Frame(painter, rect.adjusted(1, 1, -1, -1), borders.Color3, borders.Color4, false);
}

bool PaintOption(QPainter& painter, const QRect& rect, const TSkinOption& option) {
    // A text colour alone does not count as painted: the caller must still let the base style draw
    // the element.
    if (option.Body.IsEmpty() && option.Borders.IsEmpty())
        return false;
    painter.save();
    // With borders the body stays a pixel inside the rectangle; otherwise it would fill the corner
    // pixels that rounded borders leave out.
    PaintBody(painter, option.Borders.IsEmpty() ? rect : rect.adjusted(1, 1, -1, -1), option.Body);
    PaintBorders(painter, rect, option.Borders);
    painter.restore();
    return true;
}

// The order of the tests sets the priority: disabled beats pushed, pushed beats checked, and hot
// only refines the last two cases. A checked, hot item that is held down is Pushed; the same item
// disabled is Disabled.
TSkinState StateOf(bool enabled, bool pushed, bool checked, bool hot) {
    if (!enabled)
        return TSkinState::Disabled;
    if (pushed)
        return TSkinState::Pushed;
    if (checked)
        return hot ? TSkinState::CheckedAndHotTrack : TSkinState::Checked;
    return hot ? TSkinState::HotTrack : TSkinState::Normal;
}

} // namespace SkinPaint

namespace {

using C = TSkinComponent;
using S = TSkinState;

TSkinState ItemState(const QStyleOption* option, bool hot) {
    const QStyle::State state = option->state;
    return SkinPaint::StateOf(state & QStyle::State_Enabled, state & QStyle::State_Sunken,
                              state & QStyle::State_On, hot);
}

// The item drawn by the plain style without its highlight: the skin painted
// the body already; the text takes the table's colour when it has one.
template <class Option>
Option Unhighlighted(const Option& option, const QColor& text) {
    Option copy = option;
    // The base style still paints its highlight and button background, but transparent, so the
    // skin's body below stays visible. Only the copy's palette changes, not the caller's option.
    copy.palette.setColor(QPalette::Highlight, Qt::transparent);
    copy.palette.setBrush(QPalette::Button, Qt::transparent);
    // The colour goes into three text roles, since the role read for the text depends on the base
    // style and the item's state. Without a table colour the roles stay as they were.
    if (text.isValid()) {
        copy.palette.setColor(QPalette::HighlightedText, text);
        copy.palette.setColor(QPalette::ButtonText, text);
        copy.palette.setColor(QPalette::WindowText, text);
    }
    return copy;
}

} // namespace

TSkinStyle::TSkinStyle(const TSkinManager& skins) : FSkins(skins) {}

// Fetched anew at each use, because SetSkin destroys the previous table; a reference must not be
// kept between paint calls.
const TSkinOptions& TSkinStyle::Table() const {
    return FSkins.CurrentOptions();
}

// A null painter counts as not painted, so callers take the same path as for an empty option.
bool TSkinStyle::Paint(QPainter* painter, const QRect& rect, TSkinComponent component,
                       TSkinState state) const {
    return painter && SkinPaint::PaintOption(*painter, rect, Table().Options(component, state));
}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if (option) {
        const bool hot = option->state & State_MouseOver;
        switch (element) {
        case PE_PanelButtonTool:
            if (Paint(painter, option->rect, C::ToolbarItem, ItemState(option, hot)))
                return;
            break;
        case PE_PanelButtonCommand:
            if (Paint(painter, option->rect, C::Button, ItemState(option, hot)))
                return;
            break;
        case PE_PanelMenu:
        case PE_FrameMenu:
            if (Paint(painter, option->rect, C::Popup, S::Normal))
                return;
            break;
        case PE_PanelStatusBar:
            if (Paint(painter, option->rect, C::StatusBar, S::Normal))
                return;
            break;
        case PE_PanelToolBar:
            if (Paint(painter, option->rect, C::Dock, S::Normal))
                return;
            break;
        case PE_PanelMenuBar:
            if (Paint(painter, option->rect, C::Dock, S::Normal))
                return;
            break;
        // The separator is a line one pixel thick, centred across the rectangle and two pixels
        // short of both ends. In a horizontal tool bar a 6 by 22 rectangle at the origin gives a
        // line at x 2, from y 2, 18 pixels high.
        case PE_IndicatorToolBarSeparator:
            if (Paint(painter,
                      option->state & State_Horizontal
                          ? QRect(option->rect.center().x(), option->rect.top() + 2, 1,
                                  option->rect.height() - 4)
                          : QRect(option->rect.left() + 2, option->rect.center().y(),
                                  option->rect.width() - 4, 1),
                      C::Separator, S::Normal))
                return;
            break;
        default:
            break;
        }
    }
    // Reached for a null option, an element without a case, or a component the skin leaves empty.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TSkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (option) {
        const bool enabled = option->state & State_Enabled;
        switch (element) {
        case CE_MenuItem:
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                const bool hot = item->state & State_Selected;
                if (item->menuItemType != QStyleOptionMenuItem::Separator && hot) {
                    // Only a selected entry gets here, so the state is HotTrack, or Disabled for a
                    // disabled entry. Other entries and separators are left to the base style.
                    const TSkinState state = SkinPaint::StateOf(enabled, false, false, true);
                    const TSkinOption& skin = Table().Options(C::MenuItem, state);
                    if (Paint(painter, item->rect, C::MenuItem, state)) {
                        // The copy keeps State_Selected, so the base style still treats the entry
                        // as selected and draws its text, icon and shortcut over the skin's body.
                        const QStyleOptionMenuItem plain = Unhighlighted(*item, skin.TextColor);
                        QProxyStyle::drawControl(element, &plain, painter, widget);
                        return;
                    }
                }
            }
            break;
        case CE_MenuBarItem:
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                const bool hot = item->state & State_Selected;
                const bool pushed = item->state & State_Sunken;
                const TSkinState state = SkinPaint::StateOf(enabled, pushed, false, hot);
                const TSkinOption& skin = Table().Options(C::MenuBarItem, state);
                // Normal and disabled titles need no body of their own and go to the base style
                // whole.
                if (state != S::Normal && state != S::Disabled) {
                    // The bar's own background first.
                    Paint(painter, item->rect, C::Dock, S::Normal);
                    if (Paint(painter, item->rect, C::MenuBarItem, state)) {
                        QStyleOptionMenuItem plain = Unhighlighted(*item, skin.TextColor);
                        // Unlike for menu entries, the state flags are cleared too, so that the
                        // base style draws a plain title and adds no selected or pressed look over
                        // the skin's body.
                        plain.state &= ~(State_Selected | State_Sunken);
                        QProxyStyle::drawControl(element, &plain, painter, widget);
                        return;
                    }
                }
            }
            break;
        case CE_MenuBarEmptyArea:
        case CE_ToolBar:
            if (Paint(painter, option->rect, C::Dock, S::Normal))
                return;
            break;
        case CE_Splitter:
            if (Paint(painter, option->rect, C::Splitter, S::Normal))
                return;
            break;
        case CE_TabBarTabShape:
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                const bool hot = tab->state & State_MouseOver;
                const bool checked = tab->state & State_Selected;
                // The selected tab counts as checked, so it is Checked, or CheckedAndHotTrack
                // under the mouse. Pressing a tab has no look of its own here.
                const TSkinState state = SkinPaint::StateOf(enabled, false, checked, hot);
                // A hot or selected tab tries its own option first. If that is empty, or the tab
                // is normal or disabled, TabBackground is tried before the base style.
                if (state != S::Normal && state != S::Disabled && Paint(painter, tab->rect, C::Tab, state))
                    return;
                if (Paint(painter, tab->rect, C::TabBackground, S::Normal))
                    return;
            }
            break;
        case CE_HeaderSection: {
            const bool hot = option->state & State_MouseOver;
            // The section's own state is tried first, then Normal. A skin that fills only the
            // Normal header option thus keeps its look when a section is hot, pressed or disabled,
            // instead of switching to the base style.
            if (Paint(painter, option->rect, C::Header,
                      SkinPaint::StateOf(enabled, option->state & State_Sunken, false, hot)))
                return;
            if (Paint(painter, option->rect, C::Header, S::Normal))
                return;
            break;
        }
        default:
            break;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
