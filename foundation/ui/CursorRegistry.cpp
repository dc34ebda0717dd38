#include "foundation/ui/CursorRegistry.h"

#include <QCursor>
#include <map>

namespace {

// Never destroyed: a cursor made from a pixmap must not outlive the
// application object's platform, which is gone when statics are destroyed.
std::map<int, QCursor>& Cursors() {
    static auto* cursors = new std::map<int, QCursor>;
    return *cursors;
}

} // namespace

void RegisterScreenCursor(int index, const QCursor& cursor) { Cursors()[index] = cursor; }

bool HasScreenCursor(int index) { return Cursors().count(index) > 0; }

QCursor ScreenCursor(int index) {
    const auto found = Cursors().find(index);
    return found == Cursors().end() ? QCursor(Qt::ArrowCursor) : found->second;
}
