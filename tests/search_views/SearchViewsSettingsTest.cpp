#include "search/views/SearchViewsSettings.h"

#include <QSet>
#include <gtest/gtest.h>

// The search views' catalogue beside those of the libraries below: no key
// declared twice in one section, none empty.
TEST(SearchViewsSettings, EachKeyIsDeclaredOnce) {
    ASSERT_FALSE(Config::Catalogue().empty());
    QSet<QString> seen;
    for (const Config::TDeclaration& d : Config::Catalogue()) {
        EXPECT_FALSE(d.Key.isEmpty()) << d.Section.toStdString();
        EXPECT_FALSE(d.Section.isEmpty()) << d.Key.toStdString();
        const QString name = d.Section + u'\n' + d.Key;
        EXPECT_FALSE(seen.contains(name)) << "[" << d.Section.toStdString() << "] " << d.Key.toStdString();
        seen.insert(name);
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("%1\ndsv.phrase")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Search.Ranges\n%1")));
}
