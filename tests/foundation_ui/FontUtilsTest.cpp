#include "foundation/text/TTntStringList.h"
#include "foundation/ui/ovFontUtils.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A 'name' table: header, then records (platform, encoding, language, name
// id, and the string), strings stored after the records in UTF-16BE.
struct TNameRecord {
    int Platform, Encoding, Language, NameId;
    QString Text;
};

void Put16(QByteArray& data, int value) {
    data.append(char((value >> 8) & 0xFF));
    data.append(char(value & 0xFF));
}

QByteArray NameTable(const std::vector<TNameRecord>& records) {
    QByteArray strings;
    QByteArray table;
    Put16(table, 0);
    Put16(table, int(records.size()));
    Put16(table, 6 + 12 * int(records.size()));
    for (const auto& r : records) {
        Put16(table, r.Platform);
        Put16(table, r.Encoding);
        Put16(table, r.Language);
        Put16(table, r.NameId);
        Put16(table, int(r.Text.size() * 2));
        Put16(table, int(strings.size()));
        for (QChar c : r.Text)
            Put16(strings, c.unicode());
    }
    return table + strings;
}

QString Entry(const TTntStringList& list, int i) {
    const auto* data = dynamic_cast<const TFontData*>(list.Objects(i));
    QString s = list[i];
    if (data && !data->LocalName.isEmpty())
        s += QStringLiteral(" <") + data->LocalName + u'>';
    return s;
}

QStringList Entries(const TTntStringList& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << Entry(list, i);
    return out;
}

} // namespace

TEST(FontUtils, ListsFamiliesOnceUnderTheirEnglishNames) {
    const QString song = QString::fromUtf8("宋体");
    const QString gothic = QString::fromUtf8("ＭＳ ゴシック");
    const auto english = [&](const QString& face) {
        if (face == song)
            return QStringLiteral("SimSun");
        return QString(); // no English name in the font
    };
    TTntStringList list;
    FontUtils::BuildFontList(list,
                             {QStringLiteral("Arial"), QStringLiteral("arial"), song, u'@' + song, gothic,
                              QStringLiteral("Courier New"), QStringLiteral("@Courier New"), QStringLiteral("Zapf")},
                             english);
    EXPECT_EQ(Entries(list), QStringList({QStringLiteral("Arial"), QStringLiteral("Courier New"),
                                          QStringLiteral("Default"), QStringLiteral("SimSun <") + song + u'>',
                                          QStringLiteral("Zapf"), gothic}));
}

TEST(FontUtils, EnglishFamilyNameFromTheNameTable) {
    const QString full = QStringLiteral("Family Name");
    struct Case {
        const char* what;
        QByteArray table;
        QString expected;
    } cases[] = {
        {"US-English Windows family",
         NameTable({{1, 0, 0, 1, QStringLiteral("Mac")},
                    {3, 1, 1041, 1, QStringLiteral("Japanese")},
                    {3, 1, 1033, 4, QStringLiteral("Full name")},
                    {3, 10, 1033, 1, full}}),
         full},
        {"no such record", NameTable({{3, 1, 1041, 1, QStringLiteral("Japanese")}}), QString()},
        {"shorter than a header", QByteArray("\0\0", 2), QString()},
        {"records beyond the table", NameTable({{3, 1, 1033, 1, full}}).left(10), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontUtils::EnglishFamilyNameFromTable(c.table), c.expected) << c.what;

    // A string reaching past the end is skipped; a later good record counts.
    QByteArray damaged = NameTable({{3, 1, 1033, 1, QStringLiteral("Broken")}, {3, 1, 1033, 1, full}});
    damaged[6 + 11] = char(0x7F); // the first record's string offset
    EXPECT_EQ(FontUtils::EnglishFamilyNameFromTable(damaged), full);
}

TEST(FontUtils, ReadsTheNameTableOfAnInstalledFont) {
    EXPECT_EQ(FontUtils::EnglishFamilyName(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(FontUtils, TheFontListIsBuiltOnce) {
    const TTntStringList& first = FontUtils::GetFontNames();
    EXPECT_EQ(&first, &FontUtils::GetFontNames());
    EXPECT_GE(first.IndexOf(QStringLiteral("Default")), 0);
    EXPECT_GE(first.IndexOf(QStringLiteral("DejaVu Sans")), 0);
}
