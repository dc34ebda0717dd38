/*
 * Checks the tab bar's placing rules as plain arithmetic on item widths, with no widget in play.
 * FitOneRow picks what stays visible in one row, TItemPriorities keeps the order that decides it,
 * and WrapRows deals the items out over several rows.
 */
#include "bibleview/rules/TabBarLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace TabBarLayout;

// ---------------------------------------------------------------------------
// The placing rules

TEST(TabBarLayoutTest, OneRowKeepsTheLongestRunOfThePriorityOrderThatFits) {
    struct Case {
        const char* name;
        std::vector<int> priority;
        int available;
        std::vector<bool> shown;
    };
    const std::vector<int> widths = {10, 20, 30, 40};
    // With 99 available the full 100 is too wide, so the chevron's 5 counts: 5 + 10 + 20 + 30 = 65
    // fits, and the last 40 would make 105.
    const Case cases[] = {
        {"all fit, no chevron", {0, 1, 2, 3}, 100, {true, true, true, true}},
        {"the end goes first", {0, 1, 2, 3}, 99, {true, true, true, false}},
        {"the chevron takes room", {0, 1, 2, 3}, 64, {true, true, false, false}},
        {"a raised item stays", {3, 0, 1, 2}, 70, {true, false, false, true}},
        {"an item that does not fit ends the run", {2, 3, 0, 1}, 84, {false, false, true, true}},
        {"nothing fits beside the chevron", {0, 1, 2, 3}, 9, {false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOneRow(widths, c.priority, c.available, 5), c.shown) << c.name;
}

TEST(TabBarLayoutTest, RaisingPutsAnItemFirstAndKeepsTheOthersInOrder) {
    TItemPriorities priorities;
    priorities.Reset(5);
    priorities.Raise(3);
    priorities.Raise(1);
    priorities.Raise(3);
    priorities.Raise(9); // unknown
    EXPECT_EQ(priorities.Order(), (std::vector<int>{3, 1, 0, 2, 4}));
}

TEST(TabBarLayoutTest, WrappedRowsBreakBeforeTheItemThatDoesNotFit) {
    // Two items take 60 of 70 and a third would make 90, so it starts a row. The 90 is wider than
    // a row and still gets one to itself.
    EXPECT_EQ(WrapRows({30, 30, 30, 90, 10}, 70), (std::vector<std::vector<int>>{{0, 1}, {2}, {3}, {4}}));
    EXPECT_TRUE(WrapRows({}, 70).empty());
}

} // namespace
