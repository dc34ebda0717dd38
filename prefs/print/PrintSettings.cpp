/*
 * Reads, writes and expands the print settings that hold text, and maps a stored position to an
 * alignment. Both ReadText overloads pass what Config::Read yields, a default included, through
 * DecodeStoredText, while WriteText stores the text unchanged.
 */
#include "prefs/print/PrintSettings.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/text/TextUtils.h"

#include <QLocale>
#include <QUtf8StringView>

namespace PrintSettings {

QString DecodeStoredText(const QString& stored) {
    bool nonAscii = false;
    std::string bytes;
    bytes.reserve(size_t(stored.size()));
    // Rebuilds the byte string the characters came from. With code page 1252, a stored "Ã¼" gives
    // the bytes C3 BC, which are valid UTF-8 and return as "ü"; a plain "ü" gives the single byte
    // FC, which is not, and stays as it is.
    for (const QChar c : stored) {
        if (c.unicode() < 0x80) {
            bytes.push_back(char(c.unicode()));
            continue;
        }
        nonAscii = true;
        const int byte = GlobalUtils::WideCharToCodePageByte(c.unicode(), CP_ACP);
        if (byte < 0x80)
            return stored; // not a byte of the code page: plain text
        bytes.push_back(char(byte));
    }
    // Pure ASCII reads the same either way, so it is returned without decoding.
    if (!nonAscii || !QUtf8StringView(bytes).isValidUtf8())
        return stored;
    return QString::fromUtf8(bytes);
}

QString ReadText(TTntCustomIniFile& ini, const Config::TString& setting) {
    return DecodeStoredText(Config::Read(ini, setting));
}

QString ReadText(TTntCustomIniFile& ini, const Config::TString& setting, const QString& defaultValue) {
    return DecodeStoredText(Config::Read(ini, setting, defaultValue));
}

void WriteText(TTntCustomIniFile& ini, const Config::TString& setting, const QString& text) {
    Config::Write(ini, setting, text);
}

QString ExpandPlaceholders(QString text, int page, int pageCount, const QDateTime& now) {
    const QLocale locale;
    text.replace(QStringLiteral("%p"), QString::number(page), Qt::CaseSensitive);
    text.replace(QStringLiteral("%P"), QString::number(pageCount), Qt::CaseSensitive);
    text.replace(QStringLiteral("%d"), locale.toString(now.date(), QLocale::ShortFormat), Qt::CaseSensitive);
    text.replace(QStringLiteral("%t"), locale.toString(now.time(), QLocale::LongFormat), Qt::CaseSensitive);
    return text;
}

Qt::Alignment HorizontalAlignment(int position) {
    switch (position) {
    case 0:
        return Qt::AlignLeft;
    case 1:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignRight;
    }
}

} // namespace PrintSettings
