/*
 * Replaces only the family of the application's font, so its size and weight stay as they were.
 */
#include "foundation/ui/LanguageFont.h"

#include "foundation/lang/ovMessages.h"

#include <QApplication>
#include <QFont>

void ApplyLanguageFont() {
    const QString face = DefaultFontName();
    if (face.isEmpty())
        return;
    QFont font = QApplication::font();
    font.setFamily(face);
    QApplication::setFont(font);
}
