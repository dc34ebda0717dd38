/*
 * Sorts the input that arrives while a job runs events: Esc goes into a flag, other input for the
 * watched window is cloned into a queue, and the destructor posts that queue back. The filter sees
 * input only when events run, so a job calls ProcessEvents before it asks EscPressed.
 */
#include "foundation/ui/EscWatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool IsHeldInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool IsKeyInput(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

} // namespace

TEscWatch::TEscWatch(QWidget* widget) : FWindow(widget ? widget->window() : nullptr) {
    qApp->installEventFilter(this);
}

TEscWatch::~TEscWatch() {
    // A receiver deleted meanwhile reads as null and its event is freed with the queue; otherwise
    // release gives the event to Qt, which deletes it after delivery.
    qApp->removeEventFilter(this);
    // Handed on as they came: posted, so they run after the job returns.
    for (auto& [receiver, event] : FHeld)
        if (receiver && !(FDropKeys && IsKeyInput(event->type())))
            QCoreApplication::postEvent(receiver, event.release());
}

bool TEscWatch::EscPressed() {
    return std::exchange(FEsc, false);
}

void TEscWatch::ProcessEvents() {
    QCoreApplication::processEvents();
}

void TEscWatch::DropHeldKeys() {
    // The flag keeps out later keys, the erase removes those already held; mouse input stays
    // queued.
    FDropKeys = true;
    std::erase_if(FHeld, [](const auto& held) { return IsKeyInput(held.second->type()); });
}

bool TEscWatch::eventFilter(QObject* watched, QEvent* event) {
    if (!event->spontaneous() || !IsHeldInput(event->type()))
        return false;
    // A widget's input reaches the application through its window first and
    // then the widget itself; one copy is enough, held for the widget.
    if (!watched->isWidgetType() || !FWindow || static_cast<QWidget*>(watched)->window() != FWindow)
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        FEsc = true;
        return true;
    }
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    if (!(FDropKeys && IsKeyInput(event->type())))
        FHeld.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    // Also true for a dropped key: it is swallowed, not passed on to the widget.
    return true;
}
