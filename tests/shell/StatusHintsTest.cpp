// The rules behind the hints, the status bar, the preference switches and
// the skin menu, as tables.

#include "foundation/versification/BookNames.h"
#include "shell/Skins.h"
#include "shell/StatusHints.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Each line break character becomes a blank of its own, so "\r\n" gives two. Then anything over
// 150 characters is cut to 150 and gets three dots, which makes 153 in all; exactly 150 stay as
// they are.
TEST(StatusHints, HintsShowOnOneLineAndAreCutAfter150Characters) {
    // Its 200 characters come out as the first 150 and the dots.
    const QString long200 = QString(200, u'a');
    const struct {
        QString hint;
        QString shown;
    } cases[] = {
        {u"Open a new Bible view"_s, u"Open a new Bible view"_s},
        {u"first\r\nsecond\nthird\r"_s, u"first  second third "_s},
        {QString(150, u'b'), QString(150, u'b')},
        {long200, QString(150, u'a') + u"..."_s},
        // The cut counts the line breaks already made blanks.
        {u"x\n"_s + QString(149, u'c'), u"x "_s + QString(148, u'c') + u"..."_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusHints::HintLine(c.hint), c.shown) << c.hint.toStdString();
}

// The first argument is the switch for hints, the second marks the new titles hint. Either one is
// enough, so only the call with both false hides the hint.
TEST(StatusHints, HintsOffStillShowTheNewTitlesHint) {
    EXPECT_TRUE(StatusHints::ShowHint(true, false));
    EXPECT_TRUE(StatusHints::ShowHint(true, true));
    EXPECT_FALSE(StatusHints::ShowHint(false, false));
    EXPECT_TRUE(StatusHints::ShowHint(false, true));
}

TEST(StatusHints, SeparatorAndDigitsOfTheLanguage) {
    // A separator that the language does supply is passed through unchanged.
    EXPECT_EQ(StatusHints::ChapterVerseSeparatorOf(u","_s), u","_s);
    // A missing message answers "...".
    EXPECT_EQ(StatusHints::ChapterVerseSeparatorOf(u"..."_s), u":"_s);

    // The digits are shared by the whole process, so the ones in force are noted here and put back
    // at the end.
    const QString before = LocalDigits();
    // A set must have exactly ten digits to be taken; a refused one answers false and changes
    // nothing.
    EXPECT_FALSE(SetLocalDigits(u"012345678"_s)); // nine: kept as they were
    EXPECT_EQ(LocalDigits(), before);
    // Ten digits from zero to nine, each a single QChar, so the string has the required length of
    // ten.
    const QString arabicIndic = QString::fromUtf8("\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669");
    EXPECT_TRUE(SetLocalDigits(arabicIndic));
    EXPECT_EQ(LocalDigits(), arabicIndic);
    // Without this the tests that run later in the same process would see Arabic-Indic digits.
    SetLocalDigits(before);
}

// The first key needs the hot key switched on and the monitor not disabled. The second follows the
// parse switch alone, which is why it survives in the last case, where the monitor is off.
TEST(StatusHints, ClipboardHotKeysFollowTheMonitorSwitch) {
    const struct {
        bool hotkey, disable, parse;
        StatusHints::TClipboardHotKeys keys;
    } cases[] = {
        {true, false, false, {true, false}},
        {true, true, false, {false, false}}, // the monitor off drops the paste key
        {false, false, true, {false, true}},
        {true, true, true, {false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusHints::ClipboardHotKeys(c.hotkey, c.disable, c.parse), c.keys)
            << c.hotkey << c.disable << c.parse;
}

// With Ctrl the label is cut at its first hyphen, without it the whole label is copied. A label
// with no hyphen is the same both ways.
TEST(StatusHints, CurrentVerseLabelCopiesTheFirstReferenceWithCtrl) {
    const struct {
        QString label;
        bool ctrl;
        QString copied;
    } cases[] = {
        {u"Gen. 1:1"_s, false, u"Gen. 1:1"_s},
        {u"Gen. 1:1"_s, true, u"Gen. 1:1"_s},
        {u"Gen. 1:1-2:3"_s, false, u"Gen. 1:1-2:3"_s},
        {u"Gen. 1:1-2:3"_s, true, u"Gen. 1:1"_s},
        {u"1 John 1:1-3-4"_s, true, u"1 John 1:1"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusHints::CurrentVerseCopyText(c.label, c.ctrl), c.copied) << c.label.toStdString();
}

TEST(StatusHints, CopyVersesTakeTheSelectionElseTheCurrentVerse) {
    // The two indexes are the ends of the selected range, from verse 10 to verse 12.
    const TBCVR selected = VerseIndexesToBCVR(10, 12);
    EXPECT_EQ(StatusHints::CopyVersesRange(selected, 40), selected);
    // A default-made range stands for no selection, so the single verse with index 40 is taken.
    EXPECT_EQ(StatusHints::CopyVersesRange(TBCVR{}, 40), VerseIndexToBCVR(40));
}

// --- The skin menu ------------------------------------------------------------------------------

namespace {

// Gives the menu as plain strings, so that a missing, extra or misplaced entry shows up in one
// comparison. Separators and hints are told by their kind, whatever their name holds.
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
    // Built-in and loaded skins share this one list, and an entry refers to its skin by the
    // position here.
    input.Skins = {u"Default"_s, u"Aluminum"_s, u"Office 2010 Blue"_s, u"Whidbey"_s, u"Night"_s};
    input.Current = u"Whidbey"_s;
    // Night has a file that points to position 4 and so becomes the "xtra" entry, which carries
    // the path. The -1 of the other file points to no skin, and that file is left out.
    input.Files = {{u"/m/night.skn"_s, 4}, {u"/m/broken.skn"_s, -1}};

    std::vector<Skins::TSkinEntry> entries = Skins::BuildSkinMenu(input);
    // Seven entries from five skins: the hint and the separator come first, the skin from a file
    // last.
    EXPECT_EQ(Names(entries), (QStringList{u"hint"_s, u"-"_s, u"cmd_skin_default_x2"_s, u"cmd_skin_2_2"_s,
                                           u"cmd_skin_1_1"_s, u"cmd_skin_3_3"_s, u"cmd_skin_xtra_4_4"_s}));
    // The program's skin under its own caption, bold, in the fourth place.
    EXPECT_EQ(entries[3].Caption, u"rc_skin_ov3default"_s);
    EXPECT_TRUE(entries[3].Bold);
    EXPECT_TRUE(entries[2].Bold);
    EXPECT_EQ(entries[2].Index, 0);
    // The check mark comes from input.Current, compared by skin name: Whidbey, the sixth entry.
    EXPECT_TRUE(entries[5].Checked);
    EXPECT_EQ(entries[6].File, u"/m/night.skn"_s);
    // Counting over the whole menu catches a second check mark on an entry not looked at above.
    int checked = 0;
    for (const Skins::TSkinEntry& entry : entries)
        checked += entry.Checked ? 1 : 0;
    EXPECT_EQ(checked, 1);

    // The same input is used again, so the border entry is all that the two menus should differ
    // in.
    input.BorderEnabled = true;
    input.BorderOn = true;
    entries = Skins::BuildSkinMenu(input);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, u"cmd_skin_border_x1"_s);
    EXPECT_TRUE(entries[0].Checked);
    // The border entry stands for no skin; the preview tests below pass the same -1 when the mouse
    // rests on it.
    EXPECT_EQ(entries[0].Index, -1);
    EXPECT_EQ(entries[1].Kind, Skins::TSkinEntry::Separator);
    EXPECT_EQ(entries[2].Kind, Skins::TSkinEntry::Hint);
}

// The border must be offered, it must be wanted, and the skin must be other than Default.
TEST(SkinMenu, BorderIsOnOnlyWhenOfferedWantedAndSkinned) {
    EXPECT_TRUE(Skins::SkinnedBorderOn(true, true, u"Office 2010 Blue"_s));
    EXPECT_FALSE(Skins::SkinnedBorderOn(false, true, u"Office 2010 Blue"_s));
    EXPECT_FALSE(Skins::SkinnedBorderOn(true, false, u"Office 2010 Blue"_s));
    EXPECT_FALSE(Skins::SkinnedBorderOn(true, true, u"Default"_s));
}

// A preview timer that only records: the test fires it.
class SkinPreview : public ::testing::Test {
protected:
    // The callbacks write into the fixture's own fields, which is all that the tests look at.
    void SetUp() override {
        preview.Apply = [this](int index) { applied << index; };
        preview.StartTimer = [this](int ms) { running = ms; };
        preview.StopTimer = [this] { running = 0; };
    }
    Skins::TSkinPreview preview;
    QList<int> applied;
    // Doubles as the timer's state: a delay while it waits, 0 when it is stopped.
    int running = 0;
};

// The list of applied skins keeps its order, so {3, 1} shows that the preview came first and the
// return to the opening skin after it.
TEST_F(SkinPreview, RestingShowsTheSkinAndClosingWithoutChoiceUndoesIt) {
    preview.Opened(1);
    preview.Rest(3);
    EXPECT_EQ(running, 600);
    preview.TimerFired();
    // TimerFired is called by the test, yet the stop has to come from the preview itself.
    EXPECT_EQ(running, 0);
    EXPECT_EQ(applied, QList<int>{3});
    preview.Closed();
    EXPECT_EQ(applied, (QList<int>{3, 1}));
}

// Resting on an entry with -1 cancels the wait for skin 2 and starts no new one.
TEST_F(SkinPreview, EntriesWithoutSkinOnlyStopAPendingPreview) {
    preview.Opened(1);
    preview.Rest(2);
    preview.Rest(-1); // the border entry or the hint
    EXPECT_EQ(running, 0);
    preview.TimerFired();
    EXPECT_TRUE(applied.isEmpty());
}

// Closing undoes a preview only if nothing was chosen and the menu was opened on a listed skin.
// The two halves take away one condition each.
TEST_F(SkinPreview, AChoiceOrAnUnlistedSkinIsNotUndone) {
    preview.Opened(1);
    preview.Rest(2);
    preview.TimerFired();
    preview.Chosen();
    preview.Closed();
    EXPECT_EQ(applied, QList<int>{2});

    applied.clear();
    // The same preview object is opened a second time, so the choice made before must not keep it
    // from previewing again.
    preview.Opened(-1);
    preview.Rest(2);
    preview.TimerFired();
    preview.Closed();
    EXPECT_EQ(applied, QList<int>{2});
}
