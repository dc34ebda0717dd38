/*
 * Answers which modifier keys are down by calling a replaceable function kept behind a mutex, with
 * Qt's own query as the default.
 */
#include "store/KeyboardState.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <mutex>

namespace {

Qt::KeyboardModifiers ApplicationModifierKeys() {
    // Only a GUI application has a platform to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Qt::NoModifier;
    return QGuiApplication::queryKeyboardModifiers();
}

struct SourceHolder {
    std::mutex lock;
    TModifierKeysSource source = ApplicationModifierKeys;
};

SourceHolder& Holder() {
    static SourceHolder holder;
    return holder;
}

} // namespace

Qt::KeyboardModifiers QueryModifierKeys() {
    TModifierKeysSource source;
    {
        // The source is copied under the lock and called after its release, so a source that
        // itself calls SetModifierKeysSource does not deadlock.
        std::lock_guard guard(Holder().lock);
        source = Holder().source;
    }
    return source();
}

TModifierKeysSource SetModifierKeysSource(TModifierKeysSource source) {
    std::lock_guard guard(Holder().lock);
    TModifierKeysSource previous = std::move(Holder().source);
    Holder().source = source ? std::move(source) : TModifierKeysSource(ApplicationModifierKeys);
    return previous;
}
