/*
 * Checks the rules behind the cross-reference dialogs as plain functions, without opening a dialog
 * or a store. The cases cover proposed names, button states, averages, verse ranges and folder
 * membership. Each expected value follows from the arguments alone, so the tests share no state
 * and can run in any order.
 */
#include "studytools/crossrefs/XrefRules.h"

#include "tests/studytools_crossrefs/XrefFixture.h"

#include <gtest/gtest.h>

// The search starts at 2 even when no set exists, and it fills gaps: with 2 and 4 taken it gives
// 3.
TEST(XrefRules, TheProposedNameTakesTheFirstNumberNoSetHas) {
    const QString base = QStringLiteral("My cross-references");
    EXPECT_EQ(ProposeXrefSetName(base, {}), base + QStringLiteral(" 2"));
    EXPECT_EQ(ProposeXrefSetName(base, {base, base + QStringLiteral(" 2")}), base + QStringLiteral(" 3"));
    EXPECT_EQ(ProposeXrefSetName(base, {base + QStringLiteral(" 2"), base + QStringLiteral(" 4")}),
              base + QStringLiteral(" 3"));
}

TEST(XrefRules, OrganizerButtonsFollowTheRow) {
    // The row values are: a set is selected, it is a user set, it is read-only, the number of user
    // sets and the number of Bible sets. The buttons are copy from, delete, rename, clear and
    // explore.
    const struct {
        const char* name;
        TXrefRowState row;
        TXrefButtons buttons;
    } cases[] = {
        {"nothing or a header", {false, false, false, 2, 1}, {}},
        {"a Bible's set", {true, false, false, 2, 1}, {false, false, false, false, true}},
        {"a user set in a read-only file", {true, true, true, 2, 1}, {false, false, false, false, true}},
        {"the only set, no Bible set", {true, true, false, 1, 0}, {false, true, true, true, true}},
        {"another user set to copy from", {true, true, false, 2, 0}, {true, true, true, true, true}},
        {"a Bible set to copy from", {true, true, false, 1, 1}, {true, true, true, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XrefOrganizeButtons(c.row), c.buttons) << c.name;
}

TEST(XrefRules, AveragesRoundHalvesToEvenAndShowADashWithoutDivisor) {
    EXPECT_EQ(XrefAverageText(0, 0), QStringLiteral("-"));
    // The quotient is 2.5, halfway, so it goes down to the even 2, while 3.5 below goes up to 4.
    EXPECT_EQ(XrefAverageText(10, 4), QStringLiteral("2"));
    EXPECT_EQ(XrefAverageText(14, 4), QStringLiteral("4"));
    EXPECT_EQ(XrefAverageText(10, 3), QStringLiteral("3"));
    EXPECT_EQ(XrefAverageText(5, 3), QStringLiteral("2"));
}

TEST(XrefRules, TargetsOfRanges) {
    const TBCV firstOfBible = MakeBCV(1, 1, 1);
    // An end of 0 means that the start stands alone. Verse 0 then means the whole chapter: John 3
    // has 36 verses, so it becomes verse 1 with a span of 35.
    const struct {
        const char* name;
        TBCVR range;
        bool taken;
        TBCV target;
    } cases[] = {
        {"one verse", {V(43, 3, 16), 0}, true, V(43, 3, 16)},
        {"John 3:16-18", {V(43, 3, 16), V(43, 3, 18)}, true, V(43, 3, 16, 2)},
        {"across chapters", {V(43, 3, 36), V(43, 4, 1)}, true, V(43, 3, 36, 1)},
        {"a whole chapter", {MakeBCV(43, 3, 0), 0}, true, V(43, 3, 1, 35)},
        {"256 verses", {firstOfBible, VerseIndexToBCV(256)}, true, V(1, 1, 1, 255)},
        {"257 verses", {firstOfBible, VerseIndexToBCV(257)}, false, 0},
        {"a whole book", {MakeBCV(1, 0, 0), 0}, false, 0},
        {"ending before it begins", {V(43, 3, 18), V(43, 3, 16)}, false, 0},
        {"no verse", {MakeBCV(43, 3, 99), 0}, false, 0},
    };
    for (const auto& c : cases) {
        // The preset 7 is no expected target, so finding it again shows that a refused range
        // leaves the output untouched.
        TBCV target = 7;
        EXPECT_EQ(XrefTargetOfRange(c.range, target), c.taken) << c.name;
        EXPECT_EQ(target, c.taken ? c.target : TBCV(7)) << c.name;
    }
}

TEST(XrefRules, AFileIsInTheFolderOnlyDirectlyAndWithTheSameCase) {
    EXPECT_TRUE(IsFileInFolder(QStringLiteral("/home/u/.ov/my.xrefs.ovm"), QStringLiteral("/home/u/.ov/")));
    EXPECT_FALSE(
        IsFileInFolder(QStringLiteral("/home/u/.ov/sub/my.xrefs.ovm"), QStringLiteral("/home/u/.ov/")));
    EXPECT_FALSE(IsFileInFolder(QStringLiteral("/home/u/.OV/my.xrefs.ovm"), QStringLiteral("/home/u/.ov/")));
}
