// The rules behind the hints, the status bar and the preference switches,
// as tables.

#include "foundation/versification/BookNames.h"
#include "shell/rules/StatusHints.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Each \r and each \n becomes one blank, so \r\n leaves two. In the last row 1 + 1 + 149 = 151
// characters pass the limit by one, and the cut keeps "x ", 148 letters and the dots.
TEST(StatusHints, HintsShowOnOneLineAndAreCutAfter150Characters) {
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

// The second argument wins over the switch: only when both are false is the hint held back.
TEST(StatusHints, HintsOffStillShowTheNewTitlesHint) {
    EXPECT_TRUE(StatusHints::ShowHint(true, false));
    EXPECT_TRUE(StatusHints::ShowHint(true, true));
    EXPECT_FALSE(StatusHints::ShowHint(false, false));
    EXPECT_TRUE(StatusHints::ShowHint(false, true));
}

TEST(StatusHints, SeparatorAndDigitsOfTheLanguage) {
    EXPECT_EQ(StatusHints::ChapterVerseSeparatorOf(u","_s), u","_s);
    // A missing message answers "...".
    EXPECT_EQ(StatusHints::ChapterVerseSeparatorOf(u"..."_s), u":"_s);

    // The digits are shared by the whole process, so they are saved here and put back at the end;
    // otherwise later tests would run with Arabic-Indic digits.
    const QString before = LocalDigits();
    EXPECT_FALSE(SetLocalDigits(u"012345678"_s)); // nine: kept as they were
    EXPECT_EQ(LocalDigits(), before);
    // Ten characters but twenty bytes in UTF-8, so the length that SetLocalDigits accepts is
    // counted in characters.
    const QString arabicIndic = QString::fromUtf8("\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669");
    EXPECT_TRUE(SetLocalDigits(arabicIndic));
    EXPECT_EQ(LocalDigits(), arabicIndic);
    SetLocalDigits(before);
}

// The disable flag acts on the first key alone; the parse key follows its own setting even with
// the monitor off, as the last row shows.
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

// With Ctrl the label is cut at its first hyphen, so "1 John 1:1-3-4" gives "1 John 1:1" and not
// "1 John 1:1-3". A label without a hyphen is copied whole either way.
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
    // The selection lies away from the current verse 40, so the two possible answers cannot be
    // mistaken for each other.
    const TBCVR selected = VerseIndexesToBCVR(10, 12);
    EXPECT_EQ(StatusHints::CopyVersesRange(selected, 40), selected);
    // A default TBCVR stands for no selection, and the current verse index is then turned into a
    // range.
    EXPECT_EQ(StatusHints::CopyVersesRange(TBCVR{}, 40), VerseIndexToBCVR(40));
}
