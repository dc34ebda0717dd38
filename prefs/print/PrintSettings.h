#pragma once
// The settings of section "print" shared by the print preview and the page
// setup, and the page header and footer texts.

#include <QDateTime>
#include <QString>
#include <Qt>

class TTntCustomIniFile;

namespace PrintSettings {

inline QString Section() {
    return QStringLiteral("print");
}

// Header and footer texts are written as plain text. Older settings hold
// their UTF-8 bytes read as system-code-page text; such a value (non-ASCII
// characters that are all bytes of the code page and form valid UTF-8) is
// read back as the text it stood for.
QString DecodeStoredText(const QString& stored);
QString ReadText(TTntCustomIniFile& ini, const QString& key, const QString& defaultValue);
void WriteText(TTntCustomIniFile& ini, const QString& key, const QString& text);

// "%p" page, "%P" page count, "%d" short date, "%t" long time, every
// occurrence, case-sensitive, in that order.
QString ExpandPlaceholders(QString text, int page, int pageCount, const QDateTime& now);
// Stored position: 0 left, 1 centre, anything else right.
Qt::Alignment HorizontalAlignment(int position);

} // namespace PrintSettings
