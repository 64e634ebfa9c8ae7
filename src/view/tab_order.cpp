/*
 * Sorts the stops by top edge, cuts that sequence into rows, and orders each row by left edge.
 */
#include "view/tab_order.h"

#include <algorithm>

namespace vt::view {

std::vector<Ctl> tabOrder(std::vector<TabStop> stops) {
    for (TabStop& s : stops)
        if (s.dropDown) s.at.bottom = std::min(s.at.bottom, s.at.top + kDropDownField);
    std::stable_sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) {
        return a.at.top != b.at.top ? a.at.top < b.at.top : a.at.left < b.at.left;
    });
    std::vector<Ctl> out;
    out.reserve(stops.size());
    std::size_t i = 0;
    while (i < stops.size()) {
        std::size_t end = i + 1;
        int bottom = stops[i].at.bottom;
        // The row's limit can only shrink: with tops 0, 10, 35 and bottoms 100, 30, 60, the second
        // stop lowers it from 100 to 30, so the third starts a new row.
        while (end < stops.size() && stops[end].at.top < bottom) {
            bottom = std::min(bottom, stops[end].at.bottom);
            ++end;
        }
        std::stable_sort(stops.begin() + static_cast<std::ptrdiff_t>(i), stops.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const TabStop& a, const TabStop& b) { return a.at.left < b.at.left; });
        for (std::size_t k = i; k < end; ++k) out.push_back(stops[k].id);
        i = end;
    }
    return out;
}

}  // namespace vt::view
