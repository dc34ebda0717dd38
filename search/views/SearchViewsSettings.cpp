/*
 * Resolves the query font on each call from the settings; an empty stored name gives Qt's
 * application font family.
 */
#include "search/views/SearchViewsSettings.h"

#include "foundation/lang/ovMessages.h"

#include <QFont>
#include <QGuiApplication>

namespace SearchViewsSettings {

QString ProgramQueryFont() {
    const QString name = Config::Read(kFontName, DefaultFontName());
    return name.isEmpty() ? QGuiApplication::font().family() : name;
}

} // namespace SearchViewsSettings
