/*
 * Checks the list of recent searches: how its length limit is read from typed text, how entries
 * are added, trimmed and moved, how they survive a round trip through the ini file, and how they
 * are captioned for a menu. The list holds its newest entry first, and the tests compare it by its
 * query texts in that order. The storage test also sets ini keys by hand after Write, so that Read
 * meets entries whose Bibles are no longer there.
 */
#include "search/views/SearchHistory.h"

#include "tests/search_views/SearchViewFixture.h"

namespace {

SearchParams Entry(const QString& query, TVolumes volumes) {
    SearchParams entry;
    entry.Query = query;
    entry.Volumes = std::move(volumes);
    return entry;
}

} // namespace

// A number under 3 is raised to 3, so "2", "0" and "-4" all end there and the text left in the box
// is corrected too. Text without a number, the empty one included, gives 10.
TEST(SearchHistory, LimitTypedAndLeft) {
    const struct {
        const char* text;
        int limit;
        const char* left;
    } cases[] = {
        {"10", 10, "10"}, {"5", 5, "5"}, {"2", 3, "3"}, {"0", 3, "3"},
        {"99", 99, "99"}, {"", 10, "10"}, {"x", 10, "10"}, {"-4", 3, "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchHistory::LimitOfText(QString::fromLatin1(c.text)), c.limit) << c.text;
        EXPECT_EQ(SearchHistory::LimitTextOnExit(QString::fromLatin1(c.text)), QString::fromLatin1(c.left)) << c.text;
    }
}

// Google Test does not let TEST and TEST_F share a suite name, so the tests that need the fixture
// run under this one.
class SearchHistoryTest : public SearchViewFixture {};

TEST_F(SearchHistoryTest, AddComparesTheQueryAndTheBiblesInOrderOnly) {
    TSearchHistory list;
    SearchParams first = Entry(QStringLiteral("love"), {kjv, second});
    SearchHistory::Add(list, first, 10);
    SearchParams sameButOptions = first;
    sameButOptions.IgnoreCase = 1;
    sameButOptions.IsRegex = 1;
    SearchHistory::Add(list, sameButOptions, 10);
    EXPECT_EQ(list.size(), 1u);
    SearchHistory::Add(list, Entry(QStringLiteral("love"), {second, kjv}), 10);
    EXPECT_EQ(list.size(), 2u);
    // Case counts in the comparison: "Love" with the same Bibles is a third entry, not a repeat of
    // the second.
    SearchHistory::Add(list, Entry(QStringLiteral("Love"), {second, kjv}), 10);
    EXPECT_EQ(Queries(list), L({"Love", "love", "love"}));
}

TEST_F(SearchHistoryTest, ALowerLimitDropsOneEntryPerSearchButTrimKeepsTheNewest) {
    TSearchHistory list;
    for (int i = 1; i <= 6; ++i)
        SearchHistory::Add(list, Entry(QString::number(i), {kjv}), 10);
    // Six entries and this one make seven. Add drops a single old one, "1", and leaves six
    // although the limit is 3; cutting down to the limit takes Trim.
    SearchHistory::Add(list, Entry(QStringLiteral("7"), {kjv}), 3);
    EXPECT_EQ(Queries(list), L({"7", "6", "5", "4", "3", "2"}));
    SearchHistory::Trim(list, 3);
    EXPECT_EQ(Queries(list), L({"7", "6", "5"}));
    SearchHistory::MoveToFront(list, 2);
    EXPECT_EQ(Queries(list), L({"5", "7", "6"}));
    // An index past the end leaves the order alone.
    SearchHistory::MoveToFront(list, 7);
    EXPECT_EQ(Queries(list), L({"5", "7", "6"}));
}

TEST_F(SearchHistoryTest, WrittenAndReadBackWithoutOptionsAndWithoutEntriesWhoseBiblesAreGone) {
    const QString section = QStringLiteral("tlbx._search_view_1");
    SearchParams withOptions = Entry(QStringLiteral("faith"), {second, kjv});
    withOptions.IgnoreCase = 1;
    withOptions.ViewSection = QStringLiteral("tlbx._bible_view_1");
    SearchHistory::Write(Ini(), section, {withOptions, Entry(QStringLiteral("hope"), {kjv})});
    EXPECT_EQ(Config::Read(Ini(), SearchViewsSettings::kHistoryPhrase.For(section, QStringLiteral("0"))),
              QStringLiteral("faith"));
    // An entry of Bibles that were removed since.
    Config::Write(Ini(), SearchViewsSettings::kHistoryPhrase.For(section, QStringLiteral("2")),
                  QStringLiteral("gone"));
    Config::Write(Ini(), SearchViewsSettings::kHistoryBibles.For(section, QStringLiteral("2")),
                  QStringLiteral("__SEPARATOR__,nkjv,rst"));
    Config::Write(Ini(), SearchViewsSettings::kHistoryPhrase.For(section, QStringLiteral("3")),
                  QStringLiteral("charity"));
    // Here semicolons part the names, where the entry before has commas; both forms must be read.
    Config::Write(Ini(), SearchViewsSettings::kHistoryBibles.For(section, QStringLiteral("3")),
                  QStringLiteral("__SEPARATOR__;nkjv;second"));

    TSearchHistory read;
    SearchHistory::Read(Ini(), section, read);
    // The entry without a remaining Bible is skipped and does not end the reading: number 3 still
    // comes, with the one of its two Bibles that exists.
    ASSERT_EQ(Queries(read), L({"faith", "hope", "charity"}));
    EXPECT_EQ(read[0].Volumes, TVolumes({second, kjv}));
    EXPECT_EQ(read[0].IgnoreCase, 0);
    EXPECT_TRUE(read[0].ViewSection.isEmpty());
    EXPECT_EQ(read[2].Volumes, TVolumes({second}));

    // Writing fewer entries deletes the others.
    SearchHistory::Write(Ini(), section, {Entry(QStringLiteral("peace"), {kjv})});
    // The list still holds three entries at this point; Read replaces them and does not append.
    SearchHistory::Read(Ini(), section, read);
    EXPECT_EQ(Queries(read), L({"peace"}));
    EXPECT_FALSE(
        Config::Exists(Ini(), SearchViewsSettings::kHistoryBibles.For(section, QStringLiteral("3"))));
}

TEST_F(SearchHistoryTest, MenuCaptionsAreCutAtFiftyCharacters) {
    EXPECT_EQ(SearchHistory::MenuCaption(Entry(QStringLiteral("love"), {kjv, second})),
              QStringLiteral("love (KJV, Second)"));
    const QString exact = QString(43, u'q'); // with " (KJV)" 49 characters
    EXPECT_EQ(SearchHistory::MenuCaption(Entry(exact, {kjv})), exact + QStringLiteral(" (KJV)"));
    // 44 characters and the 6 of " (KJV)" make 50, which already brings the dots, though all fifty
    // characters are still shown.
    const QString longer = QString(44, u'q');
    EXPECT_EQ(SearchHistory::MenuCaption(Entry(longer, {kjv})), longer + QStringLiteral(" (KJV)..."));
}
