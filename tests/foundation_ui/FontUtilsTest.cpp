/*
 * Checks how font families get their English names, how the font list is built from them and how
 * symbol fonts are recognised. Hand-made name and cmap tables feed the parsers good and damaged
 * bytes, while MakeTestFont supplies whole fonts that are loaded into Qt's font database for the
 * same lookups. Entry and Entries flatten a list and its TFontData objects into strings that
 * compare in one step. The loaded fonts are not removed, so later tests in the same process still
 * see them. DejaVu Sans has to be installed.
 */
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/ovFontUtils.h"
#include "tests/foundation_ui/TestFont.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>
#include <array>
#include <gtest/gtest.h>

namespace {

// Adds the local name in angle brackets if the entry has one, as in "SimSun <宋体>". An entry with
// another object, or with none, shows its name alone.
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
    // The name lookup is passed in as a function, so none of these fonts need be installed. An
    // empty answer leaves a family under its own name, as happens to the gothic one.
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
    // Eight families shrink to five: "arial" repeats "Arial" and the two names with "@" are left
    // out. The list adds "Default" and sorts SimSun by its English name.
    EXPECT_EQ(Entries(list), QStringList({QStringLiteral("Arial"), QStringLiteral("Courier New"),
                                          QStringLiteral("Default"), QStringLiteral("SimSun <") + song + u'>',
                                          QStringLiteral("Zapf"), gothic}));
}

// A record is platform, encoding, language, name id and text. Wanted is platform 3 (Windows),
// language 1033 (US English) and id 1 (family); the Mac, Japanese and full-name records in the
// first case must be passed over.
TEST(FontUtils, EnglishFamilyNameFromTheNameTable) {
    const QString full = QStringLiteral("Family Name");
    struct Case {
        const char* what;
        // Cut tables have to give an empty name. The header takes 6 bytes and a record 12, so
        // left(10) ends inside the first record, and chopped(2) takes one UTF-16 unit off the
        // text.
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
        {"string beyond the table", NameTable({{3, 1, 1033, 1, full}}).chopped(2), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontUtils::EnglishFamilyNameFromTable(c.table), c.expected) << c.what;

    // A string reaching past the end is skipped; a later good record counts.
    QByteArray damaged = NameTable({{3, 1, 1033, 1, QStringLiteral("Broken")}, {3, 1, 1033, 1, full}});
    // The offset fills bytes 10 and 11 of a record, high byte first. A low byte of 0x7F points 127
    // bytes into the texts, past the end of this short table.
    damaged[6 + 11] = char(0x7F); // the first record's string offset
    EXPECT_EQ(FontUtils::EnglishFamilyNameFromTable(damaged), full);
}

TEST(FontUtils, AFamilyWithANonAsciiNameIsListedUnderItsEnglishName) {
    const QString local = QString::fromUtf8("\xE5\xA5\xA5\xE5\x87\xA1\xE6\x89\x98\xE9\xBB\x91\xE4\xBD\x93");
    const QString english = QStringLiteral("Orvanto Test Sans");
    // Each entry is language, name id and text. Id 1 is the family and id 2 the style; 2052 is
    // simplified Chinese.
    const int id = QFontDatabase::addApplicationFontFromData(MakeTestFont({
        {1033, 1, english},
        {1033, 2, QStringLiteral("Regular")},
        {2052, 1, local},
        {2052, 2, QString::fromUtf8("\xE5\xB8\xB8\xE8\xA7\x84")},
    }));
    ASSERT_GE(id, 0) << "the test font is a font";
    // If Qt listed the family under its English name, the lookup below would have nothing to
    // translate.
    ASSERT_TRUE(QFontDatabase::hasFamily(local)) << "the desktop knows the family by its local name";

    EXPECT_EQ(FontUtils::EnglishFamilyName(local), english);
    TTntStringList list;
    FontUtils::BuildFontList(list, {local, u'@' + local, QStringLiteral("DejaVu Sans")}, FontUtils::EnglishFamilyName);
    EXPECT_EQ(Entries(list), QStringList({QStringLiteral("Default"), QStringLiteral("DejaVu Sans"),
                                          english + QStringLiteral(" <") + local + u'>'}));
    // The desktop's own family list yields it too (built here: the program's
    // list is built once, maybe before this font was added).
    TTntStringList desktop;
    FontUtils::BuildFontList(desktop, QFontDatabase::families(), FontUtils::EnglishFamilyName);
    EXPECT_GE(desktop.IndexOf(english), 0);
}

TEST(FontUtils, SymbolFontsHaveAWindowsSymbolCmap) {
    const QString symbols = QStringLiteral("Orvanto Test Symbols");
    ASSERT_GE(QFontDatabase::addApplicationFontFromData(MakeTestFont({{1033, 1, symbols}}, true)), 0);
    ASSERT_GE(QFontDatabase::addApplicationFontFromData(MakeTestFont({{1033, 1, QStringLiteral("Orvanto Plain")}})),
              0);
    EXPECT_TRUE(FontUtils::IsSymbolFont(symbols));
    EXPECT_TRUE(FontUtils::IsSymbolFont(symbols.toUpper()));
    // Unknown and empty names must give false, although Qt would pick a substitute font for them.
    for (const char* face : {"Orvanto Plain", "DejaVu Sans", "No Such Font At All", ""})
        EXPECT_FALSE(FontUtils::IsSymbolFont(QString::fromUtf8(face))) << face;

    // cmap: version, count, then (platform, encoding, offset) records.
    const auto cmap = [](std::vector<std::array<int, 3>> records, int extra) -> QByteArray {
        QByteArray table;
        TestFontDetail::Put16(table, 0);
        TestFontDetail::Put16(table, int(records.size()));
        for (const auto& r : records) {
            TestFontDetail::Put16(table, r[0]);
            TestFontDetail::Put16(table, r[1]);
            TestFontDetail::Put32(table, std::uint32_t(r[2]));
        }
        return table + QByteArray(extra, '\0');
    };
    // Platform 3 with encoding 0 marks a symbol font, and it counts in any position. Two records
    // end at 4 + 2 * 8 = 20, so offset 20 points at the extra bytes.
    EXPECT_TRUE(FontUtils::HasSymbolCmap(cmap({{3, 1, 20}, {3, 0, 20}}, 8)));
    // Encoding 0 of platform 1 is no symbol table; both numbers have to fit.
    EXPECT_FALSE(FontUtils::HasSymbolCmap(cmap({{3, 1, 12}, {1, 0, 12}}, 8)));
    EXPECT_FALSE(FontUtils::HasSymbolCmap(cmap({{3, 0, 5000}}, 8))) << "a subtable beyond the table";
    // The second record takes bytes 12 to 19, so a cut at 14 leaves the symbol record incomplete.
    EXPECT_FALSE(FontUtils::HasSymbolCmap(cmap({{3, 1, 20}, {3, 0, 20}}, 0).left(14))) << "records beyond it";
    EXPECT_FALSE(FontUtils::HasSymbolCmap(QByteArray("\0", 1)));
}

TEST(FontUtils, ReadsTheNameTableOfAnInstalledFont) {
    EXPECT_EQ(FontUtils::EnglishFamilyName(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(FontUtils, TheFontListIsBuiltOnce) {
    const TTntStringList& first = FontUtils::GetFontNames();
    // Equal addresses show that one list object is kept and handed out again, not rebuilt for each
    // call.
    EXPECT_EQ(&first, &FontUtils::GetFontNames());
    EXPECT_GE(first.IndexOf(QStringLiteral("Default")), 0);
    EXPECT_GE(first.IndexOf(QStringLiteral("DejaVu Sans")), 0);
}
