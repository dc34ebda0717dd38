#include "bibleview/BibleViewSettings.h"

#include "foundation/ini/TTntMemIniFile.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every setting declared in the libraries of the Bible view (and below)
// has a key, and no two declarations share a section and a key.
TEST(BibleViewSettings, TheCatalogueHoldsEachKeyOnce) {
    QSet<QString> seen;
    for (const Config::TDeclaration& d : Config::Catalogue()) {
        EXPECT_FALSE(d.Key.isEmpty()) << d.Section.toStdString();
        const QString id = d.Section + u'\n' + d.Key;
        EXPECT_FALSE(seen.contains(id))
            << "declared twice: [" << d.Section.toStdString() << "] " << d.Key.toStdString();
        seen.insert(id);
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("%1\ndbv.lookup")));
}

// The keys made from a view's section and a name are those the view wrote
// before: the tab's colour by volume name, the look-up entries by number,
// the last named set by arrangement.
TEST(BibleViewSettings, MadeKeysKeepTheirStoredTexts) {
    using namespace BibleViewSettings;
    QTemporaryDir dir;
    TTntMemIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    const QString view = QStringLiteral("tlbx._bible_view_1");
    ini.WriteString(view, QStringLiteral("color.idx.kjv"), QStringLiteral("7"));
    ini.WriteString(view, QStringLiteral("dbv.lookup.mods.2"), QStringLiteral("kjv|dct"));
    ini.WriteString(view, QStringLiteral("dbv.parallel.last.set.ver"), QStringLiteral("Mine"));
    ini.WriteString(view, QStringLiteral("dbv.lookupoptions.checked.3"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("Bibles.Sets"), QStringLiteral("Mine._order_"), QStringLiteral("kjv,web"));

    EXPECT_EQ(Config::Read(ini, kViewTabColor.For(view, QStringLiteral("kjv"))), 7);
    EXPECT_EQ(Config::Read(ini, kViewTabColor.For(view, QStringLiteral("web"))), -1);
    EXPECT_EQ(Config::Read(ini, kViewLookupModules.For(view, QStringLiteral("2"))),
              QStringLiteral("kjv|dct"));
    EXPECT_EQ(Config::Read(ini, kViewParallelLastSet.For(view, QStringLiteral("ver"))),
              QStringLiteral("Mine"));
    EXPECT_FALSE(Config::Read(ini, kViewLookupOptionChecked.For(view, QStringLiteral("3"))));
    EXPECT_TRUE(Config::Read(ini, kViewLookupOptionChecked.For(view, QStringLiteral("4"))));
    EXPECT_EQ(Config::Read(ini, kBibleSetOrder.For(QStringLiteral("Mine"))), QStringLiteral("kjv,web"));
}

} // namespace
