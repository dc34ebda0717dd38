/*
 * Checks how a reader's settings become the input of a Bible search: the query text, the number of
 * a choice, an integer typed as text and the list of Bibles. The plain tests pass values straight
 * in. Those on the fixture write settings to Ini() under one section and let ChosenVolumes read
 * them back, so each write has to come before the call that relies on it.
 */
#include "search/views/BibleSearchRules.h"

#include "bibleview/BibleViewSettings.h"
#include "store/StoreSettings.h"
#include "tests/search_views/SearchViewFixture.h"

// In Boolean mode a lone operator gets a backslash and a text of several words gets quotes, which
// are enough for "and or" without backslashes. "android" shows that an operator has to be the
// whole word. With the flag off the text passes unchanged.
TEST(BibleSearchRules, QueryToSearchFor) {
    const struct {
        const char* text;
        bool boolean;
        const char* query;
    } cases[] = {
        {"love", true, "love"},
        {"and", true, "\\and"},
        {"NEARw", true, "\\NEARw"},
        {"TR", true, "\\TR"},
        {"android", true, "android"},
        {"love one another", true, "\"love one another\""},
        {"and or", true, "\"and or\""},
        {"love one another", false, "love one another"},
        {"and", false, "and"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BibleSearchRules::QueryToSearchFor(QString::fromLatin1(c.text), c.boolean), QString::fromLatin1(c.query))
            << c.text;
}

TEST(BibleSearchRules, ChoiceOfNumberTakesOnlyTheSixChoices) {
    TSearchBiblesChoice choice = TSearchBiblesChoice::All;
    for (int n = 0; n <= 5; ++n) {
        ASSERT_TRUE(BibleSearchRules::ChoiceOfNumber(n, choice));
        EXPECT_EQ(int(choice), n);
    }
    EXPECT_FALSE(BibleSearchRules::ChoiceOfNumber(6, choice));
    EXPECT_FALSE(BibleSearchRules::ChoiceOfNumber(-1, choice));
    // Both refused calls leave the output argument alone, so it still holds 5 from the last round
    // of the loop.
    EXPECT_EQ(choice, TSearchBiblesChoice::Selected);
}

TEST(BibleSearchRules, IntegerTextOr) {
    EXPECT_EQ(BibleSearchRules::IntegerTextOr(QStringLiteral("12"), QStringLiteral("3")), QStringLiteral("12"));
    // One stray character rejects the whole text; the leading 1 is not used.
    EXPECT_EQ(BibleSearchRules::IntegerTextOr(QStringLiteral("1x"), QStringLiteral("3")), QStringLiteral("3"));
    EXPECT_EQ(BibleSearchRules::IntegerTextOr(QString(), QStringLiteral("30")), QStringLiteral("30"));
}

class BibleSearchRulesTest : public SearchViewFixture {
protected:
    TVolumes Chosen(TSearchBiblesChoice choice) {
        return BibleSearchRules::ChosenVolumes(choice, kjv, *VolumeManager(), Ini(), Section);
    }
    const QString Section = QStringLiteral("tlbx._search_view_1");
};

TEST_F(BibleSearchRulesTest, EachChoiceNamesItsBibles) {
    Config::Write(Ini(), StoreSettings::kDefaultVolume, QStringLiteral("second"));
    VolumeManager()->SortVolumes();
    // Written in capitals, yet expected to find "second": the lookup ignores case.
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSingle.For(Section), QStringLiteral("SECOND"));
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSetName.For(Section), QStringLiteral("Mine"));
    Config::Write(Ini(), BibleViewSettings::kBibleSet.For(QStringLiteral("Mine")),
                  QStringLiteral("second,kjv"));
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSet.For(Section),
                  TVolumeManager::VolumesToText({second}));

    EXPECT_EQ(Chosen(TSearchBiblesChoice::Current), TVolumes({kjv}));
    EXPECT_EQ(Chosen(TSearchBiblesChoice::Default), TVolumes({second}));
    EXPECT_EQ(Chosen(TSearchBiblesChoice::Single), TVolumes({second}));
    EXPECT_EQ(Chosen(TSearchBiblesChoice::All), VolumeManager()->VisibleVolumes());
    // The set keeps its stored order, second before kjv.
    EXPECT_EQ(Chosen(TSearchBiblesChoice::SavedSet), TVolumes({second, kjv}));
    EXPECT_EQ(Chosen(TSearchBiblesChoice::Selected), TVolumes({second}));
    EXPECT_EQ(BibleSearchRules::JoinVolumeNames({second, kjv}), QStringLiteral("Second, KJV"));
}

TEST_F(BibleSearchRulesTest, AChoiceOfBiblesNoLongerThereNamesNone) {
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSingle.For(Section), QStringLiteral("removed"));
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSetName.For(Section), QStringLiteral("Gone"));
    Config::Write(Ini(), SearchViewsSettings::kSearchBiblesSet.For(Section),
                  QStringLiteral("__SEPARATOR__,nkjv"));
    // A missing single Bible gives one null entry rather than an empty list, so the caller has to
    // check the entry. The two sets drop unknown names and the separator and end up empty.
    EXPECT_EQ(Chosen(TSearchBiblesChoice::Single), TVolumes({nullptr}));
    EXPECT_TRUE(Chosen(TSearchBiblesChoice::SavedSet).empty());
    EXPECT_TRUE(Chosen(TSearchBiblesChoice::Selected).empty());
}
