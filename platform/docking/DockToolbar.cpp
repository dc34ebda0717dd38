/*
 * Gives toolbars a display mode for their buttons and reports when a toolbar reaches another area
 * or starts to float. Changes of mode, items or caption marks lead to ApplyDisplayMode, which sets
 * the style of the bar and then of each button. Move, resize, show and parent events lead to
 * CheckDockChange, which compares the present place with the last reported one. A variant holds a
 * menu bar as its content.
 */
#include "platform/docking/DockToolbar.h"

#include <QActionEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

namespace {

const char* const SelectiveCaptionProperty = "ovSelectiveCaption";

} // namespace

// Applied here because SetDisplayMode returns early when asked for the mode that is already the
// default.
TDockToolbar::TDockToolbar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
    ApplyDisplayMode();
}

TDockToolbar::~TDockToolbar() = default;

void TDockToolbar::SetDisplayMode(TToolbarDisplayMode mode) {
    if (mode == FDisplayMode)
        return;
    FDisplayMode = mode;
    ApplyDisplayMode();
}

Qt::ToolBarArea TDockToolbar::CurrentArea() const {
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (!window || isFloating())
        return Qt::NoToolBarArea;
    return window->toolBarArea(const_cast<TDockToolbar*>(this));
}

// The mark is a property of the action, not of a toolbar, so each TDockToolbar that holds the
// action is refreshed.
void TDockToolbar::SetSelectiveCaption(QAction* item, bool show) {
    if (!item)
        return;
    item->setProperty(SelectiveCaptionProperty, show);
    for (QObject* holder : item->associatedObjects())
        if (auto* bar = qobject_cast<TDockToolbar*>(holder))
            bar->ApplyDisplayMode();
}

bool TDockToolbar::SelectiveCaption(const QAction* item) {
    return item && item->property(SelectiveCaptionProperty).toBool();
}

// The base class goes first, so the checks see the toolbar's state after the event.
bool TDockToolbar::event(QEvent* event) {
    const bool result = QToolBar::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
        CheckDockChange();
        break;
    default:
        break;
    }
    return result;
}

// The base class creates the button of an added action, so the style can be applied only
// afterwards.
void TDockToolbar::actionEvent(QActionEvent* event) {
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)
        ApplyDisplayMode();
}

// Many of the events change nothing and are dropped here: placed at the top it reports once,
// dragging along the top reports nothing, floating reports NoToolBarArea with true.
void TDockToolbar::CheckDockChange() {
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (!window)
        return;
    const bool floating = isFloating();
    const Qt::ToolBarArea area = floating ? Qt::NoToolBarArea : window->toolBarArea(this);
    if (!floating && area == Qt::NoToolBarArea)
        return; // not placed yet
    if (FPlaced && area == FLastArea && floating == FLastFloating)
        return;
    // Recorded before the callback, so events the handler causes do not report the same change
    // again.
    FPlaced = true;
    FLastArea = area;
    FLastFloating = floating;
    if (OnDockChanging)
        OnDockChanging(*this, area, floating);
}

void TDockToolbar::ApplyDisplayMode() {
    Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
    if (FDisplayMode == TToolbarDisplayMode::tbdmImageAboveCaption)
        style = Qt::ToolButtonTextUnderIcon;
    // Must come before the loop, since the toolbar passes a changed style on to its buttons and
    // would overwrite the ones set singly.
    setToolButtonStyle(style);
    for (QAction* item : actions()) {
        auto* button = qobject_cast<QToolButton*>(widgetForAction(item));
        if (!button)
            continue;
        // An item without an image shows its caption in every mode.
        const bool caption = FDisplayMode == TToolbarDisplayMode::tbdmSelectiveCaption && SelectiveCaption(item);
        button->setToolButtonStyle(caption ? Qt::ToolButtonTextBesideIcon : style);
    }
}

TMenuBarToolbar::TMenuBarToolbar(const QString& title, QWidget* parent) : TDockToolbar(title, parent) {
    FMenuBar = new QMenuBar(this);
    // Keeps the menu inside this toolbar on platforms that would otherwise move it to the system's
    // menu bar.
    FMenuBar->setNativeMenuBar(false);
    addWidget(FMenuBar);
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
}
