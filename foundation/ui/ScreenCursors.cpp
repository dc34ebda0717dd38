/*
 * Holds a process-wide map from index to cursor, made at first use and emptied by a routine that
 * Qt runs as the application object is destroyed.
 */
#include "foundation/ui/ScreenCursors.h"

#include <QCoreApplication>
#include <QCursor>
#include <map>

namespace {

std::map<int, QCursor>& Cursors() {
    static std::map<int, QCursor> cursors;
    return cursors;
}

bool cleanupAdded = false;

void ClearCursors() {
    Cursors().clear();
    // Reset because Qt runs an added routine once: a later application object needs it added
    // again.
    cleanupAdded = false;
}

} // namespace

void RegisterScreenCursor(int index, const QCursor& cursor) {
    if (!cleanupAdded) {
        qAddPostRoutine(ClearCursors);
        cleanupAdded = true;
    }
    Cursors()[index] = cursor;
}

void RemoveScreenCursor(int index) {
    Cursors().erase(index);
}

bool HasScreenCursor(int index) {
    return Cursors().count(index) != 0;
}

QCursor ScreenCursor(int index) {
    auto it = Cursors().find(index);
    return it != Cursors().end() ? it->second : QCursor(Qt::ArrowCursor);
}
