// The key table of a Bible view's display settings: what a section without
// the keys shows, how integers, colours and lists read and write.

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleOptionKeys.h"
#include "bibleview/BibleViewOptions.h"
#include "foundation/ini/TTntMemIniFile.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace BibleOptionKeys;

namespace {

// Checks the table of a Bible view's option keys against an ini file in a temporary directory. The
// tests store text and read typed values through a table row, or write typed values and look at
// the text that results. A row supplies the key, the page and control it belongs to and two
// defaults, one for the dialog and one for the renderer. The list helpers are tried on their own
// first and then through a row.
const QString View = QStringLiteral("tlbx._bible_view_1");

class OptionKeys : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TTntMemIniFile Ini{Dir.filePath(QStringLiteral("config.ini"))};

    // Looks the row up by its key and reads it from the section. A key without a row records a
    // failure and gives an invalid QVariant, so a misspelt key is reported by name and null is not
    // dereferenced.
    QVariant ReadKey(const char* key, const QString& section = View) {
        const TOptionKey* row = FindKey(QLatin1String(key));
        EXPECT_TRUE(row) << key;
        return row ? Read(Ini, section, *row) : QVariant();
    }
};

TEST_F(OptionKeys, EachKeyAndControlOnce) {
    QSet<QString> keys, controls;
    for (const TOptionKey& key : Keys()) {
        EXPECT_FALSE(keys.contains(KeyOf(key))) << KeyOf(key).toStdString();
        EXPECT_FALSE(controls.contains(QLatin1String(key.Control))) << key.Control;
        keys.insert(KeyOf(key));
        controls.insert(QLatin1String(key.Control));
        EXPECT_GE(key.Page, 0);
        EXPECT_LT(key.Page, PageCount);
    }
    // The count belongs to the table: adding or removing a row means changing it here.
    EXPECT_EQ(keys.size(), 103);
}

// A section without any key shows the dialog's defaults: what the view
// reads without the keys, apart from the dictionaries' marker that matches
// no module.
TEST_F(OptionKeys, AnEmptySectionShowsTheDialogDefaults) {
    // An invalid Renderer value means that only the dialog's default is compared, as for the
    // active verse's colour.
    struct Case {
        const char* Key;
        QVariant Dialog;
        QVariant Renderer;
    };
    // The Strong's dictionary is the case where the defaults differ: "/=/" for the dialog,
    // "[strong]" for the renderer.
    const Case cases[] = {
        {"dbv.def.header.color", 12483649, 12483649},
        {"dbv.def.font.color", -16777208, -16777208},
        {"dbv.active.verse.color", 8882567, QVariant()},
        {"dbv.paragraph.mode", false, false},
        {"dbv.strongs", false, false},
        {"dbv.morph", false, false},
        {"dbv.strongs.instead.text", QStringLiteral("s"), QStringLiteral("s")},
        {"dbv.strongs.dct", QStringLiteral("/=/"), QStringLiteral("[strong]")},
        {"dbv.inline.cmts.lighten", true, true},
        {"dbv.inline.cmts.lightenper", 2, 2},
        {"dbv.inline.cmts.backcolor.title", 16776434, 16776434},
        {"dbv.inline.cmts.indent", QStringLiteral("25"), QStringLiteral("25")},
        {"dbv.lookup.delay", QStringLiteral("300"), QStringLiteral("300")},
        {"dbv.lookupoptions.order", QStringLiteral("1234"), QStringLiteral("1234")},
        {"dbv.cmt.links.popup", 2, 2},
        {"dbv.xrefs.back.pattern", QStringLiteral("[%s]"), QStringLiteral("[%s]")},
        {"dbv.cmt.links.list", QStringList(), QStringList()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(ReadKey(c.Key), c.Dialog);
        if (c.Renderer.isValid()) {
            EXPECT_EQ(RendererDefault(*FindKey(QLatin1String(c.Key))), c.Renderer);
        }
    }
    EXPECT_EQ(ReadKey("dbv.def.back.color").toInt(), int(DefaultWindowColor()));
    EXPECT_FALSE(ReadKey("font.name").toString().isEmpty());
    for (const TOptionKey& key : Keys()) {
        // Rows marked AlsoGeneral may have two different defaults. For the others they must agree,
        // or pressing OK on an untouched page would change what the view shows.
        if (!key.AlsoGeneral) {
            EXPECT_EQ(DialogDefault(key), RendererDefault(key)) << KeyOf(key).toStdString();
        }
    }
}

TEST_F(OptionKeys, NoSectionIsTheGeneralOne) {
    Ini.WriteString(QStringLiteral("general"), QStringLiteral("dbv.woj"), QStringLiteral("0"));
    // An empty section name reads "general". A named section does not fall back on it: the view
    // still shows its default, true, although "general" holds 0.
    EXPECT_FALSE(ReadKey("dbv.woj", QString()).toBool());
    EXPECT_TRUE(ReadKey("dbv.woj").toBool());
}

TEST_F(OptionKeys, IntegersAndColoursReadHexadecimalAndSystemColours) {
    Ini.WriteString(View, QStringLiteral("dbv.woj.color"), QStringLiteral("0x0000FF"));
    Ini.WriteString(View, QStringLiteral("dbv.footnotes.pos"), QStringLiteral("0x3"));
    Ini.WriteString(View, QStringLiteral("dbv.def.font.color"), QStringLiteral("-16777208"));
    EXPECT_EQ(ReadKey("dbv.woj.color").toInt(), 255);
    EXPECT_EQ(ReadKey("dbv.footnotes.pos").toInt(), 3);
    // As a 32-bit pattern -16777208 is 0xFF000008: the high byte marks a system colour and the low
    // byte, 8, is the index COLOR_WINDOWTEXT. White, 0x00FFFFFF, has no such mark.
    const TColor font = ReadKey("dbv.def.font.color").toInt();
    EXPECT_TRUE(IsSystemColor(font));
    EXPECT_EQ(SystemColorIndex(font), COLOR_WINDOWTEXT);
    EXPECT_FALSE(IsSystemColor(RGB(255, 255, 255)));

    // Writing gives signed decimal text for a colour, also a system one, and 0 for false.
    Write(Ini, View, *FindKey(QStringLiteral("dbv.def.font.color")), int(StoredWindowTextColor));
    EXPECT_EQ(Ini.ReadString(View, QStringLiteral("dbv.def.font.color"), {}), QStringLiteral("-16777208"));
    Write(Ini, View, *FindKey(QStringLiteral("dbv.woj")), false);
    EXPECT_EQ(Ini.ReadString(View, QStringLiteral("dbv.woj"), {}), QStringLiteral("0"));
}

TEST_F(OptionKeys, BarAndCommaLists) {
    // Quotes around an item are dropped in reading, and an empty string gives no items, not one
    // empty item.
    EXPECT_EQ(SplitBarList(QStringLiteral("kjv|\"web\"|asv")),
              (QStringList{QStringLiteral("kjv"), QStringLiteral("web"), QStringLiteral("asv")}));
    EXPECT_TRUE(SplitBarList(QString()).isEmpty());
    EXPECT_EQ(JoinBarList({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a|b"));

    const QStringList ids{QStringLiteral("mhc"), QStringLiteral("with blank"), QStringLiteral("a,b")};
    const QString text = JoinCommaList(ids);
    // Only the items with a blank or a comma are quoted; without the quotes "a,b" would come back
    // as two items.
    EXPECT_EQ(text, QStringLiteral("mhc,\"with blank\",\"a,b\""));
    EXPECT_EQ(SplitCommaList(text), ids);

    const TOptionKey& list = *FindKey(QStringLiteral("dbv.inline.cmts.list"));
    Write(Ini, View, list, ids);
    EXPECT_EQ(Read(Ini, View, list).toStringList(), ids);
}

// The view's option actions and the renderer's loader read the same
// declarations the table holds.
TEST_F(OptionKeys, TheViewsOptionsAreRowsOfTheTable) {
    // The row is found from the setting object itself, not from its key text.
    for (const BibleViewOptions::TSimpleOption& option : BibleViewOptions::SimpleOptions()) {
        const TOptionKey* row = FindSetting(*option.Setting);
        ASSERT_TRUE(row) << option.Action;
        EXPECT_EQ(RendererDefault(*row).toBool(), option.Setting->Default());
    }
    const TOptionKey* numbered = FindKey(QStringLiteral("dbv.lookup.mods.%2"));
    ASSERT_TRUE(numbered);
    // The last argument takes the place of "%2" in the key, so "2" writes dbv.lookup.mods.2.
    Write(Ini, View, *numbered, QStringLiteral("_all_volumes_|dct"), QStringLiteral("2"));
    EXPECT_EQ(Ini.ReadString(View, QStringLiteral("dbv.lookup.mods.2"), {}),
              QStringLiteral("_all_volumes_|dct"));
}

} // namespace
