// The archive page "db": the search row, the run list and what acts on the
// chosen runs.
#include <algorithm>

#include "view/layout_pages.h"
#include "view/list_page_grid.h"

namespace vt::view {

namespace {

// The actions on the chosen runs, in the order a reader takes them: what
// opens, compares and reports them, then what selects, renames and deletes.
constexpr Ctl kRunActions[2][4] = {{Ctl::OpenRun, Ctl::CompareTwo, Ctl::ArchiveReport, Ctl::StockToModified},
                                   {Ctl::SelectAll, Ctl::SelectNone, Ctl::EditName, Ctl::DeleteSelected}};

// Up to a 1280 x 800 screen: the list between the search row and two rows
// of four buttons across the page.
Placement stripBelow(int W, int H) {
    Placement p;
    p.push_back({Ctl::AllVehicles, {W - 252, 94, 224, 31}});
    p.push_back({Ctl::SearchLabel, {28, 139, 72, 26}});
    p.push_back({Ctl::ArchiveSearch, {105, 132, 195, 34}});
    p.push_back({Ctl::ArchiveVehicleFilter, {308, 132, 116, 170}});
    p.push_back({Ctl::ArchiveKindFilter, {432, 132, 132, 210}});
    p.push_back({Ctl::Vehicles, {W - 435, 132, 175, 34}});
    p.push_back({Ctl::MoreOptions, {W - 252, 132, 224, 34}});
    p.push_back({Ctl::ArchiveList, {28, 178, W - 56, H - 354}});
    p.push_back({Ctl::RecentLabel, {28, H - 173, W - 56, 22}});
    p.push_back({Ctl::Repeatability, {28, H - 150, W - 56, 23}});
    int w = (W - 83) / 4;
    const int ys[2] = {H - 125, H - 86};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) p.push_back({kRunActions[r][k], {28 + (w + 9) * k, ys[r], w, 35}});
    return p;
}

// A wide client: the list as tall as the page, the eight actions in a
// column at its right (two groups of four), the filters wider for longer
// card names.
Placement sideColumn(int W, int H) {
    const int S = std::clamp((W - 2 * kPageMargin) / 6, 250, 320);
    const int sx = W - kPageMargin - S;
    const int listW = sx - kSideGap - kPageMargin;
    const int bottom = pageBottom(H);
    const int searchW = std::clamp(listW / 4, 195, 360);
    Placement p;
    p.push_back({Ctl::AllVehicles, {sx, 94, S, 31}});
    p.push_back({Ctl::SearchLabel, {28, 139, 72, 26}});
    p.push_back({Ctl::ArchiveSearch, {105, 132, searchW, 34}});
    int fx = 105 + searchW + 8;
    p.push_back({Ctl::ArchiveVehicleFilter, {fx, 132, 200, 170}});
    p.push_back({Ctl::ArchiveKindFilter, {fx + 208, 132, 160, 210}});
    p.push_back({Ctl::Vehicles, {sx - 12 - 175, 132, 175, 34}});
    p.push_back({Ctl::MoreOptions, {sx, 132, S, 34}});
    const int repeatY = bottom - 23, recentY = repeatY - 24;
    p.push_back({Ctl::ArchiveList, {28, 178, listW, recentY - 6 - 178}});
    p.push_back({Ctl::RecentLabel, {28, recentY, listW, 22}});
    p.push_back({Ctl::Repeatability, {28, repeatY, listW, 23}});
    int y = 178;
    for (const auto& group : kRunActions) {
        for (Ctl id : group) {
            p.push_back({id, {sx, y, S, 38}});
            y += 46;
        }
        y += 18;
    }
    return p;
}

}  // namespace

Placement dbPlacement(int W, int H) { return sideColumnFits(W, H) ? sideColumn(W, H) : stripBelow(W, H); }

}  // namespace vt::view
