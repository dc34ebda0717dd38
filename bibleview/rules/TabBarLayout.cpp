/*
 * Keeps a priority order of item numbers and works out, from the item widths, which items share
 * one row with the chevron or how they wrap into rows.
 */
#include "bibleview/rules/TabBarLayout.h"

#include <algorithm>
#include <numeric>

namespace TabBarLayout {

void TItemPriorities::Reset(int count) {
    FOrder.resize(size_t(std::max(0, count)));
    std::iota(FOrder.begin(), FOrder.end(), 0);
}

void TItemPriorities::Raise(int item) {
    const auto found = std::find(FOrder.begin(), FOrder.end(), item);
    // The items before it move back one place and the rest stay: raising 2 in 0,1,2,3 gives
    // 2,0,1,3.
    if (found != FOrder.end())
        std::rotate(FOrder.begin(), found, found + 1);
}

std::vector<bool> FitOneRow(const std::vector<int>& widths, const std::vector<int>& priority, int available,
                            int chevronWidth) {
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    std::vector<bool> shown(widths.size(), total <= available);
    if (total <= available)
        return shown;
    // Widths 50, 40, 30 with 100 available, chevron 20 and order 2,0,1: 20+30+50 is 100 and fits,
    // item 1 would make 140, so 0 and 2 show.
    int used = chevronWidth;
    for (const int item : priority) {
        if (item < 0 || size_t(item) >= widths.size() || shown[size_t(item)])
            continue;
        used += widths[size_t(item)];
        if (used > available)
            break;
        shown[size_t(item)] = true;
    }
    return shown;
}

std::vector<std::vector<int>> WrapRows(const std::vector<int>& widths, int available) {
    std::vector<std::vector<int>> rows;
    int used = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (rows.empty() || (used + widths[i] > available && !rows.back().empty())) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(int(i));
        used += widths[i];
    }
    return rows;
}

} // namespace TabBarLayout
