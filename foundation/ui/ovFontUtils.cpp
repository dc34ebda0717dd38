/*
 * Builds the list of installed font families on first use and reads two font tables byte by byte:
 * 'name' for a US-English family name and 'cmap' for a symbol subtable. GetFontNames passes the
 * system's families and EnglishFamilyName to BuildFontList, which asks for an English name just
 * for faces that are not plain ASCII. The table readers work on raw bytes, which EnglishFamilyName
 * and IsSymbolFont obtain through QRawFont. The finished list stays in one static holder.
 */
#include "foundation/ui/ovFontUtils.h"

#include "foundation/text/TTntStringList.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QStringList>
#include <memory>

namespace FontUtils {

namespace {

const QString DefaultFace = QStringLiteral("Default");

// Font tables are big-endian: bytes 0x04 0x09 give 0x0409 = 1033. The quint8 casts keep a byte
// above 0x7F from being sign-extended where char is signed. The caller makes sure that at + 1 lies
// within the data.
quint16 BigEndian16(const QByteArray& data, qsizetype at) {
    return quint16((quint8(data[at]) << 8) | quint8(data[at + 1]));
}

std::unique_ptr<TTntStringList>& FontList() {
    static std::unique_ptr<TTntStringList> list;
    return list;
}

} // namespace

bool IsPlainAsciiName(const QString& name) {
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                        u == u' ' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

QString EnglishFamilyNameFromTable(const QByteArray& table) {
    if (table.size() < 6)
        return {};
    const int count = BigEndian16(table, 2);
    const qsizetype stringArea = BigEndian16(table, 4);
    for (int i = 0; i < count; ++i) {
        // The header takes 6 bytes and each record 12, so record 2 starts at 6 + 24 = 30.
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (record + 12 > table.size())
            break;
        const quint16 platform = BigEndian16(table, record);
        const quint16 language = BigEndian16(table, record + 4);
        const quint16 nameId = BigEndian16(table, record + 6);
        if (platform != 3 || nameId != 1 || language != 1033)
            continue;
        const qsizetype length = BigEndian16(table, record + 8);
        // The record's offset counts from the string area, not from the start of the table.
        const qsizetype start = stringArea + BigEndian16(table, record + 10);
        if (start + length > table.size())
            continue; // a damaged record: look further
        QString name;
        name.reserve(length / 2);
        // The string is big-endian UTF-16, two bytes to a unit; an odd last byte is dropped, so a
        // length of 5 gives two units.
        for (qsizetype at = start; at + 1 < start + length; at += 2)
            name.append(QChar(BigEndian16(table, at)));
        return name;
    }
    return {};
}

QString EnglishFamilyName(const QString& face) {
    const QRawFont raw = QRawFont::fromFont(QFont(face));
    if (!raw.isValid())
        return {};
    return EnglishFamilyNameFromTable(raw.fontTable("name"));
}

bool HasSymbolCmap(const QByteArray& table) {
    if (table.size() < 4)
        return false;
    const int count = BigEndian16(table, 2);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 4 + qsizetype(i) * 8;
        if (record + 8 > table.size())
            break;
        // The 32-bit offset is joined from two 16-bit halves. It is only checked to point into the
        // table; the subtable behind it is not read.
        const quint32 offset = (quint32(BigEndian16(table, record + 4)) << 16) | BigEndian16(table, record + 6);
        if (BigEndian16(table, record) == 3 && BigEndian16(table, record + 2) == 0 && offset < quint32(table.size()))
            return true;
    }
    return false;
}

bool IsSymbolFont(const QString& face) {
    // QFont falls back to another family for an unknown name.
    if (face.isEmpty() || !QFontDatabase::hasFamily(face))
        return false;
    const QRawFont raw = QRawFont::fromFont(QFont(face));
    return raw.isValid() && HasSymbolCmap(raw.fontTable("cmap"));
}

void BuildFontList(TTntStringList& list, const QStringList& faces,
                   const std::function<QString(const QString& face)>& englishName) {
    list.Clear();
    list.SetOwnsObjects(true);
    list.Add(DefaultFace);
    QHash<QString, QString> englishNames; // lives for this enumeration only
    for (QString face : faces) {
        auto data = std::make_unique<TFontData>();
        QString name = face;
        if (face.size() > 1 && face.startsWith(u'@'))
            name = face.mid(1);
        if (!IsPlainAsciiName(name)) {
            auto cached = englishNames.constFind(name);
            // Keyed without the "@", so a face and its "@" variant share one lookup. Empty results
            // are not kept and are asked for again.
            if (cached != englishNames.constEnd()) {
                name = *cached;
            } else {
                const QString english = englishName ? englishName(name) : QString();
                if (!english.isEmpty())
                    englishNames.insert(name, english);
                name = english;
            }
        }
        if (!name.isEmpty() && name.compare(face, Qt::CaseInsensitive) != 0) {
            data->LocalName = face;
            data->EnglishName = name;
            face = name;
        }
        // Only the last entry is compared, so equal names are dropped when they arrive one after
        // the other: "Arial" then "@Arial" leaves one "Arial". The skipped data is freed by its
        // unique_ptr.
        if (list.Count() > 0 && list[list.Count() - 1].compare(face, Qt::CaseInsensitive) == 0)
            continue; // the same family again (another character set, a vertical variant)
        list.AddObject(face, data.release());
    }
    // Sorted last, because the duplicate test above depends on the order in which the faces came.
    list.Sort();
}

const TTntStringList& GetFontNames() {
    auto& list = FontList();
    // BuildFontList adds "Default" even without any faces, so a list once built is not built again
    // unless it is emptied.
    if (!list || list->IsEmpty()) {
        list = std::make_unique<TTntStringList>();
        BuildFontList(*list, QFontDatabase::families(), EnglishFamilyName);
    }
    return *list;
}

} // namespace FontUtils
