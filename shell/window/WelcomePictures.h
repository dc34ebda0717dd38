#pragma once
// The welcome screen's own pictures, drawn in code: a sketch of each
// predefined layout it offers, its buttons, tab marker and close button, and
// the small pictures its descriptions name.

#include <QImage>

class QString;

namespace WelcomePictures {

// A sketch of the main window in the predefined layout (390 x 288).
QImage LayoutSketch(int layoutId);
// The background of a button (110 x 50) and the highlight laid over it.
QImage Button();
QImage ButtonHighlight();
// The marker drawn under the tab the mouse is over.
QImage TabMarker();
// The close button: 0 normal, 1 hot, 2 pushed (28 x 15).
QImage CloseButton(int state);
// A picture the descriptions name ("system-button", "caption-bible-view",
// "caption-book-view", "gear", "system-button-2", "books"); null for
// another name.
QImage Named(const QString& name);

} // namespace WelcomePictures
