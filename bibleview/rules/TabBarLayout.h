#pragma once
// Where the items of the Bible view's tab bar go: in rows that wrap, or in
// one row whose items of lowest priority move into the overflow menu. The
// priority order is a list of item numbers, first the highest; raising an
// item puts it first. Plain rules over widths, so they are tested without
// a bar.

#include <vector>

namespace TabBarLayout {

class TItemPriorities {
public:
    // Items 0..count-1, in that order of priority.
    void Reset(int count);
    // The item goes first; items unknown to the list are ignored.
    void Raise(int item);
    const std::vector<int>& Order() const { return FOrder; }

private:
    std::vector<int> FOrder;
};

// The items shown in one row of the available width, by their widths in bar
// order. When all fit, all are shown; otherwise the chevron's width is kept
// free and the longest run of the priority order that fits is shown (the
// items of lowest priority are hidden first). An item the order does not
// name is hidden then.
std::vector<bool> FitOneRow(const std::vector<int>& widths, const std::vector<int>& priority, int available,
                            int chevronWidth);

// The items in bar order broken into rows of the available width; an item
// wider than the width has a row of its own. No items, no rows.
std::vector<std::vector<int>> WrapRows(const std::vector<int>& widths, int available);

} // namespace TabBarLayout
