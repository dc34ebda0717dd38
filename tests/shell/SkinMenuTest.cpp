// The skin menu's rules, as tables, and its preview.

#include "shell/window/Skins.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// --- The skin menu ------------------------------------------------------------------------------

namespace {

// Turns each entry into one string, by kind for separators and hints and by name for the rest, so
// that a whole menu is compared in order with a single list.
QStringList Names(const std::vector<Skins::TSkinEntry>& entries) {
    QStringList names;
    for (const Skins::TSkinEntry& entry : entries)
        names << (entry.Kind == Skins::TSkinEntry::Separator ? u"-"_s
                  : entry.Kind == Skins::TSkinEntry::Hint    ? u"hint"_s
                                                             : entry.Name);
    return names;
}

} // namespace

TEST(SkinMenu, EntriesWithAndWithoutTheBorderOption) {
    Skins::TSkinMenuInput input;
    // The position in this list is the skin's index: Default 0, Aluminum 1, Office 2010 Blue 2,
    // Whidbey 3, Night 4. The expected names below end in these indexes, except for the default
    // entry.
    input.Skins = {u"Default"_s, u"Aluminum"_s, u"Office 2010 Blue"_s, u"Whidbey"_s, u"Night"_s};
    input.Current = u"Whidbey"_s;
    // A file is paired with the index of its skin. The one with -1 gets no entry, and Night is
    // listed once, as an extra, not also among the built-in ones.
    input.Files = {{u"/m/night.skn"_s, 4}, {u"/m/broken.skn"_s, -1}};

    std::vector<Skins::TSkinEntry> entries = Skins::BuildSkinMenu(input);
    // The menu does not follow the index order: skin 2 comes before skin 1.
    EXPECT_EQ(Names(entries), (QStringList{u"hint"_s, u"-"_s, u"cmd_skin_default_x2"_s, u"cmd_skin_2_2"_s,
                                           u"cmd_skin_1_1"_s, u"cmd_skin_3_3"_s, u"cmd_skin_xtra_4_4"_s}));
    // The program's skin under its own caption, bold, in the fourth place.
    EXPECT_EQ(entries[3].Caption, u"rc_skin_ov3default"_s);
    EXPECT_TRUE(entries[3].Bold);
    EXPECT_TRUE(entries[2].Bold);
    // The index is what counts for the default skin; the 2 at the end of its name is not one.
    EXPECT_EQ(entries[2].Index, 0);
    // Whidbey, the current skin, has index 3 but stands at position 5.
    EXPECT_TRUE(entries[5].Checked);
    EXPECT_EQ(entries[6].File, u"/m/night.skn"_s);
    int checked = 0;
    for (const Skins::TSkinEntry& entry : entries)
        checked += entry.Checked ? 1 : 0;
    EXPECT_EQ(checked, 1);

    // With the border offered, its entry and a separator go in front, which moves the hint from
    // position 0 to 2.
    input.BorderEnabled = true;
    input.BorderOn = true;
    entries = Skins::BuildSkinMenu(input);
    // Stops the test before the indexing below could run past the end.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, u"cmd_skin_border_x1"_s);
    EXPECT_TRUE(entries[0].Checked);
    EXPECT_EQ(entries[0].Index, -1);
    EXPECT_EQ(entries[1].Kind, Skins::TSkinEntry::Separator);
    EXPECT_EQ(entries[2].Kind, Skins::TSkinEntry::Hint);
}

// The first call meets all three conditions; each call after it breaks just one.
TEST(SkinMenu, BorderIsOnOnlyWhenOfferedWantedAndSkinned) {
    EXPECT_TRUE(Skins::SkinnedBorderOn(true, true, u"Office 2010 Blue"_s));
    EXPECT_FALSE(Skins::SkinnedBorderOn(false, true, u"Office 2010 Blue"_s));
    EXPECT_FALSE(Skins::SkinnedBorderOn(true, false, u"Office 2010 Blue"_s));
    EXPECT_FALSE(Skins::SkinnedBorderOn(true, true, u"Default"_s));
}

// A preview timer that only records: the test fires it.
class SkinPreview : public ::testing::Test {
protected:
    // The preview reaches the outside only through these three callbacks, so no real timer or
    // event loop is needed.
    void SetUp() override {
        preview.Apply = [this](int index) { applied << index; };
        preview.StartTimer = [this](int ms) { running = ms; };
        preview.StopTimer = [this] { running = 0; };
    }
    Skins::TSkinPreview preview;
    QList<int> applied;
    // The delay of the started timer in milliseconds, 0 once it was stopped.
    int running = 0;
};

// Opened(1) notes the skin to go back to, Rest(3) starts the wait, the timer applies 3 and Closed
// applies 1 again.
TEST_F(SkinPreview, RestingShowsTheSkinAndClosingWithoutChoiceUndoesIt) {
    preview.Opened(1);
    preview.Rest(3);
    EXPECT_EQ(running, 600);
    preview.TimerFired();
    // Only StopTimer sets this to 0, so firing has to stop the timer itself.
    EXPECT_EQ(running, 0);
    EXPECT_EQ(applied, QList<int>{3});
    preview.Closed();
    EXPECT_EQ(applied, (QList<int>{3, 1}));
}

TEST_F(SkinPreview, EntriesWithoutSkinOnlyStopAPendingPreview) {
    preview.Opened(1);
    preview.Rest(2);
    preview.Rest(-1); // the border entry or the hint
    EXPECT_EQ(running, 0);
    // A tick that still arrives after the stop must find nothing pending, or skin 2 would be
    // applied.
    preview.TimerFired();
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(SkinPreview, AChoiceOrAnUnlistedSkinIsNotUndone) {
    preview.Opened(1);
    preview.Rest(2);
    preview.TimerFired();
    // Chosen cancels the way back, so Closed adds no second entry to the list.
    preview.Chosen();
    preview.Closed();
    EXPECT_EQ(applied, QList<int>{2});

    applied.clear();
    // With -1 there is no listed skin to return to, so the previewed one stays after closing.
    preview.Opened(-1);
    preview.Rest(2);
    preview.TimerFired();
    preview.Closed();
    EXPECT_EQ(applied, QList<int>{2});
}
