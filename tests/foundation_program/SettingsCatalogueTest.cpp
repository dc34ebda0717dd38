/*
 * Checks typed settings declared as constants: each holds a section, a key and a default, and the
 * catalogue lists it with its kind. The constants at namespace scope are built before the tests
 * run, so the first test finds them listed without reading or writing any of them. The second
 * passes the same constants to reads and writes on a temporary ini object, and the last uses the
 * calls that take no ini object.
 */
#include "foundation/program/Settings.h"
#include "foundation/ini/TTntMemIniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const Config::TBool kCatalogueBool{"test.catalogue", "flag", true};
const Config::TInt kCatalogueInt{"test.catalogue", "count", 7};
const Config::TString kCatalogueText{"test.catalogue", "name", QStringLiteral("none")};
const Config::TFloat kCatalogueFloat{"test.catalogue", "ratio", 0.5};
// The placeholders are numbered across both texts: the first argument of For goes into the
// section, the second into the key.
const Config::TIntPattern kCatalogueView{"test.view.%1", "width.%2", 100};

// All four properties must match, so a setting listed under the wrong kind or pattern flag counts
// as missing.
bool Declared(const QString& section, const QString& key, Config::TKind kind, bool pattern) {
    for (const Config::TDeclaration& d : Config::Catalogue())
        if (d.Section == section && d.Key == key && d.Kind == kind && d.Pattern == pattern)
            return true;
    return false;
}

TEST(SettingsCatalogue, DeclarationsAreListedPatternMadeSettingsAreNot) {
    const size_t before = Config::Catalogue().size();
    // The argument holds a placeholder itself: filling the section in two passes would turn "a%2"
    // into "ab", while one pass keeps it.
    const Config::TSetting<int> made = kCatalogueView.For(QStringLiteral("a%2"), QStringLiteral("b"));
    EXPECT_EQ(Config::Catalogue().size(), before);
    EXPECT_EQ(made.Section(), QStringLiteral("test.view.a%2"));
    EXPECT_EQ(made.Key(), QStringLiteral("width.b"));
    EXPECT_EQ(made.Default(), 100);
    EXPECT_EQ(kCatalogueView.For(QStringLiteral("x")).Section(), QStringLiteral("test.view.x"));

    using K = Config::TKind;
    EXPECT_TRUE(Declared(QStringLiteral("test.catalogue"), QStringLiteral("flag"), K::Bool, false));
    EXPECT_TRUE(Declared(QStringLiteral("test.catalogue"), QStringLiteral("count"), K::Integer, false));
    EXPECT_TRUE(Declared(QStringLiteral("test.catalogue"), QStringLiteral("name"), K::String, false));
    EXPECT_TRUE(Declared(QStringLiteral("test.catalogue"), QStringLiteral("ratio"), K::Float, false));
    EXPECT_TRUE(Declared(QStringLiteral("test.view.%1"), QStringLiteral("width.%2"), K::Integer, true));
}

// The texts written are the ini object's own: a file written by direct
// calls reads back the same through the catalogue and the other way round.
TEST(SettingsCatalogue, ReadsAndWritesTheIniObjectsTexts) {
    QTemporaryDir dir;
    TTntMemIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    EXPECT_TRUE(Config::Read(ini, kCatalogueBool));
    EXPECT_EQ(Config::Read(ini, kCatalogueInt), 7);
    // The key is still absent, so the caller's default 9 takes the place of the declared 7.
    EXPECT_EQ(Config::Read(ini, kCatalogueInt, 9), 9);
    EXPECT_EQ(Config::Read(ini, kCatalogueText), QStringLiteral("none"));
    EXPECT_FALSE(Config::Exists(ini, kCatalogueInt));

    Config::Write(ini, kCatalogueBool, false);
    Config::Write(ini, kCatalogueInt, -3);
    Config::Write(ini, kCatalogueText, QStringLiteral("word"));
    Config::Write(ini, kCatalogueFloat, 2.25);
    Config::Write(ini, kCatalogueView.For(QStringLiteral("v")), 40);
    const QString s = QStringLiteral("test.catalogue");
    // The fallback is the opposite of the value written, so a missing key would fail here too.
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("flag"), true));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("count"), QString()), QStringLiteral("-3"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("name"), QString()), QStringLiteral("word"));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("ratio"), 0), 2.25);
    // For was given no second argument, so "%2" became empty and the key ends at the dot.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("test.view.v"), QStringLiteral("width."), 0), 40);

    Config::Delete(ini, kCatalogueInt);
    EXPECT_FALSE(Config::Exists(ini, kCatalogueInt));
    EXPECT_TRUE(Config::Exists(ini, kCatalogueText));
}

// Without the program's settings object reads answer the default and
// writes are dropped.
TEST(SettingsCatalogue, WithoutTheSettingsObject) {
    Config::Write(kCatalogueInt, 3);
    // A stored write would answer 3 here.
    EXPECT_EQ(Config::Read(kCatalogueInt), 7);
    EXPECT_EQ(Config::Read(kCatalogueText, QStringLiteral("other")), QStringLiteral("other"));
    EXPECT_FALSE(Config::Exists(kCatalogueInt));
}

} // namespace
