#pragma once
// The screen's cursor table: program cursors registered under integer
// indexes (the panning cursors -50 to -60, the format painter's 58), looked
// up by index wherever a pointer is set. The table empties itself when the
// application object goes, so no cursor outlives it. GUI thread.

class QCursor;

void RegisterScreenCursor(int index, const QCursor& cursor);
void RemoveScreenCursor(int index);
bool HasScreenCursor(int index);
// The registered cursor; the arrow for an index without one.
QCursor ScreenCursor(int index);
