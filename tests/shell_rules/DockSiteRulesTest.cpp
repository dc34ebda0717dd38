/*
 * Checks the docking rules as plain arithmetic, without windows. Tables of inputs and expected
 * results cover where a dragged panel may drop, how wide or high the docks may grow, which buttons
 * a panel shows, the entries of the close menu, and the small pictures and target rectangles that
 * show a drop position. The cases sit on the edges of each rule, where a rounding or a boundary
 * would first go wrong.
 */
#include "shell/rules/DockSiteRules.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace DockRules;

namespace {

// --- The rules as tables ------------------------------------------------------------------------

TEST(DockRules, TheCentreTakesAFloatingPanelOnlyInsideItsInnerEighths) {
    // 800 x 400 at (100, 100): an eighth is 100 across and 50 down.
    const QRect centre(100, 100, 800, 400);
    // Taking an eighth off each side leaves x from 200 to 799 and y from 150 to 449, both ends
    // included. The cases lie on these ends and one pixel beyond.
    const struct {
        QPoint pointer;
        bool accepted;
    } cases[] = {
        {{500, 300}, true},  {{200, 300}, true},  {{199, 300}, false}, {{799, 300}, true},
        {{800, 300}, false}, {{500, 150}, true},  {{500, 149}, false}, {{500, 449}, true},
        {{500, 450}, false}, {{120, 120}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentralDropAccepted(centre, c.pointer), c.accepted) << c.pointer.x() << "," << c.pointer.y();
    // Rounded toward zero: 807 / 8 = 100, 9 / 8 = 1.
    EXPECT_EQ(CentralDropArea(QRect(0, 0, 807, 9)), QRect(100, 1, 607, 7));
}

// A column may take what is left after the other column and the 80 pixels: 1000 - 250 - 80 = 670.
// The smallest window is the same sum turned round, 250 + 250 + 80 = 580, and at that width the
// column gets exactly its 250 again.
TEST(DockRules, SizeLimitsKeepEightyPixelsForTheCentre) {
    const struct {
        int window, other, expected;
    } columns[] = {{1000, 250, 670}, {1000, 0, 920}, {580, 250, 250}};
    for (const auto& c : columns)
        EXPECT_EQ(ColumnMaxClientWidth(c.window, c.other), c.expected);
    EXPECT_EQ(MinWindowWidth(250, 250), 580);
    EXPECT_EQ(MinWindowWidth(0, 0), 80);
    // Window 800 high, the other row 100, toolbars 60, status bar 20.
    EXPECT_EQ(RowMaxClientHeight(800, 100, 60, 20), 540);
    // 150 + 100 + 60 + 20 and the 80 for the centre make 410.
    EXPECT_EQ(MinWindowHeight(150, 100, 60, 20), 410);
}

// In the left, right and middle docks both buttons come once a second panel shares the dock. A
// single panel at the top or bottom can only be minimized, and a floating panel gets neither
// button.
TEST(DockRules, MinimizeAndMaximizeButtonsPerDock) {
    const struct {
        TDockKind dock;
        int panels;
        bool floating;
        TMinMaxButtons expected;
    } cases[] = {
        {dkTop, 1, false, {true, false}},    {dkBottom, 1, false, {true, false}},
        {dkBottom, 2, false, {false, false}}, {dkLeft, 1, false, {false, false}},
        {dkLeft, 2, false, {true, true}},    {dkRight, 3, false, {true, true}},
        {dkMiddle, 1, false, {false, false}}, {dkMiddle, 2, false, {true, true}},
        {dkMiddle, 2, true, {false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinMaxButtons(c.dock, c.panels, c.floating), c.expected)
            << "dock " << c.dock << ", " << c.panels << " panels" << (c.floating ? ", floating" : "");
}

TEST(DockRules, WindowCloseGroupsViewsByKindWithASeparatorAfterEachGroup) {
    // Three of the four groups are empty, yet each still brings its separator. With the flag
    // false, the tree entry is left out.
    QList<TCloseEntry> entries = WindowCloseEntries({{u"Bible view"_s, u"Bible view"_s}, {}, {}, {}}, false, u"Tree"_s);
    const auto count = [&](bool separators) {
        return std::count_if(entries.begin(), entries.end(), [&](const TCloseEntry& e) { return e.Separator == separators; });
    };
    EXPECT_EQ(count(false), 2);
    EXPECT_EQ(count(true), 4);

    // With the flag true, the tree comes last, after the fourth separator and without a shortcut.
    entries = WindowCloseEntries({{u"B"_s}, {u"K1"_s, u"K2"_s}, {u"S"_s}, {u"BS"_s}}, true, u"Tree"_s);
    QStringList shown;
    // Flattens each entry into one string, a dash for a separator and the caption with its
    // shortcut otherwise, so order and content are compared together.
    for (const TCloseEntry& e : entries)
        shown << (e.Separator ? u"-"_s : e.Caption + (e.ShortcutText.isEmpty() ? QString() : u"|"_s + e.ShortcutText));
    EXPECT_EQ(shown, QStringList({u"B|Shift+Ctrl+F11"_s, u"-"_s, u"K1|Shift+Ctrl+F12"_s, u"K2|Shift+Ctrl+F12"_s,
                                  u"-"_s, u"S|Shift+Ctrl+F10"_s, u"-"_s, u"BS|Shift+Ctrl+F9"_s, u"-"_s, u"Tree"_s}));
}

TEST(DockRules, CellStripsCutIntoPartsWithWhiteLinesBetween) {
    using Parts = QList<std::pair<int, int>>;
    const struct {
        TDockKind kind;
        int cells;
        Parts parts;
        QList<int> lines;
    } cases[] = {
        {dkLeft, 1, {{2, 38}}, {}},
        {dkMiddle, 1, {{7, 30}}, {}},
        {dkRight, 3, {{2, 13}, {14, 25}, {26, 37}}, {13, 25}},
        {dkTop, 2, {{2, 19}, {20, 37}}, {19}},
        // 23 / 2 = 11.5 goes to the even 12.
        {dkMiddle, 2, {{8, 20}, {21, 31}}, {20}},
        {dkBottom, 4, {{2, 10}, {11, 19}, {20, 28}, {29, 37}}, {10, 19, 28}},
    };
    for (const auto& c : cases) {
        const TCellParts parts = CellParts(c.kind, c.cells);
        EXPECT_EQ(parts.Parts, c.parts) << "kind " << c.kind << ", " << c.cells << " cells";
        EXPECT_EQ(parts.Lines, c.lines) << "kind " << c.kind << ", " << c.cells << " cells";
    }
    // Across the strip: the right column's runs along y from x 25 to 39.
    EXPECT_EQ(CellPartRect(dkRight, 3, 1), QRect(QPoint(25, 14), QPoint(38, 24)));
    EXPECT_EQ(CellPartRect(dkBottom, 1, 0), QRect(QPoint(2, 25), QPoint(37, 36)));
    // Two cells have the indexes 0 and 1, so index 2 gives an invalid rectangle.
    EXPECT_FALSE(CellPartRect(dkLeft, 2, 2).isValid());
    // A half goes to the even neighbour, so 11.5 and 12.5 both give 12; other fractions go to the
    // nearest whole number.
    for (const auto& [value, rounded] : {std::pair{11.5, 12}, {12.5, 12}, {0.5, 0}, {1.5, 2}, {2.4, 2}, {2.6, 3}})
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

// A position before a panel marks the first half of that panel, and the position after the last
// one marks the second half of the last panel. An empty dock shows a strip 100 thick along the
// centre, and an empty middle shows the whole centre.
TEST(DockRules, TargetRectanglesAreHalvesOfPanelsOrStripsAlongTheCentre) {
    // The second panel is 51 high, an odd number, so the cut at 75 leaves 25 above and 26 below.
    // The 301 wide panel splits into 150 and 151 in the same way.
    const QList<QRect> column = {QRect(0, 0, 100, 50), QRect(0, 50, 100, 51)};
    const QRect centre(150, 40, 600, 500);
    const struct {
        TDockKind kind;
        QList<QRect> panels;
        int position;
        QRect expected;
    } cases[] = {
        {dkRight, column, 0, QRect(0, 0, 100, 25)},
        {dkRight, column, 1, QRect(0, 50, 100, 25)},  // (50 + 101) / 2 = 75
        {dkRight, column, 2, QRect(0, 75, 100, 26)},
        {dkMiddle, column, 1, QRect(0, 50, 100, 25)},
        {dkTop, {QRect(10, 0, 301, 80)}, 0, QRect(10, 0, 150, 80)},
        {dkBottom, {QRect(10, 0, 301, 80)}, 1, QRect(160, 0, 151, 80)},
        {dkLeft, {}, 0, QRect(0, 40, 100, 500)},
        {dkRight, {}, 0, QRect(900, 40, 100, 500)},
        {dkTop, {}, 0, QRect(0, 40, 1000, 100)},
        {dkBottom, {}, 0, QRect(0, 440, 1000, 100)},
        {dkMiddle, {}, 0, centre},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TargetRect(c.kind, c.panels, c.position, 1000, centre), c.expected)
            << "kind " << c.kind << ", position " << c.position << ", " << c.panels.size() << " panels";
}

} // namespace
