/*
 * Builds the typed reads and writes of an INI file on the abstract ReadString and WriteString, so
 * each value is stored as text and converted on the way. Reads of numbers, dates and times fall
 * back to the caller's default when the text is missing or does not convert. The section checks
 * and CopyIniSection rest on the abstract section methods in the same way, which lets them work
 * across different subclasses.
 */
#include "foundation/ini/TTntCustomIniFile.h"

#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"

#include <QIODevice>
#include <limits>

namespace {

// Asks for the text with an empty default, so a missing key and an empty value look the same. Only
// EConvertError leads to the default; other exceptions reach the caller.
template <typename Convert>
TDateTime ReadConverted(TTntCustomIniFile& ini, const QString& section, const QString& ident, TDateTime defaultValue,
                        Convert convert) {
    const QString text = ini.ReadString(section, ident, QString());
    if (text.isEmpty())
        return defaultValue;
    try {
        return convert(text);
    } catch (const EConvertError&) {
        return defaultValue;
    }
}

} // namespace

// Leaves value untouched when it returns false. A bare "0x" is too short for the hexadecimal
// branch and fails as decimal, and a lone "$" fails for having no digits.
bool TryIniStrToInt(const QString& text, int& value) {
    QStringView s(text);
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))
        s = s.mid(2);
    else if (!s.isEmpty() && s[0] == u'$')
        s = s.mid(1);
    else {
        bool ok = false;
        const int v = s.toInt(&ok, 10);
        if (ok)
            value = v;
        return ok;
    }
    // Hexadecimal fills 32 bits, so "FFFFFFFF" reads as -1.
    if (s.isEmpty() || s.size() > 8)
        return false;
    uint32_t v = 0;
    for (const QChar c : s) {
        const int digit = HexDigitValue(c.unicode());
        if (digit < 0)
            return false;
        // "0x1F" gives 1, then 1 * 16 + 15 = 31. The limit of eight digits keeps this within 32
        // bits.
        v = v * 16 + uint32_t(digit);
    }
    value = int(v);
    return true;
}

int TTntCustomIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) {
    // Needs no initial value, as it is read only after TryIniStrToInt has returned true and set
    // it.
    int value;
    return TryIniStrToInt(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

void TTntCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
    WriteString(section, ident, QString::number(value));
}

bool TTntCustomIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) {
    // Words such as "true" or "yes" are not numbers and therefore give the default, not true.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TTntCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TTntCustomIniFile::ReadBinaryStream(const QString& section, const QString& ident, QIODevice& stream) {
    const QString text = ReadString(section, ident, QString());
    if (text.isEmpty())
        return 0;
    // Decoding stops at the first pair that is not hexadecimal; the rest of
    // the bytes stay zero.
    QByteArray bytes(text.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = HexDigitValue(text[2 * i].unicode()), lo = HexDigitValue(text[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            break;
        bytes[i] = char(hi * 16 + lo);
    }
    // The position is put back after writing so that the caller can read the bytes at once.
    const qint64 start = stream.pos();
    if (stream.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("Stream write error"));
    stream.seek(start);
    return int(bytes.size());
}

void TTntCustomIniFile::WriteBinaryStream(const QString& section, const QString& ident, QIODevice& stream) {
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    // Leaves the device at its end, unlike ReadBinaryStream, which restores the position.
    const QByteArray bytes = stream.readAll();
    QString text;
    text.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        // Where char is signed, a byte above 127 would give a negative table index. As unsigned,
        // AF splits into 10 and 15 and is written as "AF".
        const auto c = static_cast<unsigned char>(ch);
        text += QChar(Hex[c >> 4]);
        text += QChar(Hex[c & 15]);
    }
    WriteString(section, ident, text);
}

TDateTime TTntCustomIniFile::ReadDate(const QString& section, const QString& ident, TDateTime defaultValue) {
    return ReadConverted(*this, section, ident, defaultValue, StrToDate);
}

TDateTime TTntCustomIniFile::ReadDateTime(const QString& section, const QString& ident, TDateTime defaultValue) {
    return ReadConverted(*this, section, ident, defaultValue, StrToDateTime);
}

double TTntCustomIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) {
    return ReadConverted(*this, section, ident, defaultValue, StrToFloat);
}

TDateTime TTntCustomIniFile::ReadTime(const QString& section, const QString& ident, TDateTime defaultValue) {
    return ReadConverted(*this, section, ident, defaultValue, StrToTime);
}

void TTntCustomIniFile::WriteDate(const QString& section, const QString& ident, TDateTime value) {
    // The text has to be in a form StrToDate accepts, or ReadDate will answer its default. The
    // other date and time pairs depend on each other likewise.
    WriteString(section, ident, DateToStr(value));
}

void TTntCustomIniFile::WriteDateTime(const QString& section, const QString& ident, TDateTime value) {
    WriteString(section, ident, DateTimeToStr(value));
}

void TTntCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

void TTntCustomIniFile::WriteTime(const QString& section, const QString& ident, TDateTime value) {
    WriteString(section, ident, TimeToStr(value));
}

bool TTntCustomIniFile::SectionExists(const QString& section) {
    TTntStringList names;
    ReadSection(section, names);
    return names.Count() > 0;
}

bool TTntCustomIniFile::ValueExists(const QString& section, const QString& ident) {
    TTntStringList names;
    // Lists the whole section for each call, so testing many keys this way repeats that work.
    ReadSection(section, names);
    for (int i = 0; i < names.Count(); ++i)
        if (names[i].compare(ident, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace GlobalUtils {

void CopyIniSection(TTntCustomIniFile& target, const QString& sourceSection, TTntCustomIniFile* source,
                    const QString& targetSection) {
    if (!source)
        source = &target;
    if (source == &target && sourceSection.compare(targetSection, Qt::CaseInsensitive) == 0)
        return;
    // Without this check a missing source would still erase the target section.
    if (!source->SectionExists(sourceSection))
        return;
    TTntStringList lines;
    // The lines are collected before anything is erased, so the copy works from its own list.
    source->ReadSectionValues(sourceSection, lines);
    if (target.SectionExists(targetSection))
        target.EraseSection(targetSection);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString name = lines.Names(i);
        // Lines without a name cannot be written as a key and are left out of the copy.
        if (!name.isEmpty())
            target.WriteString(targetSection, name, lines.ValueFromIndex(i));
    }
}

} // namespace GlobalUtils
