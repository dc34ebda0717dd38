#pragma once
// The program's screen cursors by number: a cursor registered under an
// index serves every widget that asks for that index (the grab hands, the
// drag-add cursor, the format painter). GUI thread only.

class QCursor;

void RegisterScreenCursor(int index, const QCursor& cursor);
bool HasScreenCursor(int index);
// The cursor registered under the index, else the arrow.
QCursor ScreenCursor(int index);
